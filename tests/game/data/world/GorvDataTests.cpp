#include "game/services/memory/GameMemoryManager.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/baselib/GlobalHeap.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/random/Random.h"
#include "tests/game/data/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

using worldtest::CWorldTest;

// One pool as the root's whole-world pass meets it.
struct SPoolSeen {
    DataTypeCode code;
    std::size_t nCount;
    bool bNoneRecordValid;
    bool bTableMatches;
};

std::vector<SPoolSeen> SeePools(const CGorvData& root)
{
    std::vector<SPoolSeen> pools;
    root.ForEachPool([&](const auto& pool) {
        bool bTableMatches = true;
        const auto& table = pool.GetTable();
        for (std::size_t i = 0; i < table.size(); ++i) {
            bTableMatches = bTableMatches && table[i] != nullptr &&
                            pool.IndexOf(table[i]) == static_cast<int>(i) &&
                            (i == 0 || table[i] == table[i - 1] + 1);
        }
        pools.push_back({table[0]->GetDataType(), table.size(), table[0]->IsValid(), bTableMatches});
    });
    return pools;
}

TEST_F(CWorldTest, PoolsComeInTheWholeWorldOrderWithTheirCounts)
{
    using D = DataTypeCode;
    // Areas first, neighbour interpolation last; the hexes, terrains,
    // make-names, log entries and history entries answer valid even for
    // their none record.
    const SPoolSeen expected[] = {
        {D::Area, 501, false, true},    {D::ArmyUnit, 501, false, true},      {D::City, 52, false, true},
        {D::District, 52, false, true}, {D::Doctrine, 11, false, true},       {D::Facility, 31, false, true},
        {D::Force, 52, false, true},    {D::Formation, 21, false, true},      {D::Gate, 11, false, true},
        {D::Gem, 31, false, true},      {D::Hex, 48400, true, true},          {D::Item, 201, false, true},
        {D::Kingdom, 101, false, true}, {D::Log, 2001, true, true},           {D::MakeName, 400, true, true},
        {D::Object, 3001, false, true}, {D::Personality, 201, false, true},   {D::Person, 1451, false, true},
        {D::Policy, 101, false, true},  {D::PolicyEffect, 101, false, true},  {D::Post, 146, false, true},
        {D::Proposal, 31, false, true}, {D::Rank, 11, false, true},           {D::Region, 12, false, true},
        {D::State, 23, false, true},    {D::Tactics, 131, false, true},       {D::Terrain, 31, true, true},
        {D::Troops, 501, false, true},  {D::Caution, 501, false, true},       {D::Caution, 1001, false, true},
        {D::Hint, 31, false, true},     {D::Dictionary, 501, false, true},    {D::Campaign, 51, false, true},
        {D::History, 8, true, true},    {D::NeighborInterp, 50, false, true},
    };
    const std::vector<SPoolSeen> seen = SeePools(Root());
    ASSERT_EQ(seen.size(), std::size(expected));
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(CGorvData::kPoolCount));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].code, expected[i].code);
        EXPECT_EQ(seen[i].nCount, expected[i].nCount);
        EXPECT_EQ(seen[i].bNoneRecordValid, expected[i].bNoneRecordValid);
        EXPECT_TRUE(seen[i].bTableMatches) << "entry i of the table is record i";
    }

    std::size_t nRecords = 0;
    Root().ForEachRecord([&](IGameData&) { ++nRecords; });
    EXPECT_EQ(nRecords, 60'250u);
}

TEST_F(CWorldTest, CreatingTwiceKeepsTheOneRootAndDestroyingTwiceIsHarmless)
{
    CGorvData* const pFirst = GetGorvData();
    EXPECT_TRUE(CreateWorldData());
    EXPECT_EQ(GetGorvData(), pFirst);

    DestroyWorldData();
    EXPECT_EQ(GetGorvData(), nullptr);
    DestroyWorldData(); // no root: nothing happens
    EXPECT_EQ(GetGorvData(), nullptr);
    ASSERT_TRUE(CreateWorldData()); // for the fixture's teardown
}

TEST_F(CWorldTest, CreateReportsPoolsThatCannotBeHad)
{
    DestroyWorldData();
    // Leave the data allocator too little room for the hex pool.
    vexa::IMemoryAllocator* const pData = GetGameMemoryManager().GetDataAllocator();
    ASSERT_NE(pData, nullptr);
    void* const pHog = pData->Allocate(pData->GetLargestFreeSize() - (std::size_t{256} << 10), nullptr);
    ASSERT_NE(pHog, nullptr);
    EXPECT_FALSE(CreateWorldData());
    EXPECT_EQ(GetGorvData(), nullptr);

    pData->Free(pHog);
    EXPECT_TRUE(CreateWorldData());
    EXPECT_NE(GetGorvData(), nullptr);
}

