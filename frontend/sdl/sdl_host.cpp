#include "frontend/sdl/sdl_host.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "frontend/console_echo.h"
#include "frontend/palette.h"
#include "frontend/sdl/keymap.h"
#include "frontend/layout.h"
#include "frontend/stop_signals.h"
#include "frontend/window_title.h"
#include "shell/host.h"

namespace frontend {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kBellHz = 800;
constexpr int kBellMs = 120;
// How long the speaker stays open after its last sound: a burst of sounds
// keeps one device, and a closed one costs nothing while the learner reads.
constexpr auto kSpeakerLinger = std::chrono::seconds(1);
const Uint32 kWakeEvent = SDL_RegisterEvents(1);

// Where a window's inside may go on the desktop: the usable area of the
// display (without panels and docks), less the title bar and bottom edge the
// desktop frames it with. The side edges are a pixel or two: they may run off
// the screen rather than cost a whole scale on a desktop just twice as wide.
SDL_Rect Room(SDL_Window* window) {
  SDL_Rect usable{};
  const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 &&
      SDL_GetDisplayBounds(display, &usable) != 0)
    return {};
  int top = 0, left = 0, bottom = 0, right = 0;
  if (window && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
    top = bottom = 0;
  return {usable.x, usable.y + top, usable.w, usable.h - top - bottom};
}

}  // namespace

// ---------------------------------------------------------------- speaker

void Speaker::Close() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
  tried_ = false;
}

bool Speaker::Open() {
  if (tried_) return device_ != 0;
  tried_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &Speaker::Fill;
  want.userdata = this;
  // A driver that lists no device at all is not asked to open one: ALSA
  // would print its failure to find a sound card, line after line.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && SDL_GetNumAudioDevices(0) != 0)
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) {
    // Said once a run, however often the speaker is opened again.
    if (!said_no_device_) std::fputs("sorvan: no sound device; the speaker stays silent\n", stderr);
    said_no_device_ = true;
    return false;
  }
  rate_ = have.freq;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Speaker::Fill(void* self_ptr, Uint8* stream, int len) {
  auto* self = static_cast<Speaker*>(self_ptr);
  auto* out = reinterpret_cast<Sint16*>(stream);
  const int n = len / 2;
  int bell = self->bell_samples_.load();
  const double rate = self->rate_;
  std::lock_guard<std::mutex> lock(self->mu_);
  for (int i = 0; i < n; ++i) {
    int v = 0;
    while (!self->segments_.empty() && self->segments_.front().samples == 0)
      self->segments_.pop_front();
    if (!self->segments_.empty()) {
      Segment& seg = self->segments_.front();
      --seg.samples;
      --self->queued_;
      if (seg.hz > 0 && seg.hz < rate / 2) {
        self->tone_phase_ += seg.hz / rate;
        if (self->tone_phase_ >= 1) self->tone_phase_ -= std::floor(self->tone_phase_);
        v += self->tone_phase_ < 0.5 ? 5000 : -5000;
      }
    }
    if (bell > 0) {
      --bell;
      self->bell_phase_ += kBellHz / rate;
      if (self->bell_phase_ >= 1) self->bell_phase_ -= 1;
      v += self->bell_phase_ < 0.5 ? 4000 : -4000;
    }
    out[i] = static_cast<Sint16>(v);
  }
  self->bell_samples_.store(bell);
}

void Speaker::Play(unsigned frequency_hz, unsigned ms_quarters) {
  if (frequency_hz == 0 || !Open()) return;
  const int samples = static_cast<int>(static_cast<long>(rate_) * ms_quarters / 4000);
  std::lock_guard<std::mutex> lock(mu_);
  // The program sleeps as long as it plays, so the queue stays short; should
  // it fall behind, at most a second is kept.
  if (queued_ + samples > rate_) return;
  if (!segments_.empty() && segments_.back().hz == frequency_hz) {
    segments_.back().samples += samples;
  } else {
    segments_.push_back({frequency_hz, samples});
  }
  queued_ += samples;
  quiet_from_ = std::max(quiet_from_, Clock::now() + std::chrono::milliseconds(queued_ * 1000 / rate_));
}

void Speaker::Bell() {
  if (!Open()) return;
  bell_samples_.store(rate_ * kBellMs / 1000);
  quiet_from_ = std::max(quiet_from_, Clock::now() + std::chrono::milliseconds(kBellMs));
}

