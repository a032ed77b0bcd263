#include "engine/script/VectorGeometryFunctions.h"

#include "engine/platform/math/EngineMath.h"
#include "engine/platform/math/VectorGeometry.h"
#include "engine/script/HostMathSupport.h"

#include <cmath>

namespace pelk::script::math {

namespace {

using vexa::SMatrix44;
using vexa::SQuaternion;
using vexa::SVector4;

using Sources1 = Lanes[1];
using Sources2 = Lanes[2];
using Decimal1 = float[1];
using Decimal2 = float[2];

SVector4 ToVector(const Lanes& v) { return {v[0], v[1], v[2], v[3]}; }
SQuaternion ToQuaternion(const Lanes& v) { return {v[0], v[1], v[2], v[3]}; }
void FromVector(Lanes& d, const SVector4& v) { d = Lanes{{v.x, v.y, v.z, v.w}}; }
void FromQuaternion(Lanes& d, const SQuaternion& q) { d = Lanes{{q.x, q.y, q.z, q.w}}; }

float Dot3(const Lanes& a, const Lanes& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

template <int NLanes> void Normalize(Lanes& d, const Lanes& s)
{
    float sum = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
    if (NLanes == 4)
        sum += s[3] * s[3];
    const float r = 1.0f / std::sqrt(sum);
    for (int l = 0; l < NLanes; ++l)
        d[l] = s[l] * r;
    if (NLanes == 3)
        d[3] = s[3];
}

// A vector times one matrix per element: the matrix operand advances 64
// bytes per element.
template <class Fn> std::uint16_t RunMatrixVector(ScriptHostCall& call, Fn fn)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[3] = {};
    if (!pContext || !ReadOperands(*pContext, "vMV", p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        SMatrix44 m;
        std::memcpy(m.m_afElement, ElementAt(p[1], i, 1, 64), 64);
        const SVector4 v = ToVector(LoadLanes(ElementAt(p[2], i, 1, 16)));
        Lanes d;
        FromVector(d, fn(m, v));
        StoreLanes(ElementAt(p[0], i, 1, 16), d);
    }
    return 0;
}

// The clamp flag: true unless a boolean false is passed at nArgument.
bool ClampFlag(const ScriptUserContext& context, std::int32_t nArgument)
{
    bool bClamp = true;
    if (nArgument < static_cast<std::int32_t>(context.CurrentCall->GetArgumentCount())) {
        bool b = true;
        if (GetScriptBoolean(context.ArgumentBuffer[nArgument], b))
            bClamp = b;
    }
    return bClamp;
}

float ClampParameter(float t, bool bClamp)
{
    if (!bClamp)
        return t;
    if (t >= 1.0f)
        return 1.0f;
    return t <= 0.0f ? 0.0f : t;
}

// d = slerp(a, b, t_i) for the strided quaternion interpolations: t_i is
// the float operand's element when there is one, else the single t.
std::uint16_t SlerpQuaternions(OperandCursor& cursor, std::uint8_t* const (&p)[4], bool bFloatOperand, float t,
                               bool bClamp)
{
    const std::int32_t nStrideA = OperandStride(cursor, 2);
    const std::int32_t nStrideB = OperandStride(cursor, 3);
    const std::int32_t nStrideT = bFloatOperand ? OperandStride(cursor, 4) : 0;
    const float tShared = ClampParameter(t, bClamp);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SQuaternion a = ToQuaternion(LoadLanes(ElementAt(p[1], i, nStrideA, 16)));
        const SQuaternion b = ToQuaternion(LoadLanes(ElementAt(p[2], i, nStrideB, 16)));
        const float ti = bFloatOperand ? ClampParameter(LoadFloat(ElementAt(p[3], i, nStrideT, 4)), bClamp) : tShared;
        SQuaternion q;
        vexa::SlerpQuaternion(q, a, b, ti);
        Lanes d;
        FromQuaternion(d, q);
        StoreLanes(ElementAt(p[0], i, 1, 16), d);
    }
    return 0;
}

} // namespace

std::uint16_t VectorCross(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor, -5);
    std::uint8_t* p[3] = {};
    if (!pContext || !ReadOperands(*pContext, shape::vVV, p))
        return kHostCallFailed;
    const std::int32_t nStrideA = OperandStride(cursor, 2);
    const std::int32_t nStrideB = OperandStride(cursor, 3);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const Lanes a = LoadLanes(ElementAt(p[1], i, nStrideA, 16));
        const Lanes b = LoadLanes(ElementAt(p[2], i, nStrideB, 16));
        const Lanes d{{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0.0f}};
        StoreLanes(ElementAt(p[0], i, 1, 16), d);
    }
    return 0;
}

