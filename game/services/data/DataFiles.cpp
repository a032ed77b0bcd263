#include "game/services/data/DataFiles.h"

#include "game/services/data/DataScratch.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/data/GameFileRead.h"
#include "game/services/data/TableRecord.h"

#include <cstdint>
#include <new>

std::uint64_t g_nDataFileLoaderWord = 0;

namespace {

DataFileLoader* g_pDataFileLoader = nullptr;

} // namespace

const std::array<const char*, kDataFileCount> kDataFilePaths = {
    "0000/effect_info.bin", "0000/opcamera_data.bin", "0000/experience_data.bin", "0000/Map.bin",
    "0000/param_s.bin",     "0000/bt.bin",            "0001/msgdata.bin",         "0001/msggame.bin",
    "0004/Event001.grv",    "0004/EventTutorial.grv",
};

void DataFileLoader::Release()
{
    if (m_pCachedFiles != nullptr) {
        for (IDataFileCacheEntry*& pEntry : *m_pCachedFiles) {
            if (pEntry != nullptr) pEntry->Release();
            pEntry = nullptr;
        }
        m_pCachedFiles = nullptr;
    }
    if (m_pWordTable != nullptr) {
        *m_pWordTable = SWordTable{};
        m_pWordTable = nullptr;
    }
    g_nDataFileLoaderWord = 0;
}

bool CreateDataFileLoader()
{
    g_pDataFileLoader = GameNew<DataFileLoader>();
    return true;
}

void DestroyDataFileLoader()
{
    if (g_pDataFileLoader == nullptr) return;
    g_pDataFileLoader->Release();
    GameDelete(g_pDataFileLoader);
    g_pDataFileLoader = nullptr;
}

DataFileLoader* GetDataFileLoader()
{
    return g_pDataFileLoader;
}

bool LoadDataFile(DataFileLoader* /*pLoader*/, const char* pszPath, std::uint32_t nOffset, std::uint32_t nSize,
                  bool bWholeFile, const void** ppData, std::uint32_t* pnSize)
{
    if (pszPath == nullptr || pszPath[0] == '\0') return false;

    datafiles::SGameFileBytes bytes;
    const datafiles::EGameFileRead eResult = datafiles::ReadGameFile(
        pszPath, nOffset, nSize, bWholeFile,
        [](std::uint64_t nBytes) { return datafiles::GetScratchBufferIfFits(static_cast<std::size_t>(nBytes)); },
        bytes);
    if (bytes.m_pBuffer == nullptr) return false;

    // The scratch capacity keeps every size that reaches here within 32 bits.
    if (ppData != nullptr) *ppData = bytes.m_pBuffer;
    if (pnSize != nullptr) *pnSize = static_cast<std::uint32_t>(bytes.m_nSize);
    return eResult == datafiles::EGameFileRead::Ok;
}

bool LoadDataFileByName(DataFileLoader* pLoader, const char* pszPath, const void** ppData, std::uint32_t* pnSize)
{
    return LoadDataFile(pLoader, pszPath, 0, 0, true, ppData, pnSize);
}

bool LoadDataFileByIndex(DataFileLoader* pLoader, std::uint32_t nIndex, const void** ppData,
                         std::uint32_t* pnSize)
{
    const char* const pszPath = nIndex < kDataFileCount ? kDataFilePaths[nIndex] : "";
    return LoadDataFileByName(pLoader, pszPath, ppData, pnSize);
}

const std::uint8_t* LoadFileToScratch(const char* pszPath, std::uint32_t* pnSize)
{
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    if (!LoadDataFileByName(GetDataFileLoader(), pszPath, &pData, &nSize)) return nullptr;
    if (pnSize != nullptr) *pnSize = nSize;
    return static_cast<const std::uint8_t*>(pData);
}

bool LoadPackageEntry(const char* pszPath, std::uint32_t n, const void** ppData, std::uint32_t* pnSize)
{
    std::uint32_t nFileSize = 0;
    const std::uint8_t* const pFile = LoadFileToScratch(pszPath, &nFileSize);
    if (pFile == nullptr) return false;

    TableRecord package;
    package.Attach(0, pFile, nFileSize);
    if (n >= package.GetCount() || package.GetEntryOffset(n) == 0) return false;
    const std::uint8_t* const pEntry = package.GetEntry(n);
    if (pEntry == nullptr) return false;
    if (ppData != nullptr) *ppData = pEntry;
    if (pnSize != nullptr) *pnSize = package.GetEntrySize(n);
    return true;
}

bool GetDataFileEntry(const char* pszFileName, std::uint32_t n, const void** ppData, std::uint32_t* pnSize)
{
    const void* pEntry = nullptr;
    std::uint32_t nSize = 0;
    if (!LoadPackageEntry(pszFileName, n, &pEntry, &nSize) || nSize == 0) return false;
    if (ppData != nullptr) *ppData = pEntry;
    if (pnSize != nullptr) *pnSize = nSize;
    return true;
}
