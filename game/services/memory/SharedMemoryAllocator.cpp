#include "game/services/memory/SharedMemoryAllocator.h"

#include <bit>
#include <cstring>
#include <thread>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kRegionTag{vexa::kTagFramework, 0, 0};

std::uint32_t TailMask(std::uint32_t nUnits)
{
    const std::uint32_t nUsedBits = nUnits % 32;
    return nUsedBits == 0 ? 0 : ~((1u << nUsedBits) - 1);
}

std::size_t WordsFor(std::uint32_t nUnits)
{
    return (nUnits + 31) / 32;
}

} // namespace

#define SHARED_ALLOCATOR_TEMPLATE template <int kHeapSlots, int kClassStep, int kClassCount, int kBlockWords, int kRegionWords>
#define SHARED_ALLOCATOR CSharedMemoryAllocator<kHeapSlots, kClassStep, kClassCount, kBlockWords, kRegionWords>

SHARED_ALLOCATOR_TEMPLATE
SHARED_ALLOCATOR::CSharedMemoryAllocator(vexa::IMemoryAllocator* pParent)
{
    m_searchOrder.fill(-1);
    m_searchOrder[0] = 0;
    m_children[0] = pParent;
    void* const pRegion = pParent ? pParent->AllocateAligned(kRegionSize, 16, &kRegionTag) : nullptr;
    if (!pRegion) return;
    m_heap.m_pBase.store(static_cast<std::byte*>(pRegion));
    m_heap.m_region.m_nUnitSize.store(1);
    m_nOwnerWord.fetch_or(kFullBit);
    m_pReserveBlock = AllocateSmall(1);
}

SHARED_ALLOCATOR_TEMPLATE
SHARED_ALLOCATOR::~CSharedMemoryAllocator()
{
    std::byte* const pRegion = m_heap.m_pBase.load();
    if (m_pReserveBlock) FreeSmall(m_pReserveBlock);
    LockTable();
    vexa::IMemoryAllocator* const pParent = m_children[0];
    m_children[0] = nullptr;
    UnlockTable();
    if (pRegion && pParent) pParent->Free(pRegion);
}

// --- The small-block heap ---

SHARED_ALLOCATOR_TEMPLATE
int SHARED_ALLOCATOR::ClassOf(std::size_t nSize)
{
    return nSize <= kSizeStep ? 0 : static_cast<int>((nSize - kSizeStep - 1) / kSizeStep + 1);
}

SHARED_ALLOCATOR_TEMPLATE
std::uint32_t SHARED_ALLOCATOR::BlocksPerPage(int nClass)
{
    return static_cast<std::uint32_t>(kPageSize / ((nClass + 1) * kSizeStep));
}

SHARED_ALLOCATOR_TEMPLATE
void SHARED_ALLOCATOR::SpinLock(std::atomic<std::uint32_t>& word, std::uint32_t nBit)
{
    while (word.fetch_or(nBit) & nBit) std::this_thread::yield();
}

SHARED_ALLOCATOR_TEMPLATE
void SHARED_ALLOCATOR::Unlock(std::atomic<std::uint32_t>& word, std::uint32_t nBit)
{
    word.fetch_and(~nBit);
}

SHARED_ALLOCATOR_TEMPLATE
template <std::size_t kWords>
int SHARED_ALLOCATOR::TakeUnit(SUnitSet<kWords>& set, std::size_t nWords, std::uint32_t nUnits, SOwnerBit owner)
{
    for (std::size_t nWord = 0; nWord < nWords; ++nWord) {
        std::uint32_t nBits = set.m_bits[nWord].load();
        while (nBits != ~0u) {
            const int nBit = std::countr_one(nBits);
            if (!set.m_bits[nWord].compare_exchange_weak(nBits, nBits | (1u << nBit))) continue;
            if (set.m_nUsed.fetch_add(1) + 1 == nUnits) {
                // The set is full: it no longer offers units, unless a free
                // slipped in meanwhile.
                SpinLock(set.m_nFlags, kFullBit);
                owner.m_pWord->fetch_and(~owner.m_nMask);
                if (set.m_nUsed.load() < nUnits) owner.m_pWord->fetch_or(owner.m_nMask);
                Unlock(set.m_nFlags, kFullBit);
            }
            return static_cast<int>(nWord * 32) + nBit;
        }
    }
    return -1;
}