std::uint16_t Vector3Normalize(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV,
                                [](Lanes& d, const Sources1& s, const Decimal1&) { Normalize<3>(d, s[0]); });
}
std::uint16_t VectorNormalize(ScriptHostCall& call) { return Vector3Normalize(call); }

std::uint16_t Vector4Normalize(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV,
                                [](Lanes& d, const Sources1& s, const Decimal1&) { Normalize<4>(d, s[0]); });
}
std::uint16_t VectorNormalizeQuaternion(ScriptHostCall& call) { return Vector4Normalize(call); }

std::uint16_t VectorDirection(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[1] = {};
    float a = 0.0f, b = 0.0f;
    if (!pContext || !ReadOperands(*pContext, "v", p) || !DecimalArgument(*pContext, 3, a) ||
        !DecimalArgument(*pContext, 4, b))
        return kHostCallFailed;
    SVector4 direction{};
    vexa::MakeDirectionFromAngles(direction, a, b);
    Lanes d;
    FromVector(d, direction);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i)
        StoreLanes(ElementAt(p[0], i, 1, 16), d);
    return 0;
}

std::uint16_t VectorProjectParallel(ScriptHostCall& call)
{
    return RunVectorBatch<2, 0>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1&) {
        const float p = Dot3(s[0], s[1]);
        for (int l = 0; l < 3; ++l)
            d[l] = s[0][l] * p;
        d[3] = s[1][3];
    });
}

std::uint16_t VectorProjectPerpendicular(ScriptHostCall& call)
{
    return RunVectorBatch<2, 0>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1&) {
        const float p = Dot3(s[0], s[1]);
        for (int l = 0; l < 3; ++l)
            d[l] = s[1][l] - s[0][l] * p;
        d[3] = s[1][3];
    });
}

std::uint16_t VectorPerpendicularity1Out(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1&) {
        SVector4 v{};
        vexa::MakePerpendicularVector(v, ToVector(s[0]));
        FromVector(d, v);
    });
}

std::uint16_t VectorPerpendicularity2Out(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[3] = {};
    if (!pContext || !ReadOperands(*pContext, shape::vvV, p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SVector4 s = ToVector(LoadLanes(ElementAt(p[2], i, 1, 16)));
        SVector4 first{}, second{};
        vexa::MakePerpendicularVectors(first, second, s);
        Lanes d;
        FromVector(d, first);
        StoreLanes(ElementAt(p[0], i, 1, 16), d);
        FromVector(d, second);
        StoreLanes(ElementAt(p[1], i, 1, 16), d);
    }
    return 0;
}

std::uint16_t VectorRotateX(ScriptHostCall& call)
{
    return RunVectorBatch<1, 1>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1& k) {
        SVector4 v{};
        vexa::RotateVectorAroundX(v, ToVector(s[0]), k[0]);
        FromVector(d, v);
    });
}

std::uint16_t VectorRotateY(ScriptHostCall& call)
{
    return RunVectorBatch<1, 1>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1& k) {
        SVector4 v{};
        vexa::RotateVectorAroundYAxis(v, ToVector(s[0]), k[0]);
        FromVector(d, v);
    });
}

