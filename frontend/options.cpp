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
  kWeak,
  kRenderer,
  kHelp,
  kVersion,
  kImeHelp,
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
    {"weak", optional_argument, nullptr, kWeak},
    {"renderer", optional_argument, nullptr, kRenderer},
    {"help", optional_argument, nullptr, kHelp},
    {"version", optional_argument, nullptr, kVersion},
    {"ime-help", optional_argument, nullptr, kImeHelp},
    {nullptr, 0, nullptr, 0},
};

// Options that take no value.
struct FlagOption {
  int id;
  bool Options::*target;
  const char* name;
};
const FlagOption kFlagOptions[] = {
    {kHeadless, &Options::headless, "--headless"},
    {kWeak, &Options::weak, "--weak"},
    {kHelp, &Options::help, "--help"},
    {'h', &Options::help, "--help"},
    {kVersion, &Options::version, "--version"},
    {kImeHelp, &Options::ime_help, "--ime-help"},
};

// Options whose value is kept as written, and what a missing value is told.
struct TextOption {
  int id;
  std::optional<std::string> Options::*target;
  const char* name;
  const char* missing;
  bool headless_only;  // of no use to a window
};
const TextOption kTextOptions[] = {
    {kDataDir, &Options::data_dir, "--data-dir", "--data-dir needs a directory", false},
    {kKeys, &Options::keys, "--keys", "--keys needs a file name or '-'", true},
    {kShots, &Options::shots_dir, "--shots", "--shots needs a directory", true},
    {kToneLog, &Options::tone_log, "--tone-log", "--tone-log needs a file name", true},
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

// Takes option `id` with the value written after its '=' (nullptr: none)
// into *o; the reason when it is refused. *headless_name becomes the name
// of an option that works only headless, *window_name of one that works only
// in the window.
std::string TakeOption(int id, const char* written, Options* o, const char** headless_name,
                       const char** window_name) {
  const std::string value = written ? written : "";
  for (const FlagOption& f : kFlagOptions) {
    if (f.id != id) continue;
    if (written) return std::string(f.name) + " takes no value";
    o->*f.target = true;
    return "";
  }
  for (const TextOption& t : kTextOptions) {
    if (t.id != id) continue;
    if (value.empty()) return t.missing;
    o->*t.target = value;
    if (t.headless_only) *headless_name = t.name;
    return "";
  }
  unsigned long long v = 0;
  switch (id) {
    case kAdapter:
      if (!emu::ParseAdapter(value, &o->adapter))
        return "--adapter needs one of cga, ega, hercules, vga, not '" + value + "'";
      return "";
    case kKeyMs:
      if (!ParseNumber(value, 3600000, &v))
        return "--key-ms needs a whole number of milliseconds (0 to 3600000), not '" + value + "'";
      o->key_ms = static_cast<unsigned>(v);
      *headless_name = "--key-ms";
      return "";
    case kFreeMemory:
      if (!ParseNumber(value, 0xFFFFFFFFull, &v))
        return "--free-memory needs a number of bytes (0 to 4294967295), not '" + value + "'";
      o->free_memory = static_cast<unsigned long>(v);
      return "";
    case kRenderer:
      if (value != "surface" && value != "accelerated")
        return "--renderer needs surface or accelerated, not '" + value + "'";
      o->accelerated = value == "accelerated";
      *window_name = "--renderer";
      return "";
    default:
      return "an option without a rule";  // every entry of kLongOptions has one above
  }
}

}  // namespace

std::string HelpText() {
  return
      "Usage: sorvan [OPTION]...\n"
      "       sorvan report [--data-dir=DIR] [--learner=NAME] [--out=FILE] [--open]\n"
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
      "  --weak              single-character and word-group practice bring back the\n"
      "                      characters typed wrong or asked for with F1 (history.jsonl)\n"
      "  --renderer=NAME     how the window is drawn: surface (default; software\n"
      "                      scaling into shared memory, no GL) or accelerated\n"
      "                      (SDL's GPU renderer)\n"
      "  --help              show this help and exit\n"
      "  --version           show the version and exit\n"
      "  --ime-help          show how to type the code in other programs and exit\n"
      "\n"
      "sorvan report writes a learner's progress as one HTML page: speed per run,\n"
      "practice time per day, the weakest characters with their codes, the ranking\n"
      "and the root chart ('sorvan report --help' for its options).\n"
      "\n"
      "Exit status: 0 at the exit command; 1 after a fatal error; 2 for a bad command\n"
      "line or key script; 3 when a key script ran out while the system waited for a key.\n";
}

