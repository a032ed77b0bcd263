// The original proposals about army units in the field: raising the morale
// of an own unit or lowering that of a hostile one, healing wounded
// soldiers, curing an own unit of its statuses, stunning, confusing or
// setting fire to a hostile unit, putting out a fire under an own unit and
// sending soldiers from the home city to a weak own unit. Each execution
// is reported in an officer message dialog spoken by the executor (no event
// picture) and written to the game log.
//
// A unit is in the field when it does not stand on the hex of its leader's
// home foothold; every candidate is in the field and not already proposed
// (parameter 3, the unit id). An own unit is of the proposer's force; a
// hostile unit is of a force his force may attack, and of none of the
// special forces 46..51. A unit is within reach when the city of its hex's
// area is the proposer's home city or can be reached from it.

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/proposals/ProposalHandlerKinds.h"
#include "game/rules/proposals/ProposalKindSupport.h"
#include "game/rules/proposals/ProposalSupport.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <functional>

using namespace proposal_kind_support;
using proposal_order::SortedRecords;

namespace {

// MoraleUp and MoraleDown.
inline constexpr int kMoraleCeiling = 100;
inline constexpr int kMoraleGainBase = 30;
inline constexpr int kMoraleGainDivisor = 2;
inline constexpr int kMoraleExperienceDivisor = 100;
inline constexpr int kMoraleExperienceBase = 10;
inline constexpr int kSabotageMoraleFloor = 50;
inline constexpr int kMoraleLossBase = 20;
inline constexpr int kMoraleLossDivisor = 3;
// The strength of the sabotage kinds: 4 + random 0..2.
inline constexpr int kStrengthBase = 4;
inline constexpr int kStrengthSpan = 3;
// RecoveryWoundedSoldier.
inline constexpr int kHealerEffect = 44;
inline constexpr int kWoundedMinimum = 3000;
inline constexpr int kWoundedSharePercent = 30;
inline constexpr int kHealingBase = 2000;
inline constexpr int kHealingRandomFactor = 30;
inline constexpr int kHealingAbilityFactor = 150;
inline constexpr int kHealingExperienceDivisor = 200;
inline constexpr int kHealingExperienceBase = 20;
// NormalyFriend, ExtinguishFireFriend, FillupSoldier (ability 0) and the
// three sabotage kinds (ability 2).
inline constexpr int kCureExperienceDivisor = 30;
inline constexpr int kCureExperienceBase = 10;
inline constexpr int kSabotageAbilityMinimum = 50;
inline constexpr int kSabotageExperienceDivisor = 30;
inline constexpr int kSabotageExperienceBase = 10;
inline constexpr int kGaugeBase = 48;
inline constexpr int kGaugeDivisor = 20;
inline constexpr int kFireDurationBase = 72;
inline constexpr int kFireDurationDivisor = 3;
// The gauges: slot 0 confusion, slot 1 stun, slot 2 the third status, whose
// companions are the locked target's kind (255: none) and index.
inline constexpr int kConfusionGauge = 0;
inline constexpr int kStunGauge = 1;
inline constexpr int kThirdGauge = 2;
inline constexpr int kNoLockedTargetKind = 255;
// The personality effects that make a leader immune.
inline constexpr int kStunImmunityEffect = 23;
inline constexpr int kConfusionImmunityEffect = 22;
inline constexpr int kFireImmunityEffect = 25;
// FillupSoldier.
inline constexpr int kReinforcement = 3000;
inline constexpr int kCityReserve = 1000;
inline constexpr int kStrengthCeilingPercent = 50;
inline constexpr int kFirstMarchOrder = 4;
inline constexpr int kLastMarchOrder = 7;
// An army unit counts its soldiers in 16 bits.
inline constexpr int kMaxUnitSoldiers = 65535;
// The state flag the tactics rules set while the unit is in combat.
inline constexpr int kEngagedStateFlag = 0;

inline constexpr std::uint32_t kMoraleUpDescribe = 20057;
inline constexpr std::uint32_t kMoraleUpReport = 20266;
inline constexpr std::uint32_t kMoraleUpLog = 20274;
inline constexpr std::uint32_t kMoraleDownDescribe = 20073;
inline constexpr std::uint32_t kMoraleDownReport = 20275;
inline constexpr std::uint32_t kMoraleDownLog = 20283;
inline constexpr std::uint32_t kRecoveryDescribe = 20081;
inline constexpr std::uint32_t kRecoveryReport = 20284;
inline constexpr std::uint32_t kRecoveryLog = 20292;
inline constexpr std::uint32_t kNormalyDescribe = 20161;
inline constexpr std::uint32_t kNormalyReport = 20394;
inline constexpr std::uint32_t kNormalyLog = 20402;
inline constexpr std::uint32_t kStunDescribe = 20169;
inline constexpr std::uint32_t kStunReport = 20403;
inline constexpr std::uint32_t kStunLog = 20411;
inline constexpr std::uint32_t kConfusionDescribe = 20177;
inline constexpr std::uint32_t kConfusionReport = 20412;
inline constexpr std::uint32_t kConfusionLog = 20420;
inline constexpr std::uint32_t kBurnDescribe = 20185;
inline constexpr std::uint32_t kBurnReport = 20421;
inline constexpr std::uint32_t kBurnLog = 20429;
inline constexpr std::uint32_t kExtinguishDescribe = 20193;
inline constexpr std::uint32_t kExtinguishReport = 20430;
inline constexpr std::uint32_t kExtinguishLog = 20438;
inline constexpr std::uint32_t kFillupDescribe = 20201;
inline constexpr std::uint32_t kFillupReport = 20439;
inline constexpr std::uint32_t kFillupLog = 20447;

CArmyUnitData* UnitById(int nUnitId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot && nUnitId >= 0 && nUnitId <= record_ids::kMaxArmyUnit ? pRoot->GetArmyUnit(nUnitId) : nullptr;
}

int HexOfUnit(int nUnitId)
{
    const CArmyUnitData* const pUnit = UnitById(nUnitId);
    return pUnit ? pUnit->GetHexId() : kProposalNoHex;
}

int AreaIdOf(const CArmyUnitData& unit)
{
    const CHexData* const pHex = unit.GetHex();
    return pHex ? pHex->GetAreaId() : 0;
}

int CityIdOf(const CArmyUnitData& unit)
{
    const CAreaData* const pArea = AreaById(AreaIdOf(unit));
    return pArea ? pArea->GetCityId() : 0;
}

bool IsEngaged(const CArmyUnitData& unit)
{
    return unit.HasStateFlag(kEngagedStateFlag);
}

bool IsHexBurning(const CArmyUnitData& unit)
{
    const CHexData* const pHex = unit.GetHex();
    return pHex && pHex->GetConditionTime() > 0;
}

// The unit's leader has a personality of the effect kind.
bool LeaderHasEffect(const CArmyUnitData& unit, int nEffect)
{
    return FindBestPersonalityForEffect(unit.GetLeaderPerson(), nEffect) != nullptr;
}

enum class ESide { Own, Hostile };

// The units of one side that are in the field, not proposed, within reach
// (bReach) and pass the kind's test, ordered by the kind's order (stable),
// the first taken; null when none.
CArmyUnitData* ChooseUnit(int nKind, const CPersonData& proposer, ESide side, bool bReach,
                          const std::function<bool(const CArmyUnitData&)>& test,
                          const std::function<bool(const CArmyUnitData*, const CArmyUnitData*)>& less)
{
    CGorvData* const pRoot = GetGorvData();
    const CForceData* const pOwn = proposer.GetForce();
    if (!pRoot || !pOwn) return nullptr;
    const CCityData* const pHomeCity = HomeCityOf(proposer);
    qlib::ptr_list<CArmyUnitData*> candidates;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!IsValidRecord(pUnit)) continue;
        if (side == ESide::Own) {
            if (pUnit->GetForceId() != proposer.GetForceId()) continue;
        } else {
            const CForceData* const pTheirs = pUnit->GetForce();
            if (!pTheirs || !pOwn->IsAllowedTarget(*pTheirs)) continue;
            if (pUnit->BelongsToSpecialForce() || pUnit->BelongsToForce51()) continue;
        }
        if (IsArmyUnitAtHomeFoothold(pUnit) || AnyProposalMatches(nKind, 3, pUnit->GetId())) continue;
        if (bReach && !(pHomeCity && pHomeCity->IsSameOrReachableCity(CityIdOf(*pUnit)))) continue;
        if (!test(*pUnit)) continue;
        candidates.AppendToSharedList(pUnit);
    }
    if (candidates.IsEmpty()) return nullptr;
    return SortedRecords(candidates, less).front();
}

