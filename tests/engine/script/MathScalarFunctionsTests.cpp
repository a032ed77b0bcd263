#include "HostCallRig.h"

#include "engine/platform/math/EngineMath.h"
#include "engine/script/MathScalarFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace scripttest {
namespace {

namespace m = pelk::script::math;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

// A pushed result: kind and bits.
struct Pushed {
    std::uint16_t kind;
    std::uint32_t bits;
};
Pushed D(float f) { return {kStackDecimal, Bits(f)}; }
Pushed I(std::int32_t n) { return {kStackInteger, static_cast<std::uint32_t>(n)}; }
Pushed B(bool b) { return {kStackBoolean, b ? 1u : 0u}; }

void ExpectPushed(const HostCallRig& rig, const std::vector<Pushed>& expected, const std::string& what)
{
    ASSERT_EQ(rig.ResultCount(), expected.size()) << what;
    for (std::uint32_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(rig.Result(k).kind, expected[k].kind) << what << " result " << k;
        EXPECT_EQ(rig.Result(k).payload, expected[k].bits) << what << " result " << k;
    }
}

TEST(SingleDecimalFunctions, ResultsTable)
{
    float s07 = 0.0f, c07 = 0.0f;
    vexa::ComputeSinCos(0.7f, s07, c07);
    const float fMax = std::numeric_limits<float>::max();
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<RigArg> args;
        std::vector<Pushed> expected;
    };
    const Case cases[] = {
        {"abs", m::AbsF, {-2.5f}, {D(2.5f)}},
        {"sin of 0", m::SinF, {0.0f}, {D(0.0f)}},
        {"cos of 0", m::CosF, {0.0f}, {D(1.0f)}},
        {"sin is the engine's", m::SinF, {1.0f}, {D(vexa::ComputeSin(1.0f))}},
        {"cos is the engine's", m::CosF, {2.0f}, {D(vexa::ComputeCos(2.0f))}},
        {"tan", m::TanF, {0.5f}, {D(std::tan(0.5f))}},
        {"arcsin clamps", m::ArcsinF, {2.0f}, {D(std::asin(1.0f))}},
        {"arccos clamps", m::ArccosF, {-3.0f}, {D(std::acos(-1.0f))}},
        {"arcsin of NaN", m::ArcsinF, {kNaN}, {D(std::asin(kNaN))}},
        {"arctan does not clamp", m::ArctanF, {2.0f}, {D(std::atan(2.0f))}},
        {"arctan2 (y, x)", m::Arctan2F, {1.0f, -1.0f}, {D(std::atan2(1.0f, -1.0f))}},
        {"sincos", m::SinCosF, {0.7f}, {D(s07), D(c07)}},
        {"sincos of 0", m::SinCosF, {0.0f}, {D(0.0f), D(1.0f)}},
        {"sqrt", m::SqrtF, {2.0f}, {D(std::sqrt(2.0f))}},
        {"reciprocal sqrt", m::RecipSqrtF, {4.0f}, {D(0.5f)}},
        {"pow (x, y)", m::PowF, {2.0f, 10.0f}, {D(1024.0f)}},
        {"sel -0 selects a", m::SelF, {-0.0f, 1.0f, 2.0f}, {D(1.0f)}},
        {"sel NaN selects b", m::SelF, {kNaN, 1.0f, 2.0f}, {D(2.0f)}},
        {"sel negative selects b", m::SelF, {-1e-30f, 1.0f, 2.0f}, {D(2.0f)}},
        {"cast truncates", m::CastDecimalToInteger, {-2.9f}, {I(-2)}},
        {"cast of NaN", m::CastDecimalToInteger, {kNaN}, {I(kMinInt)}},
        {"cast out of range", m::CastDecimalToInteger, {3e9f}, {I(kMinInt)}},
        {"cast of the largest int float", m::CastDecimalToInteger, {2147483520.0f}, {I(2147483520)}},
        {"cast of minus infinity", m::CastDecimalToInteger, {-kInf}, {I(kMinInt)}},
        {"round half up", m::RoundF, {2, -2.5f}, {I(-2)}},
        {"round half up positive", m::RoundF, {2, 2.5f}, {I(3)}},
        {"ceil of -0.5 is -0, an integer 0", m::RoundF, {0, -0.5f}, {I(0)}},
        {"floor", m::RoundF, {1, -0.5f}, {I(-1)}},
        {"unknown mode", m::RoundF, {7, 3.3f}, {I(0)}},
        {"round of NaN", m::RoundF, {1, kNaN}, {I(kMinInt)}},
        {"down 0", m::RoundDownToPowerOf2, {0}, {I(0)}},
        {"down 1", m::RoundDownToPowerOf2, {1}, {I(1)}},
        {"down 1000", m::RoundDownToPowerOf2, {1000}, {I(512)}},
        {"down -1", m::RoundDownToPowerOf2, {-1}, {I(kMinInt)}},
        {"up 0", m::RoundUpToPowerOf2, {0}, {I(0)}},
        {"up 5", m::RoundUpToPowerOf2, {5}, {I(8)}},
        {"up 1", m::RoundUpToPowerOf2, {1}, {I(1)}},
        {"up 1024", m::RoundUpToPowerOf2, {1024}, {I(1024)}},
        {"up -1", m::RoundUpToPowerOf2, {-1}, {I(kMinInt)}},
        {"NaN is NaN", m::IsNaN, {kNaN}, {B(true)}},
        {"infinity is no NaN", m::IsNaN, {kInf}, {B(false)}},
        {"minus infinity", m::IsInfinity, {-kInf}, {B(true)}},
        {"largest finite", m::IsInfinity, {fMax}, {B(false)}},
        {"largest finite is numeric", m::IsNumeric, {-fMax}, {B(true)}},
        {"infinity is not numeric", m::IsNumeric, {kInf}, {B(false)}},
        {"NaN is not numeric", m::IsNumeric, {kNaN}, {B(false)}},
        {"tolerance raised", m::IsNearlyEqual, {1.0f, 1.000001f, 0.0f}, {B(true)}},
        {"raised tolerance has its limit", m::IsNearlyEqual, {1.0f, 1.0001f, 0.0f}, {B(false)}},
        {"negative tolerance used as given", m::IsNearlyEqual, {1.0f, 1.000001f, -0.5f}, {B(false)}},
        {"not nearly equal, raised", m::IsNotNearlyEqual, {1.0f, 1.000001f, 0.0f}, {B(false)}},
        {"not nearly equal, negative", m::IsNotNearlyEqual, {1.0f, 1.000001f, -0.5f}, {B(true)}},
        {"NaN is never nearly equal", m::IsNearlyEqual, {kNaN, kNaN, 1.0f}, {B(false)}},
        {"NaN is never not nearly equal", m::IsNotNearlyEqual, {kNaN, 1.0f, 1.0f}, {B(false)}},
        {"nearly zero raised", m::IsNearlyZero, {-1e-5f, 0.0f}, {B(true)}},
        {"nearly zero wide", m::IsNearlyZero, {0.75f, 1.0f}, {B(true)}},
        {"nearly zero negative tolerance", m::IsNearlyZero, {0.5f, -0.5f}, {B(false)}},
        {"not nearly zero negative tolerance", m::IsNotNearlyZero, {0.5f, -0.5f}, {B(true)}},
        {"NaN is never nearly zero", m::IsNearlyZero, {kNaN, 1.0f}, {B(false)}},
        {"NaN is never not nearly zero", m::IsNotNearlyZero, {kNaN, 1.0f}, {B(false)}},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        ASSERT_TRUE(rig.Call(c.fn, c.args)) << c.what;
        ExpectPushed(rig, c.expected, c.what);
    }
}

