#include "game/rules/map/HexRouteSearch.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

using record_ids::kMaxHex;
using record_ids::kNoHex;

constexpr int kHexCount = kMaxHex + 1;
constexpr int kRoughTerrain = 7;
constexpr int kRoughTerrainCost = 10000;
constexpr int kAreaPenaltyCost = 500;
constexpr int kHeavyAreaPenaltyCost = 15500;
constexpr int kTransportUnit = 2;
// Internal: the running search changed the node, which must be cleared
// before the next search in its slot.
constexpr std::uint8_t kTouched = 8;

// Every search run, for the speed figures; a relaxed increment costs the
// search nothing measurable.
std::atomic<std::uint64_t> g_nSearchCount{0};

bool IsMapHex(int nHexId)
{
    return nHexId >= 0 && nHexId <= kMaxHex;
}

// |dcol| + |drow| between two hexes: the search's tie-breaking estimate.
int ColumnRowDistance(int nHexA, int nHexB)
{
    return std::abs(nHexA % kMapColumns - nHexB % kMapColumns) +
           std::abs(nHexA / kMapColumns - nHexB / kMapColumns);
}

// The open set: a binary heap of the open nodes ordered by key and, among
// equal keys, by insertion number, over storage for one entry per hex.
class COpenSet {
public:
    explicit COpenSet(HexPathNode** pHeap) : m_pHeap(pHeap) {}

    bool IsEmpty() const { return m_nSize == 0; }

    void Insert(HexPathNode* pNode)
    {
        pNode->m_nSequence = m_nNextSequence++;
        pNode->m_nHeapIndex = m_nSize;
        m_pHeap[m_nSize++] = pNode;
        SiftUp(pNode->m_nHeapIndex);
    }

    // The smallest key; among equal keys the one inserted first.
    HexPathNode* First() const { return m_pHeap[0]; }

    void Remove(HexPathNode* pNode)
    {
        const int nIndex = pNode->m_nHeapIndex;
        if (nIndex < 0 || nIndex >= m_nSize || m_pHeap[nIndex] != pNode) return;
        HexPathNode* const pLast = m_pHeap[--m_nSize];
        if (nIndex == m_nSize) return;
        Place(pLast, nIndex);
        SiftUp(nIndex);
        SiftDown(pLast->m_nHeapIndex);
    }

private:
    static bool Before(const HexPathNode* pA, const HexPathNode* pB)
    {
        return pA->m_nKey != pB->m_nKey ? pA->m_nKey < pB->m_nKey : pA->m_nSequence < pB->m_nSequence;
    }

    void Place(HexPathNode* pNode, int nIndex)
    {
        m_pHeap[nIndex] = pNode;
        pNode->m_nHeapIndex = nIndex;
    }

    void SiftUp(int nIndex)
    {
        HexPathNode* const pNode = m_pHeap[nIndex];
        while (nIndex > 0) {
            const int nParent = (nIndex - 1) / 2;
            if (!Before(pNode, m_pHeap[nParent])) break;
            Place(m_pHeap[nParent], nIndex);
            nIndex = nParent;
        }
        Place(pNode, nIndex);
    }

    void SiftDown(int nIndex)
    {
        HexPathNode* const pNode = m_pHeap[nIndex];
        for (;;) {
            int nChild = 2 * nIndex + 1;
            if (nChild >= m_nSize) break;
            if (nChild + 1 < m_nSize && Before(m_pHeap[nChild + 1], m_pHeap[nChild])) ++nChild;
            if (!Before(m_pHeap[nChild], pNode)) break;
            Place(m_pHeap[nChild], nIndex);
            nIndex = nChild;
        }
        Place(pNode, nIndex);
    }

    HexPathNode** m_pHeap;
    int m_nSize = 0;
    std::uint32_t m_nNextSequence = 0;
};

enum class ESearchKind { Plain, WithinDistance, WithinCost };

struct SSearchLimits {
    ESearchKind m_eKind = ESearchKind::Plain;
    int m_nMaxHexDistance = 0;
    int m_nMaxCost = 0;
};

// The hexes whose nodes a search changed, to be cleared after it.
struct STouchedNodes {
    std::int32_t* m_pIds = nullptr;
    int m_nCount = 0;
};

// What the search knows of who marches.
struct SMarcher {
    const CArmyUnitData* m_pUnit = nullptr; // valid or null
    int m_nForceId = 0;                     // the searching force
    int m_nUnitForceId = 0;                 // the unit's own force (0 without a unit)
    bool m_bAlone = false;                  // a transport unit
    bool m_bFieldUnit = false;              // its order is neither a move nor an attack
};

