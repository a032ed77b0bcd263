// The fixed steps around the lower levels' trees: the army unit's detour
// around foreign areas, the troops' pursuit of a nearby player unit and the
// troops' detour around enemy area centres.

#include "game/ai/run/TurnSteps.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/map/HexGrid.h"
#include "tests/game/ai/planning/AreaPlanningFixture.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using planningtest::CAreaPlanningTest;
using record_ids::kNoHex;
using worldbuild::HexIdAt;

std::array<int, 5> RouteOf(const CArmyUnitData& unit)
{
    std::array<int, 5> route{};
    for (int n = 0; n < 5; ++n) route[static_cast<std::size_t>(n)] = unit.GetRouteHex(n);
    return route;
}

// Areas 1 (columns 40..44) and 2 (50..54) of force 3 border each other;
// between them area 3 of force 5 takes rows 48..52 and area 4 of force 3
// the rows above and below. Unit 1 of force 3 stands in area 1 with area
// 2's hex (50, 50) as its next route hex.
// Public, so that the cases' set-up functions reach it.
class ArmyDetourTest : public CAreaPlanningTest {
public:
    using CAreaPlanningTest::m_world;
    using CAreaPlanningTest::Root;

    void SetUp() override
    {
        CAreaPlanningTest::SetUp();
        m_pUnit = &UnitOfForce3At(HexIdAt(44, 50));
        m_world.City(2, 5, HexIdAt(10, 10));
        PaintAreas('C');
        m_world.Area(1, 1, HexIdAt(42, 50));
        m_world.Area(2, 1, HexIdAt(52, 50));
        m_world.Area(3, 2, HexIdAt(47, 50));
        m_world.Area(4, 1, HexIdAt(47, 46));
        Join(1, 2);
        for (int n = 0; n < 5; ++n) m_pUnit->SetRouteHex(n, kNoHex);
        m_pUnit->SetRouteHex(0, HexIdAt(50, 50));
    }
    // The middle band painted with the given legend letter: 'C' force 5's
    // area 3, 'c' the same area held by force 3.
    void PaintAreas(char cMiddle)
    {
        const std::string outer = "AAAAADDDDDBBBBB";
        const std::string middle = std::string("AAAAA") + std::string(5, cMiddle) + "BBBBB";
        m_world.Paint(40, 45, {outer, outer, outer, middle, middle, middle, middle, middle, outer, outer, outer},
                      {{'A', {1, 3, 1}}, {'B', {1, 3, 2}}, {'C', {1, 5, 3}}, {'c', {1, 3, 3}}, {'D', {1, 3, 4}}});
    }
    int AreaAt(int nHex) const { return Root().GetHex(nHex)->GetAreaId(); }
    CArmyUnitData* m_pUnit = nullptr;
};

TEST_F(ArmyDetourTest, StepIntoANeighbourPastAForeignAreaFollowsADetour)
{
    EXPECT_EQ(DetourArmyUnitAroundForeignAreas(nullptr, *m_pUnit), 1);
    const std::array<int, 5> route = RouteOf(*m_pUnit);
    int nLast = kNoHex;
    for (const int nHex : route) {
        if (nHex == kNoHex) break;
        EXPECT_NE(AreaAt(nHex), 3) << "no waypoint in the foreign area";
        nLast = nHex;
    }
    EXPECT_EQ(nLast, HexIdAt(50, 50)) << "the detour ends at the next hex";
    EXPECT_NE(route[1], kNoHex) << "samples of the detour come before it";
}

TEST_F(ArmyDetourTest, RouteStaysWithoutAForeignAreaOrANeighbourStep)
{
    struct SCase {
        const char* m_szWhat;
        std::function<void(ArmyDetourTest&)> m_setUp;
    };
    const SCase cases[] = {
        {"the way crosses only the unit's own force's areas", [](ArmyDetourTest& t) { t.PaintAreas('c'); }},
        {"the next hex lies in the unit's own area",
         [](ArmyDetourTest& t) { t.m_pUnit->SetRouteHex(0, HexIdAt(41, 50)); }},
        {"the next area does not border the unit's",
         [](ArmyDetourTest& t) {
             t.Root().GetArea(1)->SetNeighbour(0, 0);
             t.Root().GetArea(2)->SetNeighbour(0, 0);
         }},
        {"no next hex", [](ArmyDetourTest& t) { t.m_pUnit->SetRouteHex(0, kNoHex); }},
    };
    for (const SCase& c : cases) {
        TearDown();
        SetUp();
        c.m_setUp(*this);
        const std::array<int, 5> before = RouteOf(*m_pUnit);
        EXPECT_EQ(DetourArmyUnitAroundForeignAreas(nullptr, *m_pUnit), 0) << c.m_szWhat;
        EXPECT_EQ(RouteOf(*m_pUnit), before) << c.m_szWhat;
    }
}

