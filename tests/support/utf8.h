// UTF-8 text written in a test source. Plain literals of the sources that
// are compiled to GB2312 are GB2312; the screen read-back, the tools and the
// data sources speak UTF-8, so those texts are written u8"..." and read here.
#pragma once

#include <string>

namespace svtest {

inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// UTF-8 text in GB2312 by the C library's converter, apart from the tools'
// own; "" when it has no GB2312 form.
std::string Gb2312(const std::string& utf8);

// Whether every byte sequence is a character of UTF-8 (no overlong form,
// no surrogate).
bool ValidUtf8(const std::string& s);

}  // namespace svtest
