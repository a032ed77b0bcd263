#include "engine/script/RotationFunctions.h"

#include "engine/platform/math/AxisRotation.h"
#include "engine/platform/math/EngineMath.h"
#include "engine/platform/math/MatrixBuilders.h"
#include "engine/script/HostMathSupport.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace pelk::script::math {

namespace {

using vexa::SMatrix44;
using vexa::SQuaternion;
using vexa::SVector4;

// The half-angle sine below which a quaternion counts as no rotation.
constexpr float kAngleTolerance = 0.0011920929f;
static_assert(std::bit_cast<std::uint32_t>(kAngleTolerance) == 0x3A9C4000u);

using Sources1 = Lanes[1];
using Sources2 = Lanes[2];
using Sources3 = Lanes[3];
using Decimal1 = float[1];

bool WithinTolerance(float x, float e) { return x >= -e && x <= e; }
Lanes FromQuaternion(const SQuaternion& q) { return {{q.x, q.y, q.z, q.w}}; }
SQuaternion ToQuaternion(const Lanes& l) { return {l[0], l[1], l[2], l[3]}; }
SVector4 ToVector(const Lanes& l) { return {l[0], l[1], l[2], l[3]}; }

SQuaternion AxisAngleToQuaternion(float x, float y, float z, float angle)
{
    const float q2 = x * x + y * y + z * z;
    if (WithinTolerance(q2, kNearlyTolerance))
        return SQuaternion::Identity();
    const float l = std::sqrt(q2);
    float s = 0.0f, c = 1.0f;
    vexa::ComputeSinCos(angle * 0.5f, s, c);
    return {x / l * s, y / l * s, z / l * s, c};
}

Lanes QuaternionToAxisAngle(const SQuaternion& q)
{
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    const float x = q.x / l, y = q.y / l, z = q.z / l, w = q.w / l;
    const float half = std::acos(ClampUnit(w));
    const float s = vexa::ComputeSin(half);
    if (WithinTolerance(s, kAngleTolerance))
        return {{0.0f, 0.0f, 1.0f, 0.0f}};
    return {{x / s, y / s, z / s, 2.0f * half}};
}

SQuaternion EulerDegreesToQuaternion(const Lanes& a)
{
    SQuaternion q;
    vexa::MakeQuaternionFromEulerAngles(
        q, {a[0] * kDegreesToRadians, a[1] * kDegreesToRadians, a[2] * kDegreesToRadians, 0.0f});
    return q;
}

// The product of the three elementary rotations in the order's sequence;
// false for an order outside 0-5.
bool EulerDegreesToQuaternionInOrder(const Lanes& a, std::int32_t nOrder, SQuaternion& out)
{
    SQuaternion q[3];
    for (int k = 0; k < 3; ++k) {
        SVector4 angles{0.0f, 0.0f, 0.0f, 0.0f};
        (&angles.x)[k] = a[k] * kDegreesToRadians;
        vexa::MakeQuaternionFromEulerAngles(q[k], angles);
    }
    static constexpr int kSequence[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    if (nOrder < 0 || nOrder > 5)
        return false;
    const int* const s = kSequence[nOrder];
    SQuaternion ab;
    vexa::MultiplyQuaternions(ab, q[s[0]], q[s[1]]);
    vexa::MultiplyQuaternions(out, ab, q[s[2]]);
    return true;
}

template <bool AxisAngle> std::uint16_t EulerInOrder(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[2] = {};
    std::int32_t nOrder = 0;
    if (!pContext || !ReadOperands(*pContext, shape::vV, p) || !IntegerArgument(*pContext, 5, nOrder))
        return kHostCallFailed;
    if (cursor.elementCount > 0 && (nOrder < 0 || nOrder > 5))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        SQuaternion q;
        EulerDegreesToQuaternionInOrder(LoadLanes(ElementAt(p[1], i, 1, 16)), nOrder, q);
        StoreLanes(ElementAt(p[0], i, 1, 16), AxisAngle ? QuaternionToAxisAngle(q) : FromQuaternion(q));
    }
    return 0;
}

// Composition of the axis-angle rotations a then b (b's angle scaled by k,
// b conjugated when Subtract); a near-zero axis of b leaves a's rotation.
template <bool Subtract> Lanes ComposeAxisAngles(const Lanes& a, const Lanes& b, float k)
{
    const SQuaternion qa = AxisAngleToQuaternion(a[0], a[1], a[2], a[3]);
    if (WithinTolerance(b[0] * b[0] + b[1] * b[1] + b[2] * b[2], kNearlyTolerance))
        return QuaternionToAxisAngle(qa);
    SQuaternion qb = AxisAngleToQuaternion(b[0], b[1], b[2], b[3] * k);
    if (Subtract)
        qb = {-qb.x, -qb.y, -qb.z, qb.w};
    SQuaternion q;
    vexa::MultiplyQuaternions(q, qb, qa);
    return QuaternionToAxisAngle(q);
}

// The float nearest 180 / pi.
constexpr float kRadiansToDegrees = 57.29578f;

// x, y, z over their length: a zero length gives the zero axis, an
// infinite one NaN.
void UnitAxis(float (&u)[3])
{
    const float l2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    if (l2 == 0.0f)
        return;
    if (!std::isfinite(l2)) {
        u[0] = u[1] = u[2] = std::nanf("");
        return;
    }
    const float l = std::sqrt(l2);
    for (float& x : u)
        x /= l;
}

// The rotation about the unit axis u by angle, in row-vector form.
SMatrix44 RotationAboutAxis(const float (&u)[3], float angle)
{
    float s = 0.0f, c = 1.0f;
    vexa::ComputeSinCos(angle, s, c);
    SMatrix44 r;
    vexa::MakeRotationMatrixFromAxisSinCos(r, {u[0], u[1], u[2], 0.0f}, s, c);
    return r;
}

// The ZYX Euler angles (radians) of a rotation matrix into x, y, z; w kept.
void ExtractEulerAngles(Lanes& out, const SMatrix44& m)
{
    SVector4 angles{out[0], out[1], out[2], out[3]};
    vexa::ExtractEulerAnglesFromMatrix(angles, m);
    out[0] = angles.x;
    out[1] = angles.y;
    out[2] = angles.z;
}

// The matrix of an axis-angle vector: the identity for a near-zero axis
// when bIdentityTest, else the rotation about the unit axis.
SMatrix44 AxisAngleMatrix(const Lanes& a, bool bIdentityTest)
{
    float u[3] = {a[0], a[1], a[2]};
    const float q2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    if (bIdentityTest) {
        if (WithinTolerance(q2, kNearlyTolerance))
            return SMatrix44::Identity();
        const float r = 1.0f / std::sqrt(q2);
        for (float& x : u)
            x *= r;
    }
    UnitAxis(u);
    return RotationAboutAxis(u, a[3]);
}

// The Euler angles (X, Y, Z) in radians of m for the order in which the
// rotations apply, first to last; false for an order outside 0-5.
bool EulerAnglesInOrder(const SMatrix44& m, std::int32_t nOrder, float (&e)[3])
{
    auto at = [&m](int r, int c) { return m.At(r, c); };
    auto cl = [](float v) { return ClampUnit(v); };
    auto flip = [](float a) { return 3.1415927f - a; };
    float& X = e[0];
    float& Y = e[1];
    float& Z = e[2];
    float c = 0.0f;
    switch (nOrder) {
    case 0:
        Y = std::asin(cl(-at(0, 2)));
        c = vexa::ComputeCos(Y);
        if (WithinTolerance(c, kNearlyTolerance)) {
            Z = std::atan2(-at(1, 0), at(1, 1));
            X = 0.0f;
        } else {
            Z = std::atan2(at(0, 1), at(0, 0));
            X = std::asin(cl(at(1, 2) / c));
            if (at(2, 2) < -kNearlyTolerance)
                X = flip(X);
        }
        return true;
    case 1:
        Z = std::asin(cl(at(0, 1)));
        c = vexa::ComputeCos(Z);
        if (WithinTolerance(c, kNearlyTolerance)) {
            Y = std::atan2(at(2, 0), at(2, 2));
            X = 0.0f;
        } else {
            Y = std::atan2(-at(0, 2), at(0, 0));
            X = std::asin(cl(-at(2, 1) / c));
            if (at(1, 1) < -kNearlyTolerance)
                X = flip(X);
        }
        return true;
    case 2:
        X = std::asin(cl(at(1, 2)));
        c = vexa::ComputeCos(X);
        if (WithinTolerance(c, kNearlyTolerance)) {
            Z = std::atan2(at(0, 1), at(0, 0));
            Y = 0.0f;
        } else {
            Z = std::atan2(-at(1, 0), at(1, 1));
            Y = std::asin(cl(-at(0, 2) / c));
            if (at(2, 2) < -kNearlyTolerance)
                Y = flip(Y);
        }
        return true;
    case 3:
        Z = std::asin(cl(-at(1, 0)));
        c = vexa::ComputeCos(Z);
        if (WithinTolerance(c, kNearlyTolerance)) {
            X = std::atan2(-at(2, 1), at(2, 2));
            Y = 0.0f;
        } else {
            X = std::atan2(at(1, 2), at(1, 1));
            Y = std::asin(cl(at(2, 0) / c));
            if (at(0, 0) < -kNearlyTolerance)
                Y = flip(Y);
        }
        return true;
    case 4:
        X = std::asin(cl(-at(2, 1)));
        c = vexa::ComputeCos(X);
        if (WithinTolerance(c, kNearlyTolerance)) {
            Y = std::atan2(-at(0, 2), at(0, 0));
            Z = 0.0f;
        } else {
            Y = std::atan2(at(2, 0), at(2, 2));
            Z = std::asin(cl(at(0, 1) / c));
            if (at(1, 1) < -kNearlyTolerance)
                Z = flip(Z);
        }
        return true;
    case 5:
        Y = std::asin(cl(at(2, 0)));
        c = vexa::ComputeCos(Y);
        if (WithinTolerance(c, kNearlyTolerance)) {
            X = std::atan2(at(1, 2), at(1, 1));
            Z = 0.0f;
        } else {
            X = std::atan2(-at(2, 1), at(2, 2));
            Z = std::asin(cl(-at(1, 0) / c));
            if (at(0, 0) < -kNearlyTolerance)
                Z = flip(Z);
        }
        return true;
    default: return false;
    }
}

} // namespace

