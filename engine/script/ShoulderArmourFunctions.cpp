#include "engine/script/ShoulderArmourFunctions.h"

#include "engine/script/HostMathSupport.h"
#include "engine/script/RigMathSupport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

namespace pelk::script::math {
namespace {

using namespace rig;
using vexa::SMatrix44;
using vexa::SQuaternion;
using vexa::SVector4;

constexpr float kSettingShare = 0.2f;
constexpr float kArmShare = 0.8f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kReachScale = 2.0f;
constexpr float kReferenceSize = 23.0f;
constexpr float kAngleNumerator = 5.0f;
constexpr float kAngleDenominator = 180.0f;
static_assert(std::bit_cast<std::uint32_t>(kSettingShare) == 0x3E4CCCCDu);
static_assert(std::bit_cast<std::uint32_t>(kArmShare) == 0x3F4CCCCDu);
static_assert(std::bit_cast<std::uint32_t>(kDegreesPerRadian) == 0x42652EE1u);
static_assert(std::bit_cast<std::uint32_t>(kReferenceSize) == 0x41B80000u);

// The setting record of both sides: offsets P0 .. P4 (P0 the base offset,
// P1 .. P4 those of the rim points), the same with y negated for the second
// side, the rim angle vectors R1 .. R4 (degrees about x, y, z), and the same
// with x and z negated. w values are copied unchanged.
struct ShoulderArmorSettingInfo {
    SVector4 offsets[5];
    SVector4 mirroredOffsets[5];
    SVector4 angles[4];
    SVector4 mirroredAngles[4];
};
// The setting record of one side.
struct ShoulderArmorSettingInfo2 {
    SVector4 offsets[5];
    SVector4 angles[4];
};
// The measures: the reach radius, then per side the opening angle in
// degrees and the distances of rim points 1 to 4 from the elbow point.
struct SideMeasures {
    float openingAngle;
    float distances[4];
};
struct ShoulderArmorMeasures {
    float reach;
    SideMeasures sides[2];
};
static_assert(sizeof(ShoulderArmorSettingInfo) == 18 * 16 && sizeof(ShoulderArmorSettingInfo2) == 9 * 16);
static_assert(sizeof(ShoulderArmorMeasures) == 11 * 4);

constexpr std::int32_t kRecordVectors = sizeof(ShoulderArmorSettingInfo) / 16;
constexpr std::int32_t kSideRecordVectors = sizeof(ShoulderArmorSettingInfo2) / 16;
constexpr std::int32_t kMeasures = sizeof(ShoulderArmorMeasures) / 4;
constexpr std::int32_t kSideMeasures = (sizeof(float) + sizeof(SideMeasures)) / 4;
constexpr std::int32_t kControl2Arguments = 10;

SVector4 Mirrored(const SVector4& v, bool bOffset)
{
    return bOffset ? SVector4{v.x, -v.y, v.z, v.w} : SVector4{-v.x, v.y, -v.z, v.w};
}
SVector4 Norm3KeepW(const SVector4& v)
{
    SVector4 out = Norm3(v);
    out.w = v.w;
    return out;
}
SVector4 Difference(const SVector4& a, const SVector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Length3(const SVector4& v) { return std::sqrt(Dot3(v, v)); }

// Reads the operands of one shape, each checked for nCount elements.
bool ReadCounted(ScriptUserContext& context, std::int32_t nCount, std::string_view shape,
                 std::span<std::uint8_t*> out)
{
    context.CurrentCursor->elementCount = nCount;
    return ReadOperands(context, shape, out);
}

// Measures one side and returns its plate matrix.
SMatrix44 MeasureSide(const SVector4 (&axes)[3], const SMatrix44& x, const SMatrix44& y, float d, float r,
                      bool bMirrored, SideMeasures& out)
{
    SMatrix44 frame;
    frame.SetRow(0, Norm3KeepW(axes[2]));
    frame.SetRow(1, Norm3KeepW(axes[0]));
    frame.SetRow(2, Norm3KeepW(axes[1]));
    frame.SetRow(3, x.Row(3));
    if (bMirrored) {
        for (int row = 0; row < 2; ++row) {
            for (int c = 0; c < 3; ++c)
                frame.At(row, c) = -frame.At(row, c);
        }
    }
    const SVector4 shift{d, 0.0f, 0.0f, 0.0f};
    const SMatrix44 setting = MovedAlongRows(frame, shift);
    const SMatrix44 arm = MovedAlongRows(x, shift);
    const SVector4 armAt = arm.Row(3);
    const SVector4 settingAt = setting.Row(3);
    const SVector4 scale = ScaleOf(x);
    const SMatrix44 plate =
        MSQT(scale, Norm(Slerp(QuatOf(arm), QuatOf(setting), kSettingShare)),
             {kSettingShare * settingAt.x + kArmShare * armAt.x, kSettingShare * settingAt.y + kArmShare * armAt.y,
              kSettingShare * settingAt.z + kArmShare * armAt.z, 1.0f});
    const SMatrix44 aimed = MSQT(scale, QuatOf(setting), armAt);
    const SVector4 yAxis = y.Row(0);
    const SVector4 yAt = y.Row(3);
    const SVector4 elbow{yAt.x + r * yAxis.x, yAt.y + r * yAxis.y, yAt.z + r * yAxis.z, 0.0f};

    // The measuring frame: the aimed x axis, across it the plate axis A0.
    const SVector4 u = Norm3(aimed.Row(0));
    const SVector4 c1 = Norm3(Cross3(axes[0], u));
    const SVector4 c2 = Norm3(Cross3(u, c1));
    SMatrix44 measuring = SMatrix44::Identity();
    measuring.SetRow(0, c2);
    measuring.SetRow(1, u);
    measuring.SetRow(2, c1);
    const SQuaternion q = QuatOf(measuring);

    const SVector4 reach = aimed.Row(0);
    const float h = Length3(yAxis) * r;
    const float side = bMirrored ? -1.0f : 1.0f;
    const SVector4 rim[4] = {{h, 0.0f, 0.0f, 0.0f},
                             {0.0f, 0.0f, -h * side, 0.0f},
                             {-h, 0.0f, 0.0f, 0.0f},
                             {0.0f, 0.0f, h * side, 0.0f}};
    const float c = ClampUnit(Dot3(Norm3({r * reach.x, r * reach.y, r * reach.z, 0.0f}),
                                   Norm3(Difference(elbow, armAt))));
    out.openingAngle = std::acos(c) * kDegreesPerRadian;
    for (int k = 0; k < 4; ++k) {
        SVector4 point;
        vexa::RotateVectorByQuaternion(point, q, rim[k]);
        out.distances[k] =
            Length3({point.x + armAt.x - elbow.x, point.y + armAt.y - elbow.y, point.z + armAt.z - elbow.z, 0.0f});
    }
    return plate;
}

// The plate of one side: the arm bone moved by the scaled base offset in
// its own frame, then turned and shifted in that frame by the setting's
// vectors, weighted by the elbow's closeness to each rim point.
SMatrix44 DriveSide(const SMatrix44& x, const SVector4 (&offsets)[5], const SVector4 (&angleVectors)[4],
                    const SideMeasures& measures, float reach, float size)
{
    const float b = std::sqrt(kReachScale) * reach;
    const float u = size / kReferenceSize;
    float w[4] = {};
    float total = 0.0f;
    // A zero reach radius measures nothing: no rim point weighs.
    if (b != 0.0f) {
        for (int k = 0; k < 4; ++k) {
            w[k] = std::max(0.0f, 1.0f - measures.distances[k] / b);
            total += w[k];
        }
    }
    if (total > 0.0f) {
        for (float& weight : w)
            weight /= total;
    }
    const float s = measures.openingAngle * kAngleNumerator / kAngleDenominator;
    SVector4 angles{0.0f, 0.0f, 0.0f, 0.0f}, shift{0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        const SVector4& r = angleVectors[k];
        const SVector4& p = offsets[1 + k];
        angles = {angles.x + w[k] * r.x, angles.y + w[k] * r.y, angles.z + w[k] * r.z, 0.0f};
        shift = {shift.x + w[k] * u * p.x, shift.y + w[k] * u * p.y, shift.z + w[k] * u * p.z, 0.0f};
    }
    const float radians = s * kDegreesToRadians;
    SQuaternion q;
    vexa::MakeQuaternionFromEulerAngles(q, {angles.x * radians, angles.y * radians, angles.z * radians, 0.0f});
    const SVector4& p0 = offsets[0];
    const SMatrix44 placed = MovedAlongRows(x, {u * p0.x, u * p0.y, u * p0.z, 0.0f});
    return Product(MQT(q, {shift.x * s, shift.y * s, shift.z * s, 1.0f}), placed);
}

std::uint16_t BuildSetting(ScriptHostCall& call, bool bOneSide)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 1> record{}, mirror{};
    std::array<std::uint8_t*, 9> vectors{};
    if (!pContext || !ReadCounted(*pContext, bOneSide ? kSideRecordVectors : kRecordVectors, "v", record) ||
        !ReadCounted(*pContext, 1, "VVVVVVVVV", vectors))
        return kHostCallFailed;
    if (bOneSide) {
        std::int32_t nMirror = 0;
        if (!IntegerArgument(*pContext, 21, nMirror))
            return kHostCallFailed;
        if (nMirror != 0 && !ReadCounted(*pContext, kSideRecordVectors, "v", mirror))
            return kHostCallFailed;
    }
    ShoulderArmorSettingInfo2 side;
    for (int k = 0; k < 5; ++k)
        side.offsets[k] = LoadVector(vectors[k]);
    for (int k = 0; k < 4; ++k)
        side.angles[k] = LoadVector(vectors[5 + k]);
    ShoulderArmorSettingInfo2 mirrored;
    for (int k = 0; k < 5; ++k)
        mirrored.offsets[k] = Mirrored(side.offsets[k], true);
    for (int k = 0; k < 4; ++k)
        mirrored.angles[k] = Mirrored(side.angles[k], false);
    if (bOneSide) {
        std::memcpy(record[0], &side, sizeof side);
        if (mirror[0])
            std::memcpy(mirror[0], &mirrored, sizeof mirrored);
        return 0;
    }
    ShoulderArmorSettingInfo both;
    std::copy(std::begin(side.offsets), std::end(side.offsets), both.offsets);
    std::copy(std::begin(mirrored.offsets), std::end(mirrored.offsets), both.mirroredOffsets);
    std::copy(std::begin(side.angles), std::end(side.angles), both.angles);
    std::copy(std::begin(mirrored.angles), std::end(mirrored.angles), both.mirroredAngles);
    std::memcpy(record[0], &both, sizeof both);
    return 0;
}

} // namespace

std::uint16_t BuildShoulderArmorSettingInfo(ScriptHostCall& call) { return BuildSetting(call, false); }

std::uint16_t BuildShoulderArmorSettingInfo2(ScriptHostCall& call) { return BuildSetting(call, true); }

std::uint16_t PrepareShoulderArmor(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 6> bones{};
    std::array<std::uint8_t*, 1> axes{}, measures{};
    if (!pContext || !ReadCounted(*pContext, 1, "mMMmMM", bones) || !ReadCounted(*pContext, 3, "V", axes) ||
        !ReadCounted(*pContext, kMeasures, "f", measures))
        return kHostCallFailed;
    const float d1 = DecimalOrZero(*pContext, 17);
    const float d2 = DecimalOrZero(*pContext, 18);
    const float r = DecimalOrZero(*pContext, 19);
    const SVector4 a[3] = {LoadVector(VectorAt(axes[0], 0)), LoadVector(VectorAt(axes[0], 1)),
                           LoadVector(VectorAt(axes[0], 2))};
    const SMatrix44 x1 = LoadMatrix(bones[1]), y1 = LoadMatrix(bones[2]);
    const SMatrix44 x2 = LoadMatrix(bones[4]), y2 = LoadMatrix(bones[5]);
    SideMeasures m1, m2;
    const SMatrix44 plate1 = MeasureSide(a, x1, y1, d1, r, false, m1);
    const SMatrix44 plate2 = MeasureSide(a, x2, y2, d2, r, true, m2);
    StoreMatrix(bones[0], plate1);
    StoreMatrix(bones[3], plate2);
    const ShoulderArmorMeasures out{Length3(y2.Row(0)) * r, {m1, m2}};
    std::memcpy(measures[0], &out, sizeof out);
    return 0;
}

std::uint16_t PrepareShoulderArmor2(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 3> bones{};
    std::array<std::uint8_t*, 1> axes{}, measures{};
    if (!pContext || !ReadCounted(*pContext, 1, "mMM", bones) || !ReadCounted(*pContext, 3, "V", axes) ||
        !ReadCounted(*pContext, kSideMeasures, "f", measures))
        return kHostCallFailed;
    const float d = DecimalOrZero(*pContext, 11);
    const float r = DecimalOrZero(*pContext, 12);
    const bool bMirrored = BooleanOrFalse(*pContext, 13);
    const SVector4 a[3] = {LoadVector(VectorAt(axes[0], 0)), LoadVector(VectorAt(axes[0], 1)),
                           LoadVector(VectorAt(axes[0], 2))};
    const SMatrix44 x = LoadMatrix(bones[1]), y = LoadMatrix(bones[2]);
    SideMeasures m;
    const SMatrix44 plate = MeasureSide(a, x, y, d, r, bMirrored, m);
    StoreMatrix(bones[0], plate);
    StoreFloat(measures[0], Length3(y.Row(0)) * r);
    std::memcpy(measures[0] + sizeof(float), &m, sizeof m);
    return 0;
}

std::uint16_t ControlShoulderArmor(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::array<std::uint8_t*, 4> bones{};
    std::array<std::uint8_t*, 1> measures{}, record{};
    if (!pContext || !ReadCounted(*pContext, 1, "mMmM", bones) ||
        !ReadCounted(*pContext, kMeasures, "F", measures) || !ReadCounted(*pContext, kRecordVectors, "V", record))
        return kHostCallFailed;
    const float size = DecimalOrZero(*pContext, 13);
    ShoulderArmorMeasures m{};
    std::memcpy(&m, measures[0], sizeof m);
    ShoulderArmorSettingInfo setting;
    std::memcpy(&setting, record[0], sizeof setting);
    const SMatrix44 x1 = LoadMatrix(bones[1]), x2 = LoadMatrix(bones[3]);
    const SMatrix44 plate1 = DriveSide(x1, setting.offsets, setting.angles, m.sides[0], m.reach, size);
    const SMatrix44 plate2 =
        DriveSide(x2, setting.mirroredOffsets, setting.mirroredAngles, m.sides[1], m.reach, size);
    StoreMatrix(bones[0], plate1);
    StoreMatrix(bones[2], plate2);
    return 0;
}

std::uint16_t ControlShoulderArmor2(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    if (!pContext || call.GetArgumentCount() != kControl2Arguments)
        return kHostCallFailed;
    std::array<std::uint8_t*, 2> bones{};
    std::array<std::uint8_t*, 1> measures{}, record{};
    if (!ReadCounted(*pContext, 1, "mM", bones) || !ReadCounted(*pContext, kSideMeasures, "F", measures) ||
        !ReadCounted(*pContext, kSideRecordVectors, "V", record))
        return kHostCallFailed;
    const float size = DecimalOrZero(*pContext, 9);
    ShoulderArmorMeasures m{};
    std::memcpy(&m, measures[0], kSideMeasures * sizeof(float));
    ShoulderArmorSettingInfo2 setting;
    std::memcpy(&setting, record[0], sizeof setting);
    const SMatrix44 plate = DriveSide(LoadMatrix(bones[1]), setting.offsets, setting.angles, m.sides[0], m.reach, size);
    StoreMatrix(bones[0], plate);
    return 0;
}

} // namespace pelk::script::math
