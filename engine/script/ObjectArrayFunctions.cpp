#include "engine/script/ObjectArrayFunctions.h"

#include "engine/framework/Containers.h"
#include "engine/framework/FrameHandOff.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/LockWords.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/Tasks.h"
#include "engine/framework/TypeInfo.h"
#include "engine/script/ScriptThread.h"

#include <algorithm>
#include <cstring>

namespace pelk::base {

using namespace pelk::script;

namespace {

bool IsUsable(const ObjectRecord* pObject)
{
    return pObject && pObject->m_pInstance;
}

ObjectRecord** Elements(const ScriptArrayHeader* pArray)
{
    return static_cast<ObjectRecord**>(pArray->data);
}

// A new object array of n elements (null-filled); null when n does not
// fit a descriptor or the arena has no room.
ScriptArrayHeader* NewObjectArray(ScriptUserContext& context, std::int64_t nCount)
{
    if (nCount < 0 || nCount > static_cast<std::int64_t>(kArrayCountMask))
        return nullptr;
    return CreateScriptArray(
        context, {nullptr, MakeArrayDescriptor(kElementObject, static_cast<std::uint32_t>(nCount))}, true);
}

std::uint16_t PushHandle(ScriptHostCall& call, const ScriptUserContext& context, const ScriptArrayHeader* pArray)
{
    call.PushIntegerResult(pArray ? GetArrayHandle(context, pArray) : 0);
    return 1;
}

// Registers the object in the object database under the name (0: unnamed);
// the database's slot holds its own reference.
bool AddObjectToEngineAs(CFrameworkContext* pContext, CTask* pTask, ObjectRecord* pObject, std::uint32_t nNameHash)
{
    return AddObjectNameToSceneDatabase(pContext, pTask, pObject, nullptr, nNameHash) != nullptr;
}

// Gives back the reference a creator or a query handed over.
void ReleaseCreatorReference(ObjectRecord* pObject, CTask* pTask, CFrameworkContext* pContext)
{
    if (pObject->m_pFirstSlot)
        ReleaseSlotObjectReference(pObject->m_pFirstSlot, pTask, pContext);
    else
        ReleaseObjectReference(pObject, pTask, pContext);
}

// The object of a name, held for the run; null when the name is unknown
// or the run cannot hold it.
ObjectRecord* FindObjectForRun(ScriptUserContext& context, const ScriptArgument& name)
{
    std::int32_t nHash = 0;
    if (!GetScriptInteger(name, nHash))
        return nullptr;
    ObjectSlot* const pSlot =
        AcquireObjectByNameHash(context.FrameworkContext, context.CurrentTask, static_cast<std::uint32_t>(nHash));
    if (!pSlot)
        return nullptr;
    ObjectRecord* pObject = GetSlotObject(pSlot);
    if (!HoldObjectForRun(context, pObject))
        pObject = nullptr;
    ReleaseAcquiredObject(pSlot, context.CurrentTask, context.FrameworkContext);
    return pObject;
}

// The usable element (handle argument n, index argument n + 1) whose type
// passes the test.
template <class Test>
ObjectRecord* TypedElement(const HostArguments& args, std::uint32_t n, Test test)
{
    std::int32_t nHandle = 0, nIndex = 0;
    ObjectRecord* pObject = nullptr;
    if (!args.Integer(n, nHandle) || !args.Integer(n + 1, nIndex) ||
        !GetObjectArrayElement(args.Context(), nHandle, nIndex, pObject) || !IsUsable(pObject) ||
        !args.Context().FrameworkContext)
        return nullptr;
    return test(pObject->m_pTypeInfo, args.Context().FrameworkContext) ? pObject : nullptr;
}

ObjectRecord* Element(const HostArguments& args, std::uint32_t n)
{
    std::int32_t nHandle = 0, nIndex = 0;
    ObjectRecord* pObject = nullptr;
    if (!args.Integer(n, nHandle) || !args.Integer(n + 1, nIndex) ||
        !GetObjectArrayElement(args.Context(), nHandle, nIndex, pObject))
        return nullptr;
    return pObject;
}

IListContainer* ListOf(ObjectRecord* pObject)
{
    return pObject ? static_cast<IListContainer*>(pObject->m_pInstance) : nullptr;
}

CObjectStack* StackOf(const HostArguments& args)
{
    ObjectRecord* const pStack = TypedElement(args, 0, IsOrInheritsFromStack);
    return pStack ? static_cast<CObjectStack*>(pStack->m_pInstance) : nullptr;
}

// The elements [first, first + count) of the object array of argument n,
// with a count of 0 meaning "to the end" and a negative count nothing (for
// removal) or "to the end" (for adding). False when the array or the range
// is refused.
bool ElementRange(const HostArguments& args, std::uint32_t n, bool bNegativeIsAll, ObjectRecord**& pFirst,
                  std::uint32_t& nCount)
{
    std::int32_t nHandle = 0, nStart = 0, nWanted = 0;
    if (!args.Integer(n, nHandle) || !args.Integer(n + 1, nStart) || !args.Integer(n + 2, nWanted))
        return false;
    const ScriptArrayHeader* const pArray = ResolveObjectArray(args.Context(), nHandle);
    if (!pArray || !pArray->data || nStart < 0)
        return false;
    const std::uint32_t nSize = GetArrayElementCount(pArray->descriptor);
    if (static_cast<std::uint32_t>(nStart) > nSize)
        return false;
    if (nWanted < 0 && !bNegativeIsAll) {
        nWanted = 0;
        nCount = 0;
    } else {
        nCount = nWanted <= 0 ? nSize - static_cast<std::uint32_t>(nStart) : static_cast<std::uint32_t>(nWanted);
    }
    // The range must lie inside the array.
    if (std::uint64_t{static_cast<std::uint32_t>(nStart)} + nCount > nSize)
        return false;
    pFirst = Elements(pArray) + nStart;
    return true;
}

// The object array named by argument n, with its elements; null when
// refused.
const ScriptArrayHeader* ObjectArrayArgument(const HostArguments& args, std::uint32_t n)
{
    std::int32_t nHandle = 0;
    const ScriptArrayHeader* const pArray = args.Integer(n, nHandle) ? ResolveObjectArray(args.Context(), nHandle)
                                                                     : nullptr;
    return pArray && pArray->data ? pArray : nullptr;
}

// Any array named by argument 0, or null.
const ScriptArrayHeader* ArrayArgument(const HostArguments& args)
{
    std::int32_t nHandle = 0;
    return args.Integer(0, nHandle) ? ResolveArrayHandle(args.Context(), nHandle) : nullptr;
}

// Argument k as an element index of the array; false when it is no
// integer or outside 0 to count - 1.
bool ElementIndexArgument(const HostArguments& args, std::uint32_t k, const ScriptArrayHeader* pArray,
                          std::uint32_t& out)
{
    std::int32_t nIndex = 0;
    if (!args.Integer(k, nIndex) || nIndex < 0 ||
        static_cast<std::uint32_t>(nIndex) >= GetArrayElementCount(pArray->descriptor))
        return false;
    out = static_cast<std::uint32_t>(nIndex);
    return true;
}

std::uint16_t CreateFromResource(ScriptHostCall& call, bool bNamed)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    if (args.Count() == 0)
        return PushHandle(call, args.Context(), nullptr);
    ScriptUserContext& context = args.Context();
    CFrameworkContext* const pContext = context.FrameworkContext;
    CTask* const pTask = context.CurrentTask;
    const std::uint32_t nStep = bNamed ? 2 : 1;
    const std::uint32_t nCount = (args.Count() - 1) / nStep;
    ScriptArrayHeader* const pArray = NewObjectArray(context, nCount);
    if (!pArray)
        return PushHandle(call, context, nullptr);

