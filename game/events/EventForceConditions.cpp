// The conditions on forces: their cities, states, soldiers, rank, kingdom,
// doctrine, relations, officers, persons and share of the map, and the five
// that choose a target force and store it in the working state for the
// actions that follow (force codes -5..-2).
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/TextNames.h"
#include "game/events/EventHandlerRegistry.h"
#include "game/events/EventHandlerSupport.h"
#include "game/events/EventRoutines.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/services/messages/MessageParams.h"

#include <cstdio>

namespace GRVEvent {
namespace {

constexpr int kHexCount = kMapColumns * kMapRows;
constexpr int kSectionCount = 5;
constexpr int kRelationLevelCount = 6;
// A level compared with an operand of 0 or less meets this value instead.
constexpr std::int32_t kNoRelationLevel = 255;
constexpr int kMaxHostileLevel = 2;
constexpr int kObstacleMinCities = 5;
// The cities a force must hold (those that are valid) to be the target of
// the northern campaign.
constexpr int kHokubatsuCities[] = {18, 6, 16};

CGorvData* Root()
{
    return GetGorvData();
}



// A condition that compares a count of the force A0 by A1 with A2; 0 for an
// invalid force.
template <class TCount> std::int32_t CompareForceCount(const CEventFuncDesc& d, const TCount& count)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    return pForce ? CompareByOperator(count(*pForce), d.Arg(1), d.Arg(2)) : 0;
}

template <class TPredicate> std::int32_t CountForcePersons(const CForceData& force, const TPredicate& predicate)
{
    std::int32_t nCount = 0;
    for (const CPersonData* const pPerson : CForcePersonIterator::RangeOf(force, 0))
        if (predicate(*pPerson)) ++nCount;
    return nCount;
}

// Strings: the operator text of A1, the force text of A0; number 0: A2.
void DescribeForceCount(char* pszBuffer, const CEventFuncDesc& d, std::int32_t nMessage)
{
    const std::string force = GetForceCodeText(d.Arg(0), d);
    SetStringParams({GetOperatorText(d.Arg(1)), force});
    SetMessageParamNumber(d.Arg(2), 0);
    WriteGameMessageDescription(pszBuffer, nMessage);
}

template <std::int32_t nMessage> void DescribeCount(char* pszBuffer, const CEventFuncDesc& d)
{
    DescribeForceCount(pszBuffer, d, nMessage);
}

std::string RecordName(std::string_view name)
{
    return std::string(name);
}

// --- Counts ------------------------------------------------------------------

std::int32_t ForceCityCount(const CEventFuncDesc& d)
{
    return CompareForceCount(d, [](const CForceData& force) { return force.CountCities(); });
}

std::int32_t ForceStateCount(const CEventFuncDesc& d)
{
    // An invalid force owns no state: the count 0 is still compared.
    const CForceData* const pForce = GetValidForceArg(d, 0);
    std::int32_t nStates = 0;
    if (pForce) {
        qlib::ptr_list<CStateData*> states;
        nStates = pForce->CollectOwnedStates(states);
    }
    return CompareByOperator(nStates, d.Arg(1), d.Arg(2));
}

std::int32_t ForceRegionCityCount(const CEventFuncDesc& d)
{
    CGorvData* const pRoot = Root();
    const CForceData* const pForce = GetValidForceArg(d, 0);
    if (!pRoot || !pForce) return 0;
    std::int32_t nCount = 0;
    for (const CCityData* const pCity : pRoot->GetCityList()) {
        if (!pCity || pCity->GetForce() != pForce) continue;
        const CStateData* const pState = pRoot->GetState(pCity->GetStateId());
        if (pState && pState->GetRegionId() == d.Arg(3)) ++nCount;
    }
    return CompareByOperator(nCount, d.Arg(1), d.Arg(2));
}

void DescribeForceRegionCityCount(char* pszBuffer, const CEventFuncDesc& d)
{
    const CGorvData* const pRoot = Root();
    const CRegionData* const pRegion = pRoot ? pRoot->GetRegion(d.Arg(3)) : nullptr;
    const std::string region = pRegion ? RecordName(pRegion->GetName()) : std::string();
    const std::string force = GetForceCodeText(d.Arg(0), d);
    SetStringParams({GetOperatorText(d.Arg(1)), region, force});
    SetMessageParamNumber(d.Arg(2), 0);
    WriteGameMessageDescription(pszBuffer, 31965);
}

std::int32_t ForceSoldierCount(const CEventFuncDesc& d)
{
    return CompareForceCount(d, [](const CForceData& force) {
        // The soldiers of the footholds only, kept in the comparison's range.
        const std::uint32_t nSoldiers = force.SumSoldiers(false, false);
        return static_cast<std::int32_t>(std::min<std::uint32_t>(nSoldiers, INT32_MAX));
    });
}

std::int32_t ForceIllnessCount(const CEventFuncDesc& d)
{
    return CompareForceCount(d, [](const CForceData& force) {
        return CountForcePersons(force, [](const CPersonData& person) { return person.GetIllness() != 0; });
    });
}

std::int32_t ForceLifespanCount(const CEventFuncDesc& d)
{
    const CWorldData* const pWorld = Root() ? Root()->GetWorldState() : nullptr;
    const std::int32_t nYear = pWorld ? pWorld->GetCurrentDate().m_nYear : 0;
    return CompareForceCount(d, [nYear](const CForceData& force) {
        return CountForcePersons(force, [nYear](const CPersonData& person) { return person.GetLifespanEndYear() >= nYear; });
    });
}

std::int32_t ForcesCityCount(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    const CForceData* const pOther = GetValidForceArg(d, 2);
    if (!pForce || !pOther) return 0;
    return CompareByOperator(pForce->CountCities(), d.Arg(1), d.Arg(3) * pOther->CountCities());
}

void DescribeForcesCityCount(char* pszBuffer, const CEventFuncDesc& d)
{
    const std::string force = GetForceCodeText(d.Arg(0), d);
    const std::string other = GetForceCodeText(d.Arg(2), d);
    SetStringParams({GetOperatorText(d.Arg(1)), force, other});
    SetMessageParamNumber(d.Arg(3), 0);
    WriteGameMessageDescription(pszBuffer, 31980);
}

std::int32_t ForceCityCountInState(const CEventFuncDesc& d)
{
    CGorvData* const pRoot = Root();
    const CForceData* const pForce = GetValidForceArg(d, 0);
    const CStateData* const pState = pRoot ? pRoot->GetState(d.Arg(3)) : nullptr;
    if (!pForce || !IsValidRecord(pState)) return 0;
    std::int32_t nCount = 0;
    for (const CCityData* const pCity : CForceCityIterator::RangeOf(*pForce, 0))
        if (pCity->GetStateId() == pState->GetId()) ++nCount;
    return CompareByOperator(nCount, d.Arg(1), d.Arg(2));
}

void DescribeForceCityCountInState(char* pszBuffer, const CEventFuncDesc& d)
{
    const CGorvData* const pRoot = Root();
    const CStateData* const pState = pRoot ? pRoot->GetState(d.Arg(3)) : nullptr;
    const std::string state = pState ? RecordName(pState->GetName()) : std::string();
    const std::string force = GetForceCodeText(d.Arg(0), d);
    SetStringParams({GetOperatorText(d.Arg(1)), state, force});
    SetMessageParamNumber(d.Arg(2), 0);
    WriteGameMessageDescription(pszBuffer, 31981);
}

std::int32_t ForcePersonCount(const CEventFuncDesc& d)
{
    return CompareForceCount(d, [](const CForceData& force) { return force.CountPersons(); });
}

void DescribeForcePersonCount(char* pszBuffer, const CEventFuncDesc& d)
{
    const CForceData* const pForce = ResolveForceCode(d.Arg(0), d);
    SetMessageParamForce(pForce ? pForce->GetId() : 0, 0);
    SetStringParams({GetOperatorText(d.Arg(1))});
    SetMessageParamNumber(d.Arg(2), 0);
    WriteGameMessageDescription(pszBuffer, 31982);
}

std::int32_t LordFootholdSecurity(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    const CFootholdData* const pFoothold = pForce ? pForce->GetRulerFoothold() : nullptr;
    const CAreaData* const pArea = IsValidRecord(pFoothold) ? pFoothold->GetArea() : nullptr;
    if (!IsValidRecord(pArea)) return 0;
    return CompareByOperator(pArea->GetPublicOrder(), d.Arg(1), d.Arg(2));
}

// --- Rank, kingdom, doctrine, officers ---------------------------------------

std::int32_t ForceRank(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    if (!pForce) return 0;
    // Ranks only fall in number as a force rises: these can never hold any
    // more.
    const std::int32_t nRank = pForce->GetRankId();
    const std::int32_t nOperator = d.Arg(1);
    const std::int32_t nWanted = d.Arg(2);
    if ((nOperator == 1 && nWanted == 1 && nRank == 1) || (nOperator == 2 && nRank < nWanted) ||
        (nOperator == 3 && nRank <= nWanted))
        MarkEventExpired(d);
    return CompareByOperator(nRank, nOperator, nWanted);
}

void DescribeForceRank(char* pszBuffer, const CEventFuncDesc& d)
{
    const std::string rank = GetRankName(d.Arg(2));
    const std::string force = GetForceCodeText(d.Arg(0), d);
    SetStringParams({GetRankOperatorText(d.Arg(1)), rank, force});
    WriteGameMessageDescription(pszBuffer, 31967);
}

std::int32_t ForceKingdom(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    return pForce ? YesNo(pForce->GetKingdomId() == d.Arg(1), d.Arg(2)) : 0;
}

void DescribeForceKingdom(char* pszBuffer, const CEventFuncDesc& d)
{
    const CGorvData* const pRoot = Root();
    const CKingdomData* const pKingdom = pRoot ? pRoot->GetKingdom(d.Arg(1)) : nullptr;
    const std::string kingdom = pKingdom ? RecordName(pKingdom->GetName()) : std::string();
    const std::string force = GetForceCodeText(d.Arg(0), d);
    SetStringParams({kingdom, GetHoldsTextA(d.Arg(2)), force});
    WriteGameMessageDescription(pszBuffer, 31973);
}

std::int32_t ForceDoctrine(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    const CPersonData* const pRuler = pForce ? pForce->GetRuler() : nullptr;
    if (!pForce) return 0;
    const std::int32_t nDoctrine = pRuler ? pRuler->GetDoctrineId() : 0;
    return nDoctrine == d.Arg(1) ? 1 : 0;
}

void DescribeForceDoctrine(char* pszBuffer, const CEventFuncDesc& d)
{
    const CGorvData* const pRoot = Root();
    const CDoctrineData* const pDoctrine = pRoot ? pRoot->GetDoctrine(d.Arg(1)) : nullptr;
    const std::string doctrine = pDoctrine ? RecordName(pDoctrine->GetName()) : std::string();
    const std::string force = GetForceCodeText(d.Arg(0), d);
    SetStringParams({doctrine, force});
    WriteGameMessageDescription(pszBuffer, 31974);
}

std::int32_t ForceStrategist(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    const CPersonData* const pPerson = GetValidPersonArg(d, 1);
    if (!pForce || !pPerson) return 0;
    return YesNo(pPerson->GetPersonId() == pForce->GetStrategist(), d.Arg(2));
}

void DescribeForceStrategist(char* pszBuffer, const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 1);
    SetMessageParamPerson(pPerson ? pPerson->GetPersonId() : 0, 0);
    const std::string force = GetForceCodeText(d.Arg(0), d);
    SetStringParams({GetHoldsTextA(d.Arg(2)), force});
    WriteGameMessageDescription(pszBuffer, 31978);
}

