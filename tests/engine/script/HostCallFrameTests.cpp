#include "ScriptTestVm.h"

#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TypeInfo.h"
#include "VectorAddHostFunction.h"
#include "engine/script/HostCallFrame.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace scripttest {
namespace {

// An arena over a local 16-byte aligned buffer with a 16-argument buffer at
// its start, as every run has.
struct Arena {
    explicit Arena(std::size_t nBytes = 4096, std::uint8_t nMaxArguments = 16) : storage(nBytes / 16 + 1)
    {
        InitScriptUserContext(context, reinterpret_cast<std::uint8_t*>(storage.data()), nBytes);
        EXPECT_TRUE(ReserveArgumentBuffer(context, nMaxArguments));
    }
    struct alignas(16) Chunk {
        std::uint8_t bytes[16];
    };
    std::vector<Chunk> storage;
    ScriptUserContext context;
};

float* Floats(const ScriptArrayHeader* p) { return static_cast<float*>(p->data); }

TEST(ScriptArrays, PlacementInTheArena)
{
    Arena a;
    const std::uint64_t nStart = a.context.Used;
    EXPECT_EQ(nStart, 16u * 16u);

    // A float array: the header first, 4n bytes of elements right after it.
    ScriptArrayHeader* const pFloats = CreateScriptArray(a.context, {nullptr, MakeArrayDescriptor(kElementFloat, 3)}, true);
    ASSERT_NE(pFloats, nullptr);
    EXPECT_EQ(GetArrayHandle(a.context, pFloats), static_cast<std::int32_t>(nStart));
    EXPECT_EQ(static_cast<std::uint8_t*>(pFloats->data), reinterpret_cast<std::uint8_t*>(pFloats) + 24);
    EXPECT_EQ(a.context.Used, nStart + 24 + 12);
    EXPECT_EQ(pFloats->link, nullptr);

    // A vector array: 16n bytes of elements at a 16-byte boundary, then the
    // header.
    ScriptArrayHeader* const pVectors = CreateScriptArray(a.context, {nullptr, MakeArrayDescriptor(kElementVector, 2)}, true);
    ASSERT_NE(pVectors, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pVectors->data) % 16, 0u);
    EXPECT_EQ(static_cast<std::uint8_t*>(pVectors->data) + 32, reinterpret_cast<std::uint8_t*>(pVectors));
    EXPECT_EQ(a.context.Used, static_cast<std::uint64_t>(GetArrayHandle(a.context, pVectors)) + 24);
    EXPECT_EQ(pVectors->link, pFloats);
    EXPECT_EQ(a.context.LastArray, pVectors);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(Floats(pVectors)[k], 0.0f);

    // A source with data: a header only, referring to the caller's elements.
    float caller[4] = {1, 2, 3, 4};
    const std::uint64_t nBefore = a.context.Used;
    ScriptArrayHeader* const pShared = CreateScriptArray(a.context, {caller, MakeArrayDescriptor(kElementFloat, 4)}, true);
    ASSERT_NE(pShared, nullptr);
    EXPECT_EQ(pShared->data, caller);
    EXPECT_EQ(caller[2], 3.0f);
    EXPECT_LE(a.context.Used, nBefore + 7 + 24);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pShared) % 8, 0u);

    // Every handle resolves to its header.
    for (const ScriptArrayHeader* p : {pFloats, pVectors, pShared})
        EXPECT_EQ(ResolveArrayHandle(a.context, GetArrayHandle(a.context, p)), p);
}

TEST(ScriptArrays, FullArenaFailsWithoutMovingUsed)
{
    Arena a(16 * 16 + 100);
    const std::uint64_t nUsed = a.context.Used;
    EXPECT_EQ(CreateScriptArray(a.context, {nullptr, MakeArrayDescriptor(kElementFloat, 20)}, true), nullptr);
    EXPECT_EQ(CreateScriptArray(a.context, {nullptr, MakeArrayDescriptor(kElementVector, 5)}, true), nullptr);
    EXPECT_EQ(CreateScriptArrayHandle(a.context, MakeArrayDescriptor(kElementValue, 10)), 0);
    EXPECT_EQ(CreateScriptArray(a.context, {nullptr, MakeArrayDescriptor(7, 1)}, true), nullptr);  // no such type
    EXPECT_EQ(a.context.Used, nUsed);
    EXPECT_EQ(a.context.LastArray, nullptr);
    // What fits still fits: 24 + 19 x 4 = 100 bytes.
    EXPECT_NE(CreateScriptArrayHandle(a.context, MakeArrayDescriptor(kElementFloat, 19)), 0);
    EXPECT_EQ(a.context.Used, a.context.Capacity);
    // An argument buffer that does not fit is refused.
    Arena small(64, 0);
    ScriptUserContext& c = small.context;
    c.ArgumentBuffer = nullptr;
    EXPECT_FALSE(ReserveArgumentBuffer(c, 16));
}

