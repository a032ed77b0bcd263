#include "game/ai/bt/BehaviorBlackboard.h"
#include "engine/platform/streams/MemoryStream.h"
#include "host/ByteOrder.h"
#include "tests/support/BehaviorTreeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using vexa::BehaviorBlackboard;
using vexa::BlackboardSettings;
using vexa::HashBlackboardKey;

class BehaviorBlackboardTest : public testsupport::CBehaviorTreeFixture {
protected:
    static BlackboardSettings Settings(std::uint8_t nUnique, std::int32_t nCapacity, std::int32_t nGrowth)
    {
        BlackboardSettings settings;
        settings.m_nUniqueKeys = nUnique;
        settings.m_nInitialCapacity = nCapacity;
        settings.m_nGrowthMode = nGrowth;
        return settings;
    }
};

TEST(BlackboardKeyHash, WrapsOverSignedBytes)
{
    struct Case {
        const char* name;
        std::uint32_t nHash;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 97u * 31u},
        {"abc", 0x002e7c5e},
        {"AgentType", 0x80138de1},
        {"HeapListInfo", 0x326dbc58},
        // A byte above 127 counts as negative: -1 * 31.
        {"\xff", static_cast<std::uint32_t>(-31)},
    };
    for (const Case& c : cases) EXPECT_EQ(HashBlackboardKey(c.name), c.nHash) << c.name;
    EXPECT_EQ(HashBlackboardKey(nullptr), 0u);
}

TEST_F(BehaviorBlackboardTest, UniqueKeysOverwriteAndTypesMustMatch)
{
    BehaviorBlackboard blackboard;
    EXPECT_FALSE(blackboard.IsInitialized());
    ASSERT_TRUE(blackboard.Initialize(BlackboardSettings{}));
    EXPECT_EQ(blackboard.GetCapacity(), 32u) << "default capacity";

    int nTarget = 0;
    EXPECT_TRUE(blackboard.SetIntByName("Level", 3));
    EXPECT_TRUE(blackboard.SetPointerByName("Level", &nTarget));
    EXPECT_EQ(blackboard.GetCount(), 1u) << "the second set overwrote the first";

    std::int32_t nOut = -7;
    EXPECT_FALSE(blackboard.GetIntByName("Level", nOut)) << "last set as a pointer";
    EXPECT_EQ(nOut, -7) << "a refused get leaves the out value alone";
    void* pOut = nullptr;
    EXPECT_TRUE(blackboard.GetPointerByHash(HashBlackboardKey("Level"), pOut));
    EXPECT_EQ(pOut, &nTarget);
    EXPECT_FALSE(blackboard.GetPointerByHash(HashBlackboardKey("Level"), pOut, 1)) << "no second occurrence";
    EXPECT_FALSE(blackboard.GetIntByHash(0x1234, nOut)) << "unknown key";

    EXPECT_TRUE(blackboard.SetPointerByName("HeapListInfo", &nOut));
    void* pByName = nullptr;
    void* pByHash = nullptr;
    EXPECT_TRUE(blackboard.GetPointerByName("HeapListInfo", pByName, 0));
    EXPECT_TRUE(blackboard.GetPointerByHash(0x326dbc58, pByHash, 0));
    EXPECT_EQ(pByName, pByHash);

    EXPECT_TRUE(blackboard.SetFloatByHash(7, 2.5f));
    const float afVector[4] = {1, 2, 3, 4};
    EXPECT_TRUE(blackboard.SetVectorByHash(8, afVector));
    float fOut = 0;
    float afOut[4] = {};
    EXPECT_TRUE(blackboard.GetFloatByHash(7, fOut));
    EXPECT_EQ(fOut, 2.5f);
    EXPECT_TRUE(blackboard.GetVectorByHash(8, afOut));
    EXPECT_EQ(afOut[3], 4.0f);
    EXPECT_FALSE(blackboard.GetIntByHash(7, nOut));
}

