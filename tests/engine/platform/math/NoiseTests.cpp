// Gradient noise: the seeded shuffle, values at known points, lattice zeros,
// wrapping and the fractal sums.

#include "engine/platform/math/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using Table = std::array<std::uint8_t, 256>;

Table Shuffled(std::uint32_t seed)
{
    Table table{};
    vexa::InitNoisePermutationSeeded(table, seed);
    return table;
}

class GradientNoise : public ::testing::Test {
protected:
    const Table m_seed1 = Shuffled(1);
    const Table m_seed12345 = Shuffled(12345);
};

TEST(InitNoisePermutation, SeedsGiveDifferentPermutations)
{
    Table plain{};
    vexa::InitNoisePermutation(plain);
    const Table seed1 = Shuffled(1);
    const Table seed12345 = Shuffled(12345);
    EXPECT_EQ(plain, seed1);
    EXPECT_NE(seed1, seed12345);

    // Head of each shuffle (a = a * 69069 + 1, swap i with (a >> 16) & 0xFF).
    const std::uint8_t head1[] = {188, 89, 70, 27, 132, 230, 55, 215};
    const std::uint8_t head12345[] = {2, 220, 210, 105, 120, 190, 131, 49};
    EXPECT_TRUE(std::equal(std::begin(head1), std::end(head1), seed1.begin()));
    EXPECT_TRUE(std::equal(std::begin(head12345), std::end(head12345), seed12345.begin()));
    EXPECT_EQ(seed1[255], 100);

    for (const Table& table : {seed1, seed12345}) {
        Table sorted = table;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(sorted[i], i) << "not a permutation of 0-255";
    }
}

TEST_F(GradientNoise, ValuesAtKnownPoints)
{
    struct Case {
        float x, y, z;
        float seed1;
        float seed12345;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, -0.375f, -0.375f},
        {1.25f, 2.75f, -3.5f, 0.227684498f, 0.534423828f},
        {-0.3f, 10.1f, 7.7f, -0.263974761f, 0.0184784407f},
        {100.37f, -42.9f, 0.01f, -0.100943711f, 0.308657008f},
        {3.9f, 0.1f, 255.6f, -0.162764918f, -0.0710957053f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(vexa::GradientNoise3D(m_seed1, c.x, c.y, c.z), c.seed1, 1e-6f)
            << c.x << ", " << c.y << ", " << c.z;
        EXPECT_NEAR(vexa::GradientNoise3D(m_seed12345, c.x, c.y, c.z), c.seed12345, 1e-6f)
            << c.x << ", " << c.y << ", " << c.z;
    }
}

TEST_F(GradientNoise, FourDimensionalValuesAtKnownPoints)
{
    struct Case {
        float x, y, z, w;
        float seed1;
        float seed12345;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 0.5f, -0.125f, 0.0f},
        {1.25f, 2.75f, -3.5f, 0.8f, -0.521364774f, 0.411916341f},
        {-0.3f, 10.1f, 7.7f, -5.2f, -0.274188281f, -0.201698069f},
        {12.6f, -1.1f, 3.3f, 99.9f, -0.670594167f, -0.725056966f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(vexa::GradientNoise4D(m_seed1, c.x, c.y, c.z, c.w), c.seed1, 1e-6f) << c.w;
        EXPECT_NEAR(vexa::GradientNoise4D(m_seed12345, c.x, c.y, c.z, c.w), c.seed12345, 1e-6f)
            << c.w;
    }
}

TEST_F(GradientNoise, LatticePointsAreZero)
{
    const float points[][4] = {{0, 0, 0, 0}, {1, 2, 3, 4}, {-1, -7, 13, -255}, {255, 256, 300, 9}};
    for (const auto& p : points) {
        EXPECT_EQ(vexa::GradientNoise3D(m_seed1, p[0], p[1], p[2]), 0.0f);
        EXPECT_EQ(vexa::GradientNoise4D(m_seed1, p[0], p[1], p[2], p[3]), 0.0f);
    }
}

TEST_F(GradientNoise, RepeatsEvery256Cells)
{
    const float x = 1.25f, y = -3.75f, z = 0.125f, w = 7.5f;
    const float base3 = vexa::GradientNoise3D(m_seed1, x, y, z);
    const float base4 = vexa::GradientNoise4D(m_seed1, x, y, z, w);
    EXPECT_EQ(vexa::GradientNoise3D(m_seed1, x + 256.0f, y, z), base3);
    EXPECT_EQ(vexa::GradientNoise3D(m_seed1, x, y - 512.0f, z + 1024.0f), base3);
    EXPECT_EQ(vexa::GradientNoise4D(m_seed1, x, y, z, w + 2560.0f), base4);
}

