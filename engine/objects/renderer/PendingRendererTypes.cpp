// The 45 object types of the renderer objects and application settings, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the renderer builds these objects: render states, textures and render targets over the graphics
// device, shader resource objects and the application's setting objects read from the setting database;
// each type lists its properties and exports its placement where it has one. Until then each type answers
// its name, key and bases and refuses to make instances.
class CPendingRendererObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"NoiseParameter", 0x1094aeccu, {0xcdaa4e3du, 0u, 0u}, 1, 0x3a683488u, 2}, // Render::NoiseParameter
    {"PostEffectShader", 0x1d8d8bb6u, {0x772ed4ecu, 0u, 0u}, 1, 0x772ed4ecu, 0}, // Render::State::PostEffectShader
    {"PostEffect3Shader", 0xea69fa13u, {0x772ed4ecu, 0u, 0u}, 1, 0x772ed4ecu, 1}, // Render::State::PostEffect3Shader
    {"HLVertexShader", 0xd4e265bfu, {0x772ed4ecu, 0u, 0u}, 1, 0x772ed4ecu, 2}, // Render::State::HLVertexShader
    {"HLPixelShader", 0x847bf693u, {0x772ed4ecu, 0u, 0u}, 1, 0x772ed4ecu, 3}, // Render::State::HLPixelShader
    {"Rasterizer", 0x4b320191u, {0x772ed4ecu, 0u, 0u}, 1, 0x772ed4ecu, 4}, // Render::State::Rasterizer
    {"DepthStencil", 0xcd266273u, {0x772ed4ecu, 0u, 0u}, 1, 0x772ed4ecu, 5}, // Render::State::DepthStencil
    {"Blend", 0x78e5679du, {0x772ed4ecu, 0u, 0u}, 1, 0x772ed4ecu, 6}, // Render::State::Blend
    {"MRT", 0x71c4fdfbu, {0x772ed4ecu, 0u, 0u}, 1, 0x772ed4ecu, 7}, // Render::State::MRT
    {"Material", 0xc1242145u, {0x772ed4ecu, 0u, 0u}, 1, 0x772ed4ecu, 8}, // Render::State::Material
    {"Textures", 0x3059b9c3u, {0x313b08dbu, 0u, 0u}, 1, 0x313b08dbu, 0}, // Render::State::3D::Textures
    {"Animation", 0xcf80e1e7u, {0x3059b9c3u, 0u, 0u}, 1, 0x313b08dbu, 1}, // Render::State::3D::Textures::Animation
    {"StudioQzidFilePathBasedTextures", 0x7c39222bu, {0x313b08dbu, 0u, 0u}, 1, 0xca62491au, 18}, // Render::State::3D::StudioQzidFilePathBasedTextures
    {"StaticAttachUtil", 0x0b9f05cdu, {0x0e63fcf8u, 0u, 0u}, 1, 0x0e63fcf8u, 0}, // 3D::StaticAttachUtil
    {"PeriodicEmissionParams", 0x07b0b080u, {0x0e63fcf8u, 0u, 0u}, 1, 0xc5cdd5e0u, 5}, // 3D::PeriodicEmissionParams
    {"TivorCommonSetting", 0xdac911d7u, {0x6eddb107u, 0u, 0u}, 1, 0xe042d870u, 6}, // TivorCommonSetting
    {"TivorStageSetting", 0xe1d40600u, {0x6eddb107u, 0u, 0u}, 1, 0xe042d870u, 7}, // TivorStageSetting
    {"TivorEventSetting", 0x918c505cu, {0x6eddb107u, 0u, 0u}, 1, 0xe042d870u, 8}, // TivorEventSetting
    {"TivorScreenLayoutSetting", 0xa1a84f2cu, {0x6eddb107u, 0u, 0u}, 1, 0xe042d870u, 9}, // TivorScreenLayoutSetting
    {"TivorScreenLayoutCommonSetting", 0x8d034d41u, {0x6eddb107u, 0u, 0u}, 1, 0xe042d870u, 10}, // TivorScreenLayoutCommonSetting
    {"TivorCharacterSetting", 0xd186ceebu, {0x6eddb107u, 0u, 0u}, 1, 0xe042d870u, 11}, // TivorCharacterSetting
    {"TivorStageVisibilitySet", 0x1ca58ba0u, {0x6eddb107u, 0u, 0u}, 1, 0xe042d870u, 12}, // TivorStageVisibilitySet
    {"TivorSequenceSetting", 0x57dcfbc1u, {0x6eddb107u, 0u, 0u}, 1, 0xe042d870u, 13}, // TivorSequenceSetting
    {"TivorLineList", 0x849aa5beu, {0x3390f7d7u, 0u, 0u}, 1, 0xe042d870u, 14}, // 3D::Placeable::TivorLineList
    {"StandardManager", 0x3388bf09u, {0x20de8139u, 0u, 0u}, 1, 0x20de8139u, 0}, // UserInterface::StandardManager
    {"Resource", 0xc1b8bd7cu, {0x866465ceu, 0u, 0u}, 1, 0x866465ceu, 0}, // Video::Streamset::Resource
    {"Plane", 0xa099841eu, {0xb672faa2u, 0u, 0u}, 1, 0x5058fd9bu, 0}, // Render::Texture::Plane
    {"Cube", 0x4abdd02du, {0xb672faa2u, 0u, 0u}, 1, 0x5058fd9bu, 1}, // Render::Texture::Cube
    {"Volume", 0x8f4bd228u, {0xb672faa2u, 0u, 0u}, 1, 0x5058fd9bu, 2}, // Render::Texture::Volume
    {"Surface", 0x0f841de8u, {0x5058fd9bu, 0u, 0u}, 1, 0x5058fd9bu, 3}, // Render::Texture::RenderTarget::Surface
    {"Plane", 0x72233e17u, {0x5058fd9bu, 0u, 0u}, 1, 0x5058fd9bu, 4}, // Render::Texture::RenderTarget::Plane
    {"Cube", 0xf4adc3e6u, {0x5058fd9bu, 0u, 0u}, 1, 0x5058fd9bu, 5}, // Render::Texture::RenderTarget::Cube
    {"Array", 0xd8272294u, {0x5058fd9bu, 0u, 0u}, 1, 0x5058fd9bu, 6}, // Render::Texture::RenderTarget::Array
    {"CubeArray", 0x04f7dd1fu, {0x5058fd9bu, 0u, 0u}, 1, 0x5058fd9bu, 7}, // Render::Texture::RenderTarget::CubeArray
    {"DefaultColor", 0x1bfef619u, {0x5058fd9bu, 0u, 0u}, 1, 0x5058fd9bu, 8}, // Render::Texture::RenderTarget::DefaultColor
    {"CurrentColor", 0x7db88a91u, {0x5058fd9bu, 0u, 0u}, 1, 0x5058fd9bu, 9}, // Render::Texture::RenderTarget::CurrentColor
    {"DefaultDepth", 0xf3bd0179u, {0x5058fd9bu, 0u, 0u}, 1, 0x5058fd9bu, 10}, // Render::Texture::RenderTarget::DefaultDepth
    {"CurrentDepth", 0x557695f1u, {0x5058fd9bu, 0u, 0u}, 1, 0x5058fd9bu, 11}, // Render::Texture::RenderTarget::CurrentDepth
    {"Static", 0xff7dbfd4u, {0xb672faa2u, 0u, 0u}, 1, 0x5058fd9bu, 12}, // Render::Texture::Static
    {"StaticForSLE", 0xa51e3d31u, {0xb672faa2u, 0xff7dbfd4u, 0u}, 2, 0x5058fd9bu, 13}, // Render::Texture::StaticForSLE
    {"Video", 0xbbc7bf3du, {0xb672faa2u, 0u, 0u}, 1, 0x5058fd9bu, 14}, // Render::Texture::Video
    {"FontParameter", 0x9c1ced03u, {0xcdaa4e3du, 0u, 0u}, 1, 0x72b46941u, 5}, // Render::FontParameter
    {"FontsetWriterParameter", 0xc40552a0u, {0xcdaa4e3du, 0u, 0u}, 1, 0x72b46941u, 6}, // Render::FontsetWriterParameter
    {"FullSpecForwardRenderingParams", 0x675ce194u, {0xcdaa4e3du, 0u, 0u}, 1, 0x72b46941u, 7}, // Render::FullSpecForwardRenderingParams
    {"OffScreenRenderingParams", 0x8361f814u, {0xcdaa4e3du, 0u, 0u}, 1, 0x72b46941u, 8}, // Render::OffScreenRenderingParams
};
// clang-format on

constexpr auto kRegistrars =
    MakeListedRegistrars<kTypes, std::size(kTypes), CPendingRendererObjectTypeInfo>();

} // namespace

std::span<const TypeRegistrar> GetRendererTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
