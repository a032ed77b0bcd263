#include "game/ai/sort/AiListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kWall = 2;

class AiListSortTest : public testsupport::CAiNodeFixture {
protected:
    CGorvData& Root() const { return m_world.Root(); }

    static std::vector<void*> Sorted(const std::vector<void*>& elements,
                                     const std::function<void(qlib::ptr_list<void*>&)>& sort)
    {
        return testsupport::SortedElements(elements, sort);
    }

    // Persons 1..n (records 101..), with abilities.
    CPersonData& PersonWith(int nIndex, int nAbility0, int nAbility1, int nAbility2 = 50)
    {
        CPersonData& person = m_world.Person(100 + nIndex, 3000 + nIndex, 4, 3);
        person.SetAbility(0, nAbility0);
        person.SetAbility(1, nAbility1);
        person.SetAbility(2, nAbility2);
        return person;
    }
};

// Every order in both call forms it has.
const std::vector<std::pair<std::string, std::function<void(qlib::ptr_list<void*>&)>>>& AllOrders()
{
    static const std::vector<std::pair<std::string, std::function<void(qlib::ptr_list<void*>&)>>> orders = {
        {"1", [](auto& l) { SortPersonsByCommandLimit(l); }},
        {"2", [](auto& l) { SortPersonsByBestFormation(l); }},
        {"3", [](auto& l) { SortPersonsByAbility01Desc(l); }},
        {"4", [](auto& l) { SortPersonsByAbility01Asc(l); }},
        {"5", [](auto& l) { SortPersonsByFormationBit(l, 3); }},
        {"6", [](auto& l) { SortAreasByRouteCost(l, HexIdAt(5, 5)); }},
        {"7", [](auto& l) { SortArmyUnitsByLeaderPost(l); }},
        {"8", [](auto& l) { SortArmyUnitsByLeaderId(l); }},
        {"9", [](auto& l) { SortArmyUnitsDistrictHeadFirst(l); }},
        {"10", [](auto& l) { SortArmyUnitsRulerFirst(l); }},
        {"11", [](auto& l) { SortArmyUnitsByLeaderAbility0(l); }},
        {"12", [](auto& l) { SortArmyUnitsByLeaderServiceWord(l); }},
        {"13", [](auto& l) { SortArmyUnitsByLeaderAbility1(l); }},
        {"14", [](auto& l) { SortFootholdsByDistance(l, HexIdAt(5, 5)); }},
        {"15", [](auto& l) { SortHexesTerrain2First(l); }},
        {"16a", [](auto& l) { SortEvaluationList(l, 1); }},
        {"16d", [](auto& l) { SortEvaluationList(l, 0); }},
        {"17", [](auto& l) { SortHexesByDistance(l, HexIdAt(5, 5)); }},
        {"18", [](auto& l) { SortPersonsPersonality64First(l); }},
    };
    return orders;
}

TEST_F(AiListSortTest, EmptyAndSingleElementListsAreLeftAsTheyAre)
{
    // One element of the kind each order reads.
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10));
    CCityData& city = m_world.City(1, 3, HexIdAt(12, 10));
    CAreaData& area = m_world.Area(1, 1, HexIdAt(13, 10));
    SAiEvaluationEntry entry{&unit, 7};
    const std::map<std::string, void*> kElement = {
        {"6", &area},    {"14", &city},   {"15", Root().GetHex(1)},
        {"16a", &entry}, {"16d", &entry}, {"17", Root().GetHex(1)}};
    for (const auto& [name, sort] : AllOrders()) {
        EXPECT_TRUE(Sorted({}, sort).empty()) << name;
        void* pOnly = &unit;
        if (const auto it = kElement.find(name); it != kElement.end()) pOnly = it->second;
        if (name == "1" || name == "2" || name == "3" || name == "4" || name == "5" || name == "18")
            pOnly = unit.GetLeaderPerson();
        EXPECT_EQ(Sorted({pOnly}, sort), std::vector<void*>{pOnly}) << name;
    }
    // A list without a handle is not touched.
    qlib::ptr_list<void*> unset;
    for (const auto& [name, sort] : AllOrders()) sort(unset);
    EXPECT_EQ(unset.Size(), 0u);
}

