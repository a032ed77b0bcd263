#pragma once
// The shader object: the base of every shader of the graphics library. It
// holds the device, the allocator, the archive and the shared context it
// was set up with, its own parameter rows (the option block) and up to four
// extra parameter blocks, one program array per stage, the texture slots
// and their values, the material texture list and texture set, the two
// binding tables, the selected option records and the selected variant.
//
// Every draw or compute pass drives a shader through the 59 operations
// declared here, in this order; `CStandardShader` implements them and every
// shader class changes behaviour by overriding some of them. Operation 0 is
// the destructor, whose body is DestroyShaderInstance; operation 2 is the
// reference release of CResource.
//
// State flags: see the kShaderState* bits below.

#include "engine/gfx/device/ShaderOptions.h"
#include "engine/gfx/shaders/MaterialTextureList.h"
#include "engine/gfx/shaders/ShaderBindingTable.h"
#include "engine/platform/context/Resource.h"

#include <cstdint>

namespace vexa {

class CGraphicsDevice;
class IMemoryAllocator;
class ShaderArchive;
class ShaderSharedContext;
class TextureSlotTable;
struct ShaderParameterBlock;
struct TextureDescription;

// A program object of one stage (a counted reference to the archive's
// program description and its parameter bindings); built by the program
// creation of the standard shader.
struct ShaderStageProgram;
// The compute target the compute-target family of operations binds on.
class ShaderComputeTarget;
// A feature component of a decorated shader's chain.
class ShaderFeatureComponent;

// What a system resource or texture binding reads of a texture view.
struct STextureView {
    std::uint32_t m_nMipCount = 1;
    std::uint32_t m_nWidth = 1;
};

// One entry of a parameter reference array: the 16-bit id (the hint on the
// way in, the packed id found on the way out) and the parameter's name.
struct ShaderParameterReference {
    std::int32_t m_nId = 0;
    const char* m_pszName = nullptr;
};

// A count, then that many references.
struct ShaderParameterReferenceArray {
    std::uint32_t m_nCount = 0;
    ShaderParameterReference* m_pEntries = nullptr;
};

// ---- State flags ---------------------------------------------------------------------
// Drawn on a separate path by the render passes (set by some constructors).
inline constexpr std::uint32_t kShaderStateSeparatePath = 0x1;
// The shader is a standard-shader variant: slot values are collected with
// per-kind decoding and the material texture list is not validated.
inline constexpr std::uint32_t kShaderStateDecodeTextureSlots = 0x2;
// SelectParameterSet re-selects the program entry list at once.
inline constexpr std::uint32_t kShaderStateReselectAtOnce = 0x4;
// The program objects of the selected variant must be re-applied.
inline constexpr std::uint32_t kShaderStateRebuildPrograms = 0x8;
// The program entry list must be re-selected from the selector indices.
inline constexpr std::uint32_t kShaderStateReselect = 0x10;
// A working-block word changed: the parameter set must be refreshed.
inline constexpr std::uint32_t kShaderStateWorkingChanged = 0x20;
// The texture slots must be collected again.
inline constexpr std::uint32_t kShaderStateCollectSlots = 0x40;
// The material texture list differs from the one the programs were
// validated against.
inline constexpr std::uint32_t kShaderStateTextureListChanged = 0x80;
// The material textures must be bound again (also set when the binding
// list was switched and re-enumerated).
inline constexpr std::uint32_t kShaderStateBindMaterialTextures = 0x100;
// The collected slot values changed.
inline constexpr std::uint32_t kShaderStateSlotValuesChanged = 0x200;
// The view's shadow textures must be bound to the shadow slots: set when
// the lighting record asks for shadows, and when the shadow slot layout
// changed.
inline constexpr std::uint32_t kShaderStateBindShadowTextures = 0x400;
// Set while the asynchronous-compute decorator commits.
inline constexpr std::uint32_t kShaderStateAsyncCommit = 0x800;
// The device's alternate texture mode the texture options were chosen for.
inline constexpr std::uint32_t kShaderStateAlternateTextures = 0x1000;
// Reported by QueryStateFlag.
inline constexpr std::uint32_t kShaderStateReported = 0x2000;
// The state flags a shader starts with.
inline constexpr std::uint32_t kShaderInitialState = 0x3c0;

// ---- Availability flags (two bits per option table: has records, has several) ---------
inline constexpr std::uint32_t kShaderAvailableLighting = 0x1;
inline constexpr std::uint32_t kShaderSeveralLighting = 0x2;
inline constexpr std::uint32_t kShaderAvailablePacked = 0x4;
inline constexpr std::uint32_t kShaderSeveralPacked = 0x8;
inline constexpr std::uint32_t kShaderAvailableSkinning = 0x10;
inline constexpr std::uint32_t kShaderSeveralSkinning = 0x20;
inline constexpr std::uint32_t kShaderAvailableMaterialSource = 0x40;
inline constexpr std::uint32_t kShaderSeveralMaterialSource = 0x80;
inline constexpr std::uint32_t kShaderAvailableTexture = 0x100;
inline constexpr std::uint32_t kShaderSeveralTexture = 0x200;
inline constexpr std::uint32_t kShaderAvailableCode = 0x400;
inline constexpr std::uint32_t kShaderSeveralCode = 0x800;
inline constexpr std::uint32_t kShaderAvailableParameterSets = 0x1000;
inline constexpr std::uint32_t kShaderSeveralParameterSets = 0x2000;

// The program arrays are in the archive's stage order (vertex, pixel, hull,
// domain, geometry, compute).
inline constexpr std::uint32_t kProgramStageCount = kArchiveStageCount;

inline constexpr std::uint32_t kShaderTextureSlotCount = 16;
// The slot texture, binding and name arrays have one more entry: what the
// binding tables assign to no slot lands there and is never bound.
inline constexpr std::uint32_t kShaderSlotArraySize = kShaderTextureSlotCount + 1;
inline constexpr std::uint32_t kShaderSlotNameCount = kShaderTextureSlotCount;
inline constexpr std::uint32_t kShaderParameterBlockSlots = 4;
inline constexpr std::uint32_t kShaderSelectorCount = 7;
// The mark of a slot texture that must be collected again.
inline const TextureDescription* const kUnsetSlotTexture = reinterpret_cast<const TextureDescription*>(1);

class CShader : public CResource {
public:
    static constexpr std::uint32_t kParameterBlockSlots = kShaderParameterBlockSlots;

