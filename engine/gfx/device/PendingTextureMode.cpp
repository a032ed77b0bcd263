#include "engine/gfx/device/PendingTextureMode.h"

namespace vexa {

// pending: read the device's alternate texture mode flag.
bool IsAlternateTextureMode(const CGraphicsDevice*)
{
    return false;
}

} // namespace vexa
