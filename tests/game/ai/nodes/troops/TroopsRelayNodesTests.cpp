// The troops leaves that move relay hexes between the blackboard, troops
// records and army units, and the single-unit orders: which areas of a
// route become relay areas, how many hexes each side keeps, and the target
// an order kind reads from a record.

#include "game/ai/nodes/troops/TroopsRelayNodes.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "tests/support/TroopsNodeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

class TroopsRelayTest : public testsupport::CTroopsNodeFixture {
protected:
    void SetUp() override
    {
        CTroopsNodeFixture::SetUp();
        m_world.Force(kEnemyForce);
        m_world.City(1, kOwnForce, HexIdAt(60, 60));
        m_pLead = &m_world.ForceArmyUnit(4, kOwnForce, HexIdAt(12, 10));
        m_pOther = &m_world.ForceArmyUnit(6, kOwnForce, HexIdAt(13, 12));
        m_pTroops = &Troops(5, {m_pLead, m_pOther});
        PlaceLeaderInUnit(*m_pLead);
    }

    // Areas 1..n as strips two columns wide from column 12 on, over rows 5
    // to 15, each centred on row 10: owner and terrain of each in order.
    // The strip of columns 40..42 is the area of the enemy's city 2, whose
    // hex is the goal.
    struct SStrip {
        int m_nOwner;
        int m_nTerrain;
    };
    void PaintStrips(const std::vector<SStrip>& strips)
    {
        m_world.Terrain(17, 100);
        for (std::size_t i = 0; i < strips.size(); ++i) {
            const int nArea = static_cast<int>(i) + 1;
            const int nColumn = 12 + 2 * static_cast<int>(i);
            PaintArea(nArea, nColumn, nColumn + 1, strips[i].m_nOwner, strips[i].m_nTerrain);
            m_world.Area(nArea, 1, HexIdAt(nColumn, 10));
        }
        PaintArea(40, 40, 42, kEnemyForce, 1);
        m_world.City(2, kEnemyForce, HexIdAt(41, 10));
        m_world.Area(40, 2, HexIdAt(41, 10));
        SetPointer("Goal", Root().GetCity(2));
        SetPointer("T", m_pTroops);
    }
    void PaintArea(int nArea, int nFirstColumn, int nLastColumn, int nOwner, int nTerrain)
    {
        for (int nColumn = nFirstColumn; nColumn <= nLastColumn; ++nColumn)
            for (int nRow = 5; nRow <= 15; ++nRow) {
                CHexData& hex = m_world.Hex(HexIdAt(nColumn, nRow));
                hex.SetAreaId(nArea);
                hex.SetForceId(nOwner);
                hex.SetTerrainId(nTerrain);
            }
    }
    // The seat hexes of the areas, in order.
    static std::vector<int> Seats(std::initializer_list<int> areas)
    {
        std::vector<int> seats;
        for (const int nArea : areas) seats.push_back(HexIdAt(12 + 2 * (nArea - 1), 10));
        return seats;
    }
    std::vector<int> TroopsRelays() const
    {
        std::vector<int> relays;
        for (int n = 0; n < 10 && m_pTroops->GetWaypoint(n) != 48400; ++n)
            relays.push_back(m_pTroops->GetWaypoint(n));
        return relays;
    }
    std::array<int, 5> UnitRelays(const CArmyUnitData& unit) const
    {
        std::array<int, 5> relays{};
        for (int n = 0; n < 5; ++n) relays[n] = unit.GetRouteHex(n);
        return relays;
    }
    // A hex list under the key holding the hexes.
    void HexList(const char* pszKey, std::initializer_list<int> hexIds)
    {
        ASSERT_EQ(Run(MakeNode<CGetRelayHexListNode>({KeyWord(pszKey)})), kBehaviorTreeFailure)
            << "no agent: the list is not made";
        auto* const pList =
            static_cast<HeapPointerList*>(GetOrCreateHeapList(Key(pszKey), kHeapListHexes, m_pInstance));
        ASSERT_NE(pList, nullptr);
        for (const int nHexId : hexIds) pList->AppendToSharedList(&m_world.Hex(nHexId));
    }

    CArmyUnitData* m_pLead = nullptr;
    CArmyUnitData* m_pOther = nullptr;
    CTroopsData* m_pTroops = nullptr;
};

