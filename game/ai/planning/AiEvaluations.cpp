#include "game/ai/planning/AiEvaluations.h"

#include "game/ai/planning/PlanningLists.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/ProposalTerms.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/persons/PersonRules.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

using record_ids::kMaxPersonId;
constexpr int kValueFull = 1000;
// Items of this class or above are offered only to a friend.
constexpr int kPreciousItemClass = 15;
constexpr int kFriendlyCompatibilityGap = 25;
// The smallest army the AI forms (a rule constant of the built-in rules).
constexpr int kSmallestArmySize = 2000;
constexpr int kFieldArmy = 1;
constexpr int kTemporaryLandFormation = 1;
constexpr int kRatedSoldiers = 3000;
constexpr int kDefaultWaterFormation = 11;
constexpr int kMaxUnitValue = 100;

std::int32_t ClampToInt32(std::int64_t nValue)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(nValue, INT32_MIN, INT32_MAX));
}

// The person named by an id word; above 6000 reads person record 0.
const CPersonData* PersonOfWord(int nPersonId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->FindPerson(nPersonId > kMaxPersonId ? 0 : nPersonId) : nullptr;
}

int Tendency(const CPersonData* pPerson, int n)
{
    return pPerson ? pPerson->GetRuleCounter(n) : 0;
}

// An item of a precious class may go to the other force's ruler: he is not
// in the ruler's second relation block, and he is in the first or close to
// the ruler.
bool IsFriendOfRuler(const CPersonData& ruler, const CPersonData* pOther)
{
    if (!IsValidRecord(pOther)) return false;
    qlib::ptr_list<CPersonData*> block;
    ruler.GetRelationListB(block);
    if (ListHolds(block, pOther)) return false;
    ruler.GetRelationListA(block);
    return ListHolds(block, pOther) || GetCompatibilityGap(&ruler, pOther) <= kFriendlyCompatibilityGap;
}

} // namespace

// --- Offers ---

std::int32_t EvaluateForceOptionScores(const CForceData* pForce, SForceOptionScores& scores, bool bScaling,
                                       const CForceData* pOther)
{
    if (!IsValidRecord(pForce)) return 0;
    std::int64_t nStock = 0;
    std::int64_t nSecondStock = 0;
    for (const CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(*pForce)) {
        nStock += pFoothold->GetStock();
        nSecondStock += pFoothold->GetSecondStock();
    }
    std::int32_t nStockScore = EvaluateOfferValue(ClampToInt32(nStock), 0, 0, 0, 0, 0);
    std::int32_t nSecondScore = EvaluateOfferValue(0, ClampToInt32(nSecondStock), 0, 0, 0, 0);

    std::int32_t nItemScore = INT32_MIN;
    const CPersonData* const pRuler = pForce->GetRuler();
    if (IsValidRecord(pRuler)) {
        const bool bOtherValid = IsValidRecord(pOther);
        const bool bFriend = bOtherValid && IsFriendOfRuler(*pRuler, pOther->GetRuler());
        for (const CItemData* const pItem : CPersonItemIterator::RangeOf(*pRuler)) {
            if (!IsValidRecord(pItem) || !pItem->CanBeGiven()) continue;
            // The item's type byte is its class.
            if (pItem->GetType() >= kPreciousItemClass && !bFriend) continue;
            const std::int32_t nValue = EvaluateOfferValue(0, 0, pItem->GetId(), 0, 0, 0);
            if (nValue > nItemScore) {
                nItemScore = nValue;
                scores.m_nItemId = pItem->GetId();
            }
        }
    }
    scores.m_anValues[0] = nStockScore;
    scores.m_anValues[1] = nSecondScore;
    scores.m_anValues[2] = nItemScore;
    if (bScaling) {
        nStockScore = ClampToInt32((100 - std::int64_t{Tendency(pRuler, 3)}) * nStockScore / 100);
        nSecondScore = ClampToInt32((100 - std::int64_t{Tendency(pRuler, 4)}) * nSecondScore / 100);
    }
    std::int32_t nBest = nStockScore;
    scores.m_nBest = 0;
    if (nSecondScore > nBest) {
        nBest = nSecondScore;
        scores.m_nBest = 1;
    }
    if (nItemScore > nBest) {
        nBest = nItemScore;
        scores.m_nBest = 2;
    }
    return nBest;
}

