#include "engine/script/MatrixFunctions.h"

#include "engine/platform/math/EngineMath.h"
#include "engine/platform/math/MatrixBuilders.h"
#include "engine/platform/math/VectorGeometry.h"
#include "engine/platform/math/ViewMatrices.h"
#include "engine/script/HostMathSupport.h"

#include <cmath>

namespace pelk::script::math {

namespace {

using vexa::SMatrix44;
using vexa::SQuaternion;
using vexa::SVector4;

// One source element: a whole matrix, or a vector in row 0.
struct Source {
    SMatrix44 m;
    SVector4 Vector() const { return m.Row(0); }
    SQuaternion Quaternion() const { return {m.At(0, 0), m.At(0, 1), m.At(0, 2), m.At(0, 3)}; }
};

template <int N> using Sources = Source[N > 0 ? N : 1];
template <int N> using Decimals = float[N > 0 ? N : 1];

std::uint32_t SpanOf(char letter) { return letter == 'M' || letter == 'm' ? 64u : 16u; }

// The batch loop of every function writing matrices: letters[0] is the
// destination ('m'), then one letter per source ('M' matrix, 'V' vector);
// NDecimals decimal arguments follow the operands. The destination's old
// value is passed in, so a function may leave it.
template <int NSources, int NDecimals, class Fn>
std::uint16_t RunMatrixBatch(ScriptHostCall& call, std::string_view letters, Fn fn, std::int32_t nStrideDistance = 0)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor, nStrideDistance);
    std::uint8_t* p[NSources + 1] = {};
    if (!pContext || !ReadOperands(*pContext, letters, p))
        return kHostCallFailed;
    float k[NDecimals > 0 ? NDecimals : 1] = {};
    for (int j = 0; j < NDecimals; ++j) {
        if (!DecimalArgument(*pContext, 3 + 2 * NSources + j, k[j]))
            return kHostCallFailed;
    }
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        Source s[NSources > 0 ? NSources : 1] = {};
        for (int m = 0; m < NSources; ++m) {
            const std::uint32_t nSpan = SpanOf(letters[m + 1]);
            std::memcpy(s[m].m.m_afElement, ElementAt(p[m + 1], i, OperandStride(cursor, m + 2), nSpan), nSpan);
        }
        std::uint8_t* const pDestination = ElementAt(p[0], i, 1, 64);
        SMatrix44 d;
        std::memcpy(d.m_afElement, pDestination, 64);
        fn(d, s, k);
        std::memcpy(pDestination, d.m_afElement, 64);
    }
    return 0;
}

// Rows 0-2 of a pure rotation, translation 0, last column (0, 0, 0, 1).
SMatrix44 RotationRows(const SVector4& r0, const SVector4& r1, const SVector4& r2)
{
    SMatrix44 m = SMatrix44::Identity();
    m.SetRow(0, {r0.x, r0.y, r0.z, 0.0f});
    m.SetRow(1, {r1.x, r1.y, r1.z, 0.0f});
    m.SetRow(2, {r2.x, r2.y, r2.z, 0.0f});
    return m;
}

void SinCos(float a, float& s, float& c) { vexa::ComputeSinCos(a, s, c); }

SMatrix44 ElementaryRotation(int nAxis, float s, float c)
{
    switch (nAxis) {
    case 0: return RotationRows({1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0});
    case 1: return RotationRows({c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0});
    default: return RotationRows({c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0});
    }
}

SMatrix44 EulerZYX(const SVector4& angles)
{
    SMatrix44 m;
    vexa::MakeRotationMatrixFromEuler(m, angles);
    return m;
}

SMatrix44 EulerYX(const SVector4& angles)
{
    SMatrix44 m;
    vexa::RotateMatrixByYawPitch(m, SMatrix44::Identity(), angles);
    return m;
}

SMatrix44 QuaternionRotation(const SQuaternion& q)
{
    SMatrix44 m;
    vexa::MakeRotationMatrixFromQuaternion(m, q);
    return m;
}

// Rotation rows scaled by the scale's components, row 3 the translation.
SMatrix44 ScaleRotationTranslation(const SVector4& scale, const SMatrix44& r, const SVector4& t)
{
    SMatrix44 m = r;
    const float f[3] = {scale.x, scale.y, scale.z};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            m.At(row, col) = r.At(row, col) * f[row];
        m.At(row, 3) = 0.0f;
    }
    m.SetRow(3, {t.x, t.y, t.z, 1.0f});
    return m;
}

