// The state keys' translations into the GPU layer's descriptions, the
// sampler filter mapping, and the state objects made from keys over the
// headless back-end (failures reported).
#include "engine/gfx/device/GpuStateObjects.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "host/gpu/HeadlessGpu.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <cfloat>
#include <vector>

namespace gfxtest {
namespace {

using namespace vexa;
using host::gpu::AddressMode;
using host::gpu::BlendFactor;
using host::gpu::BlendOp;
using host::gpu::ComparisonFunc;
using host::gpu::CullMode;
using host::gpu::FilterMode;
using host::gpu::Result;
using host::gpu::StencilOp;

// A flags word of target 0's functions.
constexpr std::uint32_t BlendFlags(std::uint32_t nSrc, std::uint32_t nDest, std::uint32_t nOp, std::uint32_t nSrcAlpha,
                                   std::uint32_t nDestAlpha, std::uint32_t nOpAlpha)
{
    return nSrc << 8 | nDest << 12 | nOp << 16 | nSrcAlpha << 19 | nDestAlpha << 23 | nOpAlpha << 27;
}

// A per-target word.
constexpr std::uint32_t TargetWord(std::uint32_t nSrc, std::uint32_t nDest, std::uint32_t nOp,
                                   std::uint32_t nSrcAlpha, std::uint32_t nDestAlpha, std::uint32_t nOpAlpha)
{
    return nOp | nOpAlpha << 4 | nSrc << 8 | nSrcAlpha << 12 | nDest << 16 | nDestAlpha << 20;
}

TEST(GpuStateKeys, BlendFactorCodesMapThroughTheirColourAndAlphaColumns)
{
    struct SCase {
        std::uint32_t m_nCode;
        BlendFactor m_eColour, m_eAlpha;
    };
    const SCase cases[] = {
        {0, BlendFactor::Zero, BlendFactor::Zero},
        {1, BlendFactor::One, BlendFactor::One},
        {2, BlendFactor::SrcColor, BlendFactor::SrcAlpha},
        {3, BlendFactor::InvSrcColor, BlendFactor::InvSrcAlpha},
        {4, BlendFactor::SrcAlpha, BlendFactor::SrcAlpha},
        {5, BlendFactor::InvSrcAlpha, BlendFactor::InvSrcAlpha},
        {6, BlendFactor::DestColor, BlendFactor::DestAlpha},
        {7, BlendFactor::InvDestColor, BlendFactor::InvDestAlpha},
        {8, BlendFactor::DestAlpha, BlendFactor::DestAlpha},
        {9, BlendFactor::InvDestAlpha, BlendFactor::InvDestAlpha},
        {10, BlendFactor::SrcAlphaSat, BlendFactor::SrcAlphaSat},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_nCode);
        // The code as source and as destination, in colour and alpha, with
        // the other side 1 (one) so a swapped field shows.
        BlendStateKey key;
        key.m_nFlags = BlendFlags(c.m_nCode, 1, 0, c.m_nCode, 1, 0);
        host::gpu::BlendDesc desc = DescribeBlendKey(key);
        EXPECT_EQ(desc.targets[0].src, c.m_eColour);
        EXPECT_EQ(desc.targets[0].dest, BlendFactor::One);
        EXPECT_EQ(desc.targets[0].srcAlpha, c.m_eAlpha);
        EXPECT_EQ(desc.targets[0].destAlpha, BlendFactor::One);
        key.m_nFlags = BlendFlags(1, c.m_nCode, 0, 1, c.m_nCode, 0);
        desc = DescribeBlendKey(key);
        EXPECT_EQ(desc.targets[0].src, BlendFactor::One);
        EXPECT_EQ(desc.targets[0].dest, c.m_eColour);
        EXPECT_EQ(desc.targets[0].srcAlpha, BlendFactor::One);
        EXPECT_EQ(desc.targets[0].destAlpha, c.m_eAlpha);
    }
}

TEST(GpuStateKeys, BlendOperationCodesAreTheGpuValuesMinusOne)
{
    const BlendOp ops[] = {BlendOp::Add, BlendOp::Subtract, BlendOp::RevSubtract, BlendOp::Min, BlendOp::Max};
    for (std::uint32_t nCode = 0; nCode < 5; ++nCode) {
        BlendStateKey key;
        key.m_nFlags = BlendFlags(1, 0, nCode, 1, 0, 4 - nCode);
        const host::gpu::BlendDesc desc = DescribeBlendKey(key);
        EXPECT_EQ(desc.targets[0].op, ops[nCode]) << nCode;
        EXPECT_EQ(desc.targets[0].opAlpha, ops[4 - nCode]) << nCode;
    }
}

TEST(GpuStateKeys, TargetsTakeTheirOwnWordsOnlyUnderBit30)
{
    std::uint32_t anWords[7];
    for (std::uint32_t i = 0; i < 7; ++i) anWords[i] = TargetWord(4, 5, 0, 1, 0, 0);
    anWords[2] = TargetWord(6, 8, 2, 2, 9, 4); // target 3
    const std::uint32_t nTarget0 = BlendFlags(1, 0, 0, 1, 0, 0);

    struct SCase {
        const char* m_pszName;
        std::uint32_t m_nFlags;
        const std::uint32_t* m_pnWords;
        bool m_bOwnWords;
    };
    const SCase cases[] = {
        {"bit 30 with words", nTarget0 | 1u << 30, anWords, true},
        {"words without bit 30", nTarget0, anWords, false},
        {"bit 30 without words", nTarget0 | 1u << 30, nullptr, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        BlendStateKey key;
        key.m_nFlags = c.m_nFlags;
        key.m_pnTargetWords = c.m_pnWords;
        const host::gpu::BlendDesc desc = DescribeBlendKey(key);
        EXPECT_TRUE(desc.independentBlend);
        EXPECT_EQ(desc.targets[0].src, BlendFactor::One);
        EXPECT_EQ(desc.targets[0].dest, BlendFactor::Zero);
        const host::gpu::RenderTargetBlendDesc& third = desc.targets[3];
        const host::gpu::RenderTargetBlendDesc& other = desc.targets[5];
        if (c.m_bOwnWords) {
            EXPECT_EQ(third.src, BlendFactor::DestColor);
            EXPECT_EQ(third.dest, BlendFactor::DestAlpha);
            EXPECT_EQ(third.op, BlendOp::RevSubtract);
            EXPECT_EQ(third.srcAlpha, BlendFactor::SrcAlpha);
            EXPECT_EQ(third.destAlpha, BlendFactor::InvDestAlpha);
            EXPECT_EQ(third.opAlpha, BlendOp::Max);
            EXPECT_EQ(other.src, BlendFactor::SrcAlpha);
            EXPECT_EQ(other.dest, BlendFactor::InvSrcAlpha);
        } else {
            for (const host::gpu::RenderTargetBlendDesc* pTarget : {&third, &other}) {
                EXPECT_EQ(pTarget->src, BlendFactor::One);
                EXPECT_EQ(pTarget->dest, BlendFactor::Zero);
                EXPECT_EQ(pTarget->op, BlendOp::Add);
                EXPECT_EQ(pTarget->srcAlpha, BlendFactor::One);
            }
        }
    }
}

TEST(GpuStateKeys, BlendEnablesWriteMasksAndAlphaToCoverageArePerBit)
{
    BlendStateKey key;
    key.m_nWriteMask = 0x8F01342Fu; // targets 0-7: F 2 4 3 1 0 F 8
    key.m_nFlags = BlendFlags(1, 0, 0, 1, 0, 0) | 0x81u | 1u << 31;
    host::gpu::BlendDesc desc = DescribeBlendKey(key);
    const std::uint8_t anMasks[8] = {0xF, 0x2, 0x4, 0x3, 0x1, 0x0, 0xF, 0x8};
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(desc.targets[i].writeMask, anMasks[i]) << i;
        EXPECT_EQ(desc.targets[i].blendEnable, i == 0 || i == 7) << i;
    }
    EXPECT_TRUE(desc.alphaToCoverage);
    key.m_nFlags &= ~(1u << 31);
    EXPECT_FALSE(DescribeBlendKey(key).alphaToCoverage);
}

TEST(GpuStateKeys, DepthStencilCodesAreTheGpuValuesMinusOne)
{
    const ComparisonFunc funcs[8] = {ComparisonFunc::Never,   ComparisonFunc::Less,
                                     ComparisonFunc::Equal,   ComparisonFunc::LessEqual,
                                     ComparisonFunc::Greater, ComparisonFunc::NotEqual,
                                     ComparisonFunc::GreaterEqual, ComparisonFunc::Always};
    const StencilOp ops[8] = {StencilOp::Keep,    StencilOp::Zero,   StencilOp::Replace, StencilOp::IncrSat,
                              StencilOp::DecrSat, StencilOp::Invert, StencilOp::Incr,    StencilOp::Decr};
    for (std::uint32_t nCode = 0; nCode < 8; ++nCode) {
        SCOPED_TRACE(nCode);
        const std::uint32_t nOther = 7 - nCode;
        DepthStencilStateKey key;
        key.m_nFlags = nCode << 2;
        key.m_nFront = static_cast<std::uint16_t>(nCode | nOther << 3 | nCode << 6 | nOther << 9);
        key.m_nBack = static_cast<std::uint16_t>(nOther | nCode << 3 | nOther << 6 | nCode << 9);
        const host::gpu::DepthStencilDesc desc = DescribeDepthStencilKey(key);
        EXPECT_EQ(desc.depthFunc, funcs[nCode]);
        EXPECT_EQ(desc.front.failOp, ops[nCode]);
        EXPECT_EQ(desc.front.depthFailOp, ops[nOther]);
        EXPECT_EQ(desc.front.passOp, ops[nCode]);
        EXPECT_EQ(desc.front.func, funcs[nOther]);
        EXPECT_EQ(desc.back.failOp, ops[nOther]);
        EXPECT_EQ(desc.back.depthFailOp, ops[nCode]);
        EXPECT_EQ(desc.back.passOp, ops[nOther]);
        EXPECT_EQ(desc.back.func, funcs[nCode]);
    }
}

TEST(GpuStateKeys, DepthStencilSwitchesAndMasksComeFromTheirBits)
{
    struct SCase {
        std::uint32_t m_nFlags;
        bool m_bDepth, m_bWrite, m_bStencil;
        std::uint8_t m_nRead, m_nWriteMask;
    };
    const SCase cases[] = {
        // The executor's default: depth test and write, less, masks 0xff.
        {0x1u | 0x2u | 1u << 2 | 0xFFu << 6 | 0xFFu << 14, true, true, false, 0xFF, 0xFF},
        {0x2u | 0x20u | 0x0Fu << 6 | 0xF0u << 14, false, true, true, 0x0F, 0xF0},
        {0x1u | 0x80u << 6, true, false, false, 0x80, 0x00},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_nFlags);
        DepthStencilStateKey key;
        key.m_nFlags = c.m_nFlags;
        const host::gpu::DepthStencilDesc desc = DescribeDepthStencilKey(key);
        EXPECT_EQ(desc.depthEnable, c.m_bDepth);
        EXPECT_EQ(desc.depthWrite, c.m_bWrite);
        EXPECT_EQ(desc.stencilEnable, c.m_bStencil);
        EXPECT_EQ(desc.stencilReadMask, c.m_nRead);
        EXPECT_EQ(desc.stencilWriteMask, c.m_nWriteMask);
    }
}

