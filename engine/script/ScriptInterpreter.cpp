// The bytecode interpreter: ScriptThread::Run. A stack machine of 16-bit
// opcodes with inline operands; every failure halts the thread with the
// stacks as the failing instruction found them.

#include "engine/script/ScriptThread.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace pelk::script {

// Opcodes of the instruction set.
enum ScriptOpcode : std::uint16_t {
    kOpAssignMany = 1, kOpAssign = 2, kOpMark = 3, kOpAdd = 4, kOpAndBranch = 5, kOpBitAnd = 6, kOpBitOr = 7,
    kOpBitXor = 8, kOpDivide = 9, kOpEqual = 10, kOpGreater = 11, kOpGreaterEqual = 12, kOpLess = 13,
    kOpLessEqual = 14, kOpMultiply = 15, kOpNotEqual = 16, kOpOrBranch = 17, kOpSubtract = 18,
    kOpRemainder = 19, kOpPushFalse = 21, kOpPushTrue = 22, kOpCall = 25, kOpHostCall = 27,
    kOpHostCallToLocal = 28, kOpHostCallLocal = 29, kOpScriptCall = 31, kOpJump = 34, kOpJumpBack = 35,
    kOpJumpIfFalse = 36, kOpLoopExit = 37, kOpLoopExitBlocks = 38, kOpReturn = 39, kOpReturnBlocks = 40,
    kOpPushInteger = 41, kOpPushZero = 42, kOpPushOne = 43, kOpPushIntegers = 44, kOpPushDecimal = 45,
    kOpPushDecimals = 46, kOpPushString = 47, kOpLoopBegin = 48, kOpLoopTest = 49, kOpNegate = 50,
    kOpNot = 51, kOpDropBlock = 52, kOpDeclareBlock = 53, kOpToDecimal = 54, kOpCeilToInteger = 55,
    kOpFloorToInteger = 56, kOpRoundToInteger = 57, kOpPushVarRef = 58, kOpLoadVar = 59,
    kOpLoadVarToLocal = 60, kOpPushBlockRef = 61, kOpLoadBlock = 62, kOpLoadBlockToLocal = 63,
    kOpFollowVarRef = 64, kOpFollowVarLoad = 65, kOpFollowBlockRef = 67, kOpFollowBlockLoad = 68,
    kOpElementRef = 73, kOpElementLoad = 74, kOpSpreadArray = 76, kOpMemberRef = 77, kOpMemberLoad = 78,
    kOpPushLocal = 80, kOpReserveLocals = 81, kOpYield = 82,
};

namespace {

constexpr float kSmallestDivisor = 1e-7f;

float AsFloat(std::uint32_t payload) { return std::bit_cast<float>(payload); }
std::uint32_t FromFloat(float value) { return std::bit_cast<std::uint32_t>(value); }
StackSlot MakeInteger(std::int32_t value) { return MakeStackSlot(static_cast<std::uint32_t>(value), kStackInteger); }
StackSlot MakeDecimal(float value) { return MakeStackSlot(FromFloat(value), kStackDecimal); }
StackSlot MakeBoolean(bool value) { return MakeStackSlot(value ? 1u : 0u, kStackBoolean); }
StackSlot MakeReference(VariableAddress address) { return MakeStackSlot(address, kStackReference); }

// A decimal rounded by the instruction's rule, as an integer; false for NaN
// and values outside the integer range (which have no integer to give).
bool DecimalToInteger(double rounded, std::int32_t& out)
{
    if (!(rounded >= static_cast<double>(INT_MIN) && rounded <= static_cast<double>(INT_MAX)))
        return false;
    out = static_cast<std::int32_t>(rounded);
    return true;
}

} // namespace

class ScriptInterpreter {
public:
    explicit ScriptInterpreter(ScriptThread& thread)
        : m_thread(thread), r(thread.m_registers), S(r.values), M(r.marks), B(r.blocks), C(r.calls),
          F(r.frames), L(r.loops), m_locals(r.locals)
    {
    }

    bool Run();

private:
    [[gnu::always_inline]] inline bool Execute(std::uint16_t nOpcode);

