#pragma once
// CGetEarthenStoneWallBuildHexNode: where a person should build an earthen
// or stone wall in an area of his force. It finds the enemy force, the
// route by which that enemy reaches the area and the hex where the route
// enters it, then, nearest to that entry first, a narrow hex of open ground
// (exactly two open neighbours) around which four wall hexes and the line
// between the wall's two ends can all be built, and writes the two end
// hexes. Success or Failure, never Running; nothing is written on Failure.
//
// Words: p0 area key, p1 builder person key, p2 facility key (facility 9 or
// 10, the two walls), p3 enemy force key (optional), p4 and p5 the keys the
// two end hexes are written under.
//
// Hex directions are the grid's 1..6 (game/rules/map/HexGrid.h); the search
// turns them one step round the hex (1->2->3->6->5->4->1) and takes their
// opposites (1-6, 2-5, 3-4).

#include "engine/platform/memory/PtrList.h"
#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

class CHexData;

class CGetEarthenStoneWallBuildHexNode final : public CParameterLeafNode<6> {
public:
    static constexpr std::uint32_t kTypeHash = 0x73ed3a57;
    // Terrain id of open ground; route buffer and search flags of the two
    // route searches.
    static constexpr int kOpenGroundTerrain = 2;
    static constexpr int kRouteBuffer = 2;
    static constexpr int kApproachSearchFlags = 1;
    static constexpr int kWallLineSearchFlags = 34;

    const char* GetName() const override { return "CGetEarthenStoneWallBuildHexNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;

    // The direction one step round the hex from d, and the opposite of d;
    // 0 for a d outside 1..6.
    static int TurnDirection(int nDirection);
    static int OppositeDirection(int nDirection);
};

// Stable insertion sort of a hex list by distance from a hex, nearest first
// (hexes at equal distance keep their order).
void SortHexesByDistance(qlib::ptr_list<CHexData*>& hexes, int nHexId);
