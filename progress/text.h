// The tutor's GB2312 bytes as the history writes them: UTF-8 for reading
// (the system's one conversion, base/gb2312_text.h), hex for the bytes
// themselves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/gb2312_text.h"

namespace sv {

// Lower-case hex of the bytes, and back (nothing for odd or non-hex text).
std::string HexOf(std::string_view bytes);
std::optional<std::string> BytesOfHex(std::string_view hex);

// A learner's name as the registry holds it (21 bytes, blank-padded): its
// bytes up to the first NUL, trailing blanks dropped.
std::string TrimmedName(const unsigned char* name);

}  // namespace sv