    // Operand reads within the running segment.
    [[gnu::always_inline]] bool ReadU16(std::uint16_t& out)
    {
        if (r.segment.end - r.segment.pc < 2)
            return false;
        out = host::LoadU16Le(r.segment.data + r.segment.pc);
        r.segment.pc += 2;
        return true;
    }
    [[gnu::always_inline]] bool ReadU32(std::uint32_t& out)
    {
        if (r.segment.end - r.segment.pc < 4)
            return false;
        out = host::LoadU32Le(r.segment.data + r.segment.pc);
        r.segment.pc += 4;
        return true;
    }
    bool JumpTo(std::int64_t nTarget)
    {
        if (nTarget < r.segment.begin || nTarget > r.segment.end)
            return false;
        r.segment.pc = static_cast<std::uint32_t>(nTarget);
        return true;
    }
    bool JumpRelative(std::uint32_t nOffset, bool bBack = false)
    {
        const std::int64_t nDelta = static_cast<std::int32_t>(nOffset);
        return JumpTo(static_cast<std::int64_t>(r.segment.pc) + (bBack ? -nDelta : nDelta));
    }

    std::uint16_t CurrentModule() const { return F.Empty() ? 0 : F.Top().module; }
    VariableAddress ModuleVariable(std::uint16_t i) const { return MakeAddress(CurrentModule(), i); }
    [[gnu::always_inline]] bool BlockVariable(std::uint16_t d, std::uint16_t i, VariableAddress& out) const
    {
        if (d == 0 || d > B.Count())
            return false;
        const VariableBlock& block = B[B.Count() - d];
        if (i >= block.count || block.base + static_cast<std::uint32_t>(i) >= 0xffff)
            return false;
        out = MakeAddress(0, static_cast<std::uint16_t>(block.base + i));
        return true;
    }
    bool LocalIndex(std::uint16_t l, std::uint32_t& out) const
    {
        out = r.localsBase + static_cast<std::uint32_t>(l);
        return out < m_locals.Count();
    }

    // The store rule for the scalar kinds, done in place; the other kinds
    // (strings, functions, references, structures) take AssignValue.
    bool Assign(const StackSlot& value, const StackSlot& ref)
    {
        if (ref.kind != kStackReference)
            return false;
        VariableSlot* const pSlot = m_thread.SlotAt(ref.payload);
        if (pSlot && ((pSlot->kind == kVarInteger && value.kind == kStackInteger) ||
                      (pSlot->kind == kVarDecimal && value.kind == kStackDecimal))) {
            pSlot->payload = value.payload;
            return true;
        }
        return AssignValue(m_thread, value, ref.payload, CurrentModule());
    }
    bool PopBoolean(bool& out)
    {
        if (S.Empty() || S.Top().kind != kStackBoolean)
            return false;
        out = (S.Top().payload & 0xff) != 0;
        S.Pop();
        return true;
    }
    [[gnu::always_inline]] bool Load(VariableAddress address, StackSlot& out) const
    {
        const VariableSlot* const pSlot = m_thread.SlotAt(address);
        return pSlot && LoadValue(*pSlot, address, out);
    }
    bool Follow(VariableAddress address, VariableSlot& slot, VariableAddress& finalAddress) const
    {
        VariableSlot first{};
        return ResolveVariable(m_thread, address, first) &&
               FollowReferences(m_thread, first, address, slot, finalAddress);
    }
    bool PushLoadedToLocal(VariableAddress address, std::uint16_t l)
    {
        StackSlot value{};
        std::uint32_t nLocal = 0;
        if (!Load(address, value) || !LocalIndex(l, nLocal) || !S.Push(value))
            return false;
        m_locals[nLocal] = value;
        return true;
    }

    bool Binary(std::uint16_t nOpcode);
    bool ToInteger(std::uint16_t nOpcode);
    bool ElementAccess(bool bLoad);
    bool MemberAccess(std::uint16_t m, bool bLoad);
    bool AssignMany(std::uint16_t c);
    bool AssignOne();
    bool ScriptCall(VariableAddress address, const VariableSlot& function);
    bool HostCall(std::uint16_t nModule, std::uint16_t nIndex);
    bool Return(bool bReleaseBlocks);
    bool DropBlocksTo(std::uint32_t nDepth);

