// history.jsonl: the lines as the format gives them, appends cut short by a
// failed write or a killed process, and learners' names kept reversibly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <map>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "progress/history.h"
#include "progress/text.h"
#include "tests/support/failing_disk.h"
#include "tests/support/test_machine.h"
#include "tests/support/utf8.h"

namespace {

using svtest::U8;

// The sources are GB2312: plain literals are the tutor's bytes.
const std::string kZi = "字";
const std::string kYue = "月";
const std::string kLiMing = "LI明";

struct LineCase {
  const char* what;
  sv::RunOutcome run;
  std::string line;  // UTF-8
};

sv::RunOutcome Outcome(sv::RunKind kind, sv::RunFigures f, sv::ItemCounts errors, sv::ItemCounts hints,
                   bool abandoned = false) {
  return sv::RunOutcome{kind, std::move(f), std::move(errors), std::move(hints), abandoned};
}

TEST(HistoryLine, GivenRunsOfEachShapeWhenWrittenThenTheFieldsStandAsTheFormatGivesThem) {
  const LineCase cases[] = {
      {"a drill with misses and a hint",
       Outcome(sv::RunKind::Roots, {61, 40, 39, "", 0, -1}, {{kZi, 2}, {kYue, 1}}, {{kZi, 1}}),
       U8(u8R"({"v":1,"time":"2026-12-21T10:00:30","learner":"LI明","learner_gb":"4c49c3f7",)"
          u8R"("kind":"roots","seconds":61,"count":40,"speed":39,"errors":{"月":1,"字":2},)"
          u8R"("hints":{"字":1}})")},
      {"the article test with its figures",
       Outcome(sv::RunKind::Article, {170, 102, 36, "97.06", 35, 5}, {{"A", 1}}, {}),
       U8(u8R"({"v":1,"time":"2026-12-21T10:00:30","learner":"LI明","learner_gb":"4c49c3f7",)"
          u8R"("kind":"article","seconds":170,"count":102,"speed":36,"accuracy":"97.06",)"
          u8R"("effective_speed":35,"errors":{"A":1},"hints":{},"article":5})")},
      {"an abandoned run",
       Outcome(sv::RunKind::Characters, {20, 5, 15, "", 0, -1}, {}, {}, true),
       U8(u8R"({"v":1,"time":"2026-12-21T10:00:30","learner":"LI明","learner_gb":"4c49c3f7",)"
          u8R"("kind":"characters","seconds":20,"count":5,"speed":15,"errors":{},"hints":{},)"
          u8R"("abandoned":true})")},
      {"word groups", Outcome(sv::RunKind::Words, {100, 70, 21, "", 0, -1}, {}, {}),
       U8(u8R"({"v":1,"time":"2026-12-21T10:00:30","learner":"LI明","learner_gb":"4c49c3f7",)"
          u8R"("kind":"words","seconds":100,"count":70,"speed":21,"errors":{},"hints":{}})")},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(sv::RunLine("2026-12-21T10:00:30", kLiMing, c.run), c.line) << c.what;
  }
  EXPECT_EQ(sv::ClearedLine("2026-12-21T10:00:30", kLiMing),
            U8(u8R"({"v":1,"time":"2026-12-21T10:00:30","learner":"LI明","learner_gb":"4c49c3f7",)"
               u8R"("kind":"cleared"})"));
}

// ---------------------------------------------------------------- names

// A name as the registry holds it: 20 bytes padded with blanks, then NUL.
std::array<unsigned char, 21> Registered(const std::string& bytes) {
  std::array<unsigned char, 21> name;
  name.fill(' ');
  name[20] = 0;
  std::memcpy(name.data(), bytes.data(), std::min<size_t>(bytes.size(), 20));
  return name;
}

TEST(HistoryNames, GivenAnyBytesInANameWhenWrittenAndReadThenTheBytesComeBackAndTheTextIsUtf8) {
  const struct {
    std::string typed;  // as registered
    std::string bytes;  // what learner_gb gives back
    std::string text;   // "learner", UTF-8
  } cases[] = {
      {kLiMing, kLiMing, U8(u8"LI明")},
      {"Q\"uo\\te", "Q\"uo\\te", "Q\"uo\\te"},
      {"%s%n%d 100%", "%s%n%d 100%", "%s%n%d 100%"},
      {"a b  ", "a b", "a b"},                                    // inner blanks stay
      {std::string("A\0B", 3), "A", "A"},                        // a NUL ends the name
      {"\x01\x1f\x7f", "\x01\x1f\x7f", "\x01\x1f\x7f"},              // control bytes, escaped in JSON
      {"\x80" "A\xff", "\x80" "A\xff", U8(u8"\uFFFDA\uFFFD")},     // no GB2312 at all
      {"\xaa\xa1" + kZi, "\xaa\xa1" + kZi, U8(u8"\uFFFD字")},       // an empty code point
      {kZi + "\xb0", kZi + "\xb0", U8(u8"字\uFFFD")},              // half a character at the end
      {"\xb0" "A", "\xb0" "A", U8(u8"\uFFFDA")},                     // a lead byte without its partner
      {"", "", ""},
  };
  svtest::TempDir dir;
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(svtest::U8(u8"case ") + std::to_string(k++));
    const std::array<unsigned char, 21> name = Registered(c.typed);
    const std::string learner = sv::TrimmedName(name.data());
    EXPECT_EQ(learner, c.bytes);
    const std::string line =
        sv::RunLine("2026-12-25T10:00:00", learner, Outcome(sv::RunKind::Free, {1, 2, 60, "", 0, -1}, {}, {}));
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    ASSERT_TRUE(sv::AppendHistory(line));
    const std::vector<sv::HistoryEntry> read = sv::ReadHistory();
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.back().learner_gb, c.bytes);
    EXPECT_EQ(read.back().learner, c.text);
    EXPECT_EQ(read.back().text, line);
  }
}