std::uint16_t VectorRotateZ(ScriptHostCall& call)
{
    return RunVectorBatch<1, 1>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1& k) {
        SVector4 v{};
        vexa::RotateVectorAroundZ(v, ToVector(s[0]), k[0]);
        FromVector(d, v);
    });
}

std::uint16_t VectorRotateAxisSinCos(ScriptHostCall& call)
{
    return RunVectorBatch<2, 2>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal2& k) {
        SVector4 v{};
        vexa::RotateVectorAroundAxis(v, ToVector(s[0]), ToVector(s[1]), k[0], k[1]);
        FromVector(d, v);
    });
}

std::uint16_t VectorTransform(ScriptHostCall& call)
{
    return RunMatrixVector(call, [](const SMatrix44& m, const SVector4& v) {
        SVector4 out{};
        vexa::TransformVector4ByMatrix(out, m, v);
        return out;
    });
}

std::uint16_t VectorTransformNormal(ScriptHostCall& call)
{
    return RunMatrixVector(call, [](const SMatrix44& m, const SVector4& v) {
        return SVector4{v.x * m.At(0, 0) + v.y * m.At(1, 0) + v.z * m.At(2, 0),
                        v.x * m.At(0, 1) + v.y * m.At(1, 1) + v.z * m.At(2, 1),
                        v.x * m.At(0, 2) + v.y * m.At(1, 2) + v.z * m.At(2, 2), v.w};
    });
}

std::uint16_t VectorApplyQuaternion(ScriptHostCall& call)
{
    return RunVectorBatch<2, 0>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1&) {
        SVector4 v{};
        vexa::RotateVectorByQuaternion(v, ToQuaternion(s[0]), ToVector(s[1]));
        FromVector(d, v);
    });
}

std::uint16_t VectorMultiplyQuaternion(ScriptHostCall& call)
{
    return RunVectorBatch<2, 0>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1&) {
        SQuaternion q{};
        vexa::MultiplyQuaternions(q, ToQuaternion(s[0]), ToQuaternion(s[1]));
        FromQuaternion(d, q);
    });
}

std::uint16_t VectorInverseQuaternion(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1&) {
        // A flip of the sign bit, so a zero becomes -0.
        for (int l = 0; l < 3; ++l)
            d[l] = std::bit_cast<float>(std::bit_cast<std::uint32_t>(s[0][l]) ^ 0x80000000u);
        d[3] = s[0][3];
    });
}

std::uint16_t VectorScaleQuaternion(ScriptHostCall& call)
{
    return RunVectorBatch<1, 1>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1& k) {
        SQuaternion q{};
        vexa::QuaternionPow(q, ToQuaternion(s[0]), k[0]);
        FromQuaternion(d, q);
    });
}

std::uint16_t VectorInterpolateSpherical(ScriptHostCall& call)
{
    return RunVectorBatch<2, 1>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1& t) {
        SVector4 v{};
        vexa::SlerpVectorsViaMidpoint(v, ToVector(s[0]), ToVector(s[1]), t[0]);
        FromVector(d, v);
    });
}

std::uint16_t VectorInterpolateSphericalQuaternion(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor, -7);
    std::uint8_t* p[4] = {};
    float t = 0.0f;
    if (!pContext || !ReadOperands(*pContext, shape::vVV, p) || !DecimalArgument(*pContext, 7, t))
        return kHostCallFailed;
    return SlerpQuaternions(cursor, p, false, t, ClampFlag(*pContext, 8));
}

std::uint16_t VectorInterpolateSphericalQuaternionFloat(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor, -8);
    std::uint8_t* p[4] = {};
    if (!pContext || !ReadOperands(*pContext, shape::vVVF, p))
        return kHostCallFailed;
    return SlerpQuaternions(cursor, p, true, 0.0f, ClampFlag(*pContext, 9));
}

} // namespace pelk::script::math
