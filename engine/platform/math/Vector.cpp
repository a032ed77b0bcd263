// Vector products with matrices, and the small vector helpers.

#include "engine/platform/math/EngineMath.h"

#include <cmath>

namespace vexa {

SVector4 TransformVectorByMatrix(const SVector4& v, const SMatrix44& m)
{
    SVector4 out;
    TransformVector4ByMatrix(out, m, v);
    return out;
}

SMatrix44 TransformVectorByMatrix(const SMatrix44& rows, const SMatrix44& m)
{
    SMatrix44 out;
    for (int r = 0; r < 4; ++r)
        out.SetRow(r, TransformVectorByMatrix(rows.Row(r), m));
    return out;
}

void TransformVector4ByMatrix(SVector4& out, const SMatrix44& m, const SVector4& v)
{
    const SVector4 in = v; // out may be v
    out.x = in.x * m.At(0, 0) + in.y * m.At(1, 0) + in.z * m.At(2, 0) + in.w * m.At(3, 0);
    out.y = in.x * m.At(0, 1) + in.y * m.At(1, 1) + in.z * m.At(2, 1) + in.w * m.At(3, 1);
    out.z = in.x * m.At(0, 2) + in.y * m.At(1, 2) + in.z * m.At(2, 2) + in.w * m.At(3, 2);
    out.w = in.x * m.At(0, 3) + in.y * m.At(1, 3) + in.z * m.At(2, 3) + in.w * m.At(3, 3);
}

void RotateVectorAroundYAxis(SVector4& out, const SVector4& v, float angle)
{
    float s = 0.0f;
    float c = 0.0f;
    ComputeSinCos(angle, s, c);
    const SVector4 in = v;
    out.x = in.x * c + in.z * s;
    out.y = in.y;
    out.z = in.z * c - in.x * s;
    out.w = in.w;
}

void NormalizeVector3KeepW(SVector4& out, const SVector4& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    out = {v.x / length, v.y / length, v.z / length, v.w};
}

} // namespace vexa
