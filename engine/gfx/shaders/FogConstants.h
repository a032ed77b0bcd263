#pragma once
// The fog record a view hands to the shared shader context, and the
// three-point fog constants derived from it. The rest of the fog,
// scattering, shadow-mode and fade-plane constants are members of the
// shared context (ShaderSharedContext.h), which owns the settings they read.

#include <cstdint>

namespace vexa {

struct ShaderParameterBlock;

// 24 floats, six float4.
struct FogRecord {
    float m_afColour[4];    // F0-F3: fog colour, the near colour of three-point fog
    std::uint32_t m_nType;  // F4: the mode used when the context's fog mode is 5
    float m_fStart;         // F5
    float m_fEnd;           // F6
    float m_fAmbientScale;  // F7: ambient scale of mode-4 scattering; fourth fog component of mode 7
    float m_afScatter1[3];  // F8-F10: first scattering coefficients, one per colour channel
    float m_fScatterScale;  // F11
    float m_afScatter2[3];  // F12-F14: second scattering coefficients
    float m_fAsymmetry;     // F15: g of the second scattering term
    float m_fMiddle;        // F16: middle distance of three-point fog; density of mode 7
    float m_fBlend;         // F17: blend of three-point fog; third fog component of mode 7
    float m_afUnused[2];    // F18, F19
    float m_afFarColour[4]; // F20-F23: far colour of three-point fog
};
static_assert(sizeof(FogRecord) == 24 * 4);

// Smallest fog density and distance divisor.
inline constexpr float kFogEpsilon = 1.1920929e-05f;

// fogParam1For3PL = (x, y, t, 1 - t) with t the blend clamped to [0, 1],
// x = -1 / (middle - start) and y = -1 / (end - middle) (FLT_MAX where the
// distances do not rise); fogParam2For3PL = near colour - far colour. Both
// into the general block, dirty only on change.
void SetThreePointFogConstants(const FogRecord& record, ShaderParameterBlock* pGeneral);

} // namespace vexa
