// The device on lavapipe: its initialisation with the built-in shaders
// translated for Vulkan, the multisample limits Vulkan reports, and pixels
// drawn by the built-in shaders read back from the offscreen swap chain,
// among them a loaded GT1V BC1 texture against its decoded blocks, and
// typed-buffer contents read back through their maps.
#include "engine/gfx/device/GraphicsDevice.h"

#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "engine/platform/streams/MemoryStream.h"
#include "host/gpu/GpuFormats.h"
#include "tests/engine/gfx/device/VulkanTestSupport.h"
#include "tools/datawriters/Gt1vWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace gfxtest {
namespace {

using namespace vexa;
using host::gpu::GpuRef;
using host::gpu::Result;

class VulkanDeviceTest : public VulkanDeviceFixture {
protected:
    // Draws one quad over the whole target with the built-in vertex shader
    // and a built-in pixel shader, presents, and returns the pixel at (x, y).
    // pImage, when given, receives the whole presented image (rows of
    // width x 4 bytes).
    std::uint32_t DrawQuad(std::uint32_t nPixelShader, std::uint32_t nColour, const float afPixelConstants[4],
                           host::gpu::CGpuView* pTexture, std::uint32_t nX, std::uint32_t nY,
                           std::vector<std::uint8_t>* pImage = nullptr)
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
        EXPECT_EQ(pGpu->CreateInputLayout(elements, 3, m_pDevice->GetBuiltInVertexShader()->GetShader(), &layout),
                  Result::Ok);

        BindClearedBackBuffer(pContext);
        pContext->SetShader(host::gpu::ShaderStage::Vertex, m_pDevice->GetBuiltInVertexShader()->GetShader());
        pContext->SetShader(host::gpu::ShaderStage::Pixel,
                            m_pDevice->GetBuiltInPixelShader(nPixelShader)->GetShader());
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
        const SImage image = PresentAndRead(pContext);
        if (pImage) *pImage = image.pixels;
        const std::uint32_t nPixel = image.At(nX, nY);
        pVertices->Release();
        return nPixel;
    }

    // Clears the back buffer to opaque black and draws into all of it.
    void BindClearedBackBuffer(host::gpu::IGpuContext* pContext)
    {
        host::gpu::CGpuView* const pTarget = m_pDevice->GetColourSurface()->m_targetView.Get();
        const float afClear[4] = {0, 0, 0, 1};
        pContext->ClearRenderTargetView(pTarget, afClear);
        pContext->SetRenderTargets(1, &pTarget, nullptr);
        const host::gpu::Viewport viewport{0, 0, 320, 180, 0, 1};
        pContext->SetViewports(1, &viewport);
    }

    struct SImage {
        std::vector<std::uint8_t> pixels;
        std::uint32_t nWidth = 0, nHeight = 0;
        // The pixel at (x, y) as a little-endian word; 0 outside the image.
        std::uint32_t At(std::uint32_t nX, std::uint32_t nY) const
        {
            if (pixels.size() < std::size_t{nWidth} * nHeight * 4 || nX >= nWidth || nY >= nHeight) return 0;
            std::uint32_t nPixel;
            std::memcpy(&nPixel, &pixels[(std::size_t{nY} * nWidth + nX) * 4], 4);
            return nPixel;
        }
    };
    // Unbinds everything, presents and reads the presented image back.
    SImage PresentAndRead(host::gpu::IGpuContext* pContext)
    {
        pContext->ClearState();
        EXPECT_EQ(m_pDevice->GetSwapChain()->Present(0, 0), Result::Ok);
        SImage image;
        EXPECT_EQ(m_pDevice->GetSwapChain()->ReadPresentedImage(&image.pixels, &image.nWidth, &image.nHeight),
                  Result::Ok);
        return image;
    }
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
    const std::uint8_t texel[4] = {0, 255, 0, 255}; // green
    TextureObject* const pTexture = MakeOneTexelTexture(texel);
    ASSERT_NE(pTexture, nullptr);
    const std::uint32_t nWhite = 0xFFFFFFFFu;
    const std::uint32_t nTextured = DrawQuad(3, nWhite, afPass, pTexture->m_description.m_views[0].Get(), 100, 50);
    EXPECT_EQ(nTextured & 0x00FFFFFFu, 0x0000FF00u) << std::hex << nTextured;
    pTexture->Release();
}

