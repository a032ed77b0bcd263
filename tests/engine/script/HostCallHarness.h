#pragma once
// Calls one host-function callback through a real script machine: a
// program pushes the arguments, calls the bound function and yields; the
// results are what the call left on the value stack. The run's context is
// an arena of the harness, so a test makes script arrays in it before the
// call and reads them afterwards.

#include "ScriptTestVm.h"

#include "engine/script/HostCallFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

namespace scripttest {

// One argument or result: an integer, a decimal or a boolean.
struct HostValue {
    std::uint16_t kind = kStackInteger;
    std::uint32_t bits = 0;

    bool operator==(const HostValue&) const = default;
};
inline HostValue I(std::int32_t v) { return {kStackInteger, static_cast<std::uint32_t>(v)}; }
inline HostValue D(float v)
{
    HostValue value{kStackDecimal, 0};
    std::memcpy(&value.bits, &v, sizeof v);
    return value;
}
inline HostValue B(bool v) { return {kStackBoolean, v ? 1u : 0u}; }
inline std::ostream& operator<<(std::ostream& os, const HostValue& v)
{
    float f = 0;
    std::memcpy(&f, &v.bits, sizeof f);
    switch (v.kind) {
    case kStackInteger: return os << "I(" << static_cast<std::int32_t>(v.bits) << ")";
    case kStackDecimal: return os << "D(" << f << ")";
    case kStackBoolean: return os << "B(" << (v.bits != 0) << ")";
    default: return os << "kind " << v.kind;
    }
}
using HostValues = std::vector<HostValue>;

// Binds each callback under its name on the started instance's thread, with
// the run context, and runs it; false when a binding or the run fails.
inline bool BindAndRun(const Instance& instance, ScriptUserContext& context,
                       const std::vector<std::pair<const char*, ScriptHostCallback>>& bindings)
{
    instance.Thread().SetUserContext(&context);
    for (const auto& [name, callback] : bindings) {
        ScriptHostBinding binding;
        binding.name = name;
        binding.callback = callback;
        if (!instance.Thread().BindHostFunction(binding)) {
            ADD_FAILURE() << "cannot bind " << name;
            return false;
        }
    }
    return instance.Thread().Run();
}

class HostCallHarness {
public:
    explicit HostCallHarness(std::size_t nArenaBytes = 1u << 16, std::uint8_t nMaxArguments = 32)
        : m_storage(nArenaBytes / 16 + 1)
    {
        InitScriptUserContext(context, reinterpret_cast<std::uint8_t*>(m_storage.data()), nArenaBytes);
        EXPECT_TRUE(ReserveArgumentBuffer(context, nMaxArguments));
    }

    // Runs the callback on the arguments; false when the machine failed
    // the call. The results are in results.
    bool Call(ScriptHostCallback callback, const HostValues& args)
    {
        CScriptImageBuilder b;
        const std::uint16_t f = b.Global("fn", ScriptSlot::HostFunction());
        b.Code().Op(op::Mark);
        for (const HostValue& v : args) {
            float d = 0;
            std::memcpy(&d, &v.bits, sizeof d);
            if (v.kind == kStackDecimal)
                b.Code().PushDec(d);
            else if (v.kind == kStackBoolean)
                b.Code().Op(v.bits != 0 ? op::PushTrue : op::PushFalse);
            else
                b.Code().PushInt(static_cast<std::int32_t>(v.bits));
        }
        b.Code().Op(op::HostCall, f).Op(op::Yield);
        m_instance = m_vm.Start(b);
        const bool bOk = BindAndRun(m_instance, context, {{"fn", callback}});
        results.clear();
        const auto& values = m_instance.Thread().GetRegisters().values;
        for (std::uint32_t k = 0; k < values.Count(); ++k)
            results.push_back({values[k].kind, values[k].payload});
        return bOk;
    }

    // An array of the element type and count in the arena, zero-filled.
    ScriptArrayHeader* NewArray(std::uint32_t nType, std::uint32_t nCount)
    {
        return CreateScriptArray(context, {nullptr, MakeArrayDescriptor(nType, nCount)}, true);
    }
    // An object array holding the given objects.
    std::int32_t ObjectArray(const std::vector<pelk::ObjectRecord*>& objects)
    {
        ScriptArrayHeader* const p = NewArray(kElementObject, static_cast<std::uint32_t>(objects.size()));
        if (!p)
            return 0;
        if (!objects.empty())
            std::memcpy(p->data, objects.data(), objects.size() * sizeof(void*));
        return Handle(p);
    }
    std::int32_t Handle(const ScriptArrayHeader* p) const { return GetArrayHandle(context, p); }

    ScriptUserContext context;
    HostValues results;

private:
    struct alignas(16) Chunk {
        std::uint8_t bytes[16];
    };
    std::vector<Chunk> m_storage;
    ScriptTestVm m_vm;
    Instance m_instance;
};

} // namespace scripttest
