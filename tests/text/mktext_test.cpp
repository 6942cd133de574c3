// mktext on small sources: what it refuses (naming the line), how it wraps,
// and the tutorial directives it expands from the fixture table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"
#include "tests/support/utf8.h"
#include "tools/mktext/mktext.h"

namespace {

using svtest::U8;

class Mktext : public ::testing::Test {
 protected:
  void SetUp() override {
    mktext::Diagnostics d;
    ASSERT_TRUE(data_.LoadTable(svtest::Fixture("text/table.tsv"), &d));
    ASSERT_TRUE(data_.LoadRoots(svtest::Fixture("text/roots.tsv"), &d));
    ASSERT_TRUE(data_.LoadSplits(svtest::Fixture("text/splits.tsv"), &d));
  }

  // Renders and returns the UTF-8 lines (without CR LF); diagnostics in diags_.
  std::vector<std::string> Render(const std::string& text, bool article, int width = 76, int indent = 4) {
    mktext::RenderOptions opt;
    opt.article = article;
    opt.templates = !article;
    opt.width = width;
    opt.indent = indent;
    opt.section = 4;
    opt.version = version_;
    diags_.clear();
    examples_.clear();
    const std::string gb = mktext::RenderSection({"src.txt", text}, opt, data_, &gb_, &diags_, &examples_);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p; (p = gb.find("\r\n", start)) != std::string::npos; start = p + 2)
      lines.push_back(ToUtf8(gb.substr(start, p - start)));
    EXPECT_EQ(start, gb.size()) << "every line ends with CR LF";
    return lines;
  }

  // Back from GB2312, by the same converter, for readable expectations.
  std::string ToUtf8(const std::string& gb) {
    if (reverse_.empty()) {
      for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        std::string g;
        if (gb_.Encode(cp, &g) && !reverse_.count(g)) {
          std::string u;
          if (cp < 0x800) {
            u = {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
          } else {
            u = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
          }
          reverse_[g] = u;
        }
      }
    }
    std::string out;
    for (size_t i = 0; i < gb.size();) {
      if (static_cast<unsigned char>(gb[i]) < 0x80) {
        out += gb[i++];
      } else {
        out += reverse_.at(gb.substr(i, 2));
        i += 2;
      }
    }
    return out;
  }

  std::string version_ = "1.2.3";
  mktext::CodeData data_;
  mktext::Gb2312 gb_;
  mktext::Diagnostics diags_;
  std::vector<mktext::Example> examples_;
  std::map<std::string, std::string> reverse_;
};

TEST_F(Mktext, GivenFaultySourcesWhenRenderingThenTheLineAndTheCauseAreNamed) {
  const std::string long_line = " " + std::string(76, 'X');
  struct Case {
    const char* what;
    bool article;
    std::string text;
    int line;
    std::string message;
  } cases[] = {
      {"line over 76 bytes", false, U8(u8"明\n") + long_line + "\n", 2, "77 bytes, more than 76"},
      {"'#' in a text", false, U8(u8"明\n\n日#3\n"), 3, "'#' cannot stand inside a text"},
      {"'^' in a text", true, U8(u8"  明\n  日^\n"), 2, "'^' cannot stand inside a text"},
      {"not in GB2312", false, U8(u8"明\n价格 €5\n"), 2, U8(u8"'€' (U+20AC) is not in GB2312")},
      {"tab", false, "A\tB\n", 1, "control character U+0009 (tab)"},
      {"lower-case letter in an article", true, U8(u8"  明\n  CPU and\n"), 2, "'a' cannot be typed"},
      {"slash in an article", true, U8(u8"  明日\n  1/2\n"), 2, "'/' cannot be typed"},
      {"character without a code", true, U8(u8"  明\n  明天\n"), 2, U8(u8"'天' (U+5929) has no code")},
      {"code not in the table", false, U8(u8"明\n{{code:林日}}\n"), 2, "no word group kksg"},
      {"code against its roots", false, U8(u8"{{code:旦}}\n"), 1, "does not follow from its roots"},
      {"unknown directive", false, "{{colour:red}}\n", 1, "unknown directive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Render(c.text, c.article);
    ASSERT_FALSE(diags_.empty());
    EXPECT_EQ(diags_[0].line, c.line);
    EXPECT_NE(diags_[0].Format().find("src.txt:" + std::to_string(c.line) + ": "), std::string::npos);
    EXPECT_NE(diags_[0].message.find(c.message), std::string::npos) << diags_[0].message;
  }
  // Without an indent a paragraph could start with a digit, which the reader
  // would take as part of the section number.
  Render(U8(u8"2008明\n"), true, 76, 0);
  ASSERT_EQ(diags_.size(), 1u);
  EXPECT_EQ(diags_[0].line, 1);
  EXPECT_NE(diags_[0].message.find("cannot begin with a digit"), std::string::npos);
}

TEST_F(Mktext, GivenTypeableArticleWhenRenderingThenItIsAccepted) {
  auto lines = Render(U8(u8"      明林\n明日，A4 CPU 2008 (OK)! 3.5-7=?\n"), true);
  EXPECT_TRUE(diags_.empty()) << diags_[0].Format();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], U8(u8"    明日，A4 CPU 2008 (OK)! 3.5-7=?"));
}

