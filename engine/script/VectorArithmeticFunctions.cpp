#include "engine/script/VectorArithmeticFunctions.h"

#include "engine/script/HostMathSupport.h"

#include <cmath>

namespace pelk::script::math {

namespace {

using Sources1 = Lanes[1];
using Sources2 = Lanes[2];
using Sources3 = Lanes[3];
using Decimal1 = float[1];
using Decimal2 = float[2];

// d = a op b in the lanes [0, nLanes); with three lanes w comes from a.
template <int NLanes, class Op> std::uint16_t Binary(ScriptHostCall& call, Op op)
{
    return RunVectorBatch<2, 0>(call, shape::vVV, [op](Lanes& d, const Sources2& s, const Decimal1&) {
        for (int l = 0; l < NLanes; ++l)
            d[l] = op(s[0][l], s[1][l]);
        if (NLanes == 3)
            d[3] = s[0][3];
    });
}

// d = a + k b or a - k b, with three lanes w from a.
template <int NLanes, bool Add> std::uint16_t ScaleCombine(ScriptHostCall& call)
{
    return RunVectorBatch<2, 1>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1& k) {
        for (int l = 0; l < NLanes; ++l)
            d[l] = Add ? s[0][l] + k[0] * s[1][l] : s[0][l] - k[0] * s[1][l];
        if (NLanes == 3)
            d[3] = s[0][3];
    });
}

template <int NLanes> std::uint16_t Interpolate(ScriptHostCall& call)
{
    return RunVectorBatch<2, 1>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1& t) {
        const float u = 1.0f - t[0];
        for (int l = 0; l < NLanes; ++l)
            d[l] = u * s[0][l] + t[0] * s[1][l];
        if (NLanes == 3)
            d[3] = s[0][3];
    });
}

constexpr auto kAdd = [](float a, float b) { return a + b; };
constexpr auto kSubtract = [](float a, float b) { return a - b; };
constexpr auto kMultiply = [](float a, float b) { return a * b; };

} // namespace

std::uint16_t VectorAdd(ScriptHostCall& call) { return Binary<4>(call, kAdd); }
std::uint16_t VectorAddXYZ(ScriptHostCall& call) { return Binary<3>(call, kAdd); }
std::uint16_t VectorSubtract(ScriptHostCall& call) { return Binary<4>(call, kSubtract); }
std::uint16_t VectorSubtractXYZ(ScriptHostCall& call) { return Binary<3>(call, kSubtract); }
std::uint16_t VectorMultiply(ScriptHostCall& call) { return Binary<4>(call, kMultiply); }
std::uint16_t VectorMultiplyXYZ(ScriptHostCall& call) { return Binary<3>(call, kMultiply); }

std::uint16_t VectorMax(ScriptHostCall& call)
{
    return Binary<4>(call, [](float a, float b) { return a > b ? a : b; });
}

std::uint16_t VectorMin(ScriptHostCall& call)
{
    return Binary<4>(call, [](float a, float b) { return a < b ? a : b; });
}

std::uint16_t VectorMultiplyAdd(ScriptHostCall& call)
{
    return RunVectorBatch<3, 0>(call, shape::vVVV, [](Lanes& d, const Sources3& s, const Decimal1&) {
        for (int l = 0; l < 4; ++l)
            d[l] = s[0][l] * s[1][l] + s[2][l];
    });
}

std::uint16_t VectorNegativeMultiplySubtract(ScriptHostCall& call)
{
    return RunVectorBatch<3, 0>(call, shape::vVVV, [](Lanes& d, const Sources3& s, const Decimal1&) {
        for (int l = 0; l < 4; ++l)
            d[l] = s[2][l] - s[0][l] * s[1][l];
    });
}

std::uint16_t VectorAbsolute(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1&) {
        for (int l = 0; l < 4; ++l)
            d[l] = std::fabs(s[0][l]);
    });
}

std::uint16_t VectorClamp(ScriptHostCall& call)
{
    return RunVectorBatch<1, 2>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal2& k) {
        for (int l = 0; l < 4; ++l)
            d[l] = ClampToRange(s[0][l], k[0], k[1]);
    });
}

std::uint16_t VectorScale(ScriptHostCall& call)
{
    return RunVectorBatch<1, 1>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1& k) {
        for (int l = 0; l < 4; ++l)
            d[l] = k[0] * s[0][l];
    });
}

std::uint16_t VectorScaleXYZ(ScriptHostCall& call)
{
    return RunVectorBatch<1, 1>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1& k) {
        for (int l = 0; l < 3; ++l)
            d[l] = k[0] * s[0][l];
        d[3] = s[0][3];
    });
}

std::uint16_t VectorScaleW(ScriptHostCall& call)
{
    return RunVectorBatch<1, 1>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1& k) {
        for (int l = 0; l < 3; ++l)
            d[l] = s[0][l];
        d[3] = s[0][3] * k[0];
    });
}

std::uint16_t VectorScaleAdd(ScriptHostCall& call) { return ScaleCombine<4, true>(call); }
std::uint16_t VectorScaleAddXYZ(ScriptHostCall& call) { return ScaleCombine<3, true>(call); }
std::uint16_t VectorScaleSubtract(ScriptHostCall& call) { return ScaleCombine<4, false>(call); }
std::uint16_t VectorScaleSubtractXYZ(ScriptHostCall& call) { return ScaleCombine<3, false>(call); }

// The divisor is tested once: either every element is multiplied by the
// one reciprocal or every element gets the zero form.
std::uint16_t VectorScaleDivide(ScriptHostCall& call)
{
    return RunVectorBatch<1, 1>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1& k) {
        const bool bZero = IsZeroDivisor(k[0]);
        const float r = 1.0f / k[0];
        for (int l = 0; l < 4; ++l)
            d[l] = bZero ? 0.0f : s[0][l] * r;
    });
}

std::uint16_t VectorScaleDivideXYZ(ScriptHostCall& call)
{
    return RunVectorBatch<1, 1>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1& k) {
        const bool bZero = IsZeroDivisor(k[0]);
        const float r = 1.0f / k[0];
        for (int l = 0; l < 3; ++l)
            d[l] = bZero ? 0.0f : s[0][l] * r;
        if (!bZero)
            d[3] = s[0][3];
    });
}

std::uint16_t VectorInterpolateLinear(ScriptHostCall& call) { return Interpolate<4>(call); }
std::uint16_t VectorInterpolateLinearXYZ(ScriptHostCall& call) { return Interpolate<3>(call); }

} // namespace pelk::script::math