SVector4 Blend(const SVector4& a, const SVector4& b, float t)
{
    const float u = 1.0f - t;
    return {u * a.x + t * b.x, u * a.y + t * b.y, u * a.z + t * b.z, u * a.w + t * b.w};
}

// About a unit (or zero) axis, used as given.
SMatrix44 AxisAngleRotation(const SVector4& axis, float s, float c)
{
    const float m = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    return RotationRows({x * x * m + c, x * y * m + z * s, x * z * m - y * s, 0},
                        {x * y * m - z * s, y * y * m + c, y * z * m + x * s, 0},
                        {x * z * m + y * s, y * z * m - x * s, z * z * m + c, 0});
}

SMatrix44 DirUpRotation(const SVector4& direction, const SVector4& up)
{
    SMatrix44 m;
    vexa::MakeLookRotationMatrix(m, direction, up);
    return m;
}

SMatrix44 Product(const SMatrix44& first, const SMatrix44& second)
{
    return vexa::TransformVectorByMatrix(first, second);
}

float Dot3(const SVector4& a, const SVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Determinant3x3(const SMatrix44& m)
{
    return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
           m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
           m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

// Rows 0-2 of M turned by R from the left (R M), row 3's x, y, z kept, the
// w column reset.
SMatrix44 LocalRotate(const SMatrix44& m, int nAxis, float s, float c)
{
    const SVector4 r0 = m.Row(0), r1 = m.Row(1), r2 = m.Row(2), t = m.Row(3);
    const auto combine = [](const SVector4& a, float fa, const SVector4& b, float fb) {
        return SVector4{a.x * fa + b.x * fb, a.y * fa + b.y * fb, a.z * fa + b.z * fb, 0.0f};
    };
    SVector4 rows[3] = {r0, r1, r2};
    switch (nAxis) {
    case 0:
        rows[1] = combine(r1, c, r2, s);
        rows[2] = combine(r2, c, r1, -s);
        break;
    case 1:
        rows[0] = combine(r0, c, r2, -s);
        rows[2] = combine(r0, s, r2, c);
        break;
    default:
        rows[0] = combine(r0, c, r1, s);
        rows[1] = combine(r1, c, r0, -s);
        break;
    }
    SMatrix44 out = RotationRows(rows[0], rows[1], rows[2]);
    out.SetRow(3, {t.x, t.y, t.z, 1.0f});
    return out;
}

template <int NAxis> std::uint16_t LocalRotateAngle(ScriptHostCall& call, float fUnit)
{
    return RunMatrixBatch<1, 1>(call, "mM", [fUnit](SMatrix44& d, const Sources<1>& s, const Decimals<1>& k) {
        float sine, cosine;
        SinCos(k[0] * fUnit, sine, cosine);
        d = LocalRotate(s[0].m, NAxis, sine, cosine);
    });
}

template <int NAxis> std::uint16_t LocalRotateSinCos(ScriptHostCall& call)
{
    return RunMatrixBatch<1, 2>(call, "mM", [](SMatrix44& d, const Sources<1>& s, const Decimals<2>& k) {
        d = LocalRotate(s[0].m, NAxis, k[0], k[1]);
    });
}

// M R for the elementary rotation: every row, row 3 included; w kept.
template <void (*Rotate)(SMatrix44&, const SMatrix44&, float)> std::uint16_t RotateByAxis(ScriptHostCall& call)
{
    return RunMatrixBatch<1, 1>(call, "mM", [](SMatrix44& d, const Sources<1>& s, const Decimals<1>& k) {
        Rotate(d, s[0].m, k[0]);
    });
}

template <int NAxis> std::uint16_t RotationAboutAxis(ScriptHostCall& call)
{
    return RunMatrixBatch<0, 1>(call, "m", [](SMatrix44& d, const Sources<0>&, const Decimals<1>& k) {
        float sine, cosine;
        SinCos(k[0], sine, cosine);
        d = ElementaryRotation(NAxis, sine, cosine);
    });
}

template <class Fn> std::uint16_t FromOneMatrix(ScriptHostCall& call, Fn fn)
{
    return RunMatrixBatch<1, 0>(call, "mM", [fn](SMatrix44& d, const Sources<1>& s, const Decimals<0>&) {
        fn(d, s[0].m);
    });
}

template <class Fn> std::uint16_t FromOneVector(ScriptHostCall& call, Fn fn)
{
    return RunMatrixBatch<1, 0>(call, "mV", [fn](SMatrix44& d, const Sources<1>& s, const Decimals<0>&) {
        d = fn(s[0].Vector());
    });
}

// The four vectors of MatrixGetVectors and MatrixSetVectors: columns for
// mode 1, else rows.
SVector4 Part(const SMatrix44& m, int k, bool bColumns)
{
    return bColumns ? SVector4{m.At(0, k), m.At(1, k), m.At(2, k), m.At(3, k)} : m.Row(k);
}

} // namespace

std::uint16_t MatrixIdentity(ScriptHostCall& call)
{
    return RunMatrixBatch<0, 0>(call, "m", [](SMatrix44& d, const Sources<0>&, const Decimals<0>&) {
        d = SMatrix44::Identity();
    });
}

// The new array's handle is the result. An arena without room fails the
// call instead of handing the script handle 0, which names no array.
std::uint16_t RefMatrixIdentity(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginHostCall(call, cursor);
    std::int32_t n = 0;
    if (!pContext || !IntegerArgument(*pContext, 0, n) || n < 0 || n > static_cast<std::int32_t>(kArrayCountMask / 4))
        return kHostCallFailed;
    const std::int32_t nHandle =
        CreateScriptArrayHandle(*pContext, MakeArrayDescriptor(kElementVector, static_cast<std::uint32_t>(4 * n)));
    const ScriptArrayHeader* const pHeader = nHandle != 0 ? ResolveArrayHandle(*pContext, nHandle) : nullptr;
    if (!pHeader || (n > 0 && !pHeader->data))
        return kHostCallFailed;
    const SMatrix44 identity = SMatrix44::Identity();
    for (std::int32_t i = 0; i < n; ++i)
        std::memcpy(static_cast<std::uint8_t*>(pHeader->data) + 64 * static_cast<std::int64_t>(i),
                    identity.m_afElement, 64);
    return call.PushIntegerResult(nHandle) ? 1 : kHostCallFailed;
}

std::uint16_t MatrixRotationX(ScriptHostCall& call) { return RotationAboutAxis<0>(call); }
std::uint16_t MatrixRotationY(ScriptHostCall& call) { return RotationAboutAxis<1>(call); }
std::uint16_t MatrixRotationZ(ScriptHostCall& call) { return RotationAboutAxis<2>(call); }

std::uint16_t MatrixScreen(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[1] = {};
    float k[6] = {};
    std::int32_t nFlags = 0;
    if (!pContext || !ReadOperands(*pContext, "m", p))
        return kHostCallFailed;
    for (int j = 0; j < 6; ++j) {
        if (!DecimalArgument(*pContext, 3 + j, k[j]))
            return kHostCallFailed;
    }
    if (!IntegerArgument(*pContext, 9, nFlags))
        return kHostCallFailed;
    const float fNear = k[4], fFar = k[5];
    SMatrix44 m{};
    m.At(0, 0) = k[0] * 0.5f;
    m.At(1, 1) = k[1] * -0.5f;
    m.At(3, 0) = k[2];
    m.At(3, 1) = k[3];
    if (nFlags & 2) {
        m.At(2, 2) = fFar - fNear;
        m.At(3, 2) = fNear;
    } else {
        m.At(2, 2) = (fFar - fNear) * 0.5f;
        m.At(3, 2) = (fNear + fFar) * 0.5f;
    }
    m.At(3, 3) = 1.0f;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i)
        std::memcpy(ElementAt(p[0], i, 1, 64), m.m_afElement, 64);
    return 0;
}

