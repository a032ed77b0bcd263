#pragma once
// Improved gradient noise (Perlin) in three and four dimensions and its
// fractal sums over octaves. Shaders animate parameters by four-dimensional
// noise along time and scene passes offset values by three-dimensional noise;
// the values are reproduced exactly from run to run, so every step below is
// part of the contract.
//
// A permutation table is 256 bytes holding a permutation of 0-255; it is not
// doubled, every index into it wraps at 256. Coordinates wrap at 256 lattice
// cells as well, so any finite coordinate is accepted; a NaN or infinite
// coordinate gives NaN.

#include <cstdint>
#include <span>

namespace vexa {

inline constexpr std::uint32_t kNoiseDefaultSeed = 1;

using NoisePermutation = std::span<std::uint8_t, 256>;
using ConstNoisePermutation = std::span<const std::uint8_t, 256>;

// Fills table with the shuffle of seed 1.
void InitNoisePermutation(NoisePermutation table);
// Fills table with 0-255 shuffled by the linear congruential sequence
// a = a * 69069 + 1 started at seed: entry i swaps with entry (a >> 16) & 0xFF.
void InitNoisePermutationSeeded(NoisePermutation table, std::uint32_t seed);

float GradientNoise3D(ConstNoisePermutation table, float x, float y, float z);
float GradientNoise4D(ConstNoisePermutation table, float x, float y, float z, float w);

// Sum over octaveCount octaves of noise * amplitude, doubling every coordinate
// and multiplying the amplitude (starting at 1) by persistence per octave. The
// sum is not normalised; 0 octaves give 0.
float FractalNoise3D(ConstNoisePermutation table, float x, float y, float z,
                     std::uint32_t octaveCount, float persistence);
float FractalNoise(ConstNoisePermutation table, float x, float y, float z, float w,
                   std::uint32_t octaveCount, float persistence);

} // namespace vexa
