#pragma once
// What a view contributes to shading: its lights of four kinds, the ambient
// colour, the fog record and the camera, handed to the shared shader context
// in a ViewParameterBlock. The context turns it into rows of its shared
// blocks (ShaderSharedContext.h); the functions here pack the per-light
// arrays the standard programs read (litDir to litOcc) to the current
// shader's light limits and write them straight into the display list.

#include "engine/gfx/shaders/FogConstants.h"
#include "engine/platform/math/EngineMath.h"

#include <cstdint>

namespace vexa {

class CGraphicsDevice;
class ShaderSharedContext;
struct S_CAMERA;
struct ShaderParameterBlock;

inline constexpr std::uint32_t kLightKindCount = 4; // directional, point, spot, hemisphere
inline constexpr std::uint32_t kLightKindDirectional = 0;
inline constexpr std::uint32_t kLightKindPoint = 1;
inline constexpr std::uint32_t kLightKindSpot = 2;
inline constexpr std::uint32_t kLightKindHemisphere = 3;

struct DirectionalLightRecord {
    SVector4 m_direction;
    SVector4 m_colour;
};
struct PointLightRecord {
    SVector4 m_position;
    SVector4 m_colour;
    SVector4 m_ambient;
    SVector4 m_attenuation;
};
struct SpotLightRecord {
    SVector4 m_position;
    SVector4 m_direction;
    SVector4 m_colour;
    SVector4 m_ambient;
    SVector4 m_attenuation;
    SVector4 m_cone;
};
struct HemisphereLightRecord {
    SVector4 m_direction;
    SVector4 m_colour;
    SVector4 m_ambient;
};

struct ViewParameterBlock {
    std::uint32_t m_anLightCounts[kLightKindCount] = {};
    DirectionalLightRecord* m_pDirectionalLights = nullptr;
    PointLightRecord* m_pPointLights = nullptr;
    SpotLightRecord* m_pSpotLights = nullptr;
    HemisphereLightRecord* m_pHemisphereLights = nullptr;
    SVector4 m_ambient{};
    FogRecord m_fog{};
    S_CAMERA* m_pCamera = nullptr;
    // Supplies shadow textures to a shader whose lighting options have
    // shadow flags: a ShadowTextureProvider (ShaderTextureSlots.h) or none.
    void* m_pShadowTextureProvider = nullptr;
    // One value per directional, point and spot light; null for none.
    const float* m_apOcclusion[3] = {};
    std::uint64_t m_nReserved = 0;
};

// The four light-count limits of a shader's lighting options (directional,
// point, spot, hemisphere).
struct LightLimits {
    std::uint32_t m_an[kLightKindCount] = {};
};

// Packs litDir, litPos, litCol, litAmb, litAtt, litCos and litOcc from the
// context's view and extra lights to the limits, writing each row the
// lighting block reads when the light buffers or that row changed; stores
// the packed light counts and clears the light dirty bits of the lighting
// and light-buffer blocks.
void PackLightConstants(ShaderSharedContext& context, const LightLimits& limits);
// The same for a shader that lights in its own space: light directions
// through the upper 3x3 of the matrix (normalised when asked; a direction
// of zero length becomes the fill (0, 1, 0, 0)), light positions through
// the whole matrix. Fill values are not transformed.
void PackLightConstantsTransformed(ShaderSharedContext& context, const LightLimits& limits,
                                   const SMatrix44& matrix, bool bNormalise);
// Records one array-constant command per stage that binds the row (vertex,
// pixel, then hull, domain, geometry and compute when the row has further
// stages), each with min(count, the stage's bound element count) float4.
// False when the device has no cursor or the cursor ran out of room.
bool WriteLightConstantArray(ShaderParameterBlock* pLighting, CGraphicsDevice* pDevice, std::int32_t nRow,
                             std::uint32_t nCount, const SVector4* pValues);

} // namespace vexa
