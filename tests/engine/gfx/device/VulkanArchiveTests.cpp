// The demo shader archive on lavapipe: loaded with its programs, its entry
// selected, "cDiff" set in a parameter block, bound to the pixel program and
// uploaded as constant commands that the executor replays, then a rectangle
// drawn with the entry's programs and read back from the offscreen swap
// chain.
#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderOptions.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/engine/gfx/device/VulkanTestSupport.h"
#include "tests/support/CountingAllocator.h"
#include "tools/demodata/DemoShaders.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace gfxtest {
namespace {

using namespace vexa;

class VulkanArchiveTest : public VulkanDeviceFixture {
protected:
    void TearDown() override
    {
        if (m_pVertices) m_pVertices->Release();
        if (m_pBlock) ReleaseShaderParameterBlock(m_pBlock);
        for (ArchiveProgram* pProgram : {m_pVertexProgram, m_pPixelProgram})
            if (pProgram) pProgram->Release();
        if (m_pArchive) m_pArchive->Release();
        EXPECT_EQ(m_archiveAllocator.GetLiveBlocks(), 0);
        EXPECT_EQ(m_tailAllocator.GetLiveBlocks(), 0);
        VulkanDeviceFixture::TearDown();
    }

    testsupport::CCountingAllocator m_archiveAllocator;
    testsupport::CCountingAllocator m_tailAllocator;
    ShaderArchive* m_pArchive = nullptr;
    ArchiveProgram* m_pVertexProgram = nullptr;
    ArchiveProgram* m_pPixelProgram = nullptr;
    ShaderParameterBlock* m_pBlock = nullptr;
    VertexBufferObject* m_pVertices = nullptr;
};

constexpr std::uint8_t kPixelStageBit = 1u << kParameterStagePixel;
const ShaderParameterDescriptor kColourDescriptors[] = {
    {demodata::kDemoColourParameter, kPixelStageBit, kParameterTypeFloat4, 0, 0},
};
const ShaderParameterNameTable kColourTable{nullptr, 0, 1, kColourDescriptors};

TEST_F(VulkanArchiveTest, DemoArchiveDrawsTheColourOfItsParameter)
{
    // Load: table mode creates both programs and frees the tail.
    const std::vector<std::uint8_t> bytes = demodata::BuildDemoShaderArchive();
    CMemoryInputStream stream;
    stream.Open(bytes.data(), 0, bytes.size());
    m_pArchive = LoadShaderArchiveAndPrograms(m_pDevice, &stream, &m_archiveAllocator, &m_tailAllocator);
    ASSERT_NE(m_pArchive, nullptr);
    EXPECT_TRUE(m_pArchive->IsTableMode());

    // The entry of the all-zero option values, variant 0.
    const std::uint32_t anOptions[kOptionDimensionCount] = {};
    const std::uint32_t nEntry = ComputeProgramEntryIndex(m_pArchive, anOptions, 0);
    ASSERT_LT(nEntry, m_pArchive->EntryCount());
    EXPECT_EQ(GetShaderProgramEntry(m_pArchive, anOptions), m_pArchive->EntryAddress(nEntry));
    const ShaderProgramEntry entry = m_pArchive->ReadEntry(nEntry);
    m_pVertexProgram = GetArchiveVertexProgram(m_pArchive, m_pDevice, entry.m_nVertex);
    m_pPixelProgram = GetArchivePixelProgram(m_pArchive, m_pDevice, entry.m_nPixel);
    ASSERT_NE(m_pVertexProgram, nullptr);
    ASSERT_NE(m_pPixelProgram, nullptr);

    // The parameter block, bound to the pixel program's registers.
    m_pBlock = CreateShaderParameterBlock(nullptr, &kColourTable, 0);
    ASSERT_NE(m_pBlock, nullptr);
    ProgramRegisterTable registers;
    registers.m_nIdentity = 1;
    registers.m_nCapacity = 4;
    ASSERT_TRUE(AppendProgramRegisterRecords(&registers, *m_pBlock, kParameterStagePixel, *m_pPixelProgram));
    ASSERT_EQ(registers.RecordCount(), 1u);
    ASSERT_NE(registers.m_records[0].m_nArrayLocation, 0u) << "the program reads " << demodata::kDemoColourParameter;
    BindPixelParameterLocations(m_pBlock, &registers, 0, false);
    const float afColour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    SetVectorConstant(m_pBlock, 0, afColour[0], afColour[1], afColour[2], afColour[3]);
    std::vector<std::uint32_t> words(32);
    ParameterCommandCursor cursor = ParameterCommandCursor::Over(words);
    ASSERT_TRUE(FlushParameterBlock(m_pBlock, &cursor, m_pBlock->m_nDirtyMask & m_pBlock->m_nActiveMask));
    ASSERT_GT(cursor.m_pNext, words.data()) << "the colour is uploaded";
    const std::uint32_t nCommand = DisplayListCommand{words[0]}.Index();
    EXPECT_TRUE(nCommand == kCmdSetConstantsPixel || nCommand == kCmdSetConstantArrayPixel) << nCommand;

    // A rectangle over the middle half of the target in clip space, as a
    // strip of 24-byte vertices of the device's built-in declaration.
    struct SVertex {
        float x, y, z;
        std::uint32_t colour;
        float u, v;
    };
    const SVertex vertices[4] = {{-0.5f, -0.5f, 0, ~0u, 0, 0},
                                 {-0.5f, 0.5f, 0, ~0u, 0, 0},
                                 {0.5f, -0.5f, 0, ~0u, 0, 0},
                                 {0.5f, 0.5f, 0, ~0u, 0, 0}};
    m_pVertices = CreateVertexBuffer(m_pDevice, vertices, sizeof vertices, 0);
    ASSERT_NE(m_pVertices, nullptr);

    CDisplayListExecutor* const pExecutor = CreateDeferredExecutor(m_pDevice, nullptr, nullptr, false);
    ASSERT_NE(pExecutor, nullptr);
    pExecutor->UseContext(m_pDevice->GetImmediateContext());
    RenderTargetSurface* const pColour = m_pDevice->GetColourSurface();
    ASSERT_TRUE(pExecutor->PushRenderTargets(&pColour, 1, nullptr, nullptr, nullptr, kClearColour, 0xFF000000u, 1.0f, 0));
    const CDisplayListExecutor::ViewportRect whole{0, 0, 320, 180, 0.0f, 1.0f};
    pExecutor->SetViewports(1, &whole);
    pExecutor->SetCullMode(1);
    pExecutor->SetDepthTest(false);
    pExecutor->SetDepthWrite(false);
    pExecutor->SetVertexShader(m_pVertexProgram);
    pExecutor->SetPixelShader(m_pPixelProgram);
    ASSERT_TRUE(ReplayDisplayListSegment(*pExecutor, words.data(), cursor.m_pNext));
    pExecutor->SetVertexDeclaration(m_pDevice->GetBuiltInDeclaration());
    pExecutor->SetVertexBuffer(0, m_pVertices, sizeof(SVertex), 0, false);
    constexpr std::uint32_t kTriangleStrip = 4;
    pExecutor->Draw(kTriangleStrip, 0, 4);
    pExecutor->PopRenderTargetSet(0);
    const std::vector<std::uint8_t> pixels = PresentAndReadBack();
    ASSERT_FALSE(pixels.empty());
    constexpr std::uint32_t nWidth = 320;

    // The back buffer of the default mode is B8G8R8A8 with sRGB writes: it
    // holds the parameter's colour sRGB-encoded, each channel rounded to 8
    // bits, inside the rectangle (x 80-239, y 45-134) and the clear colour
    // outside it.
    auto channel = [](float f) {
        const double encoded = f <= 0.0031308f ? 12.92 * f : 1.055 * std::pow(f, 1.0 / 2.4) - 0.055;
        return static_cast<int>(std::lround(encoded * 255.0));
    };
    struct Probe {
        std::uint32_t x, y;
        bool inside;
    };
    const Probe probes[] = {
        {160, 90, true}, {80, 45, true}, {239, 134, true}, {81, 133, true},
        {79, 90, false}, {240, 90, false}, {160, 44, false}, {160, 135, false}, {5, 5, false}, {315, 175, false},
    };
    for (const Probe& p : probes) {
        const std::uint8_t* const pPixel = &pixels[(std::size_t{p.y} * nWidth + p.x) * 4];
        const int b = p.inside ? channel(afColour[2]) : 0;
        const int g = p.inside ? channel(afColour[1]) : 0;
        const int r = p.inside ? channel(afColour[0]) : 0;
        EXPECT_NEAR(pPixel[0], b, 1) << p.x << "," << p.y;
        EXPECT_NEAR(pPixel[1], g, 1) << p.x << "," << p.y;
        EXPECT_NEAR(pPixel[2], r, 1) << p.x << "," << p.y;
    }
}

} // namespace
} // namespace gfxtest
