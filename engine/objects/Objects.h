#pragma once
// engine/objects: the framework's object types.
//
//   settings/SettingObjects.h  common setting, camera setting and render
//                              setting objects (stand-ins)
//   camera/Camera.h            the engine camera and the camera object (stand-ins)
//   model/ModelAction.h        models and their action requests (stand-in)
//   scene/SceneObjects.h       stages, occlusion culling, event scene and
//                              effect objects (stand-ins)
//   renderer/Renderer.h        the renderer interface and base renderer (stand-in)
//   input/InputManager.h       the devices the engine polls once per frame (stand-in)
