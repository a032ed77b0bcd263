#pragma once
// The AI's searches over the graph of the map's areas.
//
// SearchAreaRoute is a shortest-path search in which every step costs 1,
// driven from a node table the caller owns (one node per area id 0..500,
// all zero before a search), so that it allocates nothing. Its open set is
// an unbalanced binary search tree ordered by key: a node goes to the lower
// side of a node whose key is larger than its own and to the higher side
// otherwise, so nodes of equal key leave in the order they entered, and
// the order in which equally near areas are expanded (and so which of two
// equally short routes is found) follows the neighbour order of the areas.
//
// Two graphs: the area graph (an area's valid neighbour areas) and the
// foothold graph (the areas of the footholds reachable from the area's
// city; an area whose city id is above 51 reads city 0, which reaches
// nothing).
//
// Everything here runs on the AI thread only: FindAreaRoute's buffers are
// module-level, one per buffer index.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>
#include <vector>

class CAreaData;
class CFootholdData;
class CForceData;

// One node of a search, one per area id, in a table indexed by area id.
struct AreaRouteNode {
    static constexpr std::uint8_t kOpen = 0x01;
    static constexpr std::uint8_t kClosed = 0x02;
    static constexpr std::uint8_t kOnRoute = 0x04;

    AreaRouteNode* m_pLower = nullptr;       // open set: smaller keys
    AreaRouteNode* m_pHigher = nullptr;      // open set: equal or larger keys
    AreaRouteNode* m_pPredecessor = nullptr; // towards the start areas
    std::int32_t m_nAreaId = 0;
    std::uint8_t m_nState = 0;
    std::int32_t m_nCost = 0; // steps from the nearest start area
    std::int32_t m_nKey = 0;  // open-set key; equal to the cost
};

// A node table needs one entry for every area id 0..500.
inline constexpr int kAreaRouteTableSize = 501;
inline constexpr int kMaxAreaId = 500;
// Buffers of FindAreaRoute (indexes 0 and 1).
inline constexpr int kAreaRouteBuffers = 2;

// A route found by FindAreaRoute: the area ids in travel order (in the
// buffer of its index, valid until the next search with that index), their
// count and the total number of steps.
struct AreaRoute {
    const std::int32_t* m_pAreaIds = nullptr;
    std::int32_t m_nCount = 0;
    std::int32_t m_nTotalCost = 0;
};

enum class EAreaGraph { Areas, Footholds };

// The neighbours of the area in the graph, in graph order (the list is
// cleared first).
void CollectAreaGraphNeighbours(const CAreaData& area, EAreaGraph graph, qlib::ptr_list<CAreaData*>& list);

// Inserts the node into the open set under its key.
void InsertOpenRouteNode(AreaRouteNode*& pRoot, AreaRouteNode* pNode);
// Removes a node that is in the open set (its cost improved). When it is
// the root its lower child becomes the root, and its higher child is hung
// at the end of the new root's higher-child chain (with no lower child its
// higher child becomes the root); otherwise its parent, found by descending
// by its key, takes its lower child in its place in the same way. The
// node's children are cleared. Nothing happens on an empty tree.
void RemoveOpenRouteNode(AreaRouteNode*& pRoot, AreaRouteNode* pNode);

// The shortest route from any of the start areas to the goal: the goal's
// node, whose predecessors lead back to a start area (goal first), with
// the on-route bit set along the way; null when the goal cannot be
// reached. The table (kAreaRouteTableSize nodes) must be cleared; start
// ids outside 1..500 are left out. A start area that is the goal is found
// at once with cost 0.
AreaRouteNode* SearchAreaRoute(EAreaGraph graph, int nGoalArea, const std::int32_t* pStartAreas, int nStartCount,
                               AreaRouteNode* pTable, AreaRouteNode*& pOpenRoot);

// The area route from the start area through the waypoints, as area ids
// from the start to the last waypoint, both included, in the buffer of the
// index (0 or 1); the total is the number of steps. Each leg searches from
// its waypoint back to the previous point; from the second leg on, the
// first area of the leg (the previous leg's end) is not repeated. False
// with an empty route when a leg has no route, an index is out of range or
// there is no waypoint.
bool FindAreaRoute(AreaRoute& route, EAreaGraph graph, int nStartArea, const std::int32_t* pWaypoints,
                   int nWaypointCount, int nBuffer);

using AreaPath = qlib::ptr_list<CAreaData*>;

// Depth-first: appends to the paths every simple path of areas from the
// current area to the goal foothold's area within nDepth further steps,
// each path being the given one extended. A neighbour is passed over when
// it is on the path or is the excluded area; one that is not the goal's
// area also when its hex is on terrain 17 of a force other than the given
// one (none for a force that is not valid), when it is its city's seat
// area, or when its area route cost to the goal's area exceeds the
// remaining depth. nPassOn is handed on unchanged.
void CollectAreaPaths(const CAreaData* pExcluded, const CAreaData* pCurrent, const CFootholdData* pGoal,
                      const CForceData* pForce, AreaPath path, std::vector<AreaPath>& paths, int nPassOn,
                      int nDepth);
