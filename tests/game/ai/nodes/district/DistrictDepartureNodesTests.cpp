#include "game/ai/nodes/district/DistrictDepartureNodes.h"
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
#include "game/rules/armies/ArmyUnitCreation.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kEnemy = 5;
constexpr int kHome = 1;
constexpr int kEnemyCity = 7;
constexpr int kPost = 1;

// District 3 (force 3) departs from city 1 at (30, 30), which holds 5000
// soldiers and 5000 gold; officers 101..103 stand in it, able to lead the
// formations of their masks, with a command limit of 1200 from their post.
// Force 5's city 7 stands at (40, 30); area 20, centred on (34, 30), is
// force 5's; area 21, centred on (32, 30), is force 3's.
class DepartureNodesTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_world.ResetWorld(); // a fresh order book
        m_world.Force(kForce);
        m_world.Force(kEnemy);
        m_pHome = &m_world.City(kHome, kForce, HexIdAt(30, 30));
        m_pEnemyCity = &m_world.City(kEnemyCity, kEnemy, HexIdAt(40, 30));
        m_pDistrict = Root().GetDistrict(kForce);
        m_pDistrict->SetPoints(10);
        m_pHome->SetSoldiers(5000);
        m_pHome->SetGold(5000);
        Root().GetPost(kPost)->SetCommandLimit(1200);
        for (int n = 0; n < 3; ++n) {
            CPersonData& officer = m_world.Officer(101 + n, 101 + n, kForce, kHome);
            officer.SetPostId(kPost);
            officer.SetFormationMask(0);
            m_officers[static_cast<std::size_t>(n)] = &officer;
        }
        for (const int nFormation : {1, 2, 3}) m_world.Formation(nFormation, false).SetStockCost(100);
        m_world.Area(21, kHome, HexIdAt(32, 30));
        m_world.Hex(HexIdAt(32, 30)).SetForceId(kForce);
        m_pGoal = &m_world.Area(20, kEnemyCity, HexIdAt(34, 30));
        m_world.Hex(HexIdAt(34, 30)).SetForceId(kEnemy);
    }

    CGorvData& Root() const { return m_world.Root(); }
    CPersonData& Officer(int n) const { return *m_officers[static_cast<std::size_t>(n)]; }
    vexa::BehaviorTreeStatus RunAsDistrict(vexa::CBehaviorTreeNode& node)
    {
        return node.Execute(m_pInstance, m_pDistrict);
    }
    void PutList(const char* pszKey, HeapListKind nKind, const std::vector<void*>& elements)
    {
        void* pList = nullptr;
        CreateHeapList(Key(pszKey), nKind, m_pInstance, pList);
        ASSERT_NE(pList, nullptr);
        for (void* const pElement : elements)
            static_cast<HeapPointerList*>(pList)->AppendToSharedList(pElement);
    }
    // The army unit a person leads, or null.
    CArmyUnitData* UnitLedBy(const CPersonData& person) const
    {
        for (CArmyUnitData* const pUnit : Root().GetArmyUnitList())
            if (pUnit && pUnit->GetLeader() == person.GetPersonId()) return pUnit;
        return nullptr;
    }
    int UnitCount() const { return static_cast<int>(Root().GetArmyUnitList().Size()); }

    CCityData* m_pHome = nullptr;
    CCityData* m_pEnemyCity = nullptr;
    CDistrictData* m_pDistrict = nullptr;
    CAreaData* m_pGoal = nullptr;
    std::array<CPersonData*, 3> m_officers{};
};

// --- Taking an area on the way ---

class AreaTryGetDepartureTest : public DepartureNodesTest {
protected:
    CCommandAreaTryGetDepartureNode& Node()
    {
        SetPointer("Home", m_pHome);
        SetPointer("Target", m_pEnemyCity);
        return MakeNode<CCommandAreaTryGetDepartureNode>({KeyWord("Home"), KeyWord("Target")});
    }
};

