#include "game/ai/nodes/ArmyInfoNodes.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/rules/armies/ArmyEvaluation.h"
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

constexpr int kAgentTroops = 2;
constexpr int kAgentDistrict = 3;

class ArmyInfoTest : public testsupport::CInfoReaderFixture {
protected:
    void SetUp() override
    {
        CInfoReaderFixture::SetUp();
        m_pForce = &m_world.Force(3).Record();
        m_world.Force(4);
        m_world.Area(1, 1, HexIdAt(10, 10));
        m_pCity = &m_world.City(1, 3, HexIdAt(10, 10));
        m_pUnit = &m_world.ForceArmyUnit(5, 3, HexIdAt(12, 10), 1);
        m_pOther = &m_world.ForceArmyUnit(6, 3, HexIdAt(13, 10), 1);
    }
    void TearDown() override
    {
        for (int n = 1; n <= 3; ++n) Root().GetCautionTroops(n)->Reset();
        CInfoReaderFixture::TearDown();
    }
    // Puts the army units into troops record nTroops.
    CTroopsData& TroopsOf(int nTroops, std::initializer_list<CArmyUnitData*> units)
    {
        for (CArmyUnitData* const pUnit : units) pUnit->SetTroopsId(nTroops);
        return *Root().GetTroops(nTroops);
    }

    CForceData* m_pForce = nullptr;
    CCityData* m_pCity = nullptr;
    CArmyUnitData* m_pUnit = nullptr;
    CArmyUnitData* m_pOther = nullptr;
};

// --- Army units ---

