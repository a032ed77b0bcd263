#pragma once
// The encircling occupation: areas of other forces that a force's territory
// encloses fall to it. The areas taken during a ten-day period are recorded
// per force (the capture register, game/rules/map/HexCapture.h); turn step
// 27 looks at the hostile neighbours of those areas, finds the pockets they
// lie in by a flood fill over the area graph, and hands the pockets' hostile
// hexes to the force, with a movie and a log line for the player's force.
// The same enclosure test runs as a preview when the strategy phase begins:
// areas whose taking would enclose others carry the threatening force and a
// mark on the map.
//
// Flood fill (FloodEnclosure, depth first): an area already visited holds;
// an area the force owns (the boundary flag does not matter) joins the
// boundary and holds; a boundary-flagged area of another owner opens the
// pocket; otherwise every connected neighbour must hold, and the area then
// joins the enclosed list after its neighbours (the order fills complete).
// A false result leaves the lists partly filled; callers drop them.
//
// State thread only.

#include "engine/platform/memory/PtrList.h"

class CAreaData;
class CAreaCaptureRegister;
class CCityData;
class CHexData;

namespace encirclement {
// Colour ids of the area panel's mark: the player's threat and another's.
inline constexpr int kPlayerMarkColour = 11;
inline constexpr int kOtherMarkColour = 12;
// A candidate hex is kept only when no hostile city or gate stands within
// this many rings of it.
inline constexpr int kFootholdRings = 2;
// Facility types: taken with its hex, and destroyed when hostile.
inline constexpr int kTakenFacilityType = 3;
inline constexpr int kDestroyedFacilityType = 4;
// The log line of the player's occupation.
inline constexpr int kLogKind = 5;
inline constexpr int kLogSubject = 24728;
inline constexpr int kLogBody = 24729;
} // namespace encirclement

class EncirclementTracker {
public:
    // Appends the area to the force's captures; nothing for an area that is
    // not valid.
    void RecordCapture(int nForceId, CAreaData* pArea);
    // The captures of the period, by force in ascending id.
    CAreaCaptureRegister& GetCaptures() const;

    // The owner the enclosure tests see: 0 for an area that is not valid;
    // the override force for the override area; else the force of the
    // area's hex.
    int GetEffectiveForceId(const CAreaData* pArea) const;
    // While set, the tests treat the area as the force's (the preview's
    // "as if taken"); null clears it.
    void SetOverride(CAreaData* pArea, int nForceId)
    {
        m_pOverrideArea = pArea;
        m_nOverrideForce = pArea ? nForceId : 0;
    }
    CAreaData* GetOverrideArea() const { return m_pOverrideArea; }
    int GetOverrideForce() const { return m_nOverrideForce; }

    // When the force owns the area: its connected neighbours without the
    // boundary flag whose effective owner the force is hostile to, appended
    // in the neighbour order.
    void CollectHostileNeighbours(const CAreaData* pArea, int nForceId, qlib::ptr_list<CAreaData*>& out) const;

private:
    CAreaData* m_pOverrideArea = nullptr;
    int m_nOverrideForce = 0;
};

// The tracker, made on first use; it lives for the whole program.
EncirclementTracker& GetEncirclementTracker();

// True when every path from the start through areas the force does not own
// ends at areas of the force (see the header's note).
bool FloodEnclosure(const EncirclementTracker& tracker, CAreaData* pStart, int nForceId,
                    qlib::ptr_list<CAreaData*>& enclosed, qlib::ptr_list<CAreaData*>& boundary,
                    qlib::ptr_list<CAreaData*>& visited);

// The hexes of the enclosed areas, then of the boundary areas, that the
// force takes: valid, owned by a force it is hostile to, either open to it
// (IsHexPassable with occupied hexes closed) or holding a facility of type
// 3; and no hostile city or gate within two rings. Nothing without a
// boundary.
void CollectHexesToTake(const EncirclementTracker& tracker, const qlib::ptr_list<CAreaData*>& enclosed,
                        const qlib::ptr_list<CAreaData*>& boundary, int nForceId, qlib::ptr_list<CHexData*>& out);

// The city the boundary areas belong to most often (ties: the lower id);
// null when none names a valid city.
CCityData* ChooseOccupyingCity(const EncirclementTracker& tracker, const qlib::ptr_list<CAreaData*>& boundary);

// The city a taken hex goes with: the occupying city (0 when not valid),
// or for a city or gate hex (terrain 15..18) its area's city when that city
// is the force's.
int GetOccupationCityId(const CHexData& hex, const CCityData* pCity, int nForceId);

// Turn step 27: every force whose rank allows it takes the pockets next to
// the areas it captured; the captures are emptied for the next period. 1.
int RunEncirclingOccupation(EncirclementTracker& tracker);

// The log line of the player's occupation (kind 5 for the main district);
// 1 when written, 0 when the force is not the player's or the player's
// force, main district or ruler is not valid.
int LogEncirclingOccupation(const EncirclementTracker& tracker, int nForceId, int nAreaId, int nCount, int nHexId);

// The strategy phase's preview: every area's threat is cleared, the map's
// marks too; then for each force whose rank allows it, every area next to
// its territory that would enclose hostile areas if taken carries the
// force as its threat (another force's threat is overwritten only by the
// player's) and, where the player is concerned, a mark. The override is
// left on the last candidate.
void PreviewEncirclementThreats(EncirclementTracker& tracker);
