// Turns a PSF1 console font of 8 x 16 glyphs into a C++ initialiser of 256
// glyphs x 16 row bytes. Usage: psf2inc FONT.psf[.gz] OUT.inc
#include <cstdio>
#include <string>
#include <vector>

#ifdef PSF2INC_ZLIB
#include <zlib.h>
#endif

static bool ReadAll(const char* path, std::vector<unsigned char>* out) {
#ifdef PSF2INC_ZLIB
  gzFile f = gzopen(path, "rb");  // reads plain files as they are, too
  if (!f) return false;
  unsigned char buf[4096];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out->insert(out->end(), buf, buf + n);
  bool ok = n == 0;
  gzclose(f);
  return ok;
#else
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  unsigned char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
#endif
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FONT.psf[.gz] OUT.inc\n", argv[0]);
    return 2;
  }
  std::vector<unsigned char> data;
  if (!ReadAll(argv[1], &data)) {
    std::fprintf(stderr, "psf2inc: cannot read %s\n", argv[1]);
    return 1;
  }
  // PSF1: magic 0x36 0x04, mode, bytes per glyph; then the glyphs.
  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) {
    std::fprintf(stderr, "psf2inc: %s is not a PSF1 font\n", argv[1]);
    return 1;
  }
  const unsigned charsize = data[3];
  if (charsize != 16) {
    std::fprintf(stderr, "psf2inc: %s has %u-row glyphs, 16 needed\n", argv[1], charsize);
    return 1;
  }
  if (data.size() < 4 + 256u * charsize) {
    std::fprintf(stderr, "psf2inc: %s is truncated\n", argv[1]);
    return 1;
  }
  std::string out = "// Generated from " + std::string(argv[1]) + "; do not edit.\n";
  char line[128];
  for (unsigned g = 0; g < 256; ++g) {
    out += "{";
    for (unsigned r = 0; r < 16; ++r) {
      std::snprintf(line, sizeof line, "0x%02X%s", data[4 + g * charsize + r], r < 15 ? "," : "");
      out += line;
    }
    out += "},\n";
  }
  FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "psf2inc: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
