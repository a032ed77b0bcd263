#pragma once
// The small leaves of the force tree: they read the agent force (the record
// GetAgentForce yields) and keep its target and friend force lists, its
// purpose and its sort value, or put the force or its weighted relation on
// the blackboard. None keeps runtime data or answers Running.

#include "game/ai/nodes/MiscNodes.h"
#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

class CForceData;

// The force's five target-force (or friend-force) bytes := 0; Success, also
// when the agent yields no force (nothing is written then).
class CClearTargetForceListNode final : public CParameterLeafNode<0> {
public:
    static constexpr std::uint32_t kTypeHash = 0x5d3a57aa;
    const char* GetName() const override { return "CClearTargetForceListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

class CClearFriendForceListNode final : public CParameterLeafNode<0> {
public:
    static constexpr std::uint32_t kTypeHash = 0xd27b5fb7;
    const char* GetName() const override { return "CClearFriendForceListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 key of a force list: target (or friend) byte n := the id of the n-th
// force of the list (clamped to 0..51; a null element gives 0), n = 0..4,
// stopping at the end of the list; bytes beyond its length keep their
// values. Failure for an absent or null list, or no agent force.
class CSetTargetForceListNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0xd7073835;
    const char* GetName() const override { return "CSetTargetForceListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

class CSetFriendForceListNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x9914df82;
    const char* GetName() const override { return "CSetFriendForceListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 purpose (a number): the valid force's purpose byte := p0 clamped to
// -128..127; Failure for a force that is not valid.
class CForceSetPurposeNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x62feccb0;
    const char* GetName() const override { return "CForceSetPurposeNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 output key: the agent force (null when there is none); Success when
// the store succeeds.
class CGetMyselfForceNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x9bd46caa;
    const char* GetName() const override { return "CGetMyselfForceNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 key of another force, p1 output key: r x 150 x w / 10000, with r the
// agent force's relation towards the other force (0 for an id above 51) and
// w its ruler's relation bonus word. The agent record itself is the force.
// Failure for an absent or null other force or an agent force that is not
// valid.
class CGetForceFriendshipNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x8b432df4;
    const char* GetName() const override { return "CGetForceFriendshipNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
    // The weighted relation of the formula above.
    static std::int32_t WeightedRelation(int nRelation, int nBonusWord);
};

// p0 record key, p1 value key: the record's sort value := the integer; the
// same operation as the area and hex evaluation nodes.
class CSetForceEvaluationNode final : public CMiscSetEvaluationNode<CForceData> {
public:
    static constexpr std::uint32_t kTypeHash = 0x1da4240a;
    const char* GetName() const override { return "CSetForceEvaluationNode"; }
};
