// The layout of ssorvan.dat, for the loader here and for the table compiler:
// a header of 27 little-endian 32-bit file offsets, then the 26 sections of
// keys a..z, one after the other in key order. Section k runs from offset k
// to offset k + 1. A section is a row of entries, each a 2-byte code unit
// (the packed keys 2-4, first byte below 0x80) and the GB2312 bytes of its
// text (every byte 0x80 or above).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/little_endian.h"

namespace sv {

constexpr int kTableSections = 26;
constexpr int kTableOffsets = kTableSections + 1;
constexpr long kTableHeaderBytes = kTableOffsets * 4;

// A section must stay below this many bytes: the reverse lookup and the
// whole-section listing compare positions as signed 16-bit numbers.
constexpr unsigned kMaxSectionBytes = 32767;

// A code unit's first byte; text bytes are 0x80 or above.
inline bool IsCodeByte(unsigned char b) { return b < 0x80; }

struct TableHeader {
  uint32_t offset[kTableOffsets] = {};
};

inline TableHeader DecodeTableHeader(const unsigned char* bytes) {
  TableHeader h;
  for (int k = 0; k < kTableOffsets; ++k) h.offset[k] = GetLe32(bytes + 4 * k);
  return h;
}

inline void EncodeTableHeader(const TableHeader& h, unsigned char* bytes) {
  for (int k = 0; k < kTableOffsets; ++k) PutLe32(bytes + 4 * k, h.offset[k]);
}

// The header of sections of these sizes, laid out right after it.
inline TableHeader HeaderForSections(const size_t (&sizes)[kTableSections]) {
  TableHeader h;
  uint32_t offset = static_cast<uint32_t>(kTableHeaderBytes);
  for (int k = 0; k < kTableSections; ++k) {
    h.offset[k] = offset;
    offset += static_cast<uint32_t>(sizes[k]);
  }
  h.offset[kTableSections] = offset;
  return h;
}

// Whether the sections follow the header in key order inside a file of
// file_len bytes, none longer than kMaxSectionBytes.
inline bool TableHeaderSound(const TableHeader& h, long file_len) {
  if (h.offset[0] < static_cast<uint32_t>(kTableHeaderBytes)) return false;
  if (file_len < 0 || h.offset[kTableSections] > static_cast<unsigned long>(file_len)) return false;
  for (int k = 0; k < kTableSections; ++k) {
    if (h.offset[k] > h.offset[k + 1] || h.offset[k + 1] - h.offset[k] > kMaxSectionBytes) return false;
  }
  return true;
}

}  // namespace sv
