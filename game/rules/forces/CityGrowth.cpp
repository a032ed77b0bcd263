// City growth, the burning countdown of hexes and the enabled special
// persons.

#include "game/rules/forces/CityGrowth.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/services/environment/GameSystemData.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <string>

namespace {

using namespace city_growth;

constexpr int kMessageGrowth = 24735;
// The names of scales 2, 3 and 4.
constexpr int kScaleNameMessage = 1133 - 2;
using record_ids::kNarratorId;
constexpr int kLogKindNotice = 0;

} // namespace

bool CCityData::MayGrow() const
{
    const CForceData* const pForce = GetForce();
    if (!IsValidRecord(pForce) || IsPlayerFoothold()) return false;
    const int nScale = GetCitySize();
    if (nScale < 1 || nScale >= kMaxScale) return false;
    const CAreaData* const pArea = GetArea();
    const bool bAreaValid = IsValidRecord(pArea);
    if (bAreaValid && pArea->GetPublicOrder() < kMinPublicOrder) return false;
    const int nLevels =
        bAreaValid ? pArea->GetValueLevel1() + pArea->GetValueLevel2() + pArea->GetValueLevel3() : 0;
    return nLevels >= kLevelThresholds[nScale - 1];
}

void CCityData::Grow()
{
    const int nScale = GetCitySize();
    if (nScale < 1 || nScale >= kMaxScale) return;
    SetCitySize(std::min(nScale + 1, kMaxScale));

    ClearMessageParams();
    SetMessageParamFoothold(GetFootholdId(), 0);
    const char* const pszScale = GetMessageText(kScaleNameMessage + nScale + 1);
    SetMessageParamString(pszScale ? pszScale : "", 0);
    const char* const pszText = FormatGameMessage(kMessageGrowth);
    const std::string text = pszText ? pszText : "";
    const int nGovernor = GetGovernorId();
    const int nSpeaker = nGovernor >= 1 && nGovernor <= record_ids::kMaxPersonId ? nGovernor : kNarratorId;
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    AddGameLogRecord(kLogKindNotice, GetDistrictId(), GetHexId(), true, pWorld ? pWorld->GetElapsedDays() : 0, text,
                     text, nSpeaker, false, false, false);
}

int CollectGrowingCities(qlib::ptr_list<CCityData*>& list)
{
    list.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    for (CCityData* const pCity : pRoot->GetCityList()) {
        if (pCity && pCity->MayGrow()) list.AppendToSharedList(pCity);
    }
    return static_cast<int>(list.Size());
}

void CityGrowthStep()
{
    qlib::ptr_list<CCityData*> cities;
    CollectGrowingCities(cities);
    for (CCityData* const pCity : cities) pCity->Grow();
}

int CountDownBurningHexes(qlib::ptr_list<CHexData*>& list)
{
    list.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (int nHex = 0; nHex <= record_ids::kMaxHex; ++nHex) {
        CHexData* const pHex = pRoot->GetHex(nHex);
        if (!pHex || pHex->GetConditionTime() == 0 || !IsValidRecord(pHex)) continue;
        const int nTime = std::clamp(pHex->GetConditionTime() - 1, 0, kMaxBurningTime);
        pHex->SetConditionTime(nTime);
        if (nTime == 0) {
            GetRulePresentation().StopHexEffect(nHex);
            continue;
        }
        GetRulePresentation().ShowHexFireMarker(nHex);
        list.AppendToSharedList(pHex);
    }
    return 1;
}

bool IsSpecialPersonEnabled(int nPersonId)
{
    if (nPersonId < kFirstSpecialPerson || nPersonId > kLastSpecialPerson) return true;
    return GetSystemConfig().IsRuleFlagSet(nPersonId - kFirstSpecialPerson);
}
