#include "game/ai/nodes/VariableArithmetic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

std::int32_t Wrap(std::uint32_t nValue)
{
    return static_cast<std::int32_t>(nValue);
}

// A result carried through single precision, as the nodes store it.
std::int32_t ThroughSingle(double fValue)
{
    return TruncateToInt32(static_cast<double>(static_cast<float>(fValue)));
}

} // namespace

std::int32_t TruncateToInt32(double fValue)
{
    if (!std::isfinite(fValue)) return kIntMin;
    const double fTruncated = std::trunc(fValue);
    if (fTruncated < -2147483648.0 || fTruncated >= 2147483648.0) return kIntMin;
    return static_cast<std::int32_t>(fTruncated);
}

bool RoundVariable(EVariableOp eOp, std::int32_t nValue, std::int32_t nDigits, std::int32_t& nOut)
{
    if (nDigits == 0) return false;
    if (nDigits >= 1) {
        const float fValue = static_cast<float>(nValue);
        const float fScale = std::pow(10.0f, static_cast<float>(nDigits - 1));
        const float fScaled = fValue * fScale;
        // An integer rounded at 0 or more decimal places is itself; a scale
        // that single precision cannot hold would only turn it into NaN.
        if (!std::isfinite(fScale) || !std::isfinite(fScaled)) {
            nOut = ThroughSingle(fValue);
            return true;
        }
        float fRounded = fScaled;
        if (eOp == EVariableOp::RoundDown) fRounded = std::floor(fScaled);
        else if (eOp == EVariableOp::RoundUp) fRounded = std::ceil(fScaled);
        else fRounded = std::round(fScaled);
        nOut = ThroughSingle(static_cast<double>(fRounded / fScale));
        return true;
    }
    // The multiple m = 10^-d, computed in single precision. From d = -10 on
    // it is larger than any 32-bit value; it is then held as 2^40, which
    // gives the same result for every 32-bit value.
    const float fMultiple = std::pow(10.0f, static_cast<float>(-static_cast<std::int64_t>(nDigits)));
    constexpr std::int64_t kBeyondAnyValue = std::int64_t{1} << 40;
    const std::int64_t nMultiple = std::isfinite(fMultiple) && fMultiple < static_cast<float>(kBeyondAnyValue)
                                       ? static_cast<std::int64_t>(fMultiple)
                                       : kBeyondAnyValue;
    const std::int64_t nWide = nValue;
    const std::int64_t nRemainder = nWide % nMultiple;
    std::int64_t nResult = nWide;
    if (eOp == EVariableOp::RoundDown) {
        if (nRemainder > 0) nResult = nWide - nRemainder;
    } else if (eOp == EVariableOp::RoundUp) {
        if (nRemainder > 0) nResult = nWide + (nMultiple - nRemainder);
    } else {
        nResult = nRemainder > nMultiple / 2 ? nWide + (nMultiple - nRemainder) : nWide - nRemainder;
    }
    nOut = ThroughSingle(static_cast<double>(nResult));
    return true;
}

bool ComputeVariableOp(EVariableOp eOp, std::int32_t nA, std::int32_t nB, std::int32_t& nOut)
{
    const auto nUA = static_cast<std::uint32_t>(nA);
    const auto nUB = static_cast<std::uint32_t>(nB);
    switch (eOp) {
    case EVariableOp::Plus: nOut = Wrap(nUA + nUB); return true;
    case EVariableOp::Minus: nOut = Wrap(nUA - nUB); return true;
    case EVariableOp::Multiply: nOut = Wrap(nUA * nUB); return true;
    case EVariableOp::Divide:
        if (nB == 0) return false;
        // The one quotient outside the 32-bit range answers INT_MIN, as
        // every out-of-range result does, instead of trapping.
        nOut = nA == kIntMin && nB == -1 ? kIntMin : nA / nB;
        return true;
    case EVariableOp::Power: nOut = TruncateToInt32(std::pow(static_cast<double>(nA), static_cast<double>(nB))); return true;
    case EVariableOp::Max: nOut = std::max(nA, nB); return true;
    case EVariableOp::Min: nOut = std::min(nA, nB); return true;
    case EVariableOp::Sqrt: nOut = nA < 0 ? kIntMin : TruncateToInt32(std::sqrt(static_cast<double>(nA))); return true;
    case EVariableOp::Round:
    case EVariableOp::RoundUp:
    case EVariableOp::RoundDown: return RoundVariable(eOp, nA, nB, nOut);
    }
    return false;
}
