// The device recorders of shaders and passes over the headless back-end:
// the words each records at the device's open segment (compared with words
// written out by hand), what the device's records skip, the budget the
// dispatch spends, the refusals, and the replay of the recorded words
// through an executor checked on the GPU calls it makes.

#include "engine/gfx/device/DeviceCommandRecorders.h"

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tests/engine/gfx/device/RecordingGpuContext.h"
#include "tools/datawriters/DxbcWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using gfxtest::CRecordingGpuContext;
using CallNames = std::vector<std::string>;
using Words = std::vector<std::uint32_t>;

std::uint32_t Low(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }
std::uint32_t High(const void* p)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) >> 32);
}

class DeviceRecordersTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_pSegments = m_pDevice->GetSegments();
        ASSERT_NE(m_pSegments, nullptr);
        m_pExecutor = CreateDeferredExecutor(m_pDevice, nullptr, nullptr, false);
        ASSERT_NE(m_pExecutor, nullptr);
        m_recorder = std::make_unique<CRecordingGpuContext>(m_pDevice->GetImmediateContext());
        m_pExecutor->UseContext(m_recorder.get());
        const float afVertices[16] = {};
        m_pPerVertex = CreateVertexBuffer(m_pDevice, afVertices, sizeof afVertices, 0);
        m_pPerInstance = CreateVertexBuffer(m_pDevice, afVertices, sizeof afVertices, 0);
        ASSERT_TRUE(m_pPerVertex && m_pPerInstance);
        m_pPerInstance->m_nLayoutClass = 0;
        m_pFrom = Cursor();
    }
    void TearDown() override
    {
        // The render thread replays what was recorded before the buffers go.
        if (m_pDevice && m_pDevice->GetSegments()) m_pDevice->GetSegments()->EndFrame();
        for (VertexBufferObject* pBuffer : {m_pPerVertex, m_pPerInstance})
            if (pBuffer) pBuffer->Release();
        if (m_pVertexShader) m_pVertexShader->Release();
        gfxtest::DeviceTest::TearDown();
    }

    std::uint32_t* Cursor() const { return m_pSegments->GetCursor()->m_pNext; }
    // The words recorded since the last look.
    Words Recorded()
    {
        Words words(m_pFrom, Cursor());
        m_pFrom = Cursor();
        return words;
    }
    // Replays words on the test's executor; the GPU calls they made.
    CallNames Replay(Words words)
    {
        m_recorder->Take();
        EXPECT_TRUE(ReplayDisplayListSegment(*m_pExecutor, words.data(), words.data() + words.size()));
        return m_recorder->Take();
    }

    CGraphicsDevice* m_pDevice = nullptr;
    CDisplayListSegments* m_pSegments = nullptr;
    CDisplayListExecutor* m_pExecutor = nullptr;
    std::unique_ptr<CRecordingGpuContext> m_recorder;
    VertexBufferObject* m_pPerVertex = nullptr;
    VertexBufferObject* m_pPerInstance = nullptr;
    VertexShaderObject* m_pVertexShader = nullptr;
    std::uint32_t* m_pFrom = nullptr;
};

