// The display-list command stream: hand-built word buffers replayed on an
// executor over the headless back-end (through a recording context), the
// size of every command, the decoding of inline bytes and unaligned
// pointers, and the segment replay's refusal of bad buffers.

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/Textures.h"
#include "host/Thread.h"
#include "tests/engine/gfx/device/CommandStreamBuilder.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tests/engine/gfx/device/RecordingGpuContext.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using gfxtest::CRecordingGpuContext;
using CallNames = std::vector<std::string>;
using Words = std::vector<std::uint32_t>;

using gfxtest::Stream;

class CommandStreamTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_pExecutor = CreateDeferredExecutor(m_pDevice, &m_executorSettings, &m_config, false);
        ASSERT_NE(m_pExecutor, nullptr);
        m_recorder = std::make_unique<CRecordingGpuContext>(m_pDevice->GetImmediateContext());
        m_pExecutor->UseContext(m_recorder.get());
    }
    void TearDown() override
    {
        if (m_pVertices) m_pVertices->Release();
        if (m_pTexture) m_pTexture->Release();
        gfxtest::DeviceTest::TearDown();
    }

    // Replays a whole buffer and returns the GPU calls it made.
    CallNames Replay(Words& words)
    {
        m_recorder->Take();
        EXPECT_TRUE(ReplayDisplayListSegment(*m_pExecutor, words.data(), words.data() + words.size()));
        return m_recorder->Take();
    }
    CallNames Replay(Stream& stream) { return Replay(stream.Get()); }

    // The built-in shaders and declaration and a triangle's vertices bound
    // through commands, with the back buffer pushed: what a draw needs.
    void BindDrawable()
    {
        struct SVertex {
            float x, y, z;
            std::uint32_t colour;
            float u, v;
        };
        const SVertex vertices[3] = {{-1, -1, 0, ~0u, 0, 0}, {-1, 1, 0, ~0u, 0, 0}, {1, 1, 0, ~0u, 0, 0}};
        if (!m_pVertices) m_pVertices = CreateVertexBuffer(m_pDevice, vertices, sizeof vertices, 0);
        ASSERT_NE(m_pVertices, nullptr);
        Stream s;
        s.Command(kCmdPushRenderTargets).Word(1 | 1 << 8).Word(0).Float(1.0f).Pointer(nullptr).Pointer(
            m_pDevice->GetColourSurface());
        s.Command(kCmdSetVertexShader).Pointer(m_pDevice->GetBuiltInVertexShader());
        s.Command(kCmdSetPixelShader).Pointer(m_pDevice->GetBuiltInPixelShader(0));
        s.Command(kCmdSetVertexDeclaration).Pointer(m_pDevice->GetBuiltInDeclaration());
        s.Command(kCmdSetVertexBuffer, 0, sizeof(SVertex)).Word(0).Pointer(m_pVertices);
        Replay(s);
        ASSERT_EQ(m_pExecutor->GetSetIndex(), 0);
    }
    host::gpu::CGpuView* TextureView()
    {
        if (!m_pTexture) m_pTexture = CreateTexture(m_pDevice, 4, 4, 1, 1, 0);
        return m_pTexture ? m_pTexture->m_description.m_views[0].Get() : nullptr;
    }
    static std::size_t CountOf(const CallNames& calls, const std::string& name)
    {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), name));
    }

    ExecutorSettings m_executorSettings;
    DisplayListConfig m_config;
    CGraphicsDevice* m_pDevice = nullptr;
    CDisplayListExecutor* m_pExecutor = nullptr;
    std::unique_ptr<CRecordingGpuContext> m_recorder;
    VertexBufferObject* m_pVertices = nullptr;
    TextureObject* m_pTexture = nullptr;
};

// The size of every command with all operands zero, as the table of the
// command stream gives it (PushRenderTargets with no targets and carried
// rectangles; the counted forms with a count of 0).
constexpr std::uint32_t kZeroOperandWords[kDisplayListCommandCount] = {
    3, 2, 14, 2, 3, 1, 1, 1, 1, 1,      // 0-9
    2, 1, 1, 3, 3, 3, 3, 3, 3, 1,       // 10-19
    1, 1, 1, 1, 1, 1, 2, 2, 1, 1,       // 20-29
    5, 3, 3, 3, 1, 3, 2, 5, 1, 2,       // 30-39
    4, 3, 3, 4, 3, 3, 3, 2, 4, 5,       // 40-49
    4, 1, 2, 1, 1, 4, 2, 2, 2, 2,       // 50-59
    2, 2, 3, 3, 3, 3, 3, 3, 1, 1,       // 60-69
    3, 3, 5, 11, 19, 22, 15, 17, 7, 11, // 70-79
    5, 1, 2, 1, 2, 1, 5, 1, 1, 1,       // 80-89
    1, 2, 2, 2, 2, 2, 3, 3, 3, 1,       // 90-99
    5, 3, 4, 3, 11,                     // 100-104
};

