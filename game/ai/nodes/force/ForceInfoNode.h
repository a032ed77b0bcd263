#pragma once
// The force tree's window on its own force: one leaf that puts one of 34
// pieces of information about the agent force (the record GetAgentForce
// yields) on the blackboard, as an integer, a record pointer or a typed list.

#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

// p0 the information kind (a number 0..33), p1 the output key.
//
// Failure for a kind outside 0..33 or a force that is not valid, with
// nothing stored. Integer and pointer kinds answer whether the store
// succeeded; list kinds get or create the list under p1 (force, army-unit,
// person, foothold, area or gem list by the kind), empty it (all but kind
// 28, which adds to what the list holds) and answer Success once filled,
// Failure only when no list can be had. Kind 20 stores nothing: Success.
//
// The kinds follow the general force reader's table (CVariableGetForceInfoNode,
// where kind 1 is the signed byte that follows the force's purpose and
// 12..16 the free places of officer group k - 12: doctrine bonus plus the
// group's count byte, less its members), except:
//   4   military strength: for each district of the force and each
//       foothold of the world's list in that district, (s x 15 x w / 10000
//       + s) x p / 100, s its soldiers, p its morale, w the ruler's
//       soldier bonus; 0 stays 0; a total beyond 32 bits is held at the
//       limit;
//   5   the relation byte of the force towards itself, r + r x 150 x w /
//       10000, w the acting leader's relation bonus (0 for an army-unit
//       agent, troops without units or a leader that is not valid);
//   28  outer footholds: the neighbours of the front footholds that belong
//       to another force, each once, the list not emptied first;
//   32  the level byte (byte B) of the force's rank record.
class CGetMyselfForceInfoNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x9cdb6038;
    static constexpr int kLastKind = 33;
    // The game's weight of a ruler's soldier bonus in the strength sum, in
    // ten-thousandths per point.
    static constexpr std::int64_t kStrengthWeight = 15;
    const char* GetName() const override { return "CGetMyselfForceInfoNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
