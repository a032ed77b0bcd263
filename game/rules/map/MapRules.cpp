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

int GetArmyUnitForceId(const CArmyUnitData* pUnit)
{
    return pUnit ? pUnit->GetForceId() : 0;
}

int EvaluateCityPost(const CAreaData*, int&)
{
    return 0;
}

bool IsArmyUnitFlagged(const CArmyUnitData* pUnit)
{
    return pUnit && pUnit->IsFlagBit0Set();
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
    // The reset lets the AI forget the troops.
    pTroops->Reset();
    g_pTroopsBeingDissolved = pOuter;
    if (g_pObserver) g_pObserver->OnTroopsDissolved(nTroopsId);
    return true;
}

void EvaluateArmyUnitMovement()
{
    if (g_pObserver) g_pObserver->OnArmyUnitMovementEvaluated();
}