SHARED_ALLOCATOR_TEMPLATE
template <std::size_t kWords>
bool SHARED_ALLOCATOR::ReleaseUnit(SUnitSet<kWords>& set, std::size_t nWords, std::uint32_t nUnits,
                                   std::uint32_t nUnit, SOwnerBit owner)
{
    const std::uint32_t nUsedBefore = set.m_nUsed.fetch_sub(1);
    bool bReleased = false;
    if (nUsedBefore == 1) {
        SpinLock(set.m_nFlags, kLockBit);
        if (set.m_nUsed.load() == 0 && (owner.m_pWord->load() & owner.m_nMask)) {
            owner.m_pWord->fetch_and(~owner.m_nMask);
            if (const std::uint32_t nTail = TailMask(nUnits)) set.m_bits[nWords - 1].fetch_and(~nTail);
            set.m_nUnitSize.store(0);
            bReleased = true;
        }
        Unlock(set.m_nFlags, kLockBit);
    } else if (nUsedBefore == nUnits) {
        owner.m_pWord->fetch_or(owner.m_nMask);
    }
    set.m_bits[nUnit / 32].fetch_and(~(1u << (nUnit % 32)));
    return bReleased;
}

SHARED_ALLOCATOR_TEMPLATE
typename SHARED_ALLOCATOR::SOwnerBit SHARED_ALLOCATOR::ClassOwner(std::size_t nPage, int nClass)
{
    return {&m_heap.m_classBits[nClass][nPage / 32], 1u << (nPage % 32)};
}

SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::TakeBlockFromPage(std::size_t nPage, int nClass)
{
    SPage& page = m_heap.m_pages[nPage];
    const std::uint32_t nBlockSize = static_cast<std::uint32_t>((nClass + 1) * kSizeStep);
    const std::uint32_t nBlocks = BlocksPerPage(nClass);
    SpinLock(page.m_nFlags, kLockBit);
    // A page released meanwhile has block size 0, one given to another
    // class since has another size: neither serves this class.
    int nBlock = -1;
    if (page.m_nUnitSize.load() == nBlockSize)
        nBlock = TakeUnit(page, WordsFor(nBlocks), nBlocks, ClassOwner(nPage, nClass));
    Unlock(page.m_nFlags, kLockBit);
    if (nBlock < 0) return nullptr;
    return m_heap.m_pBase.load() + nPage * kPageSize + static_cast<std::size_t>(nBlock) * nBlockSize;
}

SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::AllocateSmall(std::size_t nSize)
{
    std::byte* const pBase = m_heap.m_pBase.load();
    if (!pBase) return nullptr;
    const int nClass = ClassOf(nSize);

    // 1. A page of the class with a free block. A word whose pages all turn
    //    out full is read once more (a page may be between its full and
    //    free transitions), then left.
    for (std::size_t nWord = 0; nWord < static_cast<std::size_t>(kRegionWords); ++nWord) {
        std::uint32_t nSeen = 0;
        for (int nPass = 0; nPass < 2; ++nPass) {
            std::uint32_t nBits = m_heap.m_classBits[nClass][nWord].load();
            if (nBits == 0 || (nPass == 1 && nBits == nSeen)) break;
            nSeen = nBits;
            while (nBits != 0) {
                const int nBit = std::countr_zero(nBits);
                nBits &= nBits - 1;
                if (void* const pBlock = TakeBlockFromPage(nWord * 32 + static_cast<std::size_t>(nBit), nClass))
                    return pBlock;
            }
        }
    }

    // 2. A free page of the region.
    SRegion& region = m_heap.m_region;
    SpinLock(region.m_nFlags, kLockBit);
    int nPage = -1;
    if (region.m_nUnitSize.load() != 0)
        nPage = TakeUnit(region, kRegionWords, static_cast<std::uint32_t>(kPageCount), RegionOwner());
    Unlock(region.m_nFlags, kLockBit);
    if (nPage < 0) return nullptr;

    // 3. The page joins the class.
    SPage& page = m_heap.m_pages[static_cast<std::size_t>(nPage)];
    const std::uint32_t nBlocks = BlocksPerPage(nClass);
    if (const std::uint32_t nTail = TailMask(nBlocks)) page.m_bits[WordsFor(nBlocks) - 1].fetch_or(nTail);
    page.m_nUnitSize.store(static_cast<std::uint32_t>((nClass + 1) * kSizeStep));
    const SOwnerBit owner = ClassOwner(static_cast<std::size_t>(nPage), nClass);
    owner.m_pWord->fetch_or(owner.m_nMask);
    return TakeBlockFromPage(static_cast<std::size_t>(nPage), nClass);
}

