// The code table: loading ssorvan.dat and the lookups the composer, the
// practices and the F1 hint ask of it.
//
// The sections stay in memory exactly as stored; beside them the load builds
// an index in the host's memory (not the system's heap, so coreleft reports
// what it always did): per section the single characters in file order as
// code values and offsets, and the word groups' offsets ordered by code.
// Every indexed lookup gives the records, and their order, of the plain
// scans of the sections, which the tests keep to compare.
#include "engine/sorvan_tabl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/sorvan_tabl_layout.h"
#include "platform/platform.h"

namespace sv {

namespace {

// The typed code as four positions, NUL after its end: callers may pass a
// string shorter than four keys, and nothing past its terminator is read.
struct Typed {
  unsigned char key[5] = {0, 0, 0, 0, 0};
  explicit Typed(const unsigned char* bm) {
    for (int i = 0; i < 4 && bm[i] != 0; ++i) key[i] = bm[i];
  }
};

int SectionOf(unsigned char first) {
  if (first < 'a' || first > 'z') return -1;
  return first - 'a';
}

// Appends one NUL-terminated record of `a` (len_a bytes) then `b` (len_b
// bytes); false, and nothing written, when it does not fit.
bool Append(unsigned char* find, size_t find_size, size_t* used, const unsigned char* a,
            int len_a, const unsigned char* b = nullptr, int len_b = 0) {
  size_t need = static_cast<size_t>(len_a) + static_cast<size_t>(len_b) + 1;
  if (*used + need > find_size) return false;
  std::memcpy(find + *used, a, len_a);
  if (len_b > 0) std::memcpy(find + *used + len_a, b, len_b);
  find[*used + need - 1] = 0;
  *used += need;
  return true;
}

void FreeBlocks(unsigned char** blocks) {
  for (int k = 0; k < kTableSections; ++k) {
    if (blocks[k] != nullptr) sv::free(blocks[k]);
    blocks[k] = nullptr;
  }
}

std::string Message(const char* format, const char* path) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, path);
  return buf;
}

// A section is sound when it is made of whole units, starts with a code
// unit, every code unit is followed by at least one character and both bytes
// of a character are text bytes (a NUL in a text would cut its candidate).
bool SectionSound(const unsigned char* s, unsigned long len) {
  if (len % 2 != 0) return false;
  if (len == 0) return true;
  if (!IsCodeByte(s[0])) return false;
  for (unsigned long p = 0; p < len; p += 2) {
    if (IsCodeByte(s[p]) && (p + 2 >= len || IsCodeByte(s[p + 2]))) return false;
    if (!IsCodeByte(s[p]) && IsCodeByte(s[p + 1])) return false;
  }
  return true;
}

uint16_t CodeValue(const unsigned char* unit) {
  return static_cast<uint16_t>(unit[0] << 8 | unit[1]);
}

struct SectionIndex {
  std::vector<uint16_t> single_code;    // single characters in file order
  std::vector<uint16_t> single_offset;  // their code units' offsets
  std::vector<uint16_t> group_offset;   // word groups by code, then offset
};

// The table in memory: the sections as stored and the index built from
// them, kept by one owner so that neither changes without the other: after
// an unload no offset of the index points into a section given back.
struct CodeTable {
  unsigned char* sections[kTableSections] = {};  // blocks of sv::malloc
  unsigned short lengths[kTableSections] = {};
  SectionIndex index[kTableSections];

  bool Loaded() const { return sections[0] != nullptr; }

  // Takes over the sections the loader read, gives back those held before
  // and indexes the new ones.
  void Load(unsigned char* const (&blocks)[kTableSections],
            const unsigned short (&lens)[kTableSections]) {
    FreeBlocks(sections);
    for (int k = 0; k < kTableSections; ++k) {
      sections[k] = blocks[k];
      lengths[k] = lens[k];
    }
    BuildIndex();
  }

  // The sections given back and the index emptied: the table as before its
  // first load.
  void Unload() {
    FreeBlocks(sections);
    for (unsigned short& len : lengths) len = 0;
    for (SectionIndex& x : index) x = SectionIndex{};
  }

  // Bytes of the text after the code unit at `offset` of section k.
  int TextLength(int k, int offset) const {
    const unsigned char* s = sections[k];
    const int len = lengths[k];
    int end = offset + 2;
    while (end + 1 < len && !IsCodeByte(s[end])) end += 2;
    return end - offset - 2;
  }

