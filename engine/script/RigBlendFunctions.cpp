#include "engine/script/RigBlendFunctions.h"

#include "engine/script/HostMathSupport.h"
#include "engine/script/RigMathSupport.h"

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

// The parallel band of the swing: dots in it count as parallel axes.
constexpr float kParallelLow = 0.9999881f;
constexpr float kParallelHigh = 1.0000119f;
constexpr float kDegreesPerRadian = 57.29578f;
static_assert(std::bit_cast<std::uint32_t>(kParallelLow) == 0x3F7FFF38u);
static_assert(std::bit_cast<std::uint32_t>(kParallelHigh) == 0x3F800064u);
static_assert(std::bit_cast<std::uint32_t>(kDegreesPerRadian) == 0x42652EE1u);

// Cross products shorter than this (squared) leave no usable swing axis.
constexpr float kDegenerateAxis = 1.0e-12f;

// The rotation-and-translation blend of A and B with weight t.
SMatrix44 BlendRotAndTrans(const SMatrix44& a, const SMatrix44& b, float t)
{
    return MQT(Norm(Slerp(QuatOf(a), QuatOf(b), t)), Mix(a.Row(3), b.Row(3), t));
}

// The twist blend shared by both MatrixBlendTwistAndTrans forms: A's
// rotation with its axis k swung onto B's, blended toward B by tr, B's
// scale, and the translation p.
SMatrix44 BlendTwist(const SMatrix44& a, const SMatrix44& b, int k, float tr, const SVector4& p)
{
    const SQuaternion q0 = SwingQuaternionOnto(QuatOf(a), Norm3(a.Row(k)), Norm3(b.Row(k)));
    return MSQT(ScaleOf(b), Norm(Slerp(q0, QuatOf(b), tr)), p);
}

std::uint16_t BlendTwistAndTrans(ScriptHostCall& call, bool bTranslationSources)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    if (!pContext)
        return kHostCallFailed;
    std::array<std::uint8_t*, 5> p{};
    const std::string_view shape = bTranslationSources ? std::string_view("mMMMM") : std::string_view("mMM");
    if (!ReadOperands(*pContext, shape, std::span(p.data(), shape.size())))
        return kHostCallFailed;
    const std::int32_t nFirst = bTranslationSources ? 11 : 7;
    int k = 0;
    if (!AxisArgument(*pContext, nFirst + 2, k))
        return kHostCallFailed;
    const float tr = DecimalOrZero(*pContext, nFirst);
    const float tt = DecimalOrZero(*pContext, nFirst + 1);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 a = LoadMatrix(MatrixAt(p[1], i));
        const SMatrix44 b = LoadMatrix(MatrixAt(p[2], i));
        SVector4 from = a.Row(3), to = b.Row(3);
        if (bTranslationSources) {
            from = LoadMatrix(MatrixAt(p[3], i)).Row(3);
            to = LoadMatrix(MatrixAt(p[4], i)).Row(3);
        }
        StoreMatrix(MatrixAt(p[0], i), BlendTwist(a, b, k, tr, Mix(from, to, tt)));
    }
    return 0;
}

} // namespace

bool SwingQuaternion(SQuaternion& out, const SVector4& a, const SVector4& b)
{
    const float d = Dot3(a, b);
    if (d >= kParallelLow && d <= kParallelHigh)
        return false;
    SVector4 axis = Cross3(a, b);
    if (!(Dot3(axis, axis) > kDegenerateAxis)) {
        // No axis from the cross product: opposite axes turn half a turn
        // about any perpendicular; a zero or unusable axis has no swing.
        if (!(d < 0.0f) || Dot3(a, a) == 0.0f)
            return false;
        axis = Perpendicular(a);
    } else {
        axis = Norm3(axis);
    }
    float s = 0.0f;
    float c = 1.0f;
    vexa::ComputeSinCos(std::acos(ClampUnit(d)) * 0.5f, s, c);
    out = {axis.x * s, axis.y * s, axis.z * s, c};
    return true;
}

