#pragma once
// The world-wide rule operations that the turn flow and the progress ticks
// run: the monthly and per-turn counters of forces, footholds, areas and
// persons, and the periodic army unit steps. Each walks the world's record
// lists itself and skips records that are not valid. The operations of the
// turn flow answer 1 (go on); the periodic army unit steps answer nothing.

class CArmyUnitData;

// --- Turn rule steps, in the order the turn flow groups them ---
// (game/rules/turn/TurnRuleSteps.cpp)
// Step 1.
int UpdatePersonCounters();
int CountDownAreaTimers();
int ClearWorldTurnByte();
int CountDownAlliances();
int CountDownDeclaredTargets();
// Step 2.
int ClearPersonBusyBits();
// Step 3.
int CountDownForceTenures();
// Step 4.
int UpdateCampaignStates();
// Step 5.
int RunFootholdMonthlyRules();
// Step 6 (also at the start of the game state when the world's
// pending-start flag is set, followed there by ReRollCityFlags).
int RefreshPlayerCityWarnings();
int ReRollCityFlags();
// Step 7.
int RunCoalitionCountdown();
// Step 8.
int ApplyFacilityHexEffects();
// Step 9.
int UpdateAlliedObjectVisibility();
// Step 10 (also on every start of the game state).
int RememberArmyUnitHexes();

// --- Periodic army unit steps of the progress ticks ---
// (game/rules/turn/ArmyUnitSteps.cpp)
// Tick 11 only (and once when a game is set up). The field fighting units
// not kept at home link up: in leader order (CompareArmyUnitLeaders), each
// unit with link slot i (0..2) empty links every candidate of its leader
// district within 3, 5 or 7 hexes whose link i is empty and whose campaign
// membership is its own, itself included.
void RecomputeArmyUnitLinks();
// The order of leaders for the links, strongest first: a force's ruler, a
// district's head, the governor of his home foothold, a ranked post (the
// lower rank first), the higher first ability with bonuses, the lower
// person id.
bool CompareArmyUnitLeaders(const CArmyUnitData* pA, const CArmyUnitData* pB);
// Every tick.
void UpdateArmyUnitPersonalities();
// Every tick: CArmyUnitData::OccupyHexes for every valid unit not marked
// for annihilation.
void UpdateArmyUnitOccupation();
// Ticks 2, 5, 8 and 11, as the tick's sub-step 3 (before the duels and the
// movement): CArmyUnitData::DecayStatusAndModifiers for every
// valid army unit, then CFootholdData::DecayStatusGauges for every valid
// foothold 0..61.
void DecayStatusesStep();
