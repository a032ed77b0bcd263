// The first frame on screen, on lavapipe: one 320 x 180 frame recorded
// through the device's recording side (the frame bracket with a clear, the
// demo test card as a textured rectangle, a coloured quad, a line and 20
// characters of debug text), replayed, presented with PresentFrame and read
// back from the offscreen swap chain.
//
// The read-back image is checked twice:
// - at points whose colour follows from the drawing alone (the clear, the
//   card's colour bars at their mip-1 texels, the quad, the line, each
//   glyph cell), so that a reference made from a broken frame cannot pass;
// - against the stored reference image data/first-frame-320x180.rle, within
//   2/255 per channel, which pins every pixel (filtering, rasterisation of
//   edges and of the line) against unnoticed change.
// Both replay modes (render thread on a deferred context, and immediate)
// must give byte-identical images. With a 400 x 180 back buffer the frame
// is letterboxed 1:1 between black bars of 40 pixels left and right.
//
// Regenerate mode: with GORV_WRITE_REFERENCE_IMAGES=1 in the environment the
// plain 320 x 180 case writes the reference file from its deferred-mode
// image (after the point checks above passed) instead of comparing with it.
//
// Reference file: "RLE4", width and height (32-bit little-endian), then
// runs of (count, pixel) as 32-bit little-endian pairs, pixels as the
// swap chain's B8G8R8A8 bytes; the counts add up to width x height.
#include "engine/gfx/device/DebugTextWriter.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/FramePresentation.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/device/Textures.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/engine/gfx/device/GlyphGridTexture.h"
#include "tests/engine/gfx/device/VulkanTestSupport.h"
#include "tools/demodata/DemoTextures.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace gfxtest {
namespace {

using namespace vexa;

constexpr std::uint32_t kFrameWidth = 320, kFrameHeight = 180;
const char* const kReferencePath = GORV_GFX_REFERENCE_DIR "/first-frame-320x180.rle";

struct Image {
    std::uint32_t m_nWidth = 0, m_nHeight = 0;
    std::vector<std::uint8_t> m_pixels; // B8G8R8A8 rows
    const std::uint8_t* At(std::uint32_t x, std::uint32_t y) const
    {
        return m_pixels.data() + (std::size_t{y} * m_nWidth + x) * 4;
    }
};

void PutLe32(std::vector<std::uint8_t>* pBytes, std::uint32_t n)
{
    for (int i = 0; i < 4; ++i) pBytes->push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}
std::uint32_t GetLe32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }

std::vector<std::uint8_t> EncodeReference(const Image& image)
{
    std::vector<std::uint8_t> bytes = {'R', 'L', 'E', '4'};
    PutLe32(&bytes, image.m_nWidth);
    PutLe32(&bytes, image.m_nHeight);
    const std::size_t nPixels = image.m_pixels.size() / 4;
    for (std::size_t i = 0; i < nPixels;) {
        const std::uint32_t nPixel = GetLe32(&image.m_pixels[i * 4]);
        std::uint32_t nRun = 1;
        while (i + nRun < nPixels && GetLe32(&image.m_pixels[(i + nRun) * 4]) == nPixel) ++nRun;
        PutLe32(&bytes, nRun);
        PutLe32(&bytes, nPixel);
        i += nRun;
    }
    return bytes;
}

