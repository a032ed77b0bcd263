// The lifetime of stage programs the device has bound. The recording side,
// the segments not yet replayed and the render executor name a bound
// program by address without a reference: a program whose last reference
// goes while the device has display lists waits on the deferred-release
// list for the end of the frame, and when it is destroyed every executor
// forgets it. Run under AddressSanitizer, a read of a freed program fails
// these tests; both replay modes are covered.

#include "engine/gfx/device/DeviceCommandRecorders.h"
#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/FramePresentation.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "tests/engine/gfx/device/CommandStreamBuilder.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tests/engine/gfx/device/ReplayModeDeviceTest.h"
#include "tests/engine/gfx/shaders/ShaderTestSupport.h"
#include "tests/support/CountingAllocator.h"
#include "tools/datawriters/ShaderArchiveWriter.h"
#include "tools/demodata/DemoShaders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using namespace vexa;

class ProgramLifetimeTest : public gfxtest::ReplayModeDeviceTest {
protected:
    void TearDown() override
    {
        if (m_pContext) gfxtest::UnbindStagesAndReplay(m_pContext, m_pDevice ? m_pDevice->GetSegments() : nullptr);
        m_shader.reset();
        if (m_pArchive) m_pArchive->Release();
        while (ShaderSharedContext* pContext = ShaderSharedContext::Current()) ReleaseLocked(pContext);
        EXPECT_EQ(m_shaderAllocator.GetLiveBlocks(), 0);
        gfxtest::ReplayModeDeviceTest::TearDown();
    }

    // The demo shader set up on the device and bound: commands 13 and 14
    // name its two programs.
    void BindDemoShader()
    {
        m_pContext = ShaderSharedContext::Acquire(m_pDevice, &m_shaderAllocator);
        ASSERT_NE(m_pContext, nullptr);
        m_pArchive = gfxtest::LoadFixtureArchive(demodata::BuildDemoShaderArchive(), &m_shaderAllocator,
                                                 &m_tailAllocator);
        ASSERT_NE(m_pArchive, nullptr);
        gfxtest::ShaderSetUpRequest request;
        request.m_pDevice = m_pDevice;
        request.m_pAllocator = &m_shaderAllocator;
        request.m_pArchive = m_pArchive;
        request.m_pContext = m_pContext;
        ASSERT_TRUE(gfxtest::SetUpFixtureShader(m_shader.emplace(), request, &m_storage));
        ASSERT_TRUE(gfxtest::RunDrawProtocol(*m_shader));
        for (std::uint32_t nStage : {kArchiveVertex, kArchivePixel}) {
            ArchiveProgram* const pProgram = m_storage.m_programs[nStage].at(0)->m_pDescription;
            ASSERT_EQ(m_pDevice->GetRecordedStageProgram(nStage), pProgram);
        }
    }
    std::int64_t Bytecode() const { return m_pDevice->GetMemory(kMemoryShaderBytecode); }
    static std::vector<std::uint8_t> PixelCode() { return datawriters::ArchiveTestPixelProgram(0, {"vTint"}); }
    // A pixel program made and its bind recorded (command 14).
    void MakeRecordedPixelProgram(PixelShaderObject** ppProgram)
    {
        *ppProgram = CreatePixelShader(m_pDevice, PixelCode());
        ASSERT_NE(*ppProgram, nullptr);
        ASSERT_TRUE(m_pDevice->RecordStageProgram(kArchivePixel, *ppProgram));
    }
    // Whether any executor of the device still names a program.
    bool AnyExecutorNames(const ShaderProgramObject* pProgram) const
    {
        const CDisplayListExecutor* const pRender = m_pDevice->GetRenderExecutor();
        for (std::uint32_t nStage = 0; nStage < kShaderStageCount; ++nStage)
            if (m_pDevice->GetStageShader(nStage) == pProgram || (pRender && pRender->GetStageShader(nStage) == pProgram))
                return true;
        return false;
    }

    testsupport::CCountingAllocator m_shaderAllocator;
    testsupport::CCountingAllocator m_tailAllocator;
    ShaderSharedContext* m_pContext = nullptr;
    ShaderArchive* m_pArchive = nullptr;
    gfxtest::ShaderSetUpStorage m_storage; // outlives the shader: it holds its program slots
    std::optional<gfxtest::CTestShader> m_shader;
};

INSTANTIATE_TEST_SUITE_P(Modes, ProgramLifetimeTest, ::testing::Bool(), gfxtest::ReplayModeName);

