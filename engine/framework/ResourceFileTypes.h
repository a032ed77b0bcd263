#pragma once
// The framework's own resource types: BinaryFile (an opaque block of
// bytes), CSVFile (a comma-separated text with its row and column count
// and a field cursor) and NameDatabaseFile (a package's resource names),
// plus the reader of the common framework file
// header.
//
// Their create slots read the entry's payload (exactly the creation word's
// number of bytes) from the creation stream the resource loader passes and
// return one block of the context's general allocator; the destroy slots
// free it.

#include "engine/framework/TypeInfo.h"
#include "engine/platform/files/FileTypes.h"

#include <cstdint>
#include <string>

namespace vexa {
class FileService;
class IInputStream;
} // namespace vexa

namespace pelk {

inline constexpr std::uint32_t kBinaryFileTypeHash = 0xd7f47fb1u;
inline constexpr std::uint32_t kCsvFileTypeHash = 0xc087e8d0u;
inline constexpr std::uint32_t kGeneralResourceTypeHash = 0xa4cc7a4eu;

// The data of a BinaryFile: the bytes follow this header in the same block.
struct BinaryFileData {
    const std::uint8_t* m_pBytes = nullptr;
    std::uint64_t m_nSize = 0;
};

// The data of a CSVFile: the text (payload plus one NUL) follows this
// header in the same block.
struct CsvReader {
    std::uint32_t m_nRows = 0;
    // The most fields of any line ended by a line feed.
    std::uint32_t m_nColumns = 0;
    const char* m_pszText = nullptr;

    // Sets the text and counts rows and columns. Every ',' separates
    // fields; nothing is quoted, escaped or trimmed.
    CsvReader* Init(const char* pszText);
};

// Walks the fields of a CSV text in order.
struct CsvCursor {
    std::uint32_t m_nRow = 0;
    std::uint32_t m_nColumn = 0;
    std::uint32_t m_nLength = 0;        // of the current field
    const char* m_pField = nullptr;     // null once past the end

    // Stands on the first field of the reader's text.
    CsvCursor* Begin(const CsvReader* pReader);
    // Moves to the next field; false (field pointer null) at the end.
    bool Next();
    void Clear();
};

// Create and destroy slots. pHolder's first member is the framework
// context.
void* LoadBinaryFile(void* pHolder, vexa::IInputStream* pStream, const CreationParameterList* pParams);
void* LoadCsvFile(void* pHolder, vexa::IInputStream* pStream, const CreationParameterList* pParams);
void FreeResourceFileData(void* pHolder, void* pData);
// Clears the two pointer-sized words a record starts with, so that a stale
// pointer to a freed record reads as empty. Null is ignored.
void ClearPointerPair(void* pRecord);

inline constexpr std::uint32_t kNameDatabaseMagic = 0x504e525fu; // "_RNP"
inline constexpr std::uint32_t kSystemResourceTypeHash = 0x6961f4a5u;

// The data of a NameDatabaseFile (a NameDatabase, ResourceNames.h): the
// file header's words, the keyed table of record pointers and the record
// bytes, in one block aligned to the table's page. Null on a refused
// header, a short read, records that do not fit the file or a failed
// allocation.
void* LoadNameDatabaseFile(void* pHolder, vexa::IInputStream* pStream, const CreationParameterList* pParams);
void FreeNameDatabaseFile(void* pHolder, void* pData);

// The six words of the 24-byte framework file header (magic, version,
// header size, format number and two words whose meaning is the format's).
// Skips what a longer header holds beyond them. False on a short read or
// skip.
bool ReadResourceFileHeader(std::uint32_t (&header)[6], vexa::IInputStream& stream);
// The 32-byte form: eight words, skipping what a header longer than 32
// bytes holds beyond them.
bool ReadResourceFileHeader(std::uint32_t (&header)[8], vexa::IInputStream& stream);
// The form on an open file: reads the 24 bytes from the start of the file
// (waiting for the read) and leaves the file positioned after the whole
// header. False on a short read, or when the header claims more bytes than
// the file holds.
bool ReadResourceFileHeader(std::uint32_t (&header)[6], vexa::FileService& service, vexa::FileHandle nFile);

// An index over size-prefixed records (the record size in each record's
// third word; records on 4-byte boundaries) following a 32-byte framework
// file header whose +16 word is the record count.
struct RecordIndexItem {
    const std::uint8_t* m_pRecord = nullptr;
    std::uint32_t m_nNumber = 0;
};
struct RecordIndex {
    std::uint32_t m_anHeader[8] = {};
    RecordIndexItem* m_pItems = nullptr;
};

// Fills one item per record of the header's count from pFirstRecord on,
// reading no further than nBytes. Null (the index left empty) when a record
// does not fit those bytes or its size is below its three words.
RecordIndex* BuildRecordIndex(RecordIndex& index, const std::uint32_t (&header)[8], RecordIndexItem* pItems,
                              const std::uint8_t* pFirstRecord, std::uint64_t nBytes);
// Nulls every item's record pointer and forgets the item array.
void ClearRecordIndex(RecordIndex& index);

// The three type infos.
class CResourceFileTypeInfo final : public IResourceTypeInfo {
public:
    using CreateFunction = void* (*)(void*, vexa::IInputStream*, const CreationParameterList*);
    using DestroyFunction = void (*)(void*, void*);
    CResourceFileTypeInfo(const char* pszName, std::uint32_t nHash, std::uint32_t nBaseHash, CreateFunction pCreate,
                          DestroyFunction pDestroy)
        : m_pszName(pszName), m_nHash(nHash), m_nBaseHash(nBaseHash), m_pCreate(pCreate), m_pDestroy(pDestroy)
    {
    }

    std::uint32_t EnumerateProperties(PropertyDescriptor*, std::uint32_t, std::uint32_t) override { return 0; }
    std::string& GetTypeName(std::string& out) override { return out = m_pszName; }
    std::uint32_t GetTypeHash() override { return m_nHash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override { return nIndex == 0 ? m_nBaseHash : 0; }
    void* CreateInstance(void* pHolder, vexa::IInputStream* pStream, const CreationParameterList* pParams) override
    {
        return m_pCreate(pHolder, pStream, pParams);
    }
    void DestroyInstance(void* pHolder, void* pData) override { m_pDestroy(pHolder, pData); }
    // The payload is read through the loader's read-ahead, not directly.
    bool QueryTypeFlag() override { return false; }

private:
    const char* m_pszName;
    std::uint32_t m_nHash;
    std::uint32_t m_nBaseHash;
    CreateFunction m_pCreate;
    DestroyFunction m_pDestroy;
};

CResourceFileTypeInfo& BinaryFileTypeInfo();
CResourceFileTypeInfo& CsvFileTypeInfo();
CResourceFileTypeInfo& NameDatabaseFileTypeInfo();

} // namespace pelk
