#include "game/ai/planning/AreaRouteSearch.h"

#include "game/ai/planning/AreaRouteCost.h"
#include "game/ai/planning/PlanningLists.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"

#include <array>
#include <cstring>

namespace {

constexpr int kMaxCityId = 51;

bool IsAreaId(int nAreaId)
{
    return nAreaId >= 1 && nAreaId <= kMaxAreaId;
}

// The buffers of FindAreaRoute: the ids of the route and the node table
// each search of the buffer works in.
struct SAreaRouteBuffer {
    std::array<std::int32_t, kAreaRouteTableSize> m_areaIds{};
    std::array<AreaRouteNode, kAreaRouteTableSize> m_nodes{};
};
std::array<SAreaRouteBuffer, kAreaRouteBuffers> g_routeBuffers;

void ClearNodes(std::array<AreaRouteNode, kAreaRouteTableSize>& nodes)
{
    nodes.fill(AreaRouteNode{});
}

} // namespace

void CollectAreaGraphNeighbours(const CAreaData& area, EAreaGraph graph, qlib::ptr_list<CAreaData*>& list)
{
    if (graph == EAreaGraph::Areas) {
        area.GetNeighborAreas(list);
        return;
    }
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    const int nCityId = area.GetCityId();
    const CCityData* const pCity = pRoot->GetCity(nCityId > kMaxCityId ? 0 : nCityId);
    if (!pCity) return;
    qlib::ptr_list<CFootholdData*> footholds;
    pCity->GetReachableFootholds(footholds);
    for (const CFootholdData* const pFoothold : footholds) {
        CAreaData* const pNeighbour = pFoothold->GetArea();
        if (IsValidRecord(pNeighbour)) list.AppendToSharedList(pNeighbour);
    }
}

// --- Open set ---

void InsertOpenRouteNode(AreaRouteNode*& pRoot, AreaRouteNode* pNode)
{
    pNode->m_pLower = nullptr;
    pNode->m_pHigher = nullptr;
    AreaRouteNode** ppLink = &pRoot;
    while (*ppLink) ppLink = (*ppLink)->m_nKey > pNode->m_nKey ? &(*ppLink)->m_pLower : &(*ppLink)->m_pHigher;
    *ppLink = pNode;
}

namespace {

// The subtree that takes a removed node's place: its lower child with its
// higher child hung at the end of the lower child's higher-child chain, or
// its higher child when it has no lower child.
AreaRouteNode* JoinChildren(AreaRouteNode* pNode)
{
    AreaRouteNode* const pLower = pNode->m_pLower;
    if (!pLower) return pNode->m_pHigher;
    AreaRouteNode* pEnd = pLower;
    while (pEnd->m_pHigher) pEnd = pEnd->m_pHigher;
    pEnd->m_pHigher = pNode->m_pHigher;
    return pLower;
}

} // namespace

void RemoveOpenRouteNode(AreaRouteNode*& pRoot, AreaRouteNode* pNode)
{
    if (!pRoot || !pNode) return;
    if (pRoot == pNode) {
        pRoot = JoinChildren(pNode);
    } else {
        // Descend by the node's key to the link that holds it; equal keys
        // lie on the higher side.
        AreaRouteNode** ppLink = &pRoot;
        while (*ppLink && *ppLink != pNode)
            ppLink = pNode->m_nKey < (*ppLink)->m_nKey ? &(*ppLink)->m_pLower : &(*ppLink)->m_pHigher;
        if (!*ppLink) return; // not in the tree
        *ppLink = JoinChildren(pNode);
    }
    pNode->m_pLower = nullptr;
    pNode->m_pHigher = nullptr;
}

namespace {

AreaRouteNode* TakeSmallest(AreaRouteNode*& pRoot)
{
    AreaRouteNode** ppLink = &pRoot;
    while ((*ppLink)->m_pLower) ppLink = &(*ppLink)->m_pLower;
    AreaRouteNode* const pNode = *ppLink;
    *ppLink = pNode->m_pHigher;
    pNode->m_pHigher = nullptr;
    return pNode;
}

} // namespace

// --- Search ---