    std::int32_t nResource = 0;
    ResourceSlot* const pSlot = pContext && args.Integer(0, nResource)
                                    ? FindResourceSlot(pContext->Resources(), static_cast<std::uint32_t>(nResource))
                                    : nullptr;
    if (!pSlot)
        return PushHandle(call, context, pArray);
    AddResourceReference(pSlot, pContext);
    WaitForResourceData(pSlot, pTask, pContext);
    if (GetResourceData(pSlot, pContext)) {
        for (std::uint32_t k = 0; k < nCount; ++k) {
            std::int32_t nEntry = 0, nName = 0;
            if (!args.Integer(1 + nStep * k, nEntry) || (bNamed && !args.Integer(2 + nStep * k, nName)))
                continue;
            // The object database keys its entries by the entry's name hash.
            ObjectRecord* const pObject = CreateObjectFromResource(
                pContext, pTask, pSlot, static_cast<std::uint32_t>(nEntry), nullptr, nullptr);
            if (!pObject)
                continue;
            if (AddObjectToEngineAs(pContext, pTask, pObject, static_cast<std::uint32_t>(nName)))
                Elements(pArray)[k] = pObject;
            if (!bNamed) {
                while (!StepObjectBuild(pObject, pTask, pContext))
                    RunPendingTaskOrYield(pTask);
            }
            ReleaseCreatorReference(pObject, pTask, pContext);
        }
    }
    ReleaseResourceReference(pSlot, pContext);
    return PushHandle(call, context, pArray);
}

} // namespace

std::uint16_t ObjectArrayWithCreateAs(ScriptHostCall& call)
{
    return CreateFromResource(call, true);
}

