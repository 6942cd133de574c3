/*
 * Builds a test's surroundings in a fixed order: the members enter the scratch directory and start
 * the machine, then the data files are copied in, and the font is constructed last because its
 * file must be there already. Destruction drops the font first, while machine and directory still
 * exist.
 */
#include "tests/support/running_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "hanzi/hanzi.h"
#include "ui/window.h"

namespace svtest {

const std::vector<std::string> kAllBuiltData = {"R-IDOZI.dat", "ssorvan.dat", "help.hlp",
                                                "testtext.txt"};

void CopyBuiltData(const std::string& to, const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    std::error_code ec;
    std::filesystem::copy_file(BuiltData(f), std::filesystem::path(to) / f,
                               std::filesystem::copy_options::overwrite_existing, ec);
    // EXPECT lets the loop go on, so one run reports every file that failed to copy.
    EXPECT_FALSE(ec) << BuiltData(f) << ": " << ec.message() << " (data files not built?)";
  }
}

RunningSystem::RunningSystem(emu::Adapter adapter, const std::vector<std::string>& data)
    : tm(adapter) {
  CopyBuiltData(dir.path(), data);
  if (std::find(data.begin(), data.end(), "R-IDOZI.dat") != data.end()) sv::ConstructHanzi();
}

RunningSystem::~RunningSystem() {
  if (sv::HanziConstructed()) sv::DestroyHanzi();
}

void RunningSystem::PaintWhite() {
  sv::ClearBox(0, 0, tm.m().width() - 1, tm.m().height() - 1, 1, 15);
}

}  // namespace svtest
