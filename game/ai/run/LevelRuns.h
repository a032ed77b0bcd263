#pragma once
// One agent's behaviour-tree run for one turn step, per level: an army
// unit, a district, a force or a troops record. The turn driver calls them
// after it has prepared the agent's blackboard, for agents the player does
// not command. Each run does nothing while the AI is switched off, the
// agent's force has its AI switched off, or the agent has no instance.
//
// After the last tick an instance whose root did not answer Running is
// reset, so the next turn starts the tree from its root; a Running root
// keeps its state. The force, district and army-unit levels share one
// instance per level, so a Running root there would resume inside another
// agent's path with that agent's blackboard gone: the shared instance is
// reset before each agent's first tick. The troops level has an instance
// per record and keeps its state between turns.
//
// A tree asks for another pass in the same step through the agent's
// restart flag. Troops get at most ten passes; districts and forces get at
// most kMaxRestartPasses, so a tree that always asks again cannot hang the
// AI's job (the excess is logged).
//
// All runs are called on the AI's turn thread, one agent at a time.

class CArmyAI;
class CArmyUnitData;
class CDistrictAI;
class CDistrictData;
class CForceAI;
class CForceData;
class CTroopsAI;
class CTroopsData;

inline constexpr int kMaxTroopsPasses = 10;
inline constexpr int kMaxRestartPasses = 10;
// The order kinds that send a unit back to its leader's home foothold.
inline constexpr int kReturnHomeOrderA = 11;
inline constexpr int kReturnHomeOrderB = 12;

void RunArmyUnitAI(CArmyAI* pLevel, CArmyUnitData& unit);
void RunDistrictAI(CDistrictAI* pLevel, CDistrictData& district);
void RunForceAI(CForceAI* pLevel, CForceData& force);
void RunTroopsAI(CTroopsAI* pLevel, CTroopsData& troops);

// At the start of each strategy phase: empties the world's caution
// army-unit entries, then assesses the footholds and classifies every
// force's footholds, in that order.
void PrepareAIForStrategyState();