std::uint16_t ObjectArrayWithCreateAsNoName(ScriptHostCall& call)
{
    return CreateFromResource(call, false);
}

std::uint16_t ObjectArrayWithFind(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    if (args.Count() == 0)
        return PushHandle(call, args.Context(), nullptr);
    ScriptArrayHeader* const pArray = NewObjectArray(args.Context(), args.Count());
    if (pArray) {
        for (std::uint32_t k = 0; k < args.Count(); ++k)
            Elements(pArray)[k] = FindObjectForRun(args.Context(), args[k]);
    }
    return PushHandle(call, args.Context(), pArray);
}

std::uint16_t SetObjectArrayWithFind(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    std::int32_t nFirst = 0;
    const ScriptArrayHeader* const pArray = args.Count() > 2 ? ObjectArrayArgument(args, 0) : nullptr;
    if (!pArray || !args.Integer(1, nFirst) || nFirst < 0)
        return 0;
    // Writes stop at the array's end.
    const std::uint32_t nSize = GetArrayElementCount(pArray->descriptor);
    for (std::uint32_t k = 2; k < args.Count(); ++k) {
        const std::uint64_t nAt = std::uint64_t(nFirst) + k - 2;
        if (nAt >= nSize)
            break;
        Elements(pArray)[nAt] = FindObjectForRun(args.Context(), args[k]);
    }
    return 0;
}

std::uint16_t ObjectArrayWithSystemAs(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    ScriptUserContext& context = args.Context();
    CFrameworkContext* const pContext = context.FrameworkContext;
    CTask* const pTask = context.CurrentTask;
    ScriptArrayHeader* const pArray = NewObjectArray(context, 2);
    if (!pArray || !pContext)
        return PushHandle(call, context, pArray);
    std::int32_t nGraphName = 0, nRenderName = 0;
    args.Integer(0, nGraphName);
    args.Integer(1, nRenderName);
    ObjectRecord* const pGraph = pTask && pTask->m_pWorker && pTask->m_pWorker->GetRunner()
                                     ? pTask->m_pWorker->GetRunner()->m_pCurrentGraph
                                     : nullptr;
    if (pGraph) {
        AddObjectToEngineAs(pContext, pTask, pGraph, static_cast<std::uint32_t>(nGraphName));
        Elements(pArray)[0] = pGraph;
    }
    if (ObjectRecord* const pRender = GetCommittedRenderObject(pContext, pTask)) {
        AddObjectToEngineAs(pContext, pTask, pRender, static_cast<std::uint32_t>(nRenderName));
        Elements(pArray)[1] = pRender;
        ReleaseCreatorReference(pRender, pTask, pContext);
    }
    return PushHandle(call, context, pArray);
}

std::uint16_t ObjectArrayZero(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    std::int32_t nCount = 0;
    args.Integer(0, nCount);
    return PushHandle(call, args.Context(), NewObjectArray(args.Context(), std::max(nCount, 0)));
}

std::uint16_t ObjectArrayWithListContainer(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    std::int32_t nCount = 0, nFirst = 0;
    args.Integer(0, nCount);
    args.Integer(3, nFirst);
    ObjectRecord* const pObject = nCount != 0 ? TypedElement(args, 1, InheritsFromType3A683488) : nullptr;
    IListContainer* const pList = ListOf(pObject);
    if (!pList || nFirst < 0)
        return PushHandle(call, args.Context(), nullptr);
    const std::int64_t nWanted = nCount < 0 ? std::int64_t{pList->GetCount()} : nCount;
    if (nWanted <= 0)
        return PushHandle(call, args.Context(), nullptr);
    ObjectArrayRef range;
    pList->GetRange(range, static_cast<std::uint32_t>(nFirst), static_cast<std::uint32_t>(nWanted), false);
    if (!range.m_ppObjects || range.GetCount() == 0)
        return PushHandle(call, args.Context(), nullptr);
    return PushHandle(call, args.Context(),
                      CreateObjectArrayView(args.Context(), pList, static_cast<std::uint32_t>(nFirst),
                                            range.m_ppObjects, range.GetCount()));
}

std::uint16_t AddObjectArrayToEngineAs(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    const ScriptArrayHeader* const pArray = ObjectArrayArgument(args, 0);
    if (!pArray)
        return 0;
    ScriptUserContext& context = args.Context();
    std::uint16_t nPushed = 0;
    for (std::uint32_t k = 1; k + 2 <= args.Count(); k += 2) {
        std::uint32_t nIndex = 0;
        std::int32_t nName = 0;
        if (!ElementIndexArgument(args, k, pArray, nIndex) || !args.Integer(k + 1, nName))
            break;
        ObjectRecord* const pObject = Elements(pArray)[nIndex];
        const bool bAdded = IsUsable(pObject) && context.FrameworkContext &&
                            AddObjectToEngineAs(context.FrameworkContext, context.CurrentTask, pObject,
                                                static_cast<std::uint32_t>(nName));
        call.PushBooleanResult(bAdded);
        ++nPushed;
    }
    return nPushed;
}

