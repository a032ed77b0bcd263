#include "game/services/memory/GameMemoryManager.h"

#include "game/services/baselib/GlobalHeap.h"
#include "host/AddressSpace.h"

#include <cstdlib>

namespace {

constexpr unsigned kAlignmentShift = 4;
constexpr unsigned kMinBinShift = 4;
constexpr unsigned kBinCount = 16;

} // namespace

ScratchBuffer::~ScratchBuffer()
{
    if (m_bOwnsBlock) std::free(m_pBlock);
}

void ScratchBuffer::Attach(void* pBlock, std::size_t nSize)
{
    std::lock_guard lock(m_mutex);
    if (m_bOwnsBlock) std::free(m_pBlock);
    m_bOwnsBlock = false;
    m_pBlock = pBlock;
    m_nSize = pBlock ? nSize : 0;
}

bool ScratchBuffer::IsAttached() const
{
    return m_pBlock != nullptr && !m_bOwnsBlock;
}

void* ScratchBuffer::GetIfFits(std::size_t nSize)
{
    std::lock_guard lock(m_mutex);
    if (!m_pBlock) {
        if (nSize > kCapacity) return nullptr;
        m_pBlock = std::malloc(kCapacity);
        if (!m_pBlock) return nullptr;
        m_bOwnsBlock = true;
        m_nSize = kCapacity;
    }
    return nSize <= m_nSize ? m_pBlock : nullptr;
}

vexa::IMemoryAllocator* MemoryPool::GetAllocator()
{
    if (!m_pBlock && !m_pMallocAllocator) return nullptr;
    if (m_nLockedKind == 0) return m_regionAllocator.IsAttached() ? &m_regionAllocator : nullptr;
    if (m_pMallocAllocator) return m_pMallocAllocator.get();
    return m_lockedAllocator.IsAttached() ? &m_lockedAllocator : nullptr;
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

GameMemoryManager::GameMemoryManager(std::uint64_t nMainSize, std::uint64_t nExtraSize)
    : m_nMainSize(nMainSize), m_nExtraSize(nExtraSize)
{
    for (SLockedHeap& heap : m_dataHeaps) heap.Create(kDataAllocatorSize);
    SetUpShares();
}

GameMemoryManager::~GameMemoryManager()
{
    m_archiveHeap.Destroy();
    for (SLockedHeap& heap : m_dataHeaps) heap.Destroy();
    m_mainAllocator.Detach();
    for (MemoryPool& pool : m_pools) {
        pool.m_lockedAllocator.Detach();
        pool.m_regionAllocator.Detach();
        pool.m_pMallocAllocator.reset();
    }
    m_scratchBuffer.Attach(nullptr, 0);
    ReleaseBlock();
}

bool GameMemoryManager::ReserveBlock()
{
    if (m_nReserved != 0) return m_pBlock != nullptr;
    m_nReserved = 1;
    m_nBlockSize = m_nMainSize + m_nExtraSize;
    m_pBlock = host::ReserveAddressSpace(m_nBlockSize);
    m_pBase = static_cast<std::byte*>(m_pBlock);
    m_nUsed = 0;
    m_nLimit = m_pBlock ? m_nBlockSize : 0;
    return m_pBlock != nullptr;
}

void GameMemoryManager::ReleaseBlock()
{
    host::ReleaseAddressSpace(m_pBlock, m_nBlockSize);
    m_pBlock = nullptr;
    m_pBase = nullptr;
    m_nUsed = m_nLimit = m_nBlockSize = 0;
    m_nReserved = 0;
}

void* GameMemoryManager::Reserve(std::uint64_t nSize)
{
    if (!m_pBase || nSize > m_nLimit - m_nUsed) return nullptr;
    void* const pShare = m_pBase + m_nUsed;
    m_nUsed += nSize;
    return pShare;
}

// pending: the application's start-up will take the shares in its own steps
// (the engine block when the framework context is made, then the pools and
// the load buffer). Until it does, the manager lays them out when it is
// built, in that order, so the layout is the same.
void GameMemoryManager::SetUpShares()
{
    ReserveBlock();
    m_pEngineBlock = Reserve(kEngineBlockSize);
    for (std::size_t nPool = 0; nPool < m_pools.size(); ++nPool) SetUpPool(m_pools[nPool], kPoolTable[nPool]);
    if constexpr (!kGameHeapBlocksFromMalloc) {
        if (void* const pBuffer = Reserve(ScratchBuffer::kCapacity)) m_scratchBuffer.Attach(pBuffer, ScratchBuffer::kCapacity);
    }
}

// A pool of size 0 stays empty. A locked pool gets its allocator over its
// share (alignment shift 4, smallest bin shift 4, 16 bins); in the
// sanitizer builds over a malloc budget of the same size instead, and its
// share of the block is still taken so the layout stays the same.
void GameMemoryManager::SetUpPool(MemoryPool& pool, const SPoolRow& row)
{
    if (row.m_nSize == 0) return;
    void* const pShare = Reserve(row.m_nSize);
    if (!pShare) return;
    pool.m_nLockedKind = row.m_bLocked ? 1 : 0;
    if constexpr (kGameHeapBlocksFromMalloc) {
        auto pAllocator = std::make_unique<vexa::CContextLockedMallocAllocator>();
        if (pAllocator->Init(row.m_nSize, kAlignmentShift)) pool.m_pMallocAllocator = std::move(pAllocator);
        pool.m_pBlock = pShare;
        return;
    }
    pool.m_pBlock = pShare;
    if (row.m_bLocked)
        pool.m_lockedAllocator.Init(pShare, row.m_nSize, kAlignmentShift, kMinBinShift, kBinCount);
    else
        pool.m_regionAllocator.Init(pShare, row.m_nSize, kAlignmentShift, kMinBinShift, kBinCount);
}

vexa::IMemoryAllocator* GameMemoryManager::GetMainAllocator()
{
    return m_mainAllocator.IsAttached() ? &m_mainAllocator : nullptr;
}

MemoryPool* GameMemoryManager::GetPool(int nPool)
{
    if (nPool < 0 || nPool >= kPoolCount) return nullptr;
    return &m_pools[static_cast<std::size_t>(nPool)];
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
    MemoryPool* const pPool = GetPool(nPool);
    return pPool ? pPool->GetAllocator() : nullptr;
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
