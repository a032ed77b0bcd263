// pending: see PendingTaskNodes.h.
#include "engine/framework/PendingTaskNodes.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/platform/context/EngineContext.h"

#include <new>

namespace pelk {

namespace {

constexpr vexa::SAllocationTag kNodeTag{kTaskAllocationTag, 0, 0};

constexpr PropertyDescriptor kFrameSyncProperties[] = {
    {0x01000001u, kFrameSyncFlagHash, "Flag", ""},
    {0x05000001u, kFrameParamObjectNameHashHash, "FrameParamObjectNameHash", ""},
};

class CFrameSyncNode final : public ITaskNode {
public:
    CFrameSyncNode(CFrameworkContext* pContext, ObjectRecord* pFrame, std::uint8_t nFlag)
        : m_pContext(pContext), m_pFrame(pFrame), m_nFlag(nFlag)
    {
    }
    void Execute(TaskGraphNodeTask* pTask) override
    {
        auto* const pClock = static_cast<CFrameClock*>(m_pFrame->m_pInstance);
        if (pClock == nullptr)
            return;
        AdvanceFrameClock(
            *pClock, m_pContext->GetClockFrequency(),
            [] { return static_cast<std::uint64_t>(vexa::GetTimeCounter()); }, nullptr,
            (m_nFlag & kFrameSyncFixedStep) != 0, pTask);
    }
    bool BuildNode(CTask*, CFrameworkContext*, bool&) override { return true; }

    ObjectRecord* GetFrame() const { return m_pFrame; }

private:
    CFrameworkContext* m_pContext;
    ObjectRecord* m_pFrame;
    std::uint8_t m_nFlag;
};

} // namespace

CFrameSyncNodeTypeInfo* GetFrameSyncNodeTypeInfo()
{
    static CFrameSyncNodeTypeInfo s_info;
    return &s_info;
}

std::uint32_t CFrameSyncNodeTypeInfo::EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                                          std::uint32_t nFirst)
{
    std::uint32_t nWritten = 0;
    for (std::uint32_t i = nFirst; i < std::size(kFrameSyncProperties) && nWritten < nCount; ++i)
        pOut[nWritten++] = kFrameSyncProperties[i];
    return nWritten;
}

ITaskNode* CFrameSyncNodeTypeInfo::CreateNode(CTask* pTask, CFrameworkContext* pContext,
                                              const CreationParameterList& params)
{
    std::uint8_t nFlag = 0;
    std::uint32_t nFrameName = 0;
    void* const destinations[] = {&nFlag, &nFrameName};
    const std::uint32_t sizes[] = {1, 4};
    ReadPropertyValues(this, destinations, sizes, 2, params);

    ObjectRecord* pFrame = nullptr;
    if (ObjectSlot* const pSlot = AcquireObjectByNameHash(pContext, pTask, nFrameName)) {
        ObjectRecord* const pObject = GetSlotObject(pSlot);
        if (pObject != nullptr && pObject->m_pInstance != nullptr && pObject->m_pTypeInfo != nullptr &&
            pObject->m_pTypeInfo->GetTypeHash() == kFrameTypeHash) {
            AddObjectReference(pObject);
            pFrame = pObject;
        }
        ReleaseAcquiredObject(pSlot, pTask, pContext);
    }
    if (pFrame == nullptr)
        return nullptr;
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    void* const pMemory = pAllocator != nullptr ? pAllocator->Allocate(sizeof(CFrameSyncNode), &kNodeTag) : nullptr;
    if (pMemory == nullptr) {
        ReleaseObjectThroughSlot(pFrame, pContext);
        return nullptr;
    }
    return new (pMemory) CFrameSyncNode(pContext, pFrame, nFlag);
}

void CFrameSyncNodeTypeInfo::DestroyNode(CTask*, CFrameworkContext* pContext, ITaskNode* pNode)
{
    auto* const pFrameSync = static_cast<CFrameSyncNode*>(pNode);
    if (pFrameSync == nullptr)
        return;
    ReleaseObjectThroughSlot(pFrameSync->GetFrame(), pContext);
    pFrameSync->~CFrameSyncNode();
    pContext->GetAllocatorA()->Free(pFrameSync);
}

} // namespace pelk