std::int32_t UserForce(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 1);
    return pForce ? CompareByOperator(1, d.Arg(0), pForce->IsPlayerForce() ? 1 : 0) : 0;
}

void DescribeUserForce(char* pszBuffer, const CEventFuncDesc& d)
{
    const std::string force = GetForceCodeText(d.Arg(1), d);
    SetStringParams({GetEqualityText(d.Arg(0)), force});
    WriteGameMessageDescription(pszBuffer, 31979);
}

std::int32_t GovernmentPersonExist(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    const std::int32_t nSection = d.Arg(1);
    if (!pForce || nSection < 1 || nSection > kSectionCount) return 0;
    return YesNo(pForce->CountGroupMembers(nSection - 1) >= 1, d.Arg(2));
}

void DescribeGovernmentPersonExist(char* pszBuffer, const CEventFuncDesc& d)
{
    const std::string force = GetForceCodeText(d.Arg(0), d);
    SetStringParams({GetCategoryText(297, d.Arg(1) - 1, kSectionCount), GetHoldsTextB(d.Arg(2)), force});
    WriteGameMessageDescription(pszBuffer, 31986);
}

// --- Relations ----------------------------------------------------------------

std::int32_t ForceAlliance(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    const CForceData* const pOther = ResolveForceCode(d.Arg(2), d);
    const std::int32_t nOtherId = IsValidRecord(pOther) ? pOther->GetId() : 0;
    return YesNo(pForce && pForce->GetAlliance(nOtherId) != 0, d.Arg(1));
}

