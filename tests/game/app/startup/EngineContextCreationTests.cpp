#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/GraphicsOutput.h"
#include "engine/platform/context/DebugLog.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "engine/script/CodeObjects.h"
#include "engine/script/ScriptGlobals.h"
#include "game/app/startup/EngineContextCreation.h"
#include "game/services/baselib/GlobalHeap.h"
#include "game/services/memory/GameMemoryManager.h"
#include "host/AddressSpace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_sinkLines;
void RecordSinkLine(const char*, int, int, const char* pszText)
{
    g_sinkLines.emplace_back(pszText);
}

// One engine block for the whole suite: address space only, touched where
// the allocators lay their tables.
class EngineContextCreationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pBlock = host::ReserveAddressSpace(kEngineMemoryBytes); }
    static void TearDownTestSuite()
    {
        host::ReleaseAddressSpace(s_pBlock, kEngineMemoryBytes);
        s_pBlock = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(s_pBlock, nullptr);
        ASSERT_EQ(vexa::GetDebugLogWriter(), nullptr);
        ASSERT_EQ(pelk::GetFrameworkContext(), nullptr);
        g_sinkLines.clear();
    }
    void TearDown() override
    {
        TeardownEngineContext(m_pContext, m_pFirst, m_pSecond, m_pInterface, m_pThird, m_pBuiltins);
        GetGameLogWriter().SetSink(nullptr);
    }

    pelk::CFrameworkContext* Create(EngineContextParameters& parameters)
    {
        m_pContext =
            parameters.CreateFrameworkContext(&m_pFirst, &m_pSecond, &m_pInterface, &m_pThird, &m_pBuiltins);
        return m_pContext;
    }

    static inline void* s_pBlock = nullptr;
    pelk::CFrameworkContext* m_pContext = nullptr;
    vexa::IMemoryAllocator* m_pFirst = nullptr;
    vexa::IMemoryAllocator* m_pSecond = nullptr;
    vexa::IMemoryAllocator* m_pInterface = nullptr;
    vexa::IMemoryAllocator* m_pThird = nullptr;
    void* m_pBuiltins = nullptr;
};

TEST(EngineContextParametersTest, TheRootContextAndTheTwoRegionsFillTheEngineBlockExactly)
{
    const EngineContextParameters parameters;
    EXPECT_EQ(parameters.m_nRootContextBytes + parameters.m_nFirstRegionBytes +
                  parameters.m_nSecondRegionBytes + parameters.m_nThirdRegionBytes,
              kEngineMemoryBytes);
}

TEST(EngineContextParametersTest, TheApplicationPutsTheDeviceOnItsWindowWithRaisedCounts)
{
    int window = 0;
    char block = 0;
    const EngineContextParameters parameters = MakeAppEngineContextParameters(nullptr, &window, &block);
    const GraphicsDeviceParameters defaults;
    EXPECT_EQ(defaults.m_nCountA, 16u);
    EXPECT_EQ(defaults.m_nCountB, 8u);
    EXPECT_EQ(parameters.m_device.m_pWindow, &window);
    EXPECT_EQ(parameters.m_device.m_nCountA, 64u);
    EXPECT_EQ(parameters.m_device.m_nCountB, 64u);
    EXPECT_EQ(parameters.m_device.m_nWord12, 1u);
    EXPECT_EQ(parameters.m_device.m_bByteFlag, 1);
    // The rest of the device record keeps its constructor's values.
    EXPECT_EQ(parameters.m_device.m_anDefaults, defaults.m_anDefaults);
    EXPECT_EQ(parameters.m_pMemoryBase, &block);
    // The behaviour trees are left to the AI start-up.
    EXPECT_EQ(parameters.m_bBehaviourTreesElsewhere, 1);
}

