// The district operations: foothold safety, hex route existence, the
// growth of foothold groups, the search areas and the departure tactics.

#include "game/ai/planning/DistrictOperations.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/rules/map/HexGrid.h"
#include "tests/game/ai/planning/AreaPlanningFixture.h"

#include <array>
#include <vector>

namespace {

using planningtest::CAreaPlanningTest;
using worldbuild::HexIdAt;

class DistrictOperationsTest : public CAreaPlanningTest {};

TEST_F(DistrictOperationsTest, FootholdIsSafeUnlessAnAttackableUnitStandsWithin15Rings)
{
    m_world.Force(3);
    m_world.Force(4).Alliance(3, 12);
    m_world.Force(5);
    m_world.Force(3).Alliance(4, 12);
    CCityData& city = m_world.City(1, 3, HexIdAt(50, 50));
    m_world.City(2, 5, HexIdAt(55, 50));
    const CForceData& force = *Root().GetForce(3);
    EXPECT_TRUE(IsFootholdSafe(force, city)) << "nobody near";
    struct Case {
        const char* what;
        int nForce;
        int nHex;
        int nHomeCity;
        bool bSafe;
    };
    const Case cases[] = {
        {"a hostile unit 15 rings away", 5, HexIdAt(65, 50), 0, false},
        {"a hostile unit 16 rings away", 5, HexIdAt(66, 50), 0, true},
        {"an allied unit close by", 4, HexIdAt(52, 50), 0, true},
        {"a hostile unit kept in its home city", 5, HexIdAt(55, 50), 2, true},
    };
    for (const Case& c : cases) {
        CArmyUnitData& unit = m_world.ForceArmyUnit(1, c.nForce, c.nHex, c.nHomeCity);
        EXPECT_EQ(IsFootholdSafe(force, city), c.bSafe) << c.what;
        m_world.Hex(unit.GetHexId()).ClearArmyUnitIndex();
    }
}

TEST_F(DistrictOperationsTest, HexRouteExistsUnlessTheGoalIsWalledOff)
{
    m_world.Force(3);
    const CForceData* const pForce = Root().GetForce(3);
    const int nGoal = HexIdAt(60, 60);
    EXPECT_TRUE(HexRouteExists(HexIdAt(50, 60), nGoal, pForce));
    m_world.Terrain(3, 0); // impassable
    qlib::ptr_list<CHexData*> ring;
    CollectHexRing(nGoal, 1, ring);
    for (CHexData* const pHex : ring) pHex->SetTerrainId(3);
    EXPECT_FALSE(HexRouteExists(HexIdAt(50, 60), nGoal, pForce));
}

// --- Foothold groups ---

class FootholdGroupTest : public DistrictOperationsTest {
protected:
    void SetUp() override
    {
        DistrictOperationsTest::SetUp();
        m_world.Force(3);
        m_world.Force(5);
        // Cities 1..6 of force 3 but city 4 of force 5: 1 - 2, 1 - 3, 2 - 4,
        // 4 - 5, 3 - 6.
        for (int n = 1; n <= 6; ++n) m_world.City(n, n == 4 ? 5 : 3, HexIdAt(10 * n, 20));
        for (const auto& [a, b] : {std::pair{1, 2}, {1, 3}, {2, 4}, {4, 5}, {3, 6}}) {
            AddFootholdNeighbour(a, b);
            AddFootholdNeighbour(b, a);
        }
    }
    void AddFootholdNeighbour(int nCity, int nNeighbour)
    {
        CCityData& city = *Root().GetCity(nCity);
        int nSlot = 0;
        while (city.GetNeighbour(nSlot) != 0) ++nSlot;
        city.SetNeighbour(nSlot, nNeighbour);
    }
    std::vector<int> Grow(std::initializer_list<int> start, int nWanted, std::initializer_list<int> excluded = {})
    {
        qlib::ptr_list<CFootholdData*> group;
        for (const int n : start) group.AppendToSharedList(Root().GetCity(n));
        qlib::ptr_list<CFootholdData*> left;
        for (const int n : excluded) left.AppendToSharedList(Root().GetCity(n));
        GrowFootholdGroup(group, nWanted, left);
        std::vector<int> ids;
        for (const CFootholdData* const pFoothold : group) ids.push_back(pFoothold->GetFootholdId());
        return ids;
    }
};

TEST_F(FootholdGroupTest, GrowsBreadthFirstWithinTheForce)
{
    struct Case {
        const char* what;
        std::initializer_list<int> start;
        int nWanted;
        std::initializer_list<int> excluded;
        std::vector<int> group;
    };
    const Case cases[] = {
        {"stops at the wanted count", {1}, 3, {}, {1, 2, 3}},
        {"breadth first, never across the foreign city", {1}, 9, {}, {1, 2, 3, 6}},
        {"an excluded city is passed over", {1}, 9, {3}, {1, 2}},
        {"a list at the wanted count grows by every eligible city", {1, 2}, 2, {}, {1, 2, 3, 6}},
        {"above the wanted count as well", {1, 2, 3}, 1, {}, {1, 2, 3, 6}},
        // City 5 is reached through the listed foreign city 4 but is of
        // another force than 4.
        {"reached through a listed foreign city, not taken", {4}, 9, {}, {4}},
    };
    for (const Case& c : cases) EXPECT_EQ(Grow(c.start, c.nWanted, c.excluded), c.group) << c.what;
    m_world.City(5, 5, HexIdAt(50, 20));
    EXPECT_EQ(Grow({4}, 9), (std::vector<int>{4, 5})) << "taken when of the same force as city 4";
}

// --- Search areas ---

class SearchAreasTest : public DistrictOperationsTest {
protected:
    void SetUp() override
    {
        DistrictOperationsTest::SetUp();
        m_world.Force(3);
        m_world.Force(5);
        // District 3 holds city 1 with areas 1 and 2; force 3 also holds
        // area 3 of city 2 (district 5's). Area 4 is force 5's.
        m_world.City(1, 3, CentreOf(1));
        m_world.City(2, 5, CentreOf(4));
        AreaOf(1, 1);
        AreaOf(2, 1);
        AreaOf(3, 2);
        AreaOf(4, 2);
        for (const int n : {1, 2, 3}) m_world.Hex(CentreOf(n)).SetForceId(3);
        m_world.Hex(CentreOf(4)).SetForceId(5);
    }
    std::vector<int> Search(bool bDistrict)
    {
        qlib::ptr_list<CAreaData*> areas;
        const int nCount = CollectSearchAreas(Root().GetForce(3), bDistrict ? Root().GetDistrict(3) : nullptr, areas);
        EXPECT_EQ(nCount, static_cast<int>(areas.Size()));
        return Ids(areas);
    }
    void Searcher(int nRecord, ELocationType type, int nIndex, int nStatus = 8)
    {
        CPersonData& person = m_world.Person(nRecord, 3000 + nRecord, nStatus, 3);
        person.SetLocation(static_cast<int>(type), nIndex);
    }
};

TEST_F(SearchAreasTest, SourcesInOrderEachAreaOnce)
{
    EXPECT_TRUE(Search(false).empty()) << "nothing to find";
    Searcher(40, ELocationType::Area, 3);
    Searcher(41, ELocationType::Area, 2, 4); // not searching
    Searcher(42, ELocationType::Area, 4);    // in a foreign area
    CItemData::SetHolder(Root().GetItem(9), 0, 2, CItemData::kLyingInArea, true);
    CItemData::SetHolder(Root().GetItem(10), 0, 3, CItemData::kLyingInArea, true);
    Root().GetGem(1)->SetSlot(0, 1, 1, 5);
    Root().GetGem(1)->SetSlot(1, 4, 1, 5);
    Root().GetGem(2)->SetSlot(0, 2, 0, 5); // level 0: no gem there
    EXPECT_EQ(Search(false), (std::vector<int>{3, 2, 1})) << "persons, then items, then gems";
    EXPECT_EQ(Search(true), (std::vector<int>{2, 1})) << "the district's cities' areas only";
}

TEST_F(SearchAreasTest, AreasWithAFlaggedUnitAreLeftOut)
{
    Searcher(40, ELocationType::Area, 1);
    Searcher(43, ELocationType::Area, 2);
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, 3, CentreOf(1));
    unit.SetConditionFlags(1);
    EXPECT_EQ(Search(false), (std::vector<int>{2}));
}

