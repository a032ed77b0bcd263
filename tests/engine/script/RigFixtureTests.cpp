// A rig script drives a six-bone arm (chest, upper arm, forearm, hand, a
// rest offset and a follow offset) through the limb, twist and shoulder
// armour functions for one pose. The functions are taken from the host
// function table under their script names, so the script reaches what a
// character rig reaches; every matrix is checked against a reference the
// test computes in double precision from the rig formulas.

#include "HostCallRig.h"
#include "RigMatrices.h"

#include "engine/script/HostFunctionTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace scripttest {
namespace {

using rig::AxisAngle;
using rig::Bone;
using rig::Compose;
using rig::Join;
using rig::Matrix;
using rig::MatrixAt;
using rig::Product;
using rig::Quat;

Quat X(double degrees) { return AxisAngle(1, 0, 0, degrees); }
Quat Y(double degrees) { return AxisAngle(0, 1, 0, degrees); }
Quat Z(double degrees) { return AxisAngle(0, 0, 1, degrees); }

// ---- The reference, in double precision ----------------------------------------------

using V3 = std::array<double, 3>;
using Q4 = std::array<double, 4>;  // x, y, z, w
struct M4 {
    double m[16];
    double& operator()(int r, int c) { return m[4 * r + c]; }
    double operator()(int r, int c) const { return m[4 * r + c]; }
    V3 Row(int r) const { return {m[4 * r], m[4 * r + 1], m[4 * r + 2]}; }
};

M4 FromFloats(const Matrix& f)
{
    M4 out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = f[i];
    return out;
}
Matrix ToFloats(const M4& d)
{
    Matrix out;
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<float>(d.m[i]);
    return out;
}
M4 Identity()
{
    M4 out{};
    for (int i = 0; i < 4; ++i)
        out(i, i) = 1;
    return out;
}
M4 Mul(const M4& a, const M4& b)
{
    M4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out(r, c) += a(r, k) * b(k, c);
    return out;
}
M4 Inverse(M4 a)
{
    M4 out = Identity();
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a(r, c)) > std::fabs(a(pivot, c)))
                pivot = r;
        for (int k = 0; k < 4; ++k) {
            std::swap(a(c, k), a(pivot, k));
            std::swap(out(c, k), out(pivot, k));
        }
        const double d = a(c, c);
        for (int k = 0; k < 4; ++k) {
            a(c, k) /= d;
            out(c, k) /= d;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            const double f = a(r, c);
            for (int k = 0; k < 4; ++k) {
                a(r, k) -= f * a(c, k);
                out(r, k) -= f * out(c, k);
            }
        }
    }
    return out;
}
double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Cross(const V3& a, const V3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Length(const V3& v) { return std::sqrt(Dot(v, v)); }
V3 Unit(const V3& v)
{
    const double l = Length(v);
    return {v[0] / l, v[1] / l, v[2] / l};
}
V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Scale(const M4& m) { return {Length(m.Row(0)), Length(m.Row(1)), Length(m.Row(2))}; }
M4 MovedAlongRows(M4 m, const V3& o)
{
    for (int c = 0; c < 4; ++c)
        m(3, c) += o[0] * m(0, c) + o[1] * m(1, c) + o[2] * m(2, c);
    return m;
}

// The rotation of the upper 3x3 as stored: the trace form, or the form of
// the largest diagonal element when the trace is not positive.
Q4 QuatOf(const M4& m)
{
    const double trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        return {(m(1, 2) - m(2, 1)) / s, (m(2, 0) - m(0, 2)) / s, (m(0, 1) - m(1, 0)) / s, s / 4.0};
    }
    int i = 0;
    if (m(1, 1) > m(0, 0))
        i = 1;
    if (m(2, 2) > m(i, i))
        i = 2;
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const double s = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0) * 2.0;
    Q4 q{};
    q[i] = s / 4.0;
    q[j] = (m(i, j) + m(j, i)) / s;
    q[k] = (m(i, k) + m(k, i)) / s;
    q[3] = (m(j, k) - m(k, j)) / s;
    return q;
}
Q4 Normalised(const Q4& q)
{
    const double l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    return {q[0] / l, q[1] / l, q[2] / l, q[3] / l};
}
// p then q applied: the Hamilton product p q applies q first.
Q4 Mul(const Q4& p, const Q4& q)
{
    return {p[3] * q[0] + p[0] * q[3] + p[1] * q[2] - p[2] * q[1],
            p[3] * q[1] - p[0] * q[2] + p[1] * q[3] + p[2] * q[0],
            p[3] * q[2] + p[0] * q[1] - p[1] * q[0] + p[2] * q[3],
            p[3] * q[3] - p[0] * q[0] - p[1] * q[1] - p[2] * q[2]};
}
// The blend of two close rotations (a dot of 0.9 or more in size): the
// weighted sum, the second negated when the dot is negative.
Q4 Slerp(const Q4& a, const Q4& b, double t)
{
    const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    EXPECT_GE(std::fabs(d), 0.9);
    const double wb = d < 0 ? -t : t;
    return {(1 - t) * a[0] + wb * b[0], (1 - t) * a[1] + wb * b[1], (1 - t) * a[2] + wb * b[2],
            (1 - t) * a[3] + wb * b[3]};
}
M4 MSQT(const V3& s, const Q4& q, const V3& t)
{
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double rows[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                               {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                               {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
    M4 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out(r, c) = rows[r][c] * s[r];
    out(3, 0) = t[0], out(3, 1) = t[1], out(3, 2) = t[2], out(3, 3) = 1;
    return out;
}
M4 MQT(const Q4& q, const V3& t) { return MSQT({1, 1, 1}, q, t); }
V3 Rotated(const Q4& q, const V3& v)
{
    const M4 r = MQT(q, {0, 0, 0});
    return {v[0] * r(0, 0) + v[1] * r(1, 0) + v[2] * r(2, 0), v[0] * r(0, 1) + v[1] * r(1, 1) + v[2] * r(2, 1),
            v[0] * r(0, 2) + v[1] * r(1, 2) + v[2] * r(2, 2)};
}
// X(x) Y(y) Z(z), turned about x first.
M4 EulerRotation(const V3& e)
{
    const double sx = std::sin(e[0]), cx = std::cos(e[0]), sy = std::sin(e[1]), cy = std::cos(e[1]);
    const double sz = std::sin(e[2]), cz = std::cos(e[2]);
    M4 out = Identity();
    const double rows[3][3] = {{cy * cz, cy * sz, -sy},
                               {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
                               {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out(r, c) = rows[r][c];
    return out;
}
V3 EulerAngles(const M4& m) { return {std::atan2(m(1, 2), m(2, 2)), std::asin(-m(0, 2)), std::atan2(m(0, 1), m(0, 0))}; }
Q4 AxisQuat(int axis, double angle)
{
    Q4 q{0, 0, 0, std::cos(angle / 2)};
    q[axis] = std::sin(angle / 2);
    return q;
}

M4 CalcArm(const M4& a, const M4& b, const M4& c, const M4& d, const V3& s)
{
    const M4 rest = Mul(c, a);
    M4 x = Mul(b, Inverse(rest));
    for (int r = 0; r < 3; ++r) {
        double l = 0;
        for (int k = 0; k < 4; ++k)
            l += x(r, k) * x(r, k);
        for (int k = 0; k < 4; ++k)
            x(r, k) /= std::sqrt(l);
    }
    const V3 e = EulerAngles(x);
    return Mul(Mul(d, EulerRotation({e[0] * s[0], e[1] * s[1], e[2] * s[2]})), rest);
}

M4 TwistAndTrans(const M4& a, const M4& b, double tr, double tt)
{
    const V3 u = Unit(a.Row(0)), v = Unit(b.Row(0));
    const double angle = std::acos(Dot(u, v));
    const V3 axis = Unit(Cross(u, v));
    const Q4 swing{axis[0] * std::sin(angle / 2), axis[1] * std::sin(angle / 2), axis[2] * std::sin(angle / 2),
                   std::cos(angle / 2)};
    const Q4 q = Normalised(Slerp(Mul(swing, QuatOf(a)), QuatOf(b), tr));
    const V3 p{(1 - tt) * a(3, 0) + tt * b(3, 0), (1 - tt) * a(3, 1) + tt * b(3, 1), (1 - tt) * a(3, 2) + tt * b(3, 2)};
    return MSQT(Scale(b), q, p);
}

M4 JointMatrix(const M4& a, const M4& b, double v, double s, double th, double r, double m)
{
    const double h = s / 20;
    const double t = std::min(h * m, std::max(0.0, v - th) * r * h / 80);
    const V3 sc = Scale(a);
    M4 n{};
    n(0, 0) = sc[0], n(1, 1) = sc[1], n(2, 2) = sc[2], n(3, 1) = t, n(3, 3) = 1;
    return Mul(n, MQT(Normalised(Slerp(QuatOf(a), QuatOf(b), 0.5)), b.Row(3)));
}

struct Measured {
    M4 plate;
    double measures[6];
};
Measured PrepareSide(const V3 (&axes)[3], const M4& x, const M4& y, double d, double r)
{
    M4 frame = Identity();
    const V3 rows[3] = {Unit(axes[2]), Unit(axes[0]), Unit(axes[1])};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            frame(i, c) = rows[i][c];
    for (int c = 0; c < 4; ++c)
        frame(3, c) = x(3, c);
    const M4 r1 = MovedAlongRows(frame, {d, 0, 0});
    const M4 r2 = MovedAlongRows(x, {d, 0, 0});
    Measured out;
    out.plate = MSQT(Scale(x), Normalised(Slerp(QuatOf(r2), QuatOf(r1), 0.2)),
                     {0.2 * r1(3, 0) + 0.8 * r2(3, 0), 0.2 * r1(3, 1) + 0.8 * r2(3, 1), 0.2 * r1(3, 2) + 0.8 * r2(3, 2)});
    const M4 r3 = MSQT(Scale(x), QuatOf(r1), r2.Row(3));
    const V3 elbow{y(3, 0) + r * y(0, 0), y(3, 1) + r * y(0, 1), y(3, 2) + r * y(0, 2)};
    const V3 u = Unit(r3.Row(0));
    const V3 c1 = Unit(Cross(axes[0], u));
    const V3 c2 = Unit(Cross(u, c1));
    M4 measuring = Identity();
    for (int c = 0; c < 3; ++c)
        measuring(0, c) = c2[c], measuring(1, c) = u[c], measuring(2, c) = c1[c];
    const Q4 q = QuatOf(measuring);
    const double h = Length(y.Row(0)) * r;
    const V3 rim[4] = {{h, 0, 0}, {0, 0, -h}, {-h, 0, 0}, {0, 0, h}};
    out.measures[0] = Length(y.Row(0)) * r;
    out.measures[1] = std::acos(Dot(Unit(r3.Row(0)), Unit(Sub(elbow, r2.Row(3))))) * 180.0 / 3.14159265358979323846;
    for (int k = 0; k < 4; ++k) {
        const V3 p = Rotated(q, rim[k]);
        out.measures[2 + k] = Length(Sub({p[0] + r2(3, 0), p[1] + r2(3, 1), p[2] + r2(3, 2)}, elbow));
    }
    return out;
}

M4 ControlSide(const M4& x, const V3 (&offsets)[5], const V3 (&angles)[4], const double (&m)[6], double g, double (&w)[4])
{
    const double b = std::sqrt(2.0) * m[0];
    const double u = g / 23;
    double total = 0;
    for (int k = 0; k < 4; ++k) {
        w[k] = std::max(0.0, 1 - m[2 + k] / b);
        total += w[k];
    }
    for (double& x : w)
        x = total > 0 ? x / total : 0;
    const double s = m[1] * 5 / 180;
    V3 e{}, t{};
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 3; ++c) {
            e[c] += w[k] * angles[k][c] * s * 3.14159265358979323846 / 180;
            t[c] += w[k] * u * offsets[1 + k][c] * s;
        }
    }
    const Q4 q = Mul(AxisQuat(2, e[2]), Mul(AxisQuat(1, e[1]), AxisQuat(0, e[0])));
    return Mul(MQT(q, t), MovedAlongRows(x, {u * offsets[0][0], u * offsets[0][1], u * offsets[0][2]}));
}

void ExpectNear(const Matrix& actual, const M4& expected, const char* what)
{
    rig::ExpectNear(actual, ToFloats(expected), 1e-5f, what);
}

// ---- The script ----------------------------------------------------------------------

TEST(RigFixture, ArmPoseMatchesTheReference)
{
    // The pose.
    const Matrix chest = Bone(Z(10), {0, 1.5f, 0});
    const Matrix rest = Bone(Z(0), {0.2f, 0, 0});
    const Matrix restFrame = Product(rest, chest);
    const Matrix upper = Product(Bone(Compose(Y(20), Compose(Z(15), X(10)))), restFrame);
    Matrix forearm = Product(Bone(Z(135)), upper);
    for (int c = 0; c < 3; ++c)
        forearm[12 + c] = upper[12 + c] + 2 * upper[c];
    Matrix hand = Product(Bone(Compose(Z(-20), X(30))), forearm);
    for (int c = 0; c < 3; ++c)
        hand[12 + c] = forearm[12 + c] + 1.5f * forearm[c];
    const Matrix follow = Bone(Z(0), {0, 0, 0.1f});
    const Matrix setting = Product(Bone(Compose(X(8), Y(-6))), upper);
    // The plate axes A0, A1, A2: the setting frame's rows 1, 2 and 0.
    const std::vector<float> axes = {setting[4], setting[5], setting[6], 0, setting[8], setting[9], setting[10], 0,
                                     setting[0], setting[1], setting[2], 0};
    const std::vector<float> settingVectors = {0.1f, 0.2f, 0, 0, 0, 0.3f, 0, 0, 0, 0, 0.2f, 0, 0, -0.3f, 0, 0,
                                               0, 0, -0.2f, 0, 10, 0, 5, 0, 0, 8, 0, 0, -10, 0, -5, 0, 0, -8, 0, 0};
    const float d = 0.1f, reach = 2.0f, size = 23.0f;

    HostCallRig arena(64 * 1024, 40);
    const std::int32_t skeleton = arena.Vectors(Join({chest, upper, forearm, hand, rest, follow}));
    const std::int32_t shares = arena.Vectors({0.5f, 1, 0.5f, 0});
    const std::int32_t plateAxes = arena.Vectors(axes);
    const std::int32_t vectors = arena.Vectors(settingVectors);
    const std::int32_t record = arena.Vectors(std::vector<float>(36, 0.0f));
    const std::int32_t measures = arena.Floats(std::vector<float>(6, 0.0f));
    const std::int32_t out = arena.Vectors(std::vector<float>(16 * 5, 0.0f));
    enum { kChest = 0, kUpper = 4, kForearm = 8, kHand = 12, kRest = 16, kFollow = 20 };

    testsupport::CScriptImageBuilder builder;
    const char* const names[] = {"pelk::math::CalcArm", "pelk::math::MatrixBlendTwistAndTrans",
                                 "pelk::math::Control2BonesJointMatrix", "pelk::math::BuildShoulderArmorSettingInfo2",
                                 "pelk::math::PrepareShoulderArmor2", "pelk::math::ControlShoulderArmor2"};
    std::uint16_t slots[6];
    for (int k = 0; k < 6; ++k)
        slots[k] = builder.Global(names[k], testsupport::ScriptSlot::HostFunction());
    auto& code = builder.Code();
    // out[0]: the upper arm's follow bone, half of its x and z turns.
    code.Op(op::Mark).PushInt(1).PushInt(out).PushInt(0).PushInt(skeleton).PushInt(kChest).PushInt(skeleton);
    code.PushInt(kUpper).PushInt(skeleton).PushInt(kRest).PushInt(skeleton).PushInt(kFollow).PushInt(shares).PushInt(0);
    code.Op(op::HostCall, slots[0]);
    // out[1]: the forearm's twist bone, half way to the hand's twist.
    code.Op(op::Mark).PushInt(1).PushInt(out).PushInt(4).PushInt(skeleton).PushInt(kForearm).PushInt(skeleton);
    code.PushInt(kHand).PushDec(0.5f).PushDec(0.5f).PushInt(0).Op(op::HostCall, slots[1]);
    // out[2]: the wrist joint, pushed out by a driving value of 30.
    code.Op(op::Mark).PushInt(1).PushInt(out).PushInt(8).PushInt(skeleton).PushInt(kForearm).PushInt(skeleton);
    code.PushInt(kHand).PushDec(30.0f).PushDec(20.0f).PushDec(10.0f).PushDec(2.0f).PushDec(3.0f).Op(op::PushFalse);
    code.Op(op::HostCall, slots[2]);
    // The shoulder armour: its setting, the measures, then the plate.
    code.Op(op::Mark).PushInt(0).PushInt(record).PushInt(0);
    for (int k = 0; k < 9; ++k)
        code.PushInt(vectors).PushInt(k);
    code.PushInt(0).PushInt(0).Op(op::HostCall, slots[3]);
    code.Op(op::Mark).PushInt(0).PushInt(out).PushInt(12).PushInt(skeleton).PushInt(kUpper).PushInt(skeleton);
    code.PushInt(kForearm).PushInt(plateAxes).PushInt(0).PushInt(measures).PushInt(0).PushDec(d).PushDec(reach);
    code.Op(op::PushFalse).Op(op::HostCall, slots[4]);
    code.Op(op::Mark).PushInt(0).PushInt(out).PushInt(16).PushInt(skeleton).PushInt(kUpper).PushInt(measures);
    code.PushInt(0).PushInt(record).PushInt(0).PushDec(size).Op(op::HostCall, slots[5]);
    code.Op(op::Yield);

    ScriptTestVm vm;
    Instance instance = vm.Start(builder);
    instance.Thread().SetUserContext(&arena.context);
    for (const char* name : names) {
        const pelk::HostFunctionEntry* const pEntry = pelk::FindHostFunctionEntry(name);
        ASSERT_NE(pEntry, nullptr) << name;
        ASSERT_FALSE(pEntry->m_bPending) << name;
        ScriptHostBinding binding;
        binding.callback = pEntry->m_pGetTypeInfo().GetCallback();
        binding.name = name;
        ASSERT_TRUE(instance.Thread().BindHostFunction(binding)) << name;
    }
    ASSERT_TRUE(instance.Thread().Run());
    EXPECT_EQ(Values(instance).Count(), 0u);

    // The reference.
    const M4 c = FromFloats(chest), u = FromFloats(upper), f = FromFloats(forearm), h = FromFloats(hand);
    const std::vector<float> result = arena.Read(out);
    ExpectNear(MatrixAt(result, 0), CalcArm(c, u, FromFloats(rest), FromFloats(follow), {0.5, 1, 0.5}), "follow bone");
    ExpectNear(MatrixAt(result, 1), TwistAndTrans(f, h, 0.5, 0.5), "twist bone");
    ExpectNear(MatrixAt(result, 2), JointMatrix(f, h, 30, 20, 10, 2, 3), "wrist joint");
    const V3 a[3] = {{axes[0], axes[1], axes[2]}, {axes[4], axes[5], axes[6]}, {axes[8], axes[9], axes[10]}};
    const Measured measured = PrepareSide(a, u, f, d, reach);
    ExpectNear(MatrixAt(result, 3), measured.plate, "plate measured");
    const std::vector<float> m = arena.Read(measures);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(m[k], measured.measures[k], k == 1 ? 1e-4 : 1e-5) << "measure " << k;
    V3 offsets[5];
    V3 angles[4];
    for (int k = 0; k < 5; ++k)
        offsets[k] = {settingVectors[4 * k], settingVectors[4 * k + 1], settingVectors[4 * k + 2]};
    for (int k = 0; k < 4; ++k)
        angles[k] = {settingVectors[20 + 4 * k], settingVectors[21 + 4 * k], settingVectors[22 + 4 * k]};
    double weights[4];
    ExpectNear(MatrixAt(result, 4), ControlSide(u, offsets, angles, measured.measures, size, weights), "plate driven");
    // The pose brings the elbow near the rim: more than one rim point weighs.
    int nWeighing = 0;
    for (const double w : weights)
        nWeighing += w > 0 ? 1 : 0;
    EXPECT_GE(nWeighing, 2);
    EXPECT_EQ(arena.Read(record), settingVectors);
}

} // namespace
} // namespace scripttest
