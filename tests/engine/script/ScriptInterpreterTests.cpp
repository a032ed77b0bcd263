#include "ScriptTestVm.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace scripttest {
namespace {

// A stack operand of the tables: integer, decimal or boolean.
struct V {
    std::uint16_t kind;
    std::uint32_t payload;
};
V I(std::int32_t v) { return {kStackInteger, static_cast<std::uint32_t>(v)}; }
V D(float v) { return {kStackDecimal, std::bit_cast<std::uint32_t>(v)}; }
V B(bool v) { return {kStackBoolean, v ? 1u : 0u}; }
constexpr V kHalts{0, 0};

void Push(testsupport::CScriptAssembler& code, const V& v)
{
    if (v.kind == kStackInteger)
        code.PushInt(static_cast<std::int32_t>(v.payload));
    else if (v.kind == kStackDecimal)
        code.Op(op::PushDecimal).U32(v.payload);
    else
        code.Op(v.payload ? op::PushTrue : op::PushFalse);
}

std::string Describe(const V& v)
{
    if (v.kind == kStackDecimal)
        return std::to_string(std::bit_cast<float>(v.payload)) + "f";
    return std::to_string(static_cast<std::int32_t>(v.payload)) + (v.kind == kStackBoolean ? "b" : "");
}

class Interpreter : public ::testing::Test {
protected:
    // Runs the code of b on a new thread; the result of the run.
    bool Run(CScriptImageBuilder& b, const ScriptStackCapacities& caps = {})
    {
        m_i = m_vm.Start(b, caps);
        return m_i.handle && m_i.Thread().Run();
    }
    // The value left alone on the stack by an operation on the operands.
    V Evaluate(std::vector<V> operands, std::uint16_t opcode)
    {
        CScriptImageBuilder b;
        for (const V& v : operands)
            Push(b.Code(), v);
        b.Code().Op(opcode).Op(op::Yield);
        if (!Run(b))
            return kHalts;
        EXPECT_EQ(Values(m_i).Count(), 1u);
        return {Values(m_i).Top().kind, Values(m_i).Top().payload & (Values(m_i).Top().kind == kStackBoolean ? 0xff : ~0u)};
    }
    const ScriptThread& Thread() const { return m_i.Thread(); }

    ScriptTestVm m_vm;
    Instance m_i;
};

TEST_F(Interpreter, ArithmeticAndComparisonTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        V a, b;
        std::uint16_t opcode;
        V result;
    };
    const Case cases[] = {
        {I(7), I(2), op::Divide, I(3)},
        {I(-7), I(2), op::Divide, I(-3)},
        {I(7), I(-2), op::Remainder, I(1)},
        {I(-7), I(2), op::Remainder, I(-1)},
        {I(7), I(0), op::Divide, kHalts},
        {I(7), I(0), op::Remainder, kHalts},
        {I(INT_MIN), I(-1), op::Divide, I(INT_MIN)},   // wraps
        {I(INT_MIN), I(-1), op::Remainder, I(0)},
        {I(INT_MAX), I(1), op::Add, I(INT_MIN)},
        {I(5), I(3), op::Subtract, I(2)},
        {I(-4), I(3), op::Multiply, I(-12)},
        {I(6), I(3), op::BitAnd, I(2)},
        {I(6), I(3), op::BitOr, I(7)},
        {I(6), I(3), op::BitXor, I(5)},
        {D(1), D(0), op::Divide, kHalts},
        {D(1), D(5e-8f), op::Divide, kHalts},
        {D(1), D(2), op::Divide, D(0.5f)},
        {D(1.5f), D(2), op::Subtract, D(-0.5f)},
        {I(1), D(1.5f), op::Add, kHalts},              // no implicit conversion
        {D(1.5f), I(1), op::Add, kHalts},
        {D(5), D(2), op::Remainder, kHalts},
        {D(6), D(3), op::BitAnd, kHalts},
        {B(true), B(true), op::Add, kHalts},
        {I(3), I(2), op::Greater, B(true)},
        {I(2), I(2), op::GreaterEqual, B(true)},
        {I(2), I(2), op::Less, B(false)},
        {I(-1), I(2), op::LessEqual, B(true)},
        {D(2.5f), D(1.5f), op::Greater, B(true)},
        {I(4), I(4), op::Equal, B(true)},
        {I(4), I(5), op::NotEqual, B(true)},
        {B(true), B(true), op::Equal, B(true)},
        {B(true), B(false), op::NotEqual, B(true)},
        {B(true), I(1), op::Equal, kHalts},
        {B(false), B(true), op::Less, kHalts},
        {D(nan), D(nan), op::Equal, B(false)},
        {D(nan), D(nan), op::NotEqual, B(true)},
    };
    for (const Case& c : cases) {
        const V r = Evaluate({c.a, c.b}, c.opcode);
        EXPECT_TRUE(r.kind == c.result.kind && r.payload == c.result.payload)
            << Describe(c.a) << " op " << c.opcode << " " << Describe(c.b) << " gave " << Describe(r)
            << " (kind " << r.kind << ")";
    }
}

