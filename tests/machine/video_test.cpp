#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

using emu::Adapter;
using emu::Machine;

struct AddressCase {
  Adapter adapter;
  int row, column;
  uint16_t segment, offset;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << emu::AdapterName(c.adapter) << " row " << c.row << " column " << c.column;
}

class VideoLayout : public ::testing::TestWithParam<AddressCase> {};

// The byte of a pixel row and byte column sits where the adapter's layout puts
// it, and a pixel drawn there is that byte's most significant bit.
TEST_P(VideoLayout, GivenRowAndColumnWhenAddressedThenByteIsAtLayoutAddress) {
  const AddressCase& c = GetParam();
  Machine m(c.adapter);
  m.SetGraphicsMode(true);
  uint16_t seg = 0, off = 0;
  ASSERT_TRUE(m.RowAddress(c.row, c.column, &seg, &off));
  EXPECT_EQ(seg, c.segment);
  EXPECT_EQ(off, c.offset);

  m.SetPixel(c.column * 8, c.row, 15);
  EXPECT_EQ(m.PeekB(c.segment, c.offset), 0x80);

  m.PokeB(c.segment, c.offset, 0x81);
  EXPECT_EQ(m.Pixel(c.column * 8, c.row), 15);
  EXPECT_EQ(m.Pixel(c.column * 8 + 1, c.row), 0);
  EXPECT_EQ(m.Pixel(c.column * 8 + 7, c.row), 15);
  // Nothing else on the screen changed.
  int lit = 0;
  for (uint8_t p : m.Frame()) lit += p != 0;
  EXPECT_EQ(lit, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, VideoLayout,
    ::testing::Values(AddressCase{Adapter::Cga, 0, 0, 0xB800, 0},
                      AddressCase{Adapter::Cga, 1, 0, 0xBA00, 0},
                      AddressCase{Adapter::Cga, 2, 3, 0xB800, 83},
                      AddressCase{Adapter::Cga, 199, 79, 0xBA00, 7999},
                      AddressCase{Adapter::Ega, 22, 5, 0xA000, 1765},
                      AddressCase{Adapter::Ega, 349, 79, 0xA000, 27999},
                      AddressCase{Adapter::Vga, 479, 79, 0xA000, 38399},
                      AddressCase{Adapter::Hercules, 0, 0, 0xB000, 0},
                      AddressCase{Adapter::Hercules, 1, 0, 0xB200, 0},
                      AddressCase{Adapter::Hercules, 3, 2, 0xB600, 2},
                      AddressCase{Adapter::Hercules, 5, 1, 0xB200, 91},
                      AddressCase{Adapter::Hercules, 347, 89, 0xB600, 7829}));

class EveryAdapter : public ::testing::TestWithParam<Adapter> {};

TEST_P(EveryAdapter, GivenAddressOutsideVideoMemoryWhenWrittenThenIgnored) {
  Machine m(GetParam());
  m.SetGraphicsMode(true);
  const struct { uint16_t seg, off; } outside[] = {
      {0x0000, 0x0000}, {0x9FFF, 0x000F}, {0xC000, 0x0000}, {0xFFFF, 0xFFFF},
      {0xBC00, 0x0000},  // past CGA's 16 KB
      {0xB800, 0x8000},  // past Hercules page 0
  };
  for (const auto& a : outside) m.PokeB(a.seg, a.off, 0xFF);
  for (uint8_t p : m.Frame()) ASSERT_EQ(p, 0);
  m.SetPixel(-1, 0, 15);
  m.SetPixel(m.width(), 0, 15);
  m.SetPixel(0, m.height(), 15);
  for (uint8_t p : m.Frame()) ASSERT_EQ(p, 0);
  EXPECT_EQ(m.Pixel(-1, -1), 0);
}

TEST_P(EveryAdapter, GivenTwoColourOrPlanarWhenColourSetThenReadBackAsDesigned) {
  Machine m(GetParam());
  m.SetGraphicsMode(true);
  m.SetPixel(10, 10, 6);
  m.SetPixel(11, 10, 0);
  EXPECT_EQ(m.Pixel(10, 10), m.planar() ? 6 : 15);
  EXPECT_EQ(m.Pixel(11, 10), 0);
}

TEST_P(EveryAdapter, GivenTextModeWhenFrameTakenThenItIsTheTextScreen) {
  Machine m(GetParam());
  EXPECT_FALSE(m.graphics_mode());
  EXPECT_EQ(m.FrameWidth(), 640);
  EXPECT_EQ(m.FrameHeight(), 400);
  m.SetGraphicsMode(true);
  EXPECT_EQ(m.FrameWidth(), m.width());
  EXPECT_EQ(m.FrameHeight(), m.height());
  EXPECT_EQ(m.Frame().size(), static_cast<size_t>(m.width()) * m.height());
}

// The image services' row spans read and set exactly what Pixel and SetPixel
// would one pixel at a time: clipped at both edges, the Map Mask honoured.
TEST_P(EveryAdapter, GivenRowSpansWhenSetAndReadThenTheyActPixelByPixel) {
  Machine spans(GetParam()), pixels(GetParam());
  unsigned seed = 11;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (Machine* m : {&spans, &pixels}) m->SetGraphicsMode(true);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < spans.width(); ++x) {
      const uint8_t c = next() & 15;
      spans.SetPixel(x, y, c);
      pixels.SetPixel(x, y, c);
    }
  for (Machine* m : {&spans, &pixels}) {
    m->Out(0x3C4, 2);
    m->Out(0x3C5, 0x05);  // planes 0 and 2 (nothing on the two-colour adapters)
  }
  const struct { int y, x0, n; } cases[] = {
      {0, 0, 8}, {1, 3, 2}, {2, 5, 30}, {3, -6, 20}, {0, spans.width() - 9, 40},
      {1, -3, spans.width() + 6}, {-1, 0, 16}, {spans.height(), 0, 16}, {2, 17, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> colors(static_cast<size_t>(c.n) + 1);
    for (uint8_t& v : colors) v = next() & 15;
    spans.PutRow(c.y, c.x0, c.n, colors.data());
    for (int k = 0; k < c.n; ++k) pixels.SetPixel(c.x0 + k, c.y, colors[k]);
    ASSERT_EQ(spans.Frame(), pixels.Frame()) << c.y << " " << c.x0 << " " << c.n;
    for (int plane = 0; plane < 4; ++plane)
      for (uint32_t i = 0; i < 4 * 90; ++i)
        ASSERT_EQ(spans.PlaneByte(plane, i), pixels.PlaneByte(plane, i));
    std::vector<uint8_t> read(colors.size(), 0xAA);
    spans.GetRow(c.y, c.x0, c.n, read.data());
    for (int k = 0; k < c.n; ++k) ASSERT_EQ(read[k], pixels.Pixel(c.x0 + k, c.y)) << k;
    EXPECT_EQ(read[c.n], 0xAA);  // nothing past the span
  }
}

// The generation moves with the picture: a write that changes video memory or
// the text screen, a mode set; not a write that leaves every bit as it was.
TEST_P(EveryAdapter, GivenWritesThenVideoGenerationGrowsOnlyWhenThePictureChanges) {
  Machine m(GetParam());
  uint64_t seen = m.video_generation();
  auto grew = [&] {
    const bool g = m.video_generation() > seen;
    seen = m.video_generation();
    return g;
  };
  m.ConsoleWrite("A");  // text mode: the character lands in the text screen
  EXPECT_TRUE(grew());
  m.SetGraphicsMode(true);
  EXPECT_TRUE(grew());
  uint16_t seg = 0, off = 0;
  ASSERT_TRUE(m.RowAddress(10, 3, &seg, &off));
  const struct { const char* what; std::function<void()> write; bool changes; } cases[] = {
      {"byte", [&] { m.PokeB(seg, off, 0x5A); }, true},
      {"same byte", [&] { m.PokeB(seg, off, 0x5A); }, false},
      {"outside", [&] { m.PokeB(0xC000, 0, 0xFF); }, false},
      {"pixel", [&] { m.SetPixel(0, 0, 15); }, true},
      {"same pixel", [&] { m.SetPixel(0, 0, 15); }, false},
      {"row", [&] { m.FillRow(5, 3, 60, 0xFF, 15); }, true},
      {"same row", [&] { m.FillRow(5, 3, 60, 0xFF, 15); }, false},
      {"span", [&] { const uint8_t c[3] = {15, 0, 15}; m.PutRow(7, 1, 3, c); }, true},
      {"Map Mask", [&] { m.Out(0x3C4, 2); m.Out(0x3C5, 0x00); }, false},
      {"console", [&] { m.ConsoleWrite("B"); }, true},
      {"mode set", [&] { m.SetGraphicsMode(true); }, true},
  };
  for (const auto& c : cases) {
    c.write();
    EXPECT_EQ(grew(), c.changes) << c.what;
  }
  if (m.planar()) {  // every plane disabled: a store reaches nothing
    m.Out(0x3C4, 2);
    m.Out(0x3C5, 0x00);
    m.PokeB(seg, off, 0xFF);
    EXPECT_FALSE(grew());
    EXPECT_EQ(m.PlaneByte(0, off), 0);
  }
}

// The frame a front end shows is the screen pixel for pixel: in graphics
// mode each pixel's colour, in text mode each cell's ROM glyph in grey.
TEST_P(EveryAdapter, GivenPixelsAndTextThenTheFrameHoldsEveryPixelAsTheScreenHasIt) {
  Machine m(GetParam());
  m.ConsoleWrite("Az\x01");
  std::vector<uint8_t> f = m.Frame();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool lit = emu::RomGlyph(m.TextChar(x / 8, 0))[y] & (0x80 >> (x % 8));
      ASSERT_EQ(f[static_cast<size_t>(y) * 640 + x], lit ? 7 : 0) << x << "," << y;
    }
  m.SetGraphicsMode(true);
  uint32_t seed = 12345;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245u + 12345u;
    m.SetPixel(static_cast<int>(seed >> 8) % m.width(), static_cast<int>(seed >> 20) % m.height(),
               static_cast<uint8_t>(seed >> 4) & 15);
  }
  f = m.Frame();
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x)
      ASSERT_EQ(f[static_cast<size_t>(y) * m.width() + x], m.Pixel(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Adapters, EveryAdapter,
                         ::testing::ValuesIn(svtest::AllAdapters()),
                         svtest::AdapterParamName);

class Planar : public ::testing::TestWithParam<Adapter> {};

void SetMapMask(Machine& m, uint8_t mask) {
  m.Out(0x3C4, 2);
  m.Out(0x3C5, mask);
}

TEST_P(Planar, GivenMapMaskOnOnePlaneWhenByteStoredThenOtherPlanesKeepTheirBits) {
  Machine m(GetParam());
  m.SetGraphicsMode(true);
  m.PokeB(0xA000, 100, 0x3C);  // all four planes
  SetMapMask(m, 0x04);
  EXPECT_EQ(m.In(0x3C5), 0x04);
  m.PokeB(0xA000, 100, 0xF0);
  EXPECT_EQ(m.PlaneByte(0, 100), 0x3C);
  EXPECT_EQ(m.PlaneByte(1, 100), 0x3C);
  EXPECT_EQ(m.PlaneByte(2, 100), 0xF0);
  EXPECT_EQ(m.PlaneByte(3, 100), 0x3C);
  // A read gives the plane the Read Map Select names.
  EXPECT_EQ(m.PeekB(0xA000, 100), 0x3C);
  m.Out(0x3CE, 4);
  m.Out(0x3CF, 2);
  EXPECT_EQ(m.PeekB(0xA000, 100), 0xF0);
}

TEST_P(Planar, GivenMapMaskOnOnePlaneWhenPixelSetThenOnlyThatPlaneChanges) {
  Machine m(GetParam());
  m.SetGraphicsMode(true);
  m.SetPixel(3, 2, 6);  // planes 1 and 2
  SetMapMask(m, 0x08);
  m.SetPixel(3, 2, 15);
  EXPECT_EQ(m.Pixel(3, 2), 14);  // plane 3 added, plane 0 left dark
  m.SetPixel(3, 2, 0);
  EXPECT_EQ(m.Pixel(3, 2), 6);
  m.SetGraphicsMode(true);  // a mode set enables every plane again
  EXPECT_EQ(m.map_mask(), 0x0F);
}

INSTANTIATE_TEST_SUITE_P(EgaVga, Planar, ::testing::Values(Adapter::Ega, Adapter::Vga),
                         svtest::AdapterParamName);

}  // namespace
