// The first lit draw, on lavapipe: a standard shader set up over the demo
// lit archive, a view with one directional light and an ambient colour
// handed to the shared shader context, and a quad of one normal drawn
// through the display-list protocol of a pass (Bind, GetVariantCount,
// SelectVariant, CommitParameters, the draw, ResetVariant, EndVariants,
// Unbind) inside the frame bracket; the frame is presented and read back
// at 320 x 180.
//
// The colour inside the quad follows from the lighting alone,
// ambLit + litCol[0] * max(0, dot(N, -litDir[0])), sRGB-encoded by the back
// buffer; outside it the clear colour stays. A light from behind the quad
// leaves only the ambient colour, so a draw that lost the light's rows (or
// took the wrong sign) cannot pass both.

#include "engine/gfx/device/DeviceCommandRecorders.h"
#include "engine/gfx/device/FramePresentation.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "engine/gfx/shaders/ViewParameters.h"
#include "tests/engine/gfx/device/VulkanTestSupport.h"
#include "tests/engine/gfx/shaders/ShaderTestSupport.h"
#include "tests/support/CountingAllocator.h"
#include "tools/demodata/DemoShaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace gfxtest {
namespace {

using namespace vexa;

constexpr std::uint32_t kWidth = 320, kHeight = 180;
constexpr std::uint32_t kTriangleStrip = 4;
// Cleared to green: the same whichever way round the clear word is read.
constexpr std::uint32_t kClearGreen = 0xFF00FF00u;

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
};

int SrgbByte(float f)
{
    f = std::clamp(f, 0.0f, 1.0f);
    const double encoded = f <= 0.0031308f ? 12.92 * f : 1.055 * std::pow(f, 1.0 / 2.4) - 0.055;
    return static_cast<int>(std::lround(encoded * 255.0));
}

class VulkanLitDrawTest : public VulkanDeviceFixture {
protected:
    void SetUp() override
    {
        VulkanDeviceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_pContext = ShaderSharedContext::Acquire(m_pDevice, &m_contextAllocator);
        ASSERT_NE(m_pContext, nullptr);
        m_pArchive =
            LoadFixtureArchive(demodata::BuildDemoLitShaderArchive(), &m_archiveAllocator, &m_tailAllocator);
        ASSERT_NE(m_pArchive, nullptr);
        ShaderSetUpRequest request;
        request.m_pDevice = m_pDevice;
        request.m_pAllocator = &m_shaderAllocator;
        request.m_pArchive = m_pArchive;
        m_shader.emplace();
        ASSERT_TRUE(SetUpFixtureShader(*m_shader, request, &m_storage));

        // A quad over the middle half of the target in clip space (a strip
        // of clockwise triangles, depth 0.5 in front of the cleared 1.0),
        // every vertex with the normal facing the viewer (-z).
        const LitVertex vertices[4] = {{-0.5f, 0.5f, 0.5f, 0, 0, -1},
                                       {-0.5f, -0.5f, 0.5f, 0, 0, -1},
                                       {0.5f, 0.5f, 0.5f, 0, 0, -1},
                                       {0.5f, -0.5f, 0.5f, 0, 0, -1}};
        m_pVertices = CreateVertexBuffer(m_pDevice, vertices, sizeof vertices, 0);
        ASSERT_NE(m_pVertices, nullptr);
        const auto normal = static_cast<std::uint8_t>(FindSemanticId("NORMAL", 0));
        ASSERT_NE(normal, kSemanticUnknown);
        const VertexDeclarationElement elements[2] = {
            {0, 0, kVertexFloat3, 0, static_cast<std::uint8_t>(kSemanticPosition), 0},
            {0, 12, kVertexFloat3, 0, normal, 0},
        };
        m_pDeclaration = AcquireVertexDeclaration(m_pDevice, elements, 2);
        ASSERT_NE(m_pDeclaration, nullptr);
    }
    void TearDown() override
    {
        if (m_pContext) m_pContext->SetViewParameters(nullptr);
        if (m_pDeclaration) m_pDeclaration->Release();
        if (m_pVertices) m_pVertices->Release();
        // The shader drops its programs, archive, context and device.
        m_shader.reset();
        if (m_pArchive) m_pArchive->Release();
        while (ShaderSharedContext* pContext = ShaderSharedContext::Current()) ReleaseLocked(pContext);
        VulkanDeviceFixture::TearDown();
    }

