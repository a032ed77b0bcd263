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

#include "engine/gfx/device/VertexDeclarations.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/ViewParameters.h"
#include "tests/engine/gfx/device/VulkanTestSupport.h"
#include "tests/engine/gfx/shaders/QuadDrawFixture.h"
#include "tools/demodata/DemoShaders.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace gfxtest {
namespace {

using namespace vexa;

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
};

class VulkanLitDrawTest : public QuadDrawFixture<VulkanDeviceFixture> {
protected:
    void SetUp() override
    {
        VulkanDeviceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A quad over the middle half of the target in clip space (a strip
        // of clockwise triangles, depth 0.5 in front of the cleared 1.0),
        // every vertex with the normal facing the viewer (-z).
        const LitVertex vertices[4] = {{-0.5f, 0.5f, 0.5f, 0, 0, -1},
                                       {-0.5f, -0.5f, 0.5f, 0, 0, -1},
                                       {0.5f, 0.5f, 0.5f, 0, 0, -1},
                                       {0.5f, -0.5f, 0.5f, 0, 0, -1}};
        SetUpQuadDraw(m_pDevice, demodata::BuildDemoLitShaderArchive(), vertices, sizeof vertices, "NORMAL",
                      kVertexFloat3);
    }
    void TearDown() override
    {
        TearDownQuadDraw();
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
        m_pShaderContext->SetViewParameters(&view);
        m_pShaderContext->ApplyViewParameterBlock();
        m_sink.m_codes.clear();
        RecordQuadFrame();
        std::vector<std::uint8_t> pixels = PresentFrameAndReadBack();
        m_pShaderContext->SetViewParameters(nullptr);
        return pixels;
    }

    // Every pixel inside the quad (x 80-239, y 45-134, one pixel in from
    // its edges) has the lit colour within 2/255, and the corners outside
    // it the clear colour.
    static void ExpectQuad(const std::vector<std::uint8_t>& pixels, float r, float g, float b)
    {
        ASSERT_FALSE(pixels.empty());
        const std::array<int, 3> want = {SrgbEncodedByte(r), SrgbEncodedByte(g), SrgbEncodedByte(b)};
        ExpectQuadPixels(pixels, 81, 46, 239, 134, [&](std::uint32_t, std::uint32_t) { return want; });
        ExpectClearGreenAt(pixels, {{2, 2}, {317, 177}, {40, 90}});
    }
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
