// The report's pieces: the page's text, its options and codes, and whole
// pages written from small data directories (the ranking as the tutor
// orders it, names that are no GB2312 text, no history, an unknown learner).
// The history it reads and the weak items it lists are progress/'s, tested
// there.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "progress/text.h"
#include "engine/sorvan_tabl.h"
#include "report/code_data.h"
#include "report/encoding.h"
#include "report/report.h"
#include "tests/support/table_file.h"
#include "tests/support/test_machine.h"
#include "tests/support/utf8.h"

namespace {

TEST(ReportEncoding, GivenMarkupCharactersWhenEscapedThenThePageShowsThemAsText) {
  // The ampersands that the replacements bring in must not be escaped again: "<" becomes "&lt;",
  // not "&amp;lt;".
  EXPECT_EQ(report::HtmlEscape("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
  EXPECT_EQ(report::HtmlEscape("LI明 %s"), "LI明 %s");
}

TEST(ReportOptions, GivenWordsAfterReportWhenParsedThenOptionsOrAClearReason) {
  const char* full[] = {"report", "--data-dir=d", "--learner=LI明", "--out=x.html", "--open"};
  // The first word is the command itself and is passed over; an empty error means that the parse
  // succeeded.
  const report::ReportParse ok = report::ParseReportOptions(5, full);
  ASSERT_EQ(ok.error, "");
  EXPECT_EQ(ok.options.data_dir, "d");
  EXPECT_EQ(ok.options.learner, "LI明");
  EXPECT_EQ(ok.options.out, "x.html");
  EXPECT_TRUE(ok.options.open);
  // An option with no value gets its own message, with or without the "=". Longer words that begin
  // like an option, shortened names and bare words are all unknown.
  const struct {
    const char* word;
    const char* error;
  } kBad[] = {
      {"--out=", "--out needs a file name"},
      {"--out", "--out needs a file name"},
      {"--learner", "--learner needs a name"},
      {"--data-dir-x=1", "unknown option '--data-dir-x=1'"},
      {"--lear=LI", "unknown option '--lear=LI'"},
      {"LI", "unknown option 'LI'"},
  };
  for (const auto& c : kBad) {
    const char* argv[] = {"report", c.word};
    EXPECT_EQ(report::ParseReportOptions(2, argv).error, c.error) << c.word;
  }
}

// How the page names a short code: first on its two keys as they are, the
// second with its digit, one the table does not list there not at all.
TEST(ReportCodes, GivenShortCodesFirstAndSecondWhenShownThenTheSecondTakesItsDigit) {
  svtest::TempDir dir;
  std::vector<svtest::TableEntry> entries;
  // Every one-key code from b to z gets the same filler character, so only the codes added below
  // matter to the checks.
  for (char k = 'b'; k <= 'z'; ++k) entries.push_back({std::string(1, k), *sv::Utf8ToGb("丫")});
  // "bc" is listed twice, and the order of the two entries decides which character is first and
  // which is second.
  for (const auto& [code, text] : std::vector<std::pair<std::string, std::string>>{
           {"bcd", "甲"}, {"bce", "乙"}, {"bdf", "丙"}, {"bc", "甲"}, {"bc", "乙"}})
    entries.push_back({code, *sv::Utf8ToGb(text)});
  dir.Write("ssorvan.dat", svtest::TableFile(entries));
  // The last column claims a short code, but the table has the final say: 甲 and 乙 both claim "bc"
  // and get "bc" and "bc2", while 丙 claims "bd", which has no entry, and gets none.
  dir.Write("splits.tsv", "甲\t一 丨\tbcd\tbc\n乙\t一 丨\tbce\tbc\n丙\t一 丶\tbdf\tbd\n");
  dir.Write("roots.tsv", "b\t丫\t\n");
  report::CodeData codes;
  codes.Load(dir.File("ssorvan.dat"), dir.path());
  ASSERT_TRUE(codes.has_table());
  EXPECT_EQ(codes.ShortCodeOf("甲"), "bc");
  EXPECT_EQ(codes.ShortCodeOf("乙"), "bc2");
  EXPECT_EQ(codes.ShortCodeOf("丙"), "");
  EXPECT_EQ(codes.CodeOf("乙"), "bce");
}

// A 31-byte registry record: the name padded with spaces, then five values.
std::string Record(const std::string& name, int16_t zhcs, int16_t zylx = 0) {
  std::string r = name;
  // Pads a short name and would cut one over 20 bytes. With the zero byte and five two-byte values
  // that makes 20 + 1 + 10 = 31.
  r.resize(20, ' ');
  r += '\0';
  // The order in the record differs from that of the parameters: zylx comes first, zhcs fourth.
  const int16_t values[5] = {zylx, 0, 0, zhcs, 0};
  for (int16_t v : values) {
    // Low byte first, written byte by byte so that the host's own byte order plays no part.
    r += static_cast<char>(v & 0xFF);
    r += static_cast<char>((v >> 8) & 0xFF);
  }
  return r;
}

// Each test has its own scratch directory for the registry, the history and the page, while the
// code tables come from the built data.
class ReportPage : public ::testing::Test {
 protected:
  void SetUp() override { sv::SetDataDirectory(SORVAN_DATA_BUILD_DIR); }

  // Writes the page from the scratch directory; the exit status.
  int Write(report::ReportOptions options = {}) {
    report::ReportPlaces places;
    places.working_dir = dir.path();
    places.install_data_dir = SORVAN_DATA_BUILD_DIR;
    places.out_path = dir.File("report.html");
    return report::WriteReport(options, places);
  }

  // The names of the ranking's rows, in order; a '*' marks the learner's.
  std::vector<std::string> RankedNames() {
    // Rows are read in page order, and the printed rank number is skipped, not checked. The page
    // text is kept in a local because the regex iterators point into it.
    const std::string page = dir.Read("report.html");
    static const std::regex row(R"(<tr class="rank( learner)?"><td class="num">\d+</td><td>([^<]*)</td>)");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator(); ++it)
      names.push_back((*it)[2].str() + ((*it)[1].matched ? "*" : ""));
    return names;
  }

  svtest::TempDir dir;
};

TEST_F(ReportPage, GivenEqualRecordsWhenRankedThenTheOrderIsTheTutorsNotTheFiles) {
  // A stable sort by score would give U3, U1, U2. Swapping the best record into first place
  // instead sends U1 to the end.
  dir.Write("user.tst", Record("U1", 5) + Record("U2", 5) + Record("U3", 9));
  dir.Write("history.jsonl",
            R"({"v":1,"time":"2026-12-21T10:00:30","learner":"U2","learner_gb":"5532","kind":"free",)"
            R"("seconds":60,"count":30,"speed":30,"errors":{},"hints":{}})"
            "\n");
  ASSERT_EQ(Write(), 0);
  // U3 is swapped to the top with U1; U2, first of the equal rest, stays.
  EXPECT_EQ(RankedNames(), (std::vector<std::string>{"U3", "U2*", "U1"}));
}

TEST_F(ReportPage, GivenANameThatIsNoGb2312TextWhenReportedThenItIsMatchedByItsBytes) {
  // The literal is split because "\xffB" would be read as one hex escape, B being a hex digit too.
  dir.Write("user.tst", Record("A\xff" "B", 7) + Record("AB", 3));
  dir.Write("history.jsonl",
            R"({"v":1,"time":"2026-12-21T10:00:30","learner":"A)"
            "\xEF\xBF\xBD"
            R"(B","learner_gb":"41ff42","kind":"characters","seconds":60,"count":12,"speed":12,)"
            R"("errors":{"字":1},"hints":{}})"
            "\n");
  ASSERT_EQ(Write(), 0);
  // The byte FF has no character, so the page shows U+FFFD for it. The star proves that the match
  // went by learner_gb, 41ff42, which equals the registry's raw bytes.
  EXPECT_EQ(RankedNames(), (std::vector<std::string>{"A\xEF\xBF\xBD" "B*", "AB"}));
  const std::string page = dir.Read("report.html");
  EXPECT_NE(page.find("<h1>Sorvan 练习报告：A\xEF\xBF\xBD" "B</h1>"), std::string::npos);
  // The scratch directory has no code table, so this code can only come from the installed data.
  EXPECT_NE(page.find("data-item=\"字\" data-code=\"tzc\""), std::string::npos);
}