TEST(ScriptArrays, HandlesThatNameNoArray)
{
    Arena a;
    ScriptArrayHeader* const p = CreateScriptArray(a.context, {nullptr, MakeArrayDescriptor(kElementFloat, 8)}, true);
    const std::int64_t h = GetArrayHandle(a.context, p);
    const std::int64_t cases[] = {-1, -24, 0, h + 24, h + 8, static_cast<std::int64_t>(a.context.Used),
                                  static_cast<std::int64_t>(a.context.Used) + 1000};
    for (const std::int64_t nHandle : cases)
        EXPECT_EQ(ResolveArrayHandle(a.context, nHandle), nullptr) << nHandle;
    EXPECT_GE(h, 16 * 16);
}

TEST(ScriptScratchMemory, GivenBackUnlessAnArrayWasMade)
{
    Arena a;
    const std::uint64_t nUsed = a.context.Used;
    {
        ScriptScratch scratch(a.context, 100);
        ASSERT_NE(scratch.Get(), nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(scratch.Get()) % 16, 0u);
    }
    EXPECT_EQ(a.context.Used, nUsed);
    std::int32_t nHandle = 0;
    {
        ScriptScratch scratch(a.context, 100);
        nHandle = CreateScriptArrayHandle(a.context, MakeArrayDescriptor(kElementFloat, 4));
    }
    ASSERT_NE(nHandle, 0);
    EXPECT_NE(ResolveArrayHandle(a.context, nHandle), nullptr);
    EXPECT_EQ(a.context.Used, static_cast<std::uint64_t>(nHandle) + 24 + 16);
    const std::uint64_t nNow = a.context.Used;
    {
        ScriptScratch scratch(a.context, 1u << 20);  // no room: nothing taken
        EXPECT_EQ(scratch.Get(), nullptr);
    }
    EXPECT_EQ(a.context.Used, nNow);
}

// ---- Operand reading through the machine ------------------------------------------

// What the test host function is told to do, reached through the context.
struct VectorOp {
    std::int32_t strideDistance = 0;
    const char* shape = "vVV";
    std::uint16_t returned = 0;
};
VectorOp g_op;

std::uint16_t AddVectors(ScriptHostCall& call)
{
    return AddVectorOperands(call, g_op.strideDistance, g_op.shape, g_op.returned);
}

// "dd_d": the sum of two decimals; an integer where a decimal is expected
// is not converted (the destination keeps its value).
std::uint16_t AddDecimals(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginHostCall(call, cursor);
    if (!pContext || call.GetArgumentCount() != 2)
        return kHostCallFailed;
    float a = 100.0f;
    float b = 1000.0f;
    GetScriptDecimal(pContext->ArgumentBuffer[0], a);
    GetScriptDecimal(pContext->ArgumentBuffer[1], b);
    call.PushDecimalResult(a + b);
    return 1;
}

class OperandCalls : public ::testing::Test {
protected:
    OperandCalls()
    {
        g_op = VectorOp{};
        dst = CreateScriptArray(arena.context, {nullptr, MakeArrayDescriptor(kElementVector, 4)}, true);
        x = CreateScriptArray(arena.context, {nullptr, MakeArrayDescriptor(kElementVector, 4)}, true);
        y = CreateScriptArray(arena.context, {nullptr, MakeArrayDescriptor(kElementVector, 4)}, true);
        for (int k = 0; k < 16; ++k) {
            Floats(x)[k] = static_cast<float>(k);
            Floats(y)[k] = 100.0f * static_cast<float>(k / 4 + 1);
        }
    }
    std::int32_t H(const ScriptArrayHeader* p) const { return GetArrayHandle(arena.context, p); }