TEST_F(SearchAreasTest, ASearcherInACityOrGateCountsForTheAreaOfItsHex)
{
    // The location names a city or gate, not an area: the area of that
    // foothold's hex is taken, never the city's or gate's number read as
    // an area id.
    m_world.Gate(1, CentreOf(2));
    Root().GetGate(1)->SetDistrictId(3);
    Searcher(40, ELocationType::City, 1);
    EXPECT_EQ(Search(false), (std::vector<int>{1}));
    Searcher(40, ELocationType::Gate, 1);
    EXPECT_EQ(Search(false), (std::vector<int>{2})) << "gate 1 stands in area 2, not area 1";
    Searcher(40, ELocationType::City, 2);
    EXPECT_TRUE(Search(false).empty()) << "city 2 is not the force's";
}

// --- Departure tactics ---

TEST_F(DistrictOperationsTest, DepartureTacticsTakeTheFirstThreeUsableByIdFrom31)
{
    m_world.Formation(4, false);
    CPersonData& leader = m_world.Person(20, 20, person_status::kOfficer, 3);
    const auto Tactics = [&](std::initializer_list<int> ids, std::uint32_t nMask) {
        int nSlot = 0;
        for (int n = 0; n < CPersonData::kTacticsSlots; ++n) leader.SetTacticsId(n, 0);
        for (const int nId : ids) {
            Root().GetTactics(nId)->SetFormationMask(nMask);
            leader.SetTacticsId(nSlot++, nId);
        }
        ArmyUnitRequest request;
        request.m_tactics = {7, 7, 7};
        FillDepartureTactics(&leader, Root().GetFormation(4), request);
        return std::vector<int>(request.m_tactics.begin(), request.m_tactics.end());
    };
    constexpr std::uint32_t kFormation4 = 1u << 4;
    struct Case {
        const char* what;
        std::initializer_list<int> ids;
        std::uint32_t nMask;
        std::vector<int> tactics;
    };
    const Case cases[] = {
        {"none usable", {}, kFormation4, {0, 0, 0}},
        {"not for the formation", {40, 50}, 1u << 3, {0, 0, 0}},
        {"the three lowest of four above 30", {90, 31, 129, 45}, kFormation4, {31, 45, 90}},
        {"above 30 before the low ids", {5, 100}, kFormation4, {100, 5, 0}},
        {"30 is never taken", {30, 2}, kFormation4, {2, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tactics(c.ids, c.nMask), c.tactics) << c.what;
}

} // namespace
