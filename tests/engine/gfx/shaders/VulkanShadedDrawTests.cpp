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
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/FramePresentation.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/platform/streams/MemoryStream.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "tests/engine/gfx/device/CommandStreamBuilder.h"
#include "tests/engine/gfx/device/VulkanTestSupport.h"
#include "tests/engine/gfx/shaders/ShaderTestSupport.h"
#include "tests/support/CountingAllocator.h"
#include "tools/demodata/DemoShaders.h"
#include "tools/demodata/DemoTextures.h"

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
constexpr std::uint32_t kClearGreen = 0xFF00FF00u;
// The quad's pixels: the card's size, placed at (32, 26).
constexpr std::uint32_t kLeft = 32, kTop = 26;
constexpr std::uint32_t kRight = kLeft + demodata::kTestCardWidth, kBottom = kTop + demodata::kTestCardHeight;
// Material source bits: the diffuse colour given by the material.
constexpr std::uint32_t kDiffuseGiven = 0x1;

struct TexturedVertex {
    float x, y, z;
    float u, v;
};

int SrgbByte(float f)
{
    f = std::clamp(f, 0.0f, 1.0f);
    const double encoded = f <= 0.0031308f ? 12.92 * f : 1.055 * std::pow(f, 1.0 / 2.4) - 0.055;
    return static_cast<int>(std::lround(encoded * 255.0));
}

// The shader, its archive, the card and the quad, on the device the base
// fixture makes (lavapipe or the headless back-end).
template <class Base>
class ShadedQuadFixture : public Base {
protected:
    void SetUpShadedQuad(CGraphicsDevice* pDevice)
    {
        m_pDrawDevice = pDevice;
        m_pShaderContext = ShaderSharedContext::Acquire(pDevice, &m_contextAllocator);
        ASSERT_NE(m_pShaderContext, nullptr);
        m_pArchive = LoadFixtureArchive(demodata::BuildDemoTexturedShaderArchive(), &m_archiveAllocator,
                                        &m_tailAllocator);
        ASSERT_NE(m_pArchive, nullptr);
        ShaderSetUpRequest request;
        request.m_pDevice = pDevice;
        request.m_pAllocator = &m_shaderAllocator;
        request.m_pArchive = m_pArchive;
        m_shader.emplace();
        ASSERT_TRUE(SetUpFixtureShader(*m_shader, request, &m_storage));
        ASSERT_STREQ(m_shader->m_apSlotNames[0], demodata::kDemoTextureSlot);

        const std::vector<std::uint8_t> card = demodata::BuildTestCardTexture();
        CMemoryInputStream stream;
        stream.Open(card.data(), 0, card.size());
        m_pCard = CreateTextureFromStreamRange(pDevice, &stream, 0, kAllTextureLevels);
        ASSERT_NE(m_pCard, nullptr);
        ASSERT_EQ(m_pCard->m_nSlotCount, 1);

        // Clip space from pixels: x = px / 160 - 1, y = 1 - py / 90; a
        // strip of clockwise triangles at depth 0.5, the texture's top
        // left at the quad's.
        const auto cx = [](std::uint32_t px) { return static_cast<float>(px) / (kWidth / 2.0f) - 1.0f; };
        const auto cy = [](std::uint32_t py) { return 1.0f - static_cast<float>(py) / (kHeight / 2.0f); };
        const TexturedVertex vertices[4] = {{cx(kLeft), cy(kTop), 0.5f, 0, 0},
                                            {cx(kLeft), cy(kBottom), 0.5f, 0, 1},
                                            {cx(kRight), cy(kTop), 0.5f, 1, 0},
                                            {cx(kRight), cy(kBottom), 0.5f, 1, 1}};
        m_pVertices = CreateVertexBuffer(pDevice, vertices, sizeof vertices, 0);
        ASSERT_NE(m_pVertices, nullptr);
        const auto texcoord = static_cast<std::uint8_t>(FindSemanticId("TEXCOORD", 0));
        ASSERT_NE(texcoord, kSemanticUnknown);
        const VertexDeclarationElement elements[2] = {
            {0, 0, kVertexFloat3, 0, static_cast<std::uint8_t>(kSemanticPosition), 0},
            {0, 12, kVertexFloat2, 0, texcoord, 0},
        };
        m_pDeclaration = AcquireVertexDeclaration(pDevice, elements, 2);
        ASSERT_NE(m_pDeclaration, nullptr);
    }
    void TearDownShadedQuad()
    {
        if (m_pDeclaration) m_pDeclaration->Release();
        if (m_pVertices) m_pVertices->Release();
        // The shader drops its programs, archive, texture set, context and
        // device.
        m_shader.reset();
        if (m_pCard) m_pCard->Release();
        if (m_pArchive) m_pArchive->Release();
        while (ShaderSharedContext* pContext = ShaderSharedContext::Current()) ReleaseLocked(pContext);
    }

