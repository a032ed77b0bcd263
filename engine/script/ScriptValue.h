#pragma once
// The three forms of a script value: a cell of a module's variable storage
// (VariableSlot), a cell of a running thread's value stack or locals
// (StackSlot), and the value handed to and from host code (ScriptValue);
// the address of a variable (VariableAddress) and the reference through
// which host functions read and write script variables (ScriptVariableRef).
//
// Module numbers in an address: 0 the thread's own module, 1 the module of
// the thread's parent thread (no thread has one: such addresses fail to
// resolve), 2 and up entry (number − 2) of the running program's module list.
//
// Every operation reports failure by its result and writes nothing then.

#include "host/ByteOrder.h"

#include <bit>
#include <cstdint>
#include <span>

namespace pelk::script {

class ScriptThread;
class ScriptHostCall;
class ScriptProgram;
class ScriptGlobals;

// Kinds of a VariableSlot.
enum VariableKind : std::uint16_t {
    kVarInteger = 1,
    kVarBoolean = 2,
    kVarDecimal = 3,
    kVarString = 4,           // low 16: module number, high 16: constant index
    kVarScriptFunction = 5,   // code offset of the entry
    kVarHostFunction = 6,     // high 16: function index in the module's table
    kVarArray = 7,            // low 16: number of element slots that follow
    kVarUnboundRef = 8,       // becomes kVarBoundRef on assignment of a reference
    kVarStructure = 9,        // low 16: number of member slots that follow
    kVarImport = 10,          // low 16: import index of the holding module's program
    kVarBoundRef = 11,        // address, module read relative to the holding module
    kVarPlainRefKind = 13,    // in the reference set, handled as a plain value
    kVarUnboundRef2 = 14,     // becomes kVarBoundRef2 on assignment of a reference
    kVarBoundRef2 = 15,       // address, module read in the running thread's numbering
};

// Kinds of a StackSlot.
enum StackKind : std::uint16_t {
    kStackInteger = 1,
    kStackDecimal = 2,
    kStackBoolean = 3,
    kStackString = 4,
    kStackReference = 5,
    kStackScriptFunction = 7,
    kStackHostFunction = 8,   // low 16: module number, high 16: function index
};

// Kinds of a ScriptValue.
enum ScriptValueKind : std::uint32_t {
    kValueNone = 0,
    kValueInteger = 1,
    kValueDecimal = 2,
    kValueBoolean = 3,
    kValueString = 4,
    kValueReference = 5,
};

// Script types as host functions see them (ScriptVariableRef::GetValueType).
enum ScriptType : std::uint32_t {
    kTypeOther = 0,
    kTypeInteger = 1,
    kTypeDecimal = 2,
    kTypeBoolean = 3,
    kTypeString = 4,
    kTypeStructure = 5,
    kTypeArray = 6,
};

// The reference set, tested as a bit mask against the kind (10, 11, 13, 15).
inline constexpr std::uint32_t kReferenceKindMask = 0xac00;
constexpr bool IsReferenceSetKind(std::uint16_t nKind) { return nKind < 16 && ((kReferenceKindMask >> nKind) & 1) != 0; }
// The kinds that reference following walks through.
constexpr bool IsFollowedKind(std::uint16_t nKind)
{
    return nKind == kVarImport || nKind == kVarBoundRef || nKind == kVarBoundRef2;
}

struct VariableSlot {
    std::uint32_t payload;
    std::uint16_t kind;
    std::uint16_t extra;  // carried unchanged; set by the program file
};
static_assert(sizeof(VariableSlot) == 8);

// A slot as a compiled image stores it: u32 payload, u16 kind, u16 extra.
inline VariableSlot LoadVariableSlot(const std::uint8_t* p)
{
    return VariableSlot{host::LoadU32Le(p), host::LoadU16Le(p + 4), host::LoadU16Le(p + 6)};
}
inline constexpr std::uint32_t kStoredSlotSize = 8;

struct StackSlot {
    std::uint32_t payload;
    std::uint16_t kind;
    std::uint16_t unused;
};
static_assert(sizeof(StackSlot) == 8);
static_assert(std::endian::native == std::endian::little);

// A stack slot made in one register: built field by field on the stack and
// then copied whole, a slot costs the processor a failed store forwarding on
// every push.
constexpr StackSlot MakeStackSlot(std::uint32_t payload, std::uint16_t kind)
{
    return std::bit_cast<StackSlot>(static_cast<std::uint64_t>(payload) | (static_cast<std::uint64_t>(kind) << 32));
}

// Low 16 bits the module number, high 16 bits the slot index.
using VariableAddress = std::uint32_t;
inline constexpr VariableAddress kEmptyAddress = 0xffffffffu;
constexpr VariableAddress MakeAddress(std::uint16_t nModule, std::uint16_t nIndex)
{
    return static_cast<std::uint32_t>(nModule) | (static_cast<std::uint32_t>(nIndex) << 16);
}
constexpr std::uint16_t AddressModule(VariableAddress a) { return static_cast<std::uint16_t>(a & 0xffff); }
constexpr std::uint16_t AddressIndex(VariableAddress a) { return static_cast<std::uint16_t>(a >> 16); }
constexpr std::uint16_t Low16(std::uint32_t v) { return static_cast<std::uint16_t>(v & 0xffff); }
constexpr std::uint16_t High16(std::uint32_t v) { return static_cast<std::uint16_t>(v >> 16); }
constexpr std::uint32_t Pack16(std::uint16_t low, std::uint16_t high)
{
    return static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16);
}

