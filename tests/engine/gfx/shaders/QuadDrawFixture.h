#pragma once
// Drawing one quad with a standard shader, for the draw tests on lavapipe
// and on the headless back-end: the shader set up over an archive's bytes,
// a strip of four vertices (a float3 position at offset 0 and one float
// attribute at offset 12), and the frame recorded with the pass protocol
// (Bind, per variant SelectVariant, CommitParameters, the draw,
// ResetVariant; EndVariants, Unbind) between the frame's begin and end.
// The base fixture makes the device; the read-back checks look at a
// 320 x 180 image of B, G, R, A bytes.
//
//   class MyDrawTest : public QuadDrawFixture<VulkanDeviceFixture> { ... };
//   SetUpQuadDraw(m_pDevice, archiveBytes, vertices, sizeof vertices, "NORMAL", kVertexFloat3);
//   RecordQuadFrame();

#include "engine/gfx/device/DeviceCommandRecorders.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "tests/engine/gfx/device/CommandStreamBuilder.h"
#include "tests/engine/gfx/shaders/ShaderTestSupport.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace gfxtest {

inline constexpr std::uint32_t kQuadImageWidth = 320, kQuadImageHeight = 180;
inline constexpr std::uint32_t kQuadTriangleStrip = 4;
// Cleared to green: the same whichever way round the clear word is read.
inline constexpr std::uint32_t kQuadClearGreen = 0xFF00FF00u;

template <class Base>
class QuadDrawFixture : public Base {
protected:
    // The shader over the archive on the device, the vertex buffer of the
    // four vertices (nBytes in all) and their declaration.
    void SetUpQuadDraw(vexa::CGraphicsDevice* pDevice, const std::vector<std::uint8_t>& archive,
                       const void* pVertices, std::uint32_t nBytes, const char* pszAttribute,
                       std::int8_t nAttributeType)
    {
        m_pDrawDevice = pDevice;
        m_pShaderContext = vexa::ShaderSharedContext::Acquire(pDevice, &m_contextAllocator);
        ASSERT_NE(m_pShaderContext, nullptr);
        m_pArchive = LoadFixtureArchive(archive, &m_archiveAllocator, &m_tailAllocator);
        ASSERT_NE(m_pArchive, nullptr);
        ShaderSetUpRequest request;
        request.m_pDevice = pDevice;
        request.m_pAllocator = &m_shaderAllocator;
        request.m_pArchive = m_pArchive;
        m_shader.emplace();
        ASSERT_TRUE(SetUpFixtureShader(*m_shader, request, &m_storage));

        m_nStride = nBytes / 4;
        m_pVertices = vexa::CreateVertexBuffer(pDevice, pVertices, nBytes, 0);
        ASSERT_NE(m_pVertices, nullptr);
        const auto attribute = static_cast<std::uint8_t>(vexa::FindSemanticId(pszAttribute, 0));
        ASSERT_NE(attribute, vexa::kSemanticUnknown);
        const vexa::VertexDeclarationElement elements[2] = {
            {0, 0, vexa::kVertexFloat3, 0, static_cast<std::uint8_t>(vexa::kSemanticPosition), 0},
            {0, 12, nAttributeType, 0, attribute, 0},
        };
        m_pDeclaration = vexa::AcquireVertexDeclaration(pDevice, elements, 2);
        ASSERT_NE(m_pDeclaration, nullptr);
    }
    void TearDownQuadDraw()
    {
        if (m_pShaderContext) m_pShaderContext->SetViewParameters(nullptr);
        if (m_pDeclaration) m_pDeclaration->Release();
        if (m_pVertices) m_pVertices->Release();
        // The shader drops its programs, archive, texture set, context and
        // device.
        m_shader.reset();
        if (m_pArchive) m_pArchive->Release();
        while (vexa::ShaderSharedContext* pContext = vexa::ShaderSharedContext::Current()) vexa::ReleaseLocked(pContext);
    }