TEST_F(Interpreter, UnaryOperationsAndConversionsTable)
{
    struct Case {
        V a;
        std::uint16_t opcode;
        V result;
    };
    const Case cases[] = {
        {D(2.5f), op::RoundToInteger, I(3)},
        {D(-2.5f), op::RoundToInteger, I(-2)},
        {D(2.4f), op::RoundToInteger, I(2)},
        {D(-1.5f), op::CeilToInteger, I(-1)},
        {D(1.2f), op::CeilToInteger, I(2)},
        {D(-1.5f), op::FloorToInteger, I(-2)},
        {D(3e9f), op::FloorToInteger, kHalts},   // no integer to give
        {D(std::numeric_limits<float>::quiet_NaN()), op::RoundToInteger, kHalts},
        {I(2), op::RoundToInteger, kHalts},
        {I(-3), op::ToDecimal, D(-3)},
        {D(1), op::ToDecimal, kHalts},
        {I(5), op::Negate, I(-5)},
        {I(INT_MIN), op::Negate, I(INT_MIN)},
        {D(1.5f), op::Negate, D(-1.5f)},
        {B(true), op::Negate, kHalts},
        {B(true), op::Not, B(false)},
        {I(0), op::Not, kHalts},
    };
    for (const Case& c : cases) {
        const V r = Evaluate({c.a}, c.opcode);
        EXPECT_TRUE(r.kind == c.result.kind && r.payload == c.result.payload)
            << "op " << c.opcode << " on " << Describe(c.a) << " gave " << Describe(r);
    }
    // Too few operands halt.
    EXPECT_EQ(Evaluate({}, op::Negate).kind, 0);
    EXPECT_EQ(Evaluate({I(1)}, op::Add).kind, 0);
}

TEST_F(Interpreter, PushInstructionsTable)
{
    CScriptImageBuilder b;
    b.Constant("text");
    b.Code().Op(op::PushZero).Op(op::PushOne).PushInt(-9).PushInts({4, 5}).PushDec(0.25f).PushDecs({1.5f});
    b.Code().Op(op::PushFalse).Op(op::PushTrue).Op(op::PushString, 0).Op(op::Yield);
    ASSERT_TRUE(Run(b));
    const V expected[] = {I(0), I(1), I(-9), I(4), I(5), D(0.25f), D(1.5f), B(false), B(true)};
    ASSERT_EQ(Values(m_i).Count(), 10u);
    for (std::uint32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(Values(m_i)[k].kind, expected[k].kind) << k;
        EXPECT_EQ(Values(m_i)[k].payload & (expected[k].kind == kStackBoolean ? 0xff : ~0u), expected[k].payload) << k;
    }
    EXPECT_EQ(Values(m_i)[9].kind, kStackString);
    EXPECT_EQ(Values(m_i)[9].payload, Pack16(0, 0));
}

