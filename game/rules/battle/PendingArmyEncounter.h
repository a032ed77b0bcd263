#pragma once
// pending: the army-unit encounter rule (ApplyBattleResult). With mode 4
// it destroys the army unit alone, with the rule's consequences; the
// command issue calls it for a person who would leave with his unit still
// standing on the map. Stand-in: nothing happens.

class CArmyUnitData;
class CFootholdData;

// The mode in which the unit meets the rule alone and is destroyed.
inline constexpr int kEncounterAloneMode = 4;

void ApplyBattleResult(CArmyUnitData* pUnit, CArmyUnitData* pOther, CFootholdData* pFoothold, int nValue, int nMode);
