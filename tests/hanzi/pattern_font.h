// A glyph font file for tests: every byte of the 247863-byte layout holds a
// value computed from its own offset, so a glyph read from the wrong place
// shows at once.
#pragma once

#include <string>

#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace svtest {

constexpr long kFontFileSize = 247863;
constexpr long kBlockOffset = 243767;

inline unsigned char PatternByte(long offset) {
  return static_cast<unsigned char>((static_cast<unsigned long>(offset) * 2654435761ul) >> 13);
}

inline std::string PatternFont(long size = kFontFileSize) {
  std::string bytes(static_cast<size_t>(size), '\0');
  for (long k = 0; k < size; ++k) bytes[static_cast<size_t>(k)] = static_cast<char>(PatternByte(k));
  return bytes;
}

// Writes `font` as R-IDOZI.dat in the working directory and starts hanzi
// with `free_bytes` of free memory.
inline void StartHanzi(const TempDir& dir, const std::string& font, unsigned long free_bytes = sv::kDefaultFreeMemory) {
  dir.Write("R-IDOZI.dat", font);
  sv::SetDataDirectory("");
  sv::SetFreeMemory(free_bytes);
  sv::ConstructHanzi();
}

}  // namespace svtest
