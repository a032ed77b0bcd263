#include "game/services/random/TempStringPool.h"
#include "host/Sync.h"
#include "host/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

// The buffer's number in the pool, or -1.
int BufferNumber(const TempStringPool& pool, const char* pBuffer)
{
    for (std::size_t i = 0; i < kTempStringBufferCount; ++i) {
        if (pool.GetBuffer(i) == pBuffer) return static_cast<int>(i);
    }
    return -1;
}

bool IsZeroed(const char* pBuffer)
{
    return std::all_of(pBuffer, pBuffer + kTempStringBufferBytes, [](char c) { return c == 0; });
}

TEST(TempStringPool, TakesGoRoundTheTwentyBuffersStartingAtOneAndComeBackZeroed)
{
    TempStringPool pool;
    EXPECT_EQ(pool.GetIndex(), 0);
    std::vector<int> numbers;
    char* pFirst = nullptr;
    for (int nTake = 0; nTake < 21; ++nTake) {
        char* const pBuffer = TakeTempStringBuffer(pool);
        ASSERT_NE(pBuffer, nullptr);
        EXPECT_TRUE(IsZeroed(pBuffer)) << "take " << nTake;
        numbers.push_back(BufferNumber(pool, pBuffer));
        if (nTake == 0) pFirst = pBuffer;
        // Dirty every byte, so the next time round must clear it again.
        std::memset(pBuffer, 'x', kTempStringBufferBytes);
    }
    const std::vector<int> expected = {1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11,
                                       12, 13, 14, 15, 16, 17, 18, 19, 0, 1};
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(pool.GetIndex(), 1);
    EXPECT_EQ(pool.GetBuffer(1), pFirst);
    EXPECT_EQ(pool.GetBuffer(kTempStringBufferCount), nullptr);
}

TEST(TempStringPool, TheProcessPoolIsOne)
{
    EXPECT_EQ(&GetTempStringPool(), &GetTempStringPool());
    EXPECT_NE(TakeTempStringBuffer(GetTempStringPool()), nullptr);
}

TEST(TempStringPool, ConcurrentTakersGetDistinctBuffersWithinOneRound)
{
    TempStringPool pool;
    constexpr int kThreads = 4;
    constexpr int kTakesEach = 5; // 20 takes: one full round
    host::CEvent go(host::EEventReset::kManual, false);
    std::vector<std::vector<char*>> taken(kThreads);
    std::vector<std::unique_ptr<host::CThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(std::make_unique<host::CThread>(
            [&, t] {
                go.Wait();
                for (int i = 0; i < kTakesEach; ++i) {
                    char* const pBuffer = pool.Take();
                    // Each taker writes its mark over its whole buffer.
                    std::memset(pBuffer, 'a' + t, kTempStringBufferBytes);
                    taken[t].push_back(pBuffer);
                }
                return 0u;
            },
            "taker"));
        threads.back()->Resume();
    }
    go.Set();
    for (auto& pThread : threads) pThread->Wait();

    std::set<char*> distinct;
    for (int t = 0; t < kThreads; ++t) {
        for (char* pBuffer : taken[t]) {
            distinct.insert(pBuffer);
            EXPECT_EQ(pBuffer[0], 'a' + t);
            EXPECT_EQ(pBuffer[kTempStringBufferBytes - 1], 'a' + t);
        }
    }
    EXPECT_EQ(distinct.size(), kTempStringBufferCount);
}

} // namespace
