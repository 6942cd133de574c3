// The machine in a browser page: its screen drawn on a canvas, keys from the
// page's keyboard events, the speaker through Web Audio, the live figures in
// the page's title. Waiting for a key suspends the program (Asyncify) until
// the page has an event for it, so a waiting screen costs the page nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/window_title.h"
#include "machine/machine.h"

namespace frontend {

struct WebOptions {
  // The machine's own clock, moved `key_ms` at every key taken and by the
  // page's waits, as the headless runner moves it: the same key script
  // gives the same screens as there. Otherwise the browser's local time.
  bool virtual_clock = false;
  unsigned key_ms = 500;
};

// Writes the page's copy of the learner's folder back to the browser's
// storage and returns once it is stored.
void SyncStorage();
// The same, when a file of the folder was written since the last time.
void SyncStorageIfChanged();

class WebHost : public emu::MachineHost {
 public:
  WebHost(emu::Machine& machine, const WebOptions& options);

  void WaitForKey() override;
  void PollKeys() override;
  void OnBell() override;
  void OnConsoleOutput(const std::string& bytes) override;
  void Present() override;
  void Delay(unsigned steps) override;

 private:
  // Takes the page's next events up to and including one key; waits of the
  // learner's are carried out only when `run_waits`. True when a key was put
  // into the keyboard buffer.
  bool TakeEvents(bool run_waits);
  void RunCommand(int command);
  // Sets the title from the live figures; milliseconds until it may need
  // setting again, -1 when no run goes on.
  int UpdateTitle();
  void FlushTone();

  emu::Machine& machine_;
  WebOptions options_;
  std::unique_ptr<uint32_t[]> rgba_;  // the frame in the canvas's colours
  size_t rgba_size_ = 0;
  uint64_t shown_generation_ = ~uint64_t{0};
  TitlePacer title_;
  bool caps_lock_ = false;  // the page's Caps Lock, from its key events
  std::chrono::steady_clock::time_point delay_until_{};
  unsigned tone_hz_ = 0;      // the tone being gathered for Web Audio
  unsigned tone_steps_ = 0;
};

}  // namespace frontend
