#include "engine/gfx/device/ShaderArchive.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "engine/platform/streams/Stream.h"

#include <bit>
#include <cstring>
#include <new>

namespace vexa {

static_assert(std::endian::native == std::endian::little, "archive words are read in place");

namespace {

constexpr SAllocationTag kShaderDataTag{kTagShaderData, 0, 0};

std::uint32_t Load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
std::uint16_t Load16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
void Store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// Offsets that a shorter header's normalisation shifts when they are not 0:
// total size, the offset at 116, the seven option tables, the entry table,
// the vertex and pixel tables, the offsets at 160, 164 and 172 and the body
// end. The hull, domain, geometry and compute table offsets are not among
// them.
constexpr std::uint32_t kRelocatedFields[] = {8,   116, 120, 124, 128, 132, 136, 140, 144,
                                              148, 152, 156, 160, 164, 172, 176};

constexpr std::uint32_t kStageCountField[kArchiveStageCount] = {kHeaderVertexCount, kHeaderPixelCount,
                                                                kHeaderHullCount,   kHeaderDomainCount,
                                                                kHeaderGeometryCount, kHeaderComputeCount};
constexpr std::uint32_t kStageTableField[kArchiveStageCount] = {kHeaderVertexTable, kHeaderPixelTable,
                                                                kHeaderHullTable,   kHeaderDomainTable,
                                                                kHeaderGeometryTable, kHeaderComputeTable};

// Record sizes of the option tables of dimensions 1 to 6.
constexpr std::uint32_t kOptionRecordSize[6] = {48, 4, 16, 8, 40, 4};

// The object head is followed, in the same block, by the header and body.
constexpr std::size_t kHeadSize = (sizeof(ShaderArchive) + 15) & ~std::size_t{15};

bool ReadExactly(IInputStream* pStream, void* pBuffer, std::uint64_t nCount)
{
    return nCount == 0 || pStream->Read(pBuffer, 0, nCount) == nCount;
}

// True when [nOffset, nOffset + nSize) lies inside the body [256, nEnd).
bool InBody(std::uint64_t nOffset, std::uint64_t nSize, std::uint64_t nEnd)
{
    return nOffset >= kArchiveHeaderSize && nOffset <= nEnd && nSize <= nEnd - nOffset;
}

} // namespace

// Gives the loader and the accessors the archive's private fields.
struct ShaderArchiveAccess {
    static ShaderArchive* Construct(void* pBlock) { return new (pBlock) ShaderArchive(); }
    static IMemoryAllocator*& Allocator(ShaderArchive* p) { return p->m_pAllocator; }
    static FileService*& Service(ShaderArchive* p) { return p->m_pFileService; }
    static FileHandle& File(ShaderArchive* p) { return p->m_nFile; }
    static void*& ProgramBytes(ShaderArchive* p) { return p->m_pProgramBytes; }
    static IMemoryAllocator*& TailAllocator(ShaderArchive* p) { return p->m_pTailAllocator; }
    static std::uint64_t& ReadBufferSize(ShaderArchive* p) { return p->m_nReadBufferSize; }
    static std::uint8_t*& Image(ShaderArchive* p) { return p->m_pImage; }
    static std::uint32_t& BodyEnd(ShaderArchive* p) { return p->m_nBodyEnd; }
    static std::uint32_t& FileTailStart(ShaderArchive* p) { return p->m_nFileTailStart; }
    static std::uint32_t& EntryCount(ShaderArchive* p) { return p->m_nEntryCount; }
};

std::int16_t ShaderProgramEntry::StageIndex(std::uint32_t nStage) const
{
    switch (nStage) {
    case kArchiveVertex: return m_nVertex;
    case kArchivePixel: return m_nPixel;
    case kArchiveHull: return m_nHull;
    case kArchiveDomain: return m_nDomain;
    case kArchiveGeometry: return m_nGeometry;
    case kArchiveCompute: return m_nCompute;
    default: return -1;
    }
}

std::uint32_t ShaderArchive::ReadWord(std::uint32_t nOffset) const
{
    return nOffset <= m_nBodyEnd - 4 ? Load32(m_pImage + nOffset) : 0;
}

std::uint32_t ShaderArchive::TailSize() const { return Load32(m_pImage + kHeaderTailSize); }

std::uint32_t ShaderArchive::StageCount(std::uint32_t nStage) const
{
    return nStage < kArchiveStageCount ? Load32(m_pImage + kStageCountField[nStage]) : 0;
}

const std::uint8_t* ShaderArchive::EntryAddress(std::uint32_t nIndex) const
{
    if (nIndex >= m_nEntryCount) return nullptr;
    return m_pImage + Load32(m_pImage + kHeaderEntryTable) + std::size_t{nIndex} * kProgramEntrySize;
}

ShaderProgramEntry ShaderArchive::ReadEntry(std::uint32_t nIndex) const
{
    ShaderProgramEntry entry;
    const std::uint8_t* const p = EntryAddress(nIndex);
    if (!p) return entry;
    entry.m_nVertex = static_cast<std::int16_t>(Load16(p + 0));
    entry.m_nPixel = static_cast<std::int16_t>(Load16(p + 2));
    entry.m_nBindingBlock = Load32(p + 4);
    entry.m_nHull = static_cast<std::int16_t>(Load16(p + 8));
    entry.m_nDomain = static_cast<std::int16_t>(Load16(p + 10));
    entry.m_nGeometry = static_cast<std::int16_t>(Load16(p + 12));
    entry.m_nCompute = static_cast<std::int16_t>(Load16(p + 14));
    return entry;
}

std::uint16_t ShaderArchive::BlockRecordCount(const std::uint8_t* pBlock) const { return Load16(pBlock); }
std::uint16_t ShaderArchive::BlockExtraSlotCount(const std::uint8_t* pBlock) const { return Load16(pBlock + 2); }

ShaderBindingRecord ShaderArchive::BlockRecord(const std::uint8_t* pBlock, std::uint32_t nRecord) const
{
    const std::uint8_t* const p = pBlock + 4 + std::size_t{nRecord} * kBindingRecordSize;
    ShaderBindingRecord record;
    record.m_nFirstRegister = static_cast<std::int16_t>(Load16(p + 0));
    record.m_nSecondRegister = static_cast<std::int16_t>(Load16(p + 2));
    record.m_nSlotCode = static_cast<std::int16_t>(Load16(p + 4));
    record.m_nValue = static_cast<std::int16_t>(Load16(p + 6));
    record.m_nNameOffset = Load32(p + 8);
    return record;
}

const char* ShaderArchive::RecordName(const ShaderBindingRecord& record) const
{
    return reinterpret_cast<const char*>(m_pImage + record.m_nNameOffset);
}

void ShaderArchive::Destroy()
{
    ReleaseShaderArchivePrograms(this);
    IMemoryAllocator* const pAllocator = m_pAllocator;
    this->~ShaderArchive();
    pAllocator->Free(this);
}

std::uint64_t CountShaderProgramEntries(const std::uint8_t* pHeader)
{
    std::uint64_t nCount = Load32(pHeader + kHeaderEntriesPerCombination);
    for (std::uint32_t d = 0; d < kOptionDimensionCount; ++d) {
        const std::uint32_t nValues = Load32(pHeader + kHeaderValueCounts + 4 * d);
        nCount *= nValues < 1 ? 1 : nValues;
        // Past 2^32 no table can fit any body; stop before the product wraps.
        if (nCount > 0xFFFFFFFFull) return 0x100000000ull;
    }
    return nCount;
}

namespace {

// The binding block at nOffset with all its records inside the body.
bool BlockInBody(const std::uint8_t* pImage, std::uint64_t nOffset, std::uint32_t nBodyEnd)
{
    if (!InBody(nOffset, 4, nBodyEnd)) return false;
    const std::uint64_t nRecords = Load16(pImage + nOffset);
    return InBody(nOffset + 4, nRecords * kBindingRecordSize, nBodyEnd);
}

// Steps 7a-7f of the normalisation of a header s bytes short of 256, on an
// image whose entry table (in place, 16-byte entries) is already checked to
// lie in the image. False when an entry names a block outside the body.
bool ConvertOlderArchive(std::uint8_t* pImage, std::uint32_t nBodyEnd, std::uint32_t s, std::uint32_t nVersion,
                         bool bLhsp, std::uint32_t nEntries)
{
    std::uint8_t* const pEntries = pImage + Load32(pImage + kHeaderEntryTable);
    for (std::uint32_t i = 0; i < nEntries; ++i) {
        std::uint8_t* const pEntry = pEntries + std::size_t{i} * kProgramEntrySize;
        const std::uint32_t nBlock = Load32(pEntry + 4) + s;
        Store32(pEntry + 4, nBlock);
        if (!bLhsp && nVersion == kArchiveVersion1000) Store16(pEntry + 14, 0xFFFF);
        if (!BlockInBody(pImage, nBlock, nBodyEnd)) return false;
        const std::uint32_t nRecords = Load16(pImage + nBlock);
        for (std::uint32_t r = 0; r < nRecords; ++r) {
            std::uint8_t* const pName = pImage + nBlock + 4 + r * kBindingRecordSize + 8;
            Store32(pName, Load32(pName) | 0x80000000u);
        }
    }
    for (std::uint32_t w = 0; w < 5; ++w) Store32(pImage + kHeaderResetWords + 4 * w, 0xFFFFFFFFu);
    // Each name is shifted once however many entries share its block: the
    // first visit clears the mark.
    for (std::uint32_t i = 0; i < nEntries; ++i) {
        const std::uint32_t nBlock = Load32(pEntries + std::size_t{i} * kProgramEntrySize + 4);
        if (!BlockInBody(pImage, nBlock, nBodyEnd)) return false;
        const std::uint32_t nRecords = Load16(pImage + nBlock);
        for (std::uint32_t r = 0; r < nRecords; ++r) {
            std::uint8_t* const pName = pImage + nBlock + 4 + r * kBindingRecordSize + 8;
            const std::uint32_t nName = Load32(pName);
            if (nName & 0x80000000u) Store32(pName, (nName & 0x7FFFFFFFu) + s);
        }
    }
    Store32(pImage + kHeaderMagic, kArchiveMagicS2V);
    Store32(pImage + kHeaderVersion, kArchiveVersion3000);
    return true;
}

// Everything read through a loaded archive lies in its block: option
// tables, entries (stage indices within the stage counts, negative meaning
// none), binding blocks with their names, stage tables and their programs
// within the tail.
bool ArchiveIsWithinBounds(const std::uint8_t* pImage, std::uint32_t nBodyEnd, std::uint32_t nEntries)
{
    for (std::uint32_t d = 0; d < kOptionDimensionCount; ++d) {
        const std::uint64_t nOffset = Load32(pImage + kHeaderOptionTables + 4 * d);
        const std::uint64_t nBytes = d < 6 ? std::uint64_t{Load32(pImage + kHeaderValueCounts + 4 * d)} *
                                                 kOptionRecordSize[d]
                                           : Load32(pImage + kHeaderOption7BlockSize);
        if (nBytes != 0 && !InBody(nOffset, nBytes, nBodyEnd)) return false;
    }
    const std::uint64_t nTail = Load32(pImage + kHeaderTailSize);
    std::uint32_t anCounts[kArchiveStageCount];
    for (std::uint32_t nStage = 0; nStage < kArchiveStageCount; ++nStage) {
        anCounts[nStage] = Load32(pImage + kStageCountField[nStage]);
        if (anCounts[nStage] == 0) continue;
        const std::uint64_t nTable = Load32(pImage + kStageTableField[nStage]);
        if (!InBody(nTable, std::uint64_t{anCounts[nStage]} * 8, nBodyEnd)) return false;
        for (std::uint32_t i = 0; i < anCounts[nStage]; ++i) {
            const std::uint64_t nOffset = Load32(pImage + nTable + 8 * i);
            const std::uint64_t nSize = Load32(pImage + nTable + 8 * i + 4);
            if (nOffset > nTail || nSize > nTail - nOffset) return false;
        }
    }
    const std::uint8_t* const pEntries = pImage + Load32(pImage + kHeaderEntryTable);
    for (std::uint32_t i = 0; i < nEntries; ++i) {
        const std::uint8_t* const pEntry = pEntries + std::size_t{i} * kProgramEntrySize;
        constexpr std::uint32_t kIndexAt[kArchiveStageCount] = {0, 2, 8, 10, 12, 14};
        for (std::uint32_t nStage = 0; nStage < kArchiveStageCount; ++nStage) {
            const auto nIndex = static_cast<std::int16_t>(Load16(pEntry + kIndexAt[nStage]));
            if (nIndex >= 0 && static_cast<std::uint32_t>(nIndex) >= anCounts[nStage]) return false;
        }
        const std::uint32_t nBlock = Load32(pEntry + 4);
        if (!BlockInBody(pImage, nBlock, nBodyEnd)) return false;
        const std::uint32_t nRecords = Load16(pImage + nBlock);
        for (std::uint32_t r = 0; r < nRecords; ++r) {
            const std::uint32_t nName = Load32(pImage + nBlock + 4 + r * kBindingRecordSize + 8);
            if (nName < kArchiveHeaderSize || nName >= nBodyEnd) return false;
            if (!std::memchr(pImage + nName, 0, nBodyEnd - nName)) return false;
        }
    }
    return true;
}

} // namespace

ShaderArchive* ReadShaderArchive(IInputStream* pStream, IMemoryAllocator* pAllocator)
{
    if (!pStream || !pAllocator) return nullptr;
    std::uint8_t header[kArchiveHeaderSize] = {};
    if (!ReadExactly(pStream, header, kArchiveHeaderSizeLHSP)) return nullptr;

    const std::uint32_t nMagic = Load32(header + kHeaderMagic);
    const std::uint32_t nVersion = Load32(header + kHeaderVersion);
    std::uint32_t nHeaderSize = 0;
    if (nMagic == kArchiveMagicS2V) {
        if (nVersion == kArchiveVersion1000) nHeaderSize = kArchiveHeaderSize1000;
        else if (nVersion == kArchiveVersion2000) nHeaderSize = kArchiveHeaderSize2000;
        else if (nVersion == kArchiveVersion3000) nHeaderSize = kArchiveHeaderSize;
    } else if (nMagic == kArchiveMagicLHSP && nVersion == kArchiveVersion7110) {
        nHeaderSize = kArchiveHeaderSizeLHSP;
    }
    if (nHeaderSize == 0) return nullptr;
    const bool bLhsp = nMagic == kArchiveMagicLHSP;
    if (!ReadExactly(pStream, header + kArchiveHeaderSizeLHSP, nHeaderSize - kArchiveHeaderSizeLHSP)) return nullptr;

    const std::uint32_t s = kArchiveHeaderSize - nHeaderSize;
    if (s != 0) {
        for (const std::uint32_t nField : kRelocatedFields) {
            const std::uint32_t nValue = Load32(header + nField);
            if (nValue != 0) Store32(header + nField, nValue + s);
        }
    }

    const std::uint32_t nBodyEnd = Load32(header + kHeaderBodyEnd);
    if (static_cast<std::int32_t>(nBodyEnd) <= static_cast<std::int32_t>(kArchiveHeaderSize)) return nullptr;
    // Added in 64 bits: sizes that only match after wrapping are refused.
    if (std::uint64_t{Load32(header + kHeaderTotalSize)} !=
        std::uint64_t{nBodyEnd} + Load32(header + kHeaderTailSize))
        return nullptr;

    // The entry table as stored must fit the body before anything is
    // allocated for it.
    const std::uint64_t nEntries = CountShaderProgramEntries(header);
    const std::uint32_t nStoredEntrySize = bLhsp ? 8 : kProgramEntrySize;
    const std::uint64_t nEntryTable = Load32(header + kHeaderEntryTable);
    if (nEntries != 0 && !InBody(nEntryTable, nEntries * nStoredEntrySize, nBodyEnd)) return nullptr;

    const std::size_t nRebuilt = bLhsp ? static_cast<std::size_t>(nEntries) * kProgramEntrySize : 0;
    void* const pBlock = pAllocator->Allocate(kHeadSize + nBodyEnd + nRebuilt, &kShaderDataTag);
    if (!pBlock) return nullptr;
    ShaderArchive* const pArchive = ShaderArchiveAccess::Construct(pBlock);
    std::uint8_t* const pImage = static_cast<std::uint8_t*>(pBlock) + kHeadSize;
    ShaderArchiveAccess::Allocator(pArchive) = pAllocator;
    ShaderArchiveAccess::Image(pArchive) = pImage;
    ShaderArchiveAccess::BodyEnd(pArchive) = nBodyEnd;
    ShaderArchiveAccess::FileTailStart(pArchive) = nBodyEnd - s;
    ShaderArchiveAccess::EntryCount(pArchive) = static_cast<std::uint32_t>(nEntries);
    std::memcpy(pImage, header, kArchiveHeaderSize);

    const auto fail = [pArchive]() -> ShaderArchive* {
        pArchive->AddRef();
        pArchive->Release();
        return nullptr;
    };
    if (!ReadExactly(pStream, pImage + kArchiveHeaderSize, nBodyEnd - kArchiveHeaderSize)) return fail();

    if (s != 0) {
        if (bLhsp) {
            // The 8-byte entries become cleared 16-byte entries after the body
            // with the four later stages set to none.
            const std::uint8_t* const pOld = pImage + nEntryTable;
            std::uint8_t* const pNew = pImage + nBodyEnd;
            std::memset(pNew, 0, nRebuilt);
            for (std::uint64_t i = 0; i < nEntries; ++i) {
                std::memcpy(pNew + i * kProgramEntrySize, pOld + i * 8, 8);
                std::memset(pNew + i * kProgramEntrySize + 8, 0xFF, 8);
            }
            Store32(pImage + kHeaderEntryTable, nBodyEnd);
        }
        if (!ConvertOlderArchive(pImage, nBodyEnd, s, nVersion, bLhsp,
                                 static_cast<std::uint32_t>(nEntries)))
            return fail();
    }

    if (Load16(header + kHeaderTargetWord) == 1) {
        std::uint64_t nFeatures;
        std::memcpy(&nFeatures, pImage + kHeaderFeatureWord, 8);
        if (nFeatures & (std::uint64_t{1} << 35)) return fail();
    }
    if (!ArchiveIsWithinBounds(pImage, nBodyEnd, static_cast<std::uint32_t>(nEntries))) return fail();

    pArchive->AddRef();
    return pArchive;
}

ShaderArchive* LoadShaderArchive(IInputStream* pStream, IMemoryAllocator* pAllocator,
                                 IMemoryAllocator* pTailAllocator)
{
    if (!pTailAllocator) return nullptr;
    ShaderArchive* const pArchive = ReadShaderArchive(pStream, pAllocator);
    if (!pArchive) return nullptr;
    const std::uint32_t nTail = pArchive->TailSize();
    // One byte at least, so that an empty tail still marks the tail mode.
    void* const pTail = pTailAllocator->Allocate(nTail ? nTail : 1, &kShaderDataTag);
    if (!pTail) {
        pArchive->Release();
        return nullptr;
    }
    if (!ReadExactly(pStream, pTail, nTail)) {
        pArchive->Release();
        pTailAllocator->Free(pTail);
        return nullptr;
    }
    ShaderArchiveAccess::ProgramBytes(pArchive) = pTail;
    ShaderArchiveAccess::TailAllocator(pArchive) = pTailAllocator;
    return pArchive;
}

ArchiveProgram* CreateArchiveProgram(CGraphicsDevice* pDevice, std::uint32_t nStage, const std::uint8_t* pCode,
                                     std::uint32_t nSize)
{
    if (!pDevice) return nullptr;
    const std::span<const std::uint8_t> code(pCode, nSize);
    switch (nStage) {
    case kArchiveVertex: return CreateVertexShader(pDevice, code);
    case kArchivePixel: return CreatePixelShader(pDevice, code);
    case kArchiveHull: return CreateHullShader(pDevice, code);
    case kArchiveDomain: return CreateDomainShader(pDevice, code);
    case kArchiveGeometry: return CreateGeometryShader(pDevice, code);
    case kArchiveCompute: return CreateComputeShader(pDevice, code);
    default: return nullptr;
    }
}

ShaderArchive* LoadShaderArchiveAndPrograms(CGraphicsDevice* pDevice, IInputStream* pStream,
                                            IMemoryAllocator* pAllocator, IMemoryAllocator* pTailAllocator)
{
    ShaderArchive* const pArchive = LoadShaderArchive(pStream, pAllocator, pTailAllocator);
    if (!pArchive) return nullptr;

    std::size_t nPrograms = 0;
    for (std::uint32_t nStage = 0; nStage < kArchiveStageCount; ++nStage) nPrograms += pArchive->StageCount(nStage);
    void* const pBlock = pAllocator->AllocateZeroed(sizeof(ShaderProgramTable) + nPrograms * sizeof(ArchiveProgram*),
                                                    &kShaderDataTag);
    if (!pBlock) {
        pArchive->Release();
        return nullptr;
    }
    auto* const pTable = new (pBlock) ShaderProgramTable();
    auto** pNext = reinterpret_cast<ArchiveProgram**>(static_cast<std::uint8_t*>(pBlock) + sizeof(ShaderProgramTable));
    for (std::uint32_t nStage = 0; nStage < kArchiveStageCount; ++nStage) {
        pTable->m_apStages[nStage] = pNext;
        pNext += pArchive->StageCount(nStage);
    }

    const std::uint8_t* const pTail = static_cast<const std::uint8_t*>(ShaderArchiveAccess::ProgramBytes(pArchive));
    const std::uint8_t* const pImage = pArchive->Image();
    bool bFailed = false;
    for (std::uint32_t nStage = 0; nStage < kArchiveStageCount; ++nStage) {
        const std::uint32_t nTable = Load32(pImage + kStageTableField[nStage]);
        for (std::uint32_t i = 0; i < pArchive->StageCount(nStage); ++i) {
            const std::uint32_t nOffset = Load32(pImage + nTable + 8 * i);
            const std::uint32_t nSize = Load32(pImage + nTable + 8 * i + 4);
            pTable->m_apStages[nStage][i] = CreateArchiveProgram(pDevice, nStage, pTail + nOffset, nSize);
            if (!pTable->m_apStages[nStage][i]) bFailed = true;
        }
    }

    ShaderArchiveAccess::TailAllocator(pArchive)->Free(ShaderArchiveAccess::ProgramBytes(pArchive));
    ShaderArchiveAccess::TailAllocator(pArchive) = nullptr;
    ShaderArchiveAccess::ProgramBytes(pArchive) = pTable;
    if (bFailed) {
        pArchive->Release();
        return nullptr;
    }
    return pArchive;
}

bool AttachShaderArchiveFile(ShaderArchive* pArchive, FileService* pService, FileHandle nFile,
                             IMemoryAllocator* pBufferAllocator)
{
    if (!pArchive || !pService || nFile == 0 || !pBufferAllocator) return false;
    if (ShaderArchiveAccess::ProgramBytes(pArchive) || pArchive->HasOpenFile()) return false;
    std::uint32_t nLargest = 1;
    for (std::uint32_t nStage = 0; nStage < kArchiveStageCount; ++nStage) {
        const std::uint32_t nTable = Load32(pArchive->Image() + kStageTableField[nStage]);
        for (std::uint32_t i = 0; i < pArchive->StageCount(nStage); ++i) {
            const std::uint32_t nSize = Load32(pArchive->Image() + nTable + 8 * i + 4);
            if (nSize > nLargest) nLargest = nSize;
        }
    }
    void* const pBuffer = pBufferAllocator->Allocate(nLargest, &kShaderDataTag);
    if (!pBuffer) return false;
    ShaderArchiveAccess::Service(pArchive) = pService;
    ShaderArchiveAccess::File(pArchive) = nFile;
    ShaderArchiveAccess::ProgramBytes(pArchive) = pBuffer;
    ShaderArchiveAccess::TailAllocator(pArchive) = pBufferAllocator;
    ShaderArchiveAccess::ReadBufferSize(pArchive) = nLargest;
    return true;
}

ArchiveProgram* GetArchiveProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::uint32_t nStage,
                                  std::int32_t nIndex)
{
    if (!pArchive || nStage >= kArchiveStageCount) return nullptr;
    if (nIndex < 0 || static_cast<std::uint32_t>(nIndex) >= pArchive->StageCount(nStage)) return nullptr;
    void* const pBytes = ShaderArchiveAccess::ProgramBytes(pArchive);
    if (!pBytes) return nullptr;
    if (pArchive->IsTableMode()) {
        ArchiveProgram* const pProgram = static_cast<ShaderProgramTable*>(pBytes)->m_apStages[nStage][nIndex];
        if (pProgram) pProgram->AddRef();
        return pProgram;
    }
    const std::uint8_t* const pRecord =
        pArchive->Image() + Load32(pArchive->Image() + kStageTableField[nStage]) + 8 * std::size_t(nIndex);
    const std::uint32_t nOffset = Load32(pRecord);
    const std::uint32_t nSize = Load32(pRecord + 4);
    if (!pArchive->HasOpenFile())
        return CreateArchiveProgram(pDevice, nStage, static_cast<const std::uint8_t*>(pBytes) + nOffset, nSize);

    // The tail starts in the file where the stored body ends, which for an
    // older header lies the missing header bytes before the loaded body end.
    if (nSize > ShaderArchiveAccess::ReadBufferSize(pArchive)) return nullptr;
    FileService* const pService = ShaderArchiveAccess::Service(pArchive);
    const FileHandle nFile = ShaderArchiveAccess::File(pArchive);
    std::uint64_t nPosition = 0;
    const std::int64_t nAt = std::int64_t{ShaderArchiveAccess::FileTailStart(pArchive)} + nOffset;
    if (pService->Seek(nFile, nAt, 0, &nPosition, false) != kFileOk || nPosition != std::uint64_t(nAt)) return nullptr;
    std::uint64_t nRead = 0;
    if (pService->Read(nFile, pBytes, nSize, &nRead, false) != kFileOk || nRead != nSize) return nullptr;
    return CreateArchiveProgram(pDevice, nStage, static_cast<const std::uint8_t*>(pBytes), nSize);
}

