#include "game/ai/AiManager.h"
#include "game/ai/search/HexSearches.h"
#include "game/ai/nodes/PlaceInfoNodes.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "tests/support/AiManagerTestSupport.h"
#include "tests/support/InfoReaderTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

using testsupport::Records;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

constexpr int kAgentDistrict = 3;
constexpr int kAgentForce = 4;

class PlaceInfoTest : public testsupport::CInfoReaderFixture {
protected:
    void SetUp() override
    {
        CInfoReaderFixture::SetUp();
        m_pAi = std::make_unique<testsupport::CTestAiManager>(false);
        m_pForce = &m_world.Force(3).Record();
        m_world.Force(4);
        m_pCity = &CityWithArea(1, 3, HexIdAt(10, 10));
        m_pNeighbour = &CityWithArea(2, 3, HexIdAt(20, 10));
        m_pForeign = &CityWithArea(3, 4, HexIdAt(30, 10));
    }
    void TearDown() override
    {
        m_pAi.reset();
        CInfoReaderFixture::TearDown();
    }
    // A city whose hex is the centre of an area of the city (a foothold
    // finds its city through the area of its hex).
    CCityData& CityWithArea(int nCity, int nDistrict, int nHexId)
    {
        m_world.Area(nCity, nCity, nHexId);
        return m_world.City(nCity, nDistrict, nHexId);
    }

    std::unique_ptr<testsupport::CTestAiManager> m_pAi;
    CForceData* m_pForce = nullptr;
    CCityData* m_pCity = nullptr;
    CCityData* m_pNeighbour = nullptr;
    CCityData* m_pForeign = nullptr;
};

// --- Footholds ---

TEST_F(PlaceInfoTest, FootholdIntegerCodes)
{
    CCityData& city = *m_pCity;
    city.SetSoldiers(2000);
    city.SetWoundedSoldiers(40);
    city.SetGold(500);
    city.SetFood(700);
    city.SetLimitedValue(60);
    city.SetCitySize(3);
    city.SetExchangeRate(14);
    city.SetCityFlags(0x07);
    city.AddGoldIncome(11);
    city.AddFoodIncome(12);
    city.AddSoldierGain(13);
    city.SetCityValue(0, 14);
    city.SetCityValue(1, 15);
    city.SetCityValue(2, 99);
    city.SetFoodNeed(-8);
    city.SetMoneyNeed(9);
    city.SetEvalValue(321);

    struct Case {
        int nCode;
        std::int32_t nExpected;
    };
    const Case cases[] = {
        {0, 1},
        {5, 3},
        {6, city.GetGoldCap()},
        {7, city.GetFoodCap()},
        {8, city.GetSoldierCap()},
        {9, city.GetGold()}, // no acting leader: the plain value
        {10, city.GetFood()},
        {11, 2000},
        {12, 40},
        {13, 11},
        {14, 12},
        {15, 13},
        {16, 14},
        {17, 15},
        {18, 14},
        {19, 1},
        {22, 60},
        {23, city.GetObjectParam()},
        {24, city.GetDurabilityCap()},
        {25, 0},
        {33, 321},
        {34, city.GetGold()},
        {35, city.GetFood()},
        {36, 2000},
        {37, static_cast<std::int32_t>(city.GetForceLimit())},
        {38, -8},
        {39, 9},
    };
    SetAgentType(0);
    for (const Case& c : cases) {
        EXPECT_EQ(Read<CVariableGetFootholdInfoNode>(&city, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutInt(), c.nExpected) << c.nCode;
    }
    for (const int nCode : {-1, 42}) {
        EXPECT_EQ(Read<CVariableGetFootholdInfoNode>(&city, nCode), kBehaviorTreeFailure) << nCode;
        EXPECT_FALSE(HasOut());
    }
    EXPECT_EQ(Read<CVariableGetFootholdInfoNode>(Root().GetCity(0), 0), kBehaviorTreeFailure);
}

TEST_F(PlaceInfoTest, StocksAndSoldiersFollowTheActingLeadersBonuses)
{
    CCityData& city = *m_pCity;
    city.SetSoldiers(2000);
    city.SetGold(400);
    city.SetFood(600);
    ASSERT_EQ(city.GetGold(), 400);
    ASSERT_EQ(city.GetFood(), 600);
    // The district agent's head is the ruler of force 3.
    CPersonData& head = *m_pForce->GetRuler();
    head.SetRuleCounter(0, 10);  // bonus 1
    head.SetRuleCounter(3, 20);  // bonus 4
    head.SetRuleCounter(4, -50); // bonus 5
    SetAgentType(kAgentDistrict);
    CDistrictData* const pAgent = Root().GetDistrict(3);
    struct Case {
        int nCode;
        std::int32_t nExpected;
    };
    const Case cases[] = {
        {9, 400 - 400 * 150 * 20 / 10000},    // 280
        {10, 600 + 600 * 150 * 50 / 10000},   // 1050: a negative bonus raises
        {11, 2000 + 2000 * 150 * 10 / 10000}, // 2300
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read<CVariableGetFootholdInfoNode>(&city, c.nCode, pAgent), kBehaviorTreeSuccess)
            << c.nCode;
        EXPECT_EQ(OutInt(), c.nExpected) << c.nCode;
    }
    // A force agent's acting leader is its ruler: the same person here.
    SetAgentType(kAgentForce);
    EXPECT_EQ(Read<CVariableGetFootholdInfoNode>(&city, 11, m_pForce), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 2300);
}