AreaRouteNode* SearchAreaRoute(EAreaGraph graph, int nGoalArea, const std::int32_t* pStartAreas, int nStartCount,
                               AreaRouteNode* pTable, AreaRouteNode*& pOpenRoot)
{
    pOpenRoot = nullptr;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pTable || !pStartAreas) return nullptr;
    for (int i = 0; i < nStartCount; ++i) {
        const int nAreaId = pStartAreas[i];
        if (!IsAreaId(nAreaId)) continue;
        AreaRouteNode* const pNode = &pTable[nAreaId];
        if (pNode->m_nState & AreaRouteNode::kOpen) continue; // a start named twice
        pNode->m_nAreaId = nAreaId;
        pNode->m_nState |= AreaRouteNode::kOpen;
        InsertOpenRouteNode(pOpenRoot, pNode);
    }
    qlib::ptr_list<CAreaData*> neighbours;
    while (pOpenRoot) {
        AreaRouteNode* const pNode = TakeSmallest(pOpenRoot);
        if (pNode->m_nAreaId == nGoalArea) {
            for (AreaRouteNode* pOn = pNode; pOn; pOn = pOn->m_pPredecessor) pOn->m_nState |= AreaRouteNode::kOnRoute;
            return pNode;
        }
        const CAreaData* const pArea = pRoot->GetArea(pNode->m_nAreaId);
        if (IsValidRecord(pArea)) {
            CollectAreaGraphNeighbours(*pArea, graph, neighbours);
        } else {
            neighbours.ClearSharedList();
        }
        const std::int32_t nCost = pNode->m_nCost + 1;
        for (const CAreaData* const pNeighbour : neighbours) {
            const int nAreaId = pNeighbour->GetId();
            if (!IsAreaId(nAreaId)) continue;
            AreaRouteNode* const pNext = &pTable[nAreaId];
            const bool bSeen = (pNext->m_nState & (AreaRouteNode::kOpen | AreaRouteNode::kClosed)) != 0;
            if (bSeen && pNext->m_nCost <= nCost) continue;
            pNext->m_nAreaId = nAreaId;
            pNext->m_pPredecessor = pNode;
            pNext->m_nState &= static_cast<std::uint8_t>(~AreaRouteNode::kClosed);
            if (pNext->m_nState & AreaRouteNode::kOpen) RemoveOpenRouteNode(pOpenRoot, pNext);
            pNext->m_nCost = nCost;
            pNext->m_nKey = nCost;
            InsertOpenRouteNode(pOpenRoot, pNext);
            pNext->m_nState |= AreaRouteNode::kOpen;
        }
        pNode->m_nState = static_cast<std::uint8_t>((pNode->m_nState & ~AreaRouteNode::kOpen) | AreaRouteNode::kClosed);
    }
    return nullptr;
}

bool FindAreaRoute(AreaRoute& route, EAreaGraph graph, int nStartArea, const std::int32_t* pWaypoints,
                   int nWaypointCount, int nBuffer)
{
    route = AreaRoute{};
    if (nBuffer < 0 || nBuffer >= kAreaRouteBuffers || !pWaypoints || nWaypointCount < 1) return false;
    SAreaRouteBuffer& buffer = g_routeBuffers[static_cast<std::size_t>(nBuffer)];
    buffer.m_areaIds.fill(0);
    route.m_pAreaIds = buffer.m_areaIds.data();
    std::int32_t nCount = 0;
    std::int32_t nTotal = 0;
    int nFrom = nStartArea;
    for (int nLeg = 0; nLeg < nWaypointCount; ++nLeg) {
        ClearNodes(buffer.m_nodes);
        AreaRouteNode* pOpenRoot = nullptr;
        // Backwards: from the waypoint to the leg's start, so that the
        // predecessors of the node found run forward along the leg.
        const AreaRouteNode* pNode =
            SearchAreaRoute(graph, nFrom, &pWaypoints[nLeg], 1, buffer.m_nodes.data(), pOpenRoot);
        if (!pNode) {
            buffer.m_areaIds.fill(0);
            route.m_nCount = 0;
            route.m_nTotalCost = 0;
            return false;
        }
        nTotal += pNode->m_nCost;
        if (nLeg > 0) pNode = pNode->m_pPredecessor; // the previous leg's end is listed already
        // A route of several legs may revisit areas; it ends at the buffer's
        // end rather than run past it.
        for (; pNode && nCount < kAreaRouteTableSize; pNode = pNode->m_pPredecessor)
            buffer.m_areaIds[static_cast<std::size_t>(nCount++)] = pNode->m_nAreaId;
        nFrom = pWaypoints[nLeg];
    }
    route.m_nCount = nCount;
    route.m_nTotalCost = nTotal;
    return nCount > 0;
}

// --- Path enumeration ---

void CollectAreaPaths(const CAreaData* pExcluded, const CAreaData* pCurrent, const CFootholdData* pGoal,
                      const CForceData* pForce, AreaPath path, std::vector<AreaPath>& paths, int nPassOn,
                      int nDepth)
{
    if (!IsValidRecord(pCurrent) || !pGoal) return;
    const CAreaData* const pGoalArea = pGoal->GetArea();
    if (pCurrent == pGoalArea) {
        paths.push_back(path);
        return;
    }
    if (nDepth <= 0) return;
    const int nForceId = IsValidRecord(pForce) ? pForce->GetId() : 0;
    const int nGoalAreaId = IsValidRecord(pGoalArea) ? pGoalArea->GetId() : 0;
    qlib::ptr_list<CAreaData*> neighbours;
    pCurrent->GetNeighborAreas(neighbours);
    for (CAreaData* const pNeighbour : neighbours) {
        if (pNeighbour == pExcluded || ListHolds(path, pNeighbour)) continue;
        if (pNeighbour != pGoalArea) {
            if (pNeighbour->IsHexTerrain17() && pNeighbour->GetForceId() != nForceId) continue;
            if (pNeighbour->IsCityHexArea()) continue;
        }
        if (nDepth < FindAreaRouteCost(pNeighbour->GetId(), nGoalAreaId)) continue;
        path.AppendToSharedList(pNeighbour);
        CollectAreaPaths(pExcluded, pNeighbour, pGoal, pForce, path, paths, nPassOn, nDepth - 1);
        path.RemoveLast();
    }
}