ArchiveProgram* GetArchiveVertexProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::int32_t nIndex)
{
    return GetArchiveProgram(pArchive, pDevice, kArchiveVertex, nIndex);
}
ArchiveProgram* GetArchivePixelProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::int32_t nIndex)
{
    return GetArchiveProgram(pArchive, pDevice, kArchivePixel, nIndex);
}
ArchiveProgram* GetArchiveHullProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::int32_t nIndex)
{
    return GetArchiveProgram(pArchive, pDevice, kArchiveHull, nIndex);
}
ArchiveProgram* GetArchiveDomainProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::int32_t nIndex)
{
    return GetArchiveProgram(pArchive, pDevice, kArchiveDomain, nIndex);
}
ArchiveProgram* GetArchiveGeometryProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::int32_t nIndex)
{
    return GetArchiveProgram(pArchive, pDevice, kArchiveGeometry, nIndex);
}
ArchiveProgram* GetArchiveComputeProgram(ShaderArchive* pArchive, CGraphicsDevice* pDevice, std::int32_t nIndex)
{
    return GetArchiveProgram(pArchive, pDevice, kArchiveCompute, nIndex);
}

void ReleaseShaderArchivePrograms(ShaderArchive* pArchive)
{
    if (!pArchive) return;
    FileHandle& nFile = ShaderArchiveAccess::File(pArchive);
    if (nFile != 0) {
        ShaderArchiveAccess::Service(pArchive)->Close(&nFile, false);
        nFile = 0;
    }
    void*& pBytes = ShaderArchiveAccess::ProgramBytes(pArchive);
    if (pBytes) {
        IMemoryAllocator*& pTailAllocator = ShaderArchiveAccess::TailAllocator(pArchive);
        if (pTailAllocator) {
            pTailAllocator->Free(pBytes);
        } else {
            auto* const pTable = static_cast<ShaderProgramTable*>(pBytes);
            for (std::uint32_t nStage = 0; nStage < kArchiveStageCount; ++nStage) {
                for (std::uint32_t i = 0; i < pArchive->StageCount(nStage); ++i) {
                    if (pTable->m_apStages[nStage][i]) pTable->m_apStages[nStage][i]->Release();
                    pTable->m_apStages[nStage][i] = nullptr;
                }
            }
            ShaderArchiveAccess::Allocator(pArchive)->Free(pBytes);
        }
        pBytes = nullptr;
        pTailAllocator = nullptr;
        ShaderArchiveAccess::ReadBufferSize(pArchive) = 0;
    }
}

