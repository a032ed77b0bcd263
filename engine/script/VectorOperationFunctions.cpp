#include "engine/script/VectorOperationFunctions.h"

#include "engine/script/HostMathSupport.h"

namespace pelk::script::math {

namespace {

struct Matrix16 {
    float v[16];
};

Matrix16 LoadMatrix(const std::uint8_t* p)
{
    Matrix16 out;
    std::memcpy(out.v, p, 64);
    return out;
}
void StoreMatrix(std::uint8_t* p, const Matrix16& m) { std::memcpy(p, m.v, 64); }

bool IsMatrixCode(std::int32_t nCode) { return nCode == 3 || nCode == 7; }

// The operands of the two scale functions, read with the shape the code
// asks for: matrix codes walk 64-byte elements, the others 16-byte ones.
struct ScaleOperands {
    std::uint8_t* p[4] = {};
    std::int32_t nCount = 0;
    std::int32_t nCode = 0;
};

// Reads the code (argument nCodeArgument) first, then the operands; false
// when the call must fail.
bool ReadScaleOperands(ScriptHostCall& call, OperandCursor& cursor, std::int32_t nStrideDistance,
                       std::int32_t nCodeArgument, bool bTwoVectorSources, ScaleOperands& out)
{
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor, nStrideDistance);
    if (!pContext || !IntegerArgument(*pContext, nCodeArgument, out.nCode))
        return false;
    const bool bMatrix = IsMatrixCode(out.nCode);
    const std::string_view letters = bTwoVectorSources ? (bMatrix ? "mMFM" : "vVFV") : (bMatrix ? "mMF" : "vVF");
    if (!ReadOperands(*pContext, letters, out.p))
        return false;
    out.nCount = cursor.elementCount;
    return true;
}

} // namespace

std::uint16_t VectorBasicOperation(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor, -6);
    std::int32_t nCode = 0;
    std::uint8_t* p[3] = {};
    if (!pContext || !IntegerArgument(*pContext, 7, nCode) || !ReadOperands(*pContext, shape::vVV, p))
        return kHostCallFailed;
    const std::uint32_t nUnsignedCode = static_cast<std::uint32_t>(nCode);
    if (nUnsignedCode > 7)
        return 0;
    const int nLanes = nUnsignedCode >= 4 ? 3 : 4;
    const std::uint32_t nOperation = nUnsignedCode & 3u;
    const std::int32_t nStrideA = OperandStride(cursor, 2);
    const std::int32_t nStrideB = OperandStride(cursor, 3);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const Lanes a = LoadLanes(ElementAt(p[1], i, nStrideA, 16));
        const Lanes b = LoadLanes(ElementAt(p[2], i, nStrideB, 16));
        std::uint8_t* const pDestination = ElementAt(p[0], i, 1, 16);
        Lanes d = LoadLanes(pDestination);
        for (int l = 0; l < nLanes; ++l) {
            switch (nOperation) {
            case 0: d[l] = a[l] + b[l]; break;
            case 1: d[l] = a[l] - b[l]; break;
            case 2: d[l] = a[l] * b[l]; break;
            default: d[l] = IsZeroDivisor(b[l]) ? 0.0f : a[l] / b[l]; break;
            }
        }
        // Every XYZ code, the division included, takes w from a.
        if (nLanes == 3)
            d[3] = a[3];
        StoreLanes(pDestination, d);
    }
    return 0;
}

