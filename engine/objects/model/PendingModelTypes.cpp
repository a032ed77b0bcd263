// The 31 object types of the model, material and primitive objects, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the model subsystem builds models, materials, primitive and display-set objects from the model
// file reader and the model data loaders. Until then each type answers its name, key and bases and refuses
// to make instances.
class CPendingModelObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"WorldPQ", 0xc4b9b28du, {0xc5cdd5e0u, 0x6ff0b438u, 0u}, 2, 0xc5cdd5e0u, 0}, // 3D::Placeable::Model::WorldPQ
    {"ClothCollision", 0x58562535u, {0xc4b9b28du, 0u, 0u}, 1, 0xc5cdd5e0u, 1}, // 3D::Placeable::Model::WorldPQ::ClothCollision
    {"ManipulateBone", 0x64dd27b6u, {0x0e63fcf8u, 0u, 0u}, 1, 0xc5cdd5e0u, 2}, // 3D::ManipulateBone
    {"ModelRenderPartsSetTypeContainer", 0x6c01215eu, {0x0e63fcf8u, 0u, 0u}, 1, 0xc5cdd5e0u, 3}, // 3D::ModelRenderPartsSetTypeContainer
    {"ModelIllusionParams", 0x658d05c8u, {0x0e63fcf8u, 0u, 0u}, 1, 0xc5cdd5e0u, 4}, // 3D::ModelIllusionParams
    {"Sorted", 0x1a10453du, {0xc5cdd5e0u, 0u, 0u}, 1, 0xc5cdd5e0u, 6}, // 3D::Placeable::Model::Sorted
    {"Instances", 0x188a7042u, {0xc5cdd5e0u, 0u, 0u}, 1, 0xc5cdd5e0u, 7}, // 3D::Placeable::Model::Instances
    {"ModelPropertyAnimation", 0xa1e036deu, {0x0e63fcf8u, 0u, 0u}, 1, 0xc5cdd5e0u, 8}, // 3D::ModelPropertyAnimation
    {"ModelProperty", 0xa9a72ffau, {0x0e63fcf8u, 0u, 0u}, 1, 0xc5cdd5e0u, 9}, // 3D::ModelProperty
    {"Model", 0xd40b3c8fu, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 0}, // 3D::Displayset::Model
    {"LODModel", 0x7eda1fc0u, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 1}, // 3D::Displayset::LODModel
    {"DestructionModel", 0x3ede08efu, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 2}, // 3D::Displayset::DestructionModel
    {"FracturePattern", 0x1cc1e54au, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 3}, // 3D::Displayset::FracturePattern
    {"Effect", 0xec5647e9u, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 4}, // 3D::Displayset::Effect
    {"LineList", 0xb527c14au, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 5}, // 3D::Displayset::LineList
    {"Triangles", 0x63ba13cdu, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 6}, // 3D::Displayset::Triangles
    {"TriangleList", 0xa9b3c11eu, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 7}, // 3D::Displayset::TriangleList
    {"TrianglesEx", 0x0118e31au, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 8}, // 3D::Displayset::TrianglesEx
    {"Grass", 0x916eaaa2u, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 9}, // 3D::Displayset::Grass
    {"GrassModel", 0xc32486abu, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 10}, // 3D::Displayset::GrassModel
    {"Quadrangle", 0x295bca80u, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 11}, // 3D::Displayset::Quadrangle
    {"QuadrangleEx", 0x37d6e4d3u, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 12}, // 3D::Displayset::QuadrangleEx
    {"ScreenLayoutFreeShape", 0x82c549b9u, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 13}, // 3D::Displayset::ScreenLayoutFreeShape
    {"BlendMap", 0xb9eea163u, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 14}, // 3D::Displayset::BlendMap
    {"StreamWaterRiver", 0x3bc0342du, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 15}, // 3D::Displayset::StreamWaterRiver
    {"ProjectionMapPlane", 0x45207ea7u, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 16}, // 3D::Displayset::ProjectionMapPlane
    {"CylinderPrimitive", 0x8dbadc47u, {0x1eac5978u, 0u, 0u}, 1, 0x1eac5978u, 17}, // 3D::Displayset::CylinderPrimitive
    {"ShaderBindTables", 0x2eb03e5fu, {0x0e63fcf8u, 0u, 0u}, 1, 0x1eac5978u, 18}, // 3D::ShaderBindTables
    {"Group", 0xcadabdf6u, {0x3390f7d7u, 0u, 0u}, 1, 0x35ae55f0u, 15}, // 3D::Placeable::Group
    {"ModelGroup", 0xd1a68a61u, {0x3390f7d7u, 0u, 0u}, 1, 0x35ae55f0u, 16}, // 3D::Placeable::ModelGroup
    {"Material", 0xa8f14404u, {0xcdaa4e3du, 0u, 0u}, 1, 0x171a9056u, 3}, // Render::Material
};
// clang-format on

constexpr auto kRegistrars = MakeListedRegistrars<kTypes, std::size(kTypes), CPendingModelObjectTypeInfo>();

} // namespace

std::span<const TypeRegistrar> GetModelTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
