#include "engine/gfx/device/PendingFrameOutput.h"

namespace vexa {

bool AdoptFrameRenderTargets(CGraphicsDevice*) { return true; }

void DrawFrameLetterbox(CGraphicsDevice*) {}

} // namespace vexa
