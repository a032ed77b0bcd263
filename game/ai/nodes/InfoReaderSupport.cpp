#include "game/ai/nodes/InfoReaderSupport.h"

#include "game/ai/AgentAccessors.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"

namespace info_reads {

namespace {

constexpr int kAgentTroops = 2;
constexpr int kAgentDistrict = 3;
constexpr int kAgentForce = 4;

std::int32_t BonusShare(std::int32_t nValue, int nBonus)
{
    return static_cast<std::int32_t>(std::int64_t{nValue} * kBonusWeight * nBonus / kBonusDivisor);
}

} // namespace

std::int32_t RaisedByBonus(std::int32_t nValue, int nBonus)
{
    return static_cast<std::int32_t>(std::int64_t{nValue} + BonusShare(nValue, nBonus));
}

std::int32_t LoweredByBonus(std::int32_t nValue, int nBonus)
{
    return static_cast<std::int32_t>(std::int64_t{nValue} - BonusShare(nValue, nBonus));
}

int PersonBonus(const CPersonData* pPerson, int nBonus)
{
    return IsValidRecord(pPerson) ? pPerson->GetRuleCounter(nBonus - 1) : 0;
}

template <class TList> CPersonData* FindBestLeader(const TList& units)
{
    CPersonData* pBest = nullptr;
    for (const CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        CPersonData* const pLeader = pUnit->GetLeaderPerson();
        if (!IsValidRecord(pLeader)) continue;
        if (!pBest || pLeader->GetEffectiveAbility(0) > pBest->GetEffectiveAbility(0)) pBest = pLeader;
    }
    return pBest;
}

CPersonData* FindBestLeaderOf(const qlib::ptr_list<CArmyUnitData*>& units)
{
    return FindBestLeader(units);
}

CPersonData* FindActingLeader(const vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    switch (GetAgentType(pInstance)) {
    case kAgentForce: {
        const CForceData* const pForce = GetAgentForce(pInstance, pAgent);
        return IsValidRecord(pForce) ? pForce->GetRuler() : nullptr;
    }
    case kAgentDistrict: {
        const CDistrictData* const pDistrict = GetAgentDistrict(pInstance, pAgent);
        return IsValidRecord(pDistrict) ? pDistrict->GetLeaderPerson() : nullptr;
    }
    case kAgentTroops: {
        const CTroopsData* const pTroops = GetAgentTroops(pInstance, pAgent);
        if (!IsValidRecord(pTroops)) return nullptr;
        qlib::ptr_list<CArmyUnitData*> units;
        pTroops->GetArmyUnits(units);
        return FindBestLeader(units);
    }
    default:
        return nullptr;
    }
}

int ActingLeaderBonus(const vexa::BehaviorTreeInstance* pInstance, void* pAgent, int nBonus)
{
    return PersonBonus(FindActingLeader(pInstance, pAgent), nBonus);
}

std::int32_t SumDistrictSoldierStrength(int nDistrictId, int nLeaderBonus, std::int64_t nWeight)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    std::int32_t nSum = 0;
    for (const CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
        if (!pFoothold || pFoothold->GetDistrictId() != nDistrictId) continue;
        const std::int64_t nSoldiers = pFoothold->GetSoldiers();
        const std::int64_t nRaised = nSoldiers * nWeight * nLeaderBonus / kBonusDivisor + nSoldiers;
        nSum = static_cast<std::int32_t>(nSum + nRaised * pFoothold->GetMorale() / 100);
    }
    return nSum;
}

HeapPointerList* EmptiedListResult(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey,
                                   HeapListKind nKind)
{
    auto* const pList = static_cast<HeapPointerList*>(GetOrCreateHeapList(nKey, nKind, pInstance));
    if (pList) pList->ClearSharedList();
    return pList;
}

void AppendOnce(HeapPointerList& list, const void* pElement)
{
    if (!FindListElement(list, pElement)) list.AppendToSharedList(const_cast<void*>(pElement));
}

} // namespace info_reads
