// Parameter sets, working words and the per-draw requests that choose option
// records: skinning, material colour sources and the material texture list.
// All follow one pattern: take the request, check it against the record in
// force, and match it against the archive only when it does not fit. The
// shared constants the requests decide are written here too, each only
// when its value changes.

#include "engine/gfx/device/PendingTextureMode.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderOptions.h"
#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/ShaderTextureSlots.h"
#include "engine/gfx/shaders/StandardShader.h"

#include <algorithm>
#include <cstring>

namespace vexa {

namespace {

// The parameter sets are the seventh option table.
constexpr std::uint32_t kParameterSetTable = 6;
constexpr std::uint32_t kParameterSetSelector = 6;

// Skinning-options record words and flags.
constexpr std::uint32_t kSkinFlags = 0, kSkinInfluences = 1, kSkinMatrices = 2, kSkinExtraLimit = 3;
constexpr std::uint32_t kSkinAnyInfluences = 0x1;
constexpr std::uint32_t kSkinMatrixPresenceFree = 0x4;
constexpr std::uint32_t kSkinAccepts20 = 0x20;
constexpr std::uint32_t kSkinMustMatch = 0xc0;   // 0x40, and 0x80 two matrices a bone
constexpr std::uint32_t kSkinTwoMatrices = 0x80;
constexpr std::uint32_t kSkinRequestBits = 0xe0;
// Three float4 rows a palette matrix.
constexpr std::uint32_t kRowsPerMatrix = 3;

// Material-source bits.
constexpr std::uint32_t kSourceDiffuseGiven = 0x1, kSourceDiffuse = 0x2, kSourceAmbientGiven = 0x10,
                        kSourceAmbient = 0x20, kSourceSpecularGiven = 0x100, kSourceSpecular = 0x200,
                        kSourceEmissiveGiven = 0x1000, kSourceEmissive = 0x2000;

// Texture flags of a texture-options record.
constexpr std::uint32_t kTexFewerSlots = 0x1, kTexFreeBlend = 0x2, kTexReordered = 0x8, kTexSpecularMap = 0x10,
                        kTexMainRecord = 0x20, kTexMainSlotValue = 0x80, kTexSignedFirst = 0x100,
                        kTexAnyOrder = 0x200, kTexAlternate = 0x800;
// A binding-table slot value of 8 or more assigns the binding to no record.
constexpr std::int32_t kUnassignedSlotValue = 8;
// Texture kinds of a slot record.
constexpr std::uint16_t kKindSigned = 4, kKindTwo = 2;

std::uint32_t ArchiveParameterSetSize(const CShader& shader)
{
    return shader.m_pSelectedBlock && shader.m_pWorkingBlock ? shader.m_nParameterSetSize : 0;
}

bool SameVector(const float* a, const float* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// ---- Skinning ----

bool SkinningRecordFits(const ShaderOption3& record, std::uint32_t a, std::uint32_t b, std::uint32_t f,
                        std::uint32_t c)
{
    const std::uint32_t nFlags = record.m_anWords[kSkinFlags];
    const std::uint32_t nMatrices = record.m_anWords[kSkinMatrices];
    const std::uint32_t nLimit = record.m_anWords[kSkinExtraLimit];
    return ((nFlags & kSkinMatrixPresenceFree) || (nMatrices == 0) == (b == 0)) && (nMatrices >= b || b <= 1) &&
           nLimit >= c && (nLimit == 0 || c != 0) &&
           ((nFlags & kSkinAnyInfluences) || a == record.m_anWords[kSkinInfluences]) &&
           ((f & kSkinAccepts20) || !(nFlags & kSkinAccepts20)) && ((f ^ nFlags) & kSkinMustMatch) == 0;
}

// The palette row uploads nRows rows: the element count, and the pending
// dirty range cut to it. The count stays within the palette's data.
void LimitPaletteRows(ShaderParameterBlock* pTransform, std::uint64_t nRows)
{
    ShaderParameterEntry& entry = pTransform->Entry(kRow_mL2W);
    const std::uint64_t nHeld = entry.m_pData ? entry.m_nDataSize / ParameterElementSize(kParameterTypeFloat4) : 0;
    const std::uint32_t nCount = static_cast<std::uint32_t>(std::min(nRows, nHeld));
    entry.m_nCapacity = static_cast<std::uint16_t>(nCount);
    if (entry.m_nFirstDirty >= nCount) {
        entry.m_nFirstDirty = 0;
        entry.m_nDirtyCount = 0;
        pTransform->m_nDirtyMask &= ~(std::uint64_t{1} << kRow_mL2W);
    } else if (entry.m_nFirstDirty + entry.m_nDirtyCount > nCount) {
        entry.m_nDirtyCount = static_cast<std::uint16_t>(nCount - entry.m_nFirstDirty);
    }
}

// ---- Material sources ----

bool MaterialSourceRecordFits(const ShaderOption4& record, std::uint32_t nBits)
{
    // The allowed-bits mask is word 0, the record's bits word 1.
    const std::uint32_t nAllowed = record.m_nFlags;
    const std::uint32_t nOwn = record.m_nValue;
    if ((nBits & ~nOwn) != 0) return false;
    constexpr std::uint32_t kSources[4] = {kSourceDiffuse, kSourceAmbient, kSourceSpecular, kSourceEmissive};
    for (std::uint32_t k = 0; k < 4; ++k)
        if (!(nAllowed & (1u << k)) && ((nBits ^ nOwn) & kSources[k])) return false;
    return true;
}

// ---- Material texture lists ----

std::uint16_t TextureKind(const MaterialTextureRecord& record)
{
    return record.m_anBindingIds[1];
}

// The blend mode (0 first, 1 second) a texture-options record holds for
// list record nRecord (0-7).
std::uint16_t RecordBlendMode(const ShaderOption5& options, std::uint32_t nRecord, std::uint32_t nWhich)
{
    if (nRecord == 0) return nWhich == 0 ? options.m_nUnused : options.m_nTag;
    return static_cast<std::uint16_t>(options.m_anPairs[nRecord - 1][nWhich]);
}

// The facts of a list the fit tests read, with its counts kept to the 16
// records it holds.
struct TextureListFacts {
    std::uint32_t m_nSlots;      // as stored
    std::uint32_t m_nSlotRecords; // slots that have a record
    std::uint32_t m_nRecords;
    std::int32_t m_nMain;
    bool m_bReorder; // some slot record i has a slot value other than i
};

TextureListFacts Facts(const MaterialTextureList& list)
{
    TextureListFacts facts{};
    facts.m_nSlots = list.m_nSlotCount;
    facts.m_nSlotRecords = std::min<std::uint32_t>(list.m_nSlotCount, MaterialTextureList::kRecordCount);
    facts.m_nRecords = std::min<std::uint32_t>(list.m_nRecordCount, MaterialTextureList::kRecordCount);
    facts.m_nMain = list.m_nMainRecord;
    for (std::uint32_t i = 0; i < facts.m_nSlotRecords; ++i)
        if (list.m_aRecords[i].m_nSlotValue != i) facts.m_bReorder = true;
    return facts;
}

// The slot value the binding tables give a binding id: the second value of
// the entry it addresses (8 by default). An id that addresses no entry is
// assigned to nothing.
std::int32_t BoundSlotValue(const ShaderBindingEntry (&table)[ShaderBindingTable::kEntryCount], std::uint16_t nId)
{
    const std::int32_t nEntry = BindingEntryIndex(nId);
    return nEntry < 0 ? kUnassignedSlotValue : table[nEntry].m_nSecond;
}

// Every record after the slots has its two binding ids unassigned or
// assigned to the record's own slot value.
bool BindingsFit(const CShader& shader, const MaterialTextureList& list, const TextureListFacts& facts)
{
    for (std::uint32_t r = facts.m_nSlotRecords; r < facts.m_nRecords; ++r) {
        const MaterialTextureRecord& record = list.m_aRecords[r];
        const std::int32_t anBound[2] = {BoundSlotValue(shader.m_bindingTables.m_aPrimary, record.m_anBindingIds[0]),
                                         BoundSlotValue(shader.m_bindingTables.m_aSecondary, record.m_anBindingIds[1])};
        for (const std::int32_t nBound : anBound)
            if (nBound < kUnassignedSlotValue && nBound != record.m_nSlotValue) return false;
    }
    return true;
}

// The main record's slot value against what the texture options need: the
// slot value the bindings give the main record's primary binding id under
// flags 0x80 (without 0x40 and 0x100), else 0. A list without a main record
// passes; a main index past the 16 records fails.
bool MainRecordPasses(const CShader& shader, const MaterialTextureList& list, std::uint32_t nFlags)
{
    const std::int32_t v = list.m_nMainRecord;
    if (v < 0) return true;
    if (v >= static_cast<std::int32_t>(MaterialTextureList::kRecordCount)) return false;
    const MaterialTextureRecord& main = list.m_aRecords[v];
    if ((nFlags & 0x1c0) == kTexMainSlotValue)
        return main.m_nSlotValue == BoundSlotValue(shader.m_bindingTables.m_aPrimary, main.m_anBindingIds[0]);
    return main.m_nSlotValue == 0;
}

bool TextureOptionsFit(const CShader& shader, const MaterialTextureList& list, const TextureListFacts& facts,
                       bool bAlternate)
{
    const ShaderOption5& r = shader.m_textureOptions;
    const std::uint32_t nFlags = r.m_nFlags;
    if (!(facts.m_nSlots == r.m_nCount || ((nFlags & kTexFewerSlots) && facts.m_nSlots <= r.m_nCount)))
        return false;
    if (facts.m_nSlots > 0) {
        const MaterialTextureRecord& first = list.m_aRecords[0];
        if (RecordBlendMode(r, 0, 1) == 0 && first.m_anBlendModes[1] != 0 && TextureKind(first) != kKindTwo)
            return false;
        if (TextureKind(first) == kKindSigned && !(nFlags & kTexSignedFirst)) return false;
        if (!(nFlags & kTexFreeBlend)) {
            const std::uint32_t nPaired = std::min<std::uint32_t>(facts.m_nSlotRecords, 8);
            for (std::uint32_t i = 1; i < nPaired; ++i)
                for (std::uint32_t k = 0; k < 2; ++k)
                    if (list.m_aRecords[i].m_anBlendModes[k] != RecordBlendMode(r, i, k)) return false;
        }
        if (!(nFlags & (kTexAnyOrder | kTexReordered)) && facts.m_bReorder) return false;
    }
    if (!(nFlags & (kTexAnyOrder | kTexReordered)) && !BindingsFit(shader, list, facts)) return false;
    const std::int32_t v = facts.m_nMain;
    if (v < 0) {
        if (!(nFlags & kTexSpecularMap) && (nFlags & 0x60)) return false;
    } else if (v > 0 || facts.m_nSlots == 0) {
        if (!(nFlags & kTexMainRecord)) return false;
        if (!(nFlags & (kTexAnyOrder | kTexReordered)) && !MainRecordPasses(shader, list, nFlags)) return false;
    } else {
        if ((nFlags & 0x288) == kTexMainSlotValue || !(nFlags & 0x160)) return false;
    }
    return ((nFlags & kTexAlternate) != 0) == bAlternate;
}

// The request for a list the texture options in force do not fit.
ShaderOption5 DescribeTextureList(const MaterialTextureList& list, const TextureListFacts& facts, bool bAlternate)
{
    ShaderOption5 d;
    const std::int32_t v = facts.m_nMain;
    if (v < 0) {
        d.m_nFlags = 0;
    } else if (v == 0 && facts.m_nSlots > 0) {
        d.m_nFlags = TextureKind(list.m_aRecords[0]) == kKindSigned ? kTexSignedFirst : 0x40;
    } else {
        const bool bValue = v < static_cast<std::int32_t>(MaterialTextureList::kRecordCount) &&
                            list.m_aRecords[v].m_nSlotValue != 0;
        d.m_nFlags = bValue ? 0xa0 : kTexMainRecord;
    }
    if (facts.m_bReorder) d.m_nFlags |= kTexReordered;
    if (bAlternate) d.m_nFlags |= kTexAlternate;
    d.m_nCount = facts.m_nSlots;
    if (facts.m_nSlotRecords > 0) {
        d.m_nUnused = list.m_aRecords[0].m_anBlendModes[0];
        d.m_nTag = list.m_aRecords[0].m_anBlendModes[1];
    }
    const std::uint32_t nPaired = std::min<std::uint32_t>(facts.m_nSlotRecords, 8);
    for (std::uint32_t i = 1; i < nPaired; ++i)
        for (std::uint32_t k = 0; k < 2; ++k)
            d.m_anPairs[i - 1][k] = static_cast<std::int16_t>(list.m_aRecords[i].m_anBlendModes[k]);
    return d;
}

} // namespace

// ---- Parameter sets ---------------------------------------------------------------

std::uint32_t CountArchiveParameterSets(const CShader& shader)
{
    if (!shader.m_pArchive || ArchiveParameterSetSize(shader) == 0) return 0;
    return shader.m_pArchive->ReadWord(kHeaderValueCounts + 4 * kParameterSetTable);
}

const std::uint8_t* GetArchiveParameterSet(const CShader& shader, std::uint32_t nIndex)
{
    const std::uint32_t nSize = ArchiveParameterSetSize(shader);
    if (nIndex >= CountArchiveParameterSets(shader)) return nullptr;
    // The loader checks the table's first set only; the others are checked
    // here, since the count and the size come from the file.
    const std::uint64_t nTable = shader.m_pArchive->ReadWord(kHeaderOptionTables + 4 * kParameterSetTable);
    const std::uint64_t nEnd = nTable + (std::uint64_t{nIndex} + 1) * nSize;
    if (nTable == 0 || nEnd > shader.m_pArchive->BodyEnd()) return nullptr;
    return shader.m_pArchive->Image() + nTable + std::uint64_t{nIndex} * nSize;
}

bool RefreshShaderParameterSet(CShader& shader)
{
    shader.m_nStateFlags &= ~kShaderStateWorkingChanged;
    const std::uint32_t n = CountArchiveParameterSets(shader);
    const std::uint32_t nSelected = shader.m_anSelectorIndices[kParameterSetSelector];
    if (nSelected < n && shader.ParameterSetMatches(shader.m_pSelectedBlock, shader.m_pWorkingBlock)) return true;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* const pSet = GetArchiveParameterSet(shader, i);
        if (!pSet || !shader.ParameterSetMatches(pSet, shader.m_pWorkingBlock)) continue;
        if (i != nSelected) shader.SelectParameterSet(i);
        return true;
    }
    // No set matches: the request is dropped and the set in force stays.
    shader.OnParameterSetMismatch();
    if (ArchiveParameterSetSize(shader) != 0)
        std::memcpy(shader.m_pWorkingBlock, shader.m_pSelectedBlock, shader.m_nParameterSetSize);
    return false;
}

bool CStandardShader::SelectParameterSet(std::uint32_t nIndex)
{
    // An index the archive has no set for selects nothing.
    const std::uint8_t* const pSet = GetArchiveParameterSet(*this, nIndex);
    if (!pSet) return false;
    m_anSelectorIndices[kParameterSetSelector] = nIndex;
    std::memcpy(m_pSelectedBlock, pSet, m_nParameterSetSize);
    std::memcpy(m_pWorkingBlock, m_pSelectedBlock, m_nParameterSetSize);
    m_nStateFlags &= ~kShaderStateWorkingChanged;
    m_nStateFlags |= kShaderStateRebuildPrograms | kShaderStateReselect;
    if (m_nStateFlags & kShaderStateReselectAtOnce) UpdateShaderProgramSelection(this);
    return true;
}

// ---- Working words ----------------------------------------------------------------

bool UpdateWorkingWord(CShader& shader, std::uint32_t nWord, std::uint32_t nValue)
{
    if (ReadWorkingWord(shader, nWord) == nValue) return false;
    // WriteWorkingWord refuses a shader without the word, so a setter never
    // writes past the block.
    if (!WriteWorkingWord(shader, nWord, nValue)) return false;
    shader.m_nStateFlags |= kShaderStateWorkingChanged;
    return true;
}

void SetWorkingWord0(CShader& shader, std::uint32_t nValue)
{
    UpdateWorkingWord(shader, 0, nValue);
}

void SetWorkingWord1FromByte(CShader& shader, std::int8_t nValue)
{
    UpdateWorkingWord(shader, 1, static_cast<std::uint32_t>(static_cast<std::int32_t>(nValue)));
}

// ---- Skinning ---------------------------------------------------------------------

bool CStandardShader::SetSkinning(CShader& shader, std::uint32_t nInfluences, std::uint32_t nMatrices,
                                  std::uint32_t nRequestFlags, std::uint32_t nExtraCount)
{
    if (!(shader.m_nAvailabilityFlags & kShaderAvailableSkinning)) return true;
    bool bResult = true;
    std::uint32_t b = nMatrices;
    if (shader.m_nAvailabilityFlags & kShaderSeveralSkinning) {
        if (!SkinningRecordFits(shader.m_skinningOptions, nInfluences, b, nRequestFlags, nExtraCount)) {
            ShaderOption3 request;
            request.m_anWords[kSkinFlags] = nRequestFlags & kSkinRequestBits;
            request.m_anWords[kSkinInfluences] = nInfluences;
            request.m_anWords[kSkinMatrices] = b;
            request.m_anWords[kSkinExtraLimit] = nExtraCount;
            if (!shader.SelectSkinningOptions(request)) {
                bResult = false;
                b = std::min(b, shader.m_skinningOptions.m_anWords[kSkinMatrices]);
            }
        }
    } else {
        b = std::min(b, shader.m_skinningOptions.m_anWords[kSkinMatrices]);
    }

    std::uint64_t m = b != 0 ? b : std::uint64_t{nInfluences} + 1;
    if (nRequestFlags & kSkinTwoMatrices) m *= 2;
    ShaderSharedContext* const pContext = ContextOf(shader);
    if (!pContext) return bResult;
    pContext->SetSkinningMode(nInfluences);
    LimitPaletteRows(pContext->GetBlock(kSharedBlockTransform), kRowsPerMatrix * m);
    SetFloatConstant(pContext->GetBlock(kSharedBlockGeneral), kRow_bMatIdx, b != 0 ? 1.0f : 0.0f);
    return bResult;
}

void ShaderSharedContext::SetSkinningMode(std::uint32_t nInfluences)
{
    ShaderParameterBlock* const pGeneral = m_apBlocks[kSharedBlockGeneral];
    if (pGeneral->Entry(kRow_nBLoop).m_anInline[0] == nInfluences) return;
    SetIntConstant(pGeneral, kRow_nBLoop, nInfluences);
    const std::uint32_t anSkin[3] = {(nInfluences >> 1) & 1, nInfluences & 1, (nInfluences >> 2) & 1};
    SetConstantArrayRange(pGeneral, kRow_bSkin, 0, 3, anSkin);
    const std::uint32_t nLanes = static_cast<std::uint32_t>(std::size(m_data.m_avWmask));
    for (std::uint32_t i = 0; i < nLanes; ++i) m_data.m_avWmask[i] = i < nInfluences ? 1.0f : 0.0f;
    MarkConstantRowRange(pGeneral, kRow_wmask, 0, 2);
    MarkConstantRowRange(pGeneral, kRow_Scat, 0, 2);
}

// ---- Material sources -------------------------------------------------------------

bool CStandardShader::SetMaterialSource(CShader& shader, std::uint32_t nBits, const float (*pColours)[4])
{
    if (!(shader.m_nAvailabilityFlags & kShaderAvailableMaterialSource)) return true;
    bool bResult = true;
    const ShaderOption4& record = shader.m_materialSourceOptions;
    if (nBits != record.m_nValue && (shader.m_nAvailabilityFlags & kShaderSeveralMaterialSource) &&
        !MaterialSourceRecordFits(record, nBits)) {
        ShaderOption4 request;
        request.m_nFlags = 0;
        request.m_nValue = nBits;
        bResult = shader.SelectMaterialSourceOptions(request);
    }
    if (ShaderSharedContext* const pContext = ContextOf(shader)) pContext->ApplyMaterialSource(nBits, pColours);
    return bResult;
}

void ShaderSharedContext::ApplyMaterialSource(std::uint32_t nBits, const float (*pColours)[4])
{
    ShaderParameterBlock* const pMaterial = m_apBlocks[kSharedBlockMaterial];
    const float* const pScale = m_data.m_avMaterialColourScale;
    if (nBits != m_nMaterialSourceBits) {
        const std::uint32_t nChanged = nBits ^ m_nMaterialSourceBits;
        if (nChanged & 0xff) {
            const float s = (nBits & kSourceDiffuse) ? 1.0f : 0.0f;
            const float t = (nBits & kSourceAmbient) ? 1.0f : 0.0f;
            SetVectorConstant(pMaterial, kRow_vDiffSrc, s, t, 1.0f - t, 1.0f - s);
            if (!(nBits & kSourceDiffuseGiven)) {
                SetVectorConstant(pMaterial, kRow_cDiff, pScale[0], pScale[1], pScale[2], pScale[3]);
                std::fill(std::begin(m_data.m_avStoredDiffuse), std::end(m_data.m_avStoredDiffuse), 1.0f);
            }
            if (!(nBits & kSourceAmbientGiven)) {
                SetVectorConstant(pMaterial, kRow_cAmb, pScale[0], pScale[1], pScale[2], pScale[3]);
                std::fill(std::begin(m_data.m_avStoredAmbient), std::end(m_data.m_avStoredAmbient), 1.0f);
            }
        }
        if (nChanged & 0xff00) {
            SetIntConstant(pMaterial, kRow_bSpec, (nBits >> 8) & 0xf);
            SetVectorConstant(pMaterial, kRow_vMatSrc, (nBits & kSourceSpecular) ? 1.0f : 0.0f,
                              (nBits & kSourceEmissive) ? 1.0f : 0.0f, 0.0f, 0.0f);
            if (!(nBits & kSourceSpecularGiven)) SetVectorConstant(pMaterial, kRow_cSpec, 0.0f, 0.0f, 0.0f, 1.0f);
            if (!(nBits & kSourceEmissiveGiven)) SetVectorConstant(pMaterial, kRow_cEmis, 0.0f, 0.0f, 0.0f, 1.0f);
        }
        m_nMaterialSourceBits = nBits;
    }
    // A request without colours gives none, whatever its bits say.
    if (!pColours) return;
    if (nBits & kSourceDiffuseGiven) SetMaterialDiffuse(pColours[0]);
    if (nBits & kSourceAmbientGiven) SetMaterialAmbient(pColours[1]);
    if (nBits & kSourceSpecularGiven)
        SetVectorConstant(pMaterial, kRow_cSpec, pColours[2][0], pColours[2][1], pColours[2][2], pColours[2][3]);
    if (nBits & kSourceEmissiveGiven)
        SetVectorConstant(pMaterial, kRow_cEmis, pColours[3][0], pColours[3][1], pColours[3][2], pColours[3][3]);
}

namespace {

void StoreScaledColour(ShaderParameterBlock* pMaterial, std::int32_t nRow, float (&afStored)[4],
                       const float (&afColour)[4], const float (&afScale)[4])
{
    if (SameVector(afStored, afColour)) return;
    std::copy(std::begin(afColour), std::end(afColour), afStored);
    SetVectorConstant(pMaterial, nRow, afColour[0] * afScale[0], afColour[1] * afScale[1],
                      afColour[2] * afScale[2], afColour[3] * afScale[3]);
}

} // namespace

void ShaderSharedContext::SetMaterialDiffuse(const float (&afColour)[4])
{
    StoreScaledColour(m_apBlocks[kSharedBlockMaterial], kRow_cDiff, m_data.m_avStoredDiffuse, afColour,
                      m_data.m_avMaterialColourScale);
}

void ShaderSharedContext::SetMaterialAmbient(const float (&afColour)[4])
{
    StoreScaledColour(m_apBlocks[kSharedBlockMaterial], kRow_cAmb, m_data.m_avStoredAmbient, afColour,
                      m_data.m_avMaterialColourScale);
}

bool CStandardShader::ValidateMaterialTextures(CShader& shader, const MaterialTextureList& list,
                                               TextureSlotTable* pTextureSet)
{
    const bool bAlternate = IsAlternateTextureMode(shader.m_pDevice);
    if (((shader.m_nStateFlags & kShaderStateAlternateTextures) != 0) != bAlternate)
        shader.m_nStateFlags |= kShaderStateTextureListChanged;

    const TextureListFacts facts = Facts(list);
    bool bResult = true;
    if ((shader.m_nAvailabilityFlags & kShaderSeveralTexture) &&
        (shader.m_nStateFlags & kShaderStateTextureListChanged)) {
        shader.m_nStateFlags &= ~kShaderStateTextureListChanged;
        if (!TextureOptionsFit(shader, list, facts, bAlternate)) {
            ShaderOption5 request = DescribeTextureList(list, facts, bAlternate);
            bResult = shader.SelectTextureOptions(request);
            const std::uint32_t nNew = shader.m_textureOptions.m_nFlags;
            if (!(nNew & (kTexAnyOrder | kTexReordered)) &&
                (!BindingsFit(shader, list, facts) || !MainRecordPasses(shader, list, nNew))) {
                request.m_nFlags |= kTexReordered;
                bResult = shader.SelectTextureOptions(request);
            }
        }
        if (bAlternate)
            shader.m_nStateFlags |= kShaderStateAlternateTextures;
        else
            shader.m_nStateFlags &= ~kShaderStateAlternateTextures;
    }

    ShaderSharedContext* const pContext = ContextOf(shader);
    if (!pContext) return bResult;
    ShaderParameterBlock* const pGeneral = pContext->GetBlock(kSharedBlockGeneral);
    SetFloatConstant(pGeneral, kRow_nStageNum, pTextureSet ? static_cast<float>(facts.m_nSlots) : 0.0f);

    const std::uint32_t nFlags = shader.m_textureOptions.m_nFlags;
    if (nFlags & kTexFreeBlend) {
        const std::uint32_t nPaired = std::min<std::uint32_t>(facts.m_nSlotRecords, 8);
        bool bDiffers = false;
        for (std::uint32_t i = 1; i < nPaired && !bDiffers; ++i)
            for (std::uint32_t k = 0; k < 2; ++k)
                if (list.m_aRecords[i].m_anBlendModes[k] != pContext->GetBlendMode(i, k)) bDiffers = true;
        if (bDiffers) pContext->SetTextureBlendTable(list);
    }
    if (nFlags & kTexSpecularMap) {
        const std::int32_t v = facts.m_nMain;
        if (v < 0)
            SetVectorConstant(pGeneral, kRow_vSpMap, 0.0f, 0.0f, 1.0f, 1.0f);
        else if (v == 0 && facts.m_nSlots > 0 && (nFlags & 0x140))
            SetVectorConstant(pGeneral, kRow_vSpMap, 0.0f, 1.0f, 0.0f, 1.0f);
        else
            SetVectorConstant(pGeneral, kRow_vSpMap, 1.0f, 0.0f, 1.0f, 0.0f);
    }
    if (nFlags & (kTexFreeBlend | kTexSignedFirst)) {
        float afMap[4];
        const std::uint32_t nProfile = shader.m_pArchive ? shader.m_pArchive->ReadWord(kHeaderPixelProfile) : 0;
        TextureKindDecodeValues(TextureKind(list.m_aRecords[0]), nProfile, afMap);
        SetVectorConstant(pGeneral, kRow_vSAMap, afMap[0], afMap[1], afMap[2], afMap[3]);
    }
    return bResult;
}

} // namespace vexa
