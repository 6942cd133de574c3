// The built ssorvan.dat, read through the engine, against the rules of the
// Sorvan code and the limits of the screens that read it. The expected codes
// come from data/splits.tsv and data/roots.tsv, written by the generator that
// also wrote the table sources.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "tests/support/data_tsv.h"
#include "tests/support/table_file.h"
#include "tests/support/test_machine.h"
#include "tools/sorvan-table/table_tool.h"

namespace {

using Row = svtest::TsvRow;
using svtest::TableEntry;
using svtest::U;

std::string Gb(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(sorvan_table::Utf8ToGb2312(utf8, &out)) << utf8;
  return out;
}

std::string CodeOf(const std::string& gb) {
  unsigned char code[5] = {};
  sv::fromLMtoSORVAN(U(gb), static_cast<int>(gb.size()), code);
  return reinterpret_cast<const char*>(code);
}

std::vector<std::string> Records(const std::vector<unsigned char>& buf, int n) {
  return svtest::Records(buf.data(), n);
}

size_t Bytes(const std::vector<std::string>& records) {
  size_t n = 0;
  for (const auto& r : records) n += r.size() + 1;
  return n;
}

// Every level-1 and level-2 character of GB2312, as its two bytes.
std::vector<std::string> Level12() {
  std::vector<std::string> out;
  for (int qu = 16; qu <= 87; ++qu) {
    for (int wei = 1; wei <= 94; ++wei) {
      if (qu == 55 && wei >= 90) continue;  // the empty end of row 55
      out.push_back({static_cast<char>(0xA0 + qu), static_cast<char>(0xA0 + wei)});
    }
  }
  return out;
}

class BuiltTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    loaded_ = sv::LoadSorvanTable(svtest::BuiltData("ssorvan.dat").c_str(), &error);
    EXPECT_TRUE(loaded_) << error;
    read_ = svtest::ReadTableFile(svtest::ReadFile(svtest::BuiltData("ssorvan.dat")), &sections_,
                                  &error);
    EXPECT_TRUE(read_) << error;
    for (const Row& r : svtest::ReadDataTsv("splits.tsv")) {
      ASSERT_GE(r.size(), 3u);
      full_code_[Gb(r[0])] = r[2];
    }
    for (const Row& r : svtest::ReadDataTsv("roots.tsv")) {
      ASSERT_GE(r.size(), 2u);
      root_key_[Gb(r[1])] = r[0];
    }
  }
  void SetUp() override { ASSERT_TRUE(loaded_ && read_); }

  static bool loaded_, read_;
  static std::vector<std::vector<TableEntry>> sections_;  // the file as the tests read it
  static std::map<std::string, std::string> full_code_;  // GB2312 char -> full code
  static std::map<std::string, std::string> root_key_;   // GB2312 root -> its key
};

bool BuiltTable::loaded_ = false;
bool BuiltTable::read_ = false;
std::vector<std::vector<TableEntry>> BuiltTable::sections_;
std::map<std::string, std::string> BuiltTable::full_code_;
std::map<std::string, std::string> BuiltTable::root_key_;

TEST_F(BuiltTable, GivenEveryLevel1And2CharacterWhenAskingItsHintThenTheTableGivesItsCode) {
  const auto chars = Level12();
  ASSERT_EQ(chars.size(), 6763u);
  int missing = 0;
  for (const auto& c : chars) {
    const std::string code = CodeOf(c);
    if (code.empty()) {
      ++missing;
      continue;
    }
    // A root's hint is its key (roots lead their section); any other
    // character's hint is its full code, which comes before its short code.
    auto root = root_key_.find(c);
    const std::string want = root != root_key_.end() ? root->second : full_code_[c];
    EXPECT_EQ(code, want) << sorvan_table::Gb2312ToUtf8(c);
  }
  EXPECT_EQ(missing, 0);
}

