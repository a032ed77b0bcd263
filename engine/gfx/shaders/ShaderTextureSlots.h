#pragma once
// Texture slots of a shader: what a view offers to the shadow slots, and the
// decode values a slot's texture kind asks of the pixel programs. The texture
// step itself (collection, material textures, shadow textures, slot values
// and the 16 pixel-stage bindings) is declared with the standard shader
// (StandardShader.h, CommitTextureSlots and its collectors).
//
// A shader binds up to 16 pixel-stage textures. Three sources fill them:
// the material texture list with its texture set (SetMaterialTextures), the
// records after the list's slots, bound by binding id through the shader's
// binding tables, and the shadow textures of the current view. Each source
// is collected when its state bit asks for it (0x40, 0x100, 0x400), so a
// change is collected once and only the bindings reach the display list on
// every draw, where the device's cache drops the repeats.

#include <cstdint>

namespace vexa {

class CShader;
struct TextureDescription;

// What the view's ViewParameterBlock names as its shadow texture provider:
// the shadow textures of the view (one per shadow slot of a receiving
// shader, at most four) and the jitter texture of soft shadows.
class ShadowTextureProvider {
public:
    static constexpr std::uint32_t kMaxShadowTextures = 4;

    virtual ~ShadowTextureProvider() = default;
    // The bind operation a shader's Bind asks of the view's provider: its
    // textures into the shader's shadow slots (BindShadowTextures).
    virtual void BindTextures(CShader& shader);

    // Texture i, none past the count.
    const TextureDescription* ShadowTexture(std::uint32_t i) const
    {
        return i < m_nShadowTextureCount && i < kMaxShadowTextures ? m_apShadowTextures[i] : nullptr;
    }

    std::uint32_t m_nShadowTextureCount = 0;
    const TextureDescription* m_apShadowTextures[kMaxShadowTextures] = {};
    // The jitter texture's view; none when the provider has none.
    const TextureDescription* m_pJitterTexture = nullptr;
};

// The pixel profile codes from which on the programs read full decode
// values; older profiles read them halved.
inline constexpr std::uint32_t kFullDecodeProfile = 0x10010;

// vSAMap for a slot texture of a kind: the scale and bias that turn its
// samples into the values the programs expect. Kind 4 (signed):
// (-128/127, 255/128, 0, 255/127); kind 2: (0, 0, 1, 1); kind 0:
// (1, 0, 1, 0); any other kind (1, 1, 0, 0). All four halved for a pixel
// profile code below kFullDecodeProfile.
void TextureKindDecodeValues(std::uint32_t nKind, std::uint32_t nPixelProfile, float (&afOut)[4]);

} // namespace vexa
