// Learners' records for tests. One record of user.tst as a test writes it:
// the name padded with blanks to 20 bytes, a 0 byte, then five little-endian
// 16-bit values.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "users/user.h"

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

// The logged-in learner's record set as Rec writes it.
inline void SetUser(const std::string& name, int zylx = 0, int dzlx = 0, int czlx = 0,
                    int zhcs = 0, int zycs = 0) {
  std::memcpy(sv::user.name, Rec(name).data(), 21);
  sv::user.zylx = static_cast<int16_t>(zylx);
  sv::user.dzlx = static_cast<int16_t>(dzlx);
  sv::user.czlx = static_cast<int16_t>(czlx);
  sv::user.zhcs = static_cast<int16_t>(zhcs);
  sv::user.zycs = static_cast<int16_t>(zycs);
}

inline std::string UserName() { return std::string(reinterpret_cast<const char*>(sv::user.name)); }

}  // namespace svtest
