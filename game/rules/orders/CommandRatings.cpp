#include "game/rules/orders/CommandRatings.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/random/Random.h"

#include <algorithm>

namespace {

using namespace command_rating;

// The ratings' draws change with the game day only (divisor 1).
constexpr std::int32_t kDailyDivisor = 1;

// S(n; a, b, c, d).
int Seeded(int n, std::int32_t a, std::int32_t b, std::int32_t c = 0, std::int32_t d = 0)
{
    return RandomBelowSeeded(n, kDailyDivisor, a, b, c, d);
}

// E5(X): the effective fifth ability; 0 for a person that is not valid.
int FifthAbility(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) ? pPerson->GetEffectiveAbility(4) : 0;
}

const CPersonData* PersonOfId(int nPersonId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->FindPerson(nPersonId) : nullptr;
}

// The force's strategist when he is valid, else null.
const CPersonData* StrategistOf(const CForceData* pForce)
{
    const CPersonData* const pStrategist = IsValidRecord(pForce) ? PersonOfId(pForce->GetStrategist()) : nullptr;
    return IsValidRecord(pStrategist) ? pStrategist : nullptr;
}

const CPersonData* RulerOf(const CForceData* pForce)
{
    return pForce ? pForce->GetRuler() : nullptr;
}

// The strategist or, failing him, the ruler.
const CPersonData* StrategistOrRuler(const CForceData* pForce)
{
    const CPersonData* const pStrategist = StrategistOf(pForce);
    return pStrategist ? pStrategist : RulerOf(pForce);
}

// B of the force's strategist when valid, else E5 of its ruler.
int StrategistAbilityOrRulerFifth(const CForceData* pForce)
{
    const CPersonData* const pStrategist = StrategistOf(pForce);
    return pStrategist ? GetRatingAbility(pStrategist) : FifthAbility(RulerOf(pForce));
}

// The service counter and the second counter of the person record.
// The two rules that read them take them from the ten signed person values:
// the fidelity (the second of them) for both.
int ServiceCounter(const CPersonData& person)
{
    return person.GetFidelity();
}

int SecondCounter(const CPersonData& person)
{
    return person.GetRuleCounter(1);
}

bool IsLoyalVeteran(const CPersonData& person)
{
    constexpr int kServiceLimit = 10;
    constexpr int kLoyaltyLimit = 95;
    return ServiceCounter(person) >= kServiceLimit && person.GetAttachment() > kLoyaltyLimit;
}

} // namespace

int GetRatingAbility(const CPersonData* pPerson)
{
    return GetAbilityWithPersonalityBonus(pPerson, 2, kAbilityBonusEffect, kAbilityBonusPercent);
}

bool PassesRatingKinship(const CPersonData* pP, const CPersonData* pQ)
{
    if (!IsValidRecord(pP) || !IsValidRecord(pQ)) return false;
    return SharesKinGroup(pP, pQ) || RefersToPerson(pP, pQ) || RefersToPerson(pQ, pP) ||
           IsKinThroughLinkedPersons(pP, pQ) || IsKinThroughLinkedPersons(pQ, pP) || IsKinOf(pP, pQ) ||
           IsKinOf(pQ, pP) || pP->IsInRelationListA(pQ);
}

bool HasRebelRoom(const CAreaData* pArea)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pArea)) return true;
    int nRebels = 0;
    for (const CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        // A unit about to be annihilated takes no room.
        if (!IsValidRecord(pUnit) || IsMarkedForAnnihilation(pUnit)) continue;
        const int nForce = pUnit->GetForceId();
        const CHexData* const pHex = pUnit->GetRecordHex();
        if (nForce >= 46 && nForce <= 51 && pHex && pHex->GetAreaId() == pArea->GetId()) ++nRebels;
    }
    return nRebels < kRebelRoomLimit;
}

