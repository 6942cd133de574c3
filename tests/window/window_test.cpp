// The real window, driven in-process under SDL's offscreen video driver:
// keys arrive as SDL events, and the picture read back off the window
// surface (or, asked for, the accelerated renderer) is
// compared pixel for pixel with the machine's screen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "frontend/headless/screen_dump.h"
#include "frontend/palette.h"
#include "frontend/sdl/sdl_host.h"
#include "platform/platform.h"
#include "shell/startup.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_machine.h"
#include "tests/support/utf8.h"
#include "users/user.h"

namespace {

using svtest::U8;

struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

// Host pixels per emulated pixel, across and down.
struct Scale {
  int x, y;
};

// Each adapter's screen at whole multiples per axis, as near 4:3 as they come:
// as it opens on the offscreen driver's 1024 x 768 desktop, and in a window
// dragged to kBigger.
struct Shape {
  emu::Adapter adapter;
  const char* name;
  Scale opens, bigger;
};
constexpr int kBiggerW = 1500, kBiggerH = 1100;
constexpr Shape kShapes[] = {
    {emu::Adapter::Cga, "cga", {1, 3}, {2, 5}},
    {emu::Adapter::Ega, "ega", {1, 2}, {2, 3}},
    {emu::Adapter::Hercules, "hercules", {1, 2}, {2, 3}},
    {emu::Adapter::Vga, "vga", {1, 1}, {2, 2}},
};

void PushKey(SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

void PushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

// The window shows the machine's screen centred, black around it, and every
// emulated pixel is a solid block of scale.x by scale.y host pixels in its
// own colour.
testing::AssertionResult ShowsScreen(const Picture& pic, const emu::Machine& m, Scale scale) {
  const int fw = m.FrameWidth(), fh = m.FrameHeight();
  if (pic.px.size() != static_cast<size_t>(pic.w) * pic.h || pic.px.empty())
    return testing::AssertionFailure() << "no picture read back";
  const int x0 = (pic.w - fw * scale.x) / 2, y0 = (pic.h - fh * scale.y) / 2;
  const auto palette = m.graphics_mode() ? frontend::PaletteFor(m.adapter())
                                         : frontend::kStandardPalette;
  const std::vector<uint8_t> frame = m.Frame();
  for (int y = 0; y < pic.h; ++y) {
    for (int x = 0; x < pic.w; ++x) {
      const int fx = x - x0 < 0 ? -1 : (x - x0) / scale.x;
      const int fy = y - y0 < 0 ? -1 : (y - y0) / scale.y;
      const bool inside = fx >= 0 && fx < fw && fy >= 0 && fy < fh;
      uint32_t want = 0xFF000000u;
      if (inside) {
        const frontend::Rgb c = palette[frame[static_cast<size_t>(fy) * fw + fx] & 15];
        want |= uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
      }
      const uint32_t got = pic.px[static_cast<size_t>(y) * pic.w + x] | 0xFF000000u;
      if (got != want)
        return testing::AssertionFailure()
               << "window " << pic.w << "x" << pic.h << " at scale " << scale.x << "x" << scale.y
               << ": host pixel (" << x << "," << y << ") is " << std::hex << got << ", want "
               << want << (inside ? " (the screen's pixel)" : " (black border)");
    }
  }
  return testing::AssertionSuccess();
}

class SdlWindow : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The offscreen driver's OpenGL surface keeps the size it was made at, so
    // a resized window reads back wrong; its software renderer follows.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // Nor load the EGL it would not use: Mesa's leaks at every SDL_Quit,
    // which the leak checker of the sanitizer build reports.
    setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so.1", 1);
    sv::SetDataDirectory(SORVAN_DATA_BUILD_DIR);
  }
  void TearDown() override {
    if (machine_) machine_->set_host(nullptr);
    host_.reset();
    sv::SetMachine(nullptr);
    sv::SetDataDirectory("");
  }
  void Open(emu::Adapter a, const frontend::WindowOptions& options = {}) {
    if (host_) {  // a second start in the same test
      machine_->set_host(nullptr);
      host_.reset();
    }
    tm_.emplace(a);
    machine_ = &tm_->m();
    machine_->SetGraphicsMode(false);  // as at power-on: the system sets its mode
    std::string error;
    host_ = frontend::SdlHost::Open(*machine_, &error, options);
    ASSERT_TRUE(host_) << error;
    machine_->set_host(host_.get());
  }
  Picture Read() {
    Picture p;
    p.px = host_->ReadBack(&p.w, &p.h);
    return p;
  }