// The candidate orders (leader abilities with bonuses, the unit id last).
bool ByLowerMorale(const CArmyUnitData* pA, const CArmyUnitData* pB)
{
    if (pA->GetMorale() != pB->GetMorale()) return pA->GetMorale() < pB->GetMorale();
    if (pA->GetSoldiers() != pB->GetSoldiers()) return pA->GetSoldiers() > pB->GetSoldiers();
    if (pA->GetLeaderEffectiveAbility(0) != pB->GetLeaderEffectiveAbility(0))
        return pA->GetLeaderEffectiveAbility(0) > pB->GetLeaderEffectiveAbility(0);
    return pA->GetId() < pB->GetId();
}
bool ByHigherMorale(const CArmyUnitData* pA, const CArmyUnitData* pB)
{
    if (pA->GetMorale() != pB->GetMorale()) return pA->GetMorale() > pB->GetMorale();
    if (pA->GetSoldiers() != pB->GetSoldiers()) return pA->GetSoldiers() > pB->GetSoldiers();
    if (pA->GetLeaderEffectiveAbility(0) != pB->GetLeaderEffectiveAbility(0))
        return pA->GetLeaderEffectiveAbility(0) > pB->GetLeaderEffectiveAbility(0);
    return pA->GetId() < pB->GetId();
}
bool ByEngagedFirst(const CArmyUnitData* pA, const CArmyUnitData* pB)
{
    if (IsEngaged(*pA) != IsEngaged(*pB)) return IsEngaged(*pA);
    if (pA->GetSoldiers() != pB->GetSoldiers()) return pA->GetSoldiers() > pB->GetSoldiers();
    if (pA->GetLeaderEffectiveAbility(0) != pB->GetLeaderEffectiveAbility(0))
        return pA->GetLeaderEffectiveAbility(0) > pB->GetLeaderEffectiveAbility(0);
    return pA->GetId() < pB->GetId();
}
bool ByStrongestWeakestLeader(const CArmyUnitData* pA, const CArmyUnitData* pB)
{
    if (pA->GetSoldiers() != pB->GetSoldiers()) return pA->GetSoldiers() > pB->GetSoldiers();
    if (pA->GetLeaderEffectiveAbility(2) != pB->GetLeaderEffectiveAbility(2))
        return pA->GetLeaderEffectiveAbility(2) < pB->GetLeaderEffectiveAbility(2);
    return pA->GetId() < pB->GetId();
}
bool ByFewerSoldiers(const CArmyUnitData* pA, const CArmyUnitData* pB)
{
    if (pA->GetSoldiers() != pB->GetSoldiers()) return pA->GetSoldiers() < pB->GetSoldiers();
    if (pA->GetLeaderEffectiveAbility(0) != pB->GetLeaderEffectiveAbility(0))
        return pA->GetLeaderEffectiveAbility(0) > pB->GetLeaderEffectiveAbility(0);
    return pA->GetId() < pB->GetId();
}