TEST_F(EngineContextCreationTest, CreationMakesTheProcessContextWithItsAllocatorsAndProfilerRecords)
{
    EngineContextParameters parameters = MakeAppEngineContextParameters(nullptr, nullptr, s_pBlock);
    ASSERT_NE(Create(parameters), nullptr);
    EXPECT_EQ(pelk::GetFrameworkContext(), m_pContext);
    EXPECT_NE(m_pContext->GetFileService(), nullptr);

    // The game's log writer with its flags and the engine's level mask.
    EXPECT_EQ(vexa::GetDebugLogWriter(), &GetGameLogWriter());
    EXPECT_EQ(GetGameLogWriter().GetFlags(), kGameLogWriterFlags);
    EXPECT_EQ(vexa::GetDebugLogLevelMask(), kGameLogLevelMask);

    // Two shared allocators and the interface; no third region.
    ASSERT_NE(m_pFirst, nullptr);
    ASSERT_NE(m_pSecond, nullptr);
    ASSERT_NE(m_pInterface, nullptr);
    EXPECT_EQ(m_pThird, nullptr);
    EXPECT_EQ(parameters.m_device.m_pSecondAllocator, m_pSecond);
    // The framework context allocates from them: A to C the shared ones, D
    // the interface; the application's renderer runs its loop.
    EXPECT_EQ(m_pContext->GetAllocatorA(), m_pFirst);
    EXPECT_EQ(m_pContext->GetAllocatorB(), m_pSecond);
    EXPECT_EQ(m_pContext->GetAllocatorC(), m_pThird);
    EXPECT_EQ(m_pContext->GetAllocatorD(), m_pInterface);
    EXPECT_NE(m_pContext->GetRenderer(), nullptr);
    // Blocks come from inside the engine block: a small one and one past the
    // small-block sizes, through the interface and the second allocator.
    const auto* const pBegin = static_cast<const std::byte*>(s_pBlock);
    const auto* const pEnd = pBegin + kEngineMemoryBytes;
    for (vexa::IMemoryAllocator* pAllocator : {m_pInterface, m_pSecond}) {
        for (std::size_t nSize : {std::size_t{48}, std::size_t{5000}}) {
            void* const pBlock = pAllocator->Allocate(nSize, nullptr);
            ASSERT_NE(pBlock, nullptr) << nSize;
            const auto* const pByte = static_cast<const std::byte*>(pBlock);
            EXPECT_TRUE(pByte >= pBegin + kEngineRootContextBytes && pByte + nSize <= pEnd) << nSize;
            std::memset(pBlock, 0x5a, nSize);
            pAllocator->Free(pBlock);
        }
    }

    // The script built-ins on the interface.
    ASSERT_NE(m_pBuiltins, nullptr);
    EXPECT_EQ(static_cast<pelk::script::ScriptBuiltinTable*>(m_pBuiltins)->allocator, m_pInterface);
    // Code objects are made with them.
    EXPECT_EQ(pelk::script::GetScriptEnvironment(), m_pBuiltins);
    // The real device, on the second shared allocator's heap, initialised by
    // the display code's reset for the default 1920 x 1080 window.
    vexa::CGraphicsDevice* const pDevice = vexa::GetGraphicsDevice();
    ASSERT_NE(pDevice, nullptr);
    EXPECT_EQ(pDevice->GetSettings().m_pSecondAllocator, m_pSecond);
    ASSERT_TRUE(vexa::ResetGraphicsOutput(pDevice, nullptr, nullptr));
    ASSERT_NE(pDevice->GetSwapChain(), nullptr);
    EXPECT_EQ(pDevice->GetSwapChain()->Desc().width, 1920u);
    EXPECT_EQ(pDevice->GetDisplayMode().m_nHeight, 1080u);

    // The profiler array with its five named records, the rest unnamed.
    ASSERT_EQ(m_pContext->GetProfilerRecords(), GetProfilerTimingRecords());
    EXPECT_EQ(m_pContext->GetProfilerRecordCount(), kProfilerTimingRecordCount);
    const char* const apszNames[] = {"RenderGraphGPU", "RenderGraphCPU", "AllRender", "TaskGraphCPU",
                                     "RenderGraphGPUCommandNum"};
    for (std::size_t n = 0; n < kProfilerTimingRecordCount; ++n) {
        const TimingStats::SSnapshot record = GetProfilerTimingRecords()[n].Read();
        if (n < 5) {
            ASSERT_NE(record.m_pszName, nullptr) << n;
            EXPECT_STREQ(record.m_pszName, apszNames[n]);
        } else {
            EXPECT_EQ(record.m_pszName, nullptr) << n;
        }
    }
    EXPECT_EQ(GetProfilerTimingRecords()[4].Read().m_nClockValue, 1u);
}

