#pragma once
// The stand-in callback of a host function whose implementation is not
// built yet. The host-function table names kPendingHostCallback in such a
// function's row; the row's type info then carries PendingHostCall of its
// own type hash, which fails every call (the machine's failure value, the
// stack untouched) and records it, so a script reaching an unbuilt function
// halts with a clear cause instead of computing nothing.
//
// pending: the framework host functions (maths, base objects, poses) and the
// placeable-object, graphics, view, shader, input, audio and animation host
// functions are built one by one; each replaces kPendingHostCallback in its
// row of HostFunctionList.h with its implementation.

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk {

// The callback column's mark for "not built yet".
inline constexpr script::ScriptHostCallback kPendingHostCallback = nullptr;

namespace script {

// The calls that reached a pending callback since the last reset: how many,
// and the type hash of the last one.
struct PendingHostCalls {
    std::uint32_t m_nCount = 0;
    std::uint32_t m_nLastTypeHash = 0;
};
PendingHostCalls GetPendingHostCalls();
void ResetPendingHostCalls();
void RecordPendingHostCall(std::uint32_t nTypeHash);

template <std::uint32_t TypeHash>
std::uint16_t PendingHostCall(ScriptHostCall& /*call*/)
{
    RecordPendingHostCall(TypeHash);
    return kHostCallFailed;
}

} // namespace script

// A row's callback: its implementation, or the pending callback of its
// type hash when the row names none.
template <std::uint32_t TypeHash>
constexpr script::ScriptHostCallback ResolveHostCallback(script::ScriptHostCallback pCallback)
{
    return pCallback ? pCallback : &script::PendingHostCall<TypeHash>;
}

constexpr bool IsPendingHostCallback(script::ScriptHostCallback pCallback)
{
    return pCallback == kPendingHostCallback;
}

} // namespace pelk