TEST(GpuStateKeys, RasterizerCullCodesFillAndSwitches)
{
    struct SCase {
        std::uint32_t m_nFlags;
        CullMode m_eCull;
        host::gpu::FillMode m_eFill;
        bool m_bScissor, m_bMultisample, m_bLines;
    };
    const SCase cases[] = {
        {0u << 1, CullMode::None, host::gpu::FillMode::Solid, false, false, false},
        {1u << 1, CullMode::None, host::gpu::FillMode::Solid, false, false, false},
        {2u << 1 | 0x1, CullMode::Back, host::gpu::FillMode::Wireframe, false, false, false},
        {3u << 1 | 0x8, CullMode::Front, host::gpu::FillMode::Solid, true, false, false},
        {2u << 1 | 0x10, CullMode::Back, host::gpu::FillMode::Solid, false, true, false},
        {2u << 1 | 0x20, CullMode::Back, host::gpu::FillMode::Solid, false, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_nFlags);
        RasterizerStateKey key;
        key.m_nFlags = c.m_nFlags;
        const host::gpu::RasterizerDesc desc = DescribeRasterizerKey(key);
        EXPECT_EQ(desc.cullMode, c.m_eCull);
        EXPECT_EQ(desc.fillMode, c.m_eFill);
        EXPECT_EQ(desc.scissorEnable, c.m_bScissor);
        EXPECT_EQ(desc.multisampleEnable, c.m_bMultisample);
        EXPECT_EQ(desc.antialiasedLineEnable, c.m_bLines);
        EXPECT_TRUE(desc.frontCounterClockwise);
        EXPECT_TRUE(desc.depthClipEnable);
        EXPECT_EQ(desc.depthBiasClamp, 0.0f);
    }
}

