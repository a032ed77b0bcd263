#include "engine/script/LimbRigFunctions.h"

#include "engine/platform/math/MatrixBuilders.h"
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

constexpr float kHalfTurnDegrees = 180.0f;
constexpr float kHalfTurn = 3.1415927f;
constexpr float kJointReferenceSize = 20.0f;
constexpr float kJointRateDivisor = 80.0f;
constexpr float kHalfWay = 0.5f;
static_assert(std::bit_cast<std::uint32_t>(kHalfTurnDegrees) == 0x43340000u);
static_assert(std::bit_cast<std::uint32_t>(kHalfTurn) == 0x40490FDBu);
static_assert(std::bit_cast<std::uint32_t>(kJointReferenceSize) == 0x41A00000u);
static_assert(std::bit_cast<std::uint32_t>(kJointRateDivisor) == 0x42A00000u);

SMatrix44 EulerRotation(const SVector4& angles)
{
    SMatrix44 out;
    vexa::MakeRotationMatrixFromEuler(out, angles);
    return out;
}
SVector4 EulerAnglesOf(const SMatrix44& m)
{
    SVector4 out{0.0f, 0.0f, 0.0f, 0.0f};
    vexa::ExtractEulerAnglesFromMatrix(out, m);
    return out;
}

// CalcArm and CalcLeg: the follow of B against the rest frame C A, each
// Euler angle weighted by S; the leg form then moves the result along its
// own rows by the unweighted angles in degrees times T.
std::uint16_t CalcLimb(ScriptHostCall& call, bool bLeg)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 7> p{};
    const std::string_view shape = bLeg ? std::string_view("mMMMMVV") : std::string_view("mMMMMV");
    if (!pContext || !ReadOperands(*pContext, shape, std::span(p.data(), shape.size())))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 a = LoadMatrix(MatrixAt(p[1], i));
        const SMatrix44 b = LoadMatrix(MatrixAt(p[2], i));
        const SMatrix44 c = LoadMatrix(MatrixAt(p[3], i));
        const SMatrix44 d = LoadMatrix(MatrixAt(p[4], i));
        const SVector4 s = LoadVector(VectorAt(p[5], i));
        const SMatrix44 rest = Product(c, a);
        SMatrix44 inverse;
        // A rest frame without an inverse leaves nothing to measure against.
        const SVector4 e = InverseOf(inverse, rest) ? EulerAnglesOf(NormalisedRows(Product(b, inverse)))
                                                    : SVector4{0.0f, 0.0f, 0.0f, 0.0f};
        SMatrix44 out = Product(Product(d, EulerRotation({e.x * s.x, e.y * s.y, e.z * s.z, 0.0f})), rest);
        if (bLeg) {
            const SVector4 t = LoadVector(VectorAt(p[6], i));
            const auto degrees = [](float angle, float factor) {
                return angle * factor * kHalfTurnDegrees / kHalfTurn;
            };
            out = MovedAlongRows(out, {degrees(e.x, t.x), degrees(e.y, t.y), degrees(e.z, t.z), 0.0f});
        }
        StoreMatrix(MatrixAt(p[0], i), out);
    }
    return 0;
}

} // namespace

std::uint16_t CalcArm(ScriptHostCall& call) { return CalcLimb(call, false); }

std::uint16_t CalcLeg(ScriptHostCall& call) { return CalcLimb(call, true); }

std::uint16_t CalcShouldArm01(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 6> p{};
    if (!pContext || !ReadOperands(*pContext, "mMMMMM", p))
        return kHostCallFailed;
    float k[6];
    for (int j = 0; j < 6; ++j)
        k[j] = DecimalOrZero(*pContext, 13 + j);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 a = LoadMatrix(MatrixAt(p[1], i));
        const SMatrix44 b = LoadMatrix(MatrixAt(p[2], i));
        const SMatrix44 c = LoadMatrix(MatrixAt(p[3], i));
        const SMatrix44 d = LoadMatrix(MatrixAt(p[4], i));
        const SMatrix44 e = LoadMatrix(MatrixAt(p[5], i));
        const SMatrix44 shoulder = Product(c, a);
        const SMatrix44 target = Product(d, b);
        const SVector4 from = shoulder.Row(3), to = target.Row(3);
        const SVector4 direction = Norm3({to.x - from.x, to.y - from.y, to.z - from.z, 0.0f});
        const SMatrix44 aim = AimRotation(shoulder.Row(0), direction);
        SMatrix44 eInverse, framedInverse;
        InverseOf(framedInverse, Product(e, shoulder));
        InverseOf(eInverse, e);
        const SVector4 angles =
            EulerAnglesOf(NormalisedRows(Product(Product(Product(shoulder, aim), framedInverse), eInverse)));
        // Element 0 is one side; every later element is the mirrored side,
        // which takes its y weights and offsets the other way round.
        float x = 0.0f, y = 0.0f, ox = 0.0f, oz = 0.0f;
        if (i == 0) {
            x = angles.x * k[0] + angles.z * k[1];
            y = angles.y < 0.0f ? angles.y * k[2] : angles.y * k[3];
            if (y > 0.0f) {
                ox = y * k[5];
                oz = -y * k[5];
            }
        } else {
            x = angles.x * k[0] - angles.z * k[1];
            y = angles.y > 0.0f ? angles.y * k[2] : angles.y * k[3];
            if (y < 0.0f)
                ox = oz = -y * k[5];
        }
        SMatrix44 m = EulerRotation({x, y, angles.z * k[4], 0.0f});
        m.SetRow(3, {ox * kHalfTurnDegrees / kHalfTurn, 0.0f, oz * kHalfTurnDegrees / kHalfTurn, 1.0f});
        StoreMatrix(MatrixAt(p[0], i), Product(m, shoulder));
    }
    return 0;
}

