#pragma once
// Running script functions of a Code object from the host. Each call of
// InvokeScriptFunction is one script run: one working block (the
// ScriptUserContext, the run allocator, and the arena they manage), a
// thread and a copy of the Code object's host-function table made in the
// arena, the caller's values pushed by the signature's letters, the run,
// the results copied back, and the block released in one step.
//
// The working block is (evaluator byte 3 + byte 6) x 2,048 bytes: taken
// from the stack when it is 16,384 bytes or less, otherwise from the
// framework context's work allocator (allocator B). The run's thread is
// sized from the evaluator bytes: values 4 x byte 1, calls byte 2, variable
// blocks 2 x byte 3, marks and locals byte 4, loops 4 x byte 5, and
// 64 + 16 x byte 7 slots of variable space above the globals.
//
// Signature letters: before "_" one per argument (i an int32, d a double
// given as decimal, b an int32 taken as true when not 0, A an array source
// whose array handle the script receives); after "_" one per result (i, d,
// b: the address that receives it). Any other letter takes no value but
// counts as an argument. The caller's values must match the letters in
// kind; a mismatch refuses the call before anything runs.
//
// A run stays on the calling thread and takes no locks of its own.

#include "engine/script/HostCallFrame.h"
#include "engine/script/ScriptThread.h"

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace pelk::script {

class CodeObject;

// Names one script function.
struct ScriptFunctionRef {
    const char* name = nullptr;       // e.g. "zud::from_pelkhost::UpdateBehaviorAd"
    const char* signature = nullptr;  // letters, "_", letters
    std::uint32_t nameHash = 0;       // HashStringCombine32 of the name
};
ScriptFunctionRef InitScriptFunctionRef(const char* pszName, const char* pszSignature);
// The program's global of the function's name and hash; not valid when it
// has none (whether it is a function, PrepareCall tells).
ScriptGlobalLookup FindScriptFunction(const ScriptProgram& program, const ScriptFunctionRef& function);

// One value of the caller: an argument or the address of a result.
struct ScriptCallValue {
    enum Kind : std::uint8_t { kInteger, kDecimal, kArray, kIntegerOut, kDecimalOut, kBooleanOut };
    Kind kind = kInteger;
    std::int32_t integer = 0;
    double decimal = 0.0;
    const ScriptArraySource* array = nullptr;
    void* out = nullptr;

    static ScriptCallValue Integer(std::int32_t v) { return {kInteger, v, 0.0, nullptr, nullptr}; }
    static ScriptCallValue Boolean(std::int32_t v) { return {kInteger, v, 0.0, nullptr, nullptr}; }
    static ScriptCallValue Decimal(double v) { return {kDecimal, 0, v, nullptr, nullptr}; }
    static ScriptCallValue Array(const ScriptArraySource* p) { return {kArray, 0, 0.0, p, nullptr}; }
    static ScriptCallValue IntegerOut(std::int32_t* p) { return {kIntegerOut, 0, 0.0, nullptr, p}; }
    static ScriptCallValue DecimalOut(float* p) { return {kDecimalOut, 0, 0.0, nullptr, p}; }
    static ScriptCallValue BooleanOut(bool* p) { return {kBooleanOut, 0, 0.0, nullptr, p}; }
};

// The script debugger's view of runs; none is installed in this system.
// Installed at start-up, read by every run afterwards.
class ScriptDebugHook {
public:
    virtual ~ScriptDebugHook() = default;
    virtual void OnThreadCreated(CFrameworkContext* pContext, vexa::IMemoryAllocator* pAllocator,
                                 ScriptThread& thread) = 0;
    virtual void OnRunEnded(CFrameworkContext* pContext, vexa::IMemoryAllocator* pAllocator,
                            ScriptThread& thread) = 0;
    // True keeps the failed thread waiting and asks again; false ends the run.
    virtual bool OnError(CFrameworkContext* pContext, vexa::IMemoryAllocator* pAllocator, ScriptThread& thread) = 0;
};
void SetScriptDebugHook(ScriptDebugHook* pHook);
ScriptDebugHook* GetScriptDebugHook();

// The allocator of one run: bump allocation from the run's arena, nothing
// given back singly. Destroying it releases the run's host-function table.
class ScriptRunAllocator final : public vexa::IMemoryAllocator {
public:
    explicit ScriptRunAllocator(ScriptUserContext& context) : m_context(context) {}
    ~ScriptRunAllocator() override;

    std::size_t GetLargestFreeSize() override { return m_context.Capacity - m_context.Used; }
    std::int64_t GetUsedSizeByTag(std::uint16_t) override { return 0; }
    std::int64_t GetUsedSize() override { return static_cast<std::int64_t>(m_context.Used); }
    std::size_t GetTotalSize() override { return m_context.Capacity; }
    void* Allocate(std::size_t nSize, const vexa::SAllocationTag*) override
    {
        return AllocateFromArena(m_context, nSize, 16);
    }
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag*) override
    {
        return AllocateFromArena(m_context, nSize, nAlignment < 16 ? 16 : nAlignment);
    }
    // The arena keeps no block sizes, so an existing block cannot grow:
    // null for one, a fresh allocation for none.
    void* Reallocate(void* pBlock, std::size_t nSize, const vexa::SAllocationTag* pTag) override
    {
        return pBlock ? nullptr : Allocate(nSize, pTag);
    }
    void* ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                            const vexa::SAllocationTag* pTag) override
    {
        return pBlock ? nullptr : AllocateAligned(nSize, nAlignment, pTag);
    }
    void Free(void*) override {}
    std::int64_t GetUsedBlockCount() override { return -1; }
    std::int64_t GetPeakUsedSize() override { return static_cast<std::int64_t>(m_context.Used); }
    std::int64_t ResetPeakUsedSize() override { return static_cast<std::int64_t>(m_context.Used); }
    std::size_t GetBlockSize(const void*) override { return 0; }
    bool IsThreadSafe() override { return false; }
    const vexa::SAllocationTag* GetBlockTag(const void*) override { return nullptr; }

    ScriptUserContext& GetContext() const { return m_context; }
    // The run's copy of the Code object's host-function table, released
    // with the allocator.
    void SetHostFunctionTable(ScriptGlobals* pTable) { m_pHostFunctionTable = pTable; }
    ScriptGlobals* GetHostFunctionTable() const { return m_pHostFunctionTable; }

