#include "engine/platform/math/VectorGeometry.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace vexa {

namespace {

constexpr float kShortVector = 1.1920929e-05f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kHalfPi = 1.5707964f;

// pi / 2 minus the arcsine series of d to d^9: an arccosine of d.
float ArcCosineSeries(float d)
{
    const float e = d * d;
    return kHalfPi - ((((0.041791946f * e + 0.04464286f) * e + 0.075f) * e + 0.16666667f) * e + 1.0f) * d;
}

} // namespace

void RotateVectorAroundX(SVector4& out, const SVector4& v, float angle)
{
    float s = 0.0f;
    float c = 0.0f;
    ComputeSinCos(angle, s, c);
    const SVector4 in = v;
    out = {in.x, in.y * c - in.z * s, in.y * s + in.z * c, in.w};
}

void RotateVectorAroundZ(SVector4& out, const SVector4& v, float angle)
{
    float s = 0.0f;
    float c = 0.0f;
    ComputeSinCos(angle, s, c);
    const SVector4 in = v;
    out = {in.x * c - in.y * s, in.x * s + in.y * c, in.z, in.w};
}

void RotateVectorAroundAxis(SVector4& out, const SVector4& v, const SVector4& k, float sine, float cosine)
{
    const SVector4 in = v;
    const float kv = k.x * in.x + k.y * in.y + k.z * in.z;
    const float u = kv * (1.0f - cosine);
    const float cx = k.y * in.z - k.z * in.y;
    const float cy = k.z * in.x - k.x * in.z;
    const float cz = k.x * in.y - k.y * in.x;
    out = {in.x * cosine + cx * sine + k.x * u, in.y * cosine + cy * sine + k.y * u,
           in.z * cosine + cz * sine + k.z * u, in.w};
}

void MakeDirectionFromAngles(SVector4& out, float degreesA, float degreesB)
{
    float sa = 0.0f, ca = 0.0f, sb = 0.0f, cb = 0.0f;
    ComputeSinCos(degreesA * kDegreesToRadians, sa, ca);
    ComputeSinCos(degreesB * kDegreesToRadians, sb, cb);
    const float x = -sa * cb;
    const float y = -sb;
    const float z = -ca * cb;
    const float r = 1.0f / std::sqrt(x * x + y * y + z * z);
    out = {x * r, y * r, z * r, 0.0f};
}

bool VectorIsAllFinite(const SVector4& v)
{
    for (const float f : {v.x, v.y, v.z, v.w}) {
        if ((std::bit_cast<std::uint32_t>(f) & 0x7fffffffu) > 0x7f7fffffu)
            return false;
    }
    return true;
}

void MakePerpendicularVector(SVector4& out, const SVector4& v)
{
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    const SVector4 in = v;
    if (ax >= ay && ay < az) {
        const float r = 1.0f / std::sqrt(in.x * in.x + in.z * in.z);
        out = {-in.z * r, 0.0f, in.x * r, 0.0f};
    } else if (ax < ay && ax <= az) {
        const float r = 1.0f / std::sqrt(in.y * in.y + in.z * in.z);
        out = {0.0f, in.z * r, -in.y * r, 0.0f};
    } else {
        const float r = 1.0f / std::sqrt(in.x * in.x + in.y * in.y);
        out = {in.y * r, -in.x * r, 0.0f, 0.0f};
    }
}

void MakePerpendicularVectors(SVector4& first, SVector4& second, const SVector4& v)
{
    const float x = v.x, y = v.y, z = v.z;
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    SVector4 p{};  // the first vector before normalising
    if (ax < ay && ax <= az)
        p = {0.0f, z, -y, 0.0f};
    else if (ax >= ay && ay < az)
        p = {-z, 0.0f, x, 0.0f};
    else
        p = {y, -x, 0.0f, 0.0f};
    const float pp = p.x * p.x + p.y * p.y + p.z * p.z;
    const float rp = 1.0f / std::sqrt(pp);
    const SVector4 cross{y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x, 0.0f};
    const float rc = 1.0f / std::sqrt((x * x + y * y + z * z) * pp);
    first = {p.x * rp, p.y * rp, p.z * rp, 0.0f};
    second = {cross.x * rc, cross.y * rc, cross.z * rc, 0.0f};
}

void SlerpQuaternion(SQuaternion& out, const SQuaternion& a, const SQuaternion& b, float t)
{
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float wa = 1.0f - t;
    float wb = t;
    if (d > -0.9f && d < 0.9f) {
        float f = ArcCosineSeries(d);
        if (f >= kHalfPi)
            f = 3.1415927f - f;
        f = f * f;
        const float g = 1.0f / ((f - 20.0f) * f + 120.0f);
        const float t2 = t * t;
        const float u = 1.0f - t;
        const float u2 = u * u;
        wb = (t2 * f * (t2 * f - 20.0f) + 120.0f) * t * g;
        wa = (u2 * f * (u2 * f - 20.0f) + 120.0f) * u * g;
    }
    if (d < 0.0f)
        wb = -wb;
    const SQuaternion qa = a, qb = b;
    out = {wa * qa.x + wb * qb.x, wa * qa.y + wb * qb.y, wa * qa.z + wb * qb.z, wa * qa.w + wb * qb.w};
}

void SlerpVectorsViaMidpoint(SVector4& out, const SVector4& a, const SVector4& b, float t)
{
    const SVector4 va = a, vb = b;
    const float d = va.x * vb.x + va.y * vb.y + va.z * vb.z + va.w * vb.w;
    if (!(d > -1.0f && d < 0.9f)) {
        const float g = std::sqrt(1.0f - 2.0f * (1.0f - t) * t * (1.0f - d));
        const float wa = (1.0f - t) / g;
        const float wb = t / g;
        out = {wa * va.x + wb * vb.x, wa * va.y + wb * vb.y, wa * va.z + wb * vb.z, wa * va.w + wb * vb.w};
        return;
    }
    const float l = ArcCosineSeries(d);
    const float l2 = l * l;
    const float q = l2 / 4.0f;
    const float m = 2.0f / (q * (q - 20.0f) + 120.0f);
    const float rm = 1.0f / std::sqrt(2.0f * d + 2.0f);
    const SVector4 mid{(va.x + vb.x) * rm, (va.y + vb.y) * rm, (va.z + vb.z) * rm, (va.w + vb.w) * rm};
    const auto sine = [l2](float u) { return (u * u * l2 * (u * u * l2 - 20.0f) + 120.0f) * u; };
    const SVector4& end = t < 0.5f ? va : vb;
    const float we = (t < 0.5f ? sine(0.5f - t) : sine(t - 0.5f)) * m;
    const float wm = (t < 0.5f ? sine(t) : sine(1.0f - t)) * m;
    out = {we * end.x + wm * mid.x, we * end.y + wm * mid.y, we * end.z + wm * mid.z, we * end.w + wm * mid.w};
}

} // namespace vexa