// The decoded reference, or none with the reason when the file is missing,
// truncated or its runs do not fill the image exactly.
std::optional<Image> DecodeReference(const std::vector<std::uint8_t>& bytes, std::string* pWhy)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RLE4", 4) != 0 || (bytes.size() - 12) % 8 != 0) {
        *pWhy = "no reference image header";
        return std::nullopt;
    }
    Image image;
    image.m_nWidth = GetLe32(&bytes[4]);
    image.m_nHeight = GetLe32(&bytes[8]);
    const std::size_t nPixels = std::size_t{image.m_nWidth} * image.m_nHeight;
    if (image.m_nWidth > 4096 || image.m_nHeight > 4096) {
        *pWhy = "reference image too large";
        return std::nullopt;
    }
    image.m_pixels.reserve(nPixels * 4);
    for (std::size_t i = 12; i < bytes.size(); i += 8) {
        const std::uint32_t nRun = GetLe32(&bytes[i]);
        if (nRun == 0 || nRun > nPixels - image.m_pixels.size() / 4) {
            *pWhy = "reference runs overflow the image";
            return std::nullopt;
        }
        for (std::uint32_t n = 0; n < nRun; ++n)
            image.m_pixels.insert(image.m_pixels.end(), &bytes[i + 4], &bytes[i + 8]);
    }
    if (image.m_pixels.size() != nPixels * 4) {
        *pWhy = "reference runs do not fill the image";
        return std::nullopt;
    }
    return image;
}

