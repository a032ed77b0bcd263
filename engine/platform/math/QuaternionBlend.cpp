#include "engine/platform/math/EngineMath.h"

#include <cmath>

namespace vexa {

void SlerpQuaternion(SQuaternion& out, const SQuaternion& a, const SQuaternion& b, float t)
{
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float wa = 1.0f - t;
    float wb = t;
    if (d > -0.9f && d < 0.9f) {
        // The angle between a and b from a polynomial arc cosine of |d|, then
        // sin(k f) / sin(f) for k = t and 1 - t from a rational
        // approximation in f^2.
        const float e = d * d;
        float f = 1.5707964f - ((((0.041791946f * e + 0.04464286f) * e + 0.075f) * e + 0.16666667f) * e + 1.0f) * d;
        if (f >= 1.5707964f)
            f = 3.1415927f - f;
        f = f * f;
        const float g = 1.0f / ((f - 20.0f) * f + 120.0f);
        const float t2 = t * t;
        const float u = 1.0f - t;
        const float u2 = u * u;
        wb = (t2 * f * (t2 * f - 20.0f) + 120.0f) * t * g;
        wa = (u2 * f * (u2 * f - 20.0f) + 120.0f) * u * g;
    }
    const float sb = d < 0.0f ? -wb : wb;
    out = {wa * a.x + sb * b.x, wa * a.y + sb * b.y, wa * a.z + sb * b.z, wa * a.w + sb * b.w};
}

void QuaternionPow(SQuaternion& out, const SQuaternion& q, float s)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (length < 1.1920929e-05f) {
        out = q;
        return;
    }
    const float angle = std::atan2(length, q.w);
    float sine = 0.0f;
    float cosine = 1.0f;
    ComputeSinCos(angle * s, sine, cosine);
    const float k = sine / length;
    out = {q.x * k, q.y * k, q.z * k, cosine};
}

void QuaternionToAxisAngle(SVector4& out, const SQuaternion& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length == 0.0f) {
        out = {0.0f, 0.0f, 1.0f, 0.0f};
        return;
    }
    const SQuaternion n{q.x / length, q.y / length, q.z / length, q.w / length};
    const float half = std::acos(n.w >= 1.0f ? 1.0f : (n.w <= -1.0f ? -1.0f : n.w));
    const float s = ComputeSin(half);
    if (s >= -0.0011920929f && s <= 0.0011920929f) {
        out = {0.0f, 0.0f, 1.0f, 0.0f};
        return;
    }
    out = {n.x / s, n.y / s, n.z / s, 2.0f * half};
}

} // namespace vexa
