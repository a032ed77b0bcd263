#pragma once
// The game's condition dispatcher: the behaviour-tree core calls it for every
// numbered condition of a condition decorator, with the condition's
// parameter words as the tree file gives them.
//
// Ids 1..124 each name one predicate; any other id (0, negative, above 124)
// holds without reading anything. Ids 40 and 54 are answered here. The
// negate flag is the tree entry's own flag: the decorator applies it to the
// answer, the dispatcher never looks at it.
//
// A predicate reads a fixed number of words and never checks the count
// (id 11 aside, which tells its two forms apart by it). So that a tree
// entry with too few words never makes one read past its block, the words
// are first copied into a block of kConditionWordCapacity words, zero-padded;
// a missing word reads as 0. The count handed on is the entry's own.

#include <cstdint>

namespace vexa {
class BehaviorTreeInstance;
}

// The highest defined condition id.
inline constexpr std::int32_t kMaxAIConditionId = 124;
// Words every predicate may read (the widest reads five).
inline constexpr std::int32_t kConditionWordCapacity = 8;

// Every predicate: (running instance, agent record, parameter words of at
// least kConditionWordCapacity words, the entry's parameter count).
using AIConditionPredicate = bool (*)(vexa::BehaviorTreeInstance* pInstance, void* pAgent,
                                      const std::int32_t* pWords, std::int32_t nWordCount);

// Declares a predicate of that shape.
#define GORV_AI_CONDITION(name)                                                                              \
    bool name(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,               \
              std::int32_t nWordCount)

bool DispatchAICondition(std::int32_t nConditionId, std::uint8_t nNegate,
                         vexa::BehaviorTreeInstance* pInstance, void* pContext, const std::int32_t* pWords,
                         std::int32_t nWordCount);

// The predicate's name for an id 1..124 ("" for another id).
const char* GetAIConditionName(std::int32_t nConditionId);
// Whether the id's predicate is built (ids whose predicates are not built
// yet hold; see ConditionDispatch.cpp).
bool IsAIConditionBuilt(std::int32_t nConditionId);

// Ids 40 and 54, answered by the dispatcher.
bool CondForceMissing(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                      std::int32_t nWordCount);
bool CondForceIs51(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                   std::int32_t nWordCount);
