// The disaster map step: losses of the active area disasters and their
// presentation.

#include "game/rules/battle/DisasterEffects.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/data/world/WorldQueries.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <vector>

namespace {

using namespace disaster_effects;

constexpr int kMaxPublicOrder = 100;
constexpr int kSeverityDraw = 3;
// Kind 0's losses: foothold soldiers above 2000 (20..3000), its wounded
// above 1 (1..3000, twice the severity), unit soldiers (1..500) and
// wounded (0..500), population above 1000 (10..500).
constexpr int kFootholdSoldierFloor = 2000;
constexpr int kFootholdSoldierLossMin = 20;
constexpr int kFootholdLossMax = 3000;
constexpr int kFootholdWoundedFloor = 1;
constexpr int kUnitLossMax = 500;
constexpr int kPopulationFloor = 1000;
constexpr int kPopulationLossMin = 10;
constexpr int kPopulationLossMax = 500;
// Kind 1's loss of the second stock above 2000 (1..10000).
constexpr int kStockFloor = 2000;
constexpr int kStockLossMax = 10000;
// Public order falls by 2..5.
constexpr int kOrderDraw = 4;
constexpr int kOrderLossMin = 2;
constexpr int kOrderLossMax = 5;
constexpr int kMaxWoundState = 3;
constexpr int kLogKindNotice = 0;
constexpr int kFirstSpecialForce = 46;
constexpr int kLastSpecialForce = 51;

bool IsPlayerForceId(int nForceId)
{
    const CWorldData* const pWorld = GetCurrentWorldState();
    const CForceData* const pPlayer = pWorld ? pWorld->GetPlayerForce() : nullptr;
    return IsValidRecord(pPlayer) && pPlayer->GetId() == nForceId;
}

int Severity()
{
    return RandomBelow(kSeverityDraw) + 1;
}

void PlayEffectAtHex(int nEffect, int nHexId, float fScale)
{
    IRulePresentation& presentation = GetRulePresentation();
    presentation.PlayEffectAtPosition(nEffect, presentation.GetHexPositionWithHeight(nHexId), fScale);
}

// The camera flies to a hex and the player may watch or skip; true when he
// did not skip.
bool FlyAndWait(int nHexId)
{
    GetRulePresentation().FocusMapCameraOnHex(nHexId, kCameraTime, kCameraZoomLevel);
    return !GetRuleDialogs().RunTimedWait(kWaitTime);
}

// Step 1 of both kinds: the first flight of a city of the player's.
bool PresentAreaCity(const CAreaData& area, bool& bContinue, bool& bFirst)
{
    const CHexData* const pCentre = area.GetRecordSecondHex();
    if (!pCentre || !IsPlayerForceId(pCentre->GetForceId()) || !bContinue || !bFirst) return false;
    const CCityData* const pCity = area.GetCity();
    bContinue = FlyAndWait(pCity ? pCity->GetHexId() : record_ids::kNoHex);
    bFirst = false;
    return true;
}

// The city whose own hex the area holds, and the gate standing on the
// area's hex; null where there is none.
CFootholdData* AreaCity(const CAreaData& area)
{
    return area.IsCityHexArea() ? area.GetCity() : nullptr;
}
CFootholdData* AreaGate(const CAreaData& area)
{
    const CHexData* const pCentre = area.GetRecordSecondHex();
    CFootholdData* const pGate = pCentre ? pCentre->GetGate() : nullptr;
    return IsValidRecord(pGate) ? pGate : nullptr;
}

void LoseOrder(CAreaData& area)
{
    const int nLoss = std::clamp(RandomBelow(kOrderDraw) + 2, kOrderLossMin, kOrderLossMax);
    area.SetPublicOrder(std::clamp(area.GetPublicOrder() - nLoss, 0, kMaxPublicOrder));
}

bool IsOfArea(const CHexData* pHex, const CAreaData& area)
{
    return pHex && pHex->GetAreaId() == area.GetId();
}

void StrikeArmyUnits(CAreaData& area, int nSeverity, bool& bContinue, bool& bFirst, bool& bPresented)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    const std::vector<CArmyUnitData*> units(pRoot->GetArmyUnitList().begin(), pRoot->GetArmyUnitList().end());
    for (CArmyUnitData* const pUnit : units) {
        if (!IsValidRecord(pUnit) || pUnit->GetSoldiers() <= kSparedUnitSoldiers) continue;
        const int nHex = pUnit->GetHexId();
        if (nHex < 0 || nHex > record_ids::kMaxHex || !IsOfArea(pRoot->GetHex(nHex), area)) continue;
        const int nSoldierLoss = std::clamp(pUnit->GetSoldiers() * nSeverity / 100, 1, kUnitLossMax);
        const int nWoundedLoss = std::clamp(pUnit->GetWoundedSoldiers() * 2 * nSeverity / 100, 0, kUnitLossMax);
        const bool bPlayer = IsPlayerForceId(pUnit->GetForceId());
        if (bPlayer && bContinue && bFirst) {
            const CCityData* pCity = area.GetCity();
            if (!IsValidRecord(pCity)) pCity = pRoot->GetCity(std::min(area.GetHomeCity(), record_ids::kMaxCity));
            GetRulePresentation().FocusMapCameraOnHex(pCity ? pCity->GetHexId() : record_ids::kNoHex, kCameraTime,
                                                      kCameraZoomLevel);
            if (!GetRuleDialogs().IsGameStateModeOne()) GetRuleDialogs().RunTimedWait(kWaitTime);
            bFirst = false;
            bPresented = true;
        }
        if (bPlayer && bContinue) {
            if (nHex != area.GetCentreHexId()) PlayEffectAtHex(kEffectKind0, nHex, kAreaEffectScale);
            GetRulePresentation().ShowBattleDamageMark(kMarkArmyUnit, pUnit->GetId(), nSoldierLoss);
        }
        pUnit->SetSoldiers(std::max(pUnit->GetSoldiers() - nSoldierLoss, 0));
        pUnit->SetWoundedSoldiers(std::max(pUnit->GetWoundedSoldiers() - nWoundedLoss, 0));
        if (CPersonData* const pLeader = pRoot->FindPerson(pUnit->GetLeader())) pLeader->RollSickness();
    }
}