    // The thread's registers and stacks under the short names the
    // instruction set is described with: S values, M marks, B variable
    // blocks, C calls, F frames, L loops.
    ScriptThread& m_thread;
    ScriptRegisters& r;
    GrowableArray<StackSlot>& S;
    GrowableArray<std::uint16_t>& M;
    GrowableArray<VariableBlock>& B;
    GrowableArray<CallRecord>& C;
    GrowableArray<FrameRecord>& F;
    GrowableArray<LoopRecord>& L;
    GrowableArray<StackSlot>& m_locals;
};

// Defined ahead of the run loop, into which it is inlined: one table jump
// per opcode.
bool ScriptInterpreter::Execute(std::uint16_t nOpcode)
{
    std::uint16_t i = 0;
    std::uint16_t j = 0;
    std::uint16_t l = 0;
    std::uint32_t w = 0;
    switch (nOpcode) {
    case kOpAssignMany:
        return ReadU16(i) && AssignMany(i);
    case kOpAssign:
        return AssignOne();
    case kOpMark:
        return S.Count() < 0xffff && M.Push(static_cast<std::uint16_t>(S.Count()));
    case kOpAdd: case kOpBitAnd: case kOpBitOr: case kOpBitXor: case kOpDivide: case kOpEqual: case kOpGreater:
    case kOpGreaterEqual: case kOpLess: case kOpLessEqual: case kOpMultiply: case kOpNotEqual: case kOpSubtract:
    case kOpRemainder:
        return Binary(nOpcode);
    case kOpAndBranch:
    case kOpOrBranch: {
        // Pops the boolean; the value that decides the whole expression
        // jumps and stays on the stack as its result.
        if (!ReadU32(w) || S.Empty() || S.Top().kind != kStackBoolean)
            return false;
        const bool bValue = (S.Top().payload & 0xff) != 0;
        const bool bJump = nOpcode == kOpAndBranch ? !bValue : bValue;
        if (!bJump) {
            S.Pop();
            return true;
        }
        return JumpRelative(w);
    }
    case kOpPushFalse:
        return S.Push(MakeBoolean(false));
    case kOpPushTrue:
        return S.Push(MakeBoolean(true));
    case kOpCall: {
        VariableSlot slot{};
        VariableAddress address = kEmptyAddress;
        if (!ReadU16(i) || !Follow(ModuleVariable(i), slot, address))
            return false;
        if (slot.kind == kVarHostFunction)
            return HostCall(AddressModule(address), High16(slot.payload));
        return ScriptCall(address, slot);
    }
    case kOpHostCall: {
        VariableSlot slot{};
        if (!ReadU16(i) || !ResolveVariable(m_thread, ModuleVariable(i), slot) || slot.kind != kVarHostFunction)
            return false;
        return HostCall(CurrentModule(), High16(slot.payload));
    }
    case kOpHostCallToLocal: {
        VariableSlot slot{};
        std::uint32_t nLocal = 0;
        if (!ReadU16(i) || !ReadU16(l) || !ResolveVariable(m_thread, ModuleVariable(i), slot) ||
            slot.kind != kVarHostFunction || !LocalIndex(l, nLocal))
            return false;
        m_locals[nLocal] = MakeStackSlot(Pack16(CurrentModule(), High16(slot.payload)), kStackHostFunction);
        return HostCall(CurrentModule(), High16(slot.payload));
    }
    case kOpHostCallLocal: {
        std::uint32_t nLocal = 0;
        if (!ReadU16(l) || !LocalIndex(l, nLocal) || m_locals[nLocal].kind != kStackHostFunction)
            return false;
        const std::uint32_t nValue = m_locals[nLocal].payload;
        return HostCall(Low16(nValue), High16(nValue));
    }
    case kOpScriptCall: {
        VariableSlot slot{};
        if (!ReadU16(i) || !ResolveVariable(m_thread, ModuleVariable(i), slot))
            return false;
        return ScriptCall(ModuleVariable(i), slot);
    }
    case kOpJump:
        return ReadU32(w) && JumpRelative(w);
    case kOpJumpBack:
        return ReadU32(w) && JumpRelative(w, true);
    case kOpJumpIfFalse: {
        bool bValue = false;
        if (!ReadU32(w) || S.Empty() || S.Top().kind != kStackBoolean)
            return false;
        const std::int64_t nTarget = static_cast<std::int64_t>(r.segment.pc) + static_cast<std::int32_t>(w);
        if (!(S.Top().payload & 0xff) && (nTarget < r.segment.begin || nTarget > r.segment.end))
            return false;
        PopBoolean(bValue);
        return bValue || JumpTo(nTarget);
    }
    case kOpLoopExit: {
        if (L.Empty())
            return false;
        const LoopRecord loop = L.Top();
        if (!JumpTo(loop.target))
            return false;
        L.Pop();
        return true;
    }
    case kOpLoopExitBlocks: {
        if (L.Empty())
            return false;
        const LoopRecord loop = L.Top();
        if (B.Count() <= loop.blockDepth || loop.target < r.segment.begin || loop.target > r.segment.end)
            return false;
        DropBlocksTo(loop.blockDepth);
        L.Pop();
        return JumpTo(loop.target);
    }
    case kOpReturn:
        return Return(false);
    case kOpReturnBlocks:
        return Return(true);
    case kOpPushInteger:
        return ReadU32(w) && S.Push(MakeStackSlot(w, kStackInteger));
    case kOpPushZero:
        return S.Push(MakeInteger(0));
    case kOpPushOne:
        return S.Push(MakeInteger(1));
    case kOpPushIntegers:
    case kOpPushDecimals: {
        if (!ReadU16(i) || r.segment.end - r.segment.pc < 4u * i || !S.EnsureCapacity(S.Count() + i))
            return false;
        const std::uint16_t nKind = nOpcode == kOpPushIntegers ? kStackInteger : kStackDecimal;
        for (std::uint16_t k = 0; k < i; ++k) {
            ReadU32(w);
            S.Push(MakeStackSlot(w, nKind));
        }
        return true;
    }
    case kOpPushDecimal:
        return ReadU32(w) && S.Push(MakeStackSlot(w, kStackDecimal));
    case kOpPushString:
        return ReadU16(i) && CurrentModule() != kNoModule &&
               S.Push(MakeStackSlot(Pack16(CurrentModule(), i), kStackString));
    case kOpLoopBegin: {
        if (!ReadU32(w))
            return false;
        const std::int64_t nTarget = static_cast<std::int64_t>(r.segment.pc) + static_cast<std::int32_t>(w);
        if (nTarget < 0 || nTarget > UINT32_MAX)
            return false;
        return L.Push(LoopRecord{static_cast<std::uint16_t>(B.Count()), static_cast<std::uint32_t>(nTarget)});
    }
    case kOpLoopTest: {
        if (!ReadU32(w) || S.Empty() || S.Top().kind != kStackBoolean)
            return false;
        if (S.Top().payload & 0xff) {
            S.Pop();
            return true;
        }
        const std::int64_t nTarget = static_cast<std::int64_t>(r.segment.pc) + static_cast<std::int32_t>(w);
        if (L.Empty() || nTarget < r.segment.begin || nTarget > r.segment.end)
            return false;
        S.Pop();
        L.Pop();
        return JumpTo(nTarget);
    }
    case kOpNegate:
        if (S.Empty())
            return false;
        if (S.Top().kind == kStackInteger)
            S.Top().payload = 0u - S.Top().payload;
        else if (S.Top().kind == kStackDecimal)
            S.Top().payload = FromFloat(-AsFloat(S.Top().payload));
        else
            return false;
        return true;
    case kOpNot:
        if (S.Empty() || S.Top().kind != kStackBoolean)
            return false;
        S.Top() = MakeBoolean((S.Top().payload & 0xff) == 0);
        return true;
    case kOpDropBlock:
        if (B.Empty())
            return false;
        r.variableTop = B.Top().base;
        B.Pop();
        return true;
    case kOpDeclareBlock: {
        ScriptGlobals* const pGlobals = m_thread.GetGlobals();
        if (!ReadU16(i) || !pGlobals || r.segment.end - r.segment.pc < 8u * i ||
            r.variableTop + static_cast<std::uint32_t>(i) > pGlobals->GetSlotCount())
            return false;
        const std::uint32_t nAfter = r.segment.pc + 8u * i;
        if (!B.Push(VariableBlock{r.variableTop, i, nAfter}))
            return false;
        for (std::uint32_t k = 0; k < i; ++k)
            pGlobals->GetSlots()[r.variableTop + k] = LoadVariableSlot(r.segment.data + r.segment.pc + kStoredSlotSize * k);
        r.segment.pc = nAfter;
        r.variableTop = static_cast<std::uint16_t>(r.variableTop + i);
        return true;
    }
    case kOpToDecimal:
        if (S.Empty() || S.Top().kind != kStackInteger)
            return false;
        S.Top() = MakeDecimal(static_cast<float>(static_cast<std::int32_t>(S.Top().payload)));
        return true;
    case kOpCeilToInteger:
    case kOpFloorToInteger:
    case kOpRoundToInteger:
        return ToInteger(nOpcode);
    case kOpPushVarRef:
        return ReadU16(i) && S.Push(MakeReference(ModuleVariable(i)));
    case kOpLoadVar: {
        StackSlot value{};
        return ReadU16(i) && Load(ModuleVariable(i), value) && S.Push(value);
    }
    case kOpLoadVarToLocal:
        return ReadU16(i) && ReadU16(l) && PushLoadedToLocal(ModuleVariable(i), l);
    case kOpPushBlockRef: {
        VariableAddress address = kEmptyAddress;
        return ReadU16(j) && ReadU16(i) && BlockVariable(j, i, address) && S.Push(MakeReference(address));
    }
    case kOpLoadBlock: {
        VariableAddress address = kEmptyAddress;
        StackSlot value{};
        return ReadU16(j) && ReadU16(i) && BlockVariable(j, i, address) && Load(address, value) && S.Push(value);
    }
    case kOpLoadBlockToLocal: {
        VariableAddress address = kEmptyAddress;
        return ReadU16(j) && ReadU16(i) && ReadU16(l) && BlockVariable(j, i, address) && PushLoadedToLocal(address, l);
    }
    case kOpFollowVarRef:
    case kOpFollowVarLoad:
    case kOpFollowBlockRef:
    case kOpFollowBlockLoad: {
        VariableAddress address = kEmptyAddress;
        if (nOpcode == kOpFollowVarRef || nOpcode == kOpFollowVarLoad) {
            if (!ReadU16(i))
                return false;
            address = ModuleVariable(i);
        } else if (!ReadU16(j) || !ReadU16(i) || !BlockVariable(j, i, address)) {
            return false;
        }
        VariableSlot slot{};
        VariableAddress finalAddress = kEmptyAddress;
        if (!Follow(address, slot, finalAddress))
            return false;
        if (nOpcode == kOpFollowVarRef || nOpcode == kOpFollowBlockRef)
            return S.Push(MakeReference(finalAddress));
        StackSlot value{};
        return LoadValue(slot, finalAddress, value) && S.Push(value);
    }
    case kOpElementRef:
        return ElementAccess(false);
    case kOpElementLoad:
        return ElementAccess(true);
    case kOpSpreadArray: {
        VariableSlot slot{};
        if (S.Empty() || S.Top().kind != kStackReference)
            return false;
        const VariableAddress array = S.Top().payload;
        if (!ResolveVariable(m_thread, array, slot) || slot.kind != kVarArray)
            return false;
        const std::uint32_t nCount = Low16(slot.payload);
        if (AddressIndex(array) + nCount + 1 > 0xffff || !S.EnsureCapacity(S.Count() - 1 + nCount))
            return false;
        S.Pop();
        for (std::uint32_t k = 0; k < nCount; ++k)
            S.Push(MakeReference(MakeAddress(AddressModule(array), static_cast<std::uint16_t>(AddressIndex(array) + k + 1))));
        return true;
    }
    case kOpMemberRef:
        return ReadU16(i) && MemberAccess(i, false);
    case kOpMemberLoad:
        return ReadU16(i) && MemberAccess(i, true);
    case kOpPushLocal: {
        std::uint32_t nLocal = 0;
        return ReadU16(l) && LocalIndex(l, nLocal) && S.Push(m_locals[nLocal]);
    }
    case kOpReserveLocals: {
        if (!ReadU16(i) || F.Empty() || m_locals.Count() + static_cast<std::uint32_t>(i) > 0xffff)
            return false;
        const std::uint32_t nOld = m_locals.Count();
        if (!m_locals.Resize(nOld + i))
            return false;
        for (std::uint32_t k = nOld; k < m_locals.Count(); ++k)
            m_locals[k] = StackSlot{0, 0, 0};
        return true;
    }
    case kOpYield:
        r.flags |= kFlagYield;
        return true;
    default:
        return false;
    }
}

