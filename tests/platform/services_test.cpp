/*
 * Checks the sv services against an emulated machine: keys, speaker, clock, random numbers, heap,
 * console output, files and adapter profiles. A test builds a TestMachine and then calls free sv
 * functions, which act on that machine without being handed it, so the chosen machine and the
 * services' state are shared by the whole process. A CountingHost takes the front end's place
 * where waits, polls or delays are counted. Injected write failures last from call to call until
 * they are cleared or the services are reset.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/screen.h"
#include "platform/platform.h"
#include "tests/support/failing_disk.h"
#include "tests/support/test_machine.h"

namespace {

using emu::Adapter;
using svtest::TempDir;
using svtest::TestMachine;

// Counts the machine's callbacks. With feed_on_wait set, a wait delivers one 'z' key, as if the
// user had typed it; with it null, a wait returns without a key, which the services report as
// KeysExhausted.
struct CountingHost : emu::MachineHost {
  int presents = 0, waits = 0, polls = 0;
  unsigned delayed = 0;
  emu::Machine* feed_on_wait = nullptr;
  void Present() override { ++presents; }
  void WaitForKey() override {
    ++waits;
    if (feed_on_wait) feed_on_wait->PushKey({'z', 0x2C});
  }
  void PollKeys() override { ++polls; }
  void Delay(unsigned steps) override { delayed += steps; }
};

// getch splits a key whose character is 0 into two calls, first 0 and then the scan code: 72 for
// Up, 3 for Ctrl+2. bioskey(0) takes the whole key at once as scan code << 8 | character, so F1
// gives 59 << 8 = 15104. With the queue empty and no host to ask, getch throws instead of
// blocking.
TEST(Keys, GivenExtendedKeysWhenReadThenZeroThenScanCode) {
  TestMachine t(Adapter::Vga);
  t.Type("{Up}{Ctrl+2}a{F1}");
  EXPECT_EQ(sv::getch(), 0);
  EXPECT_EQ(sv::getch(), 72);
  EXPECT_EQ(sv::getch(), 0);
  EXPECT_EQ(sv::getch(), 3);
  EXPECT_EQ(sv::getch(), 'a');
  EXPECT_EQ(sv::bioskey(0), 59 << 8);
  EXPECT_THROW(sv::getch(), sv::KeysExhausted);
}

TEST(Keys, GivenHostWhenGetchWaitsThenScreenPresentedAndHostAskedForKeys) {
  TestMachine t(Adapter::Ega);
  CountingHost host;
  host.feed_on_wait = &t.m();
  t.m().set_host(&host);
  EXPECT_EQ(sv::getch(), 'z');
  EXPECT_EQ(host.presents, 1);
  EXPECT_EQ(host.waits, 1);
  t.Type("q");
  EXPECT_EQ(sv::getch(), 'q');  // a key already waiting needs no wait
  EXPECT_EQ(host.waits, 1);
  // The host is declared after t and so destroyed before it; detaching it keeps the machine from
  // holding a pointer to a dead object.
  t.m().set_host(nullptr);
}

TEST(Keys, GivenKeyWaitingWhenPolledThenReportedAndLeftInBuffer) {
  TestMachine t(Adapter::Cga);
  CountingHost host;
  t.m().set_host(&host);
  EXPECT_EQ(sv::bioskey(1), 0);
  EXPECT_EQ(host.polls, 1);
  t.Type("{Ctrl+2}");  // character 0 still counts as a key waiting
  EXPECT_NE(sv::bioskey(1), 0);
  // bioskey(1) only looks: the key is still queued, and the bioskey(0) below is what removes it.
  EXPECT_EQ(t.m().KeysQueued(), 1u);
  EXPECT_EQ(sv::bioskey(0), 3 << 8);
  t.m().set_host(nullptr);
}

// A poll is not a wait: the first empty one returns at once, and a second
// with no key taken between is a loop waiting for a key, which waits as getch.
TEST(Keys, GivenNoKeyWhenPolledTwiceThenTheFirstReturnsAtOnceAndTheSecondWaits) {
  TestMachine t(Adapter::Vga);
  CountingHost host;
  t.m().set_host(&host);
  EXPECT_EQ(sv::bioskey(1), 0);
  EXPECT_EQ(host.polls, 1);
  EXPECT_EQ(host.waits, 0);
  EXPECT_EQ(host.presents, 0);
  host.feed_on_wait = &t.m();
  // The shift binds before the or, so this is 0x2C00 | 0x7A = 0x2C7A. The poll count stays at 1
  // because this call went to WaitForKey instead of PollKeys, and 'z' stays queued for the getch
  // below.
  EXPECT_EQ(sv::bioskey(1), 0x2C << 8 | 'z');  // the loop's wait brought a key
  EXPECT_EQ(host.polls, 1);
  EXPECT_EQ(host.waits, 1);
  EXPECT_EQ(host.presents, 1);
  EXPECT_EQ(sv::getch(), 'z');

  // A key taken starts afresh: the next empty poll returns at once again.
  host.feed_on_wait = nullptr;
  // Taking 'z' ended the run of empty polls, so this call counts as a first one: PollKeys is
  // called again and the wait count does not move.
  EXPECT_EQ(sv::bioskey(1), 0);
  EXPECT_EQ(host.polls, 2);
  EXPECT_EQ(host.waits, 1);
  // A host with no key to give ends the loop as out of keys.
  EXPECT_THROW(sv::bioskey(1), sv::KeysExhausted);
  EXPECT_EQ(host.waits, 2);
  t.m().set_host(nullptr);
}

// Without a host nothing can ever supply a key, so a program's polling loop has to end by
// exception or it would spin forever.
TEST(Keys, GivenNoHostWhenALoopKeepsPollingThenRunEndsAsOutOfKeys) {
  TestMachine t(Adapter::Vga);
  EXPECT_EQ(sv::bioskey(1), 0);
  EXPECT_THROW(
      {
        for (;;) sv::bioskey(1);
      },
      sv::KeysExhausted);
}

TEST(Speaker, GivenDelayStepsWhenToneSoundsThenStepsCountedAndHostDelayed) {
  TestMachine t(Adapter::Vga);
  CountingHost host;
  t.m().set_host(&host);
  sv::outportb(0x43, 0xB6);
  // The divisor goes to the timer low byte first: 11925 is 0x2E95, so 0x95 and then 0x2E. The PC
  // timer's 1,193,182 Hz divided by 11925 is about 100 Hz, the frequency expected below.
  sv::outportb(0x42, 11925 & 0xFF);
  sv::outportb(0x42, 11925 >> 8);
  const unsigned char kept = sv::inportb(0x61);
  // Setting the two low bits of port 0x61 turns the speaker on, and writing back the kept value
  // turns it off. The nine single steps between the two writes add up to one recorded tone of 9
  // steps.
  sv::outportb(0x61, kept | 3);
  for (int i = 0; i < 9; ++i) sv::delay_steps(1);
  sv::outportb(0x61, kept);
  ASSERT_EQ(t.m().tones().size(), 1u);
  EXPECT_EQ(t.m().tones()[0].frequency_hz, 100u);
  EXPECT_EQ(t.m().tones()[0].divisor, 11925u);
  EXPECT_EQ(t.m().tones()[0].steps, 9u);
  EXPECT_EQ(host.delayed, 9u);
  t.m().set_host(nullptr);
}

TEST(Clock, GivenMachineClockWhenReadThenTimeOfDayAndSecondsFollowIt) {
  TestMachine t(Adapter::Vga);
  // 61,500 ms is one minute, one second and 50 hundredths, so the time read below is 10:01:01.50,
  // which puts the machine's starting time at 10:00:00.
  t.m().AdvanceMs(61 * 1000 + 500);
  struct sv::time now;
  sv::gettime(&now);
  EXPECT_EQ(now.ti_hour, 10);
  EXPECT_EQ(now.ti_min, 1);
  EXPECT_EQ(now.ti_sec, 1);
  EXPECT_EQ(now.ti_hund, 50);
  long out = 0;
  EXPECT_EQ(sv::time(&out), t.m().CalendarSeconds());
  EXPECT_EQ(out, t.m().CalendarSeconds());
}

TEST(Random, GivenSeedWhenDrawnThenTheDocumentedSequence) {
  TestMachine t(Adapter::Vga);
  sv::srand(1);
  for (int r : {346, 130, 10982, 1090, 11656}) EXPECT_EQ(sv::rand(), r);
  sv::srand(1);
  // The range is scaled, not reduced by a remainder: 346 * 10 / 32768 is 0, where 346 % 10 would
  // be 6.
  EXPECT_EQ(sv::random(10), 346 * 10 / 32768);
  EXPECT_EQ(sv::random(0), 0);
  for (int i = 0; i < 1000; ++i) {
    const int r = sv::random(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
  }
  sv::randomize();
  const int a = sv::rand();
  // randomize must act like srand with the low 16 bits of the calendar seconds. The comparison
  // holds as long as the machine clock stays within the same second.
  sv::srand(static_cast<unsigned>(t.m().CalendarSeconds()) & 0xFFFF);
  EXPECT_EQ(sv::rand(), a);
}

// The budget is counted in requested bytes. After 600 of 1000 are taken, 401 is refused and costs
// nothing, while 400 fits exactly and leaves 0. Freeing a null pointer gives nothing back.
TEST(Heap, GivenBudgetWhenAllocatingThenRefusedPastItAndFreeGivesBack) {
  TestMachine t(Adapter::Vga);
  EXPECT_EQ(sv::coreleft(), sv::kDefaultFreeMemory);
  sv::SetFreeMemory(1000);
  void* a = sv::malloc(600);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(sv::coreleft(), 400u);
  EXPECT_EQ(sv::malloc(401), nullptr);
  EXPECT_EQ(sv::coreleft(), 400u);
  void* b = sv::malloc(400);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(sv::coreleft(), 0u);
  sv::free(a);
  sv::free(b);
  sv::free(nullptr);
  EXPECT_EQ(sv::coreleft(), 1000u);
}

TEST(Output, GivenPrintfWhenLongerThanAnyBufferThenAllOfItReachesTheConsole) {
  TestMachine t(Adapter::Vga);
  const std::string long_text(3000, 'x');
  // The return value is the full length: 3000 characters, the bar and two digits make 3003.
  EXPECT_EQ(sv::printf("%s|%d", long_text.c_str(), 42), 3003);
  EXPECT_EQ(t.m().console_text(), long_text + "|42");
  sv::printf("\a");
  EXPECT_EQ(t.m().bells(), 1u);
  try {
    // sv::exit throws ProgramExit with the status instead of ending the process, so FAIL is
    // reached only if it returns.
    sv::exit(3);
    FAIL();
  } catch (const sv::ProgramExit& e) {
    EXPECT_EQ(e.status, 3);
  }
}

// State a run leaves in the services: graphics mode and a colour, half of
// an extended key, the generator part way, a spent heap and a failure
// injected. Each check below reads one of them.
void LeaveStateBehind(TestMachine& t) {
  int driver = 0, mode = 0;
  sv::initgraph(&driver, &mode, "bgi");
  sv::setcolor(3);
  t.Type("{Up}q");
  ASSERT_EQ(sv::getch(), 0);  // the scan code 72 is still owed
  sv::srand(7);
  sv::rand();
  sv::SetFreeMemory(100);
  svtest::FailWritesTo("user.tst");
}

TEST(RunState, GivenStateInTheServicesWhenTheMachineIsChosenAgainThenAllOfItStays) {
  TestMachine t(Adapter::Vga);
  TempDir dir;
  sv::srand(7);
  sv::rand();
  // The second number from seed 7. LeaveStateBehind seeds with 7 again and draws one, so the next
  // draw equals this value only if choosing the machine leaves the generator alone.
  const int second = sv::rand();
  LeaveStateBehind(t);
  sv::SetMachine(&t.m());
  EXPECT_EQ(t.DrawingColor(), 3);
  EXPECT_EQ(sv::getch(), 72);
  EXPECT_EQ(sv::rand(), second);
  EXPECT_EQ(sv::coreleft(), 100u);
  EXPECT_EQ(sv::fopen("user.tst", "wb"), nullptr);
}

TEST(RunState, GivenStateInTheServicesWhenResetThenAFreshRunFindsTheDefaults) {
  TestMachine t(Adapter::Vga);
  TempDir dir;
  LeaveStateBehind(t);
  sv::ResetServices(250000);
  EXPECT_EQ(t.DrawingColor(), 15);
  // The owed scan code belongs to the services and is dropped by the reset, while the typed keys
  // belong to the machine's queue and survive.
  EXPECT_EQ(sv::getch(), 'q');  // the owed scan code is gone, the typed key is not
  EXPECT_EQ(sv::rand(), 346);   // seed 1
  EXPECT_EQ(sv::coreleft(), 250000u);
  sv::FILE* f = sv::fopen("user.tst", "wb");
  EXPECT_NE(f, nullptr);
  sv::fclose(f);
  // A budget of 0 would refuse the first byte, so the full count of 2 from fwrite shows that the
  // reset lifts this kind of failure too.
  svtest::FailWritesAfter(0);
  sv::ResetServices(sv::kDefaultFreeMemory);
  f = sv::fopen("out.bin", "wb");
  EXPECT_EQ(sv::fwrite("ab", 1, 2, f), 2u);
  sv::fclose(f);
  EXPECT_EQ(sv::coreleft(), sv::kDefaultFreeMemory);
}

// Sets up the three places searched: the working directory, a bin directory on PATH after an entry
// that does not exist, and the data directory. PATH and the working directory belong to the
// process, so TearDown has to put PATH back and leave cwd before dir_ is destroyed.
class SearchPath : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* p = std::getenv("PATH");
    // The value is copied because setenv may invalidate the pointer getenv returned.
    old_path_ = p ? p : "";
    ::mkdir(dir_.File("bin").c_str(), 0700);
    ::mkdir(dir_.File("data").c_str(), 0700);
    ::mkdir(dir_.File("cwd").c_str(), 0700);
    ::setenv("PATH", ("/nonexistent::" + dir_.File("bin")).c_str(), 1);
    sv::SetDataDirectory(dir_.File("data"));
    EXPECT_EQ(::chdir(dir_.File("cwd").c_str()), 0);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    sv::SetDataDirectory("");
    EXPECT_EQ(::chdir(dir_.path().c_str()), 0);
  }
  TestMachine t_{Adapter::Vga};
  TempDir dir_;
  std::string old_path_;
};

// The same name stands in all three places. Removing the winner after each search lets the next
// place show, until none is left and the result is null.
TEST_F(SearchPath, GivenFileInSeveralPlacesWhenSearchedThenWorkingDirThenPathThenDataDir) {
  for (const char* place : {"cwd", "bin", "data"}) dir_.Write(std::string(place) + "/f.dat", place);
  const char* found = sv::searchpath("f.dat");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found), dir_.File("cwd/f.dat"));
  ::remove(dir_.File("cwd/f.dat").c_str());
  EXPECT_EQ(std::string(sv::searchpath("f.dat")), dir_.File("bin/f.dat"));
  ::remove(dir_.File("bin/f.dat").c_str());
  EXPECT_EQ(std::string(sv::searchpath("f.dat")), dir_.File("data/f.dat"));
  ::remove(dir_.File("data/f.dat").c_str());
  EXPECT_EQ(sv::searchpath("f.dat"), nullptr);
  ::mkdir(dir_.File("cwd/d.dat").c_str(), 0700);  // a directory is not the file
  EXPECT_EQ(sv::searchpath("d.dat"), nullptr);
  EXPECT_EQ(sv::searchpath(""), nullptr);
}

TEST(Files, GivenWritesToNameFailWhenOpenedThenOnlyWritingModesFail) {
  TestMachine t(Adapter::Vga);
  TempDir dir;
  dir.Write("user.tst", "abc");
  svtest::FailWritesTo("user.tst");
  EXPECT_EQ(sv::fopen("user.tst", "r+b"), nullptr);
  // The full path and upper case still match, so the injected failure goes by the file's last name
  // component, ignoring case.
  EXPECT_EQ(sv::fopen(dir.File("USER.TST").c_str(), "wb"), nullptr);
  EXPECT_EQ(sv::fopen("user.tst", "ab"), nullptr);
  sv::FILE* f = sv::fopen("user.tst", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(sv::filelength(f), 3);
  EXPECT_EQ(sv::fgetc(f), 'a');
  sv::fclose(f);
  sv::FILE* other = sv::fopen("lfb.tmp", "wb");
  EXPECT_NE(other, nullptr);
  sv::fclose(other);
  svtest::FailWritesTo(nullptr);
  f = sv::fopen("user.tst", "r+b");
  EXPECT_NE(f, nullptr);
  sv::fclose(f);
}

// The budget counts bytes across calls: the first 8 leave 2, so the next write of 8 returns 2, and
// later ones get nothing. fprintf reports the failure as a negative value, not a short count. A
// budget of -1 removes the limit.
TEST(Files, GivenDiskFullAfterBudgetWhenWritingThenOnlyWhatFitsIsWritten) {
  TestMachine t(Adapter::Vga);
  TempDir dir;
  svtest::FailWritesAfter(10);
  sv::FILE* f = sv::fopen("out.bin", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(sv::fwrite("12345678", 1, 8, f), 8u);
  EXPECT_EQ(sv::fwrite("abcdefgh", 1, 8, f), 2u);
  EXPECT_EQ(sv::fwrite("z", 1, 1, f), 0u);
  EXPECT_LT(sv::fprintf(f, "%d", 5), 0);
  sv::fclose(f);
  svtest::FailWritesAfter(-1);
  EXPECT_EQ(dir.Read("out.bin"), "12345678ab");
  f = sv::fopen("out.bin", "ab");
  EXPECT_EQ(sv::fprintf(f, "%s%d", "x", 7), 2);
  sv::fclose(f);
  EXPECT_EQ(dir.Read("out.bin"), "12345678abx7");
}

TEST(Files, GivenAFifoADeviceOrADirectoryWhenOpenedForReadingThenRefusedAtOnce) {
  TestMachine t(Adapter::Vga);
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", dir.File("zero").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.File("dir").c_str(), 0700), 0);
  dir.Write("file", "x");
  ASSERT_EQ(::symlink("file", dir.File("link").c_str()), 0);
  ::alarm(10);  // an open that waits for a writer would hang the test
  for (const char* name : {"fifo", "zero", "dir"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(sv::fopen(name, "rb"), nullptr);
    EXPECT_EQ(sv::fopen(name, "r"), nullptr);
  }
  ::alarm(0);
  for (const char* name : {"file", "link"}) {  // a link to a file is the file
    sv::FILE* f = sv::fopen(name, "rb");
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(sv::fgetc(f), 'x');
    sv::fclose(f);
  }
}

// Whether another process could lock the file now, for a change or for a
// reading.
bool OthersCouldLock(const std::string& path, bool for_change) {
  // The probe needs another process: F_GETLK does not report locks the caller itself holds, and a
  // forked child does not inherit its parent's record locks.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(path.c_str(), O_RDWR);
    // Zero start and length, counted from SEEK_SET, cover the whole file. F_GETLK sets l_type to
    // F_UNLCK when the lock could be placed, and otherwise describes the lock in the way.
    struct flock probe = {};
    probe.l_type = for_change ? F_WRLCK : F_RDLCK;
    probe.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_GETLK, &probe) != 0) ::_exit(2);
    ::_exit(probe.l_type == F_UNLCK ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Exit status 2 means the probe itself failed, which must not be mistaken for status 1, a file
  // that is locked.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Files, GivenALockedStreamThenOtherProgramsWaitUntilItIsClosed) {
  TestMachine t(Adapter::Vga);
  TempDir dir;
  dir.Write("user.tst", "records");
  const std::string path = dir.File("user.tst");
  // An exclusive lock shuts out both kinds of probe; a shared one shuts out writers only. Closing
  // the stream releases either.
  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    sv::FILE* f = sv::fopen("user.tst", "r+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sv::lockfile(f, exclusive), 0);
    EXPECT_FALSE(OthersCouldLock(path, true));
    EXPECT_EQ(OthersCouldLock(path, false), !exclusive);  // readers share
    sv::fclose(f);
    EXPECT_TRUE(OthersCouldLock(path, true));
  }
}

TEST(Files, GivenAStreamWhenCommittedOrCutThenTheFileFollows) {
  TestMachine t(Adapter::Vga);
  TempDir dir;
  sv::FILE* f = sv::fopen("out.bin", "w+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(sv::fwrite("abcdef", 1, 6, f), 6u);
  EXPECT_EQ(sv::fcommit(f), 0);
  EXPECT_EQ(dir.Read("out.bin"), "abcdef");  // out of the stream's buffer
  EXPECT_EQ(sv::chsize(f, 2), 0);
  EXPECT_EQ(sv::filelength(f), 2);
  sv::fclose(f);
  EXPECT_EQ(dir.Read("out.bin"), "ab");
}

TEST(Files, GivenHandleWhenReadAtOffsetThenUntranslatedBytes) {
  TestMachine t(Adapter::Vga);
  TempDir dir;
  dir.Write("font.dat", std::string("\r\n\x1A\xFF" "tail", 8));
  const int h = sv::open_readonly("font.dat");
  ASSERT_GE(h, 0);
  EXPECT_EQ(sv::filelength(h), 8);
  char buf[8] = {};
  EXPECT_EQ(sv::lseek(h, 1, SEEK_SET), 1);
  // Of the 8 bytes, 7 remain after offset 1, so the read is short. Text translation would have
  // altered the CR LF pair or stopped at 0x1A.
  EXPECT_EQ(sv::read(h, buf, 8), 7);
  EXPECT_EQ(std::string(buf, 3), std::string("\n\x1A\xFF", 3));
  EXPECT_EQ(sv::close(h), 0);
  EXPECT_EQ(sv::open_readonly("missing.dat"), -1);
}

// Init maps an adapter code to a profile number, and Screen takes its layout from that number:
// code 3 gives profile 1 with 350 lines, code 7 gives profile 2 with 90 columns. The same Screen
// is set up twice, so the second Init must replace the first layout.
TEST(Profiles, GivenAdapterCodeWhenDriverAndScreenInitThenProfileAndLayoutFollow) {
  sv::Driver d;
  d.Init(3);
  EXPECT_EQ(d.graph_driver, 1);
  sv::Screen s;
  s.Init(d.graph_driver);
  EXPECT_EQ(s.ScrHigh, 350);
  EXPECT_EQ(s.CharTop, 4);
  d.Init(7);
  s.Init(d.graph_driver);
  EXPECT_EQ(s.MaxCol, 90);
  EXPECT_EQ(s.CharWide, 8);
  EXPECT_EQ(s.CharTop, 2);
  sv::Driver fresh;
  fresh.Init(2);  // not an adapter of ours
  EXPECT_EQ(fresh.graph_driver, 0);
  d.Init(42);
  EXPECT_EQ(d.graph_driver, 2);  // an unknown code keeps the profile
}

}  // namespace
