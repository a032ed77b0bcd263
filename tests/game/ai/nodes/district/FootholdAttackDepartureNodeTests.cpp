// The foothold attack departure: the district's officers leave their
// footholds against an enemy city, one troops record per source with the
// mode as purpose and relay hexes picked by the mode, and a recall with
// departures refunded when the formed troops are too weak.

#include "game/ai/AiManager.h"
#include "game/data/archive/WorldData.h"
#include "game/ai/nodes/GameNodeClassTable.h"
#include "game/ai/nodes/district/FootholdAttackDepartureNode.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "tests/support/AiNodeTestSupport.h"
#include "tests/support/BorderScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;
using worldbuild::SBorderScenario;
using namespace foothold_attack;

constexpr int kNoHex = record_ids::kNoHex;
constexpr int kPost = 7;
// Two officers of the west's main city: the abler one knows formation 4
// only, the other formations 1, 2, 6 and 7.
constexpr int kAble = 320;
constexpr int kVersatile = 321;
// Plain areas on the road: area 7 (the west's) between cities 1 and 2,
// area 8 (the east's) between the gate and the target city 5.
constexpr int kWestPlain = 7;
constexpr int kEastPlain = 8;
const int kWestPlainHex = HexIdAt(25, SBorderScenario::kRow);
const int kEastPlainHex = HexIdAt(45, SBorderScenario::kRow);

class FootholdAttackDepartureTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        SBorderScenario::Build(m_world);
        Plain(kWestPlain, 25, SBorderScenario::kWestCity, SBorderScenario::kWest);
        Plain(kEastPlain, 45, SBorderScenario::kEastBorderCity, SBorderScenario::kEast);
        Root().GetPost(kPost)->SetCommandLimit(3000);
        for (int f = 1; f <= 20; ++f) {
            CFormationData& formation = m_world.Formation(f, false);
            formation.SetRankByte(f);
        }
        CPersonData& able = Officer(kAble, SBorderScenario::kWestCity, 1u << 4);
        able.SetAbility(0, 90);
        able.SetAbility(1, 90);
        CPersonData& versatile = Officer(kVersatile, SBorderScenario::kWestCity, (1u << 1) | (1u << 2) | (1u << 6) | (1u << 7));
        versatile.SetAbility(0, 10);
        Root().BuildPersonIdTable();
        for (const int nCity : {SBorderScenario::kWestCity, SBorderScenario::kWestBorderCity}) {
            City(nCity).SetSoldiers(9000);
            City(nCity).SetFood(5000);
        }
        District().SetPoints(20);
        Root().GetDistrict(SBorderScenario::kWestSecondDistrict)->SetPoints(20);
        SetPointer("TARGET", &City(SBorderScenario::kEastBorderCity));
        Sources({SBorderScenario::kWestCity});
    }

    CGorvData& Root() const { return m_world.Root(); }
    CCityData& City(int nCity) const { return *Root().GetCity(nCity); }
    CDistrictData& District() const { return *Root().GetDistrict(SBorderScenario::kWest); }

    // A serving officer of the west's main district at home in the city,
    // commanding 3000, who knows the formations of the mask.
    CPersonData& Officer(int nId, int nCity, std::uint32_t nFormations)
    {
        CPersonData& person = SBorderScenario::Person(m_world, nId, person_status::kOfficer, SBorderScenario::kWest, nCity);
        person.SetPostId(kPost);
        person.SetFormationMask(nFormations);
        return person;
    }
    // An area of one hex column (rows -4..4 of the road, and up to its
    // centre when that lies farther north) owned by the force.
    void Plain(int nArea, int nColumn, int nCity, int nForce, int nCentreRow = SBorderScenario::kRow)
    {
        for (int nRow = std::min(nCentreRow, SBorderScenario::kRow - 4); nRow <= SBorderScenario::kRow + 4; ++nRow) {
            CHexData& hex = m_world.Hex(HexIdAt(nColumn, nRow));
            hex.SetAreaId(nArea);
            hex.SetForceId(nForce);
        }
        m_world.Area(nArea, nCity, HexIdAt(nColumn, nCentreRow));
    }
    // The whole hex column becomes part of the target city's area: every
    // route across it passes through that area.
    void CutByTargetArea(int nColumn)
    {
        for (int nRow = 0; nRow < 220; ++nRow) m_world.Hex(HexIdAt(nColumn, nRow)).SetAreaId(SBorderScenario::kEastBorderCity);
    }
    void Sources(std::initializer_list<int> cities)
    {
        auto* const pList = static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("SOURCES"), kHeapListFootholds, m_pInstance));
        ASSERT_NE(pList, nullptr);
        pList->ClearSharedList();
        for (const int nCity : cities) pList->AppendToSharedList(&City(nCity));
    }

    // The node: target, sources, unused, reserve, minimum second stock,
    // mode, requirement.
    CCommandFootholdAttackDepatureNode& Node(int nMode, std::int32_t nReserveWord = 0, std::int32_t nMinStockWord = 0)
    {
        return MakeNode<CCommandFootholdAttackDepatureNode>({KeyWord("TARGET"), KeyWord("SOURCES"), KeyWord("UNUSED"),
                                                             nReserveWord, nMinStockWord, nMode, KeyWord("REQ"), 0});
    }
    vexa::BehaviorTreeStatus Run(CCommandFootholdAttackDepatureNode& node)
    {
        return node.Execute(m_pInstance, &District());
    }

    // The army units in the world, in pool order.
    std::vector<CArmyUnitData*> Units() const
    {
        std::vector<CArmyUnitData*> units;
        for (int n = 1; n <= record_ids::kMaxArmyUnit; ++n) {
            CArmyUnitData* const pUnit = Root().GetArmyUnit(n);
            if (IsValidRecord(pUnit)) units.push_back(pUnit);
        }
        return units;
    }
    static std::vector<int> Relays(const CTroopsData& troops)
    {
        std::vector<int> relays;
        for (int n = 0; n < kMaxRelayHexes && troops.GetWaypoint(n) != kNoHex; ++n) relays.push_back(troops.GetWaypoint(n));
        return relays;
    }
};

