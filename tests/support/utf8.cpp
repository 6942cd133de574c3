/*
 * Converts text with a single iconv call, on a handle opened and closed each time.
 */
#include "tests/support/utf8.h"

#include <iconv.h>

#include <vector>

namespace svtest {

std::string Gb2312(const std::string& utf8) {
  iconv_t cd = iconv_open("GB2312", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string in = utf8;
  std::vector<char> out(in.size() * 2 + 4);
  char* from = in.data();
  size_t from_left = in.size();
  char* to = out.data();
  size_t to_left = out.size();
  const size_t done = iconv(cd, &from, &from_left, &to, &to_left);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return "";
  // iconv lowers to_left by the bytes it writes, so the difference is the result's length.
  return std::string(out.data(), out.size() - to_left);
}

}  // namespace svtest
