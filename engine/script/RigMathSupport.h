#pragma once
// What the rig host functions share: bone matrices and quaternions loaded
// from and stored to script arrays, the 3-vector and quaternion helpers of
// their formulas (a zero vector or quaternion normalises to itself rather
// than to NaN), and the reading of their weight and axis arguments.

#include "engine/platform/math/EngineMath.h"
#include "engine/platform/math/MatrixBuilders.h"
#include "engine/platform/math/VectorGeometry.h"
#include "engine/script/HostMathSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace pelk::script::math::rig {

using vexa::SMatrix44;
using vexa::SQuaternion;
using vexa::SVector4;

inline SMatrix44 LoadMatrix(const std::uint8_t* p)
{
    SMatrix44 m;
    std::memcpy(m.m_afElement, p, 64);
    return m;
}
inline void StoreMatrix(std::uint8_t* p, const SMatrix44& m) { std::memcpy(p, m.m_afElement, 64); }
inline SQuaternion LoadQuaternion(const std::uint8_t* p)
{
    SQuaternion q;
    std::memcpy(&q, p, 16);
    return q;
}
inline void StoreQuaternion(std::uint8_t* p, const SQuaternion& q) { std::memcpy(p, &q, 16); }
inline SVector4 LoadVector(const std::uint8_t* p)
{
    SVector4 v;
    std::memcpy(&v, p, 16);
    return v;
}

