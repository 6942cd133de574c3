/*
 * Answers text-for-code and code-for-text queries by walking table sections with
 * sv::NextSorvanEntry, so records come out in table order. The exact query packs the typed keys
 * once and compares units; the wildcard queries unpack each entry's unit into letters and compare
 * key by key. Matches go through Append into the caller's buffer until one does not fit, and the
 * returned count covers whole records only. The reverse query stops at its first match.
 */
#include "tests/support/linear_lookup.h"

#include <cstring>

#include "engine/sorvan_tabl_layout.h"

namespace svtest::linear_lookup {

namespace {

// The typed code as four positions, NUL after its end.
struct Typed {
  unsigned char key[5] = {0, 0, 0, 0, 0};
  explicit Typed(const unsigned char* bm) {
    for (int i = 0; i < 4 && bm[i] != 0; ++i) key[i] = bm[i];
  }
};

int SectionOf(unsigned char first) { return first >= 'a' && first <= 'z' ? first - 'a' : -1; }

// Appends the record `a` then `b`, NUL-terminated; false when it does not fit.
bool Append(unsigned char* find, size_t find_size, size_t* used, const unsigned char* a,
            int len_a, const unsigned char* b = nullptr, int len_b = 0) {
  // The extra byte is the NUL: a 2-byte character with a three-letter code takes 2 + 3 + 1 = 6
  // bytes. A record that does not fit leaves the buffer and *used untouched.
  const size_t need = static_cast<size_t>(len_a) + static_cast<size_t>(len_b) + 1;
  if (*used + need > find_size) return false;
  std::memcpy(find + *used, a, len_a);
  if (len_b > 0) std::memcpy(find + *used + len_a, b, len_b);
  find[*used + need - 1] = 0;
  *used += need;
  return true;
}

// Keys 2-4 of the typed code against an entry's full code: equal, or '/'
// against a present key.
bool WildMatch(const Typed& typed, const unsigned char* ys) {
  // Position 0 is skipped because the section being walked stands for the first key. An ended code
  // holds 0 here and matches only an ended entry: "a/" takes "ab" but neither "a" nor "abc".
  for (int i = 1; i < 4; ++i) {
    const unsigned char t = typed.key[i];
    if (t == '/' ? ys[i] == 0 : t != ys[i]) return false;
  }
  return true;
}

// The matching single characters of section k, each with its full code.
void WildSection(int k, const Typed& typed, unsigned char* find, size_t find_size, size_t* used,
                 int* n, bool* full) {
  int pos = 0;
  sv::SorvanEntry e;
  while (!*full && sv::NextSorvanEntry(k, &pos, &e)) {
    // Two bytes are one GB2312 character; longer word groups are passed over.
    if (e.text_len != 2) continue;
    unsigned char ys[5] = {static_cast<unsigned char>('a' + k), 0, 0, 0, 0};
    sv::AntiChange(e.unit, ys + 1);
    if (!WildMatch(typed, ys)) continue;
    const int ys_len = static_cast<int>(std::strlen(reinterpret_cast<char*>(ys)));
    // The flag also ends Wild's loop over sections; otherwise a shorter record from a later
    // section could still fit and leave a gap in the sequence.
    if (!Append(find, find_size, used, e.text, 2, ys, ys_len)) {
      *full = true;
      break;
    }
    ++*n;
  }
}

// With every_section the typed first key is ignored, so "/b" and "xb" give the same records.
// Otherwise a first key outside a..z finds nothing.
int Wild(const unsigned char* bm, unsigned char* find, size_t find_size, bool every_section) {
  const Typed typed(bm);
  size_t used = 0;
  int n = 0;
  bool full = false;
  if (every_section) {
    for (int k = 0; k < sv::kTableSections && !full; ++k)
      WildSection(k, typed, find, find_size, &used, &n, &full);
    return n;
  }
  const int k = SectionOf(typed.key[0]);
  if (k >= 0) WildSection(k, typed, find, find_size, &used, &n, &full);
  return n;
}

}  // namespace

int fromSORVANtoJNM3(const unsigned char* bm, unsigned char* find, size_t find_size) {
  const Typed typed(bm);
  const int k = SectionOf(typed.key[0]);
  if (k < 0) return 0;
  unsigned char code[2];
  sv::sorvanchange(typed.key + 1, code);
  size_t used = 0;
  int n = 0;
  int pos = 0;
  sv::SorvanEntry e;
  while (sv::NextSorvanEntry(k, &pos, &e)) {
    if (e.unit[0] != code[0] || e.unit[1] != code[1]) continue;
    if (!Append(find, find_size, &used, e.text, e.text_len)) break;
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

void fromLMtoSORVAN(const unsigned char* word, int len, unsigned char* sorvan_str) {
  sorvan_str[0] = 0;
  if (len <= 0) return;
  // Section 'a' (symbols) is not searched; the first whole-entry match wins.
  for (int k = 1; k < sv::kTableSections; ++k) {
    int pos = 0;
    sv::SorvanEntry e;
    while (sv::NextSorvanEntry(k, &pos, &e)) {
      // Comparing lengths first keeps memcmp within both texts and stops a word from matching an
      // entry it merely begins.
      if (e.text_len != len || std::memcmp(e.text, word, len) != 0) continue;
      sorvan_str[0] = static_cast<unsigned char>('a' + k);
      sv::AntiChange(e.unit, sorvan_str + 1);
      // The letter, up to three further keys and this NUL mean sorvan_str must hold five bytes.
      sorvan_str[4] = 0;
      return;
    }
  }
}

}  // namespace svtest::linear_lookup
