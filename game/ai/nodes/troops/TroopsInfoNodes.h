#pragma once
// The troops leaves through which the troops tree reads facts of its own
// troops record and sets its plan: the record itself or one fact of it on
// the blackboard, its purpose and purpose target, and an evaluation value.
// None keeps runtime data; all answer at once.
//
// The purpose setters leave troops with a unit on a player campaign alone
// (Failure), except CTroopsSetPurposeNode, which writes the purpose first
// and then fails.

#include "game/ai/nodes/troops/TroopsLeafNode.h"

#include <cstdint>

// p0 output key: the agent troops (null when the agent is not a troops
// record) stored as a pointer; Success when the store succeeds.
class CGetMyselfTroopsNode final : public CTroopsLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x6b472bec;
    const char* GetName() const override { return "CGetMyselfTroopsNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 information kind (0..14, a number), p1 output key: one fact of the
// valid agent troops (the troops readers' table, the acting leader being
// the best leader of the troops' own units).
class CGetMyselfTroopsInfoNode final : public CTroopsLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x465f73fa;
    const char* GetName() const override { return "CGetMyselfTroopsInfoNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 purpose (a number): the valid agent troops' purpose := p0 clamped to
// 0..65535; then Failure when a unit is on a campaign, else Success.
class CTroopsSetPurposeNode final : public CTroopsLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x802eb28a;
    const char* GetName() const override { return "CTroopsSetPurposeNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 troops key, p1 purpose (a number 0..21), p2 target record key: the
// purpose and its target from the record. Purposes 1 and 19 are stored as
// 1, 4 and 20 as 4; a purpose above 21 fails.
class CSpecifiedTroopsSetPurposeNode final : public CTroopsLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xc9ec061b;
    const char* GetName() const override { return "CSpecifiedTroopsSetPurposeNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 troops key, p1 target record key: the purpose target from the record
// by the troops' purpose; a purpose above 21 leaves it and succeeds.
class CTroopsSetTargetTroopsNode final : public CTroopsLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x6f4510ba;
    const char* GetName() const override { return "CTroopsSetTargetTroopsNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 record key (a troops record or a caution-troops entry), p1 integer
// key: the record's evaluation value := the integer.
class CSetTroopsEvaluationNode final : public CTroopsLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0xa1e9220a;
    const char* GetName() const override { return "CSetTroopsEvaluationNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