// Punctuation typed wrong in the article test is listed with its code on
// the symbol key, which the tutor's own F1 hint does not look up.
TEST_F(ReportPage, GivenPunctuationAmongTheWeakestWhenReportedThenItsSymbolKeyCodeIsShown) {
  dir.Write("history.jsonl",
            R"({"v":1,"time":"2026-12-21T10:00:30","learner":"U2","learner_gb":"5532","kind":"article",)"
            R"("seconds":60,"count":30,"speed":30,"accuracy":"90.00","effective_speed":27,)"
            R"("errors":{"，":3,"。":1,"的":1},"hints":{},"article":1})"
            "\n");
  ASSERT_EQ(Write(), 0);
  const std::string page = dir.Read("report.html");
  EXPECT_NE(page.find("data-item=\"，\" data-code=\"adh\""), std::string::npos);
  EXPECT_NE(page.find("data-item=\"。\" data-code=\"ajh\""), std::string::npos);
  EXPECT_NE(page.find("<kbd>adh</kbd>"), std::string::npos);
  unsigned char code[5] = {1, 0, 0, 0, 0};
  const std::string comma = *sv::Utf8ToGb("，");
  sv::fromLMtoSORVAN(reinterpret_cast<const unsigned char*>(comma.data()), 2, code);
  EXPECT_EQ(code[0], 0) << "the tutor's F1 hint looks up the symbol key";
}