bool ScriptThread::Run() { return ScriptInterpreter(*this).Run(); }

bool ScriptInterpreter::Run()
{
    if (r.flags & kFlagHalted)
        return false;
    if (r.segment.pc == r.segment.end)
        return true;
    r.status = 0;
    r.flags &= static_cast<std::uint8_t>(~kFlagYield);
    for (;;) {
        if (r.flags & kFlagYield) {
            r.flags &= static_cast<std::uint8_t>(~kFlagYield);
            return true;
        }
        std::uint16_t nOpcode = 0;
        if (!ReadU16(nOpcode) || !Execute(nOpcode)) {
            r.flags |= kFlagHalted;
            return false;
        }
    }
}

bool ScriptInterpreter::Binary(std::uint16_t nOpcode)
{
    if (S.Count() < 2)
        return false;
    const StackSlot& a = S[S.Count() - 2];
    const StackSlot& b = S.Top();
    StackSlot result{};
    if (a.kind == kStackBoolean && b.kind == kStackBoolean && (nOpcode == kOpEqual || nOpcode == kOpNotEqual)) {
        const bool bSame = (a.payload & 0xff) == (b.payload & 0xff);
        result = MakeBoolean(nOpcode == kOpEqual ? bSame : !bSame);
    } else if (a.kind == kStackInteger) {
        if (b.kind != kStackInteger)
            return false;
        const auto x = static_cast<std::int32_t>(a.payload);
        const auto y = static_cast<std::int32_t>(b.payload);
        switch (nOpcode) {
        case kOpAdd: result = MakeStackSlot(a.payload + b.payload, kStackInteger); break;
        case kOpSubtract: result = MakeStackSlot(a.payload - b.payload, kStackInteger); break;
        case kOpMultiply: result = MakeStackSlot(a.payload * b.payload, kStackInteger); break;
        case kOpDivide:
        case kOpRemainder:
            if (y == 0)
                return false;
            // The most negative integer divided by −1 wraps to itself with a
            // remainder of 0, as the rest of the integer arithmetic wraps.
            if (x == INT_MIN && y == -1)
                result = MakeInteger(nOpcode == kOpDivide ? INT_MIN : 0);
            else
                result = MakeInteger(nOpcode == kOpDivide ? x / y : x % y);
            break;
        case kOpBitAnd: result = MakeStackSlot(a.payload & b.payload, kStackInteger); break;
        case kOpBitOr: result = MakeStackSlot(a.payload | b.payload, kStackInteger); break;
        case kOpBitXor: result = MakeStackSlot(a.payload ^ b.payload, kStackInteger); break;
        case kOpEqual: result = MakeBoolean(x == y); break;
        case kOpNotEqual: result = MakeBoolean(x != y); break;
        case kOpGreater: result = MakeBoolean(x > y); break;
        case kOpGreaterEqual: result = MakeBoolean(x >= y); break;
        case kOpLess: result = MakeBoolean(x < y); break;
        case kOpLessEqual: result = MakeBoolean(x <= y); break;
        default: return false;
        }
    } else if (a.kind == kStackDecimal) {
        if (b.kind != kStackDecimal)
            return false;
        const float x = AsFloat(a.payload);
        const float y = AsFloat(b.payload);
        switch (nOpcode) {
        case kOpAdd: result = MakeDecimal(x + y); break;
        case kOpSubtract: result = MakeDecimal(x - y); break;
        case kOpMultiply: result = MakeDecimal(x * y); break;
        case kOpDivide:
            if (std::fabs(y) < kSmallestDivisor)
                return false;
            result = MakeDecimal(x / y);
            break;
        case kOpEqual: result = MakeBoolean(x == y); break;
        case kOpNotEqual: result = MakeBoolean(!(x == y)); break;
        case kOpGreater: result = MakeBoolean(x > y); break;
        case kOpGreaterEqual: result = MakeBoolean(x >= y); break;
        case kOpLess: result = MakeBoolean(x < y); break;
        case kOpLessEqual: result = MakeBoolean(x <= y); break;
        default: return false;  // remainder and bitwise operations take integers only
        }
    } else {
        return false;
    }
    S.Pop();
    S.Top() = result;
    return true;
}

