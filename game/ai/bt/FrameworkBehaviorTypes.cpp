#include "game/ai/bt/FrameworkBehaviorTypes.h"

#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/bt/FrameworkBehaviorNodes.h"

#include <memory>

namespace vexa {

namespace {

using pelk::CObjectRecord;

template <class TNode> CBehaviorTreeNode* MakeLeaf(const std::int32_t* pWords, std::int32_t nCount)
{
    auto* const pNode = new TNode;
    if (pNode) pNode->Initialize(pWords, nCount);
    return pNode;
}

template <class TNode> CBehaviorTreeNode* MakeDecorator(const std::int32_t* pWords, std::int32_t nCount)
{
    auto* const pNode = new TNode;
    if (pNode) pNode->Initialize(pWords, nCount);
    return pNode;
}

// Calls the operation on every framework leaf of the tree.
template <class TVisit> void ForEachLeaf(const CBehaviorTreeRootNode& root, TVisit&& visit)
{
    for (std::int32_t i = 0; i < root.GetNodeCount(); ++i) {
        if (auto* const pLeaf = dynamic_cast<CFrameworkLeafNode*>(root.GetNode(i))) visit(*pLeaf);
    }
}

CFrameworkBehaviorTreeManager* ManagerOf(const CObjectRecord* pRecord)
{
    return pRecord ? dynamic_cast<CFrameworkBehaviorTreeManager*>(pRecord->GetInstance()) : nullptr;
}

bool CreateManager(CObjectRecord& record, const pelk::CCreationParameterList&)
{
    auto pManager = std::make_unique<CFrameworkBehaviorTreeManager>();
    // Without a ready behaviour-tree system the manager stays dormant.
    if (IsBehaviorTreeSystemReady() && !pManager->Init()) return false;
    record.SetInstance(std::move(pManager));
    record.MarkBuilt();
    return true;
}

void DestroyManager(CObjectRecord& record)
{
    if (CFrameworkBehaviorTreeManager* const pManager = ManagerOf(&record)) pManager->Shutdown();
    record.TakeInstance().reset();
}

bool CreateRootNode(CObjectRecord& record, const pelk::CCreationParameterList& params)
{
    CObjectRecord* const pManagerObject =
        pelk::AcquireObjectRecordByNameHash(nullptr, nullptr, kSceneBehaviorTreeManagerHash);
    if (!pManagerObject) return false;
    CFrameworkBehaviorTreeManager* const pManager = ManagerOf(pManagerObject);
    if (!pelk::InheritsFromType(pManagerObject->GetTypeInfo(), kManagerTypeHash, nullptr) || !pManager ||
        !pManager->IsInitialized()) {
        pelk::ReleaseAcquiredObject(pManagerObject, nullptr, nullptr);
        return false;
    }
    const std::vector<std::uint8_t>* const pByteCode = params.FindDataBlock(kByteCodePropertyHash);
    CMemoryInputStream stream;
    CBehaviorTreeRootNode* pRoot = nullptr;
    if (pByteCode && !pByteCode->empty() && stream.Open(pByteCode->data(), 0, pByteCode->size()))
        pRoot = pManager->LoadBehaviorTree(stream, 1);
    if (!pRoot) {
        pelk::ReleaseAcquiredObject(pManagerObject, nullptr, nullptr);
        return false;
    }
    // The acquisition is the reference the behaviour object keeps.
    record.SetInstance(std::make_unique<CRootNodeBehavior>(pManagerObject, pRoot));
    ForEachLeaf(*pRoot, [](CFrameworkLeafNode& leaf) { leaf.Attach(nullptr, nullptr); });
    return true;
}

void DestroyRootNode(CObjectRecord& record)
{
    std::unique_ptr<pelk::IObjectInstance> pInstance = record.TakeInstance();
    auto* const pBehavior = dynamic_cast<CRootNodeBehavior*>(pInstance.get());
    if (!pBehavior) return;
    CBehaviorTreeRootNode* const pRoot = pBehavior->GetRoot();
    CObjectRecord* const pManagerObject = pBehavior->GetManagerObject();
    ForEachLeaf(*pRoot, [](CFrameworkLeafNode& leaf) { leaf.Detach(nullptr, nullptr); });
    if (CFrameworkBehaviorTreeManager* const pManager = ManagerOf(pManagerObject)) pManager->UnloadBehaviorTree(pRoot);
    pInstance.reset();
    pelk::ReleaseObjectReference(pManagerObject, nullptr, nullptr);
}

bool StepRootNodeBuild(CObjectRecord& record)
{
    auto* const pBehavior = dynamic_cast<CRootNodeBehavior*>(record.GetInstance());
    return pBehavior && pBehavior->AreLeavesReady();
}

pelk::STypeInfo MakeManagerTypeInfo()
{
    pelk::STypeInfo info;
    info.m_nTypeHash = kManagerTypeHash;
    info.m_name = "Manager";
    info.m_baseHashes = {kFrameworkObjectBaseHash};
    info.m_pCreate = &CreateManager;
    info.m_pDestroy = &DestroyManager;
    return info;
}

pelk::STypeInfo MakeRootNodeTypeInfo()
{
    pelk::STypeInfo info;
    info.m_nTypeHash = kRootNodeTypeHash;
    info.m_name = "RootNode";
    info.m_baseHashes = {kFrameworkObjectBaseHash, pelk::kBehaviorCategoryHash};
    info.m_properties = {
        {kByteCodePropertyHash, pelk::SPropertyDescriptor::MakeFlags(pelk::kPropertyDataBlock, false), 0}};
    info.m_pCreate = &CreateRootNode;
    info.m_pDestroy = &DestroyRootNode;
    info.m_pBuildStep = &StepRootNodeBuild;
    return info;
}

} // namespace

CFrameworkBehaviorTreeManager::~CFrameworkBehaviorTreeManager()
{
    Shutdown();
}

bool CFrameworkBehaviorTreeManager::Init()
{
    if (!CBehaviorTreeManager::Init()) return false;
    m_bInitialised = true;
    return true;
}

void CFrameworkBehaviorTreeManager::Shutdown()
{
    if (m_bInitialised) CBehaviorTreeManager::Shutdown();
    m_bInitialised = false;
}

CBehaviorTreeNode* CFrameworkBehaviorTreeManager::CreateNode(std::uint32_t nTypeHash, const std::int32_t* pWords,
                                                             std::int32_t nCount)
{
    switch (nTypeHash) {
    case kFrameworkFailureLeafHash: return MakeLeaf<CFrameworkFailureLeafNode>(pWords, nCount);
    case kFrameworkBehaviorCallLeafHash: return MakeLeaf<CFrameworkBehaviorCallLeafNode>(pWords, nCount);
    case kIntegerConditionDecoratorHash: return MakeDecorator<CIntegerConditionDecoratorNode>(pWords, nCount);
    case kFloatConditionDecoratorHash: return MakeDecorator<CFloatConditionDecoratorNode>(pWords, nCount);
    case kPropertyConditionDecoratorHash: return MakeDecorator<CPropertyConditionDecoratorNode>(pWords, nCount);
    case kIntegerRangeDecoratorHash: return MakeDecorator<CIntegerRangeDecoratorNode>(pWords, nCount);
    case kFloatRangeDecoratorHash: return MakeDecorator<CFloatRangeDecoratorNode>(pWords, nCount);
    case kPropertyRangeDecoratorHash: return MakeDecorator<CPropertyRangeDecoratorNode>(pWords, nCount);
    default: return nullptr;
    }
}

void CFrameworkBehaviorTreeManager::DestroyNode(CBehaviorTreeNode** ppNode)
{
    if (!ppNode) return;
    delete *ppNode;
    *ppNode = nullptr;
}

bool CRootNodeBehavior::Run(void* pData, CObjectRecord* pFirst, CObjectRecord* pSecond, std::int32_t nInteger,
                            float fValue)
{
    SFrameworkTreeContext context{pData, pFirst, pSecond, nInteger, fValue};
    if (!pSecond || !m_pRoot || !m_pRoot->CanExecute(&context)) return false;
    BehaviorTreeInstance* const pInstance = CreateBehaviorTreeInstance(m_pRoot);
    if (!pInstance) return false;
    m_pRoot->Execute(pInstance, &context);
    DestroyBehaviorTreeInstance(m_pRoot, pInstance);
    return true;
}

bool CRootNodeBehavior::AreLeavesReady()
{
    if (m_bReady) return true;
    bool bReady = true;
    ForEachLeaf(*m_pRoot, [&bReady](CFrameworkLeafNode& leaf) {
        if (!leaf.IsReady()) bReady = false;
    });
    m_bReady = bReady;
    return bReady;
}

const pelk::STypeInfo& GetManagerTypeInfo()
{
    static const pelk::STypeInfo info = MakeManagerTypeInfo();
    return info;
}

const pelk::STypeInfo& GetRootNodeTypeInfo()
{
    static const pelk::STypeInfo info = MakeRootNodeTypeInfo();
    return info;
}

bool RegisterFrameworkBehaviorTypes()
{
    const bool bManager = pelk::RegisterTypeInfo(kManagerTypeHash, &GetManagerTypeInfo());
    const bool bRoot = pelk::RegisterTypeInfo(kRootNodeTypeHash, &GetRootNodeTypeInfo());
    return bManager && bRoot;
}

void UnregisterFrameworkBehaviorTypes()
{
    pelk::UnregisterTypeInfo(kManagerTypeHash);
    pelk::UnregisterTypeInfo(kRootNodeTypeHash);
}

} // namespace vexa