// An edited history of huge figures and a time cut inside a character: a
// page of valid UTF-8 whose figures are held, not wrapped below zero.
TEST_F(ReportPage, GivenAnEditedHistoryOfHugeFiguresWhenReportedThenThePageIsUtf8AndNothingWraps) {
  dir.Write("history.jsonl",
            R"({"v":1,"time":"2026-12-2字T10:00:00","learner_gb":"4c49","kind":"free","seconds":9223372036854775807,)"
            R"("count":1,"speed":9223372036854775807,"errors":{"的":9223372036854775807},"hints":{"的":9223372036854775807}})"
            "\n"
            R"({"v":1,"time":"2026-12-21T10:00:00","learner_gb":"4c49","kind":"free","seconds":1e300,"count":1,)"
            R"("speed":5,"errors":{},"hints":{}})"
            "\n");
  ASSERT_EQ(Write(), 0);
  const std::string page = dir.Read("report.html");
  EXPECT_TRUE(svtest::ValidUtf8(page));
  EXPECT_EQ(page.find(">-"), std::string::npos) << "a figure wrapped below zero";
  EXPECT_NE(page.find("data-day=\"2026-12-2\""), std::string::npos);
}

TEST_F(ReportPage, GivenNoHistoryWhenReportedThenThePageSaysSoAndDrawsNoPlot) {
  // Neither a registry nor a history exists here, and that still counts as success.
  ASSERT_EQ(Write(), 0);
  const std::string page = dir.Read("report.html");
  EXPECT_NE(page.find("还没有练习记录。"), std::string::npos);
  // The class attribute is left open in the search text so that any class beginning with "plot"
  // would be found.
  EXPECT_EQ(page.find("<svg class=\"plot"), std::string::npos);
  EXPECT_NE(page.find("<svg class=\"keyboard\""), std::string::npos);
}

TEST_F(ReportPage, GivenALearnerNamedNowhereWhenReportedThenNoPageAndStatusOne) {
  dir.Write("user.tst", Record("AB", 3));
  report::ReportOptions o;
  o.learner = "王芳";
  EXPECT_EQ(Write(o), 1);
  // Must be checked before the second Write below, which does create the page.
  EXPECT_FALSE(std::ifstream(dir.File("report.html")).good());
  // A registered learner without runs gets a page that says so.
  dir.Write("user.tst", Record("AB", 3) + Record("\xcd\xf5\xb7\xbc", 0));
  // The registry holds the name as GB2312 bytes and the option as UTF-8, so the two must be
  // brought to one encoding to match.
  ASSERT_EQ(Write(o), 0);
  EXPECT_NE(dir.Read("report.html").find("王芳还没有练习记录"), std::string::npos);
}

// A name of blanks alone, registered before such names were refused: the
// latest line is theirs, so the page is theirs, and --learner=" " finds them.
TEST_F(ReportPage, GivenALearnerWithABlankNameThenTheyHaveAPage) {
  dir.Write("user.tst", Record("AB", 3) + Record("", 40));
  dir.Write("history.jsonl",
            R"({"v":1,"time":"2026-12-21T10:00:30","learner":"AB","learner_gb":"4142","kind":"free",)"
            R"("seconds":60,"count":30,"speed":30,"errors":{},"hints":{}})"
            "\n"
            R"({"v":1,"time":"2026-12-21T10:05:30","learner":"","learner_gb":"","kind":"free",)"
            R"("seconds":60,"count":40,"speed":40,"errors":{},"hints":{}})"
            "\n");
  for (const bool named : {false, true}) {
    report::ReportOptions o;
    if (named) o.learner = " ";
    ASSERT_EQ(Write(o), 0);
    EXPECT_EQ(RankedNames(), (std::vector<std::string>{"*", "AB"}));
    EXPECT_EQ(dir.Read("report.html").find("<h1>Sorvan 练习报告：AB</h1>"), std::string::npos);
  }
}

// What the report says on the terminal shows a name's control bytes, never
// sends them: ESC there would be a command to the terminal.
TEST_F(ReportPage, GivenANameWithControlBytesWhenNamedOnTheTerminalThenTheyAreShownNotSent) {
  dir.Write("user.tst", Record("A\x1b[2J", 3));
  report::ReportOptions o;
  o.learner = "B\x1b]0;x\x07";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Write(o), 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  EXPECT_NE(said.find("'B^[]0;x^G'"), std::string::npos) << said;
  EXPECT_NE(said.find("known: A^[[2J"), std::string::npos) << said;
}

}  // namespace
