#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineLock.h"
#include "engine/platform/context/Resource.h"
#include "host/Thread.h"
#include "tests/engine/platform/context/ContextTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vexa;
using contexttest::CTestAllocator;
using contexttest::kNoFileService;

namespace {

// Counts its destructions; optionally releases another locked object from
// Destroy, as an engine object that holds a reference to another does.
template <class TBase> class CCountedObject final : public TBase {
public:
    explicit CCountedObject(int& nDestroyed, CResource* pHeld = nullptr)
        : m_nDestroyed(nDestroyed), m_pHeld(pHeld)
    {
        this->AddRef();
    }

private:
    void Destroy() override
    {
        ++m_nDestroyed;
        if (m_pHeld) ReleaseLocked(m_pHeld);
    }

    int& m_nDestroyed;
    CResource* m_pHeld;
};

TEST(Resource, AnUnlockedCountDestroysOnceAtZero)
{
    int nDestroyed = 0;
    CCountedObject<CResource> object(nDestroyed);
    EXPECT_FALSE(object.IsCountLocked());
    EXPECT_EQ(object.AddRef(), 2);
    EXPECT_EQ(object.Release(), 1);
    EXPECT_EQ(nDestroyed, 0);
    EXPECT_EQ(object.Release(), 0);
    EXPECT_EQ(nDestroyed, 1);
    // A release past zero changes nothing.
    EXPECT_EQ(object.Release(), 0);
    EXPECT_EQ(nDestroyed, 1);
}

TEST(Resource, ALockedReleaseDestroysOutsideTheReferenceLock)
{
    int nInnerDestroyed = 0;
    int nOuterDestroyed = 0;
    CCountedObject<CLockedResource> inner(nInnerDestroyed);
    // The outer object's Destroy releases the inner one; under a held
    // reference lock that would deadlock.
    CCountedObject<CLockedResource> outer(nOuterDestroyed, &inner);
    EXPECT_TRUE(outer.IsCountLocked());
    EXPECT_EQ(AddRefLocked(&outer), 2u);
    EXPECT_EQ(outer.Release(), 1); // slot 2 of a locked object is ReleaseLocked
    EXPECT_EQ(ReleaseLocked(&outer), 0);
    EXPECT_EQ(nOuterDestroyed, 1);
    EXPECT_EQ(nInnerDestroyed, 1);
    EXPECT_EQ(ReleaseLocked(&outer), 0);
    EXPECT_EQ(nOuterDestroyed, 1);
    EXPECT_EQ(TryAddRefLocked(&outer), 0u) << "an object at 0 is not revived";
    EXPECT_EQ(AddRefLocked(nullptr), 0u);
    EXPECT_EQ(ReleaseLocked(nullptr), 0);
}

TEST(Resource, LockedCountsHoldUnderContention)
{
    int nDestroyed = 0;
    CCountedObject<CLockedResource> object(nDestroyed);
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::unique_ptr<host::CThread>> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.push_back(std::make_unique<host::CThread>(
            [&] {
                for (int n = 0; n < kRounds; ++n) {
                    AddRefLocked(&object);
                    ReleaseLocked(&object);
                }
                return 0u;
            },
            "refs"));
        threads.back()->Resume();
    }
    for (auto& pThread : threads) pThread->Wait();
    EXPECT_EQ(object.GetRefCount(), 1);
    EXPECT_EQ(nDestroyed, 0);
    ReleaseLocked(&object);
    EXPECT_EQ(nDestroyed, 1);
}

TEST(EngineLock, ALockIsCountedRecursiveAndFreedByItsLastRelease)
{
    CTestAllocator allocator;
    EngineContext* const pContext = AcquireEngineContext(&allocator, &kNoFileService);
    ASSERT_NE(pContext, nullptr);
    const std::int64_t nBlocks = allocator.GetUsedBlockCount();

    EXPECT_EQ(CreateLockObject(nullptr), nullptr);
    EngineLock* const pLock = CreateLockObject(pContext);
    ASSERT_NE(pLock, nullptr);
    EXPECT_EQ(pLock->GetRefCount(), 1);
    EXPECT_EQ(allocator.GetUsedBlockCount(), nBlocks + 1);

    pLock->Enter();
    EXPECT_TRUE(pLock->TryEnter()) << "the owner may enter again";
    const auto TryFromAnotherThread = [pLock] {
        host::CThread other(
            [pLock]() -> std::uint32_t {
                if (!pLock->TryEnter()) return 0;
                pLock->Leave();
                return 1;
            },
            "locker");
        other.Resume();
        other.Wait();
        return other.GetExitCode() == 1;
    };
    EXPECT_FALSE(TryFromAnotherThread());
    pLock->Leave();
    EXPECT_FALSE(TryFromAnotherThread()) << "entered twice, left once";
    pLock->Leave();
    EXPECT_TRUE(TryFromAnotherThread());

    EXPECT_EQ(ReleaseLocked(pLock), 0);
    EXPECT_EQ(allocator.GetUsedBlockCount(), nBlocks);

    allocator.FailAfter(0);
    EXPECT_EQ(CreateLockObject(pContext), nullptr);
    ReleaseLocked(pContext);
}

} // namespace
