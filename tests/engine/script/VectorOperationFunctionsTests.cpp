#include "HostCallRig.h"

#include "engine/script/VectorOperationFunctions.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace scripttest {
namespace {

namespace m = pelk::script::math;
using Floats = std::vector<float>;

void ExpectBits(const Floats& actual, const Floats& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t k = 0; k < actual.size(); ++k)
        EXPECT_EQ(Bits(actual[k]), Bits(expected[k])) << what << ", float " << k << ": " << actual[k];
}

// One element of each source (destination preset to 91-94), one code.
TEST(VectorOperations, CodeTablesOnOneElement)
{
    enum Fn { Basic, Scale, ScaleAdd };
    struct Case {
        const char* what;
        Fn fn;
        std::int32_t code;
        Floats a;  // a, or s for the scale function
        float k;   // the float operand (scale functions)
        Floats b;  // b (basic and scale-add)
        Floats expected;
    };
    const Case cases[] = {
        {"basic add", Basic, 0, {1, 2, 3, 4}, 0, {10, 20, 30, 40}, {11, 22, 33, 44}},
        {"basic subtract", Basic, 1, {1, 2, 3, 4}, 0, {10, 20, 30, 40}, {-9, -18, -27, -36}},
        {"basic multiply", Basic, 2, {1, 2, 3, 4}, 0, {10, 20, 30, 40}, {10, 40, 90, 160}},
        {"basic divide: -0.5 and 0 are zero divisors, 0.5 is not", Basic, 3, {1, 1, 1, 1}, 0, {2, -0.5f, 0, 0.5f},
         {0.5f, 0, 0, 2}},
        {"basic xyz add keeps a's w", Basic, 4, {1, 2, 3, 4}, 0, {10, 20, 30, 40}, {11, 22, 33, 4}},
        {"basic xyz subtract", Basic, 5, {1, 2, 3, 4}, 0, {10, 20, 30, 40}, {-9, -18, -27, 4}},
        {"basic xyz multiply", Basic, 6, {1, 2, 3, 4}, 0, {10, 20, 30, 40}, {10, 40, 90, 4}},
        {"basic xyz divide takes a's w too", Basic, 7, {1, 1, 1, 4}, 0, {2, -0.5f, 4, 0}, {0.5f, 0, 0.25f, 4}},
        {"basic code 8 writes nothing", Basic, 8, {1, 2, 3, 4}, 0, {10, 20, 30, 40}, {91, 92, 93, 94}},
        {"basic code -1 writes nothing", Basic, -1, {1, 2, 3, 4}, 0, {10, 20, 30, 40}, {91, 92, 93, 94}},
        {"scale", Scale, 0, {1, 2, 3, 4}, 2, {}, {2, 4, 6, 8}},
        {"scale xyz, w from s", Scale, 1, {1, 2, 3, 4}, 2, {}, {2, 4, 6, 4}},
        {"scale w only", Scale, 2, {1, 2, 3, 4}, 2, {}, {91, 92, 93, 8}},
        {"divide", Scale, 4, {1, 2, 3, 4}, 2, {}, {0.5f, 1, 1.5f, 2}},
        {"divide by zero writes zeros", Scale, 4, {1, 2, 3, 4}, 0, {}, {0, 0, 0, 0}},
        {"xyz divide", Scale, 5, {1, 2, 3, 4}, 2, {}, {0.5f, 1, 1.5f, 4}},
        {"xyz divide by zero keeps d's w", Scale, 5, {1, 2, 3, 4}, 0, {}, {0, 0, 0, 94}},
        {"w divide", Scale, 6, {1, 2, 3, 6}, 3, {}, {91, 92, 93, 2}},
        {"w divide by -0.25 writes 0", Scale, 6, {1, 2, 3, 6}, -0.25f, {}, {91, 92, 93, 0}},
        {"scale code 9 writes nothing", Scale, 9, {1, 2, 3, 4}, 2, {}, {91, 92, 93, 94}},
        {"scale code -2 writes nothing", Scale, -2, {1, 2, 3, 4}, 2, {}, {91, 92, 93, 94}},
        {"scale-add", ScaleAdd, 0, {1, 2, 3, 3}, 2, {1, 1, 1, 5}, {3, 4, 5, 13}},
        {"scale-add xyz", ScaleAdd, 1, {1, 2, 3, 3}, 2, {1, 1, 1, 5}, {3, 4, 5, 3}},
        {"scale-add w scales a, not b", ScaleAdd, 2, {1, 2, 3, 3}, 2, {1, 1, 1, 5}, {91, 92, 93, 11}},
        {"divide-add", ScaleAdd, 4, {1, 2, 3, 4}, 2, {2, 2, 2, 2}, {2, 3, 4, 5}},
        {"divide-add by zero copies a", ScaleAdd, 4, {1, 2, 3, 4}, 0, {2, 2, 2, 2}, {1, 2, 3, 4}},
        {"xyz divide-add", ScaleAdd, 5, {1, 2, 3, 4}, 2, {2, 2, 2, 2}, {2, 3, 4, 4}},
        {"xyz divide-add by zero keeps d's w", ScaleAdd, 5, {1, 2, 3, 4}, 0, {2, 2, 2, 2}, {1, 2, 3, 94}},
        {"w divide-add divides a", ScaleAdd, 6, {1, 2, 3, 6}, 3, {0, 0, 0, 1}, {91, 92, 93, 3}},
        {"w divide-add by -0.25 gives b's w", ScaleAdd, 6, {1, 2, 3, 6}, -0.25f, {0, 0, 0, 1}, {91, 92, 93, 1}},
        {"scale-add code 8 writes nothing", ScaleAdd, 8, {1, 2, 3, 4}, 2, {1, 1, 1, 1}, {91, 92, 93, 94}},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t d = rig.Vectors({91, 92, 93, 94});
        const std::int32_t a = rig.Vectors(c.a);
        bool bOk = false;
        switch (c.fn) {
        case Basic: bOk = rig.Call(m::VectorBasicOperation, {1, d, 0, a, 0, rig.Vectors(c.b), 0, c.code}); break;
        case Scale: bOk = rig.Call(m::VectorScaleFloat, {1, d, 0, a, 0, rig.Floats({c.k}), 0, c.code}); break;
        case ScaleAdd:
            bOk = rig.Call(m::VectorScaleAddFloat,
                           {1, d, 0, a, 0, rig.Floats({c.k}), 0, rig.Vectors(c.b), 0, c.code});
            break;
        }
        ASSERT_TRUE(bOk) << c.what;
        EXPECT_EQ(rig.ResultCount(), 0u) << c.what;
        ExpectBits(rig.Read(d), c.expected, c.what);
    }
}

