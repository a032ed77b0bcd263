// The personality conditions, the nearby-unit match and the projection.

#include "game/rules/armies/PersonalityProjection.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceRelations.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace {

using personality::kModeActivation;
using personality::kNearbyRings;

constexpr int kMaxPersonId = 6000;
constexpr int kReceivedSlots = CArmyUnitData::kMemberSlots;
constexpr int kLeaderSlots = CPersonData::kPersonalitySlots;
// The condition flag whose value 2 kind 4 tests.
constexpr int kConditionFlagValue2 = 0x02;
// The terrain categories the conditions tell apart.
constexpr int kCategoryOpen = 4;
// Terrains 15..18.
constexpr int kFirstSpecialTerrain = 15;
constexpr int kLastSpecialTerrain = 18;
// Special forces a condition watches for.
constexpr int kFirstSpecialForce = 46;
constexpr int kLastWatchedSpecialForce = 50;
constexpr int kGenderFemale = 1;
constexpr int kGenderMale = 0;

using ConditionRoutine = int (*)(int nKind, std::int32_t nParam, CArmyUnitData* pUnit, int nPartnerId,
                                 int nMode, qlib::ptr_list<CArmyUnitData*>& candidates);

int Accept(CArmyUnitData* pUnit, int nMode, qlib::ptr_list<CArmyUnitData*>& candidates)
{
    if (nMode == kModeActivation) AddArmyUnitToListOnce(candidates, pUnit);
    return 1;
}

bool IsValidUnit(const CArmyUnitData* pUnit)
{
    return IsValidRecord(pUnit);
}

int TerrainCategory(const CArmyUnitData& unit)
{
    const CTerrainData* const pTerrain = unit.GetTerrain();
    return pTerrain ? pTerrain->GetTerrainCategory() : 0;
}

const CFormationData* LandFormation(const CArmyUnitData& unit)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetFormation(unit.GetLandFormation()) : nullptr;
}

bool HasSingledOutFormationFlag(const CFormationData* pFormation)
{
    return pFormation && (pFormation->GetFormationFlags() & CFormationData::kFlagSingledOut) != 0;
}

int LeaderGender(const CArmyUnitData& unit)
{
    const CPersonData* const pLeader = unit.GetLeaderPerson();
    return pLeader ? pLeader->GetGender() : -1;
}

// The kinds the routines below answer for.
bool IsKind(int nKind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), nKind) != kinds.end();
}

// Kinds that accept the unit itself on a test of the unit alone: 1, 4..8,
// 36 without a validity test, the others only for a valid unit.
int UnitRoutine(int nKind, std::int32_t nParam, CArmyUnitData* pUnit, int nPartnerId, int nMode,
                qlib::ptr_list<CArmyUnitData*>& candidates)
{
    (void)nPartnerId;
    if (!pUnit) return 0;
    const CArmyUnitData& unit = *pUnit;
    bool bHolds = false;
    switch (nKind) {
    case 1:
        bHolds = unit.GetUnitKind() == CArmyUnitData::kFightingUnit;
        break;
    case 4:
        bHolds = (unit.GetConditionFlags() & kConditionFlagValue2) == 0;
        break;
    case 5:
        bHolds = unit.GetGauge(0) != 0 || unit.GetGauge(1) != 0 || unit.GetGauge(2) != 0;
        break;
    case 6:
        bHolds = unit.GetGauge(CArmyUnitData::kNoAttackGauge) != 0;
        break;
    case 7:
        bHolds = unit.GetGauge(CArmyUnitData::kHoldPositionGauge) != 0;
        break;
    case 8:
        bHolds = unit.GetGauge(CArmyUnitData::kLockedTargetGauge) != 0;
        break;
    case 36:
        bHolds = true;
        break;
    case 37:
        bHolds = TerrainCategory(unit) != kCategoryOpen && !HasSingledOutFormationFlag(LandFormation(unit)) &&
                 unit.GetUnitKind() == CArmyUnitData::kFightingUnit;
        break;
    default:
        if (!IsValidUnit(pUnit)) return 0;
        switch (nKind) {
        case 11:
            bHolds = true;
            break;
        case 12: {
            const CFormationData* const pFormation = LandFormation(unit);
            bHolds = IsValidRecord(pFormation) && HasSingledOutFormationFlag(pFormation);
            break;
        }
        case 13:
            bHolds = unit.GetUnitKind() == CArmyUnitData::kTransportUnit;
            break;
        case 14:
            bHolds = TerrainCategory(unit) == 4;
            break;
        case 15:
            bHolds = TerrainCategory(unit) == 3;
            break;
        case 16:
            bHolds = TerrainCategory(unit) == 2;
            break;
        case 17:
            bHolds = TerrainCategory(unit) == 3 || TerrainCategory(unit) == 5;
            break;
        case 18:
            bHolds = TerrainCategory(unit) == 6;
            break;
        case 19:
            bHolds = TerrainCategory(unit) != kCategoryOpen;
            break;
        case 20:
            bHolds = unit.GetSoldiers() <= nParam;
            break;
        case 25:
            bHolds = unit.GetOrderKind() == CArmyUnitData::kOrderReturnHomeCity ||
                     unit.GetOrderKind() == CArmyUnitData::kOrderReturnHomeGate;
            break;
        case 28: {
            const CHexData* const pHex = unit.GetHex();
            const int nTerrain = pHex ? pHex->GetTerrainId() : 0;
            bHolds = nTerrain >= kFirstSpecialTerrain && nTerrain <= kLastSpecialTerrain;
            break;
        }
        case 34: {
            const CHexData* const pHex = unit.GetHex();
            const CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
            bHolds = pArea && pArea->GetForceId() == unit.GetForceId();
            break;
        }
        default:
            return 0;
        }
    }
    return bHolds ? Accept(pUnit, nMode, candidates) : 0;
}

