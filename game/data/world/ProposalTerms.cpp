#include "game/data/world/ProposalTerms.h"

#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/forces/ForceServices.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonRules.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using Int64 = std::int64_t;

constexpr int kEnvoyAbility = 3;
constexpr int kEnvoyEffectKind = 64;
constexpr int kEnvoyEffectPercent = 1;
constexpr int kAbilityBase = 1070;
constexpr int kFullRelation = 100;
constexpr int kLowRelation = 80;
constexpr int kOfferedRelation = 50;
constexpr int kMinCityRatioTerm = 4000;
constexpr int kTermStep = 50;
constexpr int kTopRelationLevel = 5;
constexpr int kDaysBeforeStrengthProposal = 360;
constexpr int kRulerAbilityAsked = 4;
constexpr int kForceCount = 52;

int ClampToInt(Int64 nValue)
{
    return static_cast<int>(std::clamp<Int64>(nValue, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

int Cities(const CForceData* pForce)
{
    return pForce ? pForce->CountCities() : 0;
}

// The person of a force's ruler id (above 6000: person 0); null without one.
CPersonData* RulerOf(const CForceData* pForce)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot && pForce ? pRoot->FindPerson(pForce->GetRulerId()) : nullptr;
}

bool LikesPerson(const CPersonData* pOwner, const CPersonData* pOther)
{
    return pOwner && pOther && pOwner->IsInRelationListA(pOther);
}

bool DislikesPerson(const CPersonData* pOwner, const CPersonData* pOther)
{
    return pOwner && pOther && pOwner->IsInRelationListB(pOther);
}

int PersonIdOf(const CPersonData* pPerson)
{
    return pPerson ? pPerson->GetPersonId() : 0;
}

// (limit - relation) x (1070 - A) / 10 below the limit, else 0.
int RelationTerm(const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT, int nLimit)
{
    const int nRelation = ProposalRelation(pF, pT);
    if (nRelation >= nLimit) return 0;
    return ClampToInt(Int64{nLimit - nRelation} * (kAbilityBase - ProposalEnvoyAbility(pEnvoy)) / 10);
}

// The force of a foothold; force 0 for none.
const CForceData* ForceOfFoothold(const CFootholdData* pFoothold)
{
    const CGorvData* const pRoot = GetGorvData();
    if (pFoothold) return pFoothold->GetForce();
    return pRoot ? pRoot->GetForce(0) : nullptr;
}

// Kind 7 has no price: it is decided by how much stronger f is than t, the
// envoy, the rulers' ties and a draw seeded by the persons involved.
bool EvaluateStrengthProposal(const CForceData& f, const CPersonData* pEnvoy, const CForceData& t)
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return false;
    // 1. Only after the first year, against a neighbour, while a third force
    // remains.
    if (pWorld->GetElapsedDays() <= kDaysBeforeStrengthProposal || !f.BordersForce(t)) return false;
    bool bThirdForce = false;
    for (const CForceData* const pForce : pRoot->GetForceList()) {
        if (pForce && pForce->GetId() != f.GetId() && pForce->GetId() != t.GetId()) bThirdForce = true;
    }
    if (!bThirdForce) return false;
    // 2. f must be far the larger. A t without cities has nothing to give
    // and would divide by zero below: it is refused.
    const int nT = Cities(&f);
    const int nO = Cities(&t);
    if (nO <= 0 || nT < 4 * nO || nO >= 5) return false;
    if (Int64{f.SumSoldiers(true, false)} < Int64{3} * t.SumSoldiers(true, false)) return false;
    // 3. t's ruler resists when he dislikes f's ruler or the envoy.
    const CPersonData* const pRulerF = RulerOf(&f);
    const CPersonData* const pRulerT = RulerOf(&t);
    if (DislikesPerson(pRulerT, pRulerF) || DislikesPerson(pRulerT, pEnvoy)) return false;
    // 4. The score, in single precision.
    const CForceData* const pFocusForce = pWorld->GetFocusPersonForce();
    const float fD = IsValidRecord(pFocusForce) && pFocusForce == &t ? 10.0f : 0.0f;
    float fF = 0.0f;
    if (RefersToPerson(pEnvoy, pRulerT) || SharesKinGroup(pEnvoy, pRulerT))
        fF = 20.0f;
    else if (LikesPerson(pRulerT, pEnvoy))
        fF = 10.0f;
    const float fG = static_cast<float>(GetCompatibilityGap(pRulerF, pRulerT));
    const float fScore = fD + static_cast<float>(ProposalEnvoyAbility(pEnvoy)) + fF +
                         static_cast<float>(nT - nO) / 5.0f +
                         static_cast<float>(nT) / static_cast<float>(nO) / 2.0f - fG / 7.0f;
    const int nScore = static_cast<int>(fScore);
    // 5. The force ratio around t's ruler's city.
    Int64 nSf = 0;
    for (const CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
        if (pFoothold && pFoothold->GetForceId() == t.GetId()) nSf += pFoothold->GetSoldiers();
    }
    const CFootholdData* const pRulerHome = pRulerT ? pRoot->FindFoothold(pRulerT->GetHomeFootholdId()) : nullptr;
    const CCityData* const pRulerCity = pRulerHome ? pRulerHome->GetCity() : nullptr;
    const int nRulerCity = pRulerCity ? pRulerCity->GetId() : 0;
    Int64 nUt = 0;
    Int64 nUf = 0;
    for (const CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!IsValidRecord(pUnit) || pRoot->IsMarkedForAnnihilation(pUnit)) continue;
        const CHexData* const pHex = pUnit->GetHex();
        const CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
        if (!pArea || pArea->GetCityId() != nRulerCity) continue;
        const int nForceId = GetArmyUnitForceId(pUnit);
        if (nForceId == t.GetId())
            nUt += pUnit->GetSoldiers();
        else if (nForceId == f.GetId())
            nUf += pUnit->GetSoldiers();
    }
    // No soldiers on t's side leaves the ratio undefined: refused.
    if (nSf + nUt == 0) return false;
    const Int64 nR = std::max<Int64>(0, nUf / (nSf + nUt));
    const Int64 nW = nR * nR * 10 / 10 / nO;
    // 6. The draw.
    const int nQ = nScore / 2;
    const int nX = RandomBelowSeeded(nQ, 1, PersonIdOf(pEnvoy), f.GetRulerId(), PersonIdOf(pRulerT), 0);
    // 7. Accept when the weighed strength reaches what t's ruler asks.
    const int nE = pRulerT ? pRulerT->GetEffectiveAbility(kRulerAbilityAsked) : 0;
    const float fAsk = 100.0f - static_cast<float>(ProposalRelation(&f, &t)) / 4.0f + static_cast<float>(nE) / 5.0f;
    return Int64{static_cast<int>(fAsk)} <= std::min<Int64>(nW, 30) + nQ + nX;
}

} // namespace