// ---- Feature descriptors ----------------------------------------------------

const std::uint8_t* FeatureDescriptorTable::Descriptor(std::uint32_t nIndex) const
{
    if (nIndex >= m_nCount) return nullptr;
    return m_pTable + Load32(m_pTable + 4 * std::size_t{nIndex});
}

bool GetFeatureDescriptorTable(const ShaderArchive* pArchive, FeatureDescriptorTable* pTable)
{
    *pTable = {};
    const std::uint8_t* const pImage = pArchive->Image();
    const std::uint32_t nCount = Load32(pImage + kHeaderFeatureCount);
    if (nCount == 0) return true;
    const std::uint64_t nEnd = pArchive->BodyEnd();
    const std::uint64_t nTable = Load32(pImage + kHeaderFeatureTable);
    if (!InBody(nTable, 4 * std::uint64_t{nCount}, nEnd)) return false;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const std::uint64_t nAt = nTable + Load32(pImage + nTable + 4 * std::uint64_t{i});
        if (!InBody(nAt, kFeatureDescriptorPairsAt, nEnd)) return false;
        // The pairs, then at least the NUL of the name.
        const std::uint64_t nPairs = Load32(pImage + nAt + 8);
        const std::uint64_t nName = nAt + kFeatureDescriptorPairsAt + 8 * nPairs;
        if (!InBody(nName, 1, nEnd)) return false;
        if (!std::memchr(pImage + nName, 0, nEnd - nName)) return false;
    }
    pTable->m_pTable = pImage + nTable;
    pTable->m_nCount = nCount;
    return true;
}

std::uint32_t FeatureDescriptorNameHash(const std::uint8_t* pDescriptor) { return Load32(pDescriptor); }
std::uint32_t FeatureDescriptorFlags(const std::uint8_t* pDescriptor) { return Load32(pDescriptor + 4); }
std::uint32_t FeatureDescriptorOptionCount(const std::uint8_t* pDescriptor)
{
    return Load32(pDescriptor + 8);
}

std::size_t FeatureDescriptorOptionBytes(const std::uint8_t* pDescriptor)
{
    return kFeatureDescriptorPairsAt + 8 * std::size_t{FeatureDescriptorOptionCount(pDescriptor)};
}

const char* FeatureDescriptorName(const std::uint8_t* pDescriptor)
{
    return reinterpret_cast<const char*>(pDescriptor + FeatureDescriptorOptionBytes(pDescriptor));
}

} // namespace vexa
