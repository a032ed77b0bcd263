#include "game/ai/nodes/district/DistrictTransportNodes.h"

#include "game/ai/eval/AiRecordEvaluations.h"
#include "game/ai/planning/AreaRouteCost.h"
#include "game/ai/planning/AreaRouteSearch.h"
#include "game/ai/planning/DistrictOperations.h"
#include "game/ai/search/HexSearches.h"
#include "game/ai/sort/AiListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/map/HexGrid.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

// Amounts are added and compared in 64 bits: a need written by the trees
// may be any 32-bit value, and its negation must not overflow.
using Amount = std::int64_t;

constexpr int kMaxCityId = 51;
constexpr int kMaxGateId = 61;
constexpr int kCityTargetKind = 5;
constexpr int kGateTargetKind = 6;
constexpr int kCityOrderKind = 2;
constexpr int kGateOrderKind = 3;
// Rings round a foothold in which a targetable army unit keeps it out.
constexpr int kDangerRings = 5;

// What the front node moves and keeps.
constexpr Amount kFrontSecondKeep = 5000;
constexpr Amount kFrontSecondSurplus = 10000;
constexpr Amount kFrontStockKeep = 3000;
constexpr Amount kFrontStockSurplus = 3000;
constexpr Amount kFrontSoldierLead = 30000;
constexpr Amount kFrontSoldierSurplus = 1000;
constexpr Amount kFrontSoldierCargo = 5000;
constexpr Amount kFrontSecondSend = 10000;
constexpr Amount kFrontStockSend = 3000;
constexpr Amount kEscortSoldiers = 1000;

// What the transport node moves and keeps.
constexpr Amount kMinSecondReserve = 15000;
constexpr Amount kMinStockReserve = 8000;
constexpr int kMaxTransportsPerReceiver = 5;
constexpr Amount kSecondRoomFloor = 10000;
constexpr Amount kStockRoomFloor = 10000;
constexpr Amount kSoldierRoomFloor = 5000;
constexpr Amount kNeedyReceiverSecondStock = 19999;
constexpr Amount kSupplierSecondSurplus = 5000;
constexpr Amount kSupplierStockSurplus = 3000;
constexpr Amount kSupplierSoldierSurplus = 3000;
constexpr std::size_t kReceiversPerSupplier = 9;
constexpr Amount kMinStockCargo = 3000;
constexpr Amount kMaxStockCargo = 100000;
constexpr Amount kMinSecondCargo = 10000;
constexpr Amount kMaxSecondCargo = 5000000;
constexpr Amount kMinSoldierCargo = 3000;