  // Steps of a run, each carried out once the screen shows its text while
  // the system waits for a key.
  struct Step {
    std::string wait_for;  // UTF-8, as the screen dump reads it
    std::function<void()> act;
  };

  // Runs the system; a step whose text does not come within a few idle
  // rounds fails the test and closes the window.
  sv::RunResult Run(std::vector<Step> steps) {
    size_t next = 0;
    int idle_rounds = 0;
    host_->set_idle_hook([&] {
      if (next >= steps.size()) return;
      const std::string dump = frontend::DumpScreen();
      if (dump.find(steps[next].wait_for) == std::string::npos) {
        if (++idle_rounds > 20) {
          ADD_FAILURE() << "never showed '" << steps[next].wait_for << "':\n" << dump;
          next = steps.size();
          PushQuit();
        } else {
          frontend::SdlHost::Wake();  // the wait sleeps until an event: look again
        }
        return;
      }
      idle_rounds = 0;
      steps[next++].act();
    });
    sv::RunResult r = sv::RunSystem();
    EXPECT_EQ(next, steps.size()) << "the run ended before its last step";
    return r;
  }

  svtest::TempDir dir_;
  std::optional<svtest::TestMachine> tm_;
  emu::Machine* machine_ = nullptr;
  std::unique_ptr<frontend::SdlHost> host_;
};

// Each adapter through the window surface, and one through the renderer.
struct Journey {
  Shape shape;
  bool accelerated;
};

void PrintTo(const Journey& j, std::ostream* os) {
  *os << j.shape.name << (j.accelerated ? " accelerated" : "");
}

class WindowJourney : public SdlWindow, public testing::WithParamInterface<Journey> {};