int Strength()
{
    return kStrengthBase + RandomBelow(kStrengthSpan);
}

// The text parameters: persons proposer and ruler, army unit 0 the unit,
// area 0 the area of its hex; with bForce, force 0 the unit's force.
void SetUnitParameters(const CProposalData& record, const CArmyUnitData* pUnit, bool bForce)
{
    SetProposalPersons(record.GetProposer());
    SetMessageParamArmyUnit(pUnit ? pUnit->GetId() : 0, 0);
    SetMessageParamArea(pUnit ? AreaIdOf(*pUnit) : 0, 0);
    if (bForce) SetMessageParamForce(pUnit ? pUnit->GetForceId() : 0, 0);
}

// The parameters of a proposal text: the unit's and the cost.
void DescribeUnit(const CProposalData& record, int nCost, bool bForce, std::uint32_t nMessageId, char* pszBuffer,
                  int nLength)
{
    SetUnitParameters(record, UnitById(static_cast<int>(record.GetParameter(3))), bForce);
    SetMessageParamNumber(nCost, 0);
    CopyGameMessage(nMessageId, pszBuffer, nLength);
}

// Dialog and log of the kinds that name the unit, its area and (bForce) its
// force: the same parameters, the log with person 0 the proposer alone.
void ReportUnit(const CProposalHandler& handler, const CProposalData& record, const CPersonData& executor,
                const CArmyUnitData& unit, bool bForce, std::uint32_t nReport, std::uint32_t nLog)
{
    SetUnitParameters(record, &unit, bForce);
    ShowOfficerMessage(executor.GetPersonId(), nReport);
    SetLogPersons(record);
    SetMessageParamArmyUnit(unit.GetId(), 0);
    SetMessageParamArea(AreaIdOf(unit), 0);
    if (bForce) SetMessageParamForce(unit.GetForceId(), 0);
    WriteLog(handler, record, nLog);
}

