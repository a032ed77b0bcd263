// Sectors, ring counts, terrain and escape hexes, flank hexes and the relay
// planner of computer army units.

#include "game/ai/planning/ArmyHexPlanning.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PolicyData.h"
#include "game/rules/map/HexGrid.h"
#include "tests/game/ai/planning/AreaPlanningFixture.h"

#include <optional>
#include <vector>

namespace {

using planningtest::CAreaPlanningTest;
using worldbuild::HexIdAt;

class ArmyHexPlanningTest : public CAreaPlanningTest {
protected:
    void SetUp() override
    {
        CAreaPlanningTest::SetUp();
        m_pUnit = &UnitOfForce3At(kUnitHex);
        m_list.emplace();
    }
    void TearDown() override
    {
        m_list.reset();
        CAreaPlanningTest::TearDown();
    }
    // The unit's formation with tiers at 1000 and 2000 soldiers.
    void GiveFormation(int nSoldiers)
    {
        CFormationData& formation = *Root().GetFormation(2);
        formation.SetParam(CFormationData::kParamFirstThreshold, 10);
        formation.SetParam(CFormationData::kParamSecondThreshold, 20);
        m_pUnit->SetLandFormation(2);
        m_pUnit->SetSoldiers(nSoldiers);
    }
    static std::vector<int> Ids(const qlib::ptr_list<CHexData*>& hexes)
    {
        std::vector<int> ids;
        for (const CHexData* const pHex : hexes) ids.push_back(pHex ? pHex->GetId() : -1);
        return ids;
    }
    static constexpr int kUnitHex = HexIdAt(40, 30);
    CArmyUnitData* m_pUnit = nullptr;
    std::optional<qlib::ptr_list<CHexData*>> m_list;
};

TEST(ArmyHexDirections, SectorsOppositesAndClockwiseSteps)
{
    const int a = HexIdAt(100, 100);
    const struct {
        int nColumn;
        int nRow;
        int nSector;
    } sectors[] = {
        {101, 100, 3}, {100, 99, 2},  {99, 100, 4}, {100, 101, 5}, {100, 100, 3}, // east, north, west, south, same
        {101, 99, 3},  {99, 99, 1},   {99, 101, 4}, {101, 101, 6},                 // the diagonals
        {110, 99, 3},  {101, 110, 5}, {102, 97, 3}, {101, 97, 2}, {98, 97, 1},                  // near the bounds
    };
    for (const auto& c : sectors)
        EXPECT_EQ(GetHexDirectionSector(a, HexIdAt(c.nColumn, c.nRow)), c.nSector) << c.nColumn << "," << c.nRow;

    const int opposite[] = {0, 6, 5, 4, 3, 2, 1, 0};
    const int clockwise[] = {0, 2, 3, 6, 1, 4, 5, 0};
    for (int d = 0; d <= 7; ++d) {
        EXPECT_EQ(GetOppositeDirection(d), opposite[d]) << d;
        EXPECT_EQ(GetNextDirectionClockwise(d), clockwise[d]) << d;
    }
    EXPECT_EQ(GetOppositeDirection(-1), 0);
}

TEST_F(ArmyHexPlanningTest, RingsToAForceCountFromTheHexOutwards)
{
    CForceData* const pForce = Root().GetForce(5);
    const int h = HexIdAt(80, 80);
    EXPECT_EQ(CountRingsToForceHex(h, pForce), 441) << "force 5 holds no hex";
    CollectHexRing(h, 3, *m_list);
    (*m_list->begin())->SetForceId(5);
    EXPECT_EQ(CountRingsToForceHex(h, pForce), 3);
    Root().GetHex(GetNeighborHexId(h, 4))->SetForceId(5);
    EXPECT_EQ(CountRingsToForceHex(h, pForce), 1);
    Root().GetHex(h)->SetForceId(5);
    EXPECT_EQ(CountRingsToForceHex(h, pForce), 0);
    EXPECT_EQ(CountRingsToForceHex(h, nullptr), kNoForceRings);
    EXPECT_EQ(CountRingsToForceHex(h, Root().GetForce(40)), kNoForceRings) << "a force not in use";
}

TEST_F(ArmyHexPlanningTest, CappedRingTestAgreesWithTheRingCount)
{
    CForceData* const pForce = Root().GetForce(5);
    const int h = HexIdAt(80, 80);
    const auto ExpectAgreement = [&](const char* pszStage) {
        for (int n = 0; n <= 4; ++n)
            EXPECT_EQ(IsForceHexWithinRings(h, pForce, n), CountRingsToForceHex(h, pForce) <= n)
                << pszStage << ", rings " << n;
    };
    ExpectAgreement("no hex");
    CollectHexRing(h, 3, *m_list);
    (*m_list->begin())->SetForceId(5);
    ExpectAgreement("ring 3");
    Root().GetHex(GetNeighborHexId(h, 4))->SetForceId(5);
    ExpectAgreement("ring 1");
    Root().GetHex(h)->SetForceId(5);
    ExpectAgreement("the hex itself");
    EXPECT_FALSE(IsForceHexWithinRings(h, nullptr, 4));
    EXPECT_FALSE(IsForceHexWithinRings(h, Root().GetForce(40), 4)) << "a force not in use";
}

TEST_F(ArmyHexPlanningTest, TheNearestWantedTerrainHexIsTheFirstOfTheInnermostRing)
{
    m_world.Terrain(9, 3);
    m_world.Terrain(11, 0); // wanted but closed to armies
    CollectHexesInRange(kUnitHex, 1, *m_list);
    std::vector<CHexData*> ring1(m_list->begin(), m_list->end());
    const int nFar = HexIdAt(40, 32);
    ring1[2]->SetTerrainId(9);
    ring1[4]->SetTerrainId(9);
    ring1[0]->SetTerrainId(11);
    Root().GetHex(nFar)->SetTerrainId(9);
    const int wanted[] = {11, 9};
    EXPECT_EQ(FindNearestTerrainHex(*m_pUnit, 2, wanted, 2), ring1[2]);
    EXPECT_EQ(FindNearestTerrainHex(*m_pUnit, 2, wanted, 0), nullptr);
    ring1[2]->SetTerrainId(worldbuild::kDefaultTerrain);
    ring1[4]->SetTerrainId(worldbuild::kDefaultTerrain);
    EXPECT_EQ(FindNearestTerrainHex(*m_pUnit, 2, wanted, 2), Root().GetHex(nFar));
    EXPECT_EQ(FindNearestTerrainHex(*m_pUnit, 1, wanted, 2), nullptr);
}

TEST_F(ArmyHexPlanningTest, AnEncircledUnitOpensTheFirstRingHexThatLeadsHomeAndEveryOwnerIsGivenBack)
{
    CollectHexRing(kUnitHex, 1, *m_list);
    for (CHexData* const pHex : *m_list) pHex->SetForceId(5);
    const std::vector<int> owners(m_list->Size(), 5);
    const auto Owners = [this] {
        std::vector<int> ids;
        for (const CHexData* const pHex : *m_list) ids.push_back(pHex->GetForceId());
        return ids;
    };
    int nHex = -7;
    EXPECT_FALSE(FindEscapeHex(*m_pUnit, 0, nHex)) << "no ring to look at";
    EXPECT_EQ(nHex, -7);
    ASSERT_TRUE(FindEscapeHex(*m_pUnit, 2, nHex));
    EXPECT_EQ(nHex, (*m_list->begin())->GetId());
    EXPECT_EQ(Owners(), owners);

    // With one hex of the ring its own again the unit is not cut off.
    (*m_list->begin())->SetForceId(3);
    nHex = -7;
    EXPECT_FALSE(FindEscapeHex(*m_pUnit, 2, nHex));
    EXPECT_EQ(nHex, -7);
}

TEST_F(ArmyHexPlanningTest, FlankHexesFollowTheFormationsWidth)
{
    const int h = HexIdAt(40, 40);
    const int p = GetNeighborHexId(h, 5); // stepping north into h
    const int sw = GetNeighborHexId(h, 4);
    const int se = GetNeighborHexId(h, 6);
    const struct {
        int nSoldiers;
        std::vector<int> front;
    } cases[] = {
        {2500, {sw, se, GetNeighborHexId(sw, 4), GetNeighborHexId(se, 6)}},
        {1500, {sw, se}},
        {500, {}},
    };
    for (const auto& c : cases) {
        GiveFormation(c.nSoldiers);
        CollectFrontHexes(*m_list, *m_pUnit, h, p);
        EXPECT_EQ(Ids(*m_list), c.front) << c.nSoldiers;
    }
    GiveFormation(2500);
    CollectFrontHexes(*m_list, *m_pUnit, h, HexIdAt(40, 45));
    EXPECT_TRUE(m_list->IsEmpty()) << "not neighbours";
    CollectFrontHexes(*m_list, *m_pUnit, h, h);
    EXPECT_TRUE(m_list->IsEmpty()) << "no step";
    // Stepping north-east along the map's top edge: the hexes off the map are left out.
    const int nEdge = HexIdAt(41, 0);
    CollectFrontHexes(*m_list, *m_pUnit, nEdge, HexIdAt(40, 0));
    for (const int nId : Ids(*m_list)) EXPECT_TRUE(nId >= 0 && nId < 48400);
}

TEST_F(ArmyHexPlanningTest, ThePlannerStepsThroughThePoolAndLeavesTheLastStepsHexesInIt)
{
    CAreaData& area = AreaOf(10); // its centre is not in the pool: no first leg
    const std::vector<int> poolIds = {HexIdAt(40, 39), HexIdAt(40, 33), HexIdAt(40, 36)};
    const auto fill = [&](qlib::ptr_list<CHexData*>& pool) {
        pool.ClearSharedList();
        for (const int nId : poolIds) pool.AppendToSharedList(Root().GetHex(nId));
    };
    qlib::ptr_list<CHexData*> pool;
    fill(pool);
    PlanRelayHexesThroughArea(*m_pUnit, area, pool, *m_list, 1);
    EXPECT_EQ(Ids(*m_list), std::vector<int>{HexIdAt(40, 33)});
    EXPECT_EQ(Ids(pool), poolIds) << "the step that reached n leaves the pool as it was";

    // Without mobility the budget is spent by the first step.
    fill(pool);
    PlanRelayHexesThroughArea(*m_pUnit, area, pool, *m_list, 3);
    EXPECT_EQ(Ids(*m_list), std::vector<int>{HexIdAt(40, 33)});
    EXPECT_EQ(Ids(pool), (std::vector<int>{HexIdAt(40, 39), HexIdAt(40, 36)}));

    GiveFormation(500);
    Root().GetFormation(2)->SetParam(CFormationData::kParamMobility, 20);
    fill(pool);
    PlanRelayHexesThroughArea(*m_pUnit, area, pool, *m_list, 2);
    EXPECT_EQ(Ids(*m_list), (std::vector<int>{HexIdAt(40, 33), HexIdAt(40, 36)}));
    EXPECT_EQ(Ids(pool), (std::vector<int>{HexIdAt(40, 39), HexIdAt(40, 36)}))
        << "the first step's hexes went, the last step's stay";

    pool.ClearSharedList();
    PlanRelayHexesThroughArea(*m_pUnit, area, pool, *m_list, 2);
    EXPECT_TRUE(m_list->IsEmpty());
}

TEST_F(ArmyHexPlanningTest, AFirstLegGoesToTheAreasCentreWhenItIsStillToBeTaken)
{
    CAreaData& area = AreaOf(10);
    const int nCentre = area.GetCentreHexId();
    qlib::ptr_list<CHexData*> pool;
    for (const int nId : {HexIdAt(40, 60), nCentre, HexIdAt(40, 35)}) pool.AppendToSharedList(Root().GetHex(nId));
    PlanRelayHexesThroughArea(*m_pUnit, area, pool, *m_list, 2);
    ASSERT_FALSE(m_list->IsEmpty());
    EXPECT_EQ((*m_list->begin())->GetId(), nCentre);
    // The unit's force already holds the centre: no first leg.
    Root().GetHex(nCentre)->SetForceId(3);
    PlanRelayHexesThroughArea(*m_pUnit, area, pool, *m_list, 2);
    ASSERT_FALSE(m_list->IsEmpty());
    EXPECT_NE((*m_list->begin())->GetId(), nCentre);
}

} // namespace