bool ScriptInterpreter::ToInteger(std::uint16_t nOpcode)
{
    if (S.Empty() || S.Top().kind != kStackDecimal)
        return false;
    const float x = AsFloat(S.Top().payload);
    float rounded = 0;
    switch (nOpcode) {
    case kOpCeilToInteger: rounded = std::ceil(x); break;
    case kOpFloorToInteger: rounded = std::floor(x); break;
    default: rounded = std::floor(x + 0.5f); break;
    }
    std::int32_t n = 0;
    if (!DecimalToInteger(rounded, n))
        return false;
    S.Top() = MakeInteger(n);
    return true;
}

// Opcodes 73 and 74: the index is checked as the full signed integer, so a
// negative index never wraps onto an element.
bool ScriptInterpreter::ElementAccess(bool bLoad)
{
    if (S.Count() < 2)
        return false;
    const StackSlot& index = S.Top();
    const StackSlot& array = S[S.Count() - 2];
    if (index.kind != kStackInteger || array.kind != kStackReference)
        return false;
    VariableSlot slot{};
    if (!ResolveVariable(m_thread, array.payload, slot) || slot.kind != kVarArray)
        return false;
    const auto n = static_cast<std::int32_t>(index.payload);
    if (n < 0 || n >= static_cast<std::int32_t>(Low16(slot.payload)))
        return false;
    const std::uint32_t nElement = AddressIndex(array.payload) + static_cast<std::uint32_t>(n) + 1;
    if (nElement >= 0xffff)
        return false;
    const VariableAddress element = MakeAddress(AddressModule(array.payload), static_cast<std::uint16_t>(nElement));
    StackSlot result = MakeReference(element);
    if (bLoad && !Load(element, result))
        return false;
    S.Pop();
    S.Top() = result;
    return true;
}