TEST(GpuStateKeys, RasterizerDepthBiasIsSignedAboveBit6)
{
    const std::int32_t anBiases[] = {0, 1, 16777215, -1, -65535, (1 << 25) - 1, -(1 << 25)};
    for (const std::int32_t nBias : anBiases) {
        RasterizerStateKey key;
        key.m_nFlags = static_cast<std::uint32_t>(nBias) << 6 | 0x3Fu;
        key.m_fSlopeScaledBias = -2.5f;
        const host::gpu::RasterizerDesc desc = DescribeRasterizerKey(key);
        EXPECT_EQ(desc.depthBias, nBias);
        EXPECT_EQ(desc.slopeScaledDepthBias, -2.5f);
    }
}

TEST(GpuStateKeys, SamplerFilterFromModes)
{
    struct SCase {
        std::uint32_t m_nMag, m_nMin, m_nMip;
        bool m_bComparison;
        std::uint32_t m_nFilter;
        float m_fMaxLod;
    };
    const SCase cases[] = {
        {1, 1, 2, false, 0x15, FLT_MAX},
        {0, 1, 0, false, 0x10, 0.0f},
        {3, 0, 0, false, 0x00, FLT_MAX},
        {0, 0, 5, true, 0x80, FLT_MAX},
        {0, 0, 1, false, 0x00, FLT_MAX},
        {1, 0, 1, false, 0x04, FLT_MAX},
        {0, 0, 2, true, 0x81, FLT_MAX},
        {2, 0, 0, false, 0x55, 0.0f},
        {2, 2, 2, true, 0xD5, FLT_MAX},
        {0, 2, 1, true, 0xD5, FLT_MAX},
        {1, 2, 0, true, 0xD5, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.m_nMag << " " << c.m_nMin << " " << c.m_nMip << " " << c.m_bComparison);
        float fMaxLod = 123.0f;
        EXPECT_EQ(SamplerFilterFromModes(c.m_nMag, c.m_nMin, c.m_nMip, &fMaxLod, c.m_bComparison), c.m_nFilter);
        EXPECT_EQ(fMaxLod, c.m_fMaxLod);
    }
}

