// The first shaded draw: a standard shader set up over the demo textured
// archive, the material colour handed over through SetMaterialSource and
// the demo test card (loaded from its GT1V bytes) through
// SetMaterialTextures in slot "sStage0", and a textured quad drawn through
// the display-list protocol of a pass inside the frame bracket.
//
// On lavapipe the frame is presented and read back at 320 x 180. The quad
// covers 256 x 128 pixels from (32, 26), one pixel per texel of the card's
// largest level, so every pixel samples one texel at its centre and the
// expectation follows from the card's texels alone:
// texel * cDiff, sRGB-encoded by the back buffer, within 2/255.
// On the headless back-end the same run's recorded words are pinned: the
// two programs (commands 13 and 14), the card bound at pixel slot 0
// (command 30), the one constant row the pixel program reads, then the
// vertex buffer, the declaration and the draw.

#include "engine/gfx/device/DeviceCommandRecorders.h"
#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/engine/gfx/device/CommandStreamBuilder.h"
#include "tests/engine/gfx/device/VulkanTestSupport.h"
#include "tests/engine/gfx/shaders/QuadDrawFixture.h"
#include "tests/engine/gfx/shaders/ShaderTestSupport.h"
#include "tools/demodata/DemoShaders.h"
#include "tools/demodata/DemoTextures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace gfxtest {
namespace {

using namespace vexa;

// The quad's pixels: the card's size, placed at (32, 26).
constexpr std::uint32_t kLeft = 32, kTop = 26;
constexpr std::uint32_t kRight = kLeft + demodata::kTestCardWidth, kBottom = kTop + demodata::kTestCardHeight;
// Material source bits: the diffuse colour given by the material.
constexpr std::uint32_t kDiffuseGiven = 0x1;

struct TexturedVertex {
    float x, y, z;
    float u, v;
};

// The textured shader, the card and the quad, on the device the base
// fixture makes (lavapipe or the headless back-end).
template <class Base>
class ShadedQuadFixture : public QuadDrawFixture<Base> {
protected:
    void SetUpShadedQuad(CGraphicsDevice* pDevice)
    {
        // Clip space from pixels: x = px / 160 - 1, y = 1 - py / 90; a
        // strip of clockwise triangles at depth 0.5, the texture's top
        // left at the quad's.
        const auto cx = [](std::uint32_t px) { return static_cast<float>(px) / (kQuadImageWidth / 2.0f) - 1.0f; };
        const auto cy = [](std::uint32_t py) { return 1.0f - static_cast<float>(py) / (kQuadImageHeight / 2.0f); };
        const TexturedVertex vertices[4] = {{cx(kLeft), cy(kTop), 0.5f, 0, 0},
                                            {cx(kLeft), cy(kBottom), 0.5f, 0, 1},
                                            {cx(kRight), cy(kTop), 0.5f, 1, 0},
                                            {cx(kRight), cy(kBottom), 0.5f, 1, 1}};
        this->SetUpQuadDraw(pDevice, demodata::BuildDemoTexturedShaderArchive(), vertices, sizeof vertices,
                            "TEXCOORD", kVertexFloat2);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_STREQ(this->m_shader->m_apSlotNames[0], demodata::kDemoTextureSlot);

        const std::vector<std::uint8_t> card = demodata::BuildTestCardTexture();
        CMemoryInputStream stream;
        stream.Open(card.data(), 0, card.size());
        m_pCard = CreateTextureFromStreamRange(pDevice, &stream, 0, kAllTextureLevels);
        ASSERT_NE(m_pCard, nullptr);
        ASSERT_EQ(m_pCard->m_nSlotCount, 1);
    }
    void TearDownShadedQuad()
    {
        this->TearDownQuadDraw();
        if (m_pCard) m_pCard->Release();
    }

    // The material's colour and texture handed over, then the frame with
    // the pass over the quad (its words into *pWords when asked for).
    void RecordShadedQuad(const float (&colour)[4], Words* pWords = nullptr)
    {
        const float colours[4][4] = {{colour[0], colour[1], colour[2], colour[3]}};
        EXPECT_TRUE(CStandardShader::SetMaterialSource(*this->m_shader, kDiffuseGiven, colours));
        EXPECT_TRUE(this->m_shader->SetMaterialTextures(InOrderTextureList(1), m_pCard, 0));
        this->RecordQuadFrame(pWords);
    }

    const TextureDescription* Card() const { return m_pCard ? m_pCard->Slots()[0] : nullptr; }

    TextureSlotTable* m_pCard = nullptr;
};

class VulkanShadedDrawTest : public ShadedQuadFixture<VulkanDeviceFixture> {
protected:
    void SetUp() override
    {
        VulkanDeviceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SetUpShadedQuad(m_pDevice);
    }
    void TearDown() override
    {
        TearDownShadedQuad();
        VulkanDeviceFixture::TearDown();
    }

