// The working directory the system runs in: a new one gets the installed
// tutorial and articles, put in place whole or not at all, and an upgrade
// replaces them while they are still the copies put there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

// Where the working directory keeps what was installed into it: a line
// "NAME HASH" for each file the program put there (HASH: FNV-1a, 64 bits,
// in hex), as a package manager keeps its configuration files' sums.
inline constexpr char kInstalledRecord[] = ".sorvan-installed";

// The lasting per-user folder the tutor keeps its records in: sorvan under
// `xdg_data_home` when that is absolute, else under `home`/.local/share,
// else under the home the password database gives (`passwd_home`: HOME is
// unset under some service managers and sudo -i); nullopt without any.
// Null or empty strings count as unset.
std::optional<std::filesystem::path> LearnerDataDirectory(const char* xdg_data_home, const char* home,
                                                          const char* passwd_home);
// The same from this process's environment and its user's password entry.
std::optional<std::filesystem::path> LearnerDataDirectory();

// Copies the installed help.hlp and testtext.txt from `data_dir` into `dir`
// where they are missing, and over a copy that is still the one put there
// when the installed one has changed. A copy the learner changed is kept:
// the newer one goes beside it as NAME.new, once, with a word on standard
// error. In a folder an earlier version ran in (user.tst, but no record), a
// copy is that version's: it is replaced, kept beside as NAME.old, with a
// word too. A symbolic link is the learner's and is left
// alone. A copy that fails (a full disk) is reported on standard error
// and leaves nothing behind, so the next start tries again. Returns the
// same words for the learner, a line each, for the system to show once on
// its screen (sv::SystemOptions::start_notices); none on a normal start.
std::vector<std::string> FillWorkingDirectory(const std::filesystem::path& dir,
                                              const std::filesystem::path& data_dir);

// Copies `from` to `to` through a file of a unique name beside it, made with
// O_EXCL and 0666 less the umask, waits until the disk holds it, then
// renames it into place; false, with why in *error, and no trace of the copy
// when a step fails.
bool CopyDurably(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::string* error);

}  // namespace frontend
