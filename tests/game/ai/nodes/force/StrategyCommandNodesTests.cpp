// The force tree's strategic, search, item, learning, officer-group and
// post commands: what each reads, the district that must still have a
// command, and what reaches the command layer.

#include "game/ai/nodes/force/StrategyCommandNodes.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvExpData.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "tests/game/ai/nodes/force/ForceCommandTest.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

constexpr int kSearch = 3;

class StrategyCommandTest : public forcetest::CForceCommandTest {
protected:
    void SetUp() override
    {
        CForceCommandTest::SetUp();
        BuildTwoForces();
        Root().GetCity(kOwnCity)->SetGold(5000);
        SetPointer("Own", m_pForce);
        SetPointer("Executor", &Officer());
    }
};

TEST_F(StrategyCommandTest, StrategicOrdersNameTheirTargetsAndNeedTheExecutorsCommand)
{
    m_world.Force(4);
    CGateData& gate = m_world.Gate(1, HexIdAt(22, 12));
    m_world.Area(3, kOtherCity, HexIdAt(22, 12));
    struct Case {
        const char* m_pszName;
        std::function<vexa::CBehaviorTreeNode&()> m_make;
        int m_nKind;
        const void* m_pFirst;
        const void* m_pSecond;
        const void* m_pOrdered; // the action's first target
    };
    const std::vector<std::int32_t> three = {KeyWord("Own"), KeyWord("Executor"), KeyWord("First")};
    const Case cases[] = {
        {"dual destruction",
         [&]() -> vexa::CBehaviorTreeNode& {
             return MakeNode<CCommandExecutionDualDestructionNode>(
                 {KeyWord("Own"), KeyWord("Executor"), KeyWord("First"), KeyWord("Second")});
         },
         10, &Other(), Root().GetForce(4), &Other()},
        {"unattended home",
         [&]() -> vexa::CBehaviorTreeNode& {
             return MakeNode<CCommandExecutionUnattendedHomeNode>({three[0], three[1], three[2]});
         },
         11, Root().GetCity(kOtherCity), nullptr, Root().GetCity(kOtherCity)},
        {"estrangement",
         [&]() -> vexa::CBehaviorTreeNode& {
             return MakeNode<CCommandExecutionEstrangeNode>({three[0], three[1], three[2]});
         },
         12, Other().GetRuler(), nullptr, Other().GetRuler()},
        {"placation",
         [&]() -> vexa::CBehaviorTreeNode& {
             return MakeNode<CCommandExecutionPlacationNode>({three[0], three[1], three[2]});
         },
         13, Root().GetArea(kOtherCity), nullptr, Root().GetArea(kOtherCity)},
        {"hidden poison",
         [&]() -> vexa::CBehaviorTreeNode& {
             return MakeNode<CCommandExecutionHiddenPoisonNode>({three[0], three[1], three[2]});
         },
         14, Root().GetArea(kOtherCity), nullptr, Root().GetArea(kOtherCity)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        vexa::CBehaviorTreeNode& node = c.m_make();
        SetPointer("First", c.m_pFirst);
        SetPointer("Second", Root().GetForce(0));
        SetPointer("Own", Root().GetForce(0));
        EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "own force not valid";
        SetPointer("Own", m_pForce);
        if (c.m_pSecond) {
            EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "second target not valid";
            SetPointer("Second", c.m_pSecond);
        }
        District(kOwnForce).SetPoints(0);
        EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "no command left";
        EXPECT_TRUE(Actions(c.m_nKind).empty());
        District(kOwnForce).SetPoints(10);
        EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
        const std::vector<CCmdAction*> orders = Actions(c.m_nKind);
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_EQ(orders[0]->GetTarget(), c.m_pOrdered);
        EXPECT_EQ(Members(*orders[0]), std::vector<int>{kOfficerId});
        // The executor is away now: the next order is refused by the issue,
        // yet the leaf has handed it over.
        EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
        EXPECT_EQ(Actions(c.m_nKind).size(), 1u);
        m_world.ResetWorld();
        m_pForce = &m_world.Force(kOwnForce).Record();
        BuildTwoForces();
        m_world.Force(4);
        Root().GetCity(kOwnCity)->SetGold(5000);
        SetPointer("Executor", &Officer());
    }

    // Unattended home against a gate fails though every record is valid.
    m_world.Gate(1, HexIdAt(22, 12));
    m_world.Area(3, kOtherCity, HexIdAt(22, 12));
    ASSERT_TRUE(IsValidRecord(&gate));
    SetPointer("First", &gate);
    auto& home = MakeNode<CCommandExecutionUnattendedHomeNode>({three[0], three[1], three[2]});
    EXPECT_EQ(RunAsForce(home), kBehaviorTreeFailure);
    EXPECT_TRUE(Actions(11).empty());
}

TEST_F(StrategyCommandTest, SearchNeedsAnAreaOfTheExecutorsForceAndACommand)
{
    auto& node = MakeNode<CCommandExecutionSearchNode>({KeyWord("Area"), KeyWord("Executor")});
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "no area";
    SetPointer("Area", Root().GetArea(kOtherCity));
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "an area of another force";
    SetPointer("Area", Root().GetArea(kOwnCity));
    District(kOwnForce).SetPoints(0);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "no command left";
    EXPECT_TRUE(Actions(kSearch).empty());
    District(kOwnForce).SetPoints(1);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
    ASSERT_EQ(Actions(kSearch).size(), 1u);
    EXPECT_EQ(Members(*Actions(kSearch)[0]), std::vector<int>{kOfficerId});
}

TEST_F(StrategyCommandTest, AnItemIsGrantedWhenItsHoldersDistrictHasACommand)
{
    CItemData& item = *Root().GetItem(7);
    item.SetGrade(4);
    auto& node = MakeNode<CCommandExecutionItemNode>({KeyWord("Receiver"), KeyWord("Item")});
    SetPointer("Receiver", &Officer());
    SetPointer("Item", &item);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "an item nobody holds is not valid";

    ASSERT_TRUE(CItemData::SetHolder(&item, Ruler().GetPersonId(), 0, CItemData::kHeldByPerson, false));
    Officer().SetAttachment(50);
    District(kOwnForce).SetPoints(0);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "the holder's district has no command";
    EXPECT_EQ(item.GetHolderPerson(), Ruler().GetPersonId());

    District(kOwnForce).SetPoints(3);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
    EXPECT_EQ(item.GetHolderPerson(), kOfficerId);
    EXPECT_EQ(Officer().GetAttachment(), 54);
    EXPECT_EQ(District(kOwnForce).GetPoints(), 2);
}

TEST_F(StrategyCommandTest, LearningNeedsAFreeTacticsSlotAndLeavesTheGemsAloneWhenRefused)
{
    CGemData& gem = *Root().GetGem(3);
    gem.SetByteA(9); // teaches tactics 9
    m_pForce->SetGemCount(3, 2);
    auto& node = MakeNode<CCommandExecutionLearnNode>({KeyWord("Person"), KeyWord("Gem")});
    SetPointer("Person", &Officer());
    SetPointer("Gem", &gem);

    for (int nSlot = 0; nSlot < CPersonData::kTacticsSlots; ++nSlot)
        Officer().SetTacticsId(nSlot, 20 + nSlot);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "ten tactics known";
    EXPECT_EQ(m_pForce->GetGemCount(3), 2);

    // The count stops at the first slot that holds no valid tactics.
    Officer().SetTacticsId(4, 0);
    District(kOwnForce).SetPoints(0);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "no command left";
    EXPECT_EQ(m_pForce->GetGemCount(3), 2);
    District(kOwnForce).SetPoints(5);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pForce->GetGemCount(3), 1);
    bool bLearnt = false;
    for (int nSlot = 0; nSlot < CPersonData::kTacticsSlots; ++nSlot)
        bLearnt = bLearnt || Officer().GetTacticsId(nSlot) == 9;
    EXPECT_TRUE(bLearnt);

    // A gem whose tactics are not valid is refused by the learning itself.
    gem.SetByteA(0);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure);
    EXPECT_EQ(m_pForce->GetGemCount(3), 1);
}

