// The device on lavapipe: its initialisation with the built-in shaders
// translated for Vulkan, the multisample limits Vulkan reports, and pixels
// drawn by the built-in shaders read back from the offscreen swap chain, and
// typed-buffer contents read back through their maps.
#include "engine/gfx/device/GraphicsDevice.h"

#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/PendingGpuCreation.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace gfxtest {
namespace {

using namespace vexa;
using host::gpu::GpuRef;
using host::gpu::Result;

// SDL's dummy video driver and lavapipe, unless the caller named a driver.
// The driver stays loaded: unloaded with the last instance, its static
// allocations would count as leaks of no known module.
void PrepareVulkanEnvironment()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
    if (std::getenv("VK_ICD_FILENAMES") || std::getenv("VK_DRIVER_FILES")) return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/vulkan/icd.d", error)) {
        if (entry.path().filename().string().rfind("lvp_icd", 0) == 0) {
            setenv("VK_ICD_FILENAMES", entry.path().c_str(), 1);
            return;
        }
    }
}

class VulkanDeviceTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        PrepareVulkanEnvironment();
        GpuRef<host::gpu::IGpuDevice> probe;
        host::gpu::GpuDeviceSettings probeSettings;
        probeSettings.backend = host::gpu::GpuBackend::Vulkan;
        if (host::gpu::Failed(host::gpu::CreateGpuDevice(probeSettings, &probe))) {
            if (std::getenv("GORV_REQUIRE_VULKAN")) FAIL() << "no Vulkan device";
            GTEST_SKIP() << "no Vulkan device";
        }
        m_settings.m_pfnCreateGpu = nullptr;
        m_settings.m_eBackend = host::gpu::GpuBackend::Vulkan;
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
    }

    // Draws one quad over the whole target with the built-in vertex shader
    // and a built-in pixel shader, presents, and returns the pixel at (x, y).
    std::uint32_t DrawQuad(std::uint32_t nPixelShader, std::uint32_t nColour, const float afPixelConstants[4],
                           host::gpu::CGpuView* pTexture, std::uint32_t nX, std::uint32_t nY)
    {
        host::gpu::IGpuDevice* const pGpu = m_pDevice->GetGpu();
        host::gpu::IGpuContext* const pContext = m_pDevice->GetImmediateContext();
        struct SVertex {
            float x, y, z;
            std::uint32_t colour;
            float u, v;
        };
        const SVertex vertices[6] = {{-1, -1, 0, nColour, 0, 1}, {-1, 1, 0, nColour, 0, 0}, {1, 1, 0, nColour, 1, 0},
                                     {-1, -1, 0, nColour, 0, 1}, {1, 1, 0, nColour, 1, 0},  {1, -1, 0, nColour, 1, 1}};
        VertexBufferObject* const pVertices = CreateVertexBuffer(m_pDevice, vertices, sizeof vertices, 0);
        const float afVertexConstants[8] = {1, 1, 0, 0, 1, 1, 1, 1}; // vexaViewport, vexaColorScale
        host::gpu::BufferDesc constantDesc;
        constantDesc.byteWidth = 32;
        constantDesc.bindFlags = host::gpu::kBindConstantBuffer;
        const host::gpu::SubresourceData vertexData{afVertexConstants, 32, 32};
        const host::gpu::SubresourceData pixelData{afPixelConstants, 16, 16};
        GpuRef<host::gpu::CGpuBuffer> vertexConstants, pixelConstants;
        EXPECT_EQ(pGpu->CreateBuffer(constantDesc, &vertexData, &vertexConstants), Result::Ok);
        constantDesc.byteWidth = 16;
        EXPECT_EQ(pGpu->CreateBuffer(constantDesc, &pixelData, &pixelConstants), Result::Ok);
        const host::gpu::InputElementDesc elements[3] = {
            {"POSITION", 0, host::gpu::Format::R32G32B32_Float, 0, 0},
            {"COLOR", 0, host::gpu::Format::R8G8B8A8_Unorm, 0, 12},
            {"TEXCOORD", 0, host::gpu::Format::R32G32_Float, 0, 16},
        };
        GpuRef<host::gpu::CGpuInputLayout> layout;
        EXPECT_EQ(pGpu->CreateInputLayout(elements, 3, m_pDevice->GetBuiltInVertexShader()->m_shader.Get(), &layout),
                  Result::Ok);

        host::gpu::CGpuView* const pTarget = m_pDevice->GetColourSurface()->m_targetView.Get();
        const float afClear[4] = {0, 0, 0, 1};
        pContext->ClearRenderTargetView(pTarget, afClear);
        pContext->SetRenderTargets(1, &pTarget, nullptr);
        const host::gpu::Viewport viewport{0, 0, 320, 180, 0, 1};
        pContext->SetViewports(1, &viewport);
        pContext->SetShader(host::gpu::ShaderStage::Vertex, m_pDevice->GetBuiltInVertexShader()->m_shader.Get());
        pContext->SetShader(host::gpu::ShaderStage::Pixel,
                            m_pDevice->GetBuiltInPixelShader(nPixelShader)->m_shader.Get());
        host::gpu::CGpuBuffer* const pVertexConstants = vertexConstants.Get();
        host::gpu::CGpuBuffer* const pPixelConstants = pixelConstants.Get();
        pContext->SetConstantBuffers(host::gpu::ShaderStage::Vertex, 0, 1, &pVertexConstants);
        pContext->SetConstantBuffers(host::gpu::ShaderStage::Pixel, 0, 1, &pPixelConstants);
        if (pTexture) pContext->SetShaderResources(host::gpu::ShaderStage::Pixel, 0, 1, &pTexture);
        host::gpu::CGpuSampler* const pSampler = m_pDevice->GetBuiltInSampler();
        pContext->SetSamplers(host::gpu::ShaderStage::Pixel, 0, 1, &pSampler);
        pContext->SetInputLayout(layout.Get());
        host::gpu::CGpuBuffer* const pBuffer = pVertices->m_buffer.Get();
        const std::uint32_t nStride = sizeof(SVertex), nOffset = 0;
        pContext->SetVertexBuffers(0, 1, &pBuffer, &nStride, &nOffset);
        pContext->SetPrimitiveTopology(host::gpu::PrimitiveTopology::TriangleList);
        EXPECT_EQ(pContext->Draw(6, 0), Result::Ok);
        pContext->ClearState();
        EXPECT_EQ(m_pDevice->GetSwapChain()->Present(0, 0), Result::Ok);
        std::vector<std::uint8_t> pixels;
        std::uint32_t nWidth = 0, nHeight = 0;
        EXPECT_EQ(m_pDevice->GetSwapChain()->ReadPresentedImage(&pixels, &nWidth, &nHeight), Result::Ok);
        pVertices->Release();
        if (pixels.size() < std::size_t{nWidth} * nHeight * 4 || nX >= nWidth || nY >= nHeight) return 0;
        std::uint32_t nPixel;
        std::memcpy(&nPixel, &pixels[(std::size_t{nY} * nWidth + nX) * 4], 4);
        return nPixel;
    }

    CGraphicsDevice* m_pDevice = nullptr;
};

