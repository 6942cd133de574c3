// What each drill and test writes to the history when it ends, checked
// against its result window: the counts and speeds it showed, the items it
// judged wrong and those asked for with F1; and a run cut short by closing
// the window. Keys are handed over as the drill asks for them; characters as
// the composer hands them over, their two GB2312 bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/sorvan_tabl.h"
#include "engine/ssorvan.h"
#include "lessons/practice.h"
#include "platform/platform.h"
#include "progress/history.h"
#include "progress/run_log.h"
#include "progress/text.h"
#include "tests/support/key_feed.h"
#include "tests/support/lessons_table.h"
#include "tests/support/running_system.h"
#include "tests/support/table_file.h"
#include "tests/support/utf8.h"
#include "typing_test/testfree.h"
#include "typing_test/testsorvan.h"
#include "ui/window.h"
#include "users/user.h"

namespace {

using nlohmann::json;
using svtest::KeyGroup;
using svtest::U8;

using namespace svtest::lessons_table;

// The n bytes at p.
std::string Bytes(const unsigned char* p, size_t n = 2) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

class RunHistory : public ::testing::Test, protected svtest::RunningSystem {
 protected:
  RunHistory() : RunningSystem(emu::Adapter::Vga), keys(tm) {
    svtest::CompileFixtureTable(dir, "lessons/table.txt");
    sv::InitSorvan();
    sv::SetSorvanColor(0, 15);
    std::memcpy(sv::user.name, "LI\xc3\xf7                ", 20);  // LI明
    keys.ms_per_group = 5000;
  }

  // Feeds the groups `step` makes, one per wait, until it gives an empty one.
  void Play(std::function<KeyGroup(int)> step) {
    keys.next = [step, n = 0]() mutable { return step(n++); };
  }

  // The history's last line, and the result window as the last {dump} saw it.
  json LastLine() {
    const std::vector<sv::HistoryEntry> lines = sv::ReadHistory();
    if (lines.empty()) return json();
    return json::parse(lines.back().text);
  }
  std::string Result() { return keys.dumps.empty() ? "" : svtest::ScreenText(keys.dumps.back()).Lines(); }
  // The number the result window shows right after `before`.
  long Shown(const std::string& before) {
    const std::string text = Result();
    const size_t at = text.find(before);
    if (at == std::string::npos) {
      ADD_FAILURE() << before << " not in the result window:\n" << text;
      return -1;
    }
    return std::strtol(text.c_str() + at + before.size(), nullptr, 10);
  }
  // UTF-8 of a GB2312 item, as the history names it.
  static std::string Item(const std::string& gb) { return sv::GbToUtf8(gb); }
  // The line's fields common to every run, and its time: the PC's at the end.
  void ExpectRun(const json& line, const char* kind) {
    EXPECT_EQ(line["v"], 1);
    EXPECT_EQ(line["kind"], kind);
    EXPECT_EQ(line["learner"], U8(u8"LI明"));
    EXPECT_EQ(line["learner_gb"], "4c49c3f7");
    const long s = line["seconds"].get<long>();
    char when[64];
    std::snprintf(when, sizeof when, "2026-12-25T10:%02ld:%02ld", s / 60, s % 60);
    EXPECT_EQ(line["time"], when);
    EXPECT_FALSE(line.contains("abandoned"));
  }

