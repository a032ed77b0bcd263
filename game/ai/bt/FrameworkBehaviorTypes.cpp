#include "game/ai/bt/FrameworkBehaviorTypes.h"

#include "engine/framework/FixedObjectTypeInfo.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/bt/FrameworkBehaviorNodes.h"

#include <new>
#include <utility>

namespace vexa {

namespace {

using pelk::CFrameworkContext;
using pelk::CreationParameterList;
using pelk::CTask;
using pelk::ObjectRecord;
using pelk::PropertyDescriptor;

constexpr vexa::SAllocationTag kFrameworkTag{kTagFramework, 0, 0};

template <class TNode> CBehaviorTreeNode* MakeNode(const std::int32_t* pWords, std::int32_t nCount)
{
    auto* const pNode = new TNode;
    pNode->Initialize(pWords, nCount);
    return pNode;
}

// Calls the operation on every framework leaf of the tree.
template <class TVisit> void ForEachLeaf(const CBehaviorTreeRootNode& root, TVisit&& visit)
{
    for (std::int32_t i = 0; i < root.GetNodeCount(); ++i) {
        if (auto* const pLeaf = dynamic_cast<CFrameworkLeafNode*>(root.GetNode(i))) visit(*pLeaf);
    }
}

// Constructs a T in a block of allocator A; null without the allocator or
// the block.
template <class T, class... TArgs> T* NewInContext(CFrameworkContext* pContext, TArgs&&... args)
{
    vexa::IMemoryAllocator* const pAllocator = pContext ? pContext->GetAllocatorA() : nullptr;
    void* const pBlock = pAllocator ? pAllocator->AllocateZeroed(sizeof(T), &kFrameworkTag) : nullptr;
    return pBlock ? new (pBlock) T(std::forward<TArgs>(args)...) : nullptr;
}

template <class T> void DeleteInContext(CFrameworkContext* pContext, T* pObject)
{
    if (!pObject) return;
    pObject->~T();
    pContext->GetAllocatorA()->Free(pObject);
}

CRootNodeBehavior* RootBehaviorOf(const ObjectRecord* pRecord)
{
    // The record's instance pointer was made from the IBehaviorInstance
    // base of a CRootNodeBehavior.
    return pRecord && pRecord->m_pInstance
               ? static_cast<CRootNodeBehavior*>(static_cast<pelk::IBehaviorInstance*>(pRecord->m_pInstance))
               : nullptr;
}

const std::uint32_t g_managerBases[] = {kFrameworkObjectBaseHash};
const std::uint32_t g_rootNodeBases[] = {kFrameworkObjectBaseHash, pelk::kBehaviorTypeHash};
// "ByteCode": bytes, any count.
const PropertyDescriptor g_byteCodeProperty{pelk::MakeValueFlags(pelk::kValueUInt8, 0), kByteCodePropertyHash,
                                            "ByteCode", ""};

class CManagerTypeInfo final : public pelk::CFixedObjectTypeInfo {
public:
    CManagerTypeInfo() : CFixedObjectTypeInfo("Manager", kManagerTypeHash, g_managerBases, 1, nullptr) {}

    bool CreateInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList*) override
    {
        auto* const pManager = NewInContext<CFrameworkBehaviorTreeManager>(pContext);
        if (!pManager) return false;
        // Without a ready behaviour-tree system the manager stays dormant.
        if (IsBehaviorTreeSystemReady() && !pManager->Init()) {
            DeleteInContext(pContext, pManager);
            return false;
        }
        pRecord->m_pInstance = pManager;
        pRecord->m_nStateWord.fetch_or(pelk::kBuildStagesMask);
        return true;
    }
    void DestroyInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        auto* const pManager = static_cast<CFrameworkBehaviorTreeManager*>(pRecord->m_pInstance);
        pRecord->m_pInstance = nullptr;
        DeleteInContext(pContext, pManager); // its destructor shuts it down
    }
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t& nStage, bool&) override
    {
        nStage = pelk::kBuildStageCount;
        return true;
    }
};

class CRootNodeTypeInfo final : public pelk::CFixedObjectTypeInfo {
public:
    CRootNodeTypeInfo()
        : CFixedObjectTypeInfo("RootNode", kRootNodeTypeHash, g_rootNodeBases, 2, &g_byteCodeProperty)
    {
    }

    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override
    {
        const pelk::CreationParameter* const pByteCode =
            pParams ? pelk::FindCreationParameter(*pParams, kByteCodePropertyHash, pelk::kValueUInt8) : nullptr;
        pelk::ObjectSlot* const pSlot = pelk::AcquireObjectByNameHash(pContext, pTask, kSceneBehaviorTreeManagerHash);
        if (!pSlot) return false;
        ObjectRecord* const pManagerObject = pelk::GetSlotObject(pSlot);
        CFrameworkBehaviorTreeManager* const pManager = GetFrameworkManager(pManagerObject, pContext);
        CBehaviorTreeRootNode* pRoot = nullptr;
        if (pManager && pManager->IsInitialized() && pByteCode && pByteCode->m_pValue) {
            const std::size_t nBytes = pelk::GetParameterValueBytes(pByteCode->m_nFlags);
            CMemoryInputStream stream;
            if (nBytes != 0 && stream.Open(pByteCode->m_pValue, 0, nBytes)) pRoot = pManager->LoadBehaviorTree(stream, 1);
        }
        CRootNodeBehavior* const pBehavior =
            pRoot ? NewInContext<CRootNodeBehavior>(pContext, pManagerObject, pRoot) : nullptr;
        if (pRoot && !pBehavior) pManager->UnloadBehaviorTree(pRoot);
        // The behaviour object keeps a strong reference of its own; the
        // acquisition is given back in every case.
        if (pBehavior) pelk::AddObjectReference(pManagerObject);
        pelk::ReleaseAcquiredObject(pSlot, pTask, pContext);
        if (!pBehavior) return false;
        pRecord->m_pInstance = static_cast<pelk::IBehaviorInstance*>(pBehavior);
        ForEachLeaf(*pRoot, [&](CFrameworkLeafNode& leaf) { leaf.Attach(pContext, pTask); });
        return true;
    }

