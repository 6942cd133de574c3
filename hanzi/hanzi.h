// The glyph font R-IDOZI.dat and the drawing of mixed GB2312 and single-byte
// text straight into video memory.
#pragma once

namespace sv {

class Hanzi {
 public:
  // Single-byte glyphs, 18 rows x 128 codes, [row][code], MSB leftmost.
  static unsigned char FontDot[18][128];
  // 3 when the four zone buffers are loaded, 0 when none is.
  static int CharSize;
  // Zone buffers: entry k holds zones 16 + 20k .. 35 + 20k; the fifth is never set.
  static unsigned char* CharBuf[5];
  // The open font file, for the whole run.
  static int XRHandle;

  unsigned int pointx;
  unsigned int pointy;
  unsigned char wd_color;
  unsigned char bk_color;

  Hanzi();
  ~Hanzi();

  void ReadFont();
  void ReadMatrix(unsigned char qu, unsigned char wei, unsigned char* matrix);

  void GotoXY(unsigned int x, unsigned int y);
  void SetColor(unsigned char color);
  void SetBkColor(unsigned char bkcolor);
  // Formats into an 81-byte buffer (cut at 80 bytes) and draws from column x
  // at pixel row y. Callers pass texts of their own through "%s".
  void PutString(unsigned int x, unsigned int y, unsigned char c, unsigned char bc,
                 const char* format, ...) __attribute__((format(printf, 6, 7)));
  void WriteString(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void WriteChar(unsigned char ch);
  void WriteChar_BW(unsigned char ch);
  void WriteEnglish(unsigned int x, unsigned int y, unsigned char c, unsigned char bc,
                    unsigned char ch);
  void _WriteEnglish(unsigned int x, unsigned int y, unsigned char c, unsigned char bc,
                     unsigned char ch);
  void WriteEnglish_BW(unsigned int x, unsigned int y, unsigned char c, unsigned char ch);
  void _WriteEnglish_BW(unsigned int x, unsigned int y, unsigned char c, unsigned char ch);
  void WriteChinese(unsigned int x, unsigned int y, unsigned char c, unsigned char bc,
                    unsigned char ch1, unsigned char ch2);
  void _WriteChinese(unsigned int x, unsigned int y, unsigned char c, unsigned char bc,
                     unsigned char ch1, unsigned char ch2);
  void WriteChinese_BW(unsigned int x, unsigned int y, unsigned char c, unsigned char ch1,
                       unsigned char ch2);
  void _WriteChinese_BW(unsigned int x, unsigned int y, unsigned char c, unsigned char ch1,
                        unsigned char ch2);
};

// The one text object. It is built by the start-up sequence (ConstructHanzi)
// after the machine exists, not at program load, and destroyed at the end.
extern Hanzi& hanzi;
void ConstructHanzi();
void DestroyHanzi();
// Hanzi as a fresh run finds it: no text object, and no first byte waiting
// in either writer. The glyphs loaded last stay for readers of the last
// screen (the screen dump) until the next ConstructHanzi loads its own.
// Part of the run-wide reset (shell/run_state.h).
void ResetHanzi();
bool HanziConstructed();
// Counts the start-ups, so readers of the font (the screen dump) know when
// another font may have been loaded.
unsigned HanziGeneration();

}  // namespace sv