SHARED_ALLOCATOR_TEMPLATE
std::size_t SHARED_ALLOCATOR::PageOf(const void* pBlock) const
{
    return static_cast<std::size_t>(static_cast<const std::byte*>(pBlock) - m_heap.m_pBase.load()) / kPageSize;
}

SHARED_ALLOCATOR_TEMPLATE
void SHARED_ALLOCATOR::FreeSmall(void* pBlock)
{
    const std::size_t nPage = PageOf(pBlock);
    SPage& page = m_heap.m_pages[nPage];
    const std::uint32_t nBlockSize = page.m_nUnitSize.load();
    if (nBlockSize == 0) return; // not a block: the page is not assigned
    const int nClass = static_cast<int>(nBlockSize / kSizeStep) - 1;
    const std::uint32_t nBlocks = BlocksPerPage(nClass);
    const std::size_t nOffset = static_cast<std::size_t>(static_cast<const std::byte*>(pBlock) -
                                                         m_heap.m_pBase.load()) % kPageSize;
    const std::uint32_t nBlock = static_cast<std::uint32_t>(nOffset / nBlockSize);
    // A block that is not in use (freed twice, or a pointer past the last
    // block of the page) is left alone rather than corrupting the counts.
    if (nBlock >= nBlocks || !(page.m_bits[nBlock / 32].load() & (1u << (nBlock % 32)))) return;

    const std::size_t nWords = WordsFor(nBlocks);
    if (!ReleaseUnit(page, nWords, nBlocks, nBlock, ClassOwner(nPage, nClass))) return;

    // The page emptied: once the last bits are clear it goes back to the
    // region.
    for (;;) {
        bool bClear = true;
        for (std::size_t nWord = 0; nWord < nWords; ++nWord) bClear = bClear && page.m_bits[nWord].load() == 0;
        if (bClear) break;
        std::this_thread::yield();
    }
    if (ReleaseUnit(m_heap.m_region, kRegionWords, static_cast<std::uint32_t>(kPageCount),
                    static_cast<std::uint32_t>(nPage), RegionOwner()))
        m_heap.m_pBase.store(nullptr);
}

SHARED_ALLOCATOR_TEMPLATE
std::size_t SHARED_ALLOCATOR::GetSmallBlockSize(const void* pBlock) const
{
    return m_heap.m_pages[PageOf(pBlock)].m_nUnitSize.load();
}

SHARED_ALLOCATOR_TEMPLATE
bool SHARED_ALLOCATOR::IsPageListedForClass(std::size_t nPage, int nClass) const
{
    if (nPage >= kPageCount || nClass < 0 || nClass >= kClassCount) return false;
    return (m_heap.m_classBits[nClass][nPage / 32].load() >> (nPage % 32)) & 1u;
}

SHARED_ALLOCATOR_TEMPLATE
bool SHARED_ALLOCATOR::IsInSmallBlockArea(const void* pAddress)
{
    const std::byte* const pBase = m_heap.m_pBase.load();
    const std::byte* const p = static_cast<const std::byte*>(pAddress);
    return pBase && p >= pBase && p < pBase + kRegionSize;
}

// --- The heap table ---

SHARED_ALLOCATOR_TEMPLATE
void SHARED_ALLOCATOR::LockTable()
{
    SpinLock(m_nStateWord, kTableLockBit);
}

SHARED_ALLOCATOR_TEMPLATE
void SHARED_ALLOCATOR::UnlockTable()
{
    Unlock(m_nStateWord, kTableLockBit);
}

