// Text as the report needs it: the tutor's GB2312 bytes shown as UTF-8,
// the learner's name in the history's hex form, HTML-safe text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace report {

// GB2312 (EUC-CN) bytes as UTF-8; a byte that starts no GB2312 character
// becomes U+FFFD, as the history writes names.
std::string GbToUtf8(std::string_view gb);
// UTF-8 text as GB2312; nothing when a character has no GB2312 form.
std::optional<std::string> Utf8ToGb(std::string_view utf8);

// Lower-case hex of the bytes, and back (nothing for odd or non-hex text).
std::string HexOf(std::string_view bytes);
std::optional<std::string> BytesOfHex(std::string_view hex);

// A registry name's bytes: up to its first NUL, trailing spaces dropped.
std::string TrimmedName(std::string_view name);

// Text for HTML element content and attribute values.
std::string HtmlEscape(std::string_view text);

}  // namespace report
