#include "engine/framework/SplitFileSource.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkStreams.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "host/Sync.h"

#include <cstdio>
#include <new>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kFrameworkTag{vexa::kTagFramework, 0, 0};
constexpr std::uint32_t kNoHandleNumber = 0xffffffffu;

std::uint64_t HexDigit(char c)
{
    if (c >= '0' && c <= '9') return static_cast<std::uint64_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint64_t>(c - 'a' + 10);
    return 0; // any other character counts as 0
}

// The stream over a piece: a region of the data file, remembering which
// cached file it holds a use of.
class PieceStream final : public vexa::IInputStream {
public:
    explicit PieceStream(std::uint32_t nHandleNumber) : m_nHandleNumber(nHandleNumber) {}
    void Close() override { m_region.Close(); }
    std::uint64_t Skip(std::uint64_t nCount) override { return m_region.Skip(nCount); }
    bool ReadByte(std::uint8_t& nByte) override { return m_region.ReadByte(nByte); }
    std::uint64_t Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount) override
    {
        return m_region.Read(pBuffer, nOffset, nCount);
    }

    FileRegionStream m_region;
    std::uint32_t m_nHandleNumber;
};

} // namespace

PieceLocation ParsePieceLocation(const char* pText, std::uint32_t nLength)
{
    PieceLocation location;
    std::uint64_t fields[4] = {0, 0, 0xfff, 15};
    int nField = 0;
    bool bSeen[4] = {true, false, false, false};
    if (pText) {
        for (std::uint32_t i = 0; i < nLength && i < kPieceLocationMaxChars && pText[i] != '\0'; ++i) {
            const char c = pText[i];
            const int nNext = c == '@' ? 1 : c == '#' ? 2 : c == '&' ? 3 : -1;
            if (nNext >= 0) {
                nField = nNext;
                fields[nField] = 0;
                bSeen[nField] = true;
                continue;
            }
            fields[nField] = fields[nField] << 4 | HexDigit(c);
        }
    }
    location.m_nOffset = fields[0];
    location.m_nSize = bSeen[1] ? fields[1] : 0;
    const std::uint64_t nPiece = (bSeen[2] ? fields[2] : 0xfff) & 0xfff;
    const std::uint64_t nPart = (bSeen[3] ? fields[3] : 15) & 0xf;
    location.m_nCode = static_cast<std::uint16_t>(nPart << 12 | nPiece);
    return location;
}

std::string FormatPieceFileName(const char* pszPackagePath, std::uint16_t nCode)
{
    const unsigned nPiece = nCode & 0xfffu;
    const unsigned nPart = nCode >> 12;
    char szSuffix[32];
    if (nPart == 15 && nPiece == 0xfff)
        std::snprintf(szSuffix, sizeof szSuffix, ".bin");
    else if (nPart == 15)
        std::snprintf(szSuffix, sizeof szSuffix, ".bin%u", nPiece);
    else if (nPiece == 0xfff)
        std::snprintf(szSuffix, sizeof szSuffix, ".bin_%u", nPart);
    else
        std::snprintf(szSuffix, sizeof szSuffix, ".bin%u_%u", nPiece, nPart);
    return std::string(pszPackagePath ? pszPackagePath : "") + szSuffix;
}

PieceFileSource::PieceFileSource(CFrameworkContext* pContext, std::uint32_t nPackages, std::uint32_t nOpenMode,
                                 std::int32_t nShareMode, void* pSecondDevice, std::uint64_t nDeviceParameter)
    : m_pContext(pContext), m_nPackages(nPackages), m_nOpenMode(nOpenMode), m_nShareMode(nShareMode),
      m_pSecondDevice(pSecondDevice), m_nDeviceParameter(nDeviceParameter)
{
}

PieceFileSource::~PieceFileSource()
{
    vexa::FileService* const pService = m_pContext->GetFileService();
    for (CachedFile& file : m_cache) CloseCached(file);
    if (m_pBaseFiles && pService) {
        for (std::uint32_t p = 0; p < m_nPackages; ++p)
            if (m_pBaseFiles[p] != 0) pService->Close(&m_pBaseFiles[p], false);
    }
    if (vexa::IMemoryAllocator* pAllocator = m_pContext->GetAllocatorA()) {
        if (m_pBaseFiles) pAllocator->Free(m_pBaseFiles);
    }
}