SQuaternion SwingQuaternionOnto(const SQuaternion& q, const SVector4& a, const SVector4& b)
{
    SQuaternion swing;
    if (!SwingQuaternion(swing, a, b))
        return q;
    return Multiply(swing, q);
}

std::uint16_t MatrixBlendRotAndTrans(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 3> p{};
    if (!pContext || !ReadOperands(*pContext, "mMM", p))
        return kHostCallFailed;
    const float t = DecimalOrZero(*pContext, 7);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 a = LoadMatrix(MatrixAt(p[1], i));
        const SMatrix44 b = LoadMatrix(MatrixAt(p[2], i));
        StoreMatrix(MatrixAt(p[0], i), BlendRotAndTrans(a, b, t));
    }
    return 0;
}

std::uint16_t MatrixBlendAlongStretch(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 3> p{};
    std::array<std::uint8_t*, 2> points{};
    if (!pContext || !ReadOperands(*pContext, "mMM", p) || !ReadFixedOperands(*pContext, cursor, "VV", points))
        return kHostCallFailed;
    const float r = DecimalOrZero(*pContext, 11);
    const float e = DecimalOrZero(*pContext, 12);
    if (cursor.elementCount <= 0)
        return 0;
    const SVector4 pp = LoadVector(points[0]);
    const SVector4 q = LoadVector(points[1]);
    const SVector4 delta{q.x - pp.x, q.y - pp.y, q.z - pp.z, 0.0f};
    const float d = std::sqrt(Dot3(delta, delta));
    // 1 at d = e, 0 at d = e + r; an empty range (r = 0 with d = e) keeps A.
    const float h = r != 0.0f ? (e - d) / r + 1.0f : 0.0f;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 a = LoadMatrix(MatrixAt(p[1], i));
        const SMatrix44 b = LoadMatrix(MatrixAt(p[2], i));
        if (d > e + r)
            StoreMatrix(MatrixAt(p[0], i), a);
        else if (d < e)
            StoreMatrix(MatrixAt(p[0], i), b);
        else
            StoreMatrix(MatrixAt(p[0], i), BlendRotAndTrans(a, b, h));
    }
    return 0;
}

std::uint16_t MatrixBlendTwistAndTrans(ScriptHostCall& call) { return BlendTwistAndTrans(call, false); }

std::uint16_t MatrixBlendTwistAndTrans2(ScriptHostCall& call) { return BlendTwistAndTrans(call, true); }

std::uint16_t MatrixBlendTwistAroundXAxis(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 1> d{};
    std::array<std::uint8_t*, 1> reference{};
    std::array<std::uint8_t*, 2> p{};
    if (!pContext || !ReadOperands(*pContext, "m", d) || !ReadFixedOperands(*pContext, cursor, "M", reference) ||
        !ReadOperands(*pContext, "MF", p))
        return kHostCallFailed;
    const float divisor = DecimalOrZero(*pContext, 9);
    const bool bInvert = BooleanOrFalse(*pContext, 10);
    if (cursor.elementCount <= 0)
        return 0;
    const SMatrix44 rm = LoadMatrix(reference[0]);
    const SVector4 r = Norm3(rm.Row(0));
    const SQuaternion qR = QuatOf(rm);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 s = LoadMatrix(MatrixAt(p[0], i));
        const float w = LoadFloat(ElementAt(p[1], i, 1, 4));
        const SQuaternion qS = QuatOf(s);
        const SQuaternion q0 = SwingQuaternionOnto(qR, r, Norm3(RotationOf(qS).Row(0)));
        // A zero divisor gives the weight 0 (R's twist) rather than a NaN.
        float u = divisor != 0.0f ? w / divisor : 0.0f;
        if (bInvert)
            u = 1.0f - u;
        StoreMatrix(MatrixAt(d[0], i), MQT(Norm(Slerp(q0, qS, u)), s.Row(3)));
    }
    return 0;
}

