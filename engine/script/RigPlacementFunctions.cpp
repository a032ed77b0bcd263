#include "engine/script/RigPlacementFunctions.h"

#include "engine/script/HostMathSupport.h"
#include "engine/script/RigMathSupport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace pelk::script::math {
namespace {

using namespace rig;
using vexa::SMatrix44;
using vexa::SQuaternion;
using vexa::SVector4;

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kSlopeDivisor = 7.0f;
constexpr float kReferenceSize = 43.5f;
static_assert(std::bit_cast<std::uint32_t>(kQuarterTurn) == 0x3FC90FDBu);

SVector4 Sub3(const SVector4& a, const SVector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

// The offset along one axis: the angle's measure, limited, when the axis
// is enabled; 0 when it is not.
float AxisOffset(float measure, float limit, std::int32_t flags, std::int32_t enabled, std::int32_t negated)
{
    if (!(flags & enabled))
        return 0.0f;
    const float t = std::min(limit, measure);
    return (flags & negated) ? -t : t;
}

// Both local-translate forms: the offset V + t (times the factor) placed
// in M's frame turned half about its x axis.
std::uint16_t LocalTranslate(ScriptHostCall& call, bool bSized)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 3> p{};
    if (!pContext || !ReadOperands(*pContext, "mMV", p))
        return kHostCallFailed;
    const std::int32_t nFlags = bSized ? 15 : 14;
    std::int32_t flags = 0;
    if (!IntegerArgument(*pContext, nFlags, flags))
        return kHostCallFailed;
    const float angle = std::max(0.0f, DecimalOrZero(*pContext, 7));
    const std::int32_t nSlopes = bSized ? 9 : 8;
    float t[3];
    for (int k = 0; k < 3; ++k) {
        const float slope = DecimalOrZero(*pContext, nSlopes + k);
        // The sized form takes the angle times its slope over 7, the other
        // the angle over its divisor; a zero divisor gives no offset.
        const float measure = bSized ? angle * slope / kSlopeDivisor : (slope != 0.0f ? angle / slope : 0.0f);
        t[k] = AxisOffset(measure, DecimalOrZero(*pContext, nSlopes + 3 + k), flags, 1 << (2 * k), 2 << (2 * k));
    }
    const float factor = bSized ? DecimalOrZero(*pContext, 8) / kReferenceSize : 1.0f;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        SMatrix44 n = LoadMatrix(MatrixAt(p[1], i));
        const SVector4 v = LoadVector(VectorAt(p[2], i));
        for (int r = 1; r <= 2; ++r) {
            for (int c = 0; c < 3; ++c)
                n.At(r, c) = -n.At(r, c);
        }
        const float o[3] = {(v.x + t[0]) * factor, (v.y + t[1]) * factor, (v.z + t[2]) * factor};
        for (int c = 0; c < 4; ++c)
            n.At(3, c) = o[0] * n.At(0, c) + o[1] * n.At(1, c) + o[2] * n.At(2, c) + n.At(3, c);
        StoreMatrix(MatrixAt(p[0], i), n);
    }
    return 0;
}

} // namespace

std::uint16_t MatrixAlignAlong2Bones(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 1> d{};
    std::array<std::uint8_t*, 2> bones{};
    std::array<std::uint8_t*, 1> x{};
    if (!pContext || !ReadOperands(*pContext, "m", d) || !ReadFixedOperands(*pContext, cursor, "MM", bones) ||
        !ReadOperands(*pContext, "F", x))
        return kHostCallFailed;
    const float l1 = DecimalOrZero(*pContext, 9);
    const float l2 = DecimalOrZero(*pContext, 10);
    const float s1 = DecimalOrZero(*pContext, 11);
    const float s2 = DecimalOrZero(*pContext, 12);
    if (cursor.elementCount <= 0 || l1 < 0.0f || !(l1 < l2))
        return 0;
    const SMatrix44 m1 = LoadMatrix(bones[0]);
    const SMatrix44 m2 = LoadMatrix(bones[1]);
    const float jointCell = std::ceil(l1);
    const float lastCell = std::ceil(l2);
    float sine = 0.0f;
    float cosine = 1.0f;
    vexa::ComputeSinCos(kQuarterTurn, sine, cosine);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const float position = LoadFloat(ElementAt(x[0], i, 1, 4));
        const float cell = std::ceil(position);
        if (cell < 0.0f || cell > lastCell)
            break;
        const bool bFirst = position < l1;
        SMatrix44 m = bFirst ? m1 : m2;
        const float s = bFirst ? s1 : s2;
        // A first bone of length 0 has no span to measure in.
        const float t = bFirst ? (l1 != 0.0f ? position / l1 : 0.0f) : (position - l1) / (l2 - l1);
        for (int c = 0; c < 3; ++c)
            m.At(3, c) += t * s * m.At(0, c);
        if (cell == jointCell)
            m = MSQT(ScaleOf(m), Norm(Slerp(QuatOf(m1), QuatOf(m2), 0.5f)), m.Row(3));
        TurnAboutOwnX(m, sine, cosine);
        m.At(3, 3) = 1.0f;
        StoreMatrix(MatrixAt(d[0], i), m);
    }
    return 0;
}