TEST_F(FootholdAttackDepartureTest, EachModeOrdersItsPersonsTakesItsFormationAndPicksItsRelays)
{
    const struct {
        int nMode;
        int nLeader;
        int nFormation;
        std::vector<int> relays;
    } cases[] = {
        // Knows formation 6 first; every hex near the direct route.
        {kModeSiege, kVersatile, 6, {kWestPlainHex, kEastPlainHex}},
        // Knows formation 1 first.
        {kModeAttack, kVersatile, 1, {kWestPlainHex, kEastPlainHex}},
        // Knows formation 4 first; every eligible hex.
        {kModeRaid, kAble, 4, {kWestPlainHex, kEastPlainHex}},
        // Knows formation 7 first; only ground of another force than the
        // source's.
        {kModeAdvance, kVersatile, 7, {kEastPlainHex}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMode);
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        SetInt("REQ", 1);
        ASSERT_EQ(Run(Node(c.nMode)), kBehaviorTreeSuccess);
        const std::vector<CArmyUnitData*> units = Units();
        ASSERT_FALSE(units.empty());
        const CArmyUnitData& first = *units.front();
        EXPECT_EQ(first.GetLeader(), c.nLeader);
        EXPECT_EQ(first.GetLandFormation(), c.nFormation);
        EXPECT_EQ(first.GetNextHex(), kNoHex);
        const CTroopsData& troops = *first.GetTroops();
        EXPECT_EQ(troops.GetPurpose(), c.nMode);
        EXPECT_EQ(troops.GetTargetIndex(), SBorderScenario::kEastBorderCity);
        EXPECT_EQ(troops.GetLeaderId(), c.nLeader);
        EXPECT_EQ(Relays(troops), c.relays);
    }
}

