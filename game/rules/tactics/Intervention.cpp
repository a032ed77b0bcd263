// The player's intervention with a chosen tactics.

#include "game/rules/tactics/Intervention.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/AttackPairing.h"
#include "game/rules/battle/BattleWorkPools.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/tactics/TacticsExecution.h"

using namespace intervention_refusal;

namespace {

constexpr int kRestTurns = 3;
constexpr int kArmyUnitKind = 27;
constexpr int kCityKind = 5;
constexpr int kGateKind = 6;

// The turns since the leader was listed in the world's short person list
// (his entry's value; 0 when he is not listed).
int ListedValueOf(const CWorldData& world, int nPersonId)
{
    for (int n = 0; n < world.GetListedPersonCount(); ++n) {
        if (world.GetListedPersonId(n) == nPersonId) return world.GetListedValue(n);
    }
    return 0;
}

bool ListsHoldHex(const qlib::ptr_list<CHexData*>& slot0, const qlib::ptr_list<CHexData*>& slot1,
                  const CHexData* pHex)
{
    for (const CHexData* const pHeld : slot0)
        if (pHeld == pHex) return true;
    for (const CHexData* const pHeld : slot1)
        if (pHeld == pHex) return true;
    return false;
}

} // namespace

CInterveneManager& CInterveneManager::GetInstance()
{
    static CInterveneManager s_manager;
    return s_manager;
}

bool CInterveneManager::CheckIntervention(const CArmyUnitData* pUnit, const CTacticsData* pTactics,
                                          int& nMessageId) const
{
    if (!IsValidRecord(pUnit) || !IsValidRecord(pTactics)) return false;
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return false;
    if (pWorld->GetElapsedTenDayPeriods() - ListedValueOf(*pWorld, pUnit->GetLeader()) < kRestTurns)
        return false;
    const CPersonData* const pLeader = pUnit->GetLeaderPerson();
    if (pLeader && (pLeader->GetPersonFlags() & CPersonData::kFlagRefusedIntervention) != 0) {
        nMessageId = kRefusedByLeader;
        return false;
    }
    if (pUnit->GetGauge(CArmyUnitData::kNoAttackGauge) != 0) {
        nMessageId = kNoAttack;
        return false;
    }
    if (!CanReachTarget(pUnit, pTactics, nMessageId)) return false;
    if (pUnit->GetTacticsWait(0) != 0) {
        nMessageId = kWaiting;
        return false;
    }
    return true;
}

bool CInterveneManager::CanReachTarget(const CArmyUnitData* pUnit, const CTacticsData* pTactics,
                                       int& nMessageId) const
{
    if (!IsValidRecord(pUnit) || !IsValidRecord(pTactics)) return false;
    const CHexData* const pUserHex = pUnit->GetHex();
    if (!pUserHex || pUnit->GetHexId() >= record_ids::kNoHex || !IsValidRecord(pUnit->GetFormation()))
        return false;
    const bool bLocked = pUnit->GetGauge(CArmyUnitData::kLockedTargetGauge) != 0;
    const int nRange = GetAttackRange(pUnit->GetHexId(), kArmyUnitKind, pUnit->GetLandFormation(),
                                      pUnit->GetWaterFormation()) > 1
                           ? 2
                           : 1;
    const int nForceId = pUnit->GetForceId();
    qlib::ptr_list<CHexData*> slot0;
    qlib::ptr_list<CHexData*> slot1;
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(pUserHex, nRange, hexes);
    bool bReached = false;
    for (const CHexData* const pHex : hexes) {
        int nKind = 0;
        int nId = 0;
        GetHexOccupant(pHex, nKind, nId);
        if (nKind != kArmyUnitKind && nKind != kCityKind && nKind != kGateKind) continue;
        if (bLocked && (nKind != pUnit->GetLockedTargetKind() || nId != pUnit->GetLockedTargetIndex()))
            continue;
        CollectTacticsHexes(slot0, slot1, pTactics, pUserHex, pHex, nForceId);
        if (!slot0.IsEmpty() || !slot1.IsEmpty()) {
            bReached = true;
            break;
        }
    }
    if (!bReached) {
        // A tactics centred on the user reaches its own hex without a target.
        CollectTacticsHexes(slot0, slot1, pTactics, pUserHex, nullptr, nForceId);
        bReached = ListsHoldHex(slot0, slot1, pUserHex);
    }
    hexes.ClearSharedList();
    slot0.ClearSharedList();
    slot1.ClearSharedList();
    if (!bReached) nMessageId = kOutOfReach;
    return bReached;
}

bool CInterveneManager::RequestIntervention(CArmyUnitData* pUnit, CTacticsData* pTactics,
                                            CHexData* pTargetHex)
{
    const bool bPending = m_pUnit || m_pTactics || m_pTargetHex;
    if (bPending && !GetRuleDialogs().IsProgressStateHeld()) return false;
    int nMessageId = 0;
    if (!CheckIntervention(pUnit, pTactics, nMessageId)) return false;
    m_pUnit = pUnit;
    m_pTactics = pTactics;
    m_pTargetHex = pTargetHex;
    return true;
}

bool CInterveneManager::HasRequest() const
{
    return IsValidRecord(m_pUnit) && IsValidRecord(m_pTactics);
}

void CInterveneManager::ClearRequest()
{
    m_pUnit = nullptr;
    m_pTactics = nullptr;
    m_pTargetHex = nullptr;
}

int CInterveneManager::Process()
{
    CTacticsEffectManager& effects = CTacticsEffectManager::GetInstance();
    if (effects.m_nDestructionFlag != 0) {
        if (effects.HasQueuedEffects()) return 1;
        effects.m_nDestructionFlag = 0;
        return 0;
    }
    Execute();
    return effects.m_nDestructionFlag != 0 ? 1 : 0;
}

void CInterveneManager::Execute()
{
    int nMessageId = 0;
    if (!HasRequest() || !CheckIntervention(m_pUnit, m_pTactics, nMessageId)) {
        ClearRequest();
        return;
    }
    CTacticsManager::GetInstance().ExecuteTactics(m_pUnit, m_pTactics, m_pTargetHex);
    ClearRequest();
    GetRulePresentation().RefreshCommandBar(0);
}
