#include "engine/script/ScriptValue.h"

#include "engine/script/ScriptGlobals.h"
#include "engine/script/ScriptProgram.h"
#include "engine/script/ScriptThread.h"

#include <bit>
#include <cstring>

namespace pelk::script {
namespace {

float PayloadFloat(std::uint32_t payload) { return std::bit_cast<float>(payload); }

VariableSlot* SlotAt(const ScriptThread& thread, VariableAddress address) { return thread.SlotAt(address); }

// Translates an address read in the numbering of module nHolder (as its own
// program's code sees modules) into the thread's numbering. The parent
// numbering (module 1) reaches no module: no thread has a parent.
bool TranslateFromModule(const ScriptThread& thread, std::uint16_t nHolder, VariableAddress address,
                         VariableAddress& out)
{
    if (nHolder == 0) {
        out = address;
        return true;
    }
    const ScriptProgram* const pProgram = thread.GetProgram();
    if (nHolder == 1 || !pProgram)
        return false;
    const auto& modules = pProgram->GetModules();
    if (nHolder == kNoModule || static_cast<std::uint32_t>(nHolder - 2) >= modules.Count())
        return false;
    const std::uint16_t x = AddressModule(address);
    if (x == 0) {
        out = MakeAddress(nHolder, AddressIndex(address));
        return true;
    }
    if (x == 1)
        return false;
    const std::uint32_t nRemap = modules[nHolder - 2].remapBase + static_cast<std::uint32_t>(x - 2);
    if (nRemap >= pProgram->GetRemap().Count())
        return false;
    out = MakeAddress(pProgram->GetRemap()[nRemap], AddressIndex(address));
    return true;
}

std::uint32_t MemberSize(const VariableSlot& slot)
{
    return (slot.kind == kVarArray || slot.kind == kVarStructure) ? Low16(slot.payload) + 1u : 1u;
}

bool AssignInternal(const ScriptThread& thread, const StackSlot& value, VariableAddress target,
                    std::uint16_t nCurrentModule, int nDepth);

// Member-wise copy of the structure the reference value names into the
// structure at target (slot already resolved).
bool CopyStructure(const ScriptThread& thread, const StackSlot& value, VariableAddress target,
                   const VariableSlot& targetSlot, int nDepth)
{
    const VariableAddress source = value.payload;
    VariableSlot sourceSlot{};
    if (AddressIndex(source) == 0xffff || AddressIndex(target) == 0xffff ||
        !ResolveVariable(thread, source, sourceSlot) || sourceSlot.kind != kVarStructure)
        return false;
    const std::uint32_t nSourceCount = Low16(sourceSlot.payload);
    const std::uint32_t nTargetCount = Low16(targetSlot.payload);
    std::uint32_t nSourceOffset = 0;
    std::uint32_t nTargetOffset = 0;
    while (nTargetOffset < nTargetCount && nSourceOffset < nSourceCount) {
        const std::uint32_t nSourceIndex = AddressIndex(source) + nSourceOffset + 1;
        const std::uint32_t nTargetIndex = AddressIndex(target) + nTargetOffset + 1;
        if (nSourceIndex >= 0xffff || nTargetIndex >= 0xffff)
            return false;
        const VariableAddress memberAddress = MakeAddress(AddressModule(source), static_cast<std::uint16_t>(nSourceIndex));
        VariableSlot member{};
        if (!ResolveVariable(thread, memberAddress, member))
            return false;
        const std::uint32_t nSourceSize = MemberSize(member);
        VariableSlot finalMember = member;
        VariableAddress finalAddress = memberAddress;
        if (IsFollowedKind(member.kind) &&
            !FollowReferences(thread, member, memberAddress, finalMember, finalAddress))
            return false;
        StackSlot loaded{};
        if (!LoadValue(finalMember, finalAddress, loaded))
            return false;
        // A string member keeps the source structure's module number (the
        // module handed on as the "current" one), a host-function member the
        // source's module and function index (the load rule's payload).
        const VariableAddress targetMember = MakeAddress(AddressModule(target), static_cast<std::uint16_t>(nTargetIndex));
        VariableSlot targetMemberSlot{};
        if (!ResolveVariable(thread, targetMember, targetMemberSlot))
            return false;
        if (!AssignInternal(thread, loaded, targetMember, AddressModule(source), nDepth + 1))
            return false;
        const std::uint32_t nTargetSize = MemberSize(targetMemberSlot);
        nSourceOffset += nSourceSize;
        nTargetOffset += nTargetSize;
    }
    return true;
}

bool AssignInternal(const ScriptThread& thread, const StackSlot& value, VariableAddress target,
                    std::uint16_t nCurrentModule, int nDepth)
{
    // Target structures nest inline, so each level is strictly smaller; the
    // bound only guards against a corrupted image.
    if (nDepth > 256)
        return false;
    VariableSlot slot{};
    if (!ResolveVariable(thread, target, slot))
        return false;
    switch (slot.kind) {
    case kVarInteger:
        if (value.kind != kStackInteger)
            return false;
        slot.payload = value.payload;
        break;
    case kVarBoolean:
        if (value.kind != kStackBoolean)
            return false;
        slot.payload = value.payload & 0xff;
        break;
    case kVarDecimal:
        if (value.kind != kStackDecimal)
            return false;
        slot.payload = value.payload;
        break;
    case kVarString:
        if (value.kind != kStackString)
            return false;
        slot.payload = Pack16(nCurrentModule, High16(value.payload));
        break;
    case kVarScriptFunction:
        if (value.kind != kStackScriptFunction)
            return false;
        slot.payload = value.payload;
        break;
    case kVarHostFunction:
        if (value.kind != kStackHostFunction)
            return false;
        slot.payload = value.payload;
        break;
    case kVarUnboundRef:
        if (value.kind != kStackReference)
            return false;
        slot.payload = value.payload;
        slot.kind = kVarBoundRef;
        break;
    case kVarUnboundRef2:
        if (value.kind != kStackReference)
            return false;
        slot.payload = value.payload;
        slot.kind = kVarBoundRef2;
        break;
    case kVarStructure:
        if (value.kind != kStackReference)
            return false;
        return CopyStructure(thread, value, target, slot, nDepth);
    default:
        return false;
    }
    return StoreVariable(thread, slot, target);
}

// The constant record a string payload {module, index} names, or null.
const ScriptStringConstant* StringConstantOf(const ScriptThread& thread, std::uint32_t payload)
{
    const ScriptProgram* const pProgram = thread.GetModuleProgram(Low16(payload));
    return pProgram ? pProgram->GetConstant(High16(payload)) : nullptr;
}

// A variable slot as a host value (no following).
bool SlotToHostValue(const ScriptThread& thread, const VariableSlot& slot, VariableAddress address, ScriptValue& out)
{
    ScriptValue value;
    switch (slot.kind) {
    case kVarInteger:
        value.kind = kValueInteger;
        value.payload = slot.payload;
        break;
    case kVarBoolean:
        value.kind = kValueBoolean;
        value.payload = slot.payload & 0xff;
        break;
    case kVarDecimal:
        value.kind = kValueDecimal;
        value.payload = slot.payload;
        break;
    case kVarString: {
        const ScriptStringConstant* const pConstant = StringConstantOf(thread, slot.payload);
        if (!pConstant)
            return false;
        value.kind = kValueString;
        value.payload = reinterpret_cast<std::uintptr_t>(pConstant);
        break;
    }
    case kVarArray:
    case kVarStructure:
        value.kind = kValueReference;
        value.payload = address;
        break;
    default:
        return false;
    }
    out = value;
    return true;
}

bool ReadSlot(const ScriptVariableRef& ref, VariableSlot& out)
{
    return ref.GetThread() && ResolveVariable(*ref.GetThread(), ref.GetAddress(), out);
}

} // namespace

bool GetScriptInteger(const ScriptValue& value, std::int32_t& out)
{
    if (value.kind != kValueInteger)
        return false;
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(value.payload));
    return true;
}