TEST_F(FootholdAttackDepartureTest, RelaysStopAtTheTargetsNeighbourAreTrimmedBeforeItAndKeepTheirModesDistance)
{
    const int kFarCentre = HexIdAt(25, SBorderScenario::kRow - 5);
    const struct {
        const char* pszCase;
        std::function<void()> prepare;
        int nMode;
        std::vector<int> relays;
    } cases[] = {
        {"the west plain borders the target's area: the walk ends there",
         [this] { Root().GetArea(SBorderScenario::kEastBorderCity)->SetNeighbour(0, kWestPlain); }, kModeRaid,
         {kWestPlainHex}},
        {"the leg between the plains crosses the target's area: the list ends before it",
         [this] {
             CutByTargetArea(35);
         },
         kModeRaid, {kWestPlainHex}},
        // The west plain's seat five hexes off the road.
        {"mode 9 takes a seat within 6 hexes of the route",
         [this] { Plain(kWestPlain, 25, SBorderScenario::kWestCity, SBorderScenario::kWest, SBorderScenario::kRow - 5); },
         kModeAttack, {kFarCentre, kEastPlainHex}},
        {"mode 8 only one within 4",
         [this] { Plain(kWestPlain, 25, SBorderScenario::kWestCity, SBorderScenario::kWest, SBorderScenario::kRow - 5); },
         kModeSiege, {kEastPlainHex}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        c.prepare();
        SetInt("REQ", 1);
        ASSERT_EQ(Run(Node(c.nMode)), kBehaviorTreeSuccess);
        const std::vector<CArmyUnitData*> units = Units();
        ASSERT_FALSE(units.empty());
        EXPECT_EQ(Relays(*units[0]->GetTroops()), c.relays);
    }
}

TEST_F(FootholdAttackDepartureTest, TheRouteDrawTakesTheFirstOfTwoAndNeverTheLastOfThree)
{
    // Over many troops records: with one or two candidates always the
    // first; with three the first or the second, both occurring; the
    // world's level byte takes part in the draw.
    std::set<int> ofThree;
    std::vector<int> byLevel[3];
    for (int nTroops = 1; nTroops <= 60; ++nTroops) {
        EXPECT_EQ(CCommandFootholdAttackDepatureNode::ChooseCandidateRoute(1, nTroops), 0);
        EXPECT_EQ(CCommandFootholdAttackDepatureNode::ChooseCandidateRoute(2, nTroops), 0);
        ofThree.insert(CCommandFootholdAttackDepatureNode::ChooseCandidateRoute(3, nTroops));
    }
    EXPECT_EQ(ofThree, (std::set<int>{0, 1}));
    const int levelBytes[] = {10, 11, 21};
    for (int n = 0; n < 3; ++n) {
        Root().GetWorldState()->SetLevelByte(levelBytes[n]);
        for (int nTroops = 1; nTroops <= 60; ++nTroops)
            byLevel[n].push_back(CCommandFootholdAttackDepatureNode::ChooseCandidateRoute(5, nTroops));
    }
    EXPECT_NE(byLevel[0], byLevel[1]);
    EXPECT_NE(byLevel[1], byLevel[2]);
    // 11..20 is one level.
    Root().GetWorldState()->SetLevelByte(20);
    for (int nTroops = 1; nTroops <= 60; ++nTroops)
        EXPECT_EQ(CCommandFootholdAttackDepatureNode::ChooseCandidateRoute(5, nTroops), byLevel[1][static_cast<std::size_t>(nTroops - 1)]);
}

TEST_F(FootholdAttackDepartureTest, ATroopsRecordHoldsAtMostTenRelayHexes)
{
    // Every column from 21 to 49 but the cities' and the gate's becomes a
    // plain area of its own: the direct route crosses 23 of them.
    std::vector<int> expected;
    int nArea = 20;
    for (int nColumn = 21; nColumn <= 49; ++nColumn) {
        if (nColumn == 30 || nColumn == 40) continue;
        Plain(nArea++, nColumn, SBorderScenario::kWestCity, SBorderScenario::kWest);
        if (expected.size() < static_cast<std::size_t>(kMaxRelayHexes))
            expected.push_back(HexIdAt(nColumn, SBorderScenario::kRow));
    }
    SetInt("REQ", 1);
    ASSERT_EQ(Run(Node(kModeRaid)), kBehaviorTreeSuccess);
    const std::vector<CArmyUnitData*> units = Units();
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(Relays(*units[0]->GetTroops()), expected);
}

TEST_F(FootholdAttackDepartureTest, UnitsOfOneSourceShareTheFirstUnitsTroopsRecord)
{
    // Mode 11 aims at 1500: the weaker unit (292) and the abler (619) both
    // leave and form one troops record.
    SetInt("REQ", 1);
    ASSERT_EQ(Run(Node(kModeAdvance)), kBehaviorTreeSuccess);
    const std::vector<CArmyUnitData*> units = Units();
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0]->GetTroopsId(), units[1]->GetTroopsId());
    EXPECT_EQ(units[1]->GetLeader(), kAble);
    EXPECT_EQ(units[0]->GetTroops()->GetLeaderId(), kVersatile);
    int nTroopsInUse = 0;
    for (int n = 1; n <= record_ids::kMaxTroops; ++n) nTroopsInUse += IsValidRecord(Root().GetTroops(n)) ? 1 : 0;
    EXPECT_EQ(nTroopsInUse, 1) << "the second unit's own troops record is dissolved";
    // Each unit took 3000 and the city keeps the rest; two departures spent.
    EXPECT_EQ(City(SBorderScenario::kWestCity).GetSoldiers(), 3000);
    EXPECT_EQ(District().GetDepartureCount(), 18);
}

