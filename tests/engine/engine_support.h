// Shared by the engine tests: the fixture table, compiled by the table tool's
// own compiler into a scratch directory, and the candidate records a lookup
// writes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "tests/support/test_machine.h"
#include "tools/sorvan-table/table_tool.h"

namespace enginetest {

// Compiles tests/fixtures/engine/table.tsv into dir/ssorvan.dat.
inline std::string CompileFixture(const svtest::TempDir& dir) {
  std::vector<std::string> errors;
  const std::string out = dir.File("ssorvan.dat");
  EXPECT_TRUE(sorvan_table::CompileTable({svtest::Fixture("engine/table.tsv")}, out, &errors))
      << (errors.empty() ? "" : errors.front());
  return out;
}

inline void LoadFixture(const svtest::TempDir& dir) {
  std::string error;
  ASSERT_TRUE(sv::LoadSorvanTable(CompileFixture(dir).c_str(), &error)) << error;
}

// The n NUL-terminated records at the start of buf.
inline std::vector<std::string> Records(const unsigned char* buf, int n) {
  std::vector<std::string> out;
  const char* p = reinterpret_cast<const char*>(buf);
  for (int i = 0; i < n; ++i) {
    out.emplace_back(p);
    p += out.back().size() + 1;
  }
  return out;
}

inline const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

}  // namespace enginetest
