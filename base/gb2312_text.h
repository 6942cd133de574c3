// The system's text is GB2312 (EUC-CN); the history, the screen's read-back
// and the hosts' console echo show it as UTF-8. One conversion each way, with
// one rule for bytes that are no character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sv {

// What stands in the UTF-8 for bytes that are no character: U+FFFD.
inline constexpr std::string_view kNoCharacterUtf8 = "\xEF\xBF\xBD";

// GB2312 bytes as UTF-8. A byte below 0x80 is itself. Two bytes 0xA1..0xFE
// are one character's place: that character, or one U+FFFD where GB2312 has
// none. Any other byte of 0x80 or above (0x80..0xA0, 0xFF, or a lead byte not
// followed by a second) is one U+FFFD, and the byte after it is read afresh.
std::string GbToUtf8(std::string_view gb);
// UTF-8 text as GB2312; nothing when a character has no GB2312 form.
std::optional<std::string> Utf8ToGb(std::string_view utf8);

}  // namespace sv