TEST_F(DeviceRecordersTest, VertexBufferBindsRecordChangesOnlyAndReplayAsRecorded)
{
    enum EBuffer { kNone, kPerVertex, kPerInstance };
    struct Step {
        const char* pName;
        std::uint32_t nSlot;
        EBuffer eBuffer;
        std::uint32_t nStride, nOffset;
        bool bRecorded;
        std::uint32_t nWord0; // when recorded
    };
    const Step steps[] = {
        {"first bind", 3, kPerVertex, 24, 0, true, 0x18030028},
        {"the same again", 3, kPerVertex, 24, 0, false, 0},
        {"a new offset", 3, kPerVertex, 24, 48, true, 0x18030028},
        {"a new stride", 3, kPerVertex, 32, 48, true, 0x20030028},
        {"a per-instance buffer sets bit 21", 3, kPerInstance, 32, 48, true, 0x20230028},
        {"none over a buffer: zero pointer, flag clear", 3, kNone, 0, 0, true, 0x00030028},
        {"none again", 3, kNone, 0, 0, false, 0},
        {"none on a slot never bound", 7, kNone, 0, 0, false, 0},
        {"stride 260: 4 in bits 24-31, bit 8 in bit 22", 0, kPerVertex, 260, 0, true, 0x04400028},
        {"stride 1023", 1, kPerVertex, 1023, 8, true, 0xFFC10028},
        {"the last slot", 31, kPerInstance, 8, 4, true, 0x083F0028},
        {"slot 32 is refused", 32, kPerVertex, 24, 0, false, 0},
        {"a stride above 1023 is refused", 3, kPerVertex, 1024, 0, false, 0},
    };
    for (const Step& s : steps) {
        VertexBufferObject* const pBuffer =
            s.eBuffer == kPerVertex ? m_pPerVertex : s.eBuffer == kPerInstance ? m_pPerInstance : nullptr;
        const bool bOldRecord = s.nSlot < kVertexBufferSlotCount;
        VertexBufferObject* const pOldBuffer = m_pDevice->GetRecordedVertexBuffer(s.nSlot);
        const std::uint32_t nOldStride = m_pDevice->GetRecordedVertexStride(s.nSlot);
        const std::uint32_t nOldOffset = m_pDevice->GetRecordedVertexOffset(s.nSlot);

        EXPECT_EQ(BindVertexBufferCommand(m_pDevice, s.nSlot, pBuffer, s.nStride, s.nOffset), s.bRecorded) << s.pName;
        const Words words = Recorded();
        if (!s.bRecorded) {
            EXPECT_TRUE(words.empty()) << s.pName;
            if (bOldRecord) {
                EXPECT_EQ(m_pDevice->GetRecordedVertexBuffer(s.nSlot), pOldBuffer) << s.pName;
                EXPECT_EQ(m_pDevice->GetRecordedVertexStride(s.nSlot), nOldStride) << s.pName;
                EXPECT_EQ(m_pDevice->GetRecordedVertexOffset(s.nSlot), nOldOffset) << s.pName;
            }
            continue;
        }
        EXPECT_EQ(words, (Words{s.nWord0, s.nOffset, Low(pBuffer), High(pBuffer)})) << s.pName;
        EXPECT_EQ(m_pDevice->GetRecordedVertexBuffer(s.nSlot), pBuffer) << s.pName;
        EXPECT_EQ(m_pDevice->GetRecordedVertexStride(s.nSlot), s.nStride) << s.pName;
        EXPECT_EQ(m_pDevice->GetRecordedVertexOffset(s.nSlot), s.nOffset) << s.pName;

        // The executor binds what was recorded, the whole stride included
        // (the GPU layer has 16 vertex-buffer slots; the others are kept
        // for the input layout only).
        const CallNames calls = Replay(words);
        if (s.nSlot >= host::gpu::kVertexBufferSlots) continue;
        EXPECT_EQ(calls, CallNames{"SetVertexBuffers:" + std::to_string(s.nSlot)}) << s.pName;
        EXPECT_EQ(m_recorder->m_pLastVertexBuffer, pBuffer ? pBuffer->m_buffer.Get() : nullptr) << s.pName;
        EXPECT_EQ(m_recorder->m_nLastVertexStride, s.nStride) << s.pName;
        EXPECT_EQ(m_recorder->m_nLastVertexOffset, s.nOffset) << s.pName;
        if (pBuffer) {
            EXPECT_EQ(pBuffer->m_nStride, s.nStride) << s.pName;
        }
    }
}