// The log of the kinds that report one number: person 0 the proposer, army
// unit 0, number 0.
void LogUnitNumber(const CProposalHandler& handler, const CProposalData& record, const CArmyUnitData& unit,
                   int nNumber, std::uint32_t nLog)
{
    SetLogPersons(record);
    SetMessageParamArmyUnit(unit.GetId(), 0);
    SetMessageParamNumber(nNumber, 0);
    WriteLog(handler, record, nLog);
}

// The BurnEnemy neighbourhood test. A fire set on the unit's hex must not
// burn what the proposer would lose or cannot set alight: the unit's hex
// carries no city or gate object and no object of the proposer's force.
// (The units on the neighbouring hexes play no part.)
bool MayBurnUnitHex(const CArmyUnitData& unit, int nProposerForceId)
{
    const CHexData* const pHex = unit.GetHex();
    if (!pHex) return false;
    const CObjectData* const pObject = pHex->GetObject();
    if (!IsValidRecord(pObject)) return true;
    return !pObject->IsCityObject() && !pObject->IsGateObject() && pObject->GetForceId() != nProposerForceId;
}

} // namespace

// --- MoraleUp ------------------------------------------------------------------

bool CProposalHandler_MoraleUp::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const CCityData* const pHomeCity = HomeCityOf(proposer);
    if (!pHomeCity) return false;
    const int nHomeCityId = pHomeCity->GetId();
    const CArmyUnitData* const pUnit = ChooseUnit(
        GetKind(), proposer, ESide::Own, false,
        [nHomeCityId](const CArmyUnitData& unit) {
            return unit.GetMorale() < kMoraleCeiling && CityIdOf(unit) == nHomeCityId;
        },
        ByLowerMorale);
    if (!pUnit) return false;
    const int nLeader = pUnit->GetLeader();
    const int nForce = pUnit->GetForceId();
    FillRecord(record, proposer, nCost, 0, pUnit->GetId(), &nLeader, &nForce);
    return true;
}

void CProposalHandler_MoraleUp::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    DescribeUnit(record, CostOf(record), false, kMoraleUpDescribe, pszBuffer, nLength);
}

void CProposalHandler_MoraleUp::Execute(const CProposalData& record, CPersonData* pExecutor, CProposalResults*) const
{
    CArmyUnitData* const pUnit = UnitById(TargetOf(record));
    if (!pUnit || !pExecutor) return;
    const int nBefore = pUnit->GetMorale();
    ChangeArmyUnitMorale(pUnit, kMoraleGainBase + pExecutor->GetEffectiveAbility(0) / kMoraleGainDivisor,
                         pUnit->GetHexId(), false, false);
    GainAbilityExperience(pExecutor, 0,
                          pExecutor->GetEffectiveAbility(0) / kMoraleExperienceDivisor + kMoraleExperienceBase);
    SetProposalPersons(record.GetProposer());
    SetMessageParamArmyUnit(pUnit->GetId(), 0);
    SetMessageParamNumber(pUnit->GetMorale() - nBefore, 0);
    ShowOfficerMessage(pExecutor->GetPersonId(), kMoraleUpReport);
    LogUnitNumber(*this, record, *pUnit, pUnit->GetMorale(), kMoraleUpLog);
}

int CProposalHandler_MoraleUp::GetTargetHex(const CProposalData& record) const
{
    return HexOfUnit(TargetOf(record));
}

// --- MoraleDown ----------------------------------------------------------------

bool CProposalHandler_MoraleDown::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const CArmyUnitData* const pUnit = ChooseUnit(
        GetKind(), proposer, ESide::Hostile, true,
        [](const CArmyUnitData& unit) { return unit.GetMorale() >= kSabotageMoraleFloor; }, ByHigherMorale);
    if (!pUnit) return false;
    const int nLeader = pUnit->GetLeader();
    const int nForce = pUnit->GetForceId();
    FillRecord(record, proposer, nCost, Strength(), pUnit->GetId(), &nLeader, &nForce);
    return true;
}