TEST_F(CWorldTest, LookupByKindAndId)
{
    CGorvData& root = Root();
    struct SCase {
        int nKind;
        int nId;
        const IGameData* pExpected;
    };
    const SCase cases[] = {
        {1, 0, root.GetWorldState()},
        {21, 6, root.GetDoctrine(6)},
        {21, 7, root.GetDoctrine(0)}, // the pool holds 11, but only ids up to 6 are doctrines
        {9, 48399, root.GetHex(48399)},
        {9, 48400, root.GetHex(0)},
        {27, 500, root.GetArmyUnit(500)},
        {27, 501, root.GetArmyUnit(0)},
        {5, 51, root.GetCity(51)},
        {6, 11, root.GetGate(0)},
        {19, -1, root.GetRank(0)},
        {28, 30, root.GetProposal(30)},
        {29, 1, nullptr},
        {0, 1, nullptr},
        {36, 1, nullptr},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(root.GetRecordByType(c.nKind, c.nId), c.pExpected) << c.nKind << ", " << c.nId;
    EXPECT_EQ(root.GetDoctrine(10), root.GetDoctrine(0));
}

TEST_F(CWorldTest, FootholdsAreFoundOnTheFootholdList)
{
    CGorvData& root = Root();
    EXPECT_EQ(root.FindFoothold(7), root.GetCity(0)) << "an empty list gives city 0";

    for (int nCity = 1; nCity <= 51; ++nCity) root.GetCity(nCity)->SetFootholdId(nCity == 40 ? 0 : nCity);
    for (int nGate = 1; nGate <= 10; ++nGate) root.GetGate(nGate)->SetFootholdId(nGate + 51);
    root.BuildFootholdList();
    ASSERT_EQ(root.GetFootholdList().Size(), 62u);

    struct SCase {
        int nId;
        const CFootholdData* pExpected;
    };
    const SCase cases[] = {
        {1, root.GetCity(1)},   {51, root.GetCity(51)}, {52, root.GetGate(1)},
        {61, root.GetGate(10)}, {0, root.GetCity(0)},   {62, root.GetCity(0)},
        {-5, root.GetCity(0)},  {40, root.GetCity(0)}, // no foothold carries 40: the list's first element
    };
    for (const SCase& c : cases) EXPECT_EQ(root.FindFoothold(c.nId), c.pExpected) << c.nId;
}

TEST_F(CWorldTest, PersonIdsResolveThroughTheTable)
{
    CGorvData& root = Root();
    root.GetPersonAt(5)->SetPersonId(120);
    root.GetPersonAt(9)->SetPersonId(120); // a later record with the same id wins
    root.GetPersonAt(1301)->SetPersonId(77);
    root.GetPersonAt(1302)->SetPersonId(3002);
    root.BuildPersonIdTable();

    EXPECT_EQ(root.FindPerson(120), root.GetPersonAt(9));
    EXPECT_EQ(root.FindPerson(0), root.GetPersonAt(0));
    EXPECT_EQ(root.FindPerson(6001), root.GetPersonAt(0));
    EXPECT_EQ(root.FindPerson(-1), root.GetPersonAt(0));
    EXPECT_EQ(root.FindPerson(121), nullptr) << "an id no person carries";
    EXPECT_FALSE(IsValidRecord(root.FindPerson(121)));
    // 3001..3150 are bound to the records 1301..1450 whatever they carry.
    EXPECT_EQ(root.FindPerson(3001), root.GetPersonAt(1301));
    EXPECT_EQ(root.FindPerson(3150), root.GetPersonAt(1450));
    EXPECT_EQ(root.FindPerson(77), root.GetPersonAt(1301));
    EXPECT_EQ(root.GetRecordByType(14, 120), root.GetPersonAt(9));

    root.ResetWorld();
    EXPECT_EQ(root.FindPerson(3001), nullptr) << "a reset empties the table";
}

TEST_F(CWorldTest, FreeGeneratedPersonSkipsMissingAndInPlayEntries)
{
    CGorvData& root = Root();
    // 4033 is nobody's; 4034 is in play; 4035 is a free slot.
    CPersonData* const pInPlay = root.GetPersonAt(20);
    pInPlay->SetPersonId(4034);
    pInPlay->SetStatus(2);
    CPersonData* const pFree = root.GetPersonAt(21);
    pFree->SetPersonId(4035);
    root.BuildPersonIdTable();
    EXPECT_EQ(root.FindFreeGeneratedPerson(), pFree);

    pFree->SetStatus(5);
    EXPECT_EQ(root.FindFreeGeneratedPerson(), nullptr) << "every slot in play or missing";
}

TEST_F(CWorldTest, TravelTimesHaveOneEntryPerPairOfFootholds)
{
    CGorvData& root = Root();
    EXPECT_EQ(root.GetCachedTravelTime(1, 2), -1);
    std::set<int> values;
    int nNext = 0;
    for (int a = 1; a <= 61; ++a) {
        for (int b = a + 1; b <= 61; ++b) root.SetCachedTravelTime(b, a, nNext++);
    }
    ASSERT_EQ(nNext, 1830);
    for (int a = 1; a <= 61; ++a) {
        for (int b = a + 1; b <= 61; ++b) values.insert(root.GetCachedTravelTime(a, b));
    }
    EXPECT_EQ(values.size(), 1830u) << "no two pairs share an entry of the 1891";
    EXPECT_EQ(root.GetCachedTravelTime(5, 5), -1);
    EXPECT_EQ(root.GetCachedTravelTime(0, 5), -1);
    EXPECT_EQ(root.GetCachedTravelTime(5, 62), -1);
    root.SetCachedTravelTime(5, 62, 9); // ignored

    root.ResetWorld();
    EXPECT_EQ(root.GetCachedTravelTime(60, 61), -1);
}

TEST_F(CWorldTest, ResetEmptiesTheWorldAndKeepsTheUntouchedTables)
{
    CGorvData& root = Root();
    EXPECT_EQ(root.GetOrderRegistry(), nullptr) << "no command action registry before the first reset";
    root.GetCity(3)->SetFootholdId(3);
    root.BuildFootholdList();
    root.GetPersonList().AppendToSharedList(root.GetPersonAt(4));
    root.GetDestroyedMapObjectList().AppendToSharedList(root.GetObject(8));
    root.GetAnnihilationQueue().Append(SAnnihilate{});
    root.GetPersonAt(4)->SetPersonId(44);
    root.GetForce(2)->SetRuler(12);
    root.GetObject(8)->SetHexId(100);
    root.GetArea(3)->SetHomeCity(7);
    root.GetPersonality(5)->SetEffect(0, 77, 3);
    World().SetPlayerForceId(9);

    root.ResetWorld();
    ASSERT_NE(root.GetOrderRegistry(), nullptr);
    EXPECT_TRUE(root.GetFootholdList().IsEmpty());
    EXPECT_TRUE(root.GetPersonList().IsEmpty());
    EXPECT_TRUE(root.GetAnnihilationQueue().IsEmpty());
    EXPECT_EQ(root.GetDestroyedMapObjectList().Size(), 1u) << "the turn empties this list, not the reset";
    EXPECT_EQ(root.GetPersonAt(4)->GetPersonId(), 0);
    EXPECT_EQ(root.GetPersonAt(4)->GetByteD(), 100);
    EXPECT_EQ(root.GetForce(2)->GetRulerWord(), 0);
    EXPECT_EQ(root.GetForce(2)->GetColourIndex(), 60);
    EXPECT_EQ(root.GetObject(8)->GetHexId(), 48400);
    EXPECT_EQ(root.GetArea(3)->GetHomeCity(), 0);
    EXPECT_EQ(root.GetPersonality(5)->GetEffectValue(77, -1), -1);
    EXPECT_EQ(World().GetPlayerForceId(), 0);
}

TEST_F(CWorldTest, ErrorTextFollowsTheResult)
{
    CGorvData& root = Root();
    EXPECT_EQ(root.GetErrorText(), "");
    struct SCase {
        int nResult;
        const char* pText;
    };
    const SCase cases[] = {{-402, "\nfailed to create file"}, {-700, "\n"}, {-100, ""}, {-221, ""}, {0, ""}};
    for (const SCase& c : cases) {
        root.SetErrorText(-402);
        root.SetErrorText(c.nResult);
        EXPECT_EQ(root.GetErrorText(), c.pText) << c.nResult;
    }
    root.SetErrorText(-700);
    root.ClearErrorText();
    EXPECT_EQ(root.GetErrorText(), "");
}

} // namespace