TEST_F(BuiltTable, GivenEachKeyBToZWhenListingItsOneKeyCodeThenItCarriesItsRoots) {
  std::map<std::string, std::set<std::string>> want;
  for (const auto& [root, key] : root_key_) want[key].insert(root);
  for (char key = 'b'; key <= 'z'; ++key) {
    std::vector<unsigned char> buf(sv::kRootBufferSize);
    const std::string code(1, key);
    const auto roots = Records(buf, sv::fromSORVANtoJNM3(U(code), buf.data(), buf.size()));
    EXPECT_GE(roots.size(), 1u) << key;
    EXPECT_LE(roots.size(), 66u) << key;
    for (const auto& r : roots) EXPECT_EQ(r.size(), 2u) << key << " holds a word group";
    EXPECT_EQ(std::set<std::string>(roots.begin(), roots.end()), want[code]) << key;
  }
  std::vector<unsigned char> buf(sv::kRootBufferSize);
  EXPECT_EQ(sv::fromSORVANtoJNM3(U("a"), buf.data(), buf.size()), 0) << "key a carries roots";
}

// The word rule, from the full codes of the characters.
std::string WordCode(const std::vector<std::string>& codes) {
  const size_t n = codes.size();
  if (n == 2) return codes[0].substr(0, 2) + codes[1].substr(0, 2);
  if (n == 3) return codes[0].substr(0, 1) + codes[1].substr(0, 1) + codes[2].substr(0, 2);
  return codes[0].substr(0, 1) + codes[1].substr(0, 1) + codes[2].substr(0, 1) +
         codes[n - 1].substr(0, 1);
}

TEST_F(BuiltTable, GivenTheWordGroupsWhenReadingTheirCodesThenTheWordRuleGivesThem) {
  int words = 0;
  for (int section = 1; section < 26; ++section) {
    int hinted = 0;
    for (const auto& [code, text] : sections_[section]) {
      if (text.size() < 4) continue;
      ++words;
      ASSERT_LE(text.size(), 40u);
      std::vector<std::string> codes;
      for (size_t i = 0; i < text.size(); i += 2) codes.push_back(full_code_[text.substr(i, 2)]);
      EXPECT_EQ(code, WordCode(codes)) << sorvan_table::Gb2312ToUtf8(text);
      // The hint finds the word group itself, not a longer one holding it.
      if (hinted++ < 20) {
        EXPECT_EQ(CodeOf(text), code) << sorvan_table::Gb2312ToUtf8(text);
      }
    }
  }
  EXPECT_GT(words, 0);
}

// A short code is the first key of the full code with its second key, else
// its third, else its fourth: a later key only where each earlier pair is
// taken (some character's full code, or another character's short code
// listed first). A character is first or second on its short code.
TEST_F(BuiltTable, GivenTheShortCodesWhenReadingThemThenEachFollowsTheFallbackRule) {
  std::set<std::string> full_codes;
  for (const auto& [c, code] : full_code_) full_codes.insert(code);
  std::map<std::string, std::vector<std::string>> listed;  // two-key code -> its characters
  for (int section = 1; section < 26; ++section)
    for (const auto& [code, text] : sections_[section])
      if (code.size() == 2 && text.size() == 2 && full_code_[text] != code) listed[code].push_back(text);
  std::set<std::string> seen;
  int shorts = 0, later = 0, second = 0;
  for (const auto& [code, chars] : listed) {
    ASSERT_LE(chars.size(), 2u) << code;
    EXPECT_FALSE(full_codes.count(code)) << code << " is also a full code";
    for (size_t place = 0; place < chars.size(); ++place) {
      const std::string& c = chars[place];
      const std::string& full = full_code_[c];
      SCOPED_TRACE(sorvan_table::Gb2312ToUtf8(c) + " " + full + " short " + code);
      ++shorts;
      EXPECT_TRUE(seen.insert(c).second) << "two short codes";
      ASSERT_GE(full.size(), 3u);
      EXPECT_EQ(code[0], full[0]);
      const size_t k = full.find(code[1], 1);
      ASSERT_NE(k, std::string::npos);
      if (place == 1) ++second;
      if (place == 1 || k == 1) continue;
      ++later;
      for (size_t j = 1; j < k; ++j) {
        const std::string earlier = full.substr(0, 1) + full[j];
        EXPECT_TRUE(full_codes.count(earlier) || (listed.count(earlier) && listed[earlier][0] != c))
            << earlier << " is free";
      }
    }
  }
  // Hundreds of short codes, some on a later key, a few second.
  EXPECT_GT(shorts, 500);
  EXPECT_GT(later, 0);
  EXPECT_GT(second, 0);
}