TEST_F(Mktext, GivenLongParagraphWhenWrappingThenLinesFitAndPunctuationStaysBehind) {
  // 36 characters and a comma: the comma may not start the second line.
  std::string para;
  for (int i = 0; i < 36; ++i) para += U8(u8"明");
  para += U8(u8"，日日 WORD");
  auto lines = Render(para + "\n", false);
  ASSERT_TRUE(diags_.empty()) << diags_[0].Format();
  ASSERT_EQ(lines.size(), 2u);
  std::string first = "    ";
  for (int i = 0; i < 35; ++i) first += U8(u8"明");
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], U8(u8"明，日日 WORD"));

  // A numbered heading stands flush left.
  lines = Render(U8(u8"二、明日\n日\n"), false);
  EXPECT_EQ(lines, (std::vector<std::string>{U8(u8"二、明日"), U8(u8"    日")}));

  // Against a narrower width, an ASCII word moves whole to the next line.
  lines = Render(U8(u8"明明明 ABCDEFGH\n"), false, 12);
  ASSERT_TRUE(diags_.empty());
  EXPECT_EQ(lines, (std::vector<std::string>{U8(u8"    明明明"), "ABCDEFGH"}));
}

TEST_F(Mktext, GivenDirectivesWhenRenderingThenTheyExpandFromTheTableAndAreListed) {
  auto lines = Render(U8(u8"明 = {{split:明}}，{{code:明}}，简码 {{short:明}}，日在 {{key:日}} 键。\n"
                         u8" {{word:明林}}\n"),
                      false);
  ASSERT_TRUE(diags_.empty()) << diags_[0].Format();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], U8(u8"    明 = 日＋月，std，简码 st，日在 s 键。"));
  EXPECT_EQ(lines[1], U8(u8" 明林：明 std，林 kkb → stkk"));
  std::vector<std::string> listed;
  for (auto& e : examples_) {
    EXPECT_EQ(e.section, 4);
    listed.push_back(e.kind + " " + e.text + " " + e.value);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{U8(u8"split 明 日 月\tstd"), U8(u8"code 明 std"),
                                              U8(u8"short 明 st"), U8(u8"root 日 s"),
                                              U8(u8"code 明林 stkk")}));

  // A character second on its short code is shown with its digit; what is
  // noted for the check is the code itself.
  examples_.clear();
  lines = Render(U8(u8"旦 {{short:旦}}\n{{shorts:旦}}\n"), false);
  ASSERT_TRUE(diags_.empty()) << diags_[0].Format();
  EXPECT_EQ(lines, (std::vector<std::string>{U8(u8"    旦 st2"), U8(u8"  旦 st2")}));
  ASSERT_FALSE(examples_.empty());
  EXPECT_EQ(examples_[0].kind + " " + examples_[0].value, "short st");

  // The version is the program's, given on mktext's command line.
  lines = Render(U8(u8"版本 {{version}}\n"), false);
  ASSERT_TRUE(diags_.empty()) << diags_[0].Format();
  EXPECT_EQ(lines, (std::vector<std::string>{U8(u8"    版本 1.2.3")}));
  version_.clear();
  Render("{{version}}\n", false);
  ASSERT_EQ(diags_.size(), 1u);
  EXPECT_NE(diags_[0].message.find("needs --program-version"), std::string::npos);
}