TEST(VectorOperations, StridesStepTheSourcesAndZeroReusesTheFirstElement)
{
    HostCallRig rig;
    const std::int32_t d = rig.Vectors(Floats(12, 0.0f));
    const std::int32_t a = rig.Vectors({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5});
    const std::int32_t b = rig.Vectors({10, 20, 30, 40, 7, 7, 7, 7});
    // No stride arguments: every stride is 1.
    ASSERT_TRUE(rig.Call(m::VectorBasicOperation, {2, d, 0, a, 0, b, 0, 0}));
    ExpectBits(rig.Read(d), {11, 21, 31, 41, 9, 9, 9, 9, 0, 0, 0, 0}, "strides 1");
    // a stride 2, b stride 0: a[0], a[2], a[4] each plus b[0].
    ASSERT_TRUE(rig.Call(m::VectorBasicOperation, {3, d, 0, a, 0, b, 0, 0, 2, 0}));
    ExpectBits(rig.Read(d), {11, 21, 31, 41, 13, 23, 33, 43, 15, 25, 35, 45}, "strides 2 and 0");
    // Only a's stride passed: b keeps stride 1.
    ASSERT_TRUE(rig.Call(m::VectorBasicOperation, {2, d, 0, a, 1, b, 0, 2, 3}));
    ExpectBits(rig.Read(d), {20, 40, 60, 80, 35, 35, 35, 35, 15, 25, 35, 45}, "a stride 3");

    // The float operand of the scale functions strides by floats.
    const std::int32_t k = rig.Floats({2, 100, 3, 100});
    ASSERT_TRUE(rig.Call(m::VectorScaleFloat, {2, d, 0, a, 0, k, 0, 0, 1, 2}));
    ExpectBits(rig.Read(d), {2, 2, 2, 2, 6, 6, 6, 6, 15, 25, 35, 45}, "scale K stride 2");
    ASSERT_TRUE(rig.Call(m::VectorScaleAddFloat, {2, d, 0, a, 0, k, 2, b, 1, 0, 0, 0, 0}));
    ExpectBits(rig.Read(d), {22, 22, 22, 22, 22, 22, 22, 22, 15, 25, 35, 45}, "scale-add strides 0");
}

Floats Sequence(int n, float start)
{
    Floats out;
    for (int k = 0; k < n; ++k)
        out.push_back(start + static_cast<float>(k));
    return out;
}

Floats FirstMatrix(const Floats& all) { return Floats(all.begin(), all.begin() + 16); }

