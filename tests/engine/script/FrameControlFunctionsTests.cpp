#include "ScriptObjectWorld.h"

#include "engine/framework/FrameHandOff.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/Tasks.h"
#include "engine/script/FrameControlFunctions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace scripttest {
namespace {

using namespace pelk::base;

constexpr std::uint32_t kFileA = 0xf0a1u, kFileB = 0xf0b2u, kNoFile = 0xf0ffu;
constexpr std::uint32_t kEntryA = 0x0e01u, kEntryB = 0x0e02u;
constexpr std::int32_t kGraphName = 0x6a01, kOtherGraphName = 0x6a02, kElementName = 0x6a03, kUnknown = 0x6aff;

class CIdleTask final : public pelk::CTask {
public:
    pelk::CTask* Execute() override { return nullptr; }
};

class FrameControl : public ScriptObjectWorld {
protected:
    // The single result of the last call.
    HostValue Result() const { return h.results.size() == 1 ? h.results[0] : HostValue{0xffff, 0}; }

    pelk::ObjectRecord* NamedGraph(std::int32_t nName)
    {
        // The type outlives the fixture, whose base lets the named objects go.
        static CTaskGraphStandInType s_graphType;
        pelk::ObjectRecord* const p = Create(&s_graphType, {});
        EXPECT_NE(pelk::CreateObjectSlot(&m_owner, nullptr, &m_context, p, nullptr, static_cast<std::uint32_t>(nName)),
                  nullptr);
        return p;
    }
    bool Named(std::uint32_t nName)
    {
        pelk::ObjectSlot* const pSlot = pelk::AcquireObjectByNameHash(&m_context, nullptr, nName);
        const bool bFound = pSlot && pelk::GetSlotObject(pSlot);
        if (pSlot)
            pelk::ReleaseAcquiredObject(pSlot, nullptr, &m_context);
        return bFound;
    }
};

TEST_F(FrameControl, RandomFRunsTheGeneratorAtLeastOnce)
{
    struct Case {
        std::int32_t seed, steps;
        float result;
    };
    const Case cases[] = {
        {0, 1, 0.0f},                  // s = 1
        {0, 0, 0.0f},                  // 0 steps are one
        {0, -7, 0.0f},
        {1, 1, 1.0f / 65535.0f},       // s = 69070
        {-1, 1, 65534.0f / 65535.0f},  // s = 1 - 69069 = 0xfffef234
        {0, 2, 1.0f / 65535.0f},       // s = 69070
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(h.Call(RandomF, {I(c.seed), I(c.steps)}));
        EXPECT_EQ(Result(), D(c.result)) << c.seed << ", " << c.steps;
    }
    EXPECT_FALSE(h.Call(RandomF, {I(0), D(1)})) << "decimal steps";
    EXPECT_FALSE(h.Call(RandomF, {I(0)})) << "no steps";
}

TEST_F(FrameControl, TheSeedJumpsAheadAsIfStepped)
{
    for (const std::uint32_t nSeed : {0u, 1u, 12345u, 0xdeadbeefu}) {
        std::uint32_t s = nSeed;
        for (std::uint32_t n = 1; n <= 5000; ++n) {
            s = s * 69069u + 1u;
            if (n % 499 == 0 || n <= 3) {
                ASSERT_EQ(pelk::script::AdvanceRandomSeed(nSeed, n), s) << nSeed << " after " << n;
            }
        }
    }
    // The longest run a script can ask for takes no time.
    ASSERT_TRUE(h.Call(RandomF, {I(3), I(0x7fffffff)}));
    EXPECT_EQ(h.results.size(), 1u);
}

TEST_F(FrameControl, ScenesArePushedBuiltAndPopped)
{
    LoadDefinitions({{kFileA, {datawriters::InstanceEntry(kEntryA, kProbeTypeHash)}},
                     {kFileB, {datawriters::InstanceEntry(kEntryB, kProbeTypeHash)}}});
    struct Step {
        const char* what;
        ScriptHostCallback fn;
        HostValues args;
        HostValues pushed;
        bool pending;  // a build left pending afterwards
        bool a, b;     // whether the entries are there afterwards
    };
    const Step steps[] = {
        {"pop of nothing", PopSceneDatabase, {I(2)}, {I(0)}, false, false, false},
        {"push A", PushSceneDatabase, {I(kFileA)}, {B(true)}, true, true, false},
        {"its build finished", SyncPushSceneDatabase, {}, {}, false, true, false},
        {"push B", PushSceneDatabase, {I(kFileB)}, {B(true)}, true, true, true},
        {"a push finishes the pending build first", PushSceneDatabase, {I(kNoFile)}, {B(false)}, false, true, true},
        {"sync with nothing pending", SyncPushSceneDatabase, {}, {}, false, true, true},
        {"pop 0", PopSceneDatabase, {I(0)}, {I(0)}, false, true, true},
        {"pop -1", PopSceneDatabase, {I(-1)}, {I(0)}, false, true, true},
        {"pop 3 of 2", PopSceneDatabase, {I(3)}, {I(2)}, false, false, false},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(h.Call(s.fn, s.args)) << s.what;
        EXPECT_EQ(h.results, s.pushed) << s.what;
        EXPECT_EQ((m_context.StateWord().load() & pelk::kContextStateSceneBuildPending) != 0, s.pending) << s.what;
        EXPECT_EQ(Named(kEntryA), s.a) << s.what;
        EXPECT_EQ(Named(kEntryB), s.b) << s.what;
    }
    EXPECT_EQ(m_probeType.m_nCreated, m_probeType.m_nDestroyed);
    EXPECT_FALSE(h.Call(PushSceneDatabase, {D(1)})) << "a decimal name";
}

TEST_F(FrameControl, TheNextTaskGraphComesFromAScriptThatRunsForATask)
{
    pelk::ObjectRecord* const pGraph = NamedGraph(kGraphName);
    pelk::ObjectRecord* const pOther = NamedGraph(kOtherGraphName);
    MakeNamed(kElementName);
    pelk::TaskGraphRunner runner;
    runner.m_pContext = &m_context;
    auto worker = std::make_unique<pelk::TaskWorker>(&m_context, &runner, 0);
    CIdleTask task;
    struct Step {
        const char* what;
        bool withTask, withWorker;
        std::int32_t name;
        bool pushed;
        pelk::ObjectRecord* requested;
        std::uint32_t graphStrong, otherStrong;
    };
    const Step steps[] = {
        {"no task", false, false, kGraphName, false, nullptr, 1, 1},
        {"a task of no scheduler", true, false, kGraphName, false, nullptr, 1, 1},
        {"unknown name", true, true, kUnknown, true, nullptr, 1, 1},
        {"a graph", true, true, kGraphName, true, pGraph, 2, 1},
        {"an object that is no graph", true, true, kElementName, true, pGraph, 2, 1},
        {"another graph gives the first back", true, true, kOtherGraphName, true, pOther, 1, 2},
    };
    for (const Step& s : steps) {
        task.m_pWorker = s.withWorker ? worker.get() : nullptr;
        h.context.CurrentTask = s.withTask ? &task : nullptr;
        ASSERT_TRUE(h.Call(SetNextTaskGraph, {I(s.name)})) << s.what;
        EXPECT_EQ(Result(), B(s.pushed)) << s.what;
        EXPECT_EQ(runner.m_pRequestedGraph, s.requested) << s.what;
        EXPECT_EQ(pGraph->GetStrongCount(), s.graphStrong) << s.what;
        EXPECT_EQ(pOther->GetStrongCount(), s.otherStrong) << s.what;
    }
    h.context.CurrentTask = nullptr;
    pelk::SetRequestedTaskGraph(&runner, nullptr, nullptr);
    EXPECT_EQ(pOther->GetStrongCount(), 1u);
}

TEST_F(FrameControl, CommitAndInitialisationOfNamedObjects)
{
    pelk::ObjectRecord* const pElement = MakeNamed(kElementName);
    ASSERT_FALSE(pElement->IsBuilt());
    struct Step {
        const char* what;
        ScriptHostCallback fn;
        std::int32_t name;
        bool pushed;
    };
    const Step steps[] = {
        {"commit of an unknown name", CommitToNextRender, kUnknown, false},
        {"name 0 needs nothing", TrySyncOfInitialization, 0, true},
        {"unknown name needs nothing", TrySyncOfInitialization, kUnknown, true},
        {"first of two build steps", TrySyncOfInitialization, kElementName, false},
        {"second build step", TrySyncOfInitialization, kElementName, true},
        {"built", TrySyncOfInitialization, kElementName, true},
        {"commit", CommitToNextRender, kElementName, true},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(h.Call(s.fn, {I(s.name)})) << s.what;
        EXPECT_EQ(Result(), B(s.pushed)) << s.what;
    }
    pelk::ObjectRecord* const pCommitted = pelk::AcquireCommittedObject(&m_context);
    EXPECT_EQ(pCommitted, pElement);
    if (pCommitted)
        pelk::ReleaseObjectReference(pCommitted, nullptr, &m_context);
    // The commitment's own reference, as the context's end lets it go.
    pelk::ReleaseCommittedFrameState(&m_context);
    for (pelk::IFramePacket** pp : {&m_context.PacketUnderConstruction(), &m_context.QueuedPacket()})
        if (*pp)
            (*pp)->Dispose(nullptr, &m_context);
    pelk::ReleaseObjectReference(std::exchange(m_context.CommittedObject(), nullptr), nullptr, &m_context);
}

// A script binds the functions by their names and strings them together.
TEST_F(FrameControl, AScriptDrawsANumberAndPushesAndPopsAScene)
{
    LoadDefinitions({{kFileA, {datawriters::InstanceEntry(kEntryA, kProbeTypeHash)}}});
    CScriptImageBuilder builder;
    const std::uint16_t random = builder.Global("pelk::base::RandomF", ScriptSlot::HostFunction());
    const std::uint16_t push = builder.Global("pelk::base::PushSceneDatabase", ScriptSlot::HostFunction());
    const std::uint16_t sync = builder.Global("pelk::base::SyncPushSceneDatabase", ScriptSlot::HostFunction());
    const std::uint16_t initialise = builder.Global("pelk::base::TrySyncOfInitialization", ScriptSlot::HostFunction());
    const std::uint16_t pop = builder.Global("pelk::base::PopSceneDatabase", ScriptSlot::HostFunction());
    auto& code = builder.Code();
    code.Op(op::Mark).PushInts({1, 1}).Op(op::HostCall, random);
    code.Op(op::Mark).PushInts({static_cast<std::int32_t>(kFileA)}).Op(op::HostCall, push);
    code.Op(op::Mark).Op(op::HostCall, sync);
    code.Op(op::Mark).PushInts({static_cast<std::int32_t>(kEntryA)}).Op(op::HostCall, initialise);
    code.Op(op::Mark).PushInts({5}).Op(op::HostCall, pop).Op(op::Yield);
    ScriptTestVm vm;
    const Instance instance = vm.Start(builder);
    ASSERT_TRUE(BindAndRun(instance, h.context,
                           {
                               {"pelk::base::RandomF", RandomF},
                               {"pelk::base::PushSceneDatabase", PushSceneDatabase},
                               {"pelk::base::SyncPushSceneDatabase", SyncPushSceneDatabase},
                               {"pelk::base::TrySyncOfInitialization", TrySyncOfInitialization},
                               {"pelk::base::PopSceneDatabase", PopSceneDatabase},
                           }));
    const auto& values = instance.Thread().GetRegisters().values;
    ASSERT_EQ(values.Count(), 4u);
    EXPECT_EQ(values[0].kind, kStackDecimal);
    EXPECT_EQ(values[0].payload, std::bit_cast<std::uint32_t>(1.0f / 65535.0f));
    EXPECT_EQ(values[1].kind, kStackBoolean);
    EXPECT_EQ(values[1].payload, 1u) << "pushed";
    EXPECT_EQ(values[2].payload, 1u) << "built by the sync";
    EXPECT_EQ(values[3].kind, kStackInteger);
    EXPECT_EQ(values[3].payload, 1u) << "one scene popped";
    EXPECT_EQ(m_probeType.m_nCreated, m_probeType.m_nDestroyed);
}

} // namespace
} // namespace scripttest
