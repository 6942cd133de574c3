// The tutor's GB2312 bytes as the history writes them: UTF-8 for reading,
// hex for the bytes themselves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sv {

// GB2312 (EUC-CN) bytes as UTF-8. A pair of bytes 0xA1..0xFE that is no
// character, and any other byte of 0x80 or above, becomes U+FFFD.
std::string GbToUtf8(std::string_view gb);
// UTF-8 text as GB2312; nothing when a character has no GB2312 form.
std::optional<std::string> Utf8ToGb(std::string_view utf8);

// Lower-case hex of the bytes, and back (nothing for odd or non-hex text).
std::string HexOf(std::string_view bytes);
std::optional<std::string> BytesOfHex(std::string_view hex);

// A learner's name as the registry holds it (21 bytes, blank-padded): its
// bytes up to the first NUL, trailing blanks dropped.
std::string TrimmedName(const unsigned char* name);

}  // namespace sv