TEST_F(PlaceInfoTest, AGateReadsTheValuesOfItsCity)
{
    m_pCity->SetCitySize(4);
    m_pCity->SetExchangeRate(22);
    CGateData& gate = m_world.Gate(1, HexIdAt(11, 12));
    m_world.Hex(HexIdAt(11, 12)).SetAreaId(1);
    ASSERT_EQ(gate.GetCity(), m_pCity);
    const struct {
        int nCode;
        std::int32_t nExpected;
    } cases[] = {
        {5, 4},
        {18, 22},
        {23, m_pCity->GetObjectParam()},
        {24, m_pCity->GetDurabilityCap()},
        {25, m_pCity->IsEnemyNear() ? 1 : 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read<CVariableGetFootholdInfoNode>(&gate, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutInt(), c.nExpected) << c.nCode;
    }
    EXPECT_EQ(Read<CVariableGetFootholdInfoNode>(&gate, 0), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), gate.GetFootholdId());
}

TEST_F(PlaceInfoTest, FootholdRecordsAndLists)
{
    CCityData& city = *m_pCity;
    CPersonData& inCity = m_world.Officer(30, 30, 3, 1);
    CPersonData& elsewhere = m_world.Officer(31, 31, 3, 1);
    elsewhere.SetLocation(static_cast<int>(ELocationType::Area), 1);
    CPersonData& foreign = m_world.Officer(32, 32, 4, 1);
    inCity.SetPostId(5);
    city.SetFirstPostHolder(30);
    city.SetSecondPostHolder(31);
    city.SetNeighbour(0, 2);
    city.SetNeighbour(1, 3);
    city.SetAiTarget(m_pForeign);
    city.SetAiReference(Root().GetArea(2));

    struct RecordCase {
        int nCode;
        const void* pExpected;
    };
    const RecordCase records[] = {
        {1, city.GetHex()}, {2, city.GetGovernor()}, {3, m_pForce},    {4, Root().GetDistrict(3)},
        {20, &inCity},      {21, &elsewhere},        {40, m_pForeign}, {41, Root().GetArea(2)},
    };
    for (const RecordCase& c : records) {
        EXPECT_EQ(Read<CVariableGetFootholdInfoNode>(&city, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutPointer(), c.pExpected) << c.nCode;
    }

    std::vector<void*> districtPersons;
    std::int32_t nCommand = 0;
    for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(city, 0)) {
        if (pPerson->GetDistrictId() != 3) continue;
        districtPersons.push_back(pPerson);
        nCommand += pPerson->GetCommandLimit();
    }
    ASSERT_NE(std::find(districtPersons.begin(), districtPersons.end(), &inCity), districtPersons.end());
    ASSERT_EQ(std::find(districtPersons.begin(), districtPersons.end(), &foreign), districtPersons.end());
    std::vector<void*> standingInCity;
    for (void* const pPerson : districtPersons)
        if (static_cast<CPersonData*>(pPerson)->GetLocationType() == ELocationType::City)
            standingInCity.push_back(pPerson);
    EXPECT_EQ(std::find(standingInCity.begin(), standingInCity.end(), &elsewhere), standingInCity.end());

    struct ListCase {
        int nCode;
        std::vector<void*> expected;
    };
    const ListCase lists[] = {
        {26, Records(m_pNeighbour, m_pForeign)},
        {27, districtPersons},
        {28, standingInCity},
        {29, Records(Root().GetArea(1))},
    };
    m_world.Hex(HexIdAt(10, 10)).SetForceId(3);
    for (const ListCase& c : lists) {
        EXPECT_EQ(Read<CVariableGetFootholdInfoNode>(&city, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutList(), c.expected) << c.nCode;
    }
    EXPECT_EQ(Read<CVariableGetFootholdInfoNode>(&city, 30), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), nCommand);
}

