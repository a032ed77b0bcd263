// The 14 object types of the file-path loader objects, task-graph nodes and resource types, in registration
// order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the file-path loaders build their objects by loading the named files through the resource table.
// Until then each type answers its name, key, bases and properties and refuses to make instances.
class CPendingLoaderObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// The properties each loader declares, in enumeration order. Flags: text
// (0x01000000) is a byte array holding a path or name; otherwise value type
// and element count (0: any count).
// clang-format off
constexpr PropertyDescriptor kTexturePathProperties[] = {
    {0x01000000u, 0xe7578361u, "FilePath", ""},
    {0x04000001u, 0x00200571u, "TID", ""},
};
constexpr PropertyDescriptor kTextureAddressProperties[] = {
    {0x07000001u, 0x73ad024du, "MemoryAddress", ""},
    {0x04000001u, 0x00200571u, "TID", ""},
};
constexpr PropertyDescriptor kTextureSetProperties[] = {
    {0x01000000u, 0xe7578361u, "FilePath", ""},
    {0x01000000u, 0x293a7b1du, "NamePrefix", ""},
    {0x01000000u, 0x0e83d0adu, "NameBody", ""},
    {0x05000001u, 0x8994bc01u, "RegistrationSceneDBHash", ""},
};
constexpr PropertyDescriptor kFilePathProperties[] = {
    {0x01000000u, 0xe7578361u, "FilePath", ""},
};
constexpr PropertyDescriptor kFixModelProperties[] = {
    {0x01000000u, 0x16418928u, "ModelResourceFilePath", ""},
    {0x01000000u, 0x81ea90b6u, "TextureResourceFilePath", ""},
    {0x05000001u, 0xad260326u, "VEXAShaderBindTableResourceHash", ""},
};
constexpr PropertyDescriptor kVideoProperties[] = {
    {0x01000000u, 0xd78cb0d2u, "VEXAVideoFilePath", ""},
    {0x05000000u, 0x87f36c36u, "VEXAVideoFileSize", ""},
};
constexpr PropertyDescriptor kGridProperties[] = {
    {0x01000000u, 0xe7578361u, "FilePath", ""},
    {0x05000002u, 0x2672fac7u, "CellUnitSize", ""},
    {0x08000002u, 0xf840ef92u, "LeftTop", ""},
    {0x08000000u, 0x642a6605u, "XPoints", ""},
    {0x08000000u, 0x642a6643u, "ZPoints", ""},
    {0x04000000u, 0x91044eb1u, "ColorLookupTable", ""},
};
constexpr PropertyDescriptor kQzidProperties[] = {
    {0x01000000u, 0xa4e790c5u, "QzidFilePath", ""},
};
constexpr PropertyDescriptor kPlacedEffectProperties[] = {
    {0x05000001u, 0x8597dc73u, "TivorFilePathBasedVEXAEffectDataObjectHash", ""},
    {0x05000001u, 0xc1140b00u, "TivorFilePathBasedVEXAEffectMeshDataObjectHash", ""},
    {0x05000001u, 0xd78969e0u, "VEXAShaderObjectHash", ""},
    {0x05000001u, 0xf92c5190u, "TexturesRenderStateObjectHash", ""},
    {0x05000001u, 0xced9d8a9u, "VEXAEffectSystemID", ""},
    {0x08000003u, 0x27d889e5u, "WorldPosition", ""},
    {0x08000004u, 0xf52ea910u, "WorldQuaternion", ""},
    {0x05000001u, 0x05d92accu, "Flag", ""},
    {0x08000001u, 0x51e76d41u, "SourceLifeSpan", ""},
    {0x08000001u, 0xfc207611u, "SourceScale", ""},
    {0x08000001u, 0x9aa523cfu, "SourceMass", ""},
    {0x08000001u, 0x90d2cf18u, "SourceAirResistance", ""},
    {0x08000001u, 0x09d4df4fu, "SourceCharge", ""},
    {0x08000001u, 0x3acd54f4u, "SourceSpeed", ""},
    {0x08000001u, 0xc012d2aau, "SourceRed", ""},
    {0x08000001u, 0xd1b88e38u, "SourceGreen", ""},
    {0x08000001u, 0x46fa16f5u, "SourceBlue", ""},
    {0x08000001u, 0xc2a775bdu, "SourceAlpha", ""},
    {0x08000003u, 0xfea9e4f8u, "WorldScale", ""},
    {0x08000001u, 0xc6e47836u, "SourceUser0", ""},
    {0x08000001u, 0xce961d95u, "SourceUser1", ""},
};
constexpr PropertyDescriptor kAnimationProperties[] = {
    {0x05000001u, 0x1927f731u, "V1AFileResourceHash", ""},
    {0x05000001u, 0xea9e51a1u, "OptionFlag", ""},
};
// clang-format on

