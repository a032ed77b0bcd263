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
//   ObjectTypeRegistrars.h     the registrar tables of the engine's object,
//                              resource and node types, one per owning
//                              subsystem (Pending*Types.cpp in its folder:
//                              stand-ins until the owner is built), and
//                              their installation for RegisterAllTypeInfos
//   camera/IndexedObjectTypeInfo.h  types with a property index built at registration
//   views/CommonViewSettingTypeInfo.h  the common view settings' type info
