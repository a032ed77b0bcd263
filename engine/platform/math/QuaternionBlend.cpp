#include "engine/platform/math/EngineMath.h"

#include <cmath>

namespace vexa {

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
