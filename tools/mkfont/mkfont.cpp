// mkfont: writes the glyph font R-IDOZI.dat.
//
//   mkfont UNIFONT_HEX PSF_OR_DASH OUT
//
// The 16x16 matrices of GB2312 zones 1-9 and 16-87 come from GNU Unifont's
// .hex file, each GB2312 pair mapped to Unicode with iconv; glyphs that Unifont
// draws 8 wide are centred in the 16x16 cell, except the box-drawing pieces of
// zone 9, whose lines go on to the cell's edges. The 8x16 single-byte block comes
// from a PSF1 console font in PC code page 437 order (gzip-compressed or not);
// with "-" or a missing PSF, from Unifont through the code page 437 mapping.
// The file's layout is hanzi/font_layout.h; what it leaves unused is zero.
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef MKFONT_HAVE_ZLIB
#include <zlib.h>
#endif

#include "base/little_endian.h"
#include "hanzi/font_layout.h"
#include "tools/common/files.h"

namespace {

using Matrix = std::array<uint8_t, sv::kGlyphBytes>;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "mkfont: %s\n", message.c_str());
  std::exit(1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Unifont .hex: "XXXX:" then 32 hex digits (8 wide) or 64 (16 wide).
struct HexGlyph {
  bool wide = false;
  std::vector<uint8_t> bytes;  // 16 or 32
};

std::unordered_map<uint32_t, HexGlyph> ReadUnifont(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("font source " + path + " not found (install the Debian package unifont)");
  std::unordered_map<uint32_t, HexGlyph> glyphs;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (line.empty()) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) Fail(path + ":" + std::to_string(line_no) + ": no ':'");
    uint32_t cp = std::stoul(line.substr(0, colon), nullptr, 16);
    std::string hex = line.substr(colon + 1);
    while (!hex.empty() && (hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
    if (hex.size() != 32 && hex.size() != 64) continue;  // other sizes are not 16 rows
    HexGlyph g;
    g.wide = hex.size() == 64;
    for (size_t i = 0; i < hex.size(); i += 2) {
      int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) Fail(path + ":" + std::to_string(line_no) + ": bad hex digit");
      g.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    glyphs[cp] = std::move(g);
  }
  if (glyphs.empty()) Fail(path + ": no glyphs");
  return glyphs;
}

// The 16x16 matrix of a Unifont glyph; 8-wide glyphs are centred.
Matrix ToMatrix(const HexGlyph& g) {
  Matrix m{};
  for (int row = 0; row < sv::kGlyphRows; ++row) {
    if (g.wide) {
      m[row * 2] = g.bytes[row * 2];
      m[row * 2 + 1] = g.bytes[row * 2 + 1];
    } else {
      uint8_t b = g.bytes[row];
      m[row * 2] = static_cast<uint8_t>(b >> 4);
      m[row * 2 + 1] = static_cast<uint8_t>(b << 4);
    }
  }
  return m;
}

// A box-drawing piece that Unifont draws 8 wide, across the whole 16-wide
// cell: vertical strokes stay in the middle, and a row whose line reaches the
// glyph's edge goes on to the cell's edge, so the lines and corners of
// neighbouring cells meet. A dashed row keeps its rhythm.
Matrix WidenBoxPiece(const HexGlyph& g) {
  Matrix m{};
  for (int row = 0; row < sv::kGlyphRows; ++row) {
    const uint8_t b = g.bytes[row];
    auto dot = [b](int x) { return (b >> (7 - x)) & 1; };  // x 0..7, left to right
    uint16_t out = static_cast<uint16_t>(b << 4);
    if (dot(0) || dot(7)) {
      int period = 0;  // of a dashed (or solid) row; 0 when it has none
      for (int p = 1; p <= 4 && period == 0; ++p) {
        bool repeats = true;
        for (int x = 0; x + p < 8; ++x) repeats = repeats && dot(x) == dot(x + p);
        if (repeats) period = p;
      }
      for (int c = 0; c < 4; ++c) {
        const int left = period ? dot(((c - 4) % period + period) % period) : dot(0);
        const int right = period ? dot((c + 8) % period) : dot(7);
        out |= static_cast<uint16_t>(left << (15 - c) | right << (3 - c));
      }
    }
    m[row * 2] = static_cast<uint8_t>(out >> 8);
    m[row * 2 + 1] = static_cast<uint8_t>(out);
  }
  return m;
}

class Converter {
 public:
  explicit Converter(const char* from) {
    cd_ = iconv_open("UTF-32LE", from);
    if (cd_ == reinterpret_cast<iconv_t>(-1)) Fail(std::string("iconv cannot convert from ") + from);
  }
  ~Converter() { iconv_close(cd_); }
  // The one code point of the bytes, or 0 when they are no character.
  uint32_t ToUnicode(const uint8_t* bytes, size_t n) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char in[4];
    std::memcpy(in, bytes, n);
    char out[16];
    char* inp = in;
    char* outp = out;
    size_t in_left = n, out_left = sizeof out;
    if (iconv(cd_, &inp, &in_left, &outp, &out_left) == static_cast<size_t>(-1)) return 0;
    if (in_left != 0 || sizeof out - out_left != 4) return 0;
    return sv::GetLe32(reinterpret_cast<const unsigned char*>(out));
  }

 private:
  iconv_t cd_;
};

