// The registry user.tst: log-in, registration, Save, ClearUnit, ClearUsers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "engine/ssorvan.h"
#include "platform/platform.h"
#include "tests/support/failing_disk.h"
#include "tests/support/running_system.h"
#include "tests/support/user_record.h"
#include "tests/support/utf8.h"
#include "users/registry.h"
#include "users/user.h"

namespace svtest {
namespace {

using sv::user;
using Registry = SystemTest;

TEST_F(Registry, GivenNoRegistryWhenLoggingInThenItIsCreatedAndTheTypedNameAppended) {
  tm.Type("AB{Enter}");
  EXPECT_EQ(user.Init(), 1);
  EXPECT_EQ(dir.Read("user.tst"), Rec("AB"));
  EXPECT_EQ(UserName(), "AB                  ");
  EXPECT_EQ(user.zhcs, 0);
}

TEST_F(Registry, GivenATornLastRecordWhenLoggingInThenOnlyWholeRecordsAreListed) {
  const std::string whole = Rec("U1", 1, 2, 3, 4, 5) + Rec("U2", 6, 7, 8, 9, 10);
  dir.Write("user.tst", whole + "torn-tail!");
  // Down past the last entry stays on U2: the torn tail is no entry.
  tm.Type("{Down}{Down}{Down}{Down}{Enter}");
  ASSERT_EQ(user.Init(), 1);
  EXPECT_EQ(UserName(), "U2                  ");
  EXPECT_EQ(user.zylx, 6);
  EXPECT_EQ(user.zycs, 10);
  EXPECT_EQ(dir.Read("user.tst"), whole + "torn-tail!");  // choosing writes nothing

  // A registration on that file lands on the 31-byte grid, over the tail.
  tm.Type("{Enter}NEW{Enter}");
  ASSERT_EQ(user.Init(), 1);
  EXPECT_EQ(dir.Read("user.tst"), whole + Rec("NEW"));
}

// The names of the ranked records, first place first.
std::vector<std::string> RankedNames(const sv::RankedRegistry& ranked) {
  std::vector<std::string> names;
  for (long k = 0; k < ranked.count(); ++k)
    names.push_back(reinterpret_cast<const char*>(ranked.order()[k]->name));
  return names;
}

// The one read-and-rank of the ranking list and the report: whole records
// only, in the selection's order, and the tutor's heap budget refusing what
// does not fit while the host's does not.
TEST_F(Registry, GivenARegistryWhenReadRankedThenItsWholeRecordsComeInTheRankingOrder) {
  sv::RankedRegistry ranked;
  EXPECT_EQ(ranked.Read(sv::WorkHeap::Tutor), sv::RegistryRead::Missing);
  EXPECT_EQ(ranked.count(), 0);

  dir.Write("user.tst", Rec("U1", 1, 0, 0, 5, 0) + Rec("U2", 2, 0, 0, 5, 0) + Rec("U3", 3, 0, 0, 9, 0) + "torn");
  const std::vector<std::string> order = {"U3                  ", "U2                  ", "U1                  "};
  ASSERT_EQ(ranked.Read(sv::WorkHeap::Tutor), sv::RegistryRead::Ranked);
  EXPECT_EQ(RankedNames(ranked), order);
  EXPECT_EQ(ranked.order()[0]->zylx, 3);

  const unsigned long free_before = sv::coreleft();
  {
    sv::RankedRegistry held;
    ASSERT_EQ(held.Read(sv::WorkHeap::Tutor), sv::RegistryRead::Ranked);
    EXPECT_EQ(sv::coreleft(), free_before - 3 * sizeof(sv::User_unit) - 3 * sizeof(sv::User_unit*));
  }
  EXPECT_EQ(sv::coreleft(), free_before);  // given back with the object

  const struct {
    unsigned long free_bytes;
    sv::RegistryRead tutor;
  } cases[] = {
      {3 * sizeof(sv::User_unit) - 1, sv::RegistryRead::NoRoomForRecords},
      {3 * sizeof(sv::User_unit) + 3 * sizeof(sv::User_unit*) - 1, sv::RegistryRead::NoRoomForOrder},
      // the ranking's own working buffer, given back before Read returns
      {3 * sizeof(sv::User_unit) + 3 * sizeof(sv::User_unit*) + 3 * sizeof(uint64_t) - 1,
       sv::RegistryRead::NoRoomForOrder},
  };
  for (const auto& c : cases) {
    sv::SetFreeMemory(c.free_bytes);
    sv::RankedRegistry tutor, host;
    EXPECT_EQ(tutor.Read(sv::WorkHeap::Tutor), c.tutor) << c.free_bytes;
    ASSERT_EQ(host.Read(sv::WorkHeap::Host), sv::RegistryRead::Ranked) << c.free_bytes;
    EXPECT_EQ(RankedNames(host), order);
  }
  sv::SetFreeMemory(free_before);
}

// The logged-in learner's record as the registry holds it.
std::string Loaded() {
  unsigned char r[sv::kUserRecordSize];
  sv::EncodeUnit(user.Unit(), r);
  return std::string(reinterpret_cast<const char*>(r), sizeof r);
}

TEST_F(Registry, GivenARegisteredNameWhenANewLearnerTypesItThenThatLearnerLogsIn) {
  const std::string before = Rec("A", 1, 2, 3, 4, 5) + Rec("B", 6, 7, 8, 9, 10);
  struct Case {
    const char* keys;  // after [新用户] is chosen
    std::string loaded;
    std::string file;
  };
  const Case cases[] = {
      // The name of a record, as typed or padded by hand: that record, as if
      // chosen from the list; nothing is added and no result is wiped.
      {"B{Enter}", Rec("B", 6, 7, 8, 9, 10), before},
      {"A{Space}{Space}{Enter}", Rec("A", 1, 2, 3, 4, 5), before},
      // Only the whole name counts.
      {"AB{Enter}", Rec("AB"), before + Rec("AB")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    dir.Write("user.tst", before);
    SetUser("OLD", 99, 99, 99, 99, 99);
    tm.Type(std::string("{Enter}") + c.keys);
    ASSERT_EQ(user.Init(), 1);
    EXPECT_EQ(Loaded(), c.loaded);
    EXPECT_EQ(dir.Read("user.tst"), c.file);
    // A save lands on that learner's one record.
    user.zhcs = 50;
    user.Save();
    std::string saved = c.file;
    saved.replace(saved.find(c.loaded), c.loaded.size(), Loaded());
    EXPECT_EQ(dir.Read("user.tst"), saved);
  }
}

TEST_F(Registry, GivenTheListWhenEscIsPressedThenTheUserStaysAndInitReturnsZero) {
  dir.Write("user.tst", Rec("U1", 3) + Rec("%s%d", 4));
  SetUser("OLD", 7);
  tm.Type("{Esc}");
  EXPECT_EQ(user.Init(), 0);
  EXPECT_EQ(UserName(), "OLD                 ");
  EXPECT_EQ(user.zylx, 7);
  const std::string dump = tm.Dump();
  EXPECT_NE(dump.find(" %s%d"), std::string::npos) << dump;  // names are shown as typed
}

TEST_F(Registry, GivenMoreThan99LearnersWhenLoggingInThenTheListScrollsToTheLastOne) {
  std::string file;
  for (int k = 0; k < 130; ++k) {
    char name[8];
    std::snprintf(name, sizeof name, "U%03d", k);
    file += Rec(name, k);
  }
  dir.Write("user.tst", file);
  std::string keys;
  for (int k = 0; k < 130; ++k) keys += "{Down}";
  tm.Type(keys + "{Enter}");
  ASSERT_EQ(user.Init(), 1);
  EXPECT_EQ(UserName(), "U129                ");
  EXPECT_EQ(user.zylx, 129);
  const std::string dump = tm.Dump();  // the list scrolled down to it
  EXPECT_NE(dump.find(" U129"), std::string::npos) << dump;
  EXPECT_EQ(dump.find(" U000"), std::string::npos) << dump;
}

// A school's registry at the default free memory: the list opens, the page
// keys and End reach any learner, and the ranking holds them all.
TEST_F(Registry, GivenASchoolOf100000LearnersAtTheDefaultMemoryThenTheListReachesEveryoneAndRanks) {
  constexpr int kLearners = 100000;
  std::string file;
  file.reserve(static_cast<size_t>(kLearners) * sv::kUserRecordSize);
  for (int k = 0; k < kLearners; ++k) {
    char name[8];
    std::snprintf(name, sizeof name, "S%05d", k);
    file += Rec(name, k % 1000, 0, 0, k % 97);
  }
  dir.Write("user.tst", file);
  const struct {
    const char* keys;
    const char* name;
  } picks[] = {
      // the list's entry 0 is [新用户]: entry k + 1 is learner k
      {"{End}{Enter}", "S99999"},
      {"{PgDn}{PgDn}{Down}{Enter}", "S00024"},  // 12 rows a page on this adapter
      {"{End}{PgUp}{Enter}", "S99987"},
      {"{End}{Home}{Down}{Enter}", "S00000"},
  };
  for (const auto& p : picks) {
    sv::SetFreeMemory(sv::kDefaultFreeMemory);
    tm.Type(p.keys);
    ASSERT_EQ(user.Init(), 1) << p.keys;
    EXPECT_EQ(UserName().substr(0, 6), p.name) << p.keys;
  }
  EXPECT_EQ(dir.Read("user.tst"), file);  // choosing writes nothing

  sv::SetFreeMemory(sv::kDefaultFreeMemory);
  sv::RankedRegistry ranked;
  ASSERT_EQ(ranked.Read(sv::WorkHeap::Tutor), sv::RegistryRead::Ranked);
  ASSERT_EQ(ranked.count(), kLearners);
  EXPECT_EQ(ranked.order()[0]->zhcs, 96);
  EXPECT_EQ(ranked.order()[kLearners - 1]->zhcs, 0);
}

TEST_F(Registry, GivenANameNearlyFullWhenACharacterIsChosenThenOnlyWholeCharactersEnter) {
  sv::InitSorvan();
  unsigned char list[sv::kCandidateBufferSize];
  ASSERT_GT(sv::fromSORVANtoLM(reinterpret_cast<const unsigned char*>("b"), list), 0);
  ASSERT_EQ(std::strlen(reinterpret_cast<const char*>(list)), 2u) << "first candidate of b";
  const std::string hz(reinterpret_cast<const char*>(list), 2);

  struct Case {
    std::string letters;
    std::string name;
  };
  const Case cases[] = {
      // 18 bytes and a character fill the name: the entry ends without Enter.
      {"ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOPQR" + hz},
      // 19 bytes: half a character does not fit, the last place stays blank.
      {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    std::filesystem::remove(dir.File("user.tst"));
    tm.Type(c.letters + "b1X");
    ASSERT_EQ(user.Init(), 1);
    EXPECT_EQ(UserName(), c.name);
    EXPECT_EQ(dir.Read("user.tst"), Rec(c.name));
    // Nothing of the character is left in the composer for the next reader.
    EXPECT_EQ(sv::GetSorvanKey(), 'X');
  }
}

// A word group of three characters or more and the keys that choose it: its
// code and the digit of its place among the code's first ten candidates.
bool LongWordGroup(std::string* text, std::string* keys) {
  unsigned char list[sv::kCandidateBufferSize];
  for (int k = 0; k < sv::kTableSections; ++k) {
    int pos = 0;
    sv::SorvanEntry e;
    while (sv::NextSorvanEntry(k, &pos, &e)) {
      if (e.text_len < 6) continue;
      unsigned char code[10] = {0};
      sv::fromLMtoSORVAN(e.text, e.text_len, code);
      const int n = sv::fromSORVANtoLM(code, list);
      const unsigned char* p = list;
      for (int i = 0; i < n && i < 10; ++i, p += std::strlen(reinterpret_cast<const char*>(p)) + 1) {
        if (std::strlen(reinterpret_cast<const char*>(p)) != static_cast<size_t>(e.text_len) ||
            std::memcmp(p, e.text, e.text_len) != 0)
          continue;
        text->assign(reinterpret_cast<const char*>(e.text), e.text_len);
        *keys = std::string(reinterpret_cast<const char*>(code)) + static_cast<char>('0' + (i + 1) % 10);
        return true;
      }
    }
  }
  return false;
}

// A word group that does not fit the 20 bytes: the name takes the whole
// characters that fit, and the rest is not handed on to whatever reads keys
// next (the free test found it typed).
TEST_F(Registry, GivenANameNearlyFullWhenAWordGroupIsChosenThenItsRestReachesNoOne) {
  sv::InitSorvan();
  std::string group, keys;
  ASSERT_TRUE(LongWordGroup(&group, &keys));
  const struct {
    std::string letters;
    std::string name;
  } cases[] = {
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP" + group.substr(0, 4)},       // two characters fit
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPQ" + group.substr(0, 2) + " "},  // one, and a blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    std::filesystem::remove(dir.File("user.tst"));
    tm.Type(c.letters + keys + "X");
    ASSERT_EQ(user.Init(), 1);
    EXPECT_EQ(UserName(), c.name);
    EXPECT_EQ(sv::GetSorvanKey(), 'X');
  }
}

// Only blanks is no name: nothing is registered, the entry starts again and
// says what to do, and the name typed next is the learner's.
TEST_F(Registry, GivenABlankNameWhenEnteredThenItIsRefusedWithAHintAndTheNextNameRegisters) {
  const std::string hint = U8(u8"请输入姓名后按回车");
  // The last: a full-width space (0xA1A1), as the composer hands it on.
  const std::string blanks[] = {"{Enter}", "   {Enter}", std::string(20, ' '), "\xa1\xa1 {Enter}"};
  for (const std::string& keys : blanks) {
    SCOPED_TRACE(keys);
    std::filesystem::remove(dir.File("user.tst"));
    if (keys[0] == '\xa1') {
      tm.m().PushKey(emu::KeyStroke{0xA1, 0});
      tm.m().PushKey(emu::KeyStroke{0xA1, 0});
      tm.Type(keys.substr(2));
    } else {
      tm.Type(keys);
    }
    EXPECT_THROW(user.Init(), sv::KeysExhausted);  // still asking
    EXPECT_EQ(dir.Read("user.tst"), "");
    EXPECT_NE(tm.Dump().find(hint), std::string::npos) << tm.Dump();
  }
  tm.Type("{Enter}AB{Enter}");
  ASSERT_EQ(user.Init(), 1);
  EXPECT_EQ(UserName(), "AB                  ");
  EXPECT_EQ(dir.Read("user.tst"), Rec("AB"));
}

TEST_F(Registry, GivenTypedNameWhenBackspaceIsPressedThenWholeCharactersAndBytesGo) {
  sv::InitSorvan();
  unsigned char list[sv::kCandidateBufferSize];
  ASSERT_GT(sv::fromSORVANtoLM(reinterpret_cast<const unsigned char*>("b"), list), 0);
  const std::string hz(reinterpret_cast<const char*>(list), 2);
  tm.Type("AB{Backspace}b1Cb1{Backspace}{Backspace}D{Enter}");
  ASSERT_EQ(user.Init(), 1);
  EXPECT_EQ(UserName(), "A" + hz + "D" + std::string(16, ' '));
}

TEST_F(Registry, GivenANamePresentTwiceWhenSavingThenTheFirstIsUpdated) {
  dir.Write("user.tst", Rec("A", 1) + Rec("B", 2) + Rec("A", 3));
  SetUser("A", 9, 8, 7, 6, -2);
  user.Save();
  EXPECT_EQ(dir.Read("user.tst"), Rec("A", 9, 8, 7, 6, -2) + Rec("B", 2) + Rec("A", 3));

  SetUser("C", 4);
  user.Save();
  EXPECT_EQ(dir.Read("user.tst"), Rec("A", 9, 8, 7, 6, -2) + Rec("B", 2) + Rec("A", 3) + Rec("C", 4));
}

TEST_F(Registry, GivenClearUsersWhenSavingLaterThenTheFileHoldsTheCurrentLearnerAlone) {
  dir.Write("user.tst", Rec("A", 1) + Rec("B", 2));
  SetUser("B", 5);
  user.ClearUsers();
  EXPECT_EQ(dir.Read("user.tst"), "");
  EXPECT_EQ(user.zylx, 5);
  user.Save();
  EXPECT_EQ(dir.Read("user.tst"), Rec("B", 5));
}

TEST_F(Registry, GivenClearUnitThenTheFileChangesOnlyAtTheNextSave) {
  dir.Write("user.tst", Rec("A", 5, 5, 5, 5, 5));
  SetUser("A", 5, 5, 5, 5, 5);
  user.ClearUnit();
  EXPECT_EQ(user.zylx + user.dzlx + user.czlx + user.zhcs + user.zycs, 0);
  EXPECT_EQ(dir.Read("user.tst"), Rec("A", 5, 5, 5, 5, 5));
  user.Save();
  EXPECT_EQ(dir.Read("user.tst"), Rec("A"));
}

// A key host that mends the disk when the learner answers the retry prompt.
class MendOnKey : public emu::MachineHost {
 public:
  MendOnKey(emu::Machine& m, void (*mend)()) : m_(m), mend_(mend) {}
  void WaitForKey() override {
    ++waits;
    mend_();
    m_.PushKey({'x', 0x2D});
  }
  int waits = 0;

 private:
  emu::Machine& m_;
  void (*mend_)();
};

TEST_F(Registry, GivenADiskThatFailsTheSaveWhenSavingThenItAsksToRetryAndLosesNothing) {
  struct Fault {
    const char* what;
    void (*fail)();
    void (*mend)();
  };
  const Fault faults[] = {
      {"write protected", [] { svtest::FailWritesTo("user.tst"); }, [] { svtest::FailWritesTo(nullptr); }},
      // Written but not yet on the disk is not saved.
      {"not committed", [] { svtest::FailCommits(true); }, [] { svtest::FailCommits(false); }},
  };
  const std::string before = Rec("A", 1) + Rec("B", 2);
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    dir.Write("user.tst", before);
    const size_t console = Console().size();
    SetUser("C", 7);
    f.fail();
    MendOnKey host(tm.m(), f.mend);
    tm.m().set_host(&host);
    user.Save();
    tm.m().set_host(nullptr);
    EXPECT_EQ(host.waits, 1);
    EXPECT_EQ(Console().substr(console),
              "Error: Write protect of diskette!\nPress any key to retry!");
    EXPECT_EQ(dir.Read("user.tst"), before + Rec("C", 7));
  }
}

// A key host that lifts the write protection at the first wait for a key and
// types `keys` from there.
class UnprotectAndType : public emu::MachineHost {
 public:
  UnprotectAndType(TestMachine& tm, std::string keys) : tm_(tm), keys_(std::move(keys)) {}
  void WaitForKey() override {
    ++waits;
    svtest::FailWritesTo(nullptr);
    tm_.Type(keys_);
    keys_.clear();
  }
  int waits = 0;

 private:
  TestMachine& tm_;
  std::string keys_;
};

TEST_F(Registry, GivenNoRegistryOnAProtectedDiskWhenLoggingInThenItAsksToRetryThenRegisters) {
  svtest::FailWritesTo("user.tst");
  UnprotectAndType host(tm, "x" "AB{Enter}");  // the answer to the prompt, then the name
  tm.m().set_host(&host);
  EXPECT_EQ(user.Init(), 1);
  tm.m().set_host(nullptr);
  EXPECT_EQ(host.waits, 1);
  EXPECT_NE(Console().find("Error: Write protect of diskette!\nPress any key to retry!"),
            std::string::npos);
  EXPECT_EQ(dir.Read("user.tst"), Rec("AB"));
}

TEST_F(Registry, GivenAFullDiskWhenSavingThenTheRecordsStayAndALaterSaveFitsTheGrid) {
  const std::string before = Rec("A", 1) + Rec("B", 2);
  dir.Write("user.tst", before);
  SetUser("C", 7);
  svtest::FailWritesAfter(10);
  tm.Type("x");  // one retry, then the prompt waits for good
  EXPECT_THROW(user.Save(), sv::KeysExhausted);
  const std::string after = dir.Read("user.tst");
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_EQ(after.size(), before.size() + 10);  // only the torn new record
  const std::string prompt = "Error: Write protect of diskette!\nPress any key to retry!";
  const std::string console = Console();
  const size_t first = console.find(prompt);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(console.find(prompt, first + 1), std::string::npos);

  svtest::FailWritesAfter(-1);
  user.Save();
  EXPECT_EQ(dir.Read("user.tst"), before + Rec("C", 7));
}

}  // namespace
}  // namespace svtest

namespace svtest {
namespace {

// A lock that cannot be had: a file system that keeps none is said once a
// run and the records are written all the same; one another program holds
// for good lets the learner retry, then leave, the records as they were.
TEST_F(Registry, GivenNoLocksOnTheDiskWhenSavingTwiceThenItIsSaidOnceAndBothAreWritten) {
  dir.Write("user.tst", Rec("A", 1));
  svtest::FailLocks(ENOLCK);
  tm.Type("x");
  SetUser("A", 2);
  user.Save();
  SetUser("A", 3);
  user.Save();
  EXPECT_EQ(Console(), "Warning: this disk cannot lock user.tst!\nPress any key to continue!");
  EXPECT_EQ(dir.Read("user.tst"), Rec("A", 3));
}

TEST_F(Registry, GivenALockHeldForGoodWhenSavingThenTheLearnerMayRetryAndLeave) {
  dir.Write("user.tst", Rec("A", 1));
  svtest::FailLocks(EAGAIN, 20);
  tm.Type("x{Esc}");  // retry once, then leave
  SetUser("A", 2);
  user.Save();
  const std::string prompt = "Another program is saving user.tst!\nPress any key to retry, Esc to leave!";
  EXPECT_EQ(Console(), prompt + prompt);
  EXPECT_EQ(dir.Read("user.tst"), Rec("A", 1));
  // Once the other program is done, the record kept in memory is saved.
  svtest::FailLocks(0);
  user.Save();
  EXPECT_EQ(dir.Read("user.tst"), Rec("A", 2));
}

TEST_F(Registry, GivenALockHeldForGoodAtTheLogInWhenTheLearnerLeavesThenNoOneIsLoggedIn) {
  dir.Write("user.tst", Rec("A", 1));
  svtest::FailLocks(EAGAIN, 20);
  tm.Type("{Esc}");
  EXPECT_EQ(user.Init(), 0);
  EXPECT_EQ(dir.Read("user.tst"), Rec("A", 1));
}

}  // namespace
}  // namespace svtest