inline float Dot3(const SVector4& a, const SVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline SVector4 Cross3(const SVector4& a, const SVector4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// v's x, y, z over their length; a zero vector stays zero.
inline SVector4 Norm3(const SVector4& v)
{
    const float length = std::sqrt(Dot3(v, v));
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}
// q over its four-component length; a zero quaternion is left as it is.
inline SQuaternion Norm(const SQuaternion& q)
{
    SQuaternion out = q;
    if (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w != 0.0f)
        vexa::NormalizeQuaternion(out, q);
    return out;
}
inline SQuaternion Multiply(const SQuaternion& p, const SQuaternion& q)
{
    SQuaternion out;
    vexa::MultiplyQuaternions(out, p, q);
    return out;
}
inline SQuaternion QuatOf(const SMatrix44& m)
{
    SQuaternion q;
    vexa::MakeQuaternionFromMatrix(q, m);
    return q;
}
inline SVector4 ScaleOf(const SMatrix44& m)
{
    const SVector4 x = m.Row(0), y = m.Row(1), z = m.Row(2);
    return {std::sqrt(Dot3(x, x)), std::sqrt(Dot3(y, y)), std::sqrt(Dot3(z, z)), 0.0f};
}
inline SMatrix44 RotationOf(const SQuaternion& q)
{
    SMatrix44 m;
    vexa::MakeMatrixFromQuaternionTranslation(m, q, {0.0f, 0.0f, 0.0f, 1.0f});
    return m;
}
inline SQuaternion Slerp(const SQuaternion& a, const SQuaternion& b, float t)
{
    SQuaternion out;
    vexa::SlerpQuaternion(out, a, b, t);
    return out;
}
inline SVector4 Mix(const SVector4& a, const SVector4& b, float t)
{
    const float u = 1.0f - t;
    return {u * a.x + t * b.x, u * a.y + t * b.y, u * a.z + t * b.z, 1.0f};
}
inline SMatrix44 MQT(const SQuaternion& q, const SVector4& t)
{
    SMatrix44 m;
    vexa::MakeMatrixFromQuaternionTranslation(m, q, t);
    return m;
}
inline SMatrix44 MSQT(const SVector4& s, const SQuaternion& q, const SVector4& t)
{
    SMatrix44 m;
    vexa::MakeMatrixFromScaleQuaternionTranslation(m, s, q, t);
    return m;
}
// A unit vector perpendicular to v: v crossed with the coordinate axis it
// is least aligned with.
inline SVector4 Perpendicular(const SVector4& v)
{
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    SVector4 axis{0.0f, 0.0f, 0.0f, 0.0f};
    if (ax <= ay && ax <= az)
        axis.x = 1.0f;
    else if (ay <= az)
        axis.y = 1.0f;
    else
        axis.z = 1.0f;
    return Norm3(Cross3(v, axis));
}

// A B: A applied first, then B (all four columns).
inline SMatrix44 Product(const SMatrix44& a, const SMatrix44& b) { return vexa::TransformVectorByMatrix(a, b); }
// The general inverse of m; false, with out the identity, when m has none
// (a bone of zero scale), so that no NaN reaches the skeleton.
inline bool InverseOf(SMatrix44& out, const SMatrix44& m)
{
    if (vexa::InvertMatrix(out, m))
        return true;
    out = SMatrix44::Identity();
    return false;
}
// Rows 0 to 2 each divided by its four-component length; a zero row stays.
inline SMatrix44 NormalisedRows(const SMatrix44& m)
{
    SMatrix44 out = m;
    for (int r = 0; r < 3; ++r) {
        const SVector4 row = m.Row(r);
        const float length = std::sqrt(Dot3(row, row) + row.w * row.w);
        if (length != 0.0f)
            out.SetRow(r, {row.x / length, row.y / length, row.z / length, row.w / length});
    }
    return out;
}
// Tr(o) M: M moved by o along its own rows 0 to 2.
inline SMatrix44 MovedAlongRows(const SMatrix44& m, const SVector4& o)
{
    SMatrix44 out = m;
    for (int c = 0; c < 4; ++c)
        out.At(3, c) = o.x * m.At(0, c) + o.y * m.At(1, c) + o.z * m.At(2, c) + m.At(3, c);
    return out;
}
// The rotation by angle about the unit axis by the right-hand rule, with
// row 3 (0, 0, 0, 1).
inline SMatrix44 AxisRotation(const SVector4& axis, float angle)
{
    SMatrix44 out;
    vexa::MakeRotationMatrixFromAxisAngle(out, axis, angle);
    return out;
}
// The rotation that turns a (any length) onto the unit direction along the
// shortest arc. Parallel axes, or a zero a or direction, give the identity;
// opposite axes a half turn about an axis perpendicular to a.
inline SMatrix44 AimRotation(const SVector4& a, const SVector4& direction)
{
    const SVector4 unit = Norm3(a);
    if (Dot3(unit, unit) == 0.0f || Dot3(direction, direction) == 0.0f)
        return SMatrix44::Identity();
    SVector4 axis = Norm3(Cross3(a, direction));
    const float d = ClampUnit(Dot3(unit, direction));
    if (Dot3(axis, axis) == 0.0f) {
        if (!(d < 0.0f))
            return SMatrix44::Identity();
        axis = Perpendicular(unit);
    }
    return AxisRotation(axis, std::acos(d));
}
// M turned about its own x axis by the sine and cosine: row 1 becomes
// row 1 c + row 2 s, row 2 becomes row 2 c - row 1 s; the w of rows 0 to 2
// becomes 0.
inline void TurnAboutOwnX(SMatrix44& m, float sine, float cosine)
{
    const SVector4 r1 = m.Row(1);
    const SVector4 r2 = m.Row(2);
    m.SetRow(1, {r1.x * cosine + r2.x * sine, r1.y * cosine + r2.y * sine, r1.z * cosine + r2.z * sine, 0.0f});
    m.SetRow(2, {r2.x * cosine - r1.x * sine, r2.y * cosine - r1.y * sine, r2.z * cosine - r1.z * sine, 0.0f});
    m.At(0, 3) = 0.0f;
}

// Argument n as a decimal or a boolean; 0 or false when it is of another
// kind or absent, so a wrong kind gives a defined weight.
inline float DecimalOrZero(const ScriptUserContext& context, std::int32_t n)
{
    float value = 0.0f;
    if (!DecimalArgument(context, n, value))
        return 0.0f;
    return value;
}
inline bool BooleanOrFalse(const ScriptUserContext& context, std::int32_t n)
{
    bool value = false;
    if (n < 0 || n >= static_cast<std::int32_t>(context.CurrentCall->GetArgumentCount()))
        return false;
    if (!GetScriptBoolean(context.ArgumentBuffer[n], value))
        return false;
    return value;
}
// Argument n as an axis index 0, 1 or 2; false otherwise.
inline bool AxisArgument(const ScriptUserContext& context, std::int32_t n, int& out)
{
    std::int32_t k = 0;
    if (!IntegerArgument(context, n, k) || k < 0 || k > 2)
        return false;
    out = k;
    return true;
}

// Reads the operands of a shape that are used once, at their element index,
// whatever the element count.
inline bool ReadFixedOperands(ScriptUserContext& context, OperandCursor& cursor, std::string_view shape,
                       std::span<std::uint8_t*> out)
{
    const std::int32_t n = cursor.elementCount;
    cursor.elementCount = n > 0 ? 1 : n;
    const bool ok = ReadOperands(context, shape, out);
    cursor.elementCount = n;
    return ok;
}

inline std::uint8_t* MatrixAt(std::uint8_t* p, std::int32_t i) { return ElementAt(p, i, 1, 64); }
inline std::uint8_t* VectorAt(std::uint8_t* p, std::int32_t i) { return ElementAt(p, i, 1, 16); }

} // namespace pelk::script::math::rig
