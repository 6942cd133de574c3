/*
 * Encodes and decodes code table files. On the way out, entries become code units and text in one
 * section per first letter, and the header is built from the running section sizes. ReadTableFile
 * walks the same layout back and stops at the first breach. CompileFixtureTable gets its file from
 * the table tool instead, so the two can be compared.
 */
#include "tests/support/table_file.h"

#include <gtest/gtest.h>

#include "tools/sorvan-table/table_tool.h"

namespace svtest {

namespace {

constexpr size_t kSections = 26;
// One offset more than there are sections: the last one marks the end of section z.
constexpr size_t kHeaderBytes = 27 * 4;

void PutLe32(std::string* out, unsigned long v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

unsigned long Le32(const std::string& s, size_t at) {
  unsigned long v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

unsigned char Byte(const std::string& s, size_t at) { return static_cast<unsigned char>(s[at]); }

}  // namespace

// Keys after the third are ignored. For "bc" the fives are 2, 3 and 0, which makes 2144, or the
// bytes 08 60. Fifteen bits keep the first byte under 0x80, which is how a reader tells a unit
// from text.
std::string CodeUnit(const std::string& keys_after_first) {
  unsigned v = 0;
  for (size_t i = 0; i < 3; ++i) {
    const unsigned k = i < keys_after_first.size() ? keys_after_first[i] - 'a' + 1 : 0;
    v = v << 5 | k;
  }
  return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

std::string TableFileOfSections(const std::vector<std::string>& sections) {
  std::string header, body;
  unsigned long offset = kHeaderBytes;
  // Runs once past the last section to write the closing offset. Sections of 4 and 6 bytes give
  // the offsets 108, 112, 118, and then 118 to the end.
  for (size_t k = 0; k <= kSections; ++k) {
    PutLe32(&header, offset);
    if (k < kSections && k < sections.size()) {
      offset += sections[k].size();
      body += sections[k];
    }
  }
  return header + body;
}

std::string TableFile(const std::vector<TableEntry>& entries) {
  std::vector<std::string> sections(kSections);
  // The first letter picks the section, so a code must begin with a letter from a to z.
  for (const TableEntry& e : entries)
    sections[e.code[0] - 'a'] += CodeUnit(e.code.substr(1)) + e.text;
  return TableFileOfSections(sections);
}

bool ReadTableFile(const std::string& bytes, std::vector<std::vector<TableEntry>>* sections,
                   std::string* error) {
  // Cleared first: after a failure the caller finds 26 sections, filled only up to the broken
  // entry.
  sections->assign(kSections, {});
  if (bytes.size() < kHeaderBytes) {
    *error = "shorter than its header";
    return false;
  }
  for (size_t k = 0; k < kSections; ++k) {
    const unsigned long from = Le32(bytes, 4 * k), to = Le32(bytes, 4 * k + 4);
    const std::string where = "section " + std::string(1, static_cast<char>('a' + k));
    // Keeps the reads below inside the file; from equal to to is an empty section.
    if (from < kHeaderBytes || to < from || to > bytes.size()) {
      *error = where + ": offsets " + std::to_string(from) + ".." + std::to_string(to);
      return false;
    }
    for (size_t p = from; p < to;) {
      if (p + 2 > to || Byte(bytes, p) >= 0x80) {
        *error = where + ": no code unit at " + std::to_string(p);
        return false;
      }
      const unsigned v = Byte(bytes, p) << 8 | Byte(bytes, p + 1);
      TableEntry e{std::string(1, static_cast<char>('a' + k)), ""};
      // Takes the keys from the top five bits down: in section a, 0x0860 gives 2, 3, 0 and so the
      // code "abc".
      for (int shift = 10; shift >= 0; shift -= 5) {
        const unsigned key = v >> shift & 31;
        if (key == 0) break;
        e.code += static_cast<char>('a' + key - 1);
      }
      for (p += 2; p < to && Byte(bytes, p) >= 0x80; p += 2) {
        if (p + 2 > to || Byte(bytes, p + 1) < 0x80) {
          *error = where + ": half a character at " + std::to_string(p);
          return false;
        }
        e.text += bytes.substr(p, 2);
      }
      if (e.text.empty()) {
        *error = where + ": entry " + e.code + " has no text";
        return false;
      }
      (*sections)[k].push_back(e);
    }
  }
  return true;
}

std::vector<std::string> Records(const unsigned char* buf, int n) {
  std::vector<std::string> out;
  const char* p = reinterpret_cast<const char*>(buf);
  for (int i = 0; i < n; ++i) {
    // Copies up to the NUL, which the step below then skips; n must not exceed the records
    // present.
    out.emplace_back(p);
    p += out.back().size() + 1;
  }
  return out;
}

std::string CompileFixtureTable(const TempDir& dir, const std::string& fixture,
                                const std::string& name) {
  std::vector<std::string> errors;
  const std::string out = dir.File(name);
  // A failed compile is recorded without ending the test, and the path is returned either way.
  EXPECT_TRUE(sorvan_table::CompileTable({Fixture(fixture)}, out, &errors))
      << (errors.empty() ? "" : errors.front());
  return out;
}

}  // namespace svtest
