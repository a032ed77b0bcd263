#include "game/services/baselib/GlobalHeap.h"

#include "game/services/memory/GameMemoryManager.h"
#include "game/services/memory/GlobalHeapRegion.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr unsigned kAlignmentShift = 4;
constexpr unsigned kMinBinShift = 4;
constexpr unsigned kBinCount = 16;

void IgnoreOutOfMemory(std::size_t)
{
}

std::atomic<OutOfMemoryHandler> g_pOutOfMemoryHandler{&IgnoreOutOfMemory};

// The process-wide heap lives in static storage that is never destroyed:
// teardown at exit frees the region but leaves the object, so a late Free
// finds a detached heap rather than a destroyed one.
alignas(GlobalHeap) unsigned char g_heapStorage[sizeof(GlobalHeap)];
GlobalHeap* g_pProcessHeap = nullptr;

void TeardownProcessHeap()
{
    g_pProcessHeap->Teardown();
}

} // namespace

GlobalHeap::GlobalHeap(std::size_t nRegionSize, EBacking eBacking) : m_eBacking(eBacking)
{
    std::lock_guard lock(m_heapLock);
    if (eBacking == EBacking::kMalloc) {
        m_bReady = m_mallocAllocator.Init(nRegionSize, kAlignmentShift);
        return;
    }
    m_pRegion = AllocateFromGlobalHeap(nRegionSize, 0);
    if (!m_pRegion) return;
    m_bReady = m_regionAllocator.Init(m_pRegion, nRegionSize, kAlignmentShift, kMinBinShift, kBinCount);
    if (!m_bReady) {
        std::free(m_pRegion);
        m_pRegion = nullptr;
    }
}

GlobalHeap::~GlobalHeap()
{
    Teardown();
}

vexa::IMemoryAllocator& GlobalHeap::Allocator() const
{
    if (m_eBacking == EBacking::kMalloc) return m_mallocAllocator;
    return m_regionAllocator;
}

bool GlobalHeap::IsReady() const
{
    std::lock_guard lock(m_heapLock);
    return m_bReady;
}

void* GlobalHeap::Allocate(std::size_t nSize)
{
    void* pBlock = nullptr;
    {
        std::lock_guard lock(m_heapLock);
        if (m_bReady) pBlock = Allocator().Allocate(nSize, &vexa::kAllocationTagGameHeap);
    }
    if (!pBlock) g_pOutOfMemoryHandler.load(std::memory_order_acquire)(nSize);
    return pBlock;
}

void GlobalHeap::Free(void* pBlock)
{
    if (!pBlock) return;
    std::lock_guard lock(m_heapLock);
    if (m_bReady) Allocator().Free(pBlock);
}

std::int64_t GlobalHeap::GetUsedSize() const
{
    std::lock_guard lock(m_heapLock);
    return Allocator().GetUsedSize();
}

std::int64_t GlobalHeap::GetUsedBlockCount() const
{
    std::lock_guard lock(m_heapLock);
    return Allocator().GetUsedBlockCount();
}

std::size_t GlobalHeap::GetLargestFreeSize() const
{
    std::lock_guard lock(m_heapLock);
    return Allocator().GetLargestFreeSize();
}

std::size_t GlobalHeap::GetTotalSize() const
{
    std::lock_guard lock(m_heapLock);
    return Allocator().GetTotalSize();
}

void GlobalHeap::Teardown()
{
    std::lock_guard lock(m_heapLock);
    m_bReady = false;
    m_regionAllocator.Detach();
    m_mallocAllocator.Detach();
    std::free(m_pRegion);
    m_pRegion = nullptr;
}

GlobalHeap& GetGlobalHeap()
{
    static GlobalHeap* const s_pHeap = [] {
        constexpr auto eBacking =
            kGameHeapBlocksFromMalloc ? GlobalHeap::EBacking::kMalloc : GlobalHeap::EBacking::kRegion;
        g_pProcessHeap =
            ::new (static_cast<void*>(g_heapStorage)) GlobalHeap(GlobalHeap::kRegionSize, eBacking);
        std::atexit(&TeardownProcessHeap);
        return g_pProcessHeap;
    }();
    return *s_pHeap;
}

OutOfMemoryHandler SetOutOfMemoryHandler(OutOfMemoryHandler pHandler)
{
    return g_pOutOfMemoryHandler.exchange(pHandler ? pHandler : &IgnoreOutOfMemory,
                                          std::memory_order_acq_rel);
}

GameMemoryManager& GetGameMemoryManager()
{
    static GameMemoryManager s_manager;
    return s_manager;
}
