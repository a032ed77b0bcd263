#include "game/ai/conditions/ConditionDispatch.h"
#include "game/ai/conditions/VariableConditions.h"
#include "game/ai/lists/HeapList.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/TroopsData.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kAgentArmyUnit = 1;
constexpr int kAgentTroops = 2;
constexpr int kAgentDistrict = 3;
constexpr int kAgentForce = 4;

class ConditionTest : public testsupport::CAiNodeFixture {
protected:
    // The condition's answer for the words, with the given agent record.
    bool Holds(std::int32_t nId, std::vector<std::int32_t> words, void* pAgent = nullptr, int nCount = -1)
    {
        const int nWords = nCount >= 0 ? nCount : static_cast<int>(words.size());
        return DispatchAICondition(nId, 0, m_pInstance, pAgent, words.empty() ? nullptr : words.data(),
                                   nWords);
    }

    void SetAgentType(int nType) { SetInt("AgentType", nType); }

    CGorvData& Root() const { return m_world.Root(); }
};

// --- Dispatch ---

TEST_F(ConditionTest, UndefinedIdsHoldWithoutReadingAnything)
{
    for (const std::int32_t nId : {0, -1, 125, 1000, INT_MIN, INT_MAX}) {
        EXPECT_TRUE(DispatchAICondition(nId, 0, nullptr, nullptr, nullptr, 0)) << nId;
        EXPECT_TRUE(DispatchAICondition(nId, 1, nullptr, nullptr, nullptr, 0)) << nId;
        EXPECT_STREQ(GetAIConditionName(nId), "") << nId;
    }
}

TEST_F(ConditionTest, EveryIdHasItsNamedRow)
{
    const std::pair<std::int32_t, const char*> samples[] = {
        {1, "CondAgentForceHostileTo"}, {11, "CondAreaValueLevelIs"},     {40, "CondForceMissing"},
        {54, "CondForceIs51"},          {83, "CondForceWaitDateReached"}, {108, "CondDistrictSwitchOn"},
        {124, "CondHexFacilityIsKind"}};
    for (const auto& [nId, pszName] : samples) EXPECT_STREQ(GetAIConditionName(nId), pszName) << nId;
    for (std::int32_t nId = 1; nId <= kMaxAIConditionId; ++nId)
        EXPECT_STRNE(GetAIConditionName(nId), "") << nId;
}

// A built predicate whose variable is absent is false, whatever the
// negate flag (the decorator applies the flag, not the dispatcher); the
// predicates not built yet hold. Id 40 holds for an absent force.
TEST_F(ConditionTest, AbsentVariablesMakeEveryBuiltPredicateFalse)
{
    int nBuilt = 0;
    for (std::int32_t nId = 1; nId <= kMaxAIConditionId; ++nId) {
        const std::vector<std::int32_t> words(5, KeyWord("Absent"));
        for (const std::uint8_t nNegate : {std::uint8_t{0}, std::uint8_t{1}}) {
            const bool bAnswer = DispatchAICondition(nId, nNegate, m_pInstance, nullptr, words.data(), 5);
            if (!IsAIConditionBuilt(nId))
                EXPECT_TRUE(bAnswer) << "pending id " << nId;
            else if (nId == 40)
                EXPECT_TRUE(bAnswer);
            else if (nId == 115)
                EXPECT_FALSE(bAnswer); // reads no variable: the word is no level
            else
                EXPECT_FALSE(bAnswer) << "id " << nId;
        }
        if (IsAIConditionBuilt(nId)) ++nBuilt;
    }
    EXPECT_EQ(nBuilt, kMaxAIConditionId); // every id has its predicate
}

