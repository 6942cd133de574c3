// The table compiler and checker behind sorvan-table. Tables are read only
// through the engine (engine/sorvan_tabl.h); this adds the source format,
// the limits the program relies on, and text conversion for the command line.
#pragma once

#include <string>
#include <vector>

namespace sorvan_table {

// Limits the program relies on.
constexpr int kMaxRootsPerKey = 66;       // root practice: 200-byte buffer, 3 bytes a root
constexpr int kMaxWordGroupBytes = 40;    // word-group practice: 41-byte buffer
constexpr int kMaxSectionListing = 8000;  // word-group practice: whole-section listing
constexpr int kMaxCandidateList = 20000;  // composer: candidate list

// One limit the loaded table breaks. `section` and `offset` name the entry
// (offset of its code unit in the section), or offset -1 when no one entry
// is to blame.
struct Breach {
  int section = -1;
  int offset = -1;
  std::string message;
};

// Checks the table currently loaded in the engine against every limit.
std::vector<Breach> CheckLoadedTable();

// Compiles UTF-8 sources (code<TAB>text lines) into a table file at `out`.
// On any problem nothing is written and `errors` gets one line each,
// "file:line: what" where a line is to blame.
bool CompileTable(const std::vector<std::string>& sources, const std::string& out,
                  std::vector<std::string>* errors);

// Text conversion between the command line (UTF-8) and the table (GB2312).
bool Utf8ToGb2312(const std::string& in, std::string* out);
std::string Gb2312ToUtf8(const std::string& in);

// "bcd <text>" for an entry of the loaded table, in UTF-8.
std::string DescribeEntry(int section, int offset);

// The usage text of sorvan-table.
extern const char kUsage[];

}  // namespace sorvan_table
