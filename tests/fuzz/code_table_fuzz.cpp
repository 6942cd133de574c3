// The code table's loader and lookups on a table file of any bytes. A file
// that is refused leaves the table loaded before in place; a loaded one is
// made of whole entries, and every lookup keeps to the buffer it is given:
// a short buffer lists the first candidates of a long one, in the same order,
// and the indexed lookups answer as the plain scans over the sections.
// The table checker of sorvan-table runs on every table that loads.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "engine/sorvan_tabl_layout.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/linear_lookup.h"
#include "tools/sorvan-table/table_tool.h"

namespace {

using svfuzz::Broken;

// Longer than the composer's buffer and any section, so that a short
// buffer's answer is held against a long one's.
constexpr size_t kBigBuffer = 2 * (sv::kMaxSectionBytes + 1) + 16 * 1024;

using Lookup = int (*)(const unsigned char*, unsigned char*, size_t);

// The records of a lookup's answer, each its bytes up to the NUL.
std::vector<std::string> Records(const std::vector<unsigned char>& buf, int n) {
  std::vector<std::string> out;
  size_t at = 0;
  for (int k = 0; k < n; ++k) {
    const void* nul = std::memchr(buf.data() + at, 0, buf.size() - at);
    if (nul == nullptr) Broken("a lookup's record runs past its buffer");
    const size_t end = static_cast<const unsigned char*>(nul) - buf.data();
    out.emplace_back(reinterpret_cast<const char*>(buf.data() + at), end - at);
    at = end + 1;
  }
  return out;
}

// Runs one lookup with a buffer of exactly `small` bytes and with a big one.
void CheckLookup(Lookup lookup, const std::string& code, size_t small) {
  unsigned char bm[6] = {0};
  std::memcpy(bm, code.data(), std::min<size_t>(code.size(), 5));
  static std::vector<unsigned char> big(kBigBuffer);
  std::vector<unsigned char> few(small);
  const std::vector<std::string> all = Records(big, lookup(bm, big.data(), big.size()));
  const std::vector<std::string> first = Records(few, lookup(bm, few.data(), few.size()));
  if (first.size() > all.size()) Broken("a short buffer holds more candidates: " + code);
  for (size_t k = 0; k < first.size(); ++k)
    if (first[k] != all[k]) Broken("a short buffer lists other candidates: " + code);
}

// The lookup of a typed code against the plain scan of its kind.
void CheckAgainstScan(const std::string& code) {
  namespace linear = svtest::linear_lookup;
  unsigned char bm[6] = {0};
  std::memcpy(bm, code.data(), std::min<size_t>(code.size(), 5));
  const int kind = sv::sort_bm(bm);
  if (kind == 0) return;
  const Lookup scan = kind <= 2 ? linear::fromSORVANtoJNM2
                      : kind == 3 ? linear::fromSORVANtoJNM3 : linear::fromSORVANtoJNM4;
  static std::vector<unsigned char> indexed(kBigBuffer), scanned(kBigBuffer);
  const int n = sv::fromSORVANtoLM(bm, indexed.data(), indexed.size());
  if (n != scan(bm, scanned.data(), scanned.size()) || Records(indexed, n) != Records(scanned, n))
    Broken("the index answers otherwise than the scan: " + code);
}

// The typed code of an entry, as the table checker names it.
std::string CodeOf(int section, int offset) {
  const std::string entry = sorvan_table::DescribeEntry(section, offset);
  return entry.substr(0, entry.find(' '));
}

void CheckLoaded(const std::string& file, size_t small) {
  const sv::TableHeader h = sv::DecodeTableHeader(reinterpret_cast<const unsigned char*>(file.data()));
  std::vector<std::string> codes = {"a", "b", "/", "//", "b/", "/b/", "z///"};
  std::vector<std::string> texts;
  for (int k = 0; k < sv::kTableSections; ++k) {
    if (sv::table_len[k] != h.offset[k + 1] - h.offset[k]) Broken("a section has another length");
    // The entries tile the section after its first code unit.
    int pos = 0, expected = 0;
    sv::SorvanEntry e;
    while (sv::NextSorvanEntry(k, &pos, &e)) {
      if (e.offset != expected) Broken("an entry does not follow the one before");
      if (e.text_len < 2 || e.text_len % 2 != 0) Broken("an entry has no whole text");
      for (int i = 0; i < e.text_len; ++i)
        if (sv::IsCodeByte(e.text[i])) Broken("an entry's text holds a code byte");
      expected = pos;
      if (codes.size() < 16) {
        const std::string code = CodeOf(k, e.offset);
        codes.push_back(code);
        std::string wild = code;
        wild[std::min<size_t>(1, wild.size() - 1)] = '/';
        codes.push_back(wild);
        codes.push_back("/" + code.substr(1));
        texts.emplace_back(reinterpret_cast<const char*>(e.text), e.text_len);
      }
    }
  }
  for (const std::string& code : codes) {
    CheckLookup(sv::fromSORVANtoLM, code, small);
    CheckAgainstScan(code);
  }
  for (const char* key : {"a", "b", "z"}) CheckLookup(sv::fromSORVANtoJNM6, key, small);
  for (const std::string& text : texts) {
    unsigned char hint[10];
    std::memset(hint, 0x55, sizeof hint);
    sv::fromLMtoSORVAN(reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<int>(text.size()), hint);
    if (hint[0] != 0 && (hint[0] < 'b' || hint[0] > 'z' || hint[4] != 0))
      Broken("the hint's code is not a key and up to three more");
    unsigned char scanned[10];
    std::memset(scanned, 0x55, sizeof scanned);
    svtest::linear_lookup::fromLMtoSORVAN(reinterpret_cast<const unsigned char*>(text.data()),
                                          static_cast<int>(text.size()), scanned);
    if (std::memcmp(hint, scanned, sizeof hint) != 0) Broken("the hint is not the scan's");
  }
  for (const sorvan_table::Breach& b : sorvan_table::CheckLoadedTable())
    if (b.offset >= 0) sorvan_table::DescribeEntry(b.section, b.offset);
}

}  // namespace

// The first byte sets the short buffer's size; the rest is the table file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  svfuzz::Input in(data, size);
  const size_t small = 1 + in.Byte() * 4;
  const std::string file = in.Rest();
  const std::string path = svfuzz::Scratch().File("ssorvan.dat");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  sv::SetFreeMemory(64ul << 20);

  unsigned char* before[sv::kTableSections];
  unsigned short before_len[sv::kTableSections];
  std::memcpy(before, sv::table, sizeof before);
  std::memcpy(before_len, sv::table_len, sizeof before_len);
  std::string error;
  if (!sv::LoadSorvanTable(path.c_str(), &error)) {
    if (error.empty()) Broken("a refusal without a message");
    if (std::memcmp(before, sv::table, sizeof before) != 0 ||
        std::memcmp(before_len, sv::table_len, sizeof before_len) != 0)
      Broken("a refused file replaced the table loaded before");
    return 0;
  }
  CheckLoaded(file, small);
  return 0;
}