    // Hands the view to the shared context, records the frame with the
    // pass over the quad, presents it and reads it back; empty (with a
    // failed test) when a step fails.
    std::vector<std::uint8_t> DrawLitQuad(const SVector4& direction, const SVector4& colour,
                                          const SVector4& ambient)
    {
        DirectionalLightRecord light{direction, colour};
        ViewParameterBlock view;
        view.m_anLightCounts[0] = 1;
        view.m_pDirectionalLights = &light;
        view.m_ambient = ambient;
        m_pContext->SetViewParameters(&view);
        m_pContext->ApplyViewParameterBlock();

        m_sink.m_codes.clear();
        EXPECT_TRUE(m_pDevice->RecordBeginFrame(kClearColour | kClearDepth, kClearGreen, 1.0f, 0));
        EXPECT_TRUE(m_shader->Bind());
        const std::uint32_t nVariants = m_shader->GetVariantCount();
        EXPECT_EQ(nVariants, 1u);
        for (std::uint32_t v = 0; v < nVariants; ++v) {
            if (!m_shader->SelectVariant(static_cast<std::int32_t>(v))) continue;
            m_shader->CommitParameters();
            BindVertexBufferCommand(m_pDevice, 0, m_pVertices, sizeof(LitVertex), 0);
            m_pDevice->RecordVertexDeclarationCommand(m_pDeclaration);
            EXPECT_TRUE(m_pDevice->RecordDrawCommand(kTriangleStrip, 0, 4));
            m_shader->ResetVariant();
        }
        m_shader->EndVariants();
        m_shader->Unbind();
        EXPECT_TRUE(m_pDevice->RecordEndFrame(0));
        PresentFrame(m_pDevice, nullptr);
        EXPECT_TRUE(m_sink.m_codes.empty()) << "the device reported an error";
        std::vector<std::uint8_t> pixels;
        std::uint32_t nWidth = 0, nHeight = 0;
        EXPECT_EQ(m_pDevice->GetSwapChain()->ReadPresentedImage(&pixels, &nWidth, &nHeight),
                  host::gpu::Result::Ok);
        EXPECT_EQ(nWidth, kWidth);
        EXPECT_EQ(nHeight, kHeight);
        if (nWidth != kWidth || nHeight != kHeight || pixels.size() != std::size_t{kWidth} * kHeight * 4)
            pixels.clear();
        m_pContext->SetViewParameters(nullptr);
        return pixels;
    }

    // Every pixel inside the quad (x 80-239, y 45-134, one pixel in from
    // its edges) has the lit colour within 2/255, and the corners outside
    // it the clear colour.
    static void ExpectQuad(const std::vector<std::uint8_t>& pixels, float r, float g, float b)
    {
        ASSERT_FALSE(pixels.empty());
        const auto at = [&](std::uint32_t x, std::uint32_t y) {
            return &pixels[(std::size_t{y} * kWidth + x) * 4];
        };
        const int want[3] = {SrgbByte(b), SrgbByte(g), SrgbByte(r)};
        std::size_t nWrong = 0;
        for (std::uint32_t y = 46; y < 134; ++y)
            for (std::uint32_t x = 81; x < 239; ++x) {
                const std::uint8_t* const p = at(x, y);
                bool bWrong = p[3] != 255;
                for (int c = 0; c < 3; ++c) bWrong |= std::abs(int{p[c]} - want[c]) > 2;
                if (bWrong && nWrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << x << "," << y << ": " << int{p[2]} << " "
                                  << int{p[1]} << " " << int{p[0]} << ", want " << want[2] << " " << want[1]
                                  << " " << want[0];
            }
        EXPECT_EQ(nWrong, 0u);
        for (const auto& [x, y] : {std::pair{2u, 2u}, std::pair{317u, 177u}, std::pair{40u, 90u}}) {
            const std::uint8_t* const p = at(x, y);
            EXPECT_EQ(int{p[0]}, 0) << x << "," << y;
            EXPECT_EQ(int{p[1]}, 255) << x << "," << y;
            EXPECT_EQ(int{p[2]}, 0) << x << "," << y;
        }
    }

    testsupport::CCountingAllocator m_contextAllocator;
    testsupport::CCountingAllocator m_archiveAllocator;
    testsupport::CCountingAllocator m_tailAllocator;
    testsupport::CCountingAllocator m_shaderAllocator;
    ShaderSharedContext* m_pContext = nullptr;
    ShaderArchive* m_pArchive = nullptr;
    ShaderSetUpStorage m_storage;
    std::optional<CTestShader> m_shader;
    VertexBufferObject* m_pVertices = nullptr;
    VertexDeclaration* m_pDeclaration = nullptr;
};

TEST_F(VulkanLitDrawTest, DirectionalLightAndAmbientColourTheQuad)
{
    struct Case {
        const char* what;
        SVector4 direction, colour, ambient;
        float r, g, b; // expected linear colour
    };
    // N = (0, 0, -1): a light shining along +z faces the quad head-on, one
    // at 60 degrees from it gives half its colour, one from behind none.
    const float s = std::sqrt(3.0f) / 2.0f;
    const Case cases[] = {
        {"head-on", {0, 0, 1, 0}, {0.6f, 0.4f, 0.2f, 0}, {0.1f, 0.2f, 0.3f, 1}, 0.7f, 0.6f, 0.5f},
        {"at 60 degrees", {s, 0, 0.5f, 0}, {0.8f, 0.6f, 0.4f, 0}, {0.1f, 0.1f, 0.1f, 1}, 0.5f, 0.4f, 0.3f},
        {"from behind", {0, 0, -1, 0}, {1, 1, 1, 0}, {0.25f, 0.5f, 0.125f, 1}, 0.25f, 0.5f, 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectQuad(DrawLitQuad(c.direction, c.colour, c.ambient), c.r, c.g, c.b);
    }
}

} // namespace
} // namespace gfxtest