 private:
  void BuildIndex() {
    for (int k = 0; k < kTableSections; ++k) {
      SectionIndex& x = index[k];
      x = SectionIndex{};
      int pos = 0;
      SorvanEntry e;
      while (NextSorvanEntry(k, &pos, &e)) {
        if (e.text_len == 2) {
          x.single_code.push_back(CodeValue(e.unit));
          x.single_offset.push_back(static_cast<uint16_t>(e.offset));
        } else {
          x.group_offset.push_back(static_cast<uint16_t>(e.offset));
        }
      }
      const unsigned char* s = sections[k];
      std::sort(x.group_offset.begin(), x.group_offset.end(), [s](uint16_t a, uint16_t b) {
        const uint16_t ca = CodeValue(s + a), cb = CodeValue(s + b);
        return ca != cb ? ca < cb : a < b;
      });
      x.single_code.shrink_to_fit();
      x.single_offset.shrink_to_fit();
      x.group_offset.shrink_to_fit();
    }
  }
};
CodeTable the_table;

// A wildcard pattern (typed keys 2-4) as tests on a code value: the bits of
// `fixed_mask` equal `fixed`, and each field of `present` is nonzero.
struct Pattern {
  uint16_t fixed_mask = 0, fixed = 0;
  uint16_t present[3] = {0, 0, 0};
  int n_present = 0;
  bool possible = true;  // false when a typed key can equal no stored key
  bool Matches(uint16_t code) const {
    if ((code & fixed_mask) != fixed) return false;
    for (int i = 0; i < n_present; ++i)
      if ((code & present[i]) == 0) return false;
    return true;
  }
};

Pattern PatternOf(const Typed& typed) {
  Pattern p;
  for (int i = 1; i < 4; ++i) {
    const int shift = 5 * (3 - i);
    const uint16_t field = static_cast<uint16_t>(0x1F << shift);
    const unsigned char t = typed.key[i];
    if (t == '/') {
      p.present[p.n_present++] = field;
    } else if (t == 0 || (t > 96 && t < 128)) {  // AntiChange writes 0 or 97..127
      p.fixed_mask |= field;
      p.fixed |= static_cast<uint16_t>((t == 0 ? 0 : t - 96) << shift);
    } else {
      p.possible = false;
    }
  }
  return p;
}

// The single characters of section k that match the typed wildcard, each
// written as the character, then its code as letters up to the first empty
// place, then NUL.
int WildSection(int k, const Typed& typed, unsigned char* find, size_t find_size, size_t* used,
                int* n, bool* full) {
  const Pattern pattern = PatternOf(typed);
  if (!pattern.possible) return *n;
  const SectionIndex& x = the_table.index[k];
  const size_t count = x.single_code.size();
  for (size_t i = 0; i < count; ++i) {
    const uint16_t code = x.single_code[i];
    if (!pattern.Matches(code)) continue;
    const unsigned char* text = the_table.sections[k] + x.single_offset[i] + 2;
    const unsigned f1 = code >> 10 & 0x1F, f2 = code >> 5 & 0x1F, f3 = code & 0x1F;
    const size_t ys_len = 1 + (f1 == 0 ? 0 : f2 == 0 ? 1 : f3 == 0 ? 2 : 3);
    const size_t need = 2 + ys_len + 1;
    if (*used + need > find_size) {
      *full = true;
      break;
    }
    unsigned char record[7] = {text[0],
                               text[1],
                               static_cast<unsigned char>('a' + k),
                               static_cast<unsigned char>(f1 + 96),
                               static_cast<unsigned char>(f2 + 96),
                               static_cast<unsigned char>(f3 + 96),
                               0};
    record[2 + ys_len] = 0;
    std::memcpy(find + *used, record, need);
    *used += need;
    ++*n;
  }
  return *n;
}

// A wildcard lookup over every section in key order, or over the section of
// the typed code's first key.
int Wild(const unsigned char* bm, unsigned char* find, size_t find_size, bool every_section) {
  Typed typed(bm);
  size_t used = 0;
  int n = 0;
  bool full = false;
  if (every_section) {
    for (int k = 0; k < kTableSections && !full; ++k)
      WildSection(k, typed, find, find_size, &used, &n, &full);
    return n;
  }
  int k = SectionOf(typed.key[0]);
  if (k < 0) return 0;
  return WildSection(k, typed, find, find_size, &used, &n, &full);
}

