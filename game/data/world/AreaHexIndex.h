#pragma once
// The hexes of each area, kept up to date by every change of a hex's area so
// that a walk over one area's hexes reads its own list instead of testing
// all 48,400 hexes of the pool.
//
// For each area id 1..500 the index holds the ids of the hexes whose area is
// that id, in ascending order: the order a walk of the hex pool meets them
// in. Hexes of area 0 and of an area beyond 500 (a raw value read from a
// data file) are in no list, since no walk yields them.
//
// The world root owns the one index beside its pools. Every writer of a hex
// record's area reports the change (CHexData's setter, its reset and its
// fixed-data reader go through CGorvData::NoteHexAreaChange); the world
// reset empties the index before it returns every hex to area 0. The index
// counts its changes (GetGeneration) so that a walk in progress notices a
// change made under it and finds its place again by hex id.
//
// Like the world lists, the index is changed only by the thread that loads
// or changes the world, while no walk runs on another.

#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>
#include <vector>

class CAreaHexIndex {
public:
    using HexList = std::vector<std::uint16_t>;

    // The areas the index keeps a list for.
    static bool IsIndexedArea(int nAreaId) { return nAreaId >= 1 && nAreaId <= record_ids::kMaxArea; }

    // The ascending hex ids of an area; an empty list for an area outside
    // 1..500.
    const HexList& HexesOf(int nAreaId) const;

    // Hex nHexId (0..48399) moves from area nOldArea to nNewArea: it leaves
    // the old area's list (when it is there) and enters the new one's at its
    // place. Nothing when the two are the same.
    void MoveHex(int nHexId, int nOldArea, int nNewArea);

    // Every list empty, their storage kept for the next load.
    void Clear();

    // Changes so far; a walk that saw another count finds its place again.
    std::uint32_t GetGeneration() const { return m_nGeneration; }

    // Hexes in all lists.
    int CountIndexedHexes() const;

private:
    std::array<HexList, record_ids::kMaxArea + 1> m_areas{};
    std::uint32_t m_nGeneration = 0;
};