TEST_F(CommandStreamTest, EveryCommandHasItsSizeAndItsReplayReturnsTheNextAddress)
{
    // All 105 commands in one buffer, each followed by the address check of
    // its own handler; null operands must be harmless.
    for (std::uint32_t nIndex = 0; nIndex < kDisplayListCommandCount; ++nIndex) {
        Words words(kZeroOperandWords[nIndex] + 1, 0);
        words[0] = CommandWord(nIndex);
        EXPECT_EQ(DisplayListCommandWords(words.data()), kZeroOperandWords[nIndex])
            << GetDisplayListCommandInfo(nIndex)->m_pszName;
        EXPECT_EQ(ReplayDisplayListCommand(*m_pExecutor, words.data()), words.data() + kZeroOperandWords[nIndex])
            << GetDisplayListCommandInfo(nIndex)->m_pszName;
    }
    EXPECT_EQ(GetDisplayListCommandInfo(kDisplayListCommandCount), nullptr);
    Words unknown = {CommandWord(kDisplayListCommandCount)};
    EXPECT_EQ(DisplayListCommandWords(unknown.data()), 0u);
    EXPECT_EQ(ReplayDisplayListCommand(*m_pExecutor, unknown.data()), nullptr);
}

TEST_F(CommandStreamTest, VariableCommandsTakeTheirSizeFromTheCommand)
{
    ConstantBufferObject* const pBuffer = CreateConstantBuffer(m_pDevice, nullptr, 20);
    ASSERT_NE(pBuffer, nullptr);
    const std::uint8_t abData[36] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    const char szText[] = "frame";
    struct Case {
        const char* pName;
        Stream stream;
        std::uint32_t nWords;
    };
    Case cases[] = {
        {"push, 2 targets, full-target", Stream().Command(kCmdPushRenderTargets).Word(2 | 1 << 8).Zeros(4).Zeros(4),
         10},
        {"push, 2 targets, rectangles", Stream().Command(kCmdPushRenderTargets).Word(2).Zeros(4).Zeros(4).Zeros(8),
         18},
        {"push, no target, full-target", Stream().Command(kCmdPushRenderTargets).Word(1 << 8).Zeros(4), 6},
        {"2 viewports", Stream().Command(kCmdSetViewports, 2).Zeros(12), 13},
        {"3 scissors", Stream().Command(kCmdSetScissorRects, 3).Zeros(12), 13},
        {"constant buffer", Stream().Command(kCmdSetConstantBuffer, 1, 4).Pointer(pBuffer), 3},
        {"constant buffer with data",
         Stream().Command(kCmdSetConstantBuffer, 1, 4 | 0x10).Pointer(pBuffer).Bytes(abData, 20), 8},
        {"user vertices 3 x 12", Stream().Command(kCmdDrawUserVertices, 3, 12).Word(3).Bytes(abData, 36),
         11},
        {"user vertices 3 x 6", Stream().Command(kCmdDrawUserVertices, 3, 6).Word(3).Bytes(abData, 18), 7},
        {"4 pixel constants", Stream().Command(kCmdSetConstantsPixel, 4).Word(0).Zeros(4), 6},
        {"4 compute constants", Stream().Command(kCmdSetConstantsCompute, 4).Word(0).Zeros(4), 6},
        {"3 array elements of 4", Stream().Command(kCmdSetConstantArrayVertex, 4).Word(0).Word(3 << 16).Zeros(3), 6},
        {"2 array elements of 16", Stream().Command(kCmdSetConstantArrayDomain, 16).Word(0).Word(2 << 16).Zeros(8),
         11},
        {"event of 6 characters", Stream().Command(kCmdBeginGpuEvent, 2).Word(0xFF00FF00).Bytes(szText, 6), 4},
        {"embedded text", Stream().Command(kCmdEmbeddedText, 3).Word(0).Bytes(szText, 6), 4},
    };
    for (Case& c : cases) {
        Words& words = c.stream.Get();
        ASSERT_EQ(words.size(), c.nWords) << c.pName; // the stream as built above
        EXPECT_EQ(DisplayListCommandWords(words.data()), c.nWords) << c.pName;
        EXPECT_EQ(ReplayDisplayListCommand(*m_pExecutor, words.data()), words.data() + c.nWords) << c.pName;
    }
    pBuffer->Release();
}

