#pragma once
// Pipeline state objects from the compact keys the display-list executor
// composes and caches by: blend, depth-stencil, rasterizer and sampler
// states. Each Describe* function turns a key into the GPU layer's
// description; each Create*FromKey makes the state object from it, hands a
// failure to the device's error sink and returns null then. A code the GPU
// layer has no value for (a blend factor code above 10, an operation code
// above 4) is passed on as an invalid value, so the layer refuses the state
// and the refusal is reported like any other.

#include "host/gpu/GpuDevice.h"

#include <cstdint>

namespace vexa {

class CGraphicsDevice;

// Blend key:
//   write-mask word: 4 bits per target (red 1, green 2, blue 4, alpha 8);
//   flags word: bits 0-7 blend enable per target, 8-11 source colour
//     factor, 12-15 destination colour factor, 16-18 colour operation,
//     19-22 source alpha factor, 23-26 destination alpha factor, 27-29 alpha
//     operation (all of target 0), bit 30 independent blending (targets 1-7
//     take their functions from their own words), bit 31 alpha to coverage;
//   per-target words of targets 1-7: bits 0-3 colour operation, 4-7 alpha
//     operation, 8-11 source colour factor, 12-15 source alpha factor,
//     16-19 destination colour factor, 20-23 destination alpha factor.
// Factor codes: 0 zero, 1 one, 2 source colour, 3 inverse source colour,
// 4 source alpha, 5 inverse source alpha, 6 destination colour, 7 inverse
// destination colour, 8 destination alpha, 9 inverse destination alpha,
// 10 source alpha saturated; as alpha factors 2, 3, 6 and 7 mean the
// matching alpha factors. Operation codes: 0 add, 1 subtract, 2 reverse
// subtract, 3 minimum, 4 maximum.
struct BlendStateKey {
    std::uint32_t m_nWriteMask = 0xFFFFFFFFu;
    std::uint32_t m_nFlags = 0;
    // Seven words, for targets 1-7; read only under bit 30 (null then:
    // every target takes target 0's functions).
    const std::uint32_t* m_pnTargetWords = nullptr;
};

// Depth-stencil key: flags bit 0 depth enable, bit 1 depth write, bits 2-4
// depth function, bit 5 stencil enable, bits 6-13 stencil read mask, bits
// 14-21 stencil write mask; front and back words: bits 0-2 fail operation,
// 3-5 depth-fail operation, 6-8 pass operation, 9-11 stencil function.
// Every code is the GPU value minus 1.
struct DepthStencilStateKey {
    std::uint32_t m_nFlags = 0;
    std::uint16_t m_nFront = 0;
    std::uint16_t m_nBack = 0;
};

// Rasterizer key: flags bit 0 wireframe, bits 1-2 cull code (1 none,
// 2 back, 3 front; 0, which the engine never sets, culls nothing), bit 3
// scissor, bit 4 multisample, bit 5 antialiased lines, bits 6-31 the
// constant depth bias (signed); then the slope-scaled bias.
struct RasterizerStateKey {
    std::uint32_t m_nFlags = 0;
    float m_fSlopeScaledBias = 0.0f;
};

// Sampler key: word A bits 0-1, 2-3, 4-5 the U, V, W address codes (0 wrap,
// 1 clamp, 2 mirror, 3 border), bits 6-9 the LOD limit, 10-11 the
// magnification, 12-13 the minification and 14-15 the mip filter code;
// word B bits 0-2 the anisotropy code (1, 2, 4, 6, 8, 10, 12, 16), bit 3
// comparison sampler, bits 4-6 the comparison function (GPU value minus 1);
// then the LOD bias.
struct SamplerStateKey {
    std::uint16_t m_nAddressAndFilter = 0;
    std::uint16_t m_nAnisotropyAndComparison = 0;
    float m_fLodBias = 0.0f;
};

// The filter value of magnification, minification and mip modes (0 point,
// 1 linear, 2 anisotropic; mip mode 0 no mipmapping, 1 point, 2 linear):
// 0x55 anisotropic when magnification is 2 or minification is 2 under a
// point or linear magnification, else 0x10 for linear minification, 0x04
// for linear magnification and 0x01 for linear mips; a mode above 2 gives
// 0. With bComparison 0x80 is added. *pfMaxLod becomes the largest float,
// or 0 when the modes are valid and the mip mode is 0.
std::uint32_t SamplerFilterFromModes(std::uint32_t nMagnification, std::uint32_t nMinification,
                                     std::uint32_t nMip, float* pfMaxLod, bool bComparison);

host::gpu::BlendDesc DescribeBlendKey(const BlendStateKey& key);
host::gpu::DepthStencilDesc DescribeDepthStencilKey(const DepthStencilStateKey& key);
host::gpu::RasterizerDesc DescribeRasterizerKey(const RasterizerStateKey& key);
host::gpu::SamplerDesc DescribeSamplerKey(const SamplerStateKey& key);

host::gpu::GpuRef<host::gpu::CGpuBlendState> CreateBlendStateFromKey(CGraphicsDevice* pDevice,
                                                                      const BlendStateKey& key);
host::gpu::GpuRef<host::gpu::CGpuDepthStencilState> CreateDepthStencilStateFromKey(CGraphicsDevice* pDevice,
                                                                                    const DepthStencilStateKey& key);
host::gpu::GpuRef<host::gpu::CGpuRasterizerState> CreateRasterizerStateFromKey(CGraphicsDevice* pDevice,
                                                                                const RasterizerStateKey& key);
host::gpu::GpuRef<host::gpu::CGpuSampler> CreateSamplerStateFromKey(CGraphicsDevice* pDevice,
                                                                     const SamplerStateKey& key);

} // namespace vexa
