#include "game/map/PendingHexProjection.h"

bool ProjectObjectToScreen(const CHexData* pHex, const vexa::SVector4& offset, float& fX, float& fY)
{
    (void)pHex;
    (void)offset;
    fX = 0.0f;
    fY = 0.0f;
    return false;
}