std::uint16_t QuaternionCreateByRotationAxisSinCos(ScriptHostCall& call)
{
    return RunVectorBatch<1, 2>(call, shape::vV, [](Lanes& d, const Sources1& s, const float (&k)[2]) {
        SQuaternion q;
        vexa::MakeQuaternionFromAxisSinCos(q, ToVector(s[0]), k[0], k[1]);
        d = FromQuaternion(q);
    });
}

std::uint16_t VectorRotateAxisAngle(ScriptHostCall& call)
{
    return RunVectorBatch<2, 1>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1& k) {
        SVector4 out;
        vexa::RotateVectorAroundAxisByAngle(out, ToVector(s[0]), ToVector(s[1]), k[0]);
        d = {{out.x, out.y, out.z, out.w}};
    });
}

std::uint16_t AxisAndAngleDegreesToVectorRotationAxisAngle(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[3] = {};
    if (!pContext || !ReadOperands(*pContext, shape::vVF, p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const Lanes axis = LoadLanes(ElementAt(p[1], i, 1, 16));
        const float fAngle = LoadFloat(ElementAt(p[2], i, 1, 4));
        StoreLanes(ElementAt(p[0], i, 1, 16), {{axis[0], axis[1], axis[2], fAngle * kDegreesToRadians}});
    }
    return 0;
}

std::uint16_t VectorRotationAxisAngleToAxisAndAngleDegrees(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[3] = {};
    if (!pContext || !ReadOperands(*pContext, shape::vfV, p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const Lanes source = LoadLanes(ElementAt(p[2], i, 1, 16));
        std::uint8_t* const pAxis = ElementAt(p[0], i, 1, 16);
        Lanes axis = LoadLanes(pAxis);
        for (int l = 0; l < 3; ++l)
            axis[l] = source[l];
        StoreLanes(pAxis, axis);
        StoreFloat(ElementAt(p[1], i, 1, 4), source[3] * kRadiansToDegrees);
    }
    return 0;
}

std::uint16_t VectorApplyAxisAngleVector(ScriptHostCall& call)
{
    // The axis-angle and vector operands take optional strides from
    // arguments 7 and 8; the destination has none.
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor, -5);
    std::uint8_t* p[3] = {};
    if (!pContext || !ReadOperands(*pContext, shape::vVV, p))
        return kHostCallFailed;
    const std::int32_t nAxisStride = OperandStride(cursor, 2), nVectorStride = OperandStride(cursor, 3);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const Lanes a = LoadLanes(ElementAt(p[1], i, nAxisStride, 16));
        const Lanes v = LoadLanes(ElementAt(p[2], i, nVectorStride, 16));
        Lanes d = v;
        if (!WithinTolerance(a[0] * a[0] + a[1] * a[1] + a[2] * a[2], kNearlyTolerance)) {
            SVector4 out;
            vexa::RotateVectorByQuaternion(out, AxisAngleToQuaternion(a[0], a[1], a[2], a[3]), ToVector(v));
            d = {{out.x, out.y, out.z, v[3]}};
        }
        StoreLanes(ElementAt(p[0], i, 1, 16), d);
    }
    return 0;
}