void CProposalHandler_MoraleDown::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    DescribeUnit(record, CostOf(record), true, kMoraleDownDescribe, pszBuffer, nLength);
}

void CProposalHandler_MoraleDown::Execute(const CProposalData& record, CPersonData* pExecutor,
                                          CProposalResults*) const
{
    CArmyUnitData* const pUnit = UnitById(TargetOf(record));
    if (!pUnit || !pExecutor) return;
    const int nBefore = pUnit->GetMorale();
    ChangeArmyUnitMorale(pUnit, -(kMoraleLossBase + pExecutor->GetEffectiveAbility(2) / kMoraleLossDivisor),
                         pUnit->GetHexId(), false, false);
    GainAbilityExperience(pExecutor, 2,
                          pExecutor->GetEffectiveAbility(2) / kMoraleExperienceDivisor + kMoraleExperienceBase);
    const CForceData* const pTheirs = pUnit->GetForce();
    SetUnitParameters(record, pUnit, true);
    SetMessageParamPerson(FourthOf(record), 2);
    SetMessageParamPerson(pTheirs ? pTheirs->GetRulerId() : 0, 3);
    SetMessageParamNumber(nBefore - pUnit->GetMorale(), 0);
    ShowOfficerMessage(pExecutor->GetPersonId(), kMoraleDownReport);
    LogUnitNumber(*this, record, *pUnit, pUnit->GetMorale(), kMoraleDownLog);
}

int CProposalHandler_MoraleDown::GetTargetHex(const CProposalData& record) const
{
    return HexOfUnit(TargetOf(record));
}

// --- RecoveryWoundedSoldier ----------------------------------------------------

bool CProposalHandler_RecoveryWoundedSoldier::TryPropose(CProposalData& record, const CPersonData& proposer,
                                                       int nCost) const
{
    if (!FindBestPersonalityForEffect(&proposer, kHealerEffect)) return false;
    const CArmyUnitData* const pUnit = ChooseUnit(
        GetKind(), proposer, ESide::Own, true,
        [](const CArmyUnitData& unit) {
            const int nWounded = unit.GetWoundedSoldiers();
            if (nWounded <= 0) return false;
            const long long nAll = static_cast<long long>(unit.GetSoldiers()) + nWounded;
            return nWounded >= kWoundedMinimum || nWounded * 100LL / nAll > kWoundedSharePercent;
        },
        ByHigherMorale);
    if (!pUnit) return false;
    const int nLeader = pUnit->GetLeader();
    const int nForce = pUnit->GetForceId();
    FillRecord(record, proposer, nCost, 0, pUnit->GetId(), &nLeader, &nForce);
    return true;
}

void CProposalHandler_RecoveryWoundedSoldier::GetText(const CProposalData& record, char* pszBuffer,
                                                       int nLength) const
{
    DescribeUnit(record, CostOf(record), false, kRecoveryDescribe, pszBuffer, nLength);
}

void CProposalHandler_RecoveryWoundedSoldier::Execute(const CProposalData& record, CPersonData* pExecutor,
                                                      CProposalResults*) const
{
    CArmyUnitData* const pUnit = UnitById(TargetOf(record));
    if (!pUnit || !pExecutor) return;
    const int nAbility = pExecutor->GetEffectiveAbility(4);
    const int nHealing =
        kHealingBase + RandomBelow(kHealingRandomFactor * nAbility) + nAbility * kHealingAbilityFactor;
    // At most the wounded, and no more than the unit's count of soldiers
    // holds.
    const int nHealed = std::max(
        0, std::min({nHealing, pUnit->GetWoundedSoldiers(), kMaxUnitSoldiers - pUnit->GetSoldiers()}));
    pUnit->SetWoundedSoldiers(pUnit->GetWoundedSoldiers() - nHealed);
    pUnit->SetSoldiers(pUnit->GetSoldiers() + nHealed);
    GainAbilityExperience(pExecutor, 4, nHealed / kHealingExperienceDivisor + kHealingExperienceBase);
    SetProposalPersons(record.GetProposer());
    SetMessageParamArmyUnit(pUnit->GetId(), 0);
    SetMessageParamNumber(nHealed, 0);
    ShowOfficerMessage(pExecutor->GetPersonId(), kRecoveryReport);
    LogUnitNumber(*this, record, *pUnit, pUnit->GetSoldiers(), kRecoveryLog);
}