bool ScriptInterpreter::MemberAccess(std::uint16_t m, bool bLoad)
{
    if (S.Empty() || S.Top().kind != kStackReference)
        return false;
    const VariableAddress structure = S.Top().payload;
    VariableSlot slot{};
    if (!ResolveVariable(m_thread, structure, slot) || slot.kind != kVarStructure || m >= Low16(slot.payload))
        return false;
    const std::uint32_t nMember = AddressIndex(structure) + static_cast<std::uint32_t>(m) + 1;
    if (nMember >= 0xffff)
        return false;
    const VariableAddress member = MakeAddress(AddressModule(structure), static_cast<std::uint16_t>(nMember));
    StackSlot result = MakeReference(member);
    if (bLoad && !Load(member, result))
        return false;
    S.Top() = result;
    return true;
}

bool ScriptInterpreter::AssignMany(std::uint16_t c)
{
    if (M.Empty() || S.Count() < M.Top() + static_cast<std::uint32_t>(c))
        return false;
    const std::uint32_t nMark = M.Top();
    const std::uint32_t nRefs = S.Count() - c;
    const std::uint32_t nValues = nRefs - nMark;
    const std::uint32_t nPairs = c < nValues ? c : nValues;
    for (std::uint32_t k = 0; k < nPairs; ++k) {
        if (!Assign(S[nMark + k], S[nRefs + k]))
            return false;
    }
    M.Pop();
    S.Cut(nMark);
    return true;
}

