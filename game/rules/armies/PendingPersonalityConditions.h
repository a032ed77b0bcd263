#pragma once
// pending: the conditions under which a leader's personality acts and is
// handed to the units around him. The real rules test the personality's
// trigger (its kind and parameter, the person it is tied to) for the
// leader's unit (mode 1) and its recipient condition for a receiving unit
// (mode 2), and switch a personality on by enabling the leader's slot,
// starting its timer and projecting it onto the units in range, skipping
// those already covered. They replace these with the same declarations.

#include "engine/platform/memory/PtrList.h"

class CArmyUnitData;
class CPersonalityData;

// pending: stand-in: nothing changes state by condition. Mode 1 answers
// whether the leader of the unit has the personality switched on now (so an
// active personality stays on and an idle one stays off); mode 2 answers
// true (a received personality stays while its timer runs). False for a
// unit or personality that is not valid.
bool CheckPersonalityCondition(const CArmyUnitData* pUnit, const CPersonalityData* pPersonality, int nMode,
                               qlib::ptr_list<CArmyUnitData*>& covered);

// pending: stand-in: the leader's slot holding the personality is switched
// on; no timer starts and nothing is projected.
void EnablePersonality(CArmyUnitData* pUnit, const CPersonalityData* pPersonality,
                       qlib::ptr_list<CArmyUnitData*>& covered);
