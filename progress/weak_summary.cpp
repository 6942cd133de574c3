// The summary of every learner's weak characters kept beside the history,
// so --weak reads only what was appended since it was written. It names the
// history's bytes it holds (their length, the file's inode and a checksum of
// the last of them); a history that is shorter or differs there is read
// again from its start.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "progress/text.h"
#include "progress/weak.h"

namespace sv {
namespace {

constexpr char kMagic[] = "sorvan-weak-summary 1";
constexpr long kCheckBytes = 4096;

struct Summary {
  long offset = 0;  // the history's bytes held, up to a line end
  uint64_t inode = 0;
  uint64_t check = 0;
  std::map<std::string, WeakScorer> learners;  // by the name's bytes
};

// FNV-1a of the `kCheckBytes` (or fewer) bytes before `offset`; false when
// the file is shorter.
bool CheckOf(const char* path, long offset, uint64_t* inode, uint64_t* check) {
  const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  const long from = std::max(0L, offset - kCheckBytes);
  std::string bytes(static_cast<size_t>(offset - from), '\0');
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= offset &&
                  ::pread(fd, bytes.data(), bytes.size(), from) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  if (!ok) return false;
  uint64_t h = 14695981039346656037ull;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  *inode = static_cast<uint64_t>(st.st_ino);
  *check = h;
  return true;
}

// A regular file only, opened without following a link.
std::FILE* OpenSummary(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  std::FILE* f = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "rb") : nullptr;
  if (!f) ::close(fd);
  return f;
}

bool ReadSummary(const char* path, Summary* s) {
  std::FILE* f = OpenSummary(path);
  if (!f) return false;
  char magic[64] = {};
  bool ok = std::fgets(magic, sizeof magic, f) && std::strncmp(magic, kMagic, sizeof kMagic - 1) == 0 &&
            std::fscanf(f, "%ld %" SCNu64 " %" SCNu64, &s->offset, &s->inode, &s->check) == 3 &&
            s->offset >= 0;
  char tag[2], hex[128];
  long runs = 0, n = 0;
  while (ok && std::fscanf(f, "%1s %127s %ld %ld", tag, hex, &runs, &n) == 4) {
    const std::optional<std::string> name = std::strcmp(hex, "-") == 0 ? std::string() : BytesOfHex(hex);
    if (tag[0] != 'L' || !name || runs < 0 || n < 0) ok = false;
    std::unordered_map<std::string, WeakScorer::Held> items;
    for (long k = 0; ok && k < n; ++k) {
      WeakScorer::Held h;
      int root = 0;
      ok = std::fscanf(f, "%127s %lf %ld %ld %ld %d", hex, &h.item.score, &h.last_run, &h.item.errors,
                       &h.item.hints, &root) == 6;
      const std::optional<std::string> key = ok ? BytesOfHex(hex) : std::nullopt;
      ok = ok && key && h.last_run >= 0 && h.last_run < runs;
      if (!ok) break;
      h.item.item = *key;
      h.item.as_root = root != 0;
      items.emplace(*key, std::move(h));
    }
    if (!ok) break;
    WeakScorer scorer(CharacterScoring());
    scorer.Restore(runs, std::move(items));
    s->learners.insert_or_assign(*name, std::move(scorer));
  }
  ok = ok && std::feof(f);
  std::fclose(f);
  return ok;
}

// Through a file of its own name beside it, so a reader never finds half a
// summary; one that cannot be written is only made again next time.
void WriteSummary(const char* path, const Summary& s) {
  std::string tmp = std::string(path) + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return;
  // As any file the tutor makes: what the umask leaves of rw-rw-rw-, so a
  // class sharing the folder shares it too.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return;
  }
  std::fprintf(f, "%s\n%ld %" PRIu64 " %" PRIu64 "\n", kMagic, s.offset, s.inode, s.check);
  for (const auto& [name, scorer] : s.learners) {
    std::fprintf(f, "L %s %ld %zu\n", name.empty() ? "-" : HexOf(name).c_str(), scorer.runs(),
                 scorer.held().size());
    for (const auto& [key, h] : scorer.held())
      std::fprintf(f, "%s %.17g %ld %ld %ld %d\n", HexOf(key).c_str(), h.item.score, h.last_run, h.item.errors,
                   h.item.hints, h.item.as_root ? 1 : 0);
  }
  const bool ok = std::fflush(f) == 0 && !std::ferror(f);
  std::fclose(f);
  if (!ok || std::rename(tmp.c_str(), path) != 0) ::unlink(tmp.c_str());
}

void Take(Summary* s, const HistoryEntry& e) {
  if (e.Cleared()) return;
  auto it = s->learners.find(e.learner_gb);
  if (it == s->learners.end()) it = s->learners.emplace(e.learner_gb, WeakScorer(CharacterScoring())).first;
  it->second.Add(e);
}

}  // namespace

std::vector<std::string> WeakCharacters(const char* path, const std::string& learner, size_t limit,
                                        const char* summary_path) {
  Summary s;
  uint64_t inode = 0, check = 0;
  if (!ReadSummary(summary_path, &s) || !CheckOf(path, s.offset, &inode, &check) || inode != s.inode ||
      check != s.check)
    s = Summary{};
  const long held = s.offset;
  const bool found = ReadHistoryFrom(path, s.offset, [&](const HistoryEntry& e) { Take(&s, e); }, &s.offset);
  if (!found) return {};
  if (s.offset != held && CheckOf(path, s.offset, &s.inode, &s.check)) WriteSummary(summary_path, s);
  // A last line without its line end (a write cut short) counts when it is
  // whole, but the summary stops before it.
  auto it = s.learners.find(learner);
  WeakScorer mine = it != s.learners.end() ? it->second : WeakScorer(CharacterScoring());
  ReadHistoryFrom(path, s.offset, [&](const HistoryEntry& e) {
    if (e.learner_gb == learner && !e.Cleared()) mine.Add(e);
  }, nullptr);
  std::vector<std::string> characters;
  for (const WeakItem& w : mine.Weakest(limit)) characters.push_back(w.item);
  return characters;
}

}  // namespace sv