TEST_F(BehaviorBlackboardTest, SharedKeysAreToldApartByOccurrence)
{
    BehaviorBlackboard blackboard;
    ASSERT_TRUE(blackboard.Initialize(Settings(0, 4, 0)));
    EXPECT_TRUE(blackboard.SetIntByHash(5, 10));
    EXPECT_TRUE(blackboard.SetIntByHash(6, 99));
    EXPECT_TRUE(blackboard.SetPointerByHash(5, nullptr));
    EXPECT_TRUE(blackboard.SetIntByHash(5, 30));
    EXPECT_EQ(blackboard.GetCount(), 4u);

    std::int32_t nOut = 0;
    EXPECT_TRUE(blackboard.GetIntByHash(5, nOut, 0));
    EXPECT_EQ(nOut, 10);
    EXPECT_FALSE(blackboard.GetIntByHash(5, nOut, 1)) << "occurrence 1 is the pointer";
    EXPECT_TRUE(blackboard.GetIntByHash(5, nOut, 2));
    EXPECT_EQ(nOut, 30);
    EXPECT_FALSE(blackboard.GetIntByHash(5, nOut, 3));

    EXPECT_TRUE(blackboard.RemoveByHash(5)) << "every occurrence goes";
    EXPECT_EQ(blackboard.GetCount(), 1u);
    EXPECT_TRUE(blackboard.GetIntByHash(6, nOut));
    EXPECT_EQ(nOut, 99);
    EXPECT_FALSE(blackboard.RemoveByHash(5));
    EXPECT_TRUE(blackboard.SetIntByName("Target", 1));
    EXPECT_TRUE(blackboard.SetIntByName("Target", 2));
    EXPECT_TRUE(blackboard.RemoveByName("Target"));
    EXPECT_FALSE(blackboard.GetIntByName("Target", nOut));
}

TEST_F(BehaviorBlackboardTest, GrowthModes)
{
    struct Case {
        const char* what;
        std::int32_t nCapacity;
        std::int32_t nGrowth;
        int nSets;                            // sets of distinct keys
        int nSucceeded;                       // how many of them succeed
        std::vector<std::uint64_t> capacities; // capacity after each set
    };
    const Case cases[] = {
        {"mode 0 grows by half", 2, 0, 4, 4, {2, 2, 3, 4}},
        {"mode 1 doubles", 2, 1, 5, 5, {2, 2, 4, 4, 8}},
        {"mode 2 is fixed", 2, 2, 3, 2, {2, 2, 2}},
        {"capacity 0 grows by a block of 64", 0, 0, 2, 2, {64, 64}},
        {"capacity 1 in mode 0 grows by a block of 64", 1, 0, 2, 2, {1, 65}},
        {"an unknown mode grows by blocks of 64", 1, 9, 2, 2, {1, 65}},
    };
    for (const Case& c : cases) {
        BehaviorBlackboard blackboard;
        ASSERT_TRUE(blackboard.Initialize(Settings(1, c.nCapacity, c.nGrowth))) << c.what;
        int nSucceeded = 0;
        for (int i = 0; i < c.nSets; ++i) {
            nSucceeded += blackboard.SetIntByHash(100 + static_cast<std::uint32_t>(i), i) ? 1 : 0;
            EXPECT_EQ(blackboard.GetCapacity(), c.capacities[static_cast<std::size_t>(i)]) << c.what << " set " << i;
        }
        EXPECT_EQ(nSucceeded, c.nSucceeded) << c.what;
        EXPECT_EQ(blackboard.GetCount(), static_cast<std::uint64_t>(c.nSucceeded)) << c.what;
    }
}

TEST_F(BehaviorBlackboardTest, AFullFixedBlackboardStillOverwritesAnExistingKey)
{
    // Overwriting needs no room, so a full fixed-size array does not refuse it.
    BehaviorBlackboard blackboard;
    ASSERT_TRUE(blackboard.Initialize(Settings(1, 1, 2)));
    EXPECT_TRUE(blackboard.SetIntByHash(1, 1));
    EXPECT_FALSE(blackboard.SetIntByHash(2, 2));
    EXPECT_TRUE(blackboard.SetIntByHash(1, 5));
    std::int32_t nOut = 0;
    EXPECT_TRUE(blackboard.GetIntByHash(1, nOut));
    EXPECT_EQ(nOut, 5);
}

TEST_F(BehaviorBlackboardTest, CopyToReinitialisesItsTargetWithTheSourceSettings)
{
    BehaviorBlackboard source;
    ASSERT_TRUE(source.Initialize(Settings(0, 3, 1)));
    source.SetIntByHash(1, 11);
    source.SetIntByHash(1, 12);
    const float afVector[4] = {1, 2, 3, 4};
    source.SetVectorByHash(2, afVector);

    BehaviorBlackboard target;
    EXPECT_FALSE(target.CopyTo(source)) << "an uninitialised source copies nothing";
    ASSERT_TRUE(target.Initialize(Settings(1, 8, 2)));
    target.SetIntByHash(9, 9);
    ASSERT_TRUE(source.CopyTo(target));
    EXPECT_EQ(target.GetCount(), 3u);
    EXPECT_EQ(target.GetCapacity(), 3u);
    EXPECT_EQ(target.GetSettings().m_nGrowthMode, 1);
    std::int32_t nOut = 0;
    EXPECT_FALSE(target.GetIntByHash(9, nOut)) << "the target's old entries are gone";
    EXPECT_TRUE(target.GetIntByHash(1, nOut, 1));
    EXPECT_EQ(nOut, 12);
    target.SetIntByHash(3, 3);
    EXPECT_EQ(target.GetCapacity(), 6u) << "the target grows by the copied mode";
    EXPECT_EQ(source.GetCount(), 3u);
}

