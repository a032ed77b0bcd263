#include "ScriptTestVm.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace scripttest {
namespace {

// What the test callbacks saw, reached through the thread's user context.
struct Seen {
    std::vector<ScriptValue> arguments;
    std::uint16_t argumentCount = 0;
    std::uint16_t answer = 1;  // the count the callback reports
};

Seen& SeenOf(ScriptHostCall& call) { return *static_cast<Seen*>(call.GetUserContext()); }

// Pops two integers, pushes their sum, answers Seen::answer.
std::uint16_t AddTwo(ScriptHostCall& call)
{
    Seen& seen = SeenOf(call);
    seen.argumentCount = call.GetArgumentCount();
    ScriptValue args[2];
    std::int32_t a = 0;
    std::int32_t b = 0;
    if (call.GetArgumentCount() != 2 || !call.PopArguments(args) || !GetScriptInteger(args[0], a) ||
        !GetScriptInteger(args[1], b))
        return kHostCallFailed;
    call.PushIntegerResult(a + b);
    return seen.answer;
}

// Keeps its arguments on the stack and answers 0.
std::uint16_t LeaveArguments(ScriptHostCall&) { return 0; }

// Records every argument as a host value and pushes none.
std::uint16_t Record(ScriptHostCall& call)
{
    Seen& seen = SeenOf(call);
    seen.arguments.assign(call.GetArgumentCount(), ScriptValue{});
    if (!call.PopArguments(seen.arguments))
        return kHostCallFailed;
    return 0;
}

std::uint16_t PushAll(ScriptHostCall& call)
{
    call.DropArguments();
    call.PushDecimalResult(0.5f);
    call.PushBooleanResult(true);
    return 2;
}

class HostCalls : public ::testing::Test {
protected:
    // A program whose global "add" is a host function, bound by name, and
    // whose code is given by emit.
    template <class Emit> bool Run(Emit emit, ScriptHostCallback callback = AddTwo)
    {
        CScriptImageBuilder b;
        m_add = b.Global("add", ScriptSlot::HostFunction());
        emit(b);
        m_i = m_vm.Start(b);
        m_i.Thread().SetUserContext(&m_seen);
        ScriptHostBinding binding;
        binding.callback = callback;
        binding.name = "add";
        EXPECT_TRUE(m_i.Thread().BindHostFunction(binding));
        return m_i.Thread().Run();
    }

