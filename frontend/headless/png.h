// Screen shots as PNG files, written with libpng: 8-bit indexed colour, one
// palette, rows unfiltered. A program built without libpng writes none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/palette.h"

namespace frontend {

// False when the program was built without libpng: nothing is encoded then.
bool PngSupported();

// The PNG file of a width x height image of palette indices (row after row).
// Indices beyond the palette are shown as its last entry. Empty when no PNG
// can be made of it (no palette, no pixels, more than 256 colours).
std::string EncodePng(int width, int height, const std::vector<uint8_t>& indices,
                      const std::vector<Rgb>& palette);

// Writes the PNG to `path`; false (errno set) when the file cannot be written.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<uint8_t>& indices, const std::vector<Rgb>& palette);

}  // namespace frontend
