#include "game/ai/nodes/district/DistrictCautionNodes.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

template <class T> bool Holds(const qlib::ptr_list<T>& list, const void* pElement)
{
    return std::find(list.begin(), list.end(), pElement) != list.end();
}

// District 3 (force 3) runs with city 1; force 5's army units 11..14 stand
// in the field near it. Cities 2 (district 3) and 7 (district 5, force 5)
// are footholds of the agent's force and of the enemy.
class CautionNodesTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_world.Force(3);
        m_world.Force(5);
        m_pOwnCity = &m_world.City(1, 3, HexIdAt(30, 30));
        m_pOtherOwnCity = &m_world.City(2, 3, HexIdAt(40, 30));
        m_pEnemyCity = &m_world.City(7, 5, HexIdAt(60, 30));
        m_pDistrict = Root().GetDistrict(3);
        for (int nUnit = 11; nUnit <= 14; ++nUnit)
            m_units.push_back(&m_world.ForceArmyUnit(nUnit, 5, HexIdAt(30 + nUnit, 32)));
    }

    CGorvData& Root() const { return m_world.Root(); }
    vexa::BehaviorTreeStatus RunAsDistrict(vexa::CBehaviorTreeNode& node)
    {
        return node.Execute(m_pInstance, m_pDistrict);
    }
    CArmyUnitData& Unit(int nUnit) const { return *m_units[static_cast<std::size_t>(nUnit - 11)]; }

    // A pointer list of kind K under the key holding the elements.
    void PutList(const char* pszKey, HeapListKind nKind, std::initializer_list<void*> elements)
    {
        void* pList = nullptr;
        CreateHeapList(Key(pszKey), nKind, m_pInstance, pList);
        ASSERT_NE(pList, nullptr);
        for (void* const pElement : elements)
            static_cast<HeapPointerList*>(pList)->AppendToSharedList(pElement);
    }

    // Caution troops record n of district 3 numbered nNumber, holding the
    // units and registered with the world.
    CCautionTroopsData& Entry(int n, int nNumber, std::initializer_list<int> units)
    {
        CCautionTroopsData& entry = *Root().GetCautionTroops(n);
        entry.SetNumber(nNumber);
        entry.SetWatchingDistrictId(3);
        for (const int nUnit : units) entry.GetArmyUnits().AppendToSharedList(&Unit(nUnit));
        EXPECT_TRUE(Root().AddCautionTroops(&entry));
        return entry;
    }

    static std::vector<void*> UnitsOf(const CCautionTroopsData& entry)
    {
        return {entry.GetArmyUnits().begin(), entry.GetArmyUnits().end()};
    }
    std::vector<void*> WorldCautionArmyList() const
    {
        return {Root().GetCautionArmyUnitList().begin(), Root().GetCautionArmyUnitList().end()};
    }

    CCityData* m_pOwnCity = nullptr;
    CCityData* m_pOtherOwnCity = nullptr;
    CCityData* m_pEnemyCity = nullptr;
    CDistrictData* m_pDistrict = nullptr;
    std::vector<CArmyUnitData*> m_units;
};

TEST_F(CautionNodesTest, ArmyAddUniqueTakesTheFirstFreeRecordOncePerUnit)
{
    auto& node = MakeNode<CCautionArmyAddUniqueNode>({KeyWord("Unit"), KeyWord("Foothold"), KeyWord("Army")});
    SetPointer("Unit", &Unit(12));
    SetPointer("Foothold", m_pOwnCity);
    // Record 1 is in use: the node takes record 2.
    Root().GetCautionArmyUnit(1)->SetArmyUnitId(14);
    Root().GetCautionArmyUnit(1)->SetFootholdId(2);
    ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
    CCautionArmyUnitData* const pRecord = Root().GetCautionArmyUnit(2);
    EXPECT_EQ(pRecord->GetArmyUnitId(), 12);
    EXPECT_EQ(pRecord->GetFootholdId(), 1);
    EXPECT_EQ(Elements("Army"), std::vector<void*>{pRecord});
    EXPECT_EQ(WorldCautionArmyList(), std::vector<void*>{pRecord});
    // The list names the unit already, for whatever foothold: nothing added.
    SetPointer("Foothold", m_pOtherOwnCity);
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Army"), std::vector<void*>{pRecord});
    EXPECT_FALSE(Root().GetCautionArmyUnit(3)->IsValid());
}

