#include "engine/platform/math/AxisRotation.h"

#include "engine/platform/math/VectorGeometry.h"

#include <cmath>

namespace vexa {

void RotateVectorAroundAxisByAngle(SVector4& out, const SVector4& v, const SVector4& u, float angle)
{
    float s = 0.0f, c = 1.0f;
    ComputeSinCos(angle, s, c);
    RotateVectorAroundAxis(out, v, u, s, c);
}

void MakeQuaternionFromAxisSinCos(SQuaternion& out, const SVector4& u, float s, float c)
{
    const float w = std::sqrt(c * 0.5f + 0.5f);
    float h = std::sqrt(0.5f - c * 0.5f);
    if (s < 0.0f)
        h = -h;
    out = {u.x * h, u.y * h, u.z * h, w};
}

SVector4 MakePlaneFromPoints(const SVector4& a, const SVector4& b, const SVector4& c)
{
    const float ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
    const float vx = a.x - c.x, vy = a.y - c.y, vz = a.z - c.z;
    float n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const float l2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (!std::isfinite(l2)) {
        n[0] = n[1] = n[2] = std::nanf("");
    } else if (l2 > 0.0f) {
        const float l = std::sqrt(l2);
        for (float& x : n)
            x /= l;
    }
    return {n[0], n[1], n[2], -(n[0] * a.x + n[1] * a.y + n[2] * a.z)};
}

} // namespace vexa
