#include "tests/support/BehaviorTreeTestSupport.h"

#include <cstdlib>
#include <cstring>

namespace testsupport {

namespace {

std::vector<std::uint32_t> g_randomScript;
std::size_t g_nRandomAt = 0;
std::map<std::int32_t, bool> g_conditionScript;
std::vector<SConditionCall> g_conditionCalls;

constexpr std::size_t kContextCapacity = std::size_t{64} << 20;

} // namespace

void ScriptRandom(std::vector<std::uint32_t> values)
{
    g_randomScript = std::move(values);
    g_nRandomAt = 0;
}

std::uint32_t ScriptedRandom(vexa::BehaviorTreeSystem*)
{
    if (g_randomScript.empty()) return 0;
    const std::uint32_t nValue = g_randomScript[g_nRandomAt < g_randomScript.size() ? g_nRandomAt : g_randomScript.size() - 1];
    ++g_nRandomAt;
    return nValue;
}

void ScriptConditions(std::map<std::int32_t, bool> values)
{
    g_conditionScript = std::move(values);
    g_conditionCalls.clear();
}

const std::vector<SConditionCall>& GetConditionCalls()
{
    return g_conditionCalls;
}

bool ScriptedCondition(std::int32_t nId, std::uint8_t, vexa::BehaviorTreeInstance*, void*, const std::int32_t* pWords,
                       std::int32_t nCount)
{
    g_conditionCalls.push_back({nId, std::vector<std::int32_t>(pWords, pWords + (pWords ? nCount : 0))});
    const auto it = g_conditionScript.find(nId);
    return it != g_conditionScript.end() && it->second;
}

void CBehaviorTreeFixture::SetUp()
{
    ASSERT_TRUE(m_contextAllocator.Init(kContextCapacity, 4));
    static constexpr vexa::SEngineContextParams kNoFileService{};
    m_pContext = vexa::AcquireEngineContext(&m_contextAllocator, &kNoFileService);
    ASSERT_NE(m_pContext, nullptr);
    ScriptRandom({});
    ScriptConditions({});
    ASSERT_TRUE(InitSystem(GameSettings()));
}

void CBehaviorTreeFixture::TearDown()
{
    System().Shutdown();
    EXPECT_EQ(m_parent.GetLiveBlocks(), 0) << "the behaviour-tree system left blocks with its parent";
    EXPECT_EQ(m_text.GetLiveBlocks(), 0) << "a trace text was not freed";
    if (m_pContext) vexa::ReleaseLocked(m_pContext);
    m_pContext = nullptr;
}

bool CBehaviorTreeFixture::InitSystem(vexa::BehaviorTreeSystemSettings settings)
{
    if (!settings.m_pRandom) settings.m_pRandom = &ScriptedRandom;
    if (!settings.m_pEvaluateCondition) settings.m_pEvaluateCondition = &ScriptedCondition;
    if (!settings.m_pAllocator) settings.m_pAllocator = &m_parent;
    return System().Init(settings);
}

vexa::BehaviorTreeSystemSettings CBehaviorTreeFixture::GameSettings()
{
    vexa::BehaviorTreeSystemSettings settings;
    std::memcpy(settings.m_classes, vexa::kGameBehaviorTreeClasses, sizeof vexa::kGameBehaviorTreeClasses);
    settings.m_nClassCount = static_cast<std::int32_t>(std::size(vexa::kGameBehaviorTreeClasses));
    settings.m_bOverflow = true;
    return settings;
}

std::uint64_t CBehaviorTreeFixture::PoolUsed()
{
    std::uint64_t nUsed = 0;
    for (int i = 0; i < Pool().GetClassCount(); ++i) nUsed += Pool().GetClassUsedCount(i);
    return nUsed;
}

vexa::BehaviorTreeStatus CScriptedLeaf::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    Log("");
    if (!m_pending.empty() && pInstance) pInstance->GetPendingText().Set(m_pending.c_str());
    const std::size_t nAt = static_cast<std::size_t>(m_nCalls++);
    if (m_statuses.empty()) return vexa::kBehaviorTreeSuccess;
    return m_statuses[nAt < m_statuses.size() ? nAt : m_statuses.size() - 1];
}

CTestTree::CTestTree(std::uint32_t nTreeId) : m_pRoot(new vexa::CBehaviorTreeRootNode)
{
    EXPECT_NE(m_pRoot, nullptr);
    if (!m_pRoot) return;
    m_pRoot->SetTreeId(nTreeId);
    m_pRoot->SetTypeHash(vexa::kBehaviorTreeRootHash);
    m_nodes.push_back(m_pRoot);
}

CTestTree::~CTestTree()
{
    for (std::size_t i = m_nodes.size(); i-- > 0;) delete m_nodes[i];
}

void CTestTree::AddNode(vexa::CBehaviorTreeCompositeNode* pParent, vexa::CBehaviorTreeNode* pNode)
{
    ASSERT_NE(pNode, nullptr);
    m_nodes.push_back(pNode);
    if (!pParent) return;
    ASSERT_TRUE(pParent->SetChildCapacity(pParent->GetChildCount() + 1));
    ASSERT_TRUE(pParent->AttachChild(pNode));
}

vexa::CBehaviorTreeCompositeNode* CTestTree::AddEngine(vexa::CBehaviorTreeCompositeNode* pParent, std::uint32_t nHash,
                                                       std::vector<std::int32_t> words)
{
    vexa::CBehaviorTreeNode* const pNode =
        vexa::CreateEngineBehaviorTreeNode(nHash, words.data(), static_cast<std::int32_t>(words.size()));
    AddNode(pParent, pNode);
    return static_cast<vexa::CBehaviorTreeCompositeNode*>(pNode);
}

CScriptedLeaf* CTestTree::AddLeaf(vexa::CBehaviorTreeCompositeNode* pParent, std::string name,
                                  std::vector<vexa::BehaviorTreeStatus> statuses)
{
    return Add(pParent, new CScriptedLeaf(std::move(name), &m_log, std::move(statuses)));
}

void CTestTree::Finish()
{
    ASSERT_TRUE(m_pRoot->SetNodeTable(m_nodes.data(), static_cast<std::int32_t>(m_nodes.size())));
}

} // namespace testsupport
