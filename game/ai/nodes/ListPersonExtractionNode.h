#pragma once
// p0 source person list key, p1 key of the integer count n, p2 mode, p3
// output person list key. The output (got or created, then emptied) takes
// the source's first n persons (mode 0) or its last n, last first (any
// other mode). n is compared as an unsigned number: a negative n takes all.

#include "game/ai/nodes/ParameterLeafNode.h"

class CListPersonExtractionNode final : public CParameterLeafNode<4> {
public:
    const char* GetName() const override { return "CListPersonExtractionNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