// The report finds a learner and an item by their GB2312 bytes: text
// without a GB2312 form, and hex that is no bytes, give nothing.
TEST(HistoryNames, GivenTextWithoutGb2312FormOrBadHexWhenConvertedThenNothingComesBack) {
  EXPECT_EQ(sv::Utf8ToGb(U8(u8"LI明")), std::optional<std::string>(kLiMing));
  EXPECT_FALSE(sv::Utf8ToGb("\xF0\x9F\x98\x80"));
  EXPECT_EQ(sv::BytesOfHex("4C49c3f7"), std::optional<std::string>(kLiMing));
  EXPECT_FALSE(sv::BytesOfHex("4c4"));
  EXPECT_FALSE(sv::BytesOfHex("zz"));
}

// ---------------------------------------------------------------- reading

// Every field a whole line holds, as the report shows it; a damaged or
// foreign line is skipped, a field of an unexpected type reads as absent.
TEST(HistoryRead, GivenDamagedAndForeignLinesWhenReadThenOnlyWholeRecordsAreTakenWithTheirFields) {
  svtest::TempDir dir;
  bool found = true;
  EXPECT_TRUE(sv::ReadHistory(sv::kHistoryFile, nullptr, &found).empty());
  EXPECT_FALSE(found);
  dir.Write("history.jsonl",
            U8(u8R"({"v":1,"time":"2026-12-21T10:30:00","learner":"LI明","learner_gb":"4c49c3f7","kind":"article",)"
               u8R"("seconds":170,"count":102,"speed":36,"accuracy":"97.06","effective_speed":35,)"
               u8R"("errors":{"的":2,"春":1,"x":"many"},"hints":{"字":1},"article":5,"abandoned":true})"
               "\n"
               "not json at all\n"
               "[1,2,3]\n"
               u8R"({"kind":"roots","speed":3})"
               "\n"
               "\n"
               u8R"({"v":1,"time":"2026-12-21T11:00:00","learner":"LI明","learner_gb":"4c49c3f7","kind":"cleared"})"
               "\n"
               u8R"({"v":1,"kind":"free","speed":"fast","seconds":60})"
               "\n"
               u8R"({"v":1,"time":"2026-12-21T11:05:00","learner":"LI明","kind":"fr)"));
  int skipped = 0;
  const std::vector<sv::HistoryEntry> h = sv::ReadHistory(sv::kHistoryFile, &skipped, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(skipped, 4);
  ASSERT_EQ(h.size(), 3u);
  const sv::HistoryEntry& a = h[0];
  EXPECT_EQ(a.kind, "article");
  EXPECT_EQ(a.run_kind, sv::RunKind::Article);
  EXPECT_EQ(a.Day(), "2026-12-21");
  EXPECT_EQ(a.learner, U8(u8"LI明"));
  EXPECT_EQ(a.learner_hex, "4c49c3f7");
  EXPECT_EQ(a.learner_gb, kLiMing);
  EXPECT_EQ(a.seconds, 170);
  EXPECT_EQ(a.count, 102);
  EXPECT_EQ(a.speed, 36);
  ASSERT_TRUE(a.accuracy);
  EXPECT_DOUBLE_EQ(*a.accuracy, 97.06);
  EXPECT_EQ(a.effective_speed, 35);
  EXPECT_EQ(a.article, 5);
  EXPECT_TRUE(a.abandoned);
  EXPECT_EQ(a.errors, (sv::ItemCounts{{U8(u8"的"), 2}, {U8(u8"春"), 1}}));
  EXPECT_EQ(a.hints, (sv::ItemCounts{{U8(u8"字"), 1}}));
  EXPECT_EQ(h[1].kind, "cleared");
  EXPECT_TRUE(h[1].Cleared());
  EXPECT_FALSE(h[1].run_kind);
  // A field of the wrong type counts as absent, the line stays.
  EXPECT_EQ(h[2].speed, 0);
  EXPECT_EQ(h[2].seconds, 60);
  EXPECT_FALSE(h[2].abandoned);
}

// An edited history: figures far past any a run gives are held at the
// bound, sums of them stop there, and a time cut inside a character gives a
// day that is still whole UTF-8.
TEST(HistoryRead, GivenHugeFiguresAndATimeCutInACharacterWhenReadThenNothingWrapsAndTheDayIsUtf8) {
  svtest::TempDir dir;
  dir.Write("history.jsonl",
            U8(u8R"({"v":1,"time":"2026-12-2字T10","kind":"free","seconds":1e300,"count":18446744073709551615,)"
               u8R"("speed":-9223372036854775808,"effective_speed":-1e300,"article":9223372036854775807,)"
               u8R"("errors":{"的":18446744073709551615,"一":-5,"是":2.5},"hints":{"的":1e3}})"
               "\n"));
  const std::vector<sv::HistoryEntry> h = sv::ReadHistory();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].seconds, sv::kFigureLimit);
  EXPECT_EQ(h[0].count, sv::kFigureLimit);
  EXPECT_EQ(h[0].speed, -sv::kFigureLimit);
  EXPECT_EQ(h[0].effective_speed, -sv::kFigureLimit);
  EXPECT_EQ(h[0].article, sv::kFigureLimit);
  EXPECT_EQ(h[0].errors, (sv::ItemCounts{{U8(u8"的"), sv::kFigureLimit}}));
  EXPECT_TRUE(h[0].hints.empty());
  EXPECT_EQ(h[0].Day(), "2026-12-2");
  long total = 0;
  for (int k = 0; k < 4; ++k) sv::AddFigure(&total, h[0].seconds);
  EXPECT_EQ(total, sv::kFigureLimit);
  for (int k = 0; k < 3; ++k) sv::AddFigure(&total, -sv::kFigureLimit);
  EXPECT_EQ(total, -sv::kFigureLimit);
  EXPECT_EQ(sv::Utf8Prefix(U8(u8"2026-12-字"), 10), "2026-12-");
  EXPECT_EQ(sv::Utf8Prefix(U8(u8"字字字字"), 7), U8(u8"字字"));
}

