#pragma once
// pending: the view parameter block (a view's camera, its lights of the
// four kinds with their colours, directions and occlusion arrays, its fog
// and shadow inputs) and the light-constant packing that reads it. Until
// then a view is its camera and the number of lights of each kind, which is
// what the shared shader context reads when a shader becomes current.

#include <cstdint>

namespace vexa {

struct S_CAMERA;

inline constexpr std::uint32_t kLightKindCount = 4; // directional, point, spot, hemisphere

struct ViewParameterBlock {
    S_CAMERA* m_pCamera = nullptr;
    std::uint32_t m_anLightCounts[kLightKindCount] = {};
};

} // namespace vexa
