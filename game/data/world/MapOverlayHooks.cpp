#include "game/data/world/MapOverlayHooks.h"

#include "game/data/records/MapData.h"
#include "game/data/world/ServiceHook.h"
#include "game/rules/map/HexGrid.h"

#include <array>

namespace {

CServiceHook<IMapOverlay> g_overlay;

} // namespace

int IMapOverlay::CollectOccupationHexes(const CArmyUnitData& unit, int nHexId, int* pOut, int nMax) const
{
    (void)unit;
    if (!pOut || nMax <= 0 || nHexId < 0 || nHexId >= kMapColumns * kMapRows) return 0;
    std::array<int, 6> ring{};
    const int nRing = CollectRingHexIds(ring.data(), nHexId, 1);
    int nCount = 0;
    pOut[nCount++] = nHexId;
    for (int i = 0; i < nRing && nCount < nMax; ++i) pOut[nCount++] = ring[static_cast<std::size_t>(i)];
    return nCount;
}

vexa::SVector4 IMapOverlay::GetHexPositionWithHeight(int nHexId) const
{
    constexpr float kHalfRootThree = 0.8660254f;
    const int nColumn = nHexId % kMapColumns;
    const int nRow = nHexId / kMapColumns;
    const int nDoubledRow = 2 * nRow + (nColumn % 2 == 0 ? 1 : 0);
    return {1.5f * static_cast<float>(nColumn), 0.0f, static_cast<float>(nDoubledRow) * kHalfRootThree, 1.0f};
}

IMapOverlay& GetMapOverlay()
{
    return g_overlay.Get();
}

IMapOverlay* SetMapOverlay(IMapOverlay* pOverlay)
{
    return g_overlay.Install(pOverlay);
}