// A threat to another force's foothold is refused before any record is
// taken: the refused record must not stay in the world list, where every
// later add would take it as free and the world would refuse it as listed.
TEST_F(CautionNodesTest, ArmyAddUniqueForAnotherForcesFootholdTakesNoRecordAndLaterAddsStillWork)
{
    auto& node = MakeNode<CCautionArmyAddUniqueNode>({KeyWord("Unit"), KeyWord("Foothold"), KeyWord("Army")});
    SetPointer("Unit", &Unit(11));
    SetPointer("Foothold", m_pEnemyCity);
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure);
    EXPECT_TRUE(WorldCautionArmyList().empty());
    EXPECT_TRUE(Elements("Army").empty());

    SetPointer("Foothold", m_pOwnCity);
    for (const int nUnit : {11, 12}) {
        SetPointer("Unit", &Unit(nUnit));
        ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess) << nUnit;
    }
    EXPECT_EQ(WorldCautionArmyList(),
              (std::vector<void*>{Root().GetCautionArmyUnit(1), Root().GetCautionArmyUnit(2)}));
    EXPECT_EQ(Root().GetCautionArmyUnit(2)->GetArmyUnitId(), 12);
}

TEST_F(CautionNodesTest, ArmyAddUniqueRefusesUnitsThatCannotThreaten)
{
    auto& node = MakeNode<CCautionArmyAddUniqueNode>({KeyWord("Unit"), KeyWord("Foothold"), KeyWord("Army")});
    SetPointer("Foothold", m_pOwnCity);
    // No unit, an invalid unit, a foothold of no district.
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure);
    SetPointer("Unit", Root().GetArmyUnit(0));
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure);
    SetPointer("Unit", &Unit(11));
    m_pOtherOwnCity->SetDistrictId(0);
    SetPointer("Foothold", m_pOtherOwnCity);
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure);
    // A record of another kind under the foothold key reads as absent.
    SetPointer("Foothold", &Unit(12));
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure);
    EXPECT_TRUE(WorldCautionArmyList().empty());
}

TEST_F(CautionNodesTest, ArmyRemoveDropsEveryEntryOfTheUnitAndLeavesTheWorldRecords)
{
    CCautionArmyUnitData* const pFirst = Root().GetCautionArmyUnit(1);
    CCautionArmyUnitData* const pSecond = Root().GetCautionArmyUnit(2);
    CCautionArmyUnitData* const pThird = Root().GetCautionArmyUnit(3);
    for (auto [pRecord, nUnit] : {std::pair{pFirst, 11}, {pSecond, 12}, {pThird, 11}}) {
        pRecord->SetArmyUnitId(nUnit);
        pRecord->SetFootholdId(1);
    }
    PutList("Army", kHeapListCautionArmyUnits, {pFirst, pSecond, pThird});
    SetPointer("Unit", &Unit(11));
    auto& node = MakeNode<CCautionArmyRemoveNode>({KeyWord("Unit"), KeyWord("Army")});
    ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Army"), std::vector<void*>{pSecond});
    EXPECT_TRUE(pFirst->IsValid());
    EXPECT_TRUE(pThird->IsValid());
    // No list under the key: Failure.
    auto& noList = MakeNode<CCautionArmyRemoveNode>({KeyWord("Unit"), KeyWord("None")});
    EXPECT_EQ(RunAsDistrict(noList), kBehaviorTreeFailure);
}