// Orders that look only at x carry the matches to the front in reverse.
TEST_F(AiListSortTest, DistrictHeadsAndRulersGoFirstInReverseOrder)
{
    CArmyUnitData& a = m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10));
    CArmyUnitData& b = m_world.ForceArmyUnit(2, 4, HexIdAt(11, 10));
    CArmyUnitData& c = m_world.ForceArmyUnit(3, 3, HexIdAt(12, 10));
    CArmyUnitData& d = m_world.ForceArmyUnit(4, 5, HexIdAt(13, 10));
    Root().GetDistrict(4)->SetHead(b.GetLeader());
    Root().GetDistrict(5)->SetHead(d.GetLeader());
    EXPECT_EQ(Sorted({&a, &b, &c, &d}, [](auto& l) { SortArmyUnitsDistrictHeadFirst(l); }),
              (std::vector<void*>{&d, &b, &a, &c}));

    Root().GetForce(3)->SetRuler(a.GetLeader());
    Root().GetForce(5)->SetRuler(d.GetLeader());
    EXPECT_EQ(Sorted({&a, &b, &c, &d}, [](auto& l) { SortArmyUnitsRulerFirst(l); }),
              (std::vector<void*>{&d, &a, &b, &c}));
}

TEST_F(AiListSortTest, FormationBitPartitionsStablyAndFormation21MovesNothing)
{
    CPersonData& a = PersonWith(1, 10, 10);
    CPersonData& b = PersonWith(2, 10, 10);
    CPersonData& c = PersonWith(3, 10, 10);
    CPersonData& d = PersonWith(4, 10, 10);
    b.SetFormationMask(1u << 3);
    d.SetFormationMask((1u << 3) | (1u << 21));
    c.SetFormationMask(1u << 21);
    EXPECT_EQ(Sorted({&a, &b, &c, &d}, [](auto& l) { SortPersonsByFormationBit(l, 3); }),
              (std::vector<void*>{&b, &d, &a, &c}));
    EXPECT_EQ(Sorted({&a, &b, &c, &d}, [](auto& l) { SortPersonsByFormationBit(l, 21); }),
              (std::vector<void*>{&a, &b, &c, &d}));
    EXPECT_EQ(Sorted({&a, &b, &c, &d}, [](auto& l) { SortPersonsByFormationBit(l, -1); }),
              (std::vector<void*>{&a, &b, &c, &d}));
}

TEST_F(AiListSortTest, BestFormationRankAndNoFormationLast)
{
    for (const auto& [nFormation, nRank] : {std::pair{1, 5}, std::pair{2, 9}, std::pair{20, 7}})
        m_world.Formation(nFormation, false).SetRankByte(nRank);
    CPersonData& none = PersonWith(1, 10, 10);
    CPersonData& five = PersonWith(2, 10, 10);
    CPersonData& nine = PersonWith(3, 10, 10);
    CPersonData& seven = PersonWith(4, 10, 10);
    five.SetFormationMask(1u << 1);
    nine.SetFormationMask((1u << 1) | (1u << 2));
    seven.SetFormationMask((1u << 20) | (1u << 21) | 1u); // bits 0 and 21 are no formations
    EXPECT_EQ(Sorted({&none, &five, &nine, &seven}, [](auto& l) { SortPersonsByBestFormation(l); }),
              (std::vector<void*>{&nine, &seven, &five, &none}));
}

// (A post id above 145, which the order reads as post 0, cannot be
// stored: the person's setter clamps it.)
TEST_F(AiListSortTest, LeaderPostOrderWordsLargestFirst)
{
    Root().GetPost(0)->SetCommandLimit(30);
    Root().GetPost(10)->SetCommandLimit(20);
    Root().GetPost(11)->SetCommandLimit(40);
    CArmyUnitData& low = m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10));
    CArmyUnitData& none = m_world.ForceArmyUnit(2, 3, HexIdAt(11, 10));
    CArmyUnitData& high = m_world.ForceArmyUnit(3, 3, HexIdAt(12, 10));
    CArmyUnitData& alsoLow = m_world.ForceArmyUnit(4, 3, HexIdAt(13, 10));
    low.GetLeaderPerson()->SetPostId(10);
    none.GetLeaderPerson()->SetPostId(0);
    high.GetLeaderPerson()->SetPostId(11);
    alsoLow.GetLeaderPerson()->SetPostId(10);
    EXPECT_EQ(Sorted({&low, &none, &alsoLow, &high}, [](auto& l) { SortArmyUnitsByLeaderPost(l); }),
              (std::vector<void*>{&high, &none, &low, &alsoLow}));
}