TEST_F(ArmyInfoTest, ArmyUnitCodes)
{
    CArmyUnitData& unit = *m_pUnit;
    unit.SetUnitKind(2);
    unit.SetOrderKind(7);
    unit.SetLockedTarget(6, 1234);
    unit.SetLimitedValue(55);
    unit.SetSoldiers(3000);
    unit.SetGold(800);
    unit.SetFood(900);
    unit.SetEvalValue(-6);
    SetAgentType(0);

    struct Case {
        int nCode;
        std::int32_t nExpected;
    };
    const Case cases[] = {
        {0, 5},
        {2, 2},
        {7, 7},
        {9, 6},
        {10, 1234},
        {11, unit.GetMorale()},
        {17, -6},
        {20, 800},
        {21, 900},
        {22, 3000},
        {23, static_cast<std::int32_t>(EvaluateArmyUnitVsFoothold(&unit))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read<CVariableGetArmyInfoNode>(&unit, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutInt(), c.nExpected) << c.nCode;
    }
    const struct {
        int nCode;
        const void* pExpected;
    } records[] = {
        {1, &m_world.LeaderOf(5)},
        {3, unit.GetTroops()},
        {4, m_pCity},
        {5, m_pForce},
        {6, &m_world.Hex(HexIdAt(12, 10))},
        {12, unit.GetFormation()},
        {16, m_world.Hex(HexIdAt(12, 10)).GetArea()},
    };
    for (const auto& c : records) {
        EXPECT_EQ(Read<CVariableGetArmyInfoNode>(&unit, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutPointer(), c.pExpected) << c.nCode;
    }
    for (const int nCode : {-1, 24}) {
        EXPECT_EQ(Read<CVariableGetArmyInfoNode>(&unit, nCode), kBehaviorTreeFailure) << nCode;
        EXPECT_FALSE(HasOut());
    }
    EXPECT_EQ(Read<CVariableGetArmyInfoNode>(Root().GetArmyUnit(0), 0), kBehaviorTreeFailure);
}

TEST_F(ArmyInfoTest, StocksAndSoldiersNeedAgentTypeAndFollowTheActingLeader)
{
    CArmyUnitData& unit = *m_pUnit;
    unit.SetSoldiers(2000);
    unit.SetGold(1000);
    unit.SetFood(500);
    CPersonData& head = *m_pForce->GetRuler();
    head.SetRuleCounter(0, 50); // bonus 1
    head.SetRuleCounter(3, 10); // bonus 4
    head.SetRuleCounter(4, 40); // bonus 5

    SetAgentType(0);
    for (const int nCode : {13, 14, 15}) {
        EXPECT_EQ(Read<CVariableGetArmyInfoNode>(&unit, nCode), kBehaviorTreeFailure)
            << "no AgentType, " << nCode;
        EXPECT_FALSE(HasOut());
    }
    SetAgentType(kAgentDistrict);
    const struct {
        int nCode;
        std::int32_t nExpected;
    } cases[] = {
        {13, 1000 - 1000 * 150 * 10 / 10000}, // 850
        {14, 500 - 500 * 150 * 40 / 10000},   // 200
        {15, 2000 + 2000 * 150 * 50 / 10000}, // 3500
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read<CVariableGetArmyInfoNode>(&unit, c.nCode, Root().GetDistrict(3)),
                  kBehaviorTreeSuccess);
        EXPECT_EQ(OutInt(), c.nExpected) << c.nCode;
    }
    // An agent type that names no acting leader: the modifier is 0.
    SetAgentType(9);
    EXPECT_EQ(Read<CVariableGetArmyInfoNode>(&unit, 13, Root().GetDistrict(3)), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 1000);
}

TEST_F(ArmyInfoTest, TargetAndItsListKind)
{
    CArmyUnitData& unit = *m_pUnit;
    struct Case {
        int nKind;
        int nIndex;
        const void* pTarget;    // code 8
        std::int32_t nListKind; // code 19; INT_MIN: nothing written
    };
    const Case cases[] = {
        {5, 1, m_pCity, kHeapListCities},
        {6, 2, Root().GetGate(2), kHeapListGates},
        {9, HexIdAt(3, 4), &m_world.Hex(HexIdAt(3, 4)), kHeapListHexes},
        {27, 6, m_pOther, kHeapListArmyUnits},
        {27, 900, Root().GetArmyUnit(0), kHeapListArmyUnits}, // beyond the pool: unit 0
        {11, 70, nullptr, kHeapListObjects},                  // a map object: a null pointer
        {2, 1, nullptr, kHeapListFootholds},
        {7, 3, nullptr, kHeapListForces},
        {8, 3, nullptr, kHeapListDistricts},
        {10, 1, nullptr, kHeapListAreas},
        {14, 1, nullptr, kHeapListPersons},
        {29, 1, nullptr, kHeapListTroops},
        {3, 1, nullptr, INT_MIN},
    };
    for (const Case& c : cases) {
        unit.SetTarget(c.nKind, c.nIndex);
        ASSERT_EQ(unit.GetTargetKind(), c.nKind);
        EXPECT_EQ(Read<CVariableGetArmyInfoNode>(&unit, 8), kBehaviorTreeSuccess) << c.nKind;
        EXPECT_TRUE(HasPointer("Out")) << c.nKind;
        EXPECT_EQ(OutPointer(), c.pTarget) << c.nKind;
        EXPECT_EQ(Read<CVariableGetArmyInfoNode>(&unit, 19), kBehaviorTreeSuccess) << c.nKind;
        EXPECT_EQ(OutInt(), c.nListKind) << c.nKind;
    }
}

TEST_F(ArmyInfoTest, RouteHexesAreListedWhenTheyNameAHex)
{
    CArmyUnitData& unit = *m_pUnit;
    unit.SetRouteHex(0, HexIdAt(13, 10));
    unit.SetRouteHex(1, worldbuild::kNoHex);
    unit.SetRouteHex(2, HexIdAt(14, 10));
    unit.SetRouteHex(3, worldbuild::kNoHex);
    unit.SetRouteHex(4, HexIdAt(15, 10));
    EXPECT_EQ(Read<CVariableGetArmyInfoNode>(&unit, 18), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(&m_world.Hex(HexIdAt(13, 10)), &m_world.Hex(HexIdAt(14, 10)),
                                 &m_world.Hex(HexIdAt(15, 10))));
}

// --- Troops ---

TEST_F(ArmyInfoTest, TroopsSumsAndRecords)
{
    m_pUnit->SetGold(100);
    m_pUnit->SetFood(200);
    m_pUnit->SetSoldiers(1000);
    m_pOther->SetGold(10);
    m_pOther->SetFood(20);
    m_pOther->SetSoldiers(500);
    CTroopsData& troops = TroopsOf(7, {m_pOther, m_pUnit});
    troops.SetPurpose(12);
    troops.SetEvalValue(44);
    ASSERT_TRUE(IsValidRecord(&troops));
    SetAgentType(0);
    const float fStrength = EvaluateArmyUnitVsFoothold(m_pUnit) + EvaluateArmyUnitVsFoothold(m_pOther);

    struct Case {
        int nCode;
        std::int32_t nExpected;
    };
    const Case cases[] = {
        {0, 7}, {1, 12}, {6, 44}, {8, 110}, {9, 220}, {10, 1500}, {13, static_cast<std::int32_t>(fStrength)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&troops, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutInt(), c.nExpected) << c.nCode;
    }
    EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&troops, 7), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), Root().GetDistrict(3));
    EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&troops, 3), kBehaviorTreeSuccess);
    qlib::ptr_list<CArmyUnitData*> units;
    troops.GetArmyUnits(units);
    std::vector<void*> expected(units.begin(), units.end());
    units.ClearSharedList();
    EXPECT_EQ(OutList(), expected);
    EXPECT_EQ(expected.size(), 2u);

    // The lead unit: the commander's when he leads one, else the lowest id.
    EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&troops, 2), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), m_pUnit);
    troops.SetLeaderId(m_world.LeaderOf(6).GetPersonId());
    m_world.LeaderOf(6).SetLocation(static_cast<int>(ELocationType::ArmyUnit), 6);
    EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&troops, 2), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), m_pOther);

    // Codes 11 and 12 need "AgentType"; without an acting leader they are the sums.
    for (const int nCode : {11, 12}) {
        Board().RemoveByName("AgentType");
        EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&troops, nCode), kBehaviorTreeFailure) << nCode;
    }
    SetAgentType(1);
    EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&troops, 11), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 110);
    EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&troops, 12), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 220);
    EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(Root().GetTroops(9), 0), kBehaviorTreeFailure) << "no units";
}

