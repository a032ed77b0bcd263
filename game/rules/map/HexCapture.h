#pragma once
// A hex changing hands: the owner change itself, the area of a taken city
// or gate hex moving to the capturing side's city, the register of areas
// taken in the turn, and the area-changed marks the information screens
// read. The capture effect, its sound, the officer's line and the redraw
// of the territory go to the map overlay (game/data/world/MapOverlayHooks.h),
// which does nothing when none is installed.

#include <cstdint>
#include <vector>

#include "engine/platform/memory/PtrList.h"

class CAreaData;
class CArmyUnitData;
class CHexData;

// Terrain ids of the hexes of cities and gates.
inline constexpr int kFirstFootholdTerrain = 15;
inline constexpr int kLastFootholdTerrain = 18;
// The person line an army unit's leader says when his unit stands on a
// city hex its force takes.
inline constexpr int kCaptureLineKind = 21;

// Gives the hex to force nForceId; 1 when the owner changed, 0 when nothing
// was done: no hex, a force outside 0..51, a hex the force may not hold
// (IsHexPassable (hex, not blocked, force, facilities counted) is false), or
// a hex the force already owns.
//
// On a city or gate hex (terrain 15..18) taken by a force 1..51 for a city
// nCityId 1..51, the hex's valid area moves to that city unless the force
// already holds the city the area belongs to; the leader of the first unit
// of that city standing on the hex says the capture line; with
// bRecordCapture the area is recorded for the capturing force.
//
// The hex then belongs to the force, or to no force when the force is 51 or
// 46..50 (those forces hold no ground). With bShowEffect and a valid new
// owner the overlay shows the capture; a running tutorial counts it; the
// territory is marked for redraw and the hex's area as changed.
int ChangeFootholdOwnerWithEffect(CHexData* pHex, int nForceId, int nCityId, bool bShowEffect,
                                  bool bRecordCapture);

// The two neighbours of the hex that lie 120 degrees to either side of the
// direction 1..6 (1: 5 and 3, 2: 4 and 6, 3: 1 and 5, 4: 6 and 2, 5: 3 and
// 1, 6: 2 and 4), 48400 where one is off the map. 1; 0, with the outs
// untouched, for another direction.
int GetFlankHexes(int nHexId, int nDirection, int& nFirst, int& nSecond);
// The hexes an army unit takes by stepping onto the hex in the direction:
// the hex, for formation tier 0 or 1 its two flank hexes, for tier 1 also
// the flank hex beyond each of them; kept when they belong to a force the
// unit's force may act against and the force may enter them (occupied
// hexes closed by bBlockOccupied, except the hex stepped onto). The list
// is cleared first; empty for an invalid unit or hex.
int CollectHexesSweptByStep(const CArmyUnitData* pUnit, const CHexData* pHex, int nDirection, bool bBlockOccupied,
                            qlib::ptr_list<CHexData*>& list);

// The areas taken by each force since the turn step last read them: force
// id to its areas in the order they were taken. A process-wide object, so
// it keeps its lists in plain vectors, outside the world's list pools.
// Only the world's own thread uses it.
class CAreaCaptureRegister {
public:
    void Record(int nForceId, CAreaData* pArea);
    // The areas recorded for the force; empty when none.
    const std::vector<CAreaData*>& GetAreas(int nForceId) const;
    // The forces with recorded areas, in ascending id.
    std::vector<int> GetForces() const;
    bool IsEmpty() const;
    void Clear();

private:
    struct SEntry {
        int m_nForceId = 0;
        std::vector<CAreaData*> m_areas;
    };
    // Ordered by force id.
    std::vector<SEntry> m_entries;
};

// The register, made on first use.
CAreaCaptureRegister& GetAreaCaptureRegister();

// One mark per area id 0..500: set when an area's hexes change hands, read
// and cleared by the information screens and the world data. Ids outside
// 0..500 are ignored (and read as clear).
void SetAreaChangedMark(int nAreaId);
bool IsAreaChangedMarkSet(int nAreaId);
void ClearAreaChangedMark(int nAreaId);
void ClearAllAreaChangedMarks();