    // InitShaderInstance: one reference, every reference clear, state 0x3c0.
    CShader();
    // DestroyShaderInstance.
    ~CShader() override;

    // ---- The 59 operations, in table order (0 is the destructor, 2 Release) ---------
    virtual bool QueryResource(void* pResult, std::uint32_t nKind) = 0;
    // Runs the destructor, then returns the memory to the allocator the
    // shader was set up with (none: the memory is its creator's).
    virtual void DeleteThis() = 0;
    virtual void ReleasePrograms() = 0;
    virtual bool SelectLightingOptions(const ShaderOption1& description) = 0;
    virtual bool SelectPackedOptions(std::uint32_t nDescription) = 0;
    virtual bool SelectSkinningOptions(const ShaderOption3& description) = 0;
    virtual bool SelectMaterialSourceOptions(const ShaderOption4& description) = 0;
    virtual bool SelectTextureOptions(const ShaderOption5& description) = 0;
    virtual bool SelectCodeOptions(const ShaderOption6& description) = 0;
    virtual bool BindCompute(ShaderComputeTarget* pTarget, std::uint32_t nA, std::uint32_t nB) = 0;
    virtual bool Bind() = 0;
    virtual void UnbindCompute(ShaderComputeTarget* pTarget) = 0;
    virtual void Unbind() = 0;
    virtual std::uint32_t GetComputeVariantCount() = 0;
    virtual std::uint32_t GetVariantCount() = 0;
    virtual void EndComputeVariants() = 0;
    virtual void EndVariants() = 0;
    virtual bool SelectComputeVariant(ShaderComputeTarget* pTarget, std::int32_t nVariant) = 0;
    virtual bool SelectVariant(std::int32_t nVariant) = 0;
    virtual void ResetComputeVariant() = 0;
    virtual void ResetVariant() = 0;
    virtual void CommitComputeParameters(ShaderComputeTarget* pTarget) = 0;
    virtual void CommitParameters() = 0;
    virtual bool PrepareCompute(ShaderComputeTarget* pTarget, std::uint32_t nA, std::uint32_t nB) = 0;
    virtual bool GetDispatchSize(std::uint32_t* pX, std::uint32_t* pY, std::uint32_t* pZ) = 0;
    virtual bool QueryCapabilityA() = 0;
    virtual std::uint32_t QueryStateFlag() = 0;
    virtual bool QueryCapabilityB() = 0;
    virtual ShaderFeatureComponent* FindFeatureComponent(const char* pszName) = 0;
    virtual std::uint32_t CountNameListItems(const void* pRecord) = 0;
    virtual std::uint32_t GetNameListItem(char* pBuffer, std::uint32_t nSize, const void* pRecord,
                                          std::uint32_t nIndex) = 0;
    virtual const char* GetShaderName() = 0;
    virtual void ResolveParameterReferences(ShaderParameterReferenceArray* pReferences) = 0;
    virtual void SetSystemResource(std::uint32_t nType, const STextureView* pView, CResource* pResource) = 0;
    virtual bool QueryCapabilityC() = 0;
    virtual std::uint32_t GetPassCounts(const void* pItem, std::uint32_t* pPasses, std::uint32_t* pSubPasses) = 0;
    virtual bool BeginPasses() = 0;
    virtual void EndPasses() = 0;
    virtual bool BeginPass(std::uint32_t nPass) = 0;
    virtual void EndPass() = 0;
    virtual bool BeginSubPass(std::uint32_t nSubPass) = 0;
    virtual void EndSubPass() = 0;
    virtual void DrawPassItem(const void* pGeometry) = 0;
    virtual void BindSystemResource(std::uint32_t nType, const STextureView* pView, CResource* pResource) = 0;
    virtual bool Initialize() = 0;
    virtual void EnumerateParameters(ShaderBindingTable* pTables) = 0;
    virtual void OnParameterSetMismatch() = 0;
    virtual bool ParameterSetMatches(const std::uint8_t* pSet, const std::uint8_t* pWorking) = 0;
    virtual bool SetLightingOptionsIndex(std::uint32_t nIndex) = 0;
    virtual bool SetPackedOptionsIndex(std::uint32_t nIndex) = 0;
    virtual bool SetSkinningOptionsIndex(std::uint32_t nIndex) = 0;
    virtual bool SetMaterialSourceOptionsIndex(std::uint32_t nIndex) = 0;
    virtual bool SetTextureOptionsIndex(std::uint32_t nIndex) = 0;
    virtual bool SetCodeOptionsIndex(std::uint32_t nIndex) = 0;
    virtual bool SelectParameterSet(std::uint32_t nIndex) = 0;
    virtual void OnComputeVariantSelected(ShaderComputeTarget* pTarget, std::int32_t nVariant) = 0;
    virtual void OnComputeSectionVariant(std::int32_t nVariant) = 0;

