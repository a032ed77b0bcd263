#include "game/rules/map/MapRules.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"

#include <utility>

namespace {
IMapRuleObserver* g_pObserver = nullptr;
const CTroopsData* g_pTroopsBeingDissolved = nullptr;

} // namespace

SFootholdCaps ComputeFootholdCaps(const CFootholdData* pFoothold)
{
    SFootholdCaps caps;
    if (!IsValidRecord(pFoothold)) return caps;
    if (pFoothold->GetDataType() != DataTypeCode::City || pFoothold->GetFootholdId() > record_ids::kMaxCity) {
        caps.m_nSoldiers = kGateSoldierCap;
        caps.m_nDurability = pFoothold->GetMaxDurability();
        return caps;
    }
    const int nSize = static_cast<const CCityData*>(pFoothold)->GetCitySize();
    caps.m_nGold = kCityGoldCapPerSize * nSize;
    caps.m_nFood = kCityGoldCapPerSize * nSize;
    caps.m_nSoldiers = kCitySoldierCapBase + kCitySoldierCapPerSize * nSize;
    caps.m_nDurability = kCityDurabilityBase + (nSize - 1) * kCityDurabilityPerSize;
    return caps;
}

int GetArmyUnitForceId(const CArmyUnitData* pUnit)
{
    return pUnit ? pUnit->GetForceId() : 0;
}

void ComputeTurnValuePairRule(const CFootholdData*, int, bool, int (&pair)[2])
{
    pair[0] = 0;
    pair[1] = 0;
}

SMonthlyAmounts RunMonthlyRule(CFootholdData*, int, bool, bool, bool)
{
    return {};
}

int ComputeGain1(const CAreaData*, int, int)
{
    return 0;
}

int ComputeGain2(const CAreaData*, int)
{
    return 0;
}

int EvaluateCityPost(const CAreaData*, int&)
{
    return 0;
}

bool IsArmyUnitFlagged(const CArmyUnitData* pUnit)
{
    return pUnit && pUnit->IsFlagBit0Set();
}

int ComputeDamageLevel(const CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold)) return 0;
    const int nCap = pFoothold->GetDurabilityCap();
    if (nCap <= 0) return 0;
    const int nPercent = (pFoothold->GetObjectParam() * 100 + nCap - 1) / nCap;
    if (nPercent > 100 || nPercent < 0) return 0;
    if (nPercent > 75) return 0;
    if (nPercent > 50) return 1;
    if (nPercent > 25) return 2;
    return 3;
}

IMapRuleObserver* SetMapRuleObserver(IMapRuleObserver* pObserver)
{
    return std::exchange(g_pObserver, pObserver);
}

void CheckAreaCountAchievement()
{
    if (g_pObserver) g_pObserver->OnAreaCountCheck();
}

bool DissolveTroops(CTroopsData* pTroops)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pTroops || pTroops->GetId() == 0 || pTroops == g_pTroopsBeingDissolved) return false;
    const CTroopsData* const pOuter = g_pTroopsBeingDissolved;
    g_pTroopsBeingDissolved = pTroops;
    const int nTroopsId = pTroops->GetId();
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (pUnit && pUnit->GetTroopsId() == nTroopsId) pUnit->SetTroopsId(0);
    }
    pTroops->Reset();
    g_pTroopsBeingDissolved = pOuter;
    if (g_pObserver) g_pObserver->OnTroopsDissolved(nTroopsId);
    return true;
}

void EvaluateArmyUnitMovement()
{
    if (g_pObserver) g_pObserver->OnArmyUnitMovementEvaluated();
}
