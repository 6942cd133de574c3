// The host program: reads the machine's options, builds the machine, picks
// the front end (window or headless) and runs the system on it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frontend/headless/headless_host.h"
#include "frontend/headless/key_script.h"
#include "frontend/messages.h"
#include "frontend/options.h"
#include "frontend/stop_signals.h"
#include "frontend/working_dir.h"
#include "machine/machine.h"
#include "report/report.h"
#include "shell/host.h"

#if SORVAN_WITH_SDL
#include "frontend/sdl/sdl_host.h"
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kBadCommandLine = 2;
constexpr int kKeysExhausted = 3;

int Usage(const std::string& why) {
  std::fprintf(stderr, "sorvan: %s\nTry 'sorvan --help' for the options.\n", why.c_str());
  return kBadCommandLine;
}

fs::path ExecutableDirectory(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  return exe.parent_path();
}

// The installed data files: beside the program in a build tree, in
// ../share/sorvan once installed.
fs::path DataDirectory(const fs::path& exe_dir) {
  std::error_code ec;
  fs::path beside = exe_dir / "share" / "sorvan";
  if (fs::is_directory(beside, ec)) return beside;
  return (exe_dir / ".." / "share" / "sorvan").lexically_normal();
}

// The directory the system works in (user.tst, lfb.tmp): --data-dir, else a
// lasting per-user one (frontend::LearnerDataDirectory), so the records
// survive rebuilds and upgrades. Without any home, the current directory,
// and the learner is told where the records go.
fs::path WorkingDirectory(const std::optional<std::string>& data_dir) {
  if (data_dir) return fs::path(*data_dir);
  if (std::optional<fs::path> dir = frontend::LearnerDataDirectory()) return *dir;
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  std::fprintf(stderr,
               "sorvan: no home directory (HOME is not set, XDG_DATA_HOME names no absolute "
               "path, and user %u has none in the password database); keeping the records in %s\n",
               static_cast<unsigned>(::getuid()), here.empty() ? "." : here.c_str());
  return ".";
}

bool EnterDirectory(const fs::path& dir, std::string* error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Asked with an error code: a name too long for the system is a message,
  // not an exception that ends the program.
  std::error_code is_dir_ec;
  if (ec && !fs::is_directory(dir, is_dir_ec)) {
    *error = "cannot make the data directory " + dir.string() + ": " + ec.message();
    return false;
  }
  if (::chdir(dir.c_str()) != 0) {
    *error = "cannot enter the data directory " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

int RunSystemReporting(emu::Machine& machine, const sv::SystemOptions& options,
                       const std::function<void(const sv::RunResult&)>& after) {
  try {
    sv::RunResult r = sv::RunSystemOn(machine, options);
    if (after) after(r);
    return r.status;
  } catch (const sv::KeysExhausted&) {
    return kKeysExhausted;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sorvan: internal error: %s\n", e.what());
    return 1;
  }
}

// `sorvan report ...`: the page of a learner's progress, written from the
// data directory the tutor would work in.
int RunReport(int argc, char** argv, const char* argv0) {
  const report::ReportParse parsed = report::ParseReportOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "sorvan report: %s\nTry 'sorvan report --help' for the options.\n",
                 parsed.error.c_str());
    return kBadCommandLine;
  }
  const report::ReportOptions& o = parsed.options;
  const fs::path exe_dir = ExecutableDirectory(argv0);
  frontend::InitMessages(exe_dir.string());
  if (o.help) {
    std::fputs(frontend::LocalizedHelp(report::ReportHelpText()).c_str(), stdout);
    return 0;
  }
  const fs::path data_dir = DataDirectory(exe_dir);
  std::error_code ec;
  const fs::path work = fs::absolute(WorkingDirectory(o.data_dir), ec).lexically_normal();
  report::ReportPlaces places;
  places.install_data_dir = data_dir.string();
  places.working_dir = work.string();
  places.out_path = !o.out ? (work / (o.class_page ? "class.html" : "report.html")).string()
                    : *o.out == report::kStandardOutput ? *o.out
                                                        : fs::absolute(*o.out, ec).lexically_normal().string();
  std::string error;
  if (!EnterDirectory(work, &error)) {
    std::fprintf(stderr, "sorvan report: %s\n", error.c_str());
    return 1;
  }
  return report::WriteReport(o, places);
}

// The key script of --keys: standard input, or a file that streams as
// standard input does. A file that can be read twice is checked whole first,
// so a broken script still ends the program before the run; a pipe is read
// once, like standard input. Empty, or why the script cannot be used.
std::string OpenKeyScript(const std::optional<std::string>& keys, frontend::KeyScript* script) {
  if (!keys) return "";
  if (*keys == "-") {
    script->Stream(STDIN_FILENO);
    return "";
  }
  const int fd = ::open(keys->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot read the key script " + *keys + ": " + std::strerror(errno);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return "cannot read the key script " + *keys + ": " + std::strerror(EISDIR);
  }
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::string error;
    if (!frontend::KeyScript::Check(fd, &error)) return "key script " + *keys + ", " + error;
    if (::lseek(fd, 0, SEEK_SET) != 0)
      return "cannot read the key script " + *keys + ": " + std::strerror(errno);
  }
  script->Stream(fd);
  return "";
}

