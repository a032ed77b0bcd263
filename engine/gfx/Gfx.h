#pragma once
// engine/gfx: the graphics device, its GPU resources and display lists.
//
//   device/GraphicsDevice.h        the graphics device over the GPU layer:
//                                  creation, initialisation for a display
//                                  mode, teardown, memory counters, hooks,
//                                  and its recording side (targets,
//                                  viewports, textures, screen draws, the
//                                  frame bracket; DeviceRecording.cpp)
//   device/GpuResources.h          vertex, index and constant buffers, 2D,
//                                  cube and volume textures, descriptions
//                                  and slot tables, their map and commit paths
//   device/TextureFormats.h        the engine texture format codes
//   device/Textures.h              texture creation, views, duplicates and
//                                  format queries
//   device/RenderTargets.h         render targets, their surfaces and the
//                                  stand-alone swap-chain and depth surfaces
//   device/TextureFiles.h          "GT1V" texture files into slot tables
//   device/ShaderParameterBlocks.h named shader constants with dirty masks
//                                  and ranges, setters and attached data
//   device/ShaderParameterBinding.h
//                                  parameter locations per program stage and
//                                  the upload as constant commands
//   device/DisplayListSegments.h   the command buffer, segment ring, render
//                                  thread, markers, fences and side queue
//   material/MaterialFeatureResource.h
//                                  the material features' shared resource object
//   material/MaterialFeatures.h    material feature nodes, their registry and
//                                  the per-shader feature component base
//   shaders/FeatureChain.h         feature chains built in place behind a
//                                  shader and the drivers that walk them