TEST(SingleDecimalFunctions, ArgumentsOfTheWrongKindOrMissingFailTheCall)
{
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<RigArg> args;
    };
    const Case cases[] = {
        {"integer for a decimal", m::SinF, {1}},
        {"boolean for a decimal", m::AbsF, {RigArg::Boolean(true)}},
        {"decimal for the mode", m::RoundF, {1.0f, 2.0f}},
        {"missing exponent", m::PowF, {2.0f}},
        {"decimal for an integer", m::RoundUpToPowerOf2, {5.0f}},
        {"missing tolerance", m::IsNearlyEqual, {1.0f, 1.0f}},
        {"no argument", m::SinCosF, {}},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        EXPECT_FALSE(rig.Call(c.fn, c.args)) << c.what;
    }
}

TEST(VectorLaneFunctions, EveryLaneByItsFunction)
{
    const std::vector<float> src = {0.0f, 0.5f, -0.25f, 2.0f, -3.0f, 1.0f, 0.9f, -1.0f};
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        float (*reference)(float);
    };
    const Case cases[] = {
        {"sin", m::SinV, vexa::ComputeSin},
        {"cos", m::CosV, vexa::ComputeCos},
        {"tan", m::TanV, [](float x) { return std::tan(x); }},
        {"arcsin, no clamp", m::ArcsinV, [](float x) { return std::asin(x); }},
        {"arccos, no clamp", m::ArccosV, [](float x) { return std::acos(x); }},
        {"arctan", m::ArctanV, [](float x) { return std::atan(x); }},
        {"sqrt", m::SqrtV, [](float x) { return std::sqrt(x); }},
        {"reciprocal sqrt", m::RecipSqrtV, [](float x) { return 1.0f / std::sqrt(x); }},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t s = rig.Vectors(src);
        const std::int32_t d = rig.Vectors(std::vector<float>(8, 99.0f));
        ASSERT_TRUE(rig.Call(c.fn, {2, d, 0, s, 0})) << c.what;
        const std::vector<float> out = rig.Read(d);
        for (int l = 0; l < 8; ++l)
            EXPECT_EQ(Bits(out[l]), Bits(c.reference(src[l]))) << c.what << " float " << l;
    }
    // The lane forms of the arc functions do not clamp: a lane of 2 is NaN.
    HostCallRig rig;
    const std::int32_t s = rig.Vectors({2, 0, 0, 0});
    ASSERT_TRUE(rig.Call(m::ArcsinV, {1, s, 0, s, 0}));
    EXPECT_TRUE(std::isnan(rig.Read(s)[0]));
}

