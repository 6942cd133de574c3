// The Sorvan code table ssorvan.dat: 26 sections of code units and GB2312
// text, held in memory and answered through an index built at load.
#pragma once

#include <cstddef>
#include <string>

#include "engine/sorvan_tabl_layout.h"

namespace sv {

// Buffer sizes the callers give the lookups.
constexpr size_t kCandidateBufferSize = 20000;  // composer
constexpr size_t kRootBufferSize = 200;         // root practice
constexpr size_t kSectionBufferSize = 8000;     // word-group practice

// The loaded sections and their lengths, all null and 0 when none is
// loaded. Read-only: the loader and UnloadSorvanTable change them, and the
// index built beside them, together.
extern unsigned char* const (&table)[kTableSections];
extern const unsigned short (&table_len)[kTableSections];

// Finds and loads ssorvan.dat; ends the program with a message on failure.
void sorvan_init();
// Loads a table file into `table`/`table_len` without ending the program;
// false and a message in *error when it cannot be opened or is damaged.
// The message is the one sorvan_init prints. On failure the table loaded
// before (if any) stays in place.
bool LoadSorvanTable(const char* path, std::string* error);
bool SorvanTableLoaded();
// Gives the loaded table's memory back and forgets its index: the table as
// before its first load, so every lookup finds nothing until the next load.
// SorvanTableLoaded() is false after.
void UnloadSorvanTable();

void sorvanchange(const unsigned char* bm, unsigned char* pt);
void AntiChange(const unsigned char* pt, unsigned char* bm);
int sort_bm(const unsigned char* bm);
// The lookups write at most find_size bytes into find (candidates that do not
// fit are left out).
int fromSORVANtoLM(const unsigned char* bm, unsigned char* find,
                   size_t find_size = kCandidateBufferSize);
int fromSORVANtoJNM2(const unsigned char* bm, unsigned char* find,
                     size_t find_size = kCandidateBufferSize);
int fromSORVANtoJNM3(const unsigned char* bm, unsigned char* find,
                     size_t find_size = kCandidateBufferSize);
int fromSORVANtoJNM4(const unsigned char* bm, unsigned char* find,
                     size_t find_size = kCandidateBufferSize);
int fromSORVANtoJNM6(const unsigned char* bm, unsigned char* find,
                     size_t find_size = kSectionBufferSize);
void fromLMtoSORVAN(const unsigned char* word, int len, unsigned char* sorvan_str);

// One entry of a loaded section, for the lookups here and for table tools.
struct SorvanEntry {
  int offset = 0;                       // of the code unit, in the section
  const unsigned char* unit = nullptr;  // the 2-byte code unit
  const unsigned char* text = nullptr;  // GB2312 text, text_len bytes
  int text_len = 0;
};
// The entry at or after byte *pos of section k (0..25); advances *pos past
// it. False when the section has no further entry.
bool NextSorvanEntry(int k, int* pos, SorvanEntry* entry);

}  // namespace sv