std::uint16_t VectorAnglesFromRotationZYX(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[2] = {};
    if (!pContext || !ReadOperands(*pContext, "vM", p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        SMatrix44 m;
        std::memcpy(&m, ElementAt(p[1], i, 1, 64), 64);
        std::uint8_t* const pOut = ElementAt(p[0], i, 1, 16);
        Lanes angles = LoadLanes(pOut);
        ExtractEulerAngles(angles, m);
        StoreLanes(pOut, angles);
    }
    return 0;
}

std::uint16_t AxisAngleToEulerZYXDegrees(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1&) {
        Lanes angles{{0.0f, 0.0f, 0.0f, 0.0f}};
        ExtractEulerAngles(angles, AxisAngleMatrix(s[0], false));
        // The conversion has no w: it is written as 0.
        d = {{angles[0] * kRadiansToDegrees, angles[1] * kRadiansToDegrees, angles[2] * kRadiansToDegrees, 0.0f}};
    });
}

std::uint16_t RotationToEuler(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[2] = {};
    std::int32_t nOrder = 0;
    if (!pContext || !ReadOperands(*pContext, shape::vV, p) || !IntegerArgument(*pContext, 5, nOrder))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 m = AxisAngleMatrix(LoadLanes(ElementAt(p[1], i, 1, 16)), true);
        float e[3] = {};
        // An order outside 0-5 leaves the element as it was.
        if (!EulerAnglesInOrder(m, nOrder, e))
            continue;
        std::uint8_t* const pOut = ElementAt(p[0], i, 1, 16);
        Lanes d = LoadLanes(pOut);
        for (int l = 0; l < 3; ++l)
            d[l] = e[l] * kRadiansToDegrees;
        StoreLanes(pOut, d);
    }
    return 0;
}