    // ---- Base operations other subsystems call directly -----------------------------
    // Stores the block in the first empty of the four slots with one more
    // reference; false, nothing changed, when all four are taken or there
    // is no block.
    bool AddParameterBlock(ShaderParameterBlock* pBlock);
    // Takes a material's texture list and texture set (none allowed); the
    // first record-count records' texture indices are raised by
    // nIndexOffset. The result is the texture-list validation's, true when
    // none applies; the list, set and flags are stored either way.
    bool SetMaterialTextures(const MaterialTextureList& list, TextureSlotTable* pTextureSet,
                             std::uint32_t nIndexOffset);
    // Writes parameter nId (a 14-bit id; larger ids name an extra parameter
    // block) from element nFirst, nCount elements of pData; pszName helps
    // find it. False when no table knows it.
    bool SetParameter(std::uint32_t nId, std::uint32_t nFirst, std::uint32_t nCount, const void* pData,
                      const char* pszName);
    // Writes a parameter of the four extra blocks, starting with the one
    // the id names and going on cyclically. False when none has it.
    bool SetParameterGeneric(std::uint32_t nId, std::uint32_t nFirst, std::uint32_t nCount, const void* pData,
                             const char* pszName);

    // Collects the slot values and textures of a standard-shader variant,
    // decoding by texture kind; the number of slots.
    static std::uint32_t CollectTextureSlotsWithDecode(CShader& shader, const MaterialTextureList& list,
                                                       TextureSlotTable* pTextureSet, float* pValues,
                                                       const TextureDescription** ppSlots);