// Kinds that look for matching units nearby: the rings, same force or
// another, and a female leader looking for male ones.
int NearbyRoutine(int nKind, std::int32_t nParam, CArmyUnitData* pUnit, int nPartnerId, int nMode,
                  qlib::ptr_list<CArmyUnitData*>& candidates)
{
    (void)nParam;
    if (!IsValidUnit(pUnit)) return 0;
    int nRings = 1;
    bool bSameForce = true;
    bool bGender = false;
    switch (nKind) {
    case 2:
        break;
    case 3:
        bSameForce = false;
        break;
    case 9:
        nRings = kNearbyRings;
        break;
    case 10:
        nRings = kNearbyRings;
        bSameForce = false;
        break;
    case 21:
        nRings = kNearbyRings;
        bGender = true;
        break;
    case 22:
        nRings = kNearbyRings;
        bSameForce = false;
        bGender = true;
        break;
    case 23:
        bGender = true;
        break;
    case 24:
        bSameForce = false;
        bGender = true;
        break;
    default:
        return 0;
    }
    if (bGender && LeaderGender(*pUnit) != kGenderFemale) return 0;
    return pUnit->MatchNearbyUnits(nRings, bSameForce, bGender, kGenderMale, nPartnerId, nMode, candidates)
               ? 1
               : 0;
}

// Kinds that count the units around: two hostile ones within a ring (26,
// the marked ones too), three of the own force (31) or three hostile ones
// (32) within three rings, or a hostile special force within three rings
// (38, which accepts those units).
int CountingRoutine(int nKind, std::int32_t nParam, CArmyUnitData* pUnit, int nPartnerId, int nMode,
                    qlib::ptr_list<CArmyUnitData*>& candidates)
{
    (void)nParam;
    (void)nPartnerId;
    if (!IsKind(nKind, {26, 31, 32, 38}) || !IsValidUnit(pUnit)) return 0;
    const int nForce = pUnit->GetForceId();
    qlib::ptr_list<CArmyUnitData*> around;
    pUnit->CollectArmyUnitsInRange(nKind == 26 ? 1 : kNearbyRings, around);
    int nCount = 0;
    bool bAny = false;
    for (CArmyUnitData* const pOther : around) {
        const int nOtherForce = pOther->GetForceId();
        if (nKind == 26) {
            if (IsForceHostileTo(nForce, nOtherForce)) ++nCount;
            continue;
        }
        if (IsMarkedForAnnihilation(pOther)) continue;
        if (nKind == 31) {
            if (nOtherForce == nForce) ++nCount;
        } else if (nKind == 32) {
            if (nOtherForce != nForce && IsForceHostileTo(nForce, nOtherForce)) ++nCount;
        } else if (nOtherForce != nForce && nOtherForce >= kFirstSpecialForce &&
                   nOtherForce <= kLastWatchedSpecialForce && IsForceHostileTo(nForce, nOtherForce)) {
            bAny = true;
            if (nMode == kModeActivation) AddArmyUnitToListOnce(candidates, pOther);
        }
    }
    if (nKind == 38) return bAny ? 1 : 0;
    const int nNeeded = nKind == 26 ? 2 : 3;
    return nCount >= nNeeded ? Accept(pUnit, nMode, candidates) : 0;
}

const std::array<ConditionRoutine, personality::kConditionKinds>& RoutineTable()
{
    static const std::array<ConditionRoutine, personality::kConditionKinds> table = [] {
        std::array<ConditionRoutine, personality::kConditionKinds> routines{};
        for (const int nKind :
             {1, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 25, 28, 34, 36, 37}) {
            routines[static_cast<std::size_t>(nKind)] = &UnitRoutine;
        }
        for (const int nKind : {2, 3, 9, 10, 21, 22, 23, 24})
            routines[static_cast<std::size_t>(nKind)] = &NearbyRoutine;
        for (const int nKind : {26, 31, 32, 38}) routines[static_cast<std::size_t>(nKind)] = &CountingRoutine;
        return routines;
    }();
    return table;
}

