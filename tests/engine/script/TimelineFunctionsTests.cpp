#include "CodeTestWorld.h"

#include "engine/framework/FixedObjectTypeInfo.h"
#include "engine/framework/script/ScriptModules.h"
#include "engine/script/HostFunctionTable.h"
#include "engine/script/TimelineFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace scripttest {
namespace {

pelk::ITypeInfo& TableTypeInfo(const char* pszQualifiedName)
{
    return pelk::FindHostFunctionEntry(pszQualifiedName)->m_pGetTypeInfo();
}

// What the timeline-list script was handed.
struct Seen {
    int calls = 0;
    std::int32_t clip = 0;
    std::vector<void*> entries;
    bool flag = false;
    float time = -1;
};
Seen g_seen;

// (clip, entries handle, flag, time): records them.
std::uint16_t SeeList(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginHostCall(call, cursor);
    if (!pContext)
        return kHostCallFailed;
    ++g_seen.calls;
    GetScriptInteger(pContext->ArgumentBuffer[0], g_seen.clip);
    std::int32_t nHandle = 0;
    GetScriptInteger(pContext->ArgumentBuffer[1], nHandle);
    g_seen.entries.clear();
    if (const ScriptArrayHeader* const p = ResolveArrayHandle(*pContext, nHandle)) {
        void* const* const pp = static_cast<void* const*>(p->data);
        g_seen.entries.assign(pp, pp + GetArrayElementCount(p->descriptor));
    }
    GetScriptBoolean(pContext->ArgumentBuffer[2], g_seen.flag);
    GetScriptDecimal(pContext->ArgumentBuffer[3], g_seen.time);
    return 0;
}
GORV_SCRIPT_HOST_FUNCTION(CSeeList, "pelk::test::SeeList", "iibd_", 0x53000001u, SeeList)

// The "Script" type: its instance holds the record of its Code object.
using ScriptInstance = pelk::CScriptObject;
class ScriptType final : public pelk::CFixedObjectTypeInfo {
public:
    ScriptType() : CFixedObjectTypeInfo("Script", pelk::script::kScriptObjectTypeHash, nullptr, 0, nullptr) {}
    bool CreateInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord*,
                        const pelk::CreationParameterList*) override
    {
        return true;
    }
    void DestroyInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord* pRecord) override
    {
        pRecord->m_pInstance = nullptr;
    }
    bool BuildStep(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord*, std::uint32_t&, bool&) override
    {
        return true;
    }
};

constexpr std::uint32_t kListName = 0x600du;
constexpr std::uint32_t kObjectName = 0x0b1eu;

// The timeline-list script: hands its arguments to SeeList and answers
// clip + 1 and the time.
std::vector<std::uint8_t> ListProgram()
{
    CScriptImageBuilder b;
    auto& code = b.Code();
    const std::uint16_t see = b.Global("pelk::test::SeeList", ScriptSlot::HostFunction());
    const auto start = code.NewLabel(), update = code.NewLabel();
    b.Function("zud::from_pelkhost::UpdateTimelineList", update);
    code.Branch(op::Jump, start);
    code.Bind(update).DeclareBlock(
        {ScriptSlot::Integer(0), ScriptSlot::Integer(0), ScriptSlot::Boolean(false), ScriptSlot::Decimal(0)});
    code.Op(op::PushBlockRef, 1, 0).Op(op::PushBlockRef, 1, 1).Op(op::PushBlockRef, 1, 2).Op(op::PushBlockRef, 1, 3);
    code.Op(op::AssignMany, 4);
    code.Op(op::Mark).Op(op::LoadBlock, 1, 0).Op(op::LoadBlock, 1, 1).Op(op::LoadBlock, 1, 2);
    code.Op(op::LoadBlock, 1, 3).Op(op::HostCall, see);
    code.Op(op::LoadBlock, 1, 0).Op(op::PushOne).Op(op::Add).Op(op::LoadBlock, 1, 3).Op(op::ReturnBlocks);
    code.Bind(start).Op(op::Yield);
    return b.Build();
}

