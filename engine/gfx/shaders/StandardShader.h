#pragma once
// The standard shader: the implementation of the 59 shader operations that
// every shader class starts from and overrides in part. The trivial ones
// are final here (nothing drawn, false or 0 answered); the option
// selectors, stage binding, set-up, parameter sets and texture slots are
// the standard shader's own helpers below.
//
// Display-list protocol of a pass: Bind (false: skip the shader);
// GetVariantCount; per variant SelectVariant (false: skip it),
// CommitParameters, draw or dispatch, ResetVariant; EndVariants; Unbind.

#include "engine/gfx/shaders/Shader.h"

#include <cstdint>

namespace vexa {
struct ShaderParameterNameTable;
}

namespace vexa {

class CStandardShader : public CShader {
public:
    CStandardShader() = default;
    ~CStandardShader() override = default;

    bool QueryResource(void* pResult, std::uint32_t nKind) override;
    void DeleteThis() override;
    void ReleasePrograms() override;
    bool SelectLightingOptions(const ShaderOption1& description) override;
    bool SelectPackedOptions(std::uint32_t nDescription) override;
    bool SelectSkinningOptions(const ShaderOption3& description) override;
    bool SelectMaterialSourceOptions(const ShaderOption4& description) override;
    bool SelectTextureOptions(const ShaderOption5& description) override;
    bool SelectCodeOptions(const ShaderOption6& description) override;
    // PrepareCompute must agree, then the compute program of entry 0 on the
    // target.
    bool BindCompute(ShaderComputeTarget* pTarget, std::uint32_t nA, std::uint32_t nB) override;
    bool Bind() override;
    void UnbindCompute(ShaderComputeTarget* pTarget) override;
    void Unbind() override;
    std::uint32_t GetComputeVariantCount() override;
    std::uint32_t GetVariantCount() override;
    void EndComputeVariants() override;
    void EndVariants() override;
    bool SelectComputeVariant(ShaderComputeTarget* pTarget, std::int32_t nVariant) override;
    bool SelectVariant(std::int32_t nVariant) override;
    void ResetComputeVariant() override;
    void ResetVariant() override;
    void CommitComputeParameters(ShaderComputeTarget* pTarget) override;
    void CommitParameters() override;
    // The base shader refuses compute binding.
    bool PrepareCompute(ShaderComputeTarget* pTarget, std::uint32_t nA, std::uint32_t nB) override;
    bool GetDispatchSize(std::uint32_t* pX, std::uint32_t* pY, std::uint32_t* pZ) override;
    bool QueryCapabilityA() override;
    // 1 when state bit 0x2000 is set.
    std::uint32_t QueryStateFlag() override;
    bool QueryCapabilityB() override;
    ShaderFeatureComponent* FindFeatureComponent(const char* pszName) override;
    // The record's word at byte 36 is the offset, from the record, of a
    // zero-terminated list of names separated by ';' (0: no list). The
    // count is 1 plus the separators, less 1 for a trailing one.
    std::uint32_t CountNameListItems(const void* pRecord) override;
    // Item nIndex of that list: its length, and, when a buffer is given and
    // the item is shorter than nSize, the item with a terminating zero. The
    // buffer's first byte is cleared first. 0 without the list or item.
    std::uint32_t GetNameListItem(char* pBuffer, std::uint32_t nSize, const void* pRecord,
                                  std::uint32_t nIndex) override;
    const char* GetShaderName() override;
    void ResolveParameterReferences(ShaderParameterReferenceArray* pReferences) override;
    void SetSystemResource(std::uint32_t nType, const STextureView* pView, CResource* pResource) override;
    bool QueryCapabilityC() override;
    std::uint32_t GetPassCounts(const void* pItem, std::uint32_t* pPasses, std::uint32_t* pSubPasses) override;
    bool BeginPasses() override;
    void EndPasses() override;
    bool BeginPass(std::uint32_t nPass) override;
    void EndPass() override;
    bool BeginSubPass(std::uint32_t nSubPass) override;
    void EndSubPass() override;
    void DrawPassItem(const void* pGeometry) override;
    // Classes first handle the types they own; the rest goes to
    // SetSystemResource.
    void BindSystemResource(std::uint32_t nType, const STextureView* pView, CResource* pResource) override;
    bool Initialize() override;
    // Reports every binding of the current binding list into the tables.
    void EnumerateParameters(ShaderBindingTable* pTables) override;
    void OnParameterSetMismatch() override;
    // Any set matches.
    bool ParameterSetMatches(const std::uint8_t* pSet, const std::uint8_t* pWorking) override;
    bool SetLightingOptionsIndex(std::uint32_t nIndex) override;
    bool SetPackedOptionsIndex(std::uint32_t nIndex) override;
    bool SetSkinningOptionsIndex(std::uint32_t nIndex) override;
    bool SetMaterialSourceOptionsIndex(std::uint32_t nIndex) override;
    bool SetTextureOptionsIndex(std::uint32_t nIndex) override;
    bool SetCodeOptionsIndex(std::uint32_t nIndex) override;
    bool SelectParameterSet(std::uint32_t nIndex) override;
    void OnComputeVariantSelected(ShaderComputeTarget* pTarget, std::int32_t nVariant) override;
    void OnComputeSectionVariant(std::int32_t nVariant) override;

