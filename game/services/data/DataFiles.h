#pragma once
// game/services/data: the game's fixed data files. A data file is read whole
// (or a part of it) into the shared scratch buffer and addressed in place:
// packages through TableRecord (TableRecord.h), "XL" tables through
// CXLSBinary (XLSBinary.h). Nothing is parsed into objects; callers copy the
// bytes they keep before the next load overwrites the buffer.
//
// Loads run on one thread at a time: the scratch buffer is a single block.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// An entry of the loader's file cache: something with a release operation.
class IDataFileCacheEntry {
public:
    virtual void Release() = 0;

protected:
    ~IDataFileCacheEntry() = default;
};

// The data-file loader object, created at start-up, passed to every load and
// destroyed at shutdown. It carries a cache of up to nine files and a table
// of a count and eight words; nothing in the game fills them yet, and the
// loads do not consult them.
class DataFileLoader {
public:
    static constexpr std::size_t kCachedFiles = 9;

    struct SWordTable {
        std::uint32_t m_nCount = 0;
        std::array<std::uint32_t, 8> m_words{};
    };

    // Releases every cached file and clears the word table, then drops both
    // tables (the loader does not own them) and clears the global word.
    void Release();

    std::array<IDataFileCacheEntry*, kCachedFiles>* m_pCachedFiles = nullptr;
    SWordTable* m_pWordTable = nullptr;
};

// The 64-bit word that DataFileLoader::Release clears.
extern std::uint64_t g_nDataFileLoaderWord;

// Creates the global loader (both tables null). Always true: when the object
// cannot be allocated the global stays null.
bool CreateDataFileLoader();
// Releases and frees the global loader and clears the global.
void DestroyDataFileLoader();
DataFileLoader* GetDataFileLoader();

// Reads a data file into the scratch buffer: with bWholeFile the whole file,
// else nSize bytes from nOffset. Gives the buffer in *ppData and, when
// pnSize is not null, the size in *pnSize; true when every byte was read.
// False for a null or empty path (without touching the file system), a file
// that cannot be opened, an offset beyond its end, more bytes than the
// scratch buffer holds, or a short read (which still stores the buffer and
// the size). The loader may be null.
bool LoadDataFile(DataFileLoader* pLoader, const char* pszPath, std::uint32_t nOffset, std::uint32_t nSize,
                  bool bWholeFile, const void** ppData, std::uint32_t* pnSize);
// LoadDataFile of the whole file.
bool LoadDataFileByName(DataFileLoader* pLoader, const char* pszPath, const void** ppData, std::uint32_t* pnSize);

// The data files loaded by index (indexes 0 to 3 are; the others are read by
// name by their own loaders).
inline constexpr std::size_t kDataFileCount = 10;
extern const std::array<const char*, kDataFileCount> kDataFilePaths;
// LoadDataFileByName of entry nIndex of the table; an index above 9 takes
// the empty path and fails.
bool LoadDataFileByIndex(DataFileLoader* pLoader, std::uint32_t nIndex, const void** ppData,
                         std::uint32_t* pnSize);

// The whole file in the scratch buffer, or null unless every byte was read.
// When pnSize is not null it receives the file's size.
const std::uint8_t* LoadFileToScratch(const char* pszPath, std::uint32_t* pnSize = nullptr);

// Loads a package file (layout 0) into the scratch buffer and gives the
// address and size of entry n. False when the file cannot be loaded, n is
// not below the entry count, the entry's offset word is 0, or its bytes do
// not lie inside the file.
bool LoadPackageEntry(const char* pszPath, std::uint32_t n, const void** ppData, std::uint32_t* pnSize);

// Entry n of a data-file container (a package of layout 0: an entry count,
// then the offset and size of each entry): the file is loaded into the
// scratch buffer and the entry's address and size are given. False when the
// file cannot be loaded, n is not below the count, the entry is empty or its
// bytes do not lie inside the file.
bool GetDataFileEntry(const char* pszFileName, std::uint32_t n, const void** ppData, std::uint32_t* pnSize);