SMarcher MarcherOf(const HexPathSearchContext& context)
{
    SMarcher marcher;
    if (IsValidRecord(context.m_pUnit)) {
        marcher.m_pUnit = context.m_pUnit;
        marcher.m_nForceId = context.m_pUnit->GetForceId();
        marcher.m_nUnitForceId = marcher.m_nForceId;
        marcher.m_bAlone = context.m_pUnit->GetUnitKind() == kTransportUnit;
        marcher.m_bFieldUnit = context.m_pUnit->HasOrderOtherThanMoveOrAttack();
    } else if (IsValidRecord(context.m_pParty)) {
        marcher.m_nForceId = context.m_pParty->GetId();
    }
    return marcher;
}

// The hex's terrain can be entered and, for a force, the hex's owner is not
// hostile to it.
bool IsPassableFor(const CHexData& hex, int nForceId)
{
    if (hex.GetTerrainMoveCost() == 0) return false;
    return nForceId == 0 || !IsForceHostileTo(hex.GetForceId(), nForceId);
}

bool IsForbidden(const HexPathSearchContext& context, const CHexData* pHex)
{
    if (!context.m_pForbidden) return false;
    for (const CHexData* const pEntry : *context.m_pForbidden) {
        if (pEntry == pHex) return true;
    }
    return false;
}

bool IsSource(int nHexId, const std::int32_t* pSources, int nSourceCount)
{
    return std::find(pSources, pSources + nSourceCount, nHexId) != pSources + nSourceCount;
}

// The tests a hex other than the goal must pass; they may raise the step
// cost.
bool AdmitHex(const HexPathSearchContext& context, const SMarcher& marcher, const SSearchLimits& limits,
              const CHexData& hex, int nFlags, const std::int32_t* pSources, int nSourceCount, int& nCost)
{
    using namespace hex_search;
    if ((nFlags & (kTerrainCostPassableOnly | kPassableOnly)) != 0) {
        if (!IsPassableFor(hex, marcher.m_nForceId)) return false;
    } else {
        if (!CArmyUnitData::CanEnterHex(marcher.m_pUnit, &hex, marcher.m_nForceId,
                                        (nFlags & kOwnObjectRule) != 0)) {
            return false;
        }
        const bool bPlain = limits.m_eKind == ESearchKind::Plain;
        if (context.m_nCheckHostility != 0 || marcher.m_bAlone) {
            // The limited searches keep a unit marching alone on its own
            // force's hexes.
            if (!bPlain && marcher.m_bAlone) {
                if (hex.GetForceId() != marcher.m_nForceId) return false;
            } else if (IsForceHostileTo(hex.GetForceId(), marcher.m_nForceId)) {
                return false;
            }
        }
        if (bPlain) {
            if (IsForbidden(context, &hex)) return false;
            if (context.m_nAvoidConditioned != 0 && hex.GetConditionTime() != 0) return false;
            if (context.m_nRoughTerrainPenalty != 0 && hex.GetTerrainId() == kRoughTerrain)
                nCost += kRoughTerrainCost;
        }
        const CObjectData* const pObject = hex.GetObject();
        if (IsValidRecord(pObject) && !pObject->IsCityObject() && !pObject->IsGateObject()) {
            const bool bOwn = pObject->GetForceId() == marcher.m_nForceId;
            if ((nFlags & kOwnObjectRule) != 0) {
                if (bOwn) return false;
            } else {
                const CFacilityData* const pFacility = pObject->GetFacility();
                const bool bPassable = IsValidRecord(pFacility) && pFacility->GetKind() == 4;
                if (!bPassable || bOwn) return false;
            }
        }
    }
    const bool bInArea = IsHexInArea(&hex);
    if ((nFlags & kRefuseAreaHexes) != 0 && bInArea && !IsSource(hex.GetId(), pSources, nSourceCount))
        return false;
    if ((nFlags & kNoAreaPenalty) == 0 && (nFlags & (kTerrainCost | kHeavyAreaPenalty)) != 0 && bInArea &&
        (hex.GetForceId() == marcher.m_nUnitForceId || marcher.m_bFieldUnit)) {
        nCost += (nFlags & kHeavyAreaPenalty) != 0 ? kHeavyAreaPenaltyCost : kAreaPenaltyCost;
    }
    return true;
}

