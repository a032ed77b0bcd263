#pragma once
// p0 list kind, p1 list key, p2 key of the integer index, p3 output key.
// Stores the element at the index (an integer entry for kind 14, else a
// pointer entry). Failure for an absent index, a bad kind or an absent list
// (kind 4 then also writes a null output); an index not in the list writes
// a null pointer output and fails.

#include "game/ai/nodes/ParameterLeafNode.h"

class CListGetItemByIndex final : public CParameterLeafNode<4> {
public:
    const char* GetName() const override { return "CListGetItemByIndex"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