    // ---- Members ---------------------------------------------------------------------
    CGraphicsDevice* m_pDevice = nullptr;          // one reference, counted under the engine lock
    IMemoryAllocator* m_pAllocator = nullptr;      // the shader's memory and its program objects
    ShaderArchive* m_pArchive = nullptr;           // one plain reference; none without an archive
    ShaderSharedContext* m_pSharedContext = nullptr; // one reference
    ShaderParameterBlock* m_pOptionBlock = nullptr;  // the class's own rows; none without them
    ShaderParameterBlock* m_apParameterBlocks[kShaderParameterBlockSlots] = {}; // one reference each
    // One array per stage (vertex, pixel, hull, domain, geometry, compute),
    // one slot per program of that stage in the archive; storage is the
    // creator's.
    ShaderStageProgram** m_apStagePrograms[kProgramStageCount] = {};
    // The texture collected for each slot (kUnsetSlotTexture: collect
    // again) and the per-slot data taken from the binding tables.
    const TextureDescription* m_apSlotTextures[kShaderSlotArraySize] = {};
    const void* m_apSlotBindingData[kShaderSlotArraySize] = {};
    ShaderBindingTable m_bindingTables{};
    float m_afSlotValues[kShaderTextureSlotCount] = {};
    MaterialTextureList m_materialTextures{};
    std::uint32_t m_nCollectedSlotCount = 0;
    // The current binding list in the archive's data (reported by
    // EnumerateParameters); null before set-up.
    const std::uint8_t* m_pBindingList = nullptr;
    TextureSlotTable* m_pTextureSet = nullptr; // one reference
    std::uint32_t m_nAvailabilityFlags = 0;
    // The selected option records: lighting (word 0, light-count limits
    // directional/point/spot/hemisphere in words 1-4, excluded light kind 5,
    // fog mode 6, fog formula variant 7, shadow flags 8, shadow-texture
    // count code 9), packed, skinning, material source, texture (word 0
    // texture flags, word 1 texture-slot count) and code options.
    ShaderOption1 m_lightingOptions{};
    std::uint32_t m_nPackedOptions = 0;
    ShaderOption3 m_skinningOptions{};
    ShaderOption4 m_materialSourceOptions{};
    ShaderOption5 m_textureOptions{};
    ShaderOption6 m_codeOptions{};
    // The selected parameter set and the working program-option block, in
    // storage given at set-up (each of the archive's set size).
    std::uint8_t* m_pSelectedBlock = nullptr;
    std::uint8_t* m_pWorkingBlock = nullptr;
    // Bytes of each of the two blocks (0 without them).
    std::uint32_t m_nParameterSetSize = 0;
    // Option selectors 0-6: lighting, packed, skinning, material source,
    // texture, code, parameter set.
    std::uint32_t m_anSelectorIndices[kShaderSelectorCount] = {};
    // The first program entry of the current combination.
    const std::uint8_t* m_pProgramEntries = nullptr;
    // The texture-slot names and the slot layout the name rebuild keeps.
    const char* m_apSlotNames[kShaderSlotArraySize] = {};
    std::uint32_t m_nFirstExtraSlot = 0;
    std::uint32_t m_nFirstShadowSlot = 0xFFFFFFFFu; // -1: no shadow slots
    std::uint32_t m_nShadowCount = 0;
    std::uint32_t m_nSlotCount = 0;                 // the texture-slot count
    // The archive's mask of the shared general rows its programs read.
    std::uint64_t m_nSystemConstantMask = 0;
    // A pointer and a count the interface operations keep.
    const void* m_pPassList = nullptr;
    std::uint32_t m_nPassListCount = 0;
    std::int32_t m_nSelectedVariant = -1; // -1: none
    std::uint32_t m_nStateFlags = kShaderInitialState;

protected:
    friend CShader* InitShaderInstance(CShader* pShader);
    // The last reference went: DeleteThis.
    void Destroy() override { DeleteThis(); }
};

// Word nWord of the working block; 0 when the block has no such word.
std::uint32_t ReadWorkingWord(const CShader& shader, std::uint32_t nWord);
// Stores word nWord of the working block; false, nothing written, when the
// shader has no working block or the block no such word.
bool WriteWorkingWord(CShader& shader, std::uint32_t nWord, std::uint32_t nValue);

// The shared context the shader was set up with, else the one shared
// context (a shader built without the set-up uses the published one).
ShaderSharedContext* ContextOf(const CShader& shader);
// The shader's device, else the given context's; none without either.
CGraphicsDevice* DeviceOf(const CShader& shader, const ShaderSharedContext* pContext);

// The base constructor body: one reference, no device, archive, shared
// context, option block, parameter blocks, program arrays, texture set or
// binding list, state flags 0x3c0. Returns the shader.
CShader* InitShaderInstance(CShader* pShader);
// The base destructor body: releases the programs and the archive, leaves
// the shared context without this shader as current, drops the parameter
// blocks, the texture set, the shared context and the device.
void DestroyShaderInstance(CShader* pShader);

} // namespace vexa