int CProposalHandler_RecoveryWoundedSoldier::GetTargetHex(const CProposalData& record) const
{
    return HexOfUnit(TargetOf(record));
}

// --- NormalyFriend -------------------------------------------------------------

bool CProposalHandler_NormalyFriend::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const CArmyUnitData* const pUnit = ChooseUnit(
        GetKind(), proposer, ESide::Own, true,
        [](const CArmyUnitData& unit) {
            for (int nSlot = 0; nSlot < CArmyUnitData::kGaugeSlots; ++nSlot) {
                if (unit.GetGauge(nSlot) > 0) return true;
            }
            return false;
        },
        ByEngagedFirst);
    if (!pUnit) return false;
    FillRecord(record, proposer, nCost, 0, pUnit->GetId(), nullptr, nullptr);
    return true;
}

void CProposalHandler_NormalyFriend::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    DescribeUnit(record, CostOf(record), false, kNormalyDescribe, pszBuffer, nLength);
}

void CProposalHandler_NormalyFriend::Execute(const CProposalData& record, CPersonData* pExecutor,
                                             CProposalResults*) const
{
    CArmyUnitData* const pUnit = UnitById(TargetOf(record));
    if (!pUnit || !pExecutor) return;
    pUnit->AddToGauge(kConfusionGauge, -pUnit->GetGauge(kConfusionGauge));
    pUnit->AddToGauge(kStunGauge, -pUnit->GetGauge(kStunGauge));
    if (pUnit->GetGauge(kThirdGauge) > 0) {
        pUnit->AddToGauge(kThirdGauge, -pUnit->GetGauge(kThirdGauge));
        pUnit->SetLockedTarget(kNoLockedTargetKind, 0);
    }
    GainAbilityExperience(pExecutor, 0,
                          pExecutor->GetEffectiveAbility(0) / kCureExperienceDivisor + kCureExperienceBase);
    ReportUnit(*this, record, *pExecutor, *pUnit, false, kNormalyReport, kNormalyLog);
}

int CProposalHandler_NormalyFriend::GetTargetHex(const CProposalData& record) const
{
    return HexOfUnit(TargetOf(record));
}

// --- StunEnemy and ConfusionEnemy ----------------------------------------------

namespace {

// A hostile, engaged unit whose gauge is off and whose leader is not
// immune to it.
CArmyUnitData* ChooseGaugeTarget(int nKind, const CPersonData& proposer, int nGauge, int nImmunity)
{
    if (proposer.GetEffectiveAbility(2) <= kSabotageAbilityMinimum) return nullptr;
    return ChooseUnit(
        nKind, proposer, ESide::Hostile, true,
        [nGauge, nImmunity](const CArmyUnitData& unit) {
            return unit.GetGauge(nGauge) == 0 && !LeaderHasEffect(unit, nImmunity) && IsEngaged(unit);
        },
        ByStrongestWeakestLeader);
}

void InflictGauge(const CProposalHandler& handler, const CProposalData& record, CPersonData& executor,
                  CArmyUnitData& unit, int nGauge, std::uint32_t nReport, std::uint32_t nLog)
{
    unit.AddToGauge(nGauge, kGaugeBase + executor.GetEffectiveAbility(2) / kGaugeDivisor);
    GainAbilityExperience(&executor, 2,
                          executor.GetEffectiveAbility(2) / kSabotageExperienceDivisor + kSabotageExperienceBase);
    ReportUnit(handler, record, executor, unit, true, nReport, nLog);
}

} // namespace

bool CProposalHandler_StunEnemy::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const CArmyUnitData* const pUnit = ChooseGaugeTarget(GetKind(), proposer, kStunGauge, kStunImmunityEffect);
    if (!pUnit) return false;
    FillRecord(record, proposer, nCost, Strength(), pUnit->GetId(), nullptr, nullptr);
    return true;
}

void CProposalHandler_StunEnemy::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    DescribeUnit(record, CostOf(record), true, kStunDescribe, pszBuffer, nLength);
}