    // ---- Convenience operations of passes that draw one variant ---------------------
    // The base Bind, GetVariantCount and SelectVariant (0); the result of
    // SelectVariant, false when Bind refused.
    bool BindFirstVariant();
    // ResetVariant when the selected variant is 0, then EndVariants and
    // Unbind (all three as virtual calls).
    void EndBinding();

    // ---- The standard shader's helpers (they take any shader) -----------------------
    // Applies program entry nEntry: creates the missing program objects
    // when state bit 0x8 asks for it and binds the entry's six programs.
    static bool ApplyProgramEntry(CShader& shader, std::uint32_t nEntry);
    static bool BindComputeProgramOfEntry(CShader& shader, ShaderComputeTarget* pTarget, std::uint32_t nEntry);
    static bool CreateProgramObjects(CShader& shader);
    // Releases every program object of the six stage arrays.
    static void ReleaseProgramObjects(CShader& shader);
    static std::uint32_t CountStageParameters(const CShader& shader, std::uint32_t nStage);
    // Checks the material texture list against the texture options in
    // force and re-selects them when it does not fit; false when no record
    // fits exactly.
    static bool ValidateMaterialTextures(CShader& shader, const MaterialTextureList& list,
                                         TextureSlotTable* pTextureSet);
    static bool SetSkinning(CShader& shader, std::uint32_t nInfluences, std::uint32_t nMatrices,
                            std::uint32_t nRequestFlags, std::uint32_t nExtraCount);
    static bool SetMaterialSource(CShader& shader, std::uint32_t nBits, const float (*pColours)[4]);
    static void BindMaterialTextures(CShader& shader);
};

// ---- Set-up, parameter tables, parameter sets and texture slots ----------------------
// The second-stage set-up every shader's creator runs: device, allocator,
// archive, shared context (none: the one shared context), option block
// built in the given storage from the descriptor chain, up to four
// parameter blocks, the six program arrays (one slot per program of the
// archive), the parameter-set storage (twice the archive's set size); checks
// the archive's profiles, takes record 0 of every option table and the
// first entry list, runs Initialize and enumerates the binding list.
bool SetUpShader(CShader& shader, CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator, ShaderArchive* pArchive,
                 void* pOptionBlockStorage, const ShaderParameterNameTable* pOptionRows,
                 std::uint32_t nParameterBlocks, ShaderParameterBlock* const* ppParameterBlocks,
                 ShaderStageProgram** ppVertex, ShaderStageProgram** ppPixel, ShaderStageProgram** ppHull,
                 ShaderStageProgram** ppDomain, ShaderStageProgram** ppGeometry, ShaderStageProgram** ppCompute,
                 std::uint8_t* pParameterSetStorage, ShaderSharedContext* pSharedContext);
// Creates every program of the archive at once; false when any failed (the
// others are still made).
bool CreateShaderPrograms(CShader& shader, bool bReleaseBytecode);
// The block holding the named parameter (option block first, then the four
// parameter blocks) and its row in *pRow (-1 when none has it).
ShaderParameterBlock* FindShaderParameterBlock(CShader& shader, const char* pszName, std::int32_t* pRow);
bool SetShaderParameterByName(CShader& shader, const char* pszName, std::uint32_t nFirst, std::uint32_t nCount,
                              const void* pData);
// The first parameter block whose descriptor chain contains the node.
ShaderParameterBlock* FindShaderParameterBlockByNode(CShader& shader, const ShaderParameterNameTable* pNode);

// Switches to the archive's parameter set that matches the working block;
// false when none does (the working block is reset from the selected one).
bool RefreshShaderParameterSet(CShader& shader);

// The texture step of CommitParameters: collect, bind and record the slots.
void CommitTextureSlots(CShader& shader);
std::uint32_t CollectTextureSlotValues(CShader& shader, const MaterialTextureList& list,
                                       TextureSlotTable* pTextureSet, float* pValues,
                                       const TextureDescription** ppSlots);
// The shadow texture provider's textures (and jitter texture) into the
// shadow slots.
void BindShadowTextures(CShader& shader, const void* pProvider, const TextureDescription** ppSlots);
void PushTextureSlotValues(CShader& shader);

// ---- Parameter sets, working words and option-driven constants -------------------
// The archive's parameter-set count, and set nIndex (the shader's set size
// in bytes), or none when the index is past the count, the shader has no
// set size or the set would leave the archive's body.
std::uint32_t CountArchiveParameterSets(const CShader& shader);
const std::uint8_t* GetArchiveParameterSet(const CShader& shader, std::uint32_t nIndex);
// Stores word nWord of the working block when it differs from the stored
// one and then sets state bit 0x20; true when it changed. A shader without
// a working block, or without that word, is left alone.
bool UpdateWorkingWord(CShader& shader, std::uint32_t nWord, std::uint32_t nValue);
void SetWorkingWord0(CShader& shader, std::uint32_t nValue);
// The byte sign-extended to the word.
void SetWorkingWord1FromByte(CShader& shader, std::int8_t nValue);

} // namespace vexa
