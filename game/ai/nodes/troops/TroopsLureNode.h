#pragma once
// The troops leaf that uses the troops' first army unit as a lure against
// an enemy troops the district watches (the caution entry named by the
// purpose target). The lure first steps into the path of the enemy unit
// nearest to it; once that unit is close or has turned on the lure, the
// lure falls back towards the side of the threatened foothold, to a hex the
// enemy can follow it to, and the plan is done when it has arrived there.
//
// Phases of the block: 0 not set up, 1 approach, 3 fall back, 4 falling
// back, 5 done. A lost enemy unit resets the block, so the next run sets up
// again with the then nearest enemy unit. The node does not reset its block
// on Success; the troops run does.

#include "game/ai/nodes/troops/TroopsLeafNode.h"

#include <cstdint>

class CExecuteAttractNode final : public CTroopsPlanLeafNode<0, SBTExecuteAttractRuntimeData> {
public:
    static constexpr std::uint32_t kTypeHash = 0xfa20b664;
    static constexpr std::uint8_t kPhaseApproach = 1;
    static constexpr std::uint8_t kPhaseFallBack = 3;
    static constexpr std::uint8_t kPhaseFallingBack = 4;
    static constexpr std::uint8_t kPhaseDone = 5;
    // The enemy unit closer than this to the lure makes it fall back.
    static constexpr int kCloseDistance = 5;
    static constexpr int kApproachRings = 3;
    static constexpr int kFallBackRings = 10;
    // A fall-back hex is at most this far from the enemy's target hex...
    static constexpr int kFallBackReach = 6;
    // ...and more than this many rings from the enemy's nearest hex.
    static constexpr int kFallBackEnemyRings = 2;
    // The lure has arrived closer than this to its target hex.
    static constexpr int kArrivedDistance = 3;

    const char* GetName() const override { return "CExecuteAttractNode"; }
    // Failure for troops without units (no lure), a caution entry that is
    // not valid, has no unit or is of a force not hostile to the troops, and
    // outside a tree (no block); the block is then left as it was.
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