// (back-buffer width override, 0 for none)
class VulkanFirstFrameTest : public VulkanDeviceFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ConfigureMode(false);
        VulkanDeviceFixture::SetUp();
    }

    void ConfigureMode(bool bImmediate)
    {
        m_settings.m_presentation.m_nWidthOverride = GetParam();
        m_settings.m_presentation.m_nHeightOverride = GetParam() ? 180 : 0;
        m_settings.m_presentation.m_displayLists.m_nImmediateReplay = bImmediate ? 1 : 0;
        m_settings.m_nMultithreadProtection = bImmediate ? 1 : 0;
    }

    // The device again, in the other replay mode.
    void RecreateDevice(bool bImmediate)
    {
        while (CGraphicsDevice* const pOld = GetGraphicsDevice()) ReleaseLocked(pOld);
        ConfigureMode(bImmediate);
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        ASSERT_EQ(m_pDevice->GetSegments() != nullptr, true);
        EXPECT_EQ(m_pDevice->GetSegments()->IsImmediateReplay(), bImmediate);
    }

    // Records, presents and reads back the frame; an empty image (and a
    // failed test) when any step fails.
    Image DrawFirstFrame()
    {
        Image image;
        const std::vector<std::uint8_t> card = demodata::BuildTestCardTexture();
        CMemoryInputStream stream;
        stream.Open(card.data(), 0, card.size());
        TextureSlotTable* const pCard = CreateTextureFromStreamRange(m_pDevice, &stream, 0, kAllTextureLevels);
        TextureObject* const pGlyphs = MakeGlyphGrid(m_pDevice);
        TextureSlotTable* const pGlyphTable = CreateTextureSlotTable(m_pDevice, nullptr, 1);
        EXPECT_TRUE(pCard && pGlyphs && pGlyphTable);
        if (pCard && pGlyphs && pGlyphTable) {
            pGlyphTable->Slots()[0] = &pGlyphs->m_description;
            RecordFrame(pCard->Slots()[0], pGlyphTable);
            m_sink.m_codes.clear();
            PresentFrame(m_pDevice, nullptr);
            EXPECT_TRUE(m_sink.m_codes.empty());
            EXPECT_EQ(m_pDevice->GetSwapChain()->ReadPresentedImage(&image.m_pixels, &image.m_nWidth,
                                                                    &image.m_nHeight),
                      host::gpu::Result::Ok);
            pGlyphTable->Slots()[0] = nullptr;
        }
        if (pGlyphTable) pGlyphTable->Release();
        if (pGlyphs) pGlyphs->Release();
        if (pCard) pCard->Release();
        return image;
    }

    void RecordFrame(const TextureDescription* pCard, TextureSlotTable* pGlyphTable)
    {
        // Cleared green: the same colour whichever way round the clear
        // word's channels are read.
        ASSERT_TRUE(m_pDevice->RecordBeginFrame(kClearColour, 0xFF00FF00u, 1.0f, 0));
        ASSERT_TRUE(m_pDevice->PushRenderState());
        // The test card at half size: its mip 1, texel for pixel.
        ASSERT_TRUE(m_pDevice->RecordSetDrawMode(3, nullptr));
        ASSERT_TRUE(m_pDevice->RecordBindTextureCommand(kPixelStage, 0, pCard));
        const float afCard[4] = {8, 8, 8 + demodata::kTestCardWidth / 2.0f, 8 + demodata::kTestCardHeight / 2.0f};
        const float afWhole[4] = {0, 0, 1, 1};
        ASSERT_TRUE(m_pDevice->RecordDrawRect(afCard, afWhole, 0xFFFFFFFFu, 0.0f));
        // A magenta quad, untextured.
        ASSERT_TRUE(m_pDevice->RecordSetDrawMode(0, nullptr));
        const std::int32_t anQuad[8] = {150, 10, 300, 10, 150, 80, 300, 80};
        const float afQuadTexture[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        const std::uint32_t anMagenta[4] = {0xFFFF00FFu, 0xFFFF00FFu, 0xFFFF00FFu, 0xFFFF00FFu};
        ASSERT_TRUE(m_pDevice->RecordDrawColoredQuadInt(anQuad, afQuadTexture, anMagenta, 0.0f));
        // A white line along pixel row 100.
        ASSERT_TRUE(m_pDevice->RecordDrawLine(150, 100, 300, 100, 0xFFFFFFFFu, 0.0f));
        // 20 characters of debug text on one line at (16, 150).
        ASSERT_TRUE(m_pDevice->RecordSetDrawMode(3, nullptr));
        DebugTextWriter writer(m_pDevice);
        writer.m_nColumnLimit = 20;
        writer.m_nLeft = 16;
        writer.m_nTop = 150;
        writer.m_nCellWidth = kGlyphPixels;
        writer.m_nLineHeight = kGlyphPixels;
        writer.m_pGlyphTable = pGlyphTable;
        writer.m_nGlyphSlot = 0;
        writer.PutString(kText);
        ASSERT_TRUE(m_pDevice->PopRenderState());
        ASSERT_TRUE(m_pDevice->RecordEndFrame(0));
    }

    // The colours the drawing itself determines, at pixels away from any
    // edge; nLeft is the frame's first column in the image.
    void ExpectDrawnColours(const Image& image, std::uint32_t nLeft)
    {
        const auto expect = [&](std::uint32_t x, std::uint32_t y, int b, int g, int r, const char* pszWhat) {
            const std::uint8_t* const p = image.At(nLeft + x, y);
            EXPECT_NEAR(p[0], b, 2) << pszWhat << " at " << x << "," << y;
            EXPECT_NEAR(p[1], g, 2) << pszWhat << " at " << x << "," << y;
            EXPECT_NEAR(p[2], r, 2) << pszWhat << " at " << x << "," << y;
            EXPECT_EQ(p[3], 255) << pszWhat << " at " << x << "," << y;
        };
        expect(2, 2, 0, 255, 0, "clear");
        expect(318, 178, 0, 255, 0, "clear");
        expect(200, 98, 0, 255, 0, "clear beside the line");
        // Bars of 32 texels at mip 0, 16 pixels at half size: white,
        // yellow, cyan, ... at 75%, then the grey ramp below two thirds.
        const int n75 = ToSrgb(0xBF);
        expect(8 + 8, 20, n75, n75, n75, "white bar");
        expect(8 + 24, 20, 0, n75, n75, "yellow bar");
        expect(8 + 40, 20, n75, n75, 0, "cyan bar");
        expect(8 + 88, 20, 0, 0, n75, "red bar");
        expect(8 + 104, 20, n75, 0, 0, "blue bar");
        expect(8 + 120, 20, 0, 0, 0, "black bar");
        expect(225, 45, 255, 0, 255, "quad");
        for (const std::uint32_t x : {160u, 225u, 290u}) expect(x, 100, 255, 255, 255, "line");
        for (std::uint32_t i = 0; i < 20; ++i) {
            std::uint8_t rgb[3];
            GlyphColour(static_cast<std::uint8_t>(kText[i]), rgb);
            expect(16 + i * kGlyphPixels + kGlyphPixels / 2, 150 + kGlyphPixels / 2, ToSrgb(rgb[2]), ToSrgb(rgb[1]),
                   ToSrgb(rgb[0]), "glyph");
        }
    }

    static constexpr char kText[] = "First frame: 20 char";
    static_assert(sizeof kText - 1 == 20);
};

