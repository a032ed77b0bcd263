// Choosing and carrying out a tactics: the candidates, the hexes they
// reach, the success roll, the links and the execution.

#include "game/rules/tactics/TacticsExecution.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/battle/AttackPairing.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/tactics/TacticsEffects.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

using battle::kArmyUnit;
using battle::kCity;
using battle::kGate;
using battle::kNone;

constexpr int kMaxCityId = record_ids::kMaxCity;
constexpr int kMaxGateId = 10;
constexpr int kMaxFootholdId = 61;
constexpr int kMaxTacticsId = 130;
constexpr int kMapHexes = kMapColumns * kMapRows;
// A foothold user's aptitude for every kind.
constexpr int kFootholdAptitude = 100;

// The effect kinds that act around the user rather than the target.
bool IsUserCentredKind(int nKind)
{
    return (nKind >= 5 && nKind <= 9) || nKind == 15 || nKind == 19 || nKind == 20 || nKind == 21;
}

CHexData* HexRecord(int nHexId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || nHexId < 0 || nHexId >= kMapHexes) return nullptr;
    return pRoot->GetHex(nHexId);
}

bool IsTutorialForcingTactics()
{
    return GetTutorialStatus().m_bRunning &&
           (GetTutorialRestrictions()[tactics::kTutorialTacticsByte] & tactics::kTutorialForcedTactics) != 0;
}

CHexData* UnitHex(const CArmyUnitData* pUnit)
{
    return pUnit ? HexRecord(pUnit->GetHexId()) : nullptr;
}

CHexData* FootholdHex(const CFootholdData* pFoothold)
{
    return pFoothold ? HexRecord(pFoothold->GetHexId()) : nullptr;
}

// A unit with wounded to heal: fewer soldiers than its leader's command
// limit.
bool HasWoundedToHeal(const CArmyUnitData& unit)
{
    const CPersonData* const pLeader = unit.GetLeaderPerson();
    return unit.GetWoundedSoldiers() > 0 && IsValidRecord(pLeader) &&
           unit.GetSoldiers() < pLeader->GetCommandLimit();
}

bool HasAnyUnitStatus(const CArmyUnitData& unit)
{
    for (int n = 0; n < CArmyUnitData::kGaugeSlots; ++n) {
        if (unit.GetGauge(n) != 0) return true;
    }
    return false;
}

bool HasAnyFootholdStatus(const CFootholdData& foothold)
{
    for (int n = 0; n < CFootholdData::kStatusCount; ++n) {
        if (foothold.GetStatus(n) != 0) return true;
    }
    return false;
}

// Whether a slot of the kind takes the hex: what stands there (kind, the
// unit or foothold) and its force against the user's.
bool SlotAccepts(int nEffectKind, const CTacticsData& tactics, int nOccupantKind, const CArmyUnitData* pUnit,
                 const CFootholdData* pFoothold, int nOccupantForce, int nUserForce, bool bUserHex)
{
    const bool bHostile = IsForceHostileTo(nUserForce, nOccupantForce);
    const bool bOwn = nOccupantForce == nUserForce;
    const bool bUnit = nOccupantKind == kArmyUnit;
    const bool bFoothold = nOccupantKind == kCity || nOccupantKind == kGate;
    switch (nEffectKind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 16:
        return bHostile;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 22:
        return bUnit && bHostile;
    case 15:
        return bOwn;
    case 17:
        return !bUserHex;
    case 18:
        return bFoothold && bHostile;
    case 19:
        if (!bOwn) return false;
        if (bUnit) return HasAnyUnitStatus(*pUnit);
        return bFoothold && HasAnyFootholdStatus(*pFoothold);
    case 20:
        return bUnit && bOwn && HasWoundedToHeal(*pUnit);
    case 23:
        return bHostile && (bUnit || (bFoothold && tactics.IsUsableAgainstFootholds()));
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 21:
        return bUnit && bOwn;
    default:
        return false;
    }
}