TEST_F(CommandStreamTest, DrawsWithTopologyCodesFiveToSevenDrawNothing)
{
    BindDrawable();
    const std::uint32_t nDrawsBefore = m_pExecutor->GetDrawCount();
    const std::uint8_t abVertices[72] = {};
    for (std::uint32_t nCode : {5u, 6u, 7u}) {
        Stream s;
        s.Command(kCmdDraw, nCode).Word(0).Word(3);
        s.Command(kCmdDrawIndexed, nCode).Word(0).Word(3);
        s.Command(kCmdDrawIndexedAllInstanced, nCode).Word(2);
        s.Command(kCmdDrawIndexedInstanced, nCode).Word(0).Word(3).Word(2);
        s.Command(kCmdDrawInstanced, nCode).Word(3).Word(2).Word(0).Word(0);
        s.Command(kCmdDrawAuto, nCode);
        s.Command(kCmdDrawUserVertices, nCode, 24).Word(3).Bytes(abVertices, 72);
        const CallNames calls = Replay(s);
        for (const std::string& call : calls) EXPECT_EQ(call.rfind("Draw", 0), std::string::npos) << nCode;
        EXPECT_EQ(m_pExecutor->GetDrawCount(), nDrawsBefore) << nCode;
    }
    Stream s;
    s.Command(kCmdDraw, 3).Word(0).Word(3);
    EXPECT_EQ(CountOf(Replay(s), "Draw"), 1u);
    EXPECT_EQ(m_pExecutor->GetDrawCount(), nDrawsBefore + 1);
}

TEST_F(CommandStreamTest, FillModeOneOrUnknownChangesNothing)
{
    const std::uint64_t nSolid = m_pExecutor->GetRasterizerKey().m_nFlags;
    const std::uint32_t nDirty = m_pExecutor->GetDirtyMask();
    for (std::uint32_t nMode : {1u, 0u, 4u, 0xFFFFu}) {
        Stream s;
        s.Command(kCmdSetFillMode, nMode);
        EXPECT_TRUE(Replay(s).empty()) << nMode;
        EXPECT_EQ(m_pExecutor->GetRasterizerKey().m_nFlags, nSolid) << nMode;
        EXPECT_EQ(m_pExecutor->GetDirtyMask(), nDirty) << nMode;
    }
    Stream s;
    s.Command(kCmdSetFillMode, 2);
    Replay(s);
    EXPECT_NE(m_pExecutor->GetRasterizerKey().m_nFlags, nSolid);
}

TEST_F(CommandStreamTest, NullBindTextureUnbindsAndRestoresTheDefaultSampler)
{
    host::gpu::CGpuView* const pView = TextureView();
    ASSERT_NE(pView, nullptr);
    const std::uint64_t nKey = 0x30 << 16 | 0x1415;
    Stream bind;
    bind.Command(kCmdBindTexture, kPixelStage, 3).Qword(nKey).Pointer(pView);
    EXPECT_EQ(Replay(bind), (CallNames{"SetSamplers:4", "SetShaderResources:4"}));
    EXPECT_EQ(m_pExecutor->GetSamplerKey(kPixelStage, 3), nKey);
    EXPECT_EQ(m_recorder->m_pLastView, pView);

    Stream unbind;
    unbind.Command(kCmdBindTexture, kPixelStage, 3).Qword(nKey).Pointer(nullptr);
    EXPECT_EQ(Replay(unbind), (CallNames{"SetSamplers:4", "SetShaderResources:4"}));
    EXPECT_EQ(m_pExecutor->GetSamplerKey(kPixelStage, 3), kDefaultSamplerKey);
    EXPECT_EQ(m_recorder->m_pLastSampler, m_pDevice->GetBuiltInSampler());
    EXPECT_EQ(m_recorder->m_pLastView, nullptr);
}

TEST_F(CommandStreamTest, ClearWithoutTargetBitsOrWithAnEmptyViewportDoesNothing)
{
    BindDrawable();
    struct Case {
        const char* pName;
        std::uint32_t nFlags;
        std::int32_t nViewportWidth;
        bool bClears;
    };
    const Case cases[] = {
        {"colour and depth", 0x1F, 320, true},
        {"only bits 6 and 7", 0xC0, 320, false},
        {"no flags", 0, 320, false},
        {"empty viewport", 0x3F, 0, false},
    };
    for (const Case& c : cases) {
        Stream s;
        s.Command(kCmdSetViewports, 1).Word(0).Word(0).Word(static_cast<std::uint32_t>(c.nViewportWidth)).Word(180)
            .Float(0.0f).Float(1.0f);
        Replay(s);
        Stream clear;
        clear.Command(kCmdClear, c.nFlags, 0).Word(0xFF0000FF).Float(1.0f);
        const CallNames calls = Replay(clear);
        EXPECT_EQ(!calls.empty(), c.bClears) << c.pName;
        EXPECT_EQ(CountOf(calls, "ClearRenderTargetView"), c.bClears ? 1u : 0u) << c.pName;
    }
}

TEST_F(CommandStreamTest, ReplayedSegmentEndMarksItsMarkerWord)
{
    Stream s;
    s.Command(kCmdSetDepthTest, 0).Command(kCmdSegmentEnd).Word(kSegmentMarkerRecorded);
    Words& words = s.Get();
    Replay(words);
    EXPECT_EQ(words.back(), kSegmentMarkerReplayed);
    EXPECT_EQ(words[0], CommandWord(kCmdSetDepthTest)); // nothing else rewritten
}