TEST_F(ArmyInfoTest, TroopsTargetByPurpose)
{
    CTroopsData& troops = TroopsOf(7, {m_pUnit});
    m_world.Area(3, 1, HexIdAt(40, 40));
    m_world.MapObject(120, HexIdAt(41, 41), 5);
    Root().GetCautionTroops(2)->SetTroopsId(1);
    struct Case {
        int nPurpose;
        int nIndex;
        const void* pExpected; // null: nothing written
    };
    const Case cases[] = {
        {0, 1, m_pCity},
        {18, 61, Root().FindFoothold(61)},
        {8, 62, nullptr},
        {1, 2, Root().GetCautionTroops(2)},
        {19, 501, nullptr},
        {3, 3, Root().GetArea(3)},
        {21, 0, nullptr},
        {4, 120, Root().GetObject(120)},
        {20, 3001, nullptr},
        {5, 0, &m_world.Hex(0)},
        {7, HexIdAt(219, 219), &m_world.Hex(HexIdAt(219, 219))},
        {6, 48400, nullptr},
        {22, 1, nullptr},
    };
    for (const Case& c : cases) {
        troops.SetPurpose(c.nPurpose);
        troops.SetTargetIndex(c.nIndex);
        EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&troops, 4), kBehaviorTreeSuccess) << c.nPurpose;
        EXPECT_EQ(HasOut(), c.pExpected != nullptr) << c.nPurpose << " " << c.nIndex;
        EXPECT_EQ(OutPointer(), c.pExpected) << c.nPurpose;
    }
}

