#include "engine/platform/context/EngineLockAllocator.h"

#include "engine/platform/context/Resource.h"
#include "host/Thread.h"
#include "tests/engine/platform/context/ContextTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>

namespace {

using namespace vexa;
using contexttest::CTestAllocator;
using contexttest::kNoFileService;

TEST(EngineLockAllocator, HoldsItsLockObjectAndServesFromItsRegion)
{
    CTestAllocator contextAllocator;
    EngineContext* const pContext = AcquireEngineContext(&contextAllocator, &kNoFileService);
    ASSERT_NE(pContext, nullptr);
    EngineLock* const pLock = CreateLockObject(pContext);
    ASSERT_NE(pLock, nullptr);

    constexpr std::size_t kRegion = 64 * 1024;
    const auto region = std::make_unique<std::byte[]>(kRegion);
    {
        CEngineLockAllocator allocator(pLock);
        EXPECT_EQ(pLock->GetRefCount(), 2) << "the allocator holds a reference";
        ASSERT_TRUE(allocator.Init(region.get(), kRegion, 4, 4, 16));
        EXPECT_TRUE(allocator.IsThreadSafe());
        EXPECT_NE(allocator.GetBaseAllocator(), &allocator);

        void* const pBlock = allocator.Allocate(100, nullptr);
        ASSERT_NE(pBlock, nullptr);
        EXPECT_TRUE(allocator.Contains(pBlock));
        EXPECT_GE(allocator.GetBlockSize(pBlock), 100u);
        allocator.Free(pBlock);
        EXPECT_EQ(allocator.GetUsedBlockCount(), 0);
    }
    EXPECT_EQ(pLock->GetRefCount(), 1) << "the reference goes with the allocator";

    EXPECT_EQ(ReleaseLocked(pLock), 0);
    ReleaseLocked(pContext);
}

TEST(EngineLockAllocator, CallsWaitWhileAnotherThreadHoldsTheLockObject)
{
    CTestAllocator contextAllocator;
    EngineContext* const pContext = AcquireEngineContext(&contextAllocator, &kNoFileService);
    ASSERT_NE(pContext, nullptr);
    EngineLock* const pLock = CreateLockObject(pContext);
    ASSERT_NE(pLock, nullptr);

    constexpr std::size_t kRegion = 64 * 1024;
    const auto region = std::make_unique<std::byte[]>(kRegion);
    {
        CEngineLockAllocator allocator(pLock);
        ASSERT_TRUE(allocator.Init(region.get(), kRegion, 4, 4, 16));

        std::atomic<bool> bAllocated{false};
        pLock->Enter();
        host::CThread other(
            [&]() -> std::uint32_t {
                void* const pBlock = allocator.Allocate(32, nullptr);
                bAllocated = true;
                allocator.Free(pBlock);
                return pBlock != nullptr ? 1 : 0;
            },
            "allocating");
        other.Resume();
        // The other thread cannot finish while the lock object is held.
        EXPECT_EQ(other.Wait(50), host::EWaitResult::kTimeout);
        EXPECT_FALSE(bAllocated.load());
        pLock->Leave();
        EXPECT_EQ(other.Wait(), host::EWaitResult::kSignalled);
        EXPECT_EQ(other.GetExitCode(), 1u);
    }
    ReleaseLocked(pLock);
    ReleaseLocked(pContext);
}

} // namespace
