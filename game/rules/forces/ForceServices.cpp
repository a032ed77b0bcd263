#include "game/rules/forces/ForceServices.h"

#include "game/data/world/GorvData.h"

int SetAssignedSlotCountFromRank(CWorldData* pWorld, const CForceData* pForce, int nRankId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pWorld || !IsValidRecord(pForce) || !pForce->IsPlayerForce()) return 0;
    const CRankData* const pRank = pRoot->GetRank(nRankId);
    if (!IsValidRecord(pRank)) return 0;
    pWorld->SetListedPersonCount(std::min(pRank->GetAssignedSlotCount(), CWorldData::kListedPersonSlots));
    return 1;
}
