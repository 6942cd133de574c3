// The characters the drill tests type on their small code table
// (tests/fixtures/lessons/table.txt), in the tests' GB2312.
#pragma once

#include <string>

namespace svtest::lessons_table {

inline const std::string kZhong = "中";
inline const std::string kGuo = "国";
inline const std::string kRen = "人";
inline const std::string kMin = "民";
inline const std::string kKou = "口";
inline const std::string kShi = "士";

}  // namespace svtest::lessons_table
