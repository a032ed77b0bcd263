#pragma once
// pending: the shader decorators, the shader classes they decorate and the
// standard material and render-state set-up. The real decorators measure the
// prototype's feature parameters, lay a feature chain behind the class's
// fields, run the second-stage set-up and create the programs; the base
// initialisation binds the shader's parameter blocks and the base release
// unbinds them; the effect shaders' base constant update writes the
// decorator's own slots. Until then: the base initialisation answers true,
// the base release gives back the user constant block and the shared
// resource, the effect shaders' base update answers true, the standard
// set-ups only mark the shader, and the decorator creator releases the
// prototype and makes no shader.

#include "engine/gfx/shaders/PendingShaderBase.h"

#include <cstdint>
#include <string_view>

namespace vexa {

class CGraphicsDevice;

// Runs the shader's base initialisation; false stops the caller's.
bool InitShaderBase(CShader& shader);
// The shader's base release: gives back what the base holds.
void ReleaseShaderBase(CShader& shader);

// Declares a boolean shader parameter by name (once per name).
void DeclareBoolShaderParameter(CShader& shader, std::string_view name);
// Index of the named parameter in the shader's parameter table; -1 when the
// name is absent or the shader has no table.
std::int32_t FindShaderParameterIndex(const CShader& shader, std::string_view name);

// The standard material set-up of a shader.
void ApplyStandardMaterialDefaults(CShader& shader);
// The standard render-state set-up of a shader.
void BindPatternMapParameters(CShader& shader);

// Creates a shader of the prototype's class through its decorator: (device,
// prototype whose reference the call takes over, feature-component count,
// feature components, allocator, programs flag, program-creation argument,
// shader). The prototype's reference is released in every case.
CShader* CreateShaderThroughDecorator(CGraphicsDevice* pDevice, CShader* pPrototype, std::uint32_t nComponents,
                                      const void* pComponents, IMemoryAllocator* pAllocator, std::uint32_t nPrograms,
                                      std::uint32_t nProgramArgument, CShader* pShader);

// Nine texture slots of an effect shader: owner (one reference held), view
// and float value; for slot 0 its highest mip index and the reciprocal of its
// width; and a byte set when a value changed.
struct SEffectTextureTable {
    static constexpr std::uint32_t kSlotCount = 9;

    CResource* m_apOwners[kSlotCount] = {};
    const STextureView* m_apViews[kSlotCount] = {};
    float m_afValues[kSlotCount] = {};
    float m_fHighestMip = 0.0f;
    float m_fReciprocalWidth = 0.0f;
    std::uint8_t m_nDirty = 0;
};

// The effect parameter record of the physically based effect shader.
struct SEffectParameters {
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fBlendT = 0.0f;
    float m_fBlendU = 0.0f;
    float m_afColourA[4] = {1, 1, 1, 1};
    float m_afColourB[4] = {1, 1, 1, 1};
};

class CVEXAPhysicallyBasedEffectShader : public CShader {
public:
    SEffectTextureTable m_textures;
    CResource* m_pHeldObject = nullptr; // one reference
    float m_afBaseColour[4] = {1, 1, 1, 1};
    std::uint32_t m_nBaseSlot = 0;
    // Entries whose highest non-null index gives the count slot's value.
    std::int32_t m_nEntryCount = 0;
    const void* const* m_ppEntries = nullptr;
    std::uint32_t m_nRangeMinimum = 0;
    std::uint8_t m_bCountDirty = 0;
    std::uint8_t m_bRangeDirty = 0;
    const SEffectParameters* m_pEffect = nullptr; // may be null
};

// The second physically based effect shader: its texture table and three
// held objects.
class CVEXAPhysicallyBasedEffectShaderB : public CShader {
public:
    SEffectTextureTable m_textures;
    CResource* m_apHeldObjects[3] = {}; // one reference each
};

// A shader with the "MultiAmbientSpecularMap" feature: its map count, group
// count, branch flag and the 32-byte feature constant block.
class CMultiAmbientSpecularShader : public CShader {
public:
    std::uint32_t m_nMapCount = 0;
    std::uint32_t m_nGroupCount = 0;
    bool m_bBranch = false;
    float m_afFeatureConstants[8] = {};
};

// The base constant update of the effect shader decorators; false skips the
// rest of the update.
bool UpdateEffectShaderBaseConstants(CVEXAPhysicallyBasedEffectShader& shader);

} // namespace vexa
