// The built help.hlp and testtext.txt against the built code table: the reader
// finds every tutorial section and can show every line, a learner can type
// every character of every article, and the tutorial's examples are the
// table's codes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "tests/support/test_machine.h"
#include "tools/mktext/mktext.h"

namespace {

using svtest::ReadFile;

bool Hi(unsigned char c) { return c >= 0xA0; }

// Sections as the reader and the test find them: '#', a number, the text up
// to '^'. Also checks that nothing but CR LF stands between sections.
std::map<int, std::string> Sections(const std::string& file, size_t from) {
  std::map<int, std::string> out;
  size_t p = from;
  while (p < file.size()) {
    EXPECT_EQ(file[p], '#') << "stray byte at " << p;
    if (file[p] != '#') break;
    size_t d = p + 1;
    while (d < file.size() && isdigit(static_cast<unsigned char>(file[d]))) ++d;
    EXPECT_GT(d, p + 1) << "no number after '#' at " << p;
    const int k = std::stoi(file.substr(p + 1, d - p - 1));
    const size_t end = file.find('^', d);
    EXPECT_NE(end, std::string::npos);
    if (end == std::string::npos) break;
    EXPECT_TRUE(out.emplace(k, file.substr(d, end - d)).second) << "section " << k << " twice";
    EXPECT_EQ(file.compare(end, 3, "^\r\n"), 0);
    p = end + 3;
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
    lines.push_back(text.substr(start, p - start));
  EXPECT_EQ(start, text.size()) << "a text ends with CR LF";
  return lines;
}

// Every byte of a line is printable ASCII or half of a GB2312 character.
void ExpectCleanLine(const std::string& l, size_t width, const std::string& where) {
  EXPECT_LE(l.size(), width) << where;
  for (size_t i = 0; i < l.size(); ++i) {
    const auto c = static_cast<unsigned char>(l[i]);
    if (c >= 0x80) {
      ASSERT_TRUE(i + 1 < l.size() && c >= 0xA1 && static_cast<unsigned char>(l[i + 1]) >= 0xA1) << where;
      ++i;
    } else {
      EXPECT_TRUE(c >= 0x20 && c < 0x7F && c != '#' && c != '^') << where << " byte " << int(c);
    }
  }
}

class BuiltText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(sv::LoadSorvanTable(svtest::BuiltData("ssorvan.dat").c_str(), &error)) << error;
  }

  // The code the composer reaches a character or word group by: the F1 hint's
  // code for keys b..z, or its entry in section a (the symbols).
  static std::string CodeOf(const std::string& gb) {
    unsigned char code[8] = {};
    sv::fromLMtoSORVAN(reinterpret_cast<const unsigned char*>(gb.data()), int(gb.size()), code);
    if (code[0]) return reinterpret_cast<char*>(code);
    std::vector<unsigned char> buf(40000);
    const int n = sv::fromSORVANtoJNM6(reinterpret_cast<const unsigned char*>("a"), buf.data(), buf.size());
    const char* p = reinterpret_cast<const char*>(buf.data());
    for (int i = 0; i < n; ++i, p += strlen(p) + 1)
      if (gb == p) return "a";
    return "";
  }

  // Whether the exact lookup of code lists text.
  static bool Lists(const std::string& code, const std::string& gb) {
    std::vector<unsigned char> buf(sv::kCandidateBufferSize);
    const int n = sv::fromSORVANtoJNM3(reinterpret_cast<const unsigned char*>(code.c_str()), buf.data(), buf.size());
    const char* p = reinterpret_cast<const char*>(buf.data());
    for (int i = 0; i < n; ++i, p += strlen(p) + 1)
      if (gb == p) return true;
    return false;
  }
};

TEST_F(BuiltText, GivenBuiltHelpWhenReadLikeTheReaderThenSectionsZeroToEightFitTheWindow) {
  const std::string file = ReadFile(svtest::BuiltData("help.hlp"));
  ASSERT_FALSE(file.empty());
  auto sections = Sections(file, 0);
  for (int k = 0; k <= 8; ++k) {
    SCOPED_TRACE("section " + std::to_string(k));
    ASSERT_TRUE(sections.count(k));
    const std::string& text = sections[k];
    EXPECT_LE(text.size(), mktext::kMaxTextBytes);
    auto lines = Lines(text);
    EXPECT_GT(lines.size(), 5u);
    for (size_t i = 0; i < lines.size(); ++i) ExpectCleanLine(lines[i], 76, "line " + std::to_string(i + 1));
  }
}

