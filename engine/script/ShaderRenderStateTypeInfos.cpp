// The 49 shader render-state object types, in registration order: 31
// after the State/3D "Shader" category, 18 after the State "2D" category.
// Each names the shader class whose render state it creates and the
// initializer that prepares it; its registrar is a labelled one, the label
// being the type's name.

#include "engine/script/TemplateObjectTypeInfos.h"

#include <cstdint>

// The shader classes the render states decorate.
namespace vexa {
class CClusterBoxCullingShader;
class CClusterLightCullingShader;
class CGrassShader;
class CHeightFogShader;
class CHorizonBasedAmbientOcclusionShader;
class CLPVInjectionShader;
class CLPVPropagationShader;
class CMakeAmbientSpecDiffShader;
class CObjectOcclusionShader;
class COutlineAdditionShader;
class CPhysicallyBased2DeferredDecalShader;
class CPhysicallyBased2DeferredShadingShader;
class CPhysicallyBased2MergeRLRShader;
class CPhysicallyBased2RippleShader;
class CPhysicallyBased2ScreenMapShader;
class CPhysicallyBased2SnowCoverShader;
class CPhysicallyBasedDeferredDecalShader;
class CPhysicallyBasedDeferredShadingShader;
class CPhysicallyBasedMergeRLRShader;
class CPhysicallyBasedRealtimeLocalReflectionShader;
class CPhysicallyBasedRippleShader;
class CPhysicallyBasedSnowCoverShader;
class CRainDropShader;
class CSDFOcclusionShader;
class CSDFUtilityShader;
class CScattering2FogPrePassShader;
class CScreenSpaceFogShader;
class CSimpleVolumeAmbientOcclusionShader;
class CSnowDropShader;
class CStandardShader;
class CVEXAEffectDepthShader;
class CVEXAEffectOutlineShader;
class CVEXAPhysicallyBased2EffectShader;
class CVEXAPhysicallyBasedEffectShader;
class CVolumetricFogScatterShader;
namespace scl {
class CLayoutShader;
} // namespace scl
} // namespace vexa