// --- Development ---

int ChooseAreaDevelopment(const CDistrictData* pDistrict, const CAreaData* pArea, int nW1, int nW2, int nW3)
{
    if (!IsValidRecord(pArea)) return 0;
    const int anValues[3] = {pArea->GetValue1(), pArea->GetValue2(), pArea->GetValue3()};
    // The kind of the development under way in the area (its assignment).
    const int nCurrent = pArea->GetAssignmentKind();
    // The focus shortcut: focus 3 raises the first value, 2 the second, 4
    // the third, while it is not full.
    int nFocusChoice = 0;
    switch (pDistrict ? pDistrict->GetDevelopmentFocus() : 0) {
    case 3: nFocusChoice = 1; break;
    case 2: nFocusChoice = 2; break;
    case 4: nFocusChoice = 3; break;
    default: break;
    }
    if (nFocusChoice != 0 && anValues[nFocusChoice - 1] < kValueFull) return nCurrent == nFocusChoice ? 0 : nFocusChoice;

    const CPersonData* const pHead = pDistrict ? PersonOfWord(pDistrict->GetHead()) : nullptr;
    const int anWeights[3] = {nW1, nW2, nW3};
    int nChoice = 0;
    std::int64_t nSmallest = 0;
    for (int i = 0; i < 3; ++i) {
        const std::int64_t nScaled = (100 + std::int64_t{Tendency(pHead, 3 + i)}) * anValues[i] / 100;
        const std::int64_t nScore = anWeights[i] * nScaled / 100;
        if (nChoice == 0 || nScore < nSmallest) {
            nChoice = i + 1;
            nSmallest = nScore;
        }
    }
    if (nCurrent == nChoice && IsValidRecord(pArea->GetAssignedPerson())) return 0;
    return nChoice;
}

// --- Directive ---

int GetDistrictDirective(const CDistrictData* pDistrict)
{
    constexpr int kOccupyDefault = 13;
    constexpr int kOccupyBalanced = 14;
    constexpr int kOccupyWide = 15;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pDistrict) return kOccupyBalanced;
    const int nForceId = pDistrict->GetForceId();
    const CForceData* const pForce = pRoot->GetForce(nForceId > record_ids::kMaxForce ? 0 : nForceId);
    const CPersonData* const pRuler = pForce ? PersonOfWord(pForce->GetRulerWord()) : nullptr;
    const CPersonData* const pHead = PersonOfWord(pDistrict->GetHead());
    const int nScore = Tendency(pRuler, 0) + Tendency(pRuler, 9) + (Tendency(pHead, 0) + Tendency(pHead, 9)) / 2;

    // Persons flagged in bits 2, 6 or 7 of their flags.
    constexpr int kDirectiveFlags = 0x04 | 0x40 | 0x80;
    int nPersons = 0;
    int nFlagged = 0;
    for (const CPersonData* const pPerson : CDistrictPersonIterator::RangeOf(*pDistrict, 0)) {
        ++nPersons;
        if (pPerson->GetPersonFlags() & kDirectiveFlags) ++nFlagged;
    }
    const int nCities = pDistrict->CountCities();
    if (nPersons == 0 || nCities == 0) return kOccupyBalanced;
    if (nFlagged * 100 / nPersons >= 50 && nScore >= 10) return kOccupyDefault;
    if (nPersons / nCities <= 5 && nScore >= 25 && nFlagged / nCities >= 2) return kOccupyDefault;
    if (nPersons / nCities >= 8 && nScore >= 40) return kOccupyWide;
    return kOccupyBalanced;
}

