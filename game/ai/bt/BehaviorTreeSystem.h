#pragma once
// The behaviour-tree system: the process-wide singleton that owns the pool
// allocator every object of the behaviour-tree core comes from, the system
// lock that serialises the loading of definitions, and the three callbacks
// through which the core asks its host for random numbers, for the truth of
// a game condition and for trace output. The AI start-up initialises it
// before any tree is loaded and shuts it down after the last tree is gone.
//
// The allocation entry points below are what the whole AI uses: every
// CBehaviorTreeObject is made and released through them, as are the
// growable arrays of the core.

#include "game/ai/bt/FixedSizeAllocator.h"

#include <cstddef>
#include <cstdint>

namespace vexa {

class BehaviorTreeInstance;
class BehaviorTreeSystem;
class EngineLock;

// Answers a 32-bit random number.
using BehaviorTreeRandomSource = std::uint32_t (*)(BehaviorTreeSystem* pSystem);
// Answers the truth of a game condition for an agent.
using BehaviorTreeConditionEvaluator = bool (*)(std::int32_t nConditionId, std::uint8_t nNegate,
                                                BehaviorTreeInstance* pInstance, void* pContext,
                                                const std::int32_t* pWords, std::int32_t nWordCount);
// Receives the trace path of a finished leaf.
using BehaviorTreeTraceCallback = void (*)(void* pContext, const char* pszPath);

inline constexpr int kMaxMemoryClassDescs = 32;

struct BehaviorTreeSystemSettings {
    BehaviorTreeRandomSource m_pRandom = nullptr;              // null: rand
    BehaviorTreeConditionEvaluator m_pEvaluateCondition = nullptr; // null: every condition false
    BehaviorTreeTraceCallback m_pTrace = nullptr;              // null: no reports
    IMemoryAllocator* m_pAllocator = nullptr;                  // A; null: the engine context's allocator
    IMemoryAllocator* m_pLoadAllocator = nullptr;              // B; null: A
    IMemoryAllocator* m_pTextAllocator = nullptr;              // C; null disables tracing
    EngineLock* m_pLock = nullptr;                             // null: a new lock object
    bool m_bTrace = false;
    SMemoryClassDesc m_classes[kMaxMemoryClassDescs] = {};
    std::int32_t m_nClassCount = 0; // below 1: the default table
    bool m_bOverflow = false;
};

// The class table used when a configuration gives none (with overflow).
inline constexpr SMemoryClassDesc kDefaultBehaviorTreeClasses[] = {
    {32, 1024, 4}, {64, 1536, 4}, {128, 512, 4}, {256, 256, 4}, {512, 128, 4}, {1024, 64, 4}, {4096, 32, 4},
};

// The game's class table (4-byte alignment), used with the overflow flag on.
inline constexpr SMemoryClassDesc kGameBehaviorTreeClasses[] = {
    {8, 2000, 2},   {16, 3000, 2},  {32, 10000, 2}, {48, 2000, 2},  {64, 10000, 2},  {128, 3000, 2},
    {256, 500, 2},  {512, 500, 2},  {1024, 50, 2},  {2048, 250, 2}, {4096, 10, 2},   {8192, 5, 2},
};

class BehaviorTreeSystem {
public:
    BehaviorTreeSystem() = default;
    ~BehaviorTreeSystem();
    BehaviorTreeSystem(const BehaviorTreeSystem&) = delete;
    BehaviorTreeSystem& operator=(const BehaviorTreeSystem&) = delete;

    // Sets the system up; false without an allocator A, without a lock, with
    // an invalid class table or when a slab cannot be had. The result is
    // also the ready flag. An initialised system is shut down first.
    bool Init(const BehaviorTreeSystemSettings& settings);
    // Drops the lock, releases the pool allocator and forgets the
    // allocators and callbacks; clears the ready flag.
    void Shutdown();

    // The random source's answer, or rand's without one.
    std::uint32_t Random();
    // The evaluator's answer; false without one.
    bool EvaluateCondition(std::int32_t nConditionId, std::uint8_t nNegate, BehaviorTreeInstance* pInstance,
                           void* pContext, const std::int32_t* pWords, std::int32_t nWordCount);

    FixedSizeAllocator& GetFixedAllocator() { return m_fixedAllocator; }
    IMemoryAllocator* GetDefaultAllocator() const { return m_pAllocator; }
    IMemoryAllocator* GetLoadAllocator() const { return m_pLoadAllocator; }
    IMemoryAllocator* GetTextAllocator() const { return m_pTextAllocator; }
    BehaviorTreeTraceCallback GetTraceCallback() const { return m_pTrace; }
    bool IsTraceOn() const { return m_bTrace; }
    EngineLock* GetSystemLock() const { return m_pLock; }

    // Replace single settings of a running system (tests and tools).
    void SetRandomSource(BehaviorTreeRandomSource pRandom) { m_pRandom = pRandom; }
    void SetConditionEvaluator(BehaviorTreeConditionEvaluator pEvaluate) { m_pEvaluateCondition = pEvaluate; }
    void SetTrace(BehaviorTreeTraceCallback pTrace, bool bTrace)
    {
        m_pTrace = pTrace;
        m_bTrace = bTrace;
    }

private:
    BehaviorTreeRandomSource m_pRandom = nullptr;
    BehaviorTreeConditionEvaluator m_pEvaluateCondition = nullptr;
    BehaviorTreeTraceCallback m_pTrace = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    IMemoryAllocator* m_pLoadAllocator = nullptr;
    IMemoryAllocator* m_pTextAllocator = nullptr;
    FixedSizeAllocator m_fixedAllocator;
    bool m_bSystemLock = false; // the manager's list growth runs under the system lock
    EngineLock* m_pLock = nullptr;
    bool m_bTrace = false;
};

// The singleton, constructed on first use.
BehaviorTreeSystem& GetBehaviorTreeAllocator();
// The result of the last Init (false after Shutdown).
bool IsBehaviorTreeSystemReady();

// Blocks of the pool allocator, all with the core's request {4302, 0}.
void* AllocateBehaviorTreeMemory(std::size_t nSize);
void* AllocateBehaviorTreeAligned(std::size_t nSize, std::size_t nAlignment);
void* ReallocateBehaviorTreeMemory(void* pBlock, std::size_t nSize);
void FreeBehaviorTreeMemory(void* pBlock);

// Common base of every object of the behaviour-tree core. Its new answers
// null when the pool is exhausted (the constructor is then not run), so
// every construction site tests the result.
class CBehaviorTreeObject {
public:
    CBehaviorTreeObject() = default;
    CBehaviorTreeObject(const CBehaviorTreeObject&) = delete;
    CBehaviorTreeObject& operator=(const CBehaviorTreeObject&) = delete;
    virtual ~CBehaviorTreeObject() = default;

    static void* operator new(std::size_t nSize) noexcept { return AllocateBehaviorTreeMemory(nSize); }
    static void operator delete(void* pBlock) noexcept { FreeBehaviorTreeMemory(pBlock); }
};

} // namespace vexa
