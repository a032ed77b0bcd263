#pragma once
// The demo data set's textures, as "GT1V" files: a test card without text
// (colour bars over a grey ramp, full mip chain) that the drawing code of
// later steps can show.

#include <cstdint>
#include <vector>

namespace demodata {

inline constexpr const char* kTestCardTexturePath = "0000/testcard.tex";
inline constexpr std::uint32_t kTestCardWidth = 256;
inline constexpr std::uint32_t kTestCardHeight = 128;

// The test card file: version "0600", one 2D texture of format code 0
// (R8G8B8A8), kTestCardWidth x kTestCardHeight with every mip down to 1 x 1
// (each the 2 x 2 average of the one above), clamped and linearly filtered.
std::vector<std::uint8_t> BuildTestCardTexture();

// The RGBA colour of texel (x, y) of the largest level.
std::uint32_t TestCardTexel(std::uint32_t nX, std::uint32_t nY);

} // namespace demodata
