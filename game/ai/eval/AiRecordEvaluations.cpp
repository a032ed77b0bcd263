#include "game/ai/eval/AiRecordEvaluations.h"

#include "game/ai/planning/AiEvaluations.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/ProposalTerms.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/orders/PendingCommandAmounts.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonServices.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kLastCityId = 51;
constexpr int kLastGateId = 61;
constexpr int kFirstGateNumber = 1;
constexpr int kLastGateNumber = 10;
constexpr int kTransportKind = 2;
constexpr int kTargetCity = 5;
constexpr int kTargetGate = 6;
constexpr int kDepartureEffects[3] = {1, 2, 3};

// 32-bit arithmetic that wraps as the stored values do.
std::int32_t Wrap(std::int64_t nValue)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(nValue)));
}
std::int32_t Add(std::int32_t a, std::int32_t b)
{
    return Wrap(std::int64_t{a} + b);
}
std::int32_t Sub(std::int32_t a, std::int32_t b)
{
    return Wrap(std::int64_t{a} - b);
}
std::int32_t Mul(std::int32_t a, std::int32_t b)
{
    return Wrap(std::int64_t{a} * b);
}
// Truncating division; the one quotient that does not fit wraps.
std::int32_t Div(std::int32_t a, std::int32_t b)
{
    return Wrap(std::int64_t{a} / b);
}

bool IsCityId(int nId)
{
    return nId >= 1 && nId <= kLastCityId;
}

// The foothold id a transport's target names: kind 5 a city id (0 above
// 51), kind 6 a gate number 1..10 (0 otherwise), any other kind the id.
int TargetFootholdId(const CArmyUnitData& unit)
{
    const int nIndex = unit.GetTargetIndex();
    switch (unit.GetTargetKind()) {
    case kTargetCity:
        return nIndex > kLastCityId ? 0 : nIndex;
    case kTargetGate:
        return nIndex >= kFirstGateNumber && nIndex <= kLastGateNumber ? nIndex + kLastCityId : 0;
    default:
        return nIndex;
    }
}

// The transports of the foothold's force on their way to it.
template <class TVisit> void ForEachIncomingTransport(const CFootholdData& foothold, TVisit visit)
{
    const CForceData* const pForce = foothold.GetForce();
    if (!pForce) return;
    const int nId = foothold.GetFootholdId();
    for (const CArmyUnitData* const pUnit : CForceArmyUnitIterator::RangeOf(*pForce)) {
        if (pUnit && pUnit->GetUnitKind() == kTransportKind && TargetFootholdId(*pUnit) == nId) visit(*pUnit);
    }
}

const CFootholdData* HomeFoothold(const CPersonData& person)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->FindFoothold(person.GetHomeFootholdId()) : nullptr;
}

template <class TCap> std::int32_t TransportLimit(const CPersonData& person, int nAmount, TCap cap)
{
    const CFootholdData* const pHome = HomeFoothold(person);
    if (!pHome) return 0;
    const int nCap = cap(*pHome);
    return std::min(nCap, ApplyPersonAmountBonus(pHome, &person, nAmount, kTransportLimitFactor, nCap));
}

} // namespace

std::int32_t GetTransportLimitStock(const CPersonData& person)
{
    return TransportLimit(person, kTransportStockAmount,
                          [](const CFootholdData& home) { return home.GetGold(); });
}

std::int32_t GetTransportLimitSecondStock(const CPersonData& person)
{
    return TransportLimit(person, kTransportSecondStockAmount,
                          [](const CFootholdData& home) { return home.GetFood(); });
}

std::int32_t GetTransportLimitSoldiers(const CPersonData& person)
{
    return TransportLimit(person, kTransportSoldierAmount,
                          [](const CFootholdData& home) { return home.GetSoldiers(); });
}

std::int32_t GetMonthlyStockBalance(const CFootholdData& foothold)
{
    const std::int32_t nIncome = IsCityId(foothold.GetFootholdId())
                                     ? static_cast<const CCityData&>(foothold).GetMonthlyGoldIncome()
                                     : 0;
    return Sub(nIncome, foothold.GetMonthlyGoldSpent());
}

std::int32_t GetMonthlySecondStockBalance(const CFootholdData& foothold)
{
    const std::int32_t nIncome = IsCityId(foothold.GetFootholdId())
                                     ? static_cast<const CCityData&>(foothold).GetMonthlyFoodIncome()
                                     : 0;
    return Sub(nIncome, foothold.GetMonthlyFoodSpent());
}

