#pragma once
// The game's condition dispatcher: the behaviour-tree core calls it for every
// numbered condition of a condition decorator.

#include <cstdint>

namespace vexa {
class BehaviorTreeInstance;
}

// pending: ids 1 to 124 run their predicates on the agent; until the
// predicates are built every condition holds (the answer it gives to ids
// outside its table). The negate flag is applied by the condition
// decorator, not here.
bool DispatchAICondition(std::int32_t nConditionId, std::uint8_t nNegate, vexa::BehaviorTreeInstance* pInstance,
                         void* pContext, const std::int32_t* pWords, std::int32_t nWordCount);