namespace pelk {
namespace impl_vexa {

// The render-pass shader classes of the framework side.
class CAORayTraceShader;
class CApplySSAOShader;
class CBMRayTraceShader;
class CEdgePass2Shader;
class CEdgePassShader;
class CLightPassShader;
class CPBRayTraceShader;
class CRasterUVShader;
class CReflectionPassShader;
class CSSSSShader;
class CVoxelizeShader;
class CWriteDirectOcclusionShader;
class CWritefShadowPassShader;

// The initializers of the material render states.
class CNullShaderInitializer;
class CDeferredShadingPassShaderInitializer;
class CDeferredShading2PassShaderInitializer;
class CGrassShaderInitializer;
class CVEXAEffectShaderInitializer;
class CVEXAEffect2ShaderInitializer;

} // namespace impl_vexa

namespace {

using namespace impl_vexa;

constexpr std::uint32_t kShaderCategory = kShaderRenderStateCategoryHash;
constexpr std::uint32_t k2DStateCategory = 0xca62491au;

// clang-format off
const TypeRegistrar kShaderRenderStateRegistrars[] = {
    {kShaderCategory, 0, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::scl::CLayoutShader, 0x90bef560u, 0>>, "ScreenLayout"},
    {kShaderCategory, 1, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CVEXAEffectShaderInitializer, vexa::CVEXAPhysicallyBasedEffectShader, 0x79a26fa5u, 0>>, "Effect"},
    {kShaderCategory, 2, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CVEXAEffect2ShaderInitializer, vexa::CVEXAPhysicallyBased2EffectShader, 0x0f191ad7u, 0>>, "Effect2"},
    {kShaderCategory, 3, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CVEXAEffectDepthShader, 0x2fb90c88u, 0>>, "EffectDepth"},
    {kShaderCategory, 4, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CVEXAEffectOutlineShader, 0xc30d3135u, 0>>, "Effect2Outline"},
    {kShaderCategory, 5, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CGrassShaderInitializer, vexa::CGrassShader, 0xc6394f4cu, 0>>, "Grass"},
    {kShaderCategory, 6, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CClusterBoxCullingShader, 0x02c993d5u, 0>>, "ClusterBoxCulling"},
    {kShaderCategory, 7, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CHeightFogShader, 0x64d4acedu, 0>>, "HeightFog"},
    {kShaderCategory, 8, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CScreenSpaceFogShader, 0x63ba44b4u, 0>>, "SSFog"},
    {kShaderCategory, 9, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CHorizonBasedAmbientOcclusionShader, 0x03dc8628u, 0>>, "SSAO"},
    {kShaderCategory, 10, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CSimpleVolumeAmbientOcclusionShader, 0xb13c6bc5u, 0>>, "SVAO"},
    {kShaderCategory, 11, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, CLightPassShader, 0x0a20a15du, 0>>, "LightPass"},
    {kShaderCategory, 12, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CDeferredShadingPassShaderInitializer, vexa::CPhysicallyBasedDeferredShadingShader, 0x41d80512u, 0>>, "DeferredShadingPass"},
    {kShaderCategory, 13, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CDeferredShading2PassShaderInitializer, vexa::CPhysicallyBased2DeferredShadingShader, 0x8687085eu, 0>>, "DeferredShading2Pass"},
    {kShaderCategory, 14, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CDeferredShadingPassShaderInitializer, CWritefShadowPassShader, 0xce6ca57eu, 0>>, "WritefShadowPass"},
    {kShaderCategory, 15, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CDeferredShading2PassShaderInitializer, CWriteDirectOcclusionShader, 0x2939b4b1u, 0>>, "WriteDirectOcclusion"},
    {kShaderCategory, 16, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, CReflectionPassShader, 0xcca31f3au, 0>>, "ReflectionPass"},
    {kShaderCategory, 17, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CPhysicallyBasedRealtimeLocalReflectionShader, 0x8f223821u, 0>>, "RealtimeLocalReflection"},
    {kShaderCategory, 18, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CDeferredShadingPassShaderInitializer, vexa::CPhysicallyBasedMergeRLRShader, 0x83fc8036u, 0>>, "MergeRLR"},
    {kShaderCategory, 19, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CDeferredShading2PassShaderInitializer, vexa::CPhysicallyBased2MergeRLRShader, 0x967526e8u, 0>>, "MergeRLR2"},
    {kShaderCategory, 20, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CPhysicallyBasedSnowCoverShader, 0x253faf8au, 0>>, "SnowCover"},
    {kShaderCategory, 21, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CPhysicallyBased2SnowCoverShader, 0x61dbdf18u, 0>>, "SnowCover2"},
    {kShaderCategory, 22, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CPhysicallyBasedRippleShader, 0x2c136e26u, 0>>, "Ripple"},
    {kShaderCategory, 23, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CPhysicallyBased2RippleShader, 0xc18a1958u, 0>>, "Ripple2"},
    {kShaderCategory, 24, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, CEdgePassShader, 0xc6e7b9e8u, 0>>, "EdgePass"},
    {kShaderCategory, 25, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, CSSSSShader, 0xc22ff2b6u, 0>>, "SSSS"},
    {kShaderCategory, 26, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CPhysicallyBasedDeferredDecalShader, 0x59ec22d7u, 0>>, "PhysicallyBasedDeferredDecal"},
    {kShaderCategory, 27, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CPhysicallyBased2DeferredDecalShader, 0xe69aad81u, 0>>, "PhysicallyBased2DeferredDecal"},
    {kShaderCategory, 28, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CPhysicallyBased2ScreenMapShader, 0xc78fe503u, 0>>, "PhysicallyBased2ScreenMap"},
    {kShaderCategory, 29, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CLPVInjectionShader, 0x51447b71u, 0>>, "LPVInjection"},
    {kShaderCategory, 30, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CLPVPropagationShader, 0x6a5b1d1cu, 0>>, "LPVPropagation"},
    {k2DStateCategory, 0, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, CVoxelizeShader, 0x48f274c8u, 0>>, "Voxelize"},
    {k2DStateCategory, 1, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, CAORayTraceShader, 0x06999d8du, 0>>, "AORayTrace"},
    {k2DStateCategory, 2, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, CPBRayTraceShader, 0xf977a309u, 0>>, "PBRayTrace"},
    {k2DStateCategory, 3, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, CBMRayTraceShader, 0x087e8010u, 0>>, "BMRayTrace"},
    {k2DStateCategory, 4, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, CRasterUVShader, 0x47ed4578u, 0>>, "RasterUV"},
    {k2DStateCategory, 5, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CClusterLightCullingShader, 0xe97f942au, 0>>, "ClusterLightCulling"},
    {k2DStateCategory, 6, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CVolumetricFogScatterShader, 0x50606be4u, 0>>, "VolumetricFogScatter"},
    {k2DStateCategory, 7, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CRainDropShader, 0xec656a13u, 0>>, "RainDrop"},
    {k2DStateCategory, 8, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CSnowDropShader, 0xcd5a3bc4u, 0>>, "SnowDrop"},
    {k2DStateCategory, 9, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CDeferredShadingPassShaderInitializer, CApplySSAOShader, 0x8db962d2u, 0>>, "ApplySSAO"},
    {k2DStateCategory, 10, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::COutlineAdditionShader, 0x5bd49c74u, 0>>, "OutlineAddition"},
    {k2DStateCategory, 11, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CMakeAmbientSpecDiffShader, 0x896435f1u, 0>>, "MakeSkyAmbient"},
    {k2DStateCategory, 12, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CSDFUtilityShader, 0x48755bbfu, 0>>, "SDFUtility"},
    {k2DStateCategory, 13, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CSDFOcclusionShader, 0xe4cb21feu, 0>>, "SDFOcclusion"},
    {k2DStateCategory, 14, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CObjectOcclusionShader, 0x63951c64u, 0>>, "ObjectOcclusion"},
    {k2DStateCategory, 15, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CScattering2FogPrePassShader, 0x52a963fau, 0>>, "Scattering2FogPrePass"},
    {k2DStateCategory, 16, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, CEdgePass2Shader, 0xd960609au, 0>>, "EdgePass2"},
    {k2DStateCategory, 17, &RegisterLabelledType<CTemplate3DShaderRenderStateObjectTypeInfo<CNullShaderInitializer, vexa::CStandardShader, 0xdfcdf56bu, 0>>, "Resolve4KGeometry"},
};
// clang-format on

} // namespace

std::span<const TypeRegistrar> GetShaderRenderStateTypeRegistrars()
{
    return kShaderRenderStateRegistrars;
}

} // namespace pelk
