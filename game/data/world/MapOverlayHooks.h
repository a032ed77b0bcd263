#pragma once
// What the hex rules ask of the strategy map's overlays and of the game
// flow: the hex positions of the map scene, the presentation of a hex
// changing hands, and the flag word of the current game state. The map
// scene and the game flow install the answers; with nothing installed each
// call does the least: a flat map without heights, no effect, no sound, no
// line, no redraw mark, no tutorial count, and no current game state.
//
// Install and remove while no world exists; the world's own thread makes
// the calls.

#include "engine/platform/math/EngineMath.h"

#include <cstdint>

class CArmyUnitData;
class CHexData;

class IMapOverlay {
public:
    virtual ~IMapOverlay() = default;

    // The world position of the hex centre with the terrain height, w = 1.
    // pending: the map scene's terrain. Without it the centres lie on a
    // flat plane, hex edge 1: x = 1.5 x column, z = (2 x row + 1 in an
    // even column, 2 x row in an odd one) x sqrt(3) / 2, y = 0, so rows
    // grow along +z as the map scene lays them out.
    virtual vexa::SVector4 GetHexPositionWithHeight(int nHexId) const;

    // A hex has changed hands to nForceId: the capture effect in the
    // force's colour and its positional sound, the larger ones when a city
    // or gate hex was taken (bFootholdCapture).
    virtual void ShowHexCapture(const CHexData& hex, int nForceId, bool bFootholdCapture)
    {
        (void)hex;
        (void)nForceId;
        (void)bFootholdCapture;
    }
    // The leader of the unit says a person line of the kind, with the
    // parameter, placed at the hex.
    virtual void SayArmyUnitLine(const CArmyUnitData& unit, int nLineKind, int nParam, int nHexId)
    {
        (void)unit;
        (void)nLineKind;
        (void)nParam;
        (void)nHexId;
    }
    // The territory plane of the overlay is to be drawn again.
    virtual void MarkTerritoryDirty() {}
    // A running tutorial counts the hexes taken.
    virtual void CountTutorialHexCapture() {}
    // The hexes an army unit that ends its occupation takes from the hex it
    // stands on, in the map's order, written to pOut (at most nMax); the
    // count.
    // pending: the map scene sizes the occupation by the unit's occupation
    // byte and keeps to the hexes its overlay shows. Without it: the hex
    // itself and its six neighbours on the map.
    virtual int CollectOccupationHexes(const CArmyUnitData& unit, int nHexId, int* pOut, int nMax) const;
    // The map layout manager's area info panels exist.
    virtual bool HasAreaInfoPanels() const { return false; }
    // Every area info panel hides its encirclement mark (part 18) and takes
    // colour id 12.
    virtual void ClearAreaPanelEncirclementMarks() {}
    // The area's info panel shows or hides its encirclement mark in the
    // colour id (11: the player's threat, 12: another's).
    virtual void SetAreaPanelEncirclementMark(int nAreaId, bool bShown, int nColourId)
    {
        (void)nAreaId;
        (void)bShown;
        (void)nColourId;
    }
};

// The installed overlay, or one that answers as described above.
IMapOverlay& GetMapOverlay();
// Installs the overlay (null removes it); returns the previous one.
IMapOverlay* SetMapOverlay(IMapOverlay* pOverlay);