std::int32_t To32(Amount n)
{
    return static_cast<std::int32_t>(std::clamp<Amount>(n, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
}

bool IsCity(const CFootholdData* pFoothold)
{
    return pFoothold && pFoothold->GetDataType() == DataTypeCode::City;
}

// The foothold as a city: a gate counts as the city that owns its area.
const CFootholdData* CityOf(const CFootholdData* pFoothold)
{
    if (!pFoothold || IsCity(pFoothold)) return pFoothold;
    const CCityData* const pCity = pFoothold->GetCity();
    return IsValidRecord(pCity) ? pCity : nullptr;
}

struct SAmounts {
    Amount m_nSecond = 0;
    Amount m_nStock = 0;
    Amount m_nSoldiers = 0;
};

SAmounts OwnAmounts(const CFootholdData& foothold)
{
    return {foothold.GetSecondStock(), foothold.GetStock(), foothold.GetSoldiers()};
}

// The transport node reads a gate's two stock caps as 0.
Amount SecondCap(const CFootholdData& foothold)
{
    return IsCity(&foothold) ? foothold.GetFoodCap() : 0;
}
Amount StockCap(const CFootholdData& foothold)
{
    return IsCity(&foothold) ? foothold.GetGoldCap() : 0;
}

// The army units of the district's force, taken once per run (the units
// the run makes are added), for the in-transit accounting.
class CForceUnits {
public:
    CForceUnits(const CGorvData& root, int nForceId) : m_root(root)
    {
        for (CArmyUnitData* const pUnit : const_cast<CGorvData&>(root).GetArmyUnitList())
            if (IsValidRecord(pUnit) && pUnit->GetForceId() == nForceId) m_units.push_back(pUnit);
    }
    void Add(CArmyUnitData* pUnit) { m_units.push_back(pUnit); }

    // The foothold a transport heads for: a city by its id, a gate by its
    // number; null for another target.
    const CFootholdData* TargetOf(const CArmyUnitData& unit) const
    {
        const int nIndex = unit.GetTargetIndex();
        if (unit.GetTargetKind() == kCityTargetKind && nIndex >= 1 && nIndex <= kMaxCityId)
            return m_root.FindFoothold(nIndex);
        if (unit.GetTargetKind() == kGateTargetKind && nIndex >= 1 && nIndex <= kMaxGateId - kMaxCityId)
            return m_root.FindFoothold(nIndex + kMaxCityId);
        return nullptr;
    }

    // The foothold's own amounts with the transports heading for it, and
    // with bFieldHalf half the soldiers of the fighting units it is home to.
    SAmounts AmountsOf(const CFootholdData& foothold, bool bFieldHalf) const
    {
        SAmounts amounts = OwnAmounts(foothold);
        for (const CArmyUnitData* const pUnit : m_units) {
            if (pUnit->GetUnitKind() == CArmyUnitData::kTransportUnit && TargetOf(*pUnit) == &foothold) {
                amounts.m_nSecond += pUnit->GetFood();
                amounts.m_nStock += pUnit->GetGold();
                amounts.m_nSoldiers += pUnit->GetSoldiers();
            } else if (bFieldHalf && pUnit->GetUnitKind() == CArmyUnitData::kFightingUnit &&
                       pUnit->GetHomeFootholdId() == foothold.GetFootholdId()) {
                amounts.m_nSoldiers += pUnit->GetSoldiers() / 2;
            }
        }
        return amounts;
    }

    int CountHeadingFor(const CFootholdData& foothold) const
    {
        const CFootholdData* const pCity = CityOf(&foothold);
        return static_cast<int>(
            std::count_if(m_units.begin(), m_units.end(), [&](const CArmyUnitData* pUnit) {
                return pUnit->GetUnitKind() == CArmyUnitData::kTransportUnit && pCity &&
                       CityOf(TargetOf(*pUnit)) == pCity;
            }));
    }

    // A transport homed at one of the two heads for the other (a gate
    // target counting as its city).
    bool UnderWay(const CFootholdData& a, const CFootholdData& b) const
    {
        const auto Leads = [this](const CFootholdData& home, const CFootholdData& target) {
            const CFootholdData* const pCity = CityOf(&target);
            return std::any_of(m_units.begin(), m_units.end(), [&](const CArmyUnitData* pUnit) {
                return pUnit->GetUnitKind() == CArmyUnitData::kTransportUnit &&
                       pUnit->GetHomeFootholdId() == home.GetFootholdId() && pCity &&
                       CityOf(TargetOf(*pUnit)) == pCity;
            });
        };
        return Leads(a, b) || Leads(b, a);
    }

private:
    const CGorvData& m_root;
    std::vector<CArmyUnitData*> m_units;
};

// An army unit of a force the foothold's force may target stands within
// five rings of its hex.
bool IsMenaced(const CFootholdData& foothold)
{
    const CForceData* const pForce = foothold.GetForce();
    if (!IsValidRecord(pForce)) return false;
    qlib::ptr_list<CArmyUnitData*> units;
    CollectAllArmyUnitsInRange(foothold.GetHex(), kDangerRings, units);
    bool bMenaced = false;
    for (const CArmyUnitData* const pUnit : units) {
        const CForceData* const pOther = pUnit ? pUnit->GetForce() : nullptr;
        if (IsValidRecord(pOther) && pForce->IsAllowedTarget(*pOther)) {
            bMenaced = true;
            break;
        }
    }
    units.ClearSharedList();
    return bMenaced;
}

bool Holds(const qlib::ptr_list<CFootholdData*>& list, const CFootholdData* pFoothold)
{
    return std::find(list.begin(), list.end(), pFoothold) != list.end();
}

std::vector<CFootholdData*> ReachableFrom(const CFootholdData& foothold)
{
    qlib::ptr_list<CFootholdData*> list;
    foothold.GetReachableFootholds(list);
    std::vector<CFootholdData*> reachable(list.begin(), list.end());
    list.ClearSharedList();
    return reachable;
}

std::vector<CPersonData*> PersonsAt(const CFootholdData& foothold, bool bPersonality64First)
{
    qlib::ptr_list<CPersonData*> list;
    CollectFootholdPersons(&foothold, list);
    if (bPersonality64First) SortPersonsPersonality64First(list);
    std::vector<CPersonData*> persons(list.begin(), list.end());
    list.ClearSharedList();
    return persons;
}

// Makes the transport and gives its troops the transport purpose towards
// the destination; null when no unit could be made.
CArmyUnitData* Depart(const TransportRequest& request, const CFootholdData& destination)
{
    CArmyUnitData* const pUnit = CreateTransportUnitFromRequest(request);
    if (!IsValidRecord(pUnit)) return nullptr;
    if (CTroopsData* const pTroops = pUnit->GetTroops(); IsValidRecord(pTroops)) {
        pTroops->SetPurpose(kTransportPurpose);
        pTroops->SetTargetIndex(destination.GetFootholdId());
    }
    return pUnit;
}

} // namespace

void FillTransportOrder(TransportRequest& request, int nLeaderId, int nDestinationId)
{
    request.m_nLeaderId = nLeaderId;
    if (nDestinationId >= 1 && nDestinationId <= kMaxCityId) {
        request.m_nOrderKind = kCityOrderKind;
        request.m_nTargetKind = kCityTargetKind;
        request.m_nTargetIndex = nDestinationId;
    } else if (nDestinationId > kMaxCityId && nDestinationId <= kMaxGateId) {
        request.m_nOrderKind = kGateOrderKind;
        request.m_nTargetKind = kGateTargetKind;
        request.m_nTargetIndex = nDestinationId - kMaxCityId;
    } else {
        return;
    }
    request.m_nTransportFlag = 1;
    request.m_nOrderTextIndex = 1;
}

// --- Front footholds ---

vexa::BehaviorTreeStatus
CCommandFrontFootholdTransportDepatureNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    const CGorvData* const pRoot = GetGorvData();
    const CDistrictData* const pDistrict = district_frame::DistrictOf(pInstance, pAgent);
    CForceData* const pForce = district_frame::ForceOf(pInstance, pAgent);
    if (!pRoot || !IsValidRecord(pDistrict) || pDistrict->GetPoints() == 0 || !IsValidRecord(pForce))
        return kBehaviorTreeFailure;
    int nBudget = pDistrict->GetPoints();

    const qlib::ptr_list<CFootholdData*>& frontList = pForce->GetFootholdList(0);
    const qlib::ptr_list<CFootholdData*>& rearList = pForce->GetFootholdList(1);
    std::vector<CFootholdData*> front;
    for (CFootholdData* const pFoothold : frontList)
        if (IsValidRecord(pFoothold) && pFoothold->GetDistrictId() == pDistrict->GetId())
            front.push_back(pFoothold);
    if (front.empty()) return kBehaviorTreeFailure;

    const int nForceId = pForce->GetId();
    CForceUnits units(*pRoot, nForceId);
    for (CFootholdData* const pFrom : front) {
        if (!IsCity(pFrom) || pFrom->IsEnemyNear() || IsMenaced(*pFrom)) continue;
        SAmounts from = units.AmountsOf(*pFrom, false);
        const Amount nSecondOffer = -Amount{pFrom->GetFoodNeed()} - kFrontSecondKeep;
        const Amount nStockOffer = -Amount{pFrom->GetMoneyNeed()} - kFrontStockKeep;
        const Amount nSoldierOffer =
            (Amount{pFrom->GetSoldiers()} - pFrom->GetSoldierCap() + kFrontSoldierLead) / 2;
        Amount nSecondSurplus = nSecondOffer >= kFrontSecondSurplus ? nSecondOffer : 0;
        Amount nStockSurplus = nStockOffer >= kFrontStockSurplus ? nStockOffer : 0;
        Amount nSoldierSurplus = nSoldierOffer >= kFrontSoldierSurplus ? nSoldierOffer : 0;
        if (nSecondSurplus == 0 && nStockSurplus == 0 && nSoldierSurplus == 0) continue;

        std::vector<CFootholdData*> receivers;
        for (CFootholdData* const pTo : ReachableFrom(*pFrom)) {
            if (!IsValidRecord(pTo) || !Holds(frontList, pTo) || !IsCity(pTo) ||
                pTo->GetForceId() != nForceId)
                continue;
            if (pTo->IsEnemyNear() || units.UnderWay(*pFrom, *pTo)) continue;
            const std::vector<CFootholdData*> beyond = ReachableFrom(*pTo);
            if (std::any_of(beyond.begin(), beyond.end(),
                            [&](const CFootholdData* p) { return Holds(rearList, p); }))
                continue;
            if (!HexRouteExists(pFrom->GetHexId(), pTo->GetHexId(), pForce)) continue;
            receivers.push_back(pTo);
        }
        if (receivers.empty()) continue;

        std::vector<CPersonData*> persons = PersonsAt(*pFrom, false);
        for (const CFootholdData* const pTo : receivers) {
            if (persons.empty()) break;
            const SAmounts to = units.AmountsOf(*pTo, true);
            const Amount nSecond = std::min({nSecondSurplus, (from.m_nSecond - to.m_nSecond) / 2,
                                             Amount{pTo->GetFoodCap()} - to.m_nSecond});
            const Amount nStock = std::min(
                {nStockSurplus, (from.m_nStock - to.m_nStock) / 2, Amount{pTo->GetGoldCap()} - to.m_nStock});
            Amount nSoldiers = std::min({nSoldierSurplus, (from.m_nSoldiers - to.m_nSoldiers) / 2,
                                         Amount{pTo->GetSoldierCap()} - to.m_nSoldiers});
            if (nSoldiers < kFrontSoldierCargo) nSoldiers = 0;
            if (nSecond < kFrontSecondSend && nStock < kFrontStockSend && nSoldiers <= kEscortSoldiers)
                continue;

            const CPersonData* const pLeader = persons.front();
            persons.erase(persons.begin());
            TransportRequest request;
            request.m_nSecondStock = To32(nSecond >= kFrontSecondSend ? nSecond : 0);
            request.m_nStock = To32(nStock >= kFrontStockSend ? nStock : 0);
            request.m_nSoldiers = To32(std::max(nSoldiers, kEscortSoldiers));
            FillTransportOrder(request, pLeader->GetPersonId(), pTo->GetFootholdId());
            CArmyUnitData* const pUnit = Depart(request, *pTo);
            if (!pUnit) break;
            units.Add(pUnit);
            // What left is no longer the city's to offer.
            nSecondSurplus = std::max<Amount>(nSecondSurplus - request.m_nSecondStock, 0);
            nStockSurplus = std::max<Amount>(nStockSurplus - request.m_nStock, 0);
            nSoldierSurplus = std::max<Amount>(nSoldierSurplus - request.m_nSoldiers, 0);
            from.m_nSecond -= request.m_nSecondStock;
            from.m_nStock -= request.m_nStock;
            from.m_nSoldiers -= request.m_nSoldiers;
            if (--nBudget == 0) return kBehaviorTreeSuccess;
        }
    }
    return kBehaviorTreeSuccess;
}