int Speaker::MsUntilRest() const {
  if (!device_) return -1;
  const auto left = quiet_from_ + kSpeakerLinger - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void Speaker::Rest() {
  Close();  // the audio thread is gone: what was queued is not played
  segments_.clear();
  queued_ = 0;
  bell_samples_.store(0);
}

// ---------------------------------------------------------------- window

namespace {

// A signal does not break off SDL's wait for events: a thread of its own
// waits for the signal's byte and wakes the window's wait, which then ends
// the run. Once for the program.
void WakeOnStopSignal() {
  static bool started = false;
  const int fd = StopSignalWakeFd();
  if (started || fd < 0) return;
  started = true;
  std::thread([fd] {
    char byte;
    while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    SDL_Event e{};
    e.type = kWakeEvent;
    SDL_PushEvent(&e);
  }).detach();
}

}  // namespace


std::unique_ptr<SdlHost> SdlHost::Open(emu::Machine& machine, std::string* error,
                                       const WindowOptions& options) {
  // SIGINT and SIGTERM are the host's (frontend/stop_signals.h), not a quit
  // event that would look like the close button.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to drawing nowhere; a window nobody can
  // see would wait for keys for good. Only a driver asked for by name may do that.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!std::getenv("SDL_VIDEODRIVER") && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    *error = std::string("no display found (SDL could only use its '") + driver +
             "' video driver; is DISPLAY or WAYLAND_DISPLAY set?)";
    SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<SdlHost> host(new SdlHost(machine));
  // SDL backs the window surface with a GL texture unless told not to; told
  // not to, the surface is plain shared memory and no GL library is loaded.
  if (!options.accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");

  // The window opens as large as the adapter's screen fits the desktop.
  const Size screen{machine.width(), machine.height()};
  const SDL_Rect room = Room(nullptr);
  const PictureLayout fit = LayOutPicture(screen, {room.w, room.h});
  host->window_ = SDL_CreateWindow("Sorvan", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   fit.w, fit.h, SDL_WINDOW_RESIZABLE);
  if (!host->window_) {
    *error = SDL_GetError();
    return nullptr;
  }
  if (options.accelerated) {
    host->renderer_ = SDL_CreateRenderer(host->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!host->renderer_)
      host->renderer_ = SDL_CreateRenderer(host->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!host->renderer_) {
      *error = SDL_GetError();
      return nullptr;
    }
  }
  host->FitToDesktop();
  // Keys come from key events only, never through an input method.
  SDL_StopTextInput();
  machine.set_wall_clock([clock = HostClock(options.now)] { return clock.Read(); });
  host->title_.ShownAt(TitlePacer::NowMs());
  host->Render(true);
  WakeOnStopSignal();
  return host;
}

void SdlHost::FitToDesktop() {
  // The desktop's frame is known once it has framed the window (its answer
  // comes with the first events); it may take the window down a size. Done
  // once the renderer is made: an accelerated one may make the window afresh,
  // which the desktop places anew.
  SDL_PumpEvents();
  const SDL_Rect room = Room(window_);
  const Size screen{machine_.width(), machine_.height()};
  const PictureLayout fit = LayOutPicture(screen, {room.w, room.h});
  if (room.w > 0 && room.h > 0) {
    SDL_SetWindowSize(window_, fit.w, fit.h);
    // Centred with its frame, the title bar on the screen.
    SDL_SetWindowPosition(window_, room.x + (room.w - fit.w) / 2,
                          room.y + std::max(0, (room.h - fit.h) / 2));
  }
  // Smaller than its shape needs only where the desktop is smaller still.
  const Size least = MinimumPicture(screen);
  SDL_SetWindowMinimumSize(window_, std::min(least.w, fit.w), std::min(least.h, fit.h));
}

SdlHost::~SdlHost() {
  machine_.set_wall_clock(nullptr);
  speaker_.Close();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlHost::Render(bool force) {
  if (!force && !dirty_ && machine_.video_generation() == shown_generation_) return;
  const int w = machine_.FrameWidth();
  const int h = machine_.FrameHeight();
  std::vector<uint8_t> frame = machine_.Frame();
  const bool graphics = machine_.graphics_mode();
  // Text mode shows its grey; a two-colour screen in graphics mode is black and white.
  const auto palette = graphics ? PaletteFor(machine_.adapter()) : kStandardPalette;
  const bool shown = renderer_ ? RenderAccelerated(frame, w, h, palette)
                               : RenderSurface(frame, w, h, palette, force || dirty_);
  if (!shown) return;  // tried again at the next chance
  frame_w_ = w;
  frame_h_ = h;
  shown_frame_ = std::move(frame);
  shown_generation_ = machine_.video_generation();
  dirty_ = false;
}

bool SdlHost::RenderSurface(const std::vector<uint8_t>& frame, int w, int h,
                            const std::array<Rgb, 16>& palette, bool whole) {
  // A new surface after a resize; asked for each time.
  SDL_Surface* dst = SDL_GetWindowSurface(window_);
  if (!dst) return false;
  // Laid out afresh for the window's size of the moment (dragged, maximised
  // or full screen): whole multiples on each axis, centred; each host pixel
  // copies its machine pixel.
  const PictureLayout at = LayOutPicture({w, h}, {dst->w, dst->h});
  const int out_w = at.w, out_h = at.h;
  const int x0 = at.x, y0 = at.y;
  whole = whole || w != frame_w_ || h != frame_h_ || dst->w != surface_w_ || dst->h != surface_h_ ||
          shown_frame_.size() != frame.size();
  // Only the rows that changed are drawn and sent to the desktop.
  int first = 0, last = h - 1;
  if (!whole) {
    const auto row_same = [&](int y) {
      return std::memcmp(&frame[static_cast<size_t>(y) * w], &shown_frame_[static_cast<size_t>(y) * w],
                         w) == 0;
    };
    while (first < h && row_same(first)) ++first;
    if (first == h) return true;  // written over with the same pixels
    while (row_same(last)) --last;
  }
  if (SDL_MUSTLOCK(dst) && SDL_LockSurface(dst) != 0) return false;
  if (whole) SDL_FillRect(dst, nullptr, SDL_MapRGB(dst->format, 0, 0, 0));
  uint32_t colour[16];
  for (int i = 0; i < 16; ++i) colour[i] = SDL_MapRGB(dst->format, palette[i].r, palette[i].g, palette[i].b);
  const int left = std::max(0, x0), right = std::min(dst->w, x0 + out_w);
  std::vector<int> src_x(std::max(0, right - left));
  for (int x = left; x < right; ++x) src_x[x - left] = (x - x0) * w / out_w;
  const int bytes = dst->format->BytesPerPixel;
  std::vector<uint32_t> line(src_x.size());
  int top = -1, bottom = -1, built = -1;
  for (int y = std::max(0, y0); y < std::min(dst->h, y0 + out_h); ++y) {
    const int sy = (y - y0) * h / out_h;
    if (sy < first || sy > last) continue;
    if (top < 0) top = y;
    bottom = y;
    if (sy != built) {
      const uint8_t* in = &frame[static_cast<size_t>(sy) * w];
      for (size_t i = 0; i < src_x.size(); ++i) line[i] = colour[in[src_x[i]] & 15];
      built = sy;
    }
    uint8_t* out = static_cast<uint8_t*>(dst->pixels) + static_cast<size_t>(y) * dst->pitch;
    if (bytes == 4) {
      std::memcpy(out + left * 4, line.data(), line.size() * 4);
    } else {
      for (size_t i = 0; i < line.size(); ++i) std::memcpy(out + (left + i) * bytes, &line[i], bytes);
    }
  }
  if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
  surface_w_ = dst->w;
  surface_h_ = dst->h;
  if (whole) return SDL_UpdateWindowSurface(window_) == 0;
  if (top < 0) return true;
  const SDL_Rect rows{left, top, right - left, bottom - top + 1};
  return SDL_UpdateWindowSurfaceRects(window_, &rows, 1) == 0;
}

bool SdlHost::RenderAccelerated(const std::vector<uint8_t>& frame, int w, int h,
                                const std::array<Rgb, 16>& palette) {
  if (!texture_ || w != texture_w_ || h != texture_h_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) return false;
    texture_w_ = w;
    texture_h_ = h;
  }
  void* pixels;
  int pitch;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < w; ++x) {
      const Rgb c = palette[frame[static_cast<size_t>(y) * w + x] & 15];
      row[x] = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    }
  }
  SDL_UnlockTexture(texture_);
  Draw();
  SDL_RenderPresent(renderer_);
  return true;
}

