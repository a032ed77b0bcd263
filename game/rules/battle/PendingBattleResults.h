#pragma once
// pending: the battle results the morale rules hand on, until those rules
// are built. AnnihilateArmyUnit removes a routed or destroyed unit with its
// leader's fate, its captives and its presentation (the victor unit first,
// else the victor foothold, is credited; the announce flag allows cut-ins
// and log messages; the cause tells why). Stand-in: the unit is marked
// annihilated (the world's annihilated-unit list and state flag 1), so every
// rule passes it over from then on.

class CArmyUnitData;
class CFootholdData;

void AnnihilateArmyUnit(CArmyUnitData* pUnit, CArmyUnitData* pVictorUnit, CFootholdData* pVictorFoothold,
                        int nAnnounce, int nCause);
