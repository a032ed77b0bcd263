#pragma once
// The AI script: up to 896 numbered integer expressions in prefix notation,
// loaded once at AI start-up from entry 0 of the data file
// "0000/param_s.bin", so tuning formulas (weights, thresholds, random
// choices) live in data. A behaviour-tree node (CCallScriptNode) writes up
// to seven integer arguments into the argument cells of its thread and
// evaluates a script by number.
//
// File: a stream of 32-bit little-endian signed words. Per record a script
// id (0..895; 0x7FFFFFFF ends the data), then 1 to 80 words in prefix order,
// then the end word 0x40000014, which is left out when the script has
// exactly 80 words. An id followed directly by the end word leaves that
// script as it was; an id met again replaces the earlier script.
//
// Words, tested in this order: negative: a literal; bit 30 (0x40000000 + k):
// operator k (table in AiScript.cpp); bit 29 (0x20000000): the argument
// reference, whose operand is the argument number (0..7; any other number
// reads INT_MIN); any other word: a literal.
//
// Sound behaviour where the data could break the process: a quotient
// INT_MIN / -1 is INT_MIN and the remainder 0; a script that calls scripts
// more than 32 deep answers 0; the loader reads only inside its entry and
// stops (false) at a truncated record or an exhausted element pool; the
// argument cells are per thread, so any number of threads evaluate at once.
//
// Thread safety: Init, Load and Release run on the thread that starts and
// stops the AI, before and after every evaluation; evaluation only reads
// the scripts.

#include "engine/platform/memory/MemoryAllocator.h"

#include <array>
#include <climits>
#include <cstdint>
#include <mutex>

inline constexpr std::int32_t kAiScriptCount = 896;
inline constexpr std::int32_t kAiScriptElementCount = 8192;
inline constexpr std::int32_t kMaxAiScriptWords = 80;
inline constexpr std::int32_t kAiScriptEndWord = 0x40000014;  // operator 20
inline constexpr std::int32_t kAiScriptEndOfData = 0x7FFFFFFF;
inline constexpr std::int32_t kAiScriptOperatorBit = 0x40000000;
inline constexpr std::int32_t kAiScriptArgumentBit = 0x20000000;
inline constexpr std::int32_t kAiScriptEmptyWord = INT_MIN;
inline constexpr int kAiScriptArgumentCells = 8;
// Nested script calls (operator 21) deeper than this answer 0.
inline constexpr int kMaxAiScriptCallDepth = 32;

// One argument cell; scripts read its integer.
struct ScriptArgumentCell {
    std::int32_t m_nValue = INT_MIN;
};

// The argument cells of one thread.
struct ScriptThreadSlot {
    std::array<ScriptArgumentCell, kAiScriptArgumentCells> m_cells{};
};

// The calling thread's cells (INT_MIN until the thread writes them).
ScriptThreadSlot& GetScriptThreadSlot();

class CScriptManager;

// One element of a script's chain.
class CSymbolElem {
public:
    // Operands the element takes: an operator by its table, 1 for an
    // argument reference, 0 for a literal.
    std::int32_t GetOperandCount() const;
    // The element's value; operator 21 calls the scripts of the manager.
    std::int32_t Evaluate(const ScriptThreadSlot& slot, const CScriptManager& manager, int nCallDepth) const;

    std::int32_t m_nWord = kAiScriptEmptyWord;
    std::int32_t m_nDepth = -1;     // in its expression: root 0, its operand 1, ...
    CSymbolElem* m_pNext = nullptr; // the next element of the chain

private:
    // Operand nIndex (0-based) of this element, or null when missing: the
    // first is the next element; each further one is found by walking on
    // past the elements deeper than this element's operands.
    const CSymbolElem* GetOperand(std::int32_t nIndex) const;
    std::int32_t EvaluateOperand(std::int32_t nIndex, const ScriptThreadSlot& slot, const CScriptManager& manager,
                                 int nCallDepth) const;
};

class CSymboScript {
public:
    // 0 for an empty script, else the value of its expression; the scripts
    // it calls are those of the process's manager.
    std::int32_t Evaluate(const ScriptThreadSlot& slot) const;
    std::int32_t Evaluate(const ScriptThreadSlot& slot, const CScriptManager& manager, int nCallDepth) const;
    bool IsEmpty() const { return m_root.m_nWord == kAiScriptEmptyWord; }
    const CSymbolElem& GetRoot() const { return m_root; }

private:
    friend class CScriptManager;
    // The root is operator 0 at depth 0 once loaded; its next is the first
    // element of the chain.
    CSymbolElem m_root;
};

class CScriptManager {
public:
    CScriptManager() = default;
    ~CScriptManager() { Release(); }
    CScriptManager(const CScriptManager&) = delete;
    CScriptManager& operator=(const CScriptManager&) = delete;

    // Builds nScripts empty scripts and a pool of nElements elements from
    // the allocator; false for a null allocator, a negative count or when
    // memory runs out (nothing kept). An initialised manager is released first.
    bool Init(std::int32_t nScripts, std::int32_t nElements, vexa::IMemoryAllocator* pAllocator);
    // Loads the scripts of entry nEntry of the data file. False when the
    // file or entry is missing or empty, or at a bad record (an id outside
    // the table, a truncated record, the pool exhausted); the scripts loaded
    // before it stay.
    bool Load(const char* pszFileName, std::uint32_t nEntry);
    // Loads the scripts of a word stream of nSize bytes, as Load does.
    bool LoadWords(const void* pData, std::size_t nSize);
    // Gives every script's elements back, then frees the table and the pool.
    void Release();

    std::int32_t GetUsedCount() const { return m_nUsed; }
    // Script n, or null outside the table.
    const CSymboScript* GetScript(std::int32_t n) const { return n >= 0 && n < m_nUsed ? &m_pScripts[n] : nullptr; }
    // The value of script n (0 outside the table or for an empty script).
    std::int32_t EvaluateScript(std::int32_t n, const ScriptThreadSlot& slot, int nCallDepth = 0) const;
    std::int32_t GetFreeElementCount() const;
    std::int32_t GetElementsInUse() const;

private:
    struct SPoolElem {
        CSymbolElem m_elem;
        SPoolElem* m_pNext;
        SPoolElem* m_pPrev;
    };

    bool BuildScript(CSymboScript& script, const std::int32_t* pWords, std::int32_t nCount);
    void GiveBack(CSymboScript& script);
    static SPoolElem* PoolElemOf(CSymbolElem* pElem);
    void AssignDepths(CSymbolElem& elem);

    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    CSymboScript* m_pScripts = nullptr;
    std::int32_t m_nUsed = 0;
    std::int32_t m_nCapacity = 0;
    SPoolElem* m_pPool = nullptr;
    std::int32_t m_nPoolCapacity = 0;
    SPoolElem* m_pFree = nullptr;
    SPoolElem* m_pInUseHead = nullptr;
    SPoolElem* m_pInUseTail = nullptr;
    std::int32_t m_nInUse = 0;
    mutable std::mutex m_poolMutex;
};

// The process's script manager.
CScriptManager& GetScriptManager();
