// The splits of data/splits.tsv against the stroke order of data/strokes.tsv:
// the roots of a character have as many strokes as the character, except the
// characters data/split_exceptions.tsv lists with a reason.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/data_tsv.h"

namespace {

using Row = svtest::TsvRow;

// Checks the splits against the stroke data by count alone. The first test establishes that each
// character has one non-empty string of digits 1 to 5, so a string's length is its stroke count.
// The second cuts each split into roots at white space and compares their summed lengths with the
// character's own.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(Strokes, GivenTheStrokeDataThenEveryCharacterHasStrokesOfTheFiveClasses) {
  std::set<std::string> seen;
  for (const Row& r : svtest::ReadDataTsv("strokes.tsv")) {
    ASSERT_EQ(r.size(), 2u) << r[0];
    // A repeated row would otherwise go unnoticed, as the map in the next test keeps just the last
    // one.
    EXPECT_TRUE(seen.insert(r[0]).second) << r[0] << " twice";
    EXPECT_FALSE(r[1].empty()) << r[0];
    EXPECT_EQ(r[1].find_first_not_of("12345"), std::string::npos) << r[0];
  }
  EXPECT_EQ(seen.size(), 6763u);
}

// The stroke counts a root takes: its own, and those of the other ways the
// root design says it is written inside characters (巳 as the two strokes
// of 卷's bottom).
std::map<std::string, std::set<size_t>> RootLengths(const std::map<std::string, std::string>& strokes) {
  std::map<std::string, std::set<size_t>> out;
  for (const auto& [ch, s] : strokes) out[ch].insert(s.size());
  for (const Row& r : svtest::ReadDataTsv("../tools/gen_table/roots_design.tsv"))
    if (r.size() > 1)
      for (const std::string& w : Words(r[1])) out[r[0]].insert(w.size());
  return out;
}

TEST(Strokes, GivenEverySplitThenItsRootsHaveTheCharactersStrokesUnlessListedAsException) {
  std::map<std::string, std::string> strokes;
  for (const Row& r : svtest::ReadDataTsv("strokes.tsv")) strokes[r[0]] = r[1];
  const auto lengths = RootLengths(strokes);
  std::map<std::string, std::string> exceptions;
  for (const Row& r : svtest::ReadDataTsv("split_exceptions.tsv")) {
    ASSERT_EQ(r.size(), 2u) << r[0] << ": an exception needs its reason";
    exceptions[r[0]] = r[1];
  }
  int splits = 0;
  for (const Row& r : svtest::ReadDataTsv("splits.tsv")) {
    ASSERT_GE(r.size(), 3u);
    ++splits;
    const std::string& ch = r[0];
    ASSERT_TRUE(strokes.count(ch)) << ch << " has no strokes";
    std::set<size_t> sums = {0};  // the totals the roots' written forms can make
    for (const std::string& root : Words(r[1])) {
      ASSERT_TRUE(strokes.count(root)) << "root " << root << " of " << ch << " has no strokes";
      std::set<size_t> next;
      for (size_t a : sums)
        for (size_t b : lengths.at(root)) next.insert(a + b);
      sums = next;
    }
    if (exceptions.count(ch)) continue;
    EXPECT_TRUE(sums.count(strokes[ch].size())) << ch << " = " << r[1];
  }
  EXPECT_EQ(splits, 6763);
  for (const auto& [ch, why] : exceptions)
    EXPECT_TRUE(strokes.count(ch)) << "exception " << ch << " is no character of the table";
}

}  // namespace
