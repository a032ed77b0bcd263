#include "engine/script/CurveKernels.h"

#include "engine/script/HostMathSupport.h"

#include <cmath>

namespace pelk::script::math {

namespace {

// C(n, i) by the multiplicative formula in double precision: exact
// integers far beyond the degrees a curve uses, and so equal to the
// factorial quotient wherever that does not overflow.
float BinomialCoefficient(std::uint32_t n, std::uint32_t i)
{
    if (i > n)
        return 0.0f;
    double c = 1.0;
    for (std::uint32_t k = 1; k <= i; ++k)
        c = c * static_cast<double>(n - i + k) / static_cast<double>(k);
    return static_cast<float>(c);
}

float Length3(const SVector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

float Dot3(const SVector4& a, const SVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

float BernsteinWeight(std::uint32_t n, std::uint32_t i, float x)
{
    const float a = (x == 0.0f && i == 0) ? 1.0f : std::pow(x, static_cast<float>(i));
    const float b = (x == 1.0f && i == n) ? 1.0f : std::pow(1.0f - x, static_cast<float>(n - i));
    return BinomialCoefficient(n, i) * a * b;
}

bool EvaluateBezierFrames(SMatrix44* pOut, const float* pParameters, std::int32_t k, const SVector4* pPoints,
                          std::int32_t c, const SMatrix44& start)
{
    if (c <= 0 || !pPoints)
        return false;
    const std::uint32_t d = static_cast<std::uint32_t>(c - 1);
    SQuaternion q;
    vexa::MakeQuaternionFromMatrix(q, start);
    SVector4 u = start.Row(0);
    const float fStartLength = Length3(u);
    u.x /= fStartLength;
    u.y /= fStartLength;
    u.z /= fStartLength;

    for (std::int32_t j = 0; j < k; ++j) {
        const float tj = pParameters[j];
        const float t = tj >= 1.0f ? 1.0f : (0.0f > tj ? 0.0f : tj);

        SVector4 point{0.0f, 0.0f, 0.0f, 0.0f};
        for (std::uint32_t i = 0; i <= d; ++i) {
            const float w = BernsteinWeight(d, i, t);
            point.x += w * pPoints[i].x;
            point.y += w * pPoints[i].y;
            point.z += w * pPoints[i].z;
            point.w += w * pPoints[i].w;
        }

        SVector4 tangent{0.0f, 0.0f, 0.0f, 0.0f};
        for (std::uint32_t i = 0; i + 1 <= d; ++i) {
            const float w = static_cast<float>(d) * BernsteinWeight(d - 1, i, t);
            tangent.x += w * (pPoints[i + 1].x - pPoints[i].x);
            tangent.y += w * (pPoints[i + 1].y - pPoints[i].y);
            tangent.z += w * (pPoints[i + 1].z - pPoints[i].z);
            tangent.w += w * pPoints[i + 1].w;
        }
        const float fLength = Length3(tangent);
        if (fLength > 0.0f) {
            tangent.x /= fLength;
            tangent.y /= fLength;
            tangent.z /= fLength;
        } else {
            // No direction to turn to: keep the previous one, so the frame
            // keeps its rotation instead of turning into NaN.
            tangent.x = u.x;
            tangent.y = u.y;
            tangent.z = u.z;
        }

        SQuaternion r;
        vexa::MakeQuaternionFromTwoVectors(r, u, tangent);
        SQuaternion p{q.w * r.x + q.x * r.w + q.y * r.z - q.z * r.y,
                      q.w * r.y + q.y * r.w + q.z * r.x - q.x * r.z,
                      q.w * r.z + q.z * r.w + q.x * r.y - q.y * r.x,
                      q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z};
        const float fNorm = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z + p.w * p.w);
        q = {p.x / fNorm, p.y / fNorm, p.z / fNorm, p.w / fNorm};

        vexa::MakeMatrixFromQuaternionTranslation(pOut[j], q, point);
        u = tangent;
    }
    return true;
}

void CatmullRomPoint(SVector4& out, const SVector4& v1, const SVector4& v2, const SVector4& v3,
                     const SVector4& v4, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float a = -0.5f * t3 + t2 - 0.5f * t;
    const float b = 1.5f * t3 - 2.5f * t2 + 1.0f;
    const float c = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
    const float e = 0.5f * t3 - 0.5f * t2;
    out = {a * v1.x + b * v2.x + c * v3.x + e * v4.x, a * v1.y + b * v2.y + c * v3.y + e * v4.y,
           a * v1.z + b * v2.z + c * v3.z + e * v4.z, a * v1.w + b * v2.w + c * v3.w + e * v4.w};
}

void HermitePoint(SVector4& out, const SVector4& p0, const SVector4& m0, const SVector4& p1, const SVector4& m1,
                  float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h01 = 3.0f * t2 - 2.0f * t3;
    const float h00 = 1.0f - h01;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h11 = t3 - t2;
    out = {h00 * p0.x + h10 * m0.x + h01 * p1.x + h11 * m1.x, h00 * p0.y + h10 * m0.y + h01 * p1.y + h11 * m1.y,
           h00 * p0.z + h10 * m0.z + h01 * p1.z + h11 * m1.z, h00 * p0.w + h10 * m0.w + h01 * p1.w + h11 * m1.w};
}

float PointToLineDistance(float& t, const SVector4& p, const SVector4& q, const SVector4& r)
{
    const SVector4 d{q.x - p.x, q.y - p.y, q.z - p.z, 0.0f};
    const SVector4 w{r.x - p.x, r.y - p.y, r.z - p.z, 0.0f};
    t = Dot3(w, d) / Dot3(d, d);
    const SVector4 off{w.x - t * d.x, w.y - t * d.y, w.z - t * d.z, 0.0f};
    return Length3(off);
}

bool IntersectLinePlane(SVector4& point, float& t, const SVector4& plane, const SVector4& p, const SVector4& q)
{
    const SVector4 d{q.x - p.x, q.y - p.y, q.z - p.z, 0.0f};
    const float c = Dot3(plane, d);
    t = c;
    if (c >= -kNearlyTolerance && c <= kNearlyTolerance)
        return false;
    t = -(Dot3(plane, p) + plane.w) / c;
    point = {p.x + t * d.x, p.y + t * d.y, p.z + t * d.z, 1.0f};
    return true;
}

bool IsAllInfinite4(const SVector4& v)
{
    return IsInfinityBits(v.x) && IsInfinityBits(v.y) && IsInfinityBits(v.z) && IsInfinityBits(v.w);
}

bool IsAllNaN4(const SVector4& v)
{
    return IsNaNBits(v.x) && IsNaNBits(v.y) && IsNaNBits(v.z) && IsNaNBits(v.w);
}

bool IsAnyInfinite4(const SVector4& v)
{
    return IsInfinityBits(v.x) || IsInfinityBits(v.y) || IsInfinityBits(v.z) || IsInfinityBits(v.w);
}

bool IsAnyFinite4(const SVector4& v)
{
    return IsFiniteBits(v.x) || IsFiniteBits(v.y) || IsFiniteBits(v.z) || IsFiniteBits(v.w);
}

} // namespace pelk::script::math
