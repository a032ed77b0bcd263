#include "HostCallRig.h"

#include "engine/script/VectorArithmeticFunctions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace scripttest {
namespace {

namespace m = pelk::script::math;
using V = std::array<float, 4>;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One function: its operand count (sources), decimal count, and the
// reference of one element written from the formulas; d is the
// destination's old value.
struct Row {
    const char* name;
    ScriptHostCallback fn;
    int sources;
    int decimals;
    V (*reference)(const V& d, const V& a, const V& b, const V& c, float k0, float k1);
};


const Row kRows[] = {
    {"VectorAdd", m::VectorAdd, 2, 0, [](const V&, const V& a, const V& b, const V&, float, float) {
         return V{a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]}; }},
    {"VectorAddXYZ", m::VectorAddXYZ, 2, 0, [](const V&, const V& a, const V& b, const V&, float, float) {
         return V{a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3]}; }},
    {"VectorSubtract", m::VectorSubtract, 2, 0, [](const V&, const V& a, const V& b, const V&, float, float) {
         return V{a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]}; }},
    {"VectorSubtractXYZ", m::VectorSubtractXYZ, 2, 0, [](const V&, const V& a, const V& b, const V&, float, float) {
         return V{a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3]}; }},
    {"VectorMultiply", m::VectorMultiply, 2, 0, [](const V&, const V& a, const V& b, const V&, float, float) {
         return V{a[0] * b[0], a[1] * b[1], a[2] * b[2], a[3] * b[3]}; }},
    {"VectorMultiplyXYZ", m::VectorMultiplyXYZ, 2, 0, [](const V&, const V& a, const V& b, const V&, float, float) {
         return V{a[0] * b[0], a[1] * b[1], a[2] * b[2], a[3]}; }},
    {"VectorMultiplyAdd", m::VectorMultiplyAdd, 3, 0, [](const V&, const V& a, const V& b, const V& c, float, float) {
         V r{};
         for (int l = 0; l < 4; ++l)
             r[l] = a[l] * b[l] + c[l];
         return r; }},
    {"VectorNegativeMultiplySubtract", m::VectorNegativeMultiplySubtract, 3, 0,
     [](const V&, const V& a, const V& b, const V& c, float, float) {
         V r{};
         for (int l = 0; l < 4; ++l)
             r[l] = c[l] - a[l] * b[l];
         return r; }},
    {"VectorMax", m::VectorMax, 2, 0, [](const V&, const V& a, const V& b, const V&, float, float) {
         V r{};
         for (int l = 0; l < 4; ++l)
             r[l] = a[l] > b[l] ? a[l] : b[l];
         return r; }},
    {"VectorMin", m::VectorMin, 2, 0, [](const V&, const V& a, const V& b, const V&, float, float) {
         V r{};
         for (int l = 0; l < 4; ++l)
             r[l] = a[l] < b[l] ? a[l] : b[l];
         return r; }},
    {"VectorAbsolute", m::VectorAbsolute, 1, 0, [](const V&, const V& a, const V&, const V&, float, float) {
         return V{std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2]), std::fabs(a[3])}; }},
    {"VectorClamp", m::VectorClamp, 1, 2, [](const V&, const V& a, const V&, const V&, float lo, float hi) {
         V r{};
         for (int l = 0; l < 4; ++l)
             r[l] = a[l] >= hi ? hi : (lo > a[l] ? lo : a[l]);
         return r; }},
    {"VectorScale", m::VectorScale, 1, 1, [](const V&, const V& a, const V&, const V&, float k, float) {
         return V{k * a[0], k * a[1], k * a[2], k * a[3]}; }},
    {"VectorScaleXYZ", m::VectorScaleXYZ, 1, 1, [](const V&, const V& a, const V&, const V&, float k, float) {
         return V{k * a[0], k * a[1], k * a[2], a[3]}; }},
    {"VectorScaleW", m::VectorScaleW, 1, 1, [](const V&, const V& a, const V&, const V&, float k, float) {
         return V{a[0], a[1], a[2], a[3] * k}; }},
    {"VectorScaleAdd", m::VectorScaleAdd, 2, 1, [](const V&, const V& a, const V& b, const V&, float k, float) {
         return V{a[0] + k * b[0], a[1] + k * b[1], a[2] + k * b[2], a[3] + k * b[3]}; }},
    {"VectorScaleAddXYZ", m::VectorScaleAddXYZ, 2, 1, [](const V&, const V& a, const V& b, const V&, float k, float) {
         return V{a[0] + k * b[0], a[1] + k * b[1], a[2] + k * b[2], a[3]}; }},
    {"VectorScaleSubtract", m::VectorScaleSubtract, 2, 1, [](const V&, const V& a, const V& b, const V&, float k, float) {
         return V{a[0] - k * b[0], a[1] - k * b[1], a[2] - k * b[2], a[3] - k * b[3]}; }},
    {"VectorScaleSubtractXYZ", m::VectorScaleSubtractXYZ, 2, 1,
     [](const V&, const V& a, const V& b, const V&, float k, float) {
         return V{a[0] - k * b[0], a[1] - k * b[1], a[2] - k * b[2], a[3]}; }},
    {"VectorScaleDivide", m::VectorScaleDivide, 1, 1, [](const V&, const V& a, const V&, const V&, float k, float) {
         const float r = 1.0f / k;
         return V{a[0] * r, a[1] * r, a[2] * r, a[3] * r}; }},
    {"VectorScaleDivideXYZ", m::VectorScaleDivideXYZ, 1, 1, [](const V&, const V& a, const V&, const V&, float k, float) {
         const float r = 1.0f / k;
         return V{a[0] * r, a[1] * r, a[2] * r, a[3]}; }},
    {"VectorInterpolateLinear", m::VectorInterpolateLinear, 2, 1,
     [](const V&, const V& a, const V& b, const V&, float t, float) {
         V r{};
         for (int l = 0; l < 4; ++l)
             r[l] = (1.0f - t) * a[l] + t * b[l];
         return r; }},
    {"VectorInterpolateLinearXYZ", m::VectorInterpolateLinearXYZ, 2, 1,
     [](const V&, const V& a, const V& b, const V&, float t, float) {
         V r{};
         for (int l = 0; l < 3; ++l)
             r[l] = (1.0f - t) * a[l] + t * b[l];
         r[3] = a[3];
         return r; }},
};