TEST_F(AiListSortTest, EvaluationTiesKeepTheirOrderBothWays)
{
    SAiEvaluationEntry a{nullptr, 5};
    SAiEvaluationEntry b{nullptr, 3};
    SAiEvaluationEntry c{nullptr, 5};
    SAiEvaluationEntry d{nullptr, 3};
    EXPECT_EQ(Sorted({&a, &b, &c, &d}, [](auto& l) { SortEvaluationList(l, 1); }),
              (std::vector<void*>{&b, &d, &a, &c}));
    EXPECT_EQ(Sorted({&a, &b, &c, &d}, [](auto& l) { SortEvaluationList(l, 0); }),
              (std::vector<void*>{&a, &c, &b, &d}));
    EXPECT_EQ(Sorted({&b, &a, &d, &c}, [](auto& l) { SortEvaluationList(l, 7); }),
              (std::vector<void*>{&b, &d, &a, &c}));
}

TEST_F(AiListSortTest, Terrain2FirstIsNoCleanPartition)
{
    m_world.Terrain(2, 50);
    m_world.Terrain(4, 10);
    m_world.Terrain(5, 80);
    CHexData& plainTwo = m_world.Hex(HexIdAt(1, 1));
    CHexData& cheap = m_world.Hex(HexIdAt(2, 1));
    CHexData& dear = m_world.Hex(HexIdAt(3, 1));
    plainTwo.SetTerrainId(2);
    cheap.SetTerrainId(4);
    dear.SetTerrainId(5);
    // The cheap hex passes the terrain-2 hex by its smaller word; the dear
    // one stays behind it.
    EXPECT_EQ(Sorted({&plainTwo, &cheap}, [](auto& l) { SortHexesTerrain2First(l); }),
              (std::vector<void*>{&cheap, &plainTwo}));
    EXPECT_EQ(Sorted({&dear, &plainTwo, &cheap}, [](auto& l) { SortHexesTerrain2First(l); }),
              (std::vector<void*>{&cheap, &plainTwo, &dear}));
}

TEST_F(AiListSortTest, Personality64FirstIsNoCleanPartition)
{
    CPersonData& weak = PersonWith(1, 20, 20, 10);     // sum 50
    CPersonData& strong64 = PersonWith(2, 90, 90, 90); // personality 64
    CPersonData& weak64 = PersonWith(3, 5, 5, 5);      // personality 64
    strong64.SetPersonality(0, 64);
    weak64.SetPersonality(3, 64);
    // Each personality-64 person goes to the very front.
    EXPECT_EQ(Sorted({&weak, &strong64, &weak64}, [](auto& l) { SortPersonsPersonality64First(l); }),
              (std::vector<void*>{&weak64, &strong64, &weak}));
    // A person without it passes a personality-64 person of larger sum.
    EXPECT_EQ(Sorted({&strong64, &weak}, [](auto& l) { SortPersonsPersonality64First(l); }),
              (std::vector<void*>{&weak, &strong64}));
}