TEST_F(VulkanDeviceTest, InitialisesWithTheBuiltInShadersAndLavapipesSampleLimits)
{
    EXPECT_TRUE(m_sink.m_codes.empty());
    EXPECT_EQ(m_pDevice->GetGpu()->Backend(), host::gpu::GpuBackend::Vulkan);
    for (std::uint32_t nSlot = 0; nSlot < kBuiltInPixelShaderCount; ++nSlot)
        EXPECT_EQ(m_pDevice->GetBuiltInPixelShader(nSlot) != nullptr, nSlot != 5) << nSlot;
    EXPECT_EQ(m_pDevice->GetMultisampleQuality(0), 0u);
    // Lavapipe renders 1 and 4 samples, never 2.
    EXPECT_EQ(m_pDevice->GetMultisampleQuality(1), 0xFFFFFFFFu);
    EXPECT_NE(m_pDevice->GetMultisampleQuality(2), 0xFFFFFFFFu);
}

TEST_F(VulkanDeviceTest, BuiltInShadersDrawTheirColours)
{
    // B8G8R8A8 back buffer in sRGB: check channels in the stored bytes.
    const float afPass[4] = {0, 0, 0, 0};
    const float afReject[4] = {-2, 0, 0, 0};
    // Colour 0xFF0000FF as R8G8B8A8 bytes: red 255, alpha 255.
    const std::uint32_t nRed = 0xFF0000FFu;
    const std::uint32_t nPixel = DrawQuad(0, nRed, afPass, nullptr, 160, 90);
    EXPECT_EQ(nPixel & 0x00FFFFFFu, 0x00FF0000u) << std::hex << nPixel; // B, G, R bytes: 0, 0, 255
    // vATest.x of -2 discards every pixel: the clear colour stays.
    EXPECT_EQ(DrawQuad(0, nRed, afReject, nullptr, 160, 90) & 0x00FFFFFFu, 0u);

    // Shader 3 multiplies a texture by the colour.
    TextureObject* const pTexture = CreateTextureObject(m_pDevice, 1, 1, 0, 1, 0, true);
    ASSERT_NE(pTexture, nullptr);
    void* pData = nullptr;
    ASSERT_NE(MapTexture(pTexture, &pData, 0, kMapDiscard), 0u);
    const std::uint8_t texel[4] = {0, 255, 0, 255}; // green
    std::memcpy(pData, texel, 4);
    UnmapTexture(pTexture, 0);
    const std::uint32_t nWhite = 0xFFFFFFFFu;
    const std::uint32_t nTextured = DrawQuad(3, nWhite, afPass, pTexture->m_description.m_views[0].Get(), 100, 50);
    EXPECT_EQ(nTextured & 0x00FFFFFFu, 0x0000FF00u) << std::hex << nTextured;
    pTexture->Release();
}