// --- Districts ---

TEST_F(PlaceInfoTest, DistrictCodesAndTheNullPointer)
{
    CDistrictData& district = *Root().GetDistrict(3);
    district.SetEvalValue(-4);
    district.SetPoints(6);
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 0), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 3);
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 2), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), m_pForce);
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 4), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), m_pForce->GetRuler());
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 5), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 6);
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 12), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), -4);
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 3), kBehaviorTreeFailure);
    EXPECT_FALSE(HasOut());

    // Soldier strength: 0 stays 0, then the head's bonus 1 weighs it.
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 6), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 0);
    m_pForce->GetRuler()->SetRuleCounter(0, 30);
    m_pCity->SetSoldiers(1000);
    m_pCity->SetLimitedValue(50);
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 6), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), (1000 * 150 * 30 / 10000 + 1000) * 50 / 100);

    // The district is not tested for validity, but a null pointer fails.
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(Root().GetDistrict(0), 0), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 0);
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(nullptr, 0), kBehaviorTreeFailure);
    EXPECT_FALSE(HasOut());
}

TEST_F(PlaceInfoTest, DistrictListsAndNeighbours)
{
    CDistrictData& district = *Root().GetDistrict(3);
    m_pCity->SetNeighbour(0, 2);
    m_pCity->SetNeighbour(1, 3);
    m_pNeighbour->SetNeighbour(0, 3);
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 13), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(Root().GetDistrict(4)));
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 14), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(m_pCity, m_pNeighbour));
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 16), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(m_pForeign));

    CArmyUnitData& unit = m_world.ForceArmyUnit(5, 3, HexIdAt(60, 60));
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 7), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(&unit));
}

TEST_F(PlaceInfoTest, DistrictListsOfTheAiComeFromTheDistrictsOwnBlackboard)
{
    CDistrictData& district = *Root().GetDistrict(3);
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 8), kBehaviorTreeFailure)
        << "no entry for the district";

    // The district's own instance holds its lists under fixed names; the
    // test's instance, set up as a district's, stands in for it.
    m_pAi->Get().AddDistrictEntry(&district, m_pInstance);
    const struct {
        int nCode;
        const char* pszName;
    } cases[] = {{8, "AREA_OF_INFLUENCE"},
                 {9, "CAUTION_FOOTHOLD_LIST"},
                 {10, "CAUTION_TROOPS_LIST"},
                 {11, "CAUTION_ARMY_LIST"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(HasPointer(c.pszName)) << c.pszName;
        EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, c.nCode), kBehaviorTreeSuccess) << c.pszName;
        EXPECT_EQ(OutPointer(), GetPointer(c.pszName)) << c.pszName;
        EXPECT_NE(OutPointer(), nullptr) << c.pszName;
    }

    // An entry whose blackboard has no such list fails.
    vexa::BehaviorTreeInstance* const pBare = vexa::CreateBehaviorTreeInstance(m_pTree->Root());
    ASSERT_NE(pBare, nullptr);
    m_pAi->Get().UnregisterDistrict(&district);
    m_pAi->Get().AddDistrictEntry(&district, pBare);
    EXPECT_EQ(Read<CVariableGetDistrictInfoNode>(&district, 11), kBehaviorTreeFailure)
        << "no caution army list";
    EXPECT_FALSE(HasOut());
    m_pAi->Get().UnregisterDistrict(&district);
    vexa::DestroyBehaviorTreeInstance(m_pTree->Root(), pBare);
}

