// Code table files (ssorvan.dat) for the tests, read and written here apart
// from the engine's loader and the table compiler, so a test can check what
// they make and build what they would refuse. The layout: 27 little-endian
// 32-bit offsets (section k, the codes that begin with letter k, runs from
// offset k to offset k + 1), then the sections; each a run of entries, a
// 2-byte code unit then the entry's GB2312 text. The unit holds the code's
// keys after the first as a big-endian 15-bit number, five bits a key (a..z
// as 1..26, 0 where the code has ended).
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_machine.h"

namespace svtest {

struct TableEntry {
  std::string code;  // one to four letters
  std::string text;  // GB2312
  bool operator==(const TableEntry&) const = default;
};
inline void PrintTo(const TableEntry& e, std::ostream* os) { *os << e.code << " " << e.text; }

// The file of these entries, each in its code's section, in order.
std::string TableFile(const std::vector<TableEntry>& entries);
// The file of these raw sections (unit and text bytes as they stand); those
// not given are empty.
std::string TableFileOfSections(const std::vector<std::string>& sections);
// The 2-byte unit of the keys after a code's first.
std::string CodeUnit(const std::string& keys_after_first);

// The 26 sections of a table file, entry by entry; false, with *error
// naming what is wrong, when its layout is broken.
bool ReadTableFile(const std::string& bytes, std::vector<std::vector<TableEntry>>* sections,
                   std::string* error);

// The n NUL-terminated records a lookup wrote at the start of buf.
std::vector<std::string> Records(const unsigned char* buf, int n);
// A typed code or a text as the lookups take it.
inline const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }
inline const unsigned char* U(const std::string& s) { return U(s.c_str()); }

// Compiles the UTF-8 table source tests/fixtures/<fixture> with the table
// tool's compiler into dir/<name>; the path of the file made.
std::string CompileFixtureTable(const TempDir& dir, const std::string& fixture,
                                const std::string& name = "ssorvan.dat");

}  // namespace svtest