TEST_F(Interpreter, ShortCircuitBranchesLeaveTheDecidingValue)
{
    struct Case {
        std::uint16_t opcode;
        bool value;
        bool jumps;
    };
    for (const Case c : {Case{op::AndBranch, true, false}, Case{op::AndBranch, false, true},
                         Case{op::OrBranch, false, false}, Case{op::OrBranch, true, true}}) {
        CScriptImageBuilder b;
        auto& code = b.Code();
        const auto skip = code.NewLabel();
        code.Op(c.value ? op::PushTrue : op::PushFalse).Branch(c.opcode, skip);
        code.PushInt(99);
        code.Bind(skip).Op(op::Yield);
        ASSERT_TRUE(Run(b));
        ASSERT_EQ(Values(m_i).Count(), 1u) << c.opcode << " " << c.value;
        if (c.jumps) {
            EXPECT_EQ(Values(m_i)[0].kind, kStackBoolean);
            EXPECT_EQ(Values(m_i)[0].payload & 0xff, c.value ? 1u : 0u);
        } else {
            EXPECT_EQ(IntAt(m_i, 0), 99);
        }
    }
    // A branch on an integer halts.
    CScriptImageBuilder b;
    const auto l = b.Code().NewLabel();
    b.Code().PushInt(1).Branch(op::JumpIfFalse, l).Bind(l).Op(op::Yield);
    EXPECT_FALSE(Run(b));
}

TEST_F(Interpreter, JumpTargetsAreBoundByTheSegment)
{
    // Exactly to the end is accepted; the next fetch halts the thread.
    CScriptImageBuilder toEnd;
    const auto end = toEnd.Code().NewLabel();
    toEnd.Code().Branch(op::Jump, end).Op(op::Yield).Bind(end);
    EXPECT_FALSE(Run(toEnd));
    EXPECT_TRUE(Thread().IsHalted());
    EXPECT_TRUE(Thread().IsFinished());
    EXPECT_FALSE(m_i.Thread().Run());

    struct Case {
        const char* what;
        std::uint16_t opcode;
        std::int32_t offset;
    };
    for (const Case c : {Case{"past the end", op::Jump, 4}, Case{"before the start", op::Jump, -8},
                         Case{"back before the start", op::JumpBack, 8}}) {
        CScriptImageBuilder b;
        b.Code().BranchRaw(c.opcode, c.offset).Op(op::Yield);
        EXPECT_FALSE(Run(b)) << c.what;
        EXPECT_FALSE(Thread().IsFinished()) << c.what;
    }
    // A jump back re-runs code: count down from 3 into a global.
    CScriptImageBuilder loop;
    const std::uint16_t n = loop.Global("n", ScriptSlot::Integer(3));
    auto& code = loop.Code();
    const auto top = code.NewLabel();
    const auto done = code.NewLabel();
    code.Bind(top).Op(op::LoadVar, n).Op(op::PushZero).Op(op::Greater).Branch(op::JumpIfFalse, done);
    code.Op(op::Mark).Op(op::LoadVar, n).Op(op::PushOne).Op(op::Subtract).Op(op::PushVarRef, n).Op(op::Assign);
    code.JumpBack(top).Bind(done).Op(op::Yield);
    ASSERT_TRUE(Run(loop));
    EXPECT_EQ(Global(m_i, n).payload, 0u);
}

TEST_F(Interpreter, UnknownOpcodesAndTruncatedOperandsHalt)
{
    for (const std::uint16_t opcode : {0, 20, 23, 24, 26, 30, 32, 33, 66, 69, 70, 71, 72, 75, 79, 83, 0xffff}) {
        CScriptImageBuilder b;
        b.Code().Op(op::PushOne).Op(opcode).Op(op::Yield);
        EXPECT_FALSE(Run(b)) << opcode;
        EXPECT_EQ(Values(m_i).Count(), 1u) << opcode;
    }
    CScriptImageBuilder cut;
    cut.Code().Op(op::PushInteger).U16(7);  // half of the constant
    EXPECT_FALSE(Run(cut));
    CScriptImageBuilder many;
    many.Code().Op(op::PushIntegers, 3).U32(1).U32(2);  // one constant short
    EXPECT_FALSE(Run(many));
    EXPECT_EQ(Values(m_i).Count(), 0u);
}