// ---------------------------------------------------------------- appending

// A line of the history's shape, told apart by its number and padded with
// letters (which JSON takes as they are).
std::string Line(int seq, size_t pad = 40) {
  std::string text(pad, 'x');
  for (size_t i = 0; i < pad; i += 7) text[i] = static_cast<char>('a' + (seq + i) % 26);
  return R"({"v":1,"kind":"free","seq":)" + std::to_string(seq) + R"(,"pad":")" + text + R"("})";
}

std::vector<std::string> Texts(const std::vector<sv::HistoryEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.text);
  return out;
}

TEST(HistoryAppend, GivenAWriteFailingAtEveryByteWhenAppendingThenOnlyWholeLinesAreReadAndTheNextStandsAlone) {
  svtest::TempDir dir;
  const std::string a = Line(1), b = Line(2), cut = Line(3), next = Line(4);
  const size_t whole = cut.size() + 1;  // with its line end
  for (size_t k = 0; k <= whole; ++k) {
    SCOPED_TRACE("write fails after " + std::to_string(k) + " of " + std::to_string(whole) + " bytes");
    svtest::WriteFile(dir.File("history.jsonl"), a + "\n" + b + "\n");
    svtest::FailWritesAfter(static_cast<long>(k));
    EXPECT_EQ(sv::AppendHistory(cut), k >= whole);
    svtest::FailWritesAfter(-1);
    ASSERT_TRUE(sv::AppendHistory(next));
    int skipped = 0;
    const std::vector<std::string> read = Texts(sv::ReadHistory(sv::kHistoryFile, &skipped));
    // Cut before its last byte the line is damaged and skipped; cut only
    // before its line end it is whole, and the next line starts afresh.
    std::vector<std::string> want = {a, b};
    if (k >= cut.size()) want.push_back(cut);
    want.push_back(next);
    EXPECT_EQ(read, want);
    EXPECT_EQ(skipped, k > 0 && k < cut.size() ? 1 : 0);
  }
}

