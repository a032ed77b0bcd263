// Improved gradient noise and its fractal sums.

#include "engine/platform/math/Noise.h"

#include <cmath>
#include <utility>

namespace vexa {

namespace {

// A coordinate split into its lattice cell (wrapped to 0-255, which is all the
// permutation table can tell apart) and its offset inside the cell.
struct SLatticePoint {
    int m_nCell;
    float m_fFraction;
};

SLatticePoint SplitCoordinate(float v)
{
    const float cell = std::floor(v);
    // Beyond 2^23 every float is an integer; reduce such cells exactly
    // before the conversion so that no coordinate overflows an int.
    float wrapped = cell;
    if (!(std::fabs(cell) < 8388608.0f))
        wrapped = std::isfinite(cell) ? std::fmod(cell, 256.0f) : 0.0f;
    return {static_cast<int>(wrapped) & 255, v - cell};
}

float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

float Gradient3(int hash, float dx, float dy, float dz)
{
    const int g = hash % 12;
    const float u = g > 7 ? dy : dx;
    const float v = g > 3 ? dz : dy;
    return ((g & 1) != 0 ? -u : u) + ((g & 2) != 0 ? -v : v);
}

float Gradient4(int hash, float dx, float dy, float dz, float dw)
{
    const int g = hash & 31;
    const float u = g > 23 ? dy : dx;
    const float v = g > 11 ? dz : dy;
    const float w = g > 7 ? dw : dz;
    return ((g & 1) != 0 ? -u : u) + ((g & 2) != 0 ? -v : v) + ((g & 4) != 0 ? -w : w);
}

// True when v is 0 or so large (infinity included) that it and every double
// of it is a whole number: such a coordinate sits on the lattice for good.
bool StaysOnLattice(float v)
{
    return v == 0.0f || std::fabs(v) >= 8388608.0f;
}

} // namespace

void InitNoisePermutation(NoisePermutation table)
{
    InitNoisePermutationSeeded(table, kNoiseDefaultSeed);
}

void InitNoisePermutationSeeded(NoisePermutation table, std::uint32_t seed)
{
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(i);
    std::uint32_t a = seed;
    for (int i = 0; i < 256; ++i) {
        a = a * 69069u + 1u;
        const std::uint32_t j = (a >> 16) & 0xFFu;
        std::swap(table[i], table[j]);
    }
}

float GradientNoise3D(ConstNoisePermutation p, float x, float y, float z)
{
    const SLatticePoint px = SplitCoordinate(x);
    const SLatticePoint py = SplitCoordinate(y);
    const SLatticePoint pz = SplitCoordinate(z);
    const float fx = px.m_fFraction, fy = py.m_fFraction, fz = pz.m_fFraction;

    const auto corner = [&](int cx, int cy, int cz) {
        const int hash =
            p[(p[(p[(px.m_nCell + cx) & 255] + py.m_nCell + cy) & 255] + pz.m_nCell + cz) & 255];
        return Gradient3(hash, fx - static_cast<float>(cx), fy - static_cast<float>(cy),
                         fz - static_cast<float>(cz));
    };

    const float u = Fade(fx), v = Fade(fy), w = Fade(fz);
    const float x00 = Lerp(u, corner(0, 0, 0), corner(1, 0, 0));
    const float x10 = Lerp(u, corner(0, 1, 0), corner(1, 1, 0));
    const float x01 = Lerp(u, corner(0, 0, 1), corner(1, 0, 1));
    const float x11 = Lerp(u, corner(0, 1, 1), corner(1, 1, 1));
    return Lerp(w, Lerp(v, x00, x10), Lerp(v, x01, x11));
}

float GradientNoise4D(ConstNoisePermutation p, float x, float y, float z, float w)
{
    const SLatticePoint px = SplitCoordinate(x);
    const SLatticePoint py = SplitCoordinate(y);
    const SLatticePoint pz = SplitCoordinate(z);
    const SLatticePoint pw = SplitCoordinate(w);
    const float fx = px.m_fFraction, fy = py.m_fFraction, fz = pz.m_fFraction,
                fw = pw.m_fFraction;

    const auto corner = [&](int cx, int cy, int cz, int cw) {
        const int hash = p[(p[(p[(p[(px.m_nCell + cx) & 255] + py.m_nCell + cy) & 255] +
                               pz.m_nCell + cz) & 255] + pw.m_nCell + cw) & 255];
        return Gradient4(hash, fx - static_cast<float>(cx), fy - static_cast<float>(cy),
                         fz - static_cast<float>(cz), fw - static_cast<float>(cw));
    };
    // The cube at one w, interpolated x innermost, then y, then z.
    const float a = Fade(fx), b = Fade(fy), c = Fade(fz), d = Fade(fw);
    const auto cube = [&](int cw) {
        const float x00 = Lerp(a, corner(0, 0, 0, cw), corner(1, 0, 0, cw));
        const float x10 = Lerp(a, corner(0, 1, 0, cw), corner(1, 1, 0, cw));
        const float x01 = Lerp(a, corner(0, 0, 1, cw), corner(1, 0, 1, cw));
        const float x11 = Lerp(a, corner(0, 1, 1, cw), corner(1, 1, 1, cw));
        return Lerp(c, Lerp(b, x00, x10), Lerp(b, x01, x11));
    };
    return Lerp(d, cube(0), cube(1));
}

// Once every coordinate stays on the lattice, every further octave samples a
// lattice point and adds 0; stopping there bounds huge octave counts (no
// coordinate needs more than about 170 doublings) and keeps coordinates
// doubled to infinity from turning a finite sum into NaN. A sum that is
// already NaN stays NaN. The first octave is always taken, so one octave is
// exactly the plain noise.

float FractalNoise3D(ConstNoisePermutation table, float x, float y, float z,
                     std::uint32_t octaveCount, float persistence)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (std::uint32_t octave = 0; octave < octaveCount; ++octave) {
        if (octave > 0 && (std::isnan(sum) || (StaysOnLattice(x) && StaysOnLattice(y) && StaysOnLattice(z))))
            break;
        sum += GradientNoise3D(table, x, y, z) * amplitude;
        x *= 2.0f;
        y *= 2.0f;
        z *= 2.0f;
        amplitude *= persistence;
    }
    return sum;
}

float FractalNoise(ConstNoisePermutation table, float x, float y, float z, float w,
                   std::uint32_t octaveCount, float persistence)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (std::uint32_t octave = 0; octave < octaveCount; ++octave) {
        if (octave > 0 && (std::isnan(sum) || (StaysOnLattice(x) && StaysOnLattice(y) &&
                                               StaysOnLattice(z) && StaysOnLattice(w))))
            break;
        sum += GradientNoise4D(table, x, y, z, w) * amplitude;
        x *= 2.0f;
        y *= 2.0f;
        z *= 2.0f;
        w *= 2.0f;
        amplitude *= persistence;
    }
    return sum;
}

} // namespace vexa