// Only two ways lead from (40, 30) to (44, 30) through a wall of terrain
// without a move cost: straight along row 30 through force 5's area 3, and
// a detour of seven hexes below it in the unit's own area 1.
using ArmyDetourSamplingTest = CAreaPlanningTest;

TEST_F(ArmyDetourSamplingTest, DetourOfSevenHexesSamplesPositionsOneTwoFourAndFive)
{
    const std::vector<int> straight = {HexIdAt(40, 30), HexIdAt(41, 30), HexIdAt(42, 30), HexIdAt(43, 30),
                                       HexIdAt(44, 30)};
    const std::vector<int> detour = {HexIdAt(40, 30), HexIdAt(40, 31), HexIdAt(41, 32), HexIdAt(42, 32),
                                     HexIdAt(43, 32), HexIdAt(44, 31), HexIdAt(44, 30)};
    for (std::size_t n = 1; n < detour.size(); ++n) ASSERT_TRUE(IsAdjacentHex(detour[n - 1], detour[n])) << n;
    CArmyUnitData& unit = UnitOfForce3At(HexIdAt(40, 30));
    m_world.City(2, 5, HexIdAt(10, 10));
    m_world.Terrain(9, 0);
    for (int nRow = 26; nRow <= 35; ++nRow)
        for (int nColumn = 36; nColumn <= 48; ++nColumn) m_world.Hex(HexIdAt(nColumn, nRow)).SetTerrainId(9);
    for (const std::vector<int>* pWay : {&straight, &detour})
        for (const int nHex : *pWay) m_world.Hex(nHex).SetTerrainId(1);
    m_world.Area(1, 1, HexIdAt(40, 30));
    m_world.Area(2, 1, HexIdAt(44, 30));
    m_world.Area(3, 2, HexIdAt(42, 30));
    for (const int nHex : {HexIdAt(40, 31), HexIdAt(41, 32), HexIdAt(42, 32), HexIdAt(43, 32)})
        m_world.Hex(nHex).SetAreaId(1);
    m_world.Hex(HexIdAt(44, 31)).SetAreaId(2);
    for (const int nHex : {HexIdAt(41, 30), HexIdAt(42, 30), HexIdAt(43, 30)}) {
        m_world.Hex(nHex).SetAreaId(3);
        m_world.Hex(nHex).SetForceId(5);
    }
    Join(1, 2);
    for (int n = 0; n < 5; ++n) unit.SetRouteHex(n, kNoHex);
    unit.SetRouteHex(0, HexIdAt(44, 30));

    EXPECT_EQ(DetourArmyUnitAroundForeignAreas(nullptr, unit), 1);
    EXPECT_EQ(RouteOf(unit), (std::array<int, 5>{detour[1], detour[2], detour[4], detour[5], HexIdAt(44, 30)}));
}

// Computer force 5's troops 5 of one strong supply unit U at (50, 40), its
// home city 2 east of a wall along column 55 that only the hex (55, 40)
// opens; player force 3's weak unit P west of the gap. A march of P
// through the gap cuts U off from home.
// Public, so that the cases' set-up functions reach it.
class PursuitTest : public CAreaPlanningTest {
public:
    using CAreaPlanningTest::m_world;
    using CAreaPlanningTest::Root;

