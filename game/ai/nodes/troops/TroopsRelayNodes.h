#pragma once
// The troops leaves that move way points between the blackboard, a troops
// record and single army units, and give one army unit a plain order. None
// keeps runtime data; all answer Success or Failure at once.
//
// A troops record has ten relay hexes, an army unit five; 48400 ends the
// list. Hex ids are stored clamped to 0..48399, 48400 kept as none.

#include "game/ai/nodes/troops/TroopsLeafNode.h"

#include <cstdint>

// p0 troops key, p1 foothold key: plans the troops' relay hexes as the seat
// hexes of the areas on the lead unit's route to the foothold, leaving out
// city-hex areas, terrain-17 areas of others, and the lead unit's own area
// unless it is an enemy's. Failure for a unit on a campaign, no unit led by
// the troops' leader, or no route.
class CSetFootholdAttackRelayHexNode final : public CTroopsLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x2ef6f2b8;
    static constexpr int kRelayHexes = 10;
    const char* GetName() const override { return "CSetFootholdAttackRelayHexNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 hex list key, p1 troops key: the troops' relay hexes := the hexes of
// the list's first ten entries, the rest none.
class CSetRelayHexListNode final : public CTroopsLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0xc4ecfc1b;
    const char* GetName() const override { return "CSetRelayHexListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 hex list key (made when missing): emptied and filled with the agent
// troops' relay hexes up to the first none.
class CGetRelayHexListNode final : public CTroopsLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x8ea4010f;
    const char* GetName() const override { return "CGetRelayHexListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 hex list key, p1 army unit key: the first five hexes of the list
// become the unit's relay hexes 0..4; relay hexes beyond those copied keep
// their values.
class CArmySetRelayNode final : public CTroopsLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x9d091cfb;
    const char* GetName() const override { return "CArmySetRelayNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 army unit key, p1 order kind (a number): the unit's order kind := p1
// clamped to 0..16.
class CArmySetArmyActionNode final : public CTroopsLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x4657905f;
    const char* GetName() const override { return "CArmySetArmyActionNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 army unit key, p1 target record key: the unit's target from the
// record, of the kind its order kind calls for (1, 14 a hex; 2, 4, 11 a
// city; 3, 5, 12 a gate; 6 a map object; 7 an army unit). Another order
// kind leaves the target and succeeds. With no record under p1 for an order
// that needs one the node fails and writes nothing.
class CArmySetTargetArmyNode final : public CTroopsLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0xc22c23ba;
    const char* GetName() const override { return "CArmySetTargetArmyNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 army unit key: the unit is ordered back to its leader's home foothold.
class CArmySetRetreatNode final : public CTroopsLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x9f649845;
    const char* GetName() const override { return "CArmySetRetreatNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