// The code unit of the first entry of section k whose whole text is `word`.
const unsigned char* FindText(int k, const unsigned char* word, int len) {
  const unsigned char* s = the_table.sections[k];
  if (s == nullptr) return nullptr;
  const SectionIndex& x = the_table.index[k];
  if (len == 2) {  // only single characters can match
    for (size_t i = 0; i < x.single_offset.size(); ++i) {
      const unsigned char* text = s + x.single_offset[i] + 2;
      if (text[0] == word[0] && text[1] == word[1]) return text - 2;
    }
    return nullptr;
  }
  // A word group: where memmem finds the bytes at a unit's start, right
  // after a code unit and right before the next one (or the closing NUL).
  // A text with a code byte where a character starts is in no entry.
  if (len % 2 != 0) return nullptr;
  for (int i = 0; i < len; i += 2)
    if (IsCodeByte(word[i])) return nullptr;
  const int section_len = the_table.lengths[k];
  const unsigned char* from = s;
  while (const void* hit = memmem(from, static_cast<size_t>(s + section_len - from), word, len)) {
    const unsigned char* p = static_cast<const unsigned char*>(hit);
    const long at = p - s;
    if (at % 2 == 0 && at >= 2 && IsCodeByte(p[-2]) && IsCodeByte(p[len])) return p - 2;
    from = p + 1;
  }
  return nullptr;
}

}  // namespace

unsigned char* const (&table)[kTableSections] = the_table.sections;
const unsigned short (&table_len)[kTableSections] = the_table.lengths;

bool NextSorvanEntry(int k, int* pos, SorvanEntry* entry) {
  if (k < 0 || k >= kTableSections || the_table.sections[k] == nullptr) return false;
  const unsigned char* s = the_table.sections[k];
  int len = the_table.lengths[k];
  int p = *pos < 0 ? 0 : *pos;
  p += p % 2;
  while (p + 1 < len && !IsCodeByte(s[p])) p += 2;
  if (p + 1 >= len) {
    *pos = len;
    return false;
  }
  int text = p + 2;
  int end = text;
  while (end + 1 < len && !IsCodeByte(s[end])) end += 2;
  entry->offset = p;
  entry->unit = s + p;
  entry->text = s + text;
  entry->text_len = end - text;
  *pos = end;
  return true;
}

bool SorvanTableLoaded() { return the_table.Loaded(); }

void UnloadSorvanTable() { the_table.Unload(); }

bool LoadSorvanTable(const char* path, std::string* error) {
  FILE* f = sv::fopen(path, "rb");
  if (f == nullptr) {
    *error = Message("Error:cannot open file %s!", path);
    return false;
  }
  const std::string damaged = Message("Error:damaged file %s!", path);
  long file_len = sv::filelength(f);
  unsigned char bytes[kTableHeaderBytes];
  if (file_len < kTableHeaderBytes || sv::fread(bytes, 4, kTableOffsets, f) != kTableOffsets) {
    sv::fclose(f);
    *error = damaged;
    return false;
  }
  const TableHeader header = DecodeTableHeader(bytes);
  if (!TableHeaderSound(header, file_len)) {
    sv::fclose(f);
    *error = damaged;
    return false;
  }

  unsigned char* blocks[kTableSections] = {};
  unsigned short lens[kTableSections] = {};
  for (int k = 0; k < kTableSections; ++k) {
    unsigned long point1 = header.offset[k];
    unsigned long point2 = header.offset[k + 1];
    unsigned short length = static_cast<unsigned short>((point2 - point1) & 0xFFFF);
    blocks[k] = static_cast<unsigned char*>(sv::malloc(length + 4u));
    if (blocks[k] == nullptr) {
      sv::fclose(f);
      FreeBlocks(blocks);
      *error = "Error:Memory overflow!";
      return false;
    }
    std::memset(blocks[k], 0, length + 4u);
    if (sv::fseek(f, static_cast<long>(point1), SEEK_SET) != 0 ||
        sv::fread(blocks[k], 1, length, f) != length || !SectionSound(blocks[k], length)) {
      sv::fclose(f);
      FreeBlocks(blocks);
      *error = damaged;
      return false;
    }
    blocks[k][length] = 0;
    lens[k] = length;
  }
  sv::fclose(f);

  the_table.Load(blocks, lens);
  return true;
}

void sorvan_init() {
  char filename[128];
  const char* found = searchpath("ssorvan.dat");
  if (found == nullptr) {
    printf("Error:cannot open file %s!", "ssorvan.dat");
    exit(1);
  }
  std::strncpy(filename, found, sizeof filename - 1);
  filename[sizeof filename - 1] = 0;
  std::string error;
  if (!LoadSorvanTable(filename, &error)) {
    printf("%s", error.c_str());
    exit(1);
  }
}