    void SetUp() override
    {
        CAreaPlanningTest::SetUp();
        m_world.Force(3);
        m_world.Force(5);
        m_world.SetPlayerForce(3);
        m_world.City(1, 3, HexIdAt(20, 40));
        m_world.City(2, 5, HexIdAt(60, 40));
        m_world.Terrain(9, 0);
        for (int nRow = 0; nRow < 220; ++nRow)
            if (nRow != 40) m_world.Hex(HexIdAt(55, nRow)).SetTerrainId(9);
        m_world.Formation(3, false);
        Root().GetFormation(3)->SetParam(CFormationData::kParamMobility, 50);
        Root().GetFormation(3)->SetParam(CFormationData::kParamAttackOnUnits, 250);
        m_world.Formation(4, false);
        Root().GetFormation(4)->SetParam(CFormationData::kParamMobility, 2);
        Root().GetFormation(4)->SetParam(CFormationData::kParamAttackOnUnits, 1);

        m_pU = &m_world.ForceArmyUnit(1, 5, HexIdAt(50, 40), 2);
        m_pU->SetLandFormation(3);
        m_pU->SetSoldiers(20000);
        m_world.LeaderOf(1).SetAbility(0, 100);
        m_pU->SetStateFlag(1, true);
        m_pU->SetTroopsId(5);
        m_pP = &m_world.ForceArmyUnit(2, 3, HexIdAt(54, 40), 1);
        m_pP->SetLandFormation(4);
        m_pTroops = Root().GetTroops(5);
    }
    CArmyUnitData* m_pU = nullptr;
    CArmyUnitData* m_pP = nullptr;
    CTroopsData* m_pTroops = nullptr;
};

TEST_F(PursuitTest, LoneStrongSupplyUnitGoesAfterAPlayerUnitThatCouldCutItOff)
{
    ASSERT_GT(EvaluateAttackOnUnits(EvaluateArmyUnitVsFoothold(m_pU), m_pU, nullptr, m_pU->GetFormation(), false),
              500.0f);
    EXPECT_EQ(TargetNearbyPlayerArmyUnit(nullptr, *m_pTroops), 1);
    EXPECT_EQ(m_pU->GetOrderKind(), 7);
    EXPECT_EQ(m_pU->GetTargetKind(), 27);
    EXPECT_EQ(m_pU->GetTargetIndex(), 2);
}

TEST_F(PursuitTest, NoPursuitWhenAConditionFails)
{
    struct SCase {
        const char* m_szWhat;
        std::function<void(PursuitTest&)> m_setUp;
    };
    const SCase cases[] = {
        {"the player unit is exactly 3 hexes away", [](PursuitTest& t) { t.m_pP->SetHexId(HexIdAt(53, 40)); }},
        {"the troops have two units",
         [](PursuitTest& t) { t.m_world.ForceArmyUnit(3, 5, HexIdAt(40, 40), 2).SetTroopsId(5); }},
        {"a friendly unit stands within 2 hexes",
         [](PursuitTest& t) { t.m_world.ForceArmyUnit(3, 5, HexIdAt(51, 40), 2); }},
        {"the unit takes part in attacks", [](PursuitTest& t) { t.m_pU->SetStateFlag(0, true); }},
        {"the unit draws no supply", [](PursuitTest& t) { t.m_pU->SetStateFlag(1, false); }},
        {"the unit's attack is too low",
         [](PursuitTest& t) { t.Root().GetFormation(3)->SetParam(CFormationData::kParamAttackOnUnits, 1); }},
        {"the player unit is about as strong",
         [](PursuitTest& t) {
             t.m_pP->SetLandFormation(3);
             t.m_pP->SetSoldiers(20000);
             t.m_world.LeaderOf(2).SetAbility(0, 100);
         }},
        {"the unit is of no player district", [](PursuitTest& t) { t.m_world.SetPlayerForce(4); }},
        {"no march of the player unit cuts it off",
         [](PursuitTest& t) { t.m_world.Hex(HexIdAt(55, 20)).SetTerrainId(1); }},
    };
    for (const SCase& c : cases) {
        TearDown();
        SetUp();
        c.m_setUp(*this);
        EXPECT_EQ(TargetNearbyPlayerArmyUnit(nullptr, *m_pTroops), 0) << c.m_szWhat;
        EXPECT_NE(m_pU->GetOrderKind(), 7) << c.m_szWhat;
    }
}

// Troops 5 of force 3 head for the centre of area 20 (which force 3
// claims); unit 1 stands at (40, 50) with (50, 50) next on its route,
// past the centre (45, 50) of force 5's area 21.
// Public, so that the cases' set-up functions reach it.
class TroopsDetourTest : public CAreaPlanningTest {
public:
    using CAreaPlanningTest::m_world;
    using CAreaPlanningTest::Root;

