#pragma once
// The hex path search of the strategy map and the routes through waypoints
// built from it.
//
// One best-first search over the 220 x 220 hexes with a cost model that
// knows terrain, hostile territory, blocking map objects and area hexes.
// It runs backwards: from the sources (a waypoint) to the goal (where the
// segment starts), so that the parent links of the goal's node lead forward
// along the route. The open node expanded next is the one with the smallest
// key, among equal keys the one inserted (or re-keyed) first. (That is the
// leftmost node of a search tree in which an equal key goes to the higher
// side; a binary heap ordered by key and insertion number keeps the same
// order without the tree's degenerate chains, since the keys mostly grow as
// the search runs.)
//
// Three work buffers (slots 0..2) each hold a lock, a route array of 1320
// hex ids and a node pool of one node per hex; a caller names the slot, so
// searches on different threads run side by side in different slots. A
// route points into its slot's route array and stays valid only until the
// next search in that slot. Nothing is allocated per search: the open set's
// heap is the slot's too (a thread's own for the searches over a caller's
// pool).

#include "engine/platform/memory/PtrList.h"

#include <cstdint>

class CArmyUnitData;
class CForceData;
class CHexData;

// Search flags (bit values).
namespace hex_search {
// Terrain move cost and heuristic.
inline constexpr int kTerrainCost = 0x01;
// The heavy area penalty (15500 instead of 500).
inline constexpr int kHeavyAreaPenalty = 0x02;
// Terrain move cost and heuristic, with the passability test alone.
inline constexpr int kTerrainCostPassableOnly = 0x04;
// The passability test alone.
inline constexpr int kPassableOnly = 0x08;
// Area hexes other than the sources are refused.
inline constexpr int kRefuseAreaHexes = 0x10;
// No area penalty.
inline constexpr int kNoAreaPenalty = 0x20;
// The own-object rule: only the searching force's own objects block.
inline constexpr int kOwnObjectRule = 0x40;

inline constexpr int kSlots = 3;
inline constexpr int kRouteCapacity = 1320;
// The step cost without terrain costs.
inline constexpr int kFlatStepCost = 10000;
} // namespace hex_search

// One node per hex of a work buffer's pool, indexed by hex id. A cleared
// node is all zeros, so the pools are zero-initialised statics.
struct HexPathNode {
    static constexpr std::uint8_t kOpen = 1;
    static constexpr std::uint8_t kClosed = 2;
    static constexpr std::uint8_t kOnPath = 4;

    HexPathNode* m_pParent = nullptr; // towards the search's sources
    std::int32_t m_nHeapIndex = 0;    // place in the open set's heap while open
    std::uint32_t m_nSequence = 0;    // insertion number into the open set
    std::int32_t m_nHexId = 0;
    std::uint8_t m_nFlags = 0;
    std::int32_t m_nCost = 0; // g
    std::int32_t m_nKey = 0;  // f
};

// What the caller tells the search about who marches.
struct HexPathSearchContext {
    // The army unit that marches; may be null or not valid.
    const CArmyUnitData* m_pUnit = nullptr;
    // The force searched for when there is no valid unit (null: none).
    const CForceData* m_pParty = nullptr;
    // Non-zero: hexes of forces hostile to the searching force are refused.
    std::int32_t m_nCheckHostility = 0;
    // Hexes that may not be entered (null: none).
    const qlib::ptr_list<CHexData*>* m_pForbidden = nullptr;
    // Non-zero: hexes whose timed condition word is non-zero are refused.
    std::int32_t m_nAvoidConditioned = 0;
    // Non-zero: entering terrain 7 costs 10000 more.
    std::int32_t m_nRoughTerrainPenalty = 0;
};

// A route found: the hex ids in order (in the slot's route array), their
// count and the summed cost.
struct HexRoute {
    const std::int32_t* m_pHexes = nullptr;
    std::int32_t m_nCount = 0;
    std::int32_t m_nTotalCost = 0;
};

// An empty route: no hexes, count and cost 0.
void InitHexRouteRecord(HexRoute& route);

// The route from the start hex through the waypoints in order, in the
// slot's buffer, one search per segment; a segment the search cannot reach
// is left out. True when the route holds at least one hex. A slot outside
// 0..2 gives false; a start or waypoint off the map makes its segments
// fail. A route longer than the buffer ends at its 1320th hex.
bool BuildHexRouteThroughWaypoints(HexRoute& route, const HexPathSearchContext& context, int nStartHex,
                                   const std::int32_t* pWaypoints, int nWaypointCount, int nFlags, int nSlot);
// The same with the distance-limited search.
bool BuildHexRouteWithinDistance(HexRoute& route, const HexPathSearchContext& context, int nStartHex,
                                 const std::int32_t* pWaypoints, int nWaypointCount, int nMaxHexDistance,
                                 int nFlags, int nSlot);

// The same with the cost-limited search: a node reached at a cost above
// nMaxCost is not opened, so the route found costs at most nMaxCost.
bool BuildHexRouteWithCostLimit(HexRoute& route, const HexPathSearchContext& context, int nStartHex,
                                const std::int32_t* pWaypoints, int nWaypointCount, int nFlags, int nSlot,
                                int nMaxCost);

// The searches over a pool of 48400 nodes whose state is cleared (nothing
// open, closed or linked). They return the goal's node, from which the
// parent links lead to a source, or null; the nodes of the path carry the
// on-path flag.
HexPathNode* FindHexPath(const HexPathSearchContext& context, int nGoalHex, const std::int32_t* pSources,
                         int nSourceCount, HexPathNode* pPool, int nFlags);
// Also skips neighbours farther than nMaxHexDistance from the goal; no
// forbidden-list, condition or terrain-7 rules; a unit marching alone
// refuses every hex of another force.
HexPathNode* FindHexPathWithinDistance(const HexPathSearchContext& context, int nGoalHex,
                                       const std::int32_t* pSources, int nSourceCount, HexPathNode* pPool,
                                       int nMaxHexDistance, int nFlags);
// No forbidden-list, condition or terrain-7 rules; a unit marching alone
// refuses every hex of another force; a node reached at a cost above
// nMaxCost is priced but not opened.
HexPathNode* FindHexPathWithinCost(const HexPathSearchContext& context, int nGoalHex,
                                   const std::int32_t* pSources, int nSourceCount, HexPathNode* pPool,
                                   int nMaxCost, int nFlags);

// The number of hex searches run so far on every thread: one per segment
// of a route, one per FindHexPath call; for speed figures.
std::uint64_t GetHexSearchCount();

// The hex belongs to an area 1..500.
bool IsHexInArea(const CHexData* pHex);