TEST_F(BehaviorBlackboardTest, SettersOnSeveralThreadsKeepEveryEntry)
{
    // Agent code on several threads may write one blackboard: every set,
    // growth included, runs under the blackboard's lock.
    BehaviorBlackboard blackboard;
    ASSERT_TRUE(blackboard.Initialize(Settings(1, 2, 1)));
    constexpr int kThreads = 4;
    constexpr int kKeys = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&blackboard, t] {
            for (int k = 0; k < kKeys; ++k) {
                const auto nKey = static_cast<std::uint32_t>(t * kKeys + k);
                blackboard.SetIntByHash(nKey, k);
                std::int32_t nOut = -1;
                blackboard.GetIntByHash(nKey, nOut);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(blackboard.GetCount(), static_cast<std::uint64_t>(kThreads * kKeys));
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kKeys; ++k) {
            std::int32_t nOut = -1;
            EXPECT_TRUE(blackboard.GetIntByHash(static_cast<std::uint32_t>(t * kKeys + k), nOut));
            EXPECT_EQ(nOut, k);
        }
    }
}

// A blackboard body as a definition file stores it.
std::vector<std::uint8_t> BlackboardBody(std::uint32_t nVersion, std::uint8_t nUnique, std::int8_t nCapacity,
                                         std::int8_t nGrowth,
                                         const std::vector<std::array<std::uint32_t, 4>>& entries,
                                         std::uint32_t nDeclared)
{
    std::vector<std::uint8_t> body(76 + 32 * entries.size(), 0xee);
    host::StoreU32Le(body.data() + 48, nVersion);
    body[68] = nUnique;
    body[69] = static_cast<std::uint8_t>(nCapacity);
    body[70] = static_cast<std::uint8_t>(nGrowth);
    host::StoreU32Le(body.data() + 72, nDeclared);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint8_t* const p = body.data() + 76 + 32 * i;
        // {value word 0, key, type, reserved}; value words 1 to 3 zero.
        std::memset(p, 0, 16);
        host::StoreU32Le(p, entries[i][0]);
        host::StoreU32Le(p + 16, entries[i][1]);
        host::StoreU32Le(p + 20, entries[i][2]);
        host::StoreU32Le(p + 24, entries[i][3]);
    }
    return body;
}

TEST_F(BehaviorBlackboardTest, LoadReadsADefinitionBodyOnce)
{
    // Without unique keys, but a loaded key still replaces its earlier entry.
    const auto body = BlackboardBody(1, 0, 2, 0, {{7, 0x10, 2, 5}, {8, 0x10, 2, 6}, {1, 0x20, 9, 0}}, 3);
    vexa::CMemoryInputStream stream;
    ASSERT_TRUE(stream.Open(body.data(), 0, body.size()));
    BehaviorBlackboard blackboard;
    ASSERT_TRUE(blackboard.Load(stream));
    EXPECT_EQ(blackboard.GetCount(), 2u);
    EXPECT_EQ(blackboard.GetSettings().m_nUniqueKeys, 0);
    std::int32_t nOut = 0;
    EXPECT_TRUE(blackboard.GetIntByHash(0x10, nOut));
    EXPECT_EQ(nOut, 8);
    EXPECT_EQ(blackboard.GetEntry(0)->m_nReserved, 6) << "the file's reserved word is kept";
    EXPECT_FALSE(blackboard.GetIntByHash(0x20, nOut)) << "an entry of unknown type answers no getter";

    vexa::CMemoryInputStream again;
    ASSERT_TRUE(again.Open(body.data(), 0, body.size()));
    EXPECT_FALSE(blackboard.Load(again)) << "a second load fails";
    EXPECT_EQ(blackboard.GetCount(), 2u);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case bad[] = {
        {"version 2", BlackboardBody(2, 1, 2, 0, {}, 0)},
        {"more entries declared than present", BlackboardBody(1, 1, 2, 0, {{1, 1, 2, 0}}, 1000000)},
        {"a short head", std::vector<std::uint8_t>(40, 0)},
    };
    for (const Case& c : bad) {
        vexa::CMemoryInputStream input;
        ASSERT_TRUE(input.Open(c.bytes.data(), 0, c.bytes.size()));
        BehaviorBlackboard fresh;
        EXPECT_FALSE(fresh.Load(input)) << c.what;
        EXPECT_FALSE(fresh.IsInitialized()) << c.what;
    }
}

} // namespace
