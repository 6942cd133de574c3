#include "frontend/options.h"

#include <getopt.h>

#include <cstring>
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

enum OptionId : int {
  kAdapter = 256,  // above every short option's character
  kDataDir,
  kHeadless,
  kKeys,
  kKeyMs,
  kShots,
  kToneLog,
  kFreeMemory,
  kHelp,
  kVersion,
};

// Every option takes an optional argument: a value only ever follows '=',
// never stands in the next word, and a missing or unwanted value gets our
// own message rather than getopt's.
const option kLongOptions[] = {
    {"adapter", optional_argument, nullptr, kAdapter},
    {"data-dir", optional_argument, nullptr, kDataDir},
    {"headless", optional_argument, nullptr, kHeadless},
    {"keys", optional_argument, nullptr, kKeys},
    {"key-ms", optional_argument, nullptr, kKeyMs},
    {"shots", optional_argument, nullptr, kShots},
    {"tone-log", optional_argument, nullptr, kToneLog},
    {"free-memory", optional_argument, nullptr, kFreeMemory},
    {"help", optional_argument, nullptr, kHelp},
    {"version", optional_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Whether `arg` names the option getopt_long found in full: it also takes an
// unambiguous beginning of a long name ("--vers") and short options run
// together ("-hh"), where the command line wants every option a word of its
// own, spelled out, so scripts keep working when an option is added.
bool SpelledInFull(const char* arg, int id, int index) {
  if (index < 0) return arg[0] == '-' && arg[1] == id && arg[2] == 0;
  if (std::strncmp(arg, "--", 2) != 0) return false;
  const char* typed = arg + 2;
  const size_t len = std::strcspn(typed, "=");
  const char* name = kLongOptions[index].name;
  return std::strlen(name) == len && std::strncmp(typed, name, len) == 0;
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
  auto fail = [&](const std::string& why) {
    r.error = why;
    return r;
  };

  opterr = 0;  // our messages, not getopt's
  optind = 0;  // start afresh on every call
  for (;;) {
    const int word = optind == 0 ? 1 : optind;  // the argument getopt reads next
    int index = -1;
    const int id = getopt_long(argc, const_cast<char* const*>(argv), "+h", kLongOptions, &index);
    if (id == -1) {
      // A word that is no option, or "--": nothing but options is taken.
      if (word < argc) return fail("unknown option '" + std::string(argv[word]) + "'");
      break;
    }
    if (id == '?' || !SpelledInFull(argv[word], id, index))
      return fail("unknown option '" + std::string(argv[word]) + "'");
    const bool has_value = optarg != nullptr;
    const std::string value = has_value ? optarg : "";
    auto need_value = [&]() { return has_value && !value.empty(); };
    auto flag = [&](bool* target) {
      if (has_value) return false;
      *target = true;
      return true;
    };
    auto headless_option = [&](const char* name) {
      headless_only = true;
      headless_name = name;
    };

    switch (id) {
      case kAdapter:
        if (!need_value() || !pcm::ParseAdapter(value, &o.adapter))
          return fail("--adapter needs one of cga, ega, hercules, vga, not '" + value + "'");
        break;
      case kDataDir:
        if (!need_value()) return fail("--data-dir needs a directory");
        o.data_dir = value;
        break;
      case kHeadless:
        if (!flag(&o.headless)) return fail("--headless takes no value");
        break;
      case kKeys:
        if (!need_value()) return fail("--keys needs a file name or '-'");
        o.keys = value;
        headless_option("--keys");
        break;
      case kKeyMs: {
        unsigned long long v;
        if (!need_value() || !ParseNumber(value, 3600000, &v))
          return fail("--key-ms needs a whole number of milliseconds (0 to 3600000), not '" +
                      value + "'");
        o.key_ms = static_cast<unsigned>(v);
        headless_option("--key-ms");
        break;
      }
      case kShots:
        if (!need_value()) return fail("--shots needs a directory");
        o.shots_dir = value;
        headless_option("--shots");
        break;
      case kToneLog:
        if (!need_value()) return fail("--tone-log needs a file name");
        o.tone_log = value;
        headless_option("--tone-log");
        break;
      case kFreeMemory: {
        unsigned long long v;
        if (!need_value() || !ParseNumber(value, 0xFFFFFFFFull, &v))
          return fail("--free-memory needs a number of bytes (0 to 4294967295), not '" + value +
                      "'");
        o.free_memory = static_cast<unsigned long>(v);
        break;
      }
      case 'h':
      case kHelp:
        if (!flag(&o.help)) return fail("--help takes no value");
        break;
      case kVersion:
        if (!flag(&o.version)) return fail("--version takes no value");
        break;
      default:
        return fail("unknown option '" + std::string(argv[word]) + "'");
    }
  }
  if (headless_only && !o.headless && !o.help && !o.version)
    r.error = headless_name + " works only with --headless";
  return r;
}

}  // namespace frontend