// Strings: a yes/no text, then the force texts of A0 and A2.
void DescribeTwoForces(char* pszBuffer, const CEventFuncDesc& d, const char* pszHolds, std::int32_t nMessage)
{
    const std::string force = GetForceCodeText(d.Arg(0), d);
    const std::string other = GetForceCodeText(d.Arg(2), d);
    SetStringParams({pszHolds, force, other});
    WriteGameMessageDescription(pszBuffer, nMessage);
}

std::int32_t ForceFriendshipDegree(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    const CForceData* const pOther = GetValidForceArg(d, 1);
    if (!pForce || !pOther) return 0;
    const std::int32_t nLevel = d.Arg(3);
    return CompareByOperator(GetRelationLevel(pForce, pOther), d.Arg(2), nLevel <= 0 ? kNoRelationLevel : nLevel - 1);
}

void DescribeForceFriendshipDegree(char* pszBuffer, const CEventFuncDesc& d)
{
    const std::string force = GetForceCodeText(d.Arg(0), d);
    const std::string other = GetForceCodeText(d.Arg(1), d);
    SetStringParams({GetOperatorText(d.Arg(2)), GetCategoryText(257, d.Arg(3) - 1, kRelationLevelCount), force,
                     other});
    WriteGameMessageDescription(pszBuffer, 31969);
}