TEST(HistoryAppend, GivenTheFileCannotBeOpenedWhenAppendingThenItSaysSoAndNothingIsWritten) {
  svtest::TempDir dir;
  svtest::FailWritesTo("history.jsonl");
  EXPECT_FALSE(sv::AppendHistory(Line(1)));
  svtest::FailWritesTo(nullptr);
  EXPECT_EQ(dir.Read("history.jsonl"), "");
}

// A writer appending big lines, killed at random moments of its appends:
// every line a reader takes is one the writer wrote, whole, and every line
// read once is read again after later kills and appends.
TEST(HistoryAppend, GivenAWriterKilledAtRandomPointsWhenReadThenEveryLineIsWholeAndNoneIsLost) {
  svtest::TempDir dir;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  constexpr int kRounds = 12;
  constexpr int kLinesPerRound = 2;
  std::map<int, std::string> written;
  std::vector<std::string> seen;
  int torn = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Lines of a quarter to three quarters of a MiB, made before the writer starts, so a
    // kill soon after it starts lands inside a write or a flush.
    std::vector<std::string> lines;
    for (int k = 0; k < kLinesPerRound; ++k) {
      const int seq = round * kLinesPerRound + k;
      written[seq] = Line(seq, (256u + rng() % 512u) * 1024u);
      lines.push_back(written[seq]);
    }
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(started[0]);
      if (::write(started[1], "s", 1) != 1) ::_exit(1);
      for (const std::string& line : lines) sv::AppendHistory(line);
      for (;;) ::pause();
    }
    ::close(started[1]);
    char byte;
    ASSERT_EQ(::read(started[0], &byte, 1), 1);
    ::close(started[0]);
    ::usleep(rng() % 3000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string bytes = dir.Read("history.jsonl");
    if (!bytes.empty() && bytes.back() != '\n') ++torn;

    const std::vector<std::string> read = Texts(sv::ReadHistory());
    for (const std::string& text : read) {
      const int seq = nlohmann::json::parse(text)["seq"].get<int>();
      // (Not ASSERT_EQ: a failure would print megabytes.)
      ASSERT_TRUE(text == written[seq]) << "line " << seq << " read as whole is not the line written";
    }
    ASSERT_GE(read.size(), seen.size());
    ASSERT_TRUE(std::equal(seen.begin(), seen.end(), read.begin())) << "an earlier line was lost";
    seen = read;
  }
  // After the last kill the next append still stands on a line of its own.
  ASSERT_TRUE(sv::AppendHistory(Line(-1)));
  const std::vector<std::string> read = Texts(sv::ReadHistory());
  ASSERT_EQ(read.size(), seen.size() + 1);
  EXPECT_EQ(read.back(), Line(-1));
  std::printf("%d of %d kills cut a line short; %zu whole lines kept\n", torn, kRounds, seen.size());
}

// ---------------------------------------------------------------- the PC's time

TEST(HistoryTime, GivenThePcClockWhenALineIsDatedThenItIsThePcsDateAndTimeOfDay) {
  svtest::TestMachine tm(emu::Adapter::Vga);
  EXPECT_EQ(sv::PcDateTime(), "2026-12-25T10:00:00");
  tm.m().SetTimeOfDay(23, 59, 59, 50);
  tm.m().AdvanceMs(1500);  // past midnight: the next day
  EXPECT_EQ(sv::PcDateTime(), "2026-12-26T00:00:01");
}

}  // namespace
