#pragma once
// Steps shared by the troops nodes that march through the areas named by
// the troops' relay hexes: the relay areas, the shares of an area a force
// holds, the occupation order for a foothold, and the end of a march.
//
// A relay area is an area whose seat (centre) hex is one of the troops'
// relay hexes. A share is a count of the area's hexes times 100 over the
// area's hex count (integer division); an area of no hexes has share 0.

#include "engine/platform/memory/PtrList.h"
#include "game/ai/bt/BehaviorTreeInstance.h"

class CAreaData;
class CArmyUnitData;
class CFacilityData;
class CFootholdData;
class CHexData;
class CTroopsData;

namespace troops_march {

// The agent record of a run as a troops record; null when it is not valid.
CTroopsData* ValidTroops(void* pContext);
// The troops record a run is for (the agent record) and the node's block in
// its instance; false when the instance is missing, the record is not a
// valid troops record or the node has no block there.
template <class TBlock>
bool TakePlan(vexa::BehaviorTreeInstance* pInstance, void* pContext, const vexa::CBehaviorTreeNode* pNode,
              CTroopsData*& pTroops, TBlock*& pBlock)
{
    pTroops = ValidTroops(pContext);
    pBlock = pInstance ? static_cast<TBlock*>(pInstance->TakeRuntimeData(pNode)) : nullptr;
    return pTroops && pBlock;
}

// Purposes for which no troops marches: 0, 7, 17 and 18.
bool IsNoMarchPurpose(int nPurpose);

// How the relay areas are collected: every relay hex up to the end of the
// list skipping empty ones, or up to the first empty one; each area once,
// or once per matching relay hex.
enum class ERelayWalk { SkipEmpty, StopAtEmpty };
int CollectRelayAreas(const CTroopsData& troops, ERelayWalk walk, bool bDistinct,
                      qlib::ptr_list<CAreaData*>& areas);
// The troops' relay hexes in order up to the first 48400, as hex records.
int CollectRelayHexes(const CTroopsData& troops, qlib::ptr_list<CHexData*>& hexes);

// The element after the given one in the list; null at the end or when
// the element is not in the list.
template <class T> T NextAfter(const qlib::ptr_list<T>& list, const T pCurrent)
{
    bool bFound = false;
    for (const T pEntry : list) {
        if (bFound) return pEntry;
        bFound = pEntry == pCurrent;
    }
    return nullptr;
}
template <class T> bool Holds(const qlib::ptr_list<T>& list, const T pEntry)
{
    for (const T pElement : list)
        if (pElement == pEntry) return true;
    return false;
}

// Shares of the area for the force: own (hexes of the force), held (also
// hexes of forces the force may not act against), attack (held, and
// hostile hexes of terrain 7 too).
enum class EShare { Own, Held, Attack };
int AreaShare(const CAreaData& area, int nForceId, EShare share);

// The owner of the area's seat hex (ids above 51 read as force 0).
int SeatOwner(const CAreaData& area);
// Removes every relay hex of the troops equal to the hex; with
// bStopAtEmpty only those before the first 48400.
void RemoveRelayHexesEqualTo(CTroopsData& troops, int nHexId, bool bStopAtEmpty);

// The occupation order of the foothold (4 and the city id, or 5 and the
// gate number) for every unit of the list with order kind 13, or for every
// unit with bAll; nothing for a foothold that is not valid.
void OrderOccupation(const qlib::ptr_list<CArmyUnitData*>& units, const CFootholdData* pFoothold, bool bAll);

// The end of a march: every unit's relay hexes 48400, and its next-step
// hex 48400 when it is the unit's own hex.
void ClearUnitRoutes(const qlib::ptr_list<CArmyUnitData*>& units);
// The next-step hex 48400 when it is the unit's own hex.
void DropNextStepOnOwnHex(CArmyUnitData& unit);

// Whether an army of the force may step onto the hex: mode 1 counts a
// unit standing there as closing it, mode 0 does not; facilities count.
bool IsHexEnterable(int nHexId, int nMode, int nForceId);
// The first neighbour of the hex in directions 1..6 that the force may
// enter (mode 0); 48400 when none.
int FirstEnterableNeighbour(int nHexId, int nForceId);

// Facility 3, the facility the marching troops build in an area.
CFacilityData* MarchFacility();
// The unit's build order of facility 3 on the site: order kind 8, target
// hex the site, build facility and build hex; the next-step hex goes when
// it is the unit's own hex.
void OrderBuild(CArmyUnitData& unit, int nSiteHex);

} // namespace troops_march
