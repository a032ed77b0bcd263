#include "game/ai/nodes/district/AreaOccupyDepartureNode.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

constexpr int kOwn = 3;
constexpr int kOther = 4;

// --- The shapes, formations and soldiers of the directives ---

TEST(OccupyGroupShape, EachDirectiveHasItsGroupsAreasAndLeaders)
{
    const struct {
        int nDirective;
        SOccupyGroupShape shape;
    } cases[] = {{3, {1, 4, 1}},  {13, {1, 4, 1}}, {14, {4, 2, 1}}, {15, {2, 2, 2}},
                 {16, {3, 3, 4}}, {0, {1, 1, 1}},  {17, {1, 1, 1}}};
    for (const auto& c : cases) {
        const SOccupyGroupShape shape = GetOccupyGroupShape(c.nDirective);
        EXPECT_EQ(shape.m_nGroups, c.shape.m_nGroups) << c.nDirective;
        EXPECT_EQ(shape.m_nAreas, c.shape.m_nAreas) << c.nDirective;
        EXPECT_EQ(shape.m_nLeaders, c.shape.m_nLeaders) << c.nDirective;
    }
}

// Force 3's district 3 holds city 1 on area 1 (hex (50, 50)); area 10
// (hex (53, 50)) is its neighbour.
class AreaOccupyTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_pForce = &m_world.Force(kOwn).Record();
        m_world.Force(kOther);
        m_pDistrict = m_world.Root().GetDistrict(kOwn);
        m_pDistrict->SetPoints(5);
        m_pCity = &m_world.City(1, kOwn, HexIdAt(50, 50));
        m_pCity->SetCitySize(4);
        m_pCity->SetSoldiers(20000);
        m_pCity->SetFood(50000);
        m_pCity->SetGold(50000);
        m_pHome = &m_world.Area(1, 1, HexIdAt(50, 50));
        m_pTarget = &Area(10, HexIdAt(53, 50));
        Link(1, 10);
        for (int nId = 1; nId <= 5; ++nId) {
            CFormationData& formation = m_world.Formation(nId, false);
            formation.SetName("F");
            formation.SetRankByte(nId);
        }
        SetInt("AgentType", 3);
        AreaList().AppendToSharedList(m_pTarget);
    }
    CAreaData& Area(int nId, int nHexId) { return m_world.Area(nId, 1, nHexId); }
    void Link(int a, int b)
    {
        CAreaData& first = *m_world.Root().GetArea(a);
        CAreaData& second = *m_world.Root().GetArea(b);
        first.SetNeighbour(Free(first), b);
        second.SetNeighbour(Free(second), a);
    }
    static int Free(const CAreaData& area)
    {
        int nSlot = 0;
        while (nSlot < CAreaData::kNeighbourCount && area.GetNeighbour(nSlot) != 0) ++nSlot;
        return nSlot;
    }
    HeapPointerList& AreaList()
    {
        return *static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("Areas"), kHeapListAreas, m_pInstance));
    }
    // An officer of city 1 who knows the formations of the mask.
    CPersonData& Leader(int n, std::uint32_t nFormations = 1u << 1)
    {
        CPersonData& person = m_world.Officer(20 + n, 120 + n, kOwn, 1);
        person.SetFormationMask(nFormations);
        return person;
    }
    vexa::BehaviorTreeStatus Occupy()
    {
        return MakeNode<CCommandAreaOccupyDepatureNode>({KeyWord("Areas"), KeyWord("Reserve"), 0,
                                                         KeyWord("MinSecond"), KeyWord("Force13"),
                                                         KeyWord("Excluded")})
            .Execute(m_pInstance, m_pDistrict);
    }
    // The leaders of the army units in the field.
    std::vector<int> Departed() const
    {
        std::vector<int> leaders;
        for (const CArmyUnitData* const pUnit : m_world.Root().GetArmyUnitList())
            if (IsValidRecord(pUnit)) leaders.push_back(pUnit->GetLeader());
        return leaders;
    }

    CForceData* m_pForce = nullptr;
    CDistrictData* m_pDistrict = nullptr;
    CCityData* m_pCity = nullptr;
    CAreaData* m_pHome = nullptr;
    CAreaData* m_pTarget = nullptr;
};

TEST_F(AreaOccupyTest, FormationByDirective)
{
    const struct {
        std::uint32_t nKnown; // formation bits
        int nDirective;
        int nFormation; // 0: none
    } cases[] = {
        {(1u << 2) | (1u << 4), 13, 4}, // the highest rank byte
        {(1u << 2) | (1u << 4), 16, 4},
        {(1u << 5) | (1u << 1), 15, 1}, // 1 before 5
        {(1u << 5) | (1u << 4), 15, 5},
        {(1u << 2) | (1u << 3), 15, 3}, // neither: the highest rank
        {(1u << 1) | (1u << 4), 14, 4}, // 5, 4, 1, 3, 2 in turn
        {(1u << 2), 14, 2},
        {(1u << 2), 7, 0}, // no formation under another directive
        {0, 13, 0},
    };
    CPersonData& person = Leader(0);
    for (const auto& c : cases) {
        person.SetFormationMask(c.nKnown);
        const CFormationData* const pFormation = ChooseOccupyFormation(person, c.nDirective);
        EXPECT_EQ(pFormation ? pFormation->GetId() : 0, c.nFormation) << c.nKnown << " " << c.nDirective;
    }
}

