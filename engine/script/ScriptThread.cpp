#include "engine/script/ScriptThread.h"

#include <bit>
#include <new>

namespace pelk::script {
namespace {

// Where the seven stacks lie in a one-block thread: the thread with its
// registers first, then values, blocks, calls, frames, loops, marks and
// locals, each at a 16-byte boundary.
struct OneBlockLayout {
    std::size_t values, blocks, calls, frames, loops, marks, locals, size;
};

template <class T> std::size_t Carve(std::size_t& nOffset, std::uint32_t nCount)
{
    const std::size_t nAt = AlignUp(nOffset, 16);
    nOffset = nAt + sizeof(T) * nCount;
    return nAt;
}

OneBlockLayout LayOut(const ScriptStackCapacities& c)
{
    OneBlockLayout l{};
    std::size_t nOffset = sizeof(ScriptThread);
    l.values = Carve<StackSlot>(nOffset, c.values);
    l.blocks = Carve<VariableBlock>(nOffset, c.blocks);
    l.calls = Carve<CallRecord>(nOffset, c.calls);
    l.frames = Carve<FrameRecord>(nOffset, c.calls + 1u);
    l.loops = Carve<LoopRecord>(nOffset, c.loops);
    l.marks = Carve<std::uint16_t>(nOffset, c.marks);
    l.locals = Carve<StackSlot>(nOffset, c.locals);
    l.size = nOffset;
    return l;
}

} // namespace

std::size_t ScriptHostCall::GetOneBlockSize(const ScriptStackCapacities& capacities)
{
    return LayOut(capacities).size;
}

ScriptThread* ScriptHostCall::BuildOneBlockThread(std::uint8_t* pBlock, const ScriptStackCapacities& c)
{
    const OneBlockLayout l = LayOut(c);
    ScriptThread* const pThread = new (pBlock) ScriptThread();
    ScriptRegisters& r = pThread->m_registers;
    r.values.InitFixed(reinterpret_cast<StackSlot*>(pBlock + l.values), c.values);
    r.blocks.InitFixed(reinterpret_cast<VariableBlock*>(pBlock + l.blocks), c.blocks);
    r.calls.InitFixed(reinterpret_cast<CallRecord*>(pBlock + l.calls), c.calls);
    r.frames.InitFixed(reinterpret_cast<FrameRecord*>(pBlock + l.frames), c.calls + 1u);
    r.loops.InitFixed(reinterpret_cast<LoopRecord*>(pBlock + l.loops), c.loops);
    r.marks.InitFixed(reinterpret_cast<std::uint16_t*>(pBlock + l.marks), c.marks);
    r.locals.InitFixed(reinterpret_cast<StackSlot*>(pBlock + l.locals), c.locals);
    r.blockSize = l.size;
    return pThread;
}

ScriptHostCall* ScriptHostCall::Adopt(vexa::IMemoryAllocator* pAllocator, const ScriptBuiltinTable* pBuiltins,
                                      ScriptThread* pThread)
{
    pThread->m_pAllocator = pAllocator;
    pThread->m_pBuiltins = pBuiltins;
    void* const pHandleBlock = ScriptAllocate(pAllocator, sizeof(ScriptHostCall), 16);
    if (!pHandleBlock) {
        DestroyThread(pThread);
        return nullptr;
    }
    return new (pHandleBlock) ScriptHostCall(pAllocator, pThread);
}

void ScriptHostCall::DestroyThread(ScriptThread* pThread)
{
    if (pThread->m_bSuppliedBlock)
        pThread->~ScriptThread();
    else
        ScriptDelete(pThread->m_pAllocator, pThread);
}

ScriptHostCall* ScriptHostCall::Create(vexa::IMemoryAllocator* pAllocator, const ScriptBuiltinTable* pBuiltins,
                                       const ScriptStackCapacities& capacities, bool bSeparateArrays)
{
    if (!pBuiltins || capacities.blocks == 0)
        return nullptr;
    ScriptThread* pThread = nullptr;
    if (bSeparateArrays) {
        pThread = ScriptNew<ScriptThread>(pAllocator);
        if (!pThread)
            return nullptr;
        pThread->m_pAllocator = pAllocator;
        ScriptRegisters& r = pThread->m_registers;
        if (!r.values.InitGrowable(pAllocator, capacities.values) ||
            !r.blocks.InitGrowable(pAllocator, capacities.blocks) ||
            !r.calls.InitGrowable(pAllocator, capacities.calls) ||
            !r.frames.InitGrowable(pAllocator, capacities.calls + 1u) ||
            !r.loops.InitGrowable(pAllocator, capacities.loops) ||
            !r.marks.InitGrowable(pAllocator, capacities.marks) ||
            !r.locals.InitGrowable(pAllocator, capacities.locals)) {
            ScriptDelete(pAllocator, pThread);
            return nullptr;
        }
    } else {
        auto* const pBlock = static_cast<std::uint8_t*>(ScriptAllocate(pAllocator, LayOut(capacities).size, 16));
        if (!pBlock)
            return nullptr;
        pThread = BuildOneBlockThread(pBlock, capacities);
    }
    return Adopt(pAllocator, pBuiltins, pThread);
}

ScriptHostCall* ScriptHostCall::CreateInBlock(vexa::IMemoryAllocator* pAllocator, const ScriptBuiltinTable* pBuiltins,
                                              const ScriptStackCapacities& capacities, void* pBlock,
                                              std::size_t nBlockSize)
{
    if (!pBuiltins || capacities.blocks == 0 || !pBlock || reinterpret_cast<std::uintptr_t>(pBlock) % 16 != 0 ||
        nBlockSize < LayOut(capacities).size)
        return nullptr;
    ScriptThread* const pThread = BuildOneBlockThread(static_cast<std::uint8_t*>(pBlock), capacities);
    pThread->m_bSuppliedBlock = true;
    return Adopt(pAllocator, pBuiltins, pThread);
}

void ScriptHostCall::Destroy(ScriptHostCall* pCall)
{
    if (!pCall || !pCall->m_bOwns)
        return;
    DestroyThread(pCall->m_pThread);
    ScriptDelete(pCall->m_pAllocator, pCall);
}

bool ScriptHostCall::PopArguments(std::span<ScriptValue> out) const
{
    ScriptRegisters& r = m_pThread->m_registers;
    const std::uint32_t n = r.argumentCount;
    if (r.values.Count() < n || out.size() < n)
        return false;
    const std::uint32_t nFirst = r.values.Count() - n;
    for (std::uint32_t k = 0; k < n; ++k) {
        if (!ToHostValue(*m_pThread, r.values[nFirst + k], out[k]))
            return false;
    }
    r.values.Cut(nFirst);
    return true;
}

bool ScriptHostCall::DropArguments() const
{
    ScriptRegisters& r = m_pThread->m_registers;
    if (r.values.Count() < r.argumentCount)
        return false;
    r.values.Cut(r.values.Count() - r.argumentCount);
    return true;
}

bool ScriptHostCall::PushIntegerResult(std::int32_t value) const
{
    return m_pThread->PushValue(MakeStackSlot(static_cast<std::uint32_t>(value), kStackInteger));
}

bool ScriptHostCall::PushDecimalResult(float value) const
{
    return m_pThread->PushValue(MakeStackSlot(std::bit_cast<std::uint32_t>(value), kStackDecimal));
}

bool ScriptHostCall::PushBooleanResult(bool value) const
{
    return m_pThread->PushValue(MakeStackSlot(value ? 1u : 0u, kStackBoolean));
}

ScriptGlobals* ScriptThread::GetOtherModuleGlobals(std::uint16_t nModule) const
{
    if (nModule == 1)
        return m_pParent ? m_pParent->m_pGlobals : nullptr;
    if (!m_pProgram || static_cast<std::uint32_t>(nModule - 2) >= m_pProgram->GetModules().Count())
        return nullptr;
    return m_pProgram->GetModules()[nModule - 2].globals;
}

ScriptProgram* ScriptThread::GetModuleProgram(std::uint16_t nModule) const
{
    if (nModule == 0)
        return m_pProgram;
    if (nModule == 1)
        return m_pParent ? m_pParent->m_pProgram : nullptr;
    if (!m_pProgram || static_cast<std::uint32_t>(nModule - 2) >= m_pProgram->GetModules().Count())
        return nullptr;
    const ScriptThread* const pThread = m_pProgram->GetModules()[nModule - 2].thread;
    return pThread ? pThread->m_pProgram : nullptr;
}

const CodeSegment* ScriptThread::GetModuleCode(std::uint16_t nModule) const
{
    if (nModule == 0)
        return m_pProgram ? &m_pProgram->GetCode() : nullptr;
    if (nModule == 1)
        return m_pParent && m_pParent->m_pProgram ? &m_pParent->m_pProgram->GetCode() : nullptr;
    if (!m_pProgram || static_cast<std::uint32_t>(nModule - 2) >= m_pProgram->GetModules().Count())
        return nullptr;
    return &m_pProgram->GetModules()[nModule - 2].code;
}

bool ScriptThread::Start(ScriptProgram* pProgram, ScriptGlobals* pGlobals)
{
    if (!pProgram || !pGlobals)
        return false;
    m_pProgram = pProgram;
    m_pGlobals = pGlobals;
    ScriptRegisters& r = m_registers;
    r.blocks.Clear();
    if (!r.blocks.Push(pGlobals->GetBlock()))
        return false;
    r.flags &= static_cast<std::uint8_t>(~(kFlagHalted | kFlagYield));
    r.status = 0;
    r.values.Clear();
    r.calls.Clear();
    r.frames.Clear();
    r.loops.Clear();
    r.marks.Clear();
    r.locals.Clear();
    r.localsBase = 0;
    r.argumentCount = 0;
    const VariableBlock& block = r.blocks[0];
    r.variableTop = static_cast<std::uint16_t>(block.base + block.count);
    r.segment = pProgram->GetCode();
    r.segment.pc = r.segment.begin;
    if (!r.frames.Push(FrameRecord{0, 0xffff, 0, 0, 0})) {
        Halt();
        return false;
    }
    return true;
}

bool ScriptThread::PrepareCall(const ScriptGlobalLookup& target, std::uint16_t nArguments)
{
    ScriptRegisters& r = m_registers;
    if (IsHalted() || r.values.Count() < nArguments || !target.valid)
        return false;
    const std::uint32_t nDepth = r.values.Count() - nArguments;
    if (nDepth > 0xffff || (r.calls.Empty() && nDepth != 0))
        return false;
    const std::uint32_t nReturn = r.calls.Empty() ? r.segment.end : r.segment.pc;

    VariableSlot slot{};
    VariableAddress address = target.address;
    if (!ResolveVariable(*this, address, slot))
        return false;
    if (IsReferenceSetKind(slot.kind) && !FollowReferences(*this, slot, address, slot, address))
        return false;
    const CodeSegment* const pCode = GetModuleCode(AddressModule(address));
    if (slot.kind != kVarScriptFunction || !pCode || slot.payload < pCode->begin || slot.payload > pCode->end)
        return false;

    const std::uint32_t nMarks = r.marks.Count();
    const std::uint32_t nCalls = r.calls.Count();
    const auto nMark = static_cast<std::uint16_t>(nDepth);
    if (!r.marks.Push(nMark) || !r.marks.Push(nMark) || !r.marks.Push(nMark) ||
        !r.calls.Push(CallRecord{nReturn, static_cast<std::uint16_t>(r.blocks.Count()),
                                 static_cast<std::uint16_t>(r.loops.Count()), 1}) ||
        !r.frames.Push(FrameRecord{AddressModule(address), AddressIndex(address), r.variableTop,
                                   static_cast<std::uint16_t>(r.values.Count()),
                                   static_cast<std::uint16_t>(r.locals.Count())})) {
        r.marks.Cut(nMarks);
        r.calls.Cut(nCalls);
        Halt();
        return false;
    }
    r.localsBase = static_cast<std::uint16_t>(r.locals.Count());
    r.segment = *pCode;
    r.segment.pc = slot.payload;
    return true;
}

std::uint16_t ScriptThread::GetResultCount() const
{
    const ScriptRegisters& r = m_registers;
    if (IsHalted() || r.marks.Empty() || r.values.Count() < r.marks.Top())
        return 0;
    return static_cast<std::uint16_t>(r.values.Count() - r.marks.Top());
}

bool ScriptThread::PopResults(std::span<ScriptValue> out)
{
    ScriptRegisters& r = m_registers;
    if (IsHalted() || r.marks.Empty() || r.values.Count() < r.marks.Top())
        return false;
    const std::uint32_t nMark = r.marks.Top();
    const std::uint32_t nResults = r.values.Count() - nMark;
    if (out.size() < nResults)
        return false;
    for (std::uint32_t k = 0; k < nResults; ++k) {
        if (!ToHostValue(*this, r.values[nMark + k], out[k]))
            return false;
    }
    r.marks.Pop();
    r.values.Cut(nMark);
    return true;
}

} // namespace pelk::script