TEST(VectorOperations, MatrixCodesWorkOnWholeMatrices)
{
    HostCallRig rig;
    // Three source matrices (12 rows); the destination holds two.
    const Floats sources = Sequence(48, 1.0f);
    const std::int32_t s = rig.Vectors(sources);
    const std::int32_t d = rig.Vectors(Floats(32, -1.0f));
    const std::int32_t k = rig.Floats({2, 4});
    // n = 2 with the source stride 2: matrices 0 and 2, 32 floats written.
    ASSERT_TRUE(rig.Call(m::VectorScaleFloat, {2, d, 0, s, 0, k, 0, 3, 2}));
    Floats expected;
    for (int j = 0; j < 16; ++j)
        expected.push_back(2.0f * sources[j]);
    for (int j = 0; j < 16; ++j)
        expected.push_back(4.0f * sources[32 + j]);
    ExpectBits(rig.Read(d), expected, "scale two matrices");

    // Code 7 divides by K (reciprocal), the same with K stride 1 and 0.
    const std::int32_t a = rig.Vectors(Floats(32, 1.0f));
    for (const std::int32_t nStrideK : {1, 0}) {
        const std::int32_t kk = rig.Floats({4, 4});
        ASSERT_TRUE(rig.Call(m::VectorScaleAddFloat, {2, d, 0, a, 0, kk, 0, s, 0, 7, 1, nStrideK, 1}));
        Floats sum;
        for (int j = 0; j < 32; ++j)
            sum.push_back(1.0f + sources[j] * (1.0f / 4.0f));
        ExpectBits(rig.Read(d), sum, nStrideK ? "divide-add, K stride 1" : "divide-add, K stride 0");
    }
    // A zero K copies a (code 7) or writes zeros (scale code 7); code 3 adds K b.
    const std::int32_t zero = rig.Floats({0.0f});
    ASSERT_TRUE(rig.Call(m::VectorScaleAddFloat, {1, d, 0, a, 0, zero, 0, s, 0, 7}));
    ExpectBits(FirstMatrix(rig.Read(d)), Floats(16, 1.0f), "divide-add by 0");
    ASSERT_TRUE(rig.Call(m::VectorScaleFloat, {1, d, 0, s, 0, zero, 0, 7}));
    ExpectBits(FirstMatrix(rig.Read(d)), Floats(16, 0.0f), "divide by 0");
    ASSERT_TRUE(rig.Call(m::VectorScaleAddFloat, {1, d, 0, a, 0, k, 0, s, 0, 3}));
    Floats added;
    for (int j = 0; j < 16; ++j)
        added.push_back(1.0f + 2.0f * sources[j]);
    ExpectBits(FirstMatrix(rig.Read(d)), added, "scale-add matrix");

    // A matrix count checks whole matrices: one row short of two fails.
    const std::int32_t shortDestination = rig.Vectors(Floats(28, 0.0f));
    EXPECT_FALSE(rig.Call(m::VectorScaleFloat, {2, shortDestination, 0, s, 0, k, 0, 3}));
    EXPECT_EQ(rig.Read(shortDestination), Floats(28, 0.0f));
}

TEST(VectorOperations, BadCallsFailBeforeWritingAndEmptyCountsTouchNothing)
{
    HostCallRig rig;
    const std::int32_t a = rig.Vectors({1, 2, 3, 4, 5, 6, 7, 8});
    const std::int32_t d = rig.Vectors(Floats(8, 0.0f));
    const std::int32_t k = rig.Floats({2, 2});
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<RigArg> args;
    };
    const Case cases[] = {
        {"decimal code", m::VectorBasicOperation, {1, d, 0, a, 0, a, 0, 1.0f}},
        {"boolean code", m::VectorScaleFloat, {1, d, 0, a, 0, k, 0, RigArg::Boolean(true)}},
        {"missing code", m::VectorScaleAddFloat, {1, d, 0, a, 0, k, 0, a, 0}},
        {"decimal stride", m::VectorBasicOperation, {2, d, 0, a, 0, a, 0, 0, 1.0f}},
        {"stride walks past the end", m::VectorBasicOperation, {2, d, 0, a, 0, a, 0, 0, 1, 2}},
        {"float operand too short", m::VectorScaleFloat, {2, d, 0, a, 0, k, 1, 0}},
        {"matrix code on vector arrays", m::VectorScaleFloat, {1, d, 0, a, 0, k, 0, 3}},
        {"count past the end", m::VectorScaleAddFloat, {3, d, 0, a, 0, k, 0, a, 0, 0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(rig.Call(c.fn, c.args)) << c.what;
        EXPECT_EQ(rig.Read(d), Floats(8, 0.0f)) << c.what;
    }
    for (const std::int32_t n : {0, -1}) {
        ASSERT_TRUE(rig.Call(m::VectorBasicOperation, {n, d, 0, a, 0, a, 0, 0})) << n;
        ASSERT_TRUE(rig.Call(m::VectorScaleAddFloat, {n, d, 0, a, 0, k, 0, a, 0, 7})) << n;
        EXPECT_EQ(rig.Read(d), Floats(8, 0.0f)) << n;
    }
}

} // namespace
} // namespace scripttest
