// One record of user.tst as a test writes it: the name padded with blanks to
// 20 bytes, a 0 byte, then five little-endian 16-bit values.
#pragma once

#include <string>

namespace svtest {

inline std::string Rec(const std::string& name, int zylx = 0, int dzlx = 0, int czlx = 0,
                       int zhcs = 0, int zycs = 0) {
  std::string r = name;
  r.resize(20, ' ');
  r.push_back('\0');
  for (int v : {zylx, dzlx, czlx, zhcs, zycs}) {
    r.push_back(static_cast<char>(v & 0xFF));
    r.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  return r;
}

}  // namespace svtest
