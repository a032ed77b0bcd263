#include "engine/script/TimelineFunctions.h"

#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/script/ScriptModules.h"
#include "engine/script/CodeObjects.h"
#include "engine/script/HostCallFrame.h"
#include "engine/script/ScriptInvoke.h"
#include "engine/script/ScriptThread.h"

namespace pelk::script {

namespace {

constexpr std::uint16_t kMaxClipArguments = 6;
constexpr std::uint32_t kClipEntryCount = 8;
constexpr std::uint32_t kReplacedEntry = 4;

// The Code object a "Script" object's instance names in its first word.
const CodeObject* ScriptObjectCode(const ObjectRecord* pScript)
{
    if (!pScript || !pScript->m_pInstance || !pScript->m_pTypeInfo ||
        pScript->m_pTypeInfo->GetTypeHash() != kScriptObjectTypeHash)
        return nullptr;
    return GetCodeObject(static_cast<const CScriptObject*>(pScript->m_pInstance)->m_pCode);
}

} // namespace

std::int32_t UpdateTimelineListScript(const CodeObject* pCode, CTask* pTask, CFrameworkContext* pContext,
                                      std::int32_t nClip, ObjectRecord** ppEntries, std::uint32_t nCount,
                                      bool bFlag, float* pTimeOut, float fTime)
{
    if (!pCode || nClip < 0)
        return nClip;
    const ScriptArraySource entries{ppEntries, MakeArrayDescriptor(kElementObject, nCount)};
    std::int32_t nResult = nClip;
    float fTimeResult = pTimeOut ? *pTimeOut : 0.0f;
    const ScriptFunctionRef function = InitScriptFunctionRef("zud::from_pelkhost::UpdateTimelineList", "iAbd_id");
    if (!InvokeScriptFunction(pCode, pTask, pContext, function,
                              {ScriptCallValue::Integer(nClip), ScriptCallValue::Array(&entries),
                               ScriptCallValue::Boolean(bFlag ? 1 : 0), ScriptCallValue::Decimal(fTime),
                               ScriptCallValue::IntegerOut(&nResult), ScriptCallValue::DecimalOut(&fTimeResult)}))
        return nClip;
    if (pTimeOut)
        *pTimeOut = fTimeResult;
    return nResult;
}

std::uint16_t ClipTimelineList(ScriptHostCall& call)
{
    const std::uint16_t nArguments = call.GetArgumentCount();
    ScriptUserContext* const pContext = static_cast<ScriptUserContext*>(call.GetUserContext());
    if (!pContext || nArguments < 4 || nArguments > kMaxClipArguments)
        return kHostCallFailed;
    ScriptArgument arguments[kMaxClipArguments];
    if (!call.PopArguments({arguments, nArguments}))
        return kHostCallFailed;
    std::int32_t nClip = 0;
    std::int32_t nListName = 0;
    std::int32_t nHandle = 0;
    std::int32_t nObjectName = 0;
    if (!GetScriptInteger(arguments[0], nClip) || !GetScriptInteger(arguments[1], nListName) ||
        !GetScriptInteger(arguments[2], nHandle) || !GetScriptInteger(arguments[3], nObjectName))
        return kHostCallFailed;
    bool bFlag = false;
    float fDecimal = 0.0f;
    if (nArguments > 4)
        GetScriptBoolean(arguments[4], bFlag);
    if (nArguments > 5)
        GetScriptDecimal(arguments[5], fDecimal);
    const ScriptArrayHeader* const pArray = ResolveArrayHandle(*pContext, nHandle);
    if (!pArray || !pArray->data || GetArrayElementType(pArray->descriptor) != kElementObject ||
        GetArrayElementCount(pArray->descriptor) < kClipEntryCount)
        return kHostCallFailed;

    CFrameworkContext* const pFramework = pContext->FrameworkContext;
    CTask* const pTask = pContext->CurrentTask;
    std::int32_t nResult = nClip;
    ObjectSlot* const pListSlot =
        pFramework ? AcquireObjectByNameHash(pFramework, pTask, static_cast<std::uint32_t>(nListName)) : nullptr;
    if (pListSlot) {
        const CodeObject* const pCode = ScriptObjectCode(GetSlotObject(pListSlot));
        if (pCode) {
            ObjectRecord* apEntries[kClipEntryCount];
            const auto* const ppSource = static_cast<ObjectRecord* const*>(pArray->data);
            for (std::uint32_t k = 0; k < kClipEntryCount; ++k)
                apEntries[k] = ppSource[k];
            apEntries[kReplacedEntry] = nullptr;
            ObjectSlot* const pObjectSlot =
                AcquireObjectByNameHash(pFramework, pTask, static_cast<std::uint32_t>(nObjectName));
            if (pObjectSlot)
                apEntries[kReplacedEntry] = GetSlotObject(pObjectSlot);
            float fTimeOut = static_cast<float>(nClip);  // not used afterwards
            nResult = UpdateTimelineListScript(pCode, pTask, pFramework, nClip, apEntries, kClipEntryCount, bFlag,
                                               &fTimeOut, fDecimal);
            if (pObjectSlot)
                ReleaseAcquiredObject(pObjectSlot, pTask, pFramework);
        }
        ReleaseAcquiredObject(pListSlot, pTask, pFramework);
    }
    call.PushIntegerResult(nResult);
    return 1;
}

std::uint16_t IsNeedDrawCollision(ScriptHostCall& call)
{
    if (!call.DropArguments())
        return kHostCallFailed;
    call.PushBooleanResult(false);
    return 1;
}

std::uint16_t Trace(ScriptHostCall& call)
{
    return call.DropArguments() ? 0 : kHostCallFailed;
}

namespace {

// The framework's timeline-list call, made on the Code object a Script
// object holds. A call that cannot run answers the clip and leaves the
// time, as the framework's own fallback does.
bool UpdateTimelineListHook(ObjectRecord* pCode, CTask* pTask, CFrameworkContext* pContext, std::int32_t nClip,
                            ObjectRecord* const* ppEntries, std::uint32_t nCount, std::uint8_t nFlag, double dTime,
                            std::int32_t* pResult, double* pTimeOut)
{
    const CodeObject* const pCodeObject = GetCodeObject(pCode);
    if (!pCodeObject || !pResult)
        return false;
    float fTime = pTimeOut ? static_cast<float>(*pTimeOut) : 0.0f;
    // The script reads the entries through an object array; it does not
    // write them.
    *pResult = UpdateTimelineListScript(pCodeObject, pTask, pContext, nClip, const_cast<ObjectRecord**>(ppEntries),
                                        nCount, nFlag != 0, &fTime, static_cast<float>(dTime));
    if (pTimeOut)
        *pTimeOut = fTime;
    return true;
}

const ScriptMachineHooks g_hooks = [] {
    ScriptMachineHooks hooks;
    hooks.m_pUpdateTimelineList = &UpdateTimelineListHook;
    return hooks;
}();

} // namespace

void InstallScriptMachineHooks()
{
    SetScriptMachineHooks(&g_hooks);
}

void RemoveScriptMachineHooks()
{
    if (GetScriptMachineHooks() == &g_hooks)
        SetScriptMachineHooks(nullptr);
}

} // namespace pelk::script
