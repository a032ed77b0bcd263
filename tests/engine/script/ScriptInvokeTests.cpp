#include "CodeTestWorld.h"
#include "VectorAddHostFunction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace scripttest {
namespace {

// ---- Test host functions -------------------------------------------------------

// dst = x + y per element; stride distance -6: the destination takes no
// stride, x and y take arguments 8 and 9 when given.
std::uint16_t AddVectors(ScriptHostCall& call) { return AddVectorOperands(call, -6); }

// The float at (handle, index).
std::uint16_t Peek(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[1] = {};
    if (!pContext || !ReadOperands(*pContext, pelk::script::shape::F, p) || !p[0])
        return kHostCallFailed;
    float f = 0;
    std::memcpy(&f, p[0], 4);
    call.PushDecimalResult(f);
    return 1;
}

// What the script handed to Record (handle, decimal).
struct Recorded {
    int calls = 0;
    std::uint32_t descriptor = 0;
    void* element0 = nullptr;
    float decimal = 0;
    std::uint32_t secondDescriptor = 0;
    bool hadTask = false;
};
Recorded g_recorded;

std::uint16_t Record(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginHostCall(call, cursor);
    if (!pContext)
        return kHostCallFailed;
    ++g_recorded.calls;
    std::int32_t nHandle = -1;
    GetScriptInteger(pContext->ArgumentBuffer[0], nHandle);
    if (const ScriptArrayHeader* const p = ResolveArrayHandle(*pContext, nHandle)) {
        g_recorded.descriptor = p->descriptor;
        std::memcpy(&g_recorded.element0, p->data, sizeof(void*));
    }
    const std::uint16_t nCount = call.GetArgumentCount();
    GetScriptDecimal(pContext->ArgumentBuffer[nCount - 1], g_recorded.decimal);
    if (nCount == 3 && GetScriptInteger(pContext->ArgumentBuffer[1], nHandle)) {
        if (const ScriptArrayHeader* const p = ResolveArrayHandle(*pContext, nHandle))
            g_recorded.secondDescriptor = p->descriptor;
    }
    g_recorded.hadTask = pContext->CurrentTask != nullptr;
    return 0;
}

GORV_SCRIPT_HOST_FUNCTION(CAddVectors, "pelk::test::AddVectors", "iiiiiii*_", 0x51000001u, AddVectors)
GORV_SCRIPT_HOST_FUNCTION(CPeek, "pelk::test::Peek", "iii_d", 0x51000002u, Peek)
GORV_SCRIPT_HOST_FUNCTION(CRecord, "pelk::test::Record", "i*_", 0x51000003u, Record)

// ---- The test program -----------------------------------------------------------

// Functions of every signature form (a function's arguments lie above
// one mark, which storing them into its variables takes), plus the array functions that call the
// host functions above.
std::vector<std::uint8_t> FormsProgram()
{
    CScriptImageBuilder b;
    auto& code = b.Code();
    const std::uint16_t add = b.Global("pelk::test::AddVectors", ScriptSlot::HostFunction());
    const std::uint16_t peek = b.Global("pelk::test::Peek", ScriptSlot::HostFunction());
    const std::uint16_t record = b.Global("pelk::test::Record", ScriptSlot::HostFunction());
    const auto start = code.NewLabel();
    const auto empty = code.NewLabel(), sum = code.NewLabel(), echo = code.NewLabel(), many = code.NewLabel();
    const auto fill = code.NewLabel(), look = code.NewLabel(), updateAd = code.NewLabel(),
               updateAAd = code.NewLabel(), broken = code.NewLabel();
    b.Function("zud::from_pelkhost::Empty", empty);
    b.Function("Sum", sum);
    b.Function("Echo", echo);
    b.Function("Many", many);
    b.Function("Fill", fill);
    b.Function("Look", look);
    b.Function("zud::from_pelkhost::UpdateBehaviorAd", updateAd);
    b.Function("zud::from_pelkhost::UpdateBehaviorAAd", updateAAd);
    b.Function("Broken", broken);
    code.Branch(op::Jump, start);
    code.Bind(empty).Op(op::Return);
    code.Bind(sum).Op(op::Add).Op(op::Add).Op(op::Return);
    code.Bind(echo).Op(op::Return);
    code.Bind(many);
    for (int k = 0; k < 17; ++k)
        code.PushInt(k);
    code.Op(op::Return);
    // Fill (A handle, d): elements 2 and 3 of the array = elements 0 and 1
    // + element 0 (x stride 1, y stride 0); returns the handle and d.
    code.Bind(fill).DeclareBlock({ScriptSlot::Integer(0), ScriptSlot::Decimal(0)});
    code.Op(op::PushBlockRef, 1, 0).Op(op::PushBlockRef, 1, 1).Op(op::AssignMany, 2);
    code.Op(op::Mark).PushInt(2).Op(op::LoadBlock, 1, 0).PushInt(2).Op(op::LoadBlock, 1, 0).PushInt(0);
    code.Op(op::LoadBlock, 1, 0).PushInt(0).PushInt(0).PushInt(1).PushInt(0).Op(op::HostCall, add);
    code.Op(op::LoadBlock, 1, 0).Op(op::LoadBlock, 1, 1).Op(op::ReturnBlocks);
    // Look (A handle): float 5 of the array.
    code.Bind(look).DeclareBlock({ScriptSlot::Integer(0)});
    code.Op(op::PushBlockRef, 1, 0).Op(op::Assign);
    code.Op(op::Mark).PushInt(1).Op(op::LoadBlock, 1, 0).PushInt(5).Op(op::HostCall, peek).Op(op::ReturnBlocks);
    // The behaviour updates hand their arguments to Record.
    code.Bind(updateAd).DeclareBlock({ScriptSlot::Integer(0), ScriptSlot::Decimal(0)});
    code.Op(op::PushBlockRef, 1, 0).Op(op::PushBlockRef, 1, 1).Op(op::AssignMany, 2);
    code.Op(op::Mark).Op(op::LoadBlock, 1, 0).Op(op::LoadBlock, 1, 1).Op(op::HostCall, record);
    code.Op(op::ReturnBlocks);
    code.Bind(updateAAd).DeclareBlock({ScriptSlot::Integer(0), ScriptSlot::Integer(0), ScriptSlot::Decimal(0)});
    code.Op(op::PushBlockRef, 1, 0).Op(op::PushBlockRef, 1, 1).Op(op::PushBlockRef, 1, 2).Op(op::AssignMany, 3);
    code.Op(op::Mark).Op(op::LoadBlock, 1, 0).Op(op::LoadBlock, 1, 1).Op(op::LoadBlock, 1, 2);
    code.Op(op::HostCall, record).Op(op::ReturnBlocks);
    // Broken: an instruction the machine does not know.
    code.Bind(broken).Op(69);
    code.Bind(start).Op(op::Yield);
    return b.Build();
}

const std::vector<std::uint32_t> kHosts = {0x51000001u, 0x51000002u, 0x51000003u};

class Invoke : public ::testing::Test {
protected:
    Invoke() : world({{0x51000001u, &addVectors}, {0x51000002u, &peek}, {0x51000003u, &record}})
    {
        g_recorded = Recorded{};
    }
    const CodeObject* Code(std::optional<std::vector<std::uint8_t>> evaluator = std::nullopt)
    {
        CodeRecipe recipe;
        recipe.byteCode = FormsProgram();
        recipe.referredHosts = kHosts;
        recipe.evaluator = std::move(evaluator);
        pelk::ObjectRecord* const pRecord = world.MakeCode(recipe);
        EXPECT_NE(pRecord, nullptr);
        return GetCodeObject(pRecord);
    }

