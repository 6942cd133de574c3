// Opening files in a folder other users write to as well (a class's shared
// folder): a name opened for writing is never followed through a symbolic
// link, only a regular file is taken (nothing waits on a FIFO or reads a
// device), a new file gets 0666 less the umask, and a temporary file gets a
// name no one else can have taken before.
#pragma once

#include <string>

namespace sv {

// Whether the last part of a name may be a symbolic link. Files only read
// (the installed data files) may be; whatever is written never is.
enum class Links { Follow, Refuse };

// open(2) of `name` with `flags` (an access mode, O_APPEND, O_CREAT,
// O_TRUNC), close-on-exec. O_TRUNC cuts the file only once it is known to be
// a regular file. -1 on failure, errno ELOOP for a refused link and EINVAL
// for anything but a regular file.
int OpenRegular(const char* name, int flags, Links links);

// A new, empty file beside `path` (same folder, a hidden name made of
// `path`'s and six random characters), made with O_EXCL and never through a
// link: its descriptor, and its name in *temp_path. -1 on failure.
int CreateTempBeside(const std::string& path, std::string* temp_path);

// Renames the file `from` over `to`, then waits until the folder holds the
// new name. false with errno when the rename fails.
bool RenameDurably(const std::string& from, const std::string& to);

// What went wrong with an open, for a message: a refused link and a file that
// is not a regular one in words, else the system's own text.
std::string OpenFailureText(int err);

}  // namespace sv
