/*
 * Finds the learner's data folder and keeps help.hlp and testtext.txt in the working directory
 * current. FillWorkingDirectory reads the record, runs Install for both files and writes the
 * record back only when it changed. Install decides by comparing three hashes: the installed
 * file's, the working copy's and the recorded one. Copies and the record both go through a
 * temporary file beside the target, which is flushed, closed and then renamed.
 */
#include "frontend/working_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "shell/host.h"  // the safe opens of a shared folder

namespace fs = std::filesystem;

namespace frontend {

namespace {

// Closes a descriptor when the copy ends, however it ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copied Descriptor would close the same number twice, perhaps after it had been given to
  // another file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes it now; false when the close reports a failed write.
  bool Close() {
    // Cleared before the close, so the destructor does not close the number again even when this
    // close fails.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// write may take only part of the buffer, so the rest is sent until nothing is left. A return of 0
// counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const char* buf, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, buf, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    buf += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Reads errno, so it must run before unlink or any other cleanup that could change it.
bool Fail(const std::string& what, const fs::path& path, std::string* error) {
  *error = what + " " + path.string() + ": " + sv::OpenFailureText(errno);
  return false;
}

// The copy itself, into the open `out`; the caller removes its file when
// it fails.
bool CopyInto(const fs::path& from, Descriptor& out, const fs::path& temp, std::string* error) {
  Descriptor in(sv::OpenRegular(from.c_str(), O_RDONLY, sv::Links::Follow));
  if (in.get() < 0) return Fail("cannot read", from, error);
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail("cannot read", from, error);
    if (n == 0) break;
    if (!WriteAll(out.get(), buf, static_cast<size_t>(n))) return Fail("cannot write", temp, error);
  }
  // Some write errors show only at fsync or close, so both must succeed before the caller may
  // rename the file.
  if (::fsync(out.get()) != 0 || !out.Close()) return Fail("cannot write", temp, error);
  return true;
}

// FNV-1a of a regular file's bytes; nothing when it cannot be read.
std::optional<uint64_t> HashOf(const fs::path& path) {
  Descriptor in(sv::OpenRegular(path.c_str(), O_RDONLY, sv::Links::Follow));
  if (in.get() < 0) return std::nullopt;
  uint64_t h = 14695981039346656037ull;
  unsigned char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return h;
    // The product wraps modulo 2^64. The buffer is unsigned so that a byte such as 0xE5 enters as
    // 229 and is not sign-extended.
    for (ssize_t k = 0; k < n; ++k) h = (h ^ buf[k]) * 1099511628211ull;
  }
}

using Record = std::map<std::string, uint64_t>;

// A record that cannot be opened comes back empty, lines that do not parse are skipped, and a
// repeated name keeps its last hash. A name ends at white space, and %63s leaves room for the
// terminator in its 64 bytes.
Record ReadRecord(const fs::path& path) {
  Record record;
  Descriptor in(sv::OpenRegular(path.c_str(), O_RDONLY, sv::Links::Refuse));
  if (in.get() < 0) return record;
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(in.get(), buf, sizeof buf)) > 0 && text.size() < 65536) text.append(buf, n);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    char name[64];
    uint64_t hash = 0;
    const std::string line = text.substr(start, end - start);
    if (std::sscanf(line.c_str(), "%63s %" SCNx64, name, &hash) == 2) record[name] = hash;
    start = end + 1;
  }
  return record;
}

// The record written whole through a file beside it, as a copy is.
bool WriteRecord(const fs::path& path, const Record& record, std::string* error) {
  std::string text;
  for (const auto& [name, hash] : record) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %016" PRIx64 "\n", name.c_str(), hash);
    text += line;
  }
  std::string temp;
  Descriptor out(sv::CreateTempBeside(path.string(), &temp));
  if (out.get() < 0) return Fail("cannot write", path, error);
  const bool ok = WriteAll(out.get(), text.data(), text.size()) && ::fsync(out.get()) == 0 &&
                  out.Close() && sv::RenameDurably(temp, path.string());
  if (!ok) {
    Fail("cannot write", path, error);
    ::unlink(temp.c_str());
  }
  return ok;
}

// Says what was done with a copy found in the working directory.
void Say(const fs::path& to, const char* what, const std::string& beside) {
  std::fprintf(stderr, "sorvan: %s %s; %s\n", to.string().c_str(), what, beside.c_str());
}

bool CopyOrSay(const fs::path& from, const fs::path& to) {
  std::string error;
  if (CopyDurably(from, to, &error)) return true;
  std::fprintf(stderr, "sorvan: %s\n", error.c_str());
  return false;
}