TEST_F(CautionNodesTest, FootholdListsAddOnceAndRemoveOneOrEveryOccurrence)
{
    auto& add = MakeNode<CCautionFootholdAddUniqueNode>({KeyWord("Foothold"), KeyWord("Caution")});
    auto& remove = MakeNode<CCautionFootholdRemoveNode>({KeyWord("Foothold"), KeyWord("Caution")});
    SetPointer("Foothold", m_pOwnCity);
    ASSERT_EQ(RunAsDistrict(add), kBehaviorTreeSuccess);
    ASSERT_EQ(RunAsDistrict(add), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Caution"), std::vector<void*>{m_pOwnCity});

    // The caution remove takes the first occurrence only; the defend remove
    // takes every one.
    PutList("Twice", kHeapListFootholds, {m_pOwnCity, m_pOtherOwnCity, m_pOwnCity});
    PutList("Defend", kHeapListFootholds, {m_pOwnCity, m_pOtherOwnCity, m_pOwnCity});
    auto& removeFirst = MakeNode<CCautionFootholdRemoveNode>({KeyWord("Foothold"), KeyWord("Twice")});
    auto& removeEvery = MakeNode<CDefendFootholdRemoveNode>({KeyWord("Foothold"), KeyWord("Defend")});
    ASSERT_EQ(RunAsDistrict(removeFirst), kBehaviorTreeSuccess);
    ASSERT_EQ(RunAsDistrict(removeEvery), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Twice"), (std::vector<void*>{m_pOtherOwnCity, m_pOwnCity}));
    EXPECT_EQ(Elements("Defend"), std::vector<void*>{m_pOtherOwnCity});

    ASSERT_EQ(RunAsDistrict(remove), kBehaviorTreeSuccess);
    EXPECT_TRUE(Elements("Caution").empty());
    // Removing what the list does not hold is still Success; no list fails.
    EXPECT_EQ(RunAsDistrict(remove), kBehaviorTreeSuccess);
    auto& noList = MakeNode<CCautionFootholdRemoveNode>({KeyWord("Foothold"), KeyWord("None")});
    EXPECT_EQ(RunAsDistrict(noList), kBehaviorTreeFailure);
    // A null foothold is never listed.
    SetPointer("Foothold", nullptr);
    EXPECT_EQ(RunAsDistrict(add), kBehaviorTreeFailure);
    EXPECT_TRUE(Elements("Caution").empty());
}

// The defend foothold list is a plain foothold list: the add node makes one
// (kind 5) and refuses a foothold it names already.
TEST_F(CautionNodesTest, DefendListIsAFootholdListThatRefusesADuplicate)
{
    auto& add = MakeNode<CDefendFootholdAddUniqueNode>({KeyWord("Foothold"), KeyWord("Defend")});
    SetPointer("Foothold", m_pOwnCity);
    ASSERT_EQ(RunAsDistrict(add), kBehaviorTreeSuccess);
    EXPECT_NE(FindHeapList(Key("Defend"), kHeapListFootholds, m_pInstance), nullptr);
    EXPECT_EQ(Elements("Defend"), std::vector<void*>{m_pOwnCity});
    EXPECT_EQ(RunAsDistrict(add), kBehaviorTreeFailure);
    EXPECT_EQ(Elements("Defend"), std::vector<void*>{m_pOwnCity});
    auto& remove = MakeNode<CDefendFootholdRemoveNode>({KeyWord("Foothold"), KeyWord("Defend")});
    ASSERT_EQ(RunAsDistrict(remove), kBehaviorTreeSuccess);
    EXPECT_TRUE(Elements("Defend").empty());
}

TEST_F(CautionNodesTest, ListAddNumbersTheEntryWithTheSmallestFreeNumber)
{
    struct Case {
        std::vector<int> numbers;
        int nExpected;
    };
    const Case cases[] = {{{}, 1}, {{1, 2, 4}, 3}, {{2, 3}, 1}, {{3, 1, 2}, 4}};
    PutList("Units", kHeapListArmyUnits, {&Unit(11), &Unit(12)});
    SetPointer("Foothold", m_pOwnCity);
    int nCase = 0;
    for (const Case& c : cases) {
        for (int n = 1; n <= 20; ++n) Root().RemoveCautionTroops(Root().GetCautionTroops(n));
        const std::string list = "Caution" + std::to_string(nCase);
        const std::string out = "Out" + std::to_string(nCase++);
        PutList(list.c_str(), kHeapListCautionTroops, {});
        int nRecord = 10;
        for (const int nNumber : c.numbers)
            static_cast<HeapPointerList*>(GetPointer(list.c_str()))
                ->AppendToSharedList(&Entry(nRecord++, nNumber, {}));
        auto& node = MakeNode<CCautionTroopsListAddNode>(
            {KeyWord(list.c_str()), KeyWord("Units"), KeyWord("Foothold"), KeyWord(out.c_str())});
        ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
        CCautionTroopsData* const pNew = Root().GetCautionTroops(1);
        EXPECT_EQ(pNew->GetNumber(), c.nExpected);
        EXPECT_EQ(GetPointer(out.c_str()), pNew);
        EXPECT_EQ(pNew->GetFootholdId(), 1);
        EXPECT_EQ(pNew->GetWatchingDistrictId(), 3);
        EXPECT_EQ(UnitsOf(*pNew), (std::vector<void*>{&Unit(11), &Unit(12)}));
        EXPECT_EQ(Elements(list.c_str()).back(), pNew);
        EXPECT_TRUE(Holds(Root().GetCautionTroopsList(), pNew));
    }
}

TEST_F(CautionNodesTest, ListAddRefusesAUnitAlreadyWatchedAndAnotherForcesFoothold)
{
    CCautionTroopsData& watched = Entry(1, 1, {12});
    PutList("Caution", kHeapListCautionTroops, {&watched});
    PutList("Units", kHeapListArmyUnits, {&Unit(11), &Unit(12)});
    SetPointer("Foothold", m_pOwnCity);
    auto& node = MakeNode<CCautionTroopsListAddNode>(
        {KeyWord("Caution"), KeyWord("Units"), KeyWord("Foothold"), KeyWord("Out")});
    // Unit 12 belongs to an entry already: record 2 stays untouched.
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure);
    EXPECT_TRUE(Root().GetCautionTroops(2)->GetArmyUnits().IsEmpty());
    EXPECT_FALSE(HasPointer("Out"));

    // Another force's foothold, and no foothold at all: the record is reset.
    PutList("Fresh", kHeapListArmyUnits, {&Unit(13)});
    auto& fresh = MakeNode<CCautionTroopsListAddNode>(
        {KeyWord("Caution"), KeyWord("Fresh"), KeyWord("Foothold"), KeyWord("Out")});
    for (const void* pFoothold :
         {static_cast<const void*>(m_pEnemyCity), static_cast<const void*>(nullptr)}) {
        SetPointer("Foothold", pFoothold);
        EXPECT_EQ(RunAsDistrict(fresh), kBehaviorTreeFailure);
        EXPECT_TRUE(Root().GetCautionTroops(2)->GetArmyUnits().IsEmpty());
        EXPECT_FALSE(Root().GetCautionTroops(2)->IsValid());
    }
    EXPECT_EQ(Elements("Caution"), std::vector<void*>{&watched});
    EXPECT_EQ(Root().GetCautionTroopsList().Size(), 1u);
}

TEST_F(CautionNodesTest, ListAddUniqueReachesTheIndexedEntryOnly)
{
    CCautionTroopsData& first = Entry(1, 1, {11});
    CCautionTroopsData& second = Entry(2, 2, {12});
    PutList("Caution", kHeapListCautionTroops, {&first, &second});
    SetPointer("Unit", &Unit(13));
    auto& node =
        MakeNode<CCautionTroopsListAddUniqueNode>({KeyWord("Caution"), KeyWord("Index"), KeyWord("Unit")});
    // No index: entry 0.
    ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
    ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
    EXPECT_EQ(UnitsOf(first), (std::vector<void*>{&Unit(11), &Unit(13)}));
    SetInt("Index", 1);
    ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
    EXPECT_EQ(UnitsOf(second), (std::vector<void*>{&Unit(12), &Unit(13)}));
    for (const int nIndex : {2, -1}) {
        SetInt("Index", nIndex);
        EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure) << nIndex;
    }
    SetInt("Index", 0);
    SetPointer("Unit", Root().GetArmyUnit(0));
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure);
}

