#include "game/ai/run/SupplyTransports.h"

#include "game/ai/eval/AiRecordEvaluations.h"
#include "game/ai/planning/AreaRouteCost.h"
#include "game/ai/planning/DistrictOperations.h"
#include "game/ai/run/TurnSteps.h"
#include "game/ai/sort/AiListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/rules/forces/FootholdValues.h"

#include <algorithm>
#include <cstdint>

using namespace supply_transport;

namespace {

constexpr int kLastCityId = 51;
constexpr int kLastGateNumber = 10;
constexpr int kCityTargetKind = 5;
constexpr int kGateTargetKind = 6;
constexpr int kCityOrder = 2;
constexpr int kGateOrder = 3;
constexpr int kTransportMode = 1;
// The troops of a transport are aimed at the foothold it supplies: the
// purpose that names a foothold as its target.
constexpr int kSupplyPurpose = 12;

// The foothold id a transport's target names: a city (kind 5, ids 1..51),
// a gate (kind 6, numbers 1..10), any other kind its index as it stands;
// 0 for an index out of its kind's range.
int TargetFootholdId(const CArmyUnitData& unit)
{
    const int nIndex = unit.GetTargetIndex();
    switch (unit.GetTargetKind()) {
    case kCityTargetKind:
        return nIndex >= 1 && nIndex <= kLastCityId ? nIndex : 0;
    case kGateTargetKind:
        return nIndex >= 1 && nIndex <= kLastGateNumber ? nIndex + kLastCityId : 0;
    default:
        return nIndex;
    }
}

// The amount to ship: what the source spares above its own keep, no more
// than needed, nothing when it spares nothing, and at least the target
// amount once anything is shipped.
int ShippedAmount(std::int64_t nSourceHolds, int nKeep, std::int64_t nNeed)
{
    const std::int64_t nAmount = std::min(nSourceHolds - nKeep, nNeed);
    if (nAmount <= 0) return 0;
    return static_cast<int>(std::max<std::int64_t>(nAmount, nKeep));
}

bool CanSupply(const CFootholdData& source, int nForceId, const std::vector<CFootholdData*>& needy)
{
    return source.GetForceId() == nForceId && std::find(needy.begin(), needy.end(), &source) == needy.end() &&
           source.GetStock() >= kSourceStock && source.GetSecondStock() >= kSourceSecondStock &&
           source.GetSoldiers() >= kSourceSoldiers;
}

// Sends one transport to the needy foothold from the nearest neighbour
// that can; true when a source was found (whether or not the transport
// could be made).
bool SendSupplies(const CForceData& force, CFootholdData& needy, const std::vector<CFootholdData*>& allNeedy)
{
    const std::int64_t nStockNeed = std::int64_t{kStockTarget} - needy.GetStock();
    const std::int64_t nSecondNeed = std::int64_t{kSecondStockTarget} - needy.GetSecondStock();
    qlib::ptr_list<CFootholdData*> sources;
    needy.GetNeighborFootholds(sources);
    qlib::ptr_list<CFootholdData*> eligible;
    for (CFootholdData* const pSource : sources) {
        if (pSource && CanSupply(*pSource, force.GetId(), allNeedy)) eligible.AppendToSharedList(pSource);
    }
    SortFootholdsByDistance(eligible, needy.GetHexId());
    for (CFootholdData* const pSource : eligible) {
        if (FindAreaRouteCost(needy.GetAreaId(), pSource->GetAreaId()) >= kMaxAreaSteps) continue;
        if (!HexRouteExists(pSource->GetHexId(), needy.GetHexId(), &force)) continue;
        qlib::ptr_list<CPersonData*> persons;
        if (CollectFootholdPersons(pSource, persons) == 0) continue;
        SortPersonsPersonality64First(persons);
        const CPersonData* const pLeader = *persons.begin();
        if (!pLeader) continue;

        TransportRequest request;
        request.m_nLeaderId = pLeader->GetPersonId();
        request.m_nSoldiers = kEscort;
        request.m_nStock = ShippedAmount(pSource->GetStock(), kStockTarget, nStockNeed);
        request.m_nSecondStock = ShippedAmount(pSource->GetSecondStock(), kSecondStockTarget, nSecondNeed);
        const int nTargetId = needy.GetFootholdId();
        const bool bCity = nTargetId <= kLastCityId;
        request.m_nOrderKind = bCity ? kCityOrder : kGateOrder;
        request.m_nTargetKind = bCity ? kCityTargetKind : kGateTargetKind;
        request.m_nTargetIndex = bCity ? nTargetId : nTargetId - kLastCityId;
        request.m_nTransportFlag = 1;
        request.m_nOrderTextIndex = kTransportMode;
        if (CArmyUnitData* const pUnit = CreateTransportUnitFromRequest(request); IsValidRecord(pUnit)) {
            if (CTroopsData* const pTroops = pUnit->GetTroops(); IsValidRecord(pTroops)) {
                pTroops->SetPurpose(kSupplyPurpose);
                pTroops->SetTargetIndex(nTargetId);
            }
        }
        return true;
    }
    return false;
}

} // namespace

std::vector<CFootholdData*> CollectNeedySupplyFootholds(const CForceData& force)
{
    std::vector<CFootholdData*> needy;
    for (CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(force)) {
        if (!IsValidRecord(pFoothold) || pFoothold->IsEnemyNear()) continue;
        std::int64_t nStock = pFoothold->GetStock();
        std::int64_t nSecond = pFoothold->GetSecondStock();
        const std::int32_t nStockBalance = GetMonthlyStockBalance(*pFoothold);
        const std::int32_t nSecondBalance = GetMonthlySecondStockBalance(*pFoothold);
        const int nStockFloor = nStockBalance < 1 ? kStockFloor : 0;
        const int nSecondFloor = nSecondBalance < 1 ? kSecondStockFloor : 0;
        const bool bShort = (nStock <= nStockFloor && nStockBalance < 0) || (nSecond <= nSecondFloor && nSecondBalance < 0);
        if (!bShort) continue;
        for (const CArmyUnitData* const pUnit : CForceArmyUnitIterator::RangeOf(force)) {
            if (!pUnit || pUnit->GetUnitKind() != CArmyUnitData::kTransportUnit) continue;
            if (TargetFootholdId(*pUnit) != pFoothold->GetFootholdId()) continue;
            nStock += pUnit->GetGold();
            nSecond += pUnit->GetFood();
        }
        if (nStock <= nStockFloor || nSecond <= nSecondFloor) needy.push_back(pFoothold);
    }
    return needy;
}

void PlanForceSupplyTransports(CForceAI*, CForceData& force)
{
    if (!IsValidRecord(&force)) return;
    const std::vector<CFootholdData*> needy = CollectNeedySupplyFootholds(force);
    // At most one transport for each needy foothold per run.
    for (CFootholdData* const pNeedy : needy) SendSupplies(force, *pNeedy, needy);
}
