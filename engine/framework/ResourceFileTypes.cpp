#include "engine/framework/ResourceFileTypes.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkStreams.h"
#include "engine/framework/ResourceNames.h"
#include "engine/framework/ResourcePackages.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "engine/platform/streams/Stream.h"
#include "host/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kFrameworkTag{vexa::kTagFramework, 0, 0};

vexa::IMemoryAllocator* GeneralAllocator(void* pHolder)
{
    CFrameworkContext* const pContext = pHolder ? *static_cast<CFrameworkContext**>(pHolder) : nullptr;
    return pContext ? pContext->GetAllocatorA() : nullptr;
}

// The creation word of the entry behind the stream: the payload's size.
bool GetPayloadSize(vexa::IInputStream* pStream, std::uint64_t& nSize)
{
    const auto* pCreation = dynamic_cast<const EntryCreationStream*>(pStream);
    if (!pCreation) return false;
    nSize = pCreation->GetCreationWord();
    return true;
}

bool EndsField(char c)
{
    return c == ',' || c == '\0' || c == '\n' || c == '\r';
}

std::uint32_t FieldLength(const char* pField)
{
    std::uint32_t n = 0;
    while (!EndsField(pField[n])) ++n;
    return n;
}

// Allocates the header plus nPayload + nExtra bytes and reads the payload
// behind the header; null (nothing kept) on a failed allocation or a short
// read.
std::uint8_t* LoadPayload(void* pHolder, vexa::IInputStream* pStream, std::size_t nHeaderBytes, std::size_t nExtra,
                          std::uint64_t& nPayload)
{
    vexa::IMemoryAllocator* const pAllocator = GeneralAllocator(pHolder);
    if (!pAllocator || !pStream || !GetPayloadSize(pStream, nPayload)) return nullptr;
    if (nPayload > SIZE_MAX - nHeaderBytes - nExtra) return nullptr;
    auto* pBlock = static_cast<std::uint8_t*>(pAllocator->Allocate(nHeaderBytes + nPayload + nExtra, &kFrameworkTag));
    if (!pBlock) return nullptr;
    if (!ReadStreamExactly(*pStream, pBlock + nHeaderBytes, nPayload)) {
        pAllocator->Free(pBlock);
        return nullptr;
    }
    return pBlock;
}

} // namespace

CsvReader* CsvReader::Init(const char* pszText)
{
    m_pszText = pszText;
    m_nRows = 0;
    m_nColumns = 0;
    if (!pszText) return this;
    std::uint32_t nFields = 1;
    std::uint32_t nLines = 0;
    for (const char* p = pszText; *p != '\0'; ++p) {
        if (*p == ',') {
            ++nFields;
        } else if (*p == '\n') {
            m_nColumns = std::max(m_nColumns, nFields);
            nFields = 1;
            ++nLines;
        }
    }
    m_nRows = nLines + 1;
    return this;
}

CsvCursor* CsvCursor::Begin(const CsvReader* pReader)
{
    m_nRow = 0;
    m_nColumn = 0;
    m_pField = pReader ? pReader->m_pszText : nullptr;
    m_nLength = m_pField ? FieldLength(m_pField) : 0;
    return this;
}

bool CsvCursor::Next()
{
    if (!m_pField) return false;
    const char* p = m_pField + m_nLength;
    while (*p != '\0' && *p != ',' && *p != '\n') ++p;
    if (*p == ',') {
        ++m_nColumn;
        ++p;
    } else if (*p == '\n') {
        m_nColumn = 0;
        ++m_nRow;
        ++p;
    }
    m_pField = p;
    m_nLength = FieldLength(p);
    if (m_nLength != 0 || p[m_nLength] != '\0') return true;
    m_pField = nullptr; // an empty field at the end of the text is no field
    return false;
}

void CsvCursor::Clear()
{
    m_nRow = 0;
    m_nColumn = 0;
    m_nLength = 0;
    m_pField = nullptr;
}

void* LoadBinaryFile(void* pHolder, vexa::IInputStream* pStream, const CreationParameterList* pParams)
{
    (void)pParams;
    std::uint64_t nSize = 0;
    std::uint8_t* const pBlock = LoadPayload(pHolder, pStream, sizeof(BinaryFileData), 0, nSize);
    if (!pBlock) return nullptr;
    return new (pBlock) BinaryFileData{pBlock + sizeof(BinaryFileData), nSize};
}

void* LoadCsvFile(void* pHolder, vexa::IInputStream* pStream, const CreationParameterList* pParams)
{
    (void)pParams;
    std::uint64_t nSize = 0;
    std::uint8_t* const pBlock = LoadPayload(pHolder, pStream, sizeof(CsvReader), 1, nSize);
    if (!pBlock) return nullptr;
    char* const pszText = reinterpret_cast<char*>(pBlock + sizeof(CsvReader));
    pszText[nSize] = '\0';
    return (new (pBlock) CsvReader)->Init(pszText);
}