std::uint16_t Control2BonesJointMatrix(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 3> p{};
    if (!pContext || !ReadOperands(*pContext, "mMM", p))
        return kHostCallFailed;
    const float value = DecimalOrZero(*pContext, 7);
    const float h = DecimalOrZero(*pContext, 8) / kJointReferenceSize;
    const float threshold = DecimalOrZero(*pContext, 9);
    const float rate = DecimalOrZero(*pContext, 10);
    const float maximum = DecimalOrZero(*pContext, 11);
    const bool bFlip = BooleanOrFalse(*pContext, 12);
    const float c = std::max(0.0f, value - threshold) * rate * h / kJointRateDivisor;
    float t = std::min(h * maximum, c);
    if (bFlip)
        t = -t;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 a = LoadMatrix(MatrixAt(p[1], i));
        const SMatrix44 b = LoadMatrix(MatrixAt(p[2], i));
        const SVector4 s = ScaleOf(a);
        const SMatrix44 n{{s.x, 0.0f, 0.0f, 0.0f, 0.0f, s.y, 0.0f, 0.0f, 0.0f, 0.0f, s.z, 0.0f, 0.0f, t, 0.0f, 1.0f}};
        const SQuaternion q = Norm(Slerp(QuatOf(a), QuatOf(b), kHalfWay));
        StoreMatrix(MatrixAt(p[0], i), Product(n, MQT(q, b.Row(3))));
    }
    return 0;
}

std::uint16_t ControlMidNull(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 5> p{};
    if (!pContext || !ReadOperands(*pContext, "mMVVV", p))
        return kHostCallFailed;
    const float reach = DecimalOrZero(*pContext, 11) + DecimalOrZero(*pContext, 12);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 m = LoadMatrix(MatrixAt(p[1], i));
        const SVector4 a = LoadVector(VectorAt(p[2], i));
        const SVector4 b = LoadVector(VectorAt(p[3], i));
        const SVector4 r = LoadVector(VectorAt(p[4], i));
        // A zero axis turns about nothing: M's own rotation.
        SQuaternion local = SQuaternion::Identity();
        const SVector4 axis = Norm3(r);
        if (Dot3(axis, axis) != 0.0f) {
            float s = 0.0f, c = 1.0f;
            vexa::ComputeSinCos(r.w * 0.5f, s, c);
            local = {axis.x * s, axis.y * s, axis.z * s, c};
        }
        const SQuaternion q = Norm(Multiply(QuatOf(m), local));
        const SVector4 delta{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
        const SVector4 position = std::sqrt(Dot3(delta, delta)) < reach
                                      ? m.Row(3)
                                      : SVector4{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, (a.w + b.w) / 2};
        StoreMatrix(MatrixAt(p[0], i), MQT(q, position));
    }
    return 0;
}

std::uint16_t ControlUpVector(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 5> p{};
    if (!pContext || !ReadOperands(*pContext, "mMMVV", p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const SMatrix44 a = LoadMatrix(MatrixAt(p[1], i));
        const SMatrix44 b = LoadMatrix(MatrixAt(p[2], i));
        const SVector4 position = LoadVector(VectorAt(p[3], i));
        const SVector4 offset = LoadVector(VectorAt(p[4], i));
        SMatrix44 m = MQT(Norm(Slerp(QuatOf(a), QuatOf(b), kHalfWay)), position);
        m = MovedAlongRows(m, {offset.x, offset.y, offset.z, 0.0f});
        m.At(3, 3) = 1.0f;
        StoreMatrix(MatrixAt(p[0], i), m);
    }
    return 0;
}

std::uint16_t CalculateJointScalingParam(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 2> p{};
    std::array<std::uint8_t*, 2> points{};
    if (!pContext || !ReadOperands(*pContext, shape::vF, p) || !ReadFixedOperands(*pContext, cursor, "VV", points))
        return kHostCallFailed;
    const float key = DecimalOrZero(*pContext, 9);
    const float ratio = DecimalOrZero(*pContext, 10);
    const float maximum = DecimalOrZero(*pContext, 11);
    const float restLength = DecimalOrZero(*pContext, 12);
    if (cursor.elementCount <= 0)
        return 0;
    const SVector4 p1 = LoadVector(points[0]);
    const SVector4 p2 = LoadVector(points[1]);
    const SVector4 delta{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z, 0.0f};
    const float length = std::sqrt(Dot3(delta, delta));
    // The limb is shorter than at rest: the joint stretches along z, up to
    // the maximum (and to it outright when the limb has folded to nothing).
    const float stretch = std::fabs(length) <= kNearlyTolerance
                              ? maximum
                              : std::min(maximum, restLength * ratio / length + 1.0f - ratio);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const float k = LoadFloat(ElementAt(p[1], i, 1, 4));
        const bool bKeyed = key - kNearlyTolerance <= k && k <= key + kNearlyTolerance;
        const SVector4 out{1.0f, 1.0f, bKeyed && restLength > length ? stretch : 1.0f, 1.0f};
        std::memcpy(VectorAt(p[0], i), &out, 16);
    }
    return 0;
}

} // namespace pelk::script::math