namespace {

// A projection: decimals at arguments 3-6, flags at 7, divisor at 8; every
// destination matrix the same.
template <class Make> std::uint16_t Projection(ScriptHostCall& call, Make make)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[1] = {};
    float k[4] = {};
    float fDivisor = 0.0f;
    std::int32_t nFlags = 0;
    if (!pContext || !ReadOperands(*pContext, "m", p) || !IntegerArgument(*pContext, 7, nFlags) ||
        !DecimalArgument(*pContext, 8, fDivisor))
        return kHostCallFailed;
    for (int j = 0; j < 4; ++j) {
        if (!DecimalArgument(*pContext, 3 + j, k[j]))
            return kHostCallFailed;
    }
    SMatrix44 m;
    make(m, k[0], k[1], k[2], k[3], nFlags, fDivisor);
    for (std::int32_t i = 0; i < cursor.elementCount; ++i)
        std::memcpy(ElementAt(p[0], i, 1, 64), m.m_afElement, 64);
    return 0;
}

} // namespace

std::uint16_t MatrixOrthoRH(ScriptHostCall& call) { return Projection(call, vexa::MakeOrthoMatrixRH); }
std::uint16_t MatrixPerspectiveFovRH(ScriptHostCall& call) { return Projection(call, vexa::MakePerspectiveFovMatrixRH); }

