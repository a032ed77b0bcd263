// The display-list executor on lavapipe: a back-buffer set pushed and
// cleared, a partial clear, a textured rectangle, a coloured quad, a
// triangle and a line drawn through the built-in screen shaders, read back
// from the offscreen swap chain.
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/Textures.h"
#include "tests/engine/gfx/device/VulkanTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace gfxtest {
namespace {

using namespace vexa;
using host::gpu::GpuRef;
using host::gpu::Result;

using VulkanExecutorTest = VulkanDeviceFixture;

TEST_F(VulkanExecutorTest, DrawsScreenPrimitivesIntoTheBackBuffer)
{
    CDisplayListExecutor* const pExecutor = CreateDeferredExecutor(m_pDevice, nullptr, nullptr, false);
    ASSERT_NE(pExecutor, nullptr);
    pExecutor->UseContext(m_pDevice->GetImmediateContext());
    const std::uint8_t texel[4] = {0, 255, 0, 255}; // green
    TextureObject* const pTexture = MakeOneTexelTexture(texel);
    ASSERT_NE(pTexture, nullptr);

    // Clear colours as R8G8B8A8 words (red in bits 0-7), vertex colours as
    // B8G8R8A8 words (red in bits 16-23); black clear. A partial clear
    // clears to the same colour as a whole one.
    RenderTargetSurface* const pColour = m_pDevice->GetColourSurface();
    ASSERT_TRUE(pExecutor->PushRenderTargets(&pColour, 1, nullptr, nullptr, nullptr, kClearColour, 0xFF000000u, 1.0f, 0));
    // A clear of the bottom strip only draws a blue quad there.
    const CDisplayListExecutor::ViewportRect strip{0, 160, 320, 20, 0.0f, 1.0f};
    const CDisplayListExecutor::ViewportRect whole{0, 0, 320, 180, 0.0f, 1.0f};
    pExecutor->SetViewports(1, &strip);
    pExecutor->Clear(kClearColour, 0xFFFF0000u, 1.0f, 0);
    pExecutor->SetViewports(1, &whole);
    pExecutor->EnterScreenMode();
    const float afWhole[4] = {0, 0, 1, 1};
    pExecutor->SetDrawMode(3, nullptr); // texture x colour
    pExecutor->BindTexture(4, 0, kDefaultSamplerKey, pTexture->m_description.m_views[0].Get());
    const float afTextured[4] = {20, 20, 100, 80};
    pExecutor->AddRect(afTextured, afWhole, 0xFFFFFFFFu, 0);
    pExecutor->SetDrawMode(0, nullptr); // colour only
    const float afQuad[8] = {120, 20, 200, 20, 120, 80, 200, 80};
    const float afQuadTexture[8] = {};
    pExecutor->AddQuad(afQuad, afQuadTexture, 0xFFFF0000u, 0);
    const float afTriangle[6] = {220, 20, 300, 20, 220, 100};
    const float afTriangleTexture[6] = {};
    pExecutor->AddTriangle(afTriangle, afTriangleTexture, 0xFF0000FFu, 0);
    pExecutor->AddLine(20, 150, 300, 150, 0xFFFFFFFFu, 0);
    pExecutor->LeaveScreenMode();
    pExecutor->PopRenderTargetSet(0);
    EXPECT_EQ(pExecutor->GetScreenBatchCount(), 4u);
    const std::vector<std::uint8_t> pixels = PresentAndReadBack();
    ASSERT_FALSE(pixels.empty());
    constexpr std::uint32_t nWidth = 320;

    // The expected B, G, R bytes of the B8G8R8A8 back buffer, within 2/255.
    struct Probe {
        std::uint32_t x, y;
        std::uint8_t b, g, r;
    };
    const Probe probes[] = {
        {60, 50, 0, 255, 0},     // textured rectangle: green
        {160, 50, 0, 0, 255},    // quad: red
        {240, 40, 255, 0, 0},    // triangle: blue
        {290, 90, 0, 0, 0},      // beside the triangle's long edge: clear colour
        {160, 150, 255, 255, 255}, // line
        {160, 155, 0, 0, 0},     // below it
        {10, 170, 255, 0, 0},    // the cleared strip: blue
        {10, 159, 0, 0, 0},      // just above it
        {10, 10, 0, 0, 0},
    };
    for (const Probe& p : probes) {
        const std::uint8_t* const pPixel = &pixels[(std::size_t{p.y} * nWidth + p.x) * 4];
        EXPECT_NEAR(pPixel[0], p.b, 2) << p.x << "," << p.y;
        EXPECT_NEAR(pPixel[1], p.g, 2) << p.x << "," << p.y;
        EXPECT_NEAR(pPixel[2], p.r, 2) << p.x << "," << p.y;
    }
    pTexture->Release();
}

// A depth target whose left half is 0.75 and right half 0.25 (a whole
// clear, then a partial one drawn as a quad) is copied scaled into a
// smaller depth target: drawn through the source's readable copy by the
// depth-writing screen shader, then read back through a staging copy.
TEST_F(VulkanExecutorTest, ScaledDepthCopyCarriesTheDepthValues)
{
    CDisplayListExecutor* const pExecutor = CreateDeferredExecutor(m_pDevice, nullptr, nullptr, false);
    ASSERT_NE(pExecutor, nullptr);
    host::gpu::IGpuContext* const pContext = m_pDevice->GetImmediateContext();
    pExecutor->UseContext(pContext);
    constexpr std::uint32_t kFloatDepth = 78; // 32-bit float depth
    TextureObject* const pSource = CreateRenderTarget(m_pDevice, 64, 64, 1, kFloatDepth, 0, 0);
    TextureObject* const pDestination = CreateRenderTarget(m_pDevice, 32, 32, 1, kFloatDepth, 0, 0);
    ASSERT_TRUE(pSource && pDestination);
    RenderTargetSurface* const pFrom = &pSource->m_pSurfaces[0];
    RenderTargetSurface* const pTo = &pDestination->m_pSurfaces[0];
    ASSERT_TRUE(pExecutor->PushRenderTargets(nullptr, 0, pFrom, nullptr, nullptr, kClearDepth, 0, 0.25f, 0));
    const CDisplayListExecutor::ViewportRect left{0, 0, 32, 64, 0.0f, 1.0f};
    const CDisplayListExecutor::ViewportRect whole{0, 0, 64, 64, 0.0f, 1.0f};
    pExecutor->SetViewports(1, &left);
    pExecutor->Clear(kClearDepth, 0, 0.75f, 0);
    pExecutor->SetViewports(1, &whole);
    const std::int32_t anSource[4] = {0, 0, 64, 64}, anDestination[4] = {0, 0, 32, 32};
    ASSERT_TRUE(pExecutor->CopyDepthRect(anSource, pTo, anDestination));
    pExecutor->PopRenderTargetSet(0);

    host::gpu::TextureDesc desc = pTo->m_texture->Desc();
    desc.usage = host::gpu::Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccessFlags = host::gpu::kCpuAccessRead;
    desc.miscFlags = 0;
    GpuRef<host::gpu::CGpuTexture> staging;
    ASSERT_EQ(m_pDevice->GetGpu()->CreateTexture(desc, nullptr, &staging), Result::Ok);
    ASSERT_EQ(pContext->CopyResource(staging.Get(), pTo->m_texture.Get()), Result::Ok);
    host::gpu::MappedSubresource mapped;
    ASSERT_EQ(pContext->Map(staging.Get(), 0, host::gpu::MapType::Read, 0, &mapped), Result::Ok);
    const auto depthAt = [&](std::uint32_t x, std::uint32_t y) {
        float f = 0.0f;
        std::memcpy(&f, static_cast<const std::uint8_t*>(mapped.data) + y * mapped.rowPitch + x * 4, 4);
        return f;
    };
    EXPECT_NEAR(depthAt(4, 16), 0.75f, 1e-3f);
    EXPECT_NEAR(depthAt(12, 4), 0.75f, 1e-3f);
    EXPECT_NEAR(depthAt(20, 16), 0.25f, 1e-3f);
    EXPECT_NEAR(depthAt(28, 28), 0.25f, 1e-3f);
    pContext->Unmap(staging.Get(), 0);
    pSource->Release();
    pDestination->Release();
}

} // namespace
} // namespace gfxtest