    // The material's colour and texture handed over, the pass over the quad
    // recorded between the frame's begin and end; the words recorded
    // between them (taken from the segments' cursor) into *pWords when
    // asked for.
    void RecordShadedQuad(const float (&colour)[4], Words* pWords = nullptr)
    {
        CGraphicsDevice* const pDevice = m_pDrawDevice;
        const float colours[4][4] = {{colour[0], colour[1], colour[2], colour[3]}};
        EXPECT_TRUE(CStandardShader::SetMaterialSource(*m_shader, kDiffuseGiven, colours));
        EXPECT_TRUE(m_shader->SetMaterialTextures(InOrderTextureList(1), m_pCard, 0));

        EXPECT_TRUE(pDevice->RecordBeginFrame(kClearColour | kClearDepth, kClearGreen, 1.0f, 0));
        std::uint32_t* pMark = nullptr;
        if (pWords) TakeRecordedWords(pDevice->GetSegments(), &pMark);
        EXPECT_TRUE(m_shader->Bind());
        const std::uint32_t nVariants = m_shader->GetVariantCount();
        EXPECT_EQ(nVariants, 1u);
        for (std::uint32_t v = 0; v < nVariants; ++v) {
            if (!m_shader->SelectVariant(static_cast<std::int32_t>(v))) continue;
            m_shader->CommitParameters();
            BindVertexBufferCommand(pDevice, 0, m_pVertices, sizeof(TexturedVertex), 0);
            pDevice->RecordVertexDeclarationCommand(m_pDeclaration);
            EXPECT_TRUE(pDevice->RecordDrawCommand(kTriangleStrip, 0, 4));
            m_shader->ResetVariant();
        }
        m_shader->EndVariants();
        m_shader->Unbind();
        if (pWords) *pWords = TakeRecordedWords(pDevice->GetSegments(), &pMark);
        EXPECT_TRUE(pDevice->RecordEndFrame(0));
    }

    const TextureDescription* Card() const { return m_pCard ? m_pCard->Slots()[0] : nullptr; }

    testsupport::CCountingAllocator m_contextAllocator;
    testsupport::CCountingAllocator m_archiveAllocator;
    testsupport::CCountingAllocator m_tailAllocator;
    testsupport::CCountingAllocator m_shaderAllocator;
    CGraphicsDevice* m_pDrawDevice = nullptr;
    ShaderSharedContext* m_pShaderContext = nullptr;
    ShaderArchive* m_pArchive = nullptr;
    ShaderSetUpStorage m_storage;
    std::optional<CTestShader> m_shader;
    TextureSlotTable* m_pCard = nullptr;
    VertexBufferObject* m_pVertices = nullptr;
    VertexDeclaration* m_pDeclaration = nullptr;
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
        return pixels;
    }

    // Every pixel of the quad is its texel times the colour within 2/255
    // (the read-back is B, G, R, A), and pixels around it the clear colour.
    static void ExpectCardTimes(const std::vector<std::uint8_t>& pixels, const float (&colour)[4])
    {
        ASSERT_FALSE(pixels.empty());
        const auto at = [&](std::uint32_t x, std::uint32_t y) {
            return &pixels[(std::size_t{y} * kWidth + x) * 4];
        };
        std::size_t nWrong = 0;
        for (std::uint32_t y = kTop; y < kBottom; ++y)
            for (std::uint32_t x = kLeft; x < kRight; ++x) {
                const std::uint32_t nTexel = demodata::TestCardTexel(x - kLeft, y - kTop);
                int want[3];
                for (int c = 0; c < 3; ++c)
                    want[2 - c] = SrgbByte(static_cast<float>(nTexel >> (8 * c) & 0xFF) / 255.0f * colour[c]);
                const std::uint8_t* const p = at(x, y);
                bool bWrong = p[3] != 255;
                for (int c = 0; c < 3; ++c) bWrong |= std::abs(int{p[c]} - want[c]) > 2;
                if (bWrong && nWrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << x << "," << y << ": " << int{p[2]} << " "
                                  << int{p[1]} << " " << int{p[0]} << ", want " << want[2] << " " << want[1]
                                  << " " << want[0];
            }
        EXPECT_EQ(nWrong, 0u);
        for (const auto& [x, y] : {std::pair{kLeft - 1, kTop}, std::pair{kRight, kBottom - 1},
                                   std::pair{kLeft, kTop - 1}, std::pair{kRight - 1, kBottom}, std::pair{2u, 2u}}) {
            const std::uint8_t* const p = at(x, y);
            EXPECT_EQ(int{p[0]}, 0) << x << "," << y;
            EXPECT_EQ(int{p[1]}, 255) << x << "," << y;
            EXPECT_EQ(int{p[2]}, 0) << x << "," << y;
        }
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
        s.Command(kCmdDraw, kTriangleStrip).Word(0).Word(4);
        return s.Get();
    };
    EXPECT_EQ(words, frame(colour, true));

    const float other[4] = {0.2f, 0.9f, 0.6f, 1.0f};
    RecordShadedQuad(other, &words);
    EXPECT_EQ(words, frame(other, false));
    EXPECT_TRUE(m_sink.m_codes.empty()) << "the device reported an error";
}

} // namespace
} // namespace gfxtest
