// The glyph font file: where each glyph is read from, the single-byte table,
// the zone buffers, and what a missing, damaged or odd input gives.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "tests/hanzi/pattern_font.h"
#include "tests/support/running_system.h"

namespace svtest {
namespace {

using Matrix = std::array<unsigned char, 32>;

Matrix FileBytes(long offset) {
  Matrix m;
  for (int i = 0; i < 32; ++i) m[i] = PatternByte(offset + i);
  return m;
}

// The matrix is filled with 0xEE first, so a ReadMatrix that writes nothing cannot pass for the
// blank glyph the bad-pair test expects.
Matrix Read(unsigned char qu, unsigned char wei) {
  Matrix m;
  m.fill(0xEE);
  sv::hanzi.ReadMatrix(qu, wei, m.data());
  return m;
}

// A machine and an empty working directory; each test writes its own font.
class FontFile : public ::testing::Test, protected RunningSystem {
 protected:
  FontFile() : RunningSystem(emu::Adapter::Vga, {}) {}
};

// One character and the file offset its 32 bytes must come from. Zones 1 to 9 start at 55 and
// zones from 16 on at 27127, 94 matrices to a zone. So 9/94 is 55 + (8 * 94 + 93) * 32 = 27095,
// and 55/94 is 27127 + (39 * 94 + 93) * 32 = 147415.
struct Place {
  unsigned char qu, wei;
  long file_offset;
};
// B0A1 opens zone 16; 9/94 is the last matrix before it; 55/94 ends buffer 1
// and 56/1 starts buffer 2; 87/94 is the last character.
constexpr Place kPlaces[] = {{1, 1, 55},        {9, 94, 27095},   {16, 1, 27127},
                             {55, 94, 147415},  {56, 1, 147447},  {87, 94, 243671}};

TEST_F(FontFile, GivenEitherMemoryBudgetWhenReadingMatricesThenEachComesFromItsFileOffset) {
  // The two budgets stand on either side of the limit. 260000 leaves CharSize 0 and glyphs are
  // read from the file; one byte more gives the zone buffers. Both ways must return the same
  // bytes.
  for (unsigned long free_bytes : {260000ul, 260001ul}) {
    SCOPED_TRACE(free_bytes);
    StartHanzi(dir, PatternFont(), free_bytes);
    EXPECT_EQ(sv::Hanzi::CharSize, free_bytes > 260000 ? 3 : 0);
    for (const Place& p : kPlaces) {
      SCOPED_TRACE(testing::Message() << int(p.qu) << "/" << int(p.wei));
      EXPECT_EQ(Read(p.qu, p.wei), FileBytes(p.file_offset));
    }
    sv::DestroyHanzi();
  }
}

TEST_F(FontFile, GivenMoreThan260000BytesFreeThenFourBuffersHoldZones16To95InFileOrder) {
  StartHanzi(dir, PatternFont(), 260001);
  ASSERT_EQ(sv::Hanzi::CharSize, 3);
  for (int k = 0; k < 4; ++k) ASSERT_NE(sv::Hanzi::CharBuf[k], nullptr);
  // A buffer is 20 zones of 94 matrices of 32 bytes, 60160 in all, so four of them cover zones 16
  // to 95 and the next slot stays null.
  EXPECT_EQ(sv::Hanzi::CharBuf[4], nullptr);
  // 55/94 is the last matrix of buffer 1, 56/1 the first of buffer 2.
  EXPECT_EQ(std::memcmp(sv::Hanzi::CharBuf[1] + 60128, FileBytes(147415).data(), 32), 0);
  EXPECT_EQ(std::memcmp(sv::Hanzi::CharBuf[2], FileBytes(147447).data(), 32), 0);
  // Buffer 3 runs past the end of the file; the part the file lacks is zero.
  const long in_file = kFontFileSize - (27127 + 3 * 60160);
  // Buffer 3 starts at file offset 207607 (zone 76). With a file of 247863 bytes, 40256 of its
  // bytes come from the file: index 40255 is the file's last byte and index 40256 the first zero.
  EXPECT_EQ(sv::Hanzi::CharBuf[3][in_file - 1], PatternByte(kFontFileSize - 1));
  EXPECT_EQ(sv::Hanzi::CharBuf[3][in_file], 0);
  // Only the four buffers may still be charged once loading is over: 260001 - 240640 leaves 19361
  // bytes.
  EXPECT_EQ(sv::coreleft(), 260001ul - 4 * 60160);
}

TEST_F(FontFile, WhenLoadedThenFontDotHoldsTheBlockWithTheFramePiecesInPlace) {
  StartHanzi(dir, PatternFont());
  auto block = [](int k) { return PatternByte(kBlockOffset + k); };
  // FontDot is indexed by row, then code, with 18 rows to a code. An ordinary code has two blank
  // rows and then its 16 block bytes: 0x41 takes block bytes 1040 to 1055 into rows 2 to 17.
  for (int code : {0x00, 0x01, 0x41, 0x7E}) {
    EXPECT_EQ(sv::Hanzi::FontDot[0][code], 0);
    EXPECT_EQ(sv::Hanzi::FontDot[1][code], 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sv::Hanzi::FontDot[i + 2][code], block(code * 16 + i)) << code;
  }
  // Code 127 fills all 18 rows from one run of block bytes, 3186 to 3203, which does not start on
  // a 16-byte glyph boundary.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(sv::Hanzi::FontDot[i][127], block(3186 + i));
  // Codes 2 to 7 show the glyph at source instead of their own. An extended piece repeats block
  // byte 2977, row 1 of 0xBA, in its two top rows, where the others stay blank.
  struct Piece {
    int code, source;
    bool extended;
  };
  const Piece pieces[] = {{2, 0xC9 * 16, false}, {3, 0xBB * 16, false}, {4, 0xBC * 16, true},
                          {5, 0xC8 * 16, true},  {6, 0xBA * 16, true},  {7, 0xCD * 16, false}};
  for (const Piece& p : pieces) {
    SCOPED_TRACE(p.code);
    const unsigned char top = p.extended ? block(2977) : 0;
    EXPECT_EQ(sv::Hanzi::FontDot[0][p.code], top);
    EXPECT_EQ(sv::Hanzi::FontDot[1][p.code], top);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sv::Hanzi::FontDot[i + 2][p.code], block(p.source + i));
  }
  EXPECT_EQ(sv::Hanzi::FontDot[3][6], sv::Hanzi::FontDot[0][6]);  // row 3 of code 6 is block byte 2977 too
}

TEST_F(FontFile, GivenPairsThatAreNoCharacterThenTheGlyphIsBlankFromBuffersAndFile) {
  // The pairs lie just outside each valid range, or far from it. 88/1 and 95/94 fall within the
  // span of buffer 3, so having a buffer for a zone does not make its pairs valid.
  const std::array<std::array<unsigned char, 2>, 9> bad = {{
      {0, 1}, {10, 1}, {15, 94}, {88, 1}, {95, 94}, {255, 255}, {16, 0}, {16, 95}, {1, 200}}};
  for (unsigned long free_bytes : {100000ul, 600000ul}) {
    StartHanzi(dir, PatternFont(), free_bytes);
    for (const auto& pair : bad) EXPECT_EQ(Read(pair[0], pair[1]), Matrix{}) << int(pair[0]) << "/" << int(pair[1]);
    sv::DestroyHanzi();
  }
}

// One way for start-up to fail. The message is compared with the whole console text, so extra
// output fails the test too.
struct StartFailure {
  const char* name;
  long file_size;  // -1: no file at all
  unsigned long free_bytes;
  const char* message;
};

void PrintTo(const StartFailure& f, std::ostream* os) { *os << f.name; }

class FontStart : public FontFile, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(FontStart, GivenABadStartThenTheProgramEndsWithItsMessageAndStatus1) {
  const StartFailure& f = GetParam();
  sv::SetDataDirectory("");
  sv::SetFreeMemory(f.free_bytes);
  if (f.file_size >= 0) dir.Write("R-IDOZI.dat", PatternFont(f.file_size));
  try {
    sv::ConstructHanzi();
    FAIL() << "the program went on";
  } catch (const sv::ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_EQ(tm.m().console_text(), f.message);
  EXPECT_FALSE(sv::HanziConstructed());
}

// Each case spoils one thing only: the truncated file lacks a single byte, and the last case has a
// whole font but too little memory.
INSTANTIATE_TEST_SUITE_P(
    Failures, FontStart,
    ::testing::Values(StartFailure{"Missing", -1, 600000, "Not find R-IDOZI.DAT\n"},
                      StartFailure{"Truncated", kFontFileSize - 1, 600000,
                                   "Error: font file R-IDOZI.DAT is damaged!\n"},
                      StartFailure{"Empty", 0, 600000, "Error: font file R-IDOZI.DAT is damaged!\n"},
                      StartFailure{"NoRoomForTheWorkBlock", kFontFileSize, 4095, "Memory overflow!"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FontFile, GivenAFontFileThatCannotBeOpenedThenTheProgramEndsWithAMessage) {
  dir.Write("R-IDOZI.dat", PatternFont());
  sv::SetDataDirectory("");
  // With no file descriptor left, the open fails whoever runs the test.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit none = saved;
  // Only the soft limit drops. The hard limit stays, so the process may raise the soft one again
  // without privileges.
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  // Stays -1 if ConstructHanzi returns normally. The checks wait until the limit is restored.
  int status = -1;
  try {
    sv::ConstructHanzi();
  } catch (const sv::ProgramExit& e) {
    status = e.status;
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tm.m().console_text(), "Error: cannot open font file R-IDOZI.DAT!\n");
}

TEST_F(FontFile, WhenDestroyedThenTheFontFileIsClosed) {
  StartHanzi(dir, PatternFont());
  const int handle = sv::Hanzi::XRHandle;
  ASSERT_GE(handle, 0);
  sv::DestroyHanzi();
  // fcntl gives -1 for a descriptor that is not open. The number was copied before DestroyHanzi,
  // and nothing may open a file in between, or it could be reused.
  EXPECT_EQ(::fcntl(handle, F_GETFD), -1);
}

// ---------------------------------------------------------------- mkfont output

// The 16x16 matrix Unifont draws for a code point (8-wide glyphs centred).
Matrix UnifontMatrix(unsigned code_point) {
  std::ifstream in("/usr/share/unifont/unifont.hex");
  char key[16];
  std::snprintf(key, sizeof key, "%04X:", code_point);
  std::string line;
  while (std::getline(in, line)) {
    // The key is four hex digits and the colon, so this finds code points up to FFFF.
    if (line.compare(0, 5, key) != 0) continue;
    const std::string hex = line.substr(5);
    Matrix m{};
    auto byte = [&](size_t i) { return static_cast<unsigned char>(std::stoul(hex.substr(i * 2, 2), nullptr, 16)); };
    for (int row = 0; row < 16; ++row) {
      // 64 hex digits are a 16-wide glyph, two bytes a row; fewer mean 8 wide, one byte a row.
      // Splitting that byte puts four blank columns on each side: 0x18 becomes 0x01, 0x80.
      if (hex.size() >= 64) {
        m[row * 2] = byte(row * 2);
        m[row * 2 + 1] = byte(row * 2 + 1);
      } else {
        m[row * 2] = static_cast<unsigned char>(byte(row) >> 4);
        m[row * 2 + 1] = static_cast<unsigned char>(byte(row) << 4);
      }
    }
    return m;
  }
  ADD_FAILURE() << "no Unifont glyph " << key;
  return {};
}

TEST(BuiltFont, GivenTheBuiltFontThenUnifontGlyphsAndTheCodePage437BlockAreAtTheirOffsets) {
  std::ifstream in(BuiltData("R-IDOZI.dat"), std::ios::binary);
  ASSERT_TRUE(in) << "R-IDOZI.dat not built";
  std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(font.size(), static_cast<size_t>(kFontFileSize));
  struct Char {
    long offset;
    unsigned code_point;
  };
  // Zone and position are the GB2312 bytes less 0xA0: A3C1 is 3/33, at offset 55 + (2 * 94 + 32) *
  // 32 = 7095.
  const Char chars[] = {{27127, 0x554A},                          // B0A1 啊, zone 16
                        {55 + ((3 - 1) * 94 + 33 - 1) * 32, 0xFF21},  // A3C1 Ａ, zone 3
                        {55 + ((6 - 1) * 94 + 1 - 1) * 32, 0x0391}};  // A6A1 Α, 8 wide in Unifont
  for (const Char& c : chars) {
    Matrix m;
    std::memcpy(m.data(), font.data() + c.offset, 32);
    EXPECT_EQ(m, UnifontMatrix(c.code_point)) << std::hex << c.code_point;
  }
  const unsigned char* block = reinterpret_cast<const unsigned char*>(font.data()) + kBlockOffset;
  // 0xBA is the double vertical line: the same two strokes in every row.
  for (int i = 1; i < 16; ++i) EXPECT_EQ(block[0xBA * 16 + i], block[0xBA * 16]);
  EXPECT_EQ(__builtin_popcount(block[0xBA * 16]), 4);
  // 0x1E is the small up-pointing triangle: rows only ever grow downwards.
  int last = 0, widest = 0;
  for (int i = 0; i < 16; ++i) {
    const int bits = __builtin_popcount(block[0x1E * 16 + i]);
    // Blank rows are skipped and leave last alone, so empty rows below the triangle do not count
    // as shrinking.
    if (bits > 0) {
      EXPECT_GE(bits, last);
      last = bits;
    }
    widest = std::max(widest, bits);
  }
  // An entirely blank glyph would pass the loop; this makes sure something was drawn.
  EXPECT_GE(widest, 5);
  EXPECT_EQ(block['A' * 16 + 0], 0);  // letters keep blank rows above them
}

}  // namespace
}  // namespace svtest