HexPathNode* Search(const HexPathSearchContext& context, int nGoalHex, const std::int32_t* pSources,
                    int nSourceCount, HexPathNode* pPool, int nFlags, const SSearchLimits& limits,
                    STouchedNodes* pTouched, HexPathNode** pHeap)
{
    using namespace hex_search;
    g_nSearchCount.fetch_add(1, std::memory_order_relaxed);
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pPool || !pSources || !IsMapHex(nGoalHex)) return nullptr;
    const bool bTerrain = (nFlags & (kTerrainCost | kTerrainCostPassableOnly)) != 0;
    const SMarcher marcher = MarcherOf(context);
    const auto touch = [pTouched](HexPathNode& node) {
        if (!pTouched || (node.m_nFlags & kTouched) != 0) return;
        node.m_nFlags |= kTouched;
        pTouched->m_pIds[pTouched->m_nCount++] = node.m_nHexId;
    };

    COpenSet open(pHeap);
    for (int i = 0; i < nSourceCount; ++i) {
        const int nSource = pSources[i];
        if (!IsMapHex(nSource)) continue;
        HexPathNode& node = pPool[nSource];
        if ((node.m_nFlags & HexPathNode::kOpen) != 0) continue;
        node.m_nHexId = nSource;
        touch(node);
        if (bTerrain) node.m_nKey = ColumnRowDistance(nGoalHex, nSource);
        node.m_nFlags |= HexPathNode::kOpen;
        open.Insert(&node);
    }

    while (!open.IsEmpty()) {
        HexPathNode* const pNode = open.First();
        open.Remove(pNode);
        if (pNode->m_nHexId == nGoalHex) {
            for (HexPathNode* p = pNode; p; p = p->m_pParent) p->m_nFlags |= HexPathNode::kOnPath;
            return pNode;
        }
        const int nEstimate = bTerrain ? ColumnRowDistance(nGoalHex, pNode->m_nHexId) : 0;
        for (int nDirection = 1; nDirection <= 6; ++nDirection) {
            const int nHexId = GetNeighborHexId(pNode->m_nHexId, nDirection);
            if (!IsMapHex(nHexId)) continue;
            const CHexData* const pHex = pRoot->GetHex(nHexId);
            if (!IsValidRecord(pHex)) continue;
            if (limits.m_eKind == ESearchKind::WithinDistance &&
                HexDistance(nHexId, nGoalHex) > limits.m_nMaxHexDistance) {
                continue;
            }
            int nCost = bTerrain ? GetHexMoveCost(pHex) : kFlatStepCost;
            if (nHexId != nGoalHex &&
                !AdmitHex(context, marcher, limits, *pHex, nFlags, pSources, nSourceCount, nCost)) {
                continue;
            }
            const int nNewCost = pNode->m_nCost + nCost;
            HexPathNode& next = pPool[nHexId];
            const bool bOpen = (next.m_nFlags & HexPathNode::kOpen) != 0;
            if ((bOpen || (next.m_nFlags & HexPathNode::kClosed) != 0) && nNewCost >= next.m_nCost) continue;
            next.m_nHexId = nHexId;
            touch(next);
            next.m_nFlags &= static_cast<std::uint8_t>(~HexPathNode::kClosed);
            next.m_pParent = pNode;
            if (bOpen) open.Remove(&next);
            next.m_nCost = nNewCost;
            next.m_nKey = nNewCost + nEstimate;
            if (!bOpen && limits.m_eKind == ESearchKind::WithinCost && nNewCost > limits.m_nMaxCost) continue;
            next.m_nFlags |= HexPathNode::kOpen;
            open.Insert(&next);
        }
        pNode->m_nFlags =
            static_cast<std::uint8_t>((pNode->m_nFlags & ~HexPathNode::kOpen) | HexPathNode::kClosed);
    }
    return nullptr;
}

// A work buffer: its lock, route array, node pool and the list of the
// nodes the last search changed.
struct SWorkBuffer {
    std::mutex m_lock;
    std::array<std::int32_t, hex_search::kRouteCapacity> m_route{};
    std::array<HexPathNode, kHexCount> m_nodes{};
    std::array<std::int32_t, kHexCount> m_touched{};
    std::array<HexPathNode*, kHexCount> m_heap{};
};

// The open set's storage of the searches over a caller's pool: the
// calling thread's own, made on its first search.
HexPathNode** ThreadHeap()
{
    thread_local std::vector<HexPathNode*> s_heap(kHexCount);
    return s_heap.data();
}

// Zero-initialised at load (a mutex and arrays of zeros), so they need no
// start-up list.
std::array<SWorkBuffer, hex_search::kSlots> g_workBuffers;

SWorkBuffer& WorkBuffer(int nSlot)
{
    return g_workBuffers[static_cast<std::size_t>(nSlot)];
}

void ClearTouched(SWorkBuffer& buffer, STouchedNodes& touched)
{
    for (int i = 0; i < touched.m_nCount; ++i)
        buffer.m_nodes[static_cast<std::size_t>(touched.m_pIds[i])] = HexPathNode{};
    touched.m_nCount = 0;
}

