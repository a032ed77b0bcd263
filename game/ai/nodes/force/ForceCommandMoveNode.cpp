#include "game/ai/nodes/force/ForceCommandMoveNode.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/ai/sort/AiListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/orders/CmdActionIssue.h"

#include <algorithm>
#include <vector>

using namespace node_reads;
using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

// The command action kind of a move-person order.
constexpr int kMovePersonKind = 1;

struct SFootholdEntry {
    CFootholdData* m_pFoothold = nullptr;
    int m_nPersons = 0;
    int m_nMinimum = 0;
    int m_nTarget = 0;
    bool m_bListed = false;

    int Surplus() const { return m_nPersons - m_nTarget; }
};

bool IsCityFoothold(const CFootholdData& foothold)
{
    const int nId = foothold.GetFootholdId();
    return nId >= 1 && nId <= record_ids::kMaxCity;
}

// The foothold a move-person action is heading for: its first target when
// that is a valid city or gate, else none.
const CFootholdData* MoveDestination(const CCmdAction& action)
{
    const IGameData* const pTarget = action.GetTarget();
    if (!IsValidRecord(pTarget)) return nullptr;
    const DataTypeCode type = pTarget->GetDataType();
    if (type != DataTypeCode::City && type != DataTypeCode::Gate) return nullptr;
    return static_cast<const CFootholdData*>(pTarget);
}

// Persons of the force under way on a move leave their home's count and
// join their destination's.
void CountPersonsUnderWay(const CForceData& force, const CGorvData& root,
                          std::vector<SFootholdEntry>& entries)
{
    for (const CPersonData* const pPerson : CForcePersonIterator::RangeOf(force, 0)) {
        const CCmdAction* const pAction = pPerson->GetCmdAction();
        if (!pAction || pAction->GetKind() != kMovePersonKind) continue;
        const CFootholdData* const pDestination = MoveDestination(*pAction);
        const CFootholdData* const pHome = root.FindFoothold(pPerson->GetHomeFootholdId());
        for (SFootholdEntry& entry : entries) {
            if (entry.m_pFoothold == pHome) --entry.m_nPersons;
            if (entry.m_pFoothold == pDestination) ++entry.m_nPersons;
        }
    }
}

// Who may not be sent away from a donor foothold: the ruler, the head of
// the foothold's district and whoever leads an army unit.
bool StaysAtFoothold(const CPersonData& person, const CForceData& force, const CDistrictData* pDistrict)
{
    if (&person == force.GetRuler()) return true;
    if (pDistrict && &person == pDistrict->GetLeaderPerson()) return true;
    return IsValidRecord(person.GetArmyUnit(true));
}

// Sends persons of the donor to the receiver: at most need persons counted
// down as they join (ceil(need / 2)), never more than give. True when an
// order was handed over.
bool SendPersons(const SFootholdEntry& donor, const SFootholdEntry& receiver, int nNeed, int nGive,
                 const CForceData& force)
{
    qlib::ptr_list<CPersonData*> candidates;
    CollectFootholdPersons(donor.m_pFoothold, candidates);
    if (donor.m_bListed) {
        SortPersonsByAbility01Asc(candidates);
    } else {
        SortPersonsByAbility01Desc(candidates);
        SortPersonsByCommandLimit(candidates);
    }
    const CDistrictData* const pDistrict = donor.m_pFoothold->GetDistrict();
    MoveOrderRequest request;
    int nRoom = nNeed;
    int nCount = 0;
    for (CPersonData* const pPerson : candidates) {
        if (!pPerson || StaysAtFoothold(*pPerson, force, pDistrict)) continue;
        if (nCount >= nRoom) break;
        request.m_persons.AppendToSharedList(pPerson);
        ++nCount;
        --nRoom;
        if (nCount >= nGive) break;
    }
    candidates.ClearSharedList();
    const bool bIssued = nCount > 0;
    if (bIssued) {
        request.m_nStartHexId = donor.m_pFoothold->GetHexId();
        request.m_pDestination = receiver.m_pFoothold;
        IssueMovePersonOrder(request, 0);
    }
    request.m_persons.ClearSharedList();
    return bIssued;
}

} // namespace