bool Gunzip(const std::string& packed, std::string* out) {
#ifdef MKFONT_HAVE_ZLIB
  z_stream zs{};
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  char buf[16384];
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      return false;
    }
    out->append(buf, sizeof buf - zs.avail_out);
  } while (rc != Z_STREAM_END);
  inflateEnd(&zs);
  return true;
#else
  (void)packed;
  (void)out;
  return false;
#endif
}

// Code page 437 pictures of the codes below 0x20 and of 0x7F.
constexpr uint16_t kCp437Low[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr uint16_t kCp437Del = 0x2302;

// Codes whose place proves the block is in code page 437 order.
struct Landmark {
  int code;
  uint32_t unicode;
};
constexpr Landmark kLandmarks[] = {{0xBA, 0x2551}, {0xBB, 0x2557}, {0xBC, 0x255D}, {0xC8, 0x255A},
                                   {0xC9, 0x2554}, {0xCD, 0x2550}, {0x1E, 0x25B2}};

// The single-byte block from a PSF1 console font of glyphs 16 rows high: its
// first 256 glyphs, as they lie there.
std::string BlockFromPsf(const std::string& path) {
  std::string data;
  if (!tools::ReadFile(path, &data)) Fail("cannot read " + path);
  if (data.size() >= 2 && static_cast<uint8_t>(data[0]) == 0x1F && static_cast<uint8_t>(data[1]) == 0x8B) {
    std::string plain;
    if (!Gunzip(data, &plain))
      Fail(path + " is gzip-compressed and could not be unpacked (decompress it first with gzip -dc)");
    data = std::move(plain);
  }
  if (data.size() < 4 || static_cast<uint8_t>(data[0]) != 0x36 || static_cast<uint8_t>(data[1]) != 0x04)
    Fail(path + " is not a PSF1 console font");
  const uint8_t mode = static_cast<uint8_t>(data[2]);
  const uint8_t height = static_cast<uint8_t>(data[3]);
  const int count = (mode & 0x01) ? 512 : 256;
  if (height != sv::kBlockRows) Fail(path + ": glyphs are " + std::to_string(height) + " rows high, not 16");
  if (data.size() < 4 + static_cast<size_t>(count) * 16) Fail(path + " is truncated");
  std::string block = data.substr(4, sv::kFontBlockBytes);

  // With a Unicode table, check that the frame pieces and the triangle sit
  // where code page 437 has them.
  if (mode & 0x02) {
    std::vector<std::vector<uint32_t>> map(count);
    size_t pos = 4 + static_cast<size_t>(count) * 16;
    for (int g = 0; g < count && pos + 1 < data.size(); ++g) {
      bool in_sequence = false;
      while (pos + 1 < data.size()) {
        const uint16_t u = sv::GetLe16(reinterpret_cast<const unsigned char*>(data.data() + pos));
        pos += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) in_sequence = true;
        if (!in_sequence) map[g].push_back(u);
      }
    }
    for (const Landmark& l : kLandmarks) {
      bool found = false;
      for (uint32_t u : map[l.code]) found = found || u == l.unicode;
      if (!found) {
        char msg[160];
        std::snprintf(msg, sizeof msg, "%s is not in code page 437 order (code 0x%02X is not U+%04X)",
                      path.c_str(), l.code, l.unicode);
        Fail(msg);
      }
    }
  }
  return block;
}