TEST(VectorLaneFunctions, TwoOperandForms)
{
    HostCallRig rig;
    const std::int32_t y = rig.Vectors({1, -1, 0, 2});
    const std::int32_t x = rig.Vectors({-1, -1, -1, 0});
    const std::int32_t d = rig.Vectors({0, 0, 0, 0});
    ASSERT_TRUE(rig.Call(m::Arctan2V, {1, d, 0, y, 0, x, 0}));
    const std::vector<float> out = rig.Read(d);
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(Bits(out[l]), Bits(std::atan2(rig.Read(y)[l], rig.Read(x)[l]))) << l;

    // Sine and cosine into two destinations, in place over the source.
    const std::int32_t a = rig.Vectors({0, 0.3f, -2, 7});
    const std::int32_t c = rig.Vectors({9, 9, 9, 9});
    ASSERT_TRUE(rig.Call(m::SinCosV, {1, a, 0, c, 0, a, 0}));
    const float in[4] = {0, 0.3f, -2, 7};
    for (int l = 0; l < 4; ++l) {
        float sine = 0, cosine = 0;
        vexa::ComputeSinCos(in[l], sine, cosine);
        EXPECT_EQ(Bits(rig.Read(a)[l]), Bits(sine)) << l;
        EXPECT_EQ(Bits(rig.Read(c)[l]), Bits(cosine)) << l;
    }

    // Three float runs into x, y, z; w kept.
    const std::int32_t v = rig.Vectors({0, 0, 0, 5, 0, 0, 0, 6});
    const std::int32_t fx = rig.Floats({1, 2}), fy = rig.Floats({3, 4, 99}), fz = rig.Floats({0, 5, 6});
    ASSERT_TRUE(rig.Call(m::FloatXYZToVector, {2, v, 0, fx, 0, fy, 0, fz, 1}));
    EXPECT_EQ(rig.Read(v), (std::vector<float>{1, 3, 5, 5, 2, 4, 6, 6}));
    // The nine arguments are needed.
    EXPECT_FALSE(rig.Call(m::FloatXYZToVector, {2, v, 0, fx, 0, fy, 0}));
}

TEST(ColourConversions, HsvAndRgb)
{
    using L = m::Lanes;
    struct Case {
        L in, out;
    };
    const Case toRgb[] = {
        {{{0.5f, 0.0f, 0.3f, 1.0f}}, {{0.3f, 0.3f, 0.3f, 1.0f}}},  // no saturation: grey
        {{{1.0f, 1.0f, 1.0f, 0.0f}}, {{1.0f, 0.0f, 0.0f, 0.0f}}},  // h = 1: sector 0, f = 0
        {{{0.0f, 1.0f, 1.0f, 5.0f}}, {{1.0f, 0.0f, 0.0f, 5.0f}}},
        {{{0.5f, 1.0f, 1.0f, 0.0f}}, {{0.0f, 1.0f, 1.0f, 0.0f}}},  // cyan, sector 3
        {{{0.25f, 0.5f, 0.8f, 0.0f}}, {{0.75f * 0.8f, 0.8f, 0.5f * 0.8f, 0.0f}}},  // sector 1, f = 0.5: (q, v, p)
    };
    for (const Case& c : toRgb) {
        const L r = m::ConvertHsvToRgb(c.in);
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(r[l], c.out[l]) << c.in[0] << "," << c.in[1] << " lane " << l;
    }
    const Case toHsv[] = {
        {{{0, 0, 0, 3}}, {{0, 0, 0, 3}}},
        {{{1, 1, 0, 2}}, {{60.0f / 360.0f, 1, 1, 2}}},   // r and g tie: r is the largest
        {{{0, 0, 1, 2}}, {{240.0f / 360.0f, 1, 1, 2}}},
        {{{1, 0, 1, 0}}, {{300.0f / 360.0f, 1, 1, 0}}},  // a hue below 0 gains 360
        {{{0.5f, 0.25f, 0, 1}}, {{30.0f / 360.0f, 1, 0.5f, 1}}},
        {{{0.2f, 0.6f, 0.4f, 0}}, {{(60.0f * (0.4f - 0.2f) / (0.6f - 0.2f) + 120.0f) / 360.0f, (0.6f - 0.2f) / 0.6f, 0.6f, 0}}},
    };
    for (const Case& c : toHsv) {
        const L h = m::ConvertRgbToHsv(c.in);
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(h[l], c.out[l]) << c.in[0] << "," << c.in[1] << "," << c.in[2] << " lane " << l;
    }
    // Through the host functions, a round trip.
    HostCallRig rig;
    const std::int32_t v = rig.Vectors({0.2f, 0.6f, 0.4f, 7, 1, 0.5f, 0.25f, 8});
    const std::int32_t hsv = rig.Vectors(std::vector<float>(8, 0.0f));
    ASSERT_TRUE(rig.Call(m::ColorRGBToHSV, {2, hsv, 0, v, 0}));
    ASSERT_TRUE(rig.Call(m::ColorHSVToRGB, {2, hsv, 0, hsv, 0}));
    const std::vector<float> back = rig.Read(hsv), orig = rig.Read(v);
    for (int l = 0; l < 8; ++l)
        EXPECT_NEAR(back[l], orig[l], 1e-6f) << l;
}

TEST(VectorLaneFunctions, LargestAndSmallestComponent)
{
    struct Case {
        std::vector<float> v;
        std::int32_t largest, smallest;
    };
    const Case cases[] = {
        {{1, -1, 0.5f, 100}, 1, 2},   // x/y tie goes to y; w is ignored
        {{1, 1, -1, 0}, 2, 2},        // a tie with z goes to z
        {{3, 1, 2, 0}, 0, 1},
        {{0.1f, -1, 2, 0}, 2, 0},
        {{1, 0.5f, 0.5f, 0}, 0, 2},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t v = rig.Vectors(c.v);
        ASSERT_TRUE(rig.Call(m::GetMaxElementIndex, {1, v, 0}));
        ExpectPushed(rig, {I(c.largest)}, "largest");
        ASSERT_TRUE(rig.Call(m::GetMinElementIndex, {1, v, 0}));
        ExpectPushed(rig, {I(c.smallest)}, "smallest");
    }
    // One result is reported whatever the count: other counts fail the call.
    HostCallRig rig;
    const std::int32_t two = rig.Vectors({1, 2, 3, 0, 3, 2, 1, 0});
    EXPECT_FALSE(rig.Call(m::GetMaxElementIndex, {2, two, 0}));
    EXPECT_FALSE(rig.Call(m::GetMinElementIndex, {0, two, 0}));
}