TEST_F(Interpreter, AFailingInstructionLeavesTheStacksAsTheyWere)
{
    CScriptImageBuilder b;
    b.Code().Op(op::Mark).PushInt(1).PushInt(2).PushDec(1.5f).Op(op::Add).Op(op::Yield);
    EXPECT_FALSE(Run(b));
    ASSERT_EQ(Values(m_i).Count(), 3u);
    EXPECT_EQ(Values(m_i)[2].kind, kStackDecimal);
    EXPECT_EQ(Thread().GetRegisters().marks.Count(), 1u);
    EXPECT_TRUE(Thread().GetErrorText().empty());
}

TEST_F(Interpreter, MultipleAssignmentPairsValuesWithReferences)
{
    CScriptImageBuilder b;
    const std::uint16_t a = b.Global("a", ScriptSlot::Integer(0));
    const std::uint16_t c = b.Global("c", ScriptSlot::Integer(0));
    const std::uint16_t d = b.Global("d", ScriptSlot::Integer(-1));
    b.Code().Op(op::Mark).PushInt(10).PushInt(20);
    b.Code().Op(op::PushVarRef, a).Op(op::PushVarRef, c).Op(op::PushVarRef, d).Op(op::AssignMany, 3).Op(op::Yield);
    ASSERT_TRUE(Run(b));
    EXPECT_EQ(Global(m_i, a).payload, 10u);
    EXPECT_EQ(Global(m_i, c).payload, 20u);
    EXPECT_EQ(static_cast<std::int32_t>(Global(m_i, d).payload), -1);
    EXPECT_EQ(Values(m_i).Count(), 0u);
    EXPECT_EQ(Thread().GetRegisters().marks.Count(), 0u);

    struct Case {
        const char* what;
        std::uint16_t first;
    };
    for (const Case k : {Case{"no mark", op::PushOne}, Case{"too few values", op::Mark}}) {
        CScriptImageBuilder f;
        const std::uint16_t x = f.Global("x", ScriptSlot::Integer(0));
        f.Code().Op(k.first).Op(op::PushVarRef, x).Op(op::AssignMany, 2).Op(op::Yield);
        EXPECT_FALSE(Run(f)) << k.what;
    }
    // Single assignment: the first value above the mark; none assigns
    // nothing; a value of another kind halts with the variable unchanged.
    CScriptImageBuilder s;
    const std::uint16_t x = s.Global("x", ScriptSlot::Integer(0));
    s.Code().Op(op::Mark).PushInt(4).PushInt(5).Op(op::PushVarRef, x).Op(op::Assign);
    s.Code().Op(op::Mark).Op(op::PushVarRef, x).Op(op::Assign).Op(op::Yield);
    s.Code().Op(op::Mark).Op(op::PushTrue).Op(op::PushVarRef, x).Op(op::Assign).Op(op::Yield);
    ASSERT_TRUE(Run(s));
    EXPECT_EQ(Global(m_i, x).payload, 4u);
    EXPECT_EQ(Values(m_i).Count(), 0u);
    EXPECT_FALSE(m_i.Thread().Run());
    EXPECT_EQ(Global(m_i, x).payload, 4u);
}