// The eye looks from e towards the target g: z is e - g.
std::uint16_t MatrixLookAtRH(ScriptHostCall& call)
{
    return RunMatrixBatch<3, 0>(call, "mVVV", [](SMatrix44& d, const Sources<3>& s, const Decimals<0>&) {
        const SVector4 e = s[0].Vector(), g = s[1].Vector();
        vexa::MakeLookToViewMatrix(d, e, {e.x - g.x, e.y - g.y, e.z - g.z, 0.0f}, s[2].Vector());
    });
}

std::uint16_t MatrixRotationYX(ScriptHostCall& call) { return FromOneVector(call, EulerYX); }
std::uint16_t MatrixRotationZYX(ScriptHostCall& call) { return FromOneVector(call, EulerZYX); }

std::uint16_t MatrixRotationQuaternion(ScriptHostCall& call)
{
    return RunMatrixBatch<1, 0>(call, "mV", [](SMatrix44& d, const Sources<1>& s, const Decimals<0>&) {
        d = QuaternionRotation(s[0].Quaternion());
    });
}

std::uint16_t MatrixRotationLieVector(ScriptHostCall& call)
{
    return FromOneVector(call, [](const SVector4& v) {
        const float x = v.x, y = v.y, z = v.z;
        const float k = 2.0f / (x * x + y * y + z * z);
        return RotationRows({1 - k * y * y - k * z * z, k * x * y + 2 * z, k * x * z - 2 * y, 0},
                            {k * x * y - 2 * z, 1 - k * z * z - k * x * x, k * y * z + 2 * x, 0},
                            {k * x * z + 2 * y, k * y * z - 2 * x, 1 - k * x * x - k * y * y, 0});
    });
}

std::uint16_t MatrixScaling(ScriptHostCall& call)
{
    return FromOneVector(call, [](const SVector4& v) {
        SMatrix44 m{};
        m.At(0, 0) = v.x;
        m.At(1, 1) = v.y;
        m.At(2, 2) = v.z;
        m.At(3, 3) = 1.0f;
        return m;
    });
}

std::uint16_t MatrixTranslation(ScriptHostCall& call)
{
    return FromOneVector(call, [](const SVector4& v) {
        SMatrix44 m = SMatrix44::Identity();
        m.SetRow(3, {v.x, v.y, v.z, 1.0f});
        return m;
    });
}

std::uint16_t MatrixRotationAxisAngle(ScriptHostCall& call)
{
    return RunMatrixBatch<1, 1>(call, "mV", [](SMatrix44& d, const Sources<1>& s, const Decimals<1>& k) {
        const SVector4 a = s[0].Vector();
        const float q = Dot3(a, a);
        // A zero axis stays zero (c times the identity), an infinite one NaN.
        SVector4 axis{0, 0, 0, 0};
        if (q != 0.0f) {
            const float r = 1.0f / std::sqrt(q);
            axis = {a.x * r, a.y * r, a.z * r, a.w * r};
        }
        float sine, cosine;
        SinCos(k[0], sine, cosine);
        d = AxisAngleRotation(axis, sine, cosine);
    });
}

std::uint16_t MatrixRotationAxisSinCos(ScriptHostCall& call)
{
    return RunMatrixBatch<1, 2>(call, "mV", [](SMatrix44& d, const Sources<1>& s, const Decimals<2>& k) {
        vexa::MakeRotationMatrixFromAxisSinCos(d, s[0].Vector(), k[0], k[1]);
    });
}

std::uint16_t MatrixRotationDirUp(ScriptHostCall& call)
{
    return RunMatrixBatch<2, 0>(call, "mVV", [](SMatrix44& d, const Sources<2>& s, const Decimals<0>&) {
        d = DirUpRotation(s[0].Vector(), s[1].Vector());
    });
}

std::uint16_t MatrixShadow(ScriptHostCall& call)
{
    return RunMatrixBatch<2, 0>(call, "mVV", [](SMatrix44& d, const Sources<2>& s, const Decimals<0>&) {
        const SVector4 light = s[0].Vector();
        SVector4 plane = s[1].Vector();
        const float q = Dot3(plane, plane);
        if (std::isinf(q)) {
            plane = {0, 0, 0, 0};
        } else {
            const float r = 1.0f / std::sqrt(q);
            plane = {plane.x * r, plane.y * r, plane.z * r, plane.w * r};
        }
        const float dot = Dot3(plane, light) + plane.w * light.w;
        const float p[4] = {plane.x, plane.y, plane.z, plane.w};
        const float l[4] = {light.x, light.y, light.z, light.w};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                d.At(i, j) = (i == j ? dot : 0.0f) - p[i] * l[j];
        }
    });
}