int ProposalRelation(const CForceData* pF, const CForceData* pT)
{
    if (!pF || !pT || pT->GetId() < 0 || pT->GetId() >= kForceCount) return 0;
    return pF->GetRelation(pT->GetId());
}

int ProposalEnvoyAbility(const CPersonData* pEnvoy)
{
    return GetAbilityWithPersonalityBonus(pEnvoy, kEnvoyAbility, kEnvoyEffectKind, kEnvoyEffectPercent);
}

int EvaluateOfferValue(int nAmountA, int nAmountB, int nItemId, int nPerson1, int nPerson2, int nPerson3)
{
    if (nAmountA > 0) return ClampToInt(Int64{nAmountA} * 100 / 100);
    if (nAmountB > 0) return ClampToInt(Int64{nAmountB} * 10 / kSecondStockOfferDivisor);
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    if (nItemId >= 1 && nItemId <= record_ids::kMaxItem) {
        const CItemData* const pItem = pRoot->GetItem(nItemId);
        return pItem ? pItem->GetGrade() * 400 : 0;
    }
    const auto isPersonId = [](int nId) { return nId >= 1 && nId <= record_ids::kMaxPersonId; };
    if (!isPersonId(nPerson1) && !isPersonId(nPerson2) && !isPersonId(nPerson3)) return 0;
    Int64 nSum = 0;
    for (const int nId : {nPerson1, nPerson2, nPerson3}) {
        const CPersonData* const pPerson = pRoot->FindPerson(nId);
        if (IsValidRecord(pPerson)) nSum += GetMerit(pPerson);
    }
    return ClampToInt(nSum);
}

int ProposalTermRelation(const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT)
{
    return RelationTerm(pF, pEnvoy, pT, kFullRelation);
}

int ProposalTermRelationLow(const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT)
{
    return RelationTerm(pF, pEnvoy, pT, kLowRelation);
}

int ProposalTermCityRatio(const CForceData* pF, const CPersonData* /*pEnvoy*/, const CForceData* pT, int nValue)
{
    const Int64 nS = Cities(pF);
    const Int64 nC = Cities(pT);
    const Int64 nX = nS < nC ? 150 * (2 * nC - nS) : 150 * nC;
    return ClampToInt(std::max<Int64>(nX + (Int64{nValue} - 5) * 100 + 4000, kMinCityRatioTerm));
}