std::string ImeHelpText(const std::string& rime_data_dir) {
  const std::string& dir = rime_data_dir;
  // fcitx5-rime and ibus-rime read shared schemas from /usr/share/rime-data
  // only; from anywhere else the files go to the user's Rime directory.
  const bool shared = dir == "/usr/share/rime-data";
  auto copy = [&](const char* user_dir) {
    return shared ? std::string()
                  : std::string("     mkdir -p ") + user_dir + " && cp -r " + dir + "/. " +
                        user_dir + "\n";
  };
  const std::string patch =
      "     patch:\n"
      "       schema_list:\n"
      "         - schema: sorvan\n"
      "     (or add \"- schema: sorvan\" to the schema_list already patched there).\n";
  return "Type the Sorvan code in any program: the Rime input schema \"sorvan\" is in\n"
         "  " + dir + "\n"
         "Its keys are the tutor's: digits 1-9 and 0 choose, ',' and '.' page, Space\n"
         "takes the first candidate, Enter and Esc clear, Backspace takes a key back, and\n"
         "a four-key code with one candidate commits itself. The pages are the tutor's:\n"
         "as many candidates as fit in 50 columns, so a wildcard list or a list of long\n"
         "word groups holds fewer than ten to a page.\n"
         "\n"
         "fcitx5 (Debian packages fcitx5-rime and librime-plugin-lua):\n"
         "  1. " + (shared ? "Nothing to copy: fcitx5-rime finds the schema there.\n"
                            : "Copy the schema to fcitx5's Rime directory:\n" +
                                  copy("~/.local/share/fcitx5/rime")) +
         "  2. Put into ~/.local/share/fcitx5/rime/default.custom.yaml\n" + patch +
         "  3. Add \"Rime\" to the input methods (fcitx5-configtool), then choose\n"
         "     \"Deploy\" in fcitx5's menu, or restart fcitx5: fcitx5 -r -d\n"
         "  4. Switch to Rime (Ctrl+Space); F4 picks Sorvan when Rime lists more schemas.\n"
         "\n"
         "ibus (Debian packages ibus-rime and librime-plugin-lua):\n"
         "  1. " + (shared ? "Nothing to copy: ibus-rime finds the schema there.\n"
                            : "Copy the schema to ibus's Rime directory:\n" +
                                  copy("~/.config/ibus/rime")) +
         "  2. Put into ~/.config/ibus/rime/default.custom.yaml the same patch.\n"
         "  3. Add \"Chinese - Rime\" to the input methods (ibus-setup), then: ibus restart\n"
         "  4. Switch to it (Super+Space); F4 picks Sorvan when Rime lists more schemas.\n";
}

ParseResult ParseOptions(int argc, const char* const* argv) {
  ParseResult r;
  const char* headless_name = nullptr;
  const char* window_name = nullptr;
  opterr = 0;  // our messages, not getopt's
  optind = 0;  // start afresh on every call
  for (;;) {
    const int word = optind == 0 ? 1 : optind;  // the argument getopt reads next
    int index = -1;
    const int id = getopt_long(argc, const_cast<char* const*>(argv), "+h", kLongOptions, &index);
    if (id == -1) {
      // A word that is no option, or "--": nothing but options is taken.
      if (word < argc) r.error = "unknown option '" + std::string(argv[word]) + "'";
      break;
    }
    if (id == '?' || !SpelledInFull(argv[word], id, index)) {
      r.error = "unknown option '" + std::string(argv[word]) + "'";
      break;
    }
    r.error = TakeOption(id, optarg, &r.options, &headless_name, &window_name);
    if (!r.error.empty()) break;
  }
  const Options& o = r.options;
  if (r.error.empty() && headless_name && !o.headless && !o.help && !o.version && !o.ime_help)
    r.error = std::string(headless_name) + " works only with --headless";
  if (r.error.empty() && window_name && o.headless)
    r.error = std::string(window_name) + " works only in the window, not with --headless";
  return r;
}

}  // namespace frontend
