// The cut-off tests, the march simulation and the cut-logistics guard.

#include "game/ai/planning/CutOffTests.h"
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

class CutOffTest : public CAreaPlanningTest {
protected:
    void SetUp() override
    {
        CAreaPlanningTest::SetUp();
        m_pUnit = &UnitOfForce3At(HexIdAt(40, 30));
        // The lists come from the world's list pool: made once it exists.
        m_pUnits.emplace();
        m_pRing.emplace();
        m_pUnits->AppendToSharedList(m_pUnit);
        // The ring around the unit: owned by nobody but force 3 at one hex.
        CollectHexRing(HexIdAt(40, 30), 1, *m_pRing);
        (*m_pRing->begin())->SetForceId(3);
    }
    void TearDown() override
    {
        m_pUnits.reset();
        m_pRing.reset();
        CAreaPlanningTest::TearDown();
    }
    std::vector<int> Owners() const
    {
        std::vector<int> owners;
        for (const CHexData* const pHex : *m_pRing) owners.push_back(pHex->GetForceId());
        return owners;
    }
    CArmyUnitData* m_pUnit = nullptr;
    std::optional<qlib::ptr_list<CArmyUnitData*>> m_pUnits;
    std::optional<qlib::ptr_list<CHexData*>> m_pRing;
};

TEST_F(CutOffTest, HexesOfAHostileForceAroundTheUnitCutItOffAndAreGivenBack)
{
    const std::vector<int> before = Owners();
    EXPECT_EQ(TestRouteHomeBlockedByHexes(5, *m_pRing, *m_pUnits), 1);
    EXPECT_EQ(Owners(), before) << "the owners are given back after a cut-off";
    CArmyUnitData* pCutOff = nullptr;
    EXPECT_EQ(FindArmyUnitCutOffByHexes(5, *m_pRing, *m_pUnits, pCutOff), 1);
    EXPECT_EQ(pCutOff, m_pUnit);
    EXPECT_EQ(Owners(), before);

    // The unit's own force holding them cuts nothing off.
    EXPECT_EQ(TestRouteHomeBlockedByHexes(3, *m_pRing, *m_pUnits), 0);
    EXPECT_EQ(Owners(), before) << "and after a free route";
    // One hex of the ring left open is a way home.
    qlib::ptr_list<CHexData*> partial(*m_pRing);
    partial.RemoveFirst();
    EXPECT_EQ(TestRouteHomeBlockedByHexes(5, partial, *m_pUnits), 0);
}

TEST_F(CutOffTest, EmptyHexListsAndUnitsWithoutAHomeAreNeverCutOff)
{
    const qlib::ptr_list<CHexData*> none;
    CArmyUnitData* pCutOff = nullptr;
    EXPECT_EQ(TestRouteHomeBlockedByHexes(5, none, *m_pUnits), 0);
    EXPECT_EQ(FindArmyUnitCutOffByHexes(5, none, *m_pUnits, pCutOff), 0);
    EXPECT_EQ(pCutOff, nullptr);
    m_world.LeaderOf(1).SetHomeFoothold(worldbuild::kHomeCity, 0);
    ASSERT_EQ(m_pUnit->GetLeaderHomeHex(), record_ids::kNoHex);
    EXPECT_EQ(TestRouteHomeBlockedByHexes(5, *m_pRing, *m_pUnits), 0);
    EXPECT_EQ(FindArmyUnitCutOffByHexes(5, *m_pRing, *m_pUnits, pCutOff), 0);
    EXPECT_EQ(pCutOff, nullptr);
}

// --- March ---

TEST_F(CutOffTest, MarchReachesItsTargetOrStaysPut)
{
    m_world.Formation(3, false);
    Root().GetFormation(3)->SetParam(CFormationData::kParamMobility, 50);
    const qlib::ptr_list<CHexData*> none;
    qlib::ptr_list<CHexData*> reached;
    int nLast = -1;
    // No formation, no mobility, no points: never a step in 120 ticks.
    EXPECT_EQ(SimulateMarch(*m_pUnit, none, HexIdAt(45, 30), nLast, reached), 0);
    EXPECT_TRUE(reached.IsEmpty());
    EXPECT_EQ(nLast, -1);

    m_pUnit->SetLandFormation(3);
    EXPECT_EQ(SimulateMarch(*m_pUnit, none, HexIdAt(45, 30), nLast, reached), 1);
    std::vector<int> ids;
    for (const CHexData* const pHex : reached) ids.push_back(pHex->GetId());
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), HexIdAt(45, 30));
    EXPECT_EQ(nLast, HexIdAt(45, 30));
    EXPECT_EQ(static_cast<int>(ids.size()), HexDistance(HexIdAt(40, 30), HexIdAt(45, 30)));
    for (const int nId : ids) EXPECT_NE(nId, HexIdAt(40, 30)) << "the unit's own hex is no step";

    // A march into terrain it cannot pay for within 120 ticks gets nowhere.
    m_world.Terrain(4, 60000);
    qlib::ptr_list<CHexData*> ring;
    CollectHexRing(HexIdAt(40, 30), 1, ring);
    for (CHexData* const pHex : ring) pHex->SetTerrainId(4);
    nLast = -1;
    EXPECT_EQ(SimulateMarch(*m_pUnit, none, HexIdAt(45, 30), nLast, reached), 0);
    EXPECT_TRUE(reached.IsEmpty());
    EXPECT_EQ(nLast, -1);
}

TEST_F(CutOffTest, CutLogisticsNeedsAReachAndAnEnemy)
{
    m_world.Formation(3, false);
    Root().GetFormation(3)->SetParam(CFormationData::kParamMobility, 50);
    m_pUnit->SetLandFormation(3);
    for (int n = 0; n < 5; ++n) m_pUnit->SetRouteHex(n, record_ids::kNoHex);
    qlib::ptr_list<CHexData*> hexes;
    hexes.AppendToSharedList(m_world.Root().GetHex(0));
    // Terrain 2 without a move cost: no reach to measure.
    m_world.Terrain(2, 0);
    EXPECT_EQ(EvaluateCutLogistics(*m_pUnit, hexes), 0);
    EXPECT_TRUE(hexes.IsEmpty());
    // A reach but no hostile supply unit in it: nothing to cut off.
    m_world.Terrain(2, 100);
    EXPECT_EQ(EvaluateCutLogistics(*m_pUnit, hexes), 0);
    EXPECT_TRUE(hexes.IsEmpty());
    for (int n = 0; n < 5; ++n) EXPECT_EQ(m_pUnit->GetRouteHex(n), record_ids::kNoHex);
}

} // namespace