// A sampler key's word A.
constexpr std::uint16_t SamplerWordA(std::uint32_t nU, std::uint32_t nV, std::uint32_t nW, std::uint32_t nLodLimit,
                                     std::uint32_t nMag, std::uint32_t nMin, std::uint32_t nMip)
{
    return static_cast<std::uint16_t>(nU | nV << 2 | nW << 4 | nLodLimit << 6 | nMag << 10 | nMin << 12 | nMip << 14);
}

TEST(GpuStateKeys, SamplerKeysGiveFilterAddressingAnisotropyComparisonAndLodRange)
{
    struct SCase {
        const char* m_pszName;
        SamplerStateKey m_key;
        FilterMode m_eMin, m_eMag, m_eMip;
        bool m_bAnisotropic, m_bComparison;
        AddressMode m_eU, m_eV, m_eW;
        std::uint32_t m_nAnisotropy;
        ComparisonFunc m_eFunc;
        float m_fMinLod, m_fMaxLod;
    };
    const SCase cases[] = {
        // A texture's default key: linear, wrap, LOD limit 0, mips linear.
        {"trilinear wrap", {SamplerWordA(0, 0, 0, 0, 1, 1, 2), 0x30, 0.0f}, FilterMode::Linear, FilterMode::Linear,
         FilterMode::Linear, false, false, AddressMode::Wrap, AddressMode::Wrap, AddressMode::Wrap, 1,
         ComparisonFunc::LessEqual, 0.0f, FLT_MAX},
        {"no mips: LOD 0", {SamplerWordA(1, 2, 3, 5, 0, 1, 0), 0x0, 0.5f}, FilterMode::Linear, FilterMode::Point,
         FilterMode::Point, false, false, AddressMode::Clamp, AddressMode::Mirror, AddressMode::Border, 1,
         ComparisonFunc::Never, 0.0f, 0.0f},
        {"LOD limit 9", {SamplerWordA(3, 1, 0, 9, 0, 0, 1), 0x7, 0.0f}, FilterMode::Point, FilterMode::Point,
         FilterMode::Point, false, false, AddressMode::Border, AddressMode::Clamp, AddressMode::Wrap, 16,
         ComparisonFunc::Never, 9.0f, FLT_MAX},
        {"anisotropic comparison", {SamplerWordA(1, 1, 1, 0, 2, 2, 2), 0x8 | 3 << 4 | 5, 0.0f}, FilterMode::Linear,
         FilterMode::Linear, FilterMode::Linear, true, true, AddressMode::Clamp, AddressMode::Clamp, AddressMode::Clamp,
         10, ComparisonFunc::LessEqual, 0.0f, FLT_MAX},
        {"filter code 3: point", {SamplerWordA(0, 0, 0, 15, 3, 1, 2), 0x2, 0.0f}, FilterMode::Point, FilterMode::Point,
         FilterMode::Point, false, false, AddressMode::Wrap, AddressMode::Wrap, AddressMode::Wrap, 4,
         ComparisonFunc::Never, 15.0f, FLT_MAX},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        const host::gpu::SamplerDesc desc = DescribeSamplerKey(c.m_key);
        EXPECT_EQ(desc.minFilter, c.m_eMin);
        EXPECT_EQ(desc.magFilter, c.m_eMag);
        EXPECT_EQ(desc.mipFilter, c.m_eMip);
        EXPECT_EQ(desc.anisotropic, c.m_bAnisotropic);
        EXPECT_EQ(desc.comparison, c.m_bComparison);
        EXPECT_EQ(desc.addressU, c.m_eU);
        EXPECT_EQ(desc.addressV, c.m_eV);
        EXPECT_EQ(desc.addressW, c.m_eW);
        EXPECT_EQ(desc.maxAnisotropy, c.m_nAnisotropy);
        EXPECT_EQ(desc.comparisonFunc, c.m_eFunc);
        EXPECT_EQ(desc.mipLodBias, c.m_key.m_fLodBias);
        EXPECT_EQ(desc.minLod, c.m_fMinLod);
        EXPECT_EQ(desc.maxLod, c.m_fMaxLod);
        for (const float f : desc.borderColor) EXPECT_EQ(f, 0.0f);
    }
}

