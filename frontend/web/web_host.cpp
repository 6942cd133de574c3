#include "frontend/web/web_host.h"

#include <emscripten.h>

#include "frontend/console_echo.h"
#include "frontend/host_clock.h"
#include "frontend/keymap.h"
#include "frontend/layout.h"
#include "frontend/palette.h"
#include "frontend/web/web_report.h"
#include "frontend/window_title.h"
#include "shell/host.h"

// The page's side (frontend/web/page.js): Module.sv* functions.
EM_JS(void, sv_web_draw, (const uint8_t* rgba, int w, int h), { Module.svDraw(rgba, w, h); });
EM_JS(void, sv_web_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, sv_web_tone, (unsigned hz, double ms), { Module.svTone(hz, ms); });
EM_JS(void, sv_web_bell, (), { Module.svTone(0, 0); });
// The next event: 0 none, 1 a key (its code name into `code`, modifier bits
// into *value), 2 a wait (milliseconds into *value), 3 a command (*value),
// 4 the locks' state changed without a key down (modifier bits into *value).
EM_JS(int, sv_web_peek, (char* code, int size, int* value), {
  return Module.svPeek(code, size, value);
});
EM_JS(void, sv_web_pop, (), { Module.svPop(); });
// Suspends until the page has an event, or `timeout_ms` have passed (-1:
// no limit). The page is told the tutor waits with nothing to do.
EM_ASYNC_JS(void, sv_web_wait, (int timeout_ms), { await Module.svWait(timeout_ms); });
EM_ASYNC_JS(void, sv_web_sync, (), { await Module.svSync(); });
// Whether a file of the learner's folder changed since it was last stored.
EM_JS(int, sv_web_changed, (), { return Module.svChanged(); });
EM_ASYNC_JS(void, sv_web_sleep, (int ms), { await new Promise(r => setTimeout(r, ms)); });

// Whole host pixels per emulated pixel for a frame in a room, as the window
// lays it out: scale_x | scale_y << 8.
extern "C" EMSCRIPTEN_KEEPALIVE int sv_web_layout(int frame_w, int frame_h, int room_w, int room_h) {
  const frontend::PictureLayout l = frontend::LayOutPicture({frame_w, frame_h}, {room_w, room_h});
  return l.scale_x | l.scale_y << 8;
}

namespace frontend {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kShift = 1, kCtrl = 2, kAlt = 4, kCapsLock = 8, kNumLock = 16;

KeyModifiers ModifiersOf(int bits) {
  KeyModifiers m;
  m.shift = (bits & kShift) != 0;
  m.ctrl = (bits & kCtrl) != 0;
  m.alt = (bits & kAlt) != 0;
  m.caps_lock = (bits & kCapsLock) != 0;
  m.num_lock = (bits & kNumLock) != 0;
  return m;
}

}  // namespace

WebHost::WebHost(emu::Machine& machine, const WebOptions& options)
    : machine_(machine), options_(options) {
  if (!options_.virtual_clock) {
    HostClock clock(std::chrono::system_clock::now);
    machine_.set_wall_clock([clock] { return clock.Read(); });
  }
}

bool WebHost::TakeEvents(bool run_waits) {
  char code[32];
  int value = 0;
  for (;;) {
    switch (sv_web_peek(code, sizeof code, &value)) {
      case 1: {
        sv_web_pop();
        const KeyModifiers m = ModifiersOf(value);
        caps_lock_ = m.caps_lock;
        const std::optional<emu::KeyStroke> k = MapKey(UsageOfCode(code), m);
        if (!k) continue;
        if (options_.virtual_clock) machine_.AdvanceMs(options_.key_ms);
        machine_.PushKey(*k);
        return true;
      }
      case 2:
        if (!run_waits) return false;
        sv_web_pop();
        if (options_.virtual_clock) machine_.AdvanceMs(static_cast<uint32_t>(value));
        continue;
      case 3:
        if (!run_waits) return false;
        sv_web_pop();
        RunCommand(value);
        continue;
      case 4:
        sv_web_pop();
        caps_lock_ = ModifiersOf(value).caps_lock;
        continue;
      default:
        return false;
    }
  }
}

void WebHost::RunCommand(int command) {
  if (command == kCommandReport) BuildReportPage();
}

int WebHost::UpdateTitle() {
  const TitlePacer::Step step = title_.Next(sv::LiveFiguresNow(), caps_lock_, TitlePacer::NowMs());
  if (step.show) sv_web_title(step.show->c_str());
  return step.wait_ms;
}

void SyncStorage() { sv_web_sync(); }

void SyncStorageIfChanged() {
  if (sv_web_changed()) sv_web_sync();
}

void WebHost::WaitForKey() {
  FlushTone();
  Present();
  // What was written without a commit (the ranking list) is stored too
  // before the tutor sits waiting.
  SyncStorageIfChanged();
  while (!machine_.KeyWaiting()) {
    if (TakeEvents(true)) break;
    // Only a live run's figures in the title need a wake-up; otherwise the
    // page sleeps until an event comes.
    sv_web_wait(UpdateTitle());
  }
  UpdateTitle();
}

void WebHost::PollKeys() {
  if (!machine_.KeyWaiting()) TakeEvents(false);
  UpdateTitle();
}

void WebHost::OnBell() { sv_web_bell(); }

void WebHost::OnConsoleOutput(const std::string& bytes) { EchoConsole(bytes); }

void WebHost::Present() {
  if (machine_.video_generation() == shown_generation_) return;
  shown_generation_ = machine_.video_generation();
  const int w = machine_.FrameWidth(), h = machine_.FrameHeight();
  const auto palette = machine_.graphics_mode() ? PaletteFor(machine_.adapter()) : kStandardPalette;
  // The canvas's bytes R, G, B, A as one little-endian word a pixel.
  uint32_t words[16];
  for (int i = 0; i < 16; ++i)
    words[i] = palette[i].r | palette[i].g << 8 | palette[i].b << 16 | 0xFFu << 24;
  const std::vector<uint8_t> frame = machine_.Frame();
  if (rgba_size_ != frame.size()) {
    rgba_.reset(new uint32_t[frame.size()]);  // filled whole below: left unset
    rgba_size_ = frame.size();
  }
  for (size_t i = 0; i < frame.size(); ++i) rgba_[i] = words[frame[i] & 15];
  sv_web_draw(reinterpret_cast<const uint8_t*>(rgba_.get()), w, h);
}

void WebHost::FlushTone() {
  if (tone_steps_ && tone_hz_) sv_web_tone(tone_hz_, tone_steps_ / 4.0);
  tone_steps_ = 0;
}

void WebHost::Delay(unsigned steps) {
  // Tones of one pitch back to back go to Web Audio as one.
  const unsigned hz = machine_.SpeakerFrequencyHz();
  if (hz != tone_hz_) FlushTone();
  tone_hz_ = hz;
  tone_steps_ += steps;
  if (options_.virtual_clock) return;
  // Many short delays add up to their full length: the program yields to
  // the page until a running deadline, started afresh after a pause.
  const auto now = Clock::now();
  if (delay_until_ < now - std::chrono::milliseconds(20)) delay_until_ = now;
  delay_until_ += std::chrono::microseconds(250) * steps;
  const auto ahead = std::chrono::duration_cast<std::chrono::milliseconds>(delay_until_ - now);
  if (ahead.count() < 4) return;
  FlushTone();
  Present();  // what was drawn before a sound is seen while it plays
  sv_web_sleep(static_cast<int>(ahead.count()));
}

}  // namespace frontend
