// The interception of a watched enemy troops: the troops' units spread over
// the enemy units by strength, the switch to a closer uncovered enemy
// troops, the ends of the plan, and the routes around hostile cities.

#include "game/ai/nodes/troops/TroopsInterceptNode.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "tests/game/ai/nodes/troops/TroopsMarchTestSupport.h"

#include <vector>

namespace {

using namespace marchtest;
using InterceptBlock = SBTExecuteInterceptRuntimeData;

constexpr int kSoldiers = 1000;

class InterceptTest : public marchtest::CTroopsMarchTest {
protected:
    void SetUp() override
    {
        CTroopsMarchTest::SetUp();
        Troops().SetPurpose(1);
        Troops().SetTargetIndex(1);
    }
    // Caution entry n, numbered nNumber, threatening city 1 with the enemy
    // units of the given ids.
    CCautionTroopsData& Entry(int n, int nNumber, std::initializer_list<int> units)
    {
        CCautionTroopsData& entry = *m_world.Root().GetCautionTroops(n);
        entry.SetTroopsId(nNumber);
        entry.SetWordA(marchtest::kEnemyCity);
        entry.GetArmyUnits().ClearSharedList();
        for (const int nUnit : units)
            entry.GetArmyUnits().AppendToSharedList(m_world.Root().GetArmyUnit(nUnit));
        return entry;
    }
    CArmyUnitData& EnemyUnit(int n, int nHexId)
    {
        CArmyUnitData& unit = LedUnit(n, kEnemy, nHexId);
        unit.SetSoldiers(kSoldiers);
        return unit;
    }
    CArmyUnitData& OwnUnit(int n, int nHexId)
    {
        CArmyUnitData& unit = Unit(n, nHexId);
        unit.SetSoldiers(kSoldiers);
        return unit;
    }
    CExecuteInterceptNode& Node()
    {
        return Plant<CExecuteInterceptNode>({KeyWord("Route"), KeyWord("Pick"), 0});
    }
    static std::vector<int> Targets(const std::vector<CArmyUnitData*>& units)
    {
        std::vector<int> targets;
        for (const CArmyUnitData* const pUnit : units) {
            EXPECT_EQ(pUnit->GetOrderKind(), 7);
            EXPECT_EQ(pUnit->GetTargetKind(), 27);
            targets.push_back(pUnit->GetTargetIndex());
        }
        return targets;
    }
};

TEST_F(InterceptTest, UnitsFillTheNearestUncoveredEnemyThenTheNearest)
{
    EnemyUnit(11, HexIdAt(10, 50));
    EnemyUnit(12, HexIdAt(10, 60));
    Entry(1, 7, {11, 12});
    const std::vector<CArmyUnitData*> units = {&OwnUnit(1, HexIdAt(4, 50)), &OwnUnit(2, HexIdAt(4, 51)),
                                               &OwnUnit(3, HexIdAt(4, 52))};
    const int nStrength = static_cast<int>(EvaluateArmyUnitVsFoothold(units[0]));
    ASSERT_GT(nStrength, 0);
    ASSERT_EQ(static_cast<int>(EvaluateArmyUnitVsFoothold(m_world.Root().GetArmyUnit(11))), nStrength);

    auto& node = Node();
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(Targets(units), (std::vector<int>{11, 12, 11})) << "the third finds both covered";

    // A unit of another troops of the force already set against unit 11
    // (as its second target) covers it.
    CArmyUnitData& other = OwnUnit(4, HexIdAt(20, 20));
    other.SetTroopsId(6);
    other.SetLockedTarget(27, 11);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(Targets(units), (std::vector<int>{12, 11, 11}));
    EXPECT_EQ(BlockOf<InterceptBlock>(node).m_nTicks, 1);
    EXPECT_EQ(Troops().GetPurpose(), 1);
}

TEST_F(InterceptTest, EqualDistancesFillTheEnemiesInTheirListOrder)
{
    // The enemy units stand on either side of the troops' two units, as
    // far from each.
    EnemyUnit(11, HexIdAt(15, 50));
    EnemyUnit(12, HexIdAt(25, 50));
    const std::vector<CArmyUnitData*> units = {&OwnUnit(1, HexIdAt(20, 50)), &OwnUnit(2, HexIdAt(20, 52))};
    for (const int nHex : {HexIdAt(20, 50), HexIdAt(20, 52)})
        ASSERT_EQ(HexDistance(nHex, HexIdAt(15, 50)), HexDistance(nHex, HexIdAt(25, 50)));
    struct Case {
        std::initializer_list<int> listed;
        std::vector<int> targets;
    };
    const Case cases[] = {{{11, 12}, {11, 12}}, {{12, 11}, {12, 11}}};
    for (const Case& c : cases) {
        Entry(1, 7, c.listed);
        auto& node = Node();
        EXPECT_EQ(Tick(node), kRunning);
        EXPECT_EQ(Targets(units), c.targets);
    }
}

TEST_F(InterceptTest, AShortDetourGivesItsFirstHexFiveTimes)
{
    // A one-hex enemy city area stands between the unit and the enemy unit
    // two hexes away; the other hexes between them cannot be entered.
    const int nUnitHex = HexIdAt(50, 70);
    const int nCityHex = HexIdAt(51, 70);
    const int nEnemyHex = HexIdAt(52, 70);
    m_world.City(3, kEnemy, nCityHex);
    m_world.Area(40, 3, nCityHex);
    m_world.Hex(nCityHex).SetForceId(kEnemy);
    m_world.Terrain(9, 0);
    for (int nDirection = 1; nDirection <= 6; ++nDirection) {
        const int nAround = GetNeighborHexId(nCityHex, nDirection);
        if (nAround != nUnitHex && nAround != nEnemyHex && IsAdjacentHex(nAround, nEnemyHex) &&
            IsAdjacentHex(nAround, nUnitHex))
            m_world.Hex(nAround).SetTerrainId(9);
    }
    EnemyUnit(11, nEnemyHex);
    Entry(1, 7, {11});
    CArmyUnitData& unit = OwnUnit(1, nUnitHex);

    // The direct way crosses the city; the detour the unit is given (the
    // city hex forbidden) is at most five hexes long.
    qlib::ptr_list<CHexData*> avoid;
    avoid.AppendToSharedList(m_world.Root().GetHex(nCityHex));
    HexPathSearchContext context;
    context.m_pForbidden = &avoid;
    HexRoute detour;
    const std::int32_t nGoal = nEnemyHex;
    ASSERT_TRUE(BuildHexRouteThroughWaypoints(detour, {}, nUnitHex, &nGoal, 1, hex_search::kPassableOnly, 2));
    ASSERT_EQ(detour.m_nCount, 3);
    ASSERT_EQ(detour.m_pHexes[1], nCityHex);
    ASSERT_TRUE(BuildHexRouteThroughWaypoints(detour, context, nUnitHex, &nGoal, 1, 0, 2));
    ASSERT_LE(detour.m_nCount, 5);
    ASSERT_GT(detour.m_nCount, 3) << "the direct way is closed";

    auto& node = Node();
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(Route(unit), std::vector<int>(5, nUnitHex));
    EXPECT_EQ(unit.GetTargetIndex(), 11);
}

TEST_F(InterceptTest, ThePlanEnds)
{
    // The enemy unit 11 comes from (30, 50) towards city 1 at (40, 50).
    enum EChange { kNothing, kGoesHome, kRenumbered, kDrifts5, kDrifts6, kDrifts6InCity, kAllied, kNoMarch };
    struct Case {
        const char* what;
        EChange change;
        int nStatus;
        int nPurpose;
    };
    const Case cases[] = {
        {"still coming", kNothing, kRunning, 1},
        {"going home", kGoesHome, kSuccess, 7},
        {"another enemy under the entry's number", kRenumbered, kSuccess, 7},
        {"5 hexes farther from the foothold", kDrifts5, kRunning, 1},
        {"6 hexes farther", kDrifts6, kSuccess, 7},
        {"6 hexes farther but inside a city area", kDrifts6InCity, kRunning, 1},
        {"no longer hostile", kAllied, kFailure, 0},
        {"a no-march purpose", kNoMarch, kFailure, 17},
    };
    m_world.City(2, kOwn, HexIdAt(2, 40));
    for (const Case& c : cases) {
        m_world.Force(kOwn).Alliance(kEnemy, 0);
        m_world.Force(kEnemy).Alliance(kOwn, 0);
        Troops().SetPurpose(1);
        Troops().SetTargetIndex(1);
        CArmyUnitData& enemy = EnemyUnit(11, HexIdAt(30, 50));
        CCautionTroopsData& entry = Entry(1, 7, {11});
        CArmyUnitData& unit = Unit(1, HexIdAt(4, 50), 2);
        auto& node = Node();
        ASSERT_EQ(Tick(node), kRunning) << c.what;
        const InterceptBlock& block = BlockOf<InterceptBlock>(node);
        EXPECT_EQ(block.m_nFootholdDistance, HexDistance(HexIdAt(30, 50), Seat(10))) << c.what;
        EXPECT_EQ(block.m_nHomeDistance, HexDistance(HexIdAt(2, 40), HexIdAt(30, 50))) << c.what;
        switch (c.change) {
        case kNothing:
            break;
        case kGoesHome:
            enemy.SetOrderKind(12);
            break;
        case kRenumbered:
            entry.SetTroopsId(8);
            break;
        case kDrifts5:
        case kDrifts6:
            MoveUnit(enemy, HexIdAt(c.change == kDrifts5 ? 25 : 24, 50));
            break;
        case kDrifts6InCity:
            BlockAt(30, HexIdAt(24, 50), kEnemy, 3);
            m_world.City(3, kEnemy, HexIdAt(24, 50));
            MoveUnit(enemy, HexIdAt(24, 50));
            break;
        case kAllied:
            m_world.Force(kOwn).Alliance(kEnemy, 12);
            m_world.Force(kEnemy).Alliance(kOwn, 12);
            break;
        case kNoMarch:
            Troops().SetPurpose(17);
            break;
        }
        EXPECT_EQ(Tick(node), c.nStatus) << c.what;
        EXPECT_EQ(Troops().GetPurpose(), c.nPurpose) << c.what;
        if (c.nPurpose == 7) {
            EXPECT_EQ(Troops().GetTargetIndex(), unit.GetHexId()) << c.what;
        }
        if (c.nPurpose == 0) {
            EXPECT_EQ(Troops().GetTargetIndex(), 2) << "aimed at the home city: " << c.what;
        }
        EXPECT_EQ(block.m_nStarted, c.nStatus == kRunning ? 1 : 0) << c.what;
        m_world.Hex(HexIdAt(24, 50)).SetObjectId(0, false);
        MoveUnit(enemy, HexIdAt(30, 50));
        enemy.SetOrderKind(0);
    }
}

TEST_F(InterceptTest, ACloserUncoveredEnemyTroopsOfTheSameForceTakesOver)
{
    // Entry 1's unit 11 is 10 hexes from city 1 at (40, 50); entry 2 of the
    // same force for the same city holds units 12 and 13.
    EnemyUnit(11, HexIdAt(30, 50));
    CArmyUnitData& rival = EnemyUnit(12, HexIdAt(34, 50));
    EnemyUnit(13, HexIdAt(70, 40));
    CArmyUnitData& unit = OwnUnit(1, HexIdAt(4, 50));
    const int nOne = static_cast<int>(EvaluateArmyUnitVsFoothold(&rival));
    ASSERT_LE(nOne, 300) << "one rival unit is within the margin";
    ASSERT_GT(2 * nOne, 300) << "two are not";
    struct Case {
        const char* what;
        int nRivalColumn;
        std::initializer_list<int> rivals;
        bool bCovered;
        int nTarget;
    };
    const Case cases[] = {
        {"closer and uncovered", 34, {12, 13}, false, 12},
        {"as close", 30, {12, 13}, false, 11},
        {"covered by another troops of the district", 34, {12, 13}, true, 11},
        {"closer but not stronger than the margin", 34, {12}, false, 11},
    };
    for (const Case& c : cases) {
        MoveUnit(rival, HexIdAt(c.nRivalColumn, c.nRivalColumn == 30 ? 51 : 50));
        Entry(1, 7, {11});
        Entry(2, 9, c.rivals);
        CArmyUnitData& guard = OwnUnit(5, HexIdAt(60, 60));
        guard.SetTroopsId(6);
        m_world.Root().GetTroops(6)->SetPurpose(c.bCovered ? 1 : 0);
        m_world.Root().GetTroops(6)->SetTargetIndex(2);
        auto& node = Node();
        EXPECT_EQ(Tick(node), kRunning) << c.what;
        EXPECT_EQ(unit.GetTargetIndex(), c.nTarget) << c.what;
        EXPECT_EQ(BlockOf<InterceptBlock>(node).m_nTargetEntry, c.nTarget == 12 ? 9 : 7) << c.what;
        EXPECT_EQ(Troops().GetTargetIndex(), 1) << "the purpose target stays: " << c.what;
        // The switch holds from run to run.
        EXPECT_EQ(Tick(node), kRunning) << c.what;
        EXPECT_EQ(unit.GetTargetIndex(), c.nTarget) << c.what;
    }
}

TEST_F(InterceptTest, UnitsAreRoutedAroundHostileCities)
{
    // Enemy city 1's area (columns 39..41, rows 40..60) lies between the
    // unit and the enemy unit; the unit's five relay hexes are spread over
    // the way around it.
    for (int c = 39; c <= 41; ++c)
        for (int r = 40; r <= 60; ++r) {
            m_world.Hex(HexIdAt(c, r)).SetAreaId(10);
            m_world.Hex(HexIdAt(c, r)).SetForceId(kEnemy);
        }
    EnemyUnit(11, HexIdAt(46, 50));
    Entry(1, 7, {11});
    m_world.Root().GetCity(1)->SetDistrictId(kEnemy);
    CArmyUnitData& unit = OwnUnit(1, HexIdAt(34, 50));
    auto& node = Node();
    EXPECT_EQ(Tick(node), kRunning);
    const std::vector<int> route = Route(unit);
    for (const int nHex : route) {
        ASSERT_NE(nHex, kNone);
        EXPECT_NE(AreaOfHex(nHex), 10) << nHex;
    }
    EXPECT_LE(HexDistance(route.back(), HexIdAt(46, 50)), 5) << "the last sample lies by the target";
    // The direct way would have crossed the city's area.
    HexRoute direct;
    const std::int32_t nGoal = HexIdAt(46, 50);
    ASSERT_TRUE(
        BuildHexRouteThroughWaypoints(direct, {}, HexIdAt(34, 50), &nGoal, 1, hex_search::kPassableOnly, 2));
    bool bCrosses = false;
    for (int i = 0; i < direct.m_nCount; ++i) bCrosses = bCrosses || AreaOfHex(direct.m_pHexes[i]) == 10;
    EXPECT_TRUE(bCrosses);

    // Without a hostile city in the way no detour is planned; the route
    // switch then plans through hostile area seats near the way.
    MoveUnit(unit, HexIdAt(4, 50));
    MoveUnit(*m_world.Root().GetArmyUnit(11), HexIdAt(20, 50));
    Block(3, kEnemy);
    auto& plain = Node();
    EXPECT_EQ(Tick(plain), kRunning);
    EXPECT_EQ(Route(unit), std::vector<int>(5, kNone));
    auto& routed = Node();
    SetTroopsInt("Route", 1);
    EXPECT_EQ(Tick(routed), kRunning);
    EXPECT_EQ(unit.GetRouteHex(0), kNone);
    EXPECT_EQ(unit.GetRouteHex(1), Seat(3));
}

} // namespace
