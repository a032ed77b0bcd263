// The engine's sine and cosine. Every constant is the single-precision value
// the engine has always used, so angles turn into the same rotations they
// always did.

#include "engine/platform/math/EngineMath.h"

#include <cmath>
#include <limits>

namespace vexa {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// Below this the sine polynomial is used for the sine, above it the cosine
// polynomial of the complement.
constexpr float kSineSwitch = 0.6683185f;
// Likewise for the cosine.
constexpr float kCosineSwitch = 0.9083185f;

// Angles of up to this many turns are reduced by repeated subtraction of
// kTwoPi, as the engine does; larger ones by one exact remainder, so that huge
// angles (where a subtraction no longer changes the value) still finish.
constexpr float kSubtractionLimit = kTwoPi * 64.0f;

// Taylor series of the sine to t^5: t (120 - 20t^2 + t^4) / 120.
float SinePolynomial(float t)
{
    const float t2 = t * t;
    return t * (120.0f - 20.0f * t2 + t2 * t2) * 0.008333334f;
}

// Taylor series of the cosine to t^6: ((t^4 + 360)(30 - t^2) - 10080) / 720.
float CosinePolynomial(float t)
{
    const float t2 = t * t;
    return ((t2 * t2 + 360.0f) * (30.0f - t2) - 10080.0f) * 0.0013888889f;
}

// The first quadrant angle r of |angle| and the signs of sine and cosine.
struct SReduced {
    float m_fAngle;
    bool m_bSineNegative;
    bool m_bCosineNegative;
};

SReduced Reduce(float angle)
{
    float a = std::fabs(angle);
    if (a >= kSubtractionLimit)
        a = std::fmod(a, kTwoPi);
    while (a >= kTwoPi)
        a -= kTwoPi;
    const bool bSecondHalf = a >= kPi;
    const float b = bSecondHalf ? a - kPi : a;
    const bool bSecondQuarter = b >= kHalfPi;
    const float r = bSecondQuarter ? kPi - b : b;
    return {r, (angle < 0.0f) != bSecondHalf, bSecondHalf != bSecondQuarter};
}

float ReducedSine(float r)
{
    return r < kSineSwitch ? SinePolynomial(r) : CosinePolynomial(kHalfPi - r);
}

float ReducedCosine(float r)
{
    return r < kCosineSwitch ? CosinePolynomial(r) : SinePolynomial(kHalfPi - r);
}

} // namespace

void ComputeSinCos(float angle, float& sine, float& cosine)
{
    if (angle == 0.0f) {
        sine = 0.0f;
        cosine = 1.0f;
        return;
    }
    if (!std::isfinite(angle)) {
        sine = cosine = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    const SReduced reduced = Reduce(angle);
    const float s = ReducedSine(reduced.m_fAngle);
    const float c = ReducedCosine(reduced.m_fAngle);
    sine = reduced.m_bSineNegative ? -s : s;
    cosine = reduced.m_bCosineNegative ? -c : c;
}

float ComputeSin(float angle)
{
    if (angle == 0.0f)
        return 0.0f;
    if (!std::isfinite(angle))
        return std::numeric_limits<float>::quiet_NaN();
    const SReduced reduced = Reduce(angle);
    const float s = ReducedSine(reduced.m_fAngle);
    return reduced.m_bSineNegative ? -s : s;
}

float ComputeCos(float angle)
{
    if (angle == 0.0f)
        return 1.0f;
    if (!std::isfinite(angle))
        return std::numeric_limits<float>::quiet_NaN();
    const SReduced reduced = Reduce(angle);
    const float c = ReducedCosine(reduced.m_fAngle);
    return reduced.m_bCosineNegative ? -c : c;
}

float AxisAngleDiagonalTerm(float a, float angle)
{
    const float c = ComputeCos(angle);
    return c + a * a * (1.0f - c);
}

} // namespace vexa