// The areas of one kind struck in a city: its own areas with the kind
// active, then the areas without a current city whose home it is.
std::vector<CAreaData*> StrickenAreas(const CCityData& city, int nActiveBit)
{
    std::vector<CAreaData*> areas;
    for (CAreaData* const pArea : CCityAreaIterator::RangeOf(city)) {
        if (pArea && (pArea->GetFlags() & nActiveBit) != 0) areas.push_back(pArea);
    }
    CGorvData* const pRoot = GetGorvData();
    for (CAreaData* const pArea : pRoot->GetAreaList()) {
        if (!pArea || (pArea->GetFlags() & nActiveBit) == 0) continue;
        const int nCity = pArea->GetCityId();
        if ((nCity != 0 && nCity <= record_ids::kMaxCity) || pArea->GetHomeCity() != city.GetId()) continue;
        if (std::find(areas.begin(), areas.end(), pArea) == areas.end()) areas.push_back(pArea);
    }
    return areas;
}

// The question after a city's areas of one kind.
void AskToContinue(const CCityData& city, int nKindName, bool& bContinue)
{
    ClearMessageParams();
    SetMessageParamFoothold(city.GetFootholdId(), 0);
    const char* const pszName = GetMessageText(nKindName);
    SetMessageParamString(pszName ? pszName : "", 0);
    const char* const pszText = FormatGameMessage(kMessageContinue);
    bContinue = GetRuleDialogs().AskDisasterContinue(kMessageContinue, pszText ? pszText : "") != 0;
}

} // namespace

bool CPersonData::RollSickness()
{
    const int nState = GetWoundState();
    if ((nState != 0 && nState != 1) || IsOnOrderKind16()) return false;
    if (!RollPercent(kSicknessChance)) return false;
    SetWoundState(std::min(nState + 1, kMaxWoundState));
    if (!IsPlayerForceId(GetForceId())) return false;
    CGorvData* const pRoot = GetGorvData();
    const CFootholdData* const pHome = pRoot ? pRoot->FindFoothold(GetHomeFootholdId()) : nullptr;
    ClearMessageParams();
    SetMessageParamFoothold(GetHomeFootholdId(), 0);
    SetMessageParamPerson(GetPersonId(), 0);
    const char* const pszText = FormatGameMessage(kMessageSickness);
    AddGameLogRecord(kLogKindNotice, GetDistrictId(), IsValidRecord(pHome) ? pHome->GetHexId() : record_ids::kNoHex,
                     false, GetElapsedDayStamp(), pszText ? pszText : "", "", GetPersonId(), false, true, false);
    return true;
}

bool SpreadSicknessInArea(const CAreaData& area)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return true;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!pPerson) continue;
        const int nForce = pPerson->GetForceId();
        if (pPerson->IsServing() && nForce >= kFirstSpecialForce && nForce <= kLastSpecialForce) continue;
        if (IsOfArea(pPerson->GetHex(), area)) pPerson->RollSickness();
    }
    return true;
}

