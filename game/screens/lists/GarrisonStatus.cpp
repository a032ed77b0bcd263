#include "game/screens/lists/GarrisonStatus.h"

#include "game/data/world/GorvData.h"

void GetGarrisonStatus(SGarrisonStatus& status, const CArmyUnitData* pUnit)
{
    status = {};
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit)) return;
    const CPersonData* const pLeader = pRoot->FindPerson(pUnit->GetLeader());
    if (!IsValidRecord(pLeader)) return;
    const CFootholdData* const pHome = pRoot->FindFoothold(pLeader->GetHomeFootholdId());
    if (!IsValidRecord(pHome) || pHome->GetFootholdId() != pLeader->GetHomeFootholdId()) return;
    if (pHome->GetHexId() != pUnit->GetHexId()) return;
    status.m_nKind = 1;
    status.m_nFootholdId = pHome->GetFootholdId();
    status.m_nGarrisoned = 1;
}
