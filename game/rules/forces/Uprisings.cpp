// Uprisings of restless cities.

#include "game/rules/forces/Uprisings.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/data/world/WorldQueries.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/persons/Adviser.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

using namespace uprisings;

constexpr int kLogKind = 1;
using record_ids::kNarratorId;

// The regional force of the home city's states and the effect that turns
// an uprising of it into one of force 51.
struct SStateForce {
    int m_nFirstState;
    int m_nSecondState;
    int m_nThirdState;
    int m_nFourthState;
    int m_nForce;
    int m_nEffect;
};
constexpr SStateForce kStateForces[] = {
    {1, 3, -1, -1, 46, 83},  {2, 7, 8, 9, 47, 84},     {10, 11, -1, -1, 48, 85},
    {12, 13, -1, -1, 49, 86}, {15, 17, -1, -1, 50, 87},
};

// The texts of an uprising the player is told of, by force 46..51.
struct SForceTexts {
    int m_nDialog;
    int m_nLogSubject;
    int m_nLogText;
    bool m_bDialogNamesPerson;
};
constexpr SForceTexts kForceTexts[] = {
    {24645, 24652, 20618, false}, // 46
    {24646, 24653, 20625, true},  // 47
    {24647, 24654, 20632, false}, // 48
    {24648, 24655, 20639, false}, // 49
    {24649, 24656, 20646, false}, // 50
    {24644, 24651, 20611, true},  // 51
};

// Units raised by the worst area's public order.
int UnitsForOrder(int nOrder)
{
    return nOrder <= 60 ? 3 : nOrder <= 70 ? 2 : 1;
}

bool IsRegionalForce(int nForceId)
{
    return nForceId >= kFirstRegionalForce && nForceId <= kLastRegionalForce;
}

// The areas of the city that count for an uprising: those of its owning
// force without a flagged army unit, in the city's area order.
template <class TVisit> void VisitCountedAreas(const CCityData& city, TVisit visit)
{
    const int nForce = city.GetForceId();
    for (CAreaData* const pArea : CCityAreaIterator::RangeOf(city)) {
        if (!pArea || pArea->GetForceId() != nForce || pArea->HasFlaggedArmyUnit()) continue;
        visit(*pArea);
    }
}

// The counted area with the lowest public order (the first of equals).
CAreaData* FindWorstArea(const CCityData& city)
{
    CAreaData* pWorst = nullptr;
    VisitCountedAreas(city, [&pWorst](CAreaData& area) {
        if (!pWorst || area.GetPublicOrder() < pWorst->GetPublicOrder()) pWorst = &area;
    });
    return pWorst;
}

bool CityHasArmyUnitOf(const CCityData* pCity, bool (*belongs)(const CArmyUnitData&))
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pCity)) return false;
    for (const CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!IsValidRecord(pUnit) || !belongs(*pUnit) || IsMarkedForAnnihilation(pUnit)) continue;
        const int nHex = pUnit->GetHexId();
        if (nHex < 0 || nHex > record_ids::kMaxHex) continue;
        const CAreaData* const pArea = pRoot->GetHex(nHex)->GetArea();
        if (pArea && pArea->GetCityId() == pCity->GetId()) return true;
    }
    return false;
}

void AnnounceUprising(const CCityData& city, const CAreaData& area, int nForceId)
{
    const SForceTexts& texts = kForceTexts[nForceId - kFirstRegionalForce];
    const CWorldData* const pWorld = GetCurrentWorldState();
    const CPersonData* pSpeaker = city.GetGovernor();
    if (!IsValidRecord(pSpeaker)) pSpeaker = CollectForcePersons(city.GetDistrict(), nullptr);
    const int nSpeaker = pSpeaker ? pSpeaker->GetPersonId() : kNarratorId;

    IRulePresentation& presentation = GetRulePresentation();
    presentation.PlaySound(kSound, record_ids::kNoHex);
    presentation.ShowEventPicture(kPicture);
    ClearMessageParams();
    SetMessageParamArea(area.GetId(), 0);
    if (texts.m_bDialogNamesPerson) SetMessageParamPerson(nSpeaker, 0);
    ShowRuleMessage(texts.m_nDialog);
    presentation.HideEventPicture();

    const CForceData* const pPlayer = pWorld ? pWorld->GetPlayerForce() : nullptr;
    const CDistrictData* const pMain = IsValidRecord(pPlayer) ? pPlayer->GetMainDistrict() : nullptr;
    const int nAdviser = IsValidRecord(pMain) ? GetAdviserId(pMain) : kNarratorId;
    ClearMessageParams();
    SetMessageParamArea(area.GetId(), 0);
    const char* const pszSubject = FormatGameMessage(static_cast<std::uint32_t>(texts.m_nLogSubject));
    const std::string subject = pszSubject ? pszSubject : "";
    ClearMessageParams();
    SetMessageParamPerson(nSpeaker, 0);
    const CForceData* const pOwner = city.GetForce();
    SetMessageParamPerson(IsValidRecord(pOwner) ? pOwner->GetRulerId() : kNarratorId, 1);
    SetMessageParamArea(area.GetId(), 0);
    const char* const pszText = FormatGameMessage(static_cast<std::uint32_t>(texts.m_nLogText));
    AddGameLogRecord(kLogKind, IsValidRecord(pMain) ? pMain->GetId() : 0, area.GetCentreHexId(), false,
                     GetElapsedDayStamp(), subject, pszText ? pszText : "", nAdviser, false, false,
                     false);
}

} // namespace