TEST_F(ConditionTest, ShortWordBlocksReadZerosAndLongOnesAreHandedOnWhole)
{
    SetInt("Value", 5);
    // Id 20 (V0 > P1) with P1 missing compares with 0.
    EXPECT_TRUE(Holds(20, {KeyWord("Value")}));
    SetInt("Value", 0);
    EXPECT_FALSE(Holds(20, {KeyWord("Value")}));
    // A null block with a count reads zeros, not the null pointer.
    EXPECT_FALSE(DispatchAICondition(21, 0, m_pInstance, nullptr, nullptr, 3));
    EXPECT_FALSE(DispatchAICondition(20, 0, m_pInstance, nullptr, nullptr, -4));
    // More words than any predicate reads: the first ones count.
    std::vector<std::int32_t> words(128, 7);
    words[0] = KeyWord("Value");
    words[1] = -1;
    EXPECT_TRUE(Holds(20, words));
}

TEST_F(ConditionTest, ForceMissingAndForce51AreAnsweredByTheDispatcher)
{
    m_world.Force(3);
    CForceData& special = *Root().GetForce(51);
    SetPointer("None", Root().GetForce(0));
    SetPointer("Force", &m_world.Force(3).Record());
    SetPointer("Special", &special);
    SetPointer("District", Root().GetDistrict(3));
    SetPointer("Null", nullptr);

    struct Case {
        std::int32_t nCode;
        const char* pszKey;
        bool bMissing;
        bool bIs51;
    };
    const Case cases[] = {
        {0, "Absent", true, false},    {0, "Null", true, false},
        {0, "None", true, false},      {0, "Force", false, false},
        {1, "District", false, false}, {0, "Special", !IsValidRecord(&special), true},
        {12, "Force", true, false},    {-1, "Force", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Holds(40, {c.nCode, KeyWord(c.pszKey)}), c.bMissing) << c.pszKey << " code " << c.nCode;
        EXPECT_EQ(Holds(54, {c.nCode, KeyWord(c.pszKey)}), c.bIs51) << c.pszKey << " code " << c.nCode;
    }
}

// A variable that holds a record of another class than the predicate reads
// is false, never a misread of the other record's bytes.
TEST_F(ConditionTest, RecordsOfAnotherClassAreNotRead)
{
    CForceData& force = m_world.Force(3);
    force.SetFlags(2);
    force.SetRankId(2);
    Root().GetRank(2)->SetPermissionFlags(0xFF);
    CPersonData& ruler = *force.GetRuler();
    SetPointer("Force", &force);
    SetPointer("Person", &ruler);
    SetPointer("District", Root().GetDistrict(3));
    ASSERT_TRUE(Holds(121, {KeyWord("Force")}));
    ASSERT_TRUE(Holds(120, {KeyWord("Force"), 1}));
    for (const char* const pszKey : {"Person", "District"}) {
        EXPECT_FALSE(Holds(121, {KeyWord(pszKey)})) << pszKey;
        EXPECT_FALSE(Holds(120, {KeyWord(pszKey), 1})) << pszKey;
        EXPECT_FALSE(Holds(12, {KeyWord(pszKey)})) << pszKey;
        EXPECT_FALSE(Holds(83, {KeyWord(pszKey)})) << pszKey;
        EXPECT_FALSE(Holds(124, {KeyWord(pszKey), 0})) << pszKey;
        EXPECT_FALSE(Holds(3, {KeyWord(pszKey), KeyWord("Force")})) << pszKey;
    }
    EXPECT_FALSE(Holds(108, {KeyWord("Force"), 0}));
    // Code 0 names a force: a person there is no force at all.
    EXPECT_TRUE(Holds(40, {0, KeyWord("Person")}));
    EXPECT_FALSE(Holds(40, {4, KeyWord("Person")}));
}

// --- Integer variables ---