TEST_F(Interpreter, ArrayElementsCheckTheFullSignedIndex)
{
    struct Case {
        std::int32_t index;
        bool ok;
    };
    for (const Case c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{-1, false}, Case{-65536, false},
                         Case{65536, false}}) {
        CScriptImageBuilder b;
        const std::uint16_t arr = b.Global("arr", ScriptSlot::Array(3));
        for (int k = 0; k < 3; ++k)
            b.Slot(ScriptSlot::Integer(10 * (k + 1)));
        b.Code().Op(op::LoadVar, arr).PushInt(c.index).Op(op::ElementLoad);
        b.Code().Op(op::LoadVar, arr).PushInt(c.index).Op(op::ElementRef).Op(op::Yield);
        EXPECT_EQ(Run(b), c.ok) << c.index;
        if (c.ok) {
            EXPECT_EQ(IntAt(m_i, 0), 10 * (c.index + 1));
            EXPECT_EQ(Values(m_i)[1].kind, kStackReference);
            EXPECT_EQ(Values(m_i)[1].payload, MakeAddress(0, static_cast<std::uint16_t>(arr + c.index + 1)));
        }
    }
    // Spreading pushes a reference per element, element 0 deepest.
    CScriptImageBuilder b;
    const std::uint16_t arr = b.Global("arr", ScriptSlot::Array(2));
    b.Slot(ScriptSlot::Integer(1));
    b.Slot(ScriptSlot::Integer(2));
    b.Code().Op(op::PushVarRef, arr).Op(op::SpreadArray).Op(op::Yield);
    ASSERT_TRUE(Run(b));
    ASSERT_EQ(Values(m_i).Count(), 2u);
    EXPECT_EQ(Values(m_i)[0].payload, MakeAddress(0, arr + 1));
    EXPECT_EQ(Values(m_i)[1].payload, MakeAddress(0, arr + 2));
}

TEST_F(Interpreter, StructureMembersByOffset)
{
    // {integer 5, array of 2, decimal 0.5}: the decimal is member slot 4.
    CScriptImageBuilder b;
    const std::uint16_t s = b.Global("s", ScriptSlot::Structure(5));
    b.Slot(ScriptSlot::Integer(5));
    b.Slot(ScriptSlot::Array(2));
    b.Slot(ScriptSlot::Integer(0));
    b.Slot(ScriptSlot::Integer(0));
    b.Slot(ScriptSlot::Decimal(0.5f));
    b.Code().Op(op::PushVarRef, s).Op(op::MemberLoad, 0).Op(op::PushVarRef, s).Op(op::MemberLoad, 4);
    b.Code().Op(op::PushVarRef, s).Op(op::MemberRef, 1).Op(op::Yield);
    b.Code().Op(op::PushVarRef, s).Op(op::MemberRef, 5).Op(op::Yield);
    ASSERT_TRUE(Run(b));
    EXPECT_EQ(IntAt(m_i, 0), 5);
    EXPECT_EQ(Values(m_i)[1].payload, std::bit_cast<std::uint32_t>(0.5f));
    EXPECT_EQ(Values(m_i)[2].payload, MakeAddress(0, s + 2));
    EXPECT_FALSE(m_i.Thread().Run());  // offset 5 is past the members
}

TEST_F(Interpreter, VariableBlocksAreDeclaredAddressedAndDropped)
{
    CScriptImageBuilder b;
    b.Global("g", ScriptSlot::Integer(1));
    auto& code = b.Code();
    code.DeclareBlock({ScriptSlot::Integer(5), ScriptSlot::Integer(6)});
    code.DeclareBlock({ScriptSlot::Integer(7)});
    code.Op(op::LoadBlock, 2, 1).Op(op::LoadBlock, 1, 0);          // 6, 7
    code.Op(op::Mark).PushInt(9).Op(op::PushBlockRef, 2, 0).Op(op::Assign);
    code.Op(op::LoadBlock, 2, 0).Op(op::Yield);                   // 9
    code.Op(op::DropBlock).Op(op::LoadBlock, 1, 1).Op(op::Yield);  // 6
    code.Op(op::LoadBlock, 2, 0).Op(op::Yield);                   // depth 2 is the globals' block now
    code.Op(op::LoadBlock, 0, 0).Op(op::Yield);
    ASSERT_TRUE(Run(b));
    ASSERT_EQ(Values(m_i).Count(), 3u);
    EXPECT_EQ(IntAt(m_i, 0), 6);
    EXPECT_EQ(IntAt(m_i, 1), 7);
    EXPECT_EQ(IntAt(m_i, 2), 9);
    EXPECT_EQ(Thread().GetRegisters().variableTop, 1 + 2 + 1);
    ASSERT_TRUE(m_i.Thread().Run());
    EXPECT_EQ(IntAt(m_i, 3), 6);
    EXPECT_EQ(Thread().GetRegisters().variableTop, 1 + 2);
    ASSERT_TRUE(m_i.Thread().Run());
    EXPECT_EQ(IntAt(m_i, 4), 1);
    EXPECT_FALSE(m_i.Thread().Run());  // depth 0

    // A block larger than the free slots halts.
    CScriptImageBuilder big;
    big.Code().DeclareBlock(std::vector<ScriptSlot>(40, ScriptSlot::Integer(0))).Op(op::Yield);
    m_i = m_vm.Start(big, {}, true, 32);
    EXPECT_FALSE(m_i.Thread().Run());
    CScriptImageBuilder index;
    index.Code().DeclareBlock({ScriptSlot::Integer(0)}).Op(op::LoadBlock, 1, 1).Op(op::Yield);
    EXPECT_FALSE(Run(index));
}

