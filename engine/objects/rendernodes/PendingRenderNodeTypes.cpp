// The 55 render-node types, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/framework/RenderGraph.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the render-graph nodes create their node instances (scene begin and end, the 3D passes, 2D
// sprites, video, script, post effects and render blocks) through the render-graph node interface and run
// their work in the render pass; until then each type answers its name, key and base, and no instance of it
// exists.
class CPendingRenderNodeTypeInfo final : public CListedTypeInfo<IRenderNodeTypeInfo> {
public:
    using CListedTypeInfo<IRenderNodeTypeInfo>::CListedTypeInfo;
    IRenderNode* CreateNode(CTask*, CFrameworkContext*, const CreationParameterList&) override { return nullptr; }
    void DestroyNode(CFrameworkContext*, IRenderNode*) override {}
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"BeginScene", 0xe2c0442au, {0x09deee27u, 0u, 0u}, 1, 0x09deee27u, 0}, // RenderNode::RenderTarget::BeginScene
    {"EndScene", 0x1f7c5cf8u, {0x09deee27u, 0u, 0u}, 1, 0x09deee27u, 1}, // RenderNode::RenderTarget::EndScene
    {"ClearScene", 0xcd713e46u, {0x09deee27u, 0u, 0u}, 1, 0x09deee27u, 2}, // RenderNode::RenderTarget::ClearScene
    {"HdrOutput", 0x28916ad0u, {0x09deee27u, 0u, 0u}, 1, 0x09deee27u, 3}, // RenderNode::RenderTarget::HdrOutput
    {"View", 0xfc64dcb6u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 0}, // RenderNode::3D::View
    {"OldEffect", 0xc3a7fc79u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 1}, // RenderNode::3D::OldEffect
    {"StaticScreenLayout", 0x48570415u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 2}, // RenderNode::3D::StaticScreenLayout
    {"StaticTerrain", 0x1c8f048au, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 3}, // RenderNode::3D::StaticTerrain
    {"StaticNature", 0x197e61c6u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 4}, // RenderNode::3D::StaticNature
    {"PrepareStaticNatureReflaction", 0xfd1176c6u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 5}, // RenderNode::3D::PrepareStaticNatureReflaction
    {"MergeNatureCloudAndPatternMap", 0x0eee9064u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 6}, // RenderNode::3D::MergeNatureCloudAndPatternMap
    {"NatureSky", 0x1709f9d7u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 7}, // RenderNode::3D::NatureSky
    {"SkyAmbient", 0xcad70bc8u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 8}, // RenderNode::3D::SkyAmbient
    {"RainDrop", 0xeba1dcf4u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 9}, // RenderNode::3D::RainDrop
    {"Fluid", 0x842ccdc7u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 10}, // RenderNode::3D::Fluid
    {"ViewSetting", 0x5f0a8446u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 11}, // RenderNode::3D::ViewSetting
    {"LightPass", 0xfa05a5eau, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 12}, // RenderNode::3D::LightPass
    {"ClusteredDeferredShadingPass", 0xfbd368b4u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 13}, // RenderNode::3D::ClusteredDeferredShadingPass
    {"ClusteredDeferredShading2Pass", 0xf103db00u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 14}, // RenderNode::3D::ClusteredDeferredShading2Pass
    {"TiledDeferredShadingPass", 0x6e817df7u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 15}, // RenderNode::3D::TiledDeferredShadingPass
    {"DeferredIndirectPass", 0x93ffbe0fu, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 16}, // RenderNode::3D::DeferredIndirectPass
    {"SSAO", 0x406cb6ffu, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 17}, // RenderNode::3D::SSAO
    {"ReflectionPass", 0xb06b232du, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 18}, // RenderNode::3D::ReflectionPass
    {"EdgePass", 0x9f649b3fu, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 19}, // RenderNode::3D::EdgePass
    {"CopyColorRenderTarget", 0x97299f9cu, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 20}, // RenderNode::3D::CopyColorRenderTarget
    {"SSSS", 0xa033e931u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 21}, // RenderNode::3D::SSSS
    {"ClusterLightCulling", 0x8c60743du, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 22}, // RenderNode::3D::ClusterLightCulling
    {"TileLightCulling", 0x04a1ba99u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 23}, // RenderNode::3D::TileLightCulling
    {"ClusterDecalCulling", 0x44b44454u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 24}, // RenderNode::3D::ClusterDecalCulling
    {"ClusterLasmapCulling", 0x8764d2c9u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 25}, // RenderNode::3D::ClusterLasmapCulling
    {"GrassVertexDisplacement", 0x9ba40b40u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 26}, // RenderNode::3D::GrassVertexDisplacement
    {"Tree2Wind", 0x1fccfa95u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 27}, // RenderNode::3D::Tree2Wind
    {"SnowDeform", 0xe76d8639u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 28}, // RenderNode::3D::SnowDeform
    {"TerrainCopyToTextureAtlas", 0x46a0bfbcu, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 29}, // RenderNode::3D::TerrainCopyToTextureAtlas
    {"RealtimeLocalReflectionPass", 0xac078655u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 30}, // RenderNode::3D::RealtimeLocalReflectionPass
    {"MergeRLRPass", 0x84e77ae2u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 31}, // RenderNode::3D::MergeRLRPass
    {"MergeRLR2Pass", 0xe1fe052eu, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 32}, // RenderNode::3D::MergeRLR2Pass
    {"GBufferEdit", 0xa82d6d40u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 33}, // RenderNode::3D::GBufferEdit
    {"Ripple", 0xc8a6c3c1u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 34}, // RenderNode::3D::Ripple
    {"VolumetricFogScatter", 0x3c0512c3u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 35}, // RenderNode::3D::VolumetricFogScatter
    {"SignedDistanceField", 0xebfe38e8u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 36}, // RenderNode::3D::SignedDistanceField
    {"ApplySSAOPass", 0xea12cd84u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 37}, // RenderNode::3D::ApplySSAOPass
    {"OutlineAdditionPass", 0xe25493e2u, {0xc0783d31u, 0u, 0u}, 1, 0xc0783d31u, 38}, // RenderNode::3D::OutlineAdditionPass
    {"Begin2D", 0xbcbbce57u, {0xc476ae52u, 0u, 0u}, 1, 0xc476ae52u, 0}, // RenderNode::2D::Begin2D
    {"End2D", 0x5a779925u, {0xc476ae52u, 0u, 0u}, 1, 0xc476ae52u, 1}, // RenderNode::2D::End2D
    {"DrawSprite", 0x8dbc11dbu, {0xc476ae52u, 0u, 0u}, 1, 0xc476ae52u, 2}, // RenderNode::2D::DrawSprite
    {"Player", 0x7aeb0b64u, {0x102c2d45u, 0u, 0u}, 1, 0x102c2d45u, 0}, // RenderNode::Video::Player
    {"Script", 0xc69d954du, {0xf211d022u, 0u, 0u}, 1, 0xf211d022u, 0}, // RenderNode::Util::Script
    {"ProfileEvent", 0x8392f933u, {0xf211d022u, 0u, 0u}, 1, 0xf211d022u, 1}, // RenderNode::Util::ProfileEvent
    {"Apply", 0xb2d30063u, {0xe15798b1u, 0u, 0u}, 1, 0xe15798b1u, 0}, // RenderNode::PostEffect::Apply
    {"Fade", 0x952cc20du, {0xe15798b1u, 0u, 0u}, 1, 0xe15798b1u, 1}, // RenderNode::PostEffect::Fade
    {"PrepareThinSurfaceBSDF", 0xc41f73b1u, {0xc0783d31u, 0u, 0u}, 1, 0xe15798b1u, 2}, // RenderNode::3D::PrepareThinSurfaceBSDF
    {"BeginCheckSkip", 0x5c8b904bu, {0x28537d69u, 0u, 0u}, 1, 0x28537d69u, 0}, // RenderNode::RenderBlock::BeginCheckSkip
    {"EndCheckSkip", 0x86a8b2fdu, {0x28537d69u, 0u, 0u}, 1, 0x28537d69u, 1}, // RenderNode::RenderBlock::EndCheckSkip
    {"RenderGraph", 0xc10c91f9u, {0xc0783d31u, 0u, 0u}, 1, 0x28537d69u, 2}, // RenderNode::3D::RenderGraph
};
// clang-format on
constexpr auto kRegistrars = MakeListedRegistrars<kTypes, std::size(kTypes), CPendingRenderNodeTypeInfo>();

} // namespace

std::span<const TypeRegistrar> GetRenderNodeTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