TEST_F(CommandStreamTest, PointersNeedNoAlignment)
{
    // A one-word command first puts the pointer of the second at an odd
    // word: bytes 8-15 of the buffer, and the third at bytes 20-27.
    Stream s;
    s.Command(kCmdSetDepthWrite, 0).Command(kCmdSetPixelShader).Pointer(m_pDevice->GetBuiltInPixelShader(2));
    s.Command(kCmdSetGeometryFloat).Float(2.5f).Command(kCmdSetVertexShader).Pointer(
        m_pDevice->GetBuiltInVertexShader());
    const CallNames calls = Replay(s);
    EXPECT_EQ(CountOf(calls, "SetShader:4"), 1u);
    EXPECT_EQ(CountOf(calls, "SetShader:0"), 1u);
    EXPECT_EQ(m_recorder->m_pLastView, nullptr);
    // Reading the pointers back gives the objects written.
    EXPECT_EQ(ReadPointer<ShaderProgramObject>(s.Get().data() + 2), m_pDevice->GetBuiltInPixelShader(2));
}

TEST_F(CommandStreamTest, InlineBytesAndOperandsDecodeAsTheSettersTake)
{
    // Each command replayed on the executor gives the same keys as the
    // setter called with the decoded values on a second executor.
    CDisplayListExecutor* const pReference = CreateDeferredExecutor(m_pDevice, &m_executorSettings, &m_config, false);
    ASSERT_NE(pReference, nullptr);
    struct Case {
        const char* pName;
        Words words;
        void (*pfnSet)(CDisplayListExecutor*);
    };
    auto f = [](float fValue) {
        std::uint32_t n;
        std::memcpy(&n, &fValue, 4);
        return n;
    };
    const Case cases[] = {
        {"write mask: target 2, red, blue, alpha", {CommandWord(kCmdSetColorWriteMask, 2, 0x25)},
         [](CDisplayListExecutor* p) { p->SetColorWriteMask(2, 5, true); }},
        {"write mask: green without alpha", {CommandWord(kCmdSetColorWriteMask, 1, 0x02)},
         [](CDisplayListExecutor* p) { p->SetColorWriteMask(1, 2, false); }},
        {"blend enable target 3", {CommandWord(kCmdSetBlendEnable, 3, 1)},
         [](CDisplayListExecutor* p) { p->SetBlendEnable(3, true); }},
        {"blend function all targets", {CommandWord(kCmdSetBlendFunction, 255), 0x00955400},
         [](CDisplayListExecutor* p) { p->SetBlendFunction(255, 0x00955400); }},
        {"blend function target 4", {CommandWord(kCmdSetBlendFunction, 4), 0x1100},
         [](CDisplayListExecutor* p) { p->SetBlendFunction(4, 0x1100); }},
        {"stencil function", {CommandWord(kCmdSetStencilFunction), 0x00F00502},
         [](CDisplayListExecutor* p) { p->SetStencilFunction(2, 5, 0xF0); }},
        {"stencil operations", {CommandWord(kCmdSetStencilOperations), 0x00060102},
         [](CDisplayListExecutor* p) { p->SetStencilOperations(2, 1, 6); }},
        {"stencil write mask", {CommandWord(kCmdSetStencilWriteMask, 0x0F)},
         [](CDisplayListExecutor* p) { p->SetStencilWriteMask(0x0F); }},
        {"depth function", {CommandWord(kCmdSetDepthFunction, 3)},
         [](CDisplayListExecutor* p) { p->SetDepthFunction(3); }},
        {"cull front", {CommandWord(kCmdSetCullMode, 3)}, [](CDisplayListExecutor* p) { p->SetCullMode(3); }},
        {"depth bias", {CommandWord(kCmdSetDepthBiasEnable, 1), CommandWord(kCmdSetDepthBias), f(1.5f), f(-4.0f)},
         [](CDisplayListExecutor* p) {
             p->SetDepthBiasEnable(true);
             p->SetDepthBias(1.5f, -4.0f);
         }},
        {"alpha function greater 10", {CommandWord(kCmdSetAlphaTest, 1), CommandWord(kCmdSetAlphaFunction, 4, 10)},
         [](CDisplayListExecutor* p) {
             p->SetAlphaTest(true);
             p->SetAlphaFunction(4, 10);
         }},
        {"alpha to coverage", {CommandWord(kCmdSetAlphaToCoverage, 1)},
         [](CDisplayListExecutor* p) { p->SetAlphaToCoverage(true); }},
    };
    for (const Case& c : cases) {
        Words words = c.words;
        ASSERT_TRUE(ReplayDisplayListSegment(*m_pExecutor, words.data(), words.data() + words.size())) << c.pName;
        c.pfnSet(pReference);
        EXPECT_EQ(m_pExecutor->GetBlendKey().m_nFlags, pReference->GetBlendKey().m_nFlags) << c.pName;
        EXPECT_EQ(m_pExecutor->GetBlendKey().m_nWriteMask, pReference->GetBlendKey().m_nWriteMask) << c.pName;
        EXPECT_EQ(m_pExecutor->GetRasterizerKey().m_nFlags, pReference->GetRasterizerKey().m_nFlags) << c.pName;
        EXPECT_EQ(m_pExecutor->GetDepthStencilKey().m_nFlags, pReference->GetDepthStencilKey().m_nFlags) << c.pName;
        EXPECT_EQ(m_pExecutor->GetDepthStencilKey().m_nFront, pReference->GetDepthStencilKey().m_nFront) << c.pName;
        EXPECT_EQ(m_pExecutor->GetAlphaThreshold(), pReference->GetAlphaThreshold()) << c.pName;
    }
}