TEST_F(Interpreter, LoopsExitToTheirTargetAndReleaseBlocks)
{
    // sum = 0; i = 0; loop { i += 1; if !(i <= 10) break; { declare; sum += i } }
    CScriptImageBuilder b;
    const std::uint16_t sum = b.Global("sum", ScriptSlot::Integer(0));
    const std::uint16_t i = b.Global("i", ScriptSlot::Integer(0));
    auto& code = b.Code();
    const auto head = code.NewLabel();
    const auto exit = code.NewLabel();
    code.Branch(op::LoopBegin, exit);
    code.Bind(head);
    code.Op(op::Mark).Op(op::LoadVar, i).Op(op::PushOne).Op(op::Add).Op(op::PushVarRef, i).Op(op::Assign);
    code.Op(op::LoadVar, i).PushInt(10).Op(op::LessEqual).Branch(op::LoopTest, exit);
    code.DeclareBlock({ScriptSlot::Integer(0)});
    code.Op(op::Mark).Op(op::LoadVar, sum).Op(op::LoadVar, i).Op(op::Add).Op(op::PushVarRef, sum).Op(op::Assign);
    code.Op(op::DropBlock).JumpBack(head);
    code.Bind(exit).Op(op::Yield);
    // A loop left from inside a block with opcode 38.
    const auto exit2 = code.NewLabel();
    code.Branch(op::LoopBegin, exit2).DeclareBlock({ScriptSlot::Integer(1), ScriptSlot::Integer(2)});
    code.Op(op::LoopExitBlocks).Op(op::Yield);
    code.Bind(exit2).Op(op::Yield);
    code.Op(op::LoopExit).Op(op::Yield);  // no loop left: halts
    ASSERT_TRUE(Run(b));
    EXPECT_EQ(Global(m_i, sum).payload, 55u);
    EXPECT_EQ(Thread().GetRegisters().loops.Count(), 0u);
    ASSERT_TRUE(m_i.Thread().Run());
    EXPECT_EQ(Thread().GetRegisters().blocks.Count(), 1u);
    EXPECT_EQ(Thread().GetRegisters().variableTop, 2);
    EXPECT_EQ(Thread().GetRegisters().loops.Count(), 0u);
    EXPECT_FALSE(m_i.Thread().Run());
}

TEST_F(Interpreter, ScriptCallsReturnAcrossFramesAndBlocks)
{
    CScriptImageBuilder b;
    const std::uint16_t result = b.Global("result", ScriptSlot::Integer(0));
    auto& code = b.Code();
    const auto main = code.NewLabel();
    code.Branch(op::Jump, main);
    const std::uint16_t fib = testsupport::EmitFibFunction(b);
    code.Bind(main).Op(op::Mark).PushInt(15).Op(op::ScriptCall, fib).Op(op::PushVarRef, result).Op(op::Assign);
    code.Op(op::Yield);
    ASSERT_TRUE(Run(b));
    EXPECT_EQ(Global(m_i, result).payload, 610u);
    const ScriptRegisters& r = Thread().GetRegisters();
    EXPECT_EQ(r.values.Count(), 0u);
    EXPECT_EQ(r.marks.Count(), 0u);
    EXPECT_EQ(r.calls.Count(), 0u);
    EXPECT_EQ(r.frames.Count(), 1u);
    EXPECT_EQ(r.blocks.Count(), 1u);
    EXPECT_EQ(r.variableTop, 2);  // the two globals: the blocks of every call are gone
}

