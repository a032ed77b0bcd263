#pragma once
// pending: the shader core (`vexa::CShader` and `vexa::CStandardShader`:
// construction and set-up against an archive's profile codes, option
// records and default blocks, program and variant switching, feature
// chains, parameter blocks and bindings, the upload of the dirty constant
// slots before a draw). Until then a shader is the record that program
// selection, the shader set-up routines and the shader classes read and
// write: its state flags, its constant slot table, its constant base index,
// its parameter-entry bindings, its program's feature list and attached
// constant blocks, its user constant block, its parameter table, its shared
// resource, its archive's binding block, slot names and option records, and
// the standard shader's parameter enumeration over the current binding
// block. Nothing here draws or uploads; the real build keeps the field
// meanings.

#include "engine/platform/context/Resource.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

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

// The 64 constant slots of a shader and the mask of those changed since the
// last upload (bit i = slot i).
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

// The program record of a shader: its features by name, and the 32-byte
// constant blocks attached to its constant slots.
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

// One entry of the shader's parameter block as far as binding goes: the
// kind of data bound (0 none, 2 external data, 3 a copy block, 4 a constant
// block), its address and size, and the entry's own value.
struct SParameterEntryBinding {
    std::uint32_t m_nKind = 0;
    const void* m_pData = nullptr;
    std::uint32_t m_nSize = 0;
    float m_afValue[4] = {0, 0, 0, 0};
};

// Storage for the value of one parameter-block entry: bytes per copy, a word
// left 0, the index of the current copy and the number of copies, then the
// copies (4x4 float matrices). Bound to an entry, the entry's value is the
// current copy.
struct ParameterCopyBlock {
    static constexpr std::uint32_t kCopies = 4;

    std::uint32_t m_nCopyBytes = 64;
    std::uint32_t m_nReserved = 0;
    std::uint32_t m_nCurrentCopy = 0;
    std::uint32_t m_nCopyCount = kCopies;
    float m_afCopies[kCopies][16] = {};
};

class CShader;
// Binds external data of nSize bytes to parameter-block entry nEntry (kind
// 2); false for an entry outside the block.
bool AttachParameterDataKind2(CShader& shader, std::uint32_t nEntry, const void* pData, std::uint32_t nSize);

// Binds a copy block to entry nEntry (kind 3, the data its current copy);
// without a block the entry goes back to unbound and its dirty bit is
// cleared. False for an entry outside the block.
bool AttachParameterDataKind3(CShader& shader, std::uint32_t nEntry, const ParameterCopyBlock* pBlock);
// Writes the entry's value where it differs (count floats, the rest kept)
// and marks it dirty then. False for an entry outside the block.
bool SetParameterEntryValue(CShader& shader, std::uint32_t nEntry, const float* pValues, std::uint32_t nCount);

// The shader's parameter table: parameter names in index order.
struct SShaderParameterTable {
    std::vector<std::string> m_names;
};

// What a texture binding reads of a texture view.
struct STextureView {
    std::uint32_t m_nMipCount = 1;
    std::uint32_t m_nWidth = 1;
};

class ShaderArchive;

// Bits of the shader's flags word (program selection).
inline constexpr std::uint32_t kShaderFlagRebuildPrograms = 1u << 3;
inline constexpr std::uint32_t kShaderFlagReselect = 1u << 4;
inline constexpr std::uint32_t kShaderFlagParametersEnumerated = 1u << 8;
inline constexpr std::uint32_t kShaderFlagShadowLayoutChanged = 1u << 10;

inline constexpr std::uint32_t kShaderSlotNameCount = 16;

// One parameter the shader reports from its binding block: a record's
// register (the first, or the second when it differs), slot code, value and
// name.
struct ShaderParameterReport {
    std::int16_t m_nRegister = 0;
    std::int16_t m_nSlotCode = 0;
    std::int16_t m_nValue = 0;
    const char* m_pszName = nullptr;
};

class ShaderParameterSink {
public:
    void Reset() { m_reports.clear(); }
    void Add(const ShaderParameterReport& report) { m_reports.push_back(report); }
    const std::vector<ShaderParameterReport>& Reports() const { return m_reports; }

private:
    std::vector<ShaderParameterReport> m_reports;
};