void FreeResourceFileData(void* pHolder, void* pData)
{
    vexa::IMemoryAllocator* const pAllocator = GeneralAllocator(pHolder);
    if (!pData || !pAllocator) return;
    // Both data headers start with two pointer-sized words.
    ClearPointerPair(pData);
    pAllocator->Free(pData);
}

void ClearPointerPair(void* pRecord)
{
    if (pRecord) std::memset(pRecord, 0, 2 * sizeof(void*));
}

void* LoadNameDatabaseFile(void* pHolder, vexa::IInputStream* pStream, const CreationParameterList* pParams)
{
    (void)pParams;
    CFrameworkContext* const pContext = pHolder ? *static_cast<CFrameworkContext**>(pHolder) : nullptr;
    vexa::IMemoryAllocator* const pAllocator = pContext ? pContext->GetAllocatorA() : nullptr;
    std::uint32_t header[6] = {};
    if (!pAllocator || !pStream || !ReadResourceFileHeader(header, *pStream)) return nullptr;
    const bool bAccepted = (pContext->ModeWord().load() & kContextModeSkipDatabaseHeaderCheck) != 0 ||
                           (header[0] == kNameDatabaseMagic && header[1] == 0x30303030u && header[3] == 10);
    const std::uint32_t nHeaderBytes = std::max<std::uint32_t>(header[2], 24);
    if (!bAccepted || header[5] < nHeaderBytes) return nullptr;
    const std::uint32_t nRecords = header[4];
    const std::uint64_t nDataBytes = header[5] - nHeaderBytes;
    // The record count sizes the keyed table: a count the records could not
    // fit (each holds at least its five words) is refused before anything
    // is allocated for it.
    if (std::uint64_t{nRecords} * 20 > nDataBytes) return nullptr;

    HashPagedTable table = MakeHashPagedTable(sizeof(void*));
    const std::size_t nTableBytes = GetHashPagedTableSize(table, nRecords);
    const std::size_t nHead = (sizeof(NameDatabase) + table.m_nPageBytes - 1) / table.m_nPageBytes * table.m_nPageBytes;
    auto* pBlock = static_cast<std::uint8_t*>(
        pAllocator->AllocateAligned(nHead + nTableBytes + nDataBytes, table.m_nPageBytes, &kFrameworkTag));
    if (!pBlock) return nullptr;
    std::uint8_t* const pData = pBlock + nHead + nTableBytes;
    // Every record must lie whole inside the bytes read, its size covering
    // at least its fixed words.
    auto RecordAt = [&](std::uint64_t nOffset, std::uint32_t& nSize) -> bool {
        if (nOffset > nDataBytes || nDataBytes - nOffset < 20) return false;
        std::memcpy(&nSize, pData + nOffset + 8, 4);
        return nSize >= 20 && nSize <= nDataBytes - nOffset;
    };
    bool bValid = ReadStreamExactly(*pStream, pData, nDataBytes);
    InitHashPagedTable(table, nRecords, pBlock + nHead, nTableBytes);
    std::uint64_t nOffset = 0;
    for (std::uint32_t i = 0; bValid && i < nRecords; ++i) {
        std::uint32_t nSize = 0, nKey = 0;
        bValid = RecordAt(nOffset, nSize);
        if (!bValid) break;
        std::memcpy(&nKey, pData + nOffset + 12, 4);
        bValid = AddHashPagedTableKey(table, nKey);
        nOffset += (std::uint64_t{nSize} + 3) & ~std::uint64_t{3};
    }
    if (!bValid) {
        pAllocator->Free(pBlock);
        return nullptr;
    }
    BuildHashPagedTableIndex(table);
    nOffset = 0;
    for (std::uint32_t i = 0; i < nRecords; ++i) {
        std::uint32_t nSize = 0, nKey = 0;
        RecordAt(nOffset, nSize);
        std::memcpy(&nKey, pData + nOffset + 12, 4);
        const void* pRecord = pData + nOffset;
        if (void* pValue = FindPagedValue(table, nKey)) std::memcpy(pValue, &pRecord, sizeof pRecord);
        nOffset += (std::uint64_t{nSize} + 3) & ~std::uint64_t{3};
    }
    auto* pDatabase = new (pBlock) NameDatabase;
    std::copy(header, header + 6, pDatabase->m_anHeader);
    pDatabase->m_records = table;
    return pDatabase;
}

