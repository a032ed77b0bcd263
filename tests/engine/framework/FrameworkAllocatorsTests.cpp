#include "engine/framework/FrameworkAllocators.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/Resource.h"
#include "tests/engine/platform/context/ContextTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace pelk {
namespace {

TEST(FrameworkLockedAllocatorTest, HoldsItsLockAndServesThreadsFromOneRegion)
{
    contexttest::CTestAllocator contextAllocator;
    vexa::EngineContext* const pContext = vexa::AcquireEngineContext(&contextAllocator, &contexttest::kNoFileService);
    ASSERT_NE(pContext, nullptr);
    vexa::EngineLock* const pLock = vexa::CreateLockObject(pContext);
    ASSERT_NE(pLock, nullptr);
    constexpr std::size_t kRegion = 1 << 20;
    const auto region = std::make_unique<std::byte[]>(kRegion);
    {
        alignas(CFrameworkLockedAllocator) std::byte storage[sizeof(CFrameworkLockedAllocator)];
        CFrameworkLockedAllocator& allocator = *CreateLockedAllocator(storage, pLock);
        EXPECT_EQ(pLock->GetRefCount(), 2);
        ASSERT_TRUE(allocator.Init(region.get(), kRegion, 4, 4, 16));
        EXPECT_TRUE(allocator.IsThreadSafe());
        auto* pBase = static_cast<CSegregatedFitAllocator*>(allocator.GetBaseAllocator());
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&allocator, t] {
                std::vector<void*> blocks;
                for (int i = 0; i < 500; ++i) {
                    blocks.push_back(allocator.Allocate(16 + (i * 7 + t) % 200, nullptr));
                    if (i % 3 == 0) {
                        allocator.Free(blocks.front());
                        blocks.erase(blocks.begin());
                    }
                }
                for (void* p : blocks)
                    allocator.Free(p);
            });
        }
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(allocator.GetUsedSize(), 0);
        EXPECT_TRUE(pBase->CheckHeap());
        EXPECT_EQ(pBase->GetFreeBlockCount(), 1);
        allocator.~CFrameworkLockedAllocator();
    }
    EXPECT_EQ(pLock->GetRefCount(), 1) << "the reference goes with the allocator";
    EXPECT_EQ(vexa::ReleaseLocked(pLock), 0);
    vexa::ReleaseLocked(pContext);
}

// Records the heap index of each call and answers with the heap's number.
class CHeapRecorder final : public ISharedMemoryAllocator {
public:
    std::vector<int> m_heaps;
    int m_nByte = 0;

    void* Hit(int nHeap)
    {
        m_heaps.push_back(nHeap);
        return &m_nByte;
    }
    std::int64_t HitN(int nHeap)
    {
        m_heaps.push_back(nHeap);
        return 100 + nHeap;
    }

    bool InstallHeap(const void*, int, vexa::IMemoryAllocator*) override { return false; }
    int SetDefaultHeap(int) override { return 0; }
    int GetDefaultHeapFor(const vexa::SAllocationTag*) override { return 0; }
    std::size_t GetSmallBlockPageSize() override { return 0; }
    std::size_t GetSmallBlockPageCount() override { return 0; }
    std::size_t GetSmallBlockPagesInUse() override { return 0; }
    std::size_t GetSmallBlockSizeStep() override { return 0; }
    std::size_t GetLargestSmallBlock() override { return 0; }
    bool IsInSmallBlockArea(const void*) override { return false; }
    std::size_t GetLargestFreeSizeOf(int h) override { return static_cast<std::size_t>(HitN(h)); }
    std::int64_t GetUsedSizeByTagOf(int h, std::uint16_t) override { return HitN(h); }
    std::int64_t GetUsedSizeOf(int h) override { return HitN(h); }
    std::size_t GetTotalSizeOf(int h) override { return static_cast<std::size_t>(HitN(h)); }
    std::int64_t GetUsedBlockCountOf(int h) override { return HitN(h); }
    std::int64_t GetPeakUsedSizeOf(int h) override { return HitN(h); }
    std::int64_t ResetPeakUsedSizeOf(int h) override { return HitN(h); }
    void* AllocateIn(int h, std::size_t, const vexa::SAllocationTag*) override { return Hit(h); }
    void* AllocateZeroedIn(int h, std::size_t, const vexa::SAllocationTag*) override { return Hit(h); }
    void* AllocateAlignedIn(int h, std::size_t, std::size_t, const vexa::SAllocationTag*) override { return Hit(h); }
    void* AllocateAlignedZeroedIn(int h, std::size_t, std::size_t, const vexa::SAllocationTag*) override
    {
        return Hit(h);
    }
    void* ReallocateIn(int h, void*, std::size_t, const vexa::SAllocationTag*) override { return Hit(h); }
    void* ReallocateAlignedIn(int h, void*, std::size_t, std::size_t, const vexa::SAllocationTag*) override
    {
        return Hit(h);
    }
    void FreeIn(int h, void*) override { Hit(h); }
    std::size_t GetBlockSizeIn(int h, const void*) override { return static_cast<std::size_t>(HitN(h)); }
    const vexa::SAllocationTag* GetBlockTagIn(int h, const void*) override
    {
        Hit(h);
        return nullptr;
    }
    bool ContainsIn(int, const void*) override { return false; }

