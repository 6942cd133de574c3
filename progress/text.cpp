/*
 * Turns the tutor's GB2312 bytes into UTF-8 or hex and back, and cuts names out of their fixed
 * field. The two iconv descriptors are shared by all calls and carry conversion state, which
 * Convert resets before each use. Reading is lenient, with U+FFFD for what does not convert; the
 * way back to GB2312 or from hex gives a whole result or none.
 */
#include "progress/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace sv {
namespace {

// One converter each way for the whole run, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in`; false (and *out untouched) when any of it fails.
  bool Convert(std::string_view in, std::string* out) {
    if (!ok()) return false;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Room for the worst case, so one call is enough: a GB2312 pair gets 2 * 4 + 8 = 16 bytes and
    // needs at most 3 in UTF-8.
    std::string result(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = result.data();
    size_t dst_left = result.size();
    if (::iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) return false;
    // Null input asks iconv to write out whatever it still holds; dst_left then tells how much of
    // the buffer to cut off.
    if (::iconv(cd_, nullptr, nullptr, &dst, &dst_left) == static_cast<size_t>(-1)) return false;
    result.resize(result.size() - dst_left);
    *out = std::move(result);
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& FromGb() {
  static Converter c("UTF-8", "GB2312");
  return c;
}

Converter& ToGb() {
  static Converter c("GB2312", "UTF-8");
  return c;
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string GbToUtf8(std::string_view gb) {
  std::string out;
  size_t i = 0;
  while (i < gb.size()) {
    const unsigned char b = static_cast<unsigned char>(gb[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // Two bytes of 0xA1..0xFE are one character's place, assigned or not;
    // any other high byte stands alone.
    const unsigned char next = i + 1 < gb.size() ? static_cast<unsigned char>(gb[i + 1]) : 0;
    // The pair is tested before it is converted, so a stray high byte does not swallow its
    // neighbour: C4 41 gives U+FFFD and then A, because 41 is below A1 and i moves by one.
    if (b >= 0xA1 && b <= 0xFE && next >= 0xA1 && next <= 0xFE) {
      std::string ch;
      out += FromGb().Convert(gb.substr(i, 2), &ch) ? ch : kReplacement;
      i += 2;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

std::optional<std::string> Utf8ToGb(std::string_view utf8) {
  std::string out;
  if (!ToGb().Convert(utf8, &out)) return std::nullopt;
  return out;
}

std::string HexOf(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 15];
  }
  return out;
}

std::optional<std::string> BytesOfHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The shift binds tighter than the or: "b0" gives 11 << 4 | 0 = 176, the byte B0.
    out += static_cast<char>(hi << 4 | lo);
  }
  return out;
}

std::string TrimmedName(const unsigned char* name) {
  const char* s = reinterpret_cast<const char*>(name);
  // Reads at most 21 bytes, so a name that fills its field needs no closing NUL.
  size_t n = ::strnlen(s, 21);
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s, n);
}

}  // namespace sv
