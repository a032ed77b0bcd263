// The shader core from set-up to draw on the headless device, the recorded
// words compared exactly: the demo data set's shader bound twice (its
// programs and its material colour recorded once), and a standard shader
// set up over a writer-built archive of two variants, its material
// textures handed over, driven through the display-list protocol twice,
// the second run recording only what changed since the first.

#include "engine/gfx/device/DeviceCommandRecorders.h"
#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "tests/engine/gfx/device/CommandStreamBuilder.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tests/engine/gfx/shaders/ShaderTestSupport.h"
#include "tests/support/CountingAllocator.h"
#include "tools/demodata/DemoShaders.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using namespace vexa;
using gfxtest::Stream;
using gfxtest::Words;

// The shader's own row, read by the pixel program.
constexpr ShaderParameterDescriptor kOwnRows[1] = {{"vTint", 2, kParameterTypeFloat4, 0, 0}};
constexpr ShaderParameterNameTable kOwnTable{nullptr, 0, 1, kOwnRows};

// Two variants that share the pixel program and differ in the vertex one;
// two texture slots.
std::vector<std::uint8_t> TwoVariantArchive()
{
    datawriters::CShaderArchiveWriter w;
    w.m_nEntriesPerCombination = 2;
    w.m_blocks.push_back({0, {}});
    w.m_entries = {{0, 0, 0}, {1, 0, 0}};
    for (std::uint32_t nMarker : {0u, 1u})
        w.m_programs[datawriters::kVertex].push_back(datawriters::ArchiveTestProgram(datawriters::kVertex, nMarker));
    w.m_programs[datawriters::kPixel].push_back(datawriters::ArchiveTestPixelProgram(0, {"vTint"}));
    std::vector<std::uint8_t> texture(40, 0);
    texture[4] = 2; // slot count
    w.m_optionRecords[4] = {texture};
    return w.Build();
}

class StandardShaderProtocolTest : public gfxtest::DeviceTest {
protected:
    static constexpr std::uint32_t kTextures = 3;

    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_pSegments = m_pDevice->GetSegments();
        ASSERT_NE(m_pSegments, nullptr);
        m_pContext = ShaderSharedContext::Acquire(m_pDevice, &m_allocator);
        ASSERT_NE(m_pContext, nullptr);
        m_pSet = CreateTextureSlotTable(m_pDevice, nullptr, kTextures);
        ASSERT_NE(m_pSet, nullptr);
        for (std::uint32_t i = 0; i < kTextures; ++i) {
            m_apTextures[i] = CreateTexture(m_pDevice, 8 + i, 8, 1, 0, 0);
            ASSERT_NE(m_apTextures[i], nullptr);
        }
    }
    // The shader set up over the archive's bytes, its programs made when
    // first bound; the recording is looked at from here on.
    void SetUpShaderOver(const std::vector<std::uint8_t>& bytes, const ShaderParameterNameTable* pOptionRows)
    {
        m_pArchive = gfxtest::LoadFixtureArchive(bytes, &m_allocator, &m_tailAllocator);
        ASSERT_NE(m_pArchive, nullptr);
        gfxtest::ShaderSetUpRequest request;
        request.m_pDevice = m_pDevice;
        request.m_pAllocator = &m_allocator;
        request.m_pArchive = m_pArchive;
        request.m_pOptionRows = pOptionRows;
        request.m_pContext = m_pContext;
        ASSERT_TRUE(gfxtest::SetUpFixtureShader(m_shader.emplace(), request, &m_storage));
        m_pFrom = Cursor();
    }
    void TearDown() override
    {
        gfxtest::UnbindStagesAndReplay(m_pContext, m_pSegments);
        m_shader.reset();
        if (m_pSegments) m_pSegments->EndFrame();
        if (m_pArchive) m_pArchive->Release();
        while (ShaderSharedContext* pContext = ShaderSharedContext::Current()) ReleaseLocked(pContext);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0) << "program objects, the archive or the context left behind";
        EXPECT_EQ(m_tailAllocator.GetLiveBlocks(), 0);
        if (m_pSet) m_pSet->Release();
        for (TextureObject* pTexture : m_apTextures)
            if (pTexture) pTexture->Release();
        gfxtest::DeviceTest::TearDown();
    }

    std::uint32_t* Cursor() const { return m_pSegments->GetCursor()->m_pNext; }
    // The words recorded since the last look.
    Words Recorded() { return gfxtest::TakeRecordedWords(m_pSegments, &m_pFrom); }
    // Program i of a stage, as its binding command names it.
    Stream& Program(Stream& s, std::uint32_t nStage, std::uint32_t nIndex) const
    {
        return s.Word(ProgramCommandOfStage(nStage)).Pointer(m_storage.m_programs[nStage].at(nIndex)->m_pDescription);
    }
    TextureDescription* T(std::uint32_t i) const { return &m_apTextures[i]->m_description; }

    testsupport::CCountingAllocator m_allocator;
    testsupport::CCountingAllocator m_tailAllocator;
    CGraphicsDevice* m_pDevice = nullptr;
    CDisplayListSegments* m_pSegments = nullptr;
    ShaderSharedContext* m_pContext = nullptr;
    ShaderArchive* m_pArchive = nullptr;
    TextureSlotTable* m_pSet = nullptr;
    TextureObject* m_apTextures[kTextures] = {};
    gfxtest::ShaderSetUpStorage m_storage; // outlives the shader: it holds its program slots
    std::optional<gfxtest::CTestShader> m_shader;
    std::uint32_t* m_pFrom = nullptr;
};