void CollectSlotHexes(qlib::ptr_list<CHexData*>& list, int nSlot, const CTacticsData& tactics,
                      const CHexData* pUserHex, const CHexData* pTargetHex, int nForceId)
{
    const int nKind = tactics.GetEffectKind(nSlot);
    if (nKind == 0) return;
    if (nKind == tactics::kEffectIgnite && pTargetHex &&
        !IsForceHostileTo(nForceId, pTargetHex->GetForceId()))
        return;
    const CHexData* const pCentre = IsUserCentredKind(nKind) ? pUserHex : pTargetHex;
    if (!pCentre) return;
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(pCentre, tactics.GetEffectRange(nSlot), hexes);
    // The centre goes in front: a range of 0 reaches it alone.
    auto first = hexes.begin();
    hexes.InsertBefore(first, const_cast<CHexData*>(pCentre));

    const CGorvData* const pRoot = GetGorvData();
    std::vector<int> countedObjects;
    for (CHexData* const pHex : hexes) {
        int nOccupantKind = kNone;
        int nOccupantId = 0;
        GetHexOccupant(pHex, nOccupantKind, nOccupantId);
        const bool bEmpty = nOccupantKind == kNone;
        if (bEmpty && nKind != tactics::kEffectIgnite) continue;
        int nOccupantForce = 0;
        const CArmyUnitData* pUnit = nullptr;
        const CFootholdData* pFoothold = nullptr;
        if (nOccupantKind == kCity || nOccupantKind == kGate) {
            if (!tactics.IsUsableAgainstFootholds()) continue;
            const CObjectData* const pObject = pHex->GetObject();
            if (!IsValidRecord(pObject)) continue;
            const int nObjectId = pObject->GetId();
            if (std::find(countedObjects.begin(), countedObjects.end(), nObjectId) != countedObjects.end())
                continue;
            pFoothold = FindLocationFoothold(nOccupantKind, nOccupantId);
            const int nMaxId = nOccupantKind == kCity ? kMaxCityId : kMaxGateId;
            if (nOccupantId > nMaxId || !IsValidRecord(pFoothold)) continue;
            if (pRoot && pRoot->IsSecondRecordOfAnnihilation(pFoothold)) continue;
            countedObjects.push_back(nObjectId);
            nOccupantForce = pObject->GetForceId();
        } else if (nOccupantKind == kArmyUnit) {
            pUnit = pRoot ? pRoot->GetArmyUnit(nOccupantId) : nullptr;
            if (!IsValidRecord(pUnit) || IsMarkedForAnnihilation(pUnit)) continue;
            nOccupantForce = pUnit->GetForceId();
        } else if (nKind != tactics::kEffectIgnite) {
            continue;
        }
        if (SlotAccepts(nKind, tactics, nOccupantKind, pUnit, pFoothold, nOccupantForce, nForceId,
                        pHex == pUserHex)) {
            list.AppendToSharedList(pHex);
        }
    }
}

// The k-th entry of a list.
template <class T> T NthOf(const qlib::ptr_list<T>& list, int k)
{
    int n = 0;
    for (T const p : list) {
        if (n++ == k) return p;
    }
    return nullptr;
}

bool Contains(const qlib::ptr_list<CArmyUnitData*>& list, const CArmyUnitData* pUnit)
{
    for (const CArmyUnitData* const p : list) {
        if (p == pUnit) return true;
    }
    return false;
}

// avg = trunc(sum / (links + 1)) clamped to the counters' range.
int AverageWait(int nSum, int nLinks)
{
    const float fAverage = std::trunc(static_cast<float>(nSum) / static_cast<float>(nLinks + 1));
    return std::clamp(static_cast<int>(fAverage), 0, tactics::kMaxWait);
}

} // namespace

// --- Uses ----------------------------------------------------------------

CFootholdData* FindLocationFoothold(int nKind, int nId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    if (nKind == kCity) return pRoot->GetCity(nId);
    if (nKind == kGate) return pRoot->GetGate(nId);
    return nullptr;
}

TacticsUse* AppendTacticsUse(FixedPoolList<TacticsUse>& uses, int nUserKind, int nUserId,
                             CTacticsData* pTactics, const qlib::ptr_list<CHexData*>& slot0,
                             const qlib::ptr_list<CHexData*>& slot1)
{
    TacticsUse* const pUse = uses.Acquire();
    if (!pUse) return nullptr;
    pUse->userKind = nUserKind;
    pUse->userId = static_cast<std::uint16_t>(nUserId);
    pUse->tactics = pTactics;
    pUse->slot0Hexes.AssignFrom(slot0);
    pUse->slot1Hexes.AssignFrom(slot1);
    return pUse;
}

