#include "report/report.h"

#include <libintl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <vector>

#include "base/terminal_text.h"
#include "platform/platform.h"
#include "platform/safe_file.h"
#include "progress/history.h"
#include "progress/text.h"
#include "report/code_data.h"
#include "report/class_page.h"
#include "report/encoding.h"
#include "report/figures.h"
#include "report/page.h"
#include "users/registry.h"
#include "users/user.h"

extern char** environ;

namespace report {
namespace {

using sv::HistoryEntry;

// The names an unknown learner's message lists at most.
constexpr size_t kKnownListed = 1000;

std::string RegistryName(const sv::User_unit& u) {
  return sv::TrimmedName(u.name);
}

// The ranked records as the page's rows; the learner's row is the one of
// the name's bytes (of no bytes but padding for a `blank` name).
std::vector<RankRow> RankRows(const sv::RankedRegistry& ranked, const std::string& name_hex, bool blank) {
  std::vector<RankRow> rows;
  const std::optional<std::string> name_bytes = sv::BytesOfHex(name_hex);
  for (long k = 0; k < ranked.count(); ++k) {
    const sv::User_unit& u = *ranked.order()[k];
    RankRow row;
    row.rank = k + 1;
    row.name = sv::GbToUtf8(RegistryName(u));
    const int values[5] = {u.zylx, u.dzlx, u.czlx, u.zhcs, u.zycs};
    std::copy(values, values + 5, row.values);
    row.is_learner = blank ? RegistryName(u).empty()
                           : !name_hex.empty() && name_bytes && RegistryName(u) == *name_bytes;
    rows.push_back(row);
  }
  return rows;
}

// A learner asked for who has no runs: true, with the names known listed on
// standard error, when the registry does not hold them either and anyone is
// known at all.
bool NamedNowhere(const std::string& shown_name, std::set<std::string> known,
                  const std::vector<RankRow>& ranking) {
  bool registered = false;
  for (const RankRow& r : ranking) registered = registered || r.is_learner;
  for (const RankRow& r : ranking) known.insert(r.name);
  if (registered || known.empty()) return false;
  std::string list;
  for (const std::string& k : known) list += (list.empty() ? "" : ", ") + sv::TerminalText(k);
  std::fprintf(stderr, "sorvan report: no learner '%s' in the history or the registry; known: %s\n",
               sv::TerminalText(shown_name).c_str(), list.c_str());
  return true;
}

// The learner of the history's last whole line (blank when the line names
// none: such a learner has a page too), read from
// the end backwards; false when no line is whole.
bool LastLearner(const char* path, std::string* name, std::string* hex) {
  // Through the tutor's own opens: a link or a FIFO by that name is no history.
  sv::FILE* in = sv::fopen(path, "rb");
  if (!in) return false;
  long pos = sv::filelength(in);
  std::string tail;  // the start of the line after the chunk read
  std::vector<char> chunk(1 << 16);
  std::optional<sv::HistoryEntry> e;
  while (pos > 0 && !e) {
    const long n = std::min<long>(pos, static_cast<long>(chunk.size()));
    pos -= n;
    if (sv::fseek(in, pos, SEEK_SET) != 0 || sv::fread(chunk.data(), 1, n, in) != static_cast<size_t>(n)) break;
    std::string text(chunk.data(), static_cast<size_t>(n));
    text += tail;
    size_t end = text.size();
    // Every line of the chunk whose start is in it, last first.
    for (size_t nl = text.rfind('\n', end == 0 ? 0 : end - 1); nl != std::string::npos && !e;
         nl = nl == 0 ? std::string::npos : text.rfind('\n', nl - 1)) {
      e = sv::ParseHistoryLine(text.substr(nl + 1, end - nl - 1));
      end = nl;
    }
    tail = text.substr(0, end);
    if (pos == 0 && !e) e = sv::ParseHistoryLine(tail);
  }
  sv::fclose(in);
  if (!e) return false;
  *name = e->learner;
  *hex = e->learner_hex;
  return true;
}

std::string LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The page on standard output, for `--out=-`.
bool WriteToStandardOutput(const std::string& text, std::string* error) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    *error = std::string("cannot write to standard output: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// Writes through a file of a unique name beside the page, renamed over it
// once whole, so a failed write leaves the last page whole. What stands
// there must be a regular file (or nothing): a device, a FIFO or a folder
// is refused, never replaced.
bool WriteWhole(const std::string& path, const std::string& text, std::string* error) {
  if (path == kStandardOutput) return WriteToStandardOutput(text, error);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    *error = "will not replace " + path + ": " + sv::OpenFailureText(EINVAL);
    return false;
  }
  std::string tmp;
  const int fd = sv::CreateTempBeside(path, &tmp);
  if (fd < 0) {
    *error = "cannot create a file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool written = done == text.size() && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written) {
    *error = "cannot write " + tmp + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (!sv::RenameDurably(tmp, path)) {
    *error = "cannot rename " + tmp + " to " + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

int OpenInBrowser(const std::string& path) {
  const char* argv[] = {"xdg-open", path.c_str(), nullptr};
  pid_t pid = 0;
  // posix_spawnp searches PATH and returns the error number itself instead of setting errno, hence
  // strerror(err) below.
  const int err = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (err != 0) {
    std::fprintf(stderr, "sorvan report: cannot run xdg-open to show the page: %s\n", std::strerror(err));
    return 1;
  }
  int status = 0;
  // A signal may interrupt the wait; it is then taken up again, so the child is still reaped.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by a signal counts as failure just as a nonzero exit status does.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "sorvan report: xdg-open could not show %s\n", path.c_str());
    return 1;
  }
  return 0;
}

// The code table and the two tables beside it, as the pages show codes.
// With the page on standard output, the words go to standard error.
std::FILE* NoticeStream(const ReportPlaces& places) {
  return places.out_path == kStandardOutput ? stderr : stdout;
}

void LoadCodes(const ReportPlaces& places, CodeData* codes) {
  sv::SetDataDirectory(places.install_data_dir);  // searchpath's last place
  const char* table = sv::searchpath("ssorvan.dat");
  codes->Load(table ? table : "", places.install_data_dir);
  for (const std::string& w : codes->warnings()) std::fprintf(stderr, "sorvan report: %s\n", w.c_str());
}

int WriteClassReport(const ReportOptions& options, const ReportPlaces& places) {
  ClassFigures figures;
  sv::RankedRegistry ranked;
  ranked.Read(sv::WorkHeap::Host);
  for (long k = 0; k < ranked.count(); ++k) {
    const std::string name = RegistryName(*ranked.order()[k]);
    figures.AddRegistered(name, sv::GbToUtf8(name));
  }
  long skipped = 0;
  const bool history_found =
      sv::ReadHistoryLines(sv::kHistoryFile, [&](const HistoryEntry& l) { figures.Add(l); }, &skipped);
  CodeData codes;
  LoadCodes(places, &codes);
  ClassPageInput page;
  page.figures = &figures;
  page.codes = &codes;
  page.history_path = places.working_dir + "/" + sv::kHistoryFile;
  page.skipped_lines = skipped;
  page.generated = LocalNow();
  std::string error;
  if (!WriteWhole(places.out_path, BuildClassPage(page), &error)) {
    std::fprintf(stderr, "sorvan report: %s\n", error.c_str());
    return 1;
  }
  std::FILE* say = NoticeStream(places);
  if (say == stdout) std::fprintf(say, gettext("Wrote the report to %s\n"), places.out_path.c_str());
  if (!history_found)
    std::fprintf(say, gettext("There is no history yet (%s): the page says so.\n"), page.history_path.c_str());
  std::fflush(say);
  return options.open ? OpenInBrowser(places.out_path) : 0;
}

}  // namespace

ReportParse ParseReportOptions(int argc, const char* const* argv) {
  ReportParse r;
  struct TextOption {
    const char* prefix;
    std::optional<std::string> ReportOptions::*target;
    const char* missing;
  };
  static const TextOption kText[] = {
      {"--data-dir=", &ReportOptions::data_dir, "--data-dir needs a directory"},
      {"--learner=", &ReportOptions::learner, "--learner needs a name"},
      {"--out=", &ReportOptions::out, "--out needs a file name"},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      r.options.help = true;
      continue;
    }
    if (arg == "--open") {
      r.options.open = true;
      continue;
    }
    if (arg == "--class") {
      r.options.class_page = true;
      continue;
    }
    bool taken = false;
    for (const TextOption& t : kText) {
      const size_t len = std::strlen(t.prefix);
      if (arg.compare(0, len, t.prefix) != 0 && arg != std::string(t.prefix, len - 1)) continue;
      const std::string value = arg.size() > len ? arg.substr(len) : std::string();
      if (value.empty()) {
        r.error = t.missing;
        return r;
      }
      r.options.*t.target = value;
      taken = true;
    }
    if (!taken) {
      r.error = "unknown option '" + arg + "'";
      return r;
    }
  }
  if (r.options.open && r.options.out == kStandardOutput) r.error = "--open needs a file, not --out=-";
  return r;
}

std::string ReportHelpText() {
  return
      "Usage: sorvan report [--data-dir=DIR] [--learner=NAME | --class] [--out=FILE] [--open]\n"
      "Write a learner's progress as one HTML page and say where it is.\n"
      "\n"
      "  --data-dir=DIR   the tutor's data directory (default: the tutor's own,\n"
      "                   $XDG_DATA_HOME/sorvan or ~/.local/share/sorvan)\n"
      "  --learner=NAME   the learner as registered (default: whoever ran last)\n"
      "  --class          one page for the teacher: every learner of the folder\n"
      "                   (default --out: class.html in the data directory)\n"
      "  --out=FILE       where to write the page (default: report.html in the\n"
      "                   data directory); - for standard output\n"
      "  --open           show the page with xdg-open once it is written\n"
      "  --help           show this help and exit\n"
      "\n"
      "The page needs nothing beside it: open it in any browser, or print it.\n";
}

int WriteReport(const ReportOptions& options, const ReportPlaces& places) {
  if (options.class_page) return WriteClassReport(options, places);
  // The ranking as the tutor shows it, from the host's heap: the report
  // has no PC whose memory could run out.
  sv::RankedRegistry ranked;
  const bool registry_found = ranked.Read(sv::WorkHeap::Host) != sv::RegistryRead::Missing;

  // Whose page: the learner named, matched by the name's GB2312 bytes as
  // the history keeps them, or else the one of the latest line.
  // A name of blanks alone (registered before such names were refused) is
  // a learner too: the history keeps it trimmed to nothing.
  std::string shown_name, name_hex;
  bool blank = false;
  if (options.learner) {
    shown_name = TrimRight(*options.learner);
    blank = shown_name.empty();
    if (std::optional<std::string> gb = sv::Utf8ToGb(shown_name)) name_hex = sv::HexOf(*gb);
  } else {
    blank = LastLearner(sv::kHistoryFile, &shown_name, &name_hex) && shown_name.empty() && name_hex.empty();
  }
  auto is_learner = [&](const HistoryEntry& l) {
    if (blank) return l.learner.empty() && l.learner_hex.empty();
    return name_hex.empty() ? !shown_name.empty() && l.learner == shown_name : l.learner_hex == name_hex;
  };
  // One pass over the history, line by line.
  LearnerFigures figures;
  std::set<std::string> known;
  long skipped = 0;
  const bool history_found = sv::ReadHistoryLines(sv::kHistoryFile, [&](const HistoryEntry& l) {
    if (is_learner(l)) figures.Add(l);
    // Only a learner asked for by name may need the names there are.
    if (options.learner && known.size() < kKnownListed && !l.learner.empty()) known.insert(l.learner);
  }, &skipped);
  PageInput page;
  page.figures = &figures;
  page.ranking = RankRows(ranked, name_hex, blank);
  if (options.learner && !figures.any_line() &&
      NamedNowhere(shown_name, std::move(known), page.ranking))
    return 1;

  CodeData codes;
  LoadCodes(places, &codes);

  page.learner = shown_name;
  page.history_path = places.working_dir + "/" + sv::kHistoryFile;
  page.skipped_lines = skipped;
  page.registry_found = registry_found;
  page.codes = &codes;
  page.generated = LocalNow();

  std::string error;
  if (!WriteWhole(places.out_path, BuildPage(page), &error)) {
    std::fprintf(stderr, "sorvan report: %s\n", error.c_str());
    return 1;
  }
  // What the learner reads is in the learner's language (the catalog is
  // bound by the caller); what goes wrong stays in English, for reports.
  std::FILE* say = NoticeStream(places);
  if (say == stdout) std::fprintf(say, gettext("Wrote the report to %s\n"), places.out_path.c_str());
  const bool any_run = figures.any_run();
  if (!history_found)
    std::fprintf(say, gettext("There is no history yet (%s): the page says so.\n"), page.history_path.c_str());
  else if (!any_run)
    std::fprintf(say, gettext("%s has no runs in the history yet: the page says so.\n"),
                 shown_name.empty() ? "?" : sv::TerminalText(shown_name).c_str());
  std::fflush(say);
  return options.open ? OpenInBrowser(places.out_path) : 0;
}

}  // namespace report
