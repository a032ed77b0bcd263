#pragma once
// The leaves of the army-unit tree: they read the agent army unit (or one
// named on the blackboard), hand most decisions to the army level's
// evaluations and record the outcome on the unit: a bit of its AI action
// flags, its order, its five relay hexes, or a value on the blackboard.
// None keeps runtime data or answers Running.
//
// AI action flag bits: 0x02 occupy a neighbouring capital, 0x04 avoid
// poison or recover logistics, 0x08 cut logistics, 0x10 advantage
// position, 0x20 turn on a player unit by the target city, 0x40 object
// attacking position.

#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

class CArmyUnitData;

// An evaluation leaf: the valid agent unit, the evaluation true for it: the
// bit is set and the answer is Success; otherwise Failure.
class CArmyEvaluationLeafNode : public CParameterLeafNode<0> {
public:
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;

protected:
    virtual bool Evaluate(CArmyUnitData& unit) const = 0;
    virtual std::uint32_t GetActionBit() const = 0;
};

#define GORV_ARMY_EVALUATION_NODE(Class, Hash, Bit)                                                          \
    class Class final : public CArmyEvaluationLeafNode {                                                     \
    public:                                                                                                  \
        static constexpr std::uint32_t kTypeHash = Hash;                                                     \
        const char* GetName() const override { return #Class; }                                              \
                                                                                                             \
    protected:                                                                                               \
        bool Evaluate(CArmyUnitData& unit) const override;                                                   \
        std::uint32_t GetActionBit() const override { return Bit; }                                          \
    };

GORV_ARMY_EVALUATION_NODE(CAvoidPoisonNode, 0xddc7f4d7, 0x04)
GORV_ARMY_EVALUATION_NODE(CExclusionUserArmyAttachedFootholdNode, 0xa7551ed2, 0x20)
GORV_ARMY_EVALUATION_NODE(CMoveAdvantagePositionNode, 0x79eb5c74, 0x10)
GORV_ARMY_EVALUATION_NODE(CMoveObjectAttackingArmyPositionNode, 0x472b6ddd, 0x40)
GORV_ARMY_EVALUATION_NODE(COccupyNeighborCapitalNode, 0xb553b8d4, 0x02)
GORV_ARMY_EVALUATION_NODE(CRecoverLogisticsNode, 0x8aea0861, 0x04)

#undef GORV_ARMY_EVALUATION_NODE

// The valid agent unit's AI action flags lose their low 16 bits; Failure
// for no valid unit.
class CClearArmyAIActionNode final : public CParameterLeafNode<0> {
public:
    static constexpr std::uint32_t kTypeHash = 0x7ae49aac;
    const char* GetName() const override { return "CClearArmyAIActionNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// The agent unit's five relay hexes := 48400; Success, also without one.
class CClearRelayHexNode final : public CParameterLeafNode<0> {
public:
    static constexpr std::uint32_t kTypeHash = 0x845574ad;
    const char* GetName() const override { return "CClearRelayHexNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 army unit key, p1 hex key: the unit is ordered to fire on the hex
// (order 16, target kind 9, the hex's id). Failure, nothing changed, when
// either is missing or not valid.
class CCommandExecutionFireStrategyNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x219365ea;
    const char* GetName() const override { return "CCommandExecutionFireStrategyNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// A valid agent unit whose leader has ability 0 or 2 of at least 65 and
// whose troops' purpose is not 8 tries to cut the enemy's logistics; when
// the evaluation takes it, bit 0x08 and Success. Otherwise Failure.
class CCutLogisticsNode final : public CParameterLeafNode<0> {
public:
    static constexpr std::uint32_t kTypeHash = 0x6532e2bf;
    static constexpr int kLeastAbility = 65;
    static constexpr int kPurposeNotCutting = 8;
    const char* GetName() const override { return "CCutLogisticsNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 army unit key, p1 range key, p2 depth key (missing integers read 0):
// plans a supply-cut route for a valid unit, which it stores when one is
// found. The leaf answers Failure in every case, so the tree moves on.
class CCutSupplyNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xc976c91d;
    const char* GetName() const override { return "CCutSupplyNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 army unit key, p1 army-unit list key (made when absent or null): the
// list is emptied, then, for a unit taking part in attacks (state bit 0),
// filled with the hostile units within 1 ring (2 when the formation's
// range flag is set). Failure for no valid unit or no list.
class CGetAttackTargetArmyListNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x8a8bce6e;
    const char* GetName() const override { return "CGetAttackTargetArmyListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 army unit key, p1 output key: the foothold whose own hex lies within
// 3 rings of a unit taking part in attacks (the last such of the walk),
// when it is a city at most 2 hexes away or a gate at most 3; else null.
// Failure only for no valid unit (blackboard unchanged) or a refused store.
class CGetAttackTargetFootholdNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x7f07545c;
    static constexpr int kSearchRings = 3;
    static constexpr int kCityReach = 2;
    static constexpr int kGateReach = 3;
    const char* GetName() const override { return "CGetAttackTargetFootholdNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 output key: the agent unit (null when the agent is none).
class CGetMyselfArmyNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x503972a4;
    const char* GetName() const override { return "CGetMyselfArmyNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Re-plans the agent unit's relay hexes through the seats of enemy areas
// within 2 rings of its route; always Success.
class CGetNearCapitalNode final : public CParameterLeafNode<0> {
public:
    static constexpr std::uint32_t kTypeHash = 0x032e366f;
    static constexpr int kSeatRings = 2;
    const char* GetName() const override { return "CGetNearCapitalNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 army unit key: Success when the valid unit's path crossed fire and was
// re-planned; otherwise Failure.
class CSetRelayHexEvadeFlameHexNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0xcf856e80;
    const char* GetName() const override { return "CSetRelayHexEvadeFlameHexNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