int CAreaData::GetUprisingForceId() const
{
    const CGorvData* const pRoot = GetGorvData();
    const int nHome = GetHomeCity();
    const CCityData* const pCity = pRoot ? pRoot->GetCity(nHome > record_ids::kMaxCity ? 0 : nHome) : nullptr;
    if (!pCity) return kIndependentForce;
    const int nState = pCity->GetStateId();
    for (const SStateForce& entry : kStateForces) {
        if (nState != entry.m_nFirstState && nState != entry.m_nSecondState && nState != entry.m_nThirdState &&
            nState != entry.m_nFourthState)
            continue;
        return HasPersonWithPersonalityEffect(pCity, entry.m_nEffect, true) ? kIndependentForce : entry.m_nForce;
    }
    return kIndependentForce;
}

bool CityHasIndependentArmyUnit(const CCityData* pCity)
{
    return CityHasArmyUnitOf(pCity, [](const CArmyUnitData& unit) { return unit.BelongsToForce51(); });
}

bool CityHasRebelArmyUnit(const CCityData* pCity)
{
    return CityHasArmyUnitOf(pCity, [](const CArmyUnitData& unit) { return unit.BelongsToSpecialForce(); });
}

int CountFreeGeneratedPersonSlots()
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    int nFree = 0;
    for (int nId = CGorvData::kFirstGeneratedPersonId; nId <= CGorvData::kLastGeneratedPersonId; ++nId) {
        const CPersonData* const pPerson = pRoot->FindPerson(nId);
        if (pPerson && pPerson->GetPersonId() != 0 && !pPerson->IsValid()) ++nFree;
    }
    return nFree;
}

int CountSpecialForceArmyUnits()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    int nCount = 0;
    for (const CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (pUnit && (pUnit->BelongsToForce51() || pUnit->BelongsToSpecialForce())) ++nCount;
    }
    return nCount;
}

int CollectUprisingCandidateCities(qlib::ptr_list<CCityData*>& cities)
{
    cities.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    qlib::ptr_list<CHexData*> freeHexes;
    for (CCityData* const pCity : pRoot->GetCityList()) {
        if (!pCity || !IsValidRecord(pCity->GetForce()) || IsRegionalForce(pCity->GetForceId())) continue;
        if (pCity->IsEnemyNear()) continue;
        int nAreas = 0;
        for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
            if (pArea && !pArea->HasFlaggedArmyUnit()) ++nAreas;
        }
        if (nAreas <= kMinAreas) continue;
        bool bRestless = false;
        bool bStuck = false;
        VisitCountedAreas(*pCity, [&](CAreaData& area) {
            if (bStuck || area.GetPublicOrder() >= kRestlessOrder) return;
            if (area.CollectFreeHexes(freeHexes) == 0) bStuck = true;
            else bRestless = true;
        });
        // A restless area with nowhere to raise units ends the whole search.
        if (bStuck) {
            cities.ClearSharedList();
            return 0;
        }
        if (!bRestless || CityHasIndependentArmyUnit(pCity) || CityHasRebelArmyUnit(pCity)) continue;
        cities.AppendToSharedList(pCity);
    }
    return static_cast<int>(cities.Size());
}

int GetUprisingChance(const CCityData* pCity)
{
    if (!IsValidRecord(pCity) || HasPersonWithPersonalityEffect(pCity, kCalmingEffect, true)) return 0;
    const CAreaData* const pWorst = FindWorstArea(*pCity);
    if (!pWorst) return 0;
    return std::clamp((100 - pWorst->GetPublicOrder()) / kChanceDivisor, kMinChance, kMaxChance);
}

bool RunUprisingStep()
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || pWorld->GetElapsedTenDayPeriods() <= kQuietTurns) return false;
    if (CountFreeGeneratedPersonSlots() <= kMinFreeSlots || CountSpecialForceArmyUnits() > kMaxSpecialUnits)
        return false;
    qlib::ptr_list<CCityData*> candidates;
    if (CollectUprisingCandidateCities(candidates) == 0) return false;

    qlib::ptr_list<CCityData*> kept;
    std::map<const CCityData*, int> chances;
    for (CCityData* const pCity : candidates) {
        const int nChance = GetUprisingChance(pCity);
        if (!RollPercent(nChance)) continue;
        chances[pCity] = nChance;
        kept.AppendToSharedList(pCity);
    }
    if (kept.Size() == 0) return false;
    SortRecordList(kept, record_orders::SByValueDescThenId{[&chances](const CCityData* pCity) { return chances[pCity]; }});

    int nRisen = 0;
    qlib::ptr_list<CHexData*> hexes;
    qlib::ptr_list<CHexData*> areaHexes;
    for (CCityData* const pCity : kept) {
        hexes.ClearSharedList();
        for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
            if (!pArea) continue;
            pArea->CollectFreeHexes(areaHexes);
            for (CHexData* const pHex : areaHexes) hexes.AppendToSharedList(pHex);
        }
        if (pCity->RaiseUprising(hexes) && ++nRisen >= kMaxRisingCities) break;
    }
    return true;
}

bool CCityData::RaiseUprising(qlib::ptr_list<CHexData*>& hexes)
{
    CAreaData* const pArea = FindWorstArea(*this);
    if (!pArea) return false;
    const int nUnits = UnitsForOrder(pArea->GetPublicOrder());
    const int nForce = pArea->GetUprisingForceId();
    int nMade = 0;
    while (nMade < nUnits && CreateSpecialForceArmyUnit(pArea, nUnits, hexes, nForce)) ++nMade;
    if (nMade == 0) return false;
    if (IsPlayerFoothold()) AnnounceUprising(*this, *pArea, nForce);
    return true;
}