std::uint16_t MatrixTransQuaternion(ScriptHostCall& call)
{
    return RunMatrixBatch<2, 0>(call, "mVV", [](SMatrix44& d, const Sources<2>& s, const Decimals<0>&) {
        vexa::MakeMatrixFromQuaternionTranslation(d, s[0].Quaternion(), s[1].Vector());
    });
}

std::uint16_t MatrixTransQuaternionScale(ScriptHostCall& call)
{
    return RunMatrixBatch<3, 0>(call, "mVVV", [](SMatrix44& d, const Sources<3>& s, const Decimals<0>&) {
        d = ScaleRotationTranslation(s[0].Vector(), QuaternionRotation(s[1].Quaternion()), s[2].Vector());
    });
}

std::uint16_t MatrixTransRotZYX(ScriptHostCall& call)
{
    return RunMatrixBatch<2, 0>(call, "mVV", [](SMatrix44& d, const Sources<2>& s, const Decimals<0>&) {
        d = ScaleRotationTranslation({1, 1, 1, 1}, EulerZYX(s[0].Vector()), s[1].Vector());
    });
}

std::uint16_t MatrixTransRotZYXScale(ScriptHostCall& call)
{
    return RunMatrixBatch<3, 0>(call, "mVVV", [](SMatrix44& d, const Sources<3>& s, const Decimals<0>&) {
        d = ScaleRotationTranslation(s[0].Vector(), EulerZYX(s[1].Vector()), s[2].Vector());
    });
}

std::uint16_t MatrixTransRotationDirUp(ScriptHostCall& call)
{
    return RunMatrixBatch<3, 0>(call, "mVVV", [](SMatrix44& d, const Sources<3>& s, const Decimals<0>&) {
        d = ScaleRotationTranslation({1, 1, 1, 1}, DirUpRotation(s[0].Vector(), s[1].Vector()), s[2].Vector());
    });
}

std::uint16_t MatrixTransQuaternionLinear(ScriptHostCall& call)
{
    return RunMatrixBatch<4, 1>(call, "mVVVV", [](SMatrix44& d, const Sources<4>& s, const Decimals<1>& k) {
        SQuaternion q;
        vexa::SlerpQuaternion(q, s[0].Quaternion(), s[1].Quaternion(), k[0]);
        d = ScaleRotationTranslation({1, 1, 1, 1}, QuaternionRotation(q), Blend(s[2].Vector(), s[3].Vector(), k[0]));
    });
}

std::uint16_t MatrixTransQuaternionScaleLinear(ScriptHostCall& call)
{
    return RunMatrixBatch<6, 1>(call, "mVVVVVV", [](SMatrix44& d, const Sources<6>& s, const Decimals<1>& k) {
        SQuaternion q;
        vexa::SlerpQuaternion(q, s[2].Quaternion(), s[3].Quaternion(), k[0]);
        d = ScaleRotationTranslation(Blend(s[0].Vector(), s[1].Vector(), k[0]), QuaternionRotation(q),
                                     Blend(s[4].Vector(), s[5].Vector(), k[0]));
    });
}

std::uint16_t MatrixTransRotZYXScaleLinear(ScriptHostCall& call)
{
    return RunMatrixBatch<6, 1>(call, "mVVVVVV", [](SMatrix44& d, const Sources<6>& s, const Decimals<1>& k) {
        d = ScaleRotationTranslation(Blend(s[0].Vector(), s[1].Vector(), k[0]),
                                     EulerZYX(Blend(s[2].Vector(), s[3].Vector(), k[0])),
                                     Blend(s[4].Vector(), s[5].Vector(), k[0]));
    });
}

std::uint16_t MatrixTransAxisAngleScale(ScriptHostCall& call)
{
    return RunMatrixBatch<3, 0>(
        call, "mVVV",
        [](SMatrix44& d, const Sources<3>& s, const Decimals<0>&) {
            const SVector4 v = s[1].Vector();
            const float q2 = Dot3(v, v);
            SQuaternion q = SQuaternion::Identity();
            if (q2 > kNearlyTolerance) {
                const float r = 1.0f / std::sqrt(q2);
                float sine, cosine;
                SinCos(v.w * 0.5f, sine, cosine);
                q = {v.x * r * sine, v.y * r * sine, v.z * r * sine, cosine};
            }
            d = ScaleRotationTranslation(s[0].Vector(), QuaternionRotation(q), s[2].Vector());
        },
        -7);
}

