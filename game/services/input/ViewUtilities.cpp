#include "game/services/input/ViewUtilities.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;
// Forward components this close to 0 count as looking straight up or down.
constexpr float kVerticalEpsilon = 25.0f / 2097152.0f;

} // namespace

void MakeViewportMatrix(vexa::SMatrix44& out, float fWidth, float fHeight, float fDepthMin, float fDepthMax)
{
    const float fHalfWidth = fWidth / 2.0f;
    const float fHalfHeight = fHeight / 2.0f;
    out.SetRow(0, {fHalfWidth, 0.0f, 0.0f, 0.0f});
    out.SetRow(1, {0.0f, -fHalfHeight, 0.0f, 0.0f});
    out.SetRow(2, {0.0f, 0.0f, fDepthMax - fDepthMin, 0.0f});
    out.SetRow(3, {fHalfWidth, fHalfHeight, fDepthMin, 1.0f});
}

void MakeLookRotationMatrixB(std::array<vexa::SVector4, 3>& out, const vexa::SVector4& forward,
                             const vexa::SVector4& up)
{
    vexa::SVector4 direction;
    vexa::NormalizeVector3KeepW(direction, forward);
    vexa::SVector4 side = up;
    if (std::fabs(direction.x) < kVerticalEpsilon && std::fabs(direction.z) < kVerticalEpsilon) {
        // Up and forward would be parallel: take an up along z instead.
        side = up.y > 0.0f ? vexa::SVector4{0.0f, 0.0f, -direction.y, 0.0f}
                           : vexa::SVector4{0.0f, 0.0f, direction.y, 0.0f};
    }
    vexa::SMatrix44 rotation;
    vexa::MakeLookRotationMatrix(rotation, direction, side);
    for (int nRow = 0; nRow < 3; ++nRow) {
        out[static_cast<std::size_t>(nRow)] = rotation.Row(nRow);
        out[static_cast<std::size_t>(nRow)].w = 0.0f;
    }
}

const vexa::SVector4& GetDefaultUpVector()
{
    static constexpr vexa::SVector4 kUp{0.0f, 1.0f, 0.0f, 0.0f};
    return kUp;
}

float GetHeadingAngle(const vexa::SVector4& v)
{
    const float fLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(fLength > 0.0f)) return 0.0f;
    float fAngle = -std::atan2(-v.x / fLength, v.z / fLength);
    // Negative angles are raised first: a tiny negative angle rounds up to
    // 2 pi itself, which the second loop then takes back to 0.
    while (fAngle < 0.0f) fAngle += kTwoPi;
    while (fAngle >= kTwoPi) fAngle -= kTwoPi;
    return fAngle;
}
