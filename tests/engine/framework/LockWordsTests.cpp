#include "engine/framework/LockWords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace pelk {
namespace {

TEST(SpinLockTest, TryReleaseAndReleaseOfAFreeLock)
{
    LockWord lock{7};
    InitSpinLock(lock);
    EXPECT_EQ(lock.load(), 0u);
    EXPECT_TRUE(TryAcquireSpinLock(lock));
    EXPECT_FALSE(TryAcquireSpinLock(lock)) << "a held lock is refused";
    EXPECT_EQ(lock.load(), 1u);
    ReleaseSpinLock(lock);
    EXPECT_EQ(lock.load(), 0u);
    ReleaseSpinLock(lock);
    EXPECT_EQ(lock.load(), 0u) << "releasing a free lock leaves it free";

    // The release only undoes a 1: a reader/writer word is not touched.
    LockWord other{kWriteLockHeld};
    ReleaseSpinLock(other);
    EXPECT_EQ(other.load(), kWriteLockHeld);
}

TEST(SpinLockTest, ScopedGuardAndSharedDrawLockExcludeEachOther)
{
    LockWord& draw = GetSharedDrawSpinLock();
    EXPECT_EQ(&draw, &GetSharedDrawSpinLock());
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    int nCounter = 0; // guarded by the draw lock only
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                SScopedSpinLock guard;
                AcquireScopedSpinLock(guard, GetSharedDrawSpinLock());
                ++nCounter;
                ReleaseScopedSpinLock(guard);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(nCounter, kThreads * kRounds);
    EXPECT_EQ(draw.load(), 0u);
}

TEST(ReadWriteSpinLockTest, ReadersCountAndAWriterWaitsForThem)
{
    LockWord lock{0};
    AcquireReadSpinLock(lock, nullptr);
    AcquireReadSpinLock(lock, nullptr);
    EXPECT_EQ(lock.load(), 2u);

    std::atomic<bool> bWriterIn{false};
    std::thread writer([&] {
        AcquireWriteSpinLock(lock, nullptr);
        bWriterIn = true;
        ReleaseWriteSpinLock(lock);
    });
    ReleaseReadSpinLock(lock);
    EXPECT_FALSE(bWriterIn.load()) << "one reader still holds the lock";
    ReleaseReadSpinLock(lock);
    writer.join();
    EXPECT_TRUE(bWriterIn.load());
    EXPECT_EQ(lock.load(), 0u);
}

TEST(ReadWriteSpinLockTest, ReaderBacksOutOfAWriterAndGetsInAfterIt)
{
    LockWord lock{0};
    AcquireWriteSpinLock(lock, nullptr);
    std::atomic<int> nReadersIn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            AcquireReadSpinLock(lock, nullptr);
            ++nReadersIn;
            ReleaseReadSpinLock(lock);
        });
    }
    // While the writer holds it, waiting readers may count themselves in
    // for an instant but always take it off again.
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t nWord = lock.load();
        ASSERT_EQ(nWord & kWriteLockHeld, kWriteLockHeld);
        ASSERT_LE(nWord & ~kWriteLockHeld, 3u);
    }
    EXPECT_EQ(nReadersIn.load(), 0);
    ReleaseWriteSpinLock(lock);
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(nReadersIn.load(), 3);
    EXPECT_EQ(lock.load(), 0u);
}

TEST(ReadWriteSpinLockTest, WritersAndReadersUnderContentionSeeConsistentData)
{
    LockWord lock{0};
    std::uint64_t nA = 0, nB = 0; // a writer keeps them equal
    std::atomic<bool> bTorn{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if ((i + t) % 4 == 0) {
                    AcquireWriteSpinLock(lock, nullptr);
                    ++nA;
                    ++nB;
                    ReleaseWriteSpinLock(lock);
                } else {
                    AcquireReadSpinLock(lock, nullptr);
                    if (nA != nB)
                        bTorn = true;
                    ReleaseReadSpinLock(lock);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(bTorn.load());
    EXPECT_EQ(nA, 2000u);
    EXPECT_EQ(lock.load(), 0u);
}

} // namespace
} // namespace pelk
