#include "engine/gfx/device/PendingCommandCursor.h"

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
    const auto it = AttachedCursors().find(pDevice);
    return it == AttachedCursors().end() ? nullptr : it->second;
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