// For the orders that are strict orders the insertion sort is a stable
// sort: compare with a copy sorted by std::stable_sort on the same keys.
TEST_F(AiListSortTest, StrictOrdersMatchAStableSortOfTheirKeys)
{
    std::vector<void*> persons;
    const int abilities[][2] = {{40, 30}, {80, 10}, {40, 30}, {10, 95}, {70, 70}, {5, 5}};
    for (int i = 0; i < 6; ++i) persons.push_back(&PersonWith(i + 1, abilities[i][0], abilities[i][1]));
    std::vector<void*> units;
    const int serviceWords[] = {300, 65535, 300, 2, 1000, 0};
    for (int i = 0; i < 6; ++i) {
        CArmyUnitData& unit = m_world.ForceArmyUnit(i + 1, 3, HexIdAt(10 + i, 10));
        unit.GetLeaderPerson()->SetAbility(0, abilities[i][0]);
        unit.GetLeaderPerson()->SetAbility(1, abilities[i][1]);
        unit.GetLeaderPerson()->SetServiceWord(serviceWords[i]);
        units.push_back(&unit);
    }
    std::reverse(units.begin(), units.end()); // leader ids descending
    std::vector<void*> footholds;
    std::vector<void*> hexes;
    const int columns[] = {9, 3, 7, 5, 3, 20};
    for (int i = 0; i < 6; ++i) {
        footholds.push_back(&m_world.City(i + 1, 3, HexIdAt(columns[i], 8)));
        hexes.push_back(Root().GetHex(HexIdAt(columns[i], 2 + i % 2)));
    }

    const auto Person = [](void* p) { return static_cast<const CPersonData*>(p); };
    const auto Leader = [](void* p) { return static_cast<const CArmyUnitData*>(p)->GetLeaderPerson(); };
    struct Case {
        const char* pszOrder;
        const std::vector<void*>* pElements;
        std::function<void(qlib::ptr_list<void*>&)> sort;
        std::function<int(void*)> key; // ascending
    };
    const int nTarget = HexIdAt(5, 5);
    const Case cases[] = {
        {"1", &persons, [](auto& l) { SortPersonsByCommandLimit(l); },
         [&](void* p) { return -Person(p)->GetCommandLimit(); }},
        {"3", &persons, [](auto& l) { SortPersonsByAbility01Desc(l); },
         [&](void* p) { return -(Person(p)->GetEffectiveAbility(0) + Person(p)->GetEffectiveAbility(1)); }},
        {"4", &persons, [](auto& l) { SortPersonsByAbility01Asc(l); },
         [&](void* p) { return Person(p)->GetEffectiveAbility(0) + Person(p)->GetEffectiveAbility(1); }},
        {"8", &units, [](auto& l) { SortArmyUnitsByLeaderId(l); },
         [](void* p) { return static_cast<const CArmyUnitData*>(p)->GetLeader(); }},
        {"11", &units, [](auto& l) { SortArmyUnitsByLeaderAbility0(l); },
         [&](void* p) { return -Leader(p)->GetEffectiveAbility(0); }},
        {"12", &units, [](auto& l) { SortArmyUnitsByLeaderServiceWord(l); },
         [&](void* p) { return -Leader(p)->GetServiceWord(); }},
        {"13", &units, [](auto& l) { SortArmyUnitsByLeaderAbility1(l); },
         [&](void* p) { return -Leader(p)->GetEffectiveAbility(1); }},
        {"14", &footholds, [nTarget](auto& l) { SortFootholdsByDistance(l, nTarget); },
         [nTarget](void* p) {
             return HexDistance(static_cast<const CFootholdData*>(p)->GetHexId(), nTarget);
         }},
        {"17", &hexes, [nTarget](auto& l) { SortHexesByDistance(l, nTarget); },
         [nTarget](void* p) { return HexDistance(static_cast<const CHexData*>(p)->GetId(), nTarget); }},
    };
    for (const Case& c : cases) {
        std::vector<void*> expected = *c.pElements;
        std::stable_sort(expected.begin(), expected.end(),
                         [&](void* x, void* y) { return c.key(x) < c.key(y); });
        EXPECT_EQ(Sorted(*c.pElements, c.sort), expected) << "order " << c.pszOrder;
    }
    // The service word compares unsigned: 65535 ranks first.
    EXPECT_EQ(Sorted(units, [](auto& l) { SortArmyUnitsByLeaderServiceWord(l); }).front(), units[4]);
}

TEST_F(AiListSortTest, AreasByRouteCostPutUnreachableAreasLast)
{
    m_world.Terrain(kWall, 0);
    m_world.City(1, 3, HexIdAt(30, 30));
    CAreaData& walled = m_world.Area(1, 1, HexIdAt(50, 50));
    CAreaData& far = m_world.Area(2, 1, HexIdAt(25, 5));
    CAreaData& near = m_world.Area(3, 1, HexIdAt(8, 5));
    CAreaData& here = m_world.Area(4, 1, HexIdAt(5, 5));
    m_world.Paint(49, 49, {"WWW", "W.W", "WWW"}, {{'W', {kWall, 0, 0}}});
    EXPECT_EQ(Sorted({&walled, &far, &near, &here}, [](auto& l) { SortAreasByRouteCost(l, HexIdAt(5, 5)); }),
              (std::vector<void*>{&here, &near, &far, &walled}));
}

} // namespace
