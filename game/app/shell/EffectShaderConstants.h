#pragma once
// The physically based effect shader's constant update, run by its
// decorator before a draw: the base colour and the optional effect
// parameter record become six consecutive constant slots from the shader's
// base slot, each written (and marked dirty for upload) only when its value
// changed.
//
// Slots from the base: 0 colour (scaled by the effect record), 1 blend
// factors (t, 1 - t, u, 1 - u), 2 the entry range, 3 the entry count, 4 and
// 5 the effect colours.

#include "engine/gfx/shaders/PendingShaderDecorators.h"

// False when the base constant update refuses, or when the six slots do not
// fit in the table (nothing written then); true otherwise.
bool UpdatePhysicallyBasedEffectConstants(vexa::CVEXAPhysicallyBasedEffectShader& shader);