// The caller: "Clip<n>" (handle, clip, object name) calls ClipTimelineList
// with n arguments and answers its result; "Probe" traces and asks
// IsNeedDrawCollision.
std::vector<std::uint8_t> CallerProgram()
{
    CScriptImageBuilder b;
    auto& code = b.Code();
    const std::uint16_t clip = b.Global("pelk::timeline::ClipTimelineList", ScriptSlot::HostFunction());
    const std::uint16_t draw = b.Global("pelk::timeline::IsNeedDrawCollision", ScriptSlot::HostFunction());
    const std::uint16_t trace = b.Global("pelk::dbg::Trace", ScriptSlot::HostFunction());
    const std::uint16_t text = b.Constant("value %d");
    const auto start = code.NewLabel(), probe = code.NewLabel();
    code.Branch(op::Jump, start);
    for (int n = 4; n <= 7; ++n) {
        const auto entry = code.NewLabel();
        b.Function("Clip" + std::to_string(n), entry);
        code.Bind(entry).DeclareBlock({ScriptSlot::Integer(0), ScriptSlot::Integer(0), ScriptSlot::Integer(0)});
        code.Op(op::PushBlockRef, 1, 0).Op(op::PushBlockRef, 1, 1).Op(op::PushBlockRef, 1, 2).Op(op::AssignMany, 3);
        code.Op(op::Mark).Op(op::LoadBlock, 1, 1).PushInt(static_cast<std::int32_t>(kListName));
        code.Op(op::LoadBlock, 1, 0).Op(op::LoadBlock, 1, 2);
        if (n >= 5)
            code.Op(op::PushTrue);
        if (n >= 6)
            code.PushDec(2.5f);
        if (n >= 7)
            code.PushInt(0);
        code.Op(op::HostCall, clip).Op(op::ReturnBlocks);
    }
    b.Function("Probe", probe);
    code.Bind(probe).PushInt(5);
    code.Op(op::Mark).PushInt(1).Op(op::PushTrue).Op(op::PushString, text).PushInt(3).Op(op::HostCall, trace);
    code.Op(op::Mark).PushInt(9).Op(op::HostCall, draw).Op(op::Return);
    code.Bind(start).Op(op::Yield);
    return b.Build();
}

class Timeline : public ::testing::Test {
protected:
    Timeline()
        : world({{0x53000001u, &see},
                 {clip.GetTypeHash(), &clip},
                 {draw.GetTypeHash(), &draw},
                 {trace.GetTypeHash(), &trace}})
    {
        g_seen = Seen{};
        CodeRecipe list = CodeRecipe::Of(ListProgram());
        list.referredHosts = {0x53000001u};
        listCode = world.MakeCode(list);
        CodeRecipe caller = CodeRecipe::Of(CallerProgram());
        caller.referredHosts = {clip.GetTypeHash(), draw.GetTypeHash(), trace.GetTypeHash()};
        callerCode = GetCodeObject(world.MakeCode(caller));
        EXPECT_NE(callerCode, nullptr);
        for (std::size_t k = 0; k < 8; ++k)
            entries[k] = &others[k];
    }
    ~Timeline() override
    {
        if (scriptRecord) {
            pelk::ReleaseObjectReference(scriptRecord, nullptr, world.Context());
        }
    }
    // A "Script" object named kListName whose instance names the list code.
    void MakeListObject()
    {
        instance.m_pCode = listCode;
        scriptRecord = pelk::CreateFrameworkObject(world.Context(), nullptr, &scriptType, {}, nullptr);
        ASSERT_NE(scriptRecord, nullptr);
        scriptRecord->m_pInstance = &instance;
        world.Name(scriptRecord, kListName);
    }
    bool Clip(int nArguments, std::int32_t nClip, std::uint32_t nObject, std::int32_t& nResult,
              std::uint32_t nEntries = 8)
    {
        const pelk::script::ScriptArraySource source{entries, MakeArrayDescriptor(kElementObject, nEntries)};
        const std::string name = "Clip" + std::to_string(nArguments);
        return InvokeScriptFunction(callerCode, nullptr, world.Context(), InitScriptFunctionRef(name.c_str(), "Aii_i"),
                                    {V::Array(&source), V::Integer(nClip), V::Integer(static_cast<std::int32_t>(nObject)),
                                     V::IntegerOut(&nResult)});
    }

    CSeeList see;
    // The host-function table's type infos of the three functions.
    pelk::ITypeInfo& clip = TableTypeInfo("pelk::timeline::ClipTimelineList");
    pelk::ITypeInfo& draw = TableTypeInfo("pelk::timeline::IsNeedDrawCollision");
    pelk::ITypeInfo& trace = TableTypeInfo("pelk::dbg::Trace");
    ScriptType scriptType;
    CodeTestWorld world;
    pelk::ObjectRecord* listCode = nullptr;
    const CodeObject* callerCode = nullptr;
    ScriptInstance instance{};
    pelk::ObjectRecord* scriptRecord = nullptr;
    pelk::ObjectRecord others[8];
    pelk::ObjectRecord* entries[8] = {};
};

