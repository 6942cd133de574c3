// A machine with the built font loaded and a white screen, as the main
// screen has it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"
#include "ui/window.h"

namespace svtest {

inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class UiScreen {
 public:
  explicit UiScreen(pcm::Adapter a) : tm(a) {
    sv::SetDataDirectory(SORVAN_DATA_BUILD_DIR);
    sv::ConstructHanzi();
    sv::ClearBox(0, 0, tm.m().width() - 1, tm.m().height() - 1, 1, 15);
  }
  ~UiScreen() {
    sv::DestroyHanzi();
    sv::SetDataDirectory("");
  }
  // The dump's lines only, without its frame.
  std::string Lines() {
    std::string d = tm.Dump();
    d.erase(0, d.find('\n') + 1);
    d.erase(d.rfind("--- end ---"));
    return d;
  }

  TempDir dir;
  TestMachine tm;
};

}  // namespace svtest
