#pragma once
// Calls one host function through a real script run: a program pushes the
// arguments (integers, decimals, booleans, references to its globals) and
// makes the host call; the run's arena holds the argument buffer and the
// arrays the test makes. After the call the test reads the arrays, the
// pushed results and the globals.

#include "ScriptTestVm.h"

#include "engine/script/HostCallFrame.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

namespace scripttest {

// One argument as the program pushes it.
struct RigArg {
    enum Kind { Int, Dec, Bool, Ref } kind = Int;
    std::int32_t i = 0;
    float f = 0.0f;
    RigArg(std::int32_t v) : kind(Int), i(v) {}
    RigArg(int v, Kind k) : kind(k), i(v) {}
    RigArg(float v) : kind(Dec), f(v) {}
    RigArg(double v) : kind(Dec), f(static_cast<float>(v)) {}
    static RigArg Boolean(bool b) { return RigArg(b ? 1 : 0, Bool); }
    // A reference to global slot n of the program.
    static RigArg Reference(std::uint16_t n) { return RigArg(n, Ref); }
};

class HostCallRig {
public:
    explicit HostCallRig(std::size_t nArenaBytes = 64 * 1024, std::uint8_t nMaxArguments = 32)
        : m_storage(nArenaBytes / 16 + 1)
    {
        InitScriptUserContext(context, reinterpret_cast<std::uint8_t*>(m_storage.data()), nArenaBytes);
        EXPECT_TRUE(ReserveArgumentBuffer(context, nMaxArguments));
    }

    // An array of vectors (four floats each) or of floats holding the values.
    std::int32_t Vectors(const std::vector<float>& lanes)
    {
        return Make(kElementVector, static_cast<std::uint32_t>(lanes.size() / 4), lanes);
    }
    std::int32_t Floats(const std::vector<float>& values)
    {
        return Make(kElementFloat, static_cast<std::uint32_t>(values.size()), values);
    }
    float* Data(std::int32_t nHandle) const { return static_cast<float*>(ResolveArrayHandle(context, nHandle)->data); }
    std::vector<float> Read(std::int32_t nHandle) const
    {
        const ScriptArrayHeader* const p = ResolveArrayHandle(context, nHandle);
        const std::uint32_t n = GetArrayElementCount(p->descriptor) * GetArrayElementSize(GetArrayElementType(p->descriptor)) / 4;
        return std::vector<float>(Data(nHandle), Data(nHandle) + n);
    }

    // Globals the call's references name are laid out by this hook before
    // the program's code (slot 0 is the host function).
    std::function<void(testsupport::CScriptImageBuilder&)> globals;

    // Runs the call; true when the machine accepted it.
    bool Call(ScriptHostCallback callback, const std::vector<RigArg>& args)
    {
        testsupport::CScriptImageBuilder b;
        const std::uint16_t f = b.Global("op", testsupport::ScriptSlot::HostFunction());
        if (globals)
            globals(b);
        b.Code().Op(op::Mark);
        for (const RigArg& a : args) {
            switch (a.kind) {
            case RigArg::Int: b.Code().PushInt(a.i); break;
            case RigArg::Dec: b.Code().PushDec(a.f); break;
            case RigArg::Bool: b.Code().Op(a.i ? op::PushTrue : op::PushFalse); break;
            case RigArg::Ref: b.Code().Op(op::PushVarRef, static_cast<std::uint16_t>(a.i)); break;
            }
        }
        b.Code().Op(op::HostCall, f).Op(op::Yield);
        instance = m_vm.Start(b);
        instance.Thread().SetUserContext(&context);
        ScriptHostBinding binding;
        binding.callback = callback;
        binding.name = "op";
        EXPECT_TRUE(instance.Thread().BindHostFunction(binding));
        return instance.Thread().Run();
    }

    std::size_t ResultCount() const { return Values(instance).Count(); }
    StackSlot Result(std::uint32_t n) const { return Values(instance)[n]; }
    float DecimalResult(std::uint32_t n) const { return std::bit_cast<float>(Result(n).payload); }
    std::int32_t IntegerResult(std::uint32_t n) const { return static_cast<std::int32_t>(Result(n).payload); }
    VariableSlot GlobalSlot(std::uint16_t n) const { return Global(instance, n); }

    ScriptUserContext context;
    Instance instance;

private:
    std::int32_t Make(std::uint32_t nType, std::uint32_t nCount, const std::vector<float>& values)
    {
        ScriptArrayHeader* const p = CreateScriptArray(context, {nullptr, MakeArrayDescriptor(nType, nCount)}, true);
        EXPECT_NE(p, nullptr);
        if (!p)
            return 0;
        std::memcpy(p->data, values.data(), values.size() * 4);
        return GetArrayHandle(context, p);
    }

    struct alignas(16) Chunk {
        std::uint8_t bytes[16];
    };
    std::vector<Chunk> m_storage;
    ScriptTestVm m_vm;
};

inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

} // namespace scripttest