TEST_F(Timeline, ClipRunsTheListScriptWithTheEntriesFlagAndDecimal)
{
    MakeListObject();
    pelk::ObjectRecord* const pNamed = world.MakeCode({});
    world.Name(pNamed, kObjectName);
    struct Case {
        int arguments;
        bool flag;
        float time;
    };
    const Case cases[] = {{4, false, 0.0f}, {5, true, 0.0f}, {6, true, 2.5f}};
    for (const Case& c : cases) {
        g_seen = Seen{};
        std::int32_t nResult = 0;
        ASSERT_TRUE(Clip(c.arguments, 40, kObjectName, nResult)) << c.arguments;
        EXPECT_EQ(nResult, 41);
        ASSERT_EQ(g_seen.calls, 1);
        EXPECT_EQ(g_seen.clip, 40);
        EXPECT_EQ(g_seen.flag, c.flag) << c.arguments;
        EXPECT_EQ(g_seen.time, c.time) << c.arguments;
        ASSERT_EQ(g_seen.entries.size(), 8u);
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(g_seen.entries[k], k == 4 ? static_cast<void*>(pNamed) : static_cast<void*>(&others[k])) << k;
    }
    // An unknown object name leaves entry 4 null and the call goes on.
    std::int32_t nResult = 0;
    ASSERT_TRUE(Clip(4, 7, 0x5eedu, nResult));
    EXPECT_EQ(nResult, 8);
    EXPECT_EQ(g_seen.entries[4], nullptr);
    // Both acquisitions were given back: the named objects keep their counts.
    EXPECT_EQ(pNamed->GetReferenceCount(), 2u);
}

TEST_F(Timeline, ClipAnswersTheClipWithoutAListScript)
{
    std::int32_t nResult = 0;
    // No object of the list name.
    ASSERT_TRUE(Clip(4, 12, kObjectName, nResult));
    EXPECT_EQ(nResult, 12);
    MakeListObject();
    // A negative clip is answered unchanged without running the script.
    ASSERT_TRUE(Clip(6, -3, kObjectName, nResult));
    EXPECT_EQ(nResult, -3);
    // A Script object whose Code object has no program.
    instance.m_pCode = world.MakeCode({});
    ASSERT_TRUE(Clip(4, 12, kObjectName, nResult));
    EXPECT_EQ(nResult, 12);
    EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(Timeline, ClipRefusesBadCalls)
{
    MakeListObject();
    std::int32_t nResult = 99;
    EXPECT_FALSE(Clip(7, 1, kObjectName, nResult));  // more than six arguments
    EXPECT_FALSE(Clip(4, 1, kObjectName, nResult, 7));  // fewer than eight entries
    EXPECT_EQ(nResult, 99);
    EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(Timeline, TraceAndIsNeedDrawCollision)
{
    std::int32_t n = 0;
    bool bDraw = true;
    ASSERT_TRUE(InvokeScriptFunction(callerCode, nullptr, world.Context(), InitScriptFunctionRef("Probe", "_ib"),
                                     {V::IntegerOut(&n), V::BooleanOut(&bDraw)}));
    // The value pushed before the trace is still there, and nothing else.
    EXPECT_EQ(n, 5);
    EXPECT_FALSE(bDraw);
}

// The framework's own timeline-list call reaches the script through the
// hooks this machine installs, and keeps the clip without them.
TEST_F(Timeline, FrameworkCallRunsTheListScriptThroughTheInstalledHooks)
{
    MakeListObject();
    float fTime = 0.0f;
    pelk::script::RemoveScriptMachineHooks();
    EXPECT_EQ(pelk::CallUpdateTimelineListScript(&scriptRecord, nullptr, world.Context(), 40, entries, 8, 1, &fTime,
                                                 2.5f),
              40);
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_EQ(fTime, 0.0f);

    pelk::script::InstallScriptMachineHooks();
    const std::int32_t nResult =
        pelk::CallUpdateTimelineListScript(&scriptRecord, nullptr, world.Context(), 40, entries, 8, 1, &fTime, 2.5f);
    pelk::script::RemoveScriptMachineHooks();
    EXPECT_EQ(nResult, 41);
    EXPECT_EQ(fTime, 2.5f);
    ASSERT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.clip, 40);
    EXPECT_TRUE(g_seen.flag);
    ASSERT_EQ(g_seen.entries.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(g_seen.entries[k], static_cast<void*>(&others[k])) << k;
    EXPECT_EQ(pelk::GetScriptMachineHooks(), nullptr);
}

TEST(TimelineListScript, UpdateAnswersTheClipWhenItCannotRun)
{
    float fTime = 3.0f;
    pelk::ObjectRecord* apEntries[1] = {};
    EXPECT_EQ(pelk::script::UpdateTimelineListScript(nullptr, nullptr, nullptr, 6, apEntries, 1, true, &fTime, 1.0f),
              6);
    EXPECT_EQ(fTime, 3.0f);
}

} // namespace
} // namespace scripttest