TEST_F(FootholdAttackDepartureTest, ModeElevenDepartsForAtLeast1500ButChecksTheRequirementItself)
{
    // Two able officers (619 each): 1238 reaches 1200 but not 1500, so a
    // third officer, weak as he is, is sent as well; with only the two, the
    // troops still pass the check against 1200.
    const struct {
        bool bWithWeak;
        std::size_t nUnits;
    } cases[] = {{false, 2}, {true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bWithWeak);
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        Root().FindPerson(kVersatile)->SetFormationMask(0);
        Officer(322, SBorderScenario::kWestCity, 1u << 4).SetAbility(0, 90);
        Root().FindPerson(322)->SetAbility(1, 90);
        if (c.bWithWeak) Officer(323, SBorderScenario::kWestCity, 1u << 4);
        Root().BuildPersonIdTable();
        SetInt("REQ", 1200);
        EXPECT_EQ(Run(Node(kModeAdvance)), kBehaviorTreeSuccess);
        EXPECT_EQ(Units().size(), c.nUnits);
    }
}

TEST_F(FootholdAttackDepartureTest, TheReserveIsAKeyOrALiteralAndEveryUnitLeavesItAnd1000More)
{
    // City 1 holds 5500; the abler officer commands 3000.
    const struct {
        std::int32_t nWord;
        bool bKeyed;
        std::int32_t nKeyed;
        int nSoldiers; // of the unit; 0 when nobody leaves
    } cases[] = {
        {-5, false, 0, 3000},            // a negative literal reads 0
        {3000, false, 0, 1500},          // 5500 - 3000 - 1000 offered
        {KeyWord("RES"), true, 3400, 1100}, // the integer under the key
        {KeyWord("RES"), true, 3500, 0}, // only 1000 would be left to send
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nSoldiers);
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        Root().FindPerson(kVersatile)->SetFormationMask(0);
        City(SBorderScenario::kWestCity).SetSoldiers(5500);
        if (c.bKeyed) SetInt("RES", c.nKeyed);
        SetInt("REQ", 1);
        const vexa::BehaviorTreeStatus eStatus = Run(Node(kModeRaid, c.nWord));
        const std::vector<CArmyUnitData*> units = Units();
        if (c.nSoldiers == 0) {
            EXPECT_EQ(eStatus, kBehaviorTreeFailure);
            EXPECT_TRUE(units.empty());
            continue;
        }
        EXPECT_EQ(eStatus, kBehaviorTreeSuccess);
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0]->GetSoldiers(), c.nSoldiers);
        EXPECT_EQ(City(SBorderScenario::kWestCity).GetSoldiers(), 5500 - c.nSoldiers);
    }
}

