#include "game/services/memory/GameMemoryManager.h"

#include "game/services/memory/GlobalHeapRegion.h"
#include "game/services/baselib/GlobalHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(GameMemoryManager, TheModeWordSelectsTheDataAllocator)
{
    GameMemoryManager manager;
    ASSERT_NE(manager.GetAllocator(0), nullptr);
    ASSERT_NE(manager.GetAllocator(1), nullptr);
    EXPECT_NE(manager.GetAllocator(0), manager.GetAllocator(1));
    EXPECT_EQ(manager.GetAllocator(2), nullptr);
    EXPECT_EQ(manager.GetAllocator(-1), nullptr);

    EXPECT_EQ(manager.GetMode(), 0);
    EXPECT_EQ(manager.GetDataAllocator(), manager.GetAllocator(0));
    manager.SetMode(1);
    EXPECT_EQ(manager.GetDataAllocator(), manager.GetAllocator(1));
    manager.SetMode(0);
    EXPECT_EQ(manager.GetDataAllocator(), manager.GetAllocator(0));

    vexa::IMemoryAllocator* const pData = manager.GetDataAllocator();
    EXPECT_TRUE(pData->IsThreadSafe());
    void* const pBlock = pData->Allocate(1000, &vexa::kAllocationTagGameHeap);
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pData->GetUsedSizeByTag(48), 1008);
    pData->Free(pBlock);
}

TEST(GameMemoryManager, PoolsHaveTheirSizesAndPoolOneIsEmpty)
{
    GameMemoryManager manager;
    EXPECT_EQ(manager.GetPoolAllocator(1), nullptr);
    EXPECT_EQ(manager.GetPoolAllocator(-1), nullptr);
    EXPECT_EQ(manager.GetPoolAllocator(GameMemoryManager::kPoolCount), nullptr);
    for (int nPool = 0; nPool < GameMemoryManager::kPoolCount; ++nPool) {
        if (nPool == 1) continue;
        vexa::IMemoryAllocator* const pPool = manager.GetPoolAllocator(nPool);
        ASSERT_NE(pPool, nullptr) << nPool;
        EXPECT_TRUE(pPool->IsThreadSafe()) << nPool;
        const std::size_t nSize = GameMemoryManager::kPoolSizes[static_cast<std::size_t>(nPool)];
        EXPECT_LE(pPool->GetTotalSize(), nSize) << nPool;
        EXPECT_GE(pPool->GetTotalSize(), nSize - 128) << nPool;
    }
    // Pool 9 holds 1,024 bytes: a request beyond it fails, the pool stays usable.
    vexa::IMemoryAllocator* const pSmall = manager.GetPoolAllocator(9);
    EXPECT_EQ(pSmall->Allocate(2048, &vexa::kAllocationTagGameHeap), nullptr);
    EXPECT_NE(pSmall->Allocate(64, &vexa::kAllocationTagGameHeap), nullptr);
}

TEST(GameMemoryManager, ProcessPoolsServeAndTakeBackScratchBlocks)
{
    EXPECT_EQ(&GetGameMemoryManager(), &GetGameMemoryManager());
    vexa::IMemoryAllocator* const pPool7 =
        GetGameMemoryManager().GetPoolAllocator(GameMemoryManager::kStringScratchPool);
    const std::int64_t nBefore = pPool7->GetUsedBlockCount();

    void* const pBlock = AllocateFromGamePool(GameMemoryManager::kStringScratchPool, 1000);
    ASSERT_NE(pBlock, nullptr);
    std::memset(pBlock, 0, 1000);
    EXPECT_EQ(pPool7->GetUsedBlockCount(), nBefore + 1);
    ReleaseToAllocatorPool(GameMemoryManager::kStringScratchPool, pBlock);
    EXPECT_EQ(pPool7->GetUsedBlockCount(), nBefore);

    EXPECT_EQ(AllocateFromGamePool(1, 16), nullptr);
    EXPECT_EQ(AllocateFromGamePool(12, 16), nullptr);
    ReleaseToAllocatorPool(GameMemoryManager::kStringScratchPool, nullptr);
}

TEST(GameMemoryManager, TheScratchBufferIsOneBlockHandedOutWhenTheSizeFits)
{
    GameMemoryManager manager;
    ScratchBuffer& buffer = manager.GetScratchBuffer();
    EXPECT_EQ(buffer.GetIfFits(ScratchBuffer::kCapacity + 1), nullptr);
    void* const pBuffer = buffer.GetIfFits(16);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(buffer.GetIfFits(ScratchBuffer::kCapacity), pBuffer);
    EXPECT_EQ(buffer.GetCapacity(), ScratchBuffer::kCapacity);
}