SHARED_ALLOCATOR_TEMPLATE
vexa::IMemoryAllocator* SHARED_ALLOCATOR::ChildLocked(int nHeap) const
{
    return nHeap >= 0 && nHeap < kHeapCount ? m_children[static_cast<std::size_t>(nHeap)] : nullptr;
}

SHARED_ALLOCATOR_TEMPLATE
vexa::IMemoryAllocator* SHARED_ALLOCATOR::GetChild(int nHeap)
{
    LockTable();
    vexa::IMemoryAllocator* const pChild = ChildLocked(nHeap);
    UnlockTable();
    return pChild;
}

SHARED_ALLOCATOR_TEMPLATE
std::array<std::int8_t, ISharedMemoryAllocator::kHeapCount> SHARED_ALLOCATOR::GetSearchOrder()
{
    LockTable();
    const auto order = m_searchOrder;
    UnlockTable();
    return order;
}

SHARED_ALLOCATOR_TEMPLATE
void SHARED_ALLOCATOR::RebuildSearchOrder()
{
    m_searchOrder.fill(-1);
    std::size_t nNext = 0;
    for (int nHeap = 1; nHeap < kHeapCount; ++nHeap)
        if (m_children[static_cast<std::size_t>(nHeap)]) m_searchOrder[nNext++] = static_cast<std::int8_t>(nHeap);
    m_searchOrder[nNext] = 0;
}

SHARED_ALLOCATOR_TEMPLATE
vexa::IMemoryAllocator* SHARED_ALLOCATOR::FindOwner(const void* pBlock, bool bFallBackToLast)
{
    LockTable();
    vexa::IMemoryAllocator* pOwner = nullptr;
    vexa::IMemoryAllocator* pLast = nullptr;
    for (const std::int8_t nHeap : m_searchOrder) {
        if (nHeap < 0) break;
        vexa::IMemoryAllocator* const pChild = m_children[static_cast<std::size_t>(nHeap)];
        if (!pChild) continue;
        pLast = pChild;
        if (pChild->Contains(pBlock)) {
            pOwner = pChild;
            break;
        }
    }
    UnlockTable();
    // A heap that cannot tell its own blocks (Contains false) is still the
    // one every large block came from when it is the only heap: the last
    // candidate of the search order (heap 0) takes what nobody claims.
    return pOwner ? pOwner : (bFallBackToLast ? pLast : nullptr);
}

SHARED_ALLOCATOR_TEMPLATE
template <class TCall>
auto SHARED_ALLOCATOR::WithChild(int nHeap, TCall call, decltype(call(nullptr)) fallback)
{
    LockTable();
    vexa::IMemoryAllocator* const pChild = ChildLocked(nHeap);
    auto result = pChild ? call(pChild) : fallback;
    UnlockTable();
    return result;
}

SHARED_ALLOCATOR_TEMPLATE
bool SHARED_ALLOCATOR::InstallHeap(const void*, int nHeap, vexa::IMemoryAllocator* pHeap)
{
    if (nHeap <= 0 || nHeap >= kHeapCount) return false;
    if (pHeap && !pHeap->CanServeAsHeap()) return false;
    LockTable();
    m_children[static_cast<std::size_t>(nHeap)] = pHeap;
    RebuildSearchOrder();
    UnlockTable();
    return true;
}

SHARED_ALLOCATOR_TEMPLATE
int SHARED_ALLOCATOR::SetDefaultHeap(int nHeap)
{
    std::uint32_t nState = m_nStateWord.load();
    while (!m_nStateWord.compare_exchange_weak(
        nState, (nState & ~kHeapNumberMask) | (static_cast<std::uint32_t>(nHeap) & kHeapNumberMask))) {
    }
    return static_cast<int>(nState & kHeapNumberMask);
}

SHARED_ALLOCATOR_TEMPLATE
int SHARED_ALLOCATOR::GetDefaultHeapFor(const vexa::SAllocationTag*)
{
    return static_cast<int>(m_nStateWord.load() & kHeapNumberMask);
}

// --- Figures ---