TEST_F(AreaTryGetDepartureTest, SendsTheFormationOneLeaderWithUpToHisCommandLimit)
{
    Officer(0).SetFormationMask(1u << 2);
    Officer(1).SetFormationMask(1u << 1);
    m_pHome->SetSoldiers(1000);
    ASSERT_EQ(RunAsDistrict(Node()), kBehaviorTreeSuccess);
    // One unit only, led by the formation-1 leader.
    EXPECT_EQ(UnitCount(), 1);
    CArmyUnitData* const pUnit = UnitLedBy(Officer(1));
    ASSERT_NE(pUnit, nullptr);
    EXPECT_EQ(pUnit->GetSoldiers(), 1000);
    EXPECT_EQ(pUnit->GetLandFormation(), 1);
    EXPECT_EQ(pUnit->GetOrderKind(), 1);
    EXPECT_EQ(pUnit->GetTargetKind(), 9);
    EXPECT_EQ(pUnit->GetTargetIndex(), m_pGoal->GetCentreHexId());
    const CTroopsData* const pTroops = pUnit->GetTroops();
    ASSERT_NE(pTroops->GetId(), 0);
    EXPECT_EQ(pTroops->GetLeaderId(), 102);
    EXPECT_EQ(pTroops->GetPurpose(), 21);
    EXPECT_EQ(pTroops->GetTargetIndex(), m_pGoal->GetCentreHexId());
    EXPECT_EQ(pTroops->GetWaypoint(0), m_pGoal->GetCentreHexId());
    // The area is being taken now: the next tick sends nobody.
    EXPECT_EQ(RunAsDistrict(Node()), kBehaviorTreeFailure);
    EXPECT_EQ(UnitCount(), 1);
}

TEST_F(AreaTryGetDepartureTest, RefusesTooFewSoldiersNoLeaderNoCommandsAndAFriend)
{
    Officer(0).SetFormationMask(1u << 1);
    m_pHome->SetSoldiers(999);
    EXPECT_EQ(RunAsDistrict(Node()), kBehaviorTreeFailure) << "999 soldiers";
    m_pHome->SetSoldiers(5000);
    m_pDistrict->SetPoints(0);
    EXPECT_EQ(RunAsDistrict(Node()), kBehaviorTreeFailure) << "no command";
    m_pDistrict->SetPoints(10);
    Officer(0).SetFormationMask(1u << 3);
    EXPECT_EQ(RunAsDistrict(Node()), kBehaviorTreeFailure) << "nobody leads formation 1 or 2";
    Officer(0).SetFormationMask(1u << 1);
    m_world.Force(kForce).Alliance(kEnemy, 12);
    EXPECT_EQ(RunAsDistrict(Node()), kBehaviorTreeFailure) << "an ally";
    EXPECT_EQ(UnitCount(), 0);
}

// --- Departure from a prepared request ---

class DepartureNodeTest : public DepartureNodesTest {
protected:
    void SetUp() override
    {
        DepartureNodesTest::SetUp();
        Officer(0).SetFormationMask(1u << 1);
        SetPointer("Leader", &Officer(0));
        SetInt("Soldiers", 2000);
        SetPointer("Formation", Root().GetFormation(1));
        // Tactics 5..9 may all be used with formation 1; tactics 4 not.
        std::vector<void*> tactics;
        for (const int nId : {4, 5, 6, 7, 8, 9}) {
            CTacticsData& tactic = *Root().GetTactics(nId);
            tactic.SetFormationMask(nId == 4 ? 1u << 2 : (1u << 1) | (1u << 2));
            tactics.push_back(&tactic);
        }
        PutList("Tactics", kHeapListTactics, tactics);
    }
    CDepartureNode& Node(int nOrderKind)
    {
        // Block word 10 is skipped: the output key is word 11.
        return MakeNode<CDepartureNode>({KeyWord("Leader"), KeyWord("Soldiers"), KeyWord("Formation"),
                                         KeyWord("Tactics"), nOrderKind, KeyWord("Target"), 0, 0, 0, 0,
                                         KeyWord("Skipped"), KeyWord("Unit"), KeyWord("Facility"),
                                         KeyWord("SecondHex")});
    }
};

