#pragma once
// p0 list kind, p1 list key. Gets or creates the list and empties it;
// Failure for a kind outside 0..17. For kind 15 every entry whose army unit
// is no longer a valid record is first given back to the world.

#include "game/ai/nodes/ParameterLeafNode.h"

class CListClearNode final : public CParameterLeafNode<2> {
public:
    const char* GetName() const override { return "CListClearNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
