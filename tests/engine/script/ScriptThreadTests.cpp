#include "ScriptTestVm.h"

#include <gtest/gtest.h>

namespace scripttest {
namespace {

// "pair" (n) returns n + 1 and 100.
CScriptImageBuilder PairProgram()
{
    CScriptImageBuilder b;
    auto& code = b.Code();
    const auto entry = code.NewLabel();
    const auto start = code.NewLabel();
    b.Function("pair", entry);
    b.Global("alias", ScriptSlot::BoundRef(0, 0));
    b.Global("plain", ScriptSlot::Integer(3));
    code.Branch(op::Jump, start);
    code.Bind(entry).Op(op::PushOne).Op(op::Add).PushInt(100).Op(op::Return);
    code.Bind(start).Op(op::Yield);
    return b;
}

ScriptGlobalLookup Find(const Instance& i, const char* name)
{
    return i.program->FindGlobal(name, pelk::HashStringCombine32(name));
}

TEST(ScriptThread, PrepareCallRunsAFunctionAndPopResultsReadsItsResults)
{
    for (const char* name : {"pair", "alias"}) {  // a bound reference reaches the function too
        ScriptTestVm vm;
        const Instance i = vm.Start(PairProgram());
        ScriptThread& t = i.Thread();
        ASSERT_TRUE(t.PushValue(StackSlot{41, kStackInteger, 0}));
        ASSERT_TRUE(t.PrepareCall(Find(i, name), 1)) << name;
        EXPECT_EQ(t.GetRegisters().marks.Count(), 3u);
        ASSERT_TRUE(t.Run()) << name;
        EXPECT_TRUE(t.IsFinished());
        EXPECT_FALSE(t.IsSuspended());
        ASSERT_EQ(t.GetResultCount(), 2);
        ScriptValue results[2];
        ASSERT_TRUE(t.PopResults(results));
        std::int32_t a = 0;
        std::int32_t b = 0;
        ASSERT_TRUE(GetScriptInteger(results[0], a) && GetScriptInteger(results[1], b));
        EXPECT_EQ(a, 42);
        EXPECT_EQ(b, 100);
        EXPECT_EQ(t.GetRegisters().values.Count(), 0u);
        EXPECT_EQ(t.GetRegisters().marks.Count(), 1u);
        EXPECT_TRUE(t.Run());  // a finished thread stays finished
    }
}

TEST(ScriptThread, PrepareCallRefusals)
{
    ScriptTestVm vm;
    const Instance i = vm.Start(PairProgram());
    ScriptThread& t = i.Thread();
    // With no call in progress the arguments must be all there is.
    t.PushValue(StackSlot{1, kStackInteger, 0});
    t.PushValue(StackSlot{2, kStackInteger, 0});
    EXPECT_FALSE(t.PrepareCall(Find(i, "pair"), 1));
    EXPECT_FALSE(t.PrepareCall(Find(i, "pair"), 3));
    EXPECT_FALSE(t.PrepareCall(ScriptGlobalLookup{}, 2));
    EXPECT_FALSE(t.PrepareCall(Find(i, "plain"), 2));
    EXPECT_EQ(t.GetRegisters().marks.Count(), 0u);
    EXPECT_EQ(t.GetRegisters().calls.Count(), 0u);
    // A halted thread takes no call and reports no results.
    CScriptImageBuilder bad;
    bad.Code().Op(op::PushOne).Op(op::Mark).Op(69);
    const Instance h = vm.Start(bad);
    EXPECT_FALSE(h.Thread().Run());
    EXPECT_EQ(h.Thread().GetResultCount(), 0);
    ScriptValue none[1];
    EXPECT_FALSE(h.Thread().PopResults(none));
    EXPECT_FALSE(h.Thread().PrepareCall(ScriptGlobalLookup{MakeAddress(0, 0), true}, 0));
}

TEST(ScriptThread, StartAfterAHaltRestartsWithTheGlobalsKept)
{
    CScriptImageBuilder b;
    const std::uint16_t x = b.Global("x", ScriptSlot::Integer(0));
    b.Code().Op(op::Mark).Op(op::LoadVar, x).Op(op::PushOne).Op(op::Add).Op(op::PushVarRef, x).Op(op::Assign);
    b.Code().Op(op::PushOne).Op(op::Mark).Op(op::DeclareBlock, 1).Slot({}).Op(69);
    ScriptTestVm vm;
    const Instance i = vm.Start(b);
    ScriptThread& t = i.Thread();
    EXPECT_FALSE(t.Run());
    EXPECT_TRUE(t.IsHalted());
    EXPECT_FALSE(t.Run());
    EXPECT_EQ(Global(i, x).payload, 1u);
    ASSERT_TRUE(i.handle->Start(i.program, i.globals));
    EXPECT_FALSE(t.IsHalted());
    const ScriptRegisters& r = t.GetRegisters();
    EXPECT_EQ(r.values.Count(), 0u);
    EXPECT_EQ(r.marks.Count(), 0u);
    EXPECT_EQ(r.blocks.Count(), 1u);
    EXPECT_EQ(r.frames.Count(), 1u);
    EXPECT_EQ(r.variableTop, 1);
    EXPECT_EQ(r.segment.pc, i.program->GetCode().begin);
    EXPECT_FALSE(t.Run());
    EXPECT_EQ(Global(i, x).payload, 2u);
    EXPECT_FALSE(i.handle->Start(nullptr, i.globals));
    EXPECT_FALSE(i.handle->Start(i.program, nullptr));
}

TEST(ScriptThread, OneBlockStacksAreFixedAndSeparateOnesGrow)
{
    CScriptImageBuilder b;
    for (int k = 0; k < 5; ++k)
        b.Code().PushInt(k);
    b.Code().Op(op::Yield);
    ScriptStackCapacities caps;
    caps.values = 4;
    ScriptTestVm vm;
    const Instance fixed = vm.Start(b, caps, false);
    EXPECT_FALSE(fixed.Thread().Run());
    EXPECT_EQ(Values(fixed).Count(), 4u);
    EXPECT_EQ(fixed.Thread().GetRegisters().frames.Capacity(), caps.calls + 1u);
    EXPECT_GT(fixed.Thread().GetRegisters().blockSize, 0u);
    const Instance growing = vm.Start(b, caps, true);
    ASSERT_TRUE(growing.Thread().Run());
    EXPECT_EQ(Values(growing).Count(), 5u);
    EXPECT_EQ(Values(growing).Capacity(), 10u);
    // Opcode 44 grows to exactly the count it needs.
    CScriptImageBuilder many;
    many.Code().PushInts({1, 2, 3, 4, 5, 6, 7}).Op(op::Yield);
    const Instance exact = vm.Start(many, caps, true);
    ASSERT_TRUE(exact.Thread().Run());
    EXPECT_EQ(Values(exact).Capacity(), 7u);
    const Instance refused = vm.Start(many, caps, false);
    EXPECT_FALSE(refused.Thread().Run());
    EXPECT_EQ(Values(refused).Count(), 0u);
}

TEST(ScriptThread, AThreadInACallersBlockRunsAndLeavesTheBlockToTheCaller)
{
    CScriptImageBuilder b;
    b.Code().PushInts({1, 2, 3}).Op(op::Add).Op(op::Yield);
    ScriptTestVm vm;
    ScriptProgram* const p = vm.Load(b.Build());
    ASSERT_NE(p, nullptr);
    ScriptGlobals* const g = vm.NewGlobals(*p);
    ScriptStackCapacities caps;
    caps.values = 3;
    const std::size_t size = ScriptHostCall::GetOneBlockSize(caps);
    alignas(16) static std::uint8_t block[4096];
    ASSERT_LE(size, sizeof block);
    EXPECT_EQ(ScriptHostCall::CreateInBlock(vm.Allocator(), vm.Builtins(), caps, block, size - 1), nullptr);
    EXPECT_EQ(ScriptHostCall::CreateInBlock(vm.Allocator(), vm.Builtins(), caps, block + 8, size), nullptr);
    const std::int64_t blocksBefore = vm.Allocator()->GetUsedBlockCount();
    ScriptHostCall* const handle = ScriptHostCall::CreateInBlock(vm.Allocator(), vm.Builtins(), caps, block, size);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(vm.Allocator()->GetUsedBlockCount(), blocksBefore + 1);  // the handle alone
    ScriptThread& t = handle->GetThread();
    EXPECT_EQ(static_cast<void*>(&t), static_cast<void*>(block));
    ASSERT_TRUE(handle->Start(p, g));
    ASSERT_TRUE(t.Run());
    EXPECT_EQ(t.GetRegisters().values.Count(), 2u);
    EXPECT_EQ(static_cast<std::int32_t>(t.GetRegisters().values.Top().payload), 5);
    ScriptHostCall::Destroy(handle);
    EXPECT_EQ(vm.Allocator()->GetUsedBlockCount(), blocksBefore);
}

TEST(ScriptThread, CreationRefusals)
{
    ScriptTestVm vm;
    ScriptStackCapacities noBlocks;
    noBlocks.blocks = 0;
    EXPECT_EQ(ScriptHostCall::Create(vm.Allocator(), vm.Builtins(), noBlocks, true), nullptr);
    EXPECT_EQ(ScriptHostCall::Create(vm.Allocator(), nullptr, {}, false), nullptr);
    vexa::CMallocMemoryAllocator tiny;
    ASSERT_TRUE(tiny.Init(256, 4));
    EXPECT_EQ(ScriptHostCall::Create(&tiny, vm.Builtins(), {}, false), nullptr);
    EXPECT_EQ(ScriptHostCall::Create(&tiny, vm.Builtins(), {}, true), nullptr);
    EXPECT_EQ(tiny.GetUsedBlockCount(), 0);
}

} // namespace
} // namespace scripttest