TEST_F(ArmyInfoTest, TroopsWaypointsStopAtTheFirstEmptyOne)
{
    CTroopsData& troops = TroopsOf(7, {m_pUnit});
    troops.SetWaypoint(0, HexIdAt(1, 1));
    troops.SetWaypoint(1, HexIdAt(2, 1));
    troops.SetWaypoint(3, HexIdAt(3, 1)); // after the empty third: not listed
    EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&troops, 14), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(&m_world.Hex(HexIdAt(1, 1)), &m_world.Hex(HexIdAt(2, 1))));
}

TEST_F(ArmyInfoTest, OwnTroopsSoldiersAreTheAgentsRaisedByItsBestLeader)
{
    CTroopsData& observed = TroopsOf(7, {m_pOther});
    CArmyUnitData& third = m_world.ForceArmyUnit(8, 3, HexIdAt(14, 10), 1);
    CTroopsData& own = TroopsOf(9, {m_pUnit, &third});
    m_pUnit->SetSoldiers(1000);
    third.SetSoldiers(1000);
    m_pOther->SetSoldiers(77);
    // The leaders of the agent's units: unit 8's is the stronger.
    m_world.LeaderOf(5).SetAbility(0, 60);
    m_world.LeaderOf(8).SetAbility(0, 80);
    m_world.LeaderOf(5).SetRuleCounter(0, 100);
    m_world.LeaderOf(8).SetRuleCounter(0, 20);

    SetAgentType(0);
    EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&observed, 5, &own), kBehaviorTreeSuccess)
        << "no agent troops";
    EXPECT_FALSE(HasOut());
    SetAgentType(kAgentTroops);
    EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&observed, 5, &own), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 2000 + 2000 * 150 * 20 / 10000);
    // Equal abilities: the first in list order leads.
    m_world.LeaderOf(8).SetAbility(0, 60);
    qlib::ptr_list<CArmyUnitData*> units;
    own.GetArmyUnits(units);
    const CArmyUnitData* const pFirst = *units.begin();
    units.ClearSharedList();
    const int nFirstBonus = pFirst == m_pUnit ? 100 : 20;
    EXPECT_EQ(Read<CVariableGetTroopsInfoNode>(&observed, 5, &own), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 2000 + 2000 * 150 * nFirstBonus / 10000);
}

// --- Caution entries ---

TEST_F(ArmyInfoTest, CautionArmyEntry)
{
    CCautionArmyUnitData& entry = *Root().GetCautionArmyUnit(4);
    entry.SetArmyUnitId(5);
    entry.SetFootholdId(1);
    entry.SetEvalValue(8);
    ASSERT_TRUE(IsValidRecord(&entry));
    EXPECT_EQ(Read<CVariableGetCautionArmyInfoNode>(&entry, 0), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 4);
    EXPECT_EQ(Read<CVariableGetCautionArmyInfoNode>(&entry, 1), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), static_cast<std::int32_t>(EvaluateArmyUnitVsFoothold(m_pUnit)));
    EXPECT_EQ(Read<CVariableGetCautionArmyInfoNode>(&entry, 2), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), m_pCity);
    EXPECT_EQ(Read<CVariableGetCautionArmyInfoNode>(&entry, 3), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), m_pUnit);
    EXPECT_EQ(Read<CVariableGetCautionArmyInfoNode>(&entry, 4), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 8);
    EXPECT_EQ(Read<CVariableGetCautionArmyInfoNode>(&entry, 5), kBehaviorTreeFailure);
    EXPECT_EQ(Read<CVariableGetCautionArmyInfoNode>(Root().GetCautionArmyUnit(5), 0), kBehaviorTreeFailure);
}

