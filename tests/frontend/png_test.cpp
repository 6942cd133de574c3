#include "frontend/headless/png.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if SORVAN_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

uint32_t Be32(const std::string& s, size_t at) {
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
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t len = Be32(png, at);
    const std::string body = png.substr(at + 4, 4 + len);
    EXPECT_EQ(Be32(png, at + 8 + len),
              frontend::Crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()))
        << "chunk " << body.substr(0, 4);
    out.push_back({body.substr(0, 4), body.substr(4)});
    at += 12 + len;
  }
  return out;
}

// Undoes stored deflate blocks, checking LEN/NLEN and the Adler-32 trailer.
std::string InflateStored(const std::string& z) {
  std::string out;
  size_t at = 2;
  for (bool last = false; !last;) {
    last = z[at] & 1;
    EXPECT_EQ(z[at] & 6, 0) << "not a stored block";
    const unsigned len = static_cast<uint8_t>(z[at + 1]) | static_cast<uint8_t>(z[at + 2]) << 8;
    const unsigned nlen = static_cast<uint8_t>(z[at + 3]) | static_cast<uint8_t>(z[at + 4]) << 8;
    EXPECT_EQ(len ^ 0xFFFFu, nlen);
    out += z.substr(at + 5, len);
    at += 5 + len;
  }
  EXPECT_EQ(Be32(z, at), frontend::Adler32(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
  EXPECT_EQ(at + 4, z.size());
  return out;
}

TEST(PngChecksums, GivenKnownTextsWhenSummedThenStandardValues) {
  const std::string digits = "123456789";
  EXPECT_EQ(frontend::Crc32(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()),
            0xCBF43926u);
  const std::string wiki = "Wikipedia";
  EXPECT_EQ(frontend::Adler32(reinterpret_cast<const uint8_t*>(wiki.data()), wiki.size()),
            0x11E60398u);
}

TEST(PngStored, GivenMoreThanOneBlockWhenStoredThenEveryByteComesBack) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{200000}}) {
    std::string raw(size, '\0');
    for (size_t i = 0; i < size; ++i) raw[i] = static_cast<char>(i * 7 + i / 300);
    const std::string z = frontend::ZlibStored(raw);
    EXPECT_EQ((static_cast<uint8_t>(z[0]) << 8 | static_cast<uint8_t>(z[1])) % 31, 0);
    EXPECT_EQ(InflateStored(z), raw) << size;
#if SORVAN_HAVE_ZLIB
    std::string back(size + 1, '\0');
    uLongf back_len = back.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &back_len,
                         reinterpret_cast<const Bytef*>(z.data()), z.size()),
              Z_OK);
    EXPECT_EQ(back.substr(0, back_len), raw);
#endif
  }
}

TEST(PngEncode, GivenIndexedImageWhenEncodedThenHeaderPaletteAndRowsHold) {
  const int w = 3, h = 2;
  const std::vector<uint8_t> pixels = {0, 1, 15, 7, 20, 2};  // 20 is beyond the palette
  std::vector<frontend::Rgb> palette(frontend::kStandardPalette.begin(),
                                     frontend::kStandardPalette.end());
  const std::vector<Chunk> chunks = Chunks(frontend::EncodePng(w, h, pixels, palette));
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(Be32(chunks[0].data, 0), 3u);
  EXPECT_EQ(Be32(chunks[0].data, 4), 2u);
  EXPECT_EQ(chunks[0].data.substr(8), std::string("\x08\x03\x00\x00\x00", 5));
  EXPECT_EQ(chunks[1].type, "PLTE");
  EXPECT_EQ(chunks[1].data.size(), 48u);
  EXPECT_EQ(chunks[1].data.substr(9 * 3, 3), "\x55\x55\xFF");
  EXPECT_EQ(chunks[2].type, "IDAT");
  EXPECT_EQ(chunks[3].type, "IEND");

  std::string raw;
#if SORVAN_HAVE_ZLIB
  raw.assign(64, '\0');
  uLongf len = raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &len,
                       reinterpret_cast<const Bytef*>(chunks[2].data.data()), chunks[2].data.size()),
            Z_OK);
  raw.resize(len);
#else
  raw = InflateStored(chunks[2].data);
#endif
  EXPECT_EQ(raw, std::string("\x00\x00\x01\x0F\x00\x07\x0F\x02", 8));
}

}  // namespace
