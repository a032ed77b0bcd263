#include "game/ai/sort/UnitHexListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <vector>

namespace {

using worldbuild::HexIdAt;

class UnitHexListSortTest : public testsupport::CAiNodeFixture {
protected:
    CGorvData& Root() const { return m_world.Root(); }

    static std::vector<void*> Sorted(const std::vector<void*>& elements,
                                     const std::function<void(qlib::ptr_list<void*>&)>& sort)
    {
        return testsupport::SortedElements(elements, sort);
    }
};

TEST_F(UnitHexListSortTest, HexesByDistanceToFarthestFirstTiesKeepOrder)
{
    const int nFrom = HexIdAt(20, 20);
    CHexData* const pNear = Root().GetHex(HexIdAt(21, 20));
    CHexData* const pFarA = Root().GetHex(HexIdAt(25, 20));
    CHexData* const pMid = Root().GetHex(HexIdAt(23, 20));
    CHexData* const pFarB = Root().GetHex(HexIdAt(15, 20));
    ASSERT_EQ(HexDistance(pFarA->GetId(), nFrom), HexDistance(pFarB->GetId(), nFrom));
    EXPECT_EQ(Sorted({pNear, pFarA, pMid, pFarB}, [&](auto& l) { SortHexesByDistanceTo(l, nFrom); }),
              (std::vector<void*>{pFarA, pFarB, pMid, pNear}));
    EXPECT_EQ(Sorted({pNear, pFarB, pMid, pFarA}, [&](auto& l) { SortHexesByDistanceTo(l, nFrom); }),
              (std::vector<void*>{pFarB, pFarA, pMid, pNear}));
    // A list without a handle is left alone.
    qlib::ptr_list<void*> unset;
    SortHexesByDistanceTo(unset, nFrom);
    EXPECT_EQ(unset.Size(), 0u);
}

TEST_F(UnitHexListSortTest, ArmyUnitsByDistanceNearestFirstAndByIdAscending)
{
    const int nTo = HexIdAt(30, 30);
    CArmyUnitData& far = m_world.ForceArmyUnit(1, 3, HexIdAt(40, 30));
    CArmyUnitData& nearA = m_world.ForceArmyUnit(2, 3, HexIdAt(31, 30));
    CArmyUnitData& mid = m_world.ForceArmyUnit(3, 3, HexIdAt(35, 30));
    CArmyUnitData& nearB = m_world.ForceArmyUnit(4, 3, HexIdAt(29, 30));
    EXPECT_EQ(Sorted({&far, &nearA, &mid, &nearB}, [&](auto& l) { SortArmyUnitsByDistance(l, nTo); }),
              (std::vector<void*>{&nearA, &nearB, &mid, &far}));
    EXPECT_EQ(Sorted({&mid, &nearB, &far, &nearA}, [](auto& l) { SortArmyUnitsById(l); }),
              (std::vector<void*>{&far, &nearA, &mid, &nearB}));
}

TEST_F(UnitHexListSortTest, PersonsByTotalAbilityCountsAbilitiesZeroToFour)
{
    CPersonData& a = m_world.Person(101, 3001, 4, 3);
    CPersonData& b = m_world.Person(102, 3002, 4, 3);
    CPersonData& c = m_world.Person(103, 3003, 4, 3);
    for (int n = 0; n < 6; ++n) {
        a.SetAbility(n, 10);
        b.SetAbility(n, 10);
        c.SetAbility(n, 10);
    }
    c.SetAbility(4, 30); // ability 4 is summed
    a.SetAbility(5, 90); // ability 5 is not
    EXPECT_EQ(Sorted({&a, &b, &c}, [](auto& l) { SortPersonsByTotalAbility(l); }),
              (std::vector<void*>{&c, &a, &b}));
}

TEST_F(UnitHexListSortTest, ArmyUnitsByStrengthInTheirLandFormation)
{
    m_world.Formation(1, false).SetParam(CFormationData::kParamMobility, 10);
    m_world.Formation(2, false).SetParam(CFormationData::kParamMobility, 90);
    CArmyUnitData& slow = m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10));
    CArmyUnitData& fast = m_world.ForceArmyUnit(2, 3, HexIdAt(11, 10));
    CArmyUnitData& slowToo = m_world.ForceArmyUnit(3, 3, HexIdAt(12, 10));
    slow.SetLandFormation(1);
    fast.SetLandFormation(2);
    slowToo.SetLandFormation(1);
    for (CArmyUnitData* const pUnit : {&slow, &fast, &slowToo}) pUnit->SetWaterFormation(2);
    ASSERT_LT(EvaluateArmyUnitMobility(&slow, Root().GetFormation(1), false),
              EvaluateArmyUnitMobility(&fast, Root().GetFormation(2), false));
    EXPECT_EQ(Sorted({&slow, &slowToo, &fast}, [](auto& l) { SortArmyUnitsByStrength(l); }),
              (std::vector<void*>{&fast, &slow, &slowToo}));
}

TEST_F(UnitHexListSortTest, HexesOffSeatLineByDirection)
{
    const int nSeat = HexIdAt(40, 40); // column 40, row 40
    m_world.Area(1, 1, nSeat);
    CHexData& sameRow = m_world.Hex(HexIdAt(42, 40));
    CHexData& sameColumn = m_world.Hex(HexIdAt(40, 43));
    CHexData& neither = m_world.Hex(HexIdAt(44, 44));
    CHexData& sameRowToo = m_world.Hex(HexIdAt(38, 40));
    for (CHexData* const pHex : {&sameRow, &sameColumn, &neither, &sameRowToo}) pHex->SetAreaId(1);
    const std::vector<void*> input{&sameRow, &sameColumn, &neither, &sameRowToo};
    struct Case {
        int nDirection;
        std::vector<void*> expected;
    };
    const Case cases[] = {
        // Off-row hexes go first, in the reverse of their order.
        {0, {&neither, &sameColumn, &sameRow, &sameRowToo}},
        {2, {&neither, &sameColumn, &sameRow, &sameRowToo}},
        {1, {&sameRowToo, &neither, &sameRow, &sameColumn}},
        {3, {&sameRowToo, &neither, &sameRow, &sameColumn}},
        {4, input},
        {-1, input},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sorted(input, [&](auto& l) { SortHexesOffSeatLine(l, c.nDirection); }), c.expected)
            << c.nDirection;
    }
}

TEST_F(UnitHexListSortTest, UnitEntriesByDistanceStableMergeSort)
{
    struct SEntry {
        CArmyUnitData* m_pArmyUnit;
        int m_nTag;
    };
    CArmyUnitData& far = m_world.ForceArmyUnit(1, 3, HexIdAt(40, 30));
    CArmyUnitData& nearA = m_world.ForceArmyUnit(2, 3, HexIdAt(31, 30));
    CArmyUnitData& nearB = m_world.ForceArmyUnit(3, 3, HexIdAt(29, 30));
    std::list<SEntry> entries{{&far, 0}, {&nearB, 1}, {nullptr, 2}, {&nearA, 3}};
    SortUnitEntriesByDistance(entries, Root().GetHex(HexIdAt(30, 30)));
    std::vector<int> tags;
    for (const SEntry& e : entries) tags.push_back(e.m_nTag);
    // A null unit reads as hex 0, the farthest here.
    EXPECT_EQ(tags, (std::vector<int>{1, 3, 0, 2}));
}

} // namespace