TEST_F(AreaOccupyTest, SoldiersByTheHomeFootholdsDangerClass)
{
    CPersonData& person = Leader(0);
    const CFormationData* const pFormation = m_world.Root().GetFormation(1);
    const int nLimit = person.GetCommandLimit();
    const struct {
        int nDanger;
        int nDirective;
        int nBudget;
        int nSoldiers;
    } cases[] = {
        {0, 13, 50000, 1000}, // class 0: 1000 at once
        {1, 13, 50000, std::max(2000, std::max(1000, std::min(3000, nLimit)))},
        {2, 13, 50000, std::min(5000, nLimit) < 1000 ? 0 : std::min(5000, nLimit)},
        {3, 16, 50000, std::min(8000, nLimit) < 1000 ? 0 : std::min(8000, nLimit)},
        {1, 7, 50000, 0}, // no soldiers under another directive
    };
    for (const auto& c : cases) {
        m_pCity->SetDangerClass(c.nDanger);
        EXPECT_EQ(ComputeOccupySoldiers(person, c.nDirective, c.nBudget, pFormation, m_pCity), c.nSoldiers)
            << c.nDanger << " " << c.nDirective;
    }
}

TEST_F(AreaOccupyTest, AnAreaNextToTheSourceIsOccupiedByATroopsRecordMarchingToIt)
{
    CPersonData& leader = Leader(0);
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    ASSERT_EQ(Departed(), std::vector<int>{leader.GetPersonId()});
    const CArmyUnitData* const pUnit = leader.GetArmyUnit(true);
    ASSERT_TRUE(IsValidRecord(pUnit));
    EXPECT_EQ(pUnit->GetTargetKind(), 9);
    EXPECT_EQ(pUnit->GetTargetIndex(), HexIdAt(53, 50));
    const CTroopsData* const pTroops = pUnit->GetTroops();
    ASSERT_TRUE(IsValidRecord(pTroops));
    EXPECT_EQ(pTroops->GetTargetIndex(), HexIdAt(53, 50));
    EXPECT_EQ(pTroops->GetWaypoint(0), HexIdAt(53, 50));
    EXPECT_EQ(pTroops->GetWaypoint(1), record_ids::kNoHex);
    EXPECT_EQ(pTroops->GetPurpose(), 14) << "the district's directive";
}

TEST_F(AreaOccupyTest, ASafeSourceSendsUnitsOf1000WithItsBudgetRaisedBy1000)
{
    CPersonData& leader = Leader(0);
    // Both areas are the force's own: danger class 0. 500 soldiers above
    // the reserve become a budget of 1500.
    m_world.Hex(m_pHome->GetCentreHexId()).SetForceId(kOwn);
    m_world.Hex(m_pTarget->GetCentreHexId()).SetForceId(kOwn);
    m_pCity->SetSoldiers(3500);
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pCity->GetDangerClass(), 0);
    const CArmyUnitData* const pUnit = leader.GetArmyUnit(true);
    ASSERT_TRUE(IsValidRecord(pUnit));
    EXPECT_EQ(pUnit->GetSoldiers(), 1000);
    // An area of the source's own force turns the run's directive to 13.
    EXPECT_EQ(pUnit->GetTroops()->GetPurpose(), 13);
}

TEST_F(AreaOccupyTest, ForcedDirective13MarchesOneLeaderOverUpToFourAreas)
{
    CPersonData& leader = Leader(0);
    Leader(1);
    // Areas 11..14 round area 10: five targets, one tour of four.
    for (int n = 1; n <= 4; ++n) {
        CAreaData& area = Area(10 + n, HexIdAt(53 + 2 * (n % 2), 46 + 2 * n));
        Link(10, 10 + n);
        AreaList().AppendToSharedList(&area);
    }
    SetInt("Force13", 1);
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    ASSERT_EQ(Departed(), std::vector<int>{leader.GetPersonId()}) << "one group of one leader";
    const CTroopsData* const pTroops = leader.GetArmyUnit(true)->GetTroops();
    EXPECT_EQ(pTroops->GetPurpose(), 13);
    int nRelays = 0;
    while (nRelays < 10 && pTroops->GetWaypoint(nRelays) != record_ids::kNoHex) ++nRelays;
    EXPECT_EQ(nRelays, 4);
    EXPECT_EQ(pTroops->GetTargetIndex(), pTroops->GetWaypoint(0));
}

