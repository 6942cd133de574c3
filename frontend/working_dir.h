// The working directory the system runs in: a new one gets the installed
// tutorial and articles, put in place whole or not at all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace frontend {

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
// where they are missing; a learner's own copy is never replaced. A copy
// that fails (a full disk) is reported on standard error and leaves nothing
// behind, so the next start tries again.
void FillWorkingDirectory(const std::filesystem::path& dir, const std::filesystem::path& data_dir);

// Copies `from` to `to` under the name TempNameFor(to), waits until the disk
// holds it, then renames it into place; false, with why in *error, and no
// trace of the copy when a step fails.
bool CopyDurably(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::string* error);

// Where CopyDurably writes before the rename: beside `to`, hidden.
std::filesystem::path TempNameFor(const std::filesystem::path& to);

}  // namespace frontend