TEST_F(ConditionTest, IntegerComparisons)
{
    SetInt("A", 5);
    SetInt("B", 5);
    SetInt("C", -3);
    SetInt("One", 1);
    SetPointer("P", Root().GetForce(0));
    struct Case {
        std::int32_t nId;
        std::vector<std::int32_t> words;
        bool bHolds;
    };
    const Case cases[] = {
        {18, {KeyWord("A"), KeyWord("B")}, false},
        {18, {KeyWord("A"), KeyWord("C")}, true},
        {18, {KeyWord("C"), KeyWord("A")}, false},
        {18, {KeyWord("A"), KeyWord("P")}, false},
        {19, {KeyWord("A"), KeyWord("B")}, true},
        {19, {KeyWord("C"), KeyWord("B")}, false},
        {20, {KeyWord("A"), 4}, true},
        {20, {KeyWord("A"), 5}, false},
        {20, {KeyWord("C"), INT_MIN}, true},
        {21, {KeyWord("A"), 5}, true},
        {21, {KeyWord("C"), -2}, false},
        {31, {KeyWord("One")}, true},
        {31, {KeyWord("A")}, false},
        {31, {KeyWord("P")}, false},
        {37, {KeyWord("C"), -3}, true},
        {37, {KeyWord("C"), 3}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.nId, c.words), c.bHolds) << "id " << c.nId;
}

TEST_F(ConditionTest, VariablesEqualComparesIntegersOrPointersButNeverAMixedPair)
{
    CForceData* const pForce = Root().GetForce(3);
    SetInt("Five", 5);
    SetInt("AlsoFive", 5);
    SetInt("Six", 6);
    SetPointer("Force", pForce);
    SetPointer("SameForce", pForce);
    SetPointer("Other", Root().GetForce(4));
    // An integer holding the pointer's low bits still differs from it.
    SetInt("Bits", static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(pForce)));
    EXPECT_TRUE(Holds(23, {KeyWord("Five"), KeyWord("AlsoFive")}));
    EXPECT_FALSE(Holds(23, {KeyWord("Five"), KeyWord("Six")}));
    EXPECT_TRUE(Holds(23, {KeyWord("Force"), KeyWord("SameForce")}));
    EXPECT_FALSE(Holds(23, {KeyWord("Force"), KeyWord("Other")}));
    EXPECT_FALSE(Holds(23, {KeyWord("Bits"), KeyWord("Force")}));
    EXPECT_FALSE(Holds(23, {KeyWord("Force"), KeyWord("Five")}));
    EXPECT_FALSE(Holds(23, {KeyWord("Absent"), KeyWord("Absent")}));
}

