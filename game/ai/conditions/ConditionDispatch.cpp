#include "game/ai/conditions/ConditionDispatch.h"

// pending: see the header; every condition holds until the predicates exist.
bool DispatchAICondition(std::int32_t, std::uint8_t, vexa::BehaviorTreeInstance*, void*, const std::int32_t*,
                         std::int32_t)
{
    return true;
}
