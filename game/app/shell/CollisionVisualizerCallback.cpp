#include "game/app/shell/CollisionVisualizerCallback.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 8> kShapeColors = {
    0x800000FFu, 0x80FF0000u, 0x8000FF00u, 0x808080FFu, 0x80FFFFFFu, 0x80FFFF00u, 0x80FF00FFu, 0x8000FFFFu,
};
constexpr std::uint32_t kOtherShapeColor = 0x80000000u;

} // namespace

std::uint32_t CCollisionVisualizerObjectCB::GetShapeColor(std::int32_t nShapeType)
{
    if (nShapeType < 0 || static_cast<std::size_t>(nShapeType) >= kShapeColors.size())
        return kOtherShapeColor;
    return kShapeColors[static_cast<std::size_t>(nShapeType)];
}