int ProposalTermCityGap(const CForceData* /*pF*/, const CPersonData* /*pEnvoy*/, const CForceData* pT,
                        const CFootholdData* pFoothold)
{
    const int nA = Cities(pT);
    const int nB = Cities(ForceOfFoothold(pFoothold));
    const Int64 nG = nA < nB ? nB - nA : 1;
    return ClampToInt(nG * nG * 35 + 3000);
}

int ProposalTermPersonAbility(const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT)
{
    const Int64 nM = std::min(ProposalRelation(pF, pT), kFullRelation);
    const Int64 nN = Cities(pT);
    const Int64 nV = GetRelationLevel(pF, pT) == 0 ? 200 : 100;
    const CPersonData* const pRulerT = RulerOf(pT);
    int nK = 0;
    if (RefersToPerson(pEnvoy, pRulerT) || SharesKinGroup(pEnvoy, pRulerT))
        nK = 30;
    else if (LikesPerson(pRulerT, pEnvoy))
        nK = 15;
    const Int64 nA = ProposalEnvoyAbility(pEnvoy);
    const Int64 nX = (100 - nA / 2) * nN + ((200 - nM) * (200 - nM) / 8 * nV) / 100;
    return ClampToInt(nX * (100 - nK) / 100 / kTermStep * kTermStep);
}

int ProposalTermOfferedPersons(const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT,
                               int nPerson1, int nPerson2, int nPerson3)
{
    const int nValue = EvaluateOfferValue(0, 0, 0, nPerson1, nPerson2, nPerson3);
    return ClampToInt(Int64{nValue} + RelationTerm(pF, pEnvoy, pT, kOfferedRelation));
}

int ComputeProposalTermsByKind(int nKind, const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT,
                               int nValue, const qlib::ptr_list<CPersonData*>* pPersons,
                               const CFootholdData* pFoothold)
{
    switch (nKind) {
    case proposal_kind::kPersons:
        return ProposalTermPersonAbility(pF, pEnvoy, pT);
    case proposal_kind::kCityRatio:
        return ClampToInt(Int64{ProposalTermCityRatio(pF, pEnvoy, pT, nValue)} +
                          ProposalTermRelation(pF, pEnvoy, pT));
    case proposal_kind::kOffered: {
        int anIds[3] = {0, 0, 0};
        if (pPersons) {
            int n = 0;
            for (const CPersonData* const pPerson : *pPersons) {
                if (n == 3) break;
                anIds[n++] = PersonIdOf(pPerson);
            }
        }
        return ProposalTermOfferedPersons(pF, pEnvoy, pT, anIds[0], anIds[1], anIds[2]);
    }
    case proposal_kind::kFoothold:
        return ClampToInt(Int64{ProposalTermCityGap(pF, pEnvoy, pT, pFoothold)} +
                          ProposalTermRelationLow(pF, pEnvoy, pT));
    default:
        return -1;
    }
}

STradeAmounts SplitTradeAmount(int nAmount)
{
    if (nAmount < 1000) return {nAmount, 0, 0};
    const auto roundDown = [](Int64 nValue) { return ClampToInt(nValue / 10 * 10); };
    return {roundDown(Int64{nAmount} * 25 / 100), roundDown(Int64{nAmount} * 50 / 100), roundDown(nAmount)};
}

// --- The receiving force's decision ---

bool CForceData::IsProposalBlocked(const CForceData* pProposer, const CFootholdData* pFoothold) const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pProposer) return true;
    const CForceData& t = *pProposer;
    const CForceData* const pOwner = ForceOfFoothold(pFoothold);
    if (t.GetEnmityMonths() > 0) return true;
    if (GetRelationLevel(&t, pOwner) == kTopRelationLevel) return true;
    if (ProposalRelation(&t, pOwner) - ProposalRelation(this, &t) >= 20) return true;
    const Int64 nCitiesT = Cities(&t);
    if (Int64{SumSoldiers(true, false)} <= 3000 * nCitiesT) return true;
    Int64 nFood = 0;
    if (t.GetId() >= 1 && t.GetId() <= record_ids::kMaxForce) {
        for (const CFootholdData* const pHeld : pRoot->GetFootholdList()) {
            if (pHeld && pHeld->GetForceId() == t.GetId()) nFood += pHeld->GetFood();
        }
    }
    if (nFood <= 30000 * nCitiesT) return true;
    return GetAlliance(t.GetId()) <= 3;
}