TEST_F(VulkanDeviceTest, TheBuiltInDeclarationAndShaderObjectsDrawThroughTheirOwnLayoutAndConstants)
{
    // The declaration's colour is a 32-bit word with alpha high, then red,
    // green, blue: red here, which a byte-order mix-up would draw blue.
    struct SVertex {
        float x, y, z;
        std::uint32_t colour;
        float u, v;
    };
    const std::uint32_t nRed = 0xFFFF0000u;
    const SVertex vertices[3] = {{-1, -1, 0, nRed, 0, 0}, {-1, 3, 0, nRed, 0, 0}, {3, -1, 0, nRed, 0, 0}};
    host::gpu::BufferDesc vertexDesc;
    vertexDesc.byteWidth = sizeof vertices;
    vertexDesc.bindFlags = host::gpu::kBindVertexBuffer;
    const host::gpu::SubresourceData vertexData{vertices, sizeof vertices, sizeof vertices};
    GpuRef<host::gpu::CGpuBuffer> vertexBuffer;
    ASSERT_EQ(m_pDevice->GetGpu()->CreateBuffer(vertexDesc, &vertexData, &vertexBuffer), Result::Ok);
    VertexShaderObject* const pVertexShader = m_pDevice->GetBuiltInVertexShader();
    PixelShaderObject* const pPixelShader = m_pDevice->GetBuiltInPixelShader(0);
    host::gpu::IGpuContext* const pContext = m_pDevice->GetImmediateContext();

    // The shader objects' own constant buffers, written where their
    // locations say.
    struct SValue {
        std::uint32_t nLocation;
        float af[4];
    };
    const auto write = [pContext](const ShaderProgramObject* pShader, std::initializer_list<SValue> values) {
        ASSERT_EQ(pShader->ConstantBuffers().size(), 1u);
        const ShaderConstantBufferEntry& entry = pShader->ConstantBuffers()[0];
        host::gpu::MappedSubresource mapped;
        ASSERT_EQ(pContext->Map(entry.m_buffer.Get(), 0, host::gpu::MapType::WriteDiscard, 0, &mapped), Result::Ok);
        std::memset(mapped.data, 0, entry.m_nSize);
        for (const SValue& value : values) {
            ASSERT_NE(value.nLocation, 0u);
            std::memcpy(static_cast<std::uint8_t*>(mapped.data) + LocationOffset(value.nLocation), value.af, 16);
        }
        pContext->Unmap(entry.m_buffer.Get(), 0);
    };
    write(pVertexShader, {{pVertexShader->FindConstantLocation("vexaViewport"), {1, 1, 0, 0}},
                          {pVertexShader->FindConstantLocation("vexaColorScale"), {1, 1, 1, 1}}});
    write(pPixelShader, {{pPixelShader->m_nAlphaTestLocation, {0, 0, 0, 0}}});

    std::uint8_t anFlags[32] = {};
    anFlags[0] = 1;
    host::gpu::CGpuInputLayout* const pLayout = GetInputLayout(pVertexShader->m_pSignature,
                                                               m_pDevice->GetBuiltInDeclaration(), pVertexShader, anFlags);
    ASSERT_NE(pLayout, nullptr);

    BindClearedBackBuffer(pContext);
    pContext->SetShader(host::gpu::ShaderStage::Vertex, pVertexShader->GetShader());
    pContext->SetShader(host::gpu::ShaderStage::Pixel, pPixelShader->GetShader());
    host::gpu::CGpuBuffer* const pVertexConstants = pVertexShader->ConstantBuffers()[0].m_buffer.Get();
    host::gpu::CGpuBuffer* const pPixelConstants = pPixelShader->ConstantBuffers()[0].m_buffer.Get();
    pContext->SetConstantBuffers(host::gpu::ShaderStage::Vertex, pVertexShader->ConstantBuffers()[0].m_nSlot, 1,
                                 &pVertexConstants);
    pContext->SetConstantBuffers(host::gpu::ShaderStage::Pixel, pPixelShader->ConstantBuffers()[0].m_nSlot, 1,
                                 &pPixelConstants);
    pContext->SetInputLayout(pLayout);
    host::gpu::CGpuBuffer* const pBuffer = vertexBuffer.Get();
    const std::uint32_t nStride = sizeof(SVertex), nOffset = 0;
    pContext->SetVertexBuffers(0, 1, &pBuffer, &nStride, &nOffset);
    pContext->SetPrimitiveTopology(host::gpu::PrimitiveTopology::TriangleList);
    EXPECT_EQ(pContext->Draw(3, 0), Result::Ok);
    const SImage image = PresentAndRead(pContext);
    for (const std::uint32_t nX : {0u, 160u, 319u}) {
        const std::uint32_t nPixel = image.At(nX, 90);
        EXPECT_EQ(nPixel & 0x00FFFFFFu, 0x00FF0000u) << nX << std::hex << " " << nPixel; // B, G, R: 0, 0, 255
    }
    EXPECT_TRUE(m_sink.m_codes.empty());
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

// A BC1 block of two RGB565 end colours (c0 > c1: four-colour mode) and
// sixteen 2-bit indices.
struct SBc1Block {
    std::uint16_t m_nColour0, m_nColour1;
    std::uint32_t m_nIndices;
};

std::uint16_t Rgb565(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// The four colours of a block, each channel in 0-255, decoded the way the
// format defines them (end colours widened, the two between at thirds).
void DecodeBc1Palette(const SBc1Block& block, float afPalette[4][3])
{
    const auto widen = [](std::uint16_t c, float afOut[3]) {
        const std::uint32_t r = c >> 11, g = (c >> 5) & 63, b = c & 31;
        afOut[0] = static_cast<float>(r << 3 | r >> 2);
        afOut[1] = static_cast<float>(g << 2 | g >> 4);
        afOut[2] = static_cast<float>(b << 3 | b >> 2);
    };
    widen(block.m_nColour0, afPalette[0]);
    widen(block.m_nColour1, afPalette[1]);
    for (int i = 0; i < 3; ++i) {
        afPalette[2][i] = (2 * afPalette[0][i] + afPalette[1][i]) / 3;
        afPalette[3][i] = (afPalette[0][i] + 2 * afPalette[1][i]) / 3;
    }
}

// A GT1V 64 x 64 BC1 texture, drawn over the offscreen back buffer at
// 320 x 180 with linear filtering, matches the decoded blocks filtered in
// the test within 2/255; a 16 x 16 cube of the same file loads beside it.
TEST_F(VulkanDeviceTest, LoadedBc1TextureDrawsItsDecodedTexels)
{
    // Smooth end colours from block to block (so that filtering weights
    // cannot move a pixel far), every index used within each block.
    SBc1Block aBlocks[16][16];
    for (std::uint32_t by = 0; by < 16; ++by) {
        for (std::uint32_t bx = 0; bx < 16; ++bx) {
            const std::uint32_t r = 96 + bx * 8, g = 96 + by * 8, b = 224 - bx * 4 - by * 4;
            aBlocks[by][bx] = {Rgb565(r + 16, g + 16, b + 16), Rgb565(r, g, b), 0x1B1B1B1Bu ^ (bx * 0x01010101u)};
        }
    }
    float afTexels[64][64][3];
    datawriters::Gt1vTexture flat;
    flat.m_nKind = 0;
    flat.m_nFormat = 6;
    flat.m_nLog2Width = flat.m_nLog2Height = 6;
    flat.m_nMips = 1;
    for (std::uint32_t by = 0; by < 16; ++by) {
        for (std::uint32_t bx = 0; bx < 16; ++bx) {
            const SBc1Block& block = aBlocks[by][bx];
            ASSERT_GT(block.m_nColour0, block.m_nColour1);
            for (int i = 0; i < 2; ++i) flat.m_pixels.push_back(static_cast<std::uint8_t>(block.m_nColour0 >> (8 * i)));
            for (int i = 0; i < 2; ++i) flat.m_pixels.push_back(static_cast<std::uint8_t>(block.m_nColour1 >> (8 * i)));
            for (int i = 0; i < 4; ++i) flat.m_pixels.push_back(static_cast<std::uint8_t>(block.m_nIndices >> (8 * i)));
            float afPalette[4][3];
            DecodeBc1Palette(block, afPalette);
            for (std::uint32_t t = 0; t < 16; ++t)
                for (int c = 0; c < 3; ++c)
                    afTexels[by * 4 + t / 4][bx * 4 + t % 4][c] = afPalette[(block.m_nIndices >> (2 * t)) & 3][c];
        }
    }
    datawriters::Gt1vTexture cube;
    cube.m_nKind = 1;
    cube.m_nFormat = 6;
    cube.m_nLog2Width = cube.m_nLog2Height = 4;
    cube.m_nMips = 5;
    for (std::uint32_t nLevel = 0; nLevel < 5; ++nLevel)
        cube.m_pixels.insert(cube.m_pixels.end(),
                             6 * datawriters::Gt1vImageBytes(1, 4, true, 16u >> nLevel, 16u >> nLevel), 0x55);
    datawriters::Gt1vFile file;
    file.m_textures = {flat, cube};
    const std::vector<std::uint8_t> bytes = datawriters::WriteGt1vFile(file);
    CMemoryInputStream stream;
    stream.Open(bytes.data(), 0, bytes.size());
    TextureSlotTable* const pTable = CreateTextureFromStream(m_pDevice, &stream);
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->Slots()[1]->m_resource->Desc().arraySize, 6u);
    EXPECT_EQ(pTable->Slots()[1]->m_views[0]->Desc().dimension, host::gpu::ViewDimension::TextureCube);

    const float afPass[4] = {0, 0, 0, 0};
    std::vector<std::uint8_t> image;
    DrawQuad(3, 0xFFFFFFFFu, afPass, pTable->Slots()[0]->m_views[0].Get(), 0, 0, &image);
    pTable->Release();
    ASSERT_EQ(image.size(), std::size_t{320} * 180 * 4);
    const bool bSrgb = m_pDevice->GetColourSurface()->m_targetView->Desc().format ==
                       host::gpu::Format::B8G8R8A8_Unorm_Srgb;
    const auto texel = [&](int x, int y, int c) {
        return afTexels[std::clamp(y, 0, 63)][std::clamp(x, 0, 63)][c];
    };
    int nWorst = 0;
    for (std::uint32_t y = 0; y < 180; ++y) {
        for (std::uint32_t x = 0; x < 320; ++x) {
            const float fu = (static_cast<float>(x) + 0.5f) / 320 * 64 - 0.5f;
            const float fv = (static_cast<float>(y) + 0.5f) / 180 * 64 - 0.5f;
            const int x0 = static_cast<int>(std::floor(fu)), y0 = static_cast<int>(std::floor(fv));
            const float ax = fu - static_cast<float>(x0), ay = fv - static_cast<float>(y0);
            for (int c = 0; c < 3; ++c) {
                const float fTop = texel(x0, y0, c) * (1 - ax) + texel(x0 + 1, y0, c) * ax;
                const float fBottom = texel(x0, y0 + 1, c) * (1 - ax) + texel(x0 + 1, y0 + 1, c) * ax;
                float fValue = (fTop * (1 - ay) + fBottom * ay) / 255;
                if (bSrgb) fValue = host::gpu::LinearToSrgb(fValue);
                const int nExpected = static_cast<int>(std::lround(fValue * 255));
                // The image is B8G8R8A8: channel c (R, G, B) sits at byte 2 - c.
                const int nActual = image[(std::size_t{y} * 320 + x) * 4 + 2 - c];
                nWorst = std::max(nWorst, std::abs(nActual - nExpected));
                if (std::abs(nActual - nExpected) > 2) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << nActual << " against "
                                  << nExpected;
                    return;
                }
            }
        }
    }
    EXPECT_LE(nWorst, 2);
}

} // namespace
} // namespace gfxtest
