#pragma once
// Operand reading that the curve host functions share: control points that
// stay fixed over a batch, and the common head of the functions that write
// a position and a rotation per sample from a list of points.

#include "engine/script/HostMathSupport.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace pelk::script::math {

// Reads operands that stay fixed over the batch: each is checked for
// nElements elements from its index instead of the call's element count.
// A call that processes nothing reads the arguments and leaves the
// pointers null, as the operand readers do.
inline bool ReadFixedOperands(ScriptUserContext& context, OperandCursor& cursor, std::string_view letters,
                              std::span<std::uint8_t*> out, std::int32_t nElements)
{
    const std::int32_t nCount = cursor.elementCount;
    if (nCount > 0)
        cursor.elementCount = nElements;
    const bool bRead = ReadOperands(context, letters, out);
    cursor.elementCount = nCount;
    return bRead;
}

// The head m, positions, rotations, parameters, point count c, points (c
// vectors), start quaternion, a vector read and not used: arguments 0-13.
struct FramedCurveOperands {
    std::uint8_t* positions = nullptr;
    std::uint8_t* rotations = nullptr;
    std::uint8_t* parameters = nullptr;
    std::uint8_t* points = nullptr;
    std::uint8_t* start = nullptr;
    std::int32_t pointCount = 0;
};

// False when an operand or the point count does not check out; with a
// sample count of 0 or below the pointers stay null.
inline bool ReadFramedCurveOperands(ScriptUserContext& context, OperandCursor& cursor, FramedCurveOperands& out)
{
    std::uint8_t* p[3] = {};
    if (!ReadOperands(context, "vvF", p))
        return false;
    if (!IntegerArgument(context, 7, out.pointCount))
        return false;
    cursor.nextArgument = 8;
    std::uint8_t* pPoints[1] = {};
    std::uint8_t* pRest[2] = {};
    if (!ReadFixedOperands(context, cursor, shape::V, pPoints, out.pointCount) ||
        !ReadFixedOperands(context, cursor, shape::VV, pRest, 1))
        return false;
    out.positions = p[0];
    out.rotations = p[1];
    out.parameters = p[2];
    out.points = pPoints[0];
    out.start = pRest[0];
    return true;
}

} // namespace pelk::script::math
