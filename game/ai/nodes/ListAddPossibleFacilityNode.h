#pragma once
// p0 person key, p1 hex key, p2 output facility list key. Fills the output
// with the facilities the person could build on the hex.

#include "game/ai/nodes/ParameterLeafNode.h"

class CListAddPossibleFacilityNode final : public CParameterLeafNode<3> {
public:
    const char* GetName() const override { return "CListAddPossibleFacilityNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
