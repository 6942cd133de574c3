// Files as the build-time tools read and write them: whole, as bytes.
#pragma once

#include <string>

namespace tools {

// The whole file at `path`; false when it cannot be opened.
bool ReadFile(const std::string& path, std::string* out);

// Writes `bytes` to `path` through a temporary file beside it, so a failed
// run never leaves half a file. False and, when `error` is given, what went
// wrong ("cannot create PATH.tmp: REASON", "cannot write PATH.tmp",
// "cannot rename PATH.tmp to PATH: REASON").
bool WriteFileReplacing(const std::string& path, const std::string& bytes,
                        std::string* error = nullptr);

}  // namespace tools