TEST(GpuStateKeys, AnisotropyCodes)
{
    const std::uint32_t anExpected[8] = {1, 2, 4, 6, 8, 10, 12, 16};
    for (std::uint16_t nCode = 0; nCode < 8; ++nCode) {
        const SamplerStateKey key{SamplerWordA(0, 0, 0, 0, 2, 2, 2), nCode, 0.0f};
        EXPECT_EQ(DescribeSamplerKey(key).maxAnisotropy, anExpected[nCode]) << nCode;
    }
}

class GpuStateObjectsTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
    }
    CGraphicsDevice* m_pDevice = nullptr;
};

TEST_F(GpuStateObjectsTest, StateObjectsCarryTheirKeysDescriptions)
{
    const std::uint32_t anWords[7] = {TargetWord(4, 5, 0, 4, 5, 0)};
    const BlendStateKey blendKey{0xFFFFFFFFu, BlendFlags(4, 5, 0, 4, 5, 0) | 0x3u | 1u << 30, anWords};
    const DepthStencilStateKey depthKey{0x1u | 0x2u | 3u << 2 | 0xFFu << 6 | 0xFFu << 14 | 0x20u, 0x0E07, 0x0E00};
    const RasterizerStateKey rasterizerKey{2u << 1 | 0x8u | 5u << 6, 1.5f};
    const SamplerStateKey samplerKey{SamplerWordA(1, 1, 0, 2, 1, 1, 1), 0x3, -0.5f};

    const auto blend = CreateBlendStateFromKey(m_pDevice, blendKey);
    const auto depth = CreateDepthStencilStateFromKey(m_pDevice, depthKey);
    const auto rasterizer = CreateRasterizerStateFromKey(m_pDevice, rasterizerKey);
    const auto sampler = CreateSamplerStateFromKey(m_pDevice, samplerKey);
    ASSERT_TRUE(blend && depth && rasterizer && sampler);
    const host::gpu::BlendDesc blendDesc = DescribeBlendKey(blendKey);
    const host::gpu::DepthStencilDesc depthDesc = DescribeDepthStencilKey(depthKey);
    const host::gpu::RasterizerDesc rasterizerDesc = DescribeRasterizerKey(rasterizerKey);
    const host::gpu::SamplerDesc samplerDesc = DescribeSamplerKey(samplerKey);
    for (std::uint32_t i = 0; i < host::gpu::kRenderTargetSlots; ++i) {
        const host::gpu::RenderTargetBlendDesc& made = blend->Description().targets[i];
        const host::gpu::RenderTargetBlendDesc& asked = blendDesc.targets[i];
        EXPECT_EQ(made.blendEnable, asked.blendEnable) << i;
        EXPECT_EQ(made.src, asked.src) << i;
        EXPECT_EQ(made.dest, asked.dest) << i;
        EXPECT_EQ(made.srcAlpha, asked.srcAlpha) << i;
        EXPECT_EQ(made.writeMask, asked.writeMask) << i;
    }
    EXPECT_EQ(depth->Description().depthFunc, depthDesc.depthFunc);
    EXPECT_EQ(depth->Description().front.failOp, depthDesc.front.failOp);
    EXPECT_EQ(depth->Description().front.func, depthDesc.front.func);
    EXPECT_EQ(depth->Description().stencilEnable, depthDesc.stencilEnable);
    EXPECT_EQ(rasterizer->Description().cullMode, rasterizerDesc.cullMode);
    EXPECT_EQ(rasterizer->Description().depthBias, rasterizerDesc.depthBias);
    EXPECT_EQ(rasterizer->Description().slopeScaledDepthBias, rasterizerDesc.slopeScaledDepthBias);
    EXPECT_EQ(rasterizer->Description().scissorEnable, rasterizerDesc.scissorEnable);
    EXPECT_EQ(sampler->Desc().minFilter, samplerDesc.minFilter);
    EXPECT_EQ(sampler->Desc().mipFilter, samplerDesc.mipFilter);
    EXPECT_EQ(sampler->Desc().addressU, samplerDesc.addressU);
    EXPECT_EQ(sampler->Desc().maxAnisotropy, samplerDesc.maxAnisotropy);
    EXPECT_EQ(sampler->Desc().minLod, samplerDesc.minLod);
    EXPECT_EQ(sampler->Desc().mipLodBias, samplerDesc.mipLodBias);
    EXPECT_EQ(blend->RefCount(), 1u);
    EXPECT_TRUE(m_sink.m_codes.empty());
}