TEST(FloatArrayFunctions, ResultsTable)
{
    const std::vector<float> a = {-1.5f, 0.5f, 2.0f, kNaN, -0.5f, 3.0f};
    const std::vector<float> b = {2.0f, -0.5f, 0.5f, 1.0f, -1.0f, 0.0f};
    constexpr float U = 99.0f;  // untouched
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        bool twoSources;
        std::vector<RigArg> extra;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"abs", m::AbsFArray, false, {}, {1.5f, 0.5f, 2.0f, kNaN, 0.5f, 3.0f}},
        {"copy", m::FloatCopy, false, {}, a},
        {"pow", m::FloatPow, false, {2.0f}, {2.25f, 0.25f, 4.0f, kNaN, 0.25f, 9.0f}},
        {"clamp", m::FloatClamp, false, {0.0f, 1.0f}, {0.0f, 0.5f, 1.0f, kNaN, 0.0f, 1.0f}},
        {"ceil", m::FloatRound, false, {0}, {-1.0f, 1.0f, 2.0f, kNaN, -0.0f, 3.0f}},
        {"floor", m::FloatRound, false, {1}, {-2.0f, 0.0f, 2.0f, kNaN, -1.0f, 3.0f}},
        {"halves up", m::FloatRound, false, {2}, {-1.0f, 1.0f, 2.0f, kNaN, 0.0f, 3.0f}},
        {"unknown rounding writes nothing", m::FloatRound, false, {3}, {U, U, U, U, U, U}},
        {"asin clamped, scaled", m::FloatTrigonometry, false, {3, 2.0f},
         {std::asin(-1.0f) * 2.0f, std::asin(0.5f) * 2.0f, std::asin(1.0f) * 2.0f, kNaN, std::asin(-0.5f) * 2.0f,
          std::asin(1.0f) * 2.0f}},
        {"atan clamped too", m::FloatTrigonometry, false, {5, 2.0f},
         {std::atan(-1.0f) * 2.0f, std::atan(0.5f) * 2.0f, std::atan(1.0f) * 2.0f, kNaN, std::atan(-0.5f) * 2.0f,
          std::atan(1.0f) * 2.0f}},
        {"engine sine", m::FloatTrigonometry, false, {0, 1.0f},
         {vexa::ComputeSin(-1.5f), vexa::ComputeSin(0.5f), vexa::ComputeSin(2.0f), kNaN, vexa::ComputeSin(-0.5f),
          vexa::ComputeSin(3.0f)}},
        {"unknown trigonometry writes nothing", m::FloatTrigonometry, false, {6, 1.0f}, {U, U, U, U, U, U}},
        {"add", m::FloatBasicOperation, true, {0}, {0.5f, 0.0f, 2.5f, kNaN, -1.5f, 3.0f}},
        {"subtract", m::FloatBasicOperation, true, {1}, {-3.5f, 1.0f, 1.5f, kNaN, 0.5f, 3.0f}},
        {"multiply", m::FloatBasicOperation, true, {2}, {-3.0f, -0.25f, 1.0f, kNaN, 0.5f, 0.0f}},
        {"divide: -0.5 and 0 divide to 0, 0.5 and -1 divide", m::FloatBasicOperation, true, {3},
         {-0.75f, 0.0f, 4.0f, kNaN, 0.5f, 0.0f}},
        {"unknown operation", m::FloatBasicOperation, true, {4}, {U, U, U, U, U, U}},
        {"k + s", m::FloatBasicOperationScalar, false, {2.0f, 0}, {0.5f, 2.5f, 4.0f, kNaN, 1.5f, 5.0f}},
        {"s - k", m::FloatBasicOperationScalar, false, {2.0f, 1}, {-3.5f, -1.5f, 0.0f, kNaN, -2.5f, 1.0f}},
        {"k s", m::FloatBasicOperationScalar, false, {2.0f, 2}, {-3.0f, 1.0f, 4.0f, kNaN, -1.0f, 6.0f}},
        {"s / k", m::FloatBasicOperationScalar, false, {2.0f, 3}, {-0.75f, 0.25f, 1.0f, kNaN, -0.25f, 1.5f}},
        {"s / k with k zero zeroes all", m::FloatBasicOperationScalar, false, {-0.5f, 3}, {0, 0, 0, 0, 0, 0}},
        {"k - s", m::FloatBasicOperationScalar, false, {2.0f, 4}, {3.5f, 1.5f, 0.0f, kNaN, 2.5f, -1.0f}},
        {"k / s, zero divisors give 0", m::FloatBasicOperationScalar, false, {3.0f, 5}, {-2.0f, 6.0f, 1.5f, kNaN, 0.0f, 1.0f}},
        {"unknown scalar operation", m::FloatBasicOperationScalar, false, {3.0f, 6}, {U, U, U, U, U, U}},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t d = rig.Floats(std::vector<float>(6, U));
        const std::int32_t ha = rig.Floats(a), hb = rig.Floats(b);
        std::vector<RigArg> args = {6, d, 0, ha, 0};
        if (c.twoSources) {
            args.emplace_back(hb);
            args.emplace_back(0);
        }
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ASSERT_TRUE(rig.Call(c.fn, args)) << c.what;
        EXPECT_EQ(rig.ResultCount(), 0u) << c.what;
        const std::vector<float> out = rig.Read(d);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Bits(out[i]), Bits(c.expected[i])) << c.what << " element " << i;
    }
}

