#pragma once
// One execution context of the script machine: it binds one program and one
// globals, holds the register block and the seven stacks the interpreter
// works on, and gives the host the operations to start it, call one of its
// script functions, run it and read back results and status.
//
// States: running; yielded (the last run returned true before the end; the
// status word says why: 0 an instruction yield or a call's return, 1 the
// built-in yield, 2 the built-in break); finished (pc at the end of the
// running segment); halted (every run returns false until the next start).
// A failed instruction halts the thread and leaves the stacks as they were.
//
// No locks and no atomic state: a thread, its globals and the programs it
// links are used by one caller at a time.

#include "engine/script/ScriptGlobals.h"
#include "engine/script/ScriptMemory.h"
#include "engine/script/ScriptProgram.h"
#include "engine/script/ScriptValue.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pelk::script {

class ScriptAuxTable;

struct CallRecord {
    std::uint32_t returnOffset;
    std::uint16_t blockDepth;
    std::uint16_t loopDepth;
    std::uint32_t flags;  // low byte non-zero: the return yields
};

struct FrameRecord {
    std::uint16_t module;
    std::uint16_t slot;  // slot of the function variable; 0xffff for the base frame
    std::uint16_t variableTop;
    std::uint16_t valueDepth;
    std::uint16_t localsBase;
};

struct LoopRecord {
    std::uint16_t blockDepth;
    std::uint32_t target;
};

// Capacities of the seven stacks (the frame stack gets calls + 1).
struct ScriptStackCapacities {
    std::uint16_t values = 64;
    std::uint16_t blocks = 8;  // at least 1
    std::uint16_t marks = 32;
    std::uint16_t calls = 16;
    std::uint16_t loops = 16;
    std::uint16_t locals = 32;
};

inline constexpr std::uint8_t kFlagHalted = 1;
inline constexpr std::uint8_t kFlagYield = 2;

inline constexpr std::uint32_t kStatusBuiltinYield = 1;
inline constexpr std::uint32_t kStatusBuiltinBreak = 2;

struct ScriptRegisters {
    GrowableArray<StackSlot> values;
    GrowableArray<VariableBlock> blocks;
    GrowableArray<CallRecord> calls;
    GrowableArray<FrameRecord> frames;
    GrowableArray<LoopRecord> loops;
    GrowableArray<std::uint16_t> marks;
    GrowableArray<StackSlot> locals;
    CodeSegment segment;
    void* userContext = nullptr;
    std::size_t blockSize = 0;  // size of the single block of a one-block thread
    std::uint8_t flags = 0;
    std::uint32_t status = 0;
    std::uint16_t variableTop = 0;
    std::uint16_t argumentCount = 0;
    std::uint16_t localsBase = 0;
};

class ScriptThread {
public:
    // Made and freed through ScriptHostCall::Create and Destroy only.
    ScriptThread() = default;
    ~ScriptThread() = default;
    ScriptThread(const ScriptThread&) = delete;
    ScriptThread& operator=(const ScriptThread&) = delete;

    // Binds program and globals and resets to the program's first
    // instruction; may be repeated to restart (the globals are untouched).
    bool Start(ScriptProgram* pProgram, ScriptGlobals* pGlobals);
    // Runs until a yield, the end or a halt: true when yielded or finished,
    // false when halted (now or before).
    bool Run();
    // Prepares a call of the script function at the target with the n
    // arguments already on the value stack; Run then executes it.
    bool PrepareCall(const ScriptGlobalLookup& target, std::uint16_t nArguments);
    std::uint16_t GetResultCount() const;
    // Converts the results (deepest into out[0]) and removes them; out must
    // hold GetResultCount() values.
    bool PopResults(std::span<ScriptValue> out);

    std::uint32_t GetStatus() const { return m_registers.status; }
    bool IsSuspended() const { return m_registers.status != 0; }
    bool IsFinished() const { return m_registers.segment.pc == m_registers.segment.end; }
    bool IsHalted() const { return (m_registers.flags & kFlagHalted) != 0; }
    void SetUserContext(void* pContext) { m_registers.userContext = pContext; }
    void* GetUserContext() const { return m_registers.userContext; }
    void SetAuxTable(const ScriptAuxTable* pTable) { m_pAuxTable = pTable; }
    const ScriptAuxTable* GetAuxTable() const { return m_pAuxTable; }
    // The machine produces no texts: always empty.
    std::string_view GetErrorText() const { return {}; }

    // Registers the callback in the globals and stores its function index in
    // the named host-function variable of the thread's own globals.
    bool BindHostFunction(const ScriptHostBinding& binding);

    // Sets the status word and asks the run to return after the current
    // instruction (the built-in yield and break).
    void RequestYield(std::uint32_t nStatus)
    {
        m_registers.status = nStatus;
        m_registers.flags |= kFlagYield;
    }

    // Pushes one value onto the value stack (arguments of PrepareCall,
    // results of host functions).
    bool PushValue(const StackSlot& value) { return m_registers.values.Push(value); }