// clang-format off
constexpr ListedType kTypes[] = {
    {"TivorFilePathBasedStatic", 0xdcd18e09u, {0xff7dbfd4u, 0u, 0u}, 1, 0xf5cefbd6u, 1, kTexturePathProperties, std::size(kTexturePathProperties)}, // Render::Texture::Static::TivorFilePathBasedStatic
    {"TivorMemoryAddressStatic", 0x389ffff6u, {0xb672faa2u, 0u, 0u}, 1, 0xf5cefbd6u, 2, kTextureAddressProperties, std::size(kTextureAddressProperties)}, // Render::Texture::TivorMemoryAddressStatic
    {"TivorFilePathBasedTextures", 0x82a3f186u, {0x313b08dbu, 0x3059b9c3u, 0u}, 2, 0xf5cefbd6u, 3, kTextureSetProperties, std::size(kTextureSetProperties)}, // Render::State::3D::TivorFilePathBasedTextures
    {"TivorFilePathBased", 0xde4b32e8u, {0x970db365u, 0u, 0u}, 1, 0xf5cefbd6u, 4, kFilePathProperties, std::size(kFilePathProperties)}, // 3D::LightProbeManager::TivorFilePathBased
    {"TivorFilePathBasedFixModel", 0xae2bf5ddu, {0x8c62228eu, 0u, 0u}, 1, 0xf5cefbd6u, 5, kFixModelProperties, std::size(kFixModelProperties)}, // 3D::DisplaysetFactory::TivorFilePathBasedFixModel
    {"TivorFilePathBased", 0xc640006bu, {0x866465ceu, 0u, 0u}, 1, 0xf5cefbd6u, 6, kVideoProperties, std::size(kVideoProperties)}, // Video::Streamset::TivorFilePathBased
    {"TivorFilePathBased", 0x9100fe3cu, {0x13696d79u, 0u, 0u}, 1, 0xf5cefbd6u, 7, kGridProperties, std::size(kGridProperties)}, // Map::2D::TivorFilePathBased
    {"TivorQzidFilePathBasedTextures", 0x71555f6au, {0x313b08dbu, 0u, 0u}, 1, 0xf5cefbd6u, 8, kQzidProperties, std::size(kQzidProperties)}, // Render::State::3D::TivorQzidFilePathBasedTextures
    {"FilePathBasedEffectData", 0xe045d93du, {0xe042d870u, 0u, 0u}, 1, 0xe042d870u, 0, kFilePathProperties, std::size(kFilePathProperties)}, // TivorUtil::FilePathBasedEffectData
    {"FilePathBasedEffectMeshData", 0x7e224dcau, {0xe042d870u, 0u, 0u}, 1, 0xe042d870u, 1, kFilePathProperties, std::size(kFilePathProperties)}, // TivorUtil::FilePathBasedEffectMeshData
    {"TivorFilePathBased", 0x8cc8b8c6u, {0xec5647e9u, 0u, 0u}, 1, 0xe042d870u, 2, kPlacedEffectProperties, std::size(kPlacedEffectProperties)}, // 3D::Displayset::Effect::TivorFilePathBased
    {"TivorFilePathBased", 0xa3a57dceu, {0x34f2ec8bu, 0u, 0u}, 1, 0xe042d870u, 3, kAnimationProperties, std::size(kAnimationProperties)}, // Animation::Data::Model::V1A::TivorFilePathBased
    {"FilePathBasedModelData", 0x8bee000fu, {0xe042d870u, 0u, 0u}, 1, 0xe042d870u, 4, kFilePathProperties, std::size(kFilePathProperties)}, // TivorUtil::FilePathBasedModelData
    {"TivorFilePathBased", 0xa30eb4c8u, {0x3b6f1dabu, 0u, 0u}, 1, 0xe042d870u, 5, kAnimationProperties, std::size(kAnimationProperties)}, // Animation::Data::Camera::V1A::TivorFilePathBased
};
// clang-format on

constexpr auto kRegistrars = MakeListedRegistrars<kTypes, std::size(kTypes), CPendingLoaderObjectTypeInfo>();

} // namespace

std::span<const TypeRegistrar> GetLoaderTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