TEST_F(ConditionTest, ListContainsByTheListTypeCode)
{
    void* pInts = GetOrCreateHeapList(Key("Ints"), kHeapListIntegers, m_pInstance);
    void* pPersons = GetOrCreateHeapList(Key("Persons"), kHeapListPersons, m_pInstance);
    ASSERT_TRUE(pInts && pPersons);
    static_cast<HeapIntList*>(pInts)->Append(42);
    CPersonData* const pPerson = Root().GetPersonAt(7);
    static_cast<HeapPointerList*>(pPersons)->AppendToSharedList(pPerson);
    SetInt("Wanted", 42);
    SetInt("Other", 41);
    SetPointer("Person", pPerson);
    SetPointer("Stranger", Root().GetPersonAt(8));
    SetPointer("NullList", nullptr);
    SetPointer("NotAList", pPerson);

    struct Case {
        std::int32_t nCode;
        const char* pszElement;
        const char* pszList;
        bool bHolds;
    };
    const Case cases[] = {
        {14, "Wanted", "Ints", true},     {14, "Other", "Ints", false},     {14, "Person", "Ints", false},
        {4, "Person", "Persons", true},   {3, "Person", "Persons", true},   {4, "Stranger", "Persons", false},
        {4, "Wanted", "Persons", false},  {14, "Wanted", "Persons", false}, {4, "Person", "Ints", false},
        {18, "Person", "Persons", false}, {-1, "Person", "Persons", false}, {4, "Person", "NullList", false},
        {4, "Person", "NotAList", false}, {4, "Person", "Absent", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Holds(24, {c.nCode, KeyWord(c.pszElement), KeyWord(c.pszList)}), c.bHolds)
            << c.nCode << " " << c.pszElement << " in " << c.pszList;
}

TEST_F(ConditionTest, CautionEntriesHoldTheirArmyUnits)
{
    CArmyUnitData& inside = m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10));
    CArmyUnitData& outside = m_world.ForceArmyUnit(2, 3, HexIdAt(12, 10));
    CCautionTroopsData& first = *Root().GetCautionTroops(1);
    CCautionTroopsData& second = *Root().GetCautionTroops(2);
    first.SetTroopsId(5);
    second.SetTroopsId(6);
    second.GetArmyUnits().AppendToSharedList(&inside);
    void* pEntries = GetOrCreateHeapList(Key("Entries"), kHeapListCautionTroops, m_pInstance);
    ASSERT_NE(pEntries, nullptr);
    static_cast<HeapPointerList*>(pEntries)->AppendToSharedList(&first);
    static_cast<HeapPointerList*>(pEntries)->AppendToSharedList(&second);
    SetPointer("First", &first);
    SetPointer("Second", &second);
    SetPointer("Inside", &inside);
    SetPointer("Outside", &outside);
    SetPointer("Invalid", Root().GetArmyUnit(0));

    EXPECT_TRUE(Holds(3, {KeyWord("Second"), KeyWord("Inside")}));
    EXPECT_FALSE(Holds(3, {KeyWord("First"), KeyWord("Inside")}));
    EXPECT_FALSE(Holds(3, {KeyWord("Second"), KeyWord("Outside")}));
    EXPECT_FALSE(Holds(3, {KeyWord("Second"), KeyWord("Invalid")}));
    EXPECT_TRUE(Holds(4, {KeyWord("Entries"), KeyWord("Inside")}));
    EXPECT_FALSE(Holds(4, {KeyWord("Entries"), KeyWord("Outside")}));
    // An entry that is no longer in use fails id 3, not id 4 (whose entries
    // are not tested).
    second.SetTroopsId(0);
    EXPECT_FALSE(Holds(3, {KeyWord("Second"), KeyWord("Inside")}));
    EXPECT_TRUE(Holds(4, {KeyWord("Entries"), KeyWord("Inside")}));
    second.GetArmyUnits().ClearSharedList();
}

// --- Record kinds and fields ---

TEST_F(ConditionTest, RecordKindBySelector)
{
    m_world.Force(3);
    CCityData& city = m_world.City(1, 3, HexIdAt(10, 10));
    SetPointer("Force", Root().GetForce(3));
    SetPointer("City", &city);
    SetPointer("Hex", Root().GetHex(HexIdAt(3, 3)));
    for (std::int32_t nSelector = -1; nSelector <= 11; ++nSelector) {
        EXPECT_EQ(Holds(17, {KeyWord("Force"), nSelector}), nSelector == 0) << nSelector;
        // A city is of kind 5 (city), never 2 (the abstract foothold).
        EXPECT_EQ(Holds(17, {KeyWord("City"), nSelector}), nSelector == 8) << nSelector;
        EXPECT_EQ(Holds(17, {KeyWord("Hex"), nSelector}), nSelector == 7) << nSelector;
    }
    EXPECT_TRUE(Holds(22, {KeyWord("Force")}));
    SetPointer("None", Root().GetForce(0));
    EXPECT_FALSE(Holds(22, {KeyWord("None")}));
    EXPECT_FALSE(Holds(17, {KeyWord("None"), 0}));
}

