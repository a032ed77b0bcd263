// Area disasters: the monthly machine of warnings, outbreaks, spreading
// and ends, and the chances it rolls.

#include "game/rules/forces/AreaDisasters.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/data/world/WorldQueries.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/environment/Environment.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

using namespace area_disasters;

constexpr int kLogKind = 1;
constexpr int kMaxPublicOrder = 100;
constexpr int kMessageParamSlots = 10;

// What differs between the two kinds.
struct SKindTable {
    int m_nActiveBit;
    int m_nWarningBit;
    int m_nSound;
    int m_nPicture;
    int m_nEndLogText;      // + (cities - 1)
    int m_nSpreadDialog;    // + (cities - 1)
    int m_nSpreadLogText;   // + (cities - 1)
    int m_nOutbreakDialog;  // + (cities - 1)
    int m_nOutbreakLogText; // + (cities - 1)
};
constexpr SKindTable kKinds[kKindCount] = {
    {CAreaData::kFlagDisaster0Active, CAreaData::kFlagDisaster0Warned, 17, 16, 20585, 24496, 20590, 24502, 20581},
    {CAreaData::kFlagDisaster1Active, CAreaData::kFlagDisaster1Warned, 18, 15, 20598, 24510, 20603, 24516, 20594},
};

// The seasonal base of the warning chance by month, per kind.
constexpr int kWarningBase[kKindCount][13] = {
    {0, 15, 0, 0, 5, 0, 0, 12, 0, 0, 9, 0, 0},
    {0, 12, 0, 0, 17, 0, 0, 1, 0, 0, 4, 0, 0},
};

// End chance: the assigned person's better ability of 2 and 3 counts
// at least this (half of it is added), 20 without a person.
constexpr int kEndAbilityFloor = 50;
constexpr int kEndNoPerson = 20;
constexpr int kEndOrderDivisor = 4;
// Spread chance of kind 0: population per point (1..15), the ability
// floor, 40 without a person, the bound 0..20; kind 1 a seeded draw.
constexpr int kSpreadPopulationUnit = 30000;
constexpr int kSpreadMaxPopulationPoints = 15;
constexpr int kSpreadBase = 50;
constexpr int kSpreadAbilityFloor = 50;
constexpr int kSpreadNoPerson = 40;
constexpr int kSpreadMax = 20;
// The outbreak's order loss: 5 plus a seeded draw below 10.
constexpr int kOutbreakOrderLoss = 5;
constexpr int kOutbreakOrderDraw = 10;
// The warning chance: the option's factor, the wounded per point (0..10)
// and the bounds.
constexpr int kWarningDivisor = 5;
constexpr int kWoundedUnit = 20000;
constexpr int kMaxWoundedPoints = 10;
constexpr int kWarning0Min = 2;
constexpr int kWarning0Max = 35;
constexpr int kWarning1Max = 23;

const SKindTable* KindTable(int nKind)
{
    return nKind == 0 || nKind == 1 ? &kKinds[nKind] : nullptr;
}

// The larger of the assigned person's effective abilities 2 and 3, raised
// to nFloor; -1 when the area has no valid assigned person.
int AssignedAbility(const CAreaData& area, int nFloor)
{
    const CPersonData* const pPerson = area.GetAssignedPerson();
    if (!IsValidRecord(pPerson)) return -1;
    return std::max({pPerson->GetEffectiveAbility(2), pPerson->GetEffectiveAbility(3), nFloor});
}

bool ByCityId(const CCityData* pA, const CCityData* pB)
{
    return pA->GetId() < pB->GetId();
}

// Adds the area's city to the gathered ones unless it is there or is not
// valid.
void GatherCity(std::vector<CCityData*>& cities, CAreaData& area)
{
    CCityData* const pCity = area.GetCity();
    if (!IsValidRecord(pCity)) return;
    if (std::find(cities.begin(), cities.end(), pCity) == cities.end()) cities.push_back(pCity);
}