// --- Suppliers and receivers ---

namespace {

struct SReceiver {
    CFootholdData* m_pFoothold = nullptr;
    Amount m_nSecondRoom = 0;
    Amount m_nStockRoom = 0;
    Amount m_nSoldierRoom = 0;
    Amount m_nScore = 0;
};

struct SPlannedTransport {
    CPersonData* m_pLeader = nullptr;
    CFootholdData* m_pDestination = nullptr;
    Amount m_nSecond = 0;
    Amount m_nStock = 0;
    Amount m_nSoldiers = 0;
};

struct SSupplier {
    CFootholdData* m_pFoothold = nullptr;
    SAmounts m_amounts;
    Amount m_nSecondSurplus = 0;
    Amount m_nStockSurplus = 0;
    Amount m_nSoldierSurplus = 0;
    std::vector<SPlannedTransport> m_planned;
};

// The need score by which receivers are served: money and food needs,
// the soldiers missing to the cap, divided by the city's size (read as 1
// when 0, so a city without a size cannot stop the run).
Amount NeedScore(const CFootholdData& foothold)
{
    const Amount nNeed = std::max<Amount>(0, foothold.GetMoneyNeed()) +
                         5 * std::max<Amount>(0, foothold.GetFoodNeed()) +
                         3 * Amount{foothold.GetSoldierCap()} - 3 * Amount{foothold.GetSoldiers()};
    const CCityData* const pCity = foothold.GetCity();
    const Amount nDivisor = pCity ? std::max(pCity->GetCitySize(), 1) : 1;
    return nNeed / nDivisor;
}

Amount FloorRoom(Amount nRoom, Amount nFloor)
{
    return nRoom <= nFloor ? 0 : nRoom;
}

// The room the foothold has now for each kind of cargo, with what is in
// transit towards it.
SAmounts RoomOf(const CForceUnits& units, const CFootholdData& foothold, bool bFieldHalf)
{
    const SAmounts amounts = units.AmountsOf(foothold, bFieldHalf);
    return {std::max<Amount>(SecondCap(foothold) - amounts.m_nSecond, 0),
            std::max<Amount>(StockCap(foothold) - amounts.m_nStock, 0),
            std::max<Amount>(Amount{foothold.GetSoldierCap()} - amounts.m_nSoldiers, 0)};
}

// Where a transport from the supplier to the receiver goes: the receiver
// when the supplier reaches its city; otherwise the first city of the
// force on the area route towards it that the supplier reaches, and
// failing that the district's gate of the cheapest area route from the
// supplier; null when there is none.
CFootholdData* DestinationFor(const CGorvData& root, const CDistrictData& district, int nForceId,
                              CFootholdData& supplier, CFootholdData& receiver)
{
    const std::vector<CFootholdData*> reachable = ReachableFrom(supplier);
    const auto Reaches = [&reachable](const CFootholdData* p) {
        return p && std::find(reachable.begin(), reachable.end(), p) != reachable.end();
    };
    if (Reaches(CityOf(&receiver))) return &receiver;

    const int nFromArea = supplier.GetAreaId();
    const std::int32_t nToArea = receiver.GetAreaId();
    AreaRoute route;
    if (FindAreaRoute(route, EAreaGraph::Areas, nFromArea, &nToArea, 1, 0)) {
        for (int n = 1; n < route.m_nCount; ++n) {
            const CAreaData* const pArea = root.GetArea(route.m_pAreaIds[n]);
            const CHexData* const pHex = pArea ? root.GetHex(pArea->GetCentreHexId()) : nullptr;
            CCityData* const pCity = pHex ? pHex->GetCity() : nullptr;
            if (IsValidRecord(pCity) && pCity != &supplier && pCity->GetForceId() == nForceId &&
                Reaches(pCity))
                return pCity;
        }
    }
    CFootholdData* pGate = nullptr;
    std::int32_t nCheapest = kNoAreaRoute;
    for (CFootholdData* const pFoothold : CDistrictFootholdIterator::RangeOf(district)) {
        if (IsCity(pFoothold) || !IsValidRecord(pFoothold) || pFoothold == &supplier) continue;
        const std::int32_t nCost = FindAreaRouteCost(nFromArea, pFoothold->GetAreaId());
        if (nCost < nCheapest) {
            nCheapest = nCost;
            pGate = pFoothold;
        }
    }
    return pGate;
}

bool LeadsAUnit(const CPersonData& person)
{
    return IsValidRecord(person.GetArmyUnit(true));
}

// The supplier's transport to the receiver with this person: each cargo
// the least of surplus, room and what the person may carry, stock from
// 3000 up to 100000, second stock of 10000 or more up to 5000000 and
// soldiers from 3000.
SPlannedTransport PlanCargo(const SSupplier& supplier, const SReceiver& receiver, CPersonData& person)
{
    SPlannedTransport plan;
    plan.m_pLeader = &person;
    plan.m_nSecond = std::max<Amount>(std::min({supplier.m_nSecondSurplus, receiver.m_nSecondRoom,
                                                Amount{GetTransportLimitSecondStock(person)}}),
                                      0);
    if (plan.m_nSecond >= kMinSecondCargo) plan.m_nSecond = std::min(plan.m_nSecond, kMaxSecondCargo);
    plan.m_nStock = std::max<Amount>(
        std::min({supplier.m_nStockSurplus, receiver.m_nStockRoom, Amount{GetTransportLimitStock(person)}}),
        0);
    plan.m_nStock = plan.m_nStock < kMinStockCargo ? 0 : std::min(plan.m_nStock, kMaxStockCargo);
    plan.m_nSoldiers = std::max<Amount>(std::min({supplier.m_nSoldierSurplus, receiver.m_nSoldierRoom,
                                                  Amount{GetTransportLimitSoldiers(person)}}),
                                        0);
    if (plan.m_nSoldiers < kMinSoldierCargo) plan.m_nSoldiers = 0;
    return plan;
}

} // namespace