// The same block drawn from Unifont through the code page 437 mapping.
std::string BlockFromUnifont(const std::unordered_map<uint32_t, HexGlyph>& glyphs) {
  std::string block(sv::kFontBlockBytes, '\0');
  Converter cp437("CP437");
  for (int code = 0; code < sv::kBlockCodes; ++code) {
    uint32_t u;
    if (code < 0x20) {
      u = kCp437Low[code];
    } else if (code == 0x7F) {
      u = kCp437Del;
    } else {
      uint8_t b = static_cast<uint8_t>(code);
      u = cp437.ToUnicode(&b, 1);
    }
    auto it = glyphs.find(u);
    if (u == 0 || it == glyphs.end()) continue;
    for (int row = 0; row < sv::kBlockRows; ++row)
      block[sv::BlockGlyphOffset(code) + row] =
          static_cast<char>(it->second.wide ? it->second.bytes[row * 2] : it->second.bytes[row]);
  }
  return block;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: mkfont UNIFONT_HEX PSF_FONT|- OUT\n");
    return 2;
  }
  const std::string unifont_path = argv[1];
  const std::string psf_path = argv[2];
  const std::string out_path = argv[3];

  auto glyphs = ReadUnifont(unifont_path);
  std::string file(sv::kFontFileBytes, '\0');

  Converter gb("GB2312");
  int placed = 0, missing = 0;
  for (int qu = 1; qu <= 87; ++qu) {
    if (!sv::FontHasZone(qu)) continue;
    for (int wei = 1; wei <= sv::kZonePositions; ++wei) {
      const uint8_t pair[2] = {static_cast<uint8_t>(0xA0 + qu), static_cast<uint8_t>(0xA0 + wei)};
      uint32_t u = gb.ToUnicode(pair, 2);
      if (u == 0) continue;  // no character at this position
      auto it = glyphs.find(u);
      if (it == glyphs.end()) {
        ++missing;
        continue;
      }
      const long offset = sv::GlyphOffset(qu, wei);
      const bool box_piece = qu == 9 && !it->second.wide;
      Matrix m = box_piece ? WidenBoxPiece(it->second) : ToMatrix(it->second);
      std::memcpy(&file[offset], m.data(), m.size());
      ++placed;
    }
  }

  std::string block;
  std::ifstream probe(psf_path, std::ios::binary);
  if (psf_path != "-" && probe) {
    block = BlockFromPsf(psf_path);
  } else {
    if (psf_path != "-")
      std::fprintf(stderr, "mkfont: warning: %s not found, single-byte glyphs taken from Unifont\n",
                   psf_path.c_str());
    block = BlockFromUnifont(glyphs);
  }
  std::memcpy(&file[sv::kFontBlockOffset], block.data(), sv::kFontBlockBytes);

  std::string error;
  if (!tools::WriteFileReplacing(out_path, file, &error)) Fail(error);
  std::printf("mkfont: %s: %d GB2312 glyphs, %d without a Unifont glyph\n", out_path.c_str(), placed,
              missing);
  return 0;
}
