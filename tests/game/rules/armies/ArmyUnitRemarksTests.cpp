#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyUnitRemarks.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

// Unit 1 of force 3 in battle (condition value 2 set), 5000 soldiers,
// morale 60, alone.
class CArmyUnitRemarksTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        CArmyUnitData& unit = m_world.ForceArmyUnit(1, 3, HexIdAt(50, 50));
        unit.SetSoldiers(5000);
        unit.SetLimitedValue(60);
        unit.SetConditionFlags(2);
    }
    CArmyUnitData& Unit() const { return *Root().GetArmyUnit(1); }
    // The remarks (kind, value A, value B) of unit 1 in each hour slot.
    std::vector<std::vector<std::vector<std::int64_t>>> RemarksBySlot()
    {
        std::vector<std::vector<std::vector<std::int64_t>>> slots(12);
        for (int nSlot = 0; nSlot < 12; ++nSlot) {
            worldbuild::CRecordingRulePresentation presentation;
            RunArmyUnitRemarkStep(nSlot);
            for (const worldbuild::SRuleCall& call : presentation.CallsNamed("QueueArmyUnitRemark"))
                if (call.m_args[0] == 1)
                    slots[static_cast<std::size_t>(nSlot)].push_back(
                        {call.m_args[1], call.m_args[2], call.m_args[3]});
        }
        return slots;
    }
};

using Remarks = std::vector<std::vector<std::int64_t>>;

TEST_F(CArmyUnitRemarksTest, AUnitWithFewSoldiersRemarksOnThemInSlot2Only)
{
    Unit().SetSoldiers(900);
    const auto slots = RemarksBySlot();
    for (int nSlot = 0; nSlot < 12; ++nSlot)
        EXPECT_EQ(slots[static_cast<std::size_t>(nSlot)], (nSlot == 2 ? Remarks{{26, 0, 0}} : Remarks{}))
            << nSlot;
}

TEST_F(CArmyUnitRemarksTest, AUnitWithNothingToSayRemarksOnItsComradesInEverySlot)
{
    auto slots = RemarksBySlot();
    for (const Remarks& remarks : slots) EXPECT_EQ(remarks, (Remarks{{43, 0, 0}}));

    m_world.ForceArmyUnit(2, 3, HexIdAt(52, 50));
    m_world.ForceArmyUnit(3, 4, HexIdAt(51, 50));
    slots = RemarksBySlot();
    const std::int64_t nComrade = m_world.LeaderOf(2).GetPersonId();
    for (const Remarks& remarks : slots)
        EXPECT_EQ(remarks, (Remarks{{45, nComrade, 0}})) << "the unit of force 4 is no comrade";
}

TEST_F(CArmyUnitRemarksTest, AUnitOnItsWayToDisappearSays42InSlot1AndNothingElse)
{
    Unit().SetStateFlag(0, true);
    Unit().SetOrderKind(16);
    const auto slots = RemarksBySlot();
    for (int nSlot = 0; nSlot < 12; ++nSlot)
        EXPECT_EQ(slots[static_cast<std::size_t>(nSlot)], (nSlot == 1 ? Remarks{{42, 0, 0}} : Remarks{}))
            << nSlot;
}

TEST_F(CArmyUnitRemarksTest, OrderRemarksNameTheirTarget)
{
    Unit().SetStateFlag(0, true);
    struct Case {
        int m_nOrder;
        int m_nTargetKind;
        int m_nTargetIndex;
        int m_nSlot;
        std::vector<std::int64_t> m_remark;
    };
    const Case cases[] = {
        {2, 6, 3, 5, {33, 0, 54}}, // a gate: foothold 51 + 3
        {2, 6, 11, 5, {33, 0, 0}}, // gate 11 does not exist: foothold 0
        {3, 5, 7, 5, {33, 1, 7}},  // a city
        {11, 5, 7, 7, {34, 1, 7}}, {4, 27, 9, 9, {35, 1, 9}},
        {7, 5, 7, 11, {36, 7, 5}}, {14, 5, 7, 11, {37, 0, 0}},
    };
    for (const Case& c : cases) {
        Unit().SetOrderKind(c.m_nOrder);
        Unit().SetTarget(c.m_nTargetKind, c.m_nTargetIndex);
        const auto slots = RemarksBySlot();
        EXPECT_EQ(slots[static_cast<std::size_t>(c.m_nSlot)], (Remarks{c.m_remark}))
            << c.m_nOrder << " " << c.m_nTargetIndex;
        EXPECT_TRUE(slots[0].empty()) << "having spoken, no comrade remark";
    }
}

} // namespace