TEST_F(CautionNodesTest, EntryAddAndRemoveChangeOnlyValidEntries)
{
    CCautionTroopsData& entry = Entry(1, 1, {11});
    auto& add = MakeNode<CCautionTroopsAddNode>({KeyWord("Entry"), KeyWord("Unit")});
    auto& remove = MakeNode<CCautionTroopsRemoveNode>({KeyWord("Entry"), KeyWord("Unit")});
    SetPointer("Entry", &entry);
    SetPointer("Unit", &Unit(12));
    ASSERT_EQ(RunAsDistrict(add), kBehaviorTreeSuccess);
    ASSERT_EQ(RunAsDistrict(add), kBehaviorTreeSuccess);
    EXPECT_EQ(UnitsOf(entry), (std::vector<void*>{&Unit(11), &Unit(12)}));
    entry.GetArmyUnits().AppendToSharedList(&Unit(11));
    SetPointer("Unit", &Unit(11));
    ASSERT_EQ(RunAsDistrict(remove), kBehaviorTreeSuccess);
    EXPECT_EQ(UnitsOf(entry), (std::vector<void*>{&Unit(12), &Unit(11)}));

    CCautionTroopsData& unused = *Root().GetCautionTroops(2);
    SetPointer("Entry", &unused);
    EXPECT_EQ(RunAsDistrict(add), kBehaviorTreeFailure);
    EXPECT_EQ(RunAsDistrict(remove), kBehaviorTreeFailure);
    EXPECT_TRUE(unused.GetArmyUnits().IsEmpty());
}

