#pragma once
// The district leaves that keep the district's threat bookkeeping: caution
// army entries (one enemy army unit near one of the district's footholds),
// caution troops entries (a group of enemy army units treated as one
// threat), the caution foothold list and the defend foothold list. The
// entries are world records (CCautionArmyUnitData, CCautionTroopsData) that
// the lists on the district blackboard name; these nodes are the tree's only
// means of making, filling, pruning, ordering and dropping them. None gives
// a command.
//
// A record is read under its key only when the blackboard holds a record of
// the node's class there: a record of another kind under the key is treated
// as absent, so no node ever resets or sorts a record as the wrong class.
//
// The defend foothold list is a plain foothold list (list kind 5): the
// add-unique node creates one when its key holds none, and both defend nodes
// read it as such. An entry's score starts at 0 and no node reads it, so the
// list keeps only the footholds.

#include "game/ai/nodes/MiscNodes.h"
#include "game/ai/nodes/district/DistrictLeafNode.h"

#include <cstdint>

class CCautionTroopsData;

// Words: K army unit, K foothold, K caution army list (kind 15). Records a
// valid enemy army unit away from home that threatens a foothold of the
// agent's force as a new caution army entry, unless the list names the unit
// already (Success, nothing added). The force is tested before a record is
// taken: an entry refused for another force never enters the world list.
class CCautionArmyAddUniqueNode final : public CDistrictLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x317c7f54;
    const char* GetName() const override { return "CCautionArmyAddUniqueNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K army unit, K caution army list. Drops every entry of the unit's
// id from the list, keeping the others in order; the world records stay.
class CCautionArmyRemoveNode final : public CDistrictLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x6241b9ff;
    const char* GetName() const override { return "CCautionArmyRemoveNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K foothold, K caution foothold list (kind 5, made when absent).
// Appends the foothold unless the list holds it; Success either way.
class CCautionFootholdAddUniqueNode final : public CDistrictLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x050fbf24;
    const char* GetName() const override { return "CCautionFootholdAddUniqueNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K foothold, K caution foothold list. Removes the first occurrence.
class CCautionFootholdRemoveNode final : public CDistrictLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x8611ac4f;
    const char* GetName() const override { return "CCautionFootholdRemoveNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K caution troops entry, K army unit. Both valid: the unit joins the
// entry's units unless it is among them.
class CCautionTroopsAddNode final : public CDistrictLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0xc1407d68;
    const char* GetName() const override { return "CCautionTroopsAddNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K caution troops entry. Removes the entry from the world (troops
// aimed at it lose their target), valid or not.
class CCautionTroopsClearNode final : public CDistrictLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x9ffa7c94;
    const char* GetName() const override { return "CCautionTroopsClearNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K caution troops list (kind 11), K army unit list, K foothold,
// K output entry. Makes a new threat of the listed enemy units against a
// foothold of the agent's force in the first free caution troops record,
// numbers it with the smallest number the list does not carry, registers
// it with the world, lists it and stores it under the output key. Failure
// leaves no half-filled record behind.
class CCautionTroopsListAddNode final : public CDistrictLeafNode<4> {
public:
    static constexpr std::uint32_t kTypeHash = 0xb331a3e6;
    const char* GetName() const override { return "CCautionTroopsListAddNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K caution troops list, K index (integer, 0 when absent), K army
// unit. Adds the valid unit to the index-th entry (from 0) unless it is
// there; Failure for an index outside the list.
class CCautionTroopsListAddUniqueNode final : public CDistrictLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x9c94a216;
    const char* GetName() const override { return "CCautionTroopsListAddUniqueNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// One word, not read: Success, nothing changed.
class CCautionTroopsListDedupeNode final : public CDistrictLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x25f8e49e;
    const char* GetName() const override { return "CCautionTroopsListDedupeNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K caution troops list. Every entry keeps, in order, its valid units
// that are not returning home (order kinds 11 and 12); an entry left without
// units leaves the list and the world.
class CCautionTroopsListRemoveNullUnit final : public CDistrictLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x2130d8ab;
    const char* GetName() const override { return "CCautionTroopsListRemoveNullUnit"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K caution troops entry, K army unit. The valid entry loses the
// unit's first occurrence.
class CCautionTroopsRemoveNode final : public CDistrictLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0xdf1b4f83;
    const char* GetName() const override { return "CCautionTroopsRemoveNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K caution troops entry. Orders the entry's units by seven stable
// sorts; the last dominates: the unit led by its force's ruler first, then
// the one led by its district head, then by the leader's post (highest
// first), ability 0, ability 1, service word, and last by leader id.
class CCautionTroopsSortNode final : public CDistrictLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0xa7e276a9;
    const char* GetName() const override { return "CCautionTroopsSortNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K caution troops entry, V status. The valid entry's status := 1
// when the value is 1, else 0.
class CCautionTroopsUpdateStatusNode final : public CDistrictLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x6bf6a84f;
    const char* GetName() const override { return "CCautionTroopsUpdateStatusNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K record, K integer. The integer becomes the record's evaluation
// value; any record kind is accepted.
class CSetCautionTroopsEvaluationNode final : public CMiscSetEvaluationNode<CCautionTroopsData> {
public:
    static constexpr std::uint32_t kTypeHash = 0xd4b115ce;
    const char* GetName() const override { return "CSetCautionTroopsEvaluationNode"; }
};

// Words: K foothold, K defend foothold list (a foothold list, made when
// absent). Failure when the list names the foothold; otherwise appended.
class CDefendFootholdAddUniqueNode final : public CDistrictLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0xb0085ea5;
    const char* GetName() const override { return "CDefendFootholdAddUniqueNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K foothold, K defend foothold list. Every entry of the foothold
// goes; the others keep their order.
class CDefendFootholdRemoveNode final : public CDistrictLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x27cea01a;
    const char* GetName() const override { return "CDefendFootholdRemoveNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};
