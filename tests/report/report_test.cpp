// The report's pieces: reading the history, ranking the weak items, the
// names in both encodings, and whole pages written from small data
// directories (the ranking as the tutor orders it, names that are no
// GB2312 text, no history, an unknown learner).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "progress/text.h"
#include "report/code_data.h"
#include "report/encoding.h"
#include "report/history.h"
#include "report/report.h"
#include "report/weak.h"
#include "tests/support/table_file.h"
#include "tests/support/test_machine.h"

namespace {

using report::HistoryLine;

// Seven lines hold text. The article, cleared and free records are kept. The plain words, the
// array, the object without "v" and the last line cut off mid-string make the 4 skipped. The blank
// line counts as neither.
TEST(ReportHistory, GivenDamagedAndForeignLinesWhenReadThenOnlyWholeRecordsAreTakenWithTheirFields) {
  std::istringstream in(
      R"({"v":1,"time":"2026-12-21T10:30:00","learner":"LI明","learner_gb":"4c49c3f7","kind":"article",)"
      R"("seconds":170,"count":102,"speed":36,"accuracy":"97.06","effective_speed":35,)"
      R"("errors":{"的":2,"春":1,"x":"many"},"hints":{"字":1},"article":5,"abandoned":true})"
      "\n"
      "not json at all\n"
      "[1,2,3]\n"
      R"({"kind":"roots","speed":3})"
      "\n"
      "\n"
      R"({"v":1,"time":"2026-12-21T11:00:00","learner":"LI明","learner_gb":"4c49c3f7","kind":"cleared"})"
      "\n"
      R"({"v":1,"kind":"free","speed":"fast","seconds":60})"
      "\n"
      R"({"v":1,"time":"2026-12-21T11:05:00","learner":"LI明","kind":"fr)");
  const report::History h = report::ReadHistory(in);
  EXPECT_EQ(h.skipped, 4);
  ASSERT_EQ(h.lines.size(), 3u);
  const HistoryLine& a = h.lines[0];
  EXPECT_EQ(a.kind, "article");
  EXPECT_EQ(a.Day(), "2026-12-21");
  EXPECT_EQ(a.learner, "LI明");
  EXPECT_EQ(a.learner_gb, "4c49c3f7");
  EXPECT_EQ(a.seconds, 170);
  EXPECT_EQ(a.count, 102);
  EXPECT_EQ(a.speed, 36);
  // The accuracy is written as a JSON string and may be absent, so its presence is asserted before
  // it is dereferenced.
  ASSERT_TRUE(a.accuracy);
  EXPECT_DOUBLE_EQ(*a.accuracy, 97.06);
  EXPECT_EQ(a.effective_speed, 35);
  EXPECT_EQ(a.article, 5);
  EXPECT_TRUE(a.abandoned);
  // "x":"many" has no numeric count, so that entry alone is dropped and the rest of the map stays.
  EXPECT_EQ(a.errors, (std::map<std::string, long>{{"的", 2}, {"春", 1}}));
  EXPECT_EQ(a.hints, (std::map<std::string, long>{{"字", 1}}));
  // A record that carries no figures at all is still a whole line, so it keeps its place between
  // the two runs.
  EXPECT_EQ(h.lines[1].kind, "cleared");
  // A field of the wrong type counts as absent, the line stays.
  EXPECT_EQ(h.lines[2].speed, 0);
  EXPECT_EQ(h.lines[2].seconds, 60);
  EXPECT_FALSE(h.lines[2].abandoned);
}

// Sets only what the ranking test needs. No time is given, so the age of a run there can come only
// from its place in the list.
HistoryLine MadeRun(const std::string& kind, std::map<std::string, long> errors,
                std::map<std::string, long> hints = {}) {
  HistoryLine l;
  l.kind = kind;
  l.errors = std::move(errors);
  l.hints = std::move(hints);
  return l;
}

TEST(ReportWeak, GivenOldAndRecentMissesWhenRankedThenRecentRunsWeighMoreAndHintsCount) {
  std::vector<HistoryLine> runs;
  runs.push_back(MadeRun("roots", {{"亻", 3}}));  // 24 runs before the last: weighs about a fifth
  // Runs without a miss still push older ones back: these 23 and the last one put the roots run 24
  // back.
  for (int i = 0; i < 23; ++i) runs.push_back(MadeRun("characters", {}));
  runs.push_back(MadeRun("characters", {{"安", 1}}, {{"安", 1}, {"的", 1}}));
  // Pointers are taken only once runs is complete, since a push_back that reallocates would leave
  // earlier ones dangling.
  std::vector<const HistoryLine*> ptrs;
  for (const HistoryLine& r : runs) ptrs.push_back(&r);

  const std::vector<report::WeakItem> weak = report::WeakestItems(ptrs, 30);
  ASSERT_EQ(weak.size(), 3u);
  // 安 has both a miss and a hint in the newest run, 的 only a hint there. The three old misses on 亻
  // come to about 3 x 1/5 = 0.6 of a fresh one, so they fall behind even that single hint.
  EXPECT_EQ(weak[0].item, "安");
  EXPECT_EQ(weak[0].errors, 1);
  EXPECT_EQ(weak[0].hints, 1);
  EXPECT_FALSE(weak[0].as_root);
  EXPECT_EQ(weak[1].item, "的");
  EXPECT_EQ(weak[2].item, "亻");
  EXPECT_EQ(weak[2].errors, 3);
  // The mark follows the kind of run the miss came from: 亻 was missed in a "roots" run, 安 in a
  // "characters" run.
  EXPECT_TRUE(weak[2].as_root);
  EXPECT_LT(weak[2].score, weak[1].score);

  // The limit cuts the ranked list from its weak end, here three items to two.
  EXPECT_EQ(report::WeakestItems(ptrs, 2).size(), 2u);
}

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

}  // namespace
