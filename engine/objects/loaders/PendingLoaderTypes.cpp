// The 14 object types of the file-path loader objects, task-graph nodes and resource types, in registration
// order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the file-path loaders build their objects by loading the named files through the resource table.
// Until then each type answers its name, key and bases and refuses to make instances.
class CPendingLoaderObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"TivorFilePathBasedStatic", 0xdcd18e09u, {0xff7dbfd4u, 0u, 0u}, 1, 0xf5cefbd6u, 1}, // Render::Texture::Static::TivorFilePathBasedStatic
    {"TivorMemoryAddressStatic", 0x389ffff6u, {0xb672faa2u, 0u, 0u}, 1, 0xf5cefbd6u, 2}, // Render::Texture::TivorMemoryAddressStatic
    {"TivorFilePathBasedTextures", 0x82a3f186u, {0x313b08dbu, 0x3059b9c3u, 0u}, 2, 0xf5cefbd6u, 3}, // Render::State::3D::TivorFilePathBasedTextures
    {"TivorFilePathBased", 0xde4b32e8u, {0x970db365u, 0u, 0u}, 1, 0xf5cefbd6u, 4}, // 3D::LightProbeManager::TivorFilePathBased
    {"TivorFilePathBasedFixModel", 0xae2bf5ddu, {0x8c62228eu, 0u, 0u}, 1, 0xf5cefbd6u, 5}, // 3D::DisplaysetFactory::TivorFilePathBasedFixModel
    {"TivorFilePathBased", 0xc640006bu, {0x866465ceu, 0u, 0u}, 1, 0xf5cefbd6u, 6}, // Video::Streamset::TivorFilePathBased
    {"TivorFilePathBased", 0x9100fe3cu, {0x13696d79u, 0u, 0u}, 1, 0xf5cefbd6u, 7}, // Map::2D::TivorFilePathBased
    {"TivorQzidFilePathBasedTextures", 0x71555f6au, {0x313b08dbu, 0u, 0u}, 1, 0xf5cefbd6u, 8}, // Render::State::3D::TivorQzidFilePathBasedTextures
    {"FilePathBasedEffectData", 0xe045d93du, {0xe042d870u, 0u, 0u}, 1, 0xe042d870u, 0}, // TivorUtil::FilePathBasedEffectData
    {"FilePathBasedEffectMeshData", 0x7e224dcau, {0xe042d870u, 0u, 0u}, 1, 0xe042d870u, 1}, // TivorUtil::FilePathBasedEffectMeshData
    {"TivorFilePathBased", 0x8cc8b8c6u, {0xec5647e9u, 0u, 0u}, 1, 0xe042d870u, 2}, // 3D::Displayset::Effect::TivorFilePathBased
    {"TivorFilePathBased", 0xa3a57dceu, {0x34f2ec8bu, 0u, 0u}, 1, 0xe042d870u, 3}, // Animation::Data::Model::V1A::TivorFilePathBased
    {"FilePathBasedModelData", 0x8bee000fu, {0xe042d870u, 0u, 0u}, 1, 0xe042d870u, 4}, // TivorUtil::FilePathBasedModelData
    {"TivorFilePathBased", 0xa30eb4c8u, {0x3b6f1dabu, 0u, 0u}, 1, 0xe042d870u, 5}, // Animation::Data::Camera::V1A::TivorFilePathBased
};
// clang-format on

constexpr auto kRegistrars = MakeListedRegistrars<kTypes, std::size(kTypes), CPendingLoaderObjectTypeInfo>();

} // namespace

std::span<const TypeRegistrar> GetLoaderTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
