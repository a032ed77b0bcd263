#pragma once
// The calling frame that every framework host function shares: the state of
// one script run (ScriptUserContext, a bump arena holding the argument
// buffer, the run's arrays and scratch memory), the callback head that pops
// the arguments and sets up the operand cursor, the operand readers that
// turn {array handle, element index} pairs into element pointers with
// optional strides, array creation inside the arena, scratch memory, and
// element access to the parameters of framework objects.
//
// Scripts come from data files, so every operand is checked before a
// callback writes anything: the handle must name a header on the run's
// array chain, every operand, count and stride argument must be an
// integer, the elements that the call will touch (index plus the processed
// count times the stride) must lie inside the array, and the call may pass
// no more arguments than the argument buffer holds. A failed check makes
// the readers return false; the callback then returns kHostCallFailed and
// the machine fails the call. Valid calls behave exactly as unchecked ones.
//
// A run, its context and its arena belong to the one thread that runs the
// script; callbacks run on it one at a time and take no locks.

#include "engine/script/ScriptGlobals.h"
#include "engine/script/ScriptValue.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pelk {
class CFrameworkContext;
class CTask;
class IListContainer;
struct ObjectRecord;
struct ParameterDescriptor;
} // namespace pelk

namespace pelk::script {

class ScriptHostCall;
class ScriptRunAllocator;
struct OperandCursor;

// The host-side copy of one argument: kind 1 integer, 2 decimal, 3 boolean,
// 4 string, 5 variable reference; an 8-byte payload.
using ScriptArgument = ScriptValue;
static_assert(sizeof(ScriptArgument) == 16);

// Element types of script arrays.
enum ScriptElementType : std::uint32_t {
    kElementObject = 1,  // object pointer, 8 bytes
    kElementValue = 2,   // 8-byte value
    kElementVector = 3,  // four floats, 16 bytes, 16-byte aligned; a matrix is four of them
    kElementFloat = 4,   // 4 bytes
};

// Descriptor word: bits 0-23 element count, bits 24-30 element type, bit
// 31 a view flag that functions creating a view of existing elements may
// set.
using ScriptArrayDescriptor = std::uint32_t;
inline constexpr std::uint32_t kArrayCountMask = 0x00ffffffu;
inline constexpr std::uint32_t kArrayViewFlag = 0x80000000u;
constexpr std::uint32_t MakeArrayDescriptor(std::uint32_t nType, std::uint32_t nCount)
{
    return ((nType & 0x7fu) << 24) | (nCount & kArrayCountMask);
}
constexpr std::uint32_t GetArrayElementType(std::uint32_t nDescriptor) { return (nDescriptor >> 24) & 0x7fu; }
constexpr std::uint32_t GetArrayElementCount(std::uint32_t nDescriptor) { return nDescriptor & kArrayCountMask; }
// Element size and alignment of a type; 0 for a type outside 1-4.
std::uint32_t GetArrayElementSize(std::uint32_t nType);
std::uint32_t GetArrayElementAlignment(std::uint32_t nType);

// One array of a run. Handles are offsets of headers from the arena's base,
// so this 24-byte layout is fixed.
struct ScriptArrayHeader {
    void* data;
    ScriptArrayDescriptor descriptor;
    std::uint32_t unused;
    ScriptArrayHeader* link;  // the header created before this one
};
static_assert(sizeof(ScriptArrayHeader) == 24);

// What an array is made from: with a data pointer the array refers to
// those elements; without one it gets room of its own.
struct ScriptArraySource {
    void* data = nullptr;
    ScriptArrayDescriptor descriptor = 0;
};

// An object the run holds a reference on until it ends.
struct ScriptHeldObject {
    ObjectRecord* object;
    ScriptHeldObject* next;
};

struct ScriptUserContext {
    std::uint8_t* Base = nullptr;
    std::uint64_t Used = 0;      // the bump offset; also the bound for handles
    std::uint64_t Capacity = 0;
    ScriptArrayHeader* LastArray = nullptr;
    const char* Text = "";       // not used by the host functions
    CFrameworkContext* FrameworkContext = nullptr;
    CTask* CurrentTask = nullptr;  // set while a script runs for a task
    ScriptRunAllocator* Allocator = nullptr;
    ScriptHostCall* CurrentCall = nullptr;
    OperandCursor* CurrentCursor = nullptr;
    ScriptArgument* ArgumentBuffer = nullptr;
    std::uint8_t MaxArguments = 0;
    ScriptHeldObject* HeldObjects = nullptr;  // released when the run ends
};

// Sets the context empty over an arena of nCapacity bytes at pBase.
void InitScriptUserContext(ScriptUserContext& context, std::uint8_t* pBase, std::uint64_t nCapacity);
// Takes the argument buffer of nMaxArguments arguments, 16-byte aligned,
// from the arena; false when it does not fit (or the buffer is already set).
bool ReserveArgumentBuffer(ScriptUserContext& context, std::uint8_t nMaxArguments);
// Bump allocation from the arena at the given power-of-two alignment; null,
// with Used unchanged, when it does not fit.
void* AllocateFromArena(ScriptUserContext& context, std::uint64_t nSize, std::uint64_t nAlignment);

// The most operands one reader takes.
inline constexpr int kMaxOperands = 16;

// The reading state of one callback.
struct OperandCursor {
    ScriptArgument* arguments = nullptr;
    std::int32_t nextArgument = 1;
    std::int32_t nextOperand = 1;
    std::int32_t elementCount = 0;  // argument 0
    std::int32_t strideDistance = 0;
    std::int32_t strides[kMaxOperands + 1] = {};  // by operand ordinal, 1 the first
    bool failed = false;  // a check failed: the callback must fail the call
};

// The callback head: gets the run's context, refuses more arguments than
// the buffer holds, pops the arguments into the ArgumentBuffer, sets
// CurrentCall and CurrentCursor, and reads argument 0 (which must be an
// integer) into the element count; the stride distance is the function's
// own. Null when the call must fail (no context, too many arguments, the
// arguments cannot be popped, argument 0 not an integer).
ScriptUserContext* BeginOperandCall(ScriptHostCall& call, OperandCursor& cursor, std::int32_t nStrideDistance = 0);
// The same for functions without operands: the arguments popped, the
// cursor set, argument 0 not read.
ScriptUserContext* BeginHostCall(ScriptHostCall& call, OperandCursor& cursor);

// One operand read through ReadOperand: kinds 0 and 1 address 16-byte
// elements, kind 2 4-byte elements. Null when a check fails.
std::uint8_t* ReadOperand(ScriptUserContext& context, int nKind);

// Reads operands in the order of a shape and fills out with their element
// pointers. Letters: V (16 bytes) and F (4 bytes) read directly; v and f
// the same read through ReadOperand (under a negative stride distance they
// take no stride argument). M and m read a matrix operand (a 16-byte
// operand whose processed elements are four rows each) directly or through
// ReadOperand. The shapes the host functions use are the constants below;
// the two kinds of the leading v of vV, vVV, vVVV, vVVVV, vVF and vVFV
// behave alike, so one constant serves each pair. False when a check
// fails; out must hold one pointer per letter. With an element count of 0
// or below nothing will be processed: the arguments are read and the
// pointers left null.
bool ReadOperands(ScriptUserContext& context, std::string_view shape, std::span<std::uint8_t*> out);

namespace shape {
inline constexpr std::string_view F = "F", V = "V", VF = "VF", VV = "VV", VVV = "VVV", VVVV = "VVVV",
                                  VVVVV = "VVVVV", fF = "fF", fFF = "fFF", fV = "fV", fffV = "fffV", vV = "vV",
                                  vVV = "vVV", vVVV = "vVVV", vVVVV = "vVVVV", vVVVVV = "vVVVVV",
                                  vVVVVVV = "vVVVVVV", vVF = "vVF", vVFV = "vVFV", vF = "vF", vFF = "vFF",
                                  vFFF = "vFFF", vVVF = "vVVF", vfV = "vfV", vvV = "vvV", vvvvV = "vvvvV";
} // namespace shape

// The stride of operand ordinal n (1 the first) as the readers set it.
inline std::int32_t OperandStride(const OperandCursor& cursor, int nOrdinal)
{
    return cursor.strideDistance != 0 ? cursor.strides[nOrdinal] : 1;
}

// The array a handle names: a header on the run's chain whose handle is at
// least 0 and below Used; null otherwise.
ScriptArrayHeader* ResolveArrayHandle(const ScriptUserContext& context, std::int64_t nHandle);

// Creates an array from the source (see ScriptArraySource), linked as
// LastArray; null when the arena has no room or the type is not 1-4.
ScriptArrayHeader* CreateScriptArray(ScriptUserContext& context, const ScriptArraySource& source, bool bZeroFill);
// Header and element room (not filled) for the descriptor; the handle, or
// 0 (which names no array: the argument buffer lies at the arena's start)
// when there is no room. Callers that get 0 fail their call.
std::int32_t CreateScriptArrayHandle(ScriptUserContext& context, ScriptArrayDescriptor nDescriptor);
inline std::int32_t GetArrayHandle(const ScriptUserContext& context, const ScriptArrayHeader* pHeader)
{
    return static_cast<std::int32_t>(reinterpret_cast<const std::uint8_t*>(pHeader) - context.Base);
}

// Scratch memory of one callback, 16-byte aligned from the arena. Given
// back when the object ends unless an array was created meanwhile (then
// the array keeps its place).
class ScriptScratch {
public:
    ScriptScratch(ScriptUserContext& context, std::uint64_t nSize);
    ~ScriptScratch();
    ScriptScratch(const ScriptScratch&) = delete;
    ScriptScratch& operator=(const ScriptScratch&) = delete;