// A string constant of a loaded program: text in the image, zero-terminated.
struct ScriptStringConstant {
    const char* text;
    std::uint16_t length;
};

struct ScriptValue {
    std::uint32_t kind = kValueNone;
    std::uint64_t payload = 0;
};

bool GetScriptInteger(const ScriptValue& value, std::int32_t& out);
bool GetScriptDecimal(const ScriptValue& value, float& out);
bool GetScriptBoolean(const ScriptValue& value, bool& out);
// Kind 4 with a constant record: writes the constant's text.
bool GetScriptReference(const ScriptValue& value, const char*& out);
// The constant record of a string value (with its length), or null.
const ScriptStringConstant* GetScriptStringConstant(const ScriptValue& value);

constexpr bool IsIntegerKind(std::uint32_t nKind) { return nKind == kValueInteger; }
constexpr bool IsDecimalKind(std::uint32_t nKind) { return nKind == kValueDecimal; }
constexpr bool IsBooleanKind(std::uint32_t nKind) { return nKind == kValueBoolean; }

class ScriptVariableRef {
public:
    ScriptVariableRef() = default;
    ScriptVariableRef(VariableAddress address, ScriptThread* pThread) : m_address(address), m_pThread(pThread) {}

    void InitEmpty()
    {
        m_address = kEmptyAddress;
        m_pThread = nullptr;
    }
    VariableAddress GetAddress() const { return m_address; }
    ScriptThread* GetThread() const { return m_pThread; }

    // Script type of the referenced slot; kTypeOther when it does not resolve.
    std::uint32_t GetValueType() const;
    bool GetAsType6(ScriptVariableRef& out) const;  // array
    bool GetAsType5(ScriptVariableRef& out) const;  // structure
    bool ReadInteger(std::int32_t& out) const;
    bool ReadDecimal(float& out) const;
    bool ReadBoolean(bool& out) const;
    bool WriteInteger(std::int32_t value) const;
    bool WriteBoolean(bool value) const;
    // The reference to element n of an array; n must be below the count.
    bool GetElement(ScriptVariableRef& out, std::uint16_t n) const;
    // One reference per member of a structure, into consecutive entries of
    // out; stops when out is full.
    bool CopyFrom(std::span<ScriptVariableRef> out) const;

private:
    VariableAddress m_address = kEmptyAddress;
    ScriptThread* m_pThread = nullptr;
};

bool GetScriptVariableRef(const ScriptValue& value, ScriptVariableRef& out, const ScriptHostCall& call);

// Internal operations shared by the machine's parts. The thread supplies the
// numbering of the address.
bool ResolveVariable(const ScriptThread& thread, VariableAddress address, VariableSlot& out);
bool StoreVariable(const ScriptThread& thread, const VariableSlot& slot, VariableAddress address);
// Follows kinds 10, 11 and 15 from slot (at address) to the final slot and
// its address in the thread's numbering. A chain longer than
// kMaxReferenceChain fails, so a variable made to reference itself cannot
// hang the machine.
inline constexpr int kMaxReferenceChain = 64;
bool FollowReferences(const ScriptThread& thread, const VariableSlot& slot, VariableAddress address,
                      VariableSlot& outSlot, VariableAddress& outAddress);
// Variable → stack (the load rule). Inline: the interpreter runs it on every
// variable read.
inline bool LoadValue(const VariableSlot& slot, VariableAddress address, StackSlot& out)
{
    std::uint32_t payload = slot.payload;
    std::uint16_t kind = 0;
    switch (slot.kind) {
    case kVarInteger: kind = kStackInteger; break;
    case kVarBoolean: kind = kStackBoolean; break;
    case kVarDecimal: kind = kStackDecimal; break;
    case kVarString: kind = kStackString; break;
    case kVarScriptFunction: kind = kStackScriptFunction; break;
    case kVarHostFunction:
        kind = kStackHostFunction;
        payload = Pack16(AddressModule(address), High16(slot.payload));
        break;
    case kVarArray:
    case kVarStructure:
        kind = kStackReference;
        payload = address;
        break;
    default:
        return false;
    }
    out = MakeStackSlot(payload, kind);
    return true;
}
// Stack → variable at target (the store rule); nCurrentModule is the module
// of the running function's frame, recorded with a stored string.
bool AssignValue(const ScriptThread& thread, const StackSlot& value, VariableAddress target,
                 std::uint16_t nCurrentModule);
// Stack → host value.
bool ToHostValue(const ScriptThread& thread, const StackSlot& value, ScriptValue& out);

} // namespace pelk::script
