#include "game/services/memory/GameMemoryManager.h"

#include "game/services/baselib/GlobalHeap.h"

#include <cstdlib>

namespace {

constexpr unsigned kAlignmentShift = 4;
constexpr unsigned kMinBinShift = 4;
constexpr unsigned kBinCount = 16;

} // namespace

// pending: the shell lays this buffer out in its big block.
ScratchBuffer::~ScratchBuffer()
{
    std::free(m_pBlock);
}

void* ScratchBuffer::GetIfFits(std::size_t nSize)
{
    if (nSize > kCapacity) return nullptr;
    std::lock_guard lock(m_mutex);
    if (!m_pBlock) m_pBlock = std::malloc(kCapacity);
    return m_pBlock;
}

bool GameMemoryManager::SLockedHeap::Create(std::size_t nSize)
{
    Destroy();
    if (nSize == 0) return false;
    if constexpr (kGameHeapBlocksFromMalloc) {
        auto pAllocator = std::make_unique<vexa::CContextLockedMallocAllocator>();
        if (!pAllocator->Init(nSize, kAlignmentShift)) return false;
        m_pAllocator = std::move(pAllocator);
        return true;
    }
    void* const pRegion = std::malloc(nSize);
    if (!pRegion) return false;
    auto pAllocator = std::make_unique<vexa::CContextLockedAllocator>();
    if (!pAllocator->Init(pRegion, nSize, kAlignmentShift, kMinBinShift, kBinCount)) {
        std::free(pRegion);
        return false;
    }
    m_pRegion = pRegion;
    m_pAllocator = std::move(pAllocator);
    return true;
}

void GameMemoryManager::SLockedHeap::Destroy()
{
    m_pAllocator.reset();
    std::free(m_pRegion);
    m_pRegion = nullptr;
}

// pending: the shell's constructor. The real manager reserves its pools
// from its big block at start-up; this one takes each from the system now.
GameMemoryManager::GameMemoryManager()
{
    for (SLockedHeap& heap : m_dataHeaps) heap.Create(kDataAllocatorSize);
    for (int nPool = 0; nPool < kPoolCount; ++nPool) m_pools[nPool].Create(kPoolSizes[nPool]);
}

GameMemoryManager::~GameMemoryManager()
{
    m_archiveHeap.Destroy();
    for (SLockedHeap& heap : m_pools) heap.Destroy();
    for (SLockedHeap& heap : m_dataHeaps) heap.Destroy();
}

int GameMemoryManager::GetMode() const
{
    std::lock_guard lock(m_mutex);
    return m_nMode;
}

void GameMemoryManager::SetMode(int nMode)
{
    std::lock_guard lock(m_mutex);
    m_nMode = nMode;
}

vexa::IMemoryAllocator* GameMemoryManager::GetDataAllocator()
{
    return GetAllocator(GetMode() != 0 ? 1 : 0);
}

vexa::IMemoryAllocator* GameMemoryManager::GetAllocator(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_dataHeaps.size())) return nullptr;
    return m_dataHeaps[static_cast<std::size_t>(nIndex)].m_pAllocator.get();
}

vexa::IMemoryAllocator* GameMemoryManager::GetPoolAllocator(int nPool)
{
    if (nPool < 0 || nPool >= kPoolCount) return nullptr;
    return m_pools[static_cast<std::size_t>(nPool)].m_pAllocator.get();
}

vexa::IMemoryAllocator* GameMemoryManager::GetArchiveHeap()
{
    std::lock_guard lock(m_mutex);
    if (!m_archiveHeap.m_pAllocator) m_archiveHeap.Create(kArchiveHeapSize);
    return m_archiveHeap.m_pAllocator.get();
}

void GameMemoryManager::ReleaseArchiveHeap()
{
    std::lock_guard lock(m_mutex);
    m_archiveHeap.Destroy();
}

void* AllocateFromGamePool(int nPool, std::size_t nLength)
{
    vexa::IMemoryAllocator* const pAllocator = GetGameMemoryManager().GetPoolAllocator(nPool);
    return pAllocator ? pAllocator->Allocate(nLength, &vexa::kAllocationTagGameHeap) : nullptr;
}

void ReleaseToAllocatorPool(int nPool, void* pBlock)
{
    if (!pBlock) return;
    if (vexa::IMemoryAllocator* const pAllocator = GetGameMemoryManager().GetPoolAllocator(nPool))
        pAllocator->Free(pBlock);
}