    ScriptProgram* GetProgram() const { return m_pProgram; }
    ScriptGlobals* GetGlobals() const { return m_pGlobals; }
    ScriptThread* GetParent() const { return m_pParent; }
    const ScriptBuiltinTable* GetBuiltinTable() const { return m_pBuiltins; }
    ScriptRegisters& GetRegisters() { return m_registers; }
    const ScriptRegisters& GetRegisters() const { return m_registers; }
    std::uint16_t GetCurrentModule() const
    {
        return m_registers.frames.Empty() ? 0 : m_registers.frames.Top().module;
    }

    // The globals, program and code of a module number in this thread's
    // numbering; null when the number names no module.
    ScriptGlobals* GetModuleGlobals(std::uint16_t nModule) const
    {
        return nModule == 0 ? m_pGlobals : GetOtherModuleGlobals(nModule);
    }
    // The slot an address names in this thread's numbering; null when it
    // names none. Inline: every variable access of the interpreter goes
    // through it.
    VariableSlot* SlotAt(VariableAddress address) const
    {
        ScriptGlobals* const pGlobals = GetModuleGlobals(AddressModule(address));
        if (!pGlobals || AddressIndex(address) >= pGlobals->GetSlotCount())
            return nullptr;
        return &pGlobals->GetSlots()[AddressIndex(address)];
    }
    ScriptProgram* GetModuleProgram(std::uint16_t nModule) const;
    const CodeSegment* GetModuleCode(std::uint16_t nModule) const;

private:
    friend class ScriptHostCall;
    friend class ScriptInterpreter;

    void Halt() { m_registers.flags |= kFlagHalted; }
    ScriptGlobals* GetOtherModuleGlobals(std::uint16_t nModule) const;

    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    ScriptRegisters m_registers;
    const ScriptBuiltinTable* m_pBuiltins = nullptr;
    ScriptProgram* m_pProgram = nullptr;
    ScriptGlobals* m_pGlobals = nullptr;
    ScriptThread* m_pParent = nullptr;  // never set: module 1 resolves nothing
    const ScriptAuxTable* m_pAuxTable = nullptr;
    bool m_bSuppliedBlock = false;  // the one block came from the creator: not freed
};

// The host's handle of a thread, and the call context handed to a host
// function (then it does not own the thread).
class ScriptHostCall {
public:
    // A thread with its stacks: with bSeparateArrays each stack grows on its
    // own; otherwise the registers and all seven stacks share one block and
    // a full stack fails the push. Null when memory runs out, without a
    // built-in table or with a variable-block capacity of 0.
    static ScriptHostCall* Create(vexa::IMemoryAllocator* pAllocator, const ScriptBuiltinTable* pBuiltins,
                                  const ScriptStackCapacities& capacities, bool bSeparateArrays);
    // A one-block thread laid into a block the creator supplies (16-byte
    // aligned, at least GetOneBlockSize bytes), such as scratch memory of a
    // single call; the block is not freed with the thread. Only the handle
    // comes from the allocator.
    static ScriptHostCall* CreateInBlock(vexa::IMemoryAllocator* pAllocator, const ScriptBuiltinTable* pBuiltins,
                                         const ScriptStackCapacities& capacities, void* pBlock,
                                         std::size_t nBlockSize);
    static std::size_t GetOneBlockSize(const ScriptStackCapacities& capacities);
    // Destroys the thread when the handle owns it, then frees the handle.
    static void Destroy(ScriptHostCall* pCall);

    // The context a host function receives during a call.
    explicit ScriptHostCall(ScriptThread& thread) : m_pThread(&thread) {}

    bool Start(ScriptProgram* pProgram, ScriptGlobals* pGlobals) { return m_pThread->Start(pProgram, pGlobals); }
    ScriptThread& GetThread() const { return *m_pThread; }

    std::uint16_t GetArgumentCount() const { return m_pThread->m_registers.argumentCount; }
    // Converts the arguments (the first into out[0]) and removes them; out
    // must hold GetArgumentCount() values. Fails, removing nothing, when the
    // stack holds fewer values or a value cannot be converted.
    bool PopArguments(std::span<ScriptValue> out) const;
    bool DropArguments() const;
    void* GetUserContext() const { return m_pThread->m_registers.userContext; }
    bool PushIntegerResult(std::int32_t value) const;
    bool PushDecimalResult(float value) const;
    bool PushBooleanResult(bool value) const;

private:
    static ScriptThread* BuildOneBlockThread(std::uint8_t* pBlock, const ScriptStackCapacities& capacities);
    static ScriptHostCall* Adopt(vexa::IMemoryAllocator* pAllocator, const ScriptBuiltinTable* pBuiltins,
                                 ScriptThread* pThread);
    static void DestroyThread(ScriptThread* pThread);

    ScriptHostCall(vexa::IMemoryAllocator* pAllocator, ScriptThread* pThread)
        : m_pAllocator(pAllocator), m_pThread(pThread), m_bOwns(true) {}

    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    ScriptThread* m_pThread;
    bool m_bOwns = false;
};

} // namespace pelk::script