TEST_F(DepartureNodeTest, TheOrderKindNamesTheTargetKindAndIndex)
{
    CGateData& gate = m_world.Gate(2, HexIdAt(45, 45));
    CObjectData& object = m_world.MapObject(70, HexIdAt(46, 46), 3);
    const struct {
        int nOrder;
        const void* pTarget;
        int nKind;
        int nIndex;
    } cases[] = {
        {2, m_pEnemyCity, 5, kEnemyCity},
        {3, m_pEnemyCity, 6, 0}, // a city is no gate
        {3, &gate, 6, 2},
        {2, &gate, 5, 0},
        {1, m_pGoal, 9, HexIdAt(34, 30)},
        {1, m_pEnemyCity, 5, kEnemyCity},
        {6, &object, 11, 70},
        {14, &m_world.Hex(HexIdAt(36, 31)), 9, HexIdAt(36, 31)},
    };
    int nLeader = 0;
    for (const auto& c : cases) {
        CPersonData& leader = m_world.Officer(120 + nLeader, 120 + nLeader, kForce, kHome);
        ++nLeader;
        leader.SetFormationMask(1u << 1);
        SetPointer("Leader", &leader);
        SetPointer("Target", c.pTarget);
        ASSERT_EQ(RunAsDistrict(Node(c.nOrder)), kBehaviorTreeSuccess) << c.nOrder;
        const CArmyUnitData* const pUnit = static_cast<const CArmyUnitData*>(GetPointer("Unit"));
        ASSERT_EQ(pUnit, UnitLedBy(leader)) << c.nOrder;
        EXPECT_EQ(pUnit->GetOrderKind(), c.nOrder);
        EXPECT_EQ(pUnit->GetTargetKind(), c.nKind) << c.nOrder;
        EXPECT_EQ(pUnit->GetTargetIndex(), c.nIndex) << c.nOrder;
    }
}

// Order 8 builds a facility: the target hex is the build hex; a facility of
// kind 3 takes a second hex, the target hex again when none is given.
TEST_F(DepartureNodeTest, BuildingOrdersNameTheFacilityAndItsHexes)
{
    const int nBuildHex = HexIdAt(36, 31);
    const int nSecondHex = HexIdAt(37, 31);
    const struct {
        int nKind;
        bool bSecondHex;
        int nExpectedSecond;
    } cases[] = {{3, true, nSecondHex}, {3, false, nBuildHex}, {1, true, record_ids::kNoHex}};
    int nLeader = 0;
    for (const auto& c : cases) {
        CPersonData& leader = m_world.Officer(140 + nLeader, 140 + nLeader, kForce, kHome);
        ++nLeader;
        leader.SetFormationMask(1u << 1);
        SetPointer("Leader", &leader);
        SetPointer("Target", &m_world.Hex(nBuildHex));
        SetPointer("Facility", &m_world.Facility(5, c.nKind));
        SetPointer("SecondHex", c.bSecondHex ? &m_world.Hex(nSecondHex) : nullptr);
        ASSERT_EQ(RunAsDistrict(Node(8)), kBehaviorTreeSuccess) << c.nKind << c.bSecondHex;
        const CArmyUnitData* const pUnit = UnitLedBy(leader);
        ASSERT_NE(pUnit, nullptr);
        EXPECT_EQ(pUnit->GetTargetKind(), 9);
        EXPECT_EQ(pUnit->GetTargetIndex(), nBuildHex);
        EXPECT_EQ(pUnit->GetHexWordG(), nBuildHex);
        EXPECT_EQ(pUnit->GetHexWordF(), c.nExpectedSecond) << c.nKind << c.bSecondHex;
        EXPECT_EQ(pUnit->GetByteH(), 5);
    }
    // No facility: nothing departs.
    SetPointer("Leader", &Officer(0));
    SetPointer("Facility", nullptr);
    EXPECT_EQ(RunAsDistrict(Node(8)), kBehaviorTreeFailure);
    EXPECT_EQ(UnitLedBy(Officer(0)), nullptr);
}

TEST_F(DepartureNodeTest, TakesTheFirstThreeUsableTacticsAndPaysTheFormation)
{
    SetPointer("Target", m_pEnemyCity);
    ASSERT_EQ(RunAsDistrict(Node(2)), kBehaviorTreeSuccess);
    const CArmyUnitData* const pUnit = UnitLedBy(Officer(0));
    ASSERT_NE(pUnit, nullptr);
    EXPECT_EQ(pUnit->GetSoldiers(), 2000);
    EXPECT_EQ(pUnit->GetLandFormation(), 1);
    EXPECT_EQ((std::array{pUnit->GetTacticsId(0), pUnit->GetTacticsId(1), pUnit->GetTacticsId(2)}),
              (std::array{5, 6, 7}));
    EXPECT_LT(m_pHome->GetGold(), 5000);
    EXPECT_EQ(m_pDistrict->GetPoints(), 9);
}

