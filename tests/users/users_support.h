// Shared set-up of the registry tests: a scratch working directory holding
// the built data files, a VGA machine and the font.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "hanzi/hanzi.h"
#include "lessons/practice.h"
#include "machine/machine.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"
#include "tests/support/user_record.h"
#include "ui/sound.h"
#include "users/user.h"

namespace svtest {

inline void SetUser(const std::string& name, int zylx = 0, int dzlx = 0, int czlx = 0,
                    int zhcs = 0, int zycs = 0) {
  const std::string r = Rec(name);
  std::memcpy(sv::user.name, r.data(), 21);
  sv::user.zylx = static_cast<int16_t>(zylx);
  sv::user.dzlx = static_cast<int16_t>(dzlx);
  sv::user.czlx = static_cast<int16_t>(czlx);
  sv::user.zhcs = static_cast<int16_t>(zhcs);
  sv::user.zycs = static_cast<int16_t>(zycs);
}

inline std::string UserName() { return std::string(reinterpret_cast<const char*>(sv::user.name)); }

// Copies the built data files into the working directory.
inline void CopyBuiltData(const TempDir& dir) {
  for (const char* f : {"R-IDOZI.dat", "ssorvan.dat", "help.hlp", "testtext.txt"}) {
    std::error_code ec;
    std::filesystem::copy_file(BuiltData(f), dir.File(f), ec);
  }
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyBuiltData(dir);
    ASSERT_TRUE(std::filesystem::exists(dir.File("R-IDOZI.dat"))) << "data files not built";
    sv::ConstructHanzi();
  }
  void TearDown() override {
    if (sv::HanziConstructed()) sv::DestroyHanzi();
  }
  std::string Console() { return tm.m().console_text(); }

  TempDir dir;
  TestMachine tm{pcm::Adapter::Vga};
};

}  // namespace svtest