void CopyTacticsHexList(const TacticsUse& use, int nSlot, qlib::ptr_list<CHexData*>& list)
{
    if (nSlot == 0)
        list.AssignFrom(use.slot0Hexes);
    else if (nSlot == 1)
        list.AssignFrom(use.slot1Hexes);
    else
        list.ClearSharedList();
}

// --- Hexes ---------------------------------------------------------------

void CollectTacticsHexes(qlib::ptr_list<CHexData*>& slot0, qlib::ptr_list<CHexData*>& slot1,
                         const CTacticsData* pTactics, const CHexData* pUserHex, const CHexData* pTargetHex,
                         int nForceId)
{
    slot0.ClearSharedList();
    slot1.ClearSharedList();
    if (!IsValidRecord(pTactics) || !pUserHex) return;
    CollectSlotHexes(slot0, 0, *pTactics, pUserHex, pTargetHex, nForceId);
    CollectSlotHexes(slot1, 1, *pTactics, pUserHex, pTargetHex, nForceId);
}

// --- Candidates and the roll ----------------------------------------------

void CTacticsManager::CollectUnitTactics(qlib::ptr_list<CTacticsData*>& list, bool bFootholdsOnly) const
{
    list.ClearSharedList();
    if (!m_pUserUnit) return;
    qlib::ptr_list<CTacticsData*> available;
    m_pUserUnit->CollectAvailableTactics(available);
    for (CTacticsData* const pTactics : available) {
        if (bFootholdsOnly && !pTactics->IsUsableAgainstFootholds()) continue;
        list.AppendToSharedList(pTactics);
    }
}

void CTacticsManager::CollectFootholdTactics(qlib::ptr_list<CTacticsData*>& list) const
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(m_pUserFoothold) || !IsValidRecord(m_pUserFoothold->GetGovernor())) return;
    const int nId = m_pUserFoothold->GetTacticsId();
    CTacticsData* const pTactics = pRoot->GetTactics(nId > kMaxTacticsId ? 0 : nId);
    if (IsValidRecord(pTactics)) list.AppendToSharedList(pTactics);
}

CTacticsData* CTacticsManager::ChooseTactics(const qlib::ptr_list<CTacticsData*>& candidates) const
{
    const CHexData* pUserHex = nullptr;
    int nUserForce = 0;
    if (m_pUserUnit) {
        pUserHex = UnitHex(m_pUserUnit);
        nUserForce = m_pUserUnit->GetForceId();
    } else if (m_pUserFoothold) {
        pUserHex = FootholdHex(m_pUserFoothold);
        nUserForce = m_pUserFoothold->GetForceId();
    }
    const CHexData* pTargetHex = nullptr;
    if (m_pTargetUnit)
        pTargetHex = UnitHex(m_pTargetUnit);
    else if (m_pTargetFoothold)
        pTargetHex = FootholdHex(m_pTargetFoothold);
    if (!pUserHex || !pTargetHex) return nullptr;
    const CTerrainData* const pTerrain = pUserHex->GetTerrain();
    if (!IsValidRecord(pTerrain)) return nullptr;

    int nBase = 5;
    for (CTacticsData* const pTactics : candidates) {
        const int nSeed = nBase++;
        const int nKind = std::min(pTactics->GetTacticsKind(), CTacticsData::kAptitudeKinds - 1);
        int nAptitude = 0;
        if (m_pUserUnit) {
            const CFormationData* const pFormation = m_pUserUnit->GetFormation();
            if (!IsValidRecord(pFormation)) return nullptr;
            nAptitude = pFormation->GetTacticsAptitude(nKind);
        } else {
            nAptitude = m_pUserFoothold->GetFootholdId() <= kMaxFootholdId ? kFootholdAptitude : 0;
        }
        const int nTerrainAptitude = pTerrain->GetTacticsAptitude(nKind);
        int nPercentSum = 0;
        const float fSupport = ComputeAreaControlFactor(pUserHex, nUserForce, nPercentSum);
        const float fChance = std::min(100.0f, 4.0f * static_cast<float>(nAptitude) / 100.0f *
                                                   static_cast<float>(nTerrainAptitude) / 100.0f * fSupport);
        bool bSuccess = false;
        if (fChance > 0.0f) {
            const int nRoll =
                RandomBelowSeeded(10000, 1, nSeed * pUserHex->GetId(), pTargetHex->GetId() * 2, 0, 0);
            bSuccess = nRoll < static_cast<int>(std::trunc(fChance * 10000.0f / 100.0f));
        }
        if (IsTutorialForcingTactics()) bSuccess = pTactics->IsInIdRange31To130();
        if (bSuccess) return pTactics;
    }
    return nullptr;
}