namespace {

TEST_F(CWorldTest, SeededDrawsReadTheWorldStateWhileTheWorldExists)
{
    World().SetSeedValue(0x1234);
    World().SetDateCountingElapsed(GameDate{2, 1, 11, 0, 0});

    // The root installs its query; take it out to look at what it reports.
    const RandomWorldStateQuery pQuery = SetRandomWorldStateQuery(nullptr);
    ASSERT_NE(pQuery, nullptr);
    SetRandomWorldStateQuery(pQuery);
    SRandomWorldState state;
    ASSERT_TRUE(pQuery(&state));
    EXPECT_EQ(state.m_nSeedValue, 0x1234);
    EXPECT_EQ(state.m_nElapsedDays, World().GetElapsedDays());

    DestroyWorldData();
    EXPECT_EQ(SetRandomWorldStateQuery(nullptr), nullptr) << "no world, no query";
    ASSERT_TRUE(CreateWorldData());
    m_pRoot = GetGorvData();
}

} // namespace

namespace {

TEST_F(CWorldTest, DataTextsNameMadePersonsByTheirFreeTextName)
{
    CPersonData* const pMade = Root().GetPersonAt(1301);
    pMade->SetPersonId(3001);
    pMade->SetCustomName("Kuroda");
    Root().BuildPersonIdTable();

    EXPECT_STREQ(GetPersonOrMessageName(3001), "Kuroda");
    EXPECT_STREQ(GetPersonOrMessageName(3002), "") << "no free-text name given";

    DestroyWorldData();
    EXPECT_STREQ(GetPersonOrMessageName(3001), "") << "no world, no names";
    ASSERT_TRUE(CreateWorldData());
    m_pRoot = GetGorvData();
}

} // namespace