// --- Areas, hexes and map objects ---

TEST_F(PlaceInfoTest, AreaCodes)
{
    CAreaData& area = *Root().GetArea(1);
    m_world.Hex(HexIdAt(10, 10)).SetForceId(3);
    area.SetValue1(350);
    area.SetValue2(20);
    area.SetValue3(999);
    area.SetPopulation(12345);
    area.SetPublicOrder(66);
    area.SetEvalValue(5);
    area.SetNeighbour(0, 2);

    struct Case {
        int nCode;
        std::int32_t nExpected;
    };
    const Case cases[] = {
        {0, 1},
        {5, area.GetValueLevel1()},
        {6, 350},
        {7, 20},
        {8, 999},
        {10, 1000},
        {11, 1000},
        {12, 1000},
        {13, 12345},
        {14, 66},
        {15, area.EstimateGain2()},
        {16, area.EstimateGain1()},
        // Code 17 answers the security byte, as code 18 does.
        {17, 66},
        {18, 66},
        {21, 5},
    };
    SetAgentType(0);
    for (const Case& c : cases) {
        EXPECT_EQ(Read<CVariableGetAreaInfoNode>(&area, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutInt(), c.nExpected) << c.nCode;
    }
    EXPECT_EQ(Read<CVariableGetAreaInfoNode>(&area, 9), kBehaviorTreeSuccess);
    EXPECT_FALSE(HasOut());
    EXPECT_EQ(Read<CVariableGetAreaInfoNode>(&area, 23), kBehaviorTreeFailure);

    const struct {
        int nCode;
        const void* pExpected;
    } records[] = {{1, &m_world.Hex(HexIdAt(10, 10))}, {2, m_pCity}, {3, m_pCity}, {20, m_pForce}};
    for (const auto& c : records) {
        EXPECT_EQ(Read<CVariableGetAreaInfoNode>(&area, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutPointer(), c.pExpected) << c.nCode;
    }
    EXPECT_EQ(Read<CVariableGetAreaInfoNode>(&area, 19), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(Root().GetArea(2)));
    EXPECT_EQ(Read<CVariableGetAreaInfoNode>(&area, 22), kBehaviorTreeSuccess);
    std::vector<void*> hexes;
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(area)) hexes.push_back(pHex);
    EXPECT_EQ(OutList(), hexes);
    EXPECT_FALSE(hexes.empty());
}

TEST_F(PlaceInfoTest, HexAndMapObjectCodes)
{
    CHexData& hex = m_world.Hex(HexIdAt(14, 10));
    hex.SetForceId(4);
    hex.SetFireDuration(30);
    hex.SetEvalValue(2);
    hex.SetAreaId(2);
    const struct {
        int nCode;
        std::int32_t nInt;
        const void* pRecord;
    } cases[] = {
        {0, HexIdAt(14, 10), nullptr},
        {3, hex.GetConditionTime(), nullptr},
        {4, 2, nullptr},
        {1, INT_MIN, Root().GetArea(2)},
        {2, INT_MIN, Root().GetForce(4)},
        {5, INT_MIN, m_pCity}, // four columns from city 1, six from city 2
        {6, INT_MIN, hex.GetObject()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read<CVariableGetHexInfoNode>(&hex, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        if (c.pRecord)
            EXPECT_EQ(OutPointer(), c.pRecord) << c.nCode;
        else
            EXPECT_EQ(OutInt(), c.nInt) << c.nCode;
    }
    // Equally near to cities 1 and 2: the first in the foothold list wins.
    const CFootholdData* pFirst = nullptr;
    for (const CFootholdData* const pFoothold : Root().GetFootholdList())
        if (!pFirst && (pFoothold == m_pCity || pFoothold == m_pNeighbour)) pFirst = pFoothold;
    int nMiddle = -1;
    for (int nRow = 5; nRow <= 15 && nMiddle < 0; ++nRow)
        if (HexDistance(HexIdAt(15, nRow), HexIdAt(10, 10)) ==
            HexDistance(HexIdAt(15, nRow), HexIdAt(20, 10)))
            nMiddle = HexIdAt(15, nRow);
    ASSERT_GE(nMiddle, 0);
    EXPECT_EQ(Read<CVariableGetHexInfoNode>(&m_world.Hex(nMiddle), 5), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), pFirst);

    CObjectData& object = m_world.MapObject(100, HexIdAt(40, 40), 5);
    object.SetForceId(4);
    object.SetEvalValue(9);
    const struct {
        int nCode;
        std::int32_t nInt;
        const void* pRecord;
    } objectCases[] = {
        {0, INT_MIN, &m_world.Hex(HexIdAt(40, 40))},
        {1, static_cast<std::int32_t>(DataTypeCode::Object), nullptr},
        {2, INT_MIN, Root().GetForce(4)},
        {3, object.GetDurability(), nullptr},
        {4, 9, nullptr},
    };
    for (const auto& c : objectCases) {
        EXPECT_EQ(Read<CVariableGetBuildingInfoNode>(&object, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        if (c.pRecord)
            EXPECT_EQ(OutPointer(), c.pRecord) << c.nCode;
        else
            EXPECT_EQ(OutInt(), c.nInt) << c.nCode;
    }
}

class EmptyMapTest : public testsupport::CInfoReaderFixture {};

TEST_F(EmptyMapTest, NearestFootholdOfAnEmptyFootholdListWritesNothing)
{
    ASSERT_EQ(Root().GetFootholdList().Size(), 0u);
    EXPECT_EQ(Read<CVariableGetHexInfoNode>(&m_world.Hex(HexIdAt(3, 3)), 5), kBehaviorTreeSuccess);
    EXPECT_FALSE(HasOut());
}

// --- Distance and move cost ---

TEST_F(PlaceInfoTest, DistanceNeedsAHexOnEitherSide)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(5, 3, HexIdAt(13, 10));
    SetPointer("Unit", &unit);
    SetPointer("City", m_pCity);
    SetPointer("Force", m_pForce);
    SetPointer("Other", m_pCity);
    struct Case {
        const char* what;
        int nKindA;
        const char* pszA;
        int nKindB;
        const char* pszB;
        std::int32_t nExpected; // INT_MIN: Failure
    };
    const Case cases[] = {
        {"unit to city", kHeapListArmyUnits, "Unit", kHeapListCities, "City",
         HexDistance(HexIdAt(13, 10), HexIdAt(10, 10))},
        {"the same hex", kHeapListCities, "City", kHeapListFootholds, "Other", 0},
        {"a force has no hex", kHeapListForces, "Force", kHeapListCities, "City", INT_MIN},
        {"on the other side", kHeapListCities, "City", kHeapListForces, "Force", INT_MIN},
        {"a missing record", kHeapListCities, "City", kHeapListCities, "Missing", INT_MIN},
    };
    for (const Case& c : cases) {
        Board().RemoveByName("Out");
        auto& node = MakeNode<CVariableGetDistanceNode>(
            {c.nKindA, KeyWord(c.pszA), c.nKindB, KeyWord(c.pszB), KeyWord("Out")});
        EXPECT_EQ(Run(node), c.nExpected == INT_MIN ? kBehaviorTreeFailure : kBehaviorTreeSuccess) << c.what;
        EXPECT_EQ(OutInt(), c.nExpected) << c.what;
    }
}

TEST_F(PlaceInfoTest, MoveCostBetweenAreaCentresIsCachedOtherCostsAreNot)
{
    CAIManager& manager = m_pAi->Get();
    // Cities 1 and 2 stand on the centre hexes of areas 1 and 2.
    SetPointer("A", m_pCity);
    SetPointer("B", m_pNeighbour);
    auto& node = MakeNode<CVariableGetMoveCostNode>(
        {kHeapListCities, KeyWord("A"), kHeapListCities, KeyWord("B"), KeyWord("Out")});
    const std::int32_t nComputed =
        ComputeHexRouteCost(&m_world.Hex(HexIdAt(10, 10)), &m_world.Hex(HexIdAt(20, 10)), 0);
    ASSERT_GT(nComputed, 0);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), nComputed);
    EXPECT_EQ(manager.GetCachedMoveCost(1, 2), nComputed);
    // The second call reads the cache: a changed entry is what it answers.
    manager.SetCachedMoveCost(1, 2, 4242);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 4242);

    // Between ordinary hexes the cost is computed every time and never cached.
    CArmyUnitData& unit = m_world.ForceArmyUnit(5, 3, HexIdAt(12, 12));
    SetPointer("Unit", &unit);
    auto& ordinary = MakeNode<CVariableGetMoveCostNode>(
        {kHeapListArmyUnits, KeyWord("Unit"), kHeapListCities, KeyWord("B"), KeyWord("Out")});
    const std::int32_t nOrdinary =
        ComputeHexRouteCost(&m_world.Hex(HexIdAt(12, 12)), &m_world.Hex(HexIdAt(20, 10)), 0);
    manager.SetCachedMoveCost(0, 2, 7);
    EXPECT_EQ(Run(ordinary), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), nOrdinary);
    EXPECT_EQ(manager.GetCachedMoveCost(0, 2), 7);

    // A force on either side fails.
    SetPointer("Force", m_pForce);
    auto& force = MakeNode<CVariableGetMoveCostNode>(
        {kHeapListForces, KeyWord("Force"), kHeapListCities, KeyWord("B"), KeyWord("Out")});
    EXPECT_EQ(Run(force), kBehaviorTreeFailure);
}