bool GetScriptDecimal(const ScriptValue& value, float& out)
{
    if (value.kind != kValueDecimal)
        return false;
    out = PayloadFloat(static_cast<std::uint32_t>(value.payload));
    return true;
}

bool GetScriptBoolean(const ScriptValue& value, bool& out)
{
    if (value.kind != kValueBoolean)
        return false;
    out = (value.payload & 0xff) != 0;
    return true;
}

const ScriptStringConstant* GetScriptStringConstant(const ScriptValue& value)
{
    if (value.kind != kValueString)
        return nullptr;
    return reinterpret_cast<const ScriptStringConstant*>(static_cast<std::uintptr_t>(value.payload));
}

bool GetScriptReference(const ScriptValue& value, const char*& out)
{
    const ScriptStringConstant* const pConstant = GetScriptStringConstant(value);
    if (!pConstant)
        return false;
    out = pConstant->text;
    return true;
}

bool GetScriptVariableRef(const ScriptValue& value, ScriptVariableRef& out, const ScriptHostCall& call)
{
    if (value.kind != kValueReference)
        return false;
    out = ScriptVariableRef(static_cast<VariableAddress>(value.payload), &call.GetThread());
    return true;
}

std::uint32_t ScriptVariableRef::GetValueType() const
{
    VariableSlot slot{};
    if (!ReadSlot(*this, slot))
        return kTypeOther;
    switch (slot.kind) {
    case kVarInteger: return kTypeInteger;
    case kVarDecimal: return kTypeDecimal;
    case kVarBoolean: return kTypeBoolean;
    case kVarString: return kTypeString;
    case kVarStructure: return kTypeStructure;
    case kVarArray: return kTypeArray;
    default: return kTypeOther;
    }
}