    ScriptTestVm m_vm;
    Instance m_i;
    Seen m_seen;
    std::uint16_t m_add = 0;
};

TEST_F(HostCalls, ACallbackReturnsWhatItPushed)
{
    const auto emit = [this](CScriptImageBuilder& b) {
        b.Code().Op(op::Mark).PushInt(2).PushInt(40).Op(op::HostCall, m_add).Op(op::Yield);
    };
    ASSERT_TRUE(Run(emit));
    EXPECT_EQ(m_seen.argumentCount, 2);
    ASSERT_EQ(Values(m_i).Count(), 1u);
    EXPECT_EQ(IntAt(m_i, 0), 42);
    EXPECT_EQ(m_i.Thread().GetRegisters().marks.Count(), 0u);

    // The same callback reporting 0 results, or failing, halts the thread.
    for (const std::uint16_t answer : {std::uint16_t{0}, std::uint16_t{2}, kHostCallFailed}) {
        m_seen.answer = answer;
        EXPECT_FALSE(Run(emit)) << answer;
    }
    m_seen.answer = 1;
    EXPECT_FALSE(Run(emit, LeaveArguments));
}

TEST_F(HostCalls, EveryHostCallInstructionReachesTheCallback)
{
    struct Case {
        const char* what;
        std::function<void(CScriptImageBuilder&, std::uint16_t)> emit;
    };
    const Case cases[] = {
        {"opcode 27", [](CScriptImageBuilder& b, std::uint16_t f) {
             b.Code().Op(op::Mark).PushInt(2).PushInt(40).Op(op::HostCall, f);
         }},
        {"opcode 25", [](CScriptImageBuilder& b, std::uint16_t f) {
             b.Code().Op(op::Mark).PushInt(2).PushInt(40).Op(op::Call, f);
         }},
        {"opcode 25 through a reference", [](CScriptImageBuilder& b, std::uint16_t f) {
             const std::uint16_t alias = b.Global("alias", ScriptSlot::BoundRef2(0, f));
             b.Code().Op(op::Mark).PushInt(2).PushInt(40).Op(op::Call, alias);
         }},
        {"opcodes 28 and 29", [](CScriptImageBuilder& b, std::uint16_t f) {
             // 1 + 1 through opcode 28, whose result is the first argument
             // of the call through the local it filled.
             b.Code().Op(op::ReserveLocals, 1).Op(op::Mark).Op(op::Mark).PushInt(1).PushInt(1);
             b.Code().Op(op::HostCallToLocal, f, 0).PushInt(40).Op(op::HostCallLocal, 0);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run([&](CScriptImageBuilder& b) {
            c.emit(b, m_add);
            b.Code().Op(op::Yield);
        })) << c.what;
        ASSERT_GE(Values(m_i).Count(), 1u) << c.what;
        EXPECT_EQ(IntAt(m_i, Values(m_i).Count() - 1), 42) << c.what;
    }
}

TEST_F(HostCalls, ResultsOfEveryKindAndCallsThatCannotBeMade)
{
    ASSERT_TRUE(Run([this](CScriptImageBuilder& b) { b.Code().Op(op::Mark).Op(op::HostCall, m_add).Op(op::Yield); },
                    PushAll));
    ASSERT_EQ(Values(m_i).Count(), 2u);
    EXPECT_EQ(Values(m_i)[0].kind, kStackDecimal);
    EXPECT_EQ(Values(m_i)[1].kind, kStackBoolean);

    struct Case {
        const char* what;
        std::function<void(CScriptImageBuilder&)> emit;
    };
    const Case cases[] = {
        {"no mark", [this](CScriptImageBuilder& b) { b.Code().Op(op::HostCall, m_add); }},
        {"not a host function", [](CScriptImageBuilder& b) {
             b.Code().Op(op::Mark).Op(op::HostCall, b.Global("n", ScriptSlot::Integer(0)));
         }},
        {"the empty entry", [](CScriptImageBuilder& b) {
             const std::uint16_t empty = b.Global("empty", ScriptSlot::HostFunction());
             b.BuiltinSlot(0, empty);
             b.Code().Op(op::Mark).Op(op::HostCall, empty);
         }},
        {"an unregistered index", [](CScriptImageBuilder& b) {
             b.Code().Op(op::Mark).Op(op::HostCall, b.Global("far", ScriptSlot{Pack16(0, 99), 6, 0}));
         }},
        {"a local without a host function", [](CScriptImageBuilder& b) {
             b.Code().Op(op::ReserveLocals, 1).Op(op::Mark).Op(op::HostCallLocal, 0);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Run([&](CScriptImageBuilder& b) {
            c.emit(b);
            b.Code().Op(op::Yield);
        })) << c.what;
    }
}

TEST_F(HostCalls, ArgumentsArriveAsHostValues)
{
    ASSERT_TRUE(Run(
        [this](CScriptImageBuilder& b) {
            b.Constant("hello");
            const std::uint16_t n = b.Global("n", ScriptSlot::Integer(6));
            const std::uint16_t arr = b.Global("arr", ScriptSlot::Array(1));
            b.Slot(ScriptSlot::Integer(0));
            const std::uint16_t ref = b.Global("ref", ScriptSlot::BoundRef2(0, n));
            b.Code().Op(op::Mark).Op(op::PushString, 0).Op(op::LoadVar, n).Op(op::LoadVar, arr);
            b.Code().Op(op::PushVarRef, ref).PushDec(1.5f).Op(op::PushFalse).Op(op::HostCall, m_add).Op(op::Yield);
        },
        Record));
    ASSERT_EQ(m_seen.arguments.size(), 6u);
    const char* text = nullptr;
    ASSERT_TRUE(GetScriptReference(m_seen.arguments[0], text));
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(GetScriptStringConstant(m_seen.arguments[0])->length, 5);
    std::int32_t n = 0;
    ASSERT_TRUE(GetScriptInteger(m_seen.arguments[1], n));
    EXPECT_EQ(n, 6);
    ScriptHostCall context(m_i.Thread());
    ScriptVariableRef arr;
    ASSERT_TRUE(GetScriptVariableRef(m_seen.arguments[2], arr, context));
    EXPECT_EQ(arr.GetValueType(), kTypeArray);
    ScriptVariableRef ref;
    ASSERT_TRUE(GetScriptVariableRef(m_seen.arguments[3], ref, context));
    EXPECT_TRUE(ref.WriteInteger(9));  // writes the variable the reference is bound to
    EXPECT_EQ(Global(m_i, 1).payload, 9u);
    float f = 0;
    EXPECT_TRUE(GetScriptDecimal(m_seen.arguments[4], f));
    EXPECT_EQ(f, 1.5f);
    bool flag = true;
    EXPECT_TRUE(IsBooleanKind(m_seen.arguments[5].kind));
    EXPECT_TRUE(GetScriptBoolean(m_seen.arguments[5], flag));
    EXPECT_FALSE(flag);
    // A getter of another kind leaves its output untouched.
    std::int32_t untouched = 5;
    EXPECT_FALSE(GetScriptInteger(m_seen.arguments[4], untouched));
    EXPECT_EQ(untouched, 5);
    EXPECT_FALSE(GetScriptVariableRef(m_seen.arguments[1], arr, context));
}

TEST_F(HostCalls, BuiltinYieldBreakAndDiscard)
{
    struct Case {
        const char* what;
        std::uint16_t builtin;
        std::vector<std::uint16_t> args;  // push opcodes
        int run;                          // 1 true, 0 false
        std::uint32_t status;
        bool continues;                   // reached the push after the call in this run
    };
    const Case cases[] = {
        {"yield", 1, {op::PushOne, op::PushTrue}, 1, 1, false},
        {"break on false", 8, {op::PushFalse}, 1, 2, false},
        {"break on true", 14, {op::PushTrue}, 1, 0, true},
        {"break on an integer", 8, {op::PushOne}, 0, 0, false},
        {"break without an argument", 8, {}, 0, 0, false},
        {"break with two arguments", 14, {op::PushFalse, op::PushFalse}, 0, 0, false},
        {"discard", 5, {op::PushOne, op::PushZero}, 1, 0, true},
    };
    for (const Case& c : cases) {
        CScriptImageBuilder b;
        const std::uint16_t f = b.Global("f", ScriptSlot::HostFunction());
        b.BuiltinSlot(c.builtin, f);
        b.Code().Op(op::Mark);
        for (const std::uint16_t a : c.args)
            b.Code().Op(a);
        b.Code().Op(op::HostCall, f).PushInt(77).Op(op::Yield);
        ScriptTestVm vm;
        const Instance i = vm.Start(b);
        EXPECT_EQ(i.Thread().Run(), c.run == 1) << c.what;
        EXPECT_EQ(i.Thread().GetStatus(), c.status) << c.what;
        EXPECT_EQ(i.Thread().IsSuspended(), c.status != 0) << c.what;
        if (c.run == 1) {
            EXPECT_EQ(Values(i).Count(), c.continues ? 1u : 0u) << c.what;
            if (!c.continues) {
                // The next run clears the status and goes on after the call.
                ASSERT_TRUE(i.Thread().Run()) << c.what;
                EXPECT_EQ(i.Thread().GetStatus(), 0u);
                ASSERT_EQ(Values(i).Count(), 1u) << c.what;
            }
            EXPECT_EQ(IntAt(i, 0), 77) << c.what;
        }
    }
}

TEST_F(HostCalls, BindingByNameHashOrSlot)
{
    CScriptImageBuilder b;
    const std::uint16_t f = b.Global("pelk::math::AbsF", ScriptSlot::HostFunction());
    b.Global("n", ScriptSlot::Integer(1));
    b.Code().Op(op::Yield);
    ScriptTestVm vm;
    const Instance i = vm.Start(b);
    ScriptThread& t = i.Thread();
    struct Case {
        HostBindMode mode;
        const char* name;
        std::uint32_t hash;
        std::uint16_t index;
        bool ok;
    };
    const std::uint32_t hash = pelk::HashStringCombine32("pelk::math::AbsF");
    const Case cases[] = {
        {HostBindMode::Name, "pelk::math::AbsF", 0, 0, true},
        {HostBindMode::NameAndHash, "pelk::math::AbsF", hash, 0, true},
        {HostBindMode::NameAndHash, "pelk::math::AbsF", hash ^ 1, 0, false},  // a hash of another bucket
        {HostBindMode::SlotIndex, nullptr, 0, f, true},
        {HostBindMode::Name, "n", 0, 0, false},          // declared an integer
        {HostBindMode::SlotIndex, nullptr, 0, 1, false},
        {HostBindMode::SlotIndex, nullptr, 0, 900, false},
        {HostBindMode::Name, "missing", 0, 0, false},
        {HostBindMode::Name, nullptr, 0, 0, false},
        {static_cast<HostBindMode>(4), "pelk::math::AbsF", hash, f, false},
    };
    std::uint32_t registered = 0;
    for (const Case& c : cases) {
        ScriptHostBinding binding;
        binding.callback = AddTwo;
        binding.mode = c.mode;
        binding.name = c.name;
        binding.hash = c.hash;
        binding.index = c.index;
        EXPECT_EQ(t.BindHostFunction(binding), c.ok) << static_cast<int>(c.mode) << " " << (c.name ? c.name : "-");
        registered += c.ok ? 1 : 0;
        EXPECT_EQ(i.globals->GetRegisteredCount(), registered);
        if (c.ok) {  // the variable holds the newest index
            EXPECT_EQ(Global(i, f).payload, Pack16(0, static_cast<std::uint16_t>(kBuiltinCount + registered - 1)));
        }
    }
    EXPECT_EQ(Global(i, 1).kind, kVarInteger);
}

TEST(ScriptGlobals, FunctionTableAndBuiltinSlots)
{
    CScriptImageBuilder b;
    const std::uint16_t a = b.Global("a", ScriptSlot::HostFunction());
    const std::uint16_t c = b.Global("c", ScriptSlot::HostFunction());
    b.BuiltinSlot(1, a);
    b.BuiltinSlot(8, 2);  // slot 2 equals the global count: the rest is ignored
    b.BuiltinSlot(14, c);
    b.Code().Op(op::Yield);
    ScriptTestVm vm;
    ScriptProgram* const p = vm.Load(b.Build());
    ASSERT_NE(p, nullptr);
    ScriptGlobals* const g = vm.NewGlobals(*p, 3, false, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetSlotCount(), 5);
    EXPECT_EQ(g->GetSlots()[a].kind, kVarHostFunction);
    EXPECT_EQ(g->GetSlots()[a].payload, Pack16(0, 1));
    EXPECT_EQ(g->GetSlots()[c].payload, 0u);  // after the stop
    EXPECT_EQ(g->GetBlock().count, 2);
    EXPECT_EQ(g->GetBlock().codeOffset, p->GetCode().begin);

    ScriptHostCallback cb = AddTwo;
    ASSERT_TRUE(g->GetFunction(0, cb));
    EXPECT_EQ(cb, nullptr);
    EXPECT_FALSE(g->GetFunction(15, cb));
    EXPECT_EQ(g->RegisterFunction(AddTwo), 15);
    EXPECT_EQ(g->RegisterFunction(Record), kNoFunction);  // a fixed table of one entry
    ASSERT_TRUE(g->GetFunction(15, cb));
    EXPECT_EQ(cb, AddTwo);

    // A copy: more slots, the same indexes, its own storage.
    g->GetSlots()[4] = VariableSlot{7, kVarInteger, 0};
    ScriptGlobals* const copy = vm.Copy(*g, 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSlotCount(), 7);
    EXPECT_EQ(copy->GetSlots()[4].payload, 7u);
    ASSERT_TRUE(copy->GetFunction(15, cb));
    EXPECT_EQ(cb, AddTwo);
    EXPECT_EQ(copy->RegisterFunction(Record), 16);  // a copy's table grows
    copy->GetSlots()[4].payload = 8;
    EXPECT_EQ(g->GetSlots()[4].payload, 7u);
    EXPECT_FALSE(g->GetFunction(16, cb));

    EXPECT_EQ(vm.NewGlobals(*p, 0xffff), nullptr);  // more than 16 bits of slots
}

TEST(ScriptGlobals, AHeaderInACallersBlock)
{
    CScriptImageBuilder b;
    const std::uint16_t f = b.Global("f", ScriptSlot::HostFunction());
    b.Global("n", ScriptSlot::Integer(4));
    b.Code().Op(op::Yield);
    ScriptTestVm vm;
    ScriptProgram* const p = vm.Load(b.Build());
    ASSERT_NE(p, nullptr);
    alignas(16) static std::uint8_t block[512];
    const std::size_t size = ScriptGlobals::GetHeaderSize(2);
    ASSERT_LE(size, sizeof block);
    EXPECT_EQ(ScriptGlobals::CreateInBlock(vm.Allocator(), *p, 2, 4, block, size - 1), nullptr);
    EXPECT_EQ(ScriptGlobals::CreateInBlock(vm.Allocator(), *p, 2, 4, block + 4, size), nullptr);
    const std::int64_t blocksBefore = vm.Allocator()->GetUsedBlockCount();
    ScriptGlobals* const g = ScriptGlobals::CreateInBlock(vm.Allocator(), *p, 2, 4, block, size);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(static_cast<void*>(g), static_cast<void*>(block));
    EXPECT_EQ(vm.Allocator()->GetUsedBlockCount(), blocksBefore + 1);  // the slots alone
    EXPECT_EQ(g->GetSlotCount(), 6);
    EXPECT_EQ(g->GetSlots()[1].payload, 4u);
    EXPECT_EQ(g->RegisterFunction(AddTwo), 15);
    EXPECT_EQ(g->RegisterFunction(AddTwo), 16);
    EXPECT_EQ(g->RegisterFunction(AddTwo), kNoFunction);
    EXPECT_EQ(g->GetSlots()[f].kind, kVarHostFunction);
    ScriptGlobals::Destroy(g);
    EXPECT_EQ(vm.Allocator()->GetUsedBlockCount(), blocksBefore);
}

// The framework's host-to-script call: a thread per call on a copy of the
// instance's globals, arguments pushed, the function found by name.
TEST(ScriptHostToScript, CallOnACopyOfTheGlobals)
{
    CScriptImageBuilder b;
    auto& code = b.Code();
    const auto entry = code.NewLabel();
    const auto start = code.NewLabel();
    const std::uint16_t total = b.Global("total", ScriptSlot::Integer(100));
    b.Function("zud::from_pelkhost::ApplyProgram", entry);
    code.Branch(op::Jump, start);
    // Returns a + b + c + total, and stores it into total.
    code.Bind(entry).Op(op::Add).Op(op::Add).Op(op::LoadVar, total).Op(op::Add);
    code.Op(op::Return);
    code.Bind(start).Op(op::Yield);
    ScriptTestVm vm;
    const Instance instance = vm.Start(b);
    ScriptGlobals* const copy = vm.Copy(*instance.globals, 8);
    ScriptHostCall* const handle = vm.NewThread();
    ASSERT_TRUE(copy && handle && handle->Start(instance.program, copy));
    ScriptThread& t = handle->GetThread();
    int context = 0;
    t.SetUserContext(&context);
    ScriptHostCall pusher(t);
    for (const std::int32_t v : {1, 2, 3})
        ASSERT_TRUE(pusher.PushIntegerResult(v));
    const char* name = "zud::from_pelkhost::ApplyProgram";
    ASSERT_TRUE(t.PrepareCall(instance.program->FindGlobal(name, pelk::HashStringCombine32(name)), 3));
    ASSERT_TRUE(t.Run());
    ASSERT_EQ(t.GetResultCount(), 1);
    ScriptValue result;
    ASSERT_TRUE(t.PopResults({&result, 1}));
    std::int32_t n = 0;
    ASSERT_TRUE(GetScriptInteger(result, n));
    EXPECT_EQ(n, 106);
    EXPECT_FALSE(t.IsSuspended());
    EXPECT_EQ(t.GetUserContext(), &context);
}

} // namespace
} // namespace scripttest
