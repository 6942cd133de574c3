/*
 * Converts test text through iconv and checks UTF-8 by decoding each character; both work on the
 * whole string and keep no state between calls.
 */
#include "tests/support/utf8.h"

#include <iconv.h>

#include <cstdint>
#include <vector>

namespace svtest {

std::string Gb2312(const std::string& utf8) {
  iconv_t cd = iconv_open("GB2312", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string in = utf8;
  // GB2312 needs at most two bytes a character, so this room cannot run out.
  std::vector<char> out(in.size() * 2 + 4);
  char* from = in.data();
  size_t from_left = in.size();
  char* to = out.data();
  size_t to_left = out.size();
  const size_t done = iconv(cd, &from, &from_left, &to, &to_left);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return "";
  return std::string(out.data(), out.size() - to_left);
}

bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    // The lead byte's top bits give the length; a stray continuation byte gives 0 and fails.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const unsigned char b = s[i + k];
      if ((b & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b & 0x3F);
    }
    // Indexed by length, this rejects overlong forms: C0 80 decodes to 0, below the two-byte
    // minimum 0x80.
    static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

}  // namespace svtest