  svtest::KeyFeed keys;
};

// A key b..z that carries the root at `root` (or, with `carrying` false, one
// that does not).
std::string KeyFor(const unsigned char* root, bool carrying = true) {
  unsigned char find[sv::kRootBufferSize];
  for (char key = 'b'; key <= 'z'; ++key) {
    unsigned char bm[5] = {static_cast<unsigned char>(key), 0, 0, 0, 0};
    const int n = sv::fromSORVANtoJNM3(bm, find, sizeof find);
    bool carries = false;
    for (int k = 0; k < n; ++k) carries |= find[3 * k] == root[0] && find[3 * k + 1] == root[1];
    if (carries == carrying) return std::string(1, key);
  }
  return "";
}

// A character other than the two bytes at `p`.
std::string OtherThan(const unsigned char* p) { return Bytes(p) == kMin ? kKou : kMin; }

TEST_F(RunHistory, GivenARootRunWithWrongKeysAndAHintWhenItEndsThenItsLineMatchesTheResultWindow) {
  sv::Prac_zy zy;
  Play([&](int n) -> KeyGroup {
    const unsigned char* first = zy.buf;
    switch (n) {
      case 0: return {KeyFor(first, false)};
      case 1: return {KeyFor(first, false) + "A1"};  // not root keys: nothing judged
      case 2: return {"{F1}"};
      case 3: return {KeyFor(first)};  // ends the hint and is taken
      case 4: return {KeyFor(zy.buf + 2)};
      case 5: return {"{Esc}"};
      case 6: return {"{dump}x"};
      default: return {};
    }
  });
  zy.Play();
  const json line = LastLine();
  ExpectRun(line, "roots");
  EXPECT_EQ(line["count"], 2);
  EXPECT_EQ(line["speed"], Shown(U8(u8"您的速度是每分钟 ")));
  EXPECT_EQ(line["speed"], 2 * 60 / line["seconds"].get<long>());
  const std::string root = Item(Bytes(zy.buf));
  EXPECT_EQ(line["errors"], json({{root, 2}}));
  EXPECT_EQ(line["hints"], json({{root, 1}}));
}

TEST_F(RunHistory, GivenACharacterRunWithWrongCommitsWhenItEndsThenEachWrongCharacterCountsForTheExpectedOne) {
  sv::Prac_dz dz;
  Play([&](int n) -> KeyGroup {
    switch (n) {
      case 0: return KeyGroup::Bytes(OtherThan(dz.buf));
      case 1: return {"{F1}"};
      case 2: return KeyGroup::Bytes(Bytes(dz.buf));
      // A word group of two wrong characters at once: two misses.
      case 3: return KeyGroup::Bytes(OtherThan(dz.buf + 2) + OtherThan(dz.buf + 2));
      case 4: return {"12{Enter}"};  // keys the composer passes on: no character
      case 5: return KeyGroup::Bytes(Bytes(dz.buf + 2));
      case 6: return {"{Esc}"};
      case 7: return {"{dump}x"};
      default: return {};
    }
  });
  dz.Play();
  const json line = LastLine();
  ExpectRun(line, "characters");
  EXPECT_EQ(line["count"], 2);
  EXPECT_EQ(line["speed"], Shown(U8(u8"您的速度是每分钟 ")));
  // (The two places may hold the same character: the misses add up.)
  json errors = {{Item(Bytes(dz.buf)), 1}};
  errors[Item(Bytes(dz.buf + 2))] = errors.value(Item(Bytes(dz.buf + 2)), 0) + 2;
  EXPECT_EQ(line["errors"], errors);
  EXPECT_EQ(line["hints"], json({{Item(Bytes(dz.buf)), 1}}));
}

TEST_F(RunHistory, GivenAWordGroupRunWhenItEndsThenMissesAndHintsNameTheCharacterAtTheMarker) {
  sv::Prac_cz cz;
  Play([&](int n) -> KeyGroup {
    const unsigned char* word = cz.buf;
    switch (n) {
      case 0: return KeyGroup::Bytes(Bytes(word));
      case 1: return KeyGroup::Bytes(OtherThan(word + 2));
      case 2: return {"{F1}"};  // shows the whole word group's code
      case 3: return KeyGroup::Bytes(Bytes(word + 2, std::strlen(reinterpret_cast<const char*>(word)) - 2));
      case 4: return {"{Esc}"};
      case 5: return {"{dump}x"};
      default: return {};
    }
  });
  cz.Play();
  const json line = LastLine();
  ExpectRun(line, "words");
  const long bytes = static_cast<long>(std::strlen(reinterpret_cast<const char*>(cz.buf)));
  EXPECT_EQ(line["count"], bytes);
  EXPECT_EQ(line["speed"], Shown(U8(u8"您的速度是每分钟 ")));
  EXPECT_EQ(line["speed"], bytes * 30 / line["seconds"].get<long>());
  EXPECT_EQ(line["errors"], json({{Item(Bytes(cz.buf + 2)), 1}}));
  EXPECT_EQ(line["hints"], json({{Item(Bytes(cz.buf + 2)), 1}}));
}

TEST_F(RunHistory, GivenAnArticleTestWhenItEndsThenStandingMissesHintsAndTheScoresAreAsShown) {
  dir.Write("testtext.txt", "$1\r\n#0" + kZhong + kGuo + kRen + "A^");
  keys.ms_per_group = 1000;
  keys.AddBytes(kZhong);
  keys.AddBytes(kMin);  // wrong for 国, and it stands
  keys.Add("{F1}");     // at 人
  keys.AddBytes(kKou);  // wrong for 人 ...
  keys.Add("{Backspace}");  // ... and taken back
  keys.AddBytes(kRen);
  keys.Add("{F1}B");  // F1 at an ASCII place is no hint; B is wrong for A
  keys.Add("{dump}n");
  sv::Sorvantest test;
  test.TestSorvan();
  const json line = LastLine();
  ExpectRun(line, "article");
  EXPECT_EQ(line["count"], 7);
  EXPECT_EQ(line["speed"], Shown(U8(u8"您的速度是每分钟 ")));
  EXPECT_EQ(line["effective_speed"], Shown(U8(u8"您的有效速度为 ")));
  EXPECT_NE(Result().find(U8(u8"您的正确率为 ") + line["accuracy"].get<std::string>() + U8(u8"％")),
            std::string::npos)
      << line["accuracy"] << "\n" << Result();
  EXPECT_EQ(line["accuracy"], "57.14");
  EXPECT_EQ(line["article"], 0);
  EXPECT_EQ(line["errors"], json({{Item(kGuo), 1}, {"A", 1}}));
  EXPECT_EQ(line["hints"], json({{Item(kRen), 1}}));
}

TEST_F(RunHistory, GivenAFreeTestWhenItEndsThenItsLineHoldsTheBytesAndTheSpeedShown) {
  keys.Add("AB");
  keys.AddBytes(kZhong);
  keys.Add("{F1}{Esc}");
  keys.Add("{dump}n");
  sv::Testfree test;
  test.Play();
  const json line = LastLine();
  ExpectRun(line, "free");
  EXPECT_EQ(line["count"], 4);
  EXPECT_EQ(line["speed"], Shown(U8(u8"您的速度是每分钟 ")));
  EXPECT_EQ(line["errors"], json::object());
  EXPECT_EQ(line["hints"], json::object());
}

// The window closes (the host throws from inside the key wait) in the middle
// of a run: the run is kept as far as it went, marked abandoned.
TEST_F(RunHistory, GivenTheWindowClosedDuringARunWhenItUnwindsThenTheRunIsKeptAsFarAsItWent) {
  sv::Prac_dz dz;
  Play([&](int n) -> KeyGroup {
    if (n == 0) return KeyGroup::Bytes(Bytes(dz.buf));
    if (n == 1) return KeyGroup::Bytes(OtherThan(dz.buf + 2));
    throw sv::WindowClosed{};
  });
  EXPECT_THROW(dz.Play(), sv::WindowClosed);
  json line = LastLine();
  EXPECT_EQ(line["kind"], "characters");
  EXPECT_EQ(line["abandoned"], true);
  EXPECT_EQ(line["count"], 1);
  EXPECT_EQ(line["seconds"], 10);
  EXPECT_EQ(line["speed"], 6);
  EXPECT_EQ(line["errors"], json({{Item(Bytes(dz.buf + 2)), 1}}));

  dir.Write("testtext.txt", "$1\r\n#0" + kZhong + kGuo + "^");
  Play([&](int n) -> KeyGroup {
    if (n == 0) return KeyGroup::Bytes(kMin);
    throw sv::WindowClosed{};
  });
  EXPECT_THROW(sv::Sorvantest().TestSorvan(), sv::WindowClosed);
  line = LastLine();
  EXPECT_EQ(line["kind"], "article");
  EXPECT_EQ(line["abandoned"], true);
  EXPECT_EQ(line["count"], 2);
  EXPECT_EQ(line["accuracy"], "0.00");
  EXPECT_EQ(line["errors"], json({{Item(kZhong), 1}}));
}

// Occurrences of `part` in `text`.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A history that refuses every line (a link, a FIFO, a folder in its place)
// is said on the screen at the end of the first run, once in a session, the
// learner pressing a key before the result window; not while a run unwinds.
TEST_F(RunHistory, GivenAHistoryThatIsNoFileWhenRunsEndThenTheScreenSaysSoOnce) {
  const struct {
    const char* place;
    const char* said;
  } kCases[] = {
      {"link", "Warning: history.jsonl is a link, runs are not kept in it!"},
      {"fifo", "Warning: history.jsonl is not a file, runs are not kept in it!"},
      {"folder", "Warning: history.jsonl is not a file, runs are not kept in it!"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.place);
    sv::ResetHistoryNotices();
    sv::ClearReg();
    sv::cleardevice();  // no notice of the case before
    std::filesystem::remove_all(dir.File("history.jsonl"));
    const std::string place = c.place;
    const std::string path = dir.File("history.jsonl");
    if (place == "link") {
      ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), path.c_str()), 0);
    } else if (place == "fifo") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    } else {
      ASSERT_TRUE(std::filesystem::create_directory(path));
    }
    const int said_before = Count(Console(), std::string("\n") + c.said + "\nPress any key to continue!");
    // Two free tests: a key for the notice after the first only. Where the
    // console's cursor was left, the notice is on a line of its own.
    int notice_row = -1, prompt_row = -1;
    keys.dumps.clear();
    keys.Add("AB");
    keys.Add("{Esc}");
    Play([&](int n) -> KeyGroup {
      if (n == 0) {
        notice_row = tm.ConsoleRowShowing(c.said);
        prompt_row = tm.ConsoleRowShowing("Press any key to continue!");
      }
      static const char* const kSteps[] = {" ", "{dump}y", "AB", "{Esc}", "{dump}n"};
      return n < 5 ? KeyGroup(kSteps[n]) : KeyGroup();
    });
    sv::Testfree test;
    test.Play();
    EXPECT_GE(notice_row, 0);
    EXPECT_EQ(prompt_row, notice_row + 1);
    ASSERT_EQ(keys.dumps.size(), 2u);
    for (const std::string& dump : keys.dumps)
      EXPECT_NE(svtest::ScreenText(dump).Lines().find(U8(u8"您的速度是每分钟")), std::string::npos) << dump;
    EXPECT_EQ(Count(Console(), std::string("\n") + c.said + "\nPress any key to continue!"),
              said_before + 1)
        << Console();
    EXPECT_EQ(keys.left(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere")));
  }
  // Cut short, a run asks for no key: the window is closing.
  sv::ResetHistoryNotices();
  const size_t console_before = Console().size();
  sv::Prac_dz dz;
  Play([&](int n) -> KeyGroup {
    if (n == 0) return KeyGroup::Bytes(Bytes(dz.buf));
    throw sv::WindowClosed{};
  });
  EXPECT_THROW(dz.Play(), sv::WindowClosed);
  EXPECT_EQ(Console().size(), console_before) << Console();
}

TEST_F(RunHistory, GivenWrongKeysOutsideARunThenNothingIsNoted) {
  // A page typed outside a run (as the drill tests do) writes no history.
  sv::Prac_zy zy;
  zy.Init();
  zy.SetPage();
  keys.Add(KeyFor(zy.buf, false) + "{Esc}");
  EXPECT_EQ(zy.GetPage(), 1);
  EXPECT_EQ(dir.Read("history.jsonl"), "");
}

}  // namespace
