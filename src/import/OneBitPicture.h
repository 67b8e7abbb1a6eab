#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "import/ImportOptions.h"

namespace morvex {

constexpr int kDisplayWidth = 156;
constexpr int kDisplayHeight = 32;

// A picture in grey, 0 black to 255 white, row by row from the top.
using GreyPicture = std::array<uint8_t, kDisplayWidth * kDisplayHeight>;
// One flag per dot, true for a set (dark) dot, row by row from the top.
using DotPicture = std::array<bool, kDisplayWidth * kDisplayHeight>;

// Brightness, contrast and inversion, then one of the ways to one bit per dot.
DotPicture ToDots(const GreyPicture& grey, const ImportOptions& options);

// The 704-byte 1-bit Windows bitmap the converter reads: 62 bytes of headers and palette (index 0
// white, index 1 black), 32 rows of 20 bytes from the bottom row up, and 2 more bytes.
std::vector<uint8_t> MakePictureFile(const DotPicture& dots);

}  // namespace morvex