void PieceFileSource::SetEntryCapacity(std::uint32_t nCapacity)
{
    if (!m_bPrepared) m_nCapacity = nCapacity;
}

bool PieceFileSource::Prepare()
{
    vexa::IMemoryAllocator* const pAllocator = m_pContext->GetAllocatorA();
    if (m_bPrepared || !pAllocator) return m_bPrepared;
    const std::size_t nBaseBytes = sizeof(vexa::FileHandle) * m_nPackages;
    const std::size_t nBytes = nBaseBytes + sizeof(PieceLocation) * m_nCapacity;
    auto* pBlock = static_cast<std::uint8_t*>(pAllocator->AllocateZeroed(nBytes + 8, &kFrameworkTag));
    if (!pBlock) return false;
    m_pBaseFiles = reinterpret_cast<vexa::FileHandle*>(pBlock);
    m_pLocations = reinterpret_cast<PieceLocation*>(pBlock + nBaseBytes);
    for (std::uint32_t i = 0; i < m_nCapacity; ++i) new (m_pLocations + i) PieceLocation;
    m_bPrepared = true;
    return true;
}

vexa::FileHandle PieceFileSource::OpenDataFile(std::uint32_t nPackage, std::uint16_t nCode)
{
    vexa::FileService* const pService = m_pContext->GetFileService();
    const ResourceTable& table = m_pContext->Resources();
    if (!pService || !table.m_pPackageFiles || nPackage >= m_nPackages) return 0;
    vexa::FileInfo info;
    if (pService->GetFileInfo(static_cast<vexa::FileHandle>(table.m_pPackageFiles[nPackage]), &info) != 0) return 0;
    const std::string name = FormatPieceFileName(info.m_szName, nCode);
    const vexa::FileHandle nHandle =
        OpenFileOnDevices(*pService, name.c_str(), m_nOpenMode | 1u, m_nShareMode, m_pSecondDevice);
    if (nHandle == 0) {
        ReportResourceFileFailure(m_pFailureCallback, name.c_str());
        return 0;
    }
    return nHandle;
}

bool PieceFileSource::RegisterLocation(std::uint32_t nPackage, std::uint32_t nSlot, std::uint32_t nKeyHash,
                                       const char* pText, std::uint32_t nLength)
{
    (void)nKeyHash;
    if (!m_bPrepared || nSlot >= m_nCapacity || nPackage >= m_nPackages) return false;
    if (m_pBaseFiles[nPackage] == 0) {
        m_pBaseFiles[nPackage] = OpenDataFile(nPackage, kPieceCodeBaseFile);
        if (m_pBaseFiles[nPackage] == 0) return false;
    }
    m_pLocations[nSlot] = pText && nLength > 0 ? ParsePieceLocation(pText, nLength) : PieceLocation{};
    return true;
}

const PieceLocation* PieceFileSource::GetLocation(std::uint32_t nSlot) const
{
    return m_bPrepared && nSlot < m_nCapacity ? &m_pLocations[nSlot] : nullptr;
}

std::uint32_t PieceFileSource::GetOpenPieceFileCount() const
{
    std::uint32_t n = 0;
    for (const CachedFile& file : m_cache) n += file.m_nHandle != 0 ? 1u : 0u;
    return n;
}

void PieceFileSource::CloseCached(CachedFile& file)
{
    if (file.m_nHandle == 0) return;
    // A file still read from is closed only once its reads end.
    while (file.m_nUses != 0) host::SleepMs(0);
    if (vexa::FileService* pService = m_pContext->GetFileService()) pService->Close(&file.m_nHandle, false);
    file = CachedFile{};
}

