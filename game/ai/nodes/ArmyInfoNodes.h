#pragma once
// The info readers of the moving side of the war: army units, troops, the
// AI's caution entries and formations, and two readers of blackboard lists
// (their length and the position of an element). See InfoReaderSupport.h
// for the common course of a reader.

#include "game/ai/nodes/InfoReaderSupport.h"

#include <cstdint>

// Codes 0..23 of an army unit. Codes 13..15 fail while the blackboard has
// no "AgentType".
class CVariableGetArmyInfoNode final : public CInfoReaderNode {
public:
    static constexpr std::uint32_t kTypeHash = 0xd67cbd65;
    const char* GetName() const override { return "CVariableGetArmyInfoNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
    // The list kind of an army unit's target kind (code 19); -1 for a kind
    // without one.
    static HeapListKind ListKindOfTarget(int nTargetKind);
};

// Codes 0..14 of a troops record. Codes 11 and 12 fail while the blackboard
// has no "AgentType"; code 5 sums the agent's own troops.
class CVariableGetTroopsInfoNode final : public CInfoReaderNode {
public:
    static constexpr std::uint32_t kTypeHash = 0x09b97aa1;
    const char* GetName() const override { return "CVariableGetTroopsInfoNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Codes 0..4 of a caution army-unit entry.
class CVariableGetCautionArmyInfoNode final : public CInfoReaderNode {
public:
    static constexpr std::uint32_t kTypeHash = 0x37e75ba6;
    const char* GetName() const override { return "CVariableGetCautionArmyInfoNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Codes 0..8 of a caution troops entry; code 1 also stores the strength
// it writes in the entry.
class CVariableGetCautionTroopsInfoNode final : public CInfoReaderNode {
public:
    static constexpr std::uint32_t kTypeHash = 0xc01282ea;
    const char* GetName() const override { return "CVariableGetCautionTroopsInfoNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Codes 0..5 of a formation: its factors for the army-unit parameters 0, 1,
// 2, 4 and 3, then its requirement word.
class CVariableGetFormationInfoNode final : public CInfoReaderNode {
public:
    static constexpr std::uint32_t kTypeHash = 0x5947faef;
    const char* GetName() const override { return "CVariableGetFormationInfoNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 list kind (0..17), p1 list key, p2 result key: the number of elements
// of the list under p1. Failure for another kind or when the key holds no
// list of the kind's family (none is created).
class CVariableGetListLengthNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xecf09fb7;
    const char* GetName() const override { return "CVariableGetListLengthNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 list kind, p1 item key, p2 list key, p3 result key: the position
// (from 0) of the first element equal to the item: the same integer for
// kind 14, else the same record pointer. The item is an integer for kind
// 14, a non-null pointer for the caution kinds 11 and 15 and a valid record
// for the others. Failure for an absent list or item, a kind above 17 or an
// item the list does not hold.
class CVariableGetFindItemIndexNode final : public CParameterLeafNode<4> {
public:
    static constexpr std::uint32_t kTypeHash = 0x24aea91c;
    const char* GetName() const override { return "CVariableGetFindItemIndexNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
