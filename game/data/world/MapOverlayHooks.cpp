#include "game/data/world/MapOverlayHooks.h"

#include "game/data/records/MapData.h"

namespace {

IMapOverlay* g_pOverlay = nullptr;

} // namespace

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
    static IMapOverlay s_none;
    return g_pOverlay ? *g_pOverlay : s_none;
}

IMapOverlay* SetMapOverlay(IMapOverlay* pOverlay)
{
    IMapOverlay* const pPrevious = g_pOverlay;
    g_pOverlay = pOverlay;
    return pPrevious;
}