void CProposalHandler_StunEnemy::Execute(const CProposalData& record, CPersonData* pExecutor, CProposalResults*) const
{
    CArmyUnitData* const pUnit = UnitById(TargetOf(record));
    if (pUnit && pExecutor) InflictGauge(*this, record, *pExecutor, *pUnit, kStunGauge, kStunReport, kStunLog);
}

int CProposalHandler_StunEnemy::GetTargetHex(const CProposalData& record) const
{
    return HexOfUnit(TargetOf(record));
}

bool CProposalHandler_ConfusionEnemy::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const CArmyUnitData* const pUnit =
        ChooseGaugeTarget(GetKind(), proposer, kConfusionGauge, kConfusionImmunityEffect);
    if (!pUnit) return false;
    FillRecord(record, proposer, nCost, Strength(), pUnit->GetId(), nullptr, nullptr);
    return true;
}

void CProposalHandler_ConfusionEnemy::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    DescribeUnit(record, CostOf(record), true, kConfusionDescribe, pszBuffer, nLength);
}

void CProposalHandler_ConfusionEnemy::Execute(const CProposalData& record, CPersonData* pExecutor,
                                              CProposalResults*) const
{
    CArmyUnitData* const pUnit = UnitById(TargetOf(record));
    if (pUnit && pExecutor)
        InflictGauge(*this, record, *pExecutor, *pUnit, kConfusionGauge, kConfusionReport, kConfusionLog);
}

int CProposalHandler_ConfusionEnemy::GetTargetHex(const CProposalData& record) const
{
    return HexOfUnit(TargetOf(record));
}

// --- BurnEnemy -----------------------------------------------------------------

bool CProposalHandler_BurnEnemy::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    if (proposer.GetEffectiveAbility(2) <= kSabotageAbilityMinimum) return false;
    const int nOwnForce = proposer.GetForceId();
    const CArmyUnitData* const pUnit = ChooseUnit(
        GetKind(), proposer, ESide::Hostile, true,
        [nOwnForce](const CArmyUnitData& unit) {
            return unit.GetGauge(kConfusionGauge) == 0 && !LeaderHasEffect(unit, kFireImmunityEffect) &&
                   !IsHexBurning(unit) && IsEngaged(unit) && MayBurnUnitHex(unit, nOwnForce);
        },
        ByStrongestWeakestLeader);
    if (!pUnit) return false;
    FillRecord(record, proposer, nCost, Strength(), pUnit->GetId(), nullptr, nullptr);
    return true;
}

void CProposalHandler_BurnEnemy::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    DescribeUnit(record, CostOf(record), true, kBurnDescribe, pszBuffer, nLength);
}

void CProposalHandler_BurnEnemy::Execute(const CProposalData& record, CPersonData* pExecutor, CProposalResults*) const
{
    CArmyUnitData* const pUnit = UnitById(TargetOf(record));
    CHexData* const pHex = pUnit ? pUnit->GetHex() : nullptr;
    if (!pHex || !pExecutor) return;
    pHex->SetFireDuration(kFireDurationBase + pExecutor->GetEffectiveAbility(2) / kFireDurationDivisor);
    GainAbilityExperience(pExecutor, 2,
                          pExecutor->GetEffectiveAbility(2) / kSabotageExperienceDivisor + kSabotageExperienceBase);
    ReportUnit(*this, record, *pExecutor, *pUnit, true, kBurnReport, kBurnLog);
}

int CProposalHandler_BurnEnemy::GetTargetHex(const CProposalData& record) const
{
    return HexOfUnit(TargetOf(record));
}

// --- ExtinguishFireFriend --------------------------------------------------------

bool CProposalHandler_ExtinguishFireFriend::TryPropose(CProposalData& record, const CPersonData& proposer,
                                                     int nCost) const
{
    const CArmyUnitData* const pUnit = ChooseUnit(
        GetKind(), proposer, ESide::Own, true,
        [](const CArmyUnitData& unit) { return IsHexBurning(unit) && IsEngaged(unit); }, ByFewerSoldiers);
    if (!pUnit) return false;
    FillRecord(record, proposer, nCost, 0, pUnit->GetId(), nullptr, nullptr);
    return true;
}

void CProposalHandler_ExtinguishFireFriend::GetText(const CProposalData& record, char* pszBuffer,
                                                     int nLength) const
{
    DescribeUnit(record, CostOf(record), false, kExtinguishDescribe, pszBuffer, nLength);
}