TEST_F(StandardShaderProtocolTest, TheDemoShaderBindsItsProgramsOnceAndUploadsTheMaterialColour)
{
    ASSERT_NO_FATAL_FAILURE(SetUpShaderOver(demodata::BuildDemoShaderArchive(), nullptr));
    ShaderParameterBlock* const pMaterial = m_pContext->GetBlock(kSharedBlockMaterial);
    SetVectorConstant(pMaterial, kRow_cDiff, 0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_TRUE(m_shader->Bind());
    ASSERT_EQ(m_shader->GetVariantCount(), 1u);
    ASSERT_TRUE(m_shader->SelectVariant(0));
    m_shader->CommitParameters();
    const std::uint32_t nColour = pMaterial->Entry(kRow_cDiff).m_anArrayLocation[kParameterStagePixel];
    ASSERT_NE(nColour, 0u) << "the pixel program reads " << demodata::kDemoColourParameter;
    Stream first;
    Program(first, kArchiveVertex, 0);
    Program(first, kArchivePixel, 0);
    first.Word((kCommandSetVertexConstant + 1) | 4u << 16).Word(nColour).Float(0.25f).Float(0.5f).Float(0.75f).Float(1);
    EXPECT_EQ(Recorded(), first.Get()) << "commands 13 and 14 once, then the one row the programs read";
    m_shader->ResetVariant();
    m_shader->EndVariants();
    m_shader->Unbind();

    ASSERT_TRUE(m_shader->Bind());
    ASSERT_TRUE(m_shader->SelectVariant(0));
    m_shader->CommitParameters();
    EXPECT_TRUE(Recorded().empty()) << "the same programs and an unchanged colour: nothing";
    m_shader->EndBinding();
}

TEST_F(StandardShaderProtocolTest, ASecondRunRecordsOnlyWhatChanged)
{
    ASSERT_NO_FATAL_FAILURE(SetUpShaderOver(TwoVariantArchive(), &kOwnTable));
    ShaderParameterBlock* const pOwn = m_shader->m_pOptionBlock;
    ASSERT_NE(pOwn, nullptr);
    m_pSet->Slots()[0] = T(0);
    m_pSet->Slots()[1] = T(1);
    ASSERT_TRUE(m_shader->SetMaterialTextures(gfxtest::InOrderTextureList(2), m_pSet, 0));
    SetVectorConstant(pOwn, 0, 1, 2, 3, 4);
    ASSERT_EQ(m_shader->GetVariantCount(), 2u);
    ASSERT_TRUE(gfxtest::RunDrawProtocol(*m_shader));
    // Where the pixel program reads the own row.
    const std::uint32_t nTint = pOwn->Entry(0).m_anArrayLocation[kParameterStagePixel];
    ASSERT_NE(nTint, 0u) << "the pixel program reads vTint";

    Stream first;
    Program(first, kArchiveVertex, 0);                   // Bind: entry 0
    Program(first, kArchivePixel, 0);
    gfxtest::BindPixelTexture(first, 0, T(0));           // variant 0: both material textures
    gfxtest::BindPixelTexture(first, 1, T(1));
    first.Word((kCommandSetVertexConstant + 1) | 4u << 16).Word(nTint).Float(1).Float(2).Float(3).Float(4);
    Program(first, kArchiveVertex, 1);                   // variant 1: its vertex program, nothing else
    EXPECT_EQ(Recorded(), first.Get());
    EXPECT_EQ(m_shader->m_nSelectedVariant, -1);
    EXPECT_EQ(m_shader->m_pTextureSet, nullptr) << "Unbind drops the texture set";

    // The material hands its list over again with another texture in
    // slot 1; the own row keeps its value.
    m_pSet->Slots()[1] = T(2);
    ASSERT_TRUE(m_shader->SetMaterialTextures(gfxtest::InOrderTextureList(2), m_pSet, 0));
    SetVectorConstant(pOwn, 0, 1, 2, 3, 4);
    ASSERT_TRUE(gfxtest::RunDrawProtocol(*m_shader));
    Stream second;
    Program(second, kArchiveVertex, 0);                  // entry 0 after variant 1
    gfxtest::BindPixelTexture(second, 1, T(2));          // slot 0 is the device's already
    Program(second, kArchiveVertex, 1);
    EXPECT_EQ(Recorded(), second.Get());
}

} // namespace