TEST_F(ConditionTest, AreaValueLevelByCountAndSelector)
{
    m_world.Force(3);
    m_world.City(1, 3, HexIdAt(10, 10));
    CAreaData& area = m_world.Area(1, 1, HexIdAt(11, 10));
    area.SetValue1(450);  // level 3
    area.SetValue2(50);   // level 1
    area.SetValue3(1000); // level 5
    SetPointer("Area", &area);
    const std::int32_t a = KeyWord("Area");
    struct Case {
        std::vector<std::int32_t> words;
        bool bHolds;
    };
    const Case cases[] = {
        {{a, 3}, true},    {{a, 1}, false},   {{a, 0, 3}, true},  {{a, 1, 1}, true},  {{a, 1, 3}, false},
        {{a, 2, 5}, true}, {{a, 7, 0}, true}, {{a, -1, 0}, true}, {{a, 7, 3}, false}, {{a, 3, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Holds(11, c.words), c.bHolds) << c.words.size() << " words, " << c.words[1];
    // Three words are always selector and level: selector 3 selects no
    // value, so only level 0 holds.
    EXPECT_TRUE(Holds(11, {a, 3, 0}));
    // A count of 1 is not the short form: selector 0 (padding) and level 0.
    EXPECT_FALSE(Holds(11, {a}));
}

TEST_F(ConditionTest, GovernorAndCityPostsCountPersonIds1To6000)
{
    m_world.Force(3);
    CCityData& city = m_world.City(1, 3, HexIdAt(10, 10));
    // The city of a foothold is the city of the area its hex lies in.
    CAreaData& area = m_world.Area(1, 1, HexIdAt(10, 10));
    SetPointer("Area", &area);
    SetPointer("City", &city);
    struct Case {
        int nPerson;
        bool bFilled;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{6000, true}, Case{6001, false}}) {
        area.SetPerson(c.nPerson);
        city.SetFirstPostHolder(c.nPerson);
        city.SetSecondPostHolder(0);
        EXPECT_EQ(Holds(12, {KeyWord("Area")}), c.bFilled) << c.nPerson;
        EXPECT_EQ(Holds(14, {KeyWord("City")}), c.bFilled) << c.nPerson;
        EXPECT_FALSE(Holds(13, {KeyWord("City")})) << c.nPerson;
        city.SetSecondPostHolder(c.nPerson);
        EXPECT_EQ(Holds(13, {KeyWord("City")}), c.bFilled) << c.nPerson;
    }
}

TEST_F(ConditionTest, PurposesOfTheAgentAndOfVariables)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10));
    CForceData& force = m_world.Force(3);
    CDistrictData& district = *Root().GetDistrict(3);
    CTroopsData& troops = *Root().GetTroops(4);
    unit.SetTroopsId(4);
    ASSERT_TRUE(IsValidRecord(&troops));
    force.SetPurpose(-7);
    district.SetPurpose(-128);
    troops.SetPurpose(9);

    SetAgentType(kAgentDistrict);
    EXPECT_TRUE(Holds(25, {-7}, &district));
    EXPECT_FALSE(Holds(25, {249}, &district)); // the purpose is signed
    EXPECT_TRUE(Holds(26, {-128}, &district));
    EXPECT_FALSE(Holds(27, {9}, &district)); // a district agent has no troops
    SetAgentType(kAgentTroops);
    EXPECT_TRUE(Holds(27, {9}, &troops));
    EXPECT_FALSE(Holds(27, {8}, &troops));
    SetAgentType(kAgentForce);
    EXPECT_TRUE(Holds(25, {-7}, &force));
    EXPECT_FALSE(Holds(26, {-128}, &force));
    SetAgentType(kAgentArmyUnit);
    EXPECT_TRUE(Holds(26, {-128}, &unit));

    SetPointer("Troops", &troops);
    SetPointer("Unit", &unit);
    SetPointer("NoTroops", Root().GetTroops(0));
    unit.SetByteD(2); // the engage mode byte, the unit's AI action
    EXPECT_TRUE(Holds(28, {KeyWord("Troops"), 9}));
    EXPECT_FALSE(Holds(28, {KeyWord("NoTroops"), 0}));
    EXPECT_TRUE(Holds(29, {KeyWord("Unit"), 2}));
    EXPECT_FALSE(Holds(29, {KeyWord("Unit"), 1}));
}

TEST_F(ConditionTest, WaitDateIsReachedOnTheDayAndHour)
{
    CForceData& force = m_world.Force(3);
    SetPointer("Force", &force);
    m_world.DateHour(1190, 5, 11, 6);
    struct Case {
        GameDate wait;
        bool bReached;
    };
    const Case cases[] = {
        {{1190, 5, 11, 6, 0}, true}, {{1190, 5, 11, 7, 0}, false},  {{1190, 5, 11, 5, 0}, true},
        {{1191, 1, 1, 0, 0}, false}, {{1189, 12, 30, 23, 0}, true},
    };
    for (const Case& c : cases) {
        force.SetDate(c.wait);
        EXPECT_EQ(Holds(83, {KeyWord("Force")}), c.bReached) << c.wait.m_nYear << "-" << int{c.wait.m_nHour};
    }
}