private:
    ScriptUserContext& m_context;
    ScriptGlobals* m_pHostFunctionTable = nullptr;
};

// Builds the run allocator at pBlock (nBlockSize bytes, the context lying
// before it): the arena follows the allocator object, 16-byte aligned, and
// the context's Base, Used, Capacity, FrameworkContext and Allocator are
// set; the argument buffer of nMaxArguments arguments is taken from the
// arena. Null when the block cannot hold them.
ScriptRunAllocator* InitScriptRunAllocator(void* pBlock, CFrameworkContext* pContext, std::size_t nBlockSize,
                                           ScriptUserContext& context, std::uint8_t nMaxArguments);

// The run's thread and its copy of the host-function table, all from the
// run allocator; the thread started on the Code object's program. Null
// when the arena cannot hold them.
ScriptHostCall* CreateScriptThread(ScriptRunAllocator& allocator, const CodeObject& code);

// Starts the named function with the nArguments values already pushed (or,
// without a function, goes on from where the thread stands), runs it with
// the context as its user context, and holds a failed run for the debug
// hook while the hook asks to. The run's result.
bool RunScriptFunction(const CodeObject& code, CTask* pTask, CFrameworkContext* pContext, ScriptThread& thread,
                       ScriptRunAllocator& allocator, const ScriptFunctionRef* pFunction,
                       std::uint16_t nArguments);

// Runs the function with the values in the order of its signature. True
// when the function was found and ran without error, and returned exactly
// as many values as the signature has i, d and b result letters (at most
// 16). A result of another kind than its letter leaves its target
// unchanged; on failure targets whose results were not read keep theirs.
bool InvokeScriptFunction(const CodeObject* pCode, CTask* pTask, CFrameworkContext* pContext,
                          const ScriptFunctionRef& function, std::span<const ScriptCallValue> values);
inline bool InvokeScriptFunction(const CodeObject* pCode, CTask* pTask, CFrameworkContext* pContext,
                                 const ScriptFunctionRef& function, std::initializer_list<ScriptCallValue> values)
{
    return InvokeScriptFunction(pCode, pTask, pContext, function, std::span<const ScriptCallValue>(values));
}

// The largest working block taken from the stack.
inline constexpr std::size_t kStackWorkingBlockBytes = 16384;

} // namespace pelk::script