TEST_F(DepartureNodeTest, RefusesWithoutCommandsStockLeaderAtHomeOrAUnitTarget)
{
    SetPointer("Target", m_pEnemyCity);
    m_pDistrict->SetPoints(0);
    EXPECT_EQ(RunAsDistrict(Node(2)), kBehaviorTreeFailure) << "no command";
    m_pDistrict->SetPoints(10);
    m_pHome->SetGold(99);
    EXPECT_EQ(RunAsDistrict(Node(2)), kBehaviorTreeFailure) << "stock below the formation's cost";
    m_pHome->SetGold(5000);
    Officer(0).SetLocation(worldbuild::kHomeCity, kEnemyCity);
    EXPECT_EQ(RunAsDistrict(Node(2)), kBehaviorTreeFailure) << "leader away from home";
    Officer(0).SetLocation(worldbuild::kHomeCity, kHome);
    EXPECT_EQ(RunAsDistrict(Node(7)), kBehaviorTreeFailure) << "order 7 needs an army unit";
    SetPointer("Leader", Root().FindPerson(m_world.Force(kEnemy).RulerId()));
    EXPECT_EQ(RunAsDistrict(Node(2)), kBehaviorTreeFailure) << "another force's leader";
    EXPECT_EQ(UnitCount(), 0);
}

// --- Transports ---

TEST_F(DepartureNodesTest, TransportGoesToACityOrGateOfItsKindOnly)
{
    CGateData& gate = m_world.Gate(3, HexIdAt(44, 44));
    SetPointer("Leader", &Officer(0));
    SetInt("Soldiers", 500);
    SetInt("Stock", 300);
    const struct {
        int nKind;
        const void* pTarget;
        bool bDeparts;
        int nTargetKind;
        int nIndex;
    } cases[] = {
        {4, m_pEnemyCity, false, 0, 0}, {2, &gate, false, 0, 0}, {3, m_pEnemyCity, false, 0, 0},
        {2, m_pEnemyCity, true, 5, 7},  {3, &gate, true, 6, 3},
    };
    int nLeader = 0;
    for (const auto& c : cases) {
        CPersonData& leader = m_world.Officer(130 + nLeader, 130 + nLeader, kForce, kHome);
        ++nLeader;
        SetPointer("Leader", &leader);
        SetPointer("Target", c.pTarget);
        auto& node =
            MakeNode<CDepartureTransportNode>({KeyWord("Leader"), KeyWord("Soldiers"), KeyWord("Stock"),
                                               KeyWord("Second"), c.nKind, KeyWord("Target"), 1});
        EXPECT_EQ(RunAsDistrict(node), c.bDeparts ? kBehaviorTreeSuccess : kBehaviorTreeFailure) << c.nKind;
        const CArmyUnitData* const pUnit = UnitLedBy(leader);
        ASSERT_EQ(pUnit != nullptr, c.bDeparts) << c.nKind;
        if (!pUnit) continue;
        EXPECT_EQ(pUnit->GetTargetKind(), c.nTargetKind);
        EXPECT_EQ(pUnit->GetTargetIndex(), c.nIndex);
        EXPECT_EQ(pUnit->GetNextHex(), record_ids::kNoHex);
    }
}

// --- Troops ---

class TroopsCreateTest : public DepartureNodesTest {
protected:
    // Field units 1..3 of force 3, each in troops of its own.
    void SetUp() override
    {
        DepartureNodesTest::SetUp();
        for (int n = 1; n <= 3; ++n) {
            CArmyUnitData& unit = m_world.ArmyUnit(n, 100 + n, HexIdAt(30 + n, 35));
            qlib::ptr_list<CArmyUnitData*> own;
            own.AppendToSharedList(&unit);
            ASSERT_NE(CreateTroopsForArmyUnits(own), nullptr);
            m_units.push_back(&unit);
        }
    }
    CDepartureTroopsCreateNode& Node(int nPurpose)
    {
        return MakeNode<CDepartureTroopsCreateNode>(
            {KeyWord("Units"), nPurpose, KeyWord("Target"), KeyWord("Troops")});
    }
    std::vector<CArmyUnitData*> m_units;
};

TEST_F(TroopsCreateTest, JoinsTheUnitsWithThePurposeAndItsTarget)
{
    CCautionTroopsData& entry = *Root().GetCautionTroops(9);
    entry.SetNumber(1);
    const int nOldTroops = m_units[0]->GetTroopsId();
    PutList("Units", kHeapListArmyUnits, {m_units[1], m_units[0]});
    SetPointer("Target", &entry);
    ASSERT_EQ(RunAsDistrict(Node(19)), kBehaviorTreeSuccess);
    const auto* const pTroops = static_cast<const CTroopsData*>(GetPointer("Troops"));
    ASSERT_NE(pTroops, nullptr);
    EXPECT_EQ(pTroops->GetPurpose(), 19);
    EXPECT_EQ(pTroops->GetTargetIndex(), 9);
    EXPECT_EQ(pTroops->GetLeaderId(), 102);
    EXPECT_EQ(m_units[0]->GetTroops(), pTroops);
    EXPECT_EQ(m_units[1]->GetTroops(), pTroops);
    EXPECT_EQ(CountTroopsArmyUnits(*pTroops), 2);
    // The single-unit troops they left are dissolved; unit 3 keeps its own.
    EXPECT_FALSE(Root().GetTroops(nOldTroops)->IsValid() && Root().GetTroops(nOldTroops) != pTroops);
    EXPECT_NE(m_units[2]->GetTroops(), pTroops);
    EXPECT_TRUE(m_units[2]->GetTroops()->IsValid());
}