void ShowCitiesDialog(int nMessageId, const std::vector<CCityData*>& cities, std::size_t nFirst, std::size_t nCount)
{
    ClearMessageParams();
    SetCityMessageParams(cities, nFirst, nCount);
    ShowRuleMessage(nMessageId);
}

// The cities of a rule as a shared list, for the rules' shuffle and sort.
struct SCityCounts {
    qlib::ptr_list<CCityData*> m_cities;
    std::map<const CCityData*, int> m_counts;
    void Count(CCityData* pCity)
    {
        if (m_counts[pCity]++ == 0) m_cities.AppendToSharedList(pCity);
    }
    int CountOf(const CCityData* pCity) const
    {
        const auto it = m_counts.find(pCity);
        return it != m_counts.end() ? it->second : 0;
    }
    // Shuffled, then by count desc keeping the shuffled order of ties.
    std::vector<CCityData*> ShuffledByCount()
    {
        ShuffleList(m_cities, 0);
        SortRecordList(m_cities, [this](const CCityData* pA, const CCityData* pB) { return CountOf(pA) > CountOf(pB); });
        return TakeRecords(m_cities);
    }
};

void ClampedOrderLoss(CAreaData& area, int nLoss)
{
    area.SetPublicOrder(std::clamp(area.GetPublicOrder() - nLoss, 0, kMaxPublicOrder));
}

} // namespace

// --- Shared pieces ---

int GetCurrentMonth()
{
    const CWorldData* const pWorld = GetCurrentWorldState();
    return pWorld ? pWorld->GetCurrentDate().m_nMonth : 0;
}

int GetDisasterOptionFactor()
{
    const int nOption = GetEnvironment().GetDisasterOption();
    return nOption == 1 ? 5 : nOption == 2 ? 7 : 2;
}

bool IsSeasonStartMonth(int nMonth)
{
    return nMonth == 1 || nMonth == 4 || nMonth == 7 || nMonth == 10;
}

bool IsCityProtected(const CCityData* pCity)
{
    return HasPersonWithPersonalityEffect(pCity, kProtectorEffect, true);
}

bool CityHasAreaFlag(const CCityData* pCity, int nFlags)
{
    if (!pCity) return false;
    for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
        if (pArea && (pArea->GetFlags() & nFlags) != 0) return true;
    }
    return false;
}

bool CityHasAreaEvent(const CCityData* pCity)
{
    return CityHasAreaFlag(pCity, 0x3F);
}

void SetCityMessageParams(const std::vector<CCityData*>& cities, std::size_t nFirst, std::size_t nCount)
{
    for (std::size_t i = 0; i < nCount && i < static_cast<std::size_t>(kMessageParamSlots); ++i)
        SetMessageParamFoothold(cities[nFirst + i]->GetFootholdId(), static_cast<int>(i));
}

void LogCityLines(const std::vector<CCityData*>& cities, int nFirstText, int nPerLine)
{
    const CWorldData* const pWorld = GetCurrentWorldState();
    const CForceData* const pPlayer = pWorld ? pWorld->GetPlayerForce() : nullptr;
    const int nRuler = IsValidRecord(pPlayer) ? pPlayer->GetRulerId() : kNarratorId;
    for (std::size_t nFirst = 0; nFirst < cities.size(); nFirst += static_cast<std::size_t>(nPerLine)) {
        const std::size_t nCount = std::min(cities.size() - nFirst, static_cast<std::size_t>(nPerLine));
        ClearMessageParams();
        SetCityMessageParams(cities, nFirst, nCount);
        SetMessageParamPerson(kNarratorId, 0);
        SetMessageParamPerson(nRuler, 1);
        const char* const pszText = FormatGameMessage(static_cast<std::uint32_t>(nFirstText + static_cast<int>(nCount) - 1));
        const CCityData* const pFirst = cities[nFirst];
        AddGameLogRecord(kLogKind, pFirst->GetDistrictId(), pFirst->GetHexId(), true, GetElapsedDayStamp(), "",
                         pszText ? pszText : "", kNarratorId, false, false, false);
    }
}

// --- Chances ---

