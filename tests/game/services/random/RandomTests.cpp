#include "game/services/random/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Every test starts from the seed the game starts with and without a world.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { SetRandomSeed(1); }
    void TearDown() override
    {
        SetRandomWorldStateQuery(nullptr);
        ClearForcedRandomResults();
    }
};

TEST_F(RandomTest, RandomStepGoldenValues)
{
    // Frozen: saves carry the seed, so these may never change.
    struct Case {
        std::int32_t m_nSeed;
        std::int32_t m_nNext;
    };
    const Case cases[] = {
        {0, -458497716},       {1, 849989210},       {-1, -1498944765}, {INT_MAX, -1623217525},
        {INT_MIN, 1688975894}, {12345, -2090773158}, {15, 339593282},
    };
    for (const Case& c : cases) EXPECT_EQ(RandomStep(c.m_nSeed), c.m_nNext) << c.m_nSeed;
}

TEST_F(RandomTest, SeedZeroIsStirredOnce)
{
    const auto Rotate = [](std::uint32_t n) { return (n << 16) | (n >> 16); };
    const std::uint32_t nStirred = Rotate(0u * 110351541u - 688214199u);
    const std::uint32_t nExpected = Rotate(nStirred * 1103515245u + 12345u);
    EXPECT_EQ(RandomStep(0), static_cast<std::int32_t>(nExpected));
}

TEST_F(RandomTest, RandomBelowDrawsFromTheGlobalSeed)
{
    const std::int32_t expected[] = {10, 17, 30, 93, 63};
    for (const std::int32_t nValue : expected) EXPECT_EQ(RandomBelow(100), nValue);
    EXPECT_EQ(GetRandomSeed(), 541569963);
}

TEST_F(RandomTest, RandomBelowOneOrLessLeavesTheSeedAndTwoAdvancesIt)
{
    for (const std::int32_t n : {1, 0, -5, INT_MIN}) {
        EXPECT_EQ(RandomBelow(n), 0) << n;
        EXPECT_EQ(GetRandomSeed(), 1) << n;
    }
    const std::int32_t nDraw = RandomBelow(2);
    EXPECT_TRUE(nDraw == 0 || nDraw == 1);
    EXPECT_EQ(GetRandomSeed(), 849989210);
}

TEST_F(RandomTest, RollPercentAlwaysAdvancesTheSeed)
{
    struct Case {
        std::int32_t m_nPercent;
        bool m_bAlways;
    };
    const Case cases[] = {{0, false}, {-10, false}, {100, true}, {250, true}};
    for (const Case& c : cases) {
        for (int i = 0; i < 50; ++i) {
            const std::int32_t nBefore = GetRandomSeed();
            EXPECT_EQ(RollPercent(c.m_nPercent), c.m_bAlways) << c.m_nPercent;
            EXPECT_EQ(GetRandomSeed(), RandomStep(nBefore));
        }
    }
    // In between, the draw below 100 decides: the first draw from seed 1 is 10.
    SetRandomSeed(1);
    EXPECT_FALSE(RollPercent(10));
    SetRandomSeed(1);
    EXPECT_TRUE(RollPercent(11));
}

bool g_bWorldExists = true;
bool TestWorld(SRandomWorldState* pState)
{
    if (!g_bWorldExists) return false;
    pState->m_nSeedValue = 1000;
    pState->m_nElapsedDays = 95;
    return true;
}

TEST_F(RandomTest, RandomBelowSeededRepeatsAndLeavesTheGlobalSeed)
{
    // Without a world only the caller's values count: 1 + 2 + 3 + 4.
    EXPECT_EQ(RandomBelowSeeded(1000, 30, 1, 2, 3, 4), 245);
    EXPECT_EQ(RandomBelowSeeded(1000, 30, 1, 2, 3, 4), 245);
    EXPECT_EQ(RandomBelowSeeded(1000, 30, 4, 3, 2, 1), 245);
    EXPECT_EQ(GetRandomSeed(), 1);

    // With a world: + seed value 1000 + 95 days / 30 = 3.
    g_bWorldExists = true;
    SetRandomWorldStateQuery(&TestWorld);
    EXPECT_EQ(RandomBelowSeeded(1000, 30, 1, 2, 3, 4), 817);
    EXPECT_EQ(RandomBelowSeeded(1000, 30, 1, 2, 3, 4), 817);
    EXPECT_EQ(RandomBelowSeeded(1000, 30, 1, 2, 3, 4), RandomBelowWithSeed(1000, 10 + 1000 + 3));
    // A divisor below 1 counts as 1: every day is its own draw.
    EXPECT_EQ(RandomBelowSeeded(1000, 0, 1, 2, 3, 4), RandomBelowWithSeed(1000, 10 + 1000 + 95));
    EXPECT_EQ(RandomBelowSeeded(1000, -7, 1, 2, 3, 4), RandomBelowWithSeed(1000, 10 + 1000 + 95));
    // The values wrap on 32 bits.
    EXPECT_EQ(RandomBelowSeeded(1000, 1, INT_MAX, INT_MAX, 0, 0),
              RandomBelowWithSeed(1000, static_cast<std::int32_t>(0xFFFFFFFEu + 1000u + 95u)));
    g_bWorldExists = false;
    EXPECT_EQ(RandomBelowSeeded(1000, 30, 1, 2, 3, 4), 245);

    EXPECT_EQ(RandomBelowSeeded(1, 30, 1, 2, 3, 4), 0);
    EXPECT_EQ(RandomBelowSeeded(-3, 30, 1, 2, 3, 4), 0);
    EXPECT_EQ(RandomBelowWithSeed(1, 99), 0);
    EXPECT_EQ(GetRandomSeed(), 1);
}