TEST_F(CommandStreamTest, ConstantCommandsWriteTheirStagesShadow)
{
    // 57 is the pixel stage's SetConstants, 62 the vertex stage's array.
    ASSERT_TRUE(m_pExecutor->ResizeConstantShadow(kPixelStage, 2, 0, 64));
    ASSERT_TRUE(m_pExecutor->ResizeConstantShadow(kVertexStage, 1, 0, 96));
    const std::uint32_t anData[4] = {11, 12, 13, 14};
    const std::uint32_t anElements[3] = {21, 22, 23};
    Stream s;
    s.Command(kCmdSetConstantsPixel, 4).Word(2u << 28 | 16).Bytes(anData, 16);
    s.Command(kCmdSetConstantArrayVertex, 4).Word(1u << 28 | 16).Word(3u << 16 | 1).Bytes(anElements, 12);
    EXPECT_TRUE(Replay(s).empty());

    EXPECT_EQ(std::memcmp(m_pExecutor->GetShadowData(kPixelStage, 2) + 16, anData, 16), 0);
    EXPECT_EQ(m_pExecutor->GetConstantDirtyMask(kPixelStage), 1u << 2);
    // Elements under 16 bytes go one per 16-byte register, from element 1:
    // bytes 32, 48 and 64 of slot 1.
    const std::uint8_t* const pVertex = m_pExecutor->GetShadowData(kVertexStage, 1);
    for (std::uint32_t i = 0; i < 3; ++i) {
        std::uint32_t nValue;
        std::memcpy(&nValue, pVertex + 32 + 16 * i, 4);
        EXPECT_EQ(nValue, anElements[i]) << i;
    }
    EXPECT_EQ(m_pExecutor->GetConstantDirtyMask(kVertexStage), 1u << 1);
    EXPECT_EQ(m_pExecutor->GetConstantDirtyMask(kGeometryStage), 0u);
}

TEST_F(CommandStreamTest, ConstantBufferWithInlineDataFillsTheBufferThenBindsIt)
{
    ConstantBufferObject* const pBuffer = CreateConstantBuffer(m_pDevice, nullptr, 20);
    ASSERT_NE(pBuffer, nullptr);
    const std::uint8_t abData[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    Stream s;
    s.Command(kCmdSetConstantBuffer, 5, kPixelStage | 0x10).Pointer(pBuffer).Bytes(abData, 20);
    s.Command(kCmdSetConstantBuffer, 5, kPixelStage).Pointer(pBuffer); // unchanged: no call
    const CallNames calls = Replay(s);
    EXPECT_EQ(CountOf(calls, "Map"), 1u);
    EXPECT_EQ(CountOf(calls, "SetConstantBuffers:4"), 1u);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "SetConstantBuffers:4");
    pBuffer->Release();
}

void RecordCall(const DisplayListCallRecord* pRecord, std::uint64_t nArgument)
{
    auto* const pSeen = reinterpret_cast<std::vector<std::uint64_t>*>(static_cast<std::uintptr_t>(nArgument));
    pSeen->push_back(reinterpret_cast<std::uintptr_t>(pRecord->m_pExecutor));
    pSeen->push_back(reinterpret_cast<std::uintptr_t>(pRecord->m_pContext));
}

TEST_F(CommandStreamTest, CallFunctionPassesTheExecutorContextAndArgument)
{
    std::vector<std::uint64_t> seen;
    Stream s;
    s.Command(kCmdCallFunction).Pointer(reinterpret_cast<const void*>(&RecordCall)).Pointer(&seen);
    s.Command(kCmdCallFunction).Pointer(nullptr).Pointer(&seen); // no function: skipped
    Replay(s);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], reinterpret_cast<std::uintptr_t>(m_pExecutor));
    EXPECT_EQ(seen[1], reinterpret_cast<std::uintptr_t>(m_recorder.get()));
}

TEST_F(CommandStreamTest, VariantPassAndGpuEventsFollowTheirFlags)
{
    const char szText[] = "shadows";
    Stream off;
    off.Command(kCmdBeginGpuEvent, 2).Word(0xFF0000FF).Bytes(szText, 8).Command(kCmdEndGpuEvent);
    EXPECT_TRUE(Replay(off).empty()); // markers off by default
    Stream on;
    on.Command(kCmdSetGpuEventsEnabled, 1);
    on.Command(kCmdBeginGpuEvent, 2).Word(0xFF0000FF).Bytes(szText, 8).Command(kCmdEndGpuEvent);
    EXPECT_EQ(Replay(on), (CallNames{"BeginEvent", "EndEvent"}));
    EXPECT_EQ(m_recorder->m_lastEventName, "shadows");
}