bool CForceData::EvaluateProposalAcceptance(const CPersonData* pEnvoy, const CForceData* pProposer, int nKind,
                                            int nAmountA, int nAmountB, int nItemId, int nValue, int nPerson1,
                                            int nPerson2, int nPerson3, const CFootholdData* pFoothold) const
{
    if (!pProposer) return false;
    const CForceData& t = *pProposer;
    const Int64 nOffer = EvaluateOfferValue(nAmountA, nAmountB, nItemId, nPerson1, nPerson2, nPerson3);
    switch (nKind) {
    case proposal_kind::kPersons: {
        const Int64 nPrice = ProposalTermPersonAbility(this, pEnvoy, &t);
        if (nPrice <= nOffer) return true;
        if (GetRelationLevel(this, &t) > 1) return true;
        const CPersonData* const pRulerT = RulerOf(&t);
        const int nU = DislikesPerson(pRulerT, RulerOf(this)) || DislikesPerson(pRulerT, pEnvoy) ? 2 : 1;
        return nOffer > (100 - ProposalRelation(this, &t) / nU - 5) * nPrice;
    }
    case proposal_kind::kCityRatio:
        if (GetRelationLevel(this, &t) == kTopRelationLevel) return true;
        return nOffer >= Int64{ProposalTermCityRatio(this, pEnvoy, &t, nValue)} +
                             ProposalTermRelation(this, pEnvoy, &t);
    case proposal_kind::kFree:
        return true;
    case proposal_kind::kStrength:
        return EvaluateStrengthProposal(*this, pEnvoy, t);
    case proposal_kind::kOffered:
        return nOffer >= ProposalTermOfferedPersons(this, pEnvoy, &t, nPerson1, nPerson2, nPerson3);
    case proposal_kind::kFoothold:
        if (IsProposalBlocked(&t, pFoothold)) return false;
        if (GetRelationLevel(this, &t) == kTopRelationLevel) return true;
        return nOffer >= Int64{ProposalTermCityGap(this, pEnvoy, &t, pFoothold)} +
                             ProposalTermRelationLow(this, pEnvoy, &t);
    default:
        return false;
    }
}

// --- Trade amounts ---

STradeAmounts CFootholdData::ComputeTradeAmounts(int nMode, int nB, int nC) const
{
    const CGorvData* const pRoot = GetGorvData();
    // 1. The stock above the offset, at least the floor.
    const bool bGold = nMode != 0;
    const Int64 nStock = bGold ? GetGold() : GetFood();
    const Int64 nOffset = bGold ? 5000 : 10000;
    const Int64 nFloor = bGold ? 1000 : 10000;
    const Int64 nV = std::max(nStock - nOffset + nB, nFloor);
    // 2.-3. The force's strategist bargains: a draw within his margin.
    const CForceData* const pForce = GetForce();
    const CPersonData* const pStrategist =
        pRoot && pForce ? pRoot->FindPerson(pForce->GetStrategist() > record_ids::kMaxPersonId
                                                ? 0
                                                : pForce->GetStrategist())
                        : nullptr;
    const bool bBargains = IsValidRecord(pForce) && IsValidRecord(pStrategist);
    const int nP = bBargains ? pStrategist->GetEffectiveAbility(2) : 0;
    const int nK = 100 - std::max(70, nP);
    Int64 nR = 0;
    if (nK != 0 && bBargains)
        nR = RandomBelowSeeded(2 * std::max(nK, 0) + 1, 1, pStrategist->GetPersonId(), pForce->GetId(), 0, 0);
    // 4. The price and its cap.
    const Int64 nVal = ((nR - nK) * 167 / 100 + 100) * nC / 100;
    const Int64 nCap = nVal * 120 / 100;
    // 5. Gold.
    if (bGold) {
        if (nV <= 1000) return {ClampToInt(nV), 0, 0};
        if (nV <= nVal) return {1000, ClampToInt(nV), 0};
        if (nV < nCap) return {1000, ClampToInt(nVal), ClampToInt(nV)};
        return {1000, ClampToInt(nVal), ClampToInt(nCap)};
    }
    // 6. Food, everything but the stock counted in tens.
    if (nV <= 10000) return {ClampToInt(nV), 0, 0};
    if (nV <= 10 * nVal) return {10000, ClampToInt(nV), 0};
    return {10000, ClampToInt(10 * nVal), ClampToInt(std::min(nV, 10 * nCap))};
}