TEST_F(RandomTest, DrawsStayInRange)
{
    for (const std::int32_t n : {2, 3, 7, 100, INT_MAX}) {
        for (int i = 0; i < 200; ++i) {
            const std::int32_t nDraw = RandomBelow(n);
            ASSERT_GE(nDraw, 0);
            ASSERT_LT(nDraw, n);
            const std::int32_t nSeeded = RandomBelowSeeded(n, 1, i, n, 0, 0);
            ASSERT_GE(nSeeded, 0);
            ASSERT_LT(nSeeded, n);
        }
    }
    EXPECT_TRUE(IsRollBelowRate(3, 4));
    EXPECT_FALSE(IsRollBelowRate(4, 4));
    EXPECT_TRUE(IsRollBelowRate(-1, 0));
}

TEST_F(RandomTest, ForcedResultsReplaceDrawsInQueueOrderAndKeepTheSeedSequence)
{
    // Forced values come out oldest first, clamped into each call's range;
    // the seed moves as in an unforced run, so the draw after them is the
    // unforced run's fourth draw.
    ASSERT_TRUE(QueueForcedRandomResult(7));
    ASSERT_TRUE(QueueForcedRandomResult(500));
    ASSERT_TRUE(QueueForcedRandomResult(-3));
    EXPECT_EQ(CountForcedRandomResults(), 3);
    EXPECT_EQ(RandomBelow(100), 7);
    EXPECT_EQ(RandomBelow(100), 99);
    EXPECT_EQ(RandomBelow(100), 0);
    EXPECT_EQ(CountForcedRandomResults(), 0);
    EXPECT_EQ(RandomBelow(100), 93);
}

TEST_F(RandomTest, ForcedResultsReachEveryDrawingCall)
{
    struct Case {
        const char* m_pszCall;
        std::int32_t m_nForced;
        std::int32_t (*m_pCall)();
        std::int32_t m_nExpected;
    };
    const Case cases[] = {
        {"RollPercent(1) with draw 0 succeeds", 0, [] { return std::int32_t{RollPercent(1)}; }, 1},
        {"RollPercent(99) with draw 99 fails", 99, [] { return std::int32_t{RollPercent(99)}; }, 0},
        {"RollPercent(100) with draw 99 succeeds", 99, [] { return std::int32_t{RollPercent(100)}; }, 1},
        {"RandomBelowSeeded", 4, [] { return RandomBelowSeeded(10, 1, 1, 2, 3, 4); }, 4},
        {"RandomBelowWithSeed", 2, [] { return RandomBelowWithSeed(3, 77); }, 2},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(QueueForcedRandomResult(c.m_nForced));
        EXPECT_EQ(c.m_pCall(), c.m_nExpected) << c.m_pszCall;
        EXPECT_EQ(CountForcedRandomResults(), 0) << c.m_pszCall;
    }
}

TEST_F(RandomTest, CallsThatDoNotDrawLeaveTheForcedQueue)
{
    ASSERT_TRUE(QueueForcedRandomResult(1));
    EXPECT_EQ(RandomBelow(1), 0);
    EXPECT_EQ(RandomBelowSeeded(0, 1, 1, 2, 3, 4), 0);
    EXPECT_EQ(RandomBelowWithSeed(1, 5), 0);
    EXPECT_EQ(CountForcedRandomResults(), 1);
    ClearForcedRandomResults();
    EXPECT_EQ(CountForcedRandomResults(), 0);
}

TEST_F(RandomTest, ForcedQueueRefusesBeyondItsCapacity)
{
    for (int i = 0; i < kMaxForcedRandomResults; ++i) ASSERT_TRUE(QueueForcedRandomResult(i)) << i;
    EXPECT_FALSE(QueueForcedRandomResult(-1));
    for (int i = 0; i < kMaxForcedRandomResults; ++i) ASSERT_EQ(RandomBelow(1000), i);
    EXPECT_EQ(CountForcedRandomResults(), 0);
}

TEST(IntegerSquareRoot, RootsOfTheEdgeValues)
{
    struct Case {
        std::int32_t m_nValue;
        std::int32_t m_nRoot;
    };
    // INT_MIN has no positive counterpart in 32 bits; its root is still found.
    const Case cases[] = {
        {15, 3},   {16, 4},          {-17, -4},         {1, 1},             {0, 0},
        {-1, -1},  {2, 1},           {3, 1},            {4, 2},             {99, 9},
        {100, 10}, {INT_MAX, 46340}, {INT_MIN, -46340}, {-INT_MAX, -46340}, {2147395600, 46340},
        {2147395599, 46339},
    };
    for (const Case& c : cases) EXPECT_EQ(IntegerSquareRoot(c.m_nValue), c.m_nRoot) << c.m_nValue;
}

TEST(IntegerSquareRoot, IsTheFloorOfTheRootAcrossTheRange)
{
    // Squares, their neighbours, and a spread of values up to INT_MAX.
    std::vector<std::int64_t> values;
    for (std::int64_t r = 1; r <= 46340; r += 97) {
        values.push_back(r * r - 1);
        values.push_back(r * r);
        values.push_back(r * r + 1);
    }
    for (std::int64_t v = 1; v < INT_MAX; v += 9973 * 113) values.push_back(v);
    for (const std::int64_t nValue : values) {
        if (nValue <= 0 || nValue > INT_MAX) continue;
        const std::int64_t r = IntegerSquareRoot(static_cast<std::int32_t>(nValue));
        ASSERT_LE(r * r, nValue) << nValue;
        ASSERT_GT((r + 1) * (r + 1), nValue) << nValue;
        ASSERT_EQ(IntegerSquareRoot(static_cast<std::int32_t>(-nValue)), -r) << -nValue;
    }
}

} // namespace