class ExpansionTest : public StrategyCommandTest {
protected:
    void SetUp() override
    {
        StrategyCommandTest::SetUp();
        ASSERT_TRUE(GetExpData() || CreateExpData());
        ASSERT_TRUE(IsValidExpRecord(GetExpData()->GetLevel(m_pForce->GetExperienceLevel())));
        CDoctrineData& doctrine = *Root().GetDoctrine(1);
        doctrine.SetName("D");
        Ruler().SetDoctrineId(1);
        SetPointer("Force", m_pForce);
    }
    // The level's group capacity: the force's free capacity is this less its
    // group counts.
    void Capacity(int nCapacity)
    {
        CDoctrineExpData& level = *GetExpData()->GetLevel(m_pForce->GetExperienceLevel());
        level.Set(level.GetThreshold(), nCapacity, level.GetLevelBonus());
    }
    std::array<int, 5> Counts() const
    {
        std::array<int, 5> counts{};
        for (int n = 0; n < 5; ++n) counts[static_cast<std::size_t>(n)] = m_pForce->GetGroupPoints(n);
        return counts;
    }
};

TEST_F(ExpansionTest, RaisesTheGroupFurthestBelowItsDoctrineTargetOnePlaceAtATime)
{
    struct Case {
        const char* m_pszName;
        int m_nFree;
        std::array<int, 5> m_targets;
        std::array<int, 5> m_counts;
        std::array<int, 5> m_after;
    };
    const Case cases[] = {
        {"every group at its target", 30, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}},
        {"equal gaps: the lower group first", 1, {0, 3, 0, 3, 0}, {0, 1, 0, 1, 0}, {0, 2, 0, 1, 0}},
        {"the largest gap first, then by turns", 3, {0, 3, 0, 5, 0}, {0, 1, 0, 1, 0}, {0, 2, 0, 3, 0}},
        {"no free capacity", 0, {9, 9, 9, 9, 9}, {1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}},
        {"a count reaches 7 and keeps it", 20, {9, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {7, 0, 0, 0, 0}},
    };
    auto& node = MakeNode<CCommandExecutionExpansionNode>({KeyWord("Force")});
    CDoctrineData& doctrine = *Root().GetDoctrine(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        int nCounted = 0;
        for (const int nCount : c.m_counts) nCounted += nCount;
        Capacity(c.m_nFree + nCounted);
        for (int n = 0; n < 5; ++n) {
            doctrine.SetGroupTarget(n, c.m_targets[static_cast<std::size_t>(n)]);
            m_pForce->SetGroupPoints(n, c.m_counts[static_cast<std::size_t>(n)]);
        }
        EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
        EXPECT_EQ(Counts(), c.m_after);
    }
    EXPECT_EQ(RunAsForce(MakeNode<CCommandExecutionExpansionNode>({KeyWord("Absent")})),
              kBehaviorTreeFailure);
}

