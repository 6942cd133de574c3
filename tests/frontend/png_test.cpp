/*
 * Checks the PNG encoder from two sides. First the file is cut into chunks by hand, with CRCs and
 * pixel data verified through zlib, which pins the exact bytes; then libpng decodes the same file,
 * which shows that an independent reader gets the intended colours. An image without a palette
 * must give an empty string.
 */
#include "frontend/headless/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

uint32_t Be32(const std::string& s, size_t at) {
  // The step through uint8_t matters where char is signed: a byte such as 0x89 would otherwise
  // widen to 0xFFFFFF89 and spoil the bytes above it.
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

struct Chunk {
  std::string type, data;
};

// Splits a PNG into its chunks, checking each one's CRC.
std::vector<Chunk> Chunks(const std::string& png) {
  std::vector<Chunk> out;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // A chunk takes 12 bytes besides its data: length, type and CRC, four each. An IEND without data
  // is exactly 12, hence <= in the test.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t len = Be32(png, at);
    // The CRC covers type and data but not the length, so the body starts four bytes in.
    const std::string body = png.substr(at + 4, 4 + len);
    EXPECT_EQ(Be32(png, at + 8 + len),
              crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())))
        << "chunk " << body.substr(0, 4);
    out.push_back({body.substr(0, 4), body.substr(4)});
    at += 12 + len;
  }
  return out;
}

TEST(PngEncode, GivenIndexedImageWhenEncodedThenHeaderPaletteAndRowsHold) {
  const int w = 3, h = 2;
  const std::vector<uint8_t> pixels = {0, 1, 15, 7, 20, 2};  // 20 is beyond the palette
  std::vector<frontend::Rgb> palette(frontend::kStandardPalette.begin(),
                                     frontend::kStandardPalette.end());
  const std::string png = frontend::EncodePng(w, h, pixels, palette);
  const std::vector<Chunk> chunks = Chunks(png);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(Be32(chunks[0].data, 0), 3u);
  EXPECT_EQ(Be32(chunks[0].data, 4), 2u);
  // Bit depth 8 and colour type 3, indexed colour; then compression, filter and interlace methods,
  // all 0.
  EXPECT_EQ(chunks[0].data.substr(8), std::string("\x08\x03\x00\x00\x00", 5));
  EXPECT_EQ(chunks[1].type, "PLTE");
  // 16 colours of three bytes each; entry 9 therefore starts at byte 27.
  EXPECT_EQ(chunks[1].data.size(), 48u);
  EXPECT_EQ(chunks[1].data.substr(9 * 3, 3), "\x55\x55\xFF");
  EXPECT_EQ(chunks[2].type, "IDAT");
  EXPECT_EQ(chunks[3].type, "IEND");

  std::string raw(64, '\0');
  uLongf len = raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &len,
                       reinterpret_cast<const Bytef*>(chunks[2].data.data()), chunks[2].data.size()),
            Z_OK);
  raw.resize(len);
  // Each row is a filter byte 0 and three indices, so 2 * (1 + 3) = 8 bytes. The pixel 20 comes
  // out as 0x0F, the last palette entry.
  EXPECT_EQ(raw, std::string("\x00\x00\x01\x0F\x00\x07\x0F\x02", 8));

  // A PNG reader sees the same colours.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
  image.format = PNG_FORMAT_RGB;
  // The size macro depends on the format, so the format has to be set first; here it gives 3 * 2 *
  // 3 = 18 bytes.
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  ASSERT_EQ(image.width, 3u);
  ASSERT_EQ(image.height, 2u);
  const uint8_t shown[] = {0, 1, 15, 7, 15, 2};
  for (int i = 0; i < w * h; ++i) {
    const frontend::Rgb& c = frontend::kStandardPalette[shown[i]];
    EXPECT_EQ(rgb[3 * i], c.r) << i;
    EXPECT_EQ(rgb[3 * i + 1], c.g) << i;
    EXPECT_EQ(rgb[3 * i + 2], c.b) << i;
  }
}

TEST(PngEncode, GivenNoPaletteWhenEncodedThenNothingIsMade) {
  EXPECT_EQ(frontend::EncodePng(2, 2, {0, 0, 0, 0}, {}), "");
}

}  // namespace