    CAddVectors addVectors;
    CPeek peek;
    CRecord record;
    CodeTestWorld world;
};

TEST_F(Invoke, SignatureFormsPushArgumentsAndReadResults)
{
    const CodeObject* const pCode = Code();
    ASSERT_NE(pCode, nullptr);
    pelk::CFrameworkContext* const ctx = world.Context();

    EXPECT_TRUE(InvokeScriptFunction(pCode, nullptr, ctx, InitScriptFunctionRef("zud::from_pelkhost::Empty", "_"), {}));

    std::int32_t n = -1;
    EXPECT_TRUE(InvokeScriptFunction(pCode, nullptr, ctx, InitScriptFunctionRef("Sum", "iii_i"),
                                     {V::Integer(1), V::Integer(20), V::Integer(300), V::IntegerOut(&n)}));
    EXPECT_EQ(n, 321);

    std::int32_t i = 0;
    float d = 0;
    bool flag = false;
    EXPECT_TRUE(InvokeScriptFunction(pCode, nullptr, ctx, InitScriptFunctionRef("Echo", "idb_idb"),
                                     {V::Integer(-5), V::Decimal(0.1), V::Boolean(7), V::IntegerOut(&i),
                                      V::DecimalOut(&d), V::BooleanOut(&flag)}));
    EXPECT_EQ(i, -5);
    EXPECT_EQ(d, 0.1f);
    EXPECT_TRUE(flag);

    // A result of another kind leaves its target unchanged and still counts.
    i = 9;
    d = 9.0f;
    EXPECT_TRUE(InvokeScriptFunction(pCode, nullptr, ctx, InitScriptFunctionRef("Echo", "idb_dib"),
                                     {V::Integer(-5), V::Decimal(0.5), V::Boolean(0), V::DecimalOut(&d),
                                      V::IntegerOut(&i), V::BooleanOut(&flag)}));
    EXPECT_EQ(i, 9);
    EXPECT_EQ(d, 9.0f);
    EXPECT_FALSE(flag);

    // Letters other than i, d and b among the results are passed over.
    n = 0;
    EXPECT_TRUE(InvokeScriptFunction(pCode, nullptr, ctx, InitScriptFunctionRef("Sum", "iii_si"),
                                     {V::Integer(1), V::Integer(2), V::Integer(3), V::IntegerOut(&n)}));
    EXPECT_EQ(n, 6);
}

TEST_F(Invoke, RefusedCalls)
{
    const CodeObject* const pCode = Code();
    ASSERT_NE(pCode, nullptr);
    pelk::CFrameworkContext* const ctx = world.Context();
    std::int32_t a = 11;
    std::int32_t b = 22;
    struct Case {
        const char* what;
        const char* name;
        const char* signature;
        std::vector<V> values;
    };
    const Case cases[] = {
        {"more results than letters", "Echo", "idb_ii",
         {V::Integer(1), V::Decimal(2), V::Boolean(1), V::IntegerOut(&a), V::IntegerOut(&b)}},
        {"fewer results than letters", "zud::from_pelkhost::Empty", "_i", {V::IntegerOut(&b)}},
        {"results but no result letters", "Echo", "idb_", {V::Integer(1), V::Decimal(2), V::Boolean(1)}},
        {"no such function", "Nothing", "_", {}},
        {"not a function", "pelk::test::Peek", "_", {}},
        {"a skipped letter still counts as an argument", "Sum", "ixi_i",
         {V::Integer(1), V::Integer(2), V::IntegerOut(&b)}},
        {"more than 16 results", "Many", "_i", {V::IntegerOut(&b)}},
        {"a decimal where the letter takes an integer", "Sum", "iii_i",
         {V::Integer(1), V::Decimal(2), V::Integer(3), V::IntegerOut(&b)}},
        {"a value missing", "Sum", "iii_i", {V::Integer(1), V::Integer(2), V::Integer(3)}},
        {"a value too many", "zud::from_pelkhost::Empty", "_", {V::Integer(1)}},
        {"the run fails", "Broken", "_", {}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(InvokeScriptFunction(pCode, nullptr, ctx, InitScriptFunctionRef(c.name, c.signature), c.values))
            << c.what;
    }
    // The first case read one result before it failed; the others wrote none.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 22);
    EXPECT_FALSE(InvokeScriptFunction(nullptr, nullptr, ctx, InitScriptFunctionRef("Sum", "_"), {}));
    EXPECT_FALSE(InvokeScriptFunction(pCode, nullptr, ctx, pelk::script::ScriptFunctionRef{}, {}));
}

TEST_F(Invoke, WorkingBlockFromTheStackOrTheWorkAllocator)
{
    struct Case {
        std::optional<std::vector<std::uint8_t>> evaluator;
        std::size_t blockBytes;
        bool fromWork;
    };
    const Case cases[] = {
        {std::nullopt, 73728, true},
        {std::vector<std::uint8_t>{16, 16, 16, 4, 32, 4, 4, 0}, 16384, false},
        {std::vector<std::uint8_t>{16, 16, 16, 1, 32, 4, 7, 0}, 16384, false},
        {std::vector<std::uint8_t>{16, 16, 16, 4, 32, 4, 5, 0}, 18432, true},
    };
    for (const Case& c : cases) {
        const CodeObject* const pCode = Code(c.evaluator);
        ASSERT_NE(pCode, nullptr);
        EXPECT_EQ(pCode->GetWorkingBlockSize(), c.blockBytes);
        world.Work().ResetPeakUsedSize();
        const std::int64_t nBefore = world.Work().GetUsedSize();
        std::int32_t n = 0;
        EXPECT_TRUE(InvokeScriptFunction(pCode, nullptr, world.Context(), InitScriptFunctionRef("Sum", "iii_i"),
                                         {V::Integer(1), V::Integer(2), V::Integer(3), V::IntegerOut(&n)}))
            << c.blockBytes;
        EXPECT_EQ(n, 6);
        EXPECT_EQ(world.Work().GetUsedSize(), nBefore);
        EXPECT_EQ(world.Work().GetPeakUsedSize() >= nBefore + static_cast<std::int64_t>(c.blockBytes), c.fromWork)
            << c.blockBytes;
    }
    // A block too small for the run, and no work allocator for a large one.
    const CodeObject* const pTiny = Code(std::vector<std::uint8_t>{16, 16, 16, 0, 32, 4, 0, 0});
    EXPECT_FALSE(InvokeScriptFunction(pTiny, nullptr, world.Context(), InitScriptFunctionRef("Sum", "_"), {}));
    const CodeObject* const pNoArguments = Code(std::vector<std::uint8_t>{255, 16, 16, 0, 32, 4, 1, 0});
    EXPECT_FALSE(
        InvokeScriptFunction(pNoArguments, nullptr, world.Context(), InitScriptFunctionRef("zud::from_pelkhost::Empty", "_"), {}));
    pelk::CFrameworkContext bare(nullptr);
    EXPECT_FALSE(InvokeScriptFunction(Code(), nullptr, &bare, InitScriptFunctionRef("zud::from_pelkhost::Empty", "_"), {}));
}

TEST_F(Invoke, ArrayArgumentsShareOrZeroTheirElements)
{
    const CodeObject* const pCode = Code();
    ASSERT_NE(pCode, nullptr);
    float vectors[16];
    for (int k = 0; k < 16; ++k)
        vectors[k] = static_cast<float>(k + 1);
    const ScriptArraySource shared{vectors, MakeArrayDescriptor(kElementVector, 4)};
    std::int32_t nHandle = 0;
    float d = 0;
    ASSERT_TRUE(InvokeScriptFunction(pCode, nullptr, world.Context(), InitScriptFunctionRef("Fill", "Ad_id"),
                                     {V::Array(&shared), V::Decimal(2.5), V::IntegerOut(&nHandle), V::DecimalOut(&d)}));
    // The script wrote elements 2 and 3 through the host function.
    EXPECT_EQ(vectors[8], 1.0f + 1.0f);
    EXPECT_EQ(vectors[11], 4.0f + 4.0f);
    EXPECT_EQ(vectors[12], 5.0f + 1.0f);
    EXPECT_EQ(vectors[15], 8.0f + 4.0f);
    EXPECT_EQ(vectors[0], 1.0f);
    EXPECT_EQ(d, 2.5f);
    // The first array lies after the argument buffer.
    EXPECT_GE(nHandle, 16 * 16);

    // Without data the script sees zeroed elements of its own.
    float peeked = -1;
    const ScriptArraySource fresh{nullptr, MakeArrayDescriptor(kElementFloat, 8)};
    ASSERT_TRUE(InvokeScriptFunction(pCode, nullptr, world.Context(), InitScriptFunctionRef("Look", "A_d"),
                                     {V::Array(&fresh), V::DecimalOut(&peeked)}));
    EXPECT_EQ(peeked, 0.0f);
    float six[6] = {0, 0, 0, 0, 0, 42.0f};
    const ScriptArraySource given{six, MakeArrayDescriptor(kElementFloat, 6)};
    ASSERT_TRUE(InvokeScriptFunction(pCode, nullptr, world.Context(), InitScriptFunctionRef("Look", "A_d"),
                                     {V::Array(&given), V::DecimalOut(&peeked)}));
    EXPECT_EQ(peeked, 42.0f);
    // An array too short for the host function's operand fails the run.
    const ScriptArraySource shorter{six, MakeArrayDescriptor(kElementFloat, 5)};
    EXPECT_FALSE(InvokeScriptFunction(pCode, nullptr, world.Context(), InitScriptFunctionRef("Look", "A_d"),
                                      {V::Array(&shorter), V::DecimalOut(&peeked)}));
    // A host call with more arguments than MaxArguments fails the run too.
    const CodeObject* const pFew = Code(std::vector<std::uint8_t>{8, 16, 16, 4, 32, 4, 32, 0});
    EXPECT_FALSE(InvokeScriptFunction(pFew, nullptr, world.Context(), InitScriptFunctionRef("Fill", "Ad_id"),
                                      {V::Array(&shared), V::Decimal(2.5), V::IntegerOut(&nHandle), V::DecimalOut(&d)}));
}

class CountingHook final : public pelk::script::ScriptDebugHook {
public:
    void OnThreadCreated(pelk::CFrameworkContext*, vexa::IMemoryAllocator*, ScriptThread&) override { ++created; }
    void OnRunEnded(pelk::CFrameworkContext*, vexa::IMemoryAllocator*, ScriptThread&) override { ++ended; }
    bool OnError(pelk::CFrameworkContext*, vexa::IMemoryAllocator*, ScriptThread&) override
    {
        return ++errors < keepFor;
    }
    int created = 0, ended = 0, errors = 0, keepFor = 3;
};

TEST_F(Invoke, DebugHookHoldsAFailedRunWhileItAsks)
{
    const CodeObject* const pCode = Code();
    CountingHook hook;
    pelk::script::SetScriptDebugHook(&hook);
    EXPECT_FALSE(InvokeScriptFunction(pCode, nullptr, world.Context(), InitScriptFunctionRef("Broken", "_"), {}));
    EXPECT_EQ(hook.errors, 3);
    EXPECT_TRUE(InvokeScriptFunction(pCode, nullptr, world.Context(), InitScriptFunctionRef("zud::from_pelkhost::Empty", "_"), {}));
    pelk::script::SetScriptDebugHook(nullptr);
    EXPECT_EQ(hook.errors, 3);
    EXPECT_EQ(hook.created, 2);
    EXPECT_EQ(hook.ended, 2);
}

TEST_F(Invoke, UpdateBehaviorHandsTheObjectAndDecimalToTheScript)
{
    CodeObject* const pCode = const_cast<CodeObject*>(Code());
    ASSERT_NE(pCode, nullptr);
    EXPECT_FALSE(pCode->UpdateBehavior(nullptr, world.Context(), nullptr, 1.0f, nullptr));
    EXPECT_EQ(g_recorded.calls, 0);

    pelk::ObjectRecord object;
    const float fDecimal = 0.3f;
    ASSERT_TRUE(pCode->UpdateBehavior(reinterpret_cast<pelk::CTask*>(&object), world.Context(), &object, fDecimal,
                                      nullptr));
    EXPECT_EQ(g_recorded.calls, 1);
    EXPECT_EQ(g_recorded.descriptor, 0x1000001u);
    EXPECT_EQ(g_recorded.element0, &object);
    EXPECT_EQ(g_recorded.decimal, fDecimal);
    EXPECT_TRUE(g_recorded.hadTask);

    float second[4] = {};
    const ScriptArraySource source{second, MakeArrayDescriptor(kElementFloat, 4)};
    ASSERT_TRUE(pCode->UpdateBehavior(nullptr, world.Context(), &object, -2.0f, &source));
    EXPECT_EQ(g_recorded.calls, 2);
    EXPECT_EQ(g_recorded.secondDescriptor, MakeArrayDescriptor(kElementFloat, 4));
    EXPECT_EQ(g_recorded.decimal, -2.0f);
    EXPECT_FALSE(g_recorded.hadTask);
}

} // namespace
} // namespace scripttest