TEST_F(ExpansionTest, AGroupAtSevenStaysAtSevenWhenChosen)
{
    // Group 0 stays furthest below its target: chosen every turn, it keeps
    // 7, and the loop ends after the capacity's count of turns.
    Capacity(12);
    CDoctrineData& doctrine = *Root().GetDoctrine(1);
    doctrine.SetGroupTarget(0, 20);
    doctrine.SetGroupTarget(1, 2);
    m_pForce->SetGroupPoints(0, 7);
    EXPECT_EQ(RunAsForce(MakeNode<CCommandExecutionExpansionNode>({KeyWord("Force")})), kBehaviorTreeSuccess);
    EXPECT_EQ(Counts(), (std::array<int, 5>{7, 0, 0, 0, 0}));
}

TEST_F(StrategyCommandTest, GovernmentAndPostLeavesNeedAValidForce)
{
    auto& government = MakeNode<CCommandExecutionGovernmentAutoNode>({KeyWord("Force")});
    auto& posts = MakeNode<CCommandExecutionPostAutoNode>({KeyWord("Force")});
    for (vexa::CBehaviorTreeNode* const pNode : {static_cast<vexa::CBehaviorTreeNode*>(&government),
                                                 static_cast<vexa::CBehaviorTreeNode*>(&posts)}) {
        Board().RemoveByName("Force");
        EXPECT_EQ(RunAsForce(*pNode), kBehaviorTreeFailure) << pNode->GetName();
        SetPointer("Force", Root().GetForce(0));
        EXPECT_EQ(RunAsForce(*pNode), kBehaviorTreeFailure) << pNode->GetName();
        SetPointer("Force", m_pForce);
        EXPECT_EQ(RunAsForce(*pNode), kBehaviorTreeSuccess) << pNode->GetName();
    }
}

TEST_F(StrategyCommandTest, GovernmentSeatsTheForcesOwnProposal)
{
    // An officer in group 2 and a linked person the proposal does not keep
    // are replaced by what the force's proposal chooses.
    m_pForce->SetGroupPerson(2, 0, kOfficerId);
    m_pForce->SetStrategist(kOfficerId);
    std::array<qlib::ptr_list<CPersonData*>, 5> proposed;
    const CPersonData* const pChosen = m_pForce->ProposeGovernment(proposed);
    SetPointer("Force", m_pForce);
    EXPECT_EQ(RunAsForce(MakeNode<CCommandExecutionGovernmentAutoNode>({KeyWord("Force")})),
              kBehaviorTreeSuccess);
    EXPECT_EQ(m_pForce->GetStrategist(), IsValidRecord(pChosen) ? pChosen->GetPersonId() : 0);
    for (int nGroup = 0; nGroup < 5; ++nGroup) {
        int nSlot = 0;
        for (const CPersonData* const pPerson : proposed[static_cast<std::size_t>(nGroup)])
            EXPECT_EQ(m_pForce->GetGroupPerson(nGroup, nSlot++), pPerson->GetPersonId());
        for (; nSlot < CForceData::kGroupSlots; ++nSlot)
            EXPECT_EQ(m_pForce->GetGroupPerson(nGroup, nSlot), 0);
    }
}

} // namespace
