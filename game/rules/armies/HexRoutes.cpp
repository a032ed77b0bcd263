#include "game/rules/armies/HexRoutes.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexRouteSearch.h"

#include <cstdint>

namespace {

// Options of the plain route (passability only) and of the priced ones
// (terrain costs, passability only).
constexpr int kPlainRouteFlags = hex_search::kPassableOnly;
constexpr int kPricedRouteFlags = hex_search::kTerrainCostPassableOnly;

// Runs the search from one hex to the other for the force (null: none) and
// appends the route's hex records on success.
bool SearchRoute(const CGorvData& root, int nFromHex, int nToHex, const CForceData* pForce, int nFlags,
                 qlib::ptr_list<CHexData*>& list, int& nCost, int nBuffer)
{
    HexPathSearchContext context;
    context.m_pParty = pForce;
    HexRoute route;
    InitHexRouteRecord(route);
    const std::int32_t nWaypoint = nToHex;
    const bool bFound =
        BuildHexRouteThroughWaypoints(route, context, nFromHex, &nWaypoint, 1, nFlags, nBuffer);
    if (!bFound) return false;
    for (int i = 0; i < route.m_nCount; ++i) list.AppendToSharedList(root.GetHex(route.m_pHexes[i]));
    nCost = route.m_nTotalCost;
    return true;
}

bool RouteBetweenHexes(const CHexData* pFrom, const CHexData* pTo, bool bIgnoreForce, int nFlags,
                       qlib::ptr_list<CHexData*>& list, int& nCost, int nBuffer)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pFrom) || !IsValidRecord(pTo)) return false;
    const CForceData* const pForce = bIgnoreForce ? nullptr : pRoot->GetForce(pFrom->GetForceId());
    return SearchRoute(*pRoot, pFrom->GetId(), pTo->GetId(), pForce, nFlags, list, nCost, nBuffer);
}

} // namespace

bool BuildRouteBetweenHexes(const CHexData* pFrom, const CHexData* pTo, bool bIgnoreForce,
                            qlib::ptr_list<CHexData*>& list, int nBuffer)
{
    int nCost = 0;
    return RouteBetweenHexes(pFrom, pTo, bIgnoreForce, kPlainRouteFlags, list, nCost, nBuffer);
}

bool BuildRouteBetweenHexesWithCost(const CHexData* pFrom, const CHexData* pTo, bool bIgnoreForce,
                                    qlib::ptr_list<CHexData*>& list, int& nCost, int nBuffer)
{
    nCost = 0;
    return RouteBetweenHexes(pFrom, pTo, bIgnoreForce, kPricedRouteFlags, list, nCost, nBuffer);
}

bool CFootholdData::BuildRouteToFoothold(const CFootholdData* pOther, qlib::ptr_list<CHexData*>& list,
                                         int& nCost) const
{
    nCost = 0;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValid() || !IsValidRecord(pOther) || GetForceId() != pOther->GetForceId()) return false;
    return SearchRoute(*pRoot, GetHexId(), pOther->GetHexId(), GetForce(), kPricedRouteFlags, list, nCost, 0);
}

int GetHexRouteLength(const CHexData* pFrom, const CHexData* pTo)
{
    qlib::ptr_list<CHexData*> route;
    if (!BuildRouteBetweenHexes(pFrom, pTo, true, route, 0)) return record_ids::kNoHex;
    return static_cast<int>(route.Size());
}