TEST_F(CautionNodesTest, RemoveNullUnitPrunesUnitsAndDropsEmptiedEntriesFromListAndWorld)
{
    CCautionTroopsData& returning = Entry(1, 1, {11});
    CCautionTroopsData& mixed = Entry(2, 2, {12, 13, 14});
    CCautionTroopsData& kept = Entry(3, 3, {14});
    Unit(11).SetOrderKind(11);
    Unit(13).SetOrderKind(12);
    Unit(12).SetLeader(0); // no leader: no longer a valid unit
    PutList("Caution", kHeapListCautionTroops, {&returning, &mixed, &kept});
    auto& node = MakeNode<CCautionTroopsListRemoveNullUnit>({KeyWord("Caution")});
    ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Caution"), (std::vector<void*>{&mixed, &kept}));
    EXPECT_EQ(UnitsOf(mixed), std::vector<void*>{&Unit(14)});
    EXPECT_FALSE(returning.IsValid());
    EXPECT_FALSE(Holds(Root().GetCautionTroopsList(), &returning));
    auto& noList = MakeNode<CCautionTroopsListRemoveNullUnit>({KeyWord("None")});
    EXPECT_EQ(RunAsDistrict(noList), kBehaviorTreeFailure);
}

TEST_F(CautionNodesTest, ClearRemovesTheEntryFromTheWorldButNeverARecordOfAnotherKind)
{
    CCautionTroopsData& entry = Entry(1, 1, {11});
    auto& node = MakeNode<CCautionTroopsClearNode>({KeyWord("Entry")});
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure);
    SetPointer("Entry", m_pOwnCity);
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure);
    EXPECT_TRUE(m_pOwnCity->IsValid());
    SetPointer("Entry", &entry);
    ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
    EXPECT_FALSE(entry.IsValid());
    EXPECT_TRUE(Root().GetCautionTroopsList().IsEmpty());
}

TEST_F(CautionNodesTest, SortPutsRulerThenDistrictHeadThenOfficers)
{
    // Unit 12's leader heads district 5 of force 5 without ruling it; unit
    // 13 is led by force 5's ruler; unit 11 by a plain officer.
    CDistrictData& district = *Root().GetDistrict(5);
    district.SetHead(Unit(12).GetLeader());
    Unit(13).SetLeader(m_world.Force(5).RulerId());
    CCautionTroopsData& entry = Entry(1, 1, {11, 12, 13});
    SetPointer("Entry", &entry);
    auto& node = MakeNode<CCautionTroopsSortNode>({KeyWord("Entry")});
    ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
    EXPECT_EQ(UnitsOf(entry), (std::vector<void*>{&Unit(13), &Unit(12), &Unit(11)}));
}

TEST_F(CautionNodesTest, StatusIsOneOnlyForTheValueOne)
{
    CCautionTroopsData& entry = Entry(1, 1, {11});
    SetPointer("Entry", &entry);
    const struct {
        std::int32_t nValue;
        std::int32_t nStatus;
    } cases[] = {{1, 1}, {2, 0}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        entry.SetStatusValue(7);
        auto& node = MakeNode<CCautionTroopsUpdateStatusNode>({KeyWord("Entry"), c.nValue});
        ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
        EXPECT_EQ(entry.GetStatusValue(), c.nStatus) << c.nValue;
    }
    SetPointer("Entry", Root().GetCautionTroops(2));
    auto& node = MakeNode<CCautionTroopsUpdateStatusNode>({KeyWord("Entry"), 1});
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure);
}

TEST_F(CautionNodesTest, EvaluationIsWrittenIntoAnyRecordAndNeedsItsInteger)
{
    CCautionTroopsData& entry = Entry(1, 1, {11});
    auto& node = MakeNode<CSetCautionTroopsEvaluationNode>({KeyWord("Record"), KeyWord("Value")});
    SetPointer("Record", &entry);
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure);
    SetInt("Value", -42);
    ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
    EXPECT_EQ(entry.GetEvalValue(), -42);
    SetPointer("Record", m_pOwnCity);
    ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pOwnCity->GetEvalValue(), -42);
    SetPointer("Record", nullptr);
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure);
    auto& dedupe = MakeNode<CCautionTroopsListDedupeNode>({0});
    EXPECT_EQ(RunAsDistrict(dedupe), kBehaviorTreeSuccess);
}

} // namespace
