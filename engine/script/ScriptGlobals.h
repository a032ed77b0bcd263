#pragma once
// The variable storage of one instance of a compiled program: its globals
// (slots 0 … g−1), the space above them from which running functions take
// their variable blocks, and the instance's function table (indexes 0-14 the
// shared built-in table, 15 + i the i-th registered host function).

#include "engine/script/ScriptMemory.h"
#include "engine/script/ScriptValue.h"

#include <cstddef>
#include <cstdint>

namespace pelk::script {

class ScriptHostCall;
class ScriptProgram;

// A host function: returns the number of results it pushed, or 0xffff to
// fail the call.
using ScriptHostCallback = std::uint16_t (*)(ScriptHostCall& call);
inline constexpr std::uint16_t kHostCallFailed = 0xffff;

inline constexpr std::uint16_t kBuiltinCount = 15;
inline constexpr std::uint16_t kNoFunction = 0xffff;

// The 15 built-in host functions, made once per engine context and shared by
// every program and globals: 0 empty, 1 yield, 8 and 14 break, the others
// discard their arguments.
struct ScriptBuiltinTable {
    vexa::IMemoryAllocator* allocator;
    ScriptHostCallback functions[kBuiltinCount];
};
ScriptBuiltinTable* CreateBuiltinTable(vexa::IMemoryAllocator* pAllocator);
void DestroyBuiltinTable(ScriptBuiltinTable* pTable);

// {base slot, slot count, code offset after the declaration}.
struct VariableBlock {
    std::uint16_t base;
    std::uint16_t count;
    std::uint32_t codeOffset;
};

class ScriptGlobals {
public:
    // Globals of a loaded program with nExtraSlots slots of block space.
    // With bSeparateArrays the function table grows; otherwise it shares the
    // globals' own block and holds at most nFunctionCapacity entries. Null
    // when the slot count passes 0xffff or memory runs out.
    static ScriptGlobals* Create(vexa::IMemoryAllocator* pAllocator, const ScriptProgram& program,
                                 std::uint16_t nFunctionCapacity, std::uint16_t nExtraSlots, bool bSeparateArrays);
    // The same with the globals' header and fixed function table laid into a
    // block the creator supplies (16-byte aligned, at least GetHeaderSize
    // bytes), which is not freed with the globals; the slots still come from
    // the allocator.
    static ScriptGlobals* CreateInBlock(vexa::IMemoryAllocator* pAllocator, const ScriptProgram& program,
                                        std::uint16_t nFunctionCapacity, std::uint16_t nExtraSlots, void* pBlock,
                                        std::size_t nBlockSize);
    static std::size_t GetHeaderSize(std::uint16_t nFunctionCapacity);
    // An independent copy with nExtraSlots more slots and the same function
    // indexes.
    static ScriptGlobals* CreateCopy(const ScriptGlobals& source, vexa::IMemoryAllocator* pAllocator,
                                     std::uint16_t nExtraSlots);
    static void Destroy(ScriptGlobals* pGlobals);

    // The index (15 + position) of the registered callback, or kNoFunction
    // when the table cannot take it.
    std::uint16_t RegisterFunction(ScriptHostCallback pCallback);
    // False when the index is not below 15 + the registered count. Index 0
    // yields the empty entry (a null callback).
    bool GetFunction(std::uint16_t nIndex, ScriptHostCallback& out) const;

    std::uint16_t GetSlotCount() const { return m_nSlotCount; }
    VariableSlot* GetSlots() { return m_pSlots; }
    const VariableSlot* GetSlots() const { return m_pSlots; }
    const VariableBlock& GetBlock() const { return m_block; }
    const ScriptBuiltinTable* GetBuiltinTable() const { return m_pBuiltins; }
    std::uint32_t GetRegisteredCount() const { return m_functions.Count(); }

    // Made and freed through Create and Destroy only.
    ScriptGlobals() = default;
    ~ScriptGlobals();

private:
    static ScriptGlobals* BuildHeader(std::uint8_t* pBlock, vexa::IMemoryAllocator* pAllocator,
                                      std::uint16_t nFunctionCapacity);
    bool InitFromProgram(const ScriptProgram& program, std::uint16_t nExtraSlots);

    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    bool m_bSuppliedHeader = false;  // the header block came from the creator: not freed
    std::uint16_t m_nSlotCount = 0;
    VariableSlot* m_pSlots = nullptr;
    VariableBlock m_block{};
    const ScriptBuiltinTable* m_pBuiltins = nullptr;
    GrowableArray<ScriptHostCallback> m_functions;
};

// How ScriptThread::BindHostFunction names the variable to bind.
enum class HostBindMode : std::uint32_t {
    Name = 1,          // zero-terminated name, hashed here
    NameAndHash = 2,   // zero-terminated name with its hash
    SlotIndex = 3,     // a slot index of the thread's own globals
};

struct ScriptHostBinding {
    ScriptHostCallback callback = nullptr;
    HostBindMode mode = HostBindMode::Name;
    const char* name = nullptr;
    std::uint32_t hash = 0;
    std::uint16_t index = kNoFunction;
};

} // namespace pelk::script