TEST_F(CommandStreamTest, GpuEventTextIsWidenedFromTheSystemCodePage)
{
    struct Case {
        const char* pName;
        std::string payload; // padded to words below
        std::string expected;
    };
    const Case cases[] = {
        {"Shift-JIS", std::string("\x93\xfa\x96\x7b\0", 5), "\xe6\x97\xa5\xe6\x9c\xac"},
        {"no terminator: the payload's end", "abcdefgh", "abcdefgh"},
        {"over 1024 characters", std::string(2000, 'x') + '\0', std::string(1024, 'x')},
        {"not valid in the code page: the bytes", std::string("a\x80z\0", 4), "a\x80z"},
    };
    for (const Case& c : cases) {
        const std::uint32_t nWords = static_cast<std::uint32_t>((c.payload.size() + 3) / 4);
        Stream s;
        s.Command(kCmdSetGpuEventsEnabled, 1).Command(kCmdBeginGpuEvent, nWords).Word(0);
        s.Bytes(c.payload.data(), static_cast<std::uint32_t>(c.payload.size())).Command(kCmdEndGpuEvent);
        EXPECT_EQ(Replay(s), (CallNames{"BeginEvent", "EndEvent"})) << c.pName;
        EXPECT_EQ(m_recorder->m_lastEventName, c.expected) << c.pName;
    }
}

TEST_F(CommandStreamTest, SegmentReplayRefusesUnknownAndTruncatedCommands)
{
    BindDrawable();
    struct Case {
        const char* pName;
        Words words;
    };
    const Case cases[] = {
        {"unknown index", {CommandWord(kCmdSetDepthTest, 0), CommandWord(kDisplayListCommandCount)}},
        {"draw cut after its start", {CommandWord(kCmdDraw, 3), 0}},
        {"viewport count past the end", {CommandWord(kCmdSetViewports, 2), 0, 0, 320, 180, 0, 0}},
        {"push without its flags word", {CommandWord(kCmdPushRenderTargets)}},
        {"array without its count word", {CommandWord(kCmdSetConstantArrayPixel, 4), 0}},
        {"user vertices past the end", {CommandWord(kCmdDrawUserVertices, 3, 24), 3, 0, 0}},
    };
    for (const Case& c : cases) {
        Words words = c.words;
        const std::uint32_t nDraws = m_pExecutor->GetDrawCount();
        m_recorder->Take();
        EXPECT_FALSE(ReplayDisplayListSegment(*m_pExecutor, words.data(), words.data() + words.size())) << c.pName;
        EXPECT_EQ(m_pExecutor->GetDrawCount(), nDraws) << c.pName;
        EXPECT_EQ(CountOf(m_recorder->Take(), "Draw"), 0u) << c.pName;
    }
}

TEST_F(CommandStreamTest, ScreenDrawsBatchTheirVerticesUntilFlushed)
{
    BindDrawable();
    struct Case {
        const char* pName;
        std::uint32_t nIndex, nOperands, nVertices;
    };
    const Case cases[] = {
        {"rectangle", kCmdDrawRect, 10, 4},
        {"quad", kCmdDrawQuad, 18, 4},
        {"coloured quad", kCmdDrawColoredQuad, 21, 4},
        {"triangle", kCmdDrawTriangle, 14, 3},
        {"coloured triangle", kCmdDrawColoredTriangle, 16, 3},
        {"line", kCmdDrawLine, 6, 2},
    };
    Stream enter;
    enter.Command(kCmdPushRenderState);
    Replay(enter);
    ASSERT_TRUE(m_pExecutor->IsScreenMode());
    for (const Case& c : cases) {
        Stream s;
        s.Command(c.nIndex).Zeros(c.nOperands).Command(c.nIndex).Zeros(c.nOperands);
        // The batch count is the write position in the screen buffer.
        const std::uint32_t nBefore = m_pExecutor->GetBatchVertexCount();
        const CallNames batched = Replay(s);
        EXPECT_EQ(CountOf(batched, "Draw") + CountOf(batched, "DrawIndexed"), 0u) << c.pName;
        EXPECT_EQ(m_pExecutor->GetBatchVertexCount() - nBefore, 2 * c.nVertices) << c.pName;
        Stream flush;
        flush.Command(kCmdFlushPrimitives);
        const CallNames calls = Replay(flush);
        EXPECT_EQ(CountOf(calls, "Draw") + CountOf(calls, "DrawIndexed"), 1u) << c.pName;
        EXPECT_TRUE(Replay(flush).empty()) << c.pName; // nothing left to draw
    }
    Stream leave;
    leave.Command(kCmdPopRenderState);
    Replay(leave);
    EXPECT_FALSE(m_pExecutor->IsScreenMode());
}