TEST_F(ArmyInfoTest, CautionTroopsEntry)
{
    CCautionTroopsData& entry = *Root().GetCautionTroops(1);
    entry.SetTroopsId(3);
    entry.SetWordA(1);
    entry.SetValueC(-9);
    entry.SetEvalValue(12);
    m_pUnit->SetSoldiers(600);
    m_pOther->SetSoldiers(400);
    m_world.LeaderOf(5).SetAbility(0, 50);
    m_world.LeaderOf(6).SetAbility(0, 90);
    m_world.LeaderOf(6).SetRuleCounter(0, 30);
    entry.GetArmyUnits().AppendToSharedList(m_pUnit);
    entry.GetArmyUnits().AppendToSharedList(m_pOther);
    const float fStrength = EvaluateArmyUnitVsFoothold(m_pUnit) + EvaluateArmyUnitVsFoothold(m_pOther);

    struct Case {
        int nCode;
        std::int32_t nExpected;
    };
    const Case cases[] = {
        {0, 3},  {1, static_cast<std::int32_t>(fStrength)},
        {3, -9}, {5, 1000 + 150 * 30 * 1000 / 10000},
        {6, 12}, {7, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read<CVariableGetCautionTroopsInfoNode>(&entry, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutInt(), c.nExpected) << c.nCode;
    }
    EXPECT_EQ(entry.GetStrength(), fStrength) << "code 1 keeps the strength in the entry";
    EXPECT_EQ(Read<CVariableGetCautionTroopsInfoNode>(&entry, 2), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(m_pUnit, m_pOther));
    EXPECT_EQ(Read<CVariableGetCautionTroopsInfoNode>(&entry, 4), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), m_pCity);
    EXPECT_EQ(Read<CVariableGetCautionTroopsInfoNode>(&entry, 8), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), m_pForce);

    // Without a valid leader code 5 writes 0, and code 8 names district 0's force.
    CCautionTroopsData& empty = *Root().GetCautionTroops(2);
    empty.SetTroopsId(4);
    EXPECT_EQ(Read<CVariableGetCautionTroopsInfoNode>(&empty, 5), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 0);
    EXPECT_EQ(Read<CVariableGetCautionTroopsInfoNode>(&empty, 8), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), Root().GetForce(0));
    EXPECT_EQ(Read<CVariableGetCautionTroopsInfoNode>(Root().GetCautionTroops(3), 0), kBehaviorTreeFailure);
}

// --- Formations and lists ---

TEST_F(ArmyInfoTest, FormationFactorsAndRequirement)
{
    CFormationData& formation = m_world.Formation(4, false);
    for (int n = 0; n < 5; ++n) formation.SetParameterFactor(n, 10 + n);
    formation.SetRequirement(3000);
    const std::int32_t expected[] = {10, 11, 12, 14, 13, 3000};
    for (int nCode = 0; nCode < 6; ++nCode) {
        EXPECT_EQ(Read<CVariableGetFormationInfoNode>(&formation, nCode), kBehaviorTreeSuccess) << nCode;
        EXPECT_EQ(OutInt(), expected[nCode]) << nCode;
    }
    EXPECT_EQ(Read<CVariableGetFormationInfoNode>(&formation, 6), kBehaviorTreeFailure);
    EXPECT_EQ(Read<CVariableGetFormationInfoNode>(Root().GetFormation(0), 0), kBehaviorTreeFailure);
}