TEST(FloatArrayFunctions, FillGetAndSetElements)
{
    HostCallRig rig;
    const std::int32_t d = rig.Floats({9, 9, 9, 9});
    ASSERT_TRUE(rig.Call(m::FloatArrayFill, {2, d, 1, 2.5f}));
    EXPECT_EQ(rig.Read(d), (std::vector<float>{9, 2.5f, 2.5f, 9}));
    // The signature declares an integer there: it is taken too.
    ASSERT_TRUE(rig.Call(m::FloatArrayFill, {1, d, 3, 7}));
    EXPECT_EQ(rig.Read(d)[3], 7.0f);
    EXPECT_FALSE(rig.Call(m::FloatArrayFill, {1, d, 0, RigArg::Boolean(true)}));

    ASSERT_TRUE(rig.Call(m::FloatGetElements, {3, d, 1}));
    ExpectPushed(rig, {D(2.5f), D(2.5f), D(7.0f)}, "get");
    ASSERT_TRUE(rig.Call(m::FloatGetElements, {0, d, 0}));
    EXPECT_EQ(rig.ResultCount(), 0u);
    EXPECT_FALSE(rig.Call(m::FloatGetElements, {5, d, 0}));

    // Integers converted, decimals taken, other kinds leave the element.
    ASSERT_TRUE(rig.Call(m::FloatSetElements, {3, d, 0, 4, 0.25f, RigArg::Boolean(true)}));
    EXPECT_EQ(rig.Read(d), (std::vector<float>{4, 0.25f, 2.5f, 7}));
    // Fewer values than elements: refused before anything is written.
    EXPECT_FALSE(rig.Call(m::FloatSetElements, {3, d, 0, 1, 2}));
    EXPECT_EQ(rig.Read(d), (std::vector<float>{4, 0.25f, 2.5f, 7}));
}

TEST(FloatArrayFunctions, FloatArrayCreatesAndFills)
{
    HostCallRig rig;
    ASSERT_TRUE(rig.Call(m::FloatArray, {3, 1.5f}));
    ASSERT_EQ(rig.ResultCount(), 1u);
    const std::int32_t h = rig.IntegerResult(0);
    const ScriptArrayHeader* const p = ResolveArrayHandle(rig.context, h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->descriptor, MakeArrayDescriptor(kElementFloat, 3));
    EXPECT_EQ(rig.Read(h), (std::vector<float>{1.5f, 1.5f, 1.5f}));

    // No room: handle 0 pushed and nothing written anywhere.
    const std::uint64_t nUsed = rig.context.Used;
    ASSERT_TRUE(rig.Call(m::FloatArray, {1 << 20, 1.5f}));
    ExpectPushed(rig, {I(0)}, "full arena");
    EXPECT_EQ(rig.context.Used, nUsed);
    EXPECT_FALSE(rig.Call(m::FloatArray, {-1, 1.5f}));
    EXPECT_FALSE(rig.Call(m::FloatArray, {2, 1}));
}

// ---- Key curves ----------------------------------------------------------------------

struct CurveKey {
    std::int32_t Interpolation;
    float value;
    float outHandle = 0.0f;
    float inHandle = 0.0f;
};

// Lays out a ScriptKeyCurve with the given keys (16 key members always) at
// the next global slot and answers that slot.
std::uint16_t AddKeyCurve(testsupport::CScriptImageBuilder& b, std::int32_t nKeyCount, std::int32_t nMode, float empty,
                          float lo, float hi, const std::vector<float>& times, const std::vector<CurveKey>& keys)
{
    const std::uint16_t at = b.Global("curve", ScriptSlot::Structure(6 + 17 + 16 * 9));
    b.Slot(ScriptSlot::Integer(nKeyCount));
    b.Slot(ScriptSlot::Integer(nMode));
    b.Slot(ScriptSlot::Decimal(empty));
    b.Slot(ScriptSlot::Decimal(lo));
    b.Slot(ScriptSlot::Decimal(hi));
    b.Slot(ScriptSlot::Integer(0));
    b.Slot(ScriptSlot::Array(16));
    for (std::size_t k = 0; k < 16; ++k)
        b.Slot(ScriptSlot::Decimal(k < times.size() ? times[k] : 1000.0f + static_cast<float>(k)));
    for (std::size_t k = 0; k < 16; ++k) {
        const CurveKey key = k < keys.size() ? keys[k] : CurveKey{2, 500.0f};
        b.Slot(ScriptSlot::Structure(8));
        b.Slot(ScriptSlot::Integer(0));
        b.Slot(ScriptSlot::Integer(key.Interpolation));
        b.Slot(ScriptSlot::Decimal(0));
        b.Slot(ScriptSlot::Decimal(key.outHandle));
        b.Slot(ScriptSlot::Decimal(0));
        b.Slot(ScriptSlot::Decimal(key.inHandle));
        b.Slot(ScriptSlot::Decimal(key.value));
        b.Slot(ScriptSlot::Decimal(0));
    }
    return at;
}