// Counts the pixels of the frame at column nLeft of the image that differ
// from the reference by more than 2 in any channel, naming the first.
void ExpectMatchesReference(const Image& image, std::uint32_t nLeft, const Image& reference)
{
    std::size_t nDiffering = 0;
    std::string first;
    for (std::uint32_t y = 0; y < reference.m_nHeight; ++y) {
        for (std::uint32_t x = 0; x < reference.m_nWidth; ++x) {
            const std::uint8_t* const p = image.At(nLeft + x, y);
            const std::uint8_t* const q = reference.At(x, y);
            bool bDiffers = false;
            for (int i = 0; i < 4; ++i) bDiffers |= std::abs(int{p[i]} - int{q[i]}) > 2;
            if (bDiffers && nDiffering++ == 0) {
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): BGRA " + std::to_string(p[0]) + " " +
                        std::to_string(p[1]) + " " + std::to_string(p[2]) + " " + std::to_string(p[3]) +
                        ", reference " + std::to_string(q[0]) + " " + std::to_string(q[1]) + " " +
                        std::to_string(q[2]) + " " + std::to_string(q[3]);
            }
        }
    }
    EXPECT_EQ(nDiffering, 0u) << "first differing pixel " << first;
}

TEST_P(VulkanFirstFrameTest, BothReplayModesDrawTheReferenceFrame)
{
    const std::uint32_t nBackWidth = GetParam() ? static_cast<std::uint32_t>(GetParam()) : kFrameWidth;
    const std::uint32_t nLeft = (nBackWidth - kFrameWidth) / 2;

    const Image deferred = DrawFirstFrame();
    ASSERT_EQ(deferred.m_nWidth, nBackWidth);
    ASSERT_EQ(deferred.m_nHeight, kFrameHeight);
    ASSERT_EQ(deferred.m_pixels.size(), std::size_t{nBackWidth} * kFrameHeight * 4);
    ExpectDrawnColours(deferred, nLeft);
    for (std::uint32_t y : {0u, 90u, 179u}) {
        for (std::uint32_t x = 0; x < nLeft; ++x) {
            for (const std::uint32_t nColumn : {x, nBackWidth - 1 - x}) {
                const std::uint8_t* const p = deferred.At(nColumn, y);
                EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255) << "bar at " << nColumn << "," << y;
            }
        }
    }

    const char* const pszWrite = std::getenv("GORV_WRITE_REFERENCE_IMAGES");
    if (pszWrite && *pszWrite && *pszWrite != '0' && nLeft == 0 && !HasFailure()) {
        const std::vector<std::uint8_t> bytes = EncodeReference(deferred);
        std::ofstream out(kReferencePath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << "cannot write " << kReferencePath;
        RecordProperty("reference_written", kReferencePath);
    } else {
        std::ifstream in(kReferencePath, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        const std::optional<Image> reference = DecodeReference(bytes, &why);
        ASSERT_TRUE(reference) << kReferencePath << ": " << why;
        ASSERT_EQ(reference->m_nWidth, kFrameWidth);
        ASSERT_EQ(reference->m_nHeight, kFrameHeight);
        ExpectMatchesReference(deferred, nLeft, *reference);
    }

    RecreateDevice(true);
    const Image immediate = DrawFirstFrame();
    ASSERT_EQ(immediate.m_nWidth, nBackWidth);
    ASSERT_EQ(immediate.m_nHeight, kFrameHeight);
    EXPECT_TRUE(immediate.m_pixels == deferred.m_pixels) << "the replay modes draw different images";
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, VulkanFirstFrameTest, ::testing::Values(0, 400),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "Letterboxed400x180" : "Plain320x180");
                         });

} // namespace
} // namespace gfxtest