std::uint16_t IsObjectArrayExist(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    const ScriptArrayHeader* const pArray = ObjectArrayArgument(args, 0);
    if (!pArray)
        return 0;
    std::uint16_t nPushed = 0;
    std::uint32_t nIndex = 0;
    for (std::uint32_t k = 1; k < args.Count() && ElementIndexArgument(args, k, pArray, nIndex); ++k) {
        call.PushBooleanResult(IsUsable(Elements(pArray)[nIndex]));
        ++nPushed;
    }
    return nPushed;
}

std::uint16_t GetObjectArraySize(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    const ScriptArrayHeader* const pArray = ArrayArgument(args);
    call.PushIntegerResult(pArray ? static_cast<std::int32_t>(GetArrayElementCount(pArray->descriptor)) : 0);
    return 1;
}

std::uint16_t GetHandleTypeInfo(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    const ScriptArrayHeader* const pArray = ArrayArgument(args);
    const std::uint32_t nDescriptor = pArray ? pArray->descriptor : 0;
    call.PushIntegerResult(static_cast<std::int32_t>(nDescriptor & 0x7f000000u));
    call.PushIntegerResult(static_cast<std::int32_t>(GetArrayElementCount(nDescriptor)));
    return 2;
}

std::uint16_t AddObjectArrayToListContainer(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    IListContainer* const pList = ListOf(TypedElement(args, 0, IsOrInheritsFromType3A683488));
    ObjectRecord** pFirst = nullptr;
    std::uint32_t nCount = 0;
    if (!pList || !ElementRange(args, 2, true, pFirst, nCount)) {
        call.PushIntegerResult(0);
        return 1;
    }
    const bool bAdded = nCount == 0 || pList->AddRange(pFirst, nCount);
    call.PushIntegerResult(bAdded ? static_cast<std::int32_t>(nCount) : 0);
    return 1;
}

std::uint16_t RemoveObjectArrayFromListContainer(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    ObjectRecord* const pObject = TypedElement(args, 0, IsOrInheritsFromArray);
    auto* const pArray = pObject ? dynamic_cast<CArrayContainer*>(ListOf(pObject)) : nullptr;
    ObjectRecord** pFirst = nullptr;
    std::uint32_t nCount = 0;
    if (!pArray || !ElementRange(args, 2, false, pFirst, nCount))
        return 0;
    for (std::uint32_t k = 0; k < nCount; ++k) {
        if (pFirst[k])
            RemoveObjectFromListContainer(pArray, nullptr, args.Context().FrameworkContext, pFirst[k]);
    }
    return 0;
}

std::uint16_t ClearListContainer(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    if (IListContainer* const pList = ListOf(TypedElement(args, 0, IsOrInheritsFromType3A683488)))
        pList->Clear(args.Context().CurrentTask, args.Context().FrameworkContext);
    return 0;
}

std::uint16_t PushObjectToStack(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    CObjectStack* const pStack = StackOf(args);
    ObjectRecord* const pObject = Element(args, 2);
    call.PushBooleanResult(pStack && pObject && pStack->Push(args.Context().FrameworkContext, pObject));
    return 1;
}

std::uint16_t PopObjectFromStack(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    ScriptUserContext& context = args.Context();
    CObjectStack* const pStack = StackOf(args);
    if (!pStack || pStack->GetDepth() == 0)
        return PushHandle(call, context, nullptr);
    // The run takes its own reference before the stack lets go of its own,
    // so the popped object lives at least until the run ends.
    ScriptArrayHeader* const pArray = NewObjectArray(context, 1);
    ObjectRecord* const pTop = pStack->GetAt(pStack->GetDepth() - 1);
    if (!pArray || !HoldObjectForRun(context, pTop))
        return PushHandle(call, context, nullptr);
    ObjectRecord* const pObject = pStack->Pop(context.CurrentTask, context.FrameworkContext);
    if (pObject != pTop && !HoldObjectForRun(context, pObject))
        return PushHandle(call, context, nullptr);
    Elements(pArray)[0] = pObject;
    return PushHandle(call, context, pObject ? pArray : nullptr);
}

std::uint16_t ReplaceObjectInStack(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    CObjectStack* const pStack = StackOf(args);
    ObjectRecord* const pNew = Element(args, 2);
    ObjectRecord* const pOld = Element(args, 4);
    call.PushBooleanResult(pStack && pNew && pOld &&
                           pStack->Replace(args.Context().CurrentTask, args.Context().FrameworkContext, pOld, pNew));
    return 1;
}

} // namespace pelk::base
