// The second-stage set-up of a shader and the lookups of its parameter
// tables: SetUpShader attaches device, allocator, archive, shared context
// and parameter blocks, checks the archive's program profiles and takes
// record 0 of every option table; CreateShaderPrograms makes every program
// of the archive at once; the lookups find a parameter by name or id in the
// option block and the four parameter blocks.

#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderOptions.h"
#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/shaders/ShaderParameterRows.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"

#include <cstring>

namespace vexa {

namespace {

// Header word holding the offset, in the archive's data, of its name.
constexpr std::uint32_t kHeaderNameOffset = 172;
// Where the name lies when that offset is 0: a fixed text field of the
// header, 16 bytes into the archive's data.
constexpr std::uint32_t kHeaderFixedName = 16;
// The 64-bit mask of the shared general rows the archive's programs read.
constexpr std::uint32_t kHeaderSystemConstantMask = kHeaderFeatureWord;

// Profile codes: the stage's bit plus a version code.
constexpr std::uint32_t kProfileVersions[] = {0x3a, 0x3b, 0x41};
constexpr std::uint32_t kProfileStageBit[kArchiveStageCount] = {0x0,     0x10000, 0x20000,
                                                                0x40000, 0x80000, 0x100000};
constexpr std::uint32_t kHeaderProfile[kArchiveStageCount] = {kHeaderVertexProfile,   kHeaderPixelProfile,
                                                              kHeaderHullProfile,     kHeaderDomainProfile,
                                                              kHeaderGeometryProfile, kHeaderComputeProfile};

// Which version codes each stage accepts; hull and domain programs only
// come in the newest.
bool ProfileAccepted(std::uint32_t nStage, std::uint32_t nProfile)
{
    const bool bNewestOnly = nStage == kArchiveHull || nStage == kArchiveDomain;
    for (const std::uint32_t nVersion : kProfileVersions) {
        if (bNewestOnly && nVersion != 0x41) continue;
        if (nProfile == (kProfileStageBit[nStage] | nVersion)) return true;
    }
    return false;
}

// The profile rules: every stage with programs must carry an accepted
// code, except the pixel stage, which is only checked alongside hull
// programs; vertex or compute programs must exist.
bool ArchiveProfilesAccepted(const ShaderArchive& archive)
{
    const bool bHull = archive.StageCount(kArchiveHull) != 0;
    for (std::uint32_t s = 0; s < kArchiveStageCount; ++s) {
        if (s == kArchivePixel || archive.StageCount(s) == 0) continue;
        if (!ProfileAccepted(s, archive.ReadWord(kHeaderProfile[s]))) return false;
    }
    if (bHull && !ProfileAccepted(kArchivePixel, archive.ReadWord(kHeaderPixelProfile))) return false;
    return archive.StageCount(kArchiveVertex) != 0 || archive.StageCount(kArchiveCompute) != 0;
}

// Record sizes of the option tables of selectors 0-5; selector 6 (the
// parameter sets) uses the archive's set size.
constexpr std::uint32_t kOptionRecordSize[kShaderSelectorCount - 1] = {
    sizeof(ShaderOption1), sizeof(std::uint32_t), sizeof(ShaderOption3),
    sizeof(ShaderOption4), sizeof(ShaderOption5), sizeof(ShaderOption6)};

void* OptionRecordTarget(CShader& shader, std::uint32_t nSelector)
{
    switch (nSelector) {
    case 0:
        return &shader.m_lightingOptions;
    case 1:
        return &shader.m_nPackedOptions;
    case 2:
        return &shader.m_skinningOptions;
    case 3:
        return &shader.m_materialSourceOptions;
    case 4:
        return &shader.m_textureOptions;
    default:
        return &shader.m_codeOptions;
    }
}

std::uint32_t OptionTableCount(const ShaderArchive& archive, std::uint32_t nSelector)
{
    return archive.ReadWord(kHeaderValueCounts + 4 * nSelector);
}

const std::uint8_t* OptionTable(const ShaderArchive& archive, std::uint32_t nSelector)
{
    return archive.Image() + archive.ReadWord(kHeaderOptionTables + 4 * nSelector);
}

// Takes record 0 of every option table that has records and sets the
// table's availability bits; points the selected and working blocks at the
// parameter-set storage and copies set 0 into both. False when the archive
// has parameter sets and the caller gave no storage for them.
bool TakeFirstOptionRecords(CShader& shader, const ShaderArchive& archive, std::uint8_t* pParameterSetStorage)
{
    for (std::uint32_t d = 0; d < kShaderSelectorCount; ++d) {
        const std::uint32_t nCount = OptionTableCount(archive, d);
        if (nCount == 0) continue;
        shader.m_nAvailabilityFlags |= 1u << (2 * d);
        if (nCount > 1) shader.m_nAvailabilityFlags |= 2u << (2 * d);
        if (d < kShaderSelectorCount - 1)
            std::memcpy(OptionRecordTarget(shader, d), OptionTable(archive, d), kOptionRecordSize[d]);
    }
    const std::uint32_t nSetSize = archive.ReadWord(kHeaderOption7BlockSize);
    if (OptionTableCount(archive, kShaderSelectorCount - 1) == 0 || nSetSize == 0) return true;
    if (!pParameterSetStorage) return false;
    shader.m_pSelectedBlock = pParameterSetStorage;
    shader.m_pWorkingBlock = pParameterSetStorage + nSetSize;
    shader.m_nParameterSetSize = nSetSize;
    const std::uint8_t* const pSet = OptionTable(archive, kShaderSelectorCount - 1);
    std::memcpy(shader.m_pSelectedBlock, pSet, nSetSize);
    std::memcpy(shader.m_pWorkingBlock, pSet, nSetSize);
    return true;
}

// Fetches the entry list of the all-zero selector indices (the start of
// the entry table) and points the binding list at entry 0's, then rebuilds
// the texture-slot names.
void TakeFirstEntryList(CShader& shader, const ShaderArchive& archive)
{
    const std::uint32_t anZero[kShaderSelectorCount] = {};
    shader.m_pProgramEntries = GetShaderProgramEntry(&archive, anZero);
    shader.m_pBindingList =
        shader.m_pProgramEntries ? archive.Image() + archive.ReadEntry(0).m_nBindingBlock : nullptr;
    BuildTextureSlotNames(&shader);
}

// The text at nOffset when it ends before the archive's body does; an
// archive is external input and the name offset is not checked at load.
const char* TextWithinBody(const ShaderArchive& archive, std::uint32_t nOffset)
{
    const std::uint32_t nEnd = archive.BodyEnd();
    if (nOffset >= nEnd) return "";
    const char* const pszText = reinterpret_cast<const char*>(archive.Image() + nOffset);
    return std::memchr(pszText, '\0', nEnd - nOffset) ? pszText : "";
}

} // namespace

bool SetUpShader(CShader& shader, CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator,
                 ShaderArchive* pArchive, void* pOptionBlockStorage,
                 const ShaderParameterNameTable* pOptionRows, std::uint32_t nParameterBlocks,
                 ShaderParameterBlock* const* ppParameterBlocks, ShaderStageProgram** ppVertex,
                 ShaderStageProgram** ppPixel, ShaderStageProgram** ppHull, ShaderStageProgram** ppDomain,
                 ShaderStageProgram** ppGeometry, ShaderStageProgram** ppCompute,
                 std::uint8_t* pParameterSetStorage, ShaderSharedContext* pSharedContext)
{
    // Device, allocator and archive references first: whatever fails later
    // leaves them with the shader, and its destruction releases them.
    if (pDevice) AddRefLocked(pDevice);
    shader.m_pDevice = pDevice;
    shader.m_pAllocator = pAllocator;
    shader.m_pArchive = pArchive;
    if (pArchive) pArchive->AddRef();

    if (pSharedContext) {
        AddRefLocked(pSharedContext);
        shader.m_pSharedContext = pSharedContext;
    } else {
        shader.m_pSharedContext = ShaderSharedContext::Acquire(pDevice, pAllocator);
        if (!shader.m_pSharedContext) return false;
    }

    shader.m_pOptionBlock = nullptr;
    if (pOptionRows) {
        // A chain the block cannot be built from leaves no usable block.
        auto* const pOptionBlock = static_cast<ShaderParameterBlock*>(pOptionBlockStorage);
        if (!pOptionBlock || !InitShaderParameterBlock(pOptionBlock, pOptionRows)) return false;
        shader.m_pOptionBlock = pOptionBlock;
    }

    if (nParameterBlocks > kShaderParameterBlockSlots) return false;
    for (std::uint32_t b = 0; b < kShaderParameterBlockSlots; ++b) {
        ShaderParameterBlock* const pBlock =
            b < nParameterBlocks && ppParameterBlocks ? ppParameterBlocks[b] : nullptr;
        if (pBlock) ++pBlock->m_nRefCount;
        shader.m_apParameterBlocks[b] = pBlock;
    }

    ShaderStageProgram** const apPrograms[kProgramStageCount] = {ppVertex, ppPixel,    ppHull,
                                                                 ppDomain, ppGeometry, ppCompute};
    for (std::uint32_t s = 0; s < kProgramStageCount; ++s) shader.m_apStagePrograms[s] = apPrograms[s];
    if (pArchive) {
        // Every given array is emptied before anything can fail: the
        // destructor releases what the slots hold.
        bool bSlotsForAll = true;
        for (std::uint32_t s = 0; s < kProgramStageCount; ++s) {
            const std::uint32_t nCount = pArchive->StageCount(s);
            if (nCount == 0) continue;
            if (!apPrograms[s]) {
                bSlotsForAll = false;
                continue;
            }
            for (std::uint32_t i = 0; i < nCount; ++i) apPrograms[s][i] = nullptr;
        }
        // The caller gives one slot per program; without a stage's array
        // there is nowhere to keep its programs.
        if (!bSlotsForAll || !ArchiveProfilesAccepted(*pArchive)) return false;
    }

    for (std::uint32_t i = 0; i < kShaderTextureSlotCount; ++i)
        shader.m_apSlotTextures[i] = kUnsetSlotTexture;
    for (std::uint32_t i = 0; i < kShaderSlotNameCount; ++i) shader.m_apSlotNames[i] = nullptr;
    shader.m_nAvailabilityFlags = 0;
    shader.m_pSelectedBlock = nullptr;
    shader.m_pWorkingBlock = nullptr;
    shader.m_nParameterSetSize = 0;

    if (pArchive) {
        if (!TakeFirstOptionRecords(shader, *pArchive, pParameterSetStorage)) return false;
        std::memcpy(&shader.m_nSystemConstantMask, pArchive->Image() + kHeaderSystemConstantMask,
                    sizeof(shader.m_nSystemConstantMask));
        TakeFirstEntryList(shader, *pArchive);
    } else {
        shader.m_nFirstShadowSlot = 0xFFFFFFFFu;
        shader.m_nSlotCount = kShaderTextureSlotCount;
    }

    shader.m_nStateFlags |= kShaderStateRebuildPrograms | kShaderStateReselect;
    for (std::uint32_t& nIndex : shader.m_anSelectorIndices) nIndex = 0;
    shader.m_nSelectedVariant = -1;
    shader.m_materialTextures.m_nRecordCount = 0;
    shader.m_materialTextures.m_nSlotCount = 0;
    shader.m_materialTextures.m_nMainRecord = -1;
    if (shader.m_pTextureSet) shader.m_pTextureSet->Release();
    shader.m_pTextureSet = nullptr;

    if (!shader.Initialize()) return false;

    InitBindingTables(&shader.m_bindingTables);
    shader.EnumerateParameters(&shader.m_bindingTables);
    shader.m_nStateFlags |= kShaderStateBindMaterialTextures;
    return true;
}

bool CreateShaderPrograms(CShader& shader, bool bReleaseBytecode)
{
    ShaderArchive* const pArchive = shader.m_pArchive;
    if (!pArchive) return true;
    // A failed program does not stop the others: the result only says that
    // some slot is still empty.
    bool bAll = true;
    for (std::uint32_t s = 0; s < kProgramStageCount; ++s) {
        ShaderStageProgram** const pSlots = shader.m_apStagePrograms[s];
        const std::uint32_t nCount = pArchive->StageCount(s);
        for (std::uint32_t i = 0; i < nCount; ++i) {
            if (pSlots && pSlots[i]) continue;
            if (!pSlots || !CreateStageProgramObject(shader, s, i)) bAll = false;
        }
    }
    if (bAll && bReleaseBytecode) ReleaseShaderArchivePrograms(pArchive);
    return bAll;
}

ShaderParameterBlock* FindShaderParameterBlock(CShader& shader, const char* pszName, std::int32_t* pRow)
{
    std::int32_t nRow = -1;
    ShaderParameterBlock* pFound = nullptr;
    if (pszName) {
        if (shader.m_pOptionBlock) {
            nRow = FindNameInTableChain(shader.m_pOptionBlock->m_pNameTable, pszName);
            if (nRow >= 0) pFound = shader.m_pOptionBlock;
        }
        for (std::uint32_t b = 0; !pFound && b < kShaderParameterBlockSlots; ++b) {
            ShaderParameterBlock* const pBlock = shader.m_apParameterBlocks[b];
            if (!pBlock) continue;
            nRow = FindNameInTableChain(pBlock->m_pNameTable, pszName);
            if (nRow >= 0) pFound = pBlock;
        }
    }
    if (pRow) *pRow = pFound ? nRow : -1;
    // Callers tell a miss by the row: the block then is the last slot's.
    return pFound ? pFound : shader.m_apParameterBlocks[kShaderParameterBlockSlots - 1];
}

bool SetShaderParameterByName(CShader& shader, const char* pszName, std::uint32_t nFirst,
                              std::uint32_t nCount, const void* pData)
{
    std::int32_t nRow = -1;
    ShaderParameterBlock* const pBlock = FindShaderParameterBlock(shader, pszName, &nRow);
    if (nRow < 0) return false;
    WriteShaderParameterRow(pBlock, nRow, nFirst, nCount, pData, shader.m_pDevice);
    return true;
}

ShaderParameterBlock* FindShaderParameterBlockByNode(CShader& shader, const ShaderParameterNameTable* pNode)
{
    if (!pNode) return nullptr;
    for (ShaderParameterBlock* const pBlock : shader.m_apParameterBlocks) {
        if (!pBlock) continue;
        for (const ShaderParameterNameTable* p = pBlock->m_pNameTable; p; p = p->m_pNext)
            if (p == pNode) return pBlock;
    }
    return nullptr;
}

void CStandardShader::ResolveParameterReferences(ShaderParameterReferenceArray* pReferences)
{
    if (!m_pOptionBlock || !pReferences || !pReferences->m_pEntries) return;
    for (std::uint32_t i = 0; i < pReferences->m_nCount; ++i) {
        ShaderParameterReference& reference = pReferences->m_pEntries[i];
        const std::uint32_t nHint = static_cast<std::uint32_t>(reference.m_nId) & 0xffffu;
        std::int32_t nPacked = FindNameInTableChainWithHint(m_pOptionBlock, nHint, reference.m_pszName);
        if (nPacked < 0) {
            for (std::uint32_t b = 0; b < kShaderParameterBlockSlots; ++b) {
                if (!m_apParameterBlocks[b]) continue;
                const std::int32_t nFound =
                    FindNameInTableChainWithHint(m_apParameterBlocks[b], nHint, reference.m_pszName);
                if (nFound < 0) {
                    nPacked = nFound;
                    continue;
                }
                // The table number goes to bits 14-15 of the 16-bit id; the
                // fourth block's does not fit there and is found by name.
                nPacked = static_cast<std::int32_t>(
                    ((b + 1) * 0x4000u + (static_cast<std::uint32_t>(nFound) & 0x3fffu)) & 0xffffu);
                break;
            }
        }
        reference.m_nId = nPacked;
    }
}

const char* CStandardShader::GetShaderName()
{
    if (!m_pArchive) return "";
    const std::uint32_t nOffset = m_pArchive->ReadWord(kHeaderNameOffset);
    return TextWithinBody(*m_pArchive, nOffset != 0 ? nOffset : kHeaderFixedName);
}

} // namespace vexa