int CPersonData::RateCommandAgainstForce(const CForceData* pFirst, const CForceData* pSecond) const
{
    constexpr int kBase = 70;
    constexpr int kDivisor = 3;
    constexpr int kWeight = 25;
    constexpr int kGreat = 80;
    constexpr int kSuccess = 50;
    if (!IsValidRecord(this) || !IsValidRecord(pFirst) || !IsValidRecord(pSecond)) return 0;
    const int nSecondId = pSecond->GetId();
    const int v = nSecondId > 51 ? 0 : pFirst->GetRelation(nSecondId);
    const CFootholdData* const pRulerHome = pFirst->GetRulerFoothold();
    const CHexData* const pHomeHex = pRulerHome ? pRulerHome->GetHex() : nullptr;
    const CAreaData* const pHomeArea = pHomeHex ? pHomeHex->GetArea() : nullptr;
    const int c = pHomeArea ? pHomeArea->GetPublicOrder() : 0;
    const int b = GetRatingAbility(this) + kBase +
                  Seeded(GetRatingAbility(StrategistOrRuler(GetForce())) / kDivisor, GetPersonId(), pFirst->GetId(),
                         nSecondId) -
                  (kWeight * (v + c)) / 100 -
                  (GetRatingAbility(StrategistOrRuler(pFirst)) + GetRatingAbility(StrategistOrRuler(pSecond))) * 50 /
                      100;
    return b > kGreat ? 2 : b > kSuccess ? 1 : 0;
}

int CPersonData::RateCommandAgainstAreaCity(const CAreaData* pArea) const
{
    constexpr int kBase = 10;
    constexpr int kOrderWeight = 40;
    constexpr int kGovernorWeight = 50;
    constexpr int kRulerWeight = 30;
    constexpr int kDivisor = 10;
    constexpr int kGreat = 30;
    if (!IsValidRecord(this) || !IsValidRecord(pArea)) return 0;
    const CForceData* const pOwner = pArea->GetForce();
    const CPersonData* const pOfficer = PersonOfId(pArea->GetPerson());
    const CCityData* const pCity = pArea->GetCity();
    const CPersonData* const pGovernor = pCity ? pCity->GetGovernor() : nullptr;
    const CPersonData* const pOwnerRuler = RulerOf(pOwner);
    int m = 0;
    if (IsValidRecord(pOfficer))
        m = GetRatingAbility(pOfficer);
    else if (IsValidRecord(pGovernor))
        m = kGovernorWeight * GetRatingAbility(pGovernor) / 100;
    else if (IsValidRecord(pOwnerRuler))
        m = kRulerWeight * GetRatingAbility(pOwnerRuler) / 100;
    const int o = StrategistAbilityOrRulerFifth(pOwner);
    const int t = StrategistAbilityOrRulerFifth(GetForce());
    const int u = pArea->GetPublicOrder();
    const int nSelf = GetPersonId();
    const int nArea = pArea->GetId();
    const int x = Seeded(t / kDivisor, nSelf, nArea) + kBase + GetRatingAbility(this) - kOrderWeight * u / 100 - m -
                  Seeded(o / kDivisor, nSelf, nArea);
    if (Seeded(100, nSelf, nArea) >= x) return 0;
    const bool bGreat = x > kGreat && u < kHiddenPoisonOrderLimit && HasRebelRoom(pArea) &&
                        !HasPersonWithPersonalityEffect(pCity, kHiddenPoisonGuardEffect, true);
    return bGreat ? 2 : 1;
}

int CPersonData::RateCommandAgainstArea(const CAreaData* pArea) const
{
    constexpr int kFloor = 40;
    constexpr int kWeight = 50;
    constexpr int kDivisor = 10;
    constexpr int kBase = 20;
    constexpr int kOrderFactor = 200;
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this) || !IsValidRecord(pArea)) return 0;
    for (const CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        const int nUnitId = pUnit ? pUnit->GetId() : 0;
        if (nUnitId >= 1 && nUnitId <= 500 && pUnit->GetHexId() == pArea->GetCentreHexId()) return 0;
    }
    const CForceData* const pOwner = pArea->GetForce();
    int h = kFloor;
    int k = kFloor;
    if (IsValidRecord(pOwner)) {
        const CPersonData* const pOfficer = PersonOfId(pArea->GetPerson());
        int l = 0;
        if (IsValidRecord(pOfficer)) l = std::max(std::max(GetRatingAbility(pOfficer), 0), FifthAbility(pOfficer));
        const CCityData* const pCity = pArea->GetCity();
        const CPersonData* const pGovernor = pCity ? pCity->GetGovernor() : nullptr;
        if (IsValidRecord(pGovernor)) l = std::max(l, GetRatingAbility(pGovernor));
        h = std::max(l, kFloor);
        k = StrategistAbilityOrRulerFifth(pOwner);
    }
    const int nSelf = GetPersonId();
    const int nArea = pArea->GetId();
    const int w = Seeded(k / kDivisor, nSelf, nArea);
    const int y = Seeded(StrategistAbilityOrRulerFifth(GetForce()) / kDivisor, nSelf, nArea);
    const int z = y + GetRatingAbility(this) - kWeight * h / 100 - w;
    const int t = pArea->GetPublicOrder();
    const int nChance = (z <= 0 ? 0 : z * (kBase + (100 - t) * kOrderFactor / 100)) / 100;
    return Seeded(100, nSelf, nArea) < nChance ? 1 : 0;
}

