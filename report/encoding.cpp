/*
 * Converts between GB2312, UTF-8 and hex, trims names and escapes text for HTML. Both charset
 * directions share one iconv loop and differ in the handler they pass for a byte that does not
 * convert: one writes U+FFFD and goes on, the other gives up. Each call opens and closes its own
 * descriptor, so no state is left between calls.
 */
#include "report/encoding.h"

#include <iconv.h>

#include <cerrno>

namespace report {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One conversion of `in`; on a byte that does not convert, `bad` decides:
// true to skip one byte and go on, false to give up.
template <typename OnBad>
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   OnBad bad) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::string src(in);
  char* inp = src.data();
  size_t inleft = src.size();
  char buf[512];
  // Output passes through the 512-byte buffer. When that fills, iconv stops with E2BIG and inp
  // already moved on, so the next turn carries on from there.
  while (inleft > 0) {
    char* outp = buf;
    size_t outleft = sizeof buf;
    const size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    out.append(buf, static_cast<size_t>(outp - buf));
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ, or EINVAL for a character cut off at the end.
    if (!bad(&out)) {
      iconv_close(cd);
      return std::nullopt;
    }
    // Skips a single byte and clears the conversion state, so the next byte gets its own try: C4
    // 41 gives U+FFFD and then A.
    ++inp;
    --inleft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string GbToUtf8(std::string_view gb) {
  // This handler does not give up, so the result is missing only when iconv_open fails, and that
  // becomes an empty string.
  return Convert("UTF-8", "GB2312", gb, [](std::string* out) {
           out->append(kReplacement);
           return true;
         })
      .value_or(std::string());
}

std::optional<std::string> Utf8ToGb(std::string_view utf8) {
  return Convert("GB2312", "UTF-8", utf8, [](std::string*) { return false; });
}

std::string HexOf(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Taken as unsigned, so that b >> 4 stays within 0 to 15; a negative char would index before the
  // digits.
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

std::optional<std::string> BytesOfHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]);
    const int lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return bytes;
}

std::string TrimmedName(std::string_view name) {
  // Cut at the NUL first, then trim: "Li", two blanks, a NUL and leftover bytes come out as "Li".
  const size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // Only the input is scanned, so the ampersand of an entity just written is not escaped
      // again. UTF-8 bytes of 0x80 and above match no case and pass unchanged.
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace report