int CAreaData::GetDisasterEndChance(int /*nKind*/) const
{
    const int nAbility = AssignedAbility(*this, kEndAbilityFloor);
    return GetValueLevel1() + GetValueLevel2() + GetValueLevel3() + GetPublicOrder() / kEndOrderDivisor +
           (nAbility < 0 ? kEndNoPerson : nAbility / 2);
}

int CAreaData::GetDisasterSpreadChance(int nKind) const
{
    if (nKind == 1) return RandomBelowSeeded(kSpreadMax, 1, GetId(), 1, 0, 0);
    const int nPopulation = std::clamp(GetPopulation() / kSpreadPopulationUnit, 1, kSpreadMaxPopulationPoints);
    const int nAbility = AssignedAbility(*this, kSpreadAbilityFloor);
    const int nDefence = nAbility < 0 ? kSpreadNoPerson : nAbility;
    return std::clamp(nPopulation + kSpreadBase - nDefence / 2, 0, kSpreadMax);
}

int CCityData::GetDisasterWarningChance(int nKind) const
{
    if (nKind != 0 && nKind != 1) return 0;
    const int nMonth = GetCurrentMonth();
    const int nBase = nMonth >= 1 && nMonth <= 12 ? kWarningBase[nKind][nMonth] : 0;
    const int nFactor = GetDisasterOptionFactor();
    if (nKind == 1) return std::clamp(nFactor * nBase / kWarningDivisor, 0, kWarning1Max);
    const int nWounded = std::clamp(GetWoundedSoldiers() / kWoundedUnit, 0, kMaxWoundedPoints);
    return std::clamp(nFactor * (nBase + nWounded) / kWarningDivisor, kWarning0Min, kWarning0Max);
}

// --- The machine ---

bool RunAreaDisasterStep()
{
    RunAreaDisasterMachine(0);
    RunAreaDisasterMachine(1);
    return true;
}

void RunAreaDisasterMachine(int nKind)
{
    if (!KindTable(nKind)) return;
    int nState = kStateEndAtSeasonStart;
    while (nState != kStateDone) {
        switch (nState) {
        case kStateEndAtSeasonStart: nState = EndDisastersAtSeasonStart(nKind); break;
        case kStateEndByChance: nState = EndDisastersByChance(nKind); break;
        case kStateSpread: nState = SpreadDisasters(nKind); break;
        case kStateBreakOut: nState = BreakOutWarnedDisasters(nKind); break;
        case kStateWarn: nState = WarnNewDisasters(nKind); break;
        default: nState = kStateDone; break;
        }
    }
}

int EndDisastersAtSeasonStart(int nKind)
{
    const SKindTable* const pKind = KindTable(nKind);
    CGorvData* const pRoot = GetGorvData();
    if (!pKind || !pRoot) return kStateDone;
    if (!IsSeasonStartMonth(GetCurrentMonth())) return kStateEndByChance;
    std::vector<CCityData*> ended;
    for (CAreaData* const pArea : pRoot->GetAreaList()) {
        if (!pArea || (pArea->GetFlags() & pKind->m_nActiveBit) == 0) continue;
        pArea->SetFlags(pArea->GetFlags() & ~pKind->m_nActiveBit);
        GatherCity(ended, *pArea);
    }
    std::sort(ended.begin(), ended.end(), ByCityId);
    LogCityLines(ended, pKind->m_nEndLogText, kCitiesPerLogLine);
    return kStateBreakOut;
}

int EndDisastersByChance(int nKind)
{
    const SKindTable* const pKind = KindTable(nKind);
    CGorvData* const pRoot = GetGorvData();
    if (!pKind || !pRoot) return kStateDone;
    std::vector<CCityData*> ended;
    int nStillActive = 0;
    for (CAreaData* const pArea : pRoot->GetAreaList()) {
        if (!pArea || (pArea->GetFlags() & pKind->m_nActiveBit) == 0 || !IsValidRecord(pArea->GetCity())) continue;
        if (RollPercent(pArea->GetDisasterEndChance(nKind))) {
            pArea->SetFlags(pArea->GetFlags() & ~pKind->m_nActiveBit);
            GatherCity(ended, *pArea);
        } else {
            ++nStillActive;
        }
    }
    std::sort(ended.begin(), ended.end(), ByCityId);
    LogCityLines(ended, pKind->m_nEndLogText, kCitiesPerLogLine);
    return nStillActive > 0 ? kStateSpread : kStateBreakOut;
}