SHARED_ALLOCATOR_TEMPLATE
std::size_t SHARED_ALLOCATOR::GetLargestFreeSizeOf(int nHeap)
{
    return WithChild(nHeap, [](vexa::IMemoryAllocator* p) { return p->GetLargestFreeSize(); }, std::size_t{0});
}

SHARED_ALLOCATOR_TEMPLATE
std::int64_t SHARED_ALLOCATOR::GetUsedSizeByTagOf(int nHeap, std::uint16_t nTag)
{
    return WithChild(nHeap, [&](vexa::IMemoryAllocator* p) { return p->GetUsedSizeByTag(nTag); }, std::int64_t{0});
}

SHARED_ALLOCATOR_TEMPLATE
std::int64_t SHARED_ALLOCATOR::GetUsedSizeOf(int nHeap)
{
    return WithChild(nHeap, [](vexa::IMemoryAllocator* p) { return p->GetUsedSize(); }, std::int64_t{0});
}

SHARED_ALLOCATOR_TEMPLATE
std::size_t SHARED_ALLOCATOR::GetTotalSizeOf(int nHeap)
{
    return WithChild(nHeap, [](vexa::IMemoryAllocator* p) { return p->GetTotalSize(); }, std::size_t{0});
}

SHARED_ALLOCATOR_TEMPLATE
std::int64_t SHARED_ALLOCATOR::GetUsedBlockCountOf(int nHeap)
{
    return WithChild(nHeap, [](vexa::IMemoryAllocator* p) { return p->GetUsedBlockCount(); }, std::int64_t{-1});
}

SHARED_ALLOCATOR_TEMPLATE
std::int64_t SHARED_ALLOCATOR::GetPeakUsedSizeOf(int nHeap)
{
    return WithChild(nHeap, [](vexa::IMemoryAllocator* p) { return p->GetPeakUsedSize(); }, std::int64_t{0});
}

SHARED_ALLOCATOR_TEMPLATE
std::int64_t SHARED_ALLOCATOR::ResetPeakUsedSizeOf(int nHeap)
{
    return WithChild(nHeap, [](vexa::IMemoryAllocator* p) { return p->ResetPeakUsedSize(); }, std::int64_t{0});
}

SHARED_ALLOCATOR_TEMPLATE
std::size_t SHARED_ALLOCATOR::GetLargestFreeSize()
{
    return GetLargestFreeSizeOf(GetDefaultHeapFor(nullptr));
}

SHARED_ALLOCATOR_TEMPLATE
std::int64_t SHARED_ALLOCATOR::GetUsedSizeByTag(std::uint16_t nTag)
{
    return GetUsedSizeByTagOf(GetDefaultHeapFor(nullptr), nTag);
}

SHARED_ALLOCATOR_TEMPLATE
std::int64_t SHARED_ALLOCATOR::GetUsedSize()
{
    return GetUsedSizeOf(GetDefaultHeapFor(nullptr));
}

SHARED_ALLOCATOR_TEMPLATE
std::size_t SHARED_ALLOCATOR::GetTotalSize()
{
    return GetTotalSizeOf(GetDefaultHeapFor(nullptr));
}

SHARED_ALLOCATOR_TEMPLATE
std::int64_t SHARED_ALLOCATOR::GetUsedBlockCount()
{
    return GetUsedBlockCountOf(GetDefaultHeapFor(nullptr));
}

SHARED_ALLOCATOR_TEMPLATE
std::int64_t SHARED_ALLOCATOR::GetPeakUsedSize()
{
    return GetPeakUsedSizeOf(GetDefaultHeapFor(nullptr));
}

SHARED_ALLOCATOR_TEMPLATE
std::int64_t SHARED_ALLOCATOR::ResetPeakUsedSize()
{
    return ResetPeakUsedSizeOf(GetDefaultHeapFor(nullptr));
}

// --- Requests ---

SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::AllocateIn(int nHeap, std::size_t nSize, const vexa::SAllocationTag* pTag)
{
    if (nSize <= kLargestSmallBlock)
        if (void* const pBlock = AllocateSmall(nSize)) return pBlock;
    if (nSize >= kRefusedSize) return nullptr;
    vexa::IMemoryAllocator* const pChild = GetChild(nHeap);
    return pChild ? pChild->Allocate(nSize, pTag) : nullptr;
}

SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::AllocateZeroedIn(int nHeap, std::size_t nSize, const vexa::SAllocationTag* pTag)
{
    void* const pBlock = AllocateIn(nHeap, nSize, pTag);
    if (pBlock) std::memset(pBlock, 0, nSize);
    return pBlock;
}

SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::AllocateAlignedIn(int nHeap, std::size_t nSize, std::size_t nAlignment,
                                          const vexa::SAllocationTag* pTag)
{
    if (nAlignment <= 16) return AllocateIn(nHeap, nSize, pTag);
    vexa::IMemoryAllocator* const pChild = GetChild(nHeap);
    return pChild ? pChild->AllocateAligned(nSize, nAlignment, pTag) : nullptr;
}

SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::AllocateAlignedZeroedIn(int nHeap, std::size_t nSize, std::size_t nAlignment,
                                                const vexa::SAllocationTag* pTag)
{
    void* const pBlock = AllocateAlignedIn(nHeap, nSize, nAlignment, pTag);
    if (pBlock) std::memset(pBlock, 0, nSize);
    return pBlock;
}

SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::Allocate(std::size_t nSize, const vexa::SAllocationTag* pTag)
{
    return AllocateIn(GetDefaultHeapFor(pTag), nSize, pTag);
}

SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::AllocateAligned(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag* pTag)
{
    return AllocateAlignedIn(GetDefaultHeapFor(pTag), nSize, nAlignment, pTag);
}

// A small block that must grow moves to a new block (tagged 48) of heap
// nHeap. When no new block can be had the old one stays as it was and null
// is returned, as any reallocation failure leaves the caller's data intact.
SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::MoveSmallBlock(void* pBlock, std::size_t nSize, std::size_t nAlignment, int nHeap)
{
    const std::size_t nOldSize = GetSmallBlockSize(pBlock);
    if (nOldSize >= nSize) return pBlock;
    void* const pNew = nAlignment == 0 ? AllocateIn(nHeap, nSize, &vexa::kAllocationTagGameHeap)
                                       : AllocateAlignedIn(nHeap, nSize, nAlignment, &vexa::kAllocationTagGameHeap);
    if (!pNew) return nullptr;
    std::memcpy(pNew, pBlock, nOldSize);
    FreeSmall(pBlock);
    return pNew;
}

SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::Reallocate(void* pBlock, std::size_t nSize, const vexa::SAllocationTag* pTag)
{
    if (!pBlock) return Allocate(nSize, pTag);
    if (IsInSmallBlockArea(pBlock)) return MoveSmallBlock(pBlock, nSize, 0, GetDefaultHeapFor(pTag));
    vexa::IMemoryAllocator* const pOwner = FindOwner(pBlock, true);
    return pOwner ? pOwner->Reallocate(pBlock, nSize, pTag) : nullptr;
}

SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                                          const vexa::SAllocationTag* pTag)
{
    if (!pBlock) return AllocateAligned(nSize, nAlignment, pTag);
    if (IsInSmallBlockArea(pBlock))
        return MoveSmallBlock(pBlock, nSize, nAlignment == 0 ? 1 : nAlignment, GetDefaultHeapFor(pTag));
    vexa::IMemoryAllocator* const pOwner = FindOwner(pBlock, true);
    return pOwner ? pOwner->ReallocateAligned(pBlock, nSize, nAlignment, pTag) : nullptr;
}

SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::ReallocateIn(int nHeap, void* pBlock, std::size_t nSize, const vexa::SAllocationTag* pTag)
{
    if (!pBlock) return AllocateIn(nHeap, nSize, pTag);
    if (IsInSmallBlockArea(pBlock)) return MoveSmallBlock(pBlock, nSize, 0, nHeap);
    vexa::IMemoryAllocator* const pChild = GetChild(nHeap);
    return pChild ? pChild->Reallocate(pBlock, nSize, pTag) : nullptr;
}