TEST_F(ArmyInfoTest, ListLengthCountsPointerAndIntegerLists)
{
    auto* const pUnits =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("Units"), kHeapListArmyUnits, m_pInstance));
    auto* const pNumbers =
        static_cast<HeapIntList*>(GetOrCreateHeapList(Key("Numbers"), kHeapListIntegers, m_pInstance));
    ASSERT_NE(pUnits, nullptr);
    ASSERT_NE(pNumbers, nullptr);
    pUnits->AppendToSharedList(m_pUnit);
    pUnits->AppendToSharedList(m_pOther);
    for (const int nValue : {4, 5, 6}) pNumbers->Append(nValue);
    SetPointer("Null", nullptr);

    struct Case {
        const char* what;
        int nKind;
        const char* pszList;
        std::int32_t nExpected; // INT_MIN: Failure
    };
    const Case cases[] = {
        {"army units", kHeapListArmyUnits, "Units", 2},
        {"integers", kHeapListIntegers, "Numbers", 3},
        {"kind 18", 18, "Units", INT_MIN},
        {"kind -1", -1, "Units", INT_MIN},
        {"no list", kHeapListArmyUnits, "Missing", INT_MIN},
        {"a null pointer", kHeapListArmyUnits, "Null", INT_MIN},
        {"an integer list read as a pointer list", kHeapListPersons, "Numbers", INT_MIN},
    };
    for (const Case& c : cases) {
        Board().RemoveByName("Out");
        auto& node = MakeNode<CVariableGetListLengthNode>({c.nKind, KeyWord(c.pszList), KeyWord("Out")});
        EXPECT_EQ(Run(node), c.nExpected == INT_MIN ? kBehaviorTreeFailure : kBehaviorTreeSuccess) << c.what;
        EXPECT_EQ(OutInt(), c.nExpected) << c.what;
    }
    EXPECT_FALSE(HasPointer("Missing")) << "no list is created";
}

TEST_F(ArmyInfoTest, FindItemIndexGivesTheFirstPosition)
{
    auto* const pUnits =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("Units"), kHeapListArmyUnits, m_pInstance));
    auto* const pNumbers =
        static_cast<HeapIntList*>(GetOrCreateHeapList(Key("Numbers"), kHeapListIntegers, m_pInstance));
    auto* const pCaution = static_cast<HeapPointerList*>(
        GetOrCreateHeapList(Key("Caution"), kHeapListCautionTroops, m_pInstance));
    auto* const pEmpty = GetOrCreateHeapList(Key("Empty"), kHeapListArmyUnits, m_pInstance);
    ASSERT_TRUE(pUnits && pNumbers && pCaution && pEmpty);
    pUnits->AppendToSharedList(m_pOther);
    pUnits->AppendToSharedList(m_pUnit);
    pUnits->AppendToSharedList(m_pUnit);
    for (const int nValue : {9, 7, 7}) pNumbers->Append(nValue);
    CCautionTroopsData& unused = *Root().GetCautionTroops(3); // not in use, still found
    pCaution->AppendToSharedList(&unused);
    SetPointer("Unit", m_pUnit);
    SetPointer("Invalid", Root().GetArmyUnit(0));
    SetPointer("Entry", &unused);
    SetInt("Seven", 7);

    struct Case {
        const char* what;
        int nKind;
        const char* pszItem;
        const char* pszList;
        std::int32_t nExpected; // INT_MIN: Failure
    };
    const Case cases[] = {
        {"the first of two", kHeapListArmyUnits, "Unit", "Units", 1},
        {"an integer", kHeapListIntegers, "Seven", "Numbers", 1},
        {"a caution entry need not be valid", kHeapListCautionTroops, "Entry", "Caution", 0},
        {"an empty list", kHeapListArmyUnits, "Unit", "Empty", INT_MIN},
        {"an item that is not valid", kHeapListArmyUnits, "Invalid", "Units", INT_MIN},
        {"no item", kHeapListArmyUnits, "Missing", "Units", INT_MIN},
        {"no list", kHeapListArmyUnits, "Unit", "Missing", INT_MIN},
        {"kind 18", 18, "Unit", "Units", INT_MIN},
    };
    for (const Case& c : cases) {
        Board().RemoveByName("Out");
        auto& node = MakeNode<CVariableGetFindItemIndexNode>(
            {c.nKind, KeyWord(c.pszItem), KeyWord(c.pszList), KeyWord("Out")});
        EXPECT_EQ(Run(node), c.nExpected == INT_MIN ? kBehaviorTreeFailure : kBehaviorTreeSuccess) << c.what;
        EXPECT_EQ(OutInt(), c.nExpected) << c.what;
    }
}

} // namespace