bool ScriptInterpreter::AssignOne()
{
    if (M.Empty() || S.Count() < M.Top() + 1u)
        return false;
    const std::uint32_t nMark = M.Top();
    const StackSlot& ref = S.Top();
    if (ref.kind != kStackReference)
        return false;
    if (S.Count() - 1 > nMark && !Assign(S[nMark], ref))
        return false;
    M.Pop();
    S.Cut(nMark);
    return true;
}

bool ScriptInterpreter::ScriptCall(VariableAddress address, const VariableSlot& function)
{
    if (function.kind != kVarScriptFunction || M.Empty())
        return false;
    const CodeSegment* const pCode = m_thread.GetModuleCode(AddressModule(address));
    if (!pCode || function.payload < pCode->begin || function.payload > pCode->end)
        return false;
    const std::uint32_t nMarks = M.Count();
    const std::uint32_t nCalls = C.Count();
    const std::uint16_t nMark = M.Top();
    if (!C.Push(CallRecord{r.segment.pc, static_cast<std::uint16_t>(B.Count()), static_cast<std::uint16_t>(L.Count()), 0}) ||
        !M.Push(nMark) ||
        !F.Push(FrameRecord{AddressModule(address), AddressIndex(address), r.variableTop,
                            static_cast<std::uint16_t>(S.Count()), static_cast<std::uint16_t>(m_locals.Count())})) {
        C.Cut(nCalls);
        M.Cut(nMarks);
        return false;
    }
    r.localsBase = static_cast<std::uint16_t>(m_locals.Count());
    r.segment = *pCode;
    r.segment.pc = function.payload;
    return true;
}