int CPersonData::RateCommandAgainstPerson(const CPersonData* pTarget) const
{
    constexpr int kDivisor = 10;
    constexpr int kBonus = 20;
    constexpr int kWeight = 50;
    constexpr int kFinalDivisor = 12;
    constexpr int kGreat = 5;
    if (!IsValidRecord(this) || !IsValidRecord(pTarget)) return 0;
    const CForceData* const pTargetForce = pTarget->GetForce();
    const CPersonData* const pRuler = RulerOf(pTargetForce);
    if (PassesRatingKinship(pTarget, pRuler) || PassesRatingKinship(pRuler, pTarget)) return 0;
    if (IsLoyalVeteran(*pTarget)) return 0;
    const int e = GetRatingAbility(StrategistOrRuler(GetForce()));
    const CPersonData* const pTargetStrategist = StrategistOf(pTargetForce);
    const int f = pTargetStrategist ? GetRatingAbility(pTargetStrategist) : FifthAbility(pRuler);
    const bool g = IsValidRecord(pRuler) && pTarget->IsInRelationListB(pRuler);
    const int nSelf = GetPersonId();
    const int nTarget = pTarget->GetPersonId();
    const int a = (GetRatingAbility(this) + Seeded((g ? e + kBonus : e) / kDivisor, nSelf, nTarget) -
                   kWeight * (GetRatingAbility(pTarget) + Seeded(f / kDivisor, nSelf, nTarget)) / 100) /
                  kFinalDivisor;
    if (Seeded(100, nSelf, nTarget) >= a) return 0;
    return a > kGreat ? 2 : 1;
}

int CPersonData::RateCommandAgainstFoothold(const CFootholdData* pCity) const
{
    constexpr int kBase = 80;
    constexpr int kBonus = 20;
    constexpr int kDivisor = 5;
    constexpr int kCounterLimit = 10;
    constexpr int kLowCounterLimit = -10;
    constexpr int kCounterBonus = 50;
    constexpr int kGreat = 50;
    constexpr int kSuccess = 20;
    if (!IsValidRecord(this) || !IsValidRecord(pCity)) return 0;
    const CPersonData* const pGovernor = pCity->GetGovernor();
    const CForceData* const pCityForce = pCity->GetForce();
    const CPersonData* const pRuler = RulerOf(pCityForce);
    if (!IsValidRecord(pGovernor)) return 0;
    if (!FindFreeForceSlot(pGovernor)) return 0;
    if (PassesRatingKinship(pGovernor, pRuler) || PassesRatingKinship(pRuler, pGovernor)) return 0;
    if (IsLoyalVeteran(*pGovernor)) return 0;
    const int e = GetRatingAbility(StrategistOrRuler(GetForce()));
    const int l = GetRatingAbility(StrategistOrRuler(pCityForce));
    const int h = pGovernor->GetAttachment();
    const bool t = IsValidRecord(pRuler) && pGovernor->IsInRelationListB(pRuler);
    const int u = ServiceCounter(*pGovernor);
    const int q = SecondCounter(*pGovernor);
    const int j = Seeded((t ? e + kBonus : e) / kDivisor, GetPersonId(), pCity->GetFootholdId());
    const int a = GetRatingAbility(this) + kBase + (q < kCounterLimit ? j : j + kCounterBonus) +
                  (u > kLowCounterLimit ? 0 : kCounterBonus) - h - l;
    return a > kGreat ? 2 : a > kSuccess ? 1 : 0;
}
