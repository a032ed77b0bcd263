#pragma once
// pending: the two steps of frame presentation that the recording side's
// frame bracket calls. The real presentation adopts, before each frame's
// recording, the render targets an external device without a swap chain
// has bound (false when it has none or they cannot be wrapped), and at the
// frame end draws a separate back-buffer render target into the swap-chain
// buffer with letterbox bars. Until it exists the first answers true (the
// device's own back buffer is used) and the second draws nothing.

namespace vexa {

class CGraphicsDevice;

bool AdoptFrameRenderTargets(CGraphicsDevice* pDevice);
void DrawFrameLetterbox(CGraphicsDevice* pDevice);

} // namespace vexa