TEST_F(FootholdAttackDepartureTest, RefusedRunsSendNobodyAndOwnOrFriendlyTargetsTouchNoSource)
{
    const struct {
        const char* pszCase;
        std::function<void()> prepare;
        int nMode;
        bool bSourcesTouched;
    } cases[] = {
        {"no departures left", [this] { District().SetPoints(0); }, kModeAttack, false},
        {"no target", [this] { SetPointer("TARGET", nullptr); }, kModeAttack, false},
        {"own city", [this] { SetPointer("TARGET", &City(SBorderScenario::kWestBorderCity)); },
         kModeAttack, false},
        {"ally", [this] { m_world.Force(SBorderScenario::kWest).Alliance(SBorderScenario::kEast, 12); },
         kModeAttack, false},
        {"a record that is no foothold", [this] { SetPointer("TARGET", &District()); },
         kModeAttack, false},
        {"no source list", [this] { SetPointer("SOURCES", nullptr); }, kModeAttack, false},
        {"an unknown mode", [] {}, 7, true},
        {"no source with food to spare",
         [this] { City(SBorderScenario::kWestCity).SetFood(0); }, kModeAttack, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        City(SBorderScenario::kWestCity).SetEvalValue(-77);
        c.prepare();
        SetInt("REQ", 1);
        EXPECT_EQ(Run(Node(c.nMode)), kBehaviorTreeFailure);
        EXPECT_TRUE(Units().empty());
        EXPECT_EQ(City(SBorderScenario::kWestCity).GetSoldiers(), 9000);
        EXPECT_EQ(City(SBorderScenario::kWestCity).GetEvalValue() != -77, c.bSourcesTouched);
    }
}

TEST_F(FootholdAttackDepartureTest, SourcesAreRankedByRouteCostAndTheCostIsCached)
{
    CAIManager manager;
    CAIManager* const pPrevious = ExchangeAIManager(&manager);
    Sources({SBorderScenario::kWestCity, SBorderScenario::kWestBorderCity});
    Officer(330, SBorderScenario::kWestBorderCity, 1u << 4).SetAbility(0, 90);
    Root().BuildPersonIdTable();
    SetInt("REQ", 1);
    EXPECT_EQ(Run(Node(kModeRaid)), kBehaviorTreeSuccess);
    const CCityData& far = City(SBorderScenario::kWestCity);
    const CCityData& near = City(SBorderScenario::kWestBorderCity);
    EXPECT_GT(far.GetEvalValue(), near.GetEvalValue());
    EXPECT_EQ(manager.GetCachedMoveCost(near.GetAreaId(), SBorderScenario::kEastBorderCity), near.GetEvalValue());
    // The nearer city sends first; one unit reaches the requirement.
    const std::vector<CArmyUnitData*> units = Units();
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->GetLeader(), 330);
    // A known cost is taken from the cache without a search.
    manager.SetCachedMoveCost(far.GetAreaId(), SBorderScenario::kEastBorderCity, 5);
    EXPECT_EQ(Run(Node(kModeRaid)), kBehaviorTreeSuccess);
    EXPECT_EQ(far.GetEvalValue(), 5);
    ExchangeAIManager(pPrevious);
}

TEST_F(FootholdAttackDepartureTest, TooWeakTroopsComeHomeAndRefundTheirDeparturesUpToTheLimit)
{
    // The district starts with 60 departures; its head's ability 3 is 0,
    // so its departure limit is 50.
    District().SetPoints(60);
    SetInt("REQ", 1000000);
    EXPECT_EQ(Run(Node(kModeAttack)), kBehaviorTreeFailure);
    EXPECT_TRUE(Units().empty());
    EXPECT_EQ(City(SBorderScenario::kWestCity).GetSoldiers(), 9000);
    EXPECT_EQ(District().GetDepartureCount(), 50);
    for (const int nId : {kAble, kVersatile})
        EXPECT_EQ(Root().FindPerson(nId)->GetPersonFlags() & 0x01, 0) << nId;
}

TEST_F(FootholdAttackDepartureTest, UnitsWhoseTargetCannotBeReachedAreWeighedAndCalledBackToo)
{
    // A wall of impassable terrain before the target: the units leave, but
    // no route to the target exists for their troops.
    m_world.Terrain(9, 0);
    for (int nRow = 0; nRow < 220; ++nRow) m_world.Hex(HexIdAt(47, nRow)).SetTerrainId(9);
    SetInt("REQ", 1000000);
    EXPECT_EQ(Run(Node(kModeAttack)), kBehaviorTreeFailure);
    EXPECT_TRUE(Units().empty()) << "the units sent are called back";
    EXPECT_EQ(City(SBorderScenario::kWestCity).GetSoldiers(), 9000);

    // Strong enough: they stay, without a purpose, for the district to
    // take up again.
    SetInt("REQ", 1);
    EXPECT_EQ(Run(Node(kModeAttack)), kBehaviorTreeSuccess);
    const std::vector<CArmyUnitData*> units = Units();
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->GetTroops()->GetPurpose(), 0);
}

} // namespace