// --- Links ---------------------------------------------------------------

CTacticsLinkFunc::CTacticsLinkFunc(CArmyUnitData* pUserUnit, CArmyUnitData* pTargetUnit,
                                   CFootholdData* pTargetFoothold, bool bForced)
    : m_pUserUnit(pUserUnit), m_bForced(bForced)
{
    if (pTargetUnit)
        m_pTargetHex = UnitHex(pTargetUnit);
    else if (pTargetFoothold)
        m_pTargetHex = FootholdHex(pTargetFoothold);
}

void SortSharedListByHexDistance(qlib::ptr_list<CArmyUnitData*>& list, int nHexId)
{
    list.Sort([nHexId](const CArmyUnitData* pA, const CArmyUnitData* pB) {
        const int nDistanceA = HexDistance(nHexId, pA->GetHexId());
        const int nDistanceB = HexDistance(nHexId, pB->GetHexId());
        if (nDistanceA != nDistanceB) return nDistanceA < nDistanceB;
        const int nAbilityA = pA->GetLeaderEffectiveAbility(0);
        const int nAbilityB = pB->GetLeaderEffectiveAbility(0);
        if (nAbilityA != nAbilityB) return nAbilityA > nAbilityB;
        return pA->GetId() < pB->GetId();
    });
}

void AddSupportingUnits(const CTacticsLinkFunc& search, qlib::ptr_list<CArmyUnitData*>& list,
                        const CArmyUnitData* pUnit)
{
    if (!search.m_pTargetHex || !IsValidRecord(pUnit)) return;
    qlib::ptr_list<CArmyUnitData*> supporting;
    pUnit->CollectSupportingUnits(supporting);
    for (CArmyUnitData* const pSupporting : supporting) {
        if (!Contains(list, pSupporting)) list.AppendToSharedList(pSupporting);
    }
}

int CTacticsLinkFunc::CollectLinks(FixedPoolList<TacticsUse>& uses) const
{
    if (!IsValidRecord(m_pUserUnit)) return 0;
    const int nUserHex = m_pUserUnit->GetHexId();
    qlib::ptr_list<CArmyUnitData*> candidates;
    AddSupportingUnits(*this, candidates, m_pUserUnit);
    if (!candidates.IsEmpty()) {
        // The units engaged with the supporting units join too.
        const qlib::ptr_list<CArmyUnitData*> first(candidates);
        for (CArmyUnitData* const pUnit : first) AddSupportingUnits(*this, candidates, pUnit);
        SortSharedListByHexDistance(candidates, nUserHex);
    }
    const CPersonData* const pLeader = m_pUserUnit->GetLeaderPerson();
    if (!IsValidRecord(pLeader)) return 0;
    return LinkTactics(*this, uses, candidates, pLeader);
}