TEST_F(BuiltTable, GivenAnyKeyWhenListingItsSectionThenTheListingFitsTheWordPracticeBuffer) {
  for (char key = 'a'; key <= 'z'; ++key) {
    std::vector<unsigned char> buf(200000);
    const std::string k(1, key);
    const auto entries = Records(buf, sv::fromSORVANtoJNM6(U(k), buf.data(), buf.size()));
    EXPECT_LE(Bytes(entries), sv::kSectionBufferSize) << key;
    EXPECT_LT(sv::table_len[key - 'a'], 32768u) << key;
  }
}

// The longest wildcard lists come from codes with a single letter and '/' in
// every other place, since a '/' matches more than any letter does.
TEST_F(BuiltTable, GivenTheWidestWildcardCodesWhenLookingUpThenTheListFitsTheComposerBuffer) {
  size_t worst = 0;
  std::string worst_code;
  for (size_t len = 2; len <= 4; ++len) {
    for (size_t place = 0; place < len; ++place) {
      for (char key = 'a'; key <= 'z'; ++key) {
        std::string code(len, '/');
        code[place] = key;
        std::vector<unsigned char> buf(200000);
        const auto list = Records(buf, sv::fromSORVANtoLM(U(code), buf.data(), buf.size()));
        if (Bytes(list) > worst) {
          worst = Bytes(list);
          worst_code = code;
        }
      }
    }
  }
  EXPECT_LE(worst, sv::kCandidateBufferSize) << worst_code;
}

// The limits again, on the file as this test reads it, not as the engine or
// the table tool read it.
TEST_F(BuiltTable, GivenTheFileReadByTheTestWhenCheckingEveryLimitThenNoneIsBroken) {
  for (size_t k = 0; k < sections_.size(); ++k) {
    const char key = static_cast<char>('a' + k);
    size_t bytes = 0, listing = 0, roots = 0;
    for (const TableEntry& e : sections_[k]) {
      bytes += 2 + e.text.size();
      listing += e.text.size() + 1;
      EXPECT_LE(e.text.size(), 40u) << e.code << " " << sorvan_table::Gb2312ToUtf8(e.text);
      if (e.code.size() == 1) {
        ++roots;
        EXPECT_EQ(e.text.size(), 2u) << key << ": a one-key entry is a single character";
      }
    }
    EXPECT_LT(bytes, 32768u) << key;
    EXPECT_LE(listing, sv::kSectionBufferSize) << key;
    if (key == 'a') {
      EXPECT_EQ(roots, 0u) << "key a carries roots";
    } else {
      EXPECT_GE(roots, 1u) << key;
      EXPECT_LE(roots, 66u) << key;
    }
    // The engine lists the same entries, in the same order.
    std::vector<unsigned char> buf(200000);
    const std::string code(1, key);
    std::vector<std::string> texts;
    for (const TableEntry& e : sections_[k]) texts.push_back(e.text);
    EXPECT_EQ(Records(buf, sv::fromSORVANtoJNM6(U(code), buf.data(), buf.size())), texts) << key;
  }
}

TEST_F(BuiltTable, GivenTheLoadedTableWhenCheckingEveryLimitThenNoneIsBroken) {
  for (const auto& b : sorvan_table::CheckLoadedTable()) {
    ADD_FAILURE() << b.message << " " << sorvan_table::DescribeEntry(b.section, b.offset);
  }
}

}  // namespace