TEST_F(CommandStreamTest, QueriesAndBufferCopiesReachTheContext)
{
    host::gpu::IGpuDevice* const pGpu = m_pDevice->GetGpu();
    host::gpu::GpuRef<host::gpu::CGpuQuery> event, timestamp, occlusion;
    ASSERT_EQ(pGpu->CreateQuery(host::gpu::QueryKind::Event, &event), host::gpu::Result::Ok);
    ASSERT_EQ(pGpu->CreateQuery(host::gpu::QueryKind::Timestamp, &timestamp), host::gpu::Result::Ok);
    ASSERT_EQ(pGpu->CreateQuery(host::gpu::QueryKind::Occlusion, &occlusion), host::gpu::Result::Ok);
    TypedBufferObject* const pSource = CreateRawBuffer(m_pDevice, nullptr, 64, 0, 0, 0);
    TypedBufferObject* const pDestination = CreateRawBuffer(m_pDevice, nullptr, 64, 0, 0, 0);
    ASSERT_NE(pSource, nullptr);
    ASSERT_NE(pDestination, nullptr);
    struct Case {
        const char* pName;
        Stream stream;
        CallNames calls;
    };
    Case cases[] = {
        {"fence", Stream().Command(kCmdEndFenceQuery).Pointer(event.Get()), {"End"}},
        {"timestamp", Stream().Command(kCmdEndTimestampQuery).Pointer(timestamp.Get()), {"End"}},
        {"begin", Stream().Command(kCmdBeginEndQuery).Pointer(occlusion.Get()), {"Begin"}},
        {"end", Stream().Command(kCmdBeginEndQuery, kQueryEndFlag).Pointer(occlusion.Get()), {"End"}},
        {"null query", Stream().Command(kCmdEndFenceQuery).Pointer(nullptr), {}},
        {"buffer copy", Stream().Command(kCmdCopyBufferResource).Pointer(pDestination).Pointer(pSource),
         {"CopyResource"}},
        {"buffer copy without a source", Stream().Command(kCmdCopyBufferResource).Pointer(pDestination).Pointer(nullptr),
         {}},
    };
    for (Case& c : cases) EXPECT_EQ(Replay(c.stream), c.calls) << c.pName;
    pSource->Release();
    pDestination->Release();
}