BehaviorTreeStatus CForceCommandMoveNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    CForceData* pForce = GetAgentForce(pInstance, pContext);
    if (GetParam(6) != 0) {
        if (CForceData* const pChosen = ReadValidRecord<CForceData>(pInstance, KeyParam(6))) pForce = pChosen;
    }
    const auto* const pListed =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(0), kHeapListFootholds, pInstance));
    const CGorvData* const pRoot = GetGorvData();
    if (!pListed || !IsValidRecord(pForce) || !pRoot) return kBehaviorTreeFailure;
    // Words 1 and 2 name records that trees fill; the move does not use them.
    void* pUnused = nullptr;
    ReadPointer(pInstance, KeyParam(1), pUnused);
    ReadPointer(pInstance, KeyParam(2), pUnused);
    const int nListedCityTarget = ReadIntOrZero(pInstance, KeyParam(3));
    const int nCityTarget = ReadIntOrZero(pInstance, KeyParam(4));
    const int nGateTarget = ReadIntOrZero(pInstance, KeyParam(5));
    const CForceData& force = *pForce;

    std::vector<SFootholdEntry> entries;
    const CDistrictData* const pMainDistrict = force.IsPlayerForce() ? force.GetMainDistrict() : nullptr;
    std::int64_t nPersonSum = 0;
    std::int64_t nTargetSum = 0;
    int nCities = 1;
    for (CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(force)) {
        if (!pFoothold) continue;
        if (pMainDistrict && pFoothold->GetDistrict() == pMainDistrict) continue;
        SFootholdEntry entry;
        entry.m_pFoothold = pFoothold;
        entry.m_nPersons = pFoothold->CountPersons();
        entry.m_bListed = FindListElement(*pListed, pFoothold) != nullptr;
        const bool bCity = IsCityFoothold(*pFoothold);
        if (bCity) {
            const CCityData* const pCity = pFoothold->GetCity();
            entry.m_nMinimum = (pCity ? pCity->CountAreas() : 0) + kCityMinimumExtra;
            entry.m_nTarget = entry.m_bListed ? nListedCityTarget : nCityTarget;
            ++nCities;
        } else {
            entry.m_nMinimum = kGateMinimum;
            entry.m_nTarget = nGateTarget;
        }
        nPersonSum += entry.m_nPersons;
        nTargetSum += entry.m_nTarget;
        entries.push_back(entry);
    }
    if (entries.size() < 2) return kBehaviorTreeFailure;

    CountPersonsUnderWay(force, *pRoot, entries);

    const std::int64_t nShare = (nPersonSum - nTargetSum) / nCities;
    if (nShare > 0) {
        for (SFootholdEntry& entry : entries)
            if (IsCityFoothold(*entry.m_pFoothold)) entry.m_nTarget += static_cast<int>(nShare);
    }

    // Three stable passes: the last key decides first.
    std::stable_sort(entries.begin(), entries.end(), [](const SFootholdEntry& x, const SFootholdEntry& y) {
        return x.m_nPersons > y.m_nPersons;
    });
    std::stable_sort(entries.begin(), entries.end(), [](const SFootholdEntry& x, const SFootholdEntry& y) {
        return !x.m_bListed && y.m_bListed;
    });
    std::stable_sort(entries.begin(), entries.end(), [](const SFootholdEntry& x, const SFootholdEntry& y) {
        return x.Surplus() > y.Surplus();
    });

    // Donors from the front, receivers taken off the back.
    const int nPairs = static_cast<int>(entries.size()) / 2;
    std::size_t nDonor = 0;
    std::size_t nReceiver = entries.size() - 1;
    int nSettled = 0;
    int nTurns = 0;
    int nIssued = 0;
    for (;;) {
        const SFootholdEntry& receiver = entries[nReceiver];
        const int nNeed = receiver.m_nTarget - receiver.m_nPersons;
        if (nNeed <= 0 || nSettled >= nPairs || nDonor >= nReceiver) break;
        const SFootholdEntry& donor = entries[nDonor];
        const int nGive = donor.m_nPersons - (donor.m_bListed ? donor.m_nMinimum : donor.m_nTarget);
        if (nGive <= 0) {
            ++nSettled;
            if (++nDonor >= entries.size()) break;
        } else {
            const CDistrictData* const pDistrict = donor.m_pFoothold->GetDistrict();
            // A donor whose district has no command left waits for the next
            // turn of the loop, donor and receiver unchanged.
            if (pDistrict && pDistrict->GetPoints() > 0) {
                if (SendPersons(donor, receiver, nNeed, nGive, force) && ++nIssued >= kMaxOrders) break;
                if (++nDonor >= entries.size()) break;
                --nReceiver;
                ++nSettled;
            }
        }
        if (++nTurns > nPairs) break;
    }
    return kBehaviorTreeSuccess;
}