    // Runs "op" with the arguments pushed in order (integers, or a decimal
    // for NaN entries) and answers Run's result.
    bool Call(const std::vector<std::int32_t>& args, ScriptHostCallback callback = AddVectors,
              std::vector<std::size_t> decimalAt = {})
    {
        CScriptImageBuilder b;
        const std::uint16_t f = b.Global("op", ScriptSlot::HostFunction());
        b.Code().Op(op::Mark);
        for (std::size_t k = 0; k < args.size(); ++k) {
            bool bDecimal = false;
            for (const std::size_t d : decimalAt)
                bDecimal = bDecimal || d == k;
            if (bDecimal)
                b.Code().PushDec(static_cast<float>(args[k]));
            else
                b.Code().PushInt(args[k]);
        }
        b.Code().Op(op::HostCall, f).Op(op::Yield);
        instance = vm.Start(b);
        instance.Thread().SetUserContext(&arena.context);
        ScriptHostBinding binding;
        binding.callback = callback;
        binding.name = "op";
        EXPECT_TRUE(instance.Thread().BindHostFunction(binding));
        return instance.Thread().Run();
    }
    std::vector<float> Dst() const { return std::vector<float>(Floats(dst), Floats(dst) + 16); }

    ScriptTestVm vm;
    Instance instance;
    Arena arena;
    ScriptArrayHeader* dst = nullptr;
    ScriptArrayHeader* x = nullptr;
    ScriptArrayHeader* y = nullptr;
};

TEST_F(OperandCalls, ThreeVectorOperandsWithoutStrides)
{
    ASSERT_TRUE(Call({2, H(dst), 1, H(x), 0, H(y), 2}));
    const std::vector<float> d = Dst();
    // Elements 1 and 2 of dst: x[0] + y[2], x[1] + y[3].
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[4], 0.0f + 300.0f);
    EXPECT_EQ(d[7], 3.0f + 300.0f);
    EXPECT_EQ(d[8], 4.0f + 400.0f);
    EXPECT_EQ(d[12], 0.0f);
    EXPECT_EQ(instance.Thread().GetRegisters().values.Count(), 0u);
}

TEST_F(OperandCalls, StridesByDistance)
{
    struct Case {
        const char* what;
        std::int32_t distance;
        std::vector<std::int32_t> args;
        // Which source element (x, y) went to dst elements 0..3; -1: untouched.
        int fromX[4];
        int fromY[4];
    };
    const Case cases[] = {
        // Positive distance 6: every operand has a stride at ordinal + 6
        // (arguments 7, 8, 9); dst stride 2, x stride 0, y stride 1.
        {"positive", 6, {2, H(dst), 0, H(x), 3, H(y), 1, 2, 0, 1}, {3, -1, 3, -1}, {1, -1, 2, -1}},
        // Negative distance: the leading v keeps stride 1 although an
        // integer (7) stands at its ordinal + 6; x and y take arguments 8
        // and 9, argument 7 is free.
        {"negative", -6, {3, H(dst), 0, H(x), 0, H(y), 3, 7, 1, -1}, {0, 1, 2, -1}, {3, 2, 1, -1}},
        // Stride arguments past the argument count leave stride 1.
        {"absent", 6, {2, H(dst), 0, H(x), 1, H(y), 0, 2}, {1, -1, 2, -1}, {0, -1, 1, -1}},
    };
    for (const Case& c : cases) {
        std::memset(dst->data, 0, 64);
        g_op.strideDistance = c.distance;
        ASSERT_TRUE(Call(c.args)) << c.what;
        const std::vector<float> d = Dst();
        for (int e = 0; e < 4; ++e) {
            const float expected = c.fromX[e] < 0 ? 0.0f
                                                  : static_cast<float>(4 * c.fromX[e]) + 100.0f * (c.fromY[e] + 1);
            EXPECT_EQ(d[4 * e], expected) << c.what << " element " << e;
        }
    }
}