// --- Strength ---

namespace {

// A unit in no pool, led by the person (the id clamped to 6000), of the
// given kind, on the hex (clamped to the map), with the water formation of
// his force and land formation 1.
void SetUpTemporaryUnit(CArmyUnitData& unit, const CPersonData& person, int nHexId, int nValue)
{
    unit.SetLeader(std::min(person.GetPersonId(), kMaxPersonId));
    unit.SetUnitKind(kFieldArmy);
    unit.SetHexId(std::clamp(nHexId, 0, record_ids::kMaxHex));
    unit.SetLimitedValue(std::min(nValue, kMaxUnitValue));
    const CForceData* const pForce = person.GetForce();
    unit.SetWaterFormation(IsValidRecord(pForce) ? pForce->GetWaterFormationId() : kDefaultWaterFormation);
    unit.SetLandFormation(kTemporaryLandFormation);
}

} // namespace

std::int32_t EstimatePotentialStrength(const CFootholdData& foothold, bool bWithFieldArmies, int nReserve)
{
    std::int64_t nAvailable = std::int64_t{foothold.GetSoldiers()} - nReserve;
    if (nAvailable < 1) return 0;
    if (bWithFieldArmies) {
        for (const CArmyUnitData* const pUnit : CFootholdArmyUnitIterator::RangeOf(foothold))
            if (IsValidRecord(pUnit) && pUnit->GetUnitKind() == kFieldArmy) nAvailable += pUnit->GetSoldiers();
    }
    std::vector<const CPersonData*> persons;
    for (const CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(foothold))
        if (pPerson) persons.push_back(pPerson);
    std::stable_sort(persons.begin(), persons.end(), [](const CPersonData* pA, const CPersonData* pB) {
        return pA->GetEffectiveAbility(0) + pA->GetEffectiveAbility(1) >
               pB->GetEffectiveAbility(0) + pB->GetEffectiveAbility(1);
    });
    float fStrength = 0.0f;
    for (const CPersonData* const pPerson : persons) {
        if (nAvailable < kSmallestArmySize) break;
        CArmyUnitData unit;
        SetUpTemporaryUnit(unit, *pPerson, foothold.GetHexId(), foothold.GetMorale());
        const std::int64_t nSoldiers = std::max<std::int64_t>(std::min<std::int64_t>(pPerson->GetCommandLimit(), nAvailable), 0);
        unit.SetSoldiers(static_cast<int>(nSoldiers));
        fStrength += EvaluateTemporaryArmyUnit(unit, 1, true);
        nAvailable -= unit.GetSoldiers();
    }
    return static_cast<std::int32_t>(fStrength);
}

std::int32_t EvaluateFormationParameter(const CPersonData& person, const CFormationData* pFormation, int nKind)
{
    static constexpr ETemporaryRating kRatingOfKind[5] = {
        ETemporaryRating::Mobility, ETemporaryRating::AttackOnUnits, ETemporaryRating::AttackOnFootholds,
        ETemporaryRating::Siege, ETemporaryRating::Defence};
    if (nKind < 0 || nKind > 4) return 0;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const CFootholdData* const pHome = pRoot->FindFoothold(person.GetHomeFootholdId());
    const bool bHome = IsValidRecord(pHome);
    CArmyUnitData unit;
    SetUpTemporaryUnit(unit, person, bHome ? pHome->GetHexId() : record_ids::kMaxHex, bHome ? pHome->GetMorale() : 0);
    if (IsValidRecord(pFormation)) unit.SetLandFormation(pFormation->GetId());
    unit.SetSoldiers(kRatedSoldiers);
    const float fBase = EvaluateTemporaryArmyUnit(unit, 1, true);
    return static_cast<std::int32_t>(
        EvaluateTemporaryArmyUnitRating(unit, kRatingOfKind[nKind], fBase, pFormation, true));
}
