// The committed data files the tests hold the built files to.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace svtest {

using TsvRow = std::vector<std::string>;

// Tab-separated rows of a UTF-8 file of data/, comments and blank lines
// skipped; a trailing tab gives a last, empty field.
inline std::vector<TsvRow> ReadDataTsv(const std::string& name) {
  std::ifstream in(std::string(SORVAN_SOURCE_DIR) + "/data/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<TsvRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    TsvRow row;
    std::stringstream s(line);
    std::string field;
    while (std::getline(s, field, '\t')) row.push_back(field);
    if (line.back() == '\t') row.push_back("");
    rows.push_back(row);
  }
  return rows;
}

}  // namespace svtest