    // Null when the arena had no room.
    std::uint8_t* Get() const { return m_pMemory; }

private:
    ScriptUserContext& m_context;
    std::uint8_t* m_pMemory = nullptr;
    std::uint64_t m_nBefore = 0;
    std::uint64_t m_nAfter = 0;
};

// The descriptor of one parameter of a framework object: flags (bits 0-23
// element count, 24-27 value type, 30 stored in the record), name hash,
// name, offset.
using ObjectParamDescriptor = ParameterDescriptor;

// Element access to the parameter of a framework object that a descriptor
// names: the value lies in the record when flags bit 30 is set, else in the
// object's parameter data; element n lies n element sizes further. Element
// numbers at or past the descriptor's element count are refused (false, or
// null), since they come from scripts.
bool ReadObjectParamInt(const ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                        std::int32_t& out);
bool ReadObjectParamInt32(const ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                          std::int32_t& out);
bool GetObjectParamSlot(const ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                        std::uint64_t& out);
std::uint8_t* GetObjectParamVectorAddress(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor,
                                          std::uint32_t n);
std::uint8_t* GetObjectParamMatrixAddress(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor,
                                          std::uint32_t n);
bool WriteObjectParamInt(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                         std::int32_t value);
bool WriteObjectParamFloat(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                           float value);
bool WriteObjectParamDouble(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                            double value);
bool WriteObjectParamVector(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                            const float (&value)[4]);
bool WriteObjectParamMatrix(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                            const float (&value)[16]);

// The arguments of a variable-length host function ("*" signatures),
// popped into a buffer of the call's own: on the stack up to
// kLocalArguments, else on the heap, so that no argument count is too
// many. Valid() is false when there is no run context or the arguments
// cannot be popped; the callback then fails the call.
class HostArguments {
public:
    static constexpr std::uint32_t kLocalArguments = 64;