std::int32_t ForceNeighbor(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    const CForceData* const pOther = GetValidForceArg(d, 2);
    if (!pForce || !pOther) return 0;
    return YesNo(pForce->BordersForce(*pOther), d.Arg(1));
}

// --- Target forces -----------------------------------------------------------

// Target force n (1..4) becomes the force; other numbers store nothing.
void StoreTargetForce(const CEventFuncDesc& d, std::int32_t nTarget, CForceData* pForce)
{
    if (d.work && nTarget >= 1 && nTarget <= 4) d.work->SetSlot(CEventWorkState::TargetForceSlot(nTarget), pForce);
}

std::int32_t SetTargetForceByLord(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    CGorvData* const pRoot = Root();
    if (!pPerson || !pRoot) return 0;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (pForce && pForce->GetRulerWord() == pPerson->GetPersonId()) {
            StoreTargetForce(d, d.Arg(1), pForce);
            return 1;
        }
    }
    return 0;
}

std::int32_t SetTargetForceByPersonBelongs(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    CForceData* const pForce = pPerson ? pPerson->GetForce() : nullptr;
    if (!IsValidRecord(pForce)) return 0;
    StoreTargetForce(d, d.Arg(1), pForce);
    return 1;
}

std::int32_t SetTargetForceByBlood(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    CGorvData* const pRoot = Root();
    if (!pPerson || !pRoot) return 0;
    CForceData* pFound = nullptr;
    int nFound = 0;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        const CPersonData* const pRuler = pForce ? pForce->GetRuler() : nullptr;
        if (IsValidRecord(pRuler) && pRuler->GetFamilyId() == pPerson->GetPersonId()) {
            pFound = pForce;
            ++nFound;
        }
    }
    // Two forces of the line leave the choice open.
    if (nFound != 1) return 0;
    StoreTargetForce(d, d.Arg(1), pFound);
    return 1;
}

void DescribePersonTarget(char* pszBuffer, const CEventFuncDesc& d, std::int32_t nMessage)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    SetMessageParamPerson(pPerson ? pPerson->GetPersonId() : 0, 0);
    SetStringParams({GetTargetForceText(d.Arg(1))});
    WriteGameMessageDescription(pszBuffer, nMessage);
}

// A hostile neighbour of the force: not allied with it and at relation
// level 2 or below towards it.
bool IsHostileNeighbour(const CForceData& candidate, const CForceData& force)
{
    return GetRelationLevel(&candidate, &force) <= kMaxHostileLevel && candidate.GetAlliance(force.GetId()) == 0 &&
           candidate.BordersForce(force);
}