using ToneLog = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The headless runner's key script, shots directory and tone log, named
// relative to where the program was started. Empty, or what is wrong.
std::string PrepareHeadless(const frontend::Options& o, frontend::KeyScript* script,
                            frontend::HeadlessConfig* config, ToneLog* tone_log) {
  if (std::string error = OpenKeyScript(o.keys, script); !error.empty()) return error;
  config->key_ms = o.key_ms;
  std::error_code ec;
  fs::path shots = fs::absolute(o.shots_dir.value_or("."), ec);
  if (o.shots_dir) {
    fs::create_directories(shots, ec);
    std::error_code is_dir_ec;
    if (!fs::is_directory(shots, is_dir_ec))
      return "cannot make the shots directory " + *o.shots_dir + ": " + (ec ? ec : is_dir_ec).message();
  }
  config->shots_dir = shots.string();
  if (o.tone_log) {
    tone_log->reset(std::fopen(o.tone_log->c_str(), "w"));
    if (!*tone_log) return "cannot write the tone log " + *o.tone_log + ": " + std::strerror(errno);
    config->tone_log = tone_log->get();
  }
  return "";
}

int RunInWindow(emu::Machine& machine, const sv::SystemOptions& run, const frontend::Options& o) {
#if SORVAN_WITH_SDL
  std::string error;
  frontend::WindowOptions window_options;
  window_options.accelerated = o.accelerated;
  std::unique_ptr<frontend::SdlHost> window = frontend::SdlHost::Open(machine, &error, window_options);
  if (!window) {
    std::fprintf(stderr,
                 "sorvan: cannot open the window: %s\n"
                 "To run without a window, use --headless.\n",
                 error.c_str());
    return 1;
  }
  machine.set_host(window.get());
  int status = RunSystemReporting(machine, run, [&](const sv::RunResult& r) {
    // A fatal message stays readable until the learner has seen it.
    if (r.ended_by_exit && window->MessageSinceLastKey()) window->ShowUntilKey();
  });
  machine.set_host(nullptr);
  return status;
#else
  (void)machine;
  (void)run;
  (void)o;
  std::fprintf(stderr, "sorvan: built without the window; use --headless\n");
  return 1;
#endif
}

// The run's status, unless a signal asked the program to end: then, the
// record saved, it ends by that signal.
int EndedBy(int status) {
  if (const int signal = frontend::StopSignalPending()) frontend::EndBySignal(signal);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "report") == 0) return RunReport(argc - 1, argv + 1, argv[0]);
  frontend::ParseResult parsed = frontend::ParseOptions(argc, argv);
  if (!parsed.error.empty()) return Usage(parsed.error);
  const frontend::Options& o = parsed.options;
  if (o.help) {
    frontend::InitMessages(ExecutableDirectory(argv[0]).string());
    std::fputs(frontend::LocalizedHelp(frontend::HelpText()).c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("sorvan %s\n", SORVAN_VERSION);
    return 0;
  }
  if (o.ime_help) {
    // The Rime schema is installed beside the data files, in share/rime-data.
    const fs::path rime = DataDirectory(ExecutableDirectory(argv[0])).parent_path() / "rime-data";
    std::fputs(frontend::ImeHelpText(rime.lexically_normal().string()).c_str(), stdout);
    return 0;
  }

  const fs::path data_dir = DataDirectory(ExecutableDirectory(argv[0]));

  // Everything named on the command line is taken relative to where the
  // program was started, before it moves to its data directory.
  frontend::KeyScript script;
  frontend::HeadlessConfig config;
  ToneLog tone_log(nullptr, &std::fclose);
  if (o.headless) {
    if (std::string error = PrepareHeadless(o, &script, &config, &tone_log); !error.empty())
      return Usage(error);
  }

  sv::SystemOptions run;
  {
    std::string error;
    if (!EnterDirectory(WorkingDirectory(o.data_dir), &error)) return Usage(error);
    run.start_notices = frontend::FillWorkingDirectory(".", data_dir);
  }

  frontend::InstallStopSignals();
  emu::Machine machine(o.adapter);
  run.free_memory = o.free_memory;
  run.weak_practice = o.weak;
  run.data_directory = data_dir.string();
  if (!o.headless) return EndedBy(RunInWindow(machine, run, o));

  frontend::HeadlessHost host(machine, script, config);
  machine.set_host(&host);
  int status = EndedBy(RunSystemReporting(machine, run, nullptr));
  machine.set_host(nullptr);
  // A script that broke off at a fault ends as a bad script file does.
  return script.failed() ? kBadCommandLine : status;
}