TEST_F(PlaceInfoTest, AMoveCostCacheSwitchedOffIsSearchedEveryTimeAndCountsLookups)
{
    CAIManager& manager = m_pAi->Get();
    SetPointer("A", m_pCity);
    SetPointer("B", m_pNeighbour);
    auto& node = MakeNode<CVariableGetMoveCostNode>(
        {kHeapListCities, KeyWord("A"), kHeapListCities, KeyWord("B"), KeyWord("Out")});
    const std::uint64_t nHits = manager.GetMoveCostCacheHits();
    const std::uint64_t nLookups = manager.GetMoveCostCacheLookups();
    const std::uint64_t nSearches = GetHexSearchCount();
    ASSERT_EQ(Run(node), kBehaviorTreeSuccess);
    const std::int32_t nCost = OutInt();
    ASSERT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(manager.GetMoveCostCacheLookups() - nLookups, 2u);
    EXPECT_EQ(manager.GetMoveCostCacheHits() - nHits, 1u) << "the second run reads the stored cost";
    EXPECT_EQ(GetHexSearchCount() - nSearches, 1u);

    manager.SetMoveCostCacheEnabled(false);
    manager.ClearMoveCostCache();
    for (int nRun = 0; nRun < 2; ++nRun) {
        ASSERT_EQ(Run(node), kBehaviorTreeSuccess);
        EXPECT_EQ(OutInt(), nCost) << "the same cost, searched";
    }
    EXPECT_EQ(GetHexSearchCount() - nSearches, 3u);
    EXPECT_EQ(manager.GetMoveCostCacheHits() - nHits, 1u);
    manager.SetCachedMoveCost(1, 2, 4242);
    EXPECT_EQ(manager.GetCachedMoveCost(1, 2), 0) << "nothing is stored while switched off";
    manager.SetMoveCostCacheEnabled(true);
    EXPECT_TRUE(manager.IsMoveCostCacheClear());
}