TEST_F(GradientNoise, HugeAndNonFiniteCoordinates)
{
    // 1e10 and 2^40 are multiples of 256: the same cell as 0.
    EXPECT_EQ(vexa::GradientNoise3D(m_seed1, 1.0e10f, 0.5f, 0.25f),
              vexa::GradientNoise3D(m_seed1, 0.0f, 0.5f, 0.25f));
    EXPECT_EQ(vexa::GradientNoise4D(m_seed1, 0.5f, -1099511627776.0f, 0.25f, 0.75f),
              vexa::GradientNoise4D(m_seed1, 0.5f, 0.0f, 0.25f, 0.75f));
    // 3e9 is 3000000000 = 256 * 11718750: also cell 0, and beyond an int.
    EXPECT_EQ(vexa::GradientNoise3D(m_seed1, 0.5f, 3.0e9f, 0.25f),
              vexa::GradientNoise3D(m_seed1, 0.5f, 0.0f, 0.25f));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(std::isnan(vexa::GradientNoise3D(m_seed1, nan, 0.5f, 0.5f)));
    EXPECT_TRUE(std::isnan(vexa::GradientNoise3D(m_seed1, 0.5f, -inf, 0.5f)));
    EXPECT_TRUE(std::isnan(vexa::GradientNoise4D(m_seed1, 0.5f, 0.5f, 0.5f, inf)));
}

TEST_F(GradientNoise, FractalSumOverOctaves)
{
    const float points[][4] = {{1.25f, 2.75f, -3.5f, 0.8f}, {0.1f, 0.2f, 0.3f, 0.4f}};
    for (const auto& p : points) {
        EXPECT_EQ(vexa::FractalNoise3D(m_seed1, p[0], p[1], p[2], 0, 0.5f), 0.0f);
        EXPECT_EQ(vexa::FractalNoise(m_seed1, p[0], p[1], p[2], p[3], 0, 0.5f), 0.0f);
        EXPECT_EQ(vexa::FractalNoise3D(m_seed1, p[0], p[1], p[2], 1, 0.5f),
                  vexa::GradientNoise3D(m_seed1, p[0], p[1], p[2]));
        EXPECT_EQ(vexa::FractalNoise(m_seed1, p[0], p[1], p[2], p[3], 1, 0.5f),
                  vexa::GradientNoise4D(m_seed1, p[0], p[1], p[2], p[3]));
        // The second octave at doubled coordinates, weighted by the persistence.
        EXPECT_EQ(vexa::FractalNoise3D(m_seed1, p[0], p[1], p[2], 2, 0.7f),
                  vexa::GradientNoise3D(m_seed1, p[0], p[1], p[2]) +
                      vexa::GradientNoise3D(m_seed1, 2 * p[0], 2 * p[1], 2 * p[2]) * 0.7f);
    }
    EXPECT_NEAR(vexa::FractalNoise3D(m_seed1, 1.25f, 2.75f, -3.5f, 4, 0.5f), 0.540184498f, 1e-6f);
    EXPECT_NEAR(vexa::FractalNoise(m_seed1, 1.25f, 2.75f, -3.5f, 0.8f, 3, 0.6f), -0.2137798f, 1e-6f);
}

TEST_F(GradientNoise, HugeOctaveCountsStopWhenNothingIsLeftToAdd)
{
    // After a few dozen doublings every coordinate is a whole number and every
    // further octave would add exactly 0.
    const float expected3 = vexa::FractalNoise3D(m_seed1, 0.3f, 0.6f, 0.9f, 200, 1.5f);
    EXPECT_TRUE(std::isfinite(expected3));
    EXPECT_EQ(vexa::FractalNoise3D(m_seed1, 0.3f, 0.6f, 0.9f, 0xFFFFFFFFu, 1.5f), expected3);
    const float expected4 = vexa::FractalNoise(m_seed1, 0.3f, 0.6f, 0.9f, 0.1f, 200, 2.0f);
    EXPECT_TRUE(std::isfinite(expected4));
    EXPECT_EQ(vexa::FractalNoise(m_seed1, 0.3f, 0.6f, 0.9f, 0.1f, 0xFFFFFFFFu, 2.0f), expected4);
    // A NaN coordinate gives NaN however many octaves are asked for.
    EXPECT_TRUE(std::isnan(vexa::FractalNoise3D(
        m_seed1, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f, 0xFFFFFFFFu, 0.5f)));
}

} // namespace