bool BuildRoute(HexRoute& route, const HexPathSearchContext& context, int nStartHex,
                const std::int32_t* pWaypoints, int nWaypointCount, int nFlags, int nSlot,
                const SSearchLimits& limits)
{
    InitHexRouteRecord(route);
    if (nSlot < 0 || nSlot >= hex_search::kSlots) return false;
    SWorkBuffer& buffer = WorkBuffer(nSlot);
    const std::lock_guard<std::mutex> guard(buffer.m_lock);
    buffer.m_route.fill(0);
    // The pool is left cleared by every search; the first one after start
    // finds it zeroed.
    STouchedNodes touched{buffer.m_touched.data(), 0};
    route.m_pHexes = buffer.m_route.data();
    int nCount = 0;
    int nTotalCost = 0;
    for (int i = 0; i < nWaypointCount && pWaypoints; ++i) {
        const int nSegmentStart = i == 0 ? nStartHex : pWaypoints[i - 1];
        const std::int32_t nWaypoint = pWaypoints[i];
        const HexPathNode* pNode = Search(context, nSegmentStart, &nWaypoint, 1, buffer.m_nodes.data(),
                                          nFlags, limits, &touched, buffer.m_heap.data());
        if (pNode && i > 0) pNode = pNode->m_pParent; // the segment start ends the route already
        if (pNode) nTotalCost += pNode->m_nCost;
        // A route longer than the array ends at its last entry.
        for (; pNode && nCount < hex_search::kRouteCapacity; pNode = pNode->m_pParent) {
            buffer.m_route[static_cast<std::size_t>(nCount++)] = pNode->m_nHexId;
        }
        ClearTouched(buffer, touched);
    }
    route.m_nCount = nCount;
    route.m_nTotalCost = nTotalCost;
    return nCount > 0;
}

} // namespace

void InitHexRouteRecord(HexRoute& route)
{
    route = HexRoute{};
}

bool BuildHexRouteThroughWaypoints(HexRoute& route, const HexPathSearchContext& context, int nStartHex,
                                   const std::int32_t* pWaypoints, int nWaypointCount, int nFlags, int nSlot)
{
    return BuildRoute(route, context, nStartHex, pWaypoints, nWaypointCount, nFlags, nSlot, SSearchLimits{});
}

bool BuildHexRouteWithinDistance(HexRoute& route, const HexPathSearchContext& context, int nStartHex,
                                 const std::int32_t* pWaypoints, int nWaypointCount, int nMaxHexDistance,
                                 int nFlags, int nSlot)
{
    const SSearchLimits limits{ESearchKind::WithinDistance, nMaxHexDistance, 0};
    return BuildRoute(route, context, nStartHex, pWaypoints, nWaypointCount, nFlags, nSlot, limits);
}

bool BuildHexRouteWithCostLimit(HexRoute& route, const HexPathSearchContext& context, int nStartHex,
                                const std::int32_t* pWaypoints, int nWaypointCount, int nFlags, int nSlot,
                                int nMaxCost)
{
    const SSearchLimits limits{ESearchKind::WithinCost, 0, nMaxCost};
    return BuildRoute(route, context, nStartHex, pWaypoints, nWaypointCount, nFlags, nSlot, limits);
}

HexPathNode* FindHexPath(const HexPathSearchContext& context, int nGoalHex, const std::int32_t* pSources,
                         int nSourceCount, HexPathNode* pPool, int nFlags)
{
    return Search(context, nGoalHex, pSources, nSourceCount, pPool, nFlags, SSearchLimits{}, nullptr,
                  ThreadHeap());
}

HexPathNode* FindHexPathWithinDistance(const HexPathSearchContext& context, int nGoalHex,
                                       const std::int32_t* pSources, int nSourceCount, HexPathNode* pPool,
                                       int nMaxHexDistance, int nFlags)
{
    const SSearchLimits limits{ESearchKind::WithinDistance, nMaxHexDistance, 0};
    return Search(context, nGoalHex, pSources, nSourceCount, pPool, nFlags, limits, nullptr, ThreadHeap());
}

HexPathNode* FindHexPathWithinCost(const HexPathSearchContext& context, int nGoalHex,
                                   const std::int32_t* pSources, int nSourceCount, HexPathNode* pPool,
                                   int nMaxCost, int nFlags)
{
    const SSearchLimits limits{ESearchKind::WithinCost, 0, nMaxCost};
    return Search(context, nGoalHex, pSources, nSourceCount, pPool, nFlags, limits, nullptr, ThreadHeap());
}

std::uint64_t GetHexSearchCount()
{
    return g_nSearchCount.load(std::memory_order_relaxed);
}

bool IsHexInArea(const CHexData* pHex)
{
    return IsValidRecord(pHex) && pHex->GetAreaId() >= 1 && pHex->GetAreaId() <= record_ids::kMaxArea;
}
