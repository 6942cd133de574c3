#include "frontend/options.h"

#include <string_view>

namespace frontend {
namespace {

// A decimal number within [0, max]; no sign, no spaces, no trailing text.
bool ParseNumber(std::string_view text, unsigned long long max, unsigned long long* out) {
  if (text.empty() || text.size() > 20) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    unsigned d = static_cast<unsigned>(c - '0');
    if (v > (max - d) / 10) return false;
    v = v * 10 + d;
  }
  *out = v;
  return true;
}

}  // namespace

std::string HelpText() {
  return
      "Usage: sorvan [OPTION]...\n"
      "Sorvan typing tutor on an emulated PC.\n"
      "\n"
      "  --adapter=NAME      display adapter: cga, ega, hercules or vga (default vga)\n"
      "  --data-dir=DIR      work in DIR (made if missing): the user registry and\n"
      "                      ranking list are written there (default:\n"
      "                      $XDG_DATA_HOME/sorvan or ~/.local/share/sorvan)\n"
      "  --headless          no window: keys come from a key script\n"
      "  --keys=FILE|-       key script for --headless ('-' reads standard input)\n"
      "  --key-ms=N          virtual milliseconds per key taken (default 500)\n"
      "  --shots=DIR         where {shot NAME} writes NAME.png (default: current directory)\n"
      "  --tone-log=FILE     write every speaker tone and bell to FILE\n"
      "  --free-memory=BYTES free memory the system sees\n"
      "  --help              show this help and exit\n"
      "  --version           show the version and exit\n"
      "\n"
      "Exit status: the system's own; 2 for a bad command line; 3 when a key script\n"
      "ran out while the system waited for a key.\n";
}

ParseResult ParseOptions(int argc, const char* const* argv) {
  ParseResult r;
  Options& o = r.options;
  bool headless_only = false;
  std::string headless_name;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg;
    std::string_view value;
    bool has_value = false;
    if (size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    auto fail = [&](const std::string& why) {
      r.error = why;
      return r;
    };
    auto need_value = [&]() { return has_value && !value.empty(); };
    auto flag = [&](bool* target) {
      if (has_value) return false;
      *target = true;
      return true;
    };

    if (name == "--adapter") {
      if (!need_value() || !pcm::ParseAdapter(std::string(value), &o.adapter))
        return fail("--adapter needs one of cga, ega, hercules, vga, not '" +
                    std::string(value) + "'");
    } else if (name == "--data-dir") {
      if (!need_value()) return fail("--data-dir needs a directory");
      o.data_dir = std::string(value);
    } else if (name == "--headless") {
      if (!flag(&o.headless)) return fail("--headless takes no value");
    } else if (name == "--keys") {
      if (!need_value()) return fail("--keys needs a file name or '-'");
      o.keys = std::string(value);
      headless_only = true;
      headless_name = "--keys";
    } else if (name == "--key-ms") {
      unsigned long long v;
      if (!need_value() || !ParseNumber(value, 3600000, &v))
        return fail("--key-ms needs a whole number of milliseconds (0 to 3600000), not '" +
                    std::string(value) + "'");
      o.key_ms = static_cast<unsigned>(v);
      headless_only = true;
      headless_name = "--key-ms";
    } else if (name == "--shots") {
      if (!need_value()) return fail("--shots needs a directory");
      o.shots_dir = std::string(value);
      headless_only = true;
      headless_name = "--shots";
    } else if (name == "--tone-log") {
      if (!need_value()) return fail("--tone-log needs a file name");
      o.tone_log = std::string(value);
      headless_only = true;
      headless_name = "--tone-log";
    } else if (name == "--free-memory") {
      unsigned long long v;
      if (!need_value() || !ParseNumber(value, 0xFFFFFFFFull, &v))
        return fail("--free-memory needs a number of bytes (0 to 4294967295), not '" +
                    std::string(value) + "'");
      o.free_memory = static_cast<unsigned long>(v);
    } else if (name == "--help" || name == "-h") {
      if (!flag(&o.help)) return fail("--help takes no value");
    } else if (name == "--version") {
      if (!flag(&o.version)) return fail("--version takes no value");
    } else {
      return fail("unknown option '" + std::string(arg) + "'");
    }
  }
  if (headless_only && !o.headless && !o.help && !o.version)
    r.error = headless_name + " works only with --headless";
  return r;
}

}  // namespace frontend