    explicit HostArguments(ScriptHostCall& call);
    HostArguments(const HostArguments&) = delete;
    HostArguments& operator=(const HostArguments&) = delete;

    bool Valid() const { return m_pContext != nullptr; }
    ScriptUserContext& Context() const { return *m_pContext; }
    std::uint32_t Count() const { return m_nCount; }
    const ScriptArgument& operator[](std::uint32_t n) const { return m_pArguments[n]; }
    // Argument n as an integer; false when it is absent or not an integer.
    bool Integer(std::uint32_t n, std::int32_t& out) const
    {
        return n < m_nCount && GetScriptInteger(m_pArguments[n], out);
    }

private:
    ScriptUserContext* m_pContext = nullptr;
    ScriptArgument* m_pArguments = nullptr;
    std::uint32_t m_nCount = 0;
    ScriptArgument m_local[kLocalArguments];
    std::vector<ScriptArgument> m_heap;
};

// Keeps the object alive until the run ends: one reference and one strong
// reference, recorded in the arena. False, with no reference taken, when
// the arena has no room. Functions that place objects nothing else holds
// for the script (found by name, popped from a stack) hold them this way,
// so the script's element cannot outlive the object during the run.
bool HoldObjectForRun(ScriptUserContext& context, ObjectRecord* pObject);
// Drops every reference the run holds; the run's end calls it.
void ReleaseRunObjects(ScriptUserContext& context, CTask* pTask);

// Object arrays: element type 1, one 8-byte object pointer per element.
// A view of a list container's entries carries the view flag in its
// descriptor and this record directly before its header, so that the
// accessors can tell whether the container still shows those entries.
struct ObjectArrayViewRecord {
    IListContainer* container;
    std::uint32_t first;
    std::uint32_t unused;
};
static_assert(sizeof(ObjectArrayViewRecord) == 16);
// Creates a view of nCount entries of the container from entry nFirst over
// pEntries (the container's own storage); null when the arena has no room.
ScriptArrayHeader* CreateObjectArrayView(ScriptUserContext& context, IListContainer* pContainer,
                                         std::uint32_t nFirst, ObjectRecord** pEntries, std::uint32_t nCount);
// The object array a handle names, or null when the handle names no array
// or an array of another element type, or a view of a list container
// whose storage has moved since the view was made.
ScriptArrayHeader* ResolveObjectArray(const ScriptUserContext& context, std::int64_t nHandle);
// The element of an object array: false when the array is refused as
// above or the index lies outside 0 to count - 1; the element itself may
// be null.
bool GetObjectArrayElement(const ScriptUserContext& context, std::int64_t nHandle, std::int64_t nIndex,
                           ObjectRecord*& out);

} // namespace pelk::script