void FreeNameDatabaseFile(void* pHolder, void* pData)
{
    vexa::IMemoryAllocator* const pAllocator = GeneralAllocator(pHolder);
    if (!pData || !pAllocator) return;
    auto* pDatabase = static_cast<NameDatabase*>(pData);
    for (std::uint32_t i = 0; i < pDatabase->m_records.m_nCount; ++i) {
        const void* const pNull = nullptr;
        std::memcpy(GetPagedValueAt(pDatabase->m_records, i), &pNull, sizeof pNull);
    }
    pDatabase->~NameDatabase();
    pAllocator->Free(pData);
}

namespace {

// Reads the N words of the header form, then skips what a longer header
// holds beyond them.
template <std::size_t N>
bool ReadFileHeaderWords(std::uint32_t (&header)[N], vexa::IInputStream& stream)
{
    std::uint8_t bytes[4 * N];
    if (!ReadStreamExactly(stream, bytes, sizeof bytes)) return false;
    for (std::size_t i = 0; i < N; ++i) header[i] = host::LoadU32Le(bytes + 4 * i);
    if (header[2] > sizeof bytes) {
        const std::uint64_t nRest = header[2] - sizeof bytes;
        if (stream.Skip(nRest) != nRest) return false;
    }
    return true;
}

} // namespace

bool ReadResourceFileHeader(std::uint32_t (&header)[6], vexa::IInputStream& stream)
{
    return ReadFileHeaderWords(header, stream);
}

bool ReadResourceFileHeader(std::uint32_t (&header)[8], vexa::IInputStream& stream)
{
    return ReadFileHeaderWords(header, stream);
}

bool ReadResourceFileHeader(std::uint32_t (&header)[6], vexa::FileService& service, vexa::FileHandle nFile)
{
    std::uint8_t bytes[24];
    std::uint64_t nRead = 0;
    if (service.Seek(nFile, 0, 0, nullptr, false) != 0 ||
        service.Read(nFile, bytes, sizeof bytes, &nRead, false) != 0 || nRead != sizeof bytes)
        return false;
    std::uint32_t words[6];
    for (int i = 0; i < 6; ++i) words[i] = host::LoadU32Le(bytes + 4 * i);
    if (words[2] > sizeof bytes) {
        // Seeking clamps at the end of the file: a header longer than the
        // file ends short of its size.
        std::uint64_t nPosition = 0;
        if (service.Seek(nFile, words[2] - sizeof bytes, 1, &nPosition, false) != 0 || nPosition != words[2])
            return false;
    }
    std::copy(words, words + 6, header);
    return true;
}

RecordIndex* BuildRecordIndex(RecordIndex& index, const std::uint32_t (&header)[8], RecordIndexItem* pItems,
                              const std::uint8_t* pFirstRecord, std::uint64_t nBytes)
{
    std::copy(header, header + 8, index.m_anHeader);
    index.m_pItems = pItems;
    std::uint64_t nOffset = 0;
    for (std::uint32_t i = 0; i < header[4]; ++i) {
        const bool bFits = nOffset <= nBytes && nBytes - nOffset >= 12;
        const std::uint32_t nSize = bFits ? host::LoadU32Le(pFirstRecord + nOffset + 8) : 0;
        if (nSize < 12 || nSize > nBytes - nOffset) {
            ClearRecordIndex(index);
            return nullptr;
        }
        pItems[i] = {pFirstRecord + nOffset, i};
        nOffset += (std::uint64_t{nSize} + 3) & ~std::uint64_t{3};
    }
    return &index;
}

void ClearRecordIndex(RecordIndex& index)
{
    if (index.m_pItems) {
        for (std::uint32_t i = 0; i < index.m_anHeader[4]; ++i) index.m_pItems[i].m_pRecord = nullptr;
    }
    index.m_pItems = nullptr;
}

CResourceFileTypeInfo& BinaryFileTypeInfo()
{
    static CResourceFileTypeInfo info("BinaryFile", kBinaryFileTypeHash, kGeneralResourceTypeHash, &LoadBinaryFile,
                                      &FreeResourceFileData);
    return info;
}

CResourceFileTypeInfo& CsvFileTypeInfo()
{
    static CResourceFileTypeInfo info("CSVFile", kCsvFileTypeHash, kGeneralResourceTypeHash, &LoadCsvFile,
                                      &FreeResourceFileData);
    return info;
}

CResourceFileTypeInfo& NameDatabaseFileTypeInfo()
{
    static CResourceFileTypeInfo info("NameDatabaseFile", kNameDatabaseFileTypeHash, kSystemResourceTypeHash,
                                      &LoadNameDatabaseFile, &FreeNameDatabaseFile);
    return info;
}

} // namespace pelk
