#pragma once
// The state of a camera as the renderer reads it: where it stands and looks,
// its view, projection and view-projection matrices (row-vector convention,
// a point transforms as p x M), and its lens. The camera objects keep one of
// these; the shared shader context keeps a default one for views that bring
// no camera.

#include "engine/platform/math/EngineMath.h"

#include <cstdint>

namespace vexa {

struct S_CAMERA {
    SVector4 m_eye;
    SVector4 m_focus;
    SVector4 m_up;
    SMatrix44 m_view;
    SMatrix44 m_rolledView; // the view after the roll
    SMatrix44 m_projection;
    SMatrix44 m_viewProjection;
    float m_fNear;
    float m_fFar;
    float m_fFieldOfView; // vertical, radians
    float m_fAspect;
    float m_fOrthoScale;
    float m_afLens[3]; // further lens values
    float m_fRoll;
    std::uint32_t m_nFlags; // bit 0 orthographic, bit 1 reversed depth
};

inline constexpr std::uint32_t kCameraFlagOrthographic = 1u << 0;
inline constexpr std::uint32_t kCameraFlagReversedDepth = 1u << 1;

} // namespace vexa
