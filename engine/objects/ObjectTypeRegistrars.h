#pragma once
// The registrar tables of the engine's object, resource and node types, one
// per owning subsystem, and their installation for RegisterAllTypeInfos.
// Types whose owner is not built yet register a stand-in type info that
// answers its identity and refuses to make instances.

#include "engine/framework/TypeRegistration.h"

#include <cstdint>
#include <span>

namespace pelk {

// Renderer objects and application settings: 45 object types.
std::span<const TypeRegistrar> GetRendererTypeRegistrars();
// Camera and location objects: 5 object types.
std::span<const TypeRegistrar> GetCameraTypeRegistrars();
// Scene views and render passes: 7 object types.
std::span<const TypeRegistrar> GetViewTypeRegistrars();
// Model, material and primitive objects: 31 object types.
std::span<const TypeRegistrar> GetModelTypeRegistrars();
// Light and environment objects: 27 object types.
std::span<const TypeRegistrar> GetLightTypeRegistrars();
// File-path loader objects, task-graph nodes and resource types: 14 object types.
std::span<const TypeRegistrar> GetLoaderTypeRegistrars();
// Terrain and landscape objects: 12 object types.
std::span<const TypeRegistrar> GetTerrainTypeRegistrars();
// Stage, nature, river and collision-shape objects: 41 object types.
std::span<const TypeRegistrar> GetStageTypeRegistrars();
// Rigid-body physics objects: 27 object types.
std::span<const TypeRegistrar> GetPhysicsTypeRegistrars();
// Animation players and inverse kinematics: 15 object types.
std::span<const TypeRegistrar> GetAnimationTypeRegistrars();
// Navigation objects: 11 object types.
std::span<const TypeRegistrar> GetNavigationTypeRegistrars();
// 3D sprite and screen-layout objects: 18 object types.
std::span<const TypeRegistrar> GetSpriteTypeRegistrars();
// Dope-sheet tracks and the sequence engine: 29 object types.
std::span<const TypeRegistrar> GetTimelineTypeRegistrars();
// Sound objects and the sound world: 33 object types.
std::span<const TypeRegistrar> GetSoundTypeRegistrars();
// File-path loaders: 45 resource types and 23 task-node types.
std::span<const TypeRegistrar> GetLoaderResourceTypeRegistrars();
std::span<const TypeRegistrar> GetLoaderTaskNodeTypeRegistrars();
// Render-graph nodes: 55 render-node types.
std::span<const TypeRegistrar> GetRenderNodeTypeRegistrars();

// Every table above, in the order of this header.
std::span<const std::span<const TypeRegistrar>> GetEngineObjectTypeRegistrarTables();

// Installs every table above and the script layer's (named script types,
// graph files, animation data, shader render states, code objects); false,
// with none of them left installed, when one is refused.
bool InstallEngineTypeRegistrars();
void RemoveEngineTypeRegistrars();

} // namespace pelk
