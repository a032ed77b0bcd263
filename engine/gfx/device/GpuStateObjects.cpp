#include "engine/gfx/device/GpuStateObjects.h"

#include "engine/gfx/device/GraphicsDevice.h"

#include <algorithm>
#include <cfloat>

namespace vexa {

using host::gpu::BlendFactor;
using host::gpu::GpuRef;

namespace {

constexpr std::uint32_t Bits(std::uint32_t nWord, std::uint32_t nFirst, std::uint32_t nCount)
{
    return (nWord >> nFirst) & ((1u << nCount) - 1);
}

// Factor codes 0-10 as colour and as alpha factors; codes above have no
// GPU value (0, which the GPU layer refuses).
constexpr BlendFactor kColourFactors[16] = {
    BlendFactor::Zero,        BlendFactor::One,       BlendFactor::SrcColor,     BlendFactor::InvSrcColor,
    BlendFactor::SrcAlpha,    BlendFactor::InvSrcAlpha, BlendFactor::DestColor,  BlendFactor::InvDestColor,
    BlendFactor::DestAlpha,   BlendFactor::InvDestAlpha, BlendFactor::SrcAlphaSat, BlendFactor{},
    BlendFactor{},            BlendFactor{},          BlendFactor{},             BlendFactor{},
};
constexpr BlendFactor kAlphaFactors[16] = {
    BlendFactor::Zero,        BlendFactor::One,       BlendFactor::SrcAlpha,     BlendFactor::InvSrcAlpha,
    BlendFactor::SrcAlpha,    BlendFactor::InvSrcAlpha, BlendFactor::DestAlpha,  BlendFactor::InvDestAlpha,
    BlendFactor::DestAlpha,   BlendFactor::InvDestAlpha, BlendFactor::SrcAlphaSat, BlendFactor{},
    BlendFactor{},            BlendFactor{},          BlendFactor{},             BlendFactor{},
};

// The functions of one target: factor and operation codes.
struct SBlendFunctions {
    std::uint32_t m_nSrc, m_nDest, m_nOp, m_nSrcAlpha, m_nDestAlpha, m_nOpAlpha;
};

SBlendFunctions FunctionsOfFlags(std::uint32_t nFlags)
{
    return {Bits(nFlags, 8, 4),  Bits(nFlags, 12, 4), Bits(nFlags, 16, 3),
            Bits(nFlags, 19, 4), Bits(nFlags, 23, 4), Bits(nFlags, 27, 3)};
}

SBlendFunctions FunctionsOfTargetWord(std::uint32_t nWord)
{
    return {Bits(nWord, 8, 4),  Bits(nWord, 16, 4), Bits(nWord, 0, 4),
            Bits(nWord, 12, 4), Bits(nWord, 20, 4), Bits(nWord, 4, 4)};
}

void ApplyFunctions(const SBlendFunctions& f, host::gpu::RenderTargetBlendDesc* pTarget)
{
    pTarget->src = kColourFactors[f.m_nSrc];
    pTarget->dest = kColourFactors[f.m_nDest];
    pTarget->op = static_cast<host::gpu::BlendOp>(f.m_nOp + 1);
    pTarget->srcAlpha = kAlphaFactors[f.m_nSrcAlpha];
    pTarget->destAlpha = kAlphaFactors[f.m_nDestAlpha];
    pTarget->opAlpha = static_cast<host::gpu::BlendOp>(f.m_nOpAlpha + 1);
}

host::gpu::StencilFaceDesc DescribeStencilFace(std::uint16_t nWord)
{
    host::gpu::StencilFaceDesc face;
    face.failOp = static_cast<host::gpu::StencilOp>(Bits(nWord, 0, 3) + 1);
    face.depthFailOp = static_cast<host::gpu::StencilOp>(Bits(nWord, 3, 3) + 1);
    face.passOp = static_cast<host::gpu::StencilOp>(Bits(nWord, 6, 3) + 1);
    face.func = static_cast<host::gpu::ComparisonFunc>(Bits(nWord, 9, 3) + 1);
    return face;
}

constexpr host::gpu::AddressMode kAddressModes[4] = {host::gpu::AddressMode::Wrap, host::gpu::AddressMode::Clamp,
                                                      host::gpu::AddressMode::Mirror, host::gpu::AddressMode::Border};
constexpr std::uint32_t kAnisotropies[8] = {1, 2, 4, 6, 8, 10, 12, 16};

constexpr std::uint32_t kFilterMipLinear = 0x01;
constexpr std::uint32_t kFilterMagLinear = 0x04;
constexpr std::uint32_t kFilterMinLinear = 0x10;
constexpr std::uint32_t kFilterAnisotropic = 0x55;
constexpr std::uint32_t kFilterComparison = 0x80;

} // namespace

std::uint32_t SamplerFilterFromModes(std::uint32_t nMagnification, std::uint32_t nMinification, std::uint32_t nMip,
                                     float* pfMaxLod, bool bComparison)
{
    const std::uint32_t nComparison = bComparison ? kFilterComparison : 0;
    if (pfMaxLod) *pfMaxLod = FLT_MAX;
    if (nMagnification > 2 || nMinification > 2 || nMip > 2) return nComparison;
    if (pfMaxLod && nMip == 0) *pfMaxLod = 0.0f;
    if (nMagnification == 2 || nMinification == 2) return kFilterAnisotropic | nComparison;
    std::uint32_t nFilter = 0;
    if (nMinification == 1) nFilter |= kFilterMinLinear;
    if (nMagnification == 1) nFilter |= kFilterMagLinear;
    if (nMip == 2) nFilter |= kFilterMipLinear;
    return nFilter | nComparison;
}

host::gpu::BlendDesc DescribeBlendKey(const BlendStateKey& key)
{
    host::gpu::BlendDesc desc;
    desc.alphaToCoverage = (key.m_nFlags >> 31) != 0;
    desc.independentBlend = true;
    const SBlendFunctions first = FunctionsOfFlags(key.m_nFlags);
    const bool bPerTarget = (key.m_nFlags & (1u << 30)) && key.m_pnTargetWords;
    for (std::uint32_t i = 0; i < host::gpu::kRenderTargetSlots; ++i) {
        host::gpu::RenderTargetBlendDesc& target = desc.targets[i];
        ApplyFunctions(i > 0 && bPerTarget ? FunctionsOfTargetWord(key.m_pnTargetWords[i - 1]) : first, &target);
        target.blendEnable = Bits(key.m_nFlags, i, 1) != 0;
        target.writeMask = static_cast<std::uint8_t>(Bits(key.m_nWriteMask, 4 * i, 4));
    }
    return desc;
}

host::gpu::DepthStencilDesc DescribeDepthStencilKey(const DepthStencilStateKey& key)
{
    host::gpu::DepthStencilDesc desc;
    desc.depthEnable = Bits(key.m_nFlags, 0, 1) != 0;
    desc.depthWrite = Bits(key.m_nFlags, 1, 1) != 0;
    desc.depthFunc = static_cast<host::gpu::ComparisonFunc>(Bits(key.m_nFlags, 2, 3) + 1);
    desc.stencilEnable = Bits(key.m_nFlags, 5, 1) != 0;
    desc.stencilReadMask = static_cast<std::uint8_t>(Bits(key.m_nFlags, 6, 8));
    desc.stencilWriteMask = static_cast<std::uint8_t>(Bits(key.m_nFlags, 14, 8));
    desc.front = DescribeStencilFace(key.m_nFront);
    desc.back = DescribeStencilFace(key.m_nBack);
    return desc;
}

host::gpu::RasterizerDesc DescribeRasterizerKey(const RasterizerStateKey& key)
{
    host::gpu::RasterizerDesc desc;
    desc.fillMode = Bits(key.m_nFlags, 0, 1) ? host::gpu::FillMode::Wireframe : host::gpu::FillMode::Solid;
    switch (Bits(key.m_nFlags, 1, 2)) {
    case 2: desc.cullMode = host::gpu::CullMode::Back; break;
    case 3: desc.cullMode = host::gpu::CullMode::Front; break;
    default: desc.cullMode = host::gpu::CullMode::None; break; // 1, and 0 that no key sets
    }
    desc.frontCounterClockwise = true;
    desc.depthBias = static_cast<std::int32_t>(key.m_nFlags) >> 6;
    desc.depthBiasClamp = 0.0f;
    desc.slopeScaledDepthBias = key.m_fSlopeScaledBias;
    desc.depthClipEnable = true;
    desc.scissorEnable = Bits(key.m_nFlags, 3, 1) != 0;
    desc.multisampleEnable = Bits(key.m_nFlags, 4, 1) != 0;
    desc.antialiasedLineEnable = Bits(key.m_nFlags, 5, 1) != 0;
    return desc;
}

host::gpu::SamplerDesc DescribeSamplerKey(const SamplerStateKey& key)
{
    const std::uint32_t a = key.m_nAddressAndFilter;
    const std::uint32_t b = key.m_nAnisotropyAndComparison;
    host::gpu::SamplerDesc desc;
    float fLargestLod = FLT_MAX;
    const bool bComparison = Bits(b, 3, 1) != 0;
    const std::uint32_t nFilter = SamplerFilterFromModes(Bits(a, 10, 2), Bits(a, 12, 2), Bits(a, 14, 2),
                                                         &fLargestLod, bComparison);
    desc.anisotropic = (nFilter & kFilterAnisotropic) == kFilterAnisotropic;
    desc.minFilter = nFilter & kFilterMinLinear ? host::gpu::FilterMode::Linear : host::gpu::FilterMode::Point;
    desc.magFilter = nFilter & kFilterMagLinear ? host::gpu::FilterMode::Linear : host::gpu::FilterMode::Point;
    desc.mipFilter = nFilter & kFilterMipLinear ? host::gpu::FilterMode::Linear : host::gpu::FilterMode::Point;
    desc.comparison = (nFilter & kFilterComparison) != 0;
    desc.addressU = kAddressModes[Bits(a, 0, 2)];
    desc.addressV = kAddressModes[Bits(a, 2, 2)];
    desc.addressW = kAddressModes[Bits(a, 4, 2)];
    desc.mipLodBias = key.m_fLodBias;
    desc.maxAnisotropy = kAnisotropies[Bits(b, 0, 3)];
    desc.comparisonFunc = static_cast<host::gpu::ComparisonFunc>(Bits(b, 4, 3) + 1);
    for (float& f : desc.borderColor) f = 0.0f;
    desc.minLod = std::min(static_cast<float>(Bits(a, 6, 4)), fLargestLod);
    desc.maxLod = fLargestLod;
    return desc;
}

GpuRef<host::gpu::CGpuBlendState> CreateBlendStateFromKey(CGraphicsDevice* pDevice, const BlendStateKey& key)
{
    GpuRef<host::gpu::CGpuBlendState> state;
    if (!pDevice || pDevice->Report(pDevice->GetGpu()->CreateBlendState(DescribeBlendKey(key), &state)))
        return nullptr;
    return state;
}

GpuRef<host::gpu::CGpuDepthStencilState> CreateDepthStencilStateFromKey(CGraphicsDevice* pDevice,
                                                                         const DepthStencilStateKey& key)
{
    GpuRef<host::gpu::CGpuDepthStencilState> state;
    if (!pDevice ||
        pDevice->Report(pDevice->GetGpu()->CreateDepthStencilState(DescribeDepthStencilKey(key), &state)))
        return nullptr;
    return state;
}

GpuRef<host::gpu::CGpuRasterizerState> CreateRasterizerStateFromKey(CGraphicsDevice* pDevice,
                                                                     const RasterizerStateKey& key)
{
    GpuRef<host::gpu::CGpuRasterizerState> state;
    if (!pDevice || pDevice->Report(pDevice->GetGpu()->CreateRasterizerState(DescribeRasterizerKey(key), &state)))
        return nullptr;
    return state;
}

GpuRef<host::gpu::CGpuSampler> CreateSamplerStateFromKey(CGraphicsDevice* pDevice, const SamplerStateKey& key)
{
    GpuRef<host::gpu::CGpuSampler> sampler;
    if (!pDevice || pDevice->Report(pDevice->GetGpu()->CreateSampler(DescribeSamplerKey(key), &sampler)))
        return nullptr;
    return sampler;
}

} // namespace vexa