vexa::BehaviorTreeStatus CCommandTransportDepatureNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                void* pAgent)
{
    const CGorvData* const pRoot = GetGorvData();
    CDistrictData* const pDistrict = district_frame::DistrictOf(pInstance, pAgent);
    const CForceData* const pForce = district_frame::ForceOf(pInstance, pAgent);
    if (!pRoot || !IsValidRecord(pDistrict) || pDistrict->GetPoints() == 0 || !IsValidRecord(pForce))
        return kBehaviorTreeFailure;
    const auto* const pSupplierList =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(0), kHeapListFootholds, pInstance));
    const auto* const pReceiverList =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(1), kHeapListFootholds, pInstance));
    if (!pSupplierList || !pReceiverList) return kBehaviorTreeFailure;
    const Amount nSecondReserve = std::max<Amount>(IntOr(pInstance, 2, 0), kMinSecondReserve);
    const Amount nStockReserve = std::max<Amount>(IntOr(pInstance, 3, 0), kMinStockReserve);
    const Amount nSoldierReserve = IntOr(pInstance, 4, 0);
    if (pSupplierList->Size() == 0 || pReceiverList->Size() == 0) return kBehaviorTreeFailure;

    const int nForceId = pForce->GetId();
    CForceUnits units(*pRoot, nForceId);

    std::vector<SReceiver> receivers;
    for (void* const pElement : *pReceiverList) {
        auto* const pTo = static_cast<CFootholdData*>(pElement);
        if (!IsValidRecord(pTo) || pTo->GetForceId() != nForceId) continue;
        if (IsMenaced(*pTo) || units.CountHeadingFor(*pTo) >= kMaxTransportsPerReceiver) continue;
        const SAmounts room = RoomOf(units, *pTo, true);
        SReceiver entry{pTo, FloorRoom(room.m_nSecond, kSecondRoomFloor),
                        FloorRoom(room.m_nStock, kStockRoomFloor),
                        FloorRoom(room.m_nSoldiers, kSoldierRoomFloor), NeedScore(*pTo)};
        if (entry.m_nSecondRoom > 0 || entry.m_nStockRoom > 0 || entry.m_nSoldierRoom > 0)
            receivers.push_back(entry);
    }
    if (receivers.empty()) return kBehaviorTreeFailure;
    std::stable_sort(receivers.begin(), receivers.end(),
                     [](const SReceiver& a, const SReceiver& b) { return a.m_nScore > b.m_nScore; });
    std::stable_sort(receivers.begin(), receivers.end(), [](const SReceiver& a, const SReceiver& b) {
        const Amount nA = a.m_pFoothold->GetSecondStock();
        const Amount nB = b.m_pFoothold->GetSecondStock();
        const bool bNeedyA = nA <= kNeedyReceiverSecondStock;
        const bool bNeedyB = nB <= kNeedyReceiverSecondStock;
        return bNeedyA && (!bNeedyB || nA < nB);
    });

    std::vector<SSupplier> suppliers;
    for (void* const pElement : *pSupplierList) {
        auto* const pFrom = static_cast<CFootholdData*>(pElement);
        if (!IsValidRecord(pFrom)) continue;
        SSupplier entry;
        entry.m_pFoothold = pFrom;
        entry.m_amounts = OwnAmounts(*pFrom);
        const bool bCity = IsCity(pFrom);
        if (bCity && pFrom->GetFoodNeed() <= 0)
            entry.m_nSecondSurplus = std::min(entry.m_amounts.m_nSecond - nSecondReserve,
                                              -Amount{pFrom->GetFoodNeed()} - nSecondReserve);
        if (bCity && pFrom->GetMoneyNeed() <= 0)
            entry.m_nStockSurplus = std::min(entry.m_amounts.m_nStock - nStockReserve,
                                             -Amount{pFrom->GetMoneyNeed()} - nStockReserve);
        entry.m_nSoldierSurplus = entry.m_amounts.m_nSoldiers - nSoldierReserve;
        const bool bGoods = bCity && (entry.m_nSecondSurplus > kSupplierSecondSurplus ||
                                      entry.m_nStockSurplus > kSupplierStockSurplus);
        if (bGoods || entry.m_nSoldierSurplus > kSupplierSoldierSurplus)
            suppliers.push_back(std::move(entry));
    }

    // Matching: each supplier serves the nearest nine receivers.
    std::vector<const CPersonData*> planned;
    for (SSupplier& supplier : suppliers) {
        CFootholdData& from = *supplier.m_pFoothold;
        if (IsMenaced(from)) continue;
        const int nFromHex = from.GetHexId();
        std::stable_sort(receivers.begin(), receivers.end(),
                         [nFromHex](const SReceiver& a, const SReceiver& b) {
                             return HexDistance(nFromHex, a.m_pFoothold->GetHexId()) <
                                    HexDistance(nFromHex, b.m_pFoothold->GetHexId());
                         });
        const std::vector<CPersonData*> persons = PersonsAt(from, true);
        const std::size_t nTaking = std::min(receivers.size(), kReceiversPerSupplier);
        const auto MayLead = [&planned](const CPersonData* pPerson) {
            return IsValidRecord(pPerson) && !LeadsAUnit(*pPerson) &&
                   std::find(planned.begin(), planned.end(), pPerson) == planned.end();
        };
        for (std::size_t nAt = 0; nAt < nTaking; ++nAt) {
            // Without a leader left no pair of this supplier can be served:
            // the route searches are spared.
            if (std::none_of(persons.begin(), persons.end(), MayLead)) break;
            SReceiver& receiver = receivers[nAt];
            CFootholdData& to = *receiver.m_pFoothold;
            if (&to == &from || units.UnderWay(from, to) || !HexRouteExists(nFromHex, to.GetHexId(), pForce))
                continue;
            CFootholdData* const pDestination = DestinationFor(*pRoot, *pDistrict, nForceId, from, to);
            if (!pDestination) continue;
            for (CPersonData* const pPerson : persons) {
                if (!MayLead(pPerson)) continue;
                SPlannedTransport plan = PlanCargo(supplier, receiver, *pPerson);
                // Only real cargo makes a transport; the escort rides along.
                if (plan.m_nSecond <= 0 && plan.m_nStock <= 0 && plan.m_nSoldiers <= 0) continue;
                if (plan.m_nSoldiers < kEscortSoldiers &&
                    supplier.m_amounts.m_nSoldiers - kEscortSoldiers >= nSoldierReserve)
                    plan.m_nSoldiers = kEscortSoldiers;
                plan.m_pDestination = pDestination;
                planned.push_back(pPerson);
                supplier.m_nSecondSurplus -= plan.m_nSecond;
                supplier.m_nStockSurplus -= plan.m_nStock;
                supplier.m_nSoldierSurplus -= plan.m_nSoldiers;
                supplier.m_amounts.m_nSecond -= plan.m_nSecond;
                supplier.m_amounts.m_nStock -= plan.m_nStock;
                supplier.m_amounts.m_nSoldiers -= plan.m_nSoldiers;
                receiver.m_nSecondRoom = std::max<Amount>(receiver.m_nSecondRoom - plan.m_nSecond, 0);
                receiver.m_nStockRoom = std::max<Amount>(receiver.m_nStockRoom - plan.m_nStock, 0);
                receiver.m_nSoldierRoom = std::max<Amount>(receiver.m_nSoldierRoom - plan.m_nSoldiers, 0);
                supplier.m_planned.push_back(plan);
                break;
            }
        }
    }

    // Departure: one transport per supplier and destination.
    for (const SSupplier& supplier : suppliers) {
        std::vector<const CFootholdData*> served;
        for (const SPlannedTransport& first : supplier.m_planned) {
            const CFootholdData* const pDestination = first.m_pDestination;
            if (std::find(served.begin(), served.end(), pDestination) != served.end()) continue;
            served.push_back(pDestination);
            SAmounts sum;
            for (const SPlannedTransport& plan : supplier.m_planned) {
                if (plan.m_pDestination != pDestination) continue;
                sum.m_nSecond += plan.m_nSecond;
                sum.m_nStock += plan.m_nStock;
                if (plan.m_nSoldiers > kEscortSoldiers) sum.m_nSoldiers += plan.m_nSoldiers;
            }
            const CPersonData& leader = *first.m_pLeader;
            const SAmounts room = RoomOf(units, *pDestination, false);
            Amount nSecond =
                std::min({sum.m_nSecond, room.m_nSecond, Amount{GetTransportLimitSecondStock(leader)}});
            Amount nStock = std::min({sum.m_nStock, room.m_nStock, Amount{GetTransportLimitStock(leader)}});
            Amount nSoldiers =
                std::min({sum.m_nSoldiers, room.m_nSoldiers, Amount{GetTransportLimitSoldiers(leader)}});
            if (nStock < kMinStockCargo) nStock = 0;
            if (nSecond < kMinSecondCargo) nSecond = 0;
            if (nSecond == 0 && nStock == 0 && nSoldiers <= 0) continue;
            TransportRequest request;
            request.m_nSecondStock = To32(std::min(nSecond, kMaxSecondCargo));
            request.m_nStock = To32(std::min(nStock, kMaxStockCargo));
            request.m_nSoldiers = To32(std::max(nSoldiers, kEscortSoldiers));
            FillTransportOrder(request, leader.GetPersonId(), pDestination->GetFootholdId());
            CArmyUnitData* const pUnit = Depart(request, *pDestination);
            if (!pUnit) return kBehaviorTreeSuccess;
            units.Add(pUnit);
            if (pDistrict->GetPoints() == 0) return kBehaviorTreeSuccess;
        }
    }
    return kBehaviorTreeSuccess;
}
