// The 41 object types of the stage, nature, river and collision-shape objects, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the stage subsystem builds collision shapes, static terrain, nature, sky, rain, rivers and the
// post-effect parameter objects. Until then each type answers its name, key and bases and refuses to make
// instances.
class CPendingStageObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"Collision", 0x33f8cde9u, {0x3390f7d7u, 0u, 0u}, 1, 0xc5cdd5e0u, 10}, // 3D::Placeable::Collision
    {"Box", 0x3db9b85eu, {0x33f8cde9u, 0u, 0u}, 1, 0xc5cdd5e0u, 11}, // 3D::Placeable::Collision::Box
    {"Sphere", 0x7c32a196u, {0x33f8cde9u, 0u, 0u}, 1, 0xc5cdd5e0u, 12}, // 3D::Placeable::Collision::Sphere
    {"Capsule", 0x8eacaefcu, {0x33f8cde9u, 0u, 0u}, 1, 0xc5cdd5e0u, 13}, // 3D::Placeable::Collision::Capsule
    {"BVH", 0xeecda235u, {0x33f8cde9u, 0u, 0u}, 1, 0xc5cdd5e0u, 14}, // 3D::Placeable::Collision::BVH
    {"Prism", 0x0fde5768u, {0x33f8cde9u, 0u, 0u}, 1, 0xc5cdd5e0u, 15}, // 3D::Placeable::Collision::Prism
    {"Point", 0x4d636d79u, {0x33f8cde9u, 0u, 0u}, 1, 0xc5cdd5e0u, 16}, // 3D::Placeable::Collision::Point
    {"Line", 0x4ae7cabdu, {0x33f8cde9u, 0u, 0u}, 1, 0xc5cdd5e0u, 17}, // 3D::Placeable::Collision::Line
    {"Ghost", 0xea48345au, {0x33f8cde9u, 0u, 0u}, 1, 0xc5cdd5e0u, 18}, // 3D::Placeable::Collision::Ghost
    {"CollisionVisualizer", 0x1a29a667u, {0x3390f7d7u, 0u, 0u}, 1, 0xc5cdd5e0u, 19}, // 3D::Placeable::CollisionVisualizer
    {"WorldPQ", 0xe736b039u, {0x08a6f746u, 0x6ff0b438u, 0u}, 2, 0x08a6f746u, 0}, // 3D::Placeable::Effect::WorldPQ
    {"Static", 0x7dea6a3au, {0x94b20bacu, 0u, 0u}, 1, 0x94b20bacu, 0}, // 3D::Placeable::Terrain::Static
    {"RefStatic", 0x927d5e8bu, {0x94b20bacu, 0u, 0u}, 1, 0x94b20bacu, 6}, // 3D::Placeable::Terrain::RefStatic
    {"ProceduralPlacementTool", 0xf81b8617u, {0x3390f7d7u, 0u, 0u}, 1, 0x94b20bacu, 15}, // 3D::Placeable::ProceduralPlacementTool
    {"StaticBlendMapPlacement", 0x2448284cu, {0x0e63fcf8u, 0u, 0u}, 1, 0x94b20bacu, 19}, // 3D::StaticBlendMapPlacement
    {"StaticNature", 0x83f5b40du, {0x0e63fcf8u, 0u, 0u}, 1, 0x35ae55f0u, 0}, // 3D::StaticNature
    {"Static", 0x8fc8eda2u, {0x35ae55f0u, 0u, 0u}, 1, 0x35ae55f0u, 1}, // 3D::Placeable::Nature::Static
    {"Updater", 0xb143860bu, {0x8fc8eda2u, 0u, 0u}, 1, 0x35ae55f0u, 2}, // 3D::Placeable::Nature::Static::Updater
    {"StaticSky2AtmoTable", 0x1aa5b65eu, {0x0e63fcf8u, 0u, 0u}, 1, 0x35ae55f0u, 3}, // 3D::StaticSky2AtmoTable
    {"Sky2Controller", 0x12bd9185u, {0x0e63fcf8u, 0u, 0u}, 1, 0x35ae55f0u, 4}, // 3D::Sky2Controller
    {"StaticGrass", 0x750a3670u, {0x0e63fcf8u, 0u, 0u}, 1, 0x35ae55f0u, 5}, // 3D::StaticGrass
    {"RainDrop", 0x5781f63bu, {0x0e63fcf8u, 0u, 0u}, 1, 0x35ae55f0u, 6}, // 3D::RainDrop
    {"SkyAmbient", 0x24a7af0fu, {0x0e63fcf8u, 0u, 0u}, 1, 0x35ae55f0u, 7}, // 3D::SkyAmbient
    {"SkyDome", 0xaba56f34u, {0x0e63fcf8u, 0x8c62228eu, 0u}, 2, 0x35ae55f0u, 8}, // 3D::SkyDome
    {"TreeWind", 0xc741728au, {0x35ae55f0u, 0u, 0u}, 1, 0x35ae55f0u, 9}, // 3D::Placeable::Nature::TreeWind
    {"StreamWaterRiver", 0xe1ec7282u, {0x3390f7d7u, 0u, 0u}, 1, 0x35ae55f0u, 11}, // 3D::Placeable::StreamWaterRiver
    {"StreamWaterRiverNode", 0xcf00bda0u, {0x3390f7d7u, 0u, 0u}, 1, 0x35ae55f0u, 12}, // 3D::Placeable::StreamWaterRiverNode
    {"StatisticalRiver", 0xded9ec46u, {0x3390f7d7u, 0u, 0u}, 1, 0x35ae55f0u, 13}, // 3D::Placeable::StatisticalRiver
    {"StatisticalRiverNode", 0xcbee3764u, {0x3390f7d7u, 0u, 0u}, 1, 0x35ae55f0u, 14}, // 3D::Placeable::StatisticalRiverNode
    {"RainDropBoundary", 0x9dd803eau, {0x3390f7d7u, 0x6ff0b438u, 0u}, 2, 0xa79d582fu, 5}, // 3D::Placeable::RainDropBoundary
    {"OceanRipple", 0x9c41ae45u, {0x3390f7d7u, 0u, 0u}, 1, 0xa79d582fu, 6}, // 3D::Placeable::OceanRipple
    {"LightMapParam", 0x523aefe4u, {0x30b51abdu, 0u, 0u}, 1, 0x30b51abdu, 0}, // 3D::StageSettingParam::LightMapParam
    {"HashConversionTable", 0x2a2bad3du, {0x6eddb107u, 0u, 0u}, 1, 0x30b51abdu, 1}, // HashConversionTable
    {"StageModelAnimationParam", 0x3f46c63bu, {0x6eddb107u, 0u, 0u}, 1, 0x30b51abdu, 2}, // StageModelAnimationParam
    {"EditTerrainTool", 0x017c5bbau, {0x3390f7d7u, 0u, 0u}, 1, 0x30b51abdu, 3}, // 3D::Placeable::EditTerrainTool
    {"PostEffect", 0x33429e29u, {0x0a0f16bau, 0u, 0u}, 1, 0xf211d022u, 2}, // Param::PostEffect
    {"PostEffect3LensPreset", 0x162fb139u, {0x0a0f16bau, 0u, 0u}, 1, 0xf211d022u, 3}, // Param::PostEffect3LensPreset
    {"PostEffect3Localized", 0xa23b0361u, {0x0a0f16bau, 0u, 0u}, 1, 0xf211d022u, 4}, // Param::PostEffect3Localized
    {"PostEffect3Lut", 0x593a65d1u, {0x0a0f16bau, 0u, 0u}, 1, 0xf211d022u, 5}, // Param::PostEffect3Lut
    {"RadialBlurParams", 0x8a69ef4eu, {0x0a0f16bau, 0u, 0u}, 1, 0xe15798b1u, 3}, // Param::RadialBlurParams
    {"DOFParams", 0xee6867bbu, {0x0a0f16bau, 0u, 0u}, 1, 0xe15798b1u, 4}, // Param::DOFParams
};
// clang-format on

constexpr auto kRegistrars = MakeListedRegistrars<kTypes, std::size(kTypes), CPendingStageObjectTypeInfo>();

} // namespace

std::span<const TypeRegistrar> GetStageTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
