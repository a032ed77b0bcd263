#pragma once
// The four programs the script machine's benchmarks run, as compiled images
// for the machine and as Lua source for Lua 5.4 and LuaJIT:
//   loop       s = s + i while i < n
//   fib        fib(n) by recursive calls
//   hostcalls  i = add(i, 1) while i < n, add a host function
//   arrays     a[i % 256] = a[(i + 1) % 256] + 1 while i < n
// The machine keeps s and i in a variable block, the way compiled code keeps
// a function's variables.

#include "tests/support/ScriptImageWriter.h"

namespace scriptbench {

using testsupport::CScriptImageBuilder;
using testsupport::ScriptSlot;
namespace op = testsupport::op;

inline constexpr int kLoopCount = 100000;
inline constexpr int kFibArgument = 25;

// i = i + 1, with i block variable (1, index).
inline void EmitIncrement(testsupport::CScriptAssembler& code, std::uint16_t index)
{
    code.Op(op::Mark).Op(op::LoadBlock, 1, index).Op(op::PushOne).Op(op::Add).Op(op::PushBlockRef, 1, index).Op(op::Assign);
}

// A while loop over block variable i (index 1) of a block {s, i}; body
// emits the work of one pass.
template <class Body> CScriptImageBuilder LoopProgram(CScriptImageBuilder b, Body body)
{
    auto& code = b.Code();
    const auto top = code.NewLabel();
    const auto done = code.NewLabel();
    code.DeclareBlock({ScriptSlot::Integer(0), ScriptSlot::Integer(0)});
    code.Bind(top).Op(op::LoadBlock, 1, 1).PushInt(kLoopCount).Op(op::Less).Branch(op::JumpIfFalse, done);
    body(b);
    code.JumpBack(top);
    code.Bind(done).Op(op::DropBlock).Op(op::Yield);
    return b;
}

inline CScriptImageBuilder IntegerLoop()
{
    return LoopProgram(CScriptImageBuilder{}, [](CScriptImageBuilder& b) {
        auto& code = b.Code();
        code.Op(op::Mark).Op(op::LoadBlock, 1, 0).Op(op::LoadBlock, 1, 1).Op(op::Add).Op(op::PushBlockRef, 1, 0).Op(op::Assign);
        EmitIncrement(code, 1);
    });
}

inline CScriptImageBuilder HostCalls()
{
    CScriptImageBuilder b;
    const std::uint16_t add = b.Global("add", ScriptSlot::HostFunction());
    return LoopProgram(std::move(b), [add](CScriptImageBuilder& p) {
        // One mark for the assignment, one that the host call takes.
        p.Code().Op(op::Mark).Op(op::Mark).Op(op::LoadBlock, 1, 1).Op(op::PushOne).Op(op::HostCall, add);
        p.Code().Op(op::PushBlockRef, 1, 1).Op(op::Assign);
    });
}

inline CScriptImageBuilder Arrays()
{
    CScriptImageBuilder b;
    const std::uint16_t arr = b.Global("a", ScriptSlot::Array(256));
    for (int k = 0; k < 256; ++k)
        b.Slot(ScriptSlot::Integer(0));
    return LoopProgram(std::move(b), [arr](CScriptImageBuilder& p) {
        auto& code = p.Code();
        code.Op(op::Mark).Op(op::PushVarRef, arr).Op(op::LoadBlock, 1, 1).Op(op::PushOne).Op(op::Add);
        code.PushInt(256).Op(op::Remainder).Op(op::ElementLoad).Op(op::PushOne).Op(op::Add);
        code.Op(op::PushVarRef, arr).Op(op::LoadBlock, 1, 1).PushInt(256).Op(op::Remainder).Op(op::ElementRef);
        code.Op(op::Assign);
        EmitIncrement(code, 1);
    });
}

// fib(n) by recursive calls.
inline CScriptImageBuilder Fib()
{
    CScriptImageBuilder b;
    auto& code = b.Code();
    const auto start = code.NewLabel();
    code.Branch(op::Jump, start);
    testsupport::EmitFibFunction(b);
    code.Bind(start).Op(op::Yield);
    return b;
}

inline constexpr const char* kLuaSource = R"(
function loop(n) local s, i = 0, 0 while i < n do s = s + i; i = i + 1 end return s end
function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
function hostcalls(n) local i = 0 while i < n do i = add(i, 1) end return i end
a = {}
for k = 1, 256 do a[k] = 0 end
function arrays(n) local a = a local i = 0 while i < n do a[i % 256 + 1] = a[(i + 1) % 256 + 1] + 1; i = i + 1 end return a[1] end
)";

} // namespace scriptbench
