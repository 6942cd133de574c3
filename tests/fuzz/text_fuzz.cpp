// The glyph font and the text writers on all four adapters: a font whose
// single-byte block holds any bytes, a font cut short, and texts of any bytes
// drawn anywhere in any colours. A short font ends the program before
// anything is drawn; a string drawn changes nothing outside its own cells; a
// glyph reads the same from the zone buffers as from the file; a pair that is
// no GB2312 character gives a blank glyph.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using svfuzz::Broken;

constexpr long kFontFileSize = 247863;   // what every valid character needs
constexpr long kBlockOffset = 243767;    // the 8x16 single-byte block
constexpr unsigned kBlockSize = 4096;
constexpr int kCellRows = 18;

const std::string& BuiltFont() {
  static const std::string font = svfuzz::ReadWhole(svtest::BuiltData("R-IDOZI.dat"));
  return font;
}

void WriteAt(const std::string& path, long offset, const std::string& bytes) {
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(offset);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// PutString at byte column x (from 1), pixel row y: nothing outside the
// cells of the text it was given changes.
void CheckPutString(svtest::TestMachine& tm, svfuzz::Input& in) {
  const unsigned x = in.Byte();
  const unsigned y = in.Word() % 1024;
  const unsigned char c = in.Byte(), bc = in.Byte();
  const std::string text = in.Bytes(in.Byte() % 100);
  const std::vector<uint8_t> before = tm.m().Frame();
  sv::hanzi.PutString(x, y, c, bc, "%s", text.c_str());
  const std::vector<uint8_t> after = tm.m().Frame();
  const long cells = static_cast<long>(std::min<size_t>(std::strlen(text.c_str()), 80));
  const long w = tm.m().FrameWidth(), h = tm.m().FrameHeight();
  const long left = std::clamp((static_cast<long>(x) - 1) * 8, 0L, w);
  const long right = std::clamp((static_cast<long>(x) - 1 + cells) * 8, 0L, w);
  // Row by row: the whole row above and below the cells, the parts of the
  // cells' rows left and right of them.
  for (long py = 0; py < h; ++py) {
    const uint8_t* b = before.data() + py * w;
    const uint8_t* a = after.data() + py * w;
    const bool cell_row = py >= static_cast<long>(y) && py < static_cast<long>(y) + kCellRows;
    const bool same = cell_row ? std::memcmp(b, a, left) == 0 && std::memcmp(b + right, a + right, w - right) == 0
                               : std::memcmp(b, a, w) == 0;
    if (!same) Broken("PutString changed a pixel outside its text's cells");
  }
}

void CheckGlyph(svfuzz::Input& in) {
  const unsigned char qu = in.Byte(), wei = in.Byte();
  unsigned char read[32], from_file[32];
  sv::hanzi.ReadMatrix(qu, wei, read);
  const bool valid = ((qu >= 1 && qu <= 9) || (qu >= 16 && qu <= 87)) && wei >= 1 && wei <= 94;
  if (!valid) {
    for (unsigned char b : read)
      if (b != 0) Broken("a pair that is no character gave a glyph");
    return;
  }
  if (sv::Hanzi::CharSize != 3) return;
  sv::Hanzi::CharSize = 0;  // the same glyph, read from the file
  sv::hanzi.ReadMatrix(qu, wei, from_file);
  sv::Hanzi::CharSize = 3;
  if (std::memcmp(read, from_file, sizeof read) != 0) Broken("a zone buffer holds another glyph");
}

void Draw(svfuzz::Input& in) {
  const unsigned x = in.Byte(), y = in.Byte();
  const unsigned char c = in.Byte(), bc = in.Byte();
  const unsigned char ch1 = in.Byte(), ch2 = in.Byte();
  switch (in.Byte() % 4) {
    case 0: sv::hanzi.WriteEnglish(x, y, c, bc, ch1); break;
    case 1: sv::hanzi.WriteEnglish_BW(x, y, c, ch1); break;
    case 2: sv::hanzi.WriteChinese(x, y, c, bc, ch1, ch2); break;
    default: sv::hanzi.WriteChinese_BW(x, y, c, ch1, ch2); break;
  }
}

void WriteChars(svfuzz::Input& in, bool bw) {
  sv::hanzi.GotoXY(in.Byte(), in.Byte());
  sv::hanzi.SetColor(in.Byte());
  sv::hanzi.SetBkColor(in.Byte());
  const std::string text = in.Bytes(in.Byte() % 100);
  if (!bw) {
    sv::hanzi.WriteString("%s", text.c_str());
    return;
  }
  for (unsigned char b : text) sv::hanzi.WriteChar_BW(b);
}

}  // namespace

// Byte 0: adapter (bits 0-1), little memory (bit 2: glyphs read from the
// file), a patched single-byte block (bit 3), a font cut short (bit 4). Then
// the patch or the cut, then drawing steps to the end of the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  svfuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  const std::string font = svfuzz::Scratch().File("R-IDOZI.dat");
  if (!std::filesystem::exists(font)) svfuzz::CopyBuiltData({"R-IDOZI.dat"});
  svtest::TestMachine tm(svfuzz::AdapterOf(mode));
  const unsigned long memory = mode & 4 ? 200000 : 600000;
  sv::SetFreeMemory(memory);

  long patched_at = -1;
  std::string patch;
  if (mode & 8) {
    patched_at = kBlockOffset + in.Word() % kBlockSize;
    patch = in.Bytes(std::min<size_t>(in.Byte(), kFontFileSize - patched_at));
    WriteAt(font, patched_at, patch);
  }
  const bool cut = mode & 16;
  if (cut) std::filesystem::resize_file(font, kFontFileSize - 1 - in.Word());

  // The font is read again only when it or the memory differs from the last
  // start-up's.
  static unsigned long built_memory = 0;
  static bool built_from_patch = false;
  bool ended = false;
  if (!sv::HanziConstructed() || built_memory != memory || built_from_patch || patched_at >= 0 || cut) {
    built_memory = memory;
    built_from_patch = patched_at >= 0;
    try {
      sv::ConstructHanzi();
    } catch (const sv::ProgramExit&) {
      ended = true;
    }
  }
  if (patched_at >= 0) WriteAt(font, patched_at, BuiltFont().substr(patched_at, patch.size()));
  if (cut) svfuzz::CopyBuiltData({"R-IDOZI.dat"});
  if (ended != cut) Broken(cut ? "a short font was taken" : "a whole font was refused");
  if (ended) {
    if (tm.m().console_text().find("damaged") == std::string::npos) Broken("a short font ended silently");
    return 0;
  }

  // A lead byte the last input left waiting in the character writers goes.
  sv::hanzi.GotoXY(1, 1);
  sv::hanzi.WriteChar(' ');
  sv::hanzi.WriteChar_BW(' ');

  int checked = 0;
  for (int step = 0; step < 32 && in.left() > 0; ++step) {
    switch (in.Byte() % 5) {
      case 0:
        if (checked++ == 0) {
          CheckPutString(tm, in);
        } else {
          const unsigned x = in.Byte(), y = in.Word() % 1024;
          const unsigned char c = in.Byte(), bc = in.Byte();
          sv::hanzi.PutString(x, y, c, bc, "%s", in.Bytes(in.Byte() % 100).c_str());
        }
        break;
      case 1: WriteChars(in, false); break;
      case 2: WriteChars(in, true); break;
      case 3: Draw(in); break;
      default: CheckGlyph(in); break;
    }
  }
  return 0;
}