TEST(GameMemoryManager, TheArchiveHeapIsMadeOnRequestAndDroppedWhole)
{
    GameMemoryManager manager;
    vexa::IMemoryAllocator* const pHeap = manager.GetArchiveHeap();
    ASSERT_NE(pHeap, nullptr);
    EXPECT_EQ(manager.GetArchiveHeap(), pHeap);
    EXPECT_LE(pHeap->GetTotalSize(), GameMemoryManager::kArchiveHeapSize);
    EXPECT_GE(pHeap->GetTotalSize(), GameMemoryManager::kArchiveHeapSize - 128);
    EXPECT_EQ(pHeap->Allocate(GameMemoryManager::kArchiveHeapSize, &vexa::kAllocationTagGameHeap), nullptr);
    for (int i = 0; i < 10; ++i) ASSERT_NE(pHeap->Allocate(1024, &vexa::kAllocationTagGameHeap), nullptr);

    manager.ReleaseArchiveHeap();
    vexa::IMemoryAllocator* const pFresh = manager.GetArchiveHeap();
    ASSERT_NE(pFresh, nullptr);
    EXPECT_EQ(pFresh->GetUsedBlockCount(), 0);
    manager.ReleaseArchiveHeap();
    manager.ReleaseArchiveHeap();
}

TEST(GlobalHeapRegion, MarksTheGlobalHeapInUse)
{
    void* const pRegion = AllocateFromGlobalHeap(64, 0);
    ASSERT_NE(pRegion, nullptr);
    EXPECT_TRUE(IsGlobalHeapInUse());
    std::free(pRegion);
}

} // namespace

namespace {

TEST(GameMemoryManager, TheBigBlockIsCarvedFrontToBackInTheSharesOrder)
{
    GameMemoryManager manager;
    ASSERT_TRUE(manager.IsReserved());
    ASSERT_NE(manager.GetBlock(), nullptr);
    EXPECT_EQ(manager.GetMainSize(), 0x897D6400u);
    EXPECT_EQ(manager.GetLimit(), 0x897D6400u);
    auto* const pBlock = static_cast<std::byte*>(manager.GetBlock());
    EXPECT_EQ(manager.GetEngineBlock(), pBlock);
    // The pools follow the engine's share in table order, pool 1 taking
    // nothing.
    std::uint64_t nOffset = GameMemoryManager::kEngineBlockSize;
    for (int nPool = 0; nPool < GameMemoryManager::kPoolCount; ++nPool) {
        MemoryPool* const pPool = manager.GetPool(nPool);
        ASSERT_NE(pPool, nullptr);
        if (nPool == 1) {
            EXPECT_EQ(pPool->m_pBlock, nullptr);
            EXPECT_EQ(pPool->GetAllocator(), nullptr);
            continue;
        }
        EXPECT_EQ(pPool->m_pBlock, pBlock + nOffset) << nPool;
        EXPECT_EQ(pPool->m_nLockedKind, 1) << nPool;
        nOffset += GameMemoryManager::kPoolSizes[static_cast<std::size_t>(nPool)];
    }
    EXPECT_EQ(nOffset, 2'141'021'184u);
    if constexpr (!kGameHeapBlocksFromMalloc) {
        // The load buffer closes the block: nothing is left.
        EXPECT_TRUE(manager.GetScratchBuffer().IsAttached());
        EXPECT_EQ(manager.GetScratchBuffer().GetIfFits(1), pBlock + nOffset);
        EXPECT_EQ(manager.GetUsed(), manager.GetLimit());
    }
    EXPECT_EQ(manager.GetMainAllocator(), nullptr) << "the main allocator has no region";
    EXPECT_EQ(manager.GetPool(-1), nullptr);
    EXPECT_EQ(manager.GetPool(10), nullptr);
}

TEST(GameMemoryManager, AReservationPastTheLimitGivesNullAndUsesNothing)
{
    // A 1 MiB block: the engine's share and the large pools do not fit,
    // the smaller pools after them still do.
    GameMemoryManager manager(1 << 20, 4096);
    EXPECT_EQ(manager.GetLimit(), (1u << 20) + 4096u);
    EXPECT_EQ(manager.GetEngineBlock(), nullptr);
    EXPECT_EQ(manager.GetPool(0)->m_pBlock, nullptr);
    EXPECT_EQ(manager.GetPoolAllocator(0), nullptr);
    auto* const pBlock = static_cast<std::byte*>(manager.GetBlock());
    EXPECT_EQ(manager.GetPool(2)->m_pBlock, pBlock);
    EXPECT_EQ(manager.GetPool(5)->m_pBlock, pBlock + 524'288);
    EXPECT_EQ(manager.GetPool(6)->m_pBlock, nullptr);
    EXPECT_EQ(manager.GetPool(9)->m_pBlock, pBlock + 524'288 + 512'000);
    ASSERT_NE(manager.GetPoolAllocator(9), nullptr);
    const std::uint64_t nUsed = 524'288 + 512'000 + 1'024;
    EXPECT_EQ(manager.GetUsed(), nUsed);

    const std::uint64_t nLeft = manager.GetLimit() - nUsed;
    EXPECT_EQ(manager.Reserve(nLeft + 1), nullptr);
    EXPECT_EQ(manager.GetUsed(), nUsed);
    EXPECT_EQ(manager.Reserve(~std::uint64_t{0}), nullptr);
    EXPECT_EQ(manager.GetUsed(), nUsed);
    EXPECT_EQ(manager.Reserve(nLeft), pBlock + nUsed);
    EXPECT_EQ(manager.GetUsed(), manager.GetLimit());
    EXPECT_EQ(manager.Reserve(1), nullptr);
    // Reserving again keeps the block it has.
    EXPECT_TRUE(manager.ReserveBlock());
    EXPECT_EQ(manager.GetBlock(), pBlock);
}

} // namespace