TEST_F(EngineContextCreationTest, TeardownLeavesNothingAndASecondCreationWorks)
{
    for (int nRound = 0; nRound < 2; ++nRound) {
        EngineContextParameters parameters = MakeAppEngineContextParameters(nullptr, nullptr, s_pBlock);
        ASSERT_NE(Create(parameters), nullptr) << nRound;
        TeardownEngineContext(m_pContext, m_pFirst, m_pSecond, m_pInterface, m_pThird, m_pBuiltins);
        m_pContext = nullptr;
        m_pFirst = m_pSecond = m_pInterface = m_pThird = nullptr;
        m_pBuiltins = nullptr;
        EXPECT_EQ(pelk::GetFrameworkContext(), nullptr);
        EXPECT_EQ(vexa::GetDebugLogWriter(), nullptr);
        EXPECT_EQ(pelk::script::GetScriptEnvironment(), nullptr);
        EXPECT_EQ(vexa::GetGraphicsDevice(), nullptr);
    }
}

TEST_F(EngineContextCreationTest, WhileOneEngineExistsASecondCreationFailsAndLeavesTheFirstAlone)
{
    EngineContextParameters parameters = MakeAppEngineContextParameters(nullptr, nullptr, s_pBlock);
    ASSERT_NE(Create(parameters), nullptr);
    EngineContextParameters second = MakeAppEngineContextParameters(nullptr, nullptr, s_pBlock);
    vexa::IMemoryAllocator* apOut[4] = {};
    void* pBuiltins = nullptr;
    EXPECT_EQ(second.CreateFrameworkContext(&apOut[0], &apOut[1], &apOut[2], &apOut[3], &pBuiltins), nullptr);
    for (vexa::IMemoryAllocator* pOut : apOut) EXPECT_EQ(pOut, nullptr);
    EXPECT_EQ(pBuiltins, nullptr);
    EXPECT_EQ(pelk::GetFrameworkContext(), m_pContext);
    void* const pBlock = m_pInterface->Allocate(64, nullptr);
    EXPECT_NE(pBlock, nullptr);
    m_pInterface->Free(pBlock);
}

// Failed creations: each gives null, and the teardown with what was handed
// out leaves no context and no writer.
TEST_F(EngineContextCreationTest, AFailedCreationIsTornDownCompletely)
{
    struct Case {
        const char* pszName;
        bool bBlock;
        std::uint64_t nFirstRegion;
        GraphicsDeviceCreationHook pHook;
        IRendererCreator* pRendererCreator;
    };
    struct SNoRenderer final : IRendererCreator {
        std::unique_ptr<pelk::IRenderer> Create() override { return nullptr; }
    } noRenderer;
    IRendererCreator* const pAppRenderer =
        MakeAppEngineContextParameters(nullptr, nullptr, nullptr).m_pRendererCreator;
    const Case aCases[] = {
        {"no engine block", false, kEngineFirstRegionBytes, nullptr, pAppRenderer},
        {"no first region", true, 0, nullptr, pAppRenderer},
        {"the device hook fails", true, kEngineFirstRegionBytes,
         [](const GraphicsDeviceParameters&) -> void* { return nullptr; }, pAppRenderer},
        {"the renderer cannot be made", true, kEngineFirstRegionBytes, nullptr, &noRenderer},
    };
    for (const Case& c : aCases) {
        EngineContextParameters parameters =
            MakeAppEngineContextParameters(nullptr, nullptr, c.bBlock ? s_pBlock : nullptr);
        parameters.m_nFirstRegionBytes = c.nFirstRegion;
        parameters.m_pDeviceCreationHook = c.pHook;
        parameters.m_pRendererCreator = c.pRendererCreator;
        EXPECT_EQ(Create(parameters), nullptr) << c.pszName;
        // The log writer was installed before the failing step.
        EXPECT_EQ(vexa::GetDebugLogWriter(), &GetGameLogWriter()) << c.pszName;
        TeardownEngineContext(nullptr, m_pFirst, m_pSecond, m_pInterface, m_pThird, m_pBuiltins);
        m_pFirst = m_pSecond = m_pInterface = m_pThird = nullptr;
        m_pBuiltins = nullptr;
        EXPECT_EQ(pelk::GetFrameworkContext(), nullptr) << c.pszName;
        EXPECT_EQ(vexa::GetDebugLogWriter(), nullptr) << c.pszName;
        EXPECT_EQ(vexa::GetGraphicsDevice(), nullptr) << c.pszName;
    }
}

