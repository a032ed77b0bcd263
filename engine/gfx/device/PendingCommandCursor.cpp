#include "engine/gfx/device/PendingCommandCursor.h"

#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"

#include <unordered_map>

namespace vexa {

namespace {

std::unordered_map<CGraphicsDevice*, ParameterCommandCursor*>& AttachedCursors()
{
    static std::unordered_map<CGraphicsDevice*, ParameterCommandCursor*> cursors;
    return cursors;
}

} // namespace

ParameterCommandCursor* GetDeviceCommandCursor(CGraphicsDevice* pDevice)
{
    if (!pDevice) return nullptr;
    if (const auto it = AttachedCursors().find(pDevice); it != AttachedCursors().end()) return it->second;
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    return pSegments ? pSegments->GetCursor() : nullptr;
}

void AttachDeviceCommandCursor(CGraphicsDevice* pDevice, ParameterCommandCursor* pCursor)
{
    if (!pDevice) return;
    if (pCursor)
        AttachedCursors()[pDevice] = pCursor;
    else
        AttachedCursors().erase(pDevice);
}

} // namespace vexa
