#pragma once
// The four demo trees of the AI ("0000/bt.bin") and the smallest useful AI
// script file ("0000/param_s.bin"), written into the demo data set and used
// by the end-to-end turn tests and the turn benchmark. The trees at the three shared levels (force, district,
// army unit) finish in one tick: chained sequences and condition
// decorators in "once" mode, no selector, loop or parallel node. The troops
// tree may return Running.
//
//   force:     Sequential(run all, chained)
//                GetMyselfForce "FORCE"; GetMyselfForceInfo 9 "NEIGHBOURS";
//                SetTargetForceList "NEIGHBOURS"
//   district:  Sequential(run all, chained)
//                GetMyselfDistrictInfo 14 "MY_FH"; ... 16 "BORDER_FH";
//                LoopListElement "BORDER_FH" -> "TARGET"
//                  ConditionDecorator (the target's force is hostile)
//                    Sequential(all succeed, chained)
//                      FootholdAttackDeparture "TARGET" "MY_FH" 3000 0 9; Break
//                FrontFootholdTransportDeparture
//   troops:    Sequential(first success, chained)
//                ConditionDecorator (purpose 8..11) -> FootholdRelayAreaAttack
//                ConditionDecorator (purpose 1) -> ExecuteIntercept
//                ExecuteAttackBuilding
//   army unit: Sequential(run all, chained)
//                ClearArmyAIAction; GetMyselfArmy "SELF";
//                Sequential(first success, chained)
//                  SetRelayHexEvadeFlameHex "SELF"; RecoverLogistics;
//                  MoveAdvantagePosition; OccupyNeighborCapital

#include "tools/datawriters/BehaviorTreeContainerWriter.h"

#include <cstdint>

namespace demodata {

using datawriters::BtBytes;

// The revision stamps of the four slots.
inline constexpr std::uint32_t kDemoForceTreeStamp = 0xDE300000;
inline constexpr std::uint32_t kDemoDistrictTreeStamp = 0xDE300001;
inline constexpr std::uint32_t kDemoTroopsTreeStamp = 0xDE300002;
inline constexpr std::uint32_t kDemoArmyTreeStamp = 0xDE300003;

// The tree file, version 2, with the four trees in slot order.
BtBytes BuildDemoTreeFile();
// The same file whose army-unit tree first reads the move cost from the
// unit's home foothold to its target: VariableGetArmyInfo "SELF" 4 "HOME",
// "SELF" 8 "GOAL"; VariableGetMoveCost foothold "HOME" hex "GOAL" "COST"
// (through the AI manager's area route-cost cache when both are area
// centres).
BtBytes BuildDemoTreeFileReadingRouteCosts();
// The script file with script 0 = argument 0 + argument 1 (44 bytes).
BtBytes BuildDemoScriptFile();

} // namespace demodata