TEST_F(OperandCalls, CountOfZeroOrBelowWritesNothing)
{
    for (const std::int32_t n : {0, -3}) {
        // Even handles that name nothing are not looked at.
        ASSERT_TRUE(Call({n, 12345, 0, -1, 0, H(y), 99})) << n;
        for (const float f : Dst())
            EXPECT_EQ(f, 0.0f);
    }
}

TEST_F(OperandCalls, BadOperandsFailTheCallBeforeAnyWrite)
{
    struct Case {
        const char* what;
        std::int32_t distance;
        std::vector<std::int32_t> args;
        std::vector<std::size_t> decimalAt;
    };
    const Case cases[] = {
        {"destination handle names no array", 0, {1, H(dst) + 8, 0, H(x), 0, H(y), 0}, {}},
        {"negative handle", 0, {1, H(dst), 0, -16, 0, H(y), 0}, {}},
        {"handle at Used", 0, {1, H(dst), 0, H(x), 0, static_cast<std::int32_t>(arena.context.Used), 0}, {}},
        {"index past the end", 0, {1, H(dst), 0, H(x), 4, H(y), 0}, {}},
        {"negative index", 0, {1, H(dst), -1, H(x), 0, H(y), 0}, {}},
        {"count walks past the end", 0, {2, H(dst), 3, H(x), 0, H(y), 0}, {}},
        {"stride walks past the end", 6, {3, H(dst), 0, H(x), 0, H(y), 0, 1, 2, 1}, {}},
        {"negative stride walks below 0", 6, {2, H(dst), 0, H(x), 0, H(y), 1, 1, 1, -2}, {}},
        {"decimal operand", 0, {1, H(dst), 0, H(x), 0, H(y), 0}, {4}},
        {"decimal stride", 6, {1, H(dst), 0, H(x), 0, H(y), 0, 1, 1, 1}, {8}},
        {"decimal count", 0, {1, H(dst), 0, H(x), 0, H(y), 0}, {0}},
        {"operand argument missing", 0, {1, H(dst), 0, H(x), 0, H(y)}, {}},
        {"more arguments than the buffer holds",
         0, {1, H(dst), 0, H(x), 0, H(y), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        std::memset(dst->data, 0, 64);
        g_op.strideDistance = c.distance;
        EXPECT_FALSE(Call(c.args, AddVectors, c.decimalAt)) << c.what;
        EXPECT_TRUE(instance.Thread().IsHalted()) << c.what;
        for (const float f : Dst())
            EXPECT_EQ(f, 0.0f) << c.what;
    }
    // The matrix letter spans four rows per element: one matrix of a
    // four-row array fits, a second does not.
    g_op.shape = "mMM";
    EXPECT_TRUE(Call({1, H(dst), 0, H(x), 0, H(y), 0}));
    EXPECT_FALSE(Call({2, H(dst), 0, H(x), 0, H(y), 0}));
    EXPECT_FALSE(Call({1, H(dst), 1, H(x), 0, H(y), 0}));
}

TEST_F(OperandCalls, ReturnedCountMustMatchThePushes)
{
    // "iiiiiii_" pushes nothing and returns 0; "dd_d" pushes one and returns 1.
    ASSERT_TRUE(Call({1, H(dst), 0, H(x), 0, H(y), 0}));
    g_op.returned = 1;
    EXPECT_FALSE(Call({1, H(dst), 0, H(x), 0, H(y), 0}));

    // Decimals are read as they are; an integer is not converted.
    struct Case {
        std::vector<std::int32_t> args;
        std::vector<std::size_t> decimalAt;
        float sum;
    };
    const Case cases[] = {{{2, 5}, {0, 1}, 7.0f}, {{2, 5}, {0}, 1002.0f}, {{2, 5}, {}, 1100.0f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Call(c.args, AddDecimals, c.decimalAt));
        ASSERT_EQ(instance.Thread().GetRegisters().values.Count(), 1u);
        const StackSlot s = instance.Thread().GetRegisters().values[0];
        float f = 0;
        std::memcpy(&f, &s.payload, 4);
        EXPECT_EQ(s.kind, kStackDecimal);
        EXPECT_EQ(f, c.sum);
    }
}

TEST_F(OperandCalls, FloatOperandsAddressFourByteElements)
{
    ScriptArrayHeader* const pFloats =
        CreateScriptArray(arena.context, {nullptr, MakeArrayDescriptor(kElementFloat, 6)}, true);
    struct Probe {
        static std::uint16_t Run(ScriptHostCall& call)
        {
            OperandCursor cursor;
            ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
            std::uint8_t* p[2] = {};
            if (!pContext || !ReadOperands(*pContext, "fF", p))
                return kHostCallFailed;
            for (std::int32_t i = 0; i < cursor.elementCount; ++i)
                reinterpret_cast<float*>(p[0])[i] = reinterpret_cast<const float*>(p[1])[i] * 2.0f;
            return 0;
        }
    };
    // Floats 5..7 of the vector array x (lanes 1-3 of vector 1) doubled into
    // floats 3..5.
    ASSERT_TRUE(Call({3, H(pFloats), 3, H(x), 5}, Probe::Run));
    EXPECT_EQ(Floats(pFloats)[2], 0.0f);
    EXPECT_EQ(Floats(pFloats)[3], 10.0f);
    EXPECT_EQ(Floats(pFloats)[5], 14.0f);
    EXPECT_FALSE(Call({4, H(pFloats), 3, H(x), 5}, Probe::Run));
}

// ---- Object parameters -----------------------------------------------------------

TEST(ObjectParameters, ElementAccessInTheRecordAndInTheInstance)
{
    struct Held {
        pelk::ObjectRecord record;
        alignas(16) std::uint8_t values[128] = {};
    } held;
    alignas(16) std::uint8_t instance[256] = {};
    held.record.m_pInstance = instance;

    pelk::ParameterDescriptor inRecord;
    inRecord.m_nFlags = pelk::MakeValueFlags(pelk::kValueInt32, 4) | pelk::kParameterInRecord;
    inRecord.m_nOffset = offsetof(Held, values);
    pelk::ParameterDescriptor inInstance;
    inInstance.m_nFlags = pelk::MakeValueFlags(pelk::kValueMatrix44, 2);
    inInstance.m_nOffset = 64;

    EXPECT_TRUE(WriteObjectParamInt(&held.record, inRecord, 3, -7));
    std::int32_t v = 0;
    EXPECT_TRUE(ReadObjectParamInt32(&held.record, inRecord, 3, v));
    EXPECT_EQ(v, -7);
    std::int32_t stored = 0;
    std::memcpy(&stored, held.values + 12, 4);
    EXPECT_EQ(stored, -7);
    EXPECT_FALSE(WriteObjectParamInt(&held.record, inRecord, 4, 1));  // past the 4 elements
    EXPECT_FALSE(ReadObjectParamInt(&held.record, inRecord, 4, v));
    std::uint64_t slot = 0;
    EXPECT_TRUE(GetObjectParamSlot(&held.record, inRecord, 1, slot));
    EXPECT_FALSE(GetObjectParamSlot(&held.record, inRecord, 2, slot));

    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_TRUE(WriteObjectParamMatrix(&held.record, inInstance, 1, m));
    EXPECT_EQ(GetObjectParamMatrixAddress(&held.record, inInstance, 1), instance + 64 + 64);
    EXPECT_EQ(GetObjectParamMatrixAddress(&held.record, inInstance, 2), nullptr);
    EXPECT_EQ(GetObjectParamVectorAddress(&held.record, inInstance, 7), instance + 64 + 112);
    EXPECT_EQ(GetObjectParamVectorAddress(&held.record, inInstance, 8), nullptr);
    float lane = 0;
    std::memcpy(&lane, instance + 64 + 64 + 60, 4);
    EXPECT_EQ(lane, 16.0f);
    const float vec[4] = {9, 9, 9, 9};
    EXPECT_TRUE(WriteObjectParamVector(&held.record, inInstance, 0, vec));
    EXPECT_TRUE(WriteObjectParamFloat(&held.record, inInstance, 31, 2.5f));
    EXPECT_FALSE(WriteObjectParamFloat(&held.record, inInstance, 32, 2.5f));
    EXPECT_TRUE(WriteObjectParamDouble(&held.record, inInstance, 15, 0.25));
    EXPECT_FALSE(WriteObjectParamDouble(nullptr, inInstance, 0, 0.25));
}

} // namespace
} // namespace scripttest