// Two elements per operand, values that round differently in every form.
const std::vector<float> kA = {1.1f, -2.7f, 3.3e7f, 0.3f, -0.0f, 5.5f, -7.25f, 1e-3f};
const std::vector<float> kB = {0.7f, 2.7f, -1.9f, 3.1f, 4.0f, -0.125f, 7.25f, 9.9f};
const std::vector<float> kC = {10.0f, -0.3f, 2.2f, 1e-7f, -6.5f, 0.1f, 3.0f, -1.0f};
const std::vector<float> kOld = {99, 98, 97, 96, 95, 94, 93, 92};

V Element(const std::vector<float>& v, int i) { return {v[4 * i], v[4 * i + 1], v[4 * i + 2], v[4 * i + 3]}; }

std::vector<RigArg> Arguments(const Row& row, std::int32_t n, std::int32_t d, std::int32_t dIndex,
                              const std::int32_t (&src)[3], float k0, float k1)
{
    std::vector<RigArg> args = {n, d, dIndex};
    for (int s = 0; s < row.sources; ++s) {
        args.emplace_back(src[s]);
        args.emplace_back(0);
    }
    if (row.decimals > 0)
        args.emplace_back(k0);
    if (row.decimals > 1)
        args.emplace_back(k1);
    return args;
}

TEST(VectorArithmetic, EveryFunctionMatchesItsFormulaBitForBitInSeparateAndInPlaceCalls)
{
    const float ks[][2] = {{0.37f, 2.5f}, {-3.0f, -0.5f}};
    for (const Row& row : kRows) {
        for (const auto& k : ks) {
            HostCallRig rig;
            const std::int32_t a = rig.Vectors(kA), b = rig.Vectors(kB), c = rig.Vectors(kC), d = rig.Vectors(kOld);
            ASSERT_TRUE(rig.Call(row.fn, Arguments(row, 2, d, 0, {a, b, c}, k[0], k[1]))) << row.name;
            EXPECT_EQ(rig.ResultCount(), 0u) << row.name;
            const std::vector<float> out = rig.Read(d);
            for (int i = 0; i < 2; ++i) {
                const V expected = row.reference(Element(kOld, i), Element(kA, i), Element(kB, i), Element(kC, i),
                                                 k[0], k[1]);
                for (int l = 0; l < 4; ++l)
                    EXPECT_EQ(Bits(out[4 * i + l]), Bits(expected[l])) << row.name << " k " << k[0] << " element "
                                                                        << i << " lane " << l;
            }
            // In place: the destination is a itself.
            ASSERT_TRUE(rig.Call(row.fn, Arguments(row, 2, a, 0, {a, b, c}, k[0], k[1]))) << row.name;
            const std::vector<float> inPlace = rig.Read(a);
            for (int l = 0; l < 8; ++l)
                EXPECT_EQ(Bits(inPlace[l]), Bits(out[l])) << row.name << " in place, float " << l;
        }
    }
}

