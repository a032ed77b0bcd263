#pragma once
// The adviser who speaks to the player for a district of his, and the
// discovery hint his id seeds: one area of the player's force where an
// undiscovered person, an item or a gem can still be found.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/RecordBase.h"

class CAreaData;
class CDistrictData;
class CPersonData;

namespace adviser {
// Spoken where the district is not the player's (the neutral narrator), and
// where the player's district has nobody suitable (the ruler id of the
// none force).
using record_ids::kNarratorId;
inline constexpr int kNobodyId = 5014;
} // namespace adviser

// The adviser of a district: the narrator for a district that is not valid
// or not the player's; else the force's designated person unless excluded;
// else the best of the district's persons who stand in no army unit, are
// not rulers, are not excluded and are not senior to the ruler (effective
// abilities 2 and 3, then the earlier entry year, then the smaller id);
// else person 5014. Never null while a world exists (the person carrying
// the placeholder id may be none: null only without a person of that id).
CPersonData* CollectForcePersons(const CDistrictData* pDistrict, const qlib::ptr_list<CPersonData*>* pExcluded);
// The adviser's person id (the narrator's when no person carries it).
int GetAdviserId(const CDistrictData* pDistrict, const qlib::ptr_list<CPersonData*>* pExcluded = nullptr);

// The discovery hint: fills the list with the areas of the player's force
// where something can be found and picks one by a draw seeded with the
// adviser of the player's main district; the flag of the first kind found
// there (person before item before gem) is set. Null, with the flags 0,
// when the player has no valid force or main district or nothing can be
// found (then nothing is drawn).
CAreaData* ChooseHintArea(qlib::ptr_list<CAreaData*>& result, int& nPersonFlag, int& nItemFlag, int& nTreasureFlag);