TEST_F(Mktext, GivenBlockDirectivesWhenRenderingThenLayoutSplitsAndSymbolsFitTheWidth) {
  auto lines = Render("{{layout}}\n{{splits:" + U8(u8"明林日") + "}}\n{{symbols}}\n", false);
  ASSERT_TRUE(diags_.empty()) << diags_[0].Format();
  auto has = [&](const std::string& s) {
    for (auto& l : lines)
      if (l.find(s) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has(U8(u8"S 键  1日")));
  EXPECT_TRUE(has(U8(u8"B 键  1一 2二")));
  EXPECT_TRUE(has(U8(u8"明  日 月")));
  EXPECT_TRUE(has("std"));
  EXPECT_TRUE(has(U8(u8"adh  ，")));
  for (auto& l : lines) {
    std::string gb;
    ASSERT_TRUE(gb_.Convert(l, &gb));
    EXPECT_LE(gb.size(), 76u) << l;
  }
}

// The identifier table follows the zones the stroke roots open: from a
// zone's first key count on the strokes, one more for top-bottom, two more
// for other shapes, round the zone (丨 of five keys, 丶 and 乙 of four).
TEST_F(Mktext, GivenStrokeZonesWhenRenderingIdentifiersThenTheStrokesCountRoundTheZone) {
  svtest::TempDir dir;
  dir.Write("roots.tsv", U8(u8"b\t一\t\nh\t丨\t\nm\t丿\t\ns\t丶\t\nw\t乙\t\n"));
  mktext::Diagnostics d;
  data_ = mktext::CodeData();
  ASSERT_TRUE(data_.LoadRoots(dir.File("roots.tsv"), &d));
  auto lines = Render("{{identifiers}}\n", false);
  ASSERT_TRUE(diags_.empty()) << diags_[0].Format();
  ASSERT_EQ(lines.size(), 16u);
  struct Row {
    int line;
    const char* keys;  // for 1 to 12 strokes
  } rows[] = {
      {1, "C D E F G B C D E F G B"},   // 一, left-right
      {3, "E F G B C D E F G B C D"},   // 一, other
      {5, "J K L H I J K L H I J K"},   // 丨, top-bottom
      {10, "T U V S T U V S T U V S"},  // 丶, left-right
      {15, "Z W X Y Z W X Y Z W X Y"},  // 乙, other
  };
  for (auto& r : rows) {
    std::string keys;
    for (char c : lines[r.line])
      if (c >= 'A' && c <= 'Z') keys += (keys.empty() ? "" : " ") + std::string(1, c);
    EXPECT_EQ(keys, r.keys) << lines[r.line];
  }

  // Zones of fewer than three keys cannot carry the table.
  dir.Write("roots.tsv", U8(u8"b\t一\t\nc\t丨\t\nm\t丿\t\ns\t丶\t\nw\t乙\t\n"));
  data_ = mktext::CodeData();
  ASSERT_TRUE(data_.LoadRoots(dir.File("roots.tsv"), &d));
  Render("{{identifiers}}\n", false);
  ASSERT_FALSE(diags_.empty());
  EXPECT_NE(diags_[0].message.find("fewer than three keys"), std::string::npos);
}

// The directives that speak of strokes and places: stroke names and counts,
// why a character has its identifier, the roots outside their zone with
// their memory aids, the first root of each key, and the cheapest codes.
TEST_F(Mktext, GivenStrokesAndZonesWhenRenderingStrokeDirectivesThenTheyTellTheData) {
  svtest::TempDir dir;
  dir.Write("roots.tsv", U8(u8"b\t一\t横\nh\t丨\t竖\nm\t丿\t\ns\t丶\t\ns\t日\t像一扇窗；也代表 曰\n"
                            u8"t\t月\t弯弯的月牙\nk\t木\t一棵树\nw\t乙\t\n"));
  dir.Write("strokes.tsv", U8(u8"明\t25113511\n日\t2511\n月\t3511\n木\t1234\n林\t12341234\n"
                              u8"一\t1\n丨\t2\n丿\t3\n丶\t4\n乙\t5\n"));
  mktext::Diagnostics d;
  data_ = mktext::CodeData();
  ASSERT_TRUE(data_.LoadTable(svtest::Fixture("text/table.tsv"), &d));
  ASSERT_TRUE(data_.LoadSplits(svtest::Fixture("text/splits.tsv"), &d));
  ASSERT_TRUE(data_.LoadRoots(dir.File("roots.tsv"), &d));
  ASSERT_TRUE(data_.LoadStrokes(dir.File("strokes.tsv"), &d));

  auto lines = Render(U8(u8"日是{{strokes:日}}，林{{count:林}}画，明的最后一笔是{{last:明}}。\n"
                         u8" {{why:明}}\n{{outside}}\n{{firsts}}\n{{shorts:明林日}}\n"),
                      false);
  ASSERT_TRUE(diags_.empty()) << diags_[0].Format();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], U8(u8"    日是四笔：竖、折、横、横，林八画，明的最后一笔是横。"));
  EXPECT_EQ(lines[1], U8(u8" 明：八画，末笔是横，左右结构，从横区首键 B 数八键，是 D"));
  EXPECT_EQ(lines[2], U8(u8"  日 S2（第一笔竖）像一扇窗"));
  EXPECT_EQ(lines[3], U8(u8"  月 T1（第一笔撇）弯弯的月牙"));
  EXPECT_EQ(lines[4], U8(u8"  木 K1（第一笔横）一棵树"));
  EXPECT_EQ(lines[5], U8(u8"  B 一   H 丨   K 木   M 丿   S 丶   T 月   W 乙"));
  EXPECT_EQ(lines[6], U8(u8"  明 st   林 kkb  日 s2"));
  bool strokes_listed = false;
  for (auto& e : examples_)
    if (e.kind == "strokes" && e.text == U8(u8"林")) strokes_listed = e.value == "12341234";
  EXPECT_TRUE(strokes_listed);

  // What the directives refuse: a shape the identifier contradicts, a root
  // outside its zone without an aid, a character without strokes.
  struct Case {
    std::string text, message;
  } cases[] = {
      {U8(u8"{{splits:明:tb}}\n"), "listed as top-bottom but its identifier says left-right"},
      {U8(u8"{{strokes:旦}}\n"), U8(u8"no strokes for '旦'")},
      {U8(u8"{{why:日}}\n"), "two or three roots"},
  };
  for (auto& c : cases) {
    Render(c.text, false);
    ASSERT_FALSE(diags_.empty()) << c.text;
    EXPECT_NE(diags_[0].message.find(c.message), std::string::npos) << diags_[0].message;
  }
  dir.Write("roots.tsv", U8(u8"b\t一\t\nh\t丨\t\nm\t丿\t\ns\t丶\t\ns\t日\t也代表 曰\nw\t乙\t\n"));
  data_ = mktext::CodeData();
  ASSERT_TRUE(data_.LoadRoots(dir.File("roots.tsv"), &d));
  ASSERT_TRUE(data_.LoadStrokes(dir.File("strokes.tsv"), &d));
  Render("{{outside}}\n", false);
  ASSERT_FALSE(diags_.empty());
  EXPECT_NE(diags_[0].message.find("no memory aid"), std::string::npos) << diags_[0].message;
}

