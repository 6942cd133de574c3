// The real window: shows the machine's screen, feeds it the keyboard and
// plays its speaker.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frontend/palette.h"
#include "frontend/host_clock.h"
#include "frontend/window_title.h"
#include "machine/machine.h"

namespace frontend {

// The speaker as a square wave on the host's audio device, opened on the
// first sound. Without an audio device the speaker stays silent.
class Speaker {
 public:
  ~Speaker() { Close(); }
  void Close();
  // Queues `ms_quarters` quarter milliseconds of a tone; tones queued one
  // after the other play back to back, so a sweep of short tones is heard
  // step by step, whatever the audio buffer's size.
  void Play(unsigned frequency_hz, unsigned ms_quarters);
  void Bell();  // a short beep beside any tone
  // An open device plays (silence too) and wakes its thread many times a
  // second, so a second after the last sound has played it is closed, to be
  // opened again by the next: milliseconds until then (0: now), or -1 when
  // it is closed and nothing needs a wake-up.
  int MsUntilRest() const;
  void Rest();

 private:
  struct Segment {
    unsigned hz;
    int samples;
  };
  bool Open();
  static void Fill(void* self, Uint8* stream, int len);

  bool tried_ = false;
  bool said_no_device_ = false;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  std::mutex mu_;  // guards segments_ and queued_ against the audio thread
  std::deque<Segment> segments_;
  long queued_ = 0;
  std::atomic<int> bell_samples_{0};
  double tone_phase_ = 0;
  double bell_phase_ = 0;
  std::chrono::steady_clock::time_point quiet_from_{};  // when the queued sound ends
};

struct WindowOptions {
  // Present through SDL's accelerated renderer (GL and its libraries), not
  // through the window surface with software scaling.
  bool accelerated = false;
  // The host's clock, which the PC's time of day and date follow; a test
  // puts in its own.
  HostClock::Now now = std::chrono::system_clock::now;
};

class SdlHost : public emu::MachineHost {
 public:
  // Opens the window; nullptr and `error` set when there is no display.
  static std::unique_ptr<SdlHost> Open(emu::Machine& machine, std::string* error,
                                       const WindowOptions& options = {});
  ~SdlHost() override;

  void WaitForKey() override;
  void PollKeys() override;
  void OnTone(const emu::Tone& tone) override;
  void OnBell() override;
  void OnConsoleOutput(const std::string& bytes) override;
  void Present() override;
  void Delay(unsigned steps) override;

  // The system wrote text (not just a bell) after the last key it was given.
  bool MessageSinceLastKey() const { return message_since_key_; }
  // Keeps the screen up until a key is pressed or the window is closed.
  void ShowUntilKey();

  // For tests: called while the system waits for a key, once the screen is
  // drawn and again after each round of window events; the wait then blocks
  // until the next event (Wake() sends one).
  void set_idle_hook(std::function<void()> hook) { idle_hook_ = std::move(hook); }
  static void Wake();
  // For tests: the window's picture as last drawn, 0xAARRGGBB row after row.
  std::vector<uint32_t> ReadBack(int* width, int* height);
  SDL_Window* window() const { return window_; }

 private:
  explicit SdlHost(emu::Machine& machine) : machine_(machine) {}
  // Handles every pending event; returns true when a key was pressed.
  bool HandleEvent(const SDL_Event& e, bool feed_machine);
  // Shows the machine's picture when it changed (or always, with `force`).
  void Render(bool force);
  // Each way of showing `frame` (w x h); false when nothing could be shown.
  // `whole`: every row and the borders, not only the rows that changed.
  bool RenderSurface(const std::vector<uint8_t>& frame, int w, int h,
                     const std::array<Rgb, 16>& palette, bool whole);
  bool RenderAccelerated(const std::vector<uint8_t>& frame, int w, int h,
                         const std::array<Rgb, 16>& palette);
  void Draw();
  // Sizes and places the window for the desktop's usable area and frame.
  void FitToDesktop();
  void ToggleFullscreen();
  void ThrowIfClosed();
  // Sets the title from the live figures, at most once a second; returns
  // the milliseconds after which it may need setting again while a run goes
  // on, -1 when none does.
  int UpdateTitle();
  // Blocks until the next event, or until the speaker is due to rest;
  // handles every event there is then, and draws what changed.
  void AwaitEvents(bool feed_machine, bool* key_pressed);

  emu::Machine& machine_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // only with the accelerated renderer
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  int frame_w_ = 0, frame_h_ = 0;      // the machine's picture last drawn
  int surface_w_ = 0, surface_h_ = 0;  // the window surface last drawn into
  std::vector<uint8_t> shown_frame_;
  uint64_t shown_generation_ = 0;  // the machine's video generation last drawn
  bool closed_ = false;
  bool message_since_key_ = false;
  bool dirty_ = true;  // window needs redrawing even if the frame is the same
  std::chrono::steady_clock::time_point delay_until_{};
  Speaker speaker_;
  std::function<void()> idle_hook_;
  TitlePacer title_{"Sorvan"};
};

}  // namespace frontend