TEST_F(PlaceInfoTest, TheMoveCostCacheHoldsAreaFiveHundred)
{
    CAIManager& manager = m_pAi->Get();
    // Area ids run to 500: the pairs with area 500 have their own entries
    // and write nothing beyond the table.
    manager.SetCachedMoveCost(500, 500, 11);
    manager.SetCachedMoveCost(500, 499, 12);
    manager.SetCachedMoveCost(499, 500, 13);
    EXPECT_EQ(manager.GetCachedMoveCost(500, 500), 11);
    EXPECT_EQ(manager.GetCachedMoveCost(500, 499), 12);
    EXPECT_EQ(manager.GetCachedMoveCost(499, 500), 13);
    EXPECT_EQ(manager.GetCachedMoveCost(1, 0), 0) << "the neighbouring entries stay unknown";
    manager.SetCachedMoveCost(501, 0, 14);
    manager.SetCachedMoveCost(-1, 0, 15);
    EXPECT_EQ(manager.GetCachedMoveCost(501, 0), 0);
    EXPECT_EQ(manager.GetCachedMoveCost(-1, 0), 0);
    manager.ClearMoveCostCache();
    EXPECT_EQ(manager.GetCachedMoveCost(500, 500), 0) << "a cleared cache forgets every pair";
}

} // namespace
