// A small PNG writer for screen shots: 8-bit indexed colour, one palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/palette.h"

namespace frontend {

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t n);

// zlib stream of `raw` made of stored (uncompressed) deflate blocks.
std::string ZlibStored(const std::string& raw);

// The PNG file of a width x height image of palette indices (row after row).
// Indices beyond the palette are shown as its last entry.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& indices,
                      const std::vector<Rgb>& palette);

// Writes the PNG to `path`; false (errno set) when the file cannot be written.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<uint8_t>& indices, const std::vector<Rgb>& palette);

}  // namespace frontend
