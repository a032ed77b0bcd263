#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/AiManager.h"
#include "game/ai/AiStartup.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/conditions/ConditionDispatch.h"
#include "game/ai/nodes/CallScriptNode.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/ai/script/AiScript.h"
#include "tests/support/BehaviorTreeTestSupport.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/datawriters/BehaviorTreeContainerWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vexa;

class AiStartupSettingsTest : public testsupport::CBehaviorTreeFixture {
protected:
    // Runs a fresh instance of the tree once and answers the leaves' log.
    static std::string RunOnce(testsupport::CTestTree& tree)
    {
        tree.m_log.clear();
        BehaviorTreeInstance* const pInstance = CreateBehaviorTreeInstance(tree.Root());
        EXPECT_NE(pInstance, nullptr);
        if (!pInstance) return {};
        while (tree.Root()->Execute(pInstance, nullptr) == kBehaviorTreeRunning) {
        }
        DestroyBehaviorTreeInstance(tree.Root(), pInstance);
        std::string log;
        for (const std::string& entry : tree.m_log)
            if (entry.back() != '+' && entry.back() != '-') log += entry;
        return log;
    }
};

TEST_F(AiStartupSettingsTest, TheGameRandomSourceMakesChanceNodesRepeatable)
{
    BehaviorTreeSystemSettings settings = GetGameBehaviorTreeSettings();
    EXPECT_EQ(settings.m_nClassCount, 12);
    // Twelve classes of 4-byte alignment, 2,533,120 bytes in all.
    std::uint64_t nBytes = 0;
    for (int i = 0; i < settings.m_nClassCount; ++i) {
        nBytes += settings.m_classes[i].m_nBlockSize * settings.m_classes[i].m_nBlockCount;
        EXPECT_EQ(settings.m_classes[i].m_nAlignmentExponent, 2) << i;
    }
    EXPECT_EQ(nBytes, 2533120u);
    EXPECT_EQ(settings.m_pEvaluateCondition, &DispatchAICondition);
    EXPECT_EQ(settings.m_pRandom, &AnswerOneRandom);
    EXPECT_TRUE(settings.m_bOverflow);
    EXPECT_EQ(settings.m_pTrace, nullptr);
    settings.m_pAllocator = nullptr; // the fixture's counting parent
    ASSERT_TRUE(InitSystem(settings));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(System().Random(), 1u);
    // The game's dispatcher answers: an undefined id holds, a predicate
    // without its variables does not.
    EXPECT_TRUE(System().EvaluateCondition(125, 1, nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(System().EvaluateCondition(7, 1, nullptr, nullptr, nullptr, 0));

    testsupport::CTestTree probability;
    CBehaviorTreeCompositeNode* const pChance = probability.AddEngine(probability.Root(), kBehaviorTreeProbabilityHash);
    for (const char* name : {"a", "b", "c"}) probability.AddLeaf(pChance, name, {kBehaviorTreeSuccess})->SetPriority(5);
    probability.Finish();
    testsupport::CTestTree shuffled;
    CBehaviorTreeCompositeNode* const pOrder =
        shuffled.AddEngine(shuffled.Root(), kBehaviorTreeSequentialHash, {2, 1, 1});
    for (const char* name : {"a", "b", "c"}) shuffled.AddLeaf(pOrder, name, {kBehaviorTreeSuccess});
    shuffled.Finish();
    for (int run = 0; run < 3; ++run) {
        // The draw 1 of a weight sum of 15 is reached by the first child.
        EXPECT_EQ(RunOnce(probability), "a") << run;
        // Each position swaps with position 1 % 3: a b c -> b a c -> b c a.
        EXPECT_EQ(RunOnce(shuffled), "bca") << run;
    }
}

// The game's random source answers 1 on every draw: a uniform one-of
// selector whose drawn child (1) cannot run must still end, taking the next
// candidate after it, and fail when there is none.
TEST_F(AiStartupSettingsTest, AConstantDrawCannotHangAOneOfSelector)
{
    BehaviorTreeSystemSettings settings = GetGameBehaviorTreeSettings();
    settings.m_pAllocator = nullptr; // the fixture's counting parent
    ASSERT_TRUE(InitSystem(settings));
    for (const bool bLastCanRun : {true, false}) {
        testsupport::CTestTree tree;
        CBehaviorTreeCompositeNode* const pOne = tree.AddEngine(tree.Root(), kBehaviorTreeOneSelectorHash, {2});
        tree.AddLeaf(pOne, "a", {kBehaviorTreeSuccess})->SetCanExecute(false);
        tree.AddLeaf(pOne, "b", {kBehaviorTreeSuccess})->SetCanExecute(false);
        tree.AddLeaf(pOne, "c", {kBehaviorTreeSuccess})->SetCanExecute(bLastCanRun);
        tree.Finish();
        EXPECT_EQ(RunOnce(tree), bLastCanRun ? "c" : "") << bLastCanRun;
    }
}

class AiStartupTest : public ::testing::Test {
protected:
    void TearDown() override { StopAI(); }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
};

TEST_F(AiStartupTest, StartAIRunsTheTreesAndScriptsAndStopAIUndoesIt)
{
    ASSERT_TRUE(m_engine.IsReady());
    m_folder.WriteFile("0000/param_s.bin", datawriters::BuildAiScriptDataFile(datawriters::AiScriptWords({
                                               {3, {kAiScriptOperatorBit + 3, kAiScriptArgumentBit, 0, 6}},
                                           })));
    ASSERT_TRUE(StartAI());
    EXPECT_TRUE(IsBehaviorTreeSystemReady());
    CQuarlBehaviorTreeManager* const pManager = GetAIBehaviorTreeManager();
    ASSERT_NE(pManager, nullptr);
    EXPECT_TRUE(pManager->IsNodeClassRegistered(kCallScriptNodeHash));
    EXPECT_EQ(GetScriptManager().GetUsedCount(), kAiScriptCount);
    EXPECT_EQ(GetScriptManager().GetFreeElementCount(), kAiScriptElementCount - 4);

    // A tree whose one game node calls script 3 on the variable "In".
    const std::uint32_t kIn = HashBlackboardKey("In");
    const std::uint32_t kOut = HashBlackboardKey("Out");
    datawriters::CBtTreeWriter tree(0x51);
    tree.Root(1);
    tree.Game(kCallScriptNodeHash, 0, {3, static_cast<std::int32_t>(kOut), static_cast<std::int32_t>(kIn)}, "call");
    datawriters::SBtBlackboard blackboard;
    blackboard.m_entries.push_back(datawriters::SBtBlackboardEntry::Int(kIn, 7));
    const datawriters::BtBytes bytes = datawriters::CBtContainerWriter().Blackboard(blackboard).Tree(tree).Build();
    CMemoryInputStream stream;
    stream.Open(bytes.data(), 0, bytes.size());
    CBehaviorTreeRootNode* const pRoot = pManager->LoadBehaviorTree(stream, kBehaviorTreeContainer);
    ASSERT_NE(pRoot, nullptr);
    BehaviorTreeInstance* const pInstance = CreateBehaviorTreeInstance(pRoot);
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(pRoot->Execute(pInstance, nullptr), kBehaviorTreeSuccess);
    std::int32_t nOut = 0;
    EXPECT_TRUE(pInstance->GetBlackboard()->GetIntByHash(kOut, nOut));
    EXPECT_EQ(nOut, 42);
    DestroyBehaviorTreeInstance(pRoot, pInstance);

    StopAI();
    EXPECT_FALSE(IsBehaviorTreeSystemReady());
    EXPECT_EQ(GetAIBehaviorTreeManager(), nullptr);
    EXPECT_EQ(GetScriptManager().GetUsedCount(), 0);
}

TEST_F(AiStartupTest, StartingTwiceKeepsTheFirstAIAndStoppingTwiceIsHarmless)
{
    ASSERT_TRUE(m_engine.IsReady());
    StopAI(); // nothing to stop
    EXPECT_EQ(GetAIManager(), nullptr);
    ASSERT_EQ(StartAI(), 1);
    CAIManager* const pManager = GetAIManager();
    ASSERT_NE(pManager, nullptr);
    CBaseAI* const pForce = pManager->GetForceAI();
    EXPECT_EQ(StartAI(), 0);
    EXPECT_EQ(GetAIManager(), pManager);
    EXPECT_EQ(pManager->GetForceAI(), pForce) << "no second chain";

    // force -> district -> troops -> army, and back up.
    CBaseAI* const pDistrict = pManager->GetDistrictAI();
    CBaseAI* const pTroops = pManager->GetTroopsAI();
    CBaseAI* const pArmy = pManager->GetArmyAI();
    ASSERT_TRUE(pForce && pDistrict && pTroops && pArmy);
    EXPECT_EQ(pForce->GetUpper(), nullptr);
    EXPECT_EQ(pForce->GetLower(), pDistrict);
    EXPECT_EQ(pDistrict->GetUpper(), pForce);
    EXPECT_EQ(pDistrict->GetLower(), pTroops);
    EXPECT_EQ(pTroops->GetUpper(), pDistrict);
    EXPECT_EQ(pTroops->GetLower(), pArmy);
    EXPECT_EQ(pArmy->GetUpper(), pTroops);
    EXPECT_EQ(pArmy->GetLower(), nullptr);
    EXPECT_EQ(pManager->GetAIEnabled(), 1);
    EXPECT_TRUE(pManager->IsMoveCostCacheClear());
    EXPECT_EQ(vexa::GetBehaviorTreeAllocator().Random(), 1u);

    StopAI();
    EXPECT_EQ(GetAIManager(), nullptr);
    EXPECT_FALSE(IsBehaviorTreeSystemReady());
    StopAI();
    EXPECT_EQ(GetAIManager(), nullptr);
}

// Without "0000/bt.bin" the AI still starts, every level without a tree:
// nothing registers and nothing faults.
TEST_F(AiStartupTest, WithoutTheTreeFileNoRecordIsRegistered)
{
    ASSERT_TRUE(m_engine.IsReady());
    ASSERT_EQ(StartAI(), 1);
    CAIManager& manager = *GetAIManager();
    EXPECT_EQ(manager.GetAgentTrees().m_pTroopsTree, nullptr);
    EXPECT_EQ(manager.GetAgentTrees().m_pForceInstance, nullptr);
    EXPECT_EQ(manager.RegisterAll(0), 1);
    EXPECT_EQ(manager.GetForceCount() + manager.GetTroopsCount(), 0u);
}

TEST_F(AiStartupTest, AMissingScriptFileLeavesEveryScriptEmpty)
{
    ASSERT_TRUE(m_engine.IsReady());
    ASSERT_TRUE(StartAI());
    EXPECT_EQ(GetScriptManager().GetUsedCount(), kAiScriptCount);
    EXPECT_EQ(GetScriptManager().GetFreeElementCount(), kAiScriptElementCount);
    EXPECT_EQ(GetScriptManager().EvaluateScript(3, GetScriptThreadSlot()), 0);
}

} // namespace