TEST_F(BuiltText, GivenBuiltArticlesThenEachIsLongEnoughAndALearnerCanTypeIt) {
  const std::string file = ReadFile(svtest::BuiltData("testtext.txt"));
  ASSERT_EQ(file.compare(0, 1, "$"), 0);
  const size_t eol = file.find("\r\n");
  ASSERT_NE(eol, std::string::npos);
  const int count = std::stoi(file.substr(1, eol - 1));
  EXPECT_GE(count, 12);
  auto articles = Sections(file, eol + 2);
  EXPECT_EQ(static_cast<int>(articles.size()), count);
  std::map<std::string, std::string> code_of;  // each character once
  for (int k = 0; k < count; ++k) {
    SCOPED_TRACE("article " + std::to_string(k));
    ASSERT_TRUE(articles.count(k));
    const std::string& text = articles[k];
    EXPECT_LE(text.size(), mktext::kMaxTextBytes);
    int chars = 0;
    auto lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string where = "line " + std::to_string(i + 1);
      const std::string& l = lines[i];
      // 74 bytes leave the last cell but one of the narrowest test line free,
      // so a full text line never leaves an empty line pair behind it.
      ExpectCleanLine(l, 74, where);
      for (size_t j = 0; j < l.size(); ++j) {
        const auto c = static_cast<unsigned char>(l[j]);
        if (Hi(c)) {
          const std::string ch = l.substr(j++, 2);
          ++chars;
          auto it = code_of.find(ch);
          if (it == code_of.end()) it = code_of.emplace(ch, CodeOf(ch)).first;
          EXPECT_FALSE(it->second.empty()) << where << ": no code for a character at byte " << j;
        } else if (c != ' ') {
          EXPECT_TRUE(mktext::TypeableAscii(c)) << where << ": '" << l[j] << "' cannot be typed";
        }
      }
    }
    EXPECT_GE(chars, 600);
    EXPECT_LE(chars, 2000);
  }
  // A code found by the hint really lists the character (section a aside,
  // which the hint does not search).
  for (auto& [ch, code] : code_of) {
    if (code != "a") {
      EXPECT_TRUE(Lists(code, ch)) << code;
    }
  }
}

TEST_F(BuiltText, GivenTutorialExamplesThenTheyAreInTheirSectionAndAgreeWithTheTable) {
  const auto sections = Sections(ReadFile(svtest::BuiltData("help.hlp")), 0);
  std::ifstream in(std::string(SORVAN_BINARY_DIR) + "/data/help_examples.tsv");
  ASSERT_TRUE(in) << "help_examples.tsv is written with help.hlp";
  mktext::Gb2312 gb;
  struct Split {
    int section;
    std::string ch;
    std::vector<std::string> roots;
    std::string code;
  };
  std::vector<Split> splits;
  // The stroke data the tutorial's stroke facts come from.
  std::map<std::string, std::string> strokes;
  {
    std::ifstream st(std::string(SORVAN_SOURCE_DIR) + "/data/strokes.tsv");
    for (std::string l; std::getline(st, l);)
      if (!l.empty() && l[0] != '#') strokes[l.substr(0, l.find('\t'))] = l.substr(l.find('\t') + 1);
  }
  std::string line;
  int n = 0;
  std::set<int> seen_sections;
  while (std::getline(in, line)) {
    ++n;
    std::istringstream f(line);
    std::string section, kind, text, value, split_code;
    std::getline(f, section, '\t');
    std::getline(f, kind, '\t');
    std::getline(f, text, '\t');
    std::getline(f, value, '\t');
    std::getline(f, split_code);
    SCOPED_TRACE("example line " + std::to_string(n) + ": " + line);
    const int k = std::stoi(section);
    seen_sections.insert(k);
    std::string t;
    ASSERT_TRUE(gb.Convert(text, &t));
    ASSERT_TRUE(sections.count(k));
    EXPECT_NE(sections.at(k).find(t), std::string::npos) << "the example stands in its section";
    if (kind == "code" || kind == "short") {
      EXPECT_TRUE(Lists(value, t));
    } else if (kind == "root") {
      EXPECT_EQ(value.size(), 1u);
      EXPECT_TRUE(Lists(value, t)) << "the root is on its key";
    } else if (kind == "split") {
      Split s{k, t, {}, split_code};
      std::istringstream r(value);
      for (std::string root; r >> root;) {
        std::string g;
        ASSERT_TRUE(gb.Convert(root, &g));
        s.roots.push_back(g);
      }
      splits.push_back(s);
    } else if (kind == "strokes") {
      EXPECT_EQ(value, strokes[text]) << "the strokes of " << text;
    } else {
      ADD_FAILURE() << "unknown kind " << kind;
    }
  }
  // Sections 2 to 6 carry generated examples.
  for (int k = 2; k <= 6; ++k) EXPECT_TRUE(seen_sections.count(k)) << "section " << k;
  // A split's roots give its code: find each root's key in the table.
  for (auto& s : splits) {
    std::vector<char> keys;
    for (auto& r : s.roots) {
      char key = 0;
      for (char c = 'b'; c <= 'z' && !key; ++c)
        if (Lists(std::string(1, c), r)) key = c;
      EXPECT_NE(key, 0) << "a root of a split is on no key";
      keys.push_back(key);
    }
    EXPECT_TRUE(Lists(s.code, s.ch)) << s.code;
    EXPECT_TRUE(mktext::CodeFollowsRoots(s.code, keys)) << s.code;
  }
}

}  // namespace
