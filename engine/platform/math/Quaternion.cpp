// Quaternions: from matrices, Euler angles and pairs of directions, products
// and vector rotation.

#include "engine/platform/math/EngineMath.h"

#include <cmath>

namespace vexa {

namespace {

// Cross products of two directions this small count as parallel.
constexpr float kParallelLimit = 0.000011920929f;
// Below this cosine of the angle between the two directions, the shortest arc
// is built as a half turn; the half-angle formula loses precision there.
constexpr float kOppositeLimit = -0.9988079f;

float& Component(SQuaternion& q, int i)
{
    return i == 0 ? q.x : (i == 1 ? q.y : q.z);
}

// A half turn about an axis perpendicular to a: the cross product with the
// unit axis of a's smallest absolute component (ties resolved towards Z, then
// towards Y over X as below).
void MakeHalfTurnPerpendicularTo(SQuaternion& out, const SVector4& a)
{
    const float ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    SVector4 axis{0.0f, 0.0f, 0.0f, 0.0f};
    if (ax >= ay) {
        if (ay >= az)
            axis.z = 1.0f;
        else
            axis.y = 1.0f;
    } else {
        if (ax >= az)
            axis.z = 1.0f;
        else
            axis.x = 1.0f;
    }
    const float cx = axis.y * a.z - axis.z * a.y;
    const float cy = axis.z * a.x - axis.x * a.z;
    const float cz = axis.x * a.y - axis.y * a.x;
    const float length = std::sqrt(cx * cx + cy * cy + cz * cz);
    out = {cx / length, cy / length, cz / length, 0.0f};
}

} // namespace

void MakeQuaternionFromMatrix(SQuaternion& out, const SMatrix44& m)
{
    const float trace = m.At(0, 0) + m.At(1, 1) + m.At(2, 2);
    SQuaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        const float k = 0.5f / s;
        q.w = s * 0.5f;
        q.x = (m.At(1, 2) - m.At(2, 1)) * k;
        q.y = (m.At(2, 0) - m.At(0, 2)) * k;
        q.z = (m.At(0, 1) - m.At(1, 0)) * k;
    } else {
        // Largest diagonal element; Z only when strictly the largest, X over Y
        // on a tie.
        int i = 0;
        if (m.At(2, 2) > std::fmax(m.At(0, 0), m.At(1, 1)))
            i = 2;
        else if (m.At(0, 0) >= m.At(1, 1))
            i = 0;
        else
            i = 1;
        static constexpr int kNextJ[3] = {2, 0, 1};
        static constexpr int kNextK[3] = {1, 2, 0};
        const int j = kNextJ[i];
        const int k = kNextK[i];
        const float s = std::sqrt(m.At(i, i) - (m.At(j, j) + m.At(k, k)) + 1.0f);
        const float scale = 0.5f / s;
        Component(q, i) = s * 0.5f;
        q.w = (m.At(k, j) - m.At(j, k)) * scale;
        Component(q, k) = (m.At(k, i) + m.At(i, k)) * scale;
        Component(q, j) = (m.At(j, i) + m.At(i, j)) * scale;
    }
    out = q;
}

void MakeQuaternionFromEulerAngles(SQuaternion& out, const SVector4& angles)
{
    float sx = 0.0f, cx = 0.0f, sy = 0.0f, cy = 0.0f, sz = 0.0f, cz = 0.0f;
    ComputeSinCos(angles.x * 0.5f, sx, cx);
    ComputeSinCos(angles.y * 0.5f, sy, cy);
    ComputeSinCos(angles.z * 0.5f, sz, cz);
    // qz * qy * qx written out.
    out = {cy * sx * cz - sy * cx * sz,
           sy * cx * cz + cy * sx * sz,
           cy * cx * sz - sy * sx * cz,
           cy * cx * cz + sy * sx * sz};
}

void MakeQuaternionFromTwoVectors(SQuaternion& out, const SVector4& a, const SVector4& b)
{
    const float cx = a.y * b.z - a.z * b.y;
    const float cy = a.z * b.x - a.x * b.z;
    const float cz = a.x * b.y - a.y * b.x;
    const float d = a.x * b.x + a.y * b.y + a.z * b.z;

    if (d > 1.0f) {
        out = SQuaternion::Identity();
        return;
    }
    const bool bParallel = std::fabs(cx) <= kParallelLimit && std::fabs(cy) <= kParallelLimit &&
                           std::fabs(cz) <= kParallelLimit;
    if (bParallel && d >= 0.0f) {
        out = SQuaternion::Identity();
        return;
    }
    if (!bParallel && d >= kOppositeLimit) {
        const float w = std::sqrt((d + 1.0f) * 0.5f);
        const float k = 0.5f / w;
        out = {cx * k, cy * k, cz * k, w};
        return;
    }
    MakeHalfTurnPerpendicularTo(out, a);
}

void MultiplyQuaternions(SQuaternion& out, const SQuaternion& a, const SQuaternion& b)
{
    const SQuaternion l = a, r = b;
    out = {l.w * r.x + r.w * l.x + (l.y * r.z - l.z * r.y),
           l.w * r.y + r.w * l.y + (l.z * r.x - l.x * r.z),
           l.w * r.z + r.w * l.z + (l.x * r.y - l.y * r.x),
           l.w * r.w - (l.x * r.x + l.y * r.y + l.z * r.z)};
}

void NormalizeQuaternion(SQuaternion& out, const SQuaternion& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    out = {q.x / length, q.y / length, q.z / length, q.w / length};
}

void QuaternionPow(SQuaternion& out, const SQuaternion& q, float s)
{
    // Below this length (1.192093e-5, exactly 25 x 2^-21) atan2 and the
    // division by l lose the axis.
    constexpr float kMinimumAxisLength = 25.0f / 2097152.0f;
    const SQuaternion in = q;
    const float l = std::sqrt(in.x * in.x + in.y * in.y + in.z * in.z);
    if (l < kMinimumAxisLength) {
        out = in;
        return;
    }
    const float a = std::atan2(l, in.w);
    float sine = 0.0f;
    float cosine = 1.0f;
    ComputeSinCos(a * s, sine, cosine);
    const float f = sine / l;
    out = {in.x * f, in.y * f, in.z * f, cosine};
}

void RotateVectorByQuaternion(SVector4& out, const SQuaternion& q, const SVector4& v)
{
    // t = w v + u x v; out = w t + u x t + (u . v) u, with u = q.xyz.
    const SVector4 in = v;
    const float tx = q.w * in.x + (q.y * in.z - q.z * in.y);
    const float ty = q.w * in.y + (q.z * in.x - q.x * in.z);
    const float tz = q.w * in.z + (q.x * in.y - q.y * in.x);
    const float uv = q.x * in.x + q.y * in.y + q.z * in.z;
    out.x = q.w * tx + (q.y * tz - q.z * ty) + uv * q.x;
    out.y = q.w * ty + (q.z * tx - q.x * tz) + uv * q.y;
    out.z = q.w * tz + (q.x * ty - q.y * tx) + uv * q.z;
    out.w = in.w;
}

} // namespace vexa