std::uint16_t MatrixFromVector3D(ScriptHostCall& call)
{
    return RunMatrixBatch<4, 0>(
        call, "mVVVV",
        [](SMatrix44& d, const Sources<4>& s, const Decimals<0>&) {
            for (int row = 0; row < 3; ++row) {
                const SVector4 v = s[row].Vector();
                d.SetRow(row, {v.x, v.y, v.z, 0.0f});
            }
            const SVector4 t = s[3].Vector();
            d.SetRow(3, {t.x, t.y, t.z, 1.0f});
        },
        -9);
}

std::uint16_t MatrixSetVectors(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[5] = {};
    std::int32_t nMode = 0;
    if (!pContext || !ReadOperands(*pContext, "mVVVV", p) || !IntegerArgument(*pContext, 11, nMode))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        SVector4 v[4];
        for (int k = 0; k < 4; ++k)
            std::memcpy(&v[k], ElementAt(p[k + 1], i, 1, 16), 16);
        SMatrix44 m;
        for (int k = 0; k < 4; ++k) {
            const float f[4] = {v[k].x, v[k].y, v[k].z, v[k].w};
            for (int j = 0; j < 4; ++j) {
                if (nMode == 1)
                    m.At(j, k) = f[j];
                else
                    m.At(k, j) = f[j];
            }
        }
        std::memcpy(ElementAt(p[0], i, 1, 64), m.m_afElement, 64);
    }
    return 0;
}

std::uint16_t MatrixGetVectors(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[5] = {};
    std::int32_t nMode = 0;
    if (!pContext || !ReadOperands(*pContext, "vvvvM", p) || !IntegerArgument(*pContext, 11, nMode))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        SMatrix44 m;
        std::memcpy(m.m_afElement, ElementAt(p[4], i, 1, 64), 64);
        for (int k = 0; k < 4; ++k) {
            const SVector4 v = Part(m, k, nMode == 1);
            std::memcpy(ElementAt(p[k], i, 1, 16), &v, 16);
        }
    }
    return 0;
}

std::uint16_t MatrixCopy(ScriptHostCall& call)
{
    return FromOneMatrix(call, [](SMatrix44& d, const SMatrix44& m) { d = m; });
}

std::uint16_t MatrixTranspose(ScriptHostCall& call)
{
    return FromOneMatrix(call, [](SMatrix44& d, const SMatrix44& m) { vexa::TransposeMatrix(d, m); });
}

// The operands A, B give B A: A is applied after B.
std::uint16_t MatrixMultiply(ScriptHostCall& call)
{
    return RunMatrixBatch<2, 0>(call, "mMM", [](SMatrix44& d, const Sources<2>& s, const Decimals<0>&) {
        d = Product(s[1].m, s[0].m);
    });
}

std::uint16_t MatrixMultiply3x3(ScriptHostCall& call)
{
    return RunMatrixBatch<2, 0>(call, "mMM", [](SMatrix44& d, const Sources<2>& s, const Decimals<0>&) {
        vexa::MultiplyRotationParts(d, s[0].m, s[1].m);
    });
}

std::uint16_t MatrixRotateX(ScriptHostCall& call) { return RotateByAxis<vexa::MakeRotationMatrixX>(call); }
std::uint16_t MatrixRotateY(ScriptHostCall& call) { return RotateByAxis<vexa::MakeRotationMatrixY>(call); }
std::uint16_t MatrixRotateZ(ScriptHostCall& call) { return RotateByAxis<vexa::RotateMatrixAroundZ>(call); }

std::uint16_t MatrixRotateYX(ScriptHostCall& call)
{
    return RunMatrixBatch<2, 0>(call, "mMV", [](SMatrix44& d, const Sources<2>& s, const Decimals<0>&) {
        vexa::RotateMatrixByYawPitch(d, s[0].m, s[1].Vector());
    });
}

// Registered with six letters while it reads seven arguments; the operand
// reader checks the real count, so a short call fails.
std::uint16_t MatrixRotateZYX(ScriptHostCall& call)
{
    return RunMatrixBatch<2, 0>(call, "mMV", [](SMatrix44& d, const Sources<2>& s, const Decimals<0>&) {
        vexa::RotateMatrixByEulerZYX(d, s[0].m, s[1].Vector());
    });
}