std::int32_t ComputeTransportBalance(const CFootholdData& foothold, int nA, int nB, int nC)
{
    const int nId = foothold.GetFootholdId();
    if (nId > kLastGateId) return 0;
    std::int32_t nScore = ComputePersonScore(&foothold);
    const CGorvData* const pRoot = GetGorvData();
    if (IsCityId(nId) && pRoot) {
        for (const CAreaData* const pArea :
             CCityAreaIterator::RangeOf(static_cast<const CCityData&>(foothold))) {
            if (!pArea || !pArea->IsHexTerrain17()) continue;
            if (const CFootholdData* const pOn = pRoot->FindFoothold(pArea->GetFootholdId()))
                nScore = Add(nScore, ComputePersonScore(pOn));
        }
    }
    std::int32_t nSoldiers = 0;
    std::int32_t nCarried = 0;
    ForEachIncomingTransport(foothold, [&](const CArmyUnitData& unit) {
        nSoldiers = Add(nSoldiers, unit.GetSoldiers());
        nCarried = Add(nCarried, static_cast<std::int32_t>(unit.GetFood()));
    });
    const std::int32_t nBalance = Div(GetMonthlySecondStockBalance(foothold), 3);
    const CCityData* const pCity = foothold.GetCity();
    const std::int32_t nCityStock = pCity ? pCity->GetFood() : 0;
    const std::int32_t nFeed = Mul(nB, Div(Mul(nA, Add(nScore, nSoldiers)), 100));
    return Sub(Sub(Sub(nFeed, Mul(nC, nBalance)), nCityStock), nCarried);
}

std::int32_t ComputeStockBalance(const CFootholdData& foothold, int nA)
{
    std::int32_t nCarried = 0;
    ForEachIncomingTransport(foothold, [&](const CArmyUnitData& unit) {
        nCarried = Add(nCarried, static_cast<std::int32_t>(unit.GetGold()));
    });
    std::int32_t nStock = foothold.GetGold();
    if (IsCityId(foothold.GetFootholdId())) {
        const CCityData* const pCity = foothold.GetCity();
        nStock = pCity ? pCity->GetGold() : 0;
    }
    const std::int32_t nBalance = Div(GetMonthlyStockBalance(foothold), 3);
    return Sub(0, Add(Add(nStock, Mul(nA, nBalance)), nCarried));
}

int TestEnvoyProposal(const CForceData* pForce, const CForceData* pOther, const CPersonData* pEnvoy,
                      int nKind, std::int32_t& nOut0, std::int32_t& nOut1, std::int32_t& nOutBest,
                      SForceOptionScores& scores)
{
    if (nKind < 0 || nKind > 2) return 0;
    EvaluateForceOptionScores(pForce, scores, true, pOther);
    nOutBest = scores.m_nBest;
    const std::int32_t nTerm = ProposalTermPersonAbility(pForce, pEnvoy, pOther);
    if (scores.m_anValues[nKind] < nTerm) return 0;
    if (nKind == 0) nOut0 = nTerm;
    if (nKind == 1) nOut1 = nTerm;
    return 1;
}

int TestEnvoyProposal(const CForceData* pForce, const CForceData* pOther, const CPersonData* pEnvoy,
                      int nKind, std::int32_t& nOut0, std::int32_t& nOut1, std::int32_t& nOutBest)
{
    SForceOptionScores scores;
    return TestEnvoyProposal(pForce, pOther, pEnvoy, nKind, nOut0, nOut1, nOutBest, scores);
}

bool ComputeGoodwillOffer(const CForceData* pForce, const CForceData* pTarget, const CPersonData* pEnvoy,
                          int nKind, std::int32_t& nAmount, std::int32_t& nItemId)
{
    SForceOptionScores scores;
    std::int32_t nBest = 0;
    if (TestEnvoyProposal(pForce, pTarget, pEnvoy, nKind, nAmount, nAmount, nBest, scores) == 0) return false;
    if (nKind == 2) nItemId = scores.m_nItemId;
    return true;
}

std::int32_t ComputePrisonerReturnCost(const CForceData* pForce, const CFootholdData* pFoothold,
                                       const qlib::ptr_list<void*>& persons)
{
    std::int32_t nSum = 0;
    SumPersonMerit(pForce, pFoothold, persons, nSum);
    return nSum;
}

int SumPersonMerit(const void*, const void*, const qlib::ptr_list<void*>& persons, std::int32_t& nSum)
{
    std::int64_t nTotal = 0;
    for (const void* const pElement : persons) {
        const auto* const pPerson = static_cast<const CPersonData*>(pElement);
        if (IsValidRecord(pPerson)) nTotal = std::min<std::int64_t>(nTotal + GetMerit(pPerson), INT32_MAX);
    }
    nSum = static_cast<std::int32_t>(nTotal);
    return 1;
}

void ApplyDepartureBehaviourByPersonality(const CPersonData& leader, ArmyUnitRequest& request)
{
    // The request's words 16..19 are the four behaviour settings.
    std::int32_t& nFirst = request.m_nSortieCountdown;
    std::int32_t& nSecond = request.m_nEngageMode;
    std::int32_t& nThird = request.m_nHoldFlag;
    std::int32_t& nFourth = request.m_nLineFlag;
    if (GetPersonalityEffectValue(&leader, kDepartureEffects[0]) != 0) {
        nFirst = 2;
        nSecond = 0;
    }
    if (GetPersonalityEffectValue(&leader, kDepartureEffects[1]) != 0) {
        nFirst = 1;
        nSecond = 1;
    }
    if (GetPersonalityEffectValue(&leader, kDepartureEffects[2]) != 0) {
        nThird = 1;
        nFourth = 2;
    }
    request.m_route = army_creation::kEmptyRoute;
}

PersonValueSnapshot::PersonValueSnapshot(const CPersonData& person) : m_pPerson(&person)
{
    person.CopyPersonValues(m_anValues);
}