std::int32_t SetTargetForceByObstacle(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    const std::int32_t nTarget = d.Arg(1);
    if (!pForce || nTarget < 1 || nTarget > 4) return 0;
    return SelectTargetForceByPredicate(d, nTarget, [pForce](const CForceData& candidate) {
        return &candidate != pForce && IsHostileNeighbour(candidate, *pForce) &&
               candidate.CountCities() >= kObstacleMinCities;
    });
}

std::int32_t SetTargetForceByHokubatsu(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    CGorvData* const pRoot = Root();
    const std::int32_t nTarget = d.Arg(1);
    if (!pForce || !pRoot || nTarget < 1 || nTarget > 4) return 0;
    const int nOwnCities = pForce->CountCities();
    return SelectTargetForceByPredicate(d, nTarget, [pForce, pRoot, nOwnCities](const CForceData& candidate) {
        if (candidate.GetRankId() != 1 || candidate.CountCities() <= nOwnCities) return false;
        for (const int nCity : kHokubatsuCities) {
            const CCityData* const pCity = pRoot->GetCity(nCity);
            if (IsValidRecord(pCity) && pCity->GetForce() != &candidate) return false;
        }
        return IsHostileNeighbour(candidate, *pForce);
    });
}

void DescribeForceTarget(char* pszBuffer, const CEventFuncDesc& d, std::int32_t nMessage)
{
    const std::string force = GetForceCodeText(d.Arg(0), d);
    SetStringParams({GetTargetForceText(d.Arg(1)), force});
    WriteGameMessageDescription(pszBuffer, nMessage);
}

// --- Share of the map --------------------------------------------------------

std::int32_t ForceHexShare(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    CGorvData* const pRoot = Root();
    if (!pForce || !pRoot) return 0;
    std::int32_t nCounted = 0;
    std::int32_t nOwned = 0;
    for (int nHex = 0; nHex < kHexCount; ++nHex) {
        const CHexData* const pHex = pRoot->GetHex(nHex);
        const CTerrainData* const pTerrain = pHex ? pHex->GetTerrain() : nullptr;
        if (!pTerrain || pTerrain->GetMapShareWord() == 0) continue;
        ++nCounted;
        if (pHex->GetForceId() == pForce->GetId()) ++nOwned;
    }
    // Single precision, as the share is shown.
    const float fShare = nCounted == 0 ? 0.0F : static_cast<float>(nOwned * 100) / static_cast<float>(nCounted);
    const float fWanted = static_cast<float>(d.Arg(2)) * 0.1F;
    switch (d.Arg(1)) {
    case 1: return fShare != fWanted ? 1 : 0;
    case 2: return fShare == fWanted ? 1 : 0;
    case 3: return fShare > fWanted ? 1 : 0;
    case 4: return fShare >= fWanted ? 1 : 0;
    case 5: return fShare < fWanted ? 1 : 0;
    case 6: return fShare <= fWanted ? 1 : 0;
    default: return 0;
    }
}

void DescribeForceHexShare(char* pszBuffer, const CEventFuncDesc& d)
{
    char szShare[32];
    std::snprintf(szShare, sizeof szShare, "%.1f", static_cast<double>(d.Arg(2)) / 10.0);
    const std::string force = GetForceCodeText(d.Arg(0), d);
    SetStringParams({force, GetOperatorText(d.Arg(1)), szShare});
    WriteGameMessageDescription(pszBuffer, 32048);
}

const SEventFunction s_forceCityCount{"SCompareForceCityCount", ForceCityCount, DescribeCount<31963>};
const SEventFunction s_forceStateCount{"SCompareForceStateCount", ForceStateCount, DescribeCount<31964>};
const SEventFunction s_forceRegionCityCount{"SCompareForceRegionCityCount", ForceRegionCityCount,
                                            DescribeForceRegionCityCount};
const SEventFunction s_forceSoldierCount{"SCompareForceSoldierCount", ForceSoldierCount, DescribeCount<31966>};
const SEventFunction s_forceRank{"SCompareForceRank", ForceRank, DescribeForceRank};
const SEventFunction s_forceAlliance{"SCompareForceAlliance", ForceAlliance, [](char* p, const CEventFuncDesc& d) {
                                         DescribeTwoForces(p, d, GetHoldsTextA(d.Arg(1)), 31968);
                                     }};
const SEventFunction s_forceFriendshipDegree{"SCompareForceFriendshipDegree", ForceFriendshipDegree,
                                             DescribeForceFriendshipDegree};