TEST_F(AreaOccupyTest, Directive14SendsOneLeaderPerGroupOfUpToTwoAreas)
{
    for (int n = 0; n < 4; ++n) Leader(n);
    for (int n = 1; n <= 4; ++n) {
        CAreaData& area = Area(10 + n, HexIdAt(53 + 2 * (n % 2), 46 + 2 * n));
        Link(10, 10 + n);
        AreaList().AppendToSharedList(&area);
    }
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    // Five areas: tours of two, two and one, each under its own troops.
    std::vector<int> relays;
    std::vector<int> troops;
    for (const CArmyUnitData* const pUnit : m_world.Root().GetArmyUnitList()) {
        if (!IsValidRecord(pUnit)) continue;
        const CTroopsData* const pTroops = pUnit->GetTroops();
        ASSERT_TRUE(IsValidRecord(pTroops));
        EXPECT_EQ(pTroops->GetPurpose(), 14);
        troops.push_back(pTroops->GetId());
        int nRelays = 0;
        while (nRelays < 10 && pTroops->GetWaypoint(nRelays) != record_ids::kNoHex) ++nRelays;
        relays.push_back(nRelays);
    }
    std::sort(relays.begin(), relays.end());
    EXPECT_EQ(relays, (std::vector<int>{1, 2, 2}));
    std::sort(troops.begin(), troops.end());
    EXPECT_EQ(std::unique(troops.begin(), troops.end()), troops.end());
}

TEST_F(AreaOccupyTest, TheHeadAndTheRulerNeverLead)
{
    CPersonData& ruler = *m_pForce->GetRuler();
    ruler.SetHomeFoothold(worldbuild::kHomeCity, 1);
    ruler.SetLocation(worldbuild::kHomeCity, 1);
    ruler.SetFormationMask(1u << 5);
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    EXPECT_TRUE(Departed().empty());
    CPersonData& leader = Leader(0);
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    EXPECT_EQ(Departed(), std::vector<int>{leader.GetPersonId()});
}

TEST_F(AreaOccupyTest, AlliedCitiesAreasLeaveTheListAndForeignSurroundedAreasStayUnoccupied)
{
    Leader(0);
    // Area 11 belongs to a city of force 4, allied with force 3.
    CCityData& allied = m_world.City(2, kOther, HexIdAt(80, 80));
    CAreaData& alliedArea = m_world.Area(11, 2, HexIdAt(52, 53));
    Link(1, 11);
    AreaList().AppendToSharedList(&alliedArea);
    m_world.Force(kOwn).Alliance(kOther, 12);
    ASSERT_TRUE(IsValidRecord(&allied));
    // Three of area 10's four neighbours are held by force 4.
    for (int nId = 12; nId <= 14; ++nId) {
        CAreaData& area = Area(nId, HexIdAt(60 + 3 * nId, 40));
        m_world.Hex(area.GetCentreHexId()).SetForceId(kOther);
        Link(10, nId);
    }
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Areas"), std::vector<void*>{m_pTarget}) << "the allied city's area is taken out";
    EXPECT_TRUE(Departed().empty()) << "75 % of the neighbours are foreign";
    // Two in four are not enough.
    m_world.Hex(m_world.Root().GetArea(14)->GetCentreHexId()).SetForceId(0);
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    EXPECT_EQ(Departed().size(), 1u);
}

TEST_F(AreaOccupyTest, AnAreaWithoutNeighboursHasNoForeignShareAndStaysATarget)
{
    Leader(0);
    // The city's own area, stripped of its neighbours: no share of foreign
    // neighbours can be formed, and no area step is needed to reach it.
    m_pHome->SetNeighbour(0, 0);
    AreaList().ClearSharedList();
    AreaList().AppendToSharedList(m_pHome);
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Areas"), std::vector<void*>{m_pHome});
    EXPECT_EQ(Departed().size(), 1u);
}

TEST_F(AreaOccupyTest, TheReserveIsReadAfreshEachRunAndDefaultsTo3000)
{
    Leader(0);
    // 20000 soldiers less a reserve of 20000 leave no budget.
    SetInt("Reserve", 20000);
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    EXPECT_TRUE(Departed().empty());
    // The next run without the key takes the default 3000, not the last
    // run's 20000.
    Board().RemoveByName("Reserve");
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    EXPECT_EQ(Departed().size(), 1u);
}

TEST_F(AreaOccupyTest, ExcludedSourcesAndTooLittleSecondStockSendNobody)
{
    Leader(0);
    auto& excluded =
        *static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("Excluded"), kHeapListFootholds, m_pInstance));
    excluded.AppendToSharedList(m_pCity);
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    EXPECT_TRUE(Departed().empty());
    excluded.ClearSharedList();
    SetInt("MinSecond", 60000);
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    EXPECT_TRUE(Departed().empty());
    SetInt("MinSecond", 50000);
    ASSERT_EQ(Occupy(), kBehaviorTreeSuccess);
    EXPECT_EQ(Departed().size(), 1u);
}

TEST_F(AreaOccupyTest, NoListAnEmptyListOrNoDeparturesFail)
{
    Leader(0);
    m_pDistrict->SetPoints(0);
    EXPECT_EQ(Occupy(), kBehaviorTreeFailure);
    m_pDistrict->SetPoints(5);
    AreaList().ClearSharedList();
    EXPECT_EQ(Occupy(), kBehaviorTreeFailure);
    Board().RemoveByName("Areas");
    EXPECT_EQ(Occupy(), kBehaviorTreeFailure);
    EXPECT_TRUE(Departed().empty());
}

} // namespace
