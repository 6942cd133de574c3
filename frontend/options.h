// The host program's command line: which machine to build and how to feed it.
#pragma once

#include <optional>
#include <string>

#include "machine/machine.h"

namespace frontend {

struct Options {
  emu::Adapter adapter = emu::Adapter::Vga;
  std::optional<std::string> data_dir;  // becomes the working directory
  bool headless = false;
  std::optional<std::string> keys;      // key script file, "-" for stdin
  unsigned key_ms = 500;
  std::optional<std::string> shots_dir;
  std::optional<std::string> tone_log;
  std::optional<unsigned long> free_memory;
  bool weak = false;  // practice brings back the weak characters of the history
  bool accelerated = false;             // the window through SDL's accelerated renderer
  bool help = false;
  bool version = false;
  bool ime_help = false;  // how to type the code in other programs (Rime)
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was understood
};

ParseResult ParseOptions(int argc, const char* const* argv);

// The --help text, one option a line.
std::string HelpText();

// The --ime-help text: how to switch the Rime schema sorvan on in fcitx5 and
// in ibus, for the schema's files installed in `rime_data_dir`.
std::string ImeHelpText(const std::string& rime_data_dir);

}  // namespace frontend
