#pragma once
// The arithmetic of the variable nodes on 32-bit signed values. Plus, minus
// and multiply wrap; a floating-point step converts back by truncation
// toward zero, and a result that is not finite or lies outside the 32-bit
// range becomes INT_MIN (-2147483648).

#include <cstdint>

enum class EVariableOp : std::int32_t {
    Plus,
    Minus,
    Multiply,
    Divide,    // truncated quotient; a divisor of 0 fails; INT_MIN / -1 gives INT_MIN
    Power,     // in double precision
    Max,
    Min,
    Sqrt,      // of the first operand, in double precision; negative gives INT_MIN
    Round,     // second operand: digit count d (0 fails); half away from zero
    RoundUp,
    RoundDown,
};

// The result of the operation into nOut; false (nOut untouched) for a
// divisor of 0 and a rounding digit count of 0.
bool ComputeVariableOp(EVariableOp eOp, std::int32_t nA, std::int32_t nB, std::int32_t& nOut);

// The roundings alone. d >= 1 rounds at d - 1 decimal places through single
// precision (so an integer comes back as single precision holds it); d < 0
// rounds to a multiple of 10^-d, an exact half and negative values toward
// zero; the result is carried through single precision.
bool RoundVariable(EVariableOp eOp, std::int32_t nValue, std::int32_t nDigits, std::int32_t& nOut);

// A double converted by truncation; INT_MIN when not finite or out of range.
std::int32_t TruncateToInt32(double fValue);