// The application's creation takes the game memory manager's engine block
// and keeps what it made for the destruction, which leaves nothing.
TEST_F(EngineContextCreationTest, TheApplicationsCreationAndDestructionLeaveNothing)
{
    pelk::CFrameworkContext* const pContext = CreateEngineContext(nullptr, nullptr);
    ASSERT_NE(pContext, nullptr);
    EXPECT_EQ(pelk::GetFrameworkContext(), pContext);
    EXPECT_NE(GetGameMemoryManager().GetEngineBlock(), nullptr);
    // The context is the process's one until it is destroyed.
    EXPECT_EQ(pContext->GetProfilerRecordCount(), kProfilerTimingRecordCount);
    DestroyEngineContext(pContext);
    EXPECT_EQ(pelk::GetFrameworkContext(), nullptr);
    EXPECT_EQ(vexa::GetDebugLogWriter(), nullptr);
    EXPECT_EQ(vexa::GetGraphicsDevice(), nullptr);
}

TEST_F(EngineContextCreationTest, TeardownOfNothingIsHarmless)
{
    TeardownEngineContext(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(pelk::GetFrameworkContext(), nullptr);
    EXPECT_EQ(vexa::GetDebugLogWriter(), nullptr);
}

TEST_F(EngineContextCreationTest, TheParametersSinkReceivesTheEnabledLevelsOnly)
{
    EngineContextParameters parameters = MakeAppEngineContextParameters(nullptr, nullptr, s_pBlock);
    parameters.m_pLogSink = &RecordSinkLine;
    ASSERT_NE(Create(parameters), nullptr);
    vexa::IDebugLogWriter* const pWriter = vexa::GetDebugLogWriter();
    pWriter->WriteMessage(11, false, "a.cpp", 12, nullptr, "m");
    pWriter->WriteMessage(7, false, "a.cpp", 12, nullptr, "not enabled");
    ASSERT_EQ(g_sinkLines.size(), 1u);
    EXPECT_EQ(g_sinkLines[0], "a.cpp(12): - war3_r - m");
}

// An installed writer is kept: the engine context does not replace it, and
// the teardown takes only the game's own writer out.
TEST_F(EngineContextCreationTest, AWriterInstalledBeforeIsKept)
{
    struct Foreign final : vexa::IDebugLogWriter {
        void WriteMessage(int, bool, const char*, int, const char*, const char*) override {}
    } foreign;
    vexa::SetDebugLogWriter(&foreign);
    EngineContextParameters parameters = MakeAppEngineContextParameters(nullptr, nullptr, s_pBlock);
    ASSERT_NE(Create(parameters), nullptr);
    EXPECT_EQ(vexa::GetDebugLogWriter(), &foreign);
    TeardownEngineContext(m_pContext, m_pFirst, m_pSecond, m_pInterface, m_pThird, m_pBuiltins);
    m_pContext = nullptr;
    m_pFirst = m_pSecond = m_pInterface = m_pThird = nullptr;
    m_pBuiltins = nullptr;
    EXPECT_EQ(vexa::GetDebugLogWriter(), &foreign);
    vexa::SetDebugLogWriter(nullptr);
}

} // namespace
