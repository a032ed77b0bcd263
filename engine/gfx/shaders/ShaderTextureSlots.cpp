// The texture step of CommitParameters and its collectors: slot values and
// textures from the material texture list and its texture set, material
// textures bound through the binding tables, the view's shadow textures,
// the slot values pushed to texIdx, and the 16 pixel-stage bindings.
//
// Everything indexed here comes from material data or archive data (texture
// indices, slot counts, main-record index, binding values), so every index
// is checked against the array it addresses: a texture index outside the
// set gives no texture, a slot past the 16 slots is not written.

#include "engine/gfx/shaders/ShaderTextureSlots.h"

#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderOptions.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"

#include <algorithm>
#include <cstring>

namespace vexa {

namespace {

// texIdx holds the first eight slot values (two float4).
constexpr std::uint32_t kTexIdxValues = 8;

// Texture flags of the texture-options record read here.
constexpr std::uint32_t kTextureFlagFewerSlots = 0x1;    // fewer slots than the record's count fit
constexpr std::uint32_t kTextureFlagReordered = 0x8;     // the slots need not be in list order
constexpr std::uint32_t kTextureFlagMainTexture = 0x20;  // one more slot from the main record
constexpr std::uint32_t kTextureFlagMainValue = 0x80;    // ... with the main record's slot value
constexpr std::uint32_t kTextureFlagSignedFirst = 0x100; // record 0 of kind 4
constexpr std::uint32_t kTextureFlagSlotIndices = 0x200; // the programs read texIdx
// The main record's texture is taken at main index 0 only without these.
constexpr std::uint32_t kTextureFlagsMainAtZero = 0x140;

// Texture kinds of slot records (the record's second binding value).
constexpr std::uint32_t kKindPlain = 1;
constexpr std::uint32_t kKindSigned = 4;
// The second blend mode of a record that the decoding collection takes.
constexpr std::uint16_t kBlendModeTaken = 4;

// The texture of the set at an index from material data; none without a
// set or outside it.
const TextureDescription* TextureOfSet(TextureSlotTable* pSet, std::uint32_t nIndex)
{
    if (!pSet || pSet->m_nSlotCount <= 0 || nIndex >= static_cast<std::uint32_t>(pSet->m_nSlotCount))
        return nullptr;
    return pSet->Slots()[nIndex];
}

std::uint32_t TextureSlotCountOf(const CShader& shader)
{
    return std::min(shader.m_textureOptions.m_nCount, kShaderTextureSlotCount);
}

std::uint32_t RecordCountOf(const MaterialTextureList& list)
{
    return std::min<std::uint32_t>(list.m_nRecordCount, MaterialTextureList::kRecordCount);
}

std::uint32_t KindOf(const MaterialTextureRecord& record)
{
    return record.m_anBindingIds[1];
}

ShaderParameterBlock* GeneralBlockOf(CShader& shader)
{
    return shader.m_pSharedContext ? &shader.m_pSharedContext->GetGeneralBlock()->m_block : nullptr;
}

std::uint32_t PixelProfileOf(const CShader& shader)
{
    // Without an archive there are no programs to decode for: full values.
    return shader.m_pArchive ? shader.m_pArchive->ReadWord(kHeaderPixelProfile) : kFullDecodeProfile;
}

void WriteStageCount(CShader& shader, std::uint32_t nCount)
{
    if (ShaderParameterBlock* const pGeneral = GeneralBlockOf(shader))
        SetFloatConstant(pGeneral, kRow_nStageNum, static_cast<float>(nCount));
}

// Writes the slot value and texture of a binding entry's slot: the texture
// at its first value (16 and beyond: the seventeenth entry, never bound),
// the value at its second.
void StoreBoundTexture(CShader& shader, ShaderBindingEntry& entry, std::uint32_t nRecord,
                       const TextureDescription* pTexture, float fValue)
{
    entry.m_nWord = nRecord;
    const std::uint32_t nSlot =
        entry.m_nFirst >= 0
            ? std::min<std::uint32_t>(static_cast<std::uint32_t>(entry.m_nFirst), kShaderTextureSlotCount)
            : kShaderTextureSlotCount;
    shader.m_apSlotTextures[nSlot] = pTexture;
    shader.m_apSlotBindingData[nSlot] = entry.m_pData;
    if (entry.m_nSecond >= 0 && static_cast<std::uint32_t>(entry.m_nSecond) < kShaderTextureSlotCount)
        shader.m_afSlotValues[entry.m_nSecond] = fValue;
}

} // namespace

void ShadowTextureProvider::BindTextures(CShader& shader)
{
    BindShadowTextures(shader, this, shader.m_apSlotTextures);
}

void TextureKindDecodeValues(std::uint32_t nKind, std::uint32_t nPixelProfile, float (&afOut)[4])
{
    static constexpr float kSigned[4] = {-128.0f / 127.0f, 255.0f / 128.0f, 0.0f, 255.0f / 127.0f};
    static constexpr float kKind2[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static constexpr float kKind0[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    static constexpr float kOther[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    const float* const pValues = nKind == 4 ? kSigned : nKind == 2 ? kKind2 : nKind == 0 ? kKind0 : kOther;
    const float fScale = nPixelProfile < kFullDecodeProfile ? 0.5f : 1.0f;
    for (std::uint32_t i = 0; i < 4; ++i) afOut[i] = pValues[i] * fScale;
}

std::uint32_t CollectTextureSlotValues(CShader& shader, const MaterialTextureList& list,
                                       TextureSlotTable* pTextureSet, float* pValues,
                                       const TextureDescription** ppSlots)
{
    const std::uint32_t nFlags = shader.m_textureOptions.m_nFlags;
    const std::uint32_t c = TextureSlotCountOf(shader);
    pValues[0] = 0.0f;

    std::uint32_t i = 0;
    if (pTextureSet) {
        const std::uint32_t n = std::min<std::uint32_t>(list.m_nSlotCount, c);
        for (; i < n; ++i) {
            const MaterialTextureRecord& record = list.m_aRecords[i];
            pValues[i] = record.m_nSlotValue;
            ppSlots[i] = TextureOfSet(pTextureSet, record.m_nTextureIndex);
        }
    }
    for (; i < c; ++i) {
        ppSlots[i] = nullptr;
        pValues[i] = static_cast<float>(i);
    }

    // One more slot after the texture-options slots takes the main record.
    const bool bMainSlot = (nFlags & kTextureFlagMainTexture) && c < kShaderTextureSlotCount;
    if (bMainSlot) {
        const std::int32_t v = list.m_nMainRecord;
        // The index comes from material data: past the 16 records there is
        // no main record.
        const bool bHasMain = v >= 0 && static_cast<std::uint32_t>(v) < MaterialTextureList::kRecordCount;
        const MaterialTextureRecord* const pMain = bHasMain ? &list.m_aRecords[v] : nullptr;
        const bool bTakeTexture =
            pTextureSet && pMain && (v != 0 || list.m_nSlotCount == 0 || !(nFlags & kTextureFlagsMainAtZero));
        ppSlots[c] = bTakeTexture ? TextureOfSet(pTextureSet, pMain->m_nTextureIndex) : nullptr;
        if (nFlags & kTextureFlagMainValue)
            pValues[c] = pMain ? static_cast<float>(pMain->m_nSlotValue) : 0.0f;
    }
    const bool bExtra = bMainSlot && (nFlags & kTextureFlagMainValue);
    return c + (bExtra ? 1u : 0u);
}

std::uint32_t CShader::CollectTextureSlotsWithDecode(CShader& shader, const MaterialTextureList& list,
                                                     TextureSlotTable* pTextureSet, float* pValues,
                                                     const TextureDescription** ppSlots)
{
    const std::uint32_t nRecords = RecordCountOf(list);
    if (nRecords == 0) {
        WriteStageCount(shader, 0);
        return 0;
    }
    if (!pTextureSet) {
        const std::uint32_t c = TextureSlotCountOf(shader);
        for (std::uint32_t i = 0; i < c; ++i) {
            ppSlots[i] = nullptr;
            pValues[i] = 0.0f;
        }
        return c;
    }

    const MaterialTextureRecord& first = list.m_aRecords[0];
    const std::uint32_t nFirstKind = KindOf(first);
    std::uint32_t nFilled = 0;
    if (nFirstKind == kKindPlain || nFirstKind == kKindSigned) {
        float afDecode[4];
        TextureKindDecodeValues(nFirstKind, PixelProfileOf(shader), afDecode);
        if (ShaderParameterBlock* const pGeneral = GeneralBlockOf(shader))
            SetVectorConstant(pGeneral, kRow_vSAMap, afDecode[0], afDecode[1], afDecode[2], afDecode[3]);
        pValues[0] = first.m_nSlotValue;
        ppSlots[0] = TextureOfSet(pTextureSet, first.m_nTextureIndex);
        nFilled = 1;
    }
    bool bReordered = false;
    for (std::uint32_t r = 1; r < nRecords && nFilled < kShaderTextureSlotCount; ++r) {
        const MaterialTextureRecord& record = list.m_aRecords[r];
        if (KindOf(record) != kKindPlain || record.m_anBlendModes[1] != kBlendModeTaken) continue;
        pValues[nFilled] = record.m_nSlotValue;
        ppSlots[nFilled] = TextureOfSet(pTextureSet, record.m_nTextureIndex);
        if (record.m_nSlotValue != nFilled) bReordered = true;
        ++nFilled;
    }
    WriteStageCount(shader, nFilled);

    // A list that differs from the one the programs were chosen for may need
    // other texture options.
    if ((shader.m_nAvailabilityFlags & kShaderSeveralTexture) &&
        (shader.m_nStateFlags & kShaderStateTextureListChanged)) {
        shader.m_nStateFlags &= ~kShaderStateTextureListChanged;
        const ShaderOption5& current = shader.m_textureOptions;
        const bool bCountFits = current.m_nCount == nFilled ||
                                (current.m_nCount > nFilled && (current.m_nFlags & kTextureFlagFewerSlots));
        const bool bSignedFits = nFirstKind != kKindSigned || (current.m_nFlags & kTextureFlagSignedFirst);
        const bool bOrderFits =
            !bReordered || (current.m_nFlags & (kTextureFlagSlotIndices | kTextureFlagReordered));
        if (!(bCountFits && bSignedFits && bOrderFits)) {
            ShaderOption5 description;
            description.m_nFlags = (nFirstKind == kKindSigned ? kTextureFlagSignedFirst : 0u) |
                                   (bReordered ? kTextureFlagReordered : 0u);
            description.m_nCount = nFilled;
            // Slot 0's pair is the record's (unused, tag) pair; slots 1 to 7
            // have the seven pairs.
            description.m_nUnused = kBlendModeTaken;
            description.m_nTag = kBlendModeTaken;
            for (std::uint32_t p = 0; p + 1 < nFilled && p < ShaderOption5::kPairCount; ++p) {
                description.m_anPairs[p][0] = kBlendModeTaken;
                description.m_anPairs[p][1] = kBlendModeTaken;
            }
            shader.SelectTextureOptions(description);
        }
    }

    const std::uint32_t c = TextureSlotCountOf(shader);
    for (std::uint32_t i = nFilled; i < c; ++i) {
        ppSlots[i] = nullptr;
        pValues[i] = 0.0f;
    }
    return std::max(nFilled, c);
}

void CStandardShader::BindMaterialTextures(CShader& shader)
{
    const MaterialTextureList& list = shader.m_materialTextures;
    const std::uint32_t nRecords = RecordCountOf(list);
    for (std::uint32_t r = list.m_nSlotCount; r < nRecords; ++r) {
        const MaterialTextureRecord& record = list.m_aRecords[r];
        const TextureDescription* const pTexture = TextureOfSet(shader.m_pTextureSet, record.m_nTextureIndex);
        const float fValue = record.m_nSlotValue;
        const std::int32_t nPrimary = BindingEntryIndex(record.m_anBindingIds[0]);
        const std::int32_t nSecondary = BindingEntryIndex(record.m_anBindingIds[1]);
        if (nPrimary >= 0)
            StoreBoundTexture(shader, shader.m_bindingTables.m_aPrimary[nPrimary], r, pTexture, fValue);
        if (nSecondary >= 0)
            StoreBoundTexture(shader, shader.m_bindingTables.m_aSecondary[nSecondary], r, pTexture, fValue);
    }
    if (shader.m_bindingTables.m_nRegisterBound != 0) shader.m_nStateFlags |= kShaderStateSlotValuesChanged;
}

void BindShadowTextures(CShader& shader, const void* pProvider, const TextureDescription** ppSlots)
{
    const auto* const pShadows = static_cast<const ShadowTextureProvider*>(pProvider);
    const std::uint32_t nFirst = shader.m_nFirstShadowSlot;
    if (!pShadows || !ppSlots || nFirst >= kShaderTextureSlotCount) return;
    const std::uint32_t nCount = shader.m_nShadowCount;
    for (std::uint32_t i = 0; i < nCount && nFirst + i < kShaderTextureSlotCount; ++i)
        ppSlots[nFirst + i] = pShadows->ShadowTexture(i);
    const bool bJitter = (shader.m_lightingOptions.m_anWords[8] & 0x4u) != 0;
    if (bJitter && nFirst + nCount < kShaderTextureSlotCount)
        ppSlots[nFirst + nCount] = pShadows->m_pJitterTexture;
}

void PushTextureSlotValues(CShader& shader)
{
    shader.m_nStateFlags &= ~kShaderStateSlotValuesChanged;
    if (!(shader.m_textureOptions.m_nFlags & (kTextureFlagSlotIndices | kTextureFlagReordered))) return;
    if (!shader.m_pSharedContext) return;
    float* const pTexIdx = shader.m_pSharedContext->Data().m_avTexIdx;
    // texIdx holds eight values: a longer collection is compared as far as
    // texIdx reaches.
    const std::uint32_t nCompared =
        std::min(std::max<std::uint32_t>(
                     std::min<std::uint32_t>(shader.m_bindingTables.m_nRegisterBound, kTexIdxValues),
                     shader.m_nCollectedSlotCount),
                 kTexIdxValues);
    for (std::uint32_t i = 0; i < nCompared; ++i) {
        if (pTexIdx[i] == shader.m_afSlotValues[i]) continue;
        MarkConstantRowRange(GeneralBlockOf(shader), kRow_texIdx, 0, 2);
        std::memcpy(pTexIdx, shader.m_afSlotValues, kTexIdxValues * sizeof(float));
        return;
    }
}

void CommitTextureSlots(CShader& shader)
{
    if (shader.m_nStateFlags & kShaderStateCollectSlots) {
        const auto collect = (shader.m_nStateFlags & kShaderStateDecodeTextureSlots)
                                 ? &CShader::CollectTextureSlotsWithDecode
                                 : &CollectTextureSlotValues;
        shader.m_nCollectedSlotCount = collect(shader, shader.m_materialTextures, shader.m_pTextureSet,
                                               shader.m_afSlotValues, shader.m_apSlotTextures);
        shader.m_nStateFlags =
            (shader.m_nStateFlags & ~kShaderStateCollectSlots) | kShaderStateSlotValuesChanged;
    }
    UpdateShaderProgramSelection(&shader);
    if ((shader.m_nStateFlags & kShaderStateBindMaterialTextures) && !shader.m_bindingTables.m_nClean)
        CStandardShader::BindMaterialTextures(shader);
    shader.m_nStateFlags &= ~kShaderStateBindMaterialTextures;
    if (shader.m_nStateFlags & kShaderStateBindShadowTextures) {
        const ViewParameterBlock* const pView =
            shader.m_pSharedContext ? shader.m_pSharedContext->GetViewParameters() : nullptr;
        if (pView && pView->m_pShadowTextureProvider)
            BindShadowTextures(shader, pView->m_pShadowTextureProvider, shader.m_apSlotTextures);
        shader.m_nStateFlags &= ~kShaderStateBindShadowTextures;
    }
    if (shader.m_nStateFlags & kShaderStateSlotValuesChanged) PushTextureSlotValues(shader);

    if (!shader.m_pDevice) return;
    for (std::uint32_t nSlot = 0; nSlot < kShaderTextureSlotCount; ++nSlot) {
        const TextureDescription* const pTexture = shader.m_apSlotTextures[nSlot];
        if (pTexture == kUnsetSlotTexture) continue;
        shader.m_pDevice->RecordBindTextureCommand(kPixelStage, nSlot, pTexture);
    }
}

} // namespace vexa