void SdlHost::Draw() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (!texture_) return;
  // Laid out afresh for the window's size of the moment: dragged, maximised
  // or switched to full screen, the picture takes the scale that fits.
  Size room;
  if (SDL_GetRendererOutputSize(renderer_, &room.w, &room.h) != 0) return;
  const PictureLayout at = LayOutPicture({texture_w_, texture_h_}, room);
  const SDL_Rect dst{at.x, at.y, at.w, at.h};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
}

std::vector<uint32_t> SdlHost::ReadBack(int* width, int* height) {
  *width = *height = 0;
  if (!renderer_) {
    // The window surface holds what was last sent to the desktop.
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(s->w) * s->h);
    if (SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch,
                          SDL_PIXELFORMAT_ARGB8888, pixels.data(), s->w * 4) != 0)
      return {};
    *width = s->w;
    *height = s->h;
    return pixels;
  }
  // What a renderer shows after presenting is its own business: draw the
  // same picture again and read it before it is presented.
  if (SDL_GetRendererOutputSize(renderer_, width, height) != 0) return {};
  std::vector<uint32_t> pixels(static_cast<size_t>(*width) * *height);
  Draw();
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                           *width * 4) != 0)
    pixels.clear();
  SDL_RenderPresent(renderer_);
  return pixels;
}