bool ScriptVariableRef::GetAsType6(ScriptVariableRef& out) const
{
    if (GetValueType() != kTypeArray)
        return false;
    out = *this;
    return true;
}

bool ScriptVariableRef::GetAsType5(ScriptVariableRef& out) const
{
    if (GetValueType() != kTypeStructure)
        return false;
    out = *this;
    return true;
}

bool ScriptVariableRef::ReadInteger(std::int32_t& out) const
{
    VariableSlot slot{};
    if (!ReadSlot(*this, slot) || slot.kind != kVarInteger)
        return false;
    out = static_cast<std::int32_t>(slot.payload);
    return true;
}

bool ScriptVariableRef::ReadDecimal(float& out) const
{
    VariableSlot slot{};
    if (!ReadSlot(*this, slot) || slot.kind != kVarDecimal)
        return false;
    out = PayloadFloat(slot.payload);
    return true;
}

bool ScriptVariableRef::ReadBoolean(bool& out) const
{
    VariableSlot slot{};
    if (!ReadSlot(*this, slot) || slot.kind != kVarBoolean)
        return false;
    out = (slot.payload & 0xff) != 0;
    return true;
}

bool ScriptVariableRef::WriteInteger(std::int32_t value) const
{
    VariableSlot slot{};
    if (!ReadSlot(*this, slot) || slot.kind != kVarInteger)
        return false;
    slot.payload = static_cast<std::uint32_t>(value);
    return StoreVariable(*m_pThread, slot, m_address);
}

bool ScriptVariableRef::WriteBoolean(bool value) const
{
    VariableSlot slot{};
    if (!ReadSlot(*this, slot) || slot.kind != kVarBoolean)
        return false;
    slot.payload = (slot.payload & ~0xffu) | (value ? 1u : 0u);
    return StoreVariable(*m_pThread, slot, m_address);
}

bool ScriptVariableRef::GetElement(ScriptVariableRef& out, std::uint16_t n) const
{
    VariableSlot slot{};
    if (!ReadSlot(*this, slot) || slot.kind != kVarArray || AddressIndex(m_address) == 0xffff ||
        n >= Low16(slot.payload))
        return false;
    const std::uint32_t nIndex = AddressIndex(m_address) + n + 1u;
    if (nIndex >= 0xffff)
        return false;
    out = ScriptVariableRef(MakeAddress(AddressModule(m_address), static_cast<std::uint16_t>(nIndex)), m_pThread);
    return true;
}

