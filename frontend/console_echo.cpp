/*
 * Turns console bytes into UTF-8 and writes them to the host's standard output. Conversion walks
 * the bytes, handing iconv two at a time from 0x80 up; without a converter they pass through
 * unchanged.
 */
#include "frontend/console_echo.h"

#include <iconv.h>

#include <cstdio>

namespace frontend {

std::string Gb2312ToUtf8(const std::string& bytes) {
  std::string out;
  // A two-byte character usually becomes three in UTF-8, so 4 bytes of Chinese reserve 6.
  out.reserve(bytes.size() * 3 / 2);
  iconv_t cd = iconv_open("UTF-8", "GB2312");
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\a') {
      ++i;
      continue;
    }
    if (c < 0x80 || cd == reinterpret_cast<iconv_t>(-1) || i + 1 >= bytes.size()) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    char in[2] = {bytes[i], bytes[i + 1]};
    char buf[8];
    char* inp = in;
    char* outp = buf;
    size_t in_left = 2, out_left = sizeof buf;
    if (iconv(cd, &inp, &in_left, &outp, &out_left) != static_cast<size_t>(-1) && in_left == 0) {
      out.append(buf, outp);
      i += 2;
    } else {
      // Clears the converter's state after a failed pair; only the first byte is passed on, so the
      // second may start a new pair.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out.push_back(static_cast<char>(c));
      ++i;
    }
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return out;
}

void EchoConsole(const std::string& bytes) {
  std::string text = Gb2312ToUtf8(bytes);
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace frontend
