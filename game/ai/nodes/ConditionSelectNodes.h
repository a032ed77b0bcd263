#pragma once
// The condition and selection nodes. The success conditions answer Success
// only when a force can afford a diplomatic offer without touching the
// reserves the tree names, and then write what to offer; the selections
// write an index or a record later nodes branch on; two setters mark the
// tree's own agent for a restart and tie troops to a parent troops.
//
// Offer kinds (the option index of the force's option values): 0 an amount
// of the foothold stock (gold), 1 an amount of the second stock (food), 2 an
// item. A force's stocks are those of its ruler's home foothold. Optional
// number inputs that are absent count as 0. None answers Running; none
// writes a message.

#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

// p0 asked force key, p1 envoy key, p2 offer kind key, p3 output key, p4
// key of the foothold the required value is priced by, p5 stock reserve
// key, p6 second-stock reserve key (both optional: read only when the
// definition gives seven words). Only the player's force can be asked.
class CAttackRequestSuccessConditionNode final : public COptionalWordsLeafNode<5, 7> {
public:
    static constexpr std::uint32_t kTypeHash = 0x517d81b4;
    const char* GetName() const override { return "CAttackRequestSuccessConditionNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 target force key, p1 envoy key, p2 offer kind key, p3 output key, p4
// stock reserve key, p5 second-stock reserve key (optional pair).
class CGoodwillSuccessConditionNode final : public COptionalWordsLeafNode<4, 6> {
public:
    static constexpr std::uint32_t kTypeHash = 0x0a6d71cb;
    const char* GetName() const override { return "CGoodwillSuccessConditionNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 foothold key, p1 person list key, p2 output key, p3 stock reserve key
// (optional): the price of returning the listed prisoners, when the seat of
// their force's main district can pay it.
class CPrisonerReturnSuccessConditionNode final : public COptionalWordsLeafNode<3, 4> {
public:
    static constexpr std::uint32_t kTypeHash = 0x1e4882c4;
    const char* GetName() const override { return "CPrisonerReturnSuccessConditionNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 own force key, p1 output key, p2 other force key (optional): the
// index of the own force's best offer option.
class CDiplomacyPriorityConditionSelectNode final : public COptionalWordsLeafNode<2, 3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x816d8e08;
    const char* GetName() const override { return "CDiplomacyPriorityConditionSelectNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 area key, p1 output key, p2..p4 weights a, b, c (optional): the
// development the area should get (0 none, 1..3 its first to third value),
// for the agent's district or else the district of the area's foothold.
class CDomesticPriorityDevelopmentSelectNode final : public COptionalWordsLeafNode<2, 5> {
public:
    static constexpr std::uint32_t kTypeHash = 0x874694d6;
    const char* GetName() const override { return "CDomesticPriorityDevelopmentSelectNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 giving person key, p1 receiving person key, p2 output key: the item a
// ruler should give an officer, by the officer's strong abilities.
class CItemSelectNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xf220b6d4;
    static constexpr int kStrongAbility = 80;
    const char* GetName() const override { return "CItemSelectNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// No words: sets the restart flag of the agent's force (agent type 4),
// district (3) or troops (2); other types change nothing. An agent whose
// record cannot be found changes nothing either.
class CSetBehaviortreeRestartFlagNode final : public CQuarlLeafNode {
public:
    static constexpr std::uint32_t kTypeHash = 0x96319dce;
    const char* GetName() const override { return "CSetBehaviortreeRestartFlagNode"; }
    void OnEnter(vexa::BehaviorTreeInstance*, void*) override {}
    void OnExit(vexa::BehaviorTreeInstance*, void*) override {}
    void Initialize(const std::int32_t*, std::int32_t) override {}
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 troops key, p1 parent troops key: the troops take the parent's id as
// their parent troops.
class CSetParentTroopsNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x48905203;
    const char* GetName() const override { return "CSetParentTroopsNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