TEST_P(WindowJourney, GivenTheWindowWhenALearnerRegistersAndClosesThenScreensShowAndRecordIsSaved) {
  const Shape shape = GetParam().shape;
  frontend::WindowOptions options;
  options.accelerated = GetParam().accelerated;
  Open(shape.adapter, options);
  EXPECT_STREQ(SDL_GetWindowTitle(host_->window()), "Sorvan");
  const sv::RunResult r = Run({
      {U8(u8"按任意键继续"),
       [&] {
         // The window opens as large as the screen fits the desktop.
         const Picture p = Read();
         EXPECT_EQ(p.w, machine_->FrameWidth() * shape.opens.x);
         EXPECT_EQ(p.h, machine_->FrameHeight() * shape.opens.y);
         EXPECT_TRUE(ShowsScreen(p, *machine_, shape.opens));
         PushKey(SDL_SCANCODE_SPACE);
       }},
      {U8(u8"请输入您的姓名"),
       [&] {
         EXPECT_TRUE(ShowsScreen(Read(), *machine_, shape.opens));
         // The learner drags the window bigger: the picture follows at the
         // scale that fits, still crisp.
         SDL_SetWindowSize(host_->window(), kBiggerW, kBiggerH);
         PushKey(SDL_SCANCODE_A, KMOD_LSHIFT);
       }},
      {U8(u8"请输入您的姓名"),
       [&] {
         const Picture p = Read();
         EXPECT_EQ(p.w, kBiggerW);
         EXPECT_EQ(p.h, kBiggerH);
         EXPECT_TRUE(ShowsScreen(p, *machine_, shape.bigger));
         PushKey(SDL_SCANCODE_B, KMOD_LSHIFT);
         PushKey(SDL_SCANCODE_RETURN);
       }},
      {U8(u8"退出"),
       [&] {
         EXPECT_TRUE(ShowsScreen(Read(), *machine_, shape.bigger));
         // Something the exit command would save, then the window is closed.
         sv::user.zylx = 77;
         PushQuit();
       }},
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.window_closed);
  EXPECT_FALSE(r.ended_by_exit);

  const std::string reg = dir_.Read("user.tst");
  ASSERT_EQ(reg.size(), 31u);
  EXPECT_EQ(reg.substr(0, 2), "AB");
  EXPECT_EQ(static_cast<uint8_t>(reg[21]) | static_cast<uint8_t>(reg[22]) << 8, 77);
}

INSTANTIATE_TEST_SUITE_P(Adapters, WindowJourney,
                         testing::Values(Journey{kShapes[0], false}, Journey{kShapes[1], false},
                                         Journey{kShapes[2], false}, Journey{kShapes[3], false},
                                         Journey{kShapes[3], true}),
                         [](const auto& p) {
                           return std::string(p.param.shape.name) +
                                  (p.param.accelerated ? "_accelerated" : "");
                         });

// The title while a learner takes a free test: the learner's name, then the
// test's elapsed time and speed, set at most once a second. The PC's clock
// moves a tenth of a second at every idle round of the wait (an injected
// clock: the test does not wait for real seconds to pass on it).
TEST_F(SdlWindow, GivenAFreeTestWhenTypingThenTheTitleNamesTheLearnerAndShowsTheSpeed) {
  using Clock = std::chrono::steady_clock;
  Open(emu::Adapter::Vga);
  struct TitleStep {
    std::function<bool(const std::string& screen, const std::string& title)> ready;
    std::function<void()> act;
  };
  auto shows = [](const char* text) {
    return [text](const std::string& screen, const std::string&) {
      return screen.find(text) != std::string::npos;
    };
  };
  // "Sorvan - AB - 自由测试 M:SS - 每分钟 N 个汉字": N, or -1 for another title.
  auto live_speed = [](const std::string& title) -> long {
    const std::string head = "Sorvan - AB - 自由测试 ", speed = " - 每分钟 ", unit = " 个汉字";
    const size_t at = title.find(speed);
    if (title.rfind(head, 0) != 0 || at == std::string::npos || title.size() < unit.size() ||
        title.compare(title.size() - unit.size(), unit.size(), unit) != 0)
      return -1;
    return std::strtol(title.c_str() + at + speed.size(), nullptr, 10);
  };
  std::string live_title;
  const std::vector<TitleStep> steps = {
      {shows("按任意键继续"), [] { PushKey(SDL_SCANCODE_SPACE); }},
      {shows("请输入您的姓名"),
       [] {
         PushKey(SDL_SCANCODE_A, KMOD_LSHIFT);
         PushKey(SDL_SCANCODE_B, KMOD_LSHIFT);
         PushKey(SDL_SCANCODE_RETURN);
       }},
      {[](const std::string& screen, const std::string& title) {
         return screen.find("退出") != std::string::npos && title == "Sorvan - AB";
       },
       [] {
         for (SDL_Scancode k : {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN,
                                SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN})
           PushKey(k);
       }},
      {shows("自由测试："),
       [] {
         for (SDL_Scancode k : {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C}) PushKey(k, KMOD_LSHIFT);
       }},
      {[&](const std::string&, const std::string& title) {
         if (live_speed(title) <= 0) return false;
         live_title = title;
         return true;
       },
       [] { PushKey(SDL_SCANCODE_ESCAPE); }},
      {shows("再进行一次测试"), [] { PushKey(SDL_SCANCODE_N); }},
      {[](const std::string&, const std::string& title) { return title == "Sorvan - AB"; },
       [] { PushQuit(); }},
  };
  size_t next = 0;
  auto deadline = Clock::now() + std::chrono::seconds(10);
  std::vector<Clock::time_point> changes;
  std::string last_title = SDL_GetWindowTitle(host_->window());
  host_->set_idle_hook([&] {
    machine_->AdvanceMs(100);
    const std::string title = SDL_GetWindowTitle(host_->window());
    if (title != last_title) {
      changes.push_back(Clock::now());
      last_title = title;
    }
    if (next >= steps.size()) return;
    if (Clock::now() > deadline) {
      ADD_FAILURE() << "step " << next << " never came; title '" << title << "', screen:\n"
                    << frontend::DumpScreen();
      next = steps.size();
      PushQuit();
      return;
    }
    if (!steps[next].ready(frontend::DumpScreen(), title)) {
      // The window sleeps until an event: wake it to look again soon.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      frontend::SdlHost::Wake();
      return;
    }
    deadline = Clock::now() + std::chrono::seconds(10);
    steps[next++].act();
  });
  const sv::RunResult r = sv::RunSystem();
  EXPECT_TRUE(r.window_closed);
  EXPECT_EQ(next, steps.size());
  EXPECT_FALSE(live_title.empty());
  std::printf("title during the test: %s\n", live_title.c_str());
  for (size_t k = 1; k < changes.size(); ++k) {
    // The host sets it at most once a second; the idle hook sees it a round late at most.
    EXPECT_GE(changes[k] - changes[k - 1], std::chrono::milliseconds(850)) << "change " << k;
  }
}

TEST_F(SdlWindow, GivenKeyEventsThenTheMachineGetsPcKeyStrokesAndFullScreenKeysToggle) {
  Open(emu::Adapter::Vga);
  const struct {
    SDL_Scancode key;
    Uint16 mod;
    uint8_t ascii, scan;
  } keys[] = {
      {SDL_SCANCODE_2, KMOD_LCTRL, 0, 0x03},     {SDL_SCANCODE_UP, KMOD_NONE, 0, 0x48},
      {SDL_SCANCODE_DOWN, KMOD_NONE, 0, 0x50},   {SDL_SCANCODE_LEFT, KMOD_NONE, 0, 0x4B},
      {SDL_SCANCODE_RIGHT, KMOD_NONE, 0, 0x4D},  {SDL_SCANCODE_F1, KMOD_NONE, 0, 0x3B},
      {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, 0, 0x51}, {SDL_SCANCODE_ESCAPE, KMOD_NONE, 27, 0x01},
      {SDL_SCANCODE_RETURN, KMOD_NONE, 13, 0x1C}, {SDL_SCANCODE_Q, KMOD_RSHIFT, 'Q', 0x10},
  };
  for (const auto& k : keys) PushKey(k.key, k.mod);
  host_->PollKeys();
  for (const auto& k : keys) {
    ASSERT_TRUE(machine_->KeyWaiting()) << SDL_GetScancodeName(k.key);
    const emu::KeyStroke got = machine_->PopKey();
    EXPECT_EQ(got.ascii, k.ascii) << SDL_GetScancodeName(k.key);
    EXPECT_EQ(got.scan, k.scan) << SDL_GetScancodeName(k.key);
  }
  EXPECT_FALSE(machine_->KeyWaiting()) << "a key release gave a key";

  // F11 and Alt+Enter switch full screen and back; the system sees neither.
  machine_->SetGraphicsMode(true);
  SDL_Window* win = host_->window();
  PushKey(SDL_SCANCODE_F11);
  host_->PollKeys();
  EXPECT_TRUE(SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  EXPECT_TRUE(ShowsScreen(Read(), *machine_, {1, 1}));
  PushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
  host_->PollKeys();
  EXPECT_FALSE(SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  PushKey(SDL_SCANCODE_RETURN, KMOD_RALT);
  host_->PollKeys();
  EXPECT_TRUE(SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  EXPECT_FALSE(machine_->KeyWaiting());
}

TEST_F(SdlWindow, GivenTheWindowResizedOrSwitchedToFullScreenThenThePictureIsLaidOutAfresh) {
  Open(emu::Adapter::Cga);
  machine_->SetGraphicsMode(true);
  SDL_Window* win = host_->window();
  // Never smaller than the screen in its shape: 640 x 200 shown 400 rows tall.
  SDL_SetWindowSize(win, 300, 200);
  host_->PollKeys();
  Picture p = Read();
  EXPECT_EQ(p.w, 640);
  EXPECT_EQ(p.h, 400);
  EXPECT_TRUE(ShowsScreen(p, *machine_, {1, 2}));

  // Full screen on the 1024 x 768 desktop takes the larger scale. (Back in
  // a window, the offscreen driver keeps the full screen's size.)
  PushKey(SDL_SCANCODE_F11);
  host_->PollKeys();
  p = Read();
  EXPECT_EQ(p.w, 1024);
  EXPECT_EQ(p.h, 768);
  EXPECT_TRUE(ShowsScreen(p, *machine_, {1, 3}));
}

// Audio drivers that find no device: one SDL does not have, and ALSA with a
// configuration that names no sound card (ALSA prints its own errors).
struct SilentDriver {
  const char* name;
  const char* driver;
  const char* alsa_config;  // contents of the file ALSA_CONFIG_PATH names, or null
};
void PrintTo(const SilentDriver& d, std::ostream* os) { *os << d.name; }

class WindowWithoutSound : public SdlWindow, public testing::WithParamInterface<SilentDriver> {
 protected:
  void TearDown() override {
    SdlWindow::TearDown();
    unsetenv("ALSA_CONFIG_PATH");
  }
};

TEST_P(WindowWithoutSound, GivenNoSoundDeviceThenItIsSaidOnceAndKeysStillWork) {
  const SilentDriver& d = GetParam();
  setenv("SDL_AUDIODRIVER", d.driver, 1);
  if (d.alsa_config) {
    dir_.Write("alsa.conf", d.alsa_config);
    setenv("ALSA_CONFIG_PATH", (dir_.path() + "/alsa.conf").c_str(), 1);
  }
  Open(emu::Adapter::Ega);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    machine_->Out(0x43, 0xB6);
    machine_->Out(0x42, 0xA9);
    machine_->Out(0x42, 0x04);
    machine_->Out(0x61, 0x03);
    host_->Delay(4);
    host_->OnBell();
    host_->OnTone(emu::Tone{});
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "sorvan: no sound device; the speaker stays silent\n");
  PushKey(SDL_SCANCODE_X);
  host_->PollKeys();
  ASSERT_TRUE(machine_->KeyWaiting());
  EXPECT_EQ(machine_->PopKey().ascii, 'x');
}

INSTANTIATE_TEST_SUITE_P(Drivers, WindowWithoutSound,
                         testing::Values(SilentDriver{"unknown", "no-such-driver", nullptr},
                                         SilentDriver{"alsa_without_cards", "alsa", ""}),
                         [](const auto& p) { return std::string(p.param.name); });

// Waiting costs nothing: the window sleeps until the desktop has an event,
// whether the system waits in getch or in a loop of polls (the F1 hint's).
TEST_F(SdlWindow, GivenNoEventsWhileTheSystemWaitsThenItSleepsUntilTheKeyComes) {
  Open(emu::Adapter::Vga);
  machine_->SetGraphicsMode(true);
  PushKey(SDL_SCANCODE_X);  // the window's own first events go with it
  EXPECT_EQ(sv::getch(), 'x');
  int rounds = 0;
  host_->set_idle_hook([&] { ++rounds; });
  auto type_later = [](SDL_Scancode key) {
    return std::thread([key] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      PushKey(key);
    });
  };

  std::thread typist = type_later(SDL_SCANCODE_Y);
  EXPECT_EQ(sv::getch(), 'y');
  typist.join();
  EXPECT_EQ(rounds, 1) << "the wait in getch woke before the key came";

  rounds = 0;
  int empty_polls = 0;
  typist = type_later(SDL_SCANCODE_Z);
  while (sv::bioskey(1) == 0) ++empty_polls;
  typist.join();
  EXPECT_EQ(empty_polls, 1) << "the second poll came back without a key";
  EXPECT_EQ(rounds, 1) << "the loop of polls woke before the key came";
  EXPECT_EQ(sv::getch(), 'z');
}

// A PC shows video memory as it is written: what the system draws before a
// sound is in the window while the sound plays, before the system waits.
TEST_F(SdlWindow, GivenAPictureDrawnBeforeASoundThenTheWindowShowsItWhileTheSoundPlays) {
  Open(emu::Adapter::Ega);
  machine_->SetGraphicsMode(true);
  PushKey(SDL_SCANCODE_X);
  EXPECT_EQ(sv::getch(), 'x');
  machine_->FillRow(100, 0, 639, 0xFF, 14);
  machine_->Out(0x43, 0xB6);
  machine_->Out(0x42, 0xA9);
  machine_->Out(0x42, 0x04);
  machine_->Out(0x61, 0x03);
  host_->Delay(4);
  machine_->Out(0x61, 0x00);
  EXPECT_TRUE(ShowsScreen(Read(), *machine_, kShapes[1].opens));
}

// --------------------------------------------------------------- the clock

using TimePoint = std::chrono::system_clock::time_point;

// 2027-01-15 08:00:00.25 UTC.
const TimePoint kMorning = std::chrono::system_clock::from_time_t(1800000000) +
                           std::chrono::milliseconds(250);

TEST(HostClock, GivenTheHostsTimeThenThePcReadsItsLocalTimeOfDayAndMovesOnWithIt) {
  const char* tz = std::getenv("TZ");
  const std::optional<std::string> old_tz = tz ? std::optional<std::string>(tz) : std::nullopt;
  setenv("TZ", "UTC0", 1);
  tzset();
  TimePoint now = kMorning;
  const frontend::HostClock clock([&] { return now; });
  EXPECT_EQ(clock.Read().hundredths_of_day, 8u * 360000 + 25);
  EXPECT_EQ(clock.Read().calendar_seconds, 1800000000);
  now += std::chrono::milliseconds(60 * 1000 + 500);
  EXPECT_EQ(clock.Read().hundredths_of_day, 8u * 360000 + 6000 + 75);
  EXPECT_EQ(clock.Read().calendar_seconds, 1800000060);
  now += std::chrono::hours(16);  // past midnight the time of day starts again
  EXPECT_EQ(clock.Read().hundredths_of_day, 6075u);
  // Read at start as a battery clock: a change of time zone later does not
  // make the PC's clock jump.
  setenv("TZ", "JST-9", 1);
  tzset();
  EXPECT_EQ(clock.Read().hundredths_of_day, 6075u);
  if (old_tz) {
    setenv("TZ", old_tz->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// The root drill's sample line, as GB2312 roots of two bytes each.
std::string SampleRoots() {
  return svtest::Gb2312(svtest::ScreenText(frontend::DumpScreen()).Row(167, 6));
}

// A key b..z that carries the GB2312 root at `root`, or 0 when none does.
char KeyFor(const char* root) {
  unsigned char find[sv::kRootBufferSize];
  for (char key = 'b'; key <= 'z'; ++key) {
    const unsigned char bm[5] = {static_cast<unsigned char>(key), 0, 0, 0, 0};
    const int n = sv::fromSORVANtoJNM3(bm, find, sizeof find);
    const unsigned char* r = find;
    for (int k = 0; k < n; ++k, r += std::strlen(reinterpret_cast<const char*>(r)) + 1) {
      if (r[0] == static_cast<unsigned char>(root[0]) && r[1] == static_cast<unsigned char>(root[1]))
        return key;
    }
  }
  return 0;
}

void PushLetter(char c) { PushKey(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'))); }

class WindowClock : public SdlWindow {
 protected:
  // Registers a learner and opens the root drill: the steps up to it.
  std::vector<Step> ToRootDrill() {
    return {
        {U8(u8"按任意键继续"), [] { PushKey(SDL_SCANCODE_SPACE); }},
        {U8(u8"请输入您的姓名"),
         [] {
           PushKey(SDL_SCANCODE_A, KMOD_LSHIFT);
           PushKey(SDL_SCANCODE_B, KMOD_LSHIFT);
           PushKey(SDL_SCANCODE_RETURN);
         }},
        {U8(u8"退出"),
         [] {
           PushKey(SDL_SCANCODE_RIGHT);
           PushKey(SDL_SCANCODE_RETURN);
           PushKey(SDL_SCANCODE_RETURN);
         }},
    };
  }
};

// Keys typed over 60 seconds of the host's clock give the drill's speed in
// roots a minute: the PC's clock follows the host's, not a virtual one.
TEST_F(WindowClock, GivenTheHostClockWhenRootsAreTypedOverAMinuteThenTheSpeedIsRootsPerMinute) {
  TimePoint now = kMorning;
  frontend::WindowOptions options;
  options.now = [&] { return now; };
  Open(emu::Adapter::Vga, options);
  constexpr int kTyped = 12;
  std::vector<Step> steps = ToRootDrill();
  steps.push_back({U8(u8"字元练习："), [&] {
                     const std::string roots = SampleRoots();
                     ASSERT_GE(roots.size(), 2u * kTyped) << frontend::DumpScreen();
                     for (int i = 0; i < kTyped; ++i) {
                       const char key = KeyFor(&roots[2 * i]);
                       ASSERT_NE(key, 0) << "root " << i << " is on no key";
                       PushLetter(key);
                     }
                     now += std::chrono::seconds(60);
                     PushKey(SDL_SCANCODE_ESCAPE);
                   }});
  steps.push_back({U8(u8"您的速度是每分钟"), [&] {
                     const std::string dump = frontend::DumpScreen();
                     EXPECT_NE(dump.find(U8(u8"您的速度是每分钟 12 个字元")), std::string::npos)
                         << dump;
                     PushQuit();
                   }});
  Run(steps);
  EXPECT_EQ(sv::user.zylx, 12);
}

// Two starts at different times draw different roots: randomize is seeded
// from the host's clock.
TEST_F(WindowClock, GivenTwoStartsAtDifferentTimesThenTheRootDrillsShowDifferentRoots) {
  std::string drawn[2];
  for (int start = 0; start < 2; ++start) {
    const TimePoint at = kMorning + std::chrono::seconds(start * 7);
    std::remove(dir_.File("user.tst").c_str());  // a new learner each time
    frontend::WindowOptions options;
    options.now = [at] { return at; };
    Open(emu::Adapter::Vga, options);
    std::vector<Step> steps = ToRootDrill();
    steps.push_back({U8(u8"字元练习："), [&] {
                       drawn[start] = SampleRoots();
                       PushQuit();
                     }});
    Run(steps);
    ASSERT_GE(drawn[start].size(), 2u * 30) << "no sample line read";
  }
  EXPECT_NE(drawn[0], drawn[1]);
}

}  // namespace