    // The frame presented and read back; empty (with a failed test) when a
    // step fails.
    std::vector<std::uint8_t> DrawShadedQuad(const float (&colour)[4])
    {
        m_sink.m_codes.clear();
        RecordShadedQuad(colour);
        return PresentFrameAndReadBack();
    }

    // Every pixel of the quad is its texel times the colour within 2/255,
    // and the pixels just outside its four edges the clear colour.
    static void ExpectCardTimes(const std::vector<std::uint8_t>& pixels, const float (&colour)[4])
    {
        ASSERT_FALSE(pixels.empty());
        ExpectQuadPixels(pixels, kLeft, kTop, kRight, kBottom, [&](std::uint32_t x, std::uint32_t y) {
            const std::uint32_t nTexel = demodata::TestCardTexel(x - kLeft, y - kTop);
            std::array<int, 3> rgb;
            for (int c = 0; c < 3; ++c)
                rgb[c] = SrgbEncodedByte(static_cast<float>(nTexel >> (8 * c) & 0xFF) / 255.0f * colour[c]);
            return rgb;
        });
        ExpectClearGreenAt(pixels, {{kLeft - 1, kTop}, {kRight, kBottom - 1}, {kLeft, kTop - 1},
                                    {kRight - 1, kBottom}, {2, 2}});
    }
};

TEST_F(VulkanShadedDrawTest, TheQuadShowsTheCardTimesTheMaterialColour)
{
    struct Case {
        const char* what;
        float colour[4];
    };
    // White shows the card as it is; the others scale each channel on its
    // own, so that a lost colour, a lost texture or swapped channels show.
    const Case cases[] = {
        {"white", {1, 1, 1, 1}},
        {"one channel each", {1.0f, 0.5f, 0.25f, 1}},
        {"the colour changed between frames", {0.2f, 0.9f, 0.6f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectCardTimes(DrawShadedQuad(c.colour), c.colour);
    }
}

class HeadlessShadedDrawTest : public ShadedQuadFixture<DeviceTest> {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        CGraphicsDevice* const pDevice = CreateInitialised();
        ASSERT_NE(pDevice, nullptr);
        SetUpShadedQuad(pDevice);
    }
    void TearDown() override
    {
        if (m_pShaderContext && m_pDrawDevice)
            UnbindStagesAndReplay(m_pShaderContext, m_pDrawDevice->GetSegments());
        TearDownShadedQuad();
        DeviceTest::TearDown();
    }
    Stream& Program(Stream& s, std::uint32_t nStage) const
    {
        return s.Word(ProgramCommandOfStage(nStage)).Pointer(m_storage.m_programs[nStage].at(0)->m_pDescription);
    }
};

TEST_F(HeadlessShadedDrawTest, TheRunRecordsProgramsTextureColourAndDraw)
{
    const float colour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    Words words;
    RecordShadedQuad(colour, &words);
    ShaderParameterBlock* const pMaterial = m_pShaderContext->GetBlock(kSharedBlockMaterial);
    const std::uint32_t nColour = pMaterial->Entry(kRow_cDiff).m_anArrayLocation[kParameterStagePixel];
    ASSERT_NE(nColour, 0u) << "the pixel program reads " << demodata::kDemoColourParameter;

    // The frame's words; the second frame differs in its colour and in the
    // declaration: the frame's end forgets the programs, textures and
    // vertex streams the executor had bound (so they are recorded again),
    // while the declaration stays the executor's and is not.
    const auto frame = [&](const float (&c)[4], bool bDeclaration) {
        Stream s;
        Program(s, kArchiveVertex);
        Program(s, kArchivePixel);
        BindPixelTexture(s, 0, Card());
        s.Word((kCommandSetVertexConstant + 1) | 4u << 16).Word(nColour).Float(c[0]).Float(c[1]).Float(c[2]).Float(c[3]);
        s.Word(VertexBufferCommandWord(0, false, sizeof(TexturedVertex))).Word(0).Pointer(m_pVertices);
        if (bDeclaration) s.Command(kCmdSetVertexDeclaration).Pointer(m_pDeclaration);
        s.Command(kCmdDraw, kQuadTriangleStrip).Word(0).Word(4);
        return s.Get();
    };
    EXPECT_EQ(words, frame(colour, true));
    // A frame is presented before the next one is recorded: the device reads
    // the render thread's counters of the frame before at the frame end.
    PresentFrame(m_pDrawDevice, nullptr);

    const float other[4] = {0.2f, 0.9f, 0.6f, 1.0f};
    RecordShadedQuad(other, &words);
    EXPECT_EQ(words, frame(other, false));
    EXPECT_TRUE(m_sink.m_codes.empty()) << "the device reported an error";
}

} // namespace
} // namespace gfxtest