TEST(KeyCurves, ValuesAtTimes)
{
    // Keys at 0, 1, 2, 4: linear into key 1, step into key 2, cubic into
    // key 3 with an incoming handle of -4.
    const std::vector<float> times = {0, 1, 2, 4};
    const std::vector<CurveKey> keys = {{0, 10}, {2, 20}, {1, 30}, {3, 40, 0, -4}};
    const float u = 0.5f, c = 0.5f;
    const float cubicMid = c * c * c * 30.0f + 3.0f * c * c * u * 30.0f + 3.0f * c * u * u * 36.0f + u * u * u * 40.0f;
    struct Case {
        std::int32_t mode;
        float t;
        bool has;
        float value;
    };
    const Case cases[] = {
        {1, -1.0f, true, 10},   // before the range: key 0
        {1, 0.0f, true, 10},    // at the first key time: out of range too
        {0, 0.0f, false, 0},    // without the hold mode no value
        {0, 0.25f, true, 12.5f},
        {0, 1.0f, true, 20},    // the segment ending at key 1, u = 1
        {0, 1.5f, true, 20},    // step: the previous key's value
        {0, 2.0f, true, 20},    // a step segment gives key j - 1 at key j's time
        {0, 3.0f, true, cubicMid},
        {1, 9.0f, true, 40},
        {2, 9.0f, false, 0},
        {0, kNaN, false, 0},
    };
    for (const Case& cs : cases) {
        HostCallRig rig;
        std::uint16_t at = 0;
        rig.globals = [&](testsupport::CScriptImageBuilder& b) {
            at = AddKeyCurve(b, 4, cs.mode, -7.0f, -100.0f, 100.0f, times, keys);
        };
        ASSERT_TRUE(rig.Call(m::FloatFCurve, {RigArg::Reference(1), cs.t})) << cs.t;
        ASSERT_EQ(at, 1);
        if (cs.has)
            ExpectPushed(rig, {D(cs.value)}, "t " + std::to_string(cs.t));
        else
            EXPECT_EQ(rig.ResultCount(), 0u) << cs.t;
    }
}

TEST(KeyCurves, EmptyCurvesClampsAndBadInput)
{
    HostCallRig rig;
    // No keys: the empty value, clamped.
    rig.globals = [](testsupport::CScriptImageBuilder& b) { AddKeyCurve(b, 0, 0, 7.0f, -1.0f, 5.0f, {}, {}); };
    ASSERT_TRUE(rig.Call(m::FloatFCurve, {RigArg::Reference(1), 3.0f}));
    ExpectPushed(rig, {D(5.0f)}, "empty clamped to max");
    rig.globals = [](testsupport::CScriptImageBuilder& b) { AddKeyCurve(b, 0, 0, -7.0f, -1.0f, 5.0f, {}, {}); };
    ASSERT_TRUE(rig.Call(m::FloatFCurve, {RigArg::Reference(1), 3.0f}));
    ExpectPushed(rig, {D(-1.0f)}, "empty clamped to min");
    // An unknown interpolation gives 0 (clamped) in the single form.
    rig.globals = [](testsupport::CScriptImageBuilder& b) {
        AddKeyCurve(b, 2, 0, 0, 0.5f, 5.0f, {0, 1}, {{9, 1}, {9, 2}});
    };
    ASSERT_TRUE(rig.Call(m::FloatFCurve, {RigArg::Reference(1), 0.5f}));
    ExpectPushed(rig, {D(0.5f)}, "unknown mode");
    // Interpolation 0 takes the previous key's.
    rig.globals = [](testsupport::CScriptImageBuilder& b) {
        AddKeyCurve(b, 2, 0, 0, -100.0f, 100.0f, {0, 1}, {{2, 0}, {0, 10}});
    };
    ASSERT_TRUE(rig.Call(m::FloatFCurve, {RigArg::Reference(1), 0.5f}));
    ExpectPushed(rig, {D(5.0f)}, "interpolation of the previous key");
    // A key count above 16 reads the sixteen keys only: past the last key
    // time the sixteenth key's value holds.
    rig.globals = [](testsupport::CScriptImageBuilder& b) {
        std::vector<float> times;
        std::vector<CurveKey> keys;
        for (int k = 0; k < 16; ++k) {
            times.push_back(static_cast<float>(k));
            keys.push_back({2, static_cast<float>(10 * k)});
        }
        AddKeyCurve(b, 40, 1, 0, -1000.0f, 1000.0f, times, keys);
    };
    ASSERT_TRUE(rig.Call(m::FloatFCurve, {RigArg::Reference(1), 100.0f}));
    ExpectPushed(rig, {D(150.0f)}, "clamped key count");
    ASSERT_TRUE(rig.Call(m::FloatFCurve, {RigArg::Reference(1), 14.5f}));
    ExpectPushed(rig, {D(145.0f)}, "clamped key count, inside");
    // The reference must name a structure; the time must be a decimal.
    rig.globals = [](testsupport::CScriptImageBuilder& b) { b.Global("x", ScriptSlot::Integer(3)); };
    EXPECT_FALSE(rig.Call(m::FloatFCurve, {RigArg::Reference(1), 1.0f}));
    EXPECT_FALSE(rig.Call(m::FloatFCurve, {1, 1.0f}));
    rig.globals = [](testsupport::CScriptImageBuilder& b) { AddKeyCurve(b, 0, 0, 7.0f, -1.0f, 5.0f, {}, {}); };
    EXPECT_FALSE(rig.Call(m::FloatFCurve, {RigArg::Reference(1), 1}));
}

