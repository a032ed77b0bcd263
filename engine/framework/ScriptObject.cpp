#include "engine/framework/ScriptObject.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/script/ScriptModules.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <new>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kScriptTag{vexa::kTagFramework, 0, 0};
constexpr PropertyDescriptor kCodeProperty{0x05000001u, kScriptCodeObjectNameHashHash, "ScriptCodeObjectNameHash", ""};
constexpr std::uint32_t kScriptBases[] = {kTimelineCategoryTypeHash};

void ReleaseCode(ObjectRecord* pRecord, CFrameworkContext* pContext)
{
    ReleaseObjectThroughSlot(pRecord, pContext);
}

} // namespace

CScriptTypeInfo::CScriptTypeInfo() : CFixedObjectTypeInfo("Script", kScriptTypeHash, kScriptBases, 1, &kCodeProperty)
{
}

bool CScriptTypeInfo::CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                     const CreationParameterList* pParams)
{
    return CreateScriptInstance(pTask, pContext, pRecord, pParams);
}

void CScriptTypeInfo::DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    DestroyScriptInstance(pTask, pContext, pRecord);
}

CScriptTypeInfo* GetScriptObjectTypeInfo()
{
    static CScriptTypeInfo s_info;
    return &s_info;
}

bool CreateScriptInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                          const CreationParameterList* pParams)
{
    std::uint32_t nCodeName = 0;
    if (pParams) {
        void* const destinations[] = {&nCodeName};
        const std::uint32_t sizes[] = {4};
        ReadPropertyValues(GetScriptObjectTypeInfo(), destinations, sizes, 1, *pParams);
    }
    ObjectRecord* pCode = nullptr;
    if (ObjectSlot* const pSlot = AcquireObjectByNameHash(pContext, pTask, nCodeName)) {
        pCode = GetSlotObject(pSlot);
        if (pCode) AddObjectReference(pCode);
        ReleaseAcquiredObject(pSlot, pTask, pContext);
    }
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    void* const pMemory = pCode && pAllocator ? pAllocator->Allocate(sizeof(CScriptObject), &kScriptTag) : nullptr;
    if (!pMemory) {
        if (pCode) ReleaseCode(pCode, pContext);
        ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
        return false;
    }
    pRecord->m_pInstance = new (pMemory) CScriptObject{pCode};
    pRecord->m_nStateWord.fetch_or(kBuildStagesMask);
    return true;
}

void DestroyScriptInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (auto* const pInstance = static_cast<CScriptObject*>(pRecord->m_pInstance)) {
        if (pInstance->m_pCode) ReleaseCode(pInstance->m_pCode, pContext);
        pContext->GetAllocatorA()->Free(pInstance);
    }
    pRecord->m_pInstance = nullptr;
    ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
}

std::int32_t CallUpdateTimelineListScript(ObjectRecord* const* ppScript, CTask* pTask, CFrameworkContext* pContext,
                                          std::int32_t nClip, ObjectRecord* const* ppEntries, std::uint32_t nCount,
                                          std::uint8_t nFlag, float* pTimeOut, float fTime)
{
    const ObjectRecord* const pScript = ppScript ? *ppScript : nullptr;
    if (nClip < 0 || !pScript || !pScript->m_pInstance) return nClip;
    const ScriptMachineHooks* const pHooks = GetScriptMachineHooks();
    if (!pHooks || !pHooks->m_pUpdateTimelineList) return nClip;
    std::int32_t nResult = nClip;
    double dTimeOut = pTimeOut ? *pTimeOut : 0.0;
    const auto* const pInstance = static_cast<const CScriptObject*>(pScript->m_pInstance);
    if (!pHooks->m_pUpdateTimelineList(pInstance->m_pCode, pTask, pContext, nClip, ppEntries, nCount, nFlag, fTime,
                                       &nResult, &dTimeOut))
        return nClip;
    if (pTimeOut) *pTimeOut = static_cast<float>(dTimeOut);
    return nResult;
}

} // namespace pelk