TEST_F(ConditionTest, DistrictSwitchSelectorsTestTheirBits)
{
    m_world.Force(3);
    CDistrictData& district = *Root().GetDistrict(3);
    SetPointer("District", &district);
    struct Bit {
        bool bByte;
        int nBit;
    };
    const Bit bits[18] = {{true, 2},   {true, 3},   {true, 4},   {true, 5},   {true, 6},   {false, 3},
                          {false, 4},  {false, 5},  {false, 6},  {false, 7},  {false, 8},  {false, 9},
                          {false, 10}, {false, 14}, {false, 11}, {false, 12}, {false, 13}, {true, 7}};
    for (int nSelector = 0; nSelector < 18; ++nSelector) {
        const Bit bit = bits[nSelector];
        district.SetAISwitches(bit.bByte ? 1 << bit.nBit : 0, bit.bByte ? 0u : 1u << bit.nBit);
        for (int nAsked = -1; nAsked <= 18; ++nAsked)
            EXPECT_EQ(Holds(108, {KeyWord("District"), nAsked}), nAsked == nSelector)
                << "bit of selector " << nSelector << " asked by " << nAsked;
    }
    // A new district's reset values switch everything on.
    m_world.Force(5);
    SetPointer("New", Root().GetDistrict(5));
    for (int nSelector = 0; nSelector < 18; ++nSelector)
        EXPECT_TRUE(Holds(108, {KeyWord("New"), nSelector})) << nSelector;
    EXPECT_FALSE(Holds(108, {KeyWord("New"), 18}));
}

TEST_F(ConditionTest, DistrictSettingAndModes)
{
    m_world.Force(3);
    CDistrictData& district = *Root().GetDistrict(3);
    SetPointer("District", &district);
    const std::int32_t d = KeyWord("District");
    EXPECT_TRUE(Holds(110, {d, 0})); // reset value 1
    district.SetAISetting(5);
    EXPECT_TRUE(Holds(110, {d, 4}));
    EXPECT_FALSE(Holds(110, {d, 3}));
    district.SetAISetting(6);
    EXPECT_FALSE(Holds(110, {d, 5}));

    // Selector 0 the first byte, 1 the third, 2 the second; values other
    // than 1 and 2 ask for 0.
    district.SetAIMode(0, 1);
    district.SetAIMode(1, 2);
    district.SetAIMode(2, 0);
    struct Case {
        std::int32_t nSelector;
        std::int32_t nValue;
        bool bHolds;
    };
    const Case cases[] = {{0, 1, true},  {1, 0, true},  {1, 7, true},   {1, 2, false}, {2, 2, true},
                          {2, 1, false}, {3, 0, false}, {-1, 0, false}, {0, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Holds(111, {d, c.nSelector, c.nValue}), c.bHolds) << c.nSelector << " " << c.nValue;
}

TEST_F(ConditionTest, LeadingBytesOfDistrictsAndArmyUnits)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10));
    CDistrictData& district = *Root().GetDistrict(3);
    SetPointer("Unit", &unit);
    SetPointer("District", &district);
    unit.SetUnitKind(2);
    EXPECT_TRUE(Holds(123, {KeyWord("Unit"), 1})); // a transport
    EXPECT_FALSE(Holds(123, {KeyWord("Unit"), 0}));
    EXPECT_TRUE(Holds(123, {KeyWord("District"), 2})); // force id 3
    EXPECT_TRUE(Holds(118, {KeyWord("District"), 1})); // the main district
    EXPECT_FALSE(Holds(118, {KeyWord("District"), 3}));
    EXPECT_FALSE(Holds(123, {KeyWord("Unit"), INT_MAX})); // no wrap of P1 + 1
    SetPointer("Null", nullptr);
    EXPECT_FALSE(Holds(123, {KeyWord("Null"), -1}));
}

