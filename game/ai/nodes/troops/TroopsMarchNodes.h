#pragma once
// The troops leaves that march a troops record through the areas its relay
// hexes name, one area after another, over several runs of the troops tree:
// each keeps its place in a runtime-data block of the troops' instance,
// answers Running while an area (or hex) is left, and Success when the walk
// is over. The agent record of Execute is the troops record.
//
//   CAttackFootholdRelayAreaAttackNode  the attack on the purpose foothold,
//       taking every relay area not yet held well enough, with an optional
//       facility built on the way and an optional turn on enemy army units
//       that come close;
//   CExecuteAreaAttackNode       the relay areas attacked until held;
//   CExecuteAreaOccupyNode       the relay areas taken on the way to the
//       purpose foothold, with an optional facility built on the way;
//   CExecuteAttackAreaBuildingNode  the map objects (or areas) of the
//       relay hexes attacked;
//   CDecideAreaOccupyRouteNode   plans the relay hexes of an occupation:
//       the seats of the areas on the route and the enemy buildings beside
//       it.

#include "game/ai/nodes/troops/TroopsLeafNode.h"
#include "game/ai/nodes/troops/TroopsRuntimeData.h"

#include <cstdint>

class CAreaData;
class CFootholdData;
class CObjectData;
class CTroopsData;

// Words: 0 not read; 1 the control threshold in per cent; 2 and 3 keys of
// the integers that switch on building and engaging (read at set-up).
class CAttackFootholdRelayAreaAttackNode final : public CTroopsLeafNode<4> {
public:
    static constexpr std::uint32_t kTypeHash = 0x40182782;
    const char* GetName() const override { return "CAttackFootholdRelayAreaAttackNode"; }
    vexa::BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override
    {
        return &CreateTroopsRuntimeData<SBTAttackFootholdRelayAreaAttack>;
    }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;

    // The sub-steps, each on the troops' block.
    void StartRelayConstruction(CTroopsData& troops, SBTAttackFootholdRelayAreaAttack& block) const;
    void ContinueRelayConstruction(CTroopsData& troops, SBTAttackFootholdRelayAreaAttack& block) const;
    void EngageNearbyEnemyArmies(CTroopsData& troops, SBTAttackFootholdRelayAreaAttack& block) const;
};

// Word 0: key of the integer control threshold (0 when missing), read on
// every run; words 1..3 not read.
class CExecuteAreaAttackNode final : public CTroopsLeafNode<4> {
public:
    static constexpr std::uint32_t kTypeHash = 0x33bb60bd;
    const char* GetName() const override { return "CExecuteAreaAttackNode"; }
    vexa::BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override
    {
        return &CreateTroopsRuntimeData<SBTExecuteAreaAttackNodeRuntimeData>;
    }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Words: 0 not read; 1 the control threshold in per cent; 2 key of the
// integer that switches on building (read when the word is not 0).
class CExecuteAreaOccupyNode final : public CTroopsLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x03d36144;
    const char* GetName() const override { return "CExecuteAreaOccupyNode"; }
    vexa::BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override
    {
        return &CreateTroopsRuntimeData<SBTExecuteAreaOccupyRuntimeData>;
    }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Words: 0 not read; 1 the control threshold in per cent.
class CExecuteAttackAreaBuildingNode final : public CTroopsLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x6e0a0754;
    const char* GetName() const override { return "CExecuteAttackAreaBuildingNode"; }
    vexa::BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override
    {
        return &CreateTroopsRuntimeData<SBTExecuteAttackAreaBuildingRuntimeData>;
    }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Word 0: key of the output hex list.
class CDecideAreaOccupyRouteNode final : public CTroopsLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x6a79ce39;
    const char* GetName() const override { return "CDecideAreaOccupyRouteNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// The sub-steps of the march nodes.
// Every unit's relay hexes are copied from the troops' relay hexes from the
// current area's seat on, up to five, stopping before the last relay hex.
void MarchAlongRelayHexes(CTroopsData& troops, const SBTExecuteAreaAttackNodeRuntimeData& block);
// Every unit marches through the seats of the last five relay areas that
// the troops' force does not hold yet, then occupies the foothold.
void OccupyThroughLastAreas(CTroopsData& troops, const qlib::ptr_list<CAreaData*>& relayAreas,
                            const CFootholdData* pFoothold);
// Every unit builds facility 3 at the first build site of the current area.
void StartOccupationConstruction(CTroopsData& troops, SBTExecuteAreaOccupyRuntimeData& block,
                                 const CFootholdData* pFoothold);
// Every unit's relay hexes cleared and its order the attack on the object.
void OrderAllUnitsAgainstObject(CTroopsData& troops, const CObjectData& object);