bool ScriptVariableRef::CopyFrom(std::span<ScriptVariableRef> out) const
{
    VariableSlot slot{};
    if (!ReadSlot(*this, slot) || slot.kind != kVarStructure || AddressIndex(m_address) == 0xffff)
        return false;
    const std::uint32_t nCount = Low16(slot.payload);
    std::uint32_t nOffset = 0;
    std::size_t nOut = 0;
    while (nOffset < nCount && nOut < out.size()) {
        const std::uint32_t nIndex = AddressIndex(m_address) + nOffset + 1u;
        const VariableAddress member = MakeAddress(AddressModule(m_address), static_cast<std::uint16_t>(nIndex));
        VariableSlot memberSlot{};
        if (nIndex >= 0xffff || !ResolveVariable(*m_pThread, member, memberSlot))
            return false;
        out[nOut++] = ScriptVariableRef(member, m_pThread);
        nOffset += MemberSize(memberSlot);
    }
    return true;
}

bool ResolveVariable(const ScriptThread& thread, VariableAddress address, VariableSlot& out)
{
    const VariableSlot* const pSlot = SlotAt(thread, address);
    if (!pSlot)
        return false;
    out = *pSlot;
    return true;
}

bool StoreVariable(const ScriptThread& thread, const VariableSlot& slot, VariableAddress address)
{
    VariableSlot* const pSlot = SlotAt(thread, address);
    if (!pSlot)
        return false;
    *pSlot = slot;
    return true;
}

bool FollowReferences(const ScriptThread& thread, const VariableSlot& slot, VariableAddress address,
                      VariableSlot& outSlot, VariableAddress& outAddress)
{
    VariableSlot current = slot;
    VariableAddress currentAddress = address;
    for (int nStep = 0; IsFollowedKind(current.kind); ++nStep) {
        if (nStep == kMaxReferenceChain)
            return false;
        const std::uint16_t nHolder = AddressModule(currentAddress);
        VariableAddress next = kEmptyAddress;
        if (current.kind == kVarImport) {
            const ScriptProgram* const pProgram = thread.GetModuleProgram(nHolder);
            const std::uint16_t nImport = Low16(current.payload);
            if (!pProgram || nImport >= pProgram->GetImports().Count())
                return false;
            const VariableAddress resolved = pProgram->GetImports()[nImport].resolved;
            if (resolved == kEmptyAddress || !TranslateFromModule(thread, nHolder, resolved, next))
                return false;
        } else if (current.kind == kVarBoundRef) {
            if (!TranslateFromModule(thread, nHolder, current.payload, next))
                return false;
        } else {
            next = current.payload;
        }
        if (!ResolveVariable(thread, next, current))
            return false;
        currentAddress = next;
    }
    outSlot = current;
    outAddress = currentAddress;
    return true;
}

bool AssignValue(const ScriptThread& thread, const StackSlot& value, VariableAddress target,
                 std::uint16_t nCurrentModule)
{
    return AssignInternal(thread, value, target, nCurrentModule, 0);
}

bool ToHostValue(const ScriptThread& thread, const StackSlot& value, ScriptValue& out)
{
    switch (value.kind) {
    case kStackInteger:
        out = ScriptValue{kValueInteger, value.payload};
        return true;
    case kStackDecimal:
        out = ScriptValue{kValueDecimal, value.payload};
        return true;
    case kStackBoolean:
        out = ScriptValue{kValueBoolean, value.payload & 0xff};
        return true;
    case kStackString: {
        const ScriptStringConstant* const pConstant = StringConstantOf(thread, value.payload);
        if (!pConstant)
            return false;
        out = ScriptValue{kValueString, reinterpret_cast<std::uintptr_t>(pConstant)};
        return true;
    }
    case kStackReference: {
        VariableSlot slot{};
        if (!ResolveVariable(thread, value.payload, slot))
            return false;
        if (slot.kind == kVarBoundRef || slot.kind == kVarBoundRef2 || slot.kind == kVarImport) {
            VariableSlot finalSlot{};
            VariableAddress finalAddress = kEmptyAddress;
            if (!FollowReferences(thread, slot, value.payload, finalSlot, finalAddress))
                return false;
            if (slot.kind != kVarImport) {
                out = ScriptValue{kValueReference, finalAddress};
                return true;
            }
            return SlotToHostValue(thread, finalSlot, finalAddress, out);
        }
        return SlotToHostValue(thread, slot, value.payload, out);
    }
    default:
        return false;
    }
}

} // namespace pelk::script
