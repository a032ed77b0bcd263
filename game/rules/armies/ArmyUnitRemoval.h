#pragma once
// The two ends of an army unit's life seen from its foothold and from the
// world: whether a foothold may send a unit out at all
// (CFootholdData::CheckCanDepart, declared with the foothold), and the
// removal from the world of a unit marked for annihilation, with its map
// model, its caution records, its troops and its AI registration; a troops
// record left without units is dissolved (DissolveTroops, game/rules/map/
// MapRules.h). Also the clearing of a hex's army unit and the release of a
// unit's locked target (CArmyUnitData::ReleaseLockedTarget).

namespace departure {
inline constexpr int kAllowed = 0;
inline constexpr int kNoFoothold = 1;
inline constexpr int kNoDepartureLeft = 2;
inline constexpr int kTooFewSoldiers = 3;
inline constexpr int kNobodyToLead = 4;
inline constexpr int kArmyUnitPoolFull = 5;
inline constexpr int kMinSoldiers = 1000;
inline constexpr int kMaxArmyUnits = 500;
} // namespace departure

class CArmyUnitData;

// Takes a unit out of the world: its model, the caution-army records that
// name it, its place in the caution-troops lists, the lead of its troops
// (handed to the next unit with another leader), its AI registration, the
// record itself and its entry in the world's list; troops left without
// units are dissolved. Nothing for null.
void RemoveArmyUnitFromWorld(CArmyUnitData* pUnit);

// The hex (ids above 48399 read hex 0) no longer names an army unit.
void ClearHexArmyUnit(int nHexId);