int FindReceivedSlot(const CArmyUnitData& unit, int nPersonalityId, int nPersonId)
{
    for (int n = 0; n < kReceivedSlots; ++n) {
        if (unit.GetMemberPersonality(n) == nPersonalityId && unit.GetMemberPerson(n) == nPersonId) return n;
    }
    return -1;
}

int FindFreeReceivedSlot(const CArmyUnitData& unit)
{
    for (int n = 0; n < kReceivedSlots; ++n) {
        if (unit.GetMemberPersonality(n) == 0) return n;
    }
    return -1;
}

} // namespace

void AddArmyUnitToListOnce(qlib::ptr_list<CArmyUnitData*>& list, CArmyUnitData* pUnit)
{
    for (const CArmyUnitData* const p : list) {
        if (p == pUnit) return;
    }
    list.AppendToSharedList(pUnit);
}

int EvaluatePersonalityCondition(CArmyUnitData* pUnit, const CPersonalityData* pPersonality, int nMode,
                                 qlib::ptr_list<CArmyUnitData*>& candidates)
{
    if (!pPersonality || IsMarkedForAnnihilation(pUnit)) return 0;
    const bool bActivation = nMode == kModeActivation;
    const int nKind = bActivation ? pPersonality->GetTriggerKind() : pPersonality->GetRecipientCondition();
    const std::int32_t nParam =
        bActivation ? pPersonality->GetTriggerParam() : pPersonality->GetRecipientParam();
    if (nKind < 0 || nKind >= personality::kConditionKinds) return 0;
    const ConditionRoutine routine = RoutineTable()[static_cast<std::size_t>(nKind)];
    if (!routine) return 0;
    return routine(nKind, nParam, pUnit, pPersonality->GetPartnerPersonId(), nMode, candidates) != 0 ? 1 : 0;
}

bool CArmyUnitData::MatchNearbyUnits(int nRings, bool bSameForce, bool bGenderTest, int nGender,
                                     int nPartnerId, int nMode,
                                     qlib::ptr_list<CArmyUnitData*>& candidates) const
{
    const int nForce = GetForceId();
    const bool bPartner = nPartnerId >= 1 && nPartnerId <= kMaxPersonId;
    qlib::ptr_list<CArmyUnitData*> around;
    CollectArmyUnitsInRange(nRings, around);
    bool bAny = false;
    for (CArmyUnitData* const pOther : around) {
        if (IsMarkedForAnnihilation(pOther)) continue;
        if ((pOther->GetForceId() == nForce) != bSameForce) continue;
        if (bGenderTest && LeaderGender(*pOther) != nGender) continue;
        if (bPartner && pOther->GetLeader() != nPartnerId) continue;
        bAny = true;
        if (nMode == kModeActivation) AddArmyUnitToListOnce(candidates, pOther);
    }
    return bAny;
}

void CArmyUnitData::ProjectPersonality(const CPersonalityData* pPersonality,
                                       const qlib::ptr_list<CArmyUnitData*>& candidates)
{
    if (!IsValid() || !IsValidRecord(pPersonality)) return;
    const int nPersonalityId = pPersonality->GetId();
    for (int nSlot = 0; nSlot < kLeaderSlots; ++nSlot) {
        if (GetLeaderPersonality(nSlot) == nPersonalityId) return;
    }
    std::vector<CArmyUnitData*> recipients;
    for (CArmyUnitData* const pCandidate : candidates) {
        qlib::ptr_list<CArmyUnitData*> scratch;
        if (EvaluatePersonalityCondition(pCandidate, pPersonality, personality::kModeReception, scratch) != 0)
            recipients.push_back(pCandidate);
    }
    const int nDuration = std::min(pPersonality->GetDuration(), personality::kMaxProjectedTime);
    const CPersonData* const pLeader = GetLeaderPerson();
    bool bReceived = false;
    for (CArmyUnitData* const pRecipient : recipients) {
        if (pRecipient == this) {
            int nLeaderSlot = 0;
            for (int nSlot = 0; pLeader && nSlot < kLeaderSlots; ++nSlot) {
                if (pLeader->GetPersonalityId(nSlot) == nPersonalityId) {
                    nLeaderSlot = nSlot;
                    break;
                }
            }
            SetLeaderPersonalityEnabled(nLeaderSlot, true);
            if (pPersonality->GetDuration() != 0) SetLeaderPersonalityTimer(nLeaderSlot, nDuration);
            bReceived = true;
        } else if (FindReceivedSlot(*pRecipient, nPersonalityId, GetLeader()) < 0) {
            const int nFree = FindFreeReceivedSlot(*pRecipient);
            if (nFree >= 0) {
                pRecipient->SetMemberPersonality(nFree, nPersonalityId);
                pRecipient->SetMemberPerson(nFree, std::min(GetLeader(), kMaxPersonId));
                pRecipient->SetMemberValueB(nFree, nDuration);
                AddToPersonalityList(nPersonalityId, pRecipient);
                bReceived = true;
            }
        }
        if (bReceived) GetRulePresentation().MarkArmyInfoLayoutDirty(GetId(), nPersonalityId);
    }
}