TEST_F(ConditionTest, FacilityKindsSkipFacility13)
{
    for (int nFacility = 1; nFacility <= 14; ++nFacility) m_world.Facility(nFacility, 1);
    CObjectData& object = m_world.MapObject(100, HexIdAt(30, 30), 3);
    SetPointer("Hex", Root().GetHex(HexIdAt(30, 30)));
    SetPointer("EmptyHex", Root().GetHex(HexIdAt(31, 30)));
    for (int nFacility = 3; nFacility <= 14; ++nFacility) {
        SetPointer("Facility", Root().GetFacility(nFacility));
        object.SetFacilityId(nFacility);
        for (std::int32_t nKind = -1; nKind <= 11; ++nKind) {
            const int nExpected = nKind < 0 || nKind > 10 ? -1 : nKind == 10 ? 14 : nKind + 3;
            EXPECT_EQ(Holds(119, {KeyWord("Facility"), nKind}), nFacility == nExpected)
                << nFacility << "/" << nKind;
            EXPECT_EQ(Holds(124, {KeyWord("Hex"), nKind}), nFacility == nExpected)
                << nFacility << "/" << nKind;
        }
        EXPECT_FALSE(Holds(124, {KeyWord("EmptyHex"), 0}));
    }
}

TEST_F(ConditionTest, RankFlagBitsAndProtectFlag)
{
    CForceData& force = m_world.Force(3);
    force.SetRankId(2);
    CRankData& rank = *Root().GetRank(2);
    SetPointer("Force", &force);
    rank.SetPermissionFlags(0xFF);
    for (std::int32_t nBit = -1; nBit <= 4; ++nBit)
        EXPECT_EQ(Holds(120, {KeyWord("Force"), nBit}), nBit >= 0 && nBit <= 3) << nBit;
    rank.SetPermissionFlags(0x04);
    EXPECT_TRUE(Holds(120, {KeyWord("Force"), 2}));
    EXPECT_FALSE(Holds(120, {KeyWord("Force"), 1}));

    EXPECT_FALSE(Holds(121, {KeyWord("Force")}));
    force.SetFlags(2);
    EXPECT_TRUE(Holds(121, {KeyWord("Force")}));
    force.SetFlags(4);
    EXPECT_FALSE(Holds(121, {KeyWord("Force")}));
}

TEST_F(ConditionTest, EnvironmentValue5ReadsTwo)
{
    for (std::int32_t nValue = -1; nValue <= 3; ++nValue)
        EXPECT_EQ(Holds(115, {nValue}), nValue == 2) << nValue;
}

TEST_F(ConditionTest, AimAtPlayerSteps)
{
    m_world.Force(3);
    m_world.Force(4);
    m_world.SetPlayerForce(3);
    CDistrictData& player = *Root().GetDistrict(3);
    CDistrictData& other = *Root().GetDistrict(4);
    SetPointer("Player", &player);
    SetPointer("Other", &other);
    // Step 1: the player's own district, whatever the percentage.
    EXPECT_TRUE(Holds(116, {KeyWord("Player"), 101}));
    // Step 3 with an empty foothold list (step 2 skipped): the environment
    // value 2 is at least any remainder.
    EXPECT_TRUE(Holds(116, {KeyWord("Other"), 101}));
    // Step 2: the player holds one of three footholds, 33 per cent.
    m_world.City(1, 3, HexIdAt(10, 10));
    m_world.City(2, 4, HexIdAt(20, 10));
    m_world.City(3, 4, HexIdAt(30, 10));
    EXPECT_TRUE(Holds(116, {KeyWord("Other"), 33}));
    EXPECT_TRUE(Holds(116, {KeyWord("Other"), 34})); // step 3 again
    EXPECT_FALSE(Holds(116, {KeyWord("Absent"), 0}));
}

} // namespace
