#pragma once
// pending: the projection of a map hex onto the screen. The map
// presentation will project the hex's position (with the given offset)
// through the main scene camera and answer false when it lies outside the
// view. Until the map scene renders, no hex is in view: the answer is
// always false and the callers fall back on the pointer's position.

#include "engine/platform/math/EngineMath.h"

class CHexData;

bool ProjectObjectToScreen(const CHexData* pHex, const vexa::SVector4& offset, float& fX, float& fY);
