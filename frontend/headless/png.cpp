#include "frontend/headless/png.h"

#include <array>
#include <cstdio>

#if SORVAN_HAVE_ZLIB
#include <zlib.h>
#endif

namespace frontend {
namespace {

const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

void PutBe32(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v >> 24));
  out->push_back(static_cast<char>(v >> 16));
  out->push_back(static_cast<char>(v >> 8));
  out->push_back(static_cast<char>(v));
}

void PutChunk(std::string* out, const char type[5], const std::string& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out->append(body);
  PutBe32(out, Crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

std::string Compress(const std::string& raw) {
#if SORVAN_HAVE_ZLIB
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) == Z_OK) {
    out.resize(size);
    return out;
  }
#endif
  return ZlibStored(raw);
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc) {
  const auto& t = CrcTable();
  uint32_t c = crc ^ 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = t[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const uint8_t* data, size_t n) {
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < n; ++i) {
    a = (a + data[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

std::string ZlibStored(const std::string& raw) {
  std::string out;
  out.push_back(0x78);  // deflate, 32K window
  out.push_back(0x01);  // no preset dictionary, fastest; 0x7801 % 31 == 0
  size_t pos = 0;
  do {
    size_t len = raw.size() - pos;
    if (len > 65535) len = 65535;
    bool last = pos + len == raw.size();
    out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    out.push_back(static_cast<char>(len & 0xFF));
    out.push_back(static_cast<char>(len >> 8));
    out.push_back(static_cast<char>(~len & 0xFF));
    out.push_back(static_cast<char>((~len >> 8) & 0xFF));
    out.append(raw, pos, len);
    pos += len;
  } while (pos < raw.size());
  PutBe32(&out, Adler32(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
  return out;
}

std::string EncodePng(int width, int height, const std::vector<uint8_t>& indices,
                      const std::vector<Rgb>& palette) {
  std::string png("\x89PNG\r\n\x1a\n", 8);

  std::string ihdr;
  PutBe32(&ihdr, static_cast<uint32_t>(width));
  PutBe32(&ihdr, static_cast<uint32_t>(height));
  ihdr.push_back(8);  // bit depth
  ihdr.push_back(3);  // indexed colour
  ihdr.push_back(0);  // deflate
  ihdr.push_back(0);  // adaptive filtering
  ihdr.push_back(0);  // no interlace
  PutChunk(&png, "IHDR", ihdr);

  std::string plte;
  for (const Rgb& c : palette) {
    plte.push_back(static_cast<char>(c.r));
    plte.push_back(static_cast<char>(c.g));
    plte.push_back(static_cast<char>(c.b));
  }
  PutChunk(&png, "PLTE", plte);

  const uint8_t last = static_cast<uint8_t>(palette.empty() ? 0 : palette.size() - 1);
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (width + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      size_t i = static_cast<size_t>(y) * width + x;
      uint8_t v = i < indices.size() ? indices[i] : 0;
      raw.push_back(static_cast<char>(v > last ? last : v));
    }
  }
  PutChunk(&png, "IDAT", Compress(raw));
  PutChunk(&png, "IEND", "");
  return png;
}

bool WritePng(const std::string& path, int width, int height,
              const std::vector<uint8_t>& indices, const std::vector<Rgb>& palette) {
  std::string bytes = EncodePng(width, height, indices, palette);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

}  // namespace frontend