SHARED_ALLOCATOR_TEMPLATE
void* SHARED_ALLOCATOR::ReallocateAlignedIn(int nHeap, void* pBlock, std::size_t nSize, std::size_t nAlignment,
                                            const vexa::SAllocationTag* pTag)
{
    if (!pBlock) return AllocateAlignedIn(nHeap, nSize, nAlignment, pTag);
    if (IsInSmallBlockArea(pBlock)) return MoveSmallBlock(pBlock, nSize, nAlignment == 0 ? 1 : nAlignment, nHeap);
    vexa::IMemoryAllocator* const pChild = GetChild(nHeap);
    return pChild ? pChild->ReallocateAligned(pBlock, nSize, nAlignment, pTag) : nullptr;
}

SHARED_ALLOCATOR_TEMPLATE
void SHARED_ALLOCATOR::Free(void* pBlock)
{
    if (!pBlock) return;
    if (IsInSmallBlockArea(pBlock)) {
        FreeSmall(pBlock);
        return;
    }
    if (vexa::IMemoryAllocator* const pOwner = FindOwner(pBlock, true)) pOwner->Free(pBlock);
}

SHARED_ALLOCATOR_TEMPLATE
void SHARED_ALLOCATOR::FreeIn(int nHeap, void* pBlock)
{
    if (!pBlock) return;
    if (IsInSmallBlockArea(pBlock)) {
        FreeSmall(pBlock);
        return;
    }
    if (vexa::IMemoryAllocator* const pChild = GetChild(nHeap)) pChild->Free(pBlock);
}

SHARED_ALLOCATOR_TEMPLATE
std::size_t SHARED_ALLOCATOR::GetBlockSize(const void* pBlock)
{
    if (IsInSmallBlockArea(pBlock)) return GetSmallBlockSize(pBlock);
    vexa::IMemoryAllocator* const pOwner = FindOwner(pBlock, false);
    return pOwner ? pOwner->GetBlockSize(pBlock) : 0;
}

SHARED_ALLOCATOR_TEMPLATE
std::size_t SHARED_ALLOCATOR::GetBlockSizeIn(int nHeap, const void* pBlock)
{
    if (IsInSmallBlockArea(pBlock)) return GetSmallBlockSize(pBlock);
    vexa::IMemoryAllocator* const pChild = GetChild(nHeap);
    return pChild && pChild->Contains(pBlock) ? pChild->GetBlockSize(pBlock) : 0;
}

SHARED_ALLOCATOR_TEMPLATE
const vexa::SAllocationTag* SHARED_ALLOCATOR::GetBlockTag(const void* pBlock)
{
    if (IsInSmallBlockArea(pBlock)) {
        // A small block carries no tag of its own: the region block's tag
        // at the parent stands for it.
        vexa::IMemoryAllocator* const pParent = GetChild(0);
        return pParent ? pParent->GetBlockTag(m_heap.m_pBase.load()) : nullptr;
    }
    vexa::IMemoryAllocator* const pOwner = FindOwner(pBlock, false);
    return pOwner ? pOwner->GetBlockTag(pBlock) : nullptr;
}

SHARED_ALLOCATOR_TEMPLATE
const vexa::SAllocationTag* SHARED_ALLOCATOR::GetBlockTagIn(int nHeap, const void* pBlock)
{
    if (IsInSmallBlockArea(pBlock)) {
        vexa::IMemoryAllocator* const pParent = GetChild(0);
        if (const vexa::SAllocationTag* pTag = pParent ? pParent->GetBlockTag(m_heap.m_pBase.load()) : nullptr)
            return pTag;
    }
    vexa::IMemoryAllocator* const pChild = GetChild(nHeap);
    return pChild && pChild->Contains(pBlock) ? pChild->GetBlockTag(pBlock) : nullptr;
}

SHARED_ALLOCATOR_TEMPLATE
bool SHARED_ALLOCATOR::ContainsIn(int nHeap, const void* pAddress)
{
    vexa::IMemoryAllocator* const pChild = GetChild(nHeap);
    return pChild && pChild->Contains(pAddress);
}

#undef SHARED_ALLOCATOR
#undef SHARED_ALLOCATOR_TEMPLATE

template class CSharedMemoryAllocator<16, 16, 8, 8, 16>;
template class CSharedMemoryAllocator<16, 16, 8, 8, 256>;

} // namespace pelk
