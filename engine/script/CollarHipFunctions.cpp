#include "engine/script/CollarHipFunctions.h"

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

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHalfTurn = 3.1415927f;
constexpr float kBlendOffset = 0.5f;
static_assert(std::bit_cast<std::uint32_t>(kQuarterTurn) == 0x3FC90FDBu);
static_assert(std::bit_cast<std::uint32_t>(kHalfTurn) == 0x40490FDBu);

constexpr std::int32_t kArgumentCount = 36;

// The swing of one driving bone Mb against its reference Mc in the frame
// Ma; what does not depend on the point is measured once.
class CollarSwing {
public:
    CollarSwing(const SMatrix44& frame, const SMatrix44& bone, const SMatrix44& reference)
        : m_reference(reference.Row(3))
    {
        // The bone's x axis relative to the reference frame.
        SMatrix44 inverse;
        InverseOf(inverse, Product(reference, frame));
        const SVector4 a = vexa::TransformVectorByMatrix(bone.Row(0), inverse);
        const float length = std::sqrt(Dot3(a, a));
        m_angle = length != 0.0f ? std::acos(ClampUnit(a.x / length)) : 0.0f;
        const SVector4 axis{0.0f, -a.z, a.y, 0.0f};
        m_bTurns = axis.y != 0.0f || axis.z != 0.0f;
        m_axis = Norm3(axis);
        m_direction = Norm3({0.0f, a.y, a.z, 0.0f});
    }

    // The angle the point v follows: the whole swing for a point in its
    // direction, less for the others, at least the floor's share.
    float WeightedAngle(const SVector4& v, float floor) const
    {
        const SVector4 u = Norm3({0.0f, v.y - m_reference.y, v.z - m_reference.z, 0.0f});
        return m_angle * std::max(Dot3(m_direction, u), floor);
    }

    // The rotation by a weighted angle, boosted beyond a quarter turn and
    // capped at a half turn; the identity when the bone has not left the
    // reference axis.
    SMatrix44 Rotation(float weighted) const
    {
        if (!m_bTurns)
            return SMatrix44::Identity();
        return AxisRotation(m_axis, std::min(kHalfTurn, weighted * std::max(1.0f, weighted / kQuarterTurn)));
    }

private:
    SVector4 m_reference;
    SVector4 m_axis{};
    SVector4 m_direction{};
    float m_angle = 0.0f;
    bool m_bTurns = false;
};

// The rotation of the point v under the swing with the weight floor; the
// weighted angle goes to *pAngle when asked.
SMatrix44 CollarSwingMatrix(const CollarSwing& swing, const SVector4& v, float floor, float* pAngle = nullptr)
{
    const float angle = swing.WeightedAngle(v, floor);
    if (pAngle)
        *pAngle = angle;
    return swing.Rotation(angle);
}

// R with row 3 (v, 1), then the frame.
SMatrix44 PlacedInFrame(SMatrix44 r, const SVector4& v, const SMatrix44& frame)
{
    r.SetRow(3, {v.x, v.y, v.z, 1.0f});
    return Product(r, frame);
}