TEST(SectionOfSourceName, GivenAHelpSourceThenItsLeadingNumberIsTheSectionWithinRange) {
  const struct {
    const char* path;
    int section;  // -1: refused
    const char* error;
  } cases[] = {
      {"data/help/3_split.txt", 3, ""},
      {"007.txt", 7, ""},
      {"32767_last.txt", 32767, ""},
      {"32768_x.txt", -1, "section number 32768 is out of range (0..32767)"},
      {"99999999999999999999_x.txt", -1,
       "section number 99999999999999999999 is out of range (0..32767)"},
      {"dir/intro.txt", -1, "a help source's name must begin with its section number"},
  };
  for (const auto& c : cases) {
    int section = -1;
    std::string error;
    EXPECT_EQ(mktext::SectionOfSourceName(c.path, &section, &error), c.section >= 0) << c.path;
    EXPECT_EQ(section, c.section) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
}

TEST(WordCode, GivenCharacterCodesThenTheWordRuleApplies) {
  struct Case {
    std::vector<std::string> codes;
    std::string want;
  } cases[] = {
      {{"abc"}, ""},
      {{"abcd", "efgh"}, "abef"},
      {{"abcd", "efgh", "ijkl"}, "aeij"},
      {{"abcd", "efgh", "ijkl", "mnop"}, "aeim"},
      {{"abcd", "efgh", "ijkl", "mnop", "qrst"}, "aeiq"},
  };
  for (auto& c : cases) EXPECT_EQ(mktext::WordCode(c.codes), c.want);
}

}  // namespace