TEST(VectorArithmetic, EdgeCases)
{
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<float> a, b, c;
        std::vector<float> k;
        V expected;
    };
    const Case cases[] = {
        {"divide by -0.5 counts as zero", m::VectorScaleDivide, {1, 2, 3, 4}, {}, {}, {-0.5f}, {0, 0, 0, 0}},
        {"divide by 0.5 doubles", m::VectorScaleDivide, {1, 2, 3, 4}, {}, {}, {0.5f}, {2, 4, 6, 8}},
        {"divide by -1 negates", m::VectorScaleDivide, {1, 2, 3, 4}, {}, {}, {-1.0f}, {-1, -2, -3, -4}},
        {"xyz divide by 0 keeps the old w", m::VectorScaleDivideXYZ, {1, 2, 3, 4}, {}, {}, {0.0f}, {0, 0, 0, 96}},
        {"xyz add takes a's w", m::VectorAddXYZ, {1, 2, 3, 4}, {10, 20, 30, 40}, {}, {}, {11, 22, 33, 4}},
        {"scale w", m::VectorScaleW, {1, 2, 3, 4}, {}, {}, {2.0f}, {1, 2, 3, 8}},
        {"max with NaN and ties", m::VectorMax, {kNaN, 1, 1, 1}, {0, 2, 1, 0}, {}, {}, {0, 2, 1, 1}},
        {"min with NaN and ties", m::VectorMin, {kNaN, 1, 1, 1}, {0, 2, 1, 0}, {}, {}, {0, 1, 1, 0}},
        {"clamp keeps NaN", m::VectorClamp, {-1, 0.5f, 2, kNaN}, {}, {}, {0.0f, 1.0f}, {0, 0.5f, 1, kNaN}},
        {"clamp with min above max", m::VectorClamp, {-1, 0.5f, 2, 3}, {}, {}, {2.0f, 1.0f}, {2, 2, 1, 1}},
        {"negative multiply subtract", m::VectorNegativeMultiplySubtract, {2, 2, 2, 2}, {3, 3, 3, 3},
         {10, 10, 10, 10}, {}, {4, 4, 4, 4}},
        {"interpolation extrapolates", m::VectorInterpolateLinear, {0, 1, 2, 3}, {1, 1, 1, 1}, {}, {2.0f},
         {2, 1, 0, -1}},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t d = rig.Vectors({99, 98, 97, 96});
        std::vector<RigArg> args = {1, d, 0};
        for (const std::vector<float>* p : {&c.a, &c.b, &c.c}) {
            if (!p->empty()) {
                args.emplace_back(rig.Vectors(*p));
                args.emplace_back(0);
            }
        }
        for (const float k : c.k)
            args.emplace_back(k);
        ASSERT_TRUE(rig.Call(c.fn, args)) << c.what;
        const std::vector<float> out = rig.Read(d);
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(Bits(out[l]), Bits(c.expected[l])) << c.what << " lane " << l;
    }
}

TEST(VectorArithmetic, OverlappingRangesFollowTheForwardLoop)
{
    // d = a shifted by one element: each sum feeds the next.
    HostCallRig rig;
    const std::int32_t a = rig.Vectors({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::int32_t one = rig.Vectors({1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4});
    ASSERT_TRUE(rig.Call(m::VectorAdd, {3, a, 1, a, 0, one, 0}));
    const std::vector<float> out = rig.Read(a);
    EXPECT_EQ(out, (std::vector<float>{1, 1, 1, 1, 2, 3, 4, 5, 3, 5, 7, 9, 4, 7, 10, 13}));
}

TEST(VectorArithmetic, BadCallsFailBeforeWritingAndEmptyCountsTouchNothing)
{
    HostCallRig rig;
    const std::int32_t a = rig.Vectors({1, 2, 3, 4, 5, 6, 7, 8});
    const std::int32_t d = rig.Vectors({0, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<RigArg> args;
    };
    const Case cases[] = {
        {"integer where the scale is a decimal", m::VectorScale, {2, d, 0, a, 0, 2}},
        {"missing scale", m::VectorScale, {2, d, 0, a, 0}},
        {"clamp's max missing", m::VectorClamp, {2, d, 0, a, 0, 0.0f}},
        {"count past the end", m::VectorAdd, {3, d, 0, a, 0, a, 0}},
        {"handle of no array", m::VectorAdd, {1, d + 4, 0, a, 0, a, 0}},
        {"decimal index", m::VectorAbsolute, {1, d, 0, a, 0.0f}},
        {"fourth operand missing", m::VectorMultiplyAdd, {1, d, 0, a, 0, a, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(rig.Call(c.fn, c.args)) << c.what;
        for (const float f : rig.Read(d))
            EXPECT_EQ(f, 0.0f) << c.what;
    }
    for (const std::int32_t n : {0, -1}) {
        ASSERT_TRUE(rig.Call(m::VectorScaleDivide, {n, d, 0, a, 0, 0.5f})) << n;
        for (const float f : rig.Read(d))
            EXPECT_EQ(f, 0.0f) << n;
    }
}

} // namespace
} // namespace scripttest
