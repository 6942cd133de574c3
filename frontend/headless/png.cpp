/*
 * Encodes an image of palette indices as PNG bytes in memory and, on request, writes those bytes
 * to disk. WritePng calls EncodePng, which checks the sizes, builds a complete pixel buffer and
 * passes pointers to its rows to Encode, where libpng does the work. An empty string is the sign
 * of failure between them. Built without libpng, EncodePng returns that empty string at once, so
 * WritePng fails before it opens a file.
 */
#include "frontend/headless/png.h"

#include <cerrno>
#include <cstdio>

#if SORVAN_WITH_PNG
#include <png.h>
#endif

namespace frontend {

#if SORVAN_WITH_PNG

namespace {

// The io pointer is the string that Encode registered with png_set_write_fn; libpng calls this
// repeatedly as output becomes ready.
void AppendToString(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

// A null flush callback would make libpng use its default, which treats the io pointer as a FILE.
void NoFlush(png_structp) {}

// libpng reports a failure by jumping back to the setjmp here; every object
// with a destructor is made before it, so the jump skips none.
bool Encode(int width, int height, const std::vector<png_color>& palette,
            std::vector<png_bytep>& rows, std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Zero on the first pass; a libpng error below comes back here with a nonzero value. `out` may
  // then hold part of a file, which EncodePng discards.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendToString, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // Screens are flat areas of a few colours: unfiltered rows pack best.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  // Stores the pointers without copying pixels, so the rows must outlive png_write_png.
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<uint8_t>& indices,
                      const std::vector<Rgb>& palette) {
  if (width <= 0 || height <= 0 || palette.empty() || palette.size() > PNG_MAX_PALETTE_LENGTH)
    return {};
  std::vector<png_color> plte;
  for (const Rgb& c : palette) plte.push_back({c.r, c.g, c.b});

  // The check above allows 256 entries at most, so the last index, 255, still fits in a byte.
  const uint8_t last = static_cast<uint8_t>(palette.size() - 1);
  // Pixels that `indices` does not reach keep entry 0, and surplus indices are ignored.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0);
  for (size_t i = 0; i < pixels.size() && i < indices.size(); ++i)
    pixels[i] = indices[i] > last ? last : indices[i];
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width;

  std::string png;
  if (!Encode(width, height, plte, rows, &png)) return {};
  return png;
}

bool PngSupported() { return true; }

#else

std::string EncodePng(int, int, const std::vector<uint8_t>&, const std::vector<Rgb>&) { return {}; }

bool PngSupported() { return false; }

#endif

bool WritePng(const std::string& path, int width, int height,
              const std::vector<uint8_t>& indices, const std::vector<Rgb>& palette) {
  const std::string bytes = EncodePng(width, height, indices, palette);
  if (bytes.empty()) {
    // No system call has failed at this point, so errno is set by hand to keep the promise made to
    // callers.
    errno = EINVAL;
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose writes out buffered data and can fail itself. It stands first in the expression so the
  // file is closed even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

}  // namespace frontend