    // The default-heap operations must not be reached through the view.
    std::size_t GetLargestFreeSize() override { return static_cast<std::size_t>(HitN(-1)); }
    std::int64_t GetUsedSizeByTag(std::uint16_t) override { return HitN(-1); }
    std::int64_t GetUsedSize() override { return HitN(-1); }
    std::size_t GetTotalSize() override { return static_cast<std::size_t>(HitN(-1)); }
    void* Allocate(std::size_t, const vexa::SAllocationTag*) override { return Hit(-1); }
    void* AllocateAligned(std::size_t, std::size_t, const vexa::SAllocationTag*) override { return Hit(-1); }
    void* Reallocate(void*, std::size_t, const vexa::SAllocationTag*) override { return Hit(-1); }
    void* ReallocateAligned(void*, std::size_t, std::size_t, const vexa::SAllocationTag*) override { return Hit(-1); }
    void Free(void*) override { Hit(-1); }
    std::int64_t GetUsedBlockCount() override { return HitN(-1); }
    std::int64_t GetPeakUsedSize() override { return HitN(-1); }
    std::int64_t ResetPeakUsedSize() override { return HitN(-1); }
    std::size_t GetBlockSize(const void*) override { return static_cast<std::size_t>(HitN(-1)); }
    bool IsThreadSafe() override { return false; }
    const vexa::SAllocationTag* GetBlockTag(const void*) override
    {
        Hit(-1);
        return nullptr;
    }
};

TEST(HeapZeroAllocatorTest, EveryOperationGoesToHeapZero)
{
    CHeapRecorder shared;
    alignas(CHeapZeroAllocator) std::byte storage[sizeof(CHeapZeroAllocator)];
    EXPECT_EQ(CreateHeapZeroAllocator(storage, nullptr), nullptr);
    CHeapZeroAllocator& view = *CreateHeapZeroAllocator(storage, &shared);
    int nBlock = 0;
    EXPECT_EQ(view.GetLargestFreeSize(), 100u);
    EXPECT_EQ(view.GetUsedSizeByTag(3), 100);
    EXPECT_EQ(view.GetUsedSize(), 100);
    EXPECT_EQ(view.GetTotalSize(), 100u);
    EXPECT_EQ(view.Allocate(8, nullptr), &shared.m_nByte);
    view.AllocateZeroed(8, nullptr);
    view.AllocateAligned(8, 64, nullptr);
    view.AllocateAlignedZeroed(8, 64, nullptr);
    view.Reallocate(&nBlock, 8, nullptr);
    view.ReallocateAligned(&nBlock, 8, 64, nullptr);
    view.Free(&nBlock);
    EXPECT_EQ(view.GetUsedBlockCount(), 100);
    EXPECT_EQ(view.GetPeakUsedSize(), 100);
    EXPECT_EQ(view.ResetPeakUsedSize(), 100);
    EXPECT_EQ(view.GetBlockSize(&nBlock), 100u);
    view.GetBlockTag(&nBlock);
    EXPECT_TRUE(view.IsThreadSafe());
    EXPECT_EQ(shared.m_heaps, std::vector<int>(16, 0));
    view.~CHeapZeroAllocator();
}

} // namespace
} // namespace pelk
