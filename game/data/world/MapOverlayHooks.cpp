#include "game/data/world/MapOverlayHooks.h"

#include "game/data/records/MapData.h"
#include "game/data/world/ServiceHook.h"

namespace {

CServiceHook<IMapOverlay> g_overlay;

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
    return g_overlay.Get();
}

IMapOverlay* SetMapOverlay(IMapOverlay* pOverlay)
{
    return g_overlay.Install(pOverlay);
}
