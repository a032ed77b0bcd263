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
// prototype and makes no shader. The class-level record of a decorated
// shader (CDecoratedShader) stands in for what the decorator and its
// feature chain keep: a constant slot table (the real build writes these
// rows into the option block), the constant base index, the program's
// feature list (the feature chain), the user constant block, the parameter
// names, the declared boolean parameters and the renderer's shared
// resource.

#include "engine/gfx/shaders/StandardShader.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

class CGraphicsDevice;

// One constant slot: 16 bits that read 1 once the slot has been written, a
// 16-byte value, and for range slots a data pointer with the first index
// and count of the range to upload.
struct SShaderConstantSlot {
    std::uint16_t m_nValid = 0;
    std::uint16_t m_nRangeFirst = 0;
    std::uint16_t m_nRangeCount = 0;
    const void* m_pRangeData = nullptr;
    float m_afValue[4] = {0, 0, 0, 0};
};

// The 64 constant slots of a decorated shader and the mask of those changed
// since the last upload (bit i = slot i).
struct SShaderConstantTable {
    static constexpr std::uint32_t kSlotCount = 64;

    std::uint64_t m_nDirtyMask = 0;
    SShaderConstantSlot m_aSlots[kSlotCount];

    bool IsDirty(std::uint32_t nSlot) const { return nSlot < kSlotCount && ((m_nDirtyMask >> nSlot) & 1u) != 0; }
    void MarkDirty(std::uint32_t nSlot)
    {
        if (nSlot < kSlotCount) m_nDirtyMask |= std::uint64_t{1} << nSlot;
    }
    // Stores the value, marks the slot dirty and valid, unless the slot is
    // already valid with four equal components (a NaN never equals, so a
    // NaN is written every time). False for a slot outside the table, which
    // is left alone.
    bool StoreIfChanged(std::uint32_t nSlot, const float (&afValue)[4]);
    // The same for a 32-bit integer in the first word; the other three words
    // are kept.
    bool StoreIntIfChanged(std::uint32_t nSlot, std::int32_t nValue);
};

// A named 32-bit parameter of a shader feature.
struct SShaderFeatureParameter {
    std::string m_name;
    std::uint32_t m_nValue = 0;
};

struct SShaderFeature {
    std::string m_name;
    std::vector<SShaderFeatureParameter> m_parameters;
};

// The program record of a decorated shader: its features by name, and the
// 32-byte constant blocks attached to its constant slots.
struct SShaderProgram {
    struct SAttachedBlock {
        std::uint32_t m_nSlot = 0;
        const void* m_pBlock = nullptr;
    };
    std::vector<SShaderFeature> m_features;
    std::vector<SAttachedBlock> m_attachedBlocks;
};

// Binds a 32-byte constant block to constant slot nSlot of the program
// (kind 4): a later attach to the same slot replaces the earlier one.
void AttachParameterDataKind4(SShaderProgram& program, std::uint32_t nSlot, const void* pBlock);
// The block attached to slot nSlot, or null.
const void* FindAttachedParameterData(const SShaderProgram& program, std::uint32_t nSlot);

// The shader's parameter table: parameter names in index order.
struct SShaderParameterTable {
    std::vector<std::string> m_names;
};

// A shader of a decorated class with the class-level record the decorator
// keeps for it.
class CDecoratedShader : public CStandardShader {
public:
    SShaderConstantTable m_constants;
    // Index of the shader's first constant slot of its own.
    std::uint32_t m_nConstantBase = 0;
    SShaderProgram* m_pProgram = nullptr;
    // The user constant block, its size and the allocator it came from.
    void* m_pUserConstantBlock = nullptr;
    std::uint32_t m_nUserConstantBlockSize = 0;
    IMemoryAllocator* m_pUserConstantAllocator = nullptr;
    // Null when the shader has no parameter table.
    const SShaderParameterTable* m_pParameterTable = nullptr;
    // Boolean parameters declared on the shader, by name.
    std::vector<std::string> m_declaredBools;
    // The renderer's shared resource the shader keeps (one reference).
    CResource* m_pSharedResource = nullptr;
    // Whether the standard material or render-state set-up has run.
    bool m_bMaterialDefaultsApplied = false;
    bool m_bPatternMapBound = false;
};

// Runs the shader's base initialisation; false stops the caller's.
bool InitShaderBase(CDecoratedShader& shader);
// The shader's base release: gives back what the base holds.
void ReleaseShaderBase(CDecoratedShader& shader);

// Declares a boolean shader parameter by name (once per name).
void DeclareBoolShaderParameter(CDecoratedShader& shader, std::string_view name);
// Index of the named parameter in the shader's parameter table; -1 when the
// name is absent or the shader has no table.
std::int32_t FindShaderParameterIndex(const CDecoratedShader& shader, std::string_view name);

// The standard material set-up of a shader.
void ApplyStandardMaterialDefaults(CDecoratedShader& shader);
// The standard render-state set-up of a shader.
void BindPatternMapParameters(CDecoratedShader& shader);

// Creates a shader of the prototype's class through its decorator: (device,
// prototype whose reference the call takes over, feature-component count,
// feature components, allocator, programs flag, program-creation argument,
// shader). The prototype's reference is released in every case.
// pending: the classes built so far are made by CreateShaderThroughDecorator<T>
// (ShaderDecorator.h); this untyped creator stays for the effect-shader
// classes above, whose creators the decorator subsystem adds.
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

class CVEXAPhysicallyBasedEffectShader : public CDecoratedShader {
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
class CVEXAPhysicallyBasedEffectShaderB : public CDecoratedShader {
public:
    SEffectTextureTable m_textures;
    CResource* m_apHeldObjects[3] = {}; // one reference each
};

// A shader with the "MultiAmbientSpecularMap" feature: its map count, group
// count, branch flag and the 32-byte feature constant block.
class CMultiAmbientSpecularShader : public CDecoratedShader {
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