    void SetUp() override
    {
        CAreaPlanningTest::SetUp();
        m_pUnit = &UnitOfForce3At(HexIdAt(40, 50));
        m_pUnit->SetTroopsId(5);
        for (int n = 0; n < 5; ++n) m_pUnit->SetRouteHex(n, kNoHex);
        m_pUnit->SetRouteHex(0, HexIdAt(50, 50));
        m_world.Formation(3, false);
        Root().GetFormation(3)->SetThreshold(0, 10);
        Root().GetFormation(3)->SetThreshold(1, 20);
        m_pUnit->SetLandFormation(3);
        m_world.City(2, 5, HexIdAt(10, 10));
        m_pTarget = &m_world.Area(20, 1, HexIdAt(80, 50));
        m_pTarget->SetControlForceId(3);
        m_world.Area(21, 2, HexIdAt(45, 50));
        m_world.Hex(HexIdAt(45, 50)).SetForceId(5);
        m_pTroops = Root().GetTroops(5);
        m_pTroops->SetPurpose(13);
        m_pTroops->SetTargetIndex(HexIdAt(80, 50));
    }
    CArmyUnitData* m_pUnit = nullptr;
    CAreaData* m_pTarget = nullptr;
    CTroopsData* m_pTroops = nullptr;
};

TEST_F(TroopsDetourTest, FormationTierSetsWhatTheDetourAvoids)
{
    struct SCase {
        int m_nSoldiers;
        int m_nTier;
        bool m_bThroughCentre;
    };
    // Tier 2 keeps off the centre; tiers 0 and 1 keep off the rings around
    // it, whose hexes the entry and exit are, so the detour runs through
    // the centre itself.
    const SCase cases[] = {{100, 2, false}, {1500, 0, true}, {2500, 1, true}};
    for (const SCase& c : cases) {
        for (int n = 0; n < 5; ++n) m_pUnit->SetRouteHex(n, kNoHex);
        m_pUnit->SetRouteHex(0, HexIdAt(50, 50));
        m_pUnit->SetSoldiers(c.m_nSoldiers);
        ASSERT_EQ(m_pUnit->GetFormationTier(), c.m_nTier);
        DetourTroopsAroundAreaCentres(nullptr, *m_pTroops);
        const std::array<int, 5> route = RouteOf(*m_pUnit);
        EXPECT_TRUE(IsAdjacentHex(route[0], HexIdAt(45, 50))) << "the detour starts at the entry hex";
        EXPECT_NE(route[0], HexIdAt(45, 50));
        bool bThroughCentre = false;
        for (const int nHex : route) bThroughCentre = bThroughCentre || nHex == HexIdAt(45, 50);
        EXPECT_EQ(bThroughCentre, c.m_bThroughCentre) << "tier " << c.m_nTier;
        for (std::size_t n = 1; n < route.size() && route[n] != kNoHex; ++n)
            EXPECT_TRUE(IsAdjacentHex(route[n - 1], route[n])) << "the detour's first hexes in order";
    }
}

TEST_F(TroopsDetourTest, RoutesStayUnlessAForeignCentreBlocksAClaimedHexTarget)
{
    struct SCase {
        const char* m_szWhat;
        std::function<void(TroopsDetourTest&)> m_setUp;
    };
    const SCase cases[] = {
        {"the target area is claimed by another force", [](TroopsDetourTest& t) { t.m_pTarget->SetControlForceId(5); }},
        {"the troops head for no hex", [](TroopsDetourTest& t) { t.m_pTroops->SetPurpose(12); }},
        {"the centre is the troops' own force's", [](TroopsDetourTest& t) { t.m_world.Hex(HexIdAt(45, 50)).SetForceId(3); }},
        {"the route passes beside the centre",
         [](TroopsDetourTest& t) { t.m_world.Area(21, 2, HexIdAt(45, 52)); }},
        {"the centre is the route's last hex", [](TroopsDetourTest& t) { t.m_pUnit->SetRouteHex(0, HexIdAt(45, 50)); }},
    };
    for (const SCase& c : cases) {
        TearDown();
        SetUp();
        c.m_setUp(*this);
        const std::array<int, 5> before = RouteOf(*m_pUnit);
        DetourTroopsAroundAreaCentres(nullptr, *m_pTroops);
        EXPECT_EQ(RouteOf(*m_pUnit), before) << c.m_szWhat;
    }
}

} // namespace
