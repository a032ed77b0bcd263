// The standard shader's option selectors, program entries and program
// objects.
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderOptions.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <bit>
#include <cstring>
#include <new>

namespace vexa {

namespace {

constexpr SAllocationTag kProgramTag{kTagShaderData, 0, 0};

// Selector indices of the option tables.
enum : std::uint32_t {
    kSelectLighting,
    kSelectPacked,
    kSelectSkinning,
    kSelectMaterialSource,
    kSelectTexture,
    kSelectCode,
};

// Copies record nIndex of option table nSelector (0-5) into the record
// the shader keeps and asks for the programs and the entry list again.
// An index past the table changes nothing and is refused: indexes come
// from callers and archive tables are external input.
template <class TRecord>
bool SelectRecord(CShader& shader, std::uint32_t nSelector, std::uint32_t nIndex, TRecord* pRecord)
{
    const ShaderArchive* const pArchive = shader.m_pArchive;
    if (!pArchive || nIndex >= pArchive->ReadWord(kHeaderValueCounts + 4 * nSelector)) return false;
    const std::uint32_t nTable = pArchive->ReadWord(kHeaderOptionTables + 4 * nSelector);
    const std::size_t nAt = nTable + std::size_t{nIndex} * sizeof(TRecord);
    if (nAt + sizeof(TRecord) > pArchive->BodyEnd()) return false;
    shader.m_anSelectorIndices[nSelector] = nIndex;
    std::memcpy(pRecord, pArchive->Image() + nAt, sizeof(TRecord));
    shader.m_nStateFlags |= kShaderStateRebuildPrograms | kShaderStateReselect;
    return true;
}

// The description selectors: the archive's nearest record, selected by
// index when it is another than the current one; the exact flag.
template <class TSetIndex>
bool SelectNearest(CShader& shader, std::uint32_t nSelector, std::int32_t nFound, bool bExact,
                   TSetIndex setIndex)
{
    if (nFound < 0) return false;
    const auto nIndex = static_cast<std::uint32_t>(nFound);
    const ShaderArchive* const pArchive = shader.m_pArchive;
    if (nIndex != shader.m_anSelectorIndices[nSelector] && pArchive &&
        nIndex < pArchive->ReadWord(kHeaderValueCounts + 4 * nSelector))
        setIndex(nIndex);
    return bExact;
}

// The whole-table index of entry nEntry of the current entry list; false
// when the list or the entry lies outside the table.
bool EntryIndexOf(const CShader& shader, std::uint32_t nEntry, std::uint32_t* pIndex)
{
    const ShaderArchive* const pArchive = shader.m_pArchive;
    if (!pArchive || !shader.m_pProgramEntries) return false;
    const std::uint8_t* const pFirst = pArchive->EntryAddress(0);
    if (!pFirst || shader.m_pProgramEntries < pFirst) return false;
    const std::size_t nIndex =
        static_cast<std::size_t>(shader.m_pProgramEntries - pFirst) / kProgramEntrySize + nEntry;
    if (nIndex >= pArchive->EntryCount()) return false;
    *pIndex = static_cast<std::uint32_t>(nIndex);
    return true;
}

// The program slot of a stage index of an entry: none for a negative
// index; false for an index past the stage's array (archive data).
bool StageSlot(CShader& shader, std::uint32_t nStage, std::int32_t nIndex, ShaderStageProgram*** pppSlot)
{
    *pppSlot = nullptr;
    if (nIndex < 0) return true;
    ShaderStageProgram** const pPrograms = shader.m_apStagePrograms[nStage];
    if (!pPrograms || static_cast<std::uint32_t>(nIndex) >= shader.m_pArchive->StageCount(nStage))
        return false;
    *pppSlot = &pPrograms[nIndex];
    return true;
}

// The program of each stage of entry nEntry (none where the entry names
// none); false when the entry or one of its indexes lies outside the
// archive, or a program it names was not created (*pbMissing set).
bool EntryPrograms(CShader& shader, std::uint32_t nEntry,
                   ShaderStageProgram* (&apPrograms)[kProgramStageCount], bool* pbMissing)
{
    *pbMissing = false;
    std::uint32_t nIndex = 0;
    if (!EntryIndexOf(shader, nEntry, &nIndex)) return false;
    const ShaderProgramEntry entry = shader.m_pArchive->ReadEntry(nIndex);
    for (std::uint32_t s = 0; s < kProgramStageCount; ++s) {
        ShaderStageProgram** ppSlot = nullptr;
        if (!StageSlot(shader, s, entry.StageIndex(s), &ppSlot)) return false;
        apPrograms[s] = ppSlot ? *ppSlot : nullptr;
        if (ppSlot && !*ppSlot) *pbMissing = true;
    }
    return !*pbMissing;
}

// The programs of entry nEntry, created first when the shader asks for it
// (state bit 0x8). An entry whose programs a failed creation left out
// tries the creation again rather than binding without them.
bool ProgramsOfEntry(CShader& shader, std::uint32_t nEntry,
                     ShaderStageProgram* (&apPrograms)[kProgramStageCount])
{
    if ((shader.m_nStateFlags & kShaderStateRebuildPrograms) &&
        !CStandardShader::CreateProgramObjects(shader))
        return false;
    bool bMissing = false;
    if (EntryPrograms(shader, nEntry, apPrograms, &bMissing)) return true;
    return bMissing && CStandardShader::CreateProgramObjects(shader) &&
           EntryPrograms(shader, nEntry, apPrograms, &bMissing);
}

// Binds the shader's option block and present parameter blocks into the
// program from nOffset on.
bool BindShaderBlocks(const CShader& shader, ShaderStageProgram* pProgram, std::uint32_t nStage,
                      std::uint32_t nOffset)
{
    ShaderParameterBlock* apBlocks[1 + kShaderParameterBlockSlots] = {shader.m_pOptionBlock};
    for (std::uint32_t i = 0; i < kShaderParameterBlockSlots; ++i)
        apBlocks[1 + i] = shader.m_apParameterBlocks[i];
    for (const ShaderParameterBlock* pBlock : apBlocks) {
        if (!pBlock) continue;
        if (!BindProgramParameterRows(pProgram, nStage, *pBlock, nOffset, ~std::uint64_t{0})) return false;
        nOffset += pBlock->m_anStageParameterCounts[nStage];
    }
    return true;
}

} // namespace

// ---- Program objects ---------------------------------------------------------------

bool CreateStageProgramObject(CShader& shader, std::uint32_t nStage, std::uint32_t nIndex)
{
    ShaderArchive* const pArchive = shader.m_pArchive;
    if (!pArchive || nStage >= kProgramStageCount || nIndex >= pArchive->StageCount(nStage)) return false;
    ShaderStageProgram** const pSlots = shader.m_apStagePrograms[nStage];
    if (!pSlots) return false;
    if (pSlots[nIndex]) return true;
    ArchiveProgram* const pDescription =
        GetArchiveProgram(pArchive, shader.m_pDevice, nStage, static_cast<std::int32_t>(nIndex));
    if (!pDescription) return false;
    ShaderStageProgram* const pProgram = CreateProgramObject(CStandardShader::CountStageParameters(shader, nStage),
                                                             pDescription, shader.m_pAllocator);
    ReleaseLocked(pDescription);
    if (!pProgram) return false;
    pSlots[nIndex] = pProgram;
    ShaderSharedContext* const pContext = ContextOf(shader);
    if (!pContext || !pContext->BindSharedParameters(nStage, pProgram, shader)) return false;
    return BindShaderBlocks(shader, pProgram, nStage, pContext->CountSharedParameters(nStage, shader));
}

ShaderStageProgram* CreateProgramObject(std::uint32_t nEntryCount, ArchiveProgram* pDescription,
                                        IMemoryAllocator* pAllocator)
{
    if (!pDescription || !pAllocator) return nullptr;
    void* const pMemory =
        pAllocator->AllocateAligned(sizeof(ShaderStageProgram), alignof(ShaderStageProgram), &kProgramTag);
    if (!pMemory) return nullptr;
    auto* const pProgram = new (pMemory) ShaderStageProgram;
    AddRefLocked(pDescription);
    pProgram->m_pDescription = pDescription;
    pProgram->m_bindings.m_nIdentity = ProgramHandle(pProgram);
    pProgram->m_bindings.m_nCapacity = nEntryCount;
    return pProgram;
}

void DestroyProgramObject(ShaderStageProgram* pProgram, IMemoryAllocator* pAllocator)
{
    if (!pProgram) return;
    ArchiveProgram* const pDescription = pProgram->m_pDescription;
    pProgram->~ShaderStageProgram();
    if (pAllocator) pAllocator->Free(pProgram);
    // At zero the description destroys itself.
    ReleaseLocked(pDescription);
}

bool BindProgramParameterRows(ShaderStageProgram* pProgram, std::uint32_t nStage,
                              const ShaderParameterBlock& block, std::uint32_t nOffset,
                              std::uint64_t nRowMask)
{
    if (!pProgram || !pProgram->m_pDescription || nStage >= kParameterStageCount) return false;
    ProgramRegisterTable& table = pProgram->m_bindings;
    if (nOffset > table.m_nCapacity) return false;
    const std::vector<ProgramRegisterRecord> saved = table.m_records;
    table.m_records.resize(nOffset);
    if (AppendProgramRegisterRecords(&table, block, nStage, *pProgram->m_pDescription, nRowMask)) return true;
    table.m_records = saved;
    return false;
}

std::uint64_t ListedRowsOfMask(const ShaderParameterBlock& block, std::uint64_t nMask)
{
    if (block.m_nEntryCount < 64) nMask &= (std::uint64_t{1} << block.m_nEntryCount) - 1;
    std::uint64_t nKept = 0;
    for (std::uint32_t n = 0; nMask && n < kMaxListedShaderParameters; ++n) {
        nKept |= nMask & (0 - nMask);
        nMask &= nMask - 1;
    }
    return nKept;
}

std::uint32_t CountStageRows(const ShaderParameterBlock& block, std::uint32_t nStage, std::uint64_t nMask)
{
    if (nStage >= kParameterStageCount) return 0;
    std::uint32_t nCount = 0;
    for (std::uint32_t i = 0; i < block.m_nEntryCount && i < 64; ++i)
        if ((nMask >> i & 1) && block.Entry(i).m_anCompactIndex[nStage] >= 0) ++nCount;
    return nCount;
}

// ---- Option selectors ----------------------------------------------------------------

bool CStandardShader::SelectLightingOptions(const ShaderOption1& description)
{
    bool bExact = false;
    const std::int32_t nFound = MatchOptionDimension1(m_pArchive, description, &bExact);
    return SelectNearest(*this, kSelectLighting, nFound, bExact,
                         [this](std::uint32_t n) { SetLightingOptionsIndex(n); });
}

bool CStandardShader::SelectPackedOptions(std::uint32_t nDescription)
{
    bool bExact = false;
    const std::int32_t nFound = MatchOptionDimension2(m_pArchive, nDescription, &bExact);
    return SelectNearest(*this, kSelectPacked, nFound, bExact,
                         [this](std::uint32_t n) { SetPackedOptionsIndex(n); });
}

bool CStandardShader::SelectSkinningOptions(const ShaderOption3& description)
{
    bool bExact = false;
    const std::int32_t nFound = MatchOptionDimension3(m_pArchive, description, &bExact);
    return SelectNearest(*this, kSelectSkinning, nFound, bExact,
                         [this](std::uint32_t n) { SetSkinningOptionsIndex(n); });
}

bool CStandardShader::SelectMaterialSourceOptions(const ShaderOption4& description)
{
    bool bExact = false;
    const std::int32_t nFound = MatchOptionDimension4(m_pArchive, description, &bExact);
    return SelectNearest(*this, kSelectMaterialSource, nFound, bExact,
                         [this](std::uint32_t n) { SetMaterialSourceOptionsIndex(n); });
}

bool CStandardShader::SelectTextureOptions(const ShaderOption5& description)
{
    bool bExact = false;
    const std::int32_t nFound = MatchOptionDimension5(m_pArchive, description, &bExact);
    return SelectNearest(*this, kSelectTexture, nFound, bExact,
                         [this](std::uint32_t n) { SetTextureOptionsIndex(n); });
}

bool CStandardShader::SelectCodeOptions(const ShaderOption6& description)
{
    bool bExact = false;
    const std::int32_t nFound = MatchOptionDimension6(m_pArchive, description, &bExact);
    return SelectNearest(*this, kSelectCode, nFound, bExact,
                         [this](std::uint32_t n) { SetCodeOptionsIndex(n); });
}

// Lighting and texture records both decide the texture slots, so their
// selectors rebuild the slot names.
bool CStandardShader::SetLightingOptionsIndex(std::uint32_t nIndex)
{
    if (!SelectRecord(*this, kSelectLighting, nIndex, &m_lightingOptions)) return false;
    BuildTextureSlotNames(this);
    return true;
}

bool CStandardShader::SetPackedOptionsIndex(std::uint32_t nIndex)
{
    return SelectRecord(*this, kSelectPacked, nIndex, &m_nPackedOptions);
}

bool CStandardShader::SetSkinningOptionsIndex(std::uint32_t nIndex)
{
    return SelectRecord(*this, kSelectSkinning, nIndex, &m_skinningOptions);
}

bool CStandardShader::SetMaterialSourceOptionsIndex(std::uint32_t nIndex)
{
    return SelectRecord(*this, kSelectMaterialSource, nIndex, &m_materialSourceOptions);
}

bool CStandardShader::SetTextureOptionsIndex(std::uint32_t nIndex)
{
    if (!SelectRecord(*this, kSelectTexture, nIndex, &m_textureOptions)) return false;
    BuildTextureSlotNames(this);
    return true;
}

bool CStandardShader::SetCodeOptionsIndex(std::uint32_t nIndex)
{
    return SelectRecord(*this, kSelectCode, nIndex, &m_codeOptions);
}

// ---- Program entries -------------------------------------------------------------------

bool CStandardShader::ApplyProgramEntry(CShader& shader, std::uint32_t nEntry)
{
    ShaderStageProgram* apPrograms[kProgramStageCount] = {};
    ShaderSharedContext* const pContext = ContextOf(shader);
    if (!pContext || !ProgramsOfEntry(shader, nEntry, apPrograms)) return false;
    pContext->SetVertexProgram(apPrograms[kArchiveVertex]);
    pContext->SetHullProgram(apPrograms[kArchiveHull]);
    pContext->SetDomainProgram(apPrograms[kArchiveDomain]);
    pContext->SetGeometryProgram(apPrograms[kArchiveGeometry]);
    pContext->SetComputeProgram(apPrograms[kArchiveCompute]);
    pContext->SetPixelProgram(apPrograms[kArchivePixel]);
    return true;
}

bool CStandardShader::BindComputeProgramOfEntry(CShader& shader, ShaderComputeTarget* pTarget,
                                                std::uint32_t nEntry)
{
    ShaderStageProgram* apPrograms[kProgramStageCount] = {};
    ShaderSharedContext* const pContext = ContextOf(shader);
    if (!pContext || !ProgramsOfEntry(shader, nEntry, apPrograms)) return false;
    pContext->SetComputeProgramForTarget(pTarget, apPrograms[kArchiveCompute]);
    return true;
}

bool CStandardShader::CreateProgramObjects(CShader& shader)
{
    shader.m_nStateFlags &= ~kShaderStateRebuildPrograms;
    UpdateShaderProgramSelection(&shader);
    ShaderArchive* const pArchive = shader.m_pArchive;
    if (!pArchive) return false;
    const std::uint32_t nVariants = pArchive->ReadWord(kHeaderEntriesPerCombination);
    for (std::uint32_t e = 0; e < nVariants; ++e) {
        std::uint32_t nIndex = 0;
        if (!EntryIndexOf(shader, e, &nIndex)) return false;
        const ShaderProgramEntry entry = pArchive->ReadEntry(nIndex);
        for (std::uint32_t s = 0; s < kProgramStageCount; ++s) {
            ShaderStageProgram** ppSlot = nullptr;
            if (!StageSlot(shader, s, entry.StageIndex(s), &ppSlot)) return false;
            if (!ppSlot || *ppSlot) continue;
            if (!CreateStageProgramObject(shader, s, static_cast<std::uint32_t>(entry.StageIndex(s)))) return false;
        }
    }
    return true;
}

void CStandardShader::ReleaseProgramObjects(CShader& shader)
{
    if (!shader.m_pArchive) return;
    // The shared context may still hold them as its stages' current
    // programs.
    ShaderSharedContext* const pContext = ContextOf(shader);
    for (std::uint32_t s = 0; s < kProgramStageCount; ++s) {
        ShaderStageProgram** const pPrograms = shader.m_apStagePrograms[s];
        if (!pPrograms) continue;
        const std::uint32_t nCount = shader.m_pArchive->StageCount(s);
        for (std::uint32_t i = 0; i < nCount; ++i) {
            if (pContext) pContext->ForgetStageProgram(pPrograms[i]);
            DestroyProgramObject(pPrograms[i], shader.m_pAllocator);
            pPrograms[i] = nullptr;
        }
    }
}

std::uint32_t CStandardShader::CountStageParameters(const CShader& shader, std::uint32_t nStage)
{
    if (nStage >= kProgramStageCount) return 0;
    const ShaderSharedContext* const pContext = ContextOf(shader);
    std::uint32_t nCount = pContext ? pContext->CountSharedParameters(nStage, shader) : 0;
    if (shader.m_pOptionBlock) nCount += shader.m_pOptionBlock->m_anStageParameterCounts[nStage];
    for (const ShaderParameterBlock* pBlock : shader.m_apParameterBlocks)
        if (pBlock) nCount += pBlock->m_anStageParameterCounts[nStage];
    return nCount;
}

} // namespace vexa
