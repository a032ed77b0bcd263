#pragma once
// pending: the device's alternate texture mode. The real device keeps a flag
// saying that its textures are bound in the alternate mode, and the shaders
// choose texture options compiled for that mode while it is on. Until the
// device keeps it, the mode is always off.

namespace vexa {

class CGraphicsDevice;

// True while the device binds textures in its alternate mode; false without
// a device.
bool IsAlternateTextureMode(const CGraphicsDevice* pDevice);

} // namespace vexa