bool ScriptInterpreter::HostCall(std::uint16_t nModule, std::uint16_t nIndex)
{
    const ScriptGlobals* const pGlobals = m_thread.GetModuleGlobals(nModule);
    ScriptHostCallback pCallback = nullptr;
    if (!pGlobals || !pGlobals->GetFunction(nIndex, pCallback) || !pCallback || M.Empty() || S.Count() < M.Top())
        return false;
    const std::uint32_t nMark = M.Top();
    M.Pop();
    r.argumentCount = static_cast<std::uint16_t>(S.Count() - nMark);
    ScriptHostCall call(m_thread);
    const std::uint16_t nResults = pCallback(call);
    return nResults != kHostCallFailed && S.Count() == nMark + nResults;
}

// Drops the variable blocks above depth nDepth (at least one must exist);
// the variable top returns to the base of the oldest one dropped.
bool ScriptInterpreter::DropBlocksTo(std::uint32_t nDepth)
{
    if (B.Count() <= nDepth)
        return false;
    r.variableTop = B[nDepth].base;
    B.Cut(nDepth);
    return true;
}

bool ScriptInterpreter::Return(bool bReleaseBlocks)
{
    // Everything is checked before anything changes, so a failed return
    // leaves the stacks as they were.
    if (M.Empty() || S.Count() < M.Top() || C.Empty() || F.Count() < 2)
        return false;
    const CallRecord call = C.Top();
    if (L.Count() < call.loopDepth || (bReleaseBlocks && B.Count() <= call.blockDepth))
        return false;
    const FrameRecord& caller = F[F.Count() - 2];
    const CodeSegment* const pCode = m_thread.GetModuleCode(caller.module);
    if (!pCode || call.returnOffset < pCode->begin || call.returnOffset > pCode->end)
        return false;
    M.Pop();
    C.Pop();
    if (bReleaseBlocks)
        DropBlocksTo(call.blockDepth);
    L.Cut(call.loopDepth);
    m_locals.Cut(F.Top().localsBase);
    r.localsBase = caller.localsBase;
    F.Pop();
    r.segment = *pCode;
    r.segment.pc = call.returnOffset;
    if (call.flags & 0xff)
        r.flags |= kFlagYield;
    return true;
}


} // namespace pelk::script