// Puts the installed `name` in place, or beside a learner's own copy; true
// when the record changed. In a folder an earlier version ran in without
// keeping a record, a copy is that version's: it is replaced, and kept
// beside as NAME.old.
bool Install(const fs::path& dir, const fs::path& data_dir, const std::string& name,
             bool earlier_version, Record* record, std::vector<std::string>* notices) {
  const fs::path from = data_dir / name;
  const fs::path to = dir / name;
  std::error_code ec;
  const std::optional<uint64_t> installed = HashOf(from);
  if (!installed || fs::is_symlink(to, ec)) return false;
  const bool there = fs::exists(fs::symlink_status(to, ec));
  const std::optional<uint64_t> current = there ? HashOf(to) : std::nullopt;
  if (there && !current) return false;  // not a file of ours to judge
  // Say the record holds A and B is installed: a copy hashing to A is unchanged and is overwritten
  // with B, while one hashing to C was changed here and gets B beside it.
  const auto put = record->find(name);
  if (there && *current == *installed) {
    // The copy already matches, so at most the record lags, as after a start that copied the file
    // but failed to write the record.
    if (put != record->end() && put->second == *installed) return false;
  } else if (!there || (put != record->end() && put->second == *current)) {
    if (!CopyOrSay(from, to)) return false;
  } else if (earlier_version) {
    const std::string old = name + ".old";
    // The earlier copy is saved first; if that fails, the file in place is not touched.
    if (!CopyOrSay(to, dir / old) || !CopyOrSay(from, to)) return false;
    Say(to, "came from an earlier version and is replaced by this one's", "the earlier one is kept as " + old);
    notices->push_back("Warning: " + name + " is updated, the earlier one is kept as " + old + "!");
  } else {
    const std::string beside = name + ".new";
    const auto told = record->find(beside);
    // The hash under NAME.new tells which version was last offered, so the next start does not
    // offer it again, even if the learner deleted that file.
    if (told != record->end() && told->second == *installed) return false;
    if (!CopyOrSay(from, dir / beside)) return false;
    Say(to, "was changed here and is kept", "this version's is beside it as " + beside);
    notices->push_back("Warning: " + name + " was changed here, the new one is " + beside + "!");
    (*record)[beside] = *installed;
    // Leaves the entry for NAME alone: it must not take the new hash, since that version was not
    // put in place.
    return true;
  }
  (*record)[name] = *installed;
  return true;
}

}  // namespace

bool CopyDurably(const fs::path& from, const fs::path& to, std::string* error) {
  std::string temp;
  Descriptor out(sv::CreateTempBeside(to.string(), &temp));
  if (out.get() < 0) return Fail("cannot write beside", to, error);
  if (!CopyInto(from, out, temp, error)) {
    ::unlink(temp.c_str());
    return false;
  }
  // CopyInto has flushed and closed the temporary file by now, so the target's name never stands
  // for a half-written copy.
  if (!sv::RenameDurably(temp, to.string())) {
    Fail("cannot put in place", to, error);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> FillWorkingDirectory(const fs::path& dir, const fs::path& data_dir) {
  const fs::path record_path = dir / kInstalledRecord;
  std::error_code ec;
  // Every run that reached the log-in left a registry; no version before
  // this one left a record.
  const bool earlier_version = !fs::exists(fs::symlink_status(record_path, ec)) &&
                               fs::exists(fs::symlink_status(dir / "user.tst", ec));
  Record record = ReadRecord(record_path);
  bool changed = false;
  std::vector<std::string> notices;
  // Install stands left of the ||, so the second file is handled even when the first one changed
  // the record.
  for (const char* name : {"help.hlp", "testtext.txt"})
    changed = Install(dir, data_dir, name, earlier_version, &record, &notices) || changed;
  std::string error;
  // A failed record write does not undo the copies; the next start finds them equal to the
  // installed files and enters their hashes then.
  if (changed && !WriteRecord(record_path, record, &error))
    std::fprintf(stderr, "sorvan: %s\n", error.c_str());
  return notices;
}

std::optional<fs::path> LearnerDataDirectory(const char* xdg_data_home, const char* home,
                                             const char* passwd_home) {
  auto set = [](const char* s) { return s != nullptr && *s != '\0'; };
  // A relative path is passed over: "data" with home "/home/a" gives /home/a/.local/share/sorvan.
  if (set(xdg_data_home) && fs::path(xdg_data_home).is_absolute()) return fs::path(xdg_data_home) / "sorvan";
  for (const char* h : {home, passwd_home})
    if (set(h)) return fs::path(h) / ".local" / "share" / "sorvan";
  return std::nullopt;
}

std::optional<fs::path> LearnerDataDirectory() {
  const char* passwd_home = nullptr;
  struct passwd entry;
  struct passwd* found = nullptr;
  // pw_dir points into this buffer, so it must live until the call below returns. A failed lookup
  // or a missing entry leaves passwd_home null, which counts as unset.
  std::vector<char> buf(16384);
  if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr)
    passwd_home = found->pw_dir;
  return LearnerDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), passwd_home);
}

}  // namespace frontend