int LinkTactics(const CTacticsLinkFunc& search, FixedPoolList<TacticsUse>& uses,
                const qlib::ptr_list<CArmyUnitData*>& candidates, const CPersonData* pUserLeader)
{
    int nLinks = 0;
    for (CArmyUnitData* const pUnit : candidates) {
        if (nLinks >= tactics::kMaxLinks) break;
        const CPersonData* const pLeader = pUnit->GetLeaderPerson();
        if (pLeader == pUserLeader) continue;
        qlib::ptr_list<CTacticsData*> available;
        pUnit->CollectAvailableTactics(available);
        if (available.IsEmpty()) continue;
        if (!search.m_bForced && pUnit->IsListedLongEnough() && IsValidRecord(pLeader) &&
            (pLeader->GetPersonFlags() & CPersonData::kFlagRefusedIntervention) == 0)
            continue;
        const int nLevel = GetPersonBondLevel(pUserLeader, pLeader);
        if (nLevel < 1 || nLevel > 5) continue;
        const int nChance = std::min(100, tactics::kLinkChanceByBond[nLevel]);
        bool bSuccess =
            nChance > 0 && RandomBelowSeeded(10000, 1, pUnit->GetId(), nLinks, 0, 0) < nChance * 10000 / 100;
        if (IsTutorialForcingTactics()) bSuccess = true;
        if (!bSuccess) continue;

        // Every available tactics that reaches something is a candidate;
        // one of them is drawn.
        struct SCandidate {
            CTacticsData* m_pTactics = nullptr;
            qlib::ptr_list<CHexData*> m_slot0;
            qlib::ptr_list<CHexData*> m_slot1;
        };
        std::array<SCandidate, tactics::kMaxAvailableTactics> reaching;
        int nReaching = 0;
        CHexData* const pUnitHex = UnitHex(pUnit);
        for (CTacticsData* const pTactics : available) {
            if (nReaching >= tactics::kMaxAvailableTactics) break;
            SCandidate& candidate = reaching[static_cast<std::size_t>(nReaching)];
            CollectTacticsHexes(candidate.m_slot0, candidate.m_slot1, pTactics, pUnitHex, search.m_pTargetHex,
                                pUnit->GetForceId());
            if (candidate.m_slot0.IsEmpty() && candidate.m_slot1.IsEmpty()) continue;
            candidate.m_pTactics = pTactics;
            ++nReaching;
        }
        if (nReaching == 0) continue;
        const int k = RandomBelowSeeded(nReaching, 1, pUnit->GetId(), nLinks, 0, 0);
        const SCandidate& chosen = reaching[static_cast<std::size_t>(k)];
        if (!AppendTacticsUse(uses, kArmyUnit, pUnit->GetId(), chosen.m_pTactics, chosen.m_slot0,
                              chosen.m_slot1))
            break;
        ++nLinks;
    }
    return nLinks;
}

// --- Execution -----------------------------------------------------------

namespace {

// Applies every use of the pool and sets the users' wait counters; the
// number of uses applied is not needed, the wait sum is.
void ApplyAllUses(CTacticsManager& manager, int nLinks, int nTargetHexId, bool bIntervention)
{
    int nWaitSum = 0;
    for (TacticsUse& use : manager.Uses()) {
        if (!IsValidRecord(use.tactics)) continue;
        TacticsEffectContext context;
        context.tactics = use.tactics;
        context.linkCount = nLinks;
        context.targetHexId = nTargetHexId;
        context.interventionFlag = bIntervention ? 1 : 0;
        ApplyTacticsUse(manager, &use, context);
        nWaitSum += use.tactics->GetWaitTime();
    }
    const int nAverage = AverageWait(nWaitSum, nLinks);
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (const TacticsUse& use : manager.Uses()) {
        if (use.userKind == kArmyUnit) {
            CArmyUnitData* const pUnit = pRoot->GetArmyUnit(use.userId);
            if (!IsValidRecord(pUnit)) continue;
            pUnit->SetTacticsWait(0, nAverage);
            pUnit->SetTacticsWait(1, tactics::kMaxWait);
            pUnit->SetTacticsWait(2, tactics::kMaxWait);
        } else if (!bIntervention && (use.userKind == kCity || use.userKind == kGate)) {
            CFootholdData* const pFoothold = FindLocationFoothold(use.userKind, use.userId);
            if (!IsValidRecord(pFoothold)) continue;
            pFoothold->AddToTacticsWait(nAverage - pFoothold->GetTacticsWait());
        }
    }
}

} // namespace

