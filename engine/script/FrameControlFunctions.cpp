#include "engine/script/FrameControlFunctions.h"

#include "engine/framework/FrameHandOff.h"
#include "engine/framework/LockWords.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/Tasks.h"
#include "engine/framework/TypeInfo.h"
#include "engine/script/HostCallFrame.h"
#include "engine/script/ScriptThread.h"

namespace pelk::script {

std::uint32_t AdvanceRandomSeed(std::uint32_t nSeed, std::uint32_t nSteps)
{
    // f(s) = a s + c composed with itself: f^2k has a^2 and a c + c.
    std::uint32_t a = 69069u, c = 1u;
    std::uint32_t nScale = 1u, nOffset = 0u;
    for (; nSteps != 0; nSteps >>= 1) {
        if ((nSteps & 1u) != 0) {
            nScale *= a;
            nOffset = a * nOffset + c;
        }
        c = a * c + c;
        a *= a;
    }
    return nScale * nSeed + nOffset;
}

} // namespace pelk::script

namespace pelk::base {

using namespace pelk::script;

namespace {

std::uint16_t PushBoolean(ScriptHostCall& call, bool b)
{
    return call.PushBooleanResult(b) ? 1 : kHostCallFailed;
}

// A call of one integer argument (a name or a count) for the run's
// framework context and task. Read() is false when the call must fail.
struct NamedCall {
    explicit NamedCall(ScriptHostCall& call) : args(call) {}

    bool Read() { return args.Valid() && args.Integer(0, nName); }
    CFrameworkContext* Framework() const { return args.Context().FrameworkContext; }
    CTask* Task() const { return args.Context().CurrentTask; }
    // The slot of the name, acquired; null when unknown or without a
    // framework context.
    ObjectSlot* Acquire() const
    {
        return Framework() ? AcquireObjectByNameHash(Framework(), Task(), static_cast<std::uint32_t>(nName)) : nullptr;
    }
    void Release(ObjectSlot* pSlot) const { ReleaseAcquiredObject(pSlot, Task(), Framework()); }

    HostArguments args;
    std::int32_t nName = 0;
};

} // namespace

std::uint16_t PushSceneDatabase(ScriptHostCall& call)
{
    NamedCall c(call);
    if (!c.Read())
        return kHostCallFailed;
    const bool bPushed = c.Framework() && PushSceneDatabaseObject(c.Framework(), c.Task(),
                                                                  static_cast<std::uint32_t>(c.nName), false, false);
    return PushBoolean(call, bPushed);
}

std::uint16_t PopSceneDatabase(ScriptHostCall& call)
{
    NamedCall c(call);
    if (!c.Read())
        return kHostCallFailed;
    std::int32_t nPopped = 0;
    while (c.Framework() && nPopped < c.nName && pelk::PopSceneDatabase(c.Framework(), c.Task()))
        ++nPopped;
    return call.PushIntegerResult(nPopped) ? 1 : kHostCallFailed;
}

std::uint16_t SyncPushSceneDatabase(ScriptHostCall& call)
{
    const auto* const pContext = static_cast<const ScriptUserContext*>(call.GetUserContext());
    if (!pContext || !call.DropArguments())
        return kHostCallFailed;
    CFrameworkContext* const pFramework = pContext->FrameworkContext;
    CTask* const pTask = pContext->CurrentTask;
    // Without a task the helping step yields the thread.
    while (pFramework && !StepPendingSceneDatabaseBuild(pFramework, pTask))
        RunPendingTaskOrYield(pTask);
    return 0;
}

// Only a task graph can be run: another object named here is refused and
// the request left as it was. A name whose slot has no live object asks
// for no graph, which stops the scheduler at the next boundary.
std::uint16_t SetNextTaskGraph(ScriptHostCall& call)
{
    NamedCall c(call);
    if (!c.Read())
        return kHostCallFailed;
    CTask* const pTask = c.Task();
    TaskGraphRunner* const pRunner = pTask && pTask->m_pWorker ? pTask->m_pWorker->GetRunner() : nullptr;
    if (!c.Framework() || !pRunner)
        return PushBoolean(call, false);
    if (ObjectSlot* const pSlot = c.Acquire()) {
        ObjectRecord* const pGraph = GetSlotObject(pSlot);
        if (!pGraph || (pGraph->m_pTypeInfo && pGraph->m_pTypeInfo->GetTypeHash() == kTaskGraphTypeHash))
            SetRequestedTaskGraph(pRunner, pGraph, pTask);
        c.Release(pSlot);
    }
    return PushBoolean(call, true);
}

std::uint16_t CommitToNextRender(ScriptHostCall& call)
{
    NamedCall c(call);
    if (!c.Read())
        return kHostCallFailed;
    ObjectSlot* const pSlot = c.Acquire();
    if (!pSlot)
        return PushBoolean(call, false);
    pelk::CommitToNextRender(c.Framework(), c.Task(), GetSlotObject(pSlot));
    c.Release(pSlot);
    return PushBoolean(call, true);
}

// The build step runs while the lookup is held: the last release of an
// on-demand object destroys it, so stepping after the release could touch
// an object that is gone.
std::uint16_t TrySyncOfInitialization(ScriptHostCall& call)
{
    NamedCall c(call);
    if (!c.Read())
        return kHostCallFailed;
    ObjectSlot* const pSlot = c.nName != 0 ? c.Acquire() : nullptr;
    if (!pSlot)
        return PushBoolean(call, true);
    ObjectRecord* const pObject = GetSlotObject(pSlot);
    const bool bDone = !pObject || StepObjectBuild(pObject, c.Task(), c.Framework());
    c.Release(pSlot);
    return PushBoolean(call, bDone);
}

std::uint16_t RandomF(ScriptHostCall& call)
{
    HostArguments args(call);
    std::int32_t nSeed = 0, nSteps = 0;
    if (!args.Valid() || !args.Integer(0, nSeed) || !args.Integer(1, nSteps))
        return kHostCallFailed;
    const std::uint32_t s =
        AdvanceRandomSeed(static_cast<std::uint32_t>(nSeed), nSteps > 1 ? static_cast<std::uint32_t>(nSteps) : 1u);
    return call.PushDecimalResult(static_cast<float>(s >> 16) / 65535.0f) ? 1 : kHostCallFailed;
}

} // namespace pelk::base
