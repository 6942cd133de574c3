// The machine's host without a window: keys from a key script, a virtual
// clock, screen shots as PNG files, the screen's text on standard output and
// an optional log of the speaker's tones.
#pragma once

#include <cstdio>
#include <string>

#include "frontend/headless/key_script.h"
#include "machine/machine.h"

namespace frontend {

struct HeadlessConfig {
  unsigned key_ms = 500;     // virtual time of one key taken
  std::string shots_dir;     // where {shot NAME} writes NAME.png
  std::FILE* tone_log = nullptr;  // not owned; nullptr for none
};

class HeadlessHost : public emu::MachineHost {
 public:
  HeadlessHost(emu::Machine& machine, KeyScript& script, HeadlessConfig config)
      : machine_(machine), script_(script), config_(std::move(config)) {}

  // Carries out the script's tokens up to its next key and puts that key
  // into the keyboard buffer; at the script's end throws KeysExhausted.
  void WaitForKey() override;
  // Puts the script's next event into the buffer when it is a key; runs no
  // token and never ends the run.
  void PollKeys() override;
  void OnTone(const emu::Tone& tone) override;
  void OnBell() override;
  void OnConsoleOutput(const std::string& bytes) override;

  // Writes the screen as DIR/NAME.png; false (message on stderr) on failure.
  bool Shot(const std::string& name);

 private:
  void RunTokens();
  void TakeKey();

  emu::Machine& machine_;
  KeyScript& script_;
  HeadlessConfig config_;
};

}  // namespace frontend