TEST_F(CommandStreamTest, DepthCopiesAndThePopFlagReachTheExecutor)
{
    // Depth targets with readable copies: 64 x 64 twice and one of 128.
    TextureObject* const pSource = CreateRenderTarget(m_pDevice, 64, 64, 1, 5, 0, 0);
    TextureObject* const pSame = CreateRenderTarget(m_pDevice, 64, 64, 1, 5, 0, 0);
    TextureObject* const pLarge = CreateRenderTarget(m_pDevice, 128, 128, 1, 5, 0, 0);
    ASSERT_TRUE(pSource && pSame && pLarge);
    Stream push;
    push.Command(kCmdPushRenderTargets).Word(1 << 8).Word(0).Float(1.0f).Pointer(&pSource->m_pSurfaces[0]);
    Replay(push);
    ASSERT_EQ(m_pExecutor->GetSetIndex(), 0);
    const auto copy = [](RenderTargetSurface* pDestination, std::uint32_t nEdge) {
        Stream s;
        s.Command(kCmdCopyDepthRect).Word(0).Word(0).Word(64).Word(64).Word(0).Word(0).Word(nEdge).Word(nEdge);
        s.Pointer(pDestination);
        return s;
    };
    struct Case {
        const char* pName;
        Stream stream;
        std::size_t nDraws, nResourceCopies, nRegionCopies;
    };
    Case cases[] = {
        {"whole surfaces copy as resources", copy(&pSame->m_pSurfaces[0], 64), 0, 1, 1},
        // Scaled: drawn through the source's readable copy.
        {"scaled copy is drawn", copy(&pLarge->m_pSurfaces[0], 128), 1, 0, 2},
        {"no destination", copy(nullptr, 64), 0, 0, 0},
        {"pop without the flag", Stream().Command(kCmdPopRenderTargets).Word(0), 0, 0, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const CallNames calls = Replay(c.stream);
        EXPECT_EQ(CountOf(calls, "DrawIndexed"), c.nDraws);
        EXPECT_EQ(CountOf(calls, "CopyResource"), c.nResourceCopies);
        EXPECT_EQ(CountOf(calls, "CopySubresourceRegion"), c.nRegionCopies);
    }
    Replay(push);
    Stream pop;
    pop.Command(kCmdPopRenderTargets).Word(kPopCopyDepth);
    EXPECT_EQ(CountOf(Replay(pop), "CopySubresourceRegion"), 1u);
    EXPECT_EQ(m_pExecutor->GetSetIndex(), -1);
    pSource->Release();
    pSame->Release();
    pLarge->Release();
}

TEST_F(CommandStreamTest, SamplerOverridesDecodeTheirFields)
{
    // The same texture bound on two executors; the overrides as commands on
    // one and as setter calls on the other give the same sampler key.
    CDisplayListExecutor* const pReference = CreateDeferredExecutor(m_pDevice, &m_executorSettings, &m_config, false);
    ASSERT_NE(pReference, nullptr);
    host::gpu::CGpuView* const pView = TextureView();
    ASSERT_NE(pView, nullptr);
    const std::uint64_t nKey = 0x30 << 16 | 0x1415;
    pReference->BindTexture(kPixelStage, 1, nKey, pView);
    Stream s;
    s.Command(kCmdBindTexture, kPixelStage, 1).Qword(nKey).Pointer(pView);
    s.Command(kCmdLockSamplers, kPixelStage);
    s.Command(kCmdSetSamplerAddressModes, kPixelStage).Word(0x321);
    s.Command(kCmdSetSamplerFilters, kPixelStage).Word(0x122);
    s.Command(kCmdSetSamplerLodBias, kPixelStage).Float(-0.5f);
    s.Command(kCmdSetSamplerMaxLod, kPixelStage).Word(7);
    s.Command(kCmdSetSamplerAnisotropy, kPixelStage).Word(3);
    Replay(s);
    EXPECT_EQ(m_pExecutor->GetPendingSamplerMask(kPixelStage), 1u << 1); // locked: not applied yet
    Stream unlock;
    unlock.Command(kCmdUnlockSamplers, kPixelStage);
    EXPECT_EQ(Replay(unlock), (CallNames{"SetSamplers:4"}));
    pReference->LockSamplers(kPixelStage);
    pReference->SetSamplerAddressModes(kPixelStage, 1, 2, 3);
    pReference->SetSamplerFilters(kPixelStage, 2, 2, 1);
    pReference->SetSamplerLodBias(kPixelStage, -0.5f);
    pReference->SetSamplerMaxLod(kPixelStage, 7);
    pReference->SetSamplerAnisotropy(kPixelStage, 3);
    pReference->UnlockSamplers(kPixelStage);
    EXPECT_NE(m_pExecutor->GetSamplerKey(kPixelStage, 1), nKey);
    EXPECT_EQ(m_pExecutor->GetSamplerKey(kPixelStage, 1), pReference->GetSamplerKey(kPixelStage, 1));
}

TEST_F(CommandStreamTest, BeginAndEndFramePushAndPopTheBackBufferAndCloseTheFrameCounts)
{
    BindDrawable(); // a set of its own below the frame's, popped first
    Stream pop;
    pop.Command(kCmdPopRenderTargets).Word(0);
    Replay(pop);
    ASSERT_EQ(m_pExecutor->GetSetIndex(), -1);

    Stream s;
    s.Command(kCmdBeginFrame, 0x1F, 0).Word(0xFF202020).Float(1.0f);
    const CallNames begin = Replay(s);
    EXPECT_EQ(m_pExecutor->GetSetIndex(), 0);
    EXPECT_EQ(CountOf(begin, "ClearRenderTargetView"), 1u);
    EXPECT_EQ(CountOf(begin, "ClearDepthStencilView"), 1u);
    EXPECT_EQ(m_pExecutor->GetReplayThreadId(), host::CurrentThreadId());
    EXPECT_EQ(m_pExecutor->GetSamplerKey(kPixelStage, 15), kDefaultSamplerKey);

    // EndFrame forgets the cached state, so the frame re-binds what it
    // draws with.
    Stream draw;
    draw.Command(kCmdSetVertexShader).Pointer(m_pDevice->GetBuiltInVertexShader());
    draw.Command(kCmdSetPixelShader).Pointer(m_pDevice->GetBuiltInPixelShader(0));
    draw.Command(kCmdSetVertexDeclaration).Pointer(m_pDevice->GetBuiltInDeclaration());
    draw.Command(kCmdSetVertexBuffer, 0, 24).Word(0).Pointer(m_pVertices);
    draw.Command(kCmdDraw, 3).Word(0).Word(3).Command(kCmdDraw, 3).Word(0).Word(3);
    const std::uint32_t nDrawsBefore = m_pExecutor->GetDrawCount();
    Replay(draw);
    ASSERT_EQ(m_pExecutor->GetDrawCount(), nDrawsBefore + 2);

    Stream end;
    end.Command(kCmdEndFrame).Word(0);
    Replay(end);
    EXPECT_EQ(m_pExecutor->GetSetIndex(), -1);
    EXPECT_EQ(m_pExecutor->GetLastFrameDrawCount(), nDrawsBefore + 2);
    EXPECT_EQ(m_pExecutor->GetDrawCount(), 0u);
    EXPECT_EQ(m_pExecutor->GetLastFrameDispatchCount(), 0u);
    // The shader was forgotten: binding it again makes a call.
    Stream rebind;
    rebind.Command(kCmdSetPixelShader).Pointer(m_pDevice->GetBuiltInPixelShader(0));
    EXPECT_EQ(CountOf(Replay(rebind), "SetShader:4"), 1u);

    // A second end without a begin leaves the lock alone and closes an
    // empty frame.
    Replay(end);
    EXPECT_EQ(m_pExecutor->GetSetIndex(), -1);
    EXPECT_EQ(m_pExecutor->GetLastFrameDrawCount(), 0u);
}

} // namespace