void sorvanchange(const unsigned char* bm, unsigned char* pt) {
  unsigned key[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (bm[i] == 0) break;  // keys after the end of the typed code are absent
    key[i] = bm[i] >= 'a' ? bm[i] - 96u : 0u;
  }
  pt[0] = static_cast<unsigned char>(((key[0] * 4) % 128) | (key[1] / 8));
  pt[1] = static_cast<unsigned char>(((key[1] * 32) % 256) | key[2]);
}

void AntiChange(const unsigned char* pt, unsigned char* bm) {
  unsigned v[3];
  v[0] = (pt[0] / 4u) % 32u;
  v[1] = (pt[0] % 4u) * 8u + pt[1] / 32u;
  v[2] = pt[1] % 32u;
  for (int i = 0; i < 3; ++i) bm[i] = v[i] != 0 ? static_cast<unsigned char>(v[i] + 96) : 0;
}

int sort_bm(const unsigned char* bm) {
  Typed t(bm);
  int i = 0;
  while (i < 4 && t.key[i] == '/') ++i;
  if (i == 4 || t.key[i] == 0) return 0;
  bool later_slash = t.key[1] == '/' || t.key[2] == '/' || t.key[3] == '/';
  if (t.key[0] == '/') return later_slash ? 2 : 1;
  return later_slash ? 4 : 3;
}

int fromSORVANtoLM(const unsigned char* bm, unsigned char* find, size_t find_size) {
  switch (sort_bm(bm)) {
    case 1:
    case 2:
      return fromSORVANtoJNM2(bm, find, find_size);
    case 3:
      return fromSORVANtoJNM3(bm, find, find_size);
    case 4:
      return fromSORVANtoJNM4(bm, find, find_size);
    default:
      return 0;
  }
}

int fromSORVANtoJNM3(const unsigned char* bm, unsigned char* find, size_t find_size) {
  Typed typed(bm);
  int k = SectionOf(typed.key[0]);
  if (k < 0) return 0;
  unsigned char code[2];
  sorvanchange(typed.key + 1, code);
  const uint16_t want = CodeValue(code);
  const SectionIndex& x = the_table.index[k];
  const unsigned char* s = the_table.sections[k];
  // The single characters of the code in file order, merged by offset with
  // the word groups of the code (a run of the groups' code order).
  auto group = std::lower_bound(x.group_offset.begin(), x.group_offset.end(), want,
                                [s](uint16_t offset, uint16_t c) { return CodeValue(s + offset) < c; });
  const size_t singles = x.single_code.size();
  size_t single = 0;
  while (single < singles && x.single_code[single] != want) ++single;
  size_t used = 0;
  int n = 0;
  for (;;) {
    const bool group_left = group != x.group_offset.end() && CodeValue(s + *group) == want;
    int offset, text_len;
    if (single < singles && (!group_left || x.single_offset[single] < *group)) {
      offset = x.single_offset[single];
      text_len = 2;
      ++single;
      while (single < singles && x.single_code[single] != want) ++single;
    } else if (group_left) {
      offset = *group++;
      text_len = the_table.TextLength(k, offset);
    } else {
      break;
    }
    if (!Append(find, find_size, &used, s + offset + 2, text_len)) break;
    ++n;
  }
  return n;
}

int fromSORVANtoJNM2(const unsigned char* bm, unsigned char* find, size_t find_size) {
  return Wild(bm, find, find_size, true);
}

int fromSORVANtoJNM4(const unsigned char* bm, unsigned char* find, size_t find_size) {
  return Wild(bm, find, find_size, false);
}

int fromSORVANtoJNM6(const unsigned char* bm, unsigned char* find, size_t find_size) {
  int k = SectionOf(bm[0]);
  if (k < 0) return 0;
  size_t used = 0;
  int n = 0;
  int pos = 0;
  SorvanEntry e;
  while (NextSorvanEntry(k, &pos, &e)) {
    if (!Append(find, find_size, &used, e.text, e.text_len)) break;
    ++n;
  }
  return n;
}

void fromLMtoSORVAN(const unsigned char* word, int len, unsigned char* sorvan_str) {
  sorvan_str[0] = 0;
  if (len <= 0) return;
  // Section 'a' (symbols) is not searched; the first whole-entry match wins.
  for (int k = 1; k < kTableSections; ++k) {
    const unsigned char* unit = FindText(k, word, len);
    if (unit == nullptr) continue;
    sorvan_str[0] = static_cast<unsigned char>('a' + k);
    AntiChange(unit, sorvan_str + 1);
    sorvan_str[4] = 0;
    return;
  }
}

}  // namespace sv
