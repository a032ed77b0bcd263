#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineLock.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "game/services/startup/GlobalLocks.h"

#include <gtest/gtest.h>

namespace {

// The three locks are made once, kept across a second creation, usable,
// and let go with their slots emptied; without a context none is made.
TEST(GlobalLocks, AreMadeOnceAndLetGoAtTheEnd)
{
    EXPECT_FALSE(CreateGlobalLockObjects(nullptr));
    for (std::size_t n = 0; n < kGlobalLockObjectCount; ++n) EXPECT_EQ(GetGlobalLockObject(n), nullptr) << n;

    vexa::CContextLockedMallocAllocator allocator;
    ASSERT_TRUE(allocator.Init(std::size_t{16} << 20, 4));
    static constexpr vexa::SEngineContextParams kNoFileService{};
    vexa::EngineContext* const pContext = vexa::AcquireEngineContext(&allocator, &kNoFileService);
    ASSERT_NE(pContext, nullptr);

    ASSERT_TRUE(CreateGlobalLockObjects(pContext));
    vexa::EngineLock* const pFirst = GetGlobalLockObject(0);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_NE(GetGlobalLockObject(1), pFirst);
    EXPECT_NE(GetGlobalLockObject(2), nullptr);
    EXPECT_EQ(GetGlobalLockObject(kGlobalLockObjectCount), nullptr);
    EXPECT_TRUE(CreateGlobalLockObjects(pContext));
    EXPECT_EQ(GetGlobalLockObject(0), pFirst) << "an existing lock is kept";
    EXPECT_EQ(pFirst->GetRefCount(), 1);
    {
        vexa::EngineLockGuard guard(pFirst);
        EXPECT_TRUE(pFirst->TryEnter()) << "the section is recursive";
        pFirst->Leave();
    }

    ReleaseGlobalLockObjects();
    for (std::size_t n = 0; n < kGlobalLockObjectCount; ++n) EXPECT_EQ(GetGlobalLockObject(n), nullptr) << n;
    ReleaseGlobalLockObjects();
    vexa::ReleaseLocked(pContext);
}

} // namespace