TEST_F(DeviceRecordersTest, TheReplayedFlagSetsTheSlotsLayoutClass)
{
    // A drawable state: the back buffer, the built-in shaders and
    // declaration, so that a draw's commit settles the input layout.
    std::vector<std::uint32_t> setup(32);
    std::uint32_t* p = setup.data();
    p = PutWord(p, CommandWord(kCmdPushRenderTargets));
    p = PutWord(PutWord(p, 1 | 1 << 8), 0);
    p = PutFloat(p, 1.0f);
    p = PutPointer(PutPointer(p, nullptr), m_pDevice->GetColourSurface());
    p = PutPointer(PutWord(p, CommandWord(kCmdSetVertexShader)), m_pDevice->GetBuiltInVertexShader());
    p = PutPointer(PutWord(p, CommandWord(kCmdSetPixelShader)), m_pDevice->GetBuiltInPixelShader(0));
    p = PutPointer(PutWord(p, CommandWord(kCmdSetVertexDeclaration)), m_pDevice->GetBuiltInDeclaration());
    setup.resize(static_cast<std::size_t>(p - setup.data()));
    Replay(setup);
    m_pExecutor->CommitDrawState(3);

    // With a per-instance buffer in slot 1, a per-vertex buffer changes
    // the slot's class, a per-instance one changes it back, and a second
    // per-instance buffer leaves the input state clean.
    VertexBufferObject* const pOther = CreateVertexBuffer(m_pDevice, nullptr, 64, 0);
    ASSERT_NE(pOther, nullptr);
    pOther->m_nLayoutClass = 0;
    ASSERT_TRUE(BindVertexBufferCommand(m_pDevice, 1, pOther, 16, 0));
    Replay(Recorded());
    m_pExecutor->CommitDrawState(3);
    struct Case {
        VertexBufferObject* pBuffer;
        bool bNewLayout;
    };
    const Case cases[] = {{m_pPerVertex, true}, {m_pPerInstance, true}, {pOther, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(BindVertexBufferCommand(m_pDevice, 1, c.pBuffer, 16, 0));
        ASSERT_EQ(m_pExecutor->GetDirtyMask() & kDirtyInputLayout, 0u);
        Replay(Recorded());
        EXPECT_EQ((m_pExecutor->GetDirtyMask() & kDirtyInputLayout) != 0, c.bNewLayout) << c.pBuffer->m_nLayoutClass;
        m_pExecutor->CommitDrawState(3);
    }
    m_pSegments->EndFrame();
    pOther->Release();
}

TEST_F(DeviceRecordersTest, DispatchesRecordTheirCountsAndSpendTheBudget)
{
    const std::int32_t nBudget = m_pSegments->GetBudget();
    ASSERT_GT(nBudget, 2);
    const std::uint32_t nPushed = m_pSegments->GetPushedCount();

    ASSERT_TRUE(RecordComputeDispatch(m_pDevice, 8, 4, 1));
    const Words words = Recorded();
    EXPECT_EQ(words, (Words{55, 8, 4, 1}));
    EXPECT_EQ(m_pSegments->GetBudget(), nBudget - 1);

    // The executor uploads the compute program's changed constants, then
    // dispatches those counts.
    datawriters::CDxbcWriter w(host::gpu::ShaderStage::Compute, 5, 0);
    w.ConstantBuffer({"$Globals", 16, {{"vScale", 0, 16, 1, 3, 1, 4, 0}}});
    w.BoundResource({"$Globals", 0, 0});
    w.Program().DclThreadGroup(1, 1, 1).Ret();
    ComputeShaderObject* const pCompute = CreateComputeShader(m_pDevice, w.Build());
    ASSERT_NE(pCompute, nullptr);
    m_pExecutor->SetComputeShader(pCompute);
    const float afScale[4] = {1, 2, 3, 4};
    ASSERT_TRUE(m_pExecutor->SetConstants(kComputeStage, PackConstantLocation(0, 0, 1), afScale, 16));
    const std::uint32_t nDispatches = m_pExecutor->GetDispatchCount();
    EXPECT_EQ(Replay(words), (CallNames{"Map", "Unmap", "SetConstantBuffers:5", "Dispatch"}));
    EXPECT_EQ(m_pExecutor->GetConstantDirtyMask(kComputeStage), 0u);
    EXPECT_EQ(std::vector<std::uint32_t>(m_recorder->m_anLastDispatch, m_recorder->m_anLastDispatch + 3),
              (std::vector<std::uint32_t>{8, 4, 1}));
    EXPECT_EQ(m_pExecutor->GetDispatchCount(), nDispatches + 1);
    m_pExecutor->SetComputeShader(nullptr);
    pCompute->Release();

    // Binds and override values spend nothing.
    ASSERT_TRUE(BindVertexBufferCommand(m_pDevice, 2, m_pPerVertex, 12, 0));
    ASSERT_TRUE(m_pDevice->SetCachedStateValue(reinterpret_cast<std::uintptr_t>(m_pDevice->GetBuiltInVertexShader())));
    EXPECT_EQ(m_pSegments->GetBudget(), nBudget - 1);
    EXPECT_EQ(m_pSegments->GetPushedCount(), nPushed);

    // The dispatch that spends the last of the budget closes the segment
    // (without reopening: nothing is written after it) and the budget
    // starts again.
    for (std::int32_t i = 1; i < nBudget - 1; ++i) ASSERT_TRUE(RecordComputeDispatch(m_pDevice, 1, 1, 1));
    EXPECT_EQ(m_pSegments->GetBudget(), 1);
    EXPECT_EQ(m_pSegments->GetPushedCount(), nPushed);
    Recorded();
    ASSERT_TRUE(RecordComputeDispatch(m_pDevice, 2, 2, 2));
    EXPECT_EQ(Recorded(), (Words{55, 2, 2, 2}));
    EXPECT_EQ(m_pSegments->GetPushedCount(), nPushed + 1);
    EXPECT_EQ(m_pSegments->GetSegmentStart(), Cursor());
    EXPECT_EQ(m_pSegments->GetBudget(), nBudget);
}

TEST_F(DeviceRecordersTest, OverrideValuesRecordChangesOnlyAndReplayAsTheScreenVertexProgram)
{
    datawriters::CDxbcWriter w(host::gpu::ShaderStage::Vertex, 5, 0);
    w.Input({"POSITION", 0, 0, 3, 0, 0xF, 0xF}).Output({"SV_Position", 0, 1, 3, 0, 0xF, 0});
    w.Program().DclInput(0).DclOutputSiv(0, 1).Ret();
    m_pVertexShader = CreateVertexShader(m_pDevice, w.Build());
    ASSERT_NE(m_pVertexShader, nullptr);
    const std::uint64_t nProgram = reinterpret_cast<std::uintptr_t>(m_pVertexShader);

    // The executor in screen-space drawing, where the value is bound.
    Replay(Words{CommandWord(kCmdPushRenderState)});

    struct Step {
        const char* pName;
        std::uint64_t nValue;
        bool bRecorded;
        CallNames replayed;
    };
    const Step steps[] = {
        {"0 on a fresh device", 0, false, {}},
        {"a program", nProgram, true, {"SetShader:0"}},
        {"the same program", nProgram, false, {}},
        {"0 restores the built-in program", 0, true, {"SetShader:0"}},
        {"0 again", 0, false, {}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(m_pDevice->SetCachedStateValue(s.nValue), s.bRecorded) << s.pName;
        EXPECT_EQ(m_pDevice->GetCachedStateValue(), s.nValue) << s.pName;
        const Words words = Recorded();
        if (!s.bRecorded) {
            EXPECT_TRUE(words.empty()) << s.pName;
            continue;
        }
        EXPECT_EQ(words, (Words{71, static_cast<std::uint32_t>(s.nValue), static_cast<std::uint32_t>(s.nValue >> 32)}))
            << s.pName;
        EXPECT_EQ(Replay(words), s.replayed) << s.pName;
    }
    // A value the executor already holds binds nothing again.
    Words again{CommandWord(kCmdSetScreenVertexShader), 0, 0};
    EXPECT_TRUE(Replay(again).empty());
    Replay(Words{CommandWord(kCmdPopRenderState)});
}

TEST_F(DeviceRecordersTest, RenderTargetFlagsRecordChangesOnlyPerTarget)
{
    struct Step {
        const char* pName;
        std::uint32_t nTarget;
        std::uint8_t nValue;
        Words recorded;
    };
    const Step steps[] = {
        {"off on a fresh device", 0, 0, {}},
        {"target 0 on", 0, 1, {CommandWord(kCmdSetBlendEnable, 0, 1)}},
        {"target 0 on again", 0, 1, {}},
        {"any non-zero value is on", 0, 7, {}},
        {"target 7 is its own", 7, 1, {CommandWord(kCmdSetBlendEnable, 7, 1)}},
        {"target 0 off", 0, 0, {CommandWord(kCmdSetBlendEnable, 0, 0)}},
        {"no ninth target", 8, 1, {}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(SetRenderTargetFlag(m_pDevice, s.nTarget, s.nValue), !s.recorded.empty()) << s.pName;
        EXPECT_EQ(Recorded(), s.recorded) << s.pName;
    }
    EXPECT_FALSE(m_pDevice->GetRenderTargetFlag(0));
    EXPECT_TRUE(m_pDevice->GetRenderTargetFlag(7));
    EXPECT_FALSE(m_pDevice->GetRenderTargetFlag(8));
    EXPECT_FALSE(SetRenderTargetFlag(nullptr, 0, 1));
}

TEST_F(DeviceRecordersTest, ForgottenRecordsRecordAgain)
{
    ASSERT_TRUE(BindVertexBufferCommand(m_pDevice, 3, m_pPerVertex, 24, 0));
    ASSERT_TRUE(m_pDevice->SetCachedStateValue(reinterpret_cast<std::uintptr_t>(m_pDevice->GetBuiltInVertexShader())));
    // The frame end forgets the recording side's state, as the executor
    // that replays the frame forgets its own: the next bind records.
    m_pDevice->ResetStateCache();
    EXPECT_TRUE(BindVertexBufferCommand(m_pDevice, 3, m_pPerVertex, 24, 0));
    m_pSegments->EndFrame();

    // A new display mode replays on a new executor holding nothing.
    ASSERT_TRUE(InitializeGraphicsDevice(m_pDevice, &m_mode, nullptr));
    m_pSegments = m_pDevice->GetSegments();
    ASSERT_NE(m_pSegments, nullptr);
    EXPECT_EQ(m_pDevice->GetCachedStateValue(), 0u);
    EXPECT_EQ(m_pDevice->GetRecordedVertexBuffer(3), nullptr);
    m_pFrom = Cursor();
    EXPECT_TRUE(BindVertexBufferCommand(m_pDevice, 3, m_pPerVertex, 24, 0));
    EXPECT_EQ(Recorded().size(), 4u);
}

TEST_F(DeviceRecordersTest, NothingIsRecordedWithoutDisplayLists)
{
    EXPECT_FALSE(BindVertexBufferCommand(nullptr, 0, m_pPerVertex, 24, 0));
    EXPECT_FALSE(RecordComputeDispatch(nullptr, 1, 1, 1));
    m_pSegments->EndFrame();
    ReleaseDeviceObjects(m_pDevice);
    ASSERT_EQ(m_pDevice->GetSegments(), nullptr);
    EXPECT_FALSE(BindVertexBufferCommand(m_pDevice, 0, m_pPerVertex, 24, 0));
    EXPECT_EQ(m_pDevice->GetRecordedVertexBuffer(0), nullptr);
    EXPECT_FALSE(RecordComputeDispatch(m_pDevice, 1, 1, 1));
    EXPECT_FALSE(m_pDevice->SetCachedStateValue(1));
    EXPECT_EQ(m_pDevice->GetCachedStateValue(), 0u);
}

} // namespace