TEST_F(GpuStateObjectsTest, StatesTheGpuRefusesAreReportedAndNull)
{
    // Factor code 11 and operation code 5 have no GPU value.
    EXPECT_FALSE(CreateBlendStateFromKey(m_pDevice, BlendStateKey{0xFFFFFFFFu, BlendFlags(11, 0, 0, 1, 0, 0), nullptr}));
    EXPECT_FALSE(CreateBlendStateFromKey(m_pDevice, BlendStateKey{0xFFFFFFFFu, BlendFlags(1, 0, 5, 1, 0, 0), nullptr}));
    const std::uint32_t anWords[7] = {0, 0, 0, 0, 0, 0, TargetWord(1, 0, 0, 15, 0, 0)};
    EXPECT_FALSE(CreateBlendStateFromKey(m_pDevice,
                                         BlendStateKey{0xFFFFFFFFu, BlendFlags(1, 0, 0, 1, 0, 0) | 1u << 30, anWords}));
    const std::int32_t nInvalid = static_cast<std::int32_t>(Result::InvalidArg);
    EXPECT_EQ(m_sink.m_codes, (std::vector<std::int32_t>{nInvalid, nInvalid, nInvalid}));

    m_sink.m_codes.clear();
    for (std::uint32_t nState = 0; nState < 4; ++nState) {
        LastFaultingDevice()->FailCreation(1, Result::OutOfMemory);
        bool bMade = true;
        switch (nState) {
        case 0: bMade = static_cast<bool>(CreateBlendStateFromKey(m_pDevice, BlendStateKey{})); break;
        case 1: bMade = static_cast<bool>(CreateDepthStencilStateFromKey(m_pDevice, DepthStencilStateKey{})); break;
        case 2: bMade = static_cast<bool>(CreateRasterizerStateFromKey(m_pDevice, RasterizerStateKey{})); break;
        default: bMade = static_cast<bool>(CreateSamplerStateFromKey(m_pDevice, SamplerStateKey{})); break;
        }
        EXPECT_FALSE(bMade) << nState;
    }
    const std::int32_t nOutOfMemory = static_cast<std::int32_t>(Result::OutOfMemory);
    EXPECT_EQ(m_sink.m_codes, std::vector<std::int32_t>(4, nOutOfMemory));
}

} // namespace
} // namespace gfxtest
