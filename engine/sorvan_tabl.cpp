// The code table: loading ssorvan.dat and the lookups the composer, the
// practices and the F1 hint ask of it.
#include "engine/sorvan_tabl.h"

#include <cstring>

#include "engine/sorvan_tabl_layout.h"
#include "platform/platform.h"

namespace sv {

unsigned char* table[26];
unsigned short table_len[26];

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

// Wildcard match of keys 2-4: equal, or '/' against a present key.
bool WildMatch(const Typed& typed, const unsigned char* ys) {
  for (int i = 1; i < 4; ++i) {
    unsigned char t = typed.key[i];
    if (t == '/') {
      if (ys[i] == 0) return false;
    } else if (t != ys[i]) {
      return false;
    }
  }
  return true;
}

int WildSection(int k, const Typed& typed, unsigned char* find, size_t find_size,
                size_t* used, int* n, bool* full) {
  int pos = 0;
  SorvanEntry e;
  while (!*full && NextSorvanEntry(k, &pos, &e)) {
    if (e.text_len != 2) continue;  // word groups never appear here
    unsigned char ys[5] = {static_cast<unsigned char>('a' + k), 0, 0, 0, 0};
    AntiChange(e.unit, ys + 1);
    if (!WildMatch(typed, ys)) continue;
    int ys_len = static_cast<int>(std::strlen(reinterpret_cast<char*>(ys)));
    if (!Append(find, find_size, used, e.text, 2, ys, ys_len)) {
      *full = true;
      break;
    }
    ++*n;
  }
  return *n;
}

}  // namespace

bool NextSorvanEntry(int k, int* pos, SorvanEntry* entry) {
  if (k < 0 || k >= kTableSections || table[k] == nullptr) return false;
  const unsigned char* s = table[k];
  int len = table_len[k];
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

bool SorvanTableLoaded() { return table[0] != nullptr; }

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

  FreeBlocks(table);
  for (int k = 0; k < kTableSections; ++k) {
    table[k] = blocks[k];
    table_len[k] = lens[k];
  }
  return true;
}

void sorvan_init() {
  char filename[128];
  const char* found = searchpath("ssorvan.dat");
  if (found == nullptr) {
    printf("Error:cannot open file %s!", "ssorvan.dat");
    exit(0);
  }
  std::strncpy(filename, found, sizeof filename - 1);
  filename[sizeof filename - 1] = 0;
  std::string error;
  if (!LoadSorvanTable(filename, &error)) {
    printf("%s", error.c_str());
    exit(0);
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
  size_t used = 0;
  int n = 0;
  int pos = 0;
  SorvanEntry e;
  while (NextSorvanEntry(k, &pos, &e)) {
    if (e.unit[0] != code[0] || e.unit[1] != code[1]) continue;
    if (!Append(find, find_size, &used, e.text, e.text_len)) break;
    ++n;
  }
  return n;
}

int fromSORVANtoJNM2(const unsigned char* bm, unsigned char* find, size_t find_size) {
  Typed typed(bm);
  size_t used = 0;
  int n = 0;
  bool full = false;
  for (int k = 0; k < kTableSections && !full; ++k) WildSection(k, typed, find, find_size, &used, &n, &full);
  return n;
}

int fromSORVANtoJNM4(const unsigned char* bm, unsigned char* find, size_t find_size) {
  Typed typed(bm);
  int k = SectionOf(typed.key[0]);
  if (k < 0) return 0;
  size_t used = 0;
  int n = 0;
  bool full = false;
  return WildSection(k, typed, find, find_size, &used, &n, &full);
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
    int pos = 0;
    SorvanEntry e;
    while (NextSorvanEntry(k, &pos, &e)) {
      if (e.text_len != len || std::memcmp(e.text, word, len) != 0) continue;
      sorvan_str[0] = static_cast<unsigned char>('a' + k);
      AntiChange(e.unit, sorvan_str + 1);
      sorvan_str[4] = 0;
      return;
    }
  }
}

}  // namespace sv
