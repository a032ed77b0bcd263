#pragma once
// engine/gfx: the graphics device, its GPU resources and display lists.
//
//   device/GraphicsDevice.h        the device (headless for now): buffers,
//                                  vertex declarations, the recorded display
//                                  list, timestamps and marker capture
//   material/MaterialFeatureResource.h
//                                  the material features' shared resource object