TEST_F(VulkanDeviceTest, TypedBufferContentsReadBackThroughTheirMaps)
{
    std::uint32_t anInitial[16];
    for (std::uint32_t i = 0; i < 16; ++i) anInitial[i] = 0x01000000u * i + 0x1234u;
    TypedBufferObject* const pBuffer = CreateTypedBuffer(m_pDevice, anInitial, sizeof anInitial, 24, 0,
                                                         host::gpu::kBindShaderResource, 0);
    ASSERT_NE(pBuffer, nullptr);

    // Mode 0 reads what creation put there, through a staging copy.
    void* pData = nullptr;
    ASSERT_EQ(MapGpuBuffer(pBuffer, &pData, kMapRead), sizeof anInitial);
    EXPECT_EQ(std::memcmp(pData, anInitial, sizeof anInitial), 0);
    CommitGpuBufferWrite(pBuffer);

    // Mode 1 over words 4-7 writes them back; the rest stays.
    ASSERT_EQ(MapGpuBufferRange(pBuffer, &pData, kMapWrite, 16, 16), 16u);
    const std::uint32_t anWritten[4] = {0xCAFE0001u, 0xCAFE0002u, 0xCAFE0003u, 0xCAFE0004u};
    std::memcpy(pData, anWritten, sizeof anWritten);
    CommitGpuBufferWrite(pBuffer);
    std::uint32_t anExpected[16];
    std::memcpy(anExpected, anInitial, sizeof anInitial);
    std::memcpy(anExpected + 4, anWritten, sizeof anWritten);
    ASSERT_EQ(MapGpuBuffer(pBuffer, &pData, kMapRead), sizeof anInitial);
    EXPECT_EQ(std::memcmp(pData, anExpected, sizeof anExpected), 0);
    CommitGpuBufferWrite(pBuffer);

    // A dynamic buffer discarded whole is written in place.
    TypedBufferObject* const pDynamic = CreateTypedBuffer(m_pDevice, nullptr, 64, 24, 2, host::gpu::kBindShaderResource, 0);
    ASSERT_NE(pDynamic, nullptr);
    ASSERT_EQ(MapGpuBuffer(pDynamic, &pData, kMapDiscard), 64u);
    EXPECT_FALSE(pDynamic->m_staging);
    std::memcpy(pData, anExpected, 64);
    CommitGpuBufferWrite(pDynamic);
    ASSERT_EQ(MapGpuBuffer(pDynamic, &pData, kMapRead), 64u);
    EXPECT_EQ(std::memcmp(pData, anExpected, 64), 0);
    CommitGpuBufferWrite(pDynamic);
    EXPECT_TRUE(m_sink.m_codes.empty());
    pDynamic->Release();
    pBuffer->Release();
}

} // namespace
} // namespace gfxtest