void SdlHost::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  dirty_ = true;
}

bool SdlHost::HandleEvent(const SDL_Event& e, bool feed_machine) {
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      return false;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          dirty_ = true;
          break;
        default:
          break;  // focus and pointer come and go over the same picture
      }
      return false;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = e.key.keysym;
      if (IsFullscreenToggle(k.scancode, k.mod)) {
        if (!e.key.repeat) ToggleFullscreen();
        return false;
      }
      std::optional<emu::KeyStroke> stroke = MapKey(k.scancode, k.mod);
      if (!stroke) return false;
      if (feed_machine) {
        machine_.PushKey(*stroke);
        message_since_key_ = false;
      }
      return true;
    }
    default:
      return false;
  }
}

void SdlHost::ThrowIfClosed() {
  ThrowIfStopSignal();
  if (closed_) throw sv::WindowClosed{};
}

int SdlHost::UpdateTitle() {
  // SDL keeps the lock's state from the key events and the desktop's word
  // when the window gains the keyboard.
  const bool caps_lock = (SDL_GetModState() & KMOD_CAPS) != 0;
  const TitlePacer::Step step = title_.Next(sv::LiveFiguresNow(), caps_lock, TitlePacer::NowMs());
  if (step.show) SDL_SetWindowTitle(window_, step.show->c_str());
  return step.wait_ms;
}

void SdlHost::Wake() {
  SDL_Event e{};
  e.type = kWakeEvent;
  SDL_PushEvent(&e);
}

void SdlHost::AwaitEvents(bool feed_machine, bool* key_pressed) {
  SDL_Event e;
  int rest_ms = speaker_.MsUntilRest();
  if (rest_ms == 0) {
    speaker_.Rest();
    rest_ms = -1;
  }
  // A live run's figures in the title are the only other reason to wake.
  const int title_ms = UpdateTitle();
  int wait_ms = rest_ms;
  if (title_ms >= 0 && (wait_ms < 0 || title_ms < wait_ms)) wait_ms = title_ms;
  const bool got = wait_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait_ms);
  if (!got && rest_ms > 0 && wait_ms == rest_ms) speaker_.Rest();  // woken by the speaker's time
  if (got) {
    *key_pressed |= HandleEvent(e, feed_machine);
    while (SDL_PollEvent(&e)) *key_pressed |= HandleEvent(e, feed_machine);
  }
  if (!closed_) Render(false);
}

void SdlHost::WaitForKey() {
  ThrowIfClosed();
  // Nothing draws while the system waits: show the screen once, then sleep
  // until the desktop sends an event.
  Render(false);
  while (!machine_.KeyWaiting()) {
    if (idle_hook_) idle_hook_();
    bool key = false;
    AwaitEvents(true, &key);
    ThrowIfClosed();
  }
}

void SdlHost::PollKeys() {
  // The keys that have come, and no more: a poll does not wait.
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e, true);
  ThrowIfClosed();
  UpdateTitle();
}

void SdlHost::OnTone(const emu::Tone&) {}

void SdlHost::OnBell() { speaker_.Bell(); }

void SdlHost::OnConsoleOutput(const std::string& bytes) {
  EchoConsole(bytes);
  if (bytes.find_first_not_of(" \t\r\n\a") != std::string::npos) message_since_key_ = true;
}

// The system is about to wait for a key: what the last key drew is shown at
// once, not at the next frame period.
void SdlHost::Present() { Render(false); }

void SdlHost::Delay(unsigned steps) {
  // The pitch the machine says it sounds, from its own timer clock.
  if (const unsigned hz = machine_.SpeakerFrequencyHz()) speaker_.Play(hz, steps);
  // Many short delays add up to their full length: sleep to a running
  // deadline, started afresh after a pause.
  const auto now = Clock::now();
  if (delay_until_ < now - std::chrono::milliseconds(20)) delay_until_ = now;
  delay_until_ += std::chrono::microseconds(250) * steps;
  // A PC shows video memory as it is written: what was drawn before a sound
  // is seen while the sound plays, not after it.
  Render(false);
  std::this_thread::sleep_until(delay_until_);
}

void SdlHost::ShowUntilKey() {
  Render(true);
  bool key = false;
  while (!closed_ && !key && !StopSignalPending()) AwaitEvents(false, &key);
}

}  // namespace frontend