TEST_P(ProgramLifetimeTest, AShaderReleasedWhileItsProgramsAreBoundKeepsThemUntilThePresent)
{
    ASSERT_NO_FATAL_FAILURE(CreateDevice(&m_allocator));
    ASSERT_NO_FATAL_FAILURE(BindDemoShader());
    const ShaderProgramObject* const pVertex = m_storage.m_programs[kArchiveVertex][0]->m_pDescription;
    const ShaderProgramObject* const pPixel = m_storage.m_programs[kArchivePixel][0]->m_pDescription;
    const std::int64_t nBound = Bytecode();
    const std::uint32_t nQueued = m_pDevice->GetDeferredReleaseCount();

    // The shader and its archive go; the commands naming the programs are
    // not replayed yet.
    m_shader.reset();
    m_pArchive->Release();
    m_pArchive = nullptr;
    EXPECT_EQ(Bytecode(), nBound) << "the programs wait for the frame's end";
    EXPECT_EQ(m_pDevice->GetDeferredReleaseCount(), nQueued + 2);

    // The frame replays the binds, the next one starts from the render
    // executor's state, then the programs are destroyed and forgotten.
    PresentFrame(m_pDevice, nullptr);
    EXPECT_LT(Bytecode(), nBound);
    EXPECT_EQ(m_pDevice->GetDeferredReleaseCount(), 0u);
    EXPECT_EQ(m_pDevice->GetRecordedStageProgram(kArchiveVertex), nullptr);
    EXPECT_EQ(m_pDevice->GetRecordedStageProgram(kArchivePixel), nullptr);
    EXPECT_FALSE(AnyExecutorNames(pVertex));
    EXPECT_FALSE(AnyExecutorNames(pPixel));
    // A frame more: its start reads the render executor's pixel program.
    PresentFrame(m_pDevice, nullptr);
}

TEST_P(ProgramLifetimeTest, AProgramMadeWhereAFreedOneWasRecordsAndReplaysItsBind)
{
    ASSERT_NO_FATAL_FAILURE(CreateDevice(&m_recycling));
    PixelShaderObject* pFirst = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeRecordedPixelProgram(&pFirst));
    PresentFrame(m_pDevice, nullptr);
    ASSERT_EQ(m_pDevice->GetRenderExecutor()->GetStageShader(kPixelStage), pFirst);

    m_recycling.Recycle(true);
    pFirst->Release();
    PresentFrame(m_pDevice, nullptr);
    EXPECT_FALSE(AnyExecutorNames(pFirst));
    PixelShaderObject* const pSecond = CreatePixelShader(m_pDevice, PixelCode());
    m_recycling.Recycle(false);
    ASSERT_NE(pSecond, nullptr);
    ASSERT_EQ(pSecond, pFirst) << "the allocator hands the freed block back";

    std::uint32_t* pFrom = m_pDevice->GetSegments()->GetCursor()->m_pNext;
    EXPECT_TRUE(m_pDevice->RecordStageProgram(kArchivePixel, pSecond)) << "a new program, not the one recorded";
    EXPECT_EQ(gfxtest::TakeRecordedWords(m_pDevice->GetSegments(), &pFrom), gfxtest::Stream().Word(ProgramCommandOfStage(kArchivePixel)).Pointer(pSecond).Get());
    PresentFrame(m_pDevice, nullptr);
    EXPECT_EQ(m_pDevice->GetRenderExecutor()->GetStageShader(kPixelStage), pSecond);
    pSecond->Release();
    PresentFrame(m_pDevice, nullptr);
}

TEST_P(ProgramLifetimeTest, AFullDeferredListWaitsForTheReplayAndFreesAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(CreateDevice(&m_allocator));
    PixelShaderObject* pProgram = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeRecordedPixelProgram(&pProgram));
    // Entries without an object fill the list; emptying it skips them.
    while (m_pDevice->DeferRelease(kReleaseShaderStage, nullptr)) {
    }
    const std::int64_t nBound = Bytecode();
    pProgram->Release();
    EXPECT_LT(Bytecode(), nBound) << "destroyed once the bind was replayed";
    EXPECT_FALSE(AnyExecutorNames(pProgram));
    EXPECT_EQ(m_pDevice->GetRecordedStageProgram(kArchivePixel), nullptr);
    PresentFrame(m_pDevice, nullptr);
    EXPECT_EQ(m_pDevice->GetDeferredReleaseCount(), 0u);
}

// Nothing can still name a program the display lists never saw, nor any
// program of a device without display lists: it is freed at once.
class ProgramReleaseTest : public gfxtest::DeviceTest {};

TEST_F(ProgramReleaseTest, AProgramNoDisplayListNamesIsFreedAtOnce)
{
    for (const bool bWithoutDisplayLists : {false, true}) {
        SCOPED_TRACE(bWithoutDisplayLists ? "without display lists" : "never recorded");
        CGraphicsDevice* const pDevice = CreateInitialised();
        ASSERT_NE(pDevice, nullptr);
        if (bWithoutDisplayLists) {
            ReleaseDeviceObjects(pDevice);
            ASSERT_EQ(pDevice->GetSegments(), nullptr);
        }
        const std::int64_t nBefore = pDevice->GetMemory(kMemoryShaderBytecode);
        PixelShaderObject* const pProgram =
            CreatePixelShader(pDevice, datawriters::ArchiveTestPixelProgram(0, {"vTint"}));
        ASSERT_NE(pProgram, nullptr);
        EXPECT_GT(pDevice->GetMemory(kMemoryShaderBytecode), nBefore);
        pProgram->Release();
        EXPECT_EQ(pDevice->GetMemory(kMemoryShaderBytecode), nBefore);
        EXPECT_EQ(pDevice->GetDeferredReleaseCount(), 0u);
        ReleaseLocked(pDevice);
    }
}

} // namespace