TEST_F(Interpreter, CallsAndReturnsRefuseBrokenStacks)
{
    struct Case {
        const char* what;
        std::vector<std::uint16_t> words;
    };
    // Slot 0 holds a script function whose entry is the return below.
    const Case cases[] = {
        {"call without a mark", {op::ScriptCall, 0}},
        {"return from the base frame", {op::Mark, op::Return}},
        {"return without a mark", {op::Return}},
        {"block return without a block", {op::Mark, op::ScriptCall, 0}},
        {"call of an integer variable", {op::Mark, op::ScriptCall, 1}},
    };
    for (const Case& c : cases) {
        CScriptImageBuilder b;
        auto& code = b.Code();
        const auto fn = code.NewLabel();
        const auto main = code.NewLabel();
        b.Function("f", fn);
        b.Global("n", ScriptSlot::Integer(3));
        code.Branch(op::Jump, main).Bind(fn).Op(op::ReturnBlocks).Bind(main);
        for (const std::uint16_t w : c.words)
            code.U16(w);
        code.Op(op::Yield);
        EXPECT_FALSE(Run(b)) << c.what;
    }
}

TEST_F(Interpreter, LocalsAreReservedPerFrame)
{
    CScriptImageBuilder b;
    const std::uint16_t x = b.Global("x", ScriptSlot::Integer(8));
    b.Code().Op(op::ReserveLocals, 2).Op(op::LoadVarToLocal, x, 1).Op(op::PushLocal, 1);
    b.Code().DeclareBlock({ScriptSlot::Integer(3)}).Op(op::LoadBlockToLocal, 1, 0, 0).Op(op::PushLocal, 0);
    b.Code().Op(op::Yield).Op(op::PushLocal, 2).Op(op::Yield);
    ASSERT_TRUE(Run(b));
    ASSERT_EQ(Values(m_i).Count(), 4u);
    EXPECT_EQ(IntAt(m_i, 0), 8);
    EXPECT_EQ(IntAt(m_i, 1), 8);
    EXPECT_EQ(IntAt(m_i, 2), 3);
    EXPECT_EQ(IntAt(m_i, 3), 3);
    EXPECT_FALSE(m_i.Thread().Run());  // local 2 was never reserved
}

TEST_F(Interpreter, ReferencesAreFollowedAndSelfReferencesHalt)
{
    CScriptImageBuilder b;
    const std::uint16_t target = b.Global("target", ScriptSlot::Integer(12));
    const std::uint16_t ref = b.Global("ref", ScriptSlot::BoundRef2(0, target));
    const std::uint16_t chain = b.Global("chain", ScriptSlot::BoundRef(0, ref));
    const std::uint16_t self = b.Global("self", ScriptSlot::BoundRef2(0, 3));
    b.Code().Op(op::FollowVarLoad, chain).Op(op::FollowVarRef, chain).Op(op::Yield);
    b.Code().Op(op::LoadVar, ref).Op(op::Yield);
    b.Code().Op(op::FollowVarLoad, self).Op(op::Yield);
    ASSERT_EQ(self, 3);
    ASSERT_TRUE(Run(b));
    EXPECT_EQ(IntAt(m_i, 0), 12);
    EXPECT_EQ(Values(m_i)[1].payload, MakeAddress(0, target));
    EXPECT_FALSE(m_i.Thread().Run());  // a reference is not a loadable value
    // The chain onto itself ends in a halt, not a hang.
    CScriptImageBuilder s;
    const std::uint16_t loop = s.Global("loop", ScriptSlot::BoundRef2(0, 0));
    s.Code().Op(op::FollowVarLoad, loop).Op(op::Yield);
    EXPECT_FALSE(Run(s));
}

} // namespace
} // namespace scripttest
