#include "game/data/world/GorvExpData.h"

#include "game/services/memory/GameMemoryManager.h"
#include "game/data/archive/FieldSerializers.h"
#include "game/data/world/WorldServices.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/baselib/GlobalHeap.h"
#include "host/ByteOrder.h"

#include <memory>
#include <new>
#include <vector>

namespace {

CGorvExpData* g_pExpData = nullptr;

template <class T> T* BuildTable(vexa::IMemoryAllocator& allocator, std::size_t nCount)
{
    void* const pBlock =
        allocator.AllocateAligned(sizeof(T) * nCount, alignof(T), &vexa::kAllocationTagGameHeap);
    if (!pBlock) return nullptr;
    auto* const pEntries = static_cast<T*>(pBlock);
    for (std::size_t i = 0; i < nCount; ++i) {
        ::new (static_cast<void*>(pEntries + i)) T();
        pEntries[i].SetIndex(static_cast<int>(i));
    }
    return pEntries;
}

template <class T> void DestroyTable(vexa::IMemoryAllocator* pAllocator, T*& pEntries, std::size_t nCount)
{
    if (!pEntries) return;
    std::destroy_n(pEntries, nCount);
    pAllocator->Free(pEntries);
    pEntries = nullptr;
}

// Entry k of a package in layout 0: an entry count, then an offset and a
// size per entry, all little-endian 32-bit words from the package's start.
// Empty when the entry is missing or does not lie inside the image.
std::span<const std::uint8_t> GetPackageEntry(std::span<const std::uint8_t> image, std::uint32_t nEntry)
{
    const auto word = [&](std::uint64_t nIndex, std::uint32_t& nValue) {
        const std::uint64_t nOffset = nIndex * 4;
        if (nOffset + 4 > image.size()) return false;
        nValue = host::LoadU32Le(image.data() + nOffset);
        return true;
    };
    std::uint32_t nCount = 0;
    std::uint32_t nOffset = 0;
    std::uint32_t nSize = 0;
    if (!word(0, nCount) || nEntry >= nCount) return {};
    if (!word(1 + 2 * std::uint64_t{nEntry}, nOffset) || !word(2 + 2 * std::uint64_t{nEntry}, nSize))
        return {};
    if (nOffset == 0 || nOffset > image.size() || nSize > image.size() - nOffset) return {};
    return image.subspan(nOffset, nSize);
}

template <class T> bool ReadIndexedTable(std::span<const std::uint8_t> bytes, std::span<T> entries)
{
    if (bytes.empty()) return false;
    ArchiveStream stream(0);
    if (!stream.OpenMemory(static_cast<const void*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
                           kArchiveModeRead, false))
        return false;
    SerializeIndexedTable(entries, stream);
    const bool bClean = stream.GetErrorCount() == 0;
    stream.Close();
    return bClean;
}

} // namespace

CGorvExpData::CGorvExpData() = default;

CGorvExpData::~CGorvExpData()
{
    DestroyTable(m_pAllocator, m_pLevels, kLevelCount);
    DestroyTable(m_pAllocator, m_pGrowth, kGrowthCount);
}

bool CGorvExpData::Build()
{
    vexa::IMemoryAllocator* const pAllocator = GetGameMemoryManager().GetDataAllocator();
    if (!pAllocator || m_pLevels) return m_pLevels != nullptr;
    m_pAllocator = pAllocator;
    m_pLevels = BuildTable<CDoctrineExpData>(*pAllocator, kLevelCount);
    m_pGrowth = m_pLevels ? BuildTable<CGrowthExpData>(*pAllocator, kGrowthCount) : nullptr;
    if (!m_pGrowth) return false;
    m_levelTable.fill(nullptr);
    for (int i = 0; i < kLevelCount; ++i) m_levelTable[static_cast<std::size_t>(i)] = m_pLevels + i;
    m_growthTable.fill(nullptr);
    for (int i = 0; i < kGrowthCount; ++i) m_growthTable[static_cast<std::size_t>(i)] = m_pGrowth + i;
    return true;
}

CDoctrineExpData* CGorvExpData::GetLevel(int nLevel) const
{
    return nLevel >= 0 && nLevel < kLevelCount ? m_levelTable[static_cast<std::size_t>(nLevel)] : nullptr;
}

CGrowthExpData* CGorvExpData::GetGrowth(int nValue) const
{
    return nValue >= 0 && nValue < kGrowthCount ? m_growthTable[static_cast<std::size_t>(nValue)] : nullptr;
}

int CGorvExpData::GetLevelForExperience(std::uint32_t nExperience) const
{
    int nLevel = 0;
    for (int i = 0; i < kLevelCount; ++i) {
        const CDoctrineExpData* const pEntry = GetLevel(i);
        if (!IsValidExpRecord(pEntry)) continue;
        if (pEntry->GetThreshold() > nExperience) break;
        nLevel = i;
    }
    return nLevel;
}

int CGorvExpData::GetLevelValue(int nLevel) const
{
    const CDoctrineExpData* const pEntry = GetLevel(nLevel >= 0 && nLevel <= kMaxLevel ? nLevel : 0);
    return IsValidExpRecord(pEntry) ? pEntry->GetGroupCapacity() : 0;
}

int CGorvExpData::GetLevelThreshold(int nLevel) const
{
    const CDoctrineExpData* const pEntry = GetLevel(nLevel >= 0 && nLevel <= kMaxLevel ? nLevel : 0);
    return IsValidExpRecord(pEntry) ? pEntry->GetLevelBonus() + kLevelValueBase : 0;
}

bool CGorvExpData::LoadFromImage(std::span<const std::uint8_t> image)
{
    if (!m_pLevels || !m_pGrowth) return false;
    const bool bLevels =
        ReadIndexedTable(GetPackageEntry(image, 0), std::span<CDoctrineExpData>(m_pLevels, kLevelCount));
    const bool bGrowth =
        ReadIndexedTable(GetPackageEntry(image, 1), std::span<CGrowthExpData>(m_pGrowth, kGrowthCount));
    return bLevels && bGrowth;
}

bool IsValidExpRecord(const IExpData* pRecord)
{
    return pRecord != nullptr && pRecord->IsValid();
}

bool CreateExpData()
{
    if (g_pExpData) return true;
    CGorvExpData* const pHolder = GameNew<CGorvExpData>();
    if (!pHolder) return false;
    if (!pHolder->Build()) {
        GameDelete(pHolder);
        return false;
    }
    g_pExpData = pHolder;
    return true;
}

CGorvExpData* GetExpData()
{
    return g_pExpData;
}

void DestroyExpData()
{
    GameDelete(g_pExpData);
    g_pExpData = nullptr;
}

bool LoadExpData()
{
    if (!g_pExpData) return false;
    // The file's bytes are the holder's own copy: the tables are read from
    // it and it goes when the tables are in.
    std::vector<std::uint8_t> file;
    if (!LoadExperienceDataFile(file)) return false;
    return g_pExpData->LoadFromImage(file);
}