const SEventFunction s_forceNeighbor{"SCompareForceNeighbor", ForceNeighbor, [](char* p, const CEventFuncDesc& d) {
                                         DescribeTwoForces(p, d, GetHoldsTextB(d.Arg(1)), 31970);
                                     }};
const SEventFunction s_forceIllnessCount{"SCompareForceIllnessCount", ForceIllnessCount, DescribeCount<31971>};
const SEventFunction s_forceLifespanCount{"SCompareForceLifespanCount", ForceLifespanCount, DescribeCount<31972>};
const SEventFunction s_forceKingdom{"SCompareForceKingdom", ForceKingdom, DescribeForceKingdom};
const SEventFunction s_forceDoctrine{"SCompareForceDoctrine", ForceDoctrine, DescribeForceDoctrine};
const SEventFunction s_targetByBlood{"SCompareSetTargetForceByBlood", SetTargetForceByBlood,
                                     [](char* p, const CEventFuncDesc& d) { DescribePersonTarget(p, d, 31977); }};
const SEventFunction s_forceStrategist{"SCompareForceStrategist", ForceStrategist, DescribeForceStrategist};
const SEventFunction s_userForce{"SCompareUserForce", UserForce, DescribeUserForce};
const SEventFunction s_forcesCityCount{"SCompareForcesCityCount", ForcesCityCount, DescribeForcesCityCount};
const SEventFunction s_forceCityCountInState{"SCompareForceCityCountInState", ForceCityCountInState,
                                             DescribeForceCityCountInState};
const SEventFunction s_forcePersonCount{"SCompareForcePersonCount", ForcePersonCount, DescribeForcePersonCount};
const SEventFunction s_lordFootholdSecurity{"SCompareLordFootholdSecurity", LordFootholdSecurity,
                                            DescribeCount<31985>};
const SEventFunction s_governmentPersonExist{"SCompareGovernmentPersonExist", GovernmentPersonExist,
                                             DescribeGovernmentPersonExist};
const SEventFunction s_targetByObstacle{"SCompareSetTargetForceByObstacle", SetTargetForceByObstacle,
                                        [](char* p, const CEventFuncDesc& d) { DescribeForceTarget(p, d, 31987); }};
const SEventFunction s_targetByHokubatsu{"SCompareSetTargetForceByHokubatsu", SetTargetForceByHokubatsu,
                                         [](char* p, const CEventFuncDesc& d) { DescribeForceTarget(p, d, 31988); }};
const SEventFunction s_targetByLord{"SCompareSetTargetForceByLord", SetTargetForceByLord,
                                    [](char* p, const CEventFuncDesc& d) { DescribePersonTarget(p, d, 32040); }};
const SEventFunction s_targetByPersonBelongs{
    "SCompareSetTargetForceByPersonBelongs", SetTargetForceByPersonBelongs,
    [](char* p, const CEventFuncDesc& d) { DescribePersonTarget(p, d, 32041); }};
const SEventFunction s_forceHexShare{"SCompareForceHexShare", ForceHexShare, DescribeForceHexShare};

const SEventHandlerEntry kEntries[] = {
    {20, &s_forceCityCount},
    {21, &s_forceStateCount},
    {22, &s_forceRegionCityCount},
    {23, &s_forceSoldierCount},
    {24, &s_forceRank},
    {25, &s_forceAlliance},
    {26, &s_forceFriendshipDegree},
    {27, &s_forceNeighbor},
    {28, &s_forceIllnessCount},
    {29, &s_forceLifespanCount},
    {30, &s_forceKingdom},
    {31, &s_forceDoctrine},
    {34, &s_targetByBlood},
    {35, &s_forceStrategist},
    {36, &s_userForce},
    {37, &s_forcesCityCount},
    {38, &s_forceCityCountInState},
    {39, &s_forcePersonCount},
    {42, &s_lordFootholdSecurity},
    {43, &s_governmentPersonExist},
    {46, &s_targetByObstacle},
    {47, &s_targetByHokubatsu},
    {242, &s_targetByLord},
    {243, &s_targetByPersonBelongs},
    {255, &s_forceHexShare},
};

} // namespace

std::span<const SEventHandlerEntry> GetForceConditionHandlers()
{
    return kEntries;
}

} // namespace GRVEvent
