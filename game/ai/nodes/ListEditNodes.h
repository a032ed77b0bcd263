#pragma once
// The list nodes that clear, index, sort and extract a list (see each
// class). None keeps state; each answers Success or Failure.

#include "game/ai/nodes/ParameterLeafNode.h"

// p0 list kind, p1 list key. Gets or creates the list and empties it;
// Failure for a kind outside 0..17. For kind 15 every entry whose army unit
// is no longer a valid record is first given back to the world.
class CListClearNode final : public CParameterLeafNode<2> {
public:
    const char* GetName() const override { return "CListClearNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 list kind, p1 list key, p2 key of the integer index, p3 output key.
// Stores the element at the index (an integer entry for kind 14, else a
// pointer entry). Failure for an absent index, a bad kind or an absent list
// (kind 4 then also writes a null output); an index not in the list writes
// a null pointer output and fails.
class CListGetItemByIndex final : public CParameterLeafNode<4> {
public:
    const char* GetName() const override { return "CListGetItemByIndex"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 list kind, p1 list key, p2 order (0 ascending, else descending). A
// stable sort by the records' evaluation values; Failure for kind 14, a bad
// kind or an absent list.
class CListSortEvaluationNode final : public CParameterLeafNode<3> {
public:
    const char* GetName() const override { return "CListSortEvaluationNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 source person list key, p1 key of the integer count n, p2 mode, p3
// output person list key. The output (got or created, then emptied) takes
// the source's first n persons (mode 0) or its last n, last first (any
// other mode). n is compared as an unsigned number: a negative n takes all.
class CListPersonExtractionNode final : public CParameterLeafNode<4> {
public:
    const char* GetName() const override { return "CListPersonExtractionNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 person key, p1 hex key, p2 output facility list key. Fills the output
// with the facilities the person could build on the hex.
class CListAddPossibleFacilityNode final : public CParameterLeafNode<3> {
public:
    const char* GetName() const override { return "CListAddPossibleFacilityNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