int SpreadDisasters(int nKind)
{
    const SKindTable* const pKind = KindTable(nKind);
    CGorvData* const pRoot = GetGorvData();
    if (!pKind || !pRoot) return kStateDone;
    const int nActive = pKind->m_nActiveBit;

    std::vector<CAreaData*> spread;
    qlib::ptr_list<CAreaData*> neighbours;
    for (CAreaData* const pArea : pRoot->GetAreaList()) {
        if (!pArea) continue;
        pArea->GetNeighborAreas(neighbours);
        const bool bNearDisaster = std::any_of(neighbours.begin(), neighbours.end(), [nActive](const CAreaData* p) {
            return p && (p->GetFlags() & nActive) != 0;
        });
        if (!bNearDisaster) continue;
        if (pArea->HasAreaEvent() || pArea->GetTimer(nKind) >= kSpreadImmuneMonths) continue;
        if (IsCityProtected(pArea->GetCity())) continue;
        if (RollPercent(pArea->GetDisasterSpreadChance(nKind))) spread.push_back(pArea);
    }

    int nAffected = 0;
    for (const CCityData* const pCity : pRoot->GetCityList()) {
        if (CityHasAreaFlag(pCity, nActive)) ++nAffected;
    }
    if (spread.empty()) return kStateBreakOut;
    const int nRoom = std::min(kMaxAffectedCities - nAffected, kMaxNewCities);
    if (nRoom <= 0) return kStateBreakOut;

    SCityCounts counts;
    for (CAreaData* const pArea : spread) {
        CCityData* const pCity = pArea->GetCity();
        if (IsValidRecord(pCity)) counts.Count(pCity);
    }
    SortRecordList(counts.m_cities, record_orders::SByValueDescThenId{
                                        [&counts](const CCityData* pCity) { return counts.CountOf(pCity); }});

    std::vector<CCityData*> newCities;
    bool bPlayer = false;
    int nPlace = 0;
    for (CCityData* const pCity : counts.m_cities) {
        if (nPlace++ >= nRoom) break;
        // A city that has the disaster already uses up its place.
        if (CityHasAreaFlag(pCity, nActive)) continue;
        newCities.push_back(pCity);
        const CForceData* const pForce = pCity->GetForce();
        bPlayer = bPlayer || (IsValidRecord(pForce) && pForce->IsPlayerForce());
    }
    for (CAreaData* const pArea : spread) {
        if (std::find(newCities.begin(), newCities.end(), pArea->GetCity()) == newCities.end()) continue;
        pArea->SetFlags(pArea->GetFlags() | nActive);
        pArea->SetTimer(nKind, kActiveMonths);
    }
    if (newCities.empty()) return kStateBreakOut;
    if (bPlayer) {
        IRulePresentation& presentation = GetRulePresentation();
        presentation.PlaySound(pKind->m_nSound, record_ids::kNoHex);
        presentation.ShowEventPicture(pKind->m_nPicture);
        ShowCitiesDialog(pKind->m_nSpreadDialog + static_cast<int>(newCities.size()) - 1, newCities, 0,
                         newCities.size());
        presentation.HideEventPicture();
    }
    LogCityLines(newCities, pKind->m_nSpreadLogText, kMaxNewCities);
    return kStateBreakOut;
}

