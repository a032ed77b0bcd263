// The seasonal area event: warning, start and end.

#include "game/rules/forces/SeasonalAreaEvent.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/AreaDisasters.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/services/environment/Environment.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <vector>

namespace {

using namespace seasonal_event;

constexpr int kActiveBit = CAreaData::kFlagSeasonalEvent;
constexpr int kWarningBit = CAreaData::kFlagSeasonalEventWarned;

void WarnCity(CCityData& city)
{
    for (CAreaData* const pArea : CCityAreaIterator::RangeOf(city)) {
        if (pArea) pArea->SetFlags(pArea->GetFlags() | kWarningBit);
    }
}

} // namespace

bool RunSeasonalAreaEventStep()
{
    WarnSeasonalAreaEvent();
    StartSeasonalAreaEvent();
    EndSeasonalAreaEvent();
    return true;
}

bool WarnSeasonalAreaEvent()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || GetCurrentMonth() != kWarningMonth || GetEnvironment().GetDisasterOption() > kMaxOption)
        return false;
    qlib::ptr_list<CCityData*> eventFree;
    for (CCityData* const pCity : pRoot->GetCityList()) {
        if (pCity && !CityHasAreaEvent(pCity)) eventFree.AppendToSharedList(pCity);
    }
    if (static_cast<int>(eventFree.Size()) < kMinEventFreeCities) return false;

    ShuffleList(eventFree, 0);
    std::vector<CCityData*> candidates;
    std::vector<CCityData*> favoured;
    for (CCityData* const pCity : eventFree) {
        int nAreas = 0;
        int nFlagged = 0;
        for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
            if (!pArea) continue;
            ++nAreas;
            if (pArea->HasFlaggedArmyUnit()) ++nFlagged;
        }
        if (CityHasAreaEvent(pCity) || nAreas < 2 * nFlagged || !RollPercent(kCandidateChance)) continue;
        candidates.push_back(pCity);
        if (IsCityProtected(pCity)) favoured.push_back(pCity);
    }
    const int nCandidates = static_cast<int>(candidates.size());
    if (nCandidates == 0) return false;
    const int nExtra = nCandidates >= 3 ? 1 : 0;
    int nToWarn = RandomBelow(std::min(nCandidates, GetDisasterOptionFactor()) - nExtra) + nExtra;
    const int nFavouredMax = (nToWarn + 1) / 2;

    int nVisited = 0;
    for (CCityData* const pCity : favoured) {
        ++nVisited;
        if (!RollPercent(kFavouredChance)) continue;
        WarnCity(*pCity);
        candidates.erase(std::find(candidates.begin(), candidates.end(), pCity));
        --nToWarn;
        if (nVisited >= nFavouredMax) break;
    }
    for (int i = 0; i < nToWarn && i < static_cast<int>(candidates.size()); ++i) WarnCity(*candidates[static_cast<std::size_t>(i)]);
    return true;
}

bool StartSeasonalAreaEvent()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || GetCurrentMonth() != kStartMonth) return false;
    bool bAnyWarned = false;
    std::vector<CCityData*> cities;
    for (CAreaData* const pArea : pRoot->GetAreaList()) {
        if (!pArea || (pArea->GetFlags() & kWarningBit) == 0) continue;
        if (pArea->GetTimer(0) >= kBlockingDisasterMonths || pArea->GetTimer(1) >= kBlockingDisasterMonths) continue;
        bAnyWarned = true;
        pArea->SetFlags(pArea->GetFlags() & ~kWarningBit);
        CCityData* const pCity = pArea->GetCity();
        if (!IsValidRecord(pCity)) continue;
        pArea->SetFlags(pArea->GetFlags() | kActiveBit);
        if (std::find(cities.begin(), cities.end(), pCity) == cities.end()) cities.push_back(pCity);
    }
    if (cities.empty()) return bAnyWarned;
    std::sort(cities.begin(), cities.end(), [](const CCityData* pA, const CCityData* pB) { return pA->GetId() < pB->GetId(); });

    IRulePresentation& presentation = GetRulePresentation();
    presentation.PlaySound(kStartSound, record_ids::kNoHex);
    presentation.ShowEventPicture(kStartPicture);
    const std::size_t nGroup = static_cast<std::size_t>(kCitiesPerGroup);
    for (std::size_t nFirst = 0; nFirst < cities.size(); nFirst += nGroup) {
        const std::size_t nCount = std::min(cities.size() - nFirst, nGroup);
        ClearMessageParams();
        SetCityMessageParams(cities, nFirst, nCount);
        ShowRuleMessage(kStartDialog + static_cast<int>(nCount));
    }
    presentation.HideEventPicture();
    LogCityLines(cities, kStartLogText + 1, kCitiesPerGroup);
    return true;
}

bool EndSeasonalAreaEvent()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || GetCurrentMonth() != kEndMonth) return false;
    for (CAreaData* const pArea : pRoot->GetAreaList()) {
        if (pArea) pArea->SetFlags(pArea->GetFlags() & ~(kActiveBit | kWarningBit));
    }
    return true;
}