std::uint16_t QuaternionCreateByEulerAngles(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1&) {
        SQuaternion q;
        vexa::MakeQuaternionFromEulerAngles(q, ToVector(s[0]));
        d = FromQuaternion(q);
    });
}

std::uint16_t VectorEulerDegreesToQuaternion(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1&) {
        d = FromQuaternion(EulerDegreesToQuaternion(s[0]));
    });
}

std::uint16_t VectorEulerDegreesToAxisAngle(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1&) {
        d = QuaternionToAxisAngle(EulerDegreesToQuaternion(s[0]));
    });
}

std::uint16_t VectorEulerDegreesToQuaternionArbitraryOrder(ScriptHostCall& call) { return EulerInOrder<false>(call); }
std::uint16_t VectorEulerDegreesToAxisAngleArbitraryOrder(ScriptHostCall& call) { return EulerInOrder<true>(call); }

std::uint16_t QuaternionCreateByRotationAxisAngle(ScriptHostCall& call)
{
    return RunVectorBatch<1, 1>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1& k) {
        d = FromQuaternion(AxisAngleToQuaternion(s[0][0], s[0][1], s[0][2], k[0]));
    });
}

std::uint16_t QuaternionCreateByRotationAxisAngleVector(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1&) {
        d = FromQuaternion(AxisAngleToQuaternion(s[0][0], s[0][1], s[0][2], s[0][3]));
    });
}

