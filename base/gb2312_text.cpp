#include "base/gb2312_text.h"

#include <iconv.h>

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
    std::string result(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = result.data();
    size_t dst_left = result.size();
    if (::iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) return false;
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

bool InPairRange(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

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
    if (InPairRange(b) && InPairRange(next)) {
      std::string ch;
      out += FromGb().Convert(gb.substr(i, 2), &ch) ? std::string_view(ch) : kNoCharacterUtf8;
      i += 2;
    } else {
      out += kNoCharacterUtf8;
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

}  // namespace sv