bool CTacticsManager::TryTactics(const SBattleAttackParam& source, const SBattleLocation& target)
{
    Reset();
    const CHexData* const pSourceHex = HexRecord(source.hexId);
    const CHexData* const pTargetHex = HexRecord(target.hexId);
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pSourceHex || !pTargetHex) return false;

    int nUserForce = 0;
    if (source.kind == kArmyUnit) {
        CArmyUnitData* const pUnit = pRoot->GetArmyUnit(source.id);
        if (!IsValidRecord(pUnit)) return false;
        m_pUserUnit = pUnit;
        nUserForce = pUnit->GetForceId();
    } else if (source.kind == kCity || source.kind == kGate) {
        CFootholdData* const pFoothold = FindLocationFoothold(source.kind, source.id);
        if (!IsValidRecord(pFoothold)) return false;
        m_pUserFoothold = pFoothold;
        nUserForce = pFoothold->GetForceId();
    } else {
        return false;
    }

    if (target.kind == kArmyUnit) {
        CArmyUnitData* const pUnit = pRoot->GetArmyUnit(target.id);
        if (IsValidRecord(pUnit)) m_pTargetUnit = pUnit;
    } else if (target.kind == kCity || target.kind == kGate) {
        CFootholdData* const pFoothold = FindLocationFoothold(target.kind, target.id);
        if (IsValidRecord(pFoothold)) m_pTargetFoothold = pFoothold;
    }
    if (!m_pTargetUnit && !m_pTargetFoothold) return false;

    qlib::ptr_list<CTacticsData*> candidates;
    if (m_pUserUnit)
        CollectUnitTactics(candidates, target.kind == kCity);
    else
        CollectFootholdTactics(candidates);

    // Candidates that reach nothing go; the others keep their hexes.
    std::map<const CTacticsData*, std::pair<qlib::ptr_list<CHexData*>, qlib::ptr_list<CHexData*>>> reached;
    std::vector<CTacticsData*> remaining;
    for (CTacticsData* const pTactics : candidates) {
        qlib::ptr_list<CHexData*> slot0;
        qlib::ptr_list<CHexData*> slot1;
        CollectTacticsHexes(slot0, slot1, pTactics, pSourceHex, pTargetHex, nUserForce);
        if (slot0.IsEmpty() && slot1.IsEmpty()) continue;
        remaining.push_back(pTactics);
        reached[pTactics] = {slot0, slot1};
    }
    if (remaining.empty()) return false;

    // The seeded order: each draw moves one of the candidates still to
    // place to the end of the new order.
    qlib::ptr_list<CTacticsData*> ordered;
    const CWorldData* const pWorld = pRoot->GetWorldState();
    const int nHour = pWorld ? pWorld->GetCurrentHour() : 0;
    for (int i = 0; !remaining.empty(); ++i) {
        const int n = static_cast<int>(remaining.size());
        const int k = n > 1 ? RandomBelowSeeded(n, 1, source.id, i, nHour, 0) : 0;
        ordered.AppendToSharedList(remaining[static_cast<std::size_t>(k)]);
        remaining.erase(remaining.begin() + k);
    }

    CTacticsData* const pChosen = ChooseTactics(ordered);
    if (!pChosen) return false;
    const auto& hexes = reached[pChosen];
    if (!AppendTacticsUse(m_uses, source.kind, source.id, pChosen, hexes.first, hexes.second)) return false;

    int nLinks = 0;
    if (m_pUserUnit) {
        const CTacticsLinkFunc search(m_pUserUnit, m_pTargetUnit, m_pTargetFoothold, false);
        nLinks = search.CollectLinks(m_uses);
    }
    ApplyAllUses(*this, nLinks, target.hexId, false);
    CTacticsEffectManager::GetInstance().QueueEffectSet(m_effectSet);
    return true;
}

bool CTacticsManager::ExecuteTactics(CArmyUnitData* pUnit, CTacticsData* pTactics, CHexData* pTargetHex)
{
    if (!IsValidRecord(pUnit) || !IsValidRecord(pTactics) || !pTargetHex) return false;
    Reset();
    m_pUserUnit = pUnit;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    int nKind = kNone;
    int nId = 0;
    GetHexOccupant(pTargetHex, nKind, nId);
    if (nKind == kCity || nKind == kGate) {
        m_pTargetFoothold = FindLocationFoothold(nKind, nId);
    } else if (nKind == kArmyUnit) {
        CArmyUnitData* const pTarget = pRoot->GetArmyUnit(nId);
        if (IsValidRecord(pTarget)) m_pTargetUnit = pTarget;
    }
    if (!m_pTargetUnit && !m_pTargetFoothold) return false;

    qlib::ptr_list<CHexData*> slot0;
    qlib::ptr_list<CHexData*> slot1;
    CollectTacticsHexes(slot0, slot1, pTactics, UnitHex(pUnit), pTargetHex, pUnit->GetForceId());
    if (slot0.IsEmpty() && slot1.IsEmpty()) return false;
    if (!AppendTacticsUse(m_uses, kArmyUnit, pUnit->GetId(), pTactics, slot0, slot1)) return false;
    const CTacticsLinkFunc search(pUnit, m_pTargetUnit, m_pTargetFoothold, true);
    const int nLinks = search.CollectLinks(m_uses);
    ApplyAllUses(*this, nLinks, pTargetHex->GetId(), true);
    CTacticsEffectManager::GetInstance().QueueEffectSet(m_effectSet);
    return true;
}