    // The frame with the pass over the quad; the words recorded between the
    // frame's begin and end (taken at the segments' cursor) into *pWords
    // when asked for.
    void RecordQuadFrame(Words* pWords = nullptr)
    {
        vexa::CGraphicsDevice* const pDevice = m_pDrawDevice;
        EXPECT_TRUE(pDevice->RecordBeginFrame(vexa::kClearColour | vexa::kClearDepth, kQuadClearGreen, 1.0f, 0));
        std::uint32_t* pMark = nullptr;
        if (pWords) TakeRecordedWords(pDevice->GetSegments(), &pMark);
        EXPECT_TRUE(RunDrawProtocol(*m_shader, [&] {
            vexa::BindVertexBufferCommand(pDevice, 0, m_pVertices, m_nStride, 0);
            pDevice->RecordVertexDeclarationCommand(m_pDeclaration);
            EXPECT_TRUE(pDevice->RecordDrawCommand(kQuadTriangleStrip, 0, 4));
        }));
        if (pWords) *pWords = TakeRecordedWords(pDevice->GetSegments(), &pMark);
        EXPECT_TRUE(pDevice->RecordEndFrame(0));
    }

    testsupport::CCountingAllocator m_contextAllocator;
    testsupport::CCountingAllocator m_archiveAllocator;
    testsupport::CCountingAllocator m_tailAllocator;
    testsupport::CCountingAllocator m_shaderAllocator;
    vexa::CGraphicsDevice* m_pDrawDevice = nullptr;
    vexa::ShaderSharedContext* m_pShaderContext = nullptr;
    vexa::ShaderArchive* m_pArchive = nullptr;
    ShaderSetUpStorage m_storage; // outlives the shader: it holds its program slots
    std::optional<CTestShader> m_shader;
    std::uint32_t m_nStride = 0;
    vexa::VertexBufferObject* m_pVertices = nullptr;
    vexa::VertexDeclaration* m_pDeclaration = nullptr;
};

// Every pixel of [nLeft, nRight) x [nTop, nBottom) of the read-back has
// the colour want(x, y) gives (R, G, B, 0-255) within 2 and alpha 255; the
// first wrong pixel and the count of wrong ones are reported.
inline void ExpectQuadPixels(const std::vector<std::uint8_t>& pixels, std::uint32_t nLeft, std::uint32_t nTop,
                             std::uint32_t nRight, std::uint32_t nBottom,
                             const std::function<std::array<int, 3>(std::uint32_t, std::uint32_t)>& want)
{
    ASSERT_EQ(pixels.size(), std::size_t{kQuadImageWidth} * kQuadImageHeight * 4);
    std::size_t nWrong = 0;
    for (std::uint32_t y = nTop; y < nBottom; ++y)
        for (std::uint32_t x = nLeft; x < nRight; ++x) {
            const std::uint8_t* const p = &pixels[(std::size_t{y} * kQuadImageWidth + x) * 4];
            const std::array<int, 3> rgb = want(x, y);
            bool bWrong = p[3] != 255;
            for (int c = 0; c < 3; ++c) bWrong |= std::abs(int{p[2 - c]} - rgb[c]) > 2;
            if (bWrong && nWrong++ == 0)
                ADD_FAILURE() << "first wrong pixel at " << x << "," << y << ": " << int{p[2]} << " " << int{p[1]}
                              << " " << int{p[0]} << " " << int{p[3]} << ", want " << rgb[0] << " " << rgb[1]
                              << " " << rgb[2] << " 255";
        }
    EXPECT_EQ(nWrong, 0u);
}

// The given pixels of the read-back keep the clear colour.
inline void ExpectClearGreenAt(const std::vector<std::uint8_t>& pixels,
                               std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> points)
{
    ASSERT_EQ(pixels.size(), std::size_t{kQuadImageWidth} * kQuadImageHeight * 4);
    for (const auto& [x, y] : points) {
        const std::uint8_t* const p = &pixels[(std::size_t{y} * kQuadImageWidth + x) * 4];
        EXPECT_EQ(int{p[0]}, 0) << x << "," << y;
        EXPECT_EQ(int{p[1]}, 255) << x << "," << y;
        EXPECT_EQ(int{p[2]}, 0) << x << "," << y;
    }
}

} // namespace gfxtest