TEST_F(TroopsRelayTest, FootholdRouteRelaysSkipCityHexAndForeignTerrain17AreasAndStopAtTen)
{
    const SStrip kOwn{kOwnForce, 1};
    const SStrip kEnemy{kEnemyForce, 1};
    PaintStrips({kOwn,
                 kEnemy,
                 kEnemy,
                 {kEnemyForce, 17},
                 {kOwnForce, 17},
                 kEnemy,
                 kEnemy,
                 kEnemy,
                 kEnemy,
                 kEnemy,
                 kEnemy,
                 kEnemy,
                 kEnemy,
                 kEnemy});
    // Area 3 is the area of a city standing on its seat.
    m_world.City(3, kEnemyForce, HexIdAt(16, 10));
    m_world.Area(3, 3, HexIdAt(16, 10));
    m_pTroops->SetWaypoint(0, HexIdAt(1, 1));

    auto& node = MakeNode<CSetFootholdAttackRelayHexNode>({KeyWord("T"), KeyWord("Goal")});
    ASSERT_EQ(Run(node), kBehaviorTreeSuccess);
    // The lead unit's own area is its force's: not a relay area. Eleven
    // areas qualify; the first ten are kept.
    EXPECT_EQ(TroopsRelays(), Seats({2, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    // Standing in an enemy's area, the lead unit starts with that area.
    PaintArea(1, 12, 13, kEnemyForce, 1);
    ASSERT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(TroopsRelays(), Seats({1, 2, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(TroopsRelayTest, FootholdRouteRefusals)
{
    PaintStrips({{kOwnForce, 1}, {kEnemyForce, 1}});
    m_pTroops->SetWaypoint(0, HexIdAt(1, 1));
    auto& node = MakeNode<CSetFootholdAttackRelayHexNode>({KeyWord("T"), KeyWord("Goal")});
    m_pOther->SetCampaignId(4);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "a unit on a campaign";
    m_pOther->SetCampaignId(0);
    EXPECT_EQ(Run(MakeNode<CSetFootholdAttackRelayHexNode>({KeyWord("T"), KeyWord("None")})),
              kBehaviorTreeFailure);
    // The leader leads no unit: no fallback to the first unit here.
    m_world.LeaderOf(4).SetLocation(5, 1);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure);
    EXPECT_EQ(m_pTroops->GetWaypoint(0), HexIdAt(1, 1));
    PlaceLeaderInUnit(*m_pLead);
    ASSERT_EQ(Run(node), kBehaviorTreeSuccess);
    // The columns between area 2 and the city's area lie in no area: they
    // add no relay hex (area 0's seat is the map's corner).
    EXPECT_EQ(TroopsRelays(), Seats({2}));
}

TEST_F(TroopsRelayTest, HexListsToAndFromTheTroops)
{
    std::vector<int> twelve;
    for (int n = 0; n < 12; ++n) twelve.push_back(HexIdAt(20 + n, 20));
    HexList("Hexes", {twelve[0], twelve[1], twelve[2], twelve[3], twelve[4], twelve[5], twelve[6], twelve[7],
                      twelve[8], twelve[9], twelve[10], twelve[11]});
    SetPointer("T", m_pTroops);
    auto& set = MakeNode<CSetRelayHexListNode>({KeyWord("Hexes"), KeyWord("T")});
    ASSERT_EQ(Run(set), kBehaviorTreeSuccess);
    EXPECT_EQ(TroopsRelays(), std::vector<int>(twelve.begin(), twelve.begin() + 10));

    HexList("Two", {HexIdAt(5, 5), HexIdAt(6, 5)});
    ASSERT_EQ(Run(MakeNode<CSetRelayHexListNode>({KeyWord("Two"), KeyWord("T")})), kBehaviorTreeSuccess);
    EXPECT_EQ(TroopsRelays(), (std::vector<int>{HexIdAt(5, 5), HexIdAt(6, 5)}));
    for (int n = 2; n < 10; ++n) EXPECT_EQ(m_pTroops->GetWaypoint(n), 48400) << n;
    EXPECT_EQ(Run(MakeNode<CSetRelayHexListNode>({KeyWord("Missing"), KeyWord("T")})), kBehaviorTreeFailure);
    EXPECT_EQ(Run(MakeNode<CSetRelayHexListNode>({KeyWord("Two"), KeyWord("Missing")})),
              kBehaviorTreeFailure);

    // Back out into a list the node makes, up to the first none.
    m_pTroops->SetWaypoint(3, HexIdAt(7, 5));
    ASSERT_EQ(RunAs(MakeNode<CGetRelayHexListNode>({KeyWord("Out")}), *m_pTroops), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Out"),
              (std::vector<void*>{&m_world.Hex(HexIdAt(5, 5)), &m_world.Hex(HexIdAt(6, 5))}));
}

TEST_F(TroopsRelayTest, UnitRelaysTakeTheFirstFiveHexesAndKeepTheRest)
{
    SetPointer("U", m_pLead);
    for (int n = 0; n < 5; ++n) m_pLead->SetRouteHex(n, 900 + n);
    HexList("Empty", {});
    ASSERT_EQ(Run(MakeNode<CArmySetRelayNode>({KeyWord("Empty"), KeyWord("U")})), kBehaviorTreeSuccess);
    EXPECT_EQ(UnitRelays(*m_pLead), (std::array<int, 5>{900, 901, 902, 903, 904}));

    HexList("Two", {HexIdAt(5, 5), HexIdAt(6, 5)});
    ASSERT_EQ(Run(MakeNode<CArmySetRelayNode>({KeyWord("Two"), KeyWord("U")})), kBehaviorTreeSuccess);
    EXPECT_EQ(UnitRelays(*m_pLead), (std::array<int, 5>{HexIdAt(5, 5), HexIdAt(6, 5), 902, 903, 904}));

    HexList("Seven", {1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(Run(MakeNode<CArmySetRelayNode>({KeyWord("Seven"), KeyWord("U")})), kBehaviorTreeSuccess);
    EXPECT_EQ(UnitRelays(*m_pLead), (std::array<int, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Run(MakeNode<CArmySetRelayNode>({KeyWord("Missing"), KeyWord("U")})), kBehaviorTreeFailure);
    EXPECT_EQ(Run(MakeNode<CArmySetRelayNode>({KeyWord("Seven"), KeyWord("Missing")})), kBehaviorTreeFailure);
}

TEST_F(TroopsRelayTest, ActionIsClampedToTheOrderKinds)
{
    SetPointer("U", m_pLead);
    for (const auto& [nWord, nStored] :
         std::vector<std::pair<int, int>>{{20, 16}, {-3, 0}, {9, 9}, {16, 16}}) {
        EXPECT_EQ(Run(MakeNode<CArmySetArmyActionNode>({KeyWord("U"), nWord})), kBehaviorTreeSuccess);
        EXPECT_EQ(m_pLead->GetOrderKind(), nStored) << nWord;
    }
    SetPointer("Bad", Root().GetArmyUnit(0));
    EXPECT_EQ(Run(MakeNode<CArmySetArmyActionNode>({KeyWord("Bad"), 3})), kBehaviorTreeFailure);
}

TEST_F(TroopsRelayTest, TargetKindFollowsTheOrderKind)
{
    m_world.Gate(2, HexIdAt(50, 50)); // foothold 53
    m_world.Facility(5, 1);
    CObjectData& object = m_world.MapObject(300, HexIdAt(44, 44), 5);
    SetPointer("U", m_pLead);
    SetPointer("Hex", &m_world.Hex(HexIdAt(33, 3)));
    SetPointer("City", Root().GetCity(1));
    SetPointer("Gate", Root().FindFoothold(53));
    SetPointer("Object", &object);
    SetPointer("Unit", m_pOther);
    struct SCase {
        int m_nOrder;
        const char* m_pszRecord;
        int m_nKind;
        int m_nIndex;
    };
    const SCase cases[] = {
        {1, "Hex", 9, HexIdAt(33, 3)},
        {14, "Hex", 9, HexIdAt(33, 3)},
        {2, "City", 5, 1},
        {11, "Gate", 5, 0},
        {4, "City", 5, 1},
        {3, "Gate", 6, 2},
        {12, "City", 6, 0},
        {5, "Gate", 6, 2},
        {6, "Object", 11, 300},
        {7, "Unit", 27, 6},
        {8, "Unit", 77, 77}, // no target for this order: unchanged
        {0, "Missing", 77, 77},
    };
    for (const SCase& c : cases) {
        m_pLead->SetOrderKind(c.m_nOrder);
        m_pLead->SetTarget(77, 77);
        EXPECT_EQ(Run(MakeNode<CArmySetTargetArmyNode>({KeyWord("U"), KeyWord(c.m_pszRecord)})),
                  kBehaviorTreeSuccess)
            << c.m_nOrder;
        EXPECT_EQ(m_pLead->GetTargetKind(), c.m_nKind) << c.m_nOrder;
        EXPECT_EQ(m_pLead->GetTargetIndex(), c.m_nIndex) << c.m_nOrder;
    }

    // With no record for an order that needs one nothing is written.
    m_pLead->SetOrderKind(7);
    m_pLead->SetTarget(77, 77);
    m_pLead->SetNextHex(m_pLead->GetHexId());
    EXPECT_EQ(Run(MakeNode<CArmySetTargetArmyNode>({KeyWord("U"), KeyWord("Missing")})),
              kBehaviorTreeFailure);
    EXPECT_EQ(m_pLead->GetTargetKind(), 77);
    EXPECT_EQ(m_pLead->GetNextHex(), m_pLead->GetHexId());
    // A next step onto the unit's own hex is dropped once the target changes;
    // any other is kept.
    ASSERT_EQ(Run(MakeNode<CArmySetTargetArmyNode>({KeyWord("U"), KeyWord("Unit")})), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pLead->GetNextHex(), 48400);
    m_pLead->SetNextHex(HexIdAt(13, 10));
    ASSERT_EQ(Run(MakeNode<CArmySetTargetArmyNode>({KeyWord("U"), KeyWord("Unit")})), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pLead->GetNextHex(), HexIdAt(13, 10));
}

TEST_F(TroopsRelayTest, RetreatSendsTheUnitToItsHomeCity)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(8, kOwnForce, HexIdAt(30, 30), 1);
    unit.SetOrderKind(6);
    SetPointer("U", &unit);
    EXPECT_EQ(Run(MakeNode<CArmySetRetreatNode>({KeyWord("Missing")})), kBehaviorTreeFailure);
    EXPECT_EQ(unit.GetOrderKind(), 6);
    EXPECT_EQ(Run(MakeNode<CArmySetRetreatNode>({KeyWord("U")})), kBehaviorTreeSuccess);
    EXPECT_EQ(unit.GetOrderKind(), 11);
    EXPECT_EQ(unit.GetTargetIndex(), 1);
}

} // namespace
