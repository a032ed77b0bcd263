#pragma once
// The remove family of the list nodes: p0 names the element, p1 the list.
// The first occurrence of the element from the head is removed; Success
// whether or not the list held it. Failure when the element entry is absent
// or the key holds no list (never created here). All classes behave alike,
// whatever their element type.

#include "game/ai/nodes/ParameterLeafNode.h"

class CListRemoveNode : public CParameterLeafNode<2> {
public:
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

#define GORV_LIST_REMOVE_NODE(Class)                                                                                 \
    class Class final : public CListRemoveNode {                                                                  \
    public:                                                                                                       \
        const char* GetName() const override { return #Class; }                                                   \
    }

GORV_LIST_REMOVE_NODE(CListRemoveForceNode);
GORV_LIST_REMOVE_NODE(CListRemoveDistrictNode);
GORV_LIST_REMOVE_NODE(CListRemoveTroopsNode);
GORV_LIST_REMOVE_NODE(CListRemoveArmyNode);
GORV_LIST_REMOVE_NODE(CListRemovePersonNode);
GORV_LIST_REMOVE_NODE(CListRemoveFootholdNode);
GORV_LIST_REMOVE_NODE(CListRemoveAreaNode);
GORV_LIST_REMOVE_NODE(CListRemoveHexNode);
GORV_LIST_REMOVE_NODE(CListRemoveCautionTroopsNode);

#undef GORV_LIST_REMOVE_NODE