std::uint16_t MatrixAlignOnPlane(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 3> p{};
    std::array<std::uint8_t*, 3> plane{};
    if (!pContext || !ReadOperands(*pContext, "mVV", p) || !ReadFixedOperands(*pContext, cursor, "VVV", plane))
        return kHostCallFailed;
    if (cursor.elementCount <= 0)
        return 0;
    const SVector4 p0 = LoadVector(plane[0]);
    const SVector4 normal = Norm3(Cross3(Sub3(LoadVector(plane[2]), p0), Sub3(LoadVector(plane[1]), p0)));
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SVector4 v1 = LoadVector(VectorAt(p[1], i));
        const SVector4 direction = Norm3(Sub3(LoadVector(VectorAt(p[2], i)), v1));
        SMatrix44 m;
        m.SetRow(0, direction);
        m.SetRow(1, normal);
        m.SetRow(2, Norm3(Cross3(direction, normal)));
        m.SetRow(3, {v1.x, v1.y, v1.z, 1.0f});
        StoreMatrix(MatrixAt(p[0], i), m);
    }
    return 0;
}

std::uint16_t MatrixConvertAxis(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 2> p{};
    if (!pContext || !ReadOperands(*pContext, "mM", p))
        return kHostCallFailed;
    std::int32_t codes[3] = {};
    for (int j = 0; j < 3; ++j) {
        if (!IntegerArgument(*pContext, 5 + j, codes[j]))
            return kHostCallFailed;
        if (static_cast<std::uint32_t>(codes[j]) > 5u)
            return 0;
    }
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 s = LoadMatrix(MatrixAt(p[1], i));
        SMatrix44 m;
        for (int j = 0; j < 3; ++j) {
            const SVector4 row = s.Row(codes[j] % 3);
            const float sign = codes[j] >= 3 ? -1.0f : 1.0f;
            m.SetRow(j, {sign * row.x, sign * row.y, sign * row.z, 0.0f});
        }
        const SVector4 t = s.Row(3);
        m.SetRow(3, {t.x, t.y, t.z, 1.0f});
        StoreMatrix(MatrixAt(p[0], i), m);
    }
    return 0;
}

std::uint16_t MatrixGraduallyScaleByDistance(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 2> p{};
    std::array<std::uint8_t*, 2> references{};
    if (!pContext || !ReadOperands(*pContext, "vM", p) || !ReadFixedOperands(*pContext, cursor, "MM", references))
        return kHostCallFailed;
    const float factor = DecimalOrZero(*pContext, 9);
    if (cursor.elementCount <= 0)
        return 0;
    struct Joint {
        SVector4 scale, position;
        float radius;
    };
    Joint joints[2];
    for (int j = 0; j < 2; ++j) {
        const SMatrix44 r = LoadMatrix(references[j]);
        SVector4 axisAngle;
        vexa::QuaternionToAxisAngle(axisAngle, QuatOf(r));
        joints[j] = {ScaleOf(r), r.Row(3), std::fabs(axisAngle.x) * factor};
    }
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 s = LoadMatrix(MatrixAt(p[1], i));
        const SVector4 sc = ScaleOf(s);
        SVector4 out{sc.x, sc.y, sc.z, 1.0f};
        for (const Joint& joint : joints) {
            const SVector4 delta = Sub3(s.Row(3), joint.position);
            const float distance = std::sqrt(Dot3(delta, delta));
            const float h = joint.radius;
            if (!(h > distance) || !(h < -kNearlyTolerance || h > kNearlyTolerance))
                continue;
            const float w = (h - distance) / h;
            out.x += (joint.scale.x - sc.x) * w;
            out.y += (joint.scale.y - sc.y) * w;
            out.z += (joint.scale.z - sc.z) * w;
        }
        std::memcpy(VectorAt(p[0], i), &out, 16);
    }
    return 0;
}

std::uint16_t RotationDirYUpToAxisAngleVector(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor, -5);
    std::array<std::uint8_t*, 3> p{};
    if (!pContext || !ReadOperands(*pContext, shape::vVV, p))
        return kHostCallFailed;
    const std::int32_t nDirectionStride = OperandStride(cursor, 2);
    const std::int32_t nUpStride = OperandStride(cursor, 3);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SVector4 direction = Norm3(LoadVector(ElementAt(p[1], i, nDirectionStride, 16)));
        const SVector4 up = LoadVector(ElementAt(p[2], i, nUpStride, 16));
        SVector4 r2 = Norm3(Cross3(up, direction));
        // An up vector along the direction (or of zero length) leaves the
        // roll free: any axis across the direction serves.
        if (Dot3(r2, r2) == 0.0f)
            r2 = Perpendicular(direction);
        SVector4 out{0.0f, 0.0f, 1.0f, 0.0f};
        if (Dot3(direction, direction) != 0.0f) {
            const SVector4 r0 = Norm3(Cross3(direction, r2));
            SMatrix44 m;
            m.SetRow(0, {r0.x, r0.y, r0.z, 0.0f});
            m.SetRow(1, {direction.x, direction.y, direction.z, 0.0f});
            m.SetRow(2, {r2.x, r2.y, r2.z, 0.0f});
            m.SetRow(3, {0.0f, 0.0f, 0.0f, 1.0f});
            vexa::QuaternionToAxisAngle(out, QuatOf(m));
        }
        std::memcpy(VectorAt(p[0], i), &out, 16);
    }
    return 0;
}

std::uint16_t MatrixLocalTranslateFromRotation2(ScriptHostCall& call) { return LocalTranslate(call, false); }

std::uint16_t MatrixLocalTranslateFromRotation(ScriptHostCall& call) { return LocalTranslate(call, true); }

} // namespace pelk::script::math