TEST(KeyCurves, ArrayFormStopsAtTheFirstElementWithoutValue)
{
    HostCallRig rig;
    rig.globals = [](testsupport::CScriptImageBuilder& b) {
        AddKeyCurve(b, 3, 0, 0, -100.0f, 100.0f, {0, 1, 2}, {{2, 0}, {2, 10}, {9, 20}});
    };
    const std::int32_t times = rig.Floats({0.5f, 1.0f, 0.25f, 1.5f, 0.75f, -1.0f});
    const std::int32_t d = rig.Floats({-9, -9, -9, -9, -9, -9});
    // Element 3 lies in the segment of an unknown interpolation: 3 and
    // everything after it stay.
    ASSERT_TRUE(rig.Call(m::FloatFCurveArray, {6, d, 0, times, 0, RigArg::Reference(1)}));
    EXPECT_EQ(rig.Read(d), (std::vector<float>{5, 10, 2.5f, -9, -9, -9}));
    // An element out of range without the hold mode stops it too.
    ASSERT_TRUE(rig.Call(m::FloatFCurveArray, {2, d, 4, times, 4, RigArg::Reference(1)}));
    EXPECT_EQ(rig.Read(d), (std::vector<float>{5, 10, 2.5f, -9, 7.5f, -9}));
    // The reference at argument 5 is needed.
    EXPECT_FALSE(rig.Call(m::FloatFCurveArray, {2, d, 0, times, 0}));
    EXPECT_FALSE(rig.Call(m::FloatFCurveArray, {2, d, 0, times, 0, 5}));
}

// ---- Counted arrays -------------------------------------------------------------------

// A ScriptCountedArray {Count, Elements[4]} of integers or booleans at slot 1.
void AddCountedArray(testsupport::CScriptImageBuilder& b, std::int32_t nCount, bool bBooleans)
{
    b.Global("counted", ScriptSlot::Structure(6));
    b.Slot(ScriptSlot::Integer(nCount));
    b.Slot(ScriptSlot::Array(4));
    for (int k = 0; k < 4; ++k)
        b.Slot(bBooleans ? ScriptSlot::Boolean(false) : ScriptSlot::Integer(-1));
}

std::vector<std::uint32_t> Elements(const HostCallRig& rig)
{
    std::vector<std::uint32_t> out;
    for (std::uint16_t k = 0; k < 4; ++k)
        out.push_back(rig.GlobalSlot(static_cast<std::uint16_t>(4 + k)).payload);
    return out;
}

TEST(CountedArrays, ComparisonsIntoBooleans)
{
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::int32_t count;
        std::vector<RigArg> tail;  // after the reference, handle and index
        std::vector<std::uint32_t> expected;
    };
    // Floats 1..4 of {0, 1, 2, 3, 4, 5}.
    const Case cases[] = {
        {"greater", m::IsGreaterArray, 4, {2.0f}, {0, 0, 1, 1}},
        {"less", m::IsLessArray, 4, {2.0f}, {1, 0, 0, 0}},
        {"nearly equal, tolerance 0 is exact", m::IsNearlyEqualArray, 4, {2.0f, 0.0f}, {0, 1, 0, 0}},
        {"nearly equal, tolerance 1", m::IsNearlyEqualArray, 4, {2.0f, 1.0f}, {1, 1, 1, 0}},
        {"count limits the writes", m::IsGreaterArray, 2, {0.0f}, {1, 1, 0, 0}},
        {"count past the elements: the rest skipped", m::IsGreaterArray, 5, {-10.0f}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        rig.globals = [&](testsupport::CScriptImageBuilder& b) { AddCountedArray(b, c.count, true); };
        const std::int32_t f = rig.Floats({0, 1, 2, 3, 4, 5});
        std::vector<RigArg> args = {RigArg::Reference(1), f, 1};
        args.insert(args.end(), c.tail.begin(), c.tail.end());
        ASSERT_TRUE(rig.Call(c.fn, args)) << c.what;
        EXPECT_EQ(Elements(rig), c.expected) << c.what;
    }
    // The float range must lie in the array; the handle must name one.
    HostCallRig rig;
    rig.globals = [](testsupport::CScriptImageBuilder& b) { AddCountedArray(b, 4, true); };
    const std::int32_t f = rig.Floats({0, 1, 2, 3, 4, 5});
    EXPECT_FALSE(rig.Call(m::IsGreaterArray, {RigArg::Reference(1), f, 3, 0.0f}));
    EXPECT_FALSE(rig.Call(m::IsGreaterArray, {RigArg::Reference(1), f + 4, 0, 0.0f}));
    EXPECT_FALSE(rig.Call(m::IsGreaterArray, {RigArg::Reference(1), f, -1, 0.0f}));
    EXPECT_FALSE(rig.Call(m::IsNearlyEqualArray, {RigArg::Reference(1), f, 0, 0.0f}));
    EXPECT_FALSE(rig.Call(m::IsLessArray, {f, f, 0, 0.0f}));
}

