// The layout of the glyph font R-IDOZI.dat, for its reader here and for the
// tools that write it (mkfont) and draw from it (mkchart). Offsets in bytes:
//
//        0     55  unused (zero)
//       55  27072  zones 1-9, 94 glyphs each, zone after zone
//    27127 216576  zones 16-87, right after zone 9 (zones 10-15 take no room)
//   243703     64  unused (the place of zone 88, positions 1 and 2)
//   243767   4096  the single-byte block: 256 codes of 16 rows, one byte a row
//   247863         end of the file
//
// A glyph is 16 rows of 2 bytes, top row first: the left 8 pixels in the
// first byte, the right 8 in the second, the most significant bit leftmost,
// a set bit a glyph pixel. Zone (qu) and position (wei) are the two GB2312
// bytes less 0xA0.
#pragma once

namespace sv {

constexpr int kGlyphRows = 16;
constexpr int kGlyphBytes = 2 * kGlyphRows;
constexpr int kZonePositions = 94;
constexpr long kZoneBytes = static_cast<long>(kZonePositions) * kGlyphBytes;

constexpr long kFontZone1Offset = 55;
constexpr long kFontZone16Offset = kFontZone1Offset + 9 * kZoneBytes;
constexpr long kFontZonesEnd = kFontZone16Offset + 72 * kZoneBytes;
constexpr long kFontBlockOffset = kFontZonesEnd + 64;
constexpr int kBlockCodes = 256;
constexpr int kBlockRows = 16;
constexpr long kFontBlockBytes = static_cast<long>(kBlockCodes) * kBlockRows;
// Everything valid characters and the block need.
constexpr long kFontFileBytes = kFontBlockOffset + kFontBlockBytes;

static_assert(kFontZone16Offset == 27127 && kFontBlockOffset == 243767 &&
              kFontFileBytes == 247863);

// Whether the file holds a glyph for the zone: 1-9 and 16-87.
constexpr bool FontHasZone(int qu) { return (qu >= 1 && qu <= 9) || (qu >= 16 && qu <= 87); }

constexpr bool FontHasGlyph(int qu, int wei) {
  return FontHasZone(qu) && wei >= 1 && wei <= kZonePositions;
}

// File offset of the glyph of zone qu, position wei; zones 10 and above count
// from zone 16, as if the gap took no room.
constexpr long GlyphOffset(int qu, int wei) {
  const long place = (qu <= 9 ? qu - 1 : qu - 16) * static_cast<long>(kZonePositions) + wei - 1;
  return (qu <= 9 ? kFontZone1Offset : kFontZone16Offset) + place * kGlyphBytes;
}

// Offset of a single-byte code's first row inside the block.
constexpr int BlockGlyphOffset(int code) { return code * kBlockRows; }

// Row `row` of a glyph as 16 bits, the leftmost pixel the most significant.
inline unsigned GlyphRowBits(const unsigned char* glyph, int row) {
  return static_cast<unsigned>(glyph[row * 2] << 8 | glyph[row * 2 + 1]);
}

}  // namespace sv