std::uint16_t VectorScaleFloat(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScaleOperands o;
    if (!ReadScaleOperands(call, cursor, -6, 7, false, o))
        return kHostCallFailed;
    if (o.nCode < 0 || o.nCode > 7)
        return 0;
    const std::int32_t nStrideS = OperandStride(cursor, 2);
    const std::int32_t nStrideK = OperandStride(cursor, 3);
    for (std::int32_t i = 0; i < o.nCount; ++i) {
        const float k = LoadFloat(ElementAt(o.p[2], i, nStrideK, 4));
        const bool bZero = IsZeroDivisor(k);
        if (IsMatrixCode(o.nCode)) {
            const Matrix16 s = LoadMatrix(ElementAt(o.p[1], i, nStrideS, 64));
            Matrix16 d{};
            const float r = 1.0f / k;
            for (int j = 0; j < 16; ++j)
                d.v[j] = o.nCode == 3 ? k * s.v[j] : (bZero ? 0.0f : s.v[j] * r);
            StoreMatrix(ElementAt(o.p[0], i, 1, 64), d);
            continue;
        }
        const Lanes s = LoadLanes(ElementAt(o.p[1], i, nStrideS, 16));
        std::uint8_t* const pDestination = ElementAt(o.p[0], i, 1, 16);
        Lanes d = LoadLanes(pDestination);
        switch (o.nCode) {
        case 0:
            for (int l = 0; l < 4; ++l)
                d[l] = k * s[l];
            break;
        case 1:
            for (int l = 0; l < 3; ++l)
                d[l] = k * s[l];
            d[3] = s[3];
            break;
        case 2: d[3] = s[3] * k; break;
        case 4:
            for (int l = 0; l < 4; ++l)
                d[l] = bZero ? 0.0f : s[l] * (1.0f / k);
            break;
        case 5:
            for (int l = 0; l < 3; ++l)
                d[l] = bZero ? 0.0f : s[l] * (1.0f / k);
            if (!bZero)
                d[3] = s[3];
            break;
        case 6: d[3] = bZero ? 0.0f : s[3] / k; break;
        default: break;
        }
        StoreLanes(pDestination, d);
    }
    return 0;
}

std::uint16_t VectorScaleAddFloat(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScaleOperands o;
    if (!ReadScaleOperands(call, cursor, -8, 9, true, o))
        return kHostCallFailed;
    if (o.nCode < 0 || o.nCode > 7)
        return 0;
    const std::int32_t nStrideA = OperandStride(cursor, 2);
    const std::int32_t nStrideK = OperandStride(cursor, 3);
    const std::int32_t nStrideB = OperandStride(cursor, 4);
    for (std::int32_t i = 0; i < o.nCount; ++i) {
        const float k = LoadFloat(ElementAt(o.p[2], i, nStrideK, 4));
        const bool bZero = IsZeroDivisor(k);
        if (IsMatrixCode(o.nCode)) {
            const Matrix16 a = LoadMatrix(ElementAt(o.p[1], i, nStrideA, 64));
            const Matrix16 b = LoadMatrix(ElementAt(o.p[3], i, nStrideB, 64));
            Matrix16 d{};
            const float r = 1.0f / k;
            for (int j = 0; j < 16; ++j)
                d.v[j] = o.nCode == 3 ? a.v[j] + k * b.v[j] : (bZero ? a.v[j] : a.v[j] + b.v[j] * r);
            StoreMatrix(ElementAt(o.p[0], i, 1, 64), d);
            continue;
        }
        const Lanes a = LoadLanes(ElementAt(o.p[1], i, nStrideA, 16));
        const Lanes b = LoadLanes(ElementAt(o.p[3], i, nStrideB, 16));
        std::uint8_t* const pDestination = ElementAt(o.p[0], i, 1, 16);
        Lanes d = LoadLanes(pDestination);
        switch (o.nCode) {
        case 0:
            for (int l = 0; l < 4; ++l)
                d[l] = a[l] + k * b[l];
            break;
        case 1:
            for (int l = 0; l < 3; ++l)
                d[l] = a[l] + k * b[l];
            d[3] = a[3];
            break;
        // Here a is the scaled operand, not b.
        case 2: d[3] = k * a[3] + b[3]; break;
        case 4:
            for (int l = 0; l < 4; ++l)
                d[l] = bZero ? a[l] : a[l] + b[l] * (1.0f / k);
            break;
        case 5:
            for (int l = 0; l < 3; ++l)
                d[l] = bZero ? a[l] : a[l] + b[l] * (1.0f / k);
            if (!bZero)
                d[3] = a[3];
            break;
        // Here a is the divided operand.
        case 6: d[3] = bZero ? b[3] : a[3] / k + b[3]; break;
        default: break;
        }
        StoreLanes(pDestination, d);
    }
    return 0;
}

} // namespace pelk::script::math