SQuaternion Sum(const SQuaternion& a, float wa, const SQuaternion& b, float wb)
{
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// The N form's share of arm 2: 0.5 for equal angles, 1 (or 0) once arm 2
// (or arm 1) leads by the range. An empty range picks the leading arm.
float ArmShare(float t1, float t2, float range)
{
    float w = 0.0f;
    if (range != 0.0f)
        w = (t2 - t1) / range;
    else
        w = t2 > t1 ? 2.0f : (t2 < t1 ? -2.0f : 0.0f);
    if (w > 1.0f)
        return 1.0f;
    w = kBlendOffset * w + kBlendOffset;
    return w < 0.0f ? 0.0f : w;
}

std::uint16_t CollarAndHip(ScriptHostCall& call, bool bMixed)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    if (!pContext)
        return kHostCallFailed;
    if (static_cast<std::int32_t>(call.GetArgumentCount()) != kArgumentCount + (bMixed ? 1 : 0))
        return kHostCallFailed;
    std::int32_t counts[3] = {};  // nH, nG, nC
    for (int j = 0; j < 3; ++j) {
        if (!IntegerArgument(*pContext, 1 + j, counts[j]))
            return kHostCallFailed;
        counts[j] = std::max(0, counts[j]);
    }
    const std::int32_t nHip = counts[0], nArm = counts[1], nCollar = counts[2];
    const std::int64_t nTotal = std::int64_t{nHip} + nArm + nCollar;
    if (nTotal > INT32_MAX)
        return kHostCallFailed;
    const auto readCounted = [&](std::int32_t nCount, std::string_view shape, std::span<std::uint8_t*> out) {
        cursor.elementCount = nCount;
        return ReadOperands(*pContext, shape, out);
    };
    cursor.nextArgument = 4;
    std::array<std::uint8_t*, 1> destination{};
    std::array<std::uint8_t*, 11> bones{};
    std::array<std::uint8_t*, 1> hips{}, arms{}, collars{}, weights{};
    const std::int32_t nAll = static_cast<std::int32_t>(nTotal);
    if (!readCounted(nAll, "m", destination) || !readCounted(nAll > 0 ? 1 : 0, "MMMMMMMMMMM", bones) ||
        !readCounted(nHip, "V", hips) || !readCounted(nArm, "V", arms) || !readCounted(nCollar, "V", collars) ||
        !readCounted(nAll, "F", weights))
        return kHostCallFailed;
    const float range = bMixed ? DecimalOrZero(*pContext, kArgumentCount) * kDegreesToRadians : 0.0f;
    if (nAll == 0)
        return 0;

    SMatrix44 m[12];
    for (int j = 0; j < 11; ++j)
        m[j + 1] = LoadMatrix(bones[j]);
    const auto weight = [&](std::int32_t k) { return LoadFloat(ElementAt(weights[0], k, 1, 4)); };
    const auto store = [&](std::int32_t k, const SMatrix44& out) { StoreMatrix(MatrixAt(destination[0], k), out); };
    const CollarSwing arm1(m[4], m[5], m[10]);
    const CollarSwing arm2(m[4], m[6], m[11]);

    // Collar points: both arms.
    SVector4 twist1{}, twist2{};
    if (bMixed && nCollar > 0) {
        SMatrix44 chestInverse;
        InverseOf(chestInverse, m[4]);
        vexa::ExtractEulerAnglesFromMatrix(twist1, Product(m[5], chestInverse));
        vexa::ExtractEulerAnglesFromMatrix(twist2, Product(m[6], chestInverse));
    }
    for (std::int32_t k = 0; k < nCollar; ++k) {
        const SVector4 v = LoadVector(VectorAt(collars[0], k));
        const float w = weight(k);
        if (!bMixed) {
            const SQuaternion q1 = QuatOf(CollarSwingMatrix(arm1, v, w));
            const SQuaternion q2 = QuatOf(CollarSwingMatrix(arm2, v, w));
            store(k, PlacedInFrame(RotationOf(Norm(Sum(q1, 1.0f, q2, 1.0f))), v, m[4]));
            continue;
        }
        // Both arms without a floor, each with its weighted angle.
        float t1 = 0.0f, t2 = 0.0f;
        const SMatrix44 r1 = CollarSwingMatrix(arm1, v, 0.0f, &t1);
        const SMatrix44 r2 = CollarSwingMatrix(arm2, v, 0.0f, &t2);
        const float share = ArmShare(t1, t2, range);
        const SQuaternion q = Norm(Sum(QuatOf(r1), 1.0f - share, QuatOf(r2), share));
        SMatrix44 r = RotationOf(q);
        // The first collar point takes the arms' downward twist, the others
        // their upward one.
        const float twist = k == 0 ? (std::min(twist2.z, 0.0f) - std::min(twist1.z, 0.0f)) * w
                                   : (std::max(twist2.z, 0.0f) - std::max(twist1.z, 0.0f)) * w;
        float s = 0.0f, c = 1.0f;
        vexa::ComputeSinCos(twist, s, c);
        TurnAboutOwnX(r, s, c);
        store(k, PlacedInFrame(r, v, m[4]));
    }

    // Hip points: the hip bone with its x axis aimed at the aim point.
    if (nHip > 0) {
        const SVector4 target = Product(m[8], m[3]).Row(3);
        const SVector4 origin = m[2].Row(3);
        const SVector4 direction = Norm3({target.x - origin.x, target.y - origin.y, target.z - origin.z, 0.0f});
        const SMatrix44 aimed = Product(m[2], AimRotation(m[2].Row(0), direction));
        const SMatrix44 frame = Product(m[7], m[1]);
        const CollarSwing hip(frame, aimed, m[9]);
        for (std::int32_t j = 0; j < nHip; ++j) {
            const std::int32_t k = nCollar + j;
            const SVector4 v = LoadVector(VectorAt(hips[0], j));
            store(k, PlacedInFrame(CollarSwingMatrix(hip, v, weight(k)), v, frame));
        }
    }

    // Arm points: the first half follow arm 1, the rest arm 2.
    for (std::int32_t j = 0; j < nArm; ++j) {
        const std::int32_t k = nCollar + nHip + j;
        const SVector4 v = LoadVector(VectorAt(arms[0], j));
        const CollarSwing& arm = j < nArm / 2 ? arm1 : arm2;
        store(k, PlacedInFrame(CollarSwingMatrix(arm, v, weight(k)), v, m[4]));
    }
    return 0;
}

} // namespace

std::uint16_t CalcCollarAndHipArm01(ScriptHostCall& call) { return CollarAndHip(call, false); }

std::uint16_t CalcCollarAndHipArm01N(ScriptHostCall& call) { return CollarAndHip(call, true); }

} // namespace pelk::script::math