std::uint16_t QuaternionCreateByRotationMatrix(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[2] = {};
    if (!pContext || !ReadOperands(*pContext, "vM", p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        SMatrix44 m;
        std::memcpy(&m, ElementAt(p[1], i, 1, 64), 64);
        // The rotation part with unit rows, no translation.
        for (int r = 0; r < 3; ++r) {
            const SVector4 row = m.Row(r);
            const float l = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
            m.SetRow(r, {row.x / l, row.y / l, row.z / l, row.w});
        }
        m.SetRow(3, {0.0f, 0.0f, 0.0f, 1.0f});
        SQuaternion q;
        vexa::MakeQuaternionFromMatrix(q, m);
        vexa::NormalizeQuaternion(q, q);
        StoreLanes(ElementAt(p[0], i, 1, 16), FromQuaternion(q));
    }
    return 0;
}

std::uint16_t QuaternionCreateByVectors(ScriptHostCall& call)
{
    return RunVectorBatch<2, 0>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1&) {
        SQuaternion q;
        vexa::MakeQuaternionFromTwoVectors(q, ToVector(s[0]), ToVector(s[1]));
        d = FromQuaternion(q);
    });
}

std::uint16_t QuaternionCreateByLieVector(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1&) {
        const float l = std::sqrt(s[0][0] * s[0][0] + s[0][1] * s[0][1] + s[0][2] * s[0][2]);
        d = {{s[0][0] / l, s[0][1] / l, s[0][2] / l, l}};
    });
}

std::uint16_t VectorRotationAxisAngleFromQuaternion(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1&) {
        d = QuaternionToAxisAngle(ToQuaternion(s[0]));
    });
}

std::uint16_t VectorRotationAxisAngleAdd(ScriptHostCall& call)
{
    return RunVectorBatch<2, 0>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1&) {
        d = ComposeAxisAngles<false>(s[0], s[1], 1.0f);
    });
}

std::uint16_t VectorRotationAxisAngleSubtract(ScriptHostCall& call)
{
    return RunVectorBatch<2, 0>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1&) {
        d = ComposeAxisAngles<true>(s[0], s[1], 1.0f);
    });
}

std::uint16_t VectorScaleAddAxisAngle(ScriptHostCall& call)
{
    return RunVectorBatch<2, 1>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1& k) {
        d = ComposeAxisAngles<false>(s[0], s[1], k[0]);
    });
}

std::uint16_t PlaneCreateByPointAndNormal(ScriptHostCall& call)
{
    return RunVectorBatch<2, 0>(call, shape::vVV, [](Lanes& d, const Sources2& s, const Decimal1&) {
        const Lanes &p = s[0], &n = s[1];
        d = {{n[0], n[1], n[2], -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2])}};
    });
}

std::uint16_t PlaneCreateByPoints(ScriptHostCall& call)
{
    return RunVectorBatch<3, 0>(call, shape::vVVV, [](Lanes& d, const Sources3& s, const Decimal1&) {
        const SVector4 plane = vexa::MakePlaneFromPoints(ToVector(s[0]), ToVector(s[1]), ToVector(s[2]));
        d = {{plane.x, plane.y, plane.z, plane.w}};
    });
}

std::uint16_t PlaneNormalize(ScriptHostCall& call)
{
    return RunVectorBatch<1, 0>(call, shape::vV, [](Lanes& d, const Sources1& s, const Decimal1&) {
        const float l = std::sqrt(s[0][0] * s[0][0] + s[0][1] * s[0][1] + s[0][2] * s[0][2]);
        d = {{s[0][0] / l, s[0][1] / l, s[0][2] / l, s[0][3] / l}};
    });
}

std::uint16_t PlaneDot(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[2] = {};
    if (!pContext || !ReadOperands(*pContext, shape::VV, p))
        return kHostCallFailed;
    // The pushed count is the returned one: it must stay below the
    // machine's failure value.
    if (cursor.elementCount >= kHostCallFailed)
        return kHostCallFailed;
    std::int32_t nPushed = 0;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const Lanes a = LoadLanes(ElementAt(p[0], i, 1, 16)), b = LoadLanes(ElementAt(p[1], i, 1, 16));
        if (!call.PushDecimalResult(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]))
            return kHostCallFailed;
        ++nPushed;
    }
    return static_cast<std::uint16_t>(nPushed);
}

} // namespace pelk::script::math
