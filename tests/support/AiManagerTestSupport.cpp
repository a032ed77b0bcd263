#include "tests/support/AiManagerTestSupport.h"

#include "game/ai/AgentBlackboard.h"

#include <cstring>

namespace testsupport {

namespace {

constexpr std::size_t kContextCapacity = std::size_t{64} << 20;

void DestroyShared(vexa::BehaviorTreeInstance* pInstance, int nAgentType)
{
    if (!pInstance) return;
    ReleaseHeapListEntries(*pInstance, nAgentType);
    vexa::DestroyBehaviorTreeInstance(pInstance->GetRoot(), pInstance);
}

} // namespace

CBehaviorTreeSystemScope::CBehaviorTreeSystemScope()
{
    if (vexa::IsBehaviorTreeSystemReady()) return;
    EXPECT_TRUE(m_contextAllocator.Init(kContextCapacity, 4));
    static constexpr vexa::SEngineContextParams kNoFileService{};
    m_pContext = vexa::AcquireEngineContext(&m_contextAllocator, &kNoFileService);
    vexa::BehaviorTreeSystemSettings settings;
    std::memcpy(settings.m_classes, vexa::kGameBehaviorTreeClasses, sizeof vexa::kGameBehaviorTreeClasses);
    settings.m_nClassCount = static_cast<std::int32_t>(std::size(vexa::kGameBehaviorTreeClasses));
    settings.m_bOverflow = true;
    settings.m_pAllocator = &m_parent;
    m_bOwnSystem = vexa::GetBehaviorTreeAllocator().Init(settings);
    EXPECT_TRUE(m_bOwnSystem);
}

CBehaviorTreeSystemScope::~CBehaviorTreeSystemScope()
{
    if (m_bOwnSystem) vexa::GetBehaviorTreeAllocator().Shutdown();
    EXPECT_EQ(m_parent.GetLiveBlocks(), 0) << "the behaviour-tree system left blocks with its parent";
    if (m_pContext) vexa::ReleaseLocked(m_pContext);
}

CTestAiManager::CTestAiManager(bool bWithTrees) : m_pManager(std::make_unique<CAIManager>())
{
    m_pPrevious = ExchangeAIManager(m_pManager.get());
    if (!bWithTrees) return;
    for (std::size_t i = 0; i < m_pTrees.size(); ++i) {
        m_pTrees[i] = std::make_unique<CTestTree>(0x100 + static_cast<std::uint32_t>(i));
        CTestTree& tree = *m_pTrees[i];
        vexa::CBehaviorTreeCompositeNode* const pOrder =
            tree.AddEngine(tree.Root(), vexa::kBehaviorTreeSequentialHash, {0, 0, 1});
        tree.AddLeaf(pOrder, "leaf", {vexa::kBehaviorTreeSuccess});
        tree.Finish();
        EXPECT_TRUE(tree.Root()->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}));
    }
    m_trees.m_pTroopsTree = m_pTrees[2]->Root();
    m_trees.m_nTroopsTreeStamp = kTestTroopsTreeStamp;
    m_trees.m_pForceInstance = vexa::CreateBehaviorTreeInstance(m_pTrees[0]->Root());
    m_trees.m_pDistrictInstance = vexa::CreateBehaviorTreeInstance(m_pTrees[1]->Root());
    m_trees.m_pArmyUnitInstance = vexa::CreateBehaviorTreeInstance(m_pTrees[3]->Root());
    m_pManager->SetAgentTrees(m_trees);
}

CTestAiManager::~CTestAiManager()
{
    m_pManager->UnregisterAll();
    m_pManager->SetAgentTrees({});
    DestroyShared(m_trees.m_pForceInstance, kForceAgentType);
    DestroyShared(m_trees.m_pDistrictInstance, kDistrictAgentType);
    DestroyShared(m_trees.m_pArmyUnitInstance, kArmyUnitAgentType);
    ExchangeAIManager(m_pPrevious);
    m_pManager.reset();
    for (auto& pTree : m_pTrees) pTree.reset();
}

} // namespace testsupport
