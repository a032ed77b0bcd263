#pragma once
// The add family of the list nodes: p0 names the element (a pointer entry of
// the blackboard; for the number nodes see below), p1 the list. The list is
// got or created with the class's kind; the element is appended at the tail,
// by the unique variants only when the list does not hold it yet. Success
// also when the pool has no free node (nothing is added then); Failure when
// the element entry is absent or no list can be had.
//
//   CListAddFacilityNode adds only valid facility records (Success either way).
//   CListAddNumberValueNode / CListAddUniqueNumberValueNode add p0 itself.
//   CListAddNumberVariableNode adds the integer under key p0.

#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/ParameterLeafNode.h"

class CListAddPointerNode : public CParameterLeafNode<2> {
protected:
    vexa::BehaviorTreeStatus AddPointer(vexa::BehaviorTreeInstance* pInstance, HeapListKind nKind, bool bUnique,
                                        bool bOnlyValid) const;
};

template <HeapListKind K, bool Unique, bool OnlyValid = false> class CListAddNodeOf : public CListAddPointerNode {
public:
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void*) override
    {
        return AddPointer(pInstance, K, Unique, OnlyValid);
    }
};

#define GORV_LIST_ADD_NODE(Class, Kind, Unique, OnlyValid)                                                           \
    class Class final : public CListAddNodeOf<Kind, Unique, OnlyValid> {                                          \
    public:                                                                                                       \
        const char* GetName() const override { return #Class; }                                                   \
    }

GORV_LIST_ADD_NODE(CListAddForceNode, kHeapListForces, false, false);
GORV_LIST_ADD_NODE(CListAddForceUniqueNode, kHeapListForces, true, false);
GORV_LIST_ADD_NODE(CListAddDistrictNode, kHeapListDistricts, false, false);
GORV_LIST_ADD_NODE(CListAddDistrictUniqueNode, kHeapListDistricts, true, false);
GORV_LIST_ADD_NODE(CListAddTroopsNode, kHeapListTroops, false, false);
GORV_LIST_ADD_NODE(CListAddTroopsUniqueNode, kHeapListTroops, true, false);
GORV_LIST_ADD_NODE(CListAddArmyNode, kHeapListArmyUnits, false, false);
GORV_LIST_ADD_NODE(CListAddArmyUniqueNode, kHeapListArmyUnits, true, false);
GORV_LIST_ADD_NODE(CListAddPersonNode, kHeapListPersons, false, false);
GORV_LIST_ADD_NODE(CListAddPersonUniqueNode, kHeapListPersons, true, false);
GORV_LIST_ADD_NODE(CListAddFootholdNode, kHeapListFootholds, false, false);
GORV_LIST_ADD_NODE(CListAddFootholdUniqueNode, kHeapListFootholds, true, false);
GORV_LIST_ADD_NODE(CListAddAreaNode, kHeapListAreas, false, false);
GORV_LIST_ADD_NODE(CListAddAreaUniqueNode, kHeapListAreas, true, false);
GORV_LIST_ADD_NODE(CListAddHexNode, kHeapListHexes, false, false);
GORV_LIST_ADD_NODE(CListAddHexUniqueNode, kHeapListHexes, true, false);
GORV_LIST_ADD_NODE(CListAddCautionTroopsNode, kHeapListCautionTroops, false, false);
GORV_LIST_ADD_NODE(CListAddUniqueCautionTroopsNode, kHeapListCautionTroops, true, false);
GORV_LIST_ADD_NODE(CListAddTacticsNode, kHeapListTactics, false, false);
GORV_LIST_ADD_NODE(CListAddFacilityNode, kHeapListFacilities, false, true);
GORV_LIST_ADD_NODE(CListAddTacticsBookNode, kHeapListGems, false, false);

#undef GORV_LIST_ADD_NODE

// The integer nodes (kind 14).
class CListAddNumberNode : public CParameterLeafNode<2> {
protected:
    vexa::BehaviorTreeStatus AddNumber(vexa::BehaviorTreeInstance* pInstance, bool bFromVariable, bool bUnique) const;
};

class CListAddNumberValueNode final : public CListAddNumberNode {
public:
    const char* GetName() const override { return "CListAddNumberValueNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void*) override
    {
        return AddNumber(pInstance, false, false);
    }
};

class CListAddNumberVariableNode final : public CListAddNumberNode {
public:
    const char* GetName() const override { return "CListAddNumberVariableNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void*) override
    {
        return AddNumber(pInstance, true, false);
    }
};

class CListAddUniqueNumberValueNode final : public CListAddNumberNode {
public:
    const char* GetName() const override { return "CListAddUniqueNumberValueNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void*) override
    {
        return AddNumber(pInstance, false, true);
    }
};
