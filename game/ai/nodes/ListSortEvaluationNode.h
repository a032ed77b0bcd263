#pragma once
// p0 list kind, p1 list key, p2 order (0 ascending, else descending). A
// stable sort by the records' evaluation values; Failure for kind 14, a bad
// kind or an absent list.

#include "game/ai/nodes/ParameterLeafNode.h"

class CListSortEvaluationNode final : public CParameterLeafNode<3> {
public:
    const char* GetName() const override { return "CListSortEvaluationNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