// The shader base record. Constructed with one reference, and state flags
// with bits 0x3c0 set (bits 0x2407 clear).
class CShader : public CResource {
public:
    CShader();

    // The shader's texture slot operation; the base keeps nothing.
    virtual void SetTextureSlot(std::uint32_t nSlot, const STextureView* pView, CResource* pOwner);
    // Run after the second-stage set-up; the base answers true.
    virtual bool Initialize();
    // Runs when the last reference goes: the shader's destructor, then its
    // block back to the allocator it came from (none: the block is its
    // creator's). A class that holds more releases it first, then calls the
    // base.
    virtual void DeleteThis();
    // Binds a texture view to a slot of the shader's own texture bindings
    // (none unbinds it).
    void BindTextureDirect(std::uint32_t nSlot, const STextureView* pView);
    const STextureView* FindDirectTexture(std::uint32_t nSlot) const;
    // Binds the shader for drawing; the base answers true.
    virtual bool Bind();
    // Writes the shader's parameters before a draw; the base writes none.
    virtual void CommitParameters();
    // Writes shader parameter nId: value type (1 float, 4 float4), count,
    // values, name or none. The stand-in keeps the last value per id.
    void SetParameter(std::uint32_t nId, std::uint32_t nType, std::uint32_t nCount, const float* pValues,
                      const char* pszName);
    // Whether a parameter set's key fits the working option block (four
    // words each); the base answers true.
    virtual bool MatchParameterSet(const std::uint32_t* pKey, const std::uint32_t* pOptions) const;

    static constexpr std::uint32_t kParameterEntryCount = 16;

    std::uint32_t m_nStateFlags = 0;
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
    SParameterEntryBinding m_aParameterEntries[kParameterEntryCount];
    // Bit i: parameter-block entry i changed.
    std::uint64_t m_nParameterDirtyMask = 0;
    // The working option block that parameter sets are matched against.
    std::uint32_t m_anWorkingOptions[4] = {0, 0, 0, 0};
    // Texture views bound directly in the shader's texture bindings, by
    // slot (the stand-in of the binding table).
    struct SDirectTexture {
        std::uint32_t m_nSlot = 0;
        const STextureView* m_pView = nullptr;
    };
    std::vector<SDirectTexture> m_directTextures;
    // Parameters written with SetParameter, the last value per id.
    struct SWrittenParameter {
        std::uint32_t m_nId = 0;
        std::uint32_t m_nType = 0;
        float m_afValue[4] = {0, 0, 0, 0};
    };
    std::vector<SWrittenParameter> m_writtenParameters;
    // The allocator the shader's block came from, for DeleteThis.
    IMemoryAllocator* m_pBlockAllocator = nullptr;

    // Reports each record of the current binding block: once for its first
    // register when that is not 0, once more for its second register when
    // that is not 0 and differs from the first.
    virtual void EnumerateParameters(ShaderParameterSink& sink);

    // Program selection's fields.
    ShaderArchive* m_pArchive = nullptr;           // reference held by the shader
    const std::uint8_t* m_pBindingBlock = nullptr; // in the archive's body; null before set-up
    const char* m_apSlotNames[kShaderSlotNameCount] = {};
    std::uint32_t m_anOption1Record[12] = {};      // word 8 shadow mode, word 9 shadow layout index
    std::uint32_t m_anOption5Record[10] = {};      // word 0 texture flags, word 1 texture stage count
    std::uint32_t m_nFirstExtraSlot = 0;
    std::uint32_t m_nFirstShadowSlot = 0xFFFFFFFFu; // -1: no shadow slots
    std::uint32_t m_nShadowCount = 0;
    std::uint32_t m_nSlotCount = 0;
    std::uint32_t m_anOptionValues[7] = {};
    const std::uint8_t* m_pSelectedEntries = nullptr; // the selected combination's first entry
    std::int32_t m_nVariant = -1;                    // -1: none
    std::uint32_t m_nFlags = 0;
    ShaderParameterSink m_parameters;

protected:
    void Destroy() override { DeleteThis(); }
};

} // namespace vexa