std::uint16_t MatrixLocalRotateXAngle(ScriptHostCall& call) { return LocalRotateAngle<0>(call, 1.0f); }
std::uint16_t MatrixLocalRotateXAngleDegree(ScriptHostCall& call)
{
    return LocalRotateAngle<0>(call, kDegreesToRadians);
}
std::uint16_t MatrixLocalRotateXSinCos(ScriptHostCall& call) { return LocalRotateSinCos<0>(call); }
std::uint16_t MatrixLocalRotateYAngle(ScriptHostCall& call) { return LocalRotateAngle<1>(call, 1.0f); }
std::uint16_t MatrixLocalRotateYSinCos(ScriptHostCall& call) { return LocalRotateSinCos<1>(call); }
std::uint16_t MatrixLocalRotateZAngle(ScriptHostCall& call) { return LocalRotateAngle<2>(call, 1.0f); }
std::uint16_t MatrixLocalRotateZSinCos(ScriptHostCall& call) { return LocalRotateSinCos<2>(call); }

std::uint16_t MatrixScale(ScriptHostCall& call)
{
    return RunMatrixBatch<2, 0>(call, "mMV", [](SMatrix44& d, const Sources<2>& s, const Decimals<0>&) {
        vexa::ScaleMatrix(d, s[0].m, s[1].Vector());
    });
}

std::uint16_t MatrixTranslate(ScriptHostCall& call)
{
    return RunMatrixBatch<2, 0>(call, "mMV", [](SMatrix44& d, const Sources<2>& s, const Decimals<0>&) {
        vexa::PostMultiplyMatrixByTranslation(d, s[0].m, s[1].Vector());
    });
}

std::uint16_t MatrixInverse(ScriptHostCall& call)
{
    return FromOneMatrix(call, [](SMatrix44& d, const SMatrix44& m) { vexa::InvertMatrix(d, m); });
}

std::uint16_t MatrixInverse3x3(ScriptHostCall& call)
{
    return FromOneMatrix(call, [](SMatrix44& d, const SMatrix44& m) { vexa::InvertMatrix3x3(d, m); });
}

std::uint16_t MatrixInverseAffine(ScriptHostCall& call)
{
    return FromOneMatrix(call, [](SMatrix44& d, const SMatrix44& m) { vexa::InvertAffineMatrix(d, m); });
}

std::uint16_t MatrixInverseRotationZYX(ScriptHostCall& call)
{
    return FromOneMatrix(call, [](SMatrix44& d, const SMatrix44& m) {
        d = RotationRows({m.At(0, 0), m.At(1, 0), m.At(2, 0), 0}, {m.At(0, 1), m.At(1, 1), m.At(2, 1), 0},
                         {m.At(0, 2), m.At(1, 2), m.At(2, 2), 0});
    });
}

std::uint16_t MatrixInverseTransRotZYX(ScriptHostCall& call)
{
    return FromOneMatrix(call, [](SMatrix44& d, const SMatrix44& m) { vexa::InvertRigidMatrix(d, m); });
}

std::uint16_t MatrixInverseTransRotZYXScale(ScriptHostCall& call)
{
    return FromOneMatrix(call, [](SMatrix44& d, const SMatrix44& m) { vexa::InvertOrthogonalMatrix(d, m); });
}

namespace {

// One result per matrix: push(call, m) pushes it and answers whether it fit.
template <class Push> std::uint16_t PushPerMatrix(ScriptHostCall& call, Push push)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[1] = {};
    if (!pContext || !ReadOperands(*pContext, "M", p) || cursor.elementCount < 0 ||
        cursor.elementCount >= kHostCallFailed)
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        SMatrix44 m;
        std::memcpy(m.m_afElement, ElementAt(p[0], i, 1, 64), 64);
        if (!push(call, m))
            return kHostCallFailed;
    }
    return static_cast<std::uint16_t>(cursor.elementCount);
}

} // namespace

std::uint16_t MatrixDeterminant(ScriptHostCall& call)
{
    return PushPerMatrix(call, [](ScriptHostCall& c, const SMatrix44& m) {
        return c.PushDecimalResult(Determinant3x3(m));
    });
}

// Rows 0-2 of unit length within 0.0011920929 of their squared lengths and
// pairwise dots within 0.0011920929 of 0; NaN fails no test.
std::uint16_t MatrixIsOrthogonal(ScriptHostCall& call)
{
    return PushPerMatrix(call, [](ScriptHostCall& c, const SMatrix44& m) {
        const auto outside = [](float v, float lo, float hi) { return v < lo || v > hi; };
        const SVector4 r0 = m.Row(0), r1 = m.Row(1), r2 = m.Row(2);
        bool bOrthogonal = true;
        for (const float q : {Dot3(r0, r0), Dot3(r1, r1), Dot3(r2, r2)})
            bOrthogonal = bOrthogonal && !outside(q, 0.9988079f, 1.0011921f);
        for (const float q : {Dot3(r0, r1), Dot3(r2, r1), Dot3(r2, r0)})
            bOrthogonal = bOrthogonal && !outside(q, -0.0011920929f, 0.0011920929f);
        return c.PushBooleanResult(bOrthogonal);
    });
}