int BreakOutWarnedDisasters(int nKind)
{
    const SKindTable* const pKind = KindTable(nKind);
    CGorvData* const pRoot = GetGorvData();
    if (!pKind || !pRoot) return kStateDone;
    if (!IsSeasonStartMonth(GetCurrentMonth())) return kStateWarn;

    std::vector<CAreaData*> outbreak;
    SCityCounts counts;
    for (CAreaData* const pArea : pRoot->GetAreaList()) {
        if (!pArea || (pArea->GetFlags() & pKind->m_nWarningBit) == 0) continue;
        pArea->SetFlags(pArea->GetFlags() & ~pKind->m_nWarningBit);
        CCityData* const pCity = pArea->GetCity();
        if (!IsValidRecord(pCity) || IsCityProtected(pCity)) continue;
        outbreak.push_back(pArea);
        counts.Count(pCity);
    }
    if (counts.m_cities.Size() == 0) return kStateWarn;
    std::vector<CCityData*> cities = counts.ShuffledByCount();
    cities.resize(std::min(cities.size(), static_cast<std::size_t>(kMaxNewCities)));

    IRulePresentation& presentation = GetRulePresentation();
    presentation.PlaySound(pKind->m_nSound, record_ids::kNoHex);
    presentation.ShowEventPicture(pKind->m_nPicture);
    for (CCityData* const pCity : cities) {
        for (CAreaData* const pArea : outbreak) {
            if (pArea->GetCity() != pCity) continue;
            pArea->SetFlags(pArea->GetFlags() | pKind->m_nActiveBit);
            pArea->SetTimer(nKind, kActiveMonths);
            ClampedOrderLoss(*pArea, kOutbreakOrderLoss + RandomBelowSeeded(kOutbreakOrderDraw, 1, pCity->GetId(), nKind, 0, 0));
        }
    }
    ShowCitiesDialog(pKind->m_nOutbreakDialog + static_cast<int>(cities.size()) - 1, cities, 0, cities.size());
    presentation.HideEventPicture();
    LogCityLines(cities, pKind->m_nOutbreakLogText, kMaxNewCities);
    return kStateWarn;
}

int WarnNewDisasters(int nKind)
{
    const SKindTable* const pKind = KindTable(nKind);
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = GetCurrentWorldState();
    if (!pKind || !pRoot || !pWorld) return kStateDone;
    if (GetEnvironment().GetDisasterOption() > kMaxWarningOption ||
        pWorld->GetElapsedTenDayPeriods() <= kWarningQuietTurns || !IsSeasonStartMonth(GetCurrentMonth()) ||
        pWorld->GetDisasterSetting() == kDisasterSettingOff)
        return kStateDone;

    std::vector<CCityData*> candidates;
    for (CCityData* const pCity : pRoot->GetCityList()) {
        if (pCity && !CityHasAreaEvent(pCity) && !IsCityProtected(pCity)) candidates.push_back(pCity);
    }
    if (candidates.size() <= 2) return kStateDone;

    qlib::ptr_list<CAreaData*> rolled;
    SCityCounts counts;
    for (CCityData* const pCity : candidates) {
        const int nChance = pCity->GetDisasterWarningChance(nKind);
        for (CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
            if (!pArea || pArea->HasAreaEvent() || pArea->GetTimer(nKind) != 0) continue;
            if (!RollPercent(nChance)) continue;
            rolled.AppendToSharedList(pArea);
            counts.Count(pCity);
        }
    }
    // No city rolled: nothing to draw from (a draw below 0 would be asked).
    const int nRolledCities = static_cast<int>(counts.m_cities.Size());
    if (nRolledCities == 0) return kStateDone;
    const int nChosen = RandomBelow(std::min(nRolledCities, kMaxNewCities));
    if (nChosen == 0) return kStateDone;
    std::vector<CCityData*> chosen = counts.ShuffledByCount();
    chosen.resize(static_cast<std::size_t>(nChosen));

    ShuffleList(rolled, 0);
    const int nLast = RandomBelow(std::min(static_cast<int>(rolled.Size()), kMaxWarnedAreas[nKind]));
    int nWarned = 0;
    for (CAreaData* const pArea : rolled) {
        if (std::find(chosen.begin(), chosen.end(), pArea->GetCity()) == chosen.end()) continue;
        pArea->SetFlags(pArea->GetFlags() | pKind->m_nWarningBit);
        if (++nWarned >= nLast + 1) break;
    }
    return kStateDone;
}
