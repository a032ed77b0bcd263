#include "game/data/world/AreaHexIndex.h"

#include <algorithm>
#include <cassert>

namespace {

const CAreaHexIndex::HexList& EmptyHexList()
{
    static const CAreaHexIndex::HexList s_empty;
    return s_empty;
}

} // namespace

const CAreaHexIndex::HexList& CAreaHexIndex::HexesOf(int nAreaId) const
{
    return IsIndexedArea(nAreaId) ? m_areas[static_cast<std::size_t>(nAreaId)] : EmptyHexList();
}

void CAreaHexIndex::MoveHex(int nHexId, int nOldArea, int nNewArea)
{
    assert(nHexId >= 0 && nHexId <= record_ids::kMaxHex && "only hexes of the pool are indexed");
    if (nOldArea == nNewArea) return;
    const auto nHex = static_cast<std::uint16_t>(nHexId);
    if (IsIndexedArea(nOldArea)) {
        HexList& hexes = m_areas[static_cast<std::size_t>(nOldArea)];
        // Absent only while the world reset returns the hexes of an emptied
        // index to area 0.
        const auto it = std::lower_bound(hexes.begin(), hexes.end(), nHex);
        if (it != hexes.end() && *it == nHex) hexes.erase(it);
    }
    if (IsIndexedArea(nNewArea)) {
        HexList& hexes = m_areas[static_cast<std::size_t>(nNewArea)];
        // A load sets the hexes in ascending ids: the common case appends.
        if (hexes.empty() || hexes.back() < nHex) {
            hexes.push_back(nHex);
        } else {
            const auto it = std::lower_bound(hexes.begin(), hexes.end(), nHex);
            if (it == hexes.end() || *it != nHex) hexes.insert(it, nHex);
        }
    }
    ++m_nGeneration;
}

void CAreaHexIndex::Clear()
{
    for (HexList& hexes : m_areas) hexes.clear();
    ++m_nGeneration;
}

int CAreaHexIndex::CountIndexedHexes() const
{
    std::size_t nCount = 0;
    for (const HexList& hexes : m_areas) nCount += hexes.size();
    return static_cast<int>(nCount);
}