std::uint16_t MatrixExtractScale(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[2] = {};
    if (!pContext || !ReadOperands(*pContext, "vM", p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        SMatrix44 m;
        std::memcpy(m.m_afElement, ElementAt(p[1], i, 1, 64), 64);
        std::uint8_t* const pDestination = ElementAt(p[0], i, 1, 16);
        Lanes d = LoadLanes(pDestination);
        for (int r = 0; r < 3; ++r)
            d[r] = std::sqrt(Dot3(m.Row(r), m.Row(r)));
        StoreLanes(pDestination, d);
    }
    return 0;
}

namespace {

// An operand that may be left out: a handle argument of 0 names no array
// and skips the pair; null then, with the cursor moved past it.
bool ReadWantedOperand(ScriptUserContext& context, std::uint8_t*& out)
{
    OperandCursor& cursor = *context.CurrentCursor;
    std::int32_t nHandle = 0;
    if (IntegerArgument(context, cursor.nextArgument, nHandle) && nHandle == 0) {
        cursor.nextArgument += 2;
        ++cursor.nextOperand;
        out = nullptr;
        return true;
    }
    std::uint8_t* p[1] = {};
    if (!ReadOperands(context, "v", p))
        return false;
    out = p[0];
    return true;
}

// The float nearest 180 / pi.
constexpr float kRadiansToDegrees = 57.29578f;
static_assert(std::bit_cast<std::uint32_t>(kRadiansToDegrees) == 0x42652EE1u);

} // namespace

// Arguments: n, scale, rotation and translation destinations (each left out
// with handle 0), the source matrices, the rotation mode (0 Euler angles in
// degrees with w = 0, 1 unit quaternion, 2 axis-angle). Another mode ends
// the batch at the first matrix once its scale is written, when a rotation
// is wanted.
std::uint16_t MatrixToSRT(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* pScale = nullptr;
    std::uint8_t* pRotation = nullptr;
    std::uint8_t* pTranslation = nullptr;
    std::uint8_t* p[1] = {};
    std::int32_t nMode = 0;
    if (!pContext || !ReadWantedOperand(*pContext, pScale) || !ReadWantedOperand(*pContext, pRotation) ||
        !ReadWantedOperand(*pContext, pTranslation) || !ReadOperands(*pContext, "M", p) ||
        !IntegerArgument(*pContext, 9, nMode))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        SMatrix44 m;
        std::memcpy(m.m_afElement, ElementAt(p[0], i, 1, 64), 64);
        if (pScale || pRotation) {
            const SVector4 scale = {std::sqrt(Dot3(m.Row(0), m.Row(0))), std::sqrt(Dot3(m.Row(1), m.Row(1))),
                                    std::sqrt(Dot3(m.Row(2), m.Row(2))), 1.0f};
            if (pScale)
                std::memcpy(ElementAt(pScale, i, 1, 16), &scale, 16);
            if (pRotation) {
                SMatrix44 r = m;
                const float divisors[3] = {scale.x, scale.y, scale.z};
                for (int row = 0; row < 3; ++row)
                    for (int c = 0; c < 3; ++c)
                        r.At(row, c) = m.At(row, c) / divisors[row];
                SVector4 rotation{};
                if (nMode == 0) {
                    vexa::ExtractEulerAnglesFromMatrix(rotation, r);
                    rotation = {rotation.x * kRadiansToDegrees, rotation.y * kRadiansToDegrees,
                                rotation.z * kRadiansToDegrees, 0.0f};
                } else if (nMode == 1 || nMode == 2) {
                    SQuaternion q;
                    vexa::MakeQuaternionFromMatrix(q, r);
                    vexa::NormalizeQuaternion(q, q);
                    if (nMode == 1)
                        rotation = {q.x, q.y, q.z, q.w};
                    else
                        vexa::QuaternionToAxisAngle(rotation, q);
                } else {
                    return 0;
                }
                std::memcpy(ElementAt(pRotation, i, 1, 16), &rotation, 16);
            }
        }
        if (pTranslation) {
            const SVector4 t = m.Row(3);
            std::memcpy(ElementAt(pTranslation, i, 1, 16), &t, 16);
        }
    }
    return 0;
}

} // namespace pelk::script::math
