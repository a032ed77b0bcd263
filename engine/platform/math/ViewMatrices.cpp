#include "engine/platform/math/ViewMatrices.h"

#include <cmath>

namespace vexa {

namespace {

float Dot3(const SVector4& a, const SVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

SVector4 Cross3(const SVector4& a, const SVector4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Zero stays zero; an infinite squared length gives NaN.
SVector4 Normalise(const SVector4& v)
{
    const float q = Dot3(v, v);
    if (q == 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    if (std::isinf(q)) {
        const float nan = std::nanf("");
        return {nan, nan, nan, 0.0f};
    }
    const float r = 1.0f / std::sqrt(q);
    return {v.x * r, v.y * r, v.z * r, 0.0f};
}

} // namespace

void MakeLookToViewMatrix(SMatrix44& out, const SVector4& e, const SVector4& f, const SVector4& u)
{
    const SVector4 eye = e;
    const SVector4 z = Normalise(f);
    const SVector4 x = Normalise(Cross3(u, z));
    const SVector4 y = Cross3(z, x);
    out = {{x.x, y.x, z.x, 0.0f,
            x.y, y.y, z.y, 0.0f,
            x.z, y.z, z.z, 0.0f,
            -Dot3(x, eye), -Dot3(y, eye), -Dot3(z, eye), 1.0f}};
}

void MakeOrthoMatrixRH(SMatrix44& out, float width, float height, float n, float f, int flags, float e)
{
    SMatrix44 m{};
    m.At(0, 0) = 2.0f / width;
    m.At(1, 1) = 2.0f / height;
    if (flags & 2) {
        m.At(2, 2) = 1.0f / (n - f);
        m.At(3, 2) = n / (n - f);
    } else {
        m.At(2, 2) = (n + f) / ((n - f) * f);
        m.At(3, 2) = 2.0f * n * f / ((n - f) * f);
    }
    m.At(3, 3) = 1.0f / e;
    out = m;
}

void MakePerspectiveFovMatrixRH(SMatrix44& out, float fov, float aspect, float n, float f, int flags, float e)
{
    SMatrix44 m{};
    m.At(1, 1) = 1.0f / (std::tan(fov * 0.5f) * e);
    m.At(0, 0) = m.At(1, 1) / aspect;
    if (flags & 2) {
        m.At(2, 2) = f / (n - f);
        m.At(3, 2) = n * f / (n - f);
    } else {
        m.At(2, 2) = (n + f) / (n - f);
        m.At(3, 2) = 2.0f * n * f / (n - f);
    }
    m.At(2, 3) = -1.0f;
    out = m;
}

} // namespace vexa