TEST_F(TroopsCreateTest, AUnitLeavingTroopsItLedHandsTheLeadToAnother)
{
    // Units 1 and 2 share troops led by unit 1's leader; unit 1 leaves.
    qlib::ptr_list<CArmyUnitData*> pair;
    pair.AppendToSharedList(m_units[0]);
    pair.AppendToSharedList(m_units[1]);
    CTroopsData* const pShared = CreateTroopsForArmyUnits(pair);
    ASSERT_NE(pShared, nullptr);
    pShared->SetLeaderId(101);
    PutList("Units", kHeapListArmyUnits, {m_units[0]});
    ASSERT_EQ(RunAsDistrict(Node(0)), kBehaviorTreeSuccess);
    EXPECT_EQ(pShared->GetLeaderId(), 102);
    EXPECT_EQ(m_units[1]->GetTroops(), pShared);
    EXPECT_NE(m_units[0]->GetTroops(), pShared);
}

// Every troops record in use needs a unit of its own, so with all 500 in use
// every unit is alone in its troops: joining a unit dissolves its troops and
// the record so freed holds the new troops. The unused index has none to
// give.
TEST_F(TroopsCreateTest, WithEveryRecordInUseTheDissolvedRecordIsTakenAgain)
{
    for (int nUnit = 4; nUnit <= record_ids::kMaxArmyUnit; ++nUnit) {
        qlib::ptr_list<CArmyUnitData*> own;
        own.AppendToSharedList(&m_world.ArmyUnit(nUnit, 101, HexIdAt(nUnit % 200, 60 + nUnit / 200)));
        ASSERT_NE(CreateTroopsForArmyUnits(own), nullptr) << nUnit;
    }
    ASSERT_EQ(FindFreeTroopsRecord(), nullptr);
    auto& unused = MakeNode<CGetUnusedTroopsIndexNode>({KeyWord("Free")});
    EXPECT_EQ(RunAsDistrict(unused), kBehaviorTreeFailure);
    EXPECT_FALSE(HasPointer("Free"));
    const int nOld = m_units[0]->GetTroopsId();
    PutList("Units", kHeapListArmyUnits, {m_units[0]});
    ASSERT_EQ(RunAsDistrict(Node(0)), kBehaviorTreeSuccess);
    EXPECT_EQ(m_units[0]->GetTroopsId(), nOld);
    EXPECT_EQ(m_units[0]->GetTroops()->GetPurpose(), 0);
}

TEST_F(TroopsCreateTest, UnusedIndexIsTheFirstFreeRecordAndCampaignUnitsStay)
{
    auto& unused = MakeNode<CGetUnusedTroopsIndexNode>({KeyWord("Free")});
    ASSERT_EQ(RunAsDistrict(unused), kBehaviorTreeSuccess);
    std::int32_t nFree = 0;
    ASSERT_TRUE(GetInt("Free", nFree));
    EXPECT_FALSE(Root().GetTroops(nFree)->IsValid());
    for (int nId = 1; nId < nFree; ++nId) EXPECT_TRUE(Root().GetTroops(nId)->IsValid()) << nId;

    m_units[0]->SetCampaignId(1);
    PutList("Units", kHeapListArmyUnits, {m_units[1], m_units[0]});
    const int nBefore = m_units[1]->GetTroopsId();
    EXPECT_EQ(RunAsDistrict(Node(0)), kBehaviorTreeFailure);
    EXPECT_EQ(m_units[1]->GetTroopsId(), nBefore);
    PutList("Empty", kHeapListArmyUnits, {});
    auto& empty = MakeNode<CDepartureTroopsCreateNode>({KeyWord("Empty"), 0, KeyWord("Target")});
    EXPECT_EQ(RunAsDistrict(empty), kBehaviorTreeFailure);
}

} // namespace