TEST(CountedArrays, IntegersInAndOut)
{
    HostCallRig rig;
    rig.globals = [](testsupport::CScriptImageBuilder& b) { AddCountedArray(b, 3, false); };
    // Integers written, other kinds leave the element.
    ASSERT_TRUE(rig.Call(m::IntegerSetElements, {RigArg::Reference(1), 5, 2.0f, -7, 100}));
    EXPECT_EQ(Elements(rig), (std::vector<std::uint32_t>{5, static_cast<std::uint32_t>(-1),
                                                          static_cast<std::uint32_t>(-7), static_cast<std::uint32_t>(-1)}));
    // Fewer values than Count: refused.
    EXPECT_FALSE(rig.Call(m::IntegerSetElements, {RigArg::Reference(1), 5, 6}));

    // Elements to floats at an index; Count elements.
    const std::int32_t f = rig.Floats({9, 9, 9, 9, 9});
    ASSERT_TRUE(rig.Call(m::IntegerToDecimalArray, {f, 1, RigArg::Reference(1)}));
    EXPECT_EQ(rig.Read(f), (std::vector<float>{9, -1, -1, -1, 9}));
    EXPECT_FALSE(rig.Call(m::IntegerToDecimalArray, {f, 3, RigArg::Reference(1)}));

    // Rounding into floats and integers at once.
    const std::int32_t s = rig.Floats({1.5f, -2.5f, 7.9f, 100});
    const std::int32_t d = rig.Floats({0, 0, 0, 0});
    ASSERT_TRUE(rig.Call(m::FloatRoundWithIntegerArray, {3, RigArg::Reference(1), d, 0, s, 0, 2}));
    EXPECT_EQ(rig.Read(d), (std::vector<float>{2, -2, 8, 0}));
    EXPECT_EQ(Elements(rig), (std::vector<std::uint32_t>{2, static_cast<std::uint32_t>(-2), 8,
                                                          static_cast<std::uint32_t>(-1)}));
    // An unknown mode writes nothing at all.
    ASSERT_TRUE(rig.Call(m::FloatRoundWithIntegerArray, {2, RigArg::Reference(1), d, 1, s, 0, 5}));
    EXPECT_EQ(rig.Read(d), (std::vector<float>{2, -2, 8, 0}));
    EXPECT_EQ(Elements(rig), (std::vector<std::uint32_t>{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                                                          static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1)}));
    // The operands are checked: the count walks past the destination.
    EXPECT_FALSE(rig.Call(m::FloatRoundWithIntegerArray, {5, RigArg::Reference(1), d, 0, s, 0, 2}));
}

// ---- A script using several functions --------------------------------------------------

TEST(MathScript, ArraysMadeFilledAndReadBack)
{
    ScriptTestVm vm;
    HostCallRig arena;
    CScriptImageBuilder b;
    const std::uint16_t make = b.Global("pelk::math::FloatArray", ScriptSlot::HostFunction());
    const std::uint16_t scale = b.Global("pelk::math::FloatBasicOperationScalar", ScriptSlot::HostFunction());
    const std::uint16_t get = b.Global("pelk::math::FloatGetElements", ScriptSlot::HostFunction());
    const std::uint16_t cosine = b.Global("pelk::math::CosF", ScriptSlot::HostFunction());
    const std::uint16_t round = b.Global("pelk::math::RoundF", ScriptSlot::HostFunction());
    const std::uint16_t h = b.Global("h", ScriptSlot::Integer(0));
    auto& code = b.Code();
    code.Op(op::Mark).Op(op::Mark).PushInt(3).PushDec(2.0f).Op(op::HostCall, make).Op(op::PushVarRef, h).Op(op::Assign);
    code.Op(op::Mark).PushInt(3).Op(op::LoadVar, h).PushInt(0).Op(op::LoadVar, h).PushInt(0).PushDec(0.25f).PushInt(2);
    code.Op(op::HostCall, scale);
    code.Op(op::Mark).PushInt(3).Op(op::LoadVar, h).PushInt(0).Op(op::HostCall, get);
    code.Op(op::Mark).PushDec(0.0f).Op(op::HostCall, cosine);
    code.Op(op::Mark).PushInt(2).PushDec(-2.5f).Op(op::HostCall, round);
    code.Op(op::Yield);
    Instance i = vm.Start(b);
    i.Thread().SetUserContext(&arena.context);
    struct Named {
        const char* name;
        ScriptHostCallback fn;
    };
    const Named bound[] = {{"pelk::math::FloatArray", m::FloatArray},
                           {"pelk::math::FloatBasicOperationScalar", m::FloatBasicOperationScalar},
                           {"pelk::math::FloatGetElements", m::FloatGetElements},
                           {"pelk::math::CosF", m::CosF},
                           {"pelk::math::RoundF", m::RoundF}};
    for (const auto& [name, fn] : bound) {
        ScriptHostBinding binding;
        binding.callback = fn;
        binding.name = name;
        ASSERT_TRUE(i.Thread().BindHostFunction(binding)) << name;
    }
    ASSERT_TRUE(i.Thread().Run());
    ASSERT_EQ(Values(i).Count(), 5u);
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(Values(i)[k].kind, kStackDecimal);
        EXPECT_EQ(Values(i)[k].payload, Bits(0.5f)) << k;
    }
    EXPECT_EQ(Values(i)[3].payload, Bits(1.0f));
    EXPECT_EQ(Values(i)[4].kind, kStackInteger);
    EXPECT_EQ(IntAt(i, 4), -2);
    EXPECT_NE(ResolveArrayHandle(arena.context, static_cast<std::int32_t>(Global(i, h).payload)), nullptr);
}

} // namespace
} // namespace scripttest
