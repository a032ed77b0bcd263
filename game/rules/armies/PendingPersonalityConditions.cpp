// pending: the personality conditions; see PendingPersonalityConditions.h.

#include "game/rules/armies/PendingPersonalityConditions.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"

namespace {

// The leader's slot holding the personality, or -1.
int LeaderSlotOf(const CArmyUnitData& unit, const CPersonalityData& personality)
{
    const CPersonData* const pLeader = unit.GetLeaderPerson();
    if (!IsValidRecord(pLeader)) return -1;
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        if (pLeader->GetPersonalityId(nSlot) == personality.GetId()) return nSlot;
    }
    return -1;
}

} // namespace

bool CheckPersonalityCondition(const CArmyUnitData* pUnit, const CPersonalityData* pPersonality, int nMode,
                               qlib::ptr_list<CArmyUnitData*>& covered)
{
    (void)covered;
    if (!IsValidRecord(pUnit) || !IsValidRecord(pPersonality)) return false;
    if (nMode != 1) return true;
    const int nSlot = LeaderSlotOf(*pUnit, *pPersonality);
    return nSlot >= 0 && pUnit->GetLeaderPerson()->IsPersonalityEnabled(nSlot);
}

void EnablePersonality(CArmyUnitData* pUnit, const CPersonalityData* pPersonality,
                       qlib::ptr_list<CArmyUnitData*>& covered)
{
    (void)covered;
    if (!IsValidRecord(pUnit) || !IsValidRecord(pPersonality)) return;
    const int nSlot = LeaderSlotOf(*pUnit, *pPersonality);
    if (nSlot >= 0) pUnit->SetLeaderPersonalityEnabled(nSlot, true);
}