bool ApplyDisasterKind0ToFoothold(CFootholdData& foothold, int nSeverity, bool bShow)
{
    const int nCap = foothold.GetSoldierCap();
    int nSoldierLoss = 0;
    if (foothold.GetSoldiers() > kFootholdSoldierFloor) {
        nSoldierLoss = std::clamp(foothold.GetSoldiers() * nSeverity / 100, kFootholdSoldierLossMin, kFootholdLossMax);
        foothold.SetSoldiers(std::clamp(foothold.GetSoldiers() - nSoldierLoss, 0, nCap));
    }
    if (foothold.GetWoundedSoldiers() > kFootholdWoundedFloor) {
        const int nLoss = std::clamp(foothold.GetWoundedSoldiers() * 2 * nSeverity / 100, 1, kFootholdLossMax);
        foothold.SetWoundedSoldiers(std::clamp(foothold.GetWoundedSoldiers() - nLoss, 0, nCap));
    }
    if (bShow && foothold.IsPlayerFoothold()) {
        PlayEffectAtHex(kEffectKind0, foothold.GetHexId(), kFootholdEffectScale);
        GetRulePresentation().ShowBattleDamageMark(kMarkFoothold, foothold.GetFootholdId(), nSoldierLoss);
    }
    return true;
}

bool ApplyDisasterKind1ToFoothold(CFootholdData& foothold, int nSeverity, bool bShow)
{
    const int nStock = foothold.GetSecondStock();
    if (nStock > kStockFloor) {
        const int nLoss = std::clamp(nStock * nSeverity / 100, 1, kStockLossMax);
        foothold.SetFood(std::clamp(nStock - nLoss, 0, foothold.GetFoodCap()));
        foothold.AddFoodSpent(nLoss);
    }
    if (bShow && foothold.IsPlayerFoothold()) PlayEffectAtHex(kEffectKind1, foothold.GetHexId(), kFootholdEffectScale);
    return true;
}

bool ApplyDisasterKind0ToArea(CAreaData& area, bool& bContinue, bool& bFirst)
{
    bool bPresented = PresentAreaCity(area, bContinue, bFirst);
    const int nSeverity = Severity();
    CFootholdData* const pCity = AreaCity(area);
    CFootholdData* const pGate = AreaGate(area);
    if (pCity) ApplyDisasterKind0ToFoothold(*pCity, nSeverity, bContinue);
    if (pGate) ApplyDisasterKind0ToFoothold(*pGate, nSeverity, bContinue);
    StrikeArmyUnits(area, nSeverity, bContinue, bFirst, bPresented);
    if (!pCity && !pGate && bContinue) PlayEffectAtHex(kEffectKind0, area.GetCentreHexId(), kAreaEffectScale);
    const int nPopulation = area.GetPopulation();
    if (nPopulation > kPopulationFloor)
        area.SetPopulation(nPopulation - std::clamp(nPopulation * nSeverity / 100, kPopulationLossMin, kPopulationLossMax));
    LoseOrder(area);
    SpreadSicknessInArea(area);
    return bPresented;
}

bool ApplyDisasterKind1ToArea(CAreaData& area, bool& bContinue, bool& bFirst)
{
    const bool bPresented = PresentAreaCity(area, bContinue, bFirst);
    const int nSeverity = Severity();
    CFootholdData* const pCity = AreaCity(area);
    CFootholdData* const pGate = AreaGate(area);
    if (pCity) ApplyDisasterKind1ToFoothold(*pCity, nSeverity, bContinue);
    if (pGate) ApplyDisasterKind1ToFoothold(*pGate, nSeverity, bContinue);
    if (!pCity && !pGate && bContinue) PlayEffectAtHex(kEffectKind1, area.GetCentreHexId(), kAreaEffectScale);
    LoseOrder(area);
    return bPresented;
}

void DisasterMapEventStep()
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || pWorld->GetElapsedTenDayPeriods() <= kQuietTurns ||
        pWorld->GetDisasterSetting() == kDisasterSettingOff)
        return;
    GetRulePresentation().SaveMapCamera(kCameraTime);
    bool bContinue = true;
    bool bPresented = false;
    const std::vector<CCityData*> cities(pRoot->GetCityList().begin(), pRoot->GetCityList().end());
    for (CCityData* const pCity : cities) {
        if (!pCity) continue;
        const std::vector<CAreaData*> kind0 = StrickenAreas(*pCity, CAreaData::kFlagDisaster0Active);
        const std::vector<CAreaData*> kind1 = StrickenAreas(*pCity, CAreaData::kFlagDisaster1Active);
        bool bFirst = true;
        for (CAreaData* const pArea : kind0) bPresented = ApplyDisasterKind0ToArea(*pArea, bContinue, bFirst) || bPresented;
        if (bContinue && pCity->IsPlayerFoothold() && !kind0.empty()) AskToContinue(*pCity, kKind0Name, bContinue);
        for (CAreaData* const pArea : kind1) bPresented = ApplyDisasterKind1ToArea(*pArea, bContinue, bFirst) || bPresented;
        if (bContinue && pCity->IsPlayerFoothold() && !kind1.empty()) AskToContinue(*pCity, kKind1Name, bContinue);
    }
    if (bPresented) GetRulePresentation().RestoreMapCamera(!bContinue);
}