    void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        CRootNodeBehavior* const pBehavior = RootBehaviorOf(pRecord);
        pRecord->m_pInstance = nullptr;
        if (!pBehavior) return;
        CBehaviorTreeRootNode* const pRoot = pBehavior->GetRoot();
        ObjectRecord* const pManagerObject = pBehavior->GetManagerObject();
        ForEachLeaf(*pRoot, [&](CFrameworkLeafNode& leaf) { leaf.Detach(pContext, pTask); });
        // The manager object is held, so its instance is still there.
        if (auto* pManager = static_cast<CFrameworkBehaviorTreeManager*>(pManagerObject->m_pInstance))
            pManager->UnloadBehaviorTree(pRoot);
        DeleteInContext(pContext, pBehavior);
        pelk::ReleaseObjectThroughSlot(pManagerObject, pContext);
    }

    // Built once every leaf answered ready; an object without an instance
    // fails its build.
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord* pRecord, std::uint32_t& nStage,
                   bool& bFailed) override
    {
        CRootNodeBehavior* const pBehavior = RootBehaviorOf(pRecord);
        if (!pBehavior) {
            bFailed = true;
            return true;
        }
        if (!pBehavior->AreLeavesReady()) return false;
        nStage = pelk::kBuildStageCount;
        return true;
    }
};

CManagerTypeInfo g_managerType;
CRootNodeTypeInfo g_rootNodeType;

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
    case kFrameworkFailureLeafHash: return MakeNode<CFrameworkFailureLeafNode>(pWords, nCount);
    case kFrameworkBehaviorCallLeafHash: return MakeNode<CFrameworkBehaviorCallLeafNode>(pWords, nCount);
    case kIntegerConditionDecoratorHash: return MakeNode<CIntegerConditionDecoratorNode>(pWords, nCount);
    case kFloatConditionDecoratorHash: return MakeNode<CFloatConditionDecoratorNode>(pWords, nCount);
    case kPropertyConditionDecoratorHash: return MakeNode<CPropertyConditionDecoratorNode>(pWords, nCount);
    case kIntegerRangeDecoratorHash: return MakeNode<CIntegerRangeDecoratorNode>(pWords, nCount);
    case kFloatRangeDecoratorHash: return MakeNode<CFloatRangeDecoratorNode>(pWords, nCount);
    case kPropertyRangeDecoratorHash: return MakeNode<CPropertyRangeDecoratorNode>(pWords, nCount);
    default: return nullptr;
    }
}

void CFrameworkBehaviorTreeManager::DestroyNode(CBehaviorTreeNode** ppNode)
{
    if (!ppNode) return;
    delete *ppNode;
    *ppNode = nullptr;
}

bool CRootNodeBehavior::Run(void* pData, ObjectRecord* pFirst, ObjectRecord* pSecond, std::int32_t nInteger,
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

pelk::IObjectTypeInfo* GetManagerTypeInfo()
{
    return &g_managerType;
}

pelk::IObjectTypeInfo* GetRootNodeTypeInfo()
{
    return &g_rootNodeType;
}

CFrameworkBehaviorTreeManager* GetFrameworkManager(pelk::ObjectRecord* pRecord, pelk::CFrameworkContext* pContext)
{
    if (!pRecord || !pRecord->m_pInstance || !pelk::IsTypeOrDerived(pRecord->m_pTypeInfo, pContext, kManagerTypeHash))
        return nullptr;
    return static_cast<CFrameworkBehaviorTreeManager*>(pRecord->m_pInstance);
}

namespace {

constexpr std::uint32_t kBehaviorTreeCategoryHash = 0xd0d2419fu;

bool RegisterManagerType(pelk::CFrameworkContext* pContext, const char*, void*)
{
    return pelk::RegisterTypeInfo(pContext, kManagerTypeHash, &g_managerType);
}

bool RegisterRootNodeType(pelk::CFrameworkContext* pContext, const char*, void*)
{
    return pelk::RegisterTypeInfo(pContext, kRootNodeTypeHash, &g_rootNodeType);
}

const pelk::TypeRegistrar kBehaviorTypeRegistrars[] = {
    {kBehaviorTreeCategoryHash, 0, &RegisterManagerType, nullptr},
    {kBehaviorTreeCategoryHash, 1, &RegisterRootNodeType, nullptr},
};

} // namespace

std::span<const pelk::TypeRegistrar> GetFrameworkBehaviorTypeRegistrars()
{
    return kBehaviorTypeRegistrars;
}

bool RegisterFrameworkBehaviorTypes(pelk::CFrameworkContext* pContext)
{
    return pelk::RegisterTypeInfo(pContext, kManagerTypeHash, &g_managerType) &&
           pelk::RegisterTypeInfo(pContext, kRootNodeTypeHash, &g_rootNodeType);
}

} // namespace vexa