vexa::FileHandle PieceFileSource::OpenPieceFile(std::uint32_t nPackage, std::uint16_t nCode,
                                                std::uint32_t& nHandleNumber)
{
    nHandleNumber = kNoHandleNumber;
    if (nCode == kPieceCodeBaseFile) return nPackage < m_nPackages && m_pBaseFiles ? m_pBaseFiles[nPackage] : 0;
    CachedFile* pFree = nullptr;
    CachedFile* pOldest = nullptr;
    for (CachedFile& file : m_cache) {
        if (file.m_nHandle != 0 && file.m_nPackage == nPackage && file.m_nCode == nCode) {
            ++file.m_nUses;
            file.m_nLastUse = ++m_nUseClock;
            nHandleNumber = static_cast<std::uint32_t>(&file - m_cache);
            return file.m_nHandle;
        }
        if (file.m_nHandle == 0 && !pFree) pFree = &file;
        if (file.m_nHandle != 0 && (!pOldest || file.m_nLastUse < pOldest->m_nLastUse)) pOldest = &file;
    }
    CachedFile* pTarget = pFree ? pFree : pOldest;
    CloseCached(*pTarget);
    const vexa::FileHandle nHandle = OpenDataFile(nPackage, nCode);
    if (nHandle == 0) return 0;
    pTarget->m_nHandle = nHandle;
    pTarget->m_nUses = 1;
    pTarget->m_nPackage = nPackage;
    pTarget->m_nCode = nCode;
    pTarget->m_nLastUse = ++m_nUseClock;
    nHandleNumber = static_cast<std::uint32_t>(pTarget - m_cache);
    return nHandle;
}

std::uint32_t PieceFileSource::GetStreamObjectSize(std::uint32_t nSlot)
{
    (void)nSlot;
    return sizeof(PieceStream);
}

vexa::IInputStream* PieceFileSource::OpenStream(std::uint32_t nSlot, void* pMemory, std::uint32_t nSize,
                                                vexa::FileHandle* pFile, std::uint64_t* pOffset)
{
    const PieceLocation* const pLocation = GetLocation(nSlot);
    ResourceTable& table = m_pContext->Resources();
    if (!pLocation || !pMemory || nSize < sizeof(PieceStream) || nSlot >= table.m_slots.m_nCount) return nullptr;
    const auto* pSlot = static_cast<const ResourceSlot*>(GetPagedValueAt(table.m_slots, nSlot));
    const std::uint32_t nPackage = (pSlot->m_nStateWord.load() & kResourcePackageMask) >> kResourcePackageShift;
    std::uint32_t nHandleNumber = kNoHandleNumber;
    const vexa::FileHandle nFile = OpenPieceFile(nPackage, pLocation->m_nCode, nHandleNumber);
    if (nFile == 0) return nullptr;
    auto* pStream = new (pMemory) PieceStream(nHandleNumber);
    vexa::FileService* const pService = m_pContext->GetFileService();
    if (!OpenFileRegion(pStream->m_region, m_pContext, nFile, pLocation->m_nOffset, pLocation->m_nSize, 0,
                        pService->GetPriority(nFile))) {
        CloseStream(nSlot, pStream);
        return nullptr;
    }
    *pFile = pStream->m_region.GetHandle();
    *pOffset = 0;
    return pStream;
}

void PieceFileSource::CloseStream(std::uint32_t nSlot, vexa::IInputStream* pStream)
{
    (void)nSlot;
    if (!pStream) return;
    auto* pPiece = static_cast<PieceStream*>(pStream);
    if (pPiece->m_nHandleNumber < kPieceHandleCacheSize && m_cache[pPiece->m_nHandleNumber].m_nUses > 0)
        --m_cache[pPiece->m_nHandleNumber].m_nUses;
    pPiece->~PieceStream();
}

PieceFileSource* CreatePieceFileSource(CFrameworkContext* pContext, std::uint32_t nPackages, std::uint32_t nOpenMode,
                                       std::int32_t nShareMode, void* pSecondDevice, std::uint64_t nDeviceParameter)
{
    vexa::IMemoryAllocator* const pAllocator = pContext ? pContext->GetAllocatorA() : nullptr;
    void* const pMemory = pAllocator ? pAllocator->Allocate(sizeof(PieceFileSource), &kFrameworkTag) : nullptr;
    return pMemory ? new (pMemory) PieceFileSource(pContext, nPackages, nOpenMode, nShareMode, pSecondDevice, nDeviceParameter) : nullptr;
}

void DestroyPieceFileSource(CFrameworkContext* pContext, PieceFileSource* pSource)
{
    if (!pSource) return;
    pSource->~PieceFileSource();
    pContext->GetAllocatorA()->Free(pSource);
}

} // namespace pelk
