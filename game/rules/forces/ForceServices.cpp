#include "game/rules/forces/ForceServices.h"

#include "game/data/world/GorvData.h"

int GetRelationLevel(const CForceData* pA, const CForceData* pB)
{
    if (!pA || !pB) return 0;
    const int nRelation = pA->GetRelation(pB->GetId());
    int nLevel = 0;
    for (const int nThreshold : kRelationLevelThresholds) {
        if (nRelation >= nThreshold) ++nLevel;
    }
    return nLevel;
}

int SumSoldiers(const CForceData* pForce, bool /*bWithUnits*/, bool /*bSecondFlag*/)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pForce)) return 0;
    long long nSum = 0;
    for (const CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
        if (IsValidRecord(pFoothold) && pFoothold->GetForceId() == pForce->GetId()) nSum += pFoothold->GetSoldiers();
    }
    return static_cast<int>(std::min<long long>(nSum, 0x7FFFFFFF));
}

bool BordersForce(const CForceData* pA, const CForceData* pB)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pA || !pB) return false;
    qlib::ptr_list<CFootholdData*> reachable;
    for (int nCity = 1; nCity <= record_ids::kMaxCity; ++nCity) {
        const CCityData* const pCity = pRoot->GetCity(nCity);
        if (!IsValidRecord(pCity) || pCity->GetForceId() != pA->GetId()) continue;
        pCity->GetReachableFootholds(reachable);
        for (const CFootholdData* const pFoothold : reachable) {
            if (pFoothold && pFoothold->GetForceId() == pB->GetId()) return true;
        }
    }
    return false;
}

int SetAssignedSlotCountFromRank(CWorldData* pWorld, const CForceData* pForce, int nRankId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pWorld || !IsValidRecord(pForce) || !pForce->IsPlayerForce()) return 0;
    const CRankData* const pRank = pRoot->GetRank(nRankId);
    if (!IsValidRecord(pRank)) return 0;
    pWorld->SetListedPersonCount(std::min(pRank->GetAssignedSlotCount(), CWorldData::kListedPersonSlots));
    return 1;
}
