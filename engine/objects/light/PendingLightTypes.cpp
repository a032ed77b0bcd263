// The 27 object types of the light and environment objects, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"
#include "engine/objects/camera/IndexedObjectTypeInfo.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the light subsystem builds lights, fog, decals, screen maps and the environment objects, with
// the properties of the generated light parameter tables. Until then each type answers its name, key and
// bases and refuses to make instances.
class CPendingLightObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"None", 0x73baa302u, {0x4fbbe39au, 0u, 0u}, 1, 0x4fbbe39au, 0}, // 3D::Fog::None
    {"Distance", 0xcb173e65u, {0x4fbbe39au, 0u, 0u}, 1, 0x4fbbe39au, 1}, // 3D::Fog::Distance
    {"Scattering", 0x5d4a99d6u, {0x4fbbe39au, 0u, 0u}, 1, 0x4fbbe39au, 2}, // 3D::Fog::Scattering
    {"ThreePoints", 0x9773131bu, {0x4fbbe39au, 0u, 0u}, 1, 0x4fbbe39au, 3}, // 3D::Fog::ThreePoints
    {"Point", 0x0ab9b5ddu, {0x4c70ce4du, 0x6ff0b438u, 0u}, 2, 0x4c70ce4du, 1}, // 3D::Placeable::Light::Point
    {"Spot", 0x2d4d9f2fu, {0x4c70ce4du, 0x6ff0b438u, 0u}, 2, 0x4c70ce4du, 2}, // 3D::Placeable::Light::Spot
    {"Area", 0x5b88333au, {0x4c70ce4du, 0x6ff0b438u, 0u}, 2, 0x4c70ce4du, 3}, // 3D::Placeable::Light::Area
    {"HDRI", 0x66ecb240u, {0x4c70ce4du, 0u, 0u}, 1, 0x4c70ce4du, 4}, // 3D::Placeable::Light::HDRI
    {"Decal", 0x04c49e64u, {0x3390f7d7u, 0x6ff0b438u, 0u}, 2, 0x35ae55f0u, 17}, // 3D::Placeable::Decal
    {"ScreenMap", 0x12ea4048u, {0x0e63fcf8u, 0u, 0u}, 1, 0x35ae55f0u, 18}, // 3D::ScreenMap
    {"Point", 0xefd13e9fu, {0xa79d582fu, 0x6ff0b438u, 0u}, 2, 0xa79d582fu, 0}, // 3D::Placeable::Wind::Point
    {"Spot", 0x7d51e30du, {0xa79d582fu, 0x6ff0b438u, 0u}, 2, 0xa79d582fu, 1}, // 3D::Placeable::Wind::Spot
    {"Area", 0x3cbf21a2u, {0xa79d582fu, 0x6ff0b438u, 0u}, 2, 0xa79d582fu, 2}, // 3D::Placeable::Wind::Area
    {"Fluid", 0x248ab281u, {0x3390f7d7u, 0u, 0u}, 1, 0xa79d582fu, 3}, // 3D::Placeable::Fluid
    {"LocalAmbientSpecularMap", 0x5737efa3u, {0x3390f7d7u, 0u, 0u}, 1, 0xa79d582fu, 4}, // 3D::Placeable::LocalAmbientSpecularMap
    {"DecalRoad", 0x40b6cf64u, {0x3390f7d7u, 0u, 0u}, 1, 0xa79d582fu, 7}, // 3D::Placeable::DecalRoad
    {"DecalRoadNode", 0x7c57aa06u, {0x3390f7d7u, 0u, 0u}, 1, 0xa79d582fu, 8}, // 3D::Placeable::DecalRoadNode
    {"LightProbeManager", 0x970db365u, {0x0e63fcf8u, 0u, 0u}, 1, 0x30b51abdu, 4}, // 3D::LightProbeManager
    {"SkylightDependingParams", 0x73b95a31u, {0x0e63fcf8u, 0u, 0u}, 1, 0x30b51abdu, 5}, // 3D::SkylightDependingParams
    {"LocalizedSkylight", 0x91648fe8u, {0x0e63fcf8u, 0u, 0u}, 1, 0x30b51abdu, 6}, // 3D::LocalizedSkylight
    {"LayeredBRDFLayers", 0x9900f674u, {0x0e63fcf8u, 0u, 0u}, 1, 0x30b51abdu, 7}, // 3D::LayeredBRDFLayers
    {"AO", 0xdbc6fe01u, {0x3c03f4d3u, 0u, 0u}, 1, 0x3c03f4d3u, 0}, // 3D::RayTrace::AO
    {"PB", 0x37a1bf05u, {0x3c03f4d3u, 0u, 0u}, 1, 0x3c03f4d3u, 1}, // 3D::RayTrace::PB
    {"BM", 0x4b35429eu, {0x3c03f4d3u, 0u, 0u}, 1, 0x3c03f4d3u, 2}, // 3D::RayTrace::BM
    {"IESLut", 0xd7441e4eu, {0xb672faa2u, 0u, 0u}, 1, 0x3c03f4d3u, 3}, // Render::Texture::IESLut
    {"IES", 0x5b50e299u, {0xb672faa2u, 0u, 0u}, 1, 0x3c03f4d3u, 4}, // Render::Texture::IES
};
// clang-format on

constexpr auto kRegistrars = MakeListedRegistrars<kTypes, std::size(kTypes), CPendingLightObjectTypeInfo>();

// Their property look-ups go through an index built at registration.
// clang-format off
constexpr ListedType kIndexedTypes[] = {
    {"Parallel", 0xe01606f4u, {0x4c70ce4du, 0u, 0u}, 1, 0x4c70ce4du, 0}, // 3D::Placeable::Light::Parallel
};
// clang-format on
constexpr auto kIndexedRegistrars =
    MakeListedRegistrars<kIndexedTypes, std::size(kIndexedTypes), CPendingIndexedObjectTypeInfo>();

constexpr auto kAllRegistrars = JoinRegistrars(kRegistrars, kIndexedRegistrars);

} // namespace

std::span<const TypeRegistrar> GetLightTypeRegistrars()
{
    return kAllRegistrars;
}

} // namespace pelk
