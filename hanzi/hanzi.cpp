// The glyph font R-IDOZI.dat and the text writers that store glyph bytes
// straight into the video memory of the four adapters.
#include "hanzi/hanzi.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "base/screen.h"
#include "hanzi/font_layout.h"
#include "platform/platform.h"

namespace sv {

namespace {

// A zone buffer: 20 zones from zone 16 on, read in one piece from the file.
constexpr int kZonesPerBuffer = 20;
constexpr unsigned kZoneBufferSize = kZonesPerBuffer * kZoneBytes;  // 60160
constexpr unsigned long kBufferThreshold = 260000;  // free bytes needed for the buffers

constexpr int kCellRows = 18;

// The drawable area of each profile: pixel rows and bytes per video line.
struct VideoGeometry {
  unsigned rows;
  unsigned bytes_per_line;
};
constexpr VideoGeometry kVideo[4] = {{200, 80}, {350, 80}, {348, 90}, {480, 80}};

// Ends the program with a message; the font file is closed first, since the
// object it belongs to is never completed.
[[noreturn]] void Fatal(const char* message) {
  if (Hanzi::XRHandle >= 0) close(Hanzi::XRHandle);
  Hanzi::XRHandle = -1;
  printf("%s", message);
  exit(1);
}

[[noreturn]] void FontDamaged() { Fatal("Error: font file R-IDOZI.DAT is damaged!\n"); }

// Address of the byte at pixel row `line`, byte column `col` in the layout of
// `profile`; false when it lies off the screen (nothing is stored then, so no
// address is ever formed outside video memory).
inline bool VideoAddress(int profile, unsigned long line, unsigned long col, unsigned* segment,
                         unsigned* offset) {
  if (profile < 0 || profile > 3) return false;
  const VideoGeometry& g = kVideo[profile];
  if (line >= g.rows || col >= g.bytes_per_line) return false;
  switch (profile) {
    case 0:  // CGA: even lines in one bank, odd lines in the other
      *segment = (line & 1) ? 0xBA00 : 0xB800;
      *offset = static_cast<unsigned>((line / 2) * 80 + col);
      return true;
    case 2:  // Hercules: four banks, line mod 4
      *segment = 0xB000 + static_cast<unsigned>(line % 4) * 0x200;
      *offset = static_cast<unsigned>((line / 4) * 90 + col);
      return true;
    default:  // EGA, VGA: planar, one window
      *segment = 0xA000;
      *offset = static_cast<unsigned>(line * 80 + col);
      return true;
  }
}

// The profile is read once per glyph by the callers: the stores cannot
// change it.
inline void Store(int profile, unsigned long line, unsigned long col, unsigned char value) {
  unsigned segment, offset;
  if (VideoAddress(profile, line, col, &segment, &offset)) pokeb(segment, offset, value);
}

// 0xFF in the byte of each plane (plane p at bits 8p..8p+7) that colour c has.
uint32_t PlaneLanes(unsigned char c) {
  return ((c & 1u) | (c & 2u) << 7 | (c & 4u) << 14 | (c & 8u) << 21) * 0xFFu;
}

bool Planar() {
  return graph_driver.graph_driver == 1 || graph_driver.graph_driver == 3;
}
bool TwoColour() {
  return graph_driver.graph_driver == 0 || graph_driver.graph_driver == 2;
}

// Draws `width` byte columns (1 or 2) of 18 rows; rows[i * width + k] is row i,
// byte k. Colour form: glyph pixels in c, the rest of the cell in bc.
void DrawColour(unsigned x, unsigned y, unsigned char c, unsigned char bc, const unsigned char* rows,
                int width) {
  const unsigned long col = static_cast<unsigned long>(x) - 1;  // x 0 wraps far off-screen
  const int profile = graph_driver.graph_driver;
  if (TwoColour()) {
    for (int i = 0; i < kCellRows; ++i)
      for (int k = 0; k < width; ++k) {
        unsigned char d = rows[i * width + k];
        Store(profile, static_cast<unsigned long>(y) + i, col + k,
              c == 0 ? static_cast<unsigned char>(~d) : d);
      }
    return;
  }
  if (!Planar()) return;
  // A plane at a time with the Map Mask on it: where the plane is in both
  // colours all ones, in the glyph's only the glyph, in the background's only
  // the rest, in neither nothing. The four passes come to one store of all
  // four planes per byte, and leave the Map Mask on the last plane.
  outportb(0x3C4, 2);  // sequencer index: Map Mask
  outportb(0x3C5, 0x08);
  const uint32_t fg = PlaneLanes(c), bg = PlaneLanes(bc);
  for (int i = 0; i < kCellRows; ++i)
    for (int k = 0; k < width; ++k) {
      const uint32_t d = rows[i * width + k] * 0x01010101u;
      unsigned segment, offset;
      if (VideoAddress(profile, static_cast<unsigned long>(y) + i, col + k, &segment, &offset))
        poke_planes(segment, offset, (d & fg) | (~d & bg));
    }
}

// Black-and-white form: colour 15 on 0, or inverted when c is 0, in one pass.
void DrawBW(unsigned x, unsigned y, unsigned char c, const unsigned char* rows, int width) {
  const unsigned long col = static_cast<unsigned long>(x) - 1;
  const int profile = graph_driver.graph_driver;
  if (Planar()) {
    outportb(0x3C4, 2);
    outportb(0x3C5, 0x0F);
  } else if (!TwoColour()) {
    return;
  }
  for (int i = 0; i < kCellRows; ++i)
    for (int k = 0; k < width; ++k) {
      unsigned char d = rows[i * width + k];
      Store(profile, static_cast<unsigned long>(y) + i, col + k,
            c == 0 ? static_cast<unsigned char>(~d) : d);
    }
}

// 18 rows of a single-byte code; codes beyond FontDot show as a blank cell.
void EnglishRows(unsigned char ch, unsigned char rows[kCellRows]) {
  for (int i = 0; i < kCellRows; ++i) rows[i] = ch < 128 ? Hanzi::FontDot[i][ch] : 0;
}

// The storage of the one text object; built and torn down by the start-up.
alignas(Hanzi) unsigned char hanzi_storage[sizeof(Hanzi)];
bool hanzi_constructed = false;
unsigned hanzi_generation = 0;

// The `flag` of WriteChar and of WriteChar_BW: the first byte of a GB2312
// pair waiting for its second, 0 when none waits. Kept here, not inside the
// writers, so that a run ended between the two bytes leaves the next run
// nothing waiting (ResetHanzi).
unsigned char write_char_flag = 0;
unsigned char write_char_bw_flag = 0;

}  // namespace

unsigned char Hanzi::FontDot[18][128];
int Hanzi::CharSize = 0;
unsigned char* Hanzi::CharBuf[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
int Hanzi::XRHandle = -1;

Hanzi& hanzi = *reinterpret_cast<Hanzi*>(hanzi_storage);

Hanzi::Hanzi() {
  const char* path = searchpath("R-IDOZI.dat");
  if (path == nullptr) {
    printf("Not find R-IDOZI.DAT\n");
    exit(1);
  }
  XRHandle = open_readonly(path);
  if (XRHandle < 0) {
    printf("Error: cannot open font file R-IDOZI.DAT!\n");
    exit(1);
  }
  // A short file would leave glyphs unread: refuse it before drawing anything.
  if (filelength(XRHandle) < kFontFileBytes) FontDamaged();
  ReadFont();

  const unsigned long free_bytes = coreleft();
  CharSize = 0;
  lseek(XRHandle, kFontZone16Offset, SEEK_SET);
  if (free_bytes > kBufferThreshold) {
    CharSize = 3;
    for (int k = 0; k <= CharSize; ++k) {
      CharBuf[k] = static_cast<unsigned char*>(malloc(kZoneBufferSize));
      if (CharBuf[k] == nullptr) Fatal("Memory overflow!");
      // The last buffer runs past the end of the file (zones 88-95 hold no
      // characters): what the file lacks stays zero.
      std::memset(CharBuf[k], 0, kZoneBufferSize);
      if (read(XRHandle, CharBuf[k], kZoneBufferSize) < 0) FontDamaged();
    }
  }

  pointx = 1;
  pointy = 1;
  wd_color = 7;
  bk_color = 4;
}

Hanzi::~Hanzi() {
  if (XRHandle >= 0) close(XRHandle);
  XRHandle = -1;
}

void Hanzi::ReadFont() {
  unsigned char* block = static_cast<unsigned char*>(malloc(kFontBlockBytes));
  if (block == nullptr) Fatal("Memory overflow!");
  if (lseek(XRHandle, kFontBlockOffset, SEEK_SET) != kFontBlockOffset ||
      read(XRHandle, block, kFontBlockBytes) != static_cast<int>(kFontBlockBytes)) {
    free(block);
    FontDamaged();
  }

  for (int n = 0; n < 128; ++n) {
    FontDot[0][n] = 0;
    FontDot[1][n] = 0;
    for (int i = 0; i < kBlockRows; ++i) FontDot[i + 2][n] = block[BlockGlyphOffset(n) + i];
  }

  // Frame pieces from the upper half of the block take the places of codes
  // 127 and 2-7. Code 127 takes 18 bytes from row 2 of code 0xC7 on (3186).
  const unsigned char* const from_c7 = block + BlockGlyphOffset(0xC7) + 2;
  for (int i = 0; i < 18; ++i) FontDot[i][127] = from_c7[i];
  struct Piece {
    int code;
    int source;    // the block's code whose rows become rows 2-17
    bool extend;   // rows 0-1 continue the vertical double line
  };
  static const Piece pieces[] = {
      {2, 0xC9, false}, {3, 0xBB, false}, {4, 0xBC, true},
      {5, 0xC8, true},  {6, 0xBA, true},  {7, 0xCD, false},
  };
  const unsigned char double_line_row1 = block[BlockGlyphOffset(0xBA) + 1];  // byte 2977
  for (const Piece& p : pieces) {
    const unsigned char top = p.extend ? double_line_row1 : 0;
    FontDot[0][p.code] = top;
    FontDot[1][p.code] = top;
    for (int i = 0; i < kBlockRows; ++i) FontDot[i + 2][p.code] = block[BlockGlyphOffset(p.source) + i];
  }
  free(block);
}

void Hanzi::ReadMatrix(unsigned char qu, unsigned char wei, unsigned char* matrix) {
  // Pairs that are no GB2312 character (zones 0, 10-15, 88 and above,
  // positions outside 1-94) give a blank glyph and touch neither the buffers'
  // ends nor the file beyond its glyphs.
  if (!FontHasGlyph(qu, wei)) {
    std::memset(matrix, 0, kGlyphBytes);
    return;
  }
  if (qu >= 16 && CharSize == 3) {
    // The buffers hold the file from zone 16 on without a gap.
    const unsigned char* buf = CharBuf[(qu - 16) / kZonesPerBuffer];
    const long place = ((qu - 16) % kZonesPerBuffer) * kZoneBytes + (wei - 1) * kGlyphBytes;
    std::memcpy(matrix, buf + place, kGlyphBytes);
    return;
  }
  const long offset = GlyphOffset(qu, wei);
  if (lseek(XRHandle, offset, SEEK_SET) != offset || read(XRHandle, matrix, kGlyphBytes) != kGlyphBytes)
    std::memset(matrix, 0, kGlyphBytes);
}

void Hanzi::GotoXY(unsigned int x, unsigned int y) {
  pointx = x;
  pointy = y;
}

void Hanzi::SetColor(unsigned char color) { wd_color = color; }

void Hanzi::SetBkColor(unsigned char bkcolor) { bk_color = bkcolor; }

void Hanzi::PutString(unsigned int x, unsigned int y, unsigned char c, unsigned char bc,
                      const char* format, ...) {
  char buf[81];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);  // cut at 80 bytes
  va_end(ap);
  const unsigned len = static_cast<unsigned>(std::strlen(buf));
  for (unsigned i = 0; i < len;) {
    const unsigned char b = static_cast<unsigned char>(buf[i]);
    if (b < 0x80) {
      _WriteEnglish(x + i, y, c, bc, b);
      i += 1;
    } else if (i + 1 < len) {
      _WriteChinese(x + i, y, c, bc, b, static_cast<unsigned char>(buf[i + 1]));
      i += 2;
    } else {
      _WriteEnglish(x + i, y, c, bc, ' ');  // a lead byte without its partner
      i += 1;
    }
  }
}

void Hanzi::WriteString(const char* format, ...) {
  char buf[81];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  for (const char* p = buf; *p != '\0'; ++p) WriteChar(static_cast<unsigned char>(*p));
}

void Hanzi::WriteChar(unsigned char ch) {
  unsigned char& flag = write_char_flag;
  if (ch >= 0xA0) {
    if (flag == 0) {
      flag = ch;
      return;
    }
    WriteChinese(pointx, pointy, wd_color, bk_color, flag, ch);
    flag = 0;
    pointx += 2;
    return;
  }
  flag = 0;
  WriteEnglish(pointx, pointy, wd_color, bk_color, ch);
  pointx += 1;
}

void Hanzi::WriteChar_BW(unsigned char ch) {
  unsigned char& flag = write_char_bw_flag;
  if (ch >= 0xA0) {
    if (flag == 0) {
      flag = ch;
      return;
    }
    WriteChinese_BW(pointx, pointy, wd_color, flag, ch);
    flag = 0;
    pointx += 2;
    return;
  }
  flag = 0;
  WriteEnglish_BW(pointx, pointy, wd_color, ch);
  pointx += 1;
}

namespace {
// Pixel row of text row `row`; rows before the first give an off-screen value
// without signed overflow.
unsigned RowTop(unsigned row) {
  return static_cast<unsigned>((static_cast<long>(row) - 1) * 18 + graph_screen.CharTop);
}
}  // namespace

void Hanzi::WriteEnglish(unsigned int x, unsigned int y, unsigned char c, unsigned char bc,
                         unsigned char ch) {
  _WriteEnglish(x, RowTop(y), c, bc, ch);
}

void Hanzi::_WriteEnglish(unsigned int x, unsigned int y, unsigned char c, unsigned char bc,
                          unsigned char ch) {
  unsigned char rows[kCellRows];
  EnglishRows(ch, rows);
  DrawColour(x, y, c, bc, rows, 1);
}

void Hanzi::WriteEnglish_BW(unsigned int x, unsigned int y, unsigned char c, unsigned char ch) {
  _WriteEnglish_BW(x, RowTop(y), c, ch);
}

void Hanzi::_WriteEnglish_BW(unsigned int x, unsigned int y, unsigned char c, unsigned char ch) {
  unsigned char rows[kCellRows];
  EnglishRows(ch, rows);
  DrawBW(x, y, c, rows, 1);
}

void Hanzi::WriteChinese(unsigned int x, unsigned int y, unsigned char c, unsigned char bc,
                         unsigned char ch1, unsigned char ch2) {
  _WriteChinese(x, RowTop(y), c, bc, ch1, ch2);
}

void Hanzi::_WriteChinese(unsigned int x, unsigned int y, unsigned char c, unsigned char bc,
                          unsigned char ch1, unsigned char ch2) {
  unsigned char matrix[kCellRows * 2];  // the glyph and two blank rows
  ReadMatrix(static_cast<unsigned char>(ch1 + 0x60), static_cast<unsigned char>(ch2 + 0x60), matrix);
  std::memset(matrix + kGlyphBytes, 0, sizeof matrix - kGlyphBytes);
  DrawColour(x, y, c, bc, matrix, 2);
}

void Hanzi::WriteChinese_BW(unsigned int x, unsigned int y, unsigned char c, unsigned char ch1,
                            unsigned char ch2) {
  _WriteChinese_BW(x, RowTop(y), c, ch1, ch2);
}

void Hanzi::_WriteChinese_BW(unsigned int x, unsigned int y, unsigned char c, unsigned char ch1,
                             unsigned char ch2) {
  unsigned char matrix[kCellRows * 2];  // the glyph and two blank rows
  ReadMatrix(static_cast<unsigned char>(ch1 + 0x60), static_cast<unsigned char>(ch2 + 0x60), matrix);
  std::memset(matrix + kGlyphBytes, 0, sizeof matrix - kGlyphBytes);
  DrawBW(x, y, c, matrix, 2);
}

void ConstructHanzi() {
  if (hanzi_constructed) DestroyHanzi();
  // A second start-up in one process (tests) gives back the first one's
  // buffers; they were counted against that run's budget, not this one's.
  const unsigned long budget = coreleft();
  for (unsigned char*& buf : Hanzi::CharBuf) {
    if (buf != nullptr) free(buf);
    buf = nullptr;
  }
  SetFreeMemory(budget);
  Hanzi::CharSize = 0;
  ++hanzi_generation;
  new (hanzi_storage) Hanzi();
  hanzi_constructed = true;
}

void DestroyHanzi() {
  if (!hanzi_constructed) return;
  hanzi.~Hanzi();
  hanzi_constructed = false;
}

void ResetHanzi() {
  DestroyHanzi();
  write_char_flag = 0;
  write_char_bw_flag = 0;
}

bool HanziConstructed() { return hanzi_constructed; }

unsigned HanziGeneration() { return hanzi_generation; }

}  // namespace sv
