// Debug text on lavapipe: 20 characters written by DebugTextWriter over a
// 16 x 16 glyph grid texture in a frame recorded through the device,
// replayed by the render thread and read back from the offscreen swap
// chain; each cell shows its own glyph.
#include "engine/gfx/device/DebugTextWriter.h"
#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/device/Textures.h"
#include "tests/engine/gfx/device/GlyphGridTexture.h"
#include "tests/engine/gfx/device/VulkanTestSupport.h"

#include <cstring>
#include <vector>

namespace gfxtest {
namespace {

using namespace vexa;
using host::gpu::Result;

using VulkanDebugTextTest = VulkanDeviceFixture;

TEST_F(VulkanDebugTextTest, TwentyCharactersShowTheirGlyphs)
{
    ASSERT_NE(m_pDevice->GetSegments(), nullptr);
    TextureObject* const pGlyphs = MakeGlyphGrid(m_pDevice);
    ASSERT_NE(pGlyphs, nullptr);
    TextureSlotTable* const pTable = CreateTextureSlotTable(m_pDevice, nullptr, 1);
    ASSERT_NE(pTable, nullptr);
    pTable->Slots()[0] = &pGlyphs->m_description;

    // Record a frame: on black, two lines of ten cells at (16, 16), texture
    // x colour.
    ASSERT_TRUE(m_pDevice->RecordBeginFrame(kClearColour, 0xFF000000u, 1.0f, 0));
    ASSERT_TRUE(m_pDevice->PushRenderState());
    ASSERT_TRUE(m_pDevice->RecordSetDrawMode(3, nullptr));
    DebugTextWriter writer(m_pDevice);
    writer.m_nColumnLimit = 10;
    writer.m_nLeft = 16;
    writer.m_nTop = 16;
    writer.m_nCellWidth = kGlyphPixels;
    writer.m_nLineHeight = kGlyphPixels;
    writer.m_pGlyphTable = pTable;
    writer.m_nGlyphSlot = 0;
    const char szText[] = "Hello, debug text 20";
    static_assert(sizeof szText - 1 == 20);
    writer.PutString(szText);
    ASSERT_TRUE(m_pDevice->PopRenderState());
    ASSERT_TRUE(m_pDevice->RecordEndFrame(0));
    m_pDevice->GetSegments()->EndFrame();
    std::vector<std::uint8_t> pixels;
    std::uint32_t nWidth = 0, nHeight = 0;
    ASSERT_TRUE(PresentAndReadBack(&pixels, &nWidth, &nHeight));
    ASSERT_EQ(nWidth, 320u);

    // B8G8R8A8 sRGB back buffer: each cell's centre holds its glyph's colour.
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &pixels[(std::size_t{y} * nWidth + x) * 4]; };
    for (std::uint32_t i = 0; i < 20; ++i) {
        std::uint8_t rgb[3];
        GlyphColour(static_cast<std::uint8_t>(szText[i]), rgb);
        const std::uint32_t x = 16 + (i % 10) * kGlyphPixels + kGlyphPixels / 2;
        const std::uint32_t y = 16 + (i / 10) * kGlyphPixels + kGlyphPixels / 2;
        const std::uint8_t* const p = pixel(x, y);
        ASSERT_EQ(m_pDevice->GetDisplayMode().m_nSrgb, 1u);
        EXPECT_NEAR(p[0], ToSrgb(rgb[2]), 2) << i;
        EXPECT_NEAR(p[1], ToSrgb(rgb[1]), 2) << i;
        EXPECT_NEAR(p[2], ToSrgb(rgb[0]), 2) << i;
    }
    // Nothing beyond the tenth column or below the second line.
    for (const auto& [x, y] : {std::pair{16u + 10 * kGlyphPixels + 4, 20u}, std::pair{20u, 16u + 2 * kGlyphPixels + 4}}) {
        const std::uint8_t* const p = pixel(x, y);
        EXPECT_EQ(p[0] + p[1] + p[2], 0) << x << "," << y;
    }

    pTable->Slots()[0] = nullptr;
    pTable->Release();
    pGlyphs->Release();
}

} // namespace
} // namespace gfxtest