std::uint16_t MatrixBrendRotationEachAxis(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 4> p{};
    if (!pContext || !ReadOperands(*pContext, "mMMM", p))
        return kHostCallFailed;
    const float weights[3] = {DecimalOrZero(*pContext, 9), DecimalOrZero(*pContext, 10),
                              DecimalOrZero(*pContext, 11)};
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 f = LoadMatrix(MatrixAt(p[1], i));
        const SMatrix44 a = LoadMatrix(MatrixAt(p[2], i));
        const SMatrix44 b = LoadMatrix(MatrixAt(p[3], i));
        SQuaternion q = QuatOf(a);
        for (int k = 0; k < 3; ++k) {
            const SVector4 c = Cross3(a.Row(k), b.Row(k));
            const float w = weights[k];
            if (!(Dot3(c, c) > kNearlyTolerance) || !(w < -kNearlyTolerance || w > kNearlyTolerance))
                continue;
            float s = 0.0f;
            float cosine = 1.0f;
            vexa::ComputeSinCos(std::acos(ClampUnit(Dot3(a.Row(k), b.Row(k)))) * 0.5f, s, cosine);
            const SVector4 axis = Norm3(c);
            SQuaternion turn;
            vexa::QuaternionPow(turn, {axis.x * s, axis.y * s, axis.z * s, cosine}, w);
            q = Multiply(turn, q);
        }
        StoreMatrix(MatrixAt(p[0], i), MSQT(ScaleOf(f), Norm(q), f.Row(3)));
    }
    return 0;
}

std::uint16_t QuaternionInterpolateTwist(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 3> p{};
    if (!pContext || !ReadOperands(*pContext, shape::vVV, p))
        return kHostCallFailed;
    int k = 0;
    if (!AxisArgument(*pContext, 8, k))
        return kHostCallFailed;
    const float t = DecimalOrZero(*pContext, 7);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SQuaternion qa = LoadQuaternion(VectorAt(p[1], i));
        const SQuaternion qb = LoadQuaternion(VectorAt(p[2], i));
        const SQuaternion q0 =
            SwingQuaternionOnto(qa, Norm3(RotationOf(qa).Row(k)), Norm3(RotationOf(qb).Row(k)));
        StoreQuaternion(VectorAt(p[0], i), Slerp(q0, qb, t));
    }
    return 0;
}

std::uint16_t TwistDegreeAroundAxis(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginHostCall(call, cursor);
    if (!pContext)
        return kHostCallFailed;
    // The matrix and the three reference axes are read as operands from
    // argument 0, checked for one matrix and three vectors.
    cursor.nextArgument = 0;
    cursor.elementCount = 1;
    std::array<std::uint8_t*, 1> m{};
    std::array<std::uint8_t*, 1> v{};
    if (!ReadOperands(*pContext, "M", m))
        return kHostCallFailed;
    cursor.elementCount = 3;
    if (!ReadOperands(*pContext, "V", v))
        return kHostCallFailed;
    int k = 0;
    if (!AxisArgument(*pContext, 4, k))
        return kHostCallFailed;
    const SMatrix44 matrix = LoadMatrix(m[0]);
    const SVector4 axes[3] = {LoadVector(VectorAt(v[0], 0)), LoadVector(VectorAt(v[0], 1)),
                              LoadVector(VectorAt(v[0], 2))};
    const SQuaternion q = Norm(SwingQuaternionOnto(QuatOf(matrix), Norm3(matrix.Row(k)), Norm3(axes[k])));
    const int j = (k + 1) % 3;
    const float c = ClampUnit(Dot3(Norm3(RotationOf(q).Row(j)), Norm3(axes[j])));
    if (!call.PushDecimalResult(std::acos(c) * kDegreesPerRadian))
        return kHostCallFailed;
    return 1;
}

} // namespace pelk::script::math