void CProposalHandler_ExtinguishFireFriend::Execute(const CProposalData& record, CPersonData* pExecutor,
                                                    CProposalResults*) const
{
    CArmyUnitData* const pUnit = UnitById(TargetOf(record));
    CHexData* const pHex = pUnit ? pUnit->GetHex() : nullptr;
    if (!pHex || !pExecutor) return;
    pHex->SetFireDuration(0);
    GainAbilityExperience(pExecutor, 0,
                          pExecutor->GetEffectiveAbility(0) / kCureExperienceDivisor + kCureExperienceBase);
    ReportUnit(*this, record, *pExecutor, *pUnit, false, kExtinguishReport, kExtinguishLog);
}

int CProposalHandler_ExtinguishFireFriend::GetTargetHex(const CProposalData& record) const
{
    return HexOfUnit(TargetOf(record));
}

// --- FillupSoldier -----------------------------------------------------------------

bool CProposalHandler_FillupSoldier::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const CCityData* const pHomeCity = HomeCityOf(proposer);
    if (!pHomeCity || pHomeCity->GetSoldiers() < kReinforcement + kCityReserve) return false;
    const CArmyUnitData* const pUnit = ChooseUnit(
        GetKind(), proposer, ESide::Own, true,
        [](const CArmyUnitData& unit) {
            const CPersonData* const pLeader = unit.GetLeaderPerson();
            // The leader's troop capacity.
            const int nCapacity = pLeader ? pLeader->GetCommandLimit() : 0;
            if (nCapacity <= 0 || nCapacity - unit.GetWoundedSoldiers() < kReinforcement) return false;
            const int nOrder = unit.GetOrderKind();
            if (!IsEngaged(unit) && (nOrder < kFirstMarchOrder || nOrder > kLastMarchOrder)) return false;
            return unit.GetSoldiers() * 100LL / nCapacity <= kStrengthCeilingPercent;
        },
        ByFewerSoldiers);
    if (!pUnit) return false;
    const int nCityId = pHomeCity->GetId();
    FillRecord(record, proposer, nCost, 0, pUnit->GetId(), &nCityId, nullptr);
    return true;
}

void CProposalHandler_FillupSoldier::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    const int nCityId = FourthOf(record);
    SetUnitParameters(record, UnitById(TargetOf(record)), false);
    SetMessageParamFoothold(nCityId <= record_ids::kMaxCity ? nCityId : 0, 0);
    SetMessageParamNumber(CostOf(record), 0);
    CopyGameMessage(kFillupDescribe, pszBuffer, nLength);
}

void CProposalHandler_FillupSoldier::Execute(const CProposalData& record, CPersonData* pExecutor,
                                             CProposalResults*) const
{
    CArmyUnitData* const pUnit = UnitById(TargetOf(record));
    CCityData* const pCity = CityById(FourthOf(record));
    if (!pUnit || !pCity || !pExecutor) return;
    // The unit gets only the soldiers the city still has (none are made
    // from nothing when the city lost some since the proposal), and only
    // as many as its count holds (none are lost on the way).
    const int nMoved =
        std::clamp(std::min(pCity->GetSoldiers(), kMaxUnitSoldiers - pUnit->GetSoldiers()), 0, kReinforcement);
    pUnit->SetSoldiers(pUnit->GetSoldiers() + nMoved);
    pCity->SetSoldiers(pCity->GetSoldiers() - nMoved);
    GainAbilityExperience(pExecutor, 0,
                          pExecutor->GetEffectiveAbility(0) / kCureExperienceDivisor + kCureExperienceBase);
    const auto SetParameters = [&] {
        SetMessageParamArmyUnit(pUnit->GetId(), 0);
        SetMessageParamArea(AreaIdOf(*pUnit), 0);
        SetMessageParamFoothold(pCity->GetId(), 0);
        SetMessageParamNumber(nMoved, 0);
    };
    SetProposalPersons(record.GetProposer());
    SetParameters();
    ShowOfficerMessage(pExecutor->GetPersonId(), kFillupReport);
    SetLogPersons(record);
    SetParameters();
    WriteLog(*this, record, kFillupLog);
}

int CProposalHandler_FillupSoldier::GetTargetHex(const CProposalData& record) const
{
    return HexOfUnit(TargetOf(record));
}
