// The display-list executor over the headless back-end: which GPU calls its
// setters, draws and whole-state operations make (through a recording
// context), its keys, caches, constant shadows and sampler overrides.

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/TextureFormats.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tests/engine/gfx/device/RecordingGpuContext.h"
#include "host/gpu/HeadlessGpu.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using gfxtest::CRecordingGpuContext;
using host::gpu::GpuCall;
using CallNames = std::vector<std::string>;

// A stage object of class T made around another program's GPU shader with
// a constant-buffer table of the test's choosing: the executor reads the
// table, the locations and the counts, never the program's reflection. A
// vertex stage object shares the program's input signature.
template <class T>
class StandInStage {
public:
    static constexpr std::uint32_t kMaxEntries = 4;

    StandInStage(CGraphicsDevice* pDevice, const ShaderProgramObject* pProgram,
                 std::initializer_list<ShaderConstantBufferEntry> entries = {})
        : m_object(pDevice, T::kStage, host::gpu::GpuRef<host::gpu::CGpuShader>::Share(pProgram->GetShader()), 0,
                   Fill(m_storage, entries), static_cast<std::uint32_t>(std::min<std::size_t>(entries.size(), kMaxEntries)))
    {
        if constexpr (std::is_same_v<T, VertexShaderObject>) {
            const auto* const pVertex = static_cast<const VertexShaderObject*>(pProgram);
            if (pVertex->Stage() == T::kStage && pVertex->m_pSignature) {
                AddRefLocked(pVertex->m_pSignature);
                m_object.m_pSignature = pVertex->m_pSignature;
            }
        }
    }
    T* operator->() { return &m_object; }
    T* Get() { return &m_object; }

private:
    static ShaderConstantBufferEntry* Fill(std::byte* pStorage, std::initializer_list<ShaderConstantBufferEntry> entries)
    {
        auto* const pEntries = reinterpret_cast<ShaderConstantBufferEntry*>(pStorage);
        std::uint32_t n = 0;
        for (const ShaderConstantBufferEntry& entry : entries)
            if (n < kMaxEntries) new (&pEntries[n++]) ShaderConstantBufferEntry(entry);
        return pEntries;
    }

    alignas(ShaderConstantBufferEntry) std::byte m_storage[kMaxEntries * sizeof(ShaderConstantBufferEntry)];
    T m_object; // destroys the entries
};

// A constant-buffer table entry for a buffer object.
ShaderConstantBufferEntry EntryOf(ConstantBufferObject* pBuffer, std::uint32_t nSize, std::uint32_t nSlot)
{
    ShaderConstantBufferEntry entry;
    entry.m_buffer = pBuffer->m_buffer;
    entry.m_nSize = nSize;
    entry.m_nSlot = nSlot;
    return entry;
}

class ExecutorTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        // Linked into the device's chain, so that constant slots grow on it
        // too; the device releases it.
        m_pExecutor = CreateDeferredExecutor(m_pDevice, &m_executorSettings, &m_config, false);
        ASSERT_NE(m_pExecutor, nullptr);
        // Replays on the immediate context, through a recorder, with the
        // back buffer bound, so that draws really run.
        host::gpu::IGpuContext* const pContext = m_pDevice->GetImmediateContext();
        host::gpu::CGpuView* const pTarget = m_pDevice->GetColourSurface()->m_targetView.Get();
        pContext->SetRenderTargets(1, &pTarget, nullptr);
        const host::gpu::Viewport viewport{0, 0, 320, 180, 0, 1};
        pContext->SetViewports(1, &viewport);
        m_recorder = std::make_unique<CRecordingGpuContext>(pContext);
        m_pExecutor->UseContext(m_recorder.get());
    }
    void TearDown() override
    {
        if (m_pVertices) m_pVertices->Release();
        for (ConstantBufferObject* pBuffer : m_buffers) pBuffer->Release();
        if (m_pTexture) m_pTexture->Release();
        gfxtest::DeviceTest::TearDown();
    }

    // The built-in vertex shader and declaration, a triangle's vertices and
    // pixel shader 0: what a draw needs.
    void BindDrawable()
    {
        struct SVertex {
            float x, y, z;
            std::uint32_t colour;
            float u, v;
        };
        const SVertex vertices[3] = {{-1, -1, 0, ~0u, 0, 0}, {-1, 1, 0, ~0u, 0, 0}, {1, 1, 0, ~0u, 0, 0}};
        if (!m_pVertices) m_pVertices = CreateVertexBuffer(m_pDevice, vertices, sizeof vertices, 0);
        m_pExecutor->SetVertexShader(m_pDevice->GetBuiltInVertexShader());
        m_pExecutor->SetPixelShader(m_pDevice->GetBuiltInPixelShader(0));
        m_pExecutor->SetVertexDeclaration(m_pDevice->GetBuiltInDeclaration());
        m_pExecutor->SetVertexBuffer(0, m_pVertices, sizeof(SVertex), 0, false);
    }
    // A small texture's shader view.
    host::gpu::CGpuView* TextureView()
    {
        if (!m_pTexture) m_pTexture = CreateTexture(m_pDevice, 4, 4, 1, 1, 0);
        return m_pTexture ? m_pTexture->m_description.m_views[0].Get() : nullptr;
    }
    ConstantBufferObject* MakeConstantBuffer(std::uint32_t nSize)
    {
        ConstantBufferObject* const pBuffer = CreateConstantBuffer(m_pDevice, nullptr, nSize);
        if (pBuffer) m_buffers.push_back(pBuffer);
        return pBuffer;
    }
    std::size_t CountOf(const CallNames& calls, const std::string& name)
    {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), name));
    }
    std::size_t CountGpuCalls(GpuCall eCall)
    {
        return static_cast<std::size_t>(std::count_if(Calls().begin(), Calls().end(),
                                                      [eCall](const auto& record) { return record.call == eCall; }));
    }

    ExecutorSettings m_executorSettings;
    DisplayListConfig m_config;
    CGraphicsDevice* m_pDevice = nullptr;
    CDisplayListExecutor* m_pExecutor = nullptr;
    std::unique_ptr<CRecordingGpuContext> m_recorder;
    VertexBufferObject* m_pVertices = nullptr;
    TextureObject* m_pTexture = nullptr;
    std::vector<ConstantBufferObject*> m_buffers;
};

TEST(AlphaTestThreshold, FollowsTheFunctionAndReference)
{
    struct Case {
        bool bEnabled;
        std::uint32_t nFunction, nReference;
        float fThreshold;
    };
    const Case cases[] = {
        {false, 4, 128, -FLT_MAX},
        {true, 0, 0, FLT_MAX},                       // never: nothing passes
        {true, 2, 255, 1.0f},                        // equal to 255
        {true, 2, 128, -FLT_MAX},                    // equal to anything else cannot be emulated
        {true, 4, 0, 0.1f * 0.003921569f},           // greater
        {true, 4, 128, 128.1f * 0.003921569f},
        {true, 5, 0, 0.0003921569f},                 // not equal to 0
        {true, 5, 7, -FLT_MAX},
        {true, 6, 64, 64 * 0.003921569f},            // greater-equal
        {true, 7, 200, -FLT_MAX},                    // always
        {true, 1, 200, -FLT_MAX},                    // less: not emulated
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AlphaTestThreshold(c.bEnabled, c.nFunction, c.nReference), c.fThreshold)
            << c.nFunction << " " << c.nReference;
}

TEST_F(ExecutorTest, DefaultStateKeys)
{
    // Cull back, solid; depth test and write on, less, masks 0xff, stencil
    // off with keep operations and function always; blend off, one/zero/add.
    EXPECT_EQ(m_pExecutor->GetRasterizerKey().m_nFlags, 2u << 1);
    EXPECT_EQ(m_pExecutor->GetDepthStencilKey().m_nFlags, 1u | 2u | (1u << 2) | (0xFFu << 6) | (0xFFu << 14));
    EXPECT_EQ(m_pExecutor->GetDepthStencilKey().m_nFront, 7u << 9);
    EXPECT_EQ(m_pExecutor->GetDepthStencilKey().m_nBack, 7u << 9);
    EXPECT_EQ(m_pExecutor->GetBlendKey().m_nWriteMask, 0xFFFFFFFFu);
    EXPECT_EQ(m_pExecutor->GetBlendKey().m_nFlags, (1u << 8) | (1u << 19));
    EXPECT_EQ(m_pExecutor->GetCachedTopology(), kTopologyNone);
    EXPECT_EQ(m_pExecutor->GetDrawMode(), 4u);
    EXPECT_EQ(m_pExecutor->GetAlphaThreshold(), -FLT_MAX);
    EXPECT_EQ(m_pExecutor->GetSamplerKey(4, 0), kDefaultSamplerKey);
}

TEST_F(ExecutorTest, BlendFunctionForAllTargetsTurnsIndependentBlendingOffAndOneDifferingTargetOn)
{
    const BlendStateKey& key = m_pExecutor->GetBlendKey();
    const std::uint32_t nAlphaBlend = 0x00955400; // source alpha / inverse source alpha, add
    m_pExecutor->SetBlendFunction(255, nAlphaBlend);
    EXPECT_EQ(key.m_nFlags & (1u << 30), 0u);
    EXPECT_EQ(key.m_pnTargetWords, nullptr);
    EXPECT_EQ((key.m_nFlags >> 8) & 0xF, 4u);  // source colour: source alpha
    EXPECT_EQ((key.m_nFlags >> 12) & 0xF, 5u); // destination colour: inverse source alpha

    m_pExecutor->SetBlendFunction(3, 0x1100);
    EXPECT_NE(key.m_nFlags & (1u << 30), 0u);
    ASSERT_NE(key.m_pnTargetWords, nullptr);
    EXPECT_EQ(key.m_pnTargetWords[2], 0x1100u);
    EXPECT_EQ(key.m_pnTargetWords[0], nAlphaBlend);

    m_pExecutor->SetBlendFunction(3, nAlphaBlend);
    EXPECT_EQ(key.m_nFlags & (1u << 30), 0u);
    EXPECT_EQ(key.m_pnTargetWords, nullptr);

    // The two distinct keys make two blend states, the third reuses the first.
    BindDrawable();
    const std::size_t nBefore = CountGpuCalls(GpuCall::CreateBlendState);
    m_pExecutor->Draw(3, 0, 3);
    m_pExecutor->SetBlendFunction(3, 0x1100);
    m_pExecutor->Draw(3, 0, 3);
    m_pExecutor->SetBlendFunction(3, nAlphaBlend);
    m_pExecutor->Draw(3, 0, 3);
    EXPECT_EQ(CountGpuCalls(GpuCall::CreateBlendState) - nBefore, 2u);
    EXPECT_EQ(m_pExecutor->GetCachedStateCount(kBlendCache), 2u);
    EXPECT_EQ(m_pExecutor->GetDrawCount(), 3u);
}

TEST_F(ExecutorTest, SlotSixEmptiesTheFourCaches)
{
    BindDrawable();
    m_pExecutor->Draw(3, 0, 3);
    ASSERT_EQ(m_pExecutor->GetDrawCount(), 1u);
    for (const EStateCache eCache : {kRasterizerCache, kBlendCache, kDepthStencilCache})
        ASSERT_EQ(m_pExecutor->GetCachedStateCount(eCache), 1u) << eCache;
    m_pExecutor->ReleaseExecutorObjects();
    for (const EStateCache eCache : {kSamplerCache, kRasterizerCache, kBlendCache, kDepthStencilCache})
        EXPECT_EQ(m_pExecutor->GetCachedStateCount(eCache), 0u) << eCache;
}

TEST_F(ExecutorTest, TheHundredAndFirstRasterizerKeyEmptiesTheCache)
{
    BindDrawable();
    m_pExecutor->SetTargetFormats(5, false);
    m_pExecutor->SetDepthBiasEnable(true);
    for (int i = 1; i <= 100; ++i) {
        m_pExecutor->SetDepthBias(static_cast<float>(i), 0.0f);
        ASSERT_TRUE(m_pExecutor->CommitDrawState(3));
    }
    EXPECT_EQ(m_pExecutor->GetCachedStateCount(kRasterizerCache), 100u);
    const std::uint64_t nLive = m_pDevice->GetGpu()->LiveObjectCount();
    m_pExecutor->SetDepthBias(101.0f, 0.0f);
    ASSERT_TRUE(m_pExecutor->CommitDrawState(3));
    EXPECT_EQ(m_pExecutor->GetCachedStateCount(kRasterizerCache), 1u);
    // The full cache let its states go before the new one was made, not
    // after: at most the bound one was still alive then.
    EXPECT_LE(gfxtest::LastFaultingDevice()->LiveObjectsAtLastCreation() + 99, nLive);
    // The 99 states neither bound nor cached any more are gone.
    EXPECT_LE(m_pDevice->GetGpu()->LiveObjectCount() + 98, nLive);
    // A key seen before the emptying is made again.
    const std::size_t nBefore = CountGpuCalls(GpuCall::CreateRasterizerState);
    m_pExecutor->SetDepthBias(1.0f, 0.0f);
    ASSERT_TRUE(m_pExecutor->CommitDrawState(3));
    EXPECT_EQ(CountGpuCalls(GpuCall::CreateRasterizerState), nBefore + 1);
}

TEST_F(ExecutorTest, DepthBiasIsScaledByTheDepthFormat)
{
    struct Case {
        std::uint32_t nFormat;
        std::int32_t nBias; // constant bias 0.001
        float fSlope;
    };
    const Case cases[] = {
        {5, 16777, 2.0f}, {19, 16777, 2.0f}, {20, 65, 2.0f},   {21, 65, 2.0f},
        {78, 16777, 2.0f}, {109, 16777, 2.0f}, {7, 0, 0.0f}, {125, 0, 0.0f},
    };
    m_pExecutor->SetDepthBias(2.0f, 0.001f);
    for (const Case& c : cases) {
        m_pExecutor->SetTargetFormats(c.nFormat, false);
        m_pExecutor->SetDepthBiasEnable(true);
        const RasterizerStateKey& key = m_pExecutor->GetRasterizerKey();
        EXPECT_EQ(static_cast<std::int32_t>(key.m_nFlags) >> 6, c.nBias) << c.nFormat;
        EXPECT_EQ(key.m_fSlopeScaledBias, c.fSlope) << c.nFormat;
        m_pExecutor->SetDepthBiasEnable(false);
        EXPECT_EQ(key.m_nFlags >> 6, 0u);
        EXPECT_EQ(key.m_fSlopeScaledBias, 0.0f);
    }
    // Negative biases keep their sign in the key.
    m_pExecutor->SetTargetFormats(20, false);
    m_pExecutor->SetDepthBias(0.0f, -0.001f);
    m_pExecutor->SetDepthBiasEnable(true);
    EXPECT_EQ(static_cast<std::int32_t>(m_pExecutor->GetRasterizerKey().m_nFlags) >> 6, -65);
    // The multisample bit needs a multisampled target.
    m_pExecutor->SetMultisample(true);
    EXPECT_EQ(m_pExecutor->GetRasterizerKey().m_nFlags & (1u << 4), 0u);
    m_pExecutor->SetTargetFormats(20, true);
    EXPECT_NE(m_pExecutor->GetRasterizerKey().m_nFlags & (1u << 4), 0u);
}

TEST_F(ExecutorTest, NullBindTextureRestoresTheDefaultSampler)
{
    host::gpu::CGpuView* const pView = TextureView();
    ASSERT_NE(pView, nullptr);
    const std::uint64_t nKey = 0x30 << 16 | 0x1415; // linear, clamped
    m_pExecutor->BindTexture(4, 2, nKey, pView);
    EXPECT_EQ(m_recorder->Take(), (CallNames{"SetSamplers:4", "SetShaderResources:4"}));
    EXPECT_EQ(m_pExecutor->GetSamplerKey(4, 2), nKey);
    EXPECT_NE(m_recorder->m_pLastSampler, m_pDevice->GetBuiltInSampler());

    m_pExecutor->BindTexture(4, 2, nKey, pView);
    EXPECT_TRUE(m_recorder->Take().empty());

    m_pExecutor->BindTexture(4, 2, nKey, nullptr);
    EXPECT_EQ(m_recorder->Take(), (CallNames{"SetSamplers:4", "SetShaderResources:4"}));
    EXPECT_EQ(m_pExecutor->GetSamplerKey(4, 2), kDefaultSamplerKey);
    EXPECT_EQ(m_recorder->m_pLastSampler, m_pDevice->GetBuiltInSampler());
    EXPECT_EQ(m_recorder->m_pLastView, nullptr);

    // Out-of-range stages and slots are refused.
    m_pExecutor->BindTexture(6, 0, nKey, pView);
    m_pExecutor->BindTexture(0, 16, nKey, pView);
    m_pExecutor->SetShaderResourceView(0, 128, pView);
    EXPECT_TRUE(m_recorder->Take().empty());
}

TEST_F(ExecutorTest, SettingEveryStateTwiceMakesOneCallEach)
{
    BindDrawable();
    ASSERT_TRUE(m_pExecutor->CommitDrawState(3));
    IndexBufferObject* const pIndices = CreateIndexBuffer(m_pDevice, nullptr, 64, 1, 1);
    ASSERT_NE(pIndices, nullptr);
    const float afPlane[4] = {0, 1, 0, 0};
    struct Case {
        const char* pName;
        void (*pfnSet)(CDisplayListExecutor*, IndexBufferObject*, CGraphicsDevice*);
        CallNames first; // the calls the first setting makes, up to and including the next draw's commit
    };
    const Case cases[] = {
        {"depth test", [](auto* p, auto*, auto*) { p->SetDepthTest(false); }, {"SetDepthStencilState"}},
        {"depth write", [](auto* p, auto*, auto*) { p->SetDepthWrite(false); }, {"SetDepthStencilState"}},
        {"depth function", [](auto* p, auto*, auto*) { p->SetDepthFunction(3); }, {"SetDepthStencilState"}},
        {"stencil", [](auto* p, auto*, auto*) { p->SetStencilEnable(true); }, {"SetDepthStencilState"}},
        {"stencil function", [](auto* p, auto*, auto*) { p->SetStencilFunction(2, 5, 0xF0); },
         {"SetDepthStencilState"}},
        {"stencil operations", [](auto* p, auto*, auto*) { p->SetStencilOperations(2, 1, 2); },
         {"SetDepthStencilState"}},
        {"stencil write mask", [](auto* p, auto*, auto*) { p->SetStencilWriteMask(0x0F); },
         {"SetDepthStencilState"}},
        {"cull", [](auto* p, auto*, auto*) { p->SetCullMode(1); }, {"SetRasterizerState"}},
        {"fill", [](auto* p, auto*, auto*) { p->SetFillMode(2); }, {"SetRasterizerState"}},
        {"scissor", [](auto* p, auto*, auto*) { p->SetScissorEnable(true); }, {"SetRasterizerState"}},
        {"lines", [](auto* p, auto*, auto*) { p->SetAntialiasedLines(true); }, {"SetRasterizerState"}},
        {"blend enable", [](auto* p, auto*, auto*) { p->SetBlendEnable(0, true); }, {"SetBlendState"}},
        {"blend function", [](auto* p, auto*, auto*) { p->SetBlendFunction(255, 0x00955400); }, {"SetBlendState"}},
        {"write mask", [](auto* p, auto*, auto*) { p->SetColorWriteMask(0, 3, false); }, {"SetBlendState"}},
        {"coverage", [](auto* p, auto*, auto*) { p->SetAlphaToCoverage(true); }, {"SetBlendState"}},
        {"index buffer", [](auto* p, auto* pI, auto*) { p->SetIndexBuffer(pI); }, {"SetIndexBuffer"}},
        // The new pixel shader's alpha-test value goes into its own
        // constant buffer, uploaded and bound at the draw.
        {"pixel shader", [](auto* p, auto*, auto* pD) { p->SetPixelShader(pD->GetBuiltInPixelShader(3)); },
         {"SetShader:4", "Map", "Unmap", "SetConstantBuffers:4"}},
        {"stream", [](auto* p, auto*, auto*) { p->SetVertexBuffer(1, nullptr, 0, 0, true); },
         {"SetInputLayout"}},
        {"declaration", [](auto* p, auto*, auto*) { p->SetVertexDeclaration(nullptr); }, {}},
    };
    for (const Case& c : cases) {
        m_recorder->Take();
        c.pfnSet(m_pExecutor, pIndices, m_pDevice);
        m_pExecutor->CommitDrawState(3);
        EXPECT_EQ(m_recorder->Take(), c.first) << c.pName;
        c.pfnSet(m_pExecutor, pIndices, m_pDevice);
        m_pExecutor->CommitDrawState(3);
        EXPECT_TRUE(m_recorder->Take().empty()) << c.pName;
    }
    // States without a GPU call of their own.
    m_pExecutor->SetClipPlane(0, afPlane);
    m_pExecutor->SetClipPlaneMask(0xF);
    m_pExecutor->SetAlphaTest(true);
    m_pExecutor->SetAlphaFunction(4, 10);
    m_pExecutor->SetGeometryFloat(2.0f);
    m_pExecutor->SetGeometryInteger(3);
    EXPECT_TRUE(m_recorder->Take().empty());
    pIndices->Release();
}

TEST_F(ExecutorTest, CommitDrawStateRunsInItsOrder)
{
    // One constant buffer per drawing stage, each with a dirty shadow.
    ConstantBufferObject* const pVertexConstants = MakeConstantBuffer(32);
    ConstantBufferObject* const pPixelConstants = MakeConstantBuffer(16);
    ASSERT_TRUE(pVertexConstants && pPixelConstants);
    StandInStage<VertexShaderObject> vertex(m_pDevice, m_pDevice->GetBuiltInVertexShader(),
                                            {EntryOf(pVertexConstants, 32, 0)});
    StandInStage<PixelShaderObject> pixel(m_pDevice, m_pDevice->GetBuiltInPixelShader(0),
                                          {EntryOf(pPixelConstants, 16, 0)});
    pixel->m_nAlphaTestLocation = (0u << 28) | 0;
    ASSERT_TRUE(GrowConstantBufferSlot(m_pDevice, 0, 0, 32));
    ASSERT_TRUE(GrowConstantBufferSlot(m_pDevice, 4, 0, 16));
    BindDrawable();
    m_pExecutor->SetVertexShader(vertex.Get());
    m_pExecutor->SetPixelShader(pixel.Get());
    m_recorder->Take();
    ASSERT_TRUE(m_pExecutor->CommitDrawState(3));
    EXPECT_EQ(m_recorder->Take(),
              (CallNames{"SetPrimitiveTopology", "SetInputLayout", "SetRasterizerState", "SetBlendState",
                     "SetDepthStencilState", "Map", "Unmap", "SetConstantBuffers:0", "Map", "Unmap",
                     "SetConstantBuffers:4"}));
    // Nothing is dirty any more.
    ASSERT_TRUE(m_pExecutor->CommitDrawState(3));
    EXPECT_TRUE(m_recorder->Take().empty());
    // A write to the vertex constants uploads them again, without binding.
    const float afViewport[4] = {1, 1, 0, 0};
    ASSERT_TRUE(m_pExecutor->SetConstants(0, (0u << 28) | (1u << 16) | 0, afViewport, 16));
    m_pExecutor->Draw(3, 0, 3);
    EXPECT_EQ(m_recorder->Take(), (CallNames{"Map", "Unmap", "Draw"}));
    EXPECT_EQ(m_pExecutor->GetDrawCount(), 1u);
}

TEST_F(ExecutorTest, TopologyCodesWithoutTopologySkipTheDraw)
{
    BindDrawable();
    struct Case {
        std::uint32_t nCode;
        bool bDraws;
        host::gpu::PrimitiveTopology eTopology;
    };
    using T = host::gpu::PrimitiveTopology;
    const Case cases[] = {
        {0, true, T::PointList}, {1, true, T::LineList}, {2, true, T::LineStrip}, {3, true, T::TriangleList},
        {4, true, T::TriangleStrip}, {5, false, T::Undefined}, {7, false, T::Undefined},
        {8, false, T::Undefined}, // a patch list without a hull shader's control points
        {9, false, T::Undefined},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_pExecutor->CommitDrawState(c.nCode), c.bDraws) << c.nCode;
        if (c.bDraws) {
            EXPECT_EQ(m_recorder->m_eLastTopology, c.eTopology) << c.nCode;
        }
    }
}

TEST_F(ExecutorTest, ResendAllStateKeepsTheHullControlPointCount)
{
    BindDrawable();
    // Any program stands for the hull shader here: the executor reads only
    // its control-point count.
    StandInStage<HullShaderObject> hull(m_pDevice, m_pDevice->GetBuiltInPixelShader(9));
    hull->m_nControlPoints = 3;
    m_pExecutor->SetHullShader(hull.Get());
    ASSERT_TRUE(m_pExecutor->CommitDrawState(kTopologyPatchList));
    EXPECT_EQ(m_recorder->m_eLastTopology, host::gpu::PatchList(3));

    m_pExecutor->ResendAllState();
    EXPECT_EQ(m_pExecutor->GetCachedTopology(), kTopologyNone);
    m_recorder->m_eLastTopology = host::gpu::PrimitiveTopology::Undefined;
    ASSERT_TRUE(m_pExecutor->CommitDrawState(kTopologyPatchList));
    EXPECT_EQ(m_recorder->m_eLastTopology, host::gpu::PatchList(3));
}

TEST_F(ExecutorTest, ResendAllStateSendsEveryBindingAgain)
{
    BindDrawable();
    ASSERT_TRUE(m_pExecutor->CommitDrawState(3));
    m_recorder->Take();
    m_pExecutor->ResendAllState();
    const CallNames calls = m_recorder->Take();
    for (std::uint32_t nStage = 0; nStage < kShaderStageCount; ++nStage) {
        const std::string stage = ":" + std::to_string(nStage);
        EXPECT_EQ(CountOf(calls, "SetShaderResources" + stage), 1u) << nStage;
        EXPECT_EQ(CountOf(calls, "SetSamplers" + stage), 1u) << nStage;
        EXPECT_EQ(CountOf(calls, "SetShader" + stage), 1u) << nStage;
    }
    EXPECT_EQ(CountOf(calls, "SetStreamOutputTargets"), 1u);
    EXPECT_EQ(CountOf(calls, "SetIndexBuffer"), 1u);
    EXPECT_EQ(CountOf(calls, "SetVertexBuffers:0"), 1u);
    // The keyed states and the input layout go again with the next draw.
    ASSERT_TRUE(m_pExecutor->CommitDrawState(3));
    EXPECT_EQ(m_recorder->Take(), (CallNames{"SetPrimitiveTopology", "SetInputLayout", "SetRasterizerState",
                                         "SetBlendState", "SetDepthStencilState"}));
}

TEST_F(ExecutorTest, SmallArrayElementsTakeOneRegisterEach)
{
    ASSERT_TRUE(GrowConstantBufferSlot(m_pDevice, 4, 2, 128));
    const std::uint32_t nLocation = (2u << 28) | 16; // slot 2, byte 16
    const float afScalars[3] = {1, 2, 3};
    ASSERT_TRUE(m_pExecutor->SetConstantArray(4, nLocation, 4, 1, 3, afScalars));
    const auto* const pfShadow = reinterpret_cast<const float*>(m_pExecutor->GetShadowData(4, 2));
    // Element 1 of the array at byte 16 + 16, then one register each.
    EXPECT_EQ(pfShadow[8], 1.0f);
    EXPECT_EQ(pfShadow[9], 0.0f);
    EXPECT_EQ(pfShadow[12], 2.0f);
    EXPECT_EQ(pfShadow[16], 3.0f);
    EXPECT_EQ(m_pExecutor->GetConstantDirtyMask(4), 1u << 2);

    // Elements of 16 bytes and more go in one block.
    const float afVectors[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(m_pExecutor->SetConstantArray(4, nLocation, 32, 0, 1, afVectors));
    EXPECT_EQ(std::memcmp(pfShadow + 4, afVectors, 32), 0);

    // Writes past the shadow, at location 0 or to a bad stage are refused.
    EXPECT_FALSE(m_pExecutor->SetConstantArray(4, nLocation, 4, 6, 2, afScalars));
    EXPECT_FALSE(m_pExecutor->SetConstants(4, (2u << 28) | 120, afVectors, 16));
    EXPECT_FALSE(m_pExecutor->SetConstants(4, 0, afVectors, 4));
    EXPECT_FALSE(m_pExecutor->SetConstants(6, nLocation, afVectors, 4));
    EXPECT_FALSE(m_pExecutor->SetConstants(4, (3u << 28) | 0, afVectors, 4)); // slot 3 has no shadow
}

TEST_F(ExecutorTest, SamplerOverridesWaitForTheLastUnlock)
{
    host::gpu::CGpuView* const pView = TextureView();
    ASSERT_NE(pView, nullptr);
    const std::uint64_t nKey = 0x30 << 16 | 0x1415;
    m_pExecutor->BindTexture(4, 0, nKey, pView);
    m_pExecutor->BindTexture(4, 3, nKey, pView);
    m_recorder->Take();

    m_pExecutor->LockSamplers(4);
    m_pExecutor->LockSamplers(4);
    m_pExecutor->SetSamplerAddressModes(4, 0, 0, 0); // wrap
    m_pExecutor->SetSamplerAnisotropy(4, 4);
    EXPECT_EQ(m_pExecutor->GetPendingSamplerMask(4), (1u << 0) | (1u << 3));
    EXPECT_EQ(m_pExecutor->GetSamplerKey(4, 0), (std::uint64_t{0x34} << 16) | 0x1400);
    EXPECT_EQ(m_pExecutor->GetSamplerKey(4, 1), kDefaultSamplerKey); // unbound slots stay default
    m_pExecutor->UnlockSamplers(4);
    EXPECT_TRUE(m_recorder->Take().empty());
    m_pExecutor->UnlockSamplers(4);
    EXPECT_EQ(m_recorder->Take(), (CallNames{"SetSamplers:4", "SetSamplers:4"}));
    EXPECT_EQ(m_pExecutor->GetPendingSamplerMask(4), 0u);

    // Unlocked, an override applies at once; an unchanged one does nothing.
    m_pExecutor->SetSamplerLodBias(4, 0.5f);
    EXPECT_EQ(m_recorder->Take().size(), 2u);
    EXPECT_EQ(m_pExecutor->GetSamplerKey(4, 3) >> 32, 0x3F000000u);
    m_pExecutor->SetSamplerLodBias(4, 0.5f);
    m_pExecutor->UnlockSamplers(4); // an unlock without a lock changes nothing
    EXPECT_TRUE(m_recorder->Take().empty());
}

TEST_F(ExecutorTest, ResetStateCacheForgetsBindingsSoTheyAreSentAgain)
{
    BindDrawable();
    ASSERT_TRUE(m_pExecutor->CommitDrawState(3));
    m_pExecutor->ResetStateCache();
    m_recorder->Take();
    BindDrawable();
    ASSERT_TRUE(m_pExecutor->CommitDrawState(3));
    const CallNames calls = m_recorder->Take();
    EXPECT_EQ(CountOf(calls, "SetShader:0"), 1u);
    EXPECT_EQ(CountOf(calls, "SetShader:4"), 1u);
    EXPECT_EQ(CountOf(calls, "SetVertexBuffers:0"), 1u);
    EXPECT_EQ(CountOf(calls, "SetPrimitiveTopology"), 1u);
    EXPECT_EQ(CountOf(calls, "SetRasterizerState"), 1u);
    EXPECT_EQ(CountOf(calls, "SetBlendState"), 1u);
    EXPECT_EQ(CountOf(calls, "SetDepthStencilState"), 1u);
}

TEST_F(ExecutorTest, DrawWithoutVertexShaderIsSkipped)
{
    m_pExecutor->SetVertexDeclaration(m_pDevice->GetBuiltInDeclaration());
    m_pExecutor->Draw(3, 0, 3);
    m_pExecutor->DrawIndexedAllInstanced(3, 2); // no index buffer either
    EXPECT_EQ(m_pExecutor->GetDrawCount(), 0u);
    EXPECT_EQ(CountOf(m_recorder->Take(), "Draw"), 0u);
}

// ---- Render-target sets and screen drawing ---------------------------------------------------------

// A screen buffer of 12 vertices (18 indices) and a stack of two sets.
class ScreenTest : public ExecutorTest {
protected:
    ScreenTest()
    {
        m_config.m_anSizes[0] = 12;
        m_executorSettings.m_nRenderTargetSets = 2;
    }
    void PushBackBuffer(std::uint32_t nClearFlags = 0)
    {
        RenderTargetSurface* const pColour = m_pDevice->GetColourSurface();
        ASSERT_TRUE(m_pExecutor->PushRenderTargets(&pColour, 1, m_pDevice->GetDepthSurface(), nullptr, nullptr,
                                                   nClearFlags, 0xFF000000u, 1.0f, 0));
    }
    static constexpr float kRect[4] = {10, 10, 20, 20};
    static constexpr float kTexture[4] = {0, 0, 1, 1};
    static constexpr float kTriangle[6] = {0, 0, 10, 0, 0, 10};
};

TEST_F(ScreenTest, PushRefusesSurfacesOfDifferentShapesAndAFullStack)
{
    TextureObject* const pSmall = CreateRenderTarget(m_pDevice, 64, 64, 1, 1, 0, 0);
    ASSERT_NE(pSmall, nullptr);
    RenderTargetSurface* const apMixed[2] = {m_pDevice->GetColourSurface(), &pSmall->m_pSurfaces[0]};
    EXPECT_EQ(m_pExecutor->PushRenderTargetSet(apMixed, 2, nullptr), nullptr);
    EXPECT_EQ(m_pExecutor->PushRenderTargetSet(apMixed, 1, &pSmall->m_pSurfaces[0]), nullptr); // depth differs
    EXPECT_EQ(m_pExecutor->PushRenderTargetSet(apMixed, 9, nullptr), nullptr);
    EXPECT_EQ(m_pExecutor->PushRenderTargetSet(nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(m_pExecutor->GetSetIndex(), -1);
    EXPECT_TRUE(m_recorder->Take().empty()); // a refused push binds nothing

    PushBackBuffer();
    EXPECT_EQ(m_recorder->Take(), (CallNames{"SetRenderTargets", "SetViewports", "SetScissorRects"}));
    ASSERT_TRUE(m_pExecutor->PushRenderTargets(&apMixed[1], 1, nullptr, nullptr, nullptr, 0, 0, 0, 0));
    EXPECT_EQ(m_pExecutor->GetCurrentSet()->m_pSizeSurface, apMixed[1]);
    EXPECT_EQ(m_pExecutor->GetCurrentSet()->m_pViewports[0][2], 64);
    EXPECT_FALSE(m_pExecutor->PushRenderTargets(apMixed, 1, nullptr, nullptr, nullptr, 0, 0, 0, 0)); // full
    m_recorder->Take();
    // A pop binds the set below again with its first viewport and scissor.
    m_pExecutor->PopRenderTargetSet(0);
    EXPECT_EQ(m_recorder->Take(), (CallNames{"SetRenderTargets", "SetViewports", "SetScissorRects"}));
    EXPECT_EQ(m_pExecutor->GetCurrentSet()->m_pViewports[0][2], 320);
    m_pExecutor->PopRenderTargetSet(0);
    m_pExecutor->PopRenderTargetSet(0); // an empty stack stays empty
    EXPECT_EQ(m_pExecutor->GetSetIndex(), -1);
    pSmall->Release();
}

TEST_F(ScreenTest, ARectangleFitsInExactlyFourVerticesAndRestartsTheBatchWithThree)
{
    PushBackBuffer();
    m_pExecutor->EnterScreenMode();
    struct Case {
        const char* pName;
        std::uint32_t nTrianglesFirst, nRectsFirst;
        std::uint32_t nBatches;      // drawn when the last rectangle goes in
        std::uint32_t nVertices;     // in the buffer after it
    };
    const Case cases[] = {
        {"4 left", 0, 2, 0, 12},
        {"3 left", 3, 0, 1, 4},
    };
    for (const Case& c : cases) {
        m_pExecutor->FlushPrimitives();
        // Start each case on an empty buffer.
        m_pExecutor->ResendAllState();
        const std::uint32_t nBefore = m_pExecutor->GetScreenBatchCount();
        for (std::uint32_t i = 0; i < c.nTrianglesFirst; ++i) m_pExecutor->AddTriangle(kTriangle, kTriangle, ~0u, 0);
        for (std::uint32_t i = 0; i < c.nRectsFirst; ++i) m_pExecutor->AddRect(kRect, kTexture, ~0u, 0);
        m_recorder->Take();
        m_pExecutor->AddRect(kRect, kTexture, ~0u, 0);
        EXPECT_EQ(m_pExecutor->GetScreenBatchCount() - nBefore, c.nBatches) << c.pName;
        EXPECT_EQ(m_pExecutor->GetBatchVertexCount(), c.nVertices) << c.pName;
        const CallNames calls = m_recorder->Take();
        EXPECT_EQ(CountOf(calls, "DrawIndexed"), c.nBatches) << c.pName;
    }
    m_pExecutor->FlushPrimitives();
    EXPECT_EQ(m_pExecutor->GetBatchKind(), kBatchTriangles);
}

TEST_F(ScreenTest, ALineThenARectangleDrawsTheLinesFirst)
{
    PushBackBuffer();
    m_pExecutor->EnterScreenMode();
    m_pExecutor->AddLine(0, 0, 10, 10, ~0u, 0);
    m_recorder->Take();
    m_pExecutor->AddRect(kRect, kTexture, ~0u, 0);
    const CallNames calls = m_recorder->Take();
    EXPECT_EQ(CountOf(calls, "Draw"), 1u);
    EXPECT_EQ(CountOf(calls, "DrawIndexed"), 0u);
    EXPECT_EQ(m_pExecutor->GetBatchKind(), kBatchTriangles);
    EXPECT_EQ(m_pExecutor->GetScreenBatchCount(), 1u);
    // Any state change draws the open batch.
    m_pExecutor->SetCullMode(3);
    EXPECT_EQ(CountOf(m_recorder->Take(), "DrawIndexed"), 1u);
    EXPECT_EQ(m_pExecutor->GetScreenBatchCount(), 2u);
    // The line's draw mode 0 was for its batch only.
    EXPECT_EQ(m_pExecutor->GetDrawMode(), 4u);
}

TEST_F(ScreenTest, APartialViewportClearDrawsAQuadAndKeepsTheState)
{
    PushBackBuffer();
    m_pExecutor->SetStencilEnable(true);
    m_pExecutor->SetStencilFunction(3, 9, 0x0F);
    m_pExecutor->SetBlendEnable(0, true);
    m_pExecutor->SetAlphaTest(true);
    m_pExecutor->SetAlphaFunction(6, 128);
    m_pExecutor->SetDrawMode(3, nullptr);
    const DepthStencilStateKey depthStencil = m_pExecutor->GetDepthStencilKey();
    const BlendStateKey blend = m_pExecutor->GetBlendKey();
    const float fThreshold = m_pExecutor->GetAlphaThreshold();

    const CDisplayListExecutor::ViewportRect half{0, 0, 160, 180, 0.0f, 1.0f};
    m_pExecutor->SetViewports(1, &half);
    m_recorder->Take();
    m_pExecutor->Clear(kClearColour | kClearDepth | kClearStencil, 0xFF0000FFu, 1.0f, 3);
    const CallNames calls = m_recorder->Take();
    EXPECT_EQ(CountOf(calls, "DrawIndexed"), 1u);
    EXPECT_EQ(CountOf(calls, "ClearRenderTargetView"), 0u);
    EXPECT_EQ(m_pExecutor->GetDepthStencilKey().m_nFlags, depthStencil.m_nFlags);
    EXPECT_EQ(m_pExecutor->GetDepthStencilKey().m_nFront, depthStencil.m_nFront);
    EXPECT_EQ(m_pExecutor->GetBlendKey().m_nFlags, blend.m_nFlags);
    EXPECT_EQ(m_pExecutor->GetBlendKey().m_nWriteMask, blend.m_nWriteMask);
    EXPECT_EQ(m_pExecutor->GetAlphaThreshold(), fThreshold);
    EXPECT_EQ(m_pExecutor->GetDrawMode(), 3u);
    EXPECT_FALSE(m_pExecutor->IsScreenMode());

    // The whole target clears through the GPU; no flags or an empty
    // viewport clear nothing.
    const CDisplayListExecutor::ViewportRect whole{0, 0, 320, 180, 0.0f, 1.0f};
    m_pExecutor->SetViewports(1, &whole);
    m_recorder->Take();
    m_pExecutor->Clear(kClearColour | kClearDepth, 0, 1.0f, 0);
    EXPECT_EQ(m_recorder->Take(), (CallNames{"ClearRenderTargetView", "ClearDepthStencilView"}));
    m_pExecutor->Clear(1u << 6, 0, 1.0f, 0);
    const CDisplayListExecutor::ViewportRect empty{0, 0, 0, 180, 0.0f, 1.0f};
    m_pExecutor->SetViewports(1, &empty);
    m_recorder->Take();
    m_pExecutor->Clear(kClearColour, 0, 1.0f, 0);
    EXPECT_TRUE(m_recorder->Take().empty());
}

TEST_F(ScreenTest, ScreenDrawsOfClearsAndCopiesKeepTheStagesSlotZeroConstants)
{
    // The screen transform and the alpha-test value go into slot 0 of the
    // vertex and pixel stages, which the shaders bound around a clear or a
    // copy use too: their values are back afterwards.
    TextureObject* const pOther = CreateRenderTarget(m_pDevice, 64, 64, 1, m_pDevice->GetColourSurface()->m_nFormat,
                                                     0, 0);
    ASSERT_NE(pOther, nullptr);
    struct Case {
        const char* pName;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"partial clear",
         [&] {
             const CDisplayListExecutor::ViewportRect half{0, 0, 160, 180, 0.0f, 1.0f};
             m_pExecutor->SetViewports(1, &half);
             m_pExecutor->Clear(kClearColour, 0xFF0000FFu, 1.0f, 0);
         }},
        {"scaled copy", [&] { EXPECT_TRUE(m_pExecutor->CopyTargetRect(0, nullptr, &pOther->m_pSurfaces[0], nullptr)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        PushBackBuffer();
        BindDrawable();
        float afVertex[8], afPixel[4];
        for (int i = 0; i < 8; ++i) afVertex[i] = 10.0f + static_cast<float>(i);
        for (int i = 0; i < 4; ++i) afPixel[i] = 20.0f + static_cast<float>(i);
        ASSERT_TRUE(m_pExecutor->SetConstants(kVertexStage, PackConstantLocation(0, 0, 2), afVertex, sizeof afVertex));
        ASSERT_TRUE(m_pExecutor->SetConstants(kPixelStage, PackConstantLocation(0, 0, 1), afPixel, sizeof afPixel));
        c.draw();
        EXPECT_EQ(std::memcmp(m_pExecutor->GetShadowData(kVertexStage, 0), afVertex, sizeof afVertex), 0);
        EXPECT_EQ(std::memcmp(m_pExecutor->GetShadowData(kPixelStage, 0), afPixel, sizeof afPixel), 0);
        EXPECT_FALSE(m_pExecutor->IsScreenMode());
        m_pExecutor->PopRenderTargetSet(0);
    }
    pOther->Release();
}

TEST_F(ScreenTest, CopyTargetRectRefusesAnIndexBeyondTheSet)
{
    // Of the back buffer's format and sRGB selector: a copy of one size is
    // a region copy.
    TextureObject* const pCopy = CreateRenderTarget(m_pDevice, 320, 180, 1, m_pDevice->GetColourSurface()->m_nFormat,
                                                    0, m_pDevice->GetColourSurface()->m_nViewSet);
    ASSERT_NE(pCopy, nullptr);
    RenderTargetSurface* const pDestination = &pCopy->m_pSurfaces[0];
    EXPECT_FALSE(m_pExecutor->CopyTargetRect(0, nullptr, pDestination, nullptr)); // no set
    PushBackBuffer();
    m_recorder->Take();
    EXPECT_FALSE(m_pExecutor->CopyTargetRect(1, nullptr, pDestination, nullptr));
    const std::int32_t anOutside[4] = {300, 0, 400, 10};
    EXPECT_FALSE(m_pExecutor->CopyTargetRect(0, anOutside, pDestination, nullptr));
    EXPECT_TRUE(m_recorder->Take().empty());
    const std::int32_t anSource[4] = {10, 10, 50, 30}, anTarget[4] = {0, 0, 40, 20};
    EXPECT_TRUE(m_pExecutor->CopyTargetRect(0, anSource, pDestination, anTarget));
    EXPECT_EQ(m_recorder->Take(), (CallNames{"CopySubresourceRegion"}));

    // Another size is drawn scaled, out of a render target (it has a view
    // to sample), and the set, draw mode and pixel slot 0 are back afterwards.
    m_pExecutor->PopRenderTargetSet(0);
    RenderTargetSurface* const pSource = &pCopy->m_pSurfaces[0];
    ASSERT_TRUE(m_pExecutor->PushRenderTargets(&pSource, 1, nullptr, nullptr, nullptr, 0, 0, 0, 0));
    m_recorder->Take();
    const std::int32_t anLarger[4] = {0, 0, 80, 40};
    EXPECT_TRUE(m_pExecutor->CopyTargetRect(0, anSource, m_pDevice->GetColourSurface(), anLarger));
    const CallNames calls = m_recorder->Take();
    EXPECT_EQ(CountOf(calls, "DrawIndexed"), 1u);
    EXPECT_EQ(CountOf(calls, "CopySubresourceRegion"), 0u);
    EXPECT_EQ(m_pExecutor->GetSetIndex(), 0);
    EXPECT_EQ(m_pExecutor->GetCurrentSet()->m_pSizeSurface, pSource);
    EXPECT_EQ(m_pExecutor->GetDrawMode(), 4u);
    EXPECT_FALSE(m_pExecutor->IsScreenMode());
    EXPECT_EQ(m_pExecutor->GetSamplerKey(kPixelStage, 0), kDefaultSamplerKey);
    pCopy->Release();
}

TEST_F(ScreenTest, APartialClearOfTwoTargetsDrawsAQuadIntoEach)
{
    TextureObject* const pSecond = CreateRenderTarget(m_pDevice, 320, 180, 1, 1, 0, 0);
    ASSERT_NE(pSecond, nullptr);
    RenderTargetSurface* const apTargets[2] = {m_pDevice->GetColourSurface(), &pSecond->m_pSurfaces[0]};
    const std::int32_t anViewport[4] = {0, 0, 100, 100};
    m_recorder->Take();
    ASSERT_TRUE(m_pExecutor->PushRenderTargets(apTargets, 2, nullptr, anViewport, anViewport, kClearColour,
                                               0xFF00FF00u, 1.0f, 0));
    const CallNames calls = m_recorder->Take();
    EXPECT_EQ(CountOf(calls, "DrawIndexed"), 2u);
    EXPECT_EQ(CountOf(calls, "ClearRenderTargetView"), 0u);
    EXPECT_EQ(m_pExecutor->GetScreenBatchCount(), 2u);
    // The push binds both, the second quad its target alone, and both are
    // bound again afterwards; the depth state is back.
    EXPECT_EQ(CountOf(calls, "SetRenderTargets"), 3u);
    const auto lastDraw = std::find(calls.rbegin(), calls.rend(), "DrawIndexed");
    EXPECT_NE(std::find(calls.rbegin(), lastDraw, "SetRenderTargets"), lastDraw);
    EXPECT_EQ(m_pExecutor->GetDepthStencilKey().m_nFlags & 3u, 3u);
    m_pExecutor->PopRenderTargetSet(0);
    pSecond->Release();
}

// The first bytes of a headless subresource, filled with or compared to
// one value.
constexpr std::size_t kProbeBytes = 16;
void FillSubresource(host::gpu::CGpuResource* pResource, std::uint32_t nSubresource, std::uint8_t nValue)
{
    std::uint8_t* const pBytes = host::gpu::HeadlessSubresourceBytes(pResource, nSubresource);
    ASSERT_NE(pBytes, nullptr);
    std::memset(pBytes, nValue, kProbeBytes);
}
bool SubresourceHolds(host::gpu::CGpuResource* pResource, std::uint32_t nSubresource, std::uint8_t nValue)
{
    const std::uint8_t* const pBytes = host::gpu::HeadlessSubresourceBytes(pResource, nSubresource);
    return pBytes && std::all_of(pBytes, pBytes + kProbeBytes, [nValue](std::uint8_t b) { return b == nValue; });
}

constexpr std::uint32_t kDepthFormat = 5; // 24-bit depth, 8-bit stencil

TEST_F(ScreenTest, PopWithTheCopyFlagCopiesTheDepthIntoItsReadableCopy)
{
    struct Case {
        const char* pName;
        std::uint32_t nArraySize; // 0: a plain target
        std::uint32_t nMips;
        std::uint32_t nSurface;   // the per-mip surface pushed (its mip)
        std::uint32_t nFlags;
        bool bCopied;
    };
    const Case cases[] = {
        {"plain, flag", 0, 1, 0, kPopCopyDepth, true},
        {"plain, no flag", 0, 1, 0, 0, false},
        {"other bits only", 0, 1, 0, ~kPopCopyDepth, false},
        {"array, mip 1 of every slice", 3, 2, 1, kPopCopyDepth, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        TextureObject* const pTarget =
            c.nArraySize ? CreateRenderTargetArray(m_pDevice, 16, 16, c.nArraySize, c.nMips, kDepthFormat, 0, 0, false)
                         : CreateRenderTarget(m_pDevice, 16, 16, c.nMips, kDepthFormat, 0, 0);
        ASSERT_NE(pTarget, nullptr);
        RenderTargetSurface* const pDepth = &pTarget->m_pSurfaces[c.nSurface];
        ASSERT_TRUE(pDepth->m_copyTexture);
        const std::uint32_t nSlices = std::max(c.nArraySize, 1u);
        for (std::uint32_t nSlice = 0; nSlice < nSlices; ++nSlice) {
            const std::uint32_t nSubresource = nSlice * c.nMips + c.nSurface;
            FillSubresource(pDepth->m_texture.Get(), nSubresource, static_cast<std::uint8_t>(0x40 + nSlice));
            FillSubresource(pDepth->m_copyTexture.Get(), nSubresource, 0);
        }
        ASSERT_TRUE(m_pExecutor->PushRenderTargets(nullptr, 0, pDepth, nullptr, nullptr, 0, 0, 0.0f, 0));
        m_recorder->Take();
        m_pExecutor->PopRenderTargetSet(c.nFlags);
        EXPECT_EQ(CountOf(m_recorder->Take(), "CopySubresourceRegion"), c.bCopied ? nSlices : 0u);
        for (std::uint32_t nSlice = 0; nSlice < nSlices; ++nSlice)
            EXPECT_TRUE(SubresourceHolds(pDepth->m_copyTexture.Get(), nSlice * c.nMips + c.nSurface,
                                         c.bCopied ? static_cast<std::uint8_t>(0x40 + nSlice) : 0))
                << "slice " << nSlice;
        EXPECT_EQ(m_pExecutor->GetSetIndex(), -1);
        pTarget->Release();
    }
    // A depth surface without a readable copy has nothing to copy into.
    RenderTargetSurface* const pPlain = m_pDevice->GetDepthSurface();
    ASSERT_FALSE(pPlain->m_copyTexture);
    ASSERT_TRUE(m_pExecutor->PushRenderTargets(nullptr, 0, pPlain, nullptr, nullptr, 0, 0, 0.0f, 0));
    m_recorder->Take();
    m_pExecutor->PopRenderTargetSet(kPopCopyDepth);
    EXPECT_EQ(CountOf(m_recorder->Take(), "CopySubresourceRegion"), 0u);
}

TEST_F(ScreenTest, CopyDepthRectRefusesWhatItCannotCopy)
{
    TextureObject* const pSource = CreateRenderTarget(m_pDevice, 64, 64, 1, kDepthFormat, 0, 0);
    TextureObject* const pDestination = CreateRenderTarget(m_pDevice, 64, 64, 1, kDepthFormat, 0, 0);
    ASSERT_TRUE(pSource && pDestination);
    RenderTargetSurface* const pFrom = &pSource->m_pSurfaces[0];
    RenderTargetSurface* const pTo = &pDestination->m_pSurfaces[0];
    EXPECT_FALSE(m_pExecutor->CopyDepthRect(nullptr, pTo, nullptr)); // no set
    RenderTargetSurface* const pColour = m_pDevice->GetColourSurface();
    ASSERT_TRUE(m_pExecutor->PushRenderTargets(&pColour, 1, nullptr, nullptr, nullptr, 0, 0, 0.0f, 0));
    m_recorder->Take();
    EXPECT_FALSE(m_pExecutor->CopyDepthRect(nullptr, pTo, nullptr)); // the set has no depth
    m_pExecutor->PopRenderTargetSet(0);
    ASSERT_TRUE(m_pExecutor->PushRenderTargets(nullptr, 0, pFrom, nullptr, nullptr, 0, 0, 0.0f, 0));
    m_recorder->Take();
    const std::int32_t anOutside[4] = {32, 32, 65, 40}, anEmpty[4] = {8, 8, 8, 16}, anInside[4] = {0, 0, 16, 16};
    struct Case {
        const char* pName;
        const std::int32_t* pSource;
        RenderTargetSurface* pDestination;
        const std::int32_t* pDestinationRect;
    };
    const Case cases[] = {
        {"no destination", nullptr, nullptr, nullptr},
        {"a colour destination", nullptr, pColour, nullptr},
        {"the source itself", nullptr, pFrom, nullptr},
        {"source rectangle outside", anOutside, pTo, anInside},
        {"empty source rectangle", anEmpty, pTo, anInside},
        {"destination rectangle outside", anInside, pTo, anOutside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_FALSE(m_pExecutor->CopyDepthRect(c.pSource, c.pDestination, c.pDestinationRect));
        EXPECT_TRUE(m_recorder->Take().empty());
    }
    m_pExecutor->PopRenderTargetSet(0);
    pSource->Release();
    pDestination->Release();
}

TEST_F(ScreenTest, CopyDepthRectCopiesWholeSurfacesAndDrawsTheRest)
{
    TextureObject* const pSource = CreateRenderTarget(m_pDevice, 64, 64, 1, kDepthFormat, 0, 0);
    ASSERT_NE(pSource, nullptr);
    RenderTargetSurface* const pFrom = &pSource->m_pSurfaces[0];
    FillSubresource(pFrom->m_texture.Get(), 0, 0x5A);
    struct Case {
        const char* pName;
        std::uint32_t nSize;                 // of the destination
        std::int32_t anSource[4], anDestination[4];
        bool bWhole;                         // null rectangles
        std::size_t nDraws, nResourceCopies, nRegionCopies;
    };
    const Case cases[] = {
        // The whole resource, then the destination's readable copy.
        {"whole surfaces", 64, {}, {}, true, 0, 1, 1},
        // Drawn: the source's readable copy refreshed, then the
        // destination's after the draw.
        {"a part of the same size", 64, {0, 0, 32, 32}, {8, 8, 40, 40}, false, 1, 0, 2},
        {"scaled into a larger surface", 128, {0, 0, 64, 64}, {0, 0, 128, 128}, false, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        TextureObject* const pDestination = CreateRenderTarget(m_pDevice, c.nSize, c.nSize, 1, kDepthFormat, 0, 0);
        ASSERT_NE(pDestination, nullptr);
        RenderTargetSurface* const pTo = &pDestination->m_pSurfaces[0];
        ASSERT_TRUE(m_pExecutor->PushRenderTargets(nullptr, 0, pFrom, nullptr, nullptr, 0, 0, 0.0f, 0));
        m_pExecutor->SetDepthFunction(3);
        const std::uint32_t nDepthFlags = m_pExecutor->GetDepthStencilKey().m_nFlags;
        m_recorder->Take();
        EXPECT_TRUE(c.bWhole ? m_pExecutor->CopyDepthRect(nullptr, pTo, nullptr)
                             : m_pExecutor->CopyDepthRect(c.anSource, pTo, c.anDestination));
        const CallNames calls = m_recorder->Take();
        EXPECT_EQ(CountOf(calls, "DrawIndexed"), c.nDraws);
        EXPECT_EQ(CountOf(calls, "CopyResource"), c.nResourceCopies);
        EXPECT_EQ(CountOf(calls, "CopySubresourceRegion"), c.nRegionCopies);
        if (c.bWhole) {
            EXPECT_TRUE(SubresourceHolds(pTo->m_texture.Get(), 0, 0x5A));
            EXPECT_TRUE(SubresourceHolds(pTo->m_copyTexture.Get(), 0, 0x5A));
        } else {
            // The source was read through its readable copy, as depth.
            ASSERT_TRUE(pFrom->m_extraView);
            EXPECT_EQ(pFrom->m_extraView->Resource(), pFrom->m_copyTexture.Get());
            EXPECT_EQ(pFrom->m_extraView->Desc().format, GetShaderViewFormat(kDepthFormat, 0));
        }
        // Everything is as it was: the set, depth state, modes and slot.
        EXPECT_EQ(m_pExecutor->GetSetIndex(), 0);
        EXPECT_EQ(m_pExecutor->GetCurrentSet()->m_pDepth, pFrom);
        EXPECT_EQ(m_pExecutor->GetDepthStencilKey().m_nFlags, nDepthFlags);
        EXPECT_EQ(m_pExecutor->GetDrawMode(), 4u);
        EXPECT_FALSE(m_pExecutor->IsScreenMode());
        EXPECT_EQ(m_pExecutor->GetSamplerKey(kPixelStage, 0), kDefaultSamplerKey);
        m_pExecutor->PopRenderTargetSet(0);
        pDestination->Release();
    }
    pSource->Release();
}

TEST_F(ScreenTest, CopyTargetRectCopiesTheSurfacesOwnMip)
{
    // A 64 x 64 target of two mips: its mip-1 surface (32 x 32) copies mip
    // 1 into mip 0 of a 32 x 32 target, not mip 0.
    const std::uint32_t nFormat = m_pDevice->GetColourSurface()->m_nFormat;
    TextureObject* const pMips = CreateRenderTarget(m_pDevice, 64, 64, 2, nFormat, 0, 0);
    TextureObject* const pSmall = CreateRenderTarget(m_pDevice, 32, 32, 1, nFormat, 0, 0);
    ASSERT_TRUE(pMips && pSmall);
    RenderTargetSurface* pSource = &pMips->m_pSurfaces[1];
    ASSERT_EQ(pSource->m_nWidth, 32u);
    FillSubresource(pSource->m_texture.Get(), 0, 0x11);
    FillSubresource(pSource->m_texture.Get(), 1, 0x33);
    ASSERT_TRUE(m_pExecutor->PushRenderTargets(&pSource, 1, nullptr, nullptr, nullptr, 0, 0, 0.0f, 0));
    m_recorder->Take();
    EXPECT_TRUE(m_pExecutor->CopyTargetRect(0, nullptr, &pSmall->m_pSurfaces[0], nullptr));
    EXPECT_EQ(m_recorder->Take(), (CallNames{"CopySubresourceRegion"}));
    EXPECT_TRUE(SubresourceHolds(pSmall->m_pSurfaces[0].m_texture.Get(), 0, 0x33));
    m_pExecutor->PopRenderTargetSet(0);
    pMips->Release();
    pSmall->Release();
}

TEST_F(ScreenTest, CopyTargetRectDrawsThroughAViewOfTheTargetsOwnFormat)
{
    const std::uint32_t nFormat = m_pDevice->GetColourSurface()->m_nFormat;
    TextureObject* const pLinear = CreateRenderTarget(m_pDevice, 64, 64, 1, nFormat, 0, 0);
    TextureObject* const pSrgb = CreateRenderTarget(m_pDevice, 64, 64, 1, nFormat, 0, 1);
    TextureObject* const pArray = CreateRenderTargetArray(m_pDevice, 64, 64, 2, 1, nFormat, 0, 0, false);
    TextureObject* const pSmall = CreateRenderTarget(m_pDevice, 32, 32, 1, nFormat, 0, 0);
    ASSERT_TRUE(pLinear && pSrgb && pArray && pSmall);
    struct Case {
        const char* pName;
        RenderTargetSurface* pSource;
        RenderTargetSurface* pDestination;
        host::gpu::ViewDimension eView;
    };
    const Case cases[] = {
        // Same size and format, but another sRGB selector: drawn, not copied.
        {"linear into sRGB", &pLinear->m_pSurfaces[0], &pSrgb->m_pSurfaces[0], host::gpu::ViewDimension::Texture2D},
        {"sRGB into linear", &pSrgb->m_pSurfaces[0], &pLinear->m_pSurfaces[0], host::gpu::ViewDimension::Texture2D},
        {"an array's slices", &pArray->m_pSurfaces[0], &pSmall->m_pSurfaces[0], host::gpu::ViewDimension::Texture2DArray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        RenderTargetSurface* pSource = c.pSource;
        ASSERT_TRUE(m_pExecutor->PushRenderTargets(&pSource, 1, nullptr, nullptr, nullptr, 0, 0, 0.0f, 0));
        m_recorder->Take();
        EXPECT_TRUE(m_pExecutor->CopyTargetRect(0, nullptr, c.pDestination, nullptr));
        const CallNames calls = m_recorder->Take();
        EXPECT_EQ(CountOf(calls, "DrawIndexed"), 1u);
        EXPECT_EQ(CountOf(calls, "CopySubresourceRegion"), 0u);
        ASSERT_TRUE(pSource->m_extraView);
        EXPECT_EQ(pSource->m_extraView->Desc().format, pSource->m_targetView->Desc().format);
        EXPECT_EQ(pSource->m_extraView->Desc().dimension, c.eView);
        // The view is kept with the target: a second copy makes nothing.
        host::gpu::CGpuView* const pView = pSource->m_extraView.Get();
        const std::uint32_t nCreations = gfxtest::LastFaultingDevice()->CreationCount();
        EXPECT_TRUE(m_pExecutor->CopyTargetRect(0, nullptr, c.pDestination, nullptr));
        EXPECT_EQ(gfxtest::LastFaultingDevice()->CreationCount(), nCreations);
        EXPECT_EQ(pSource->m_extraView.Get(), pView);
        EXPECT_EQ(m_pExecutor->GetDrawMode(), 4u);
        m_pExecutor->PopRenderTargetSet(0);
    }
    // A failed view creation is reported and nothing is drawn.
    RenderTargetSurface* pSource = &pLinear->m_pSurfaces[0];
    pSource->m_extraView.Reset();
    ASSERT_TRUE(m_pExecutor->PushRenderTargets(&pSource, 1, nullptr, nullptr, nullptr, 0, 0, 0.0f, 0));
    m_recorder->Take();
    gfxtest::LastFaultingDevice()->FailCreation(1);
    EXPECT_FALSE(m_pExecutor->CopyTargetRect(0, nullptr, &pSrgb->m_pSurfaces[0], nullptr));
    EXPECT_EQ(CountOf(m_recorder->Take(), "DrawIndexed"), 0u);
    EXPECT_FALSE(m_sink.m_codes.empty());
    m_pExecutor->PopRenderTargetSet(0);
    pLinear->Release();
    pSrgb->Release();
    pArray->Release();
    pSmall->Release();
}

TEST_F(ScreenTest, UserVerticesAreCopiedIntoTheScreenBufferAndDrawn)
{
    PushBackBuffer();
    BindDrawable();
    const ScreenVertex vertices[3] = {{0, 0, 0, ~0u, 0, 0}, {0, 1, 0, ~0u, 0, 0}, {1, 1, 0, ~0u, 0, 0}};
    // The shaders' own constants go up at the first draw; counted below is
    // the vertices' map alone.
    ASSERT_TRUE(m_pExecutor->CommitDrawState(3));
    m_recorder->Take();
    m_pExecutor->DrawUserVertices(3, sizeof(ScreenVertex), 3, vertices);
    const CallNames calls = m_recorder->Take();
    EXPECT_EQ(CountOf(calls, "Map"), 1u);
    EXPECT_EQ(CountOf(calls, "SetVertexBuffers:0"), 1u);
    EXPECT_EQ(CountOf(calls, "Draw"), 1u);
    EXPECT_EQ(m_pExecutor->GetDrawCount(), 1u);
    EXPECT_EQ(m_pExecutor->GetBatchVertexCount(), 3u);

    // More than the whole buffer (12 vertices) draws nothing; what does not
    // fit after the vertices drawn so far starts again at 0.
    std::vector<ScreenVertex> many(13);
    m_pExecutor->DrawUserVertices(3, sizeof(ScreenVertex), 13, many.data());
    EXPECT_TRUE(m_recorder->Take().empty());
    m_pExecutor->DrawUserVertices(3, sizeof(ScreenVertex), 12, many.data());
    EXPECT_EQ(m_pExecutor->GetBatchVertexCount(), 12u);
    EXPECT_EQ(m_pExecutor->GetDrawCount(), 2u);
}

TEST_F(ScreenTest, TheScreenTransformGoesIntoTheBuiltInVertexShadersOwnConstants)
{
    PushBackBuffer();
    m_pExecutor->EnterScreenMode();
    const std::int32_t nViewport = m_pDevice->GetViewportLocation();
    const std::int32_t nColour = m_pDevice->GetColorScaleLocation();
    ASSERT_GE(nViewport, 0);
    ASSERT_GE(nColour, 0);
    const std::uint8_t* const pnShadow = m_pExecutor->GetShadowData(kVertexStage, 0);
    ASSERT_NE(pnShadow, nullptr);
    float afViewport[4], afColour[4];
    std::memcpy(afViewport, pnShadow + nViewport, 16);
    std::memcpy(afColour, pnShadow + nColour, 16);
    EXPECT_FLOAT_EQ(afViewport[0], 2.0f / 320);
    EXPECT_FLOAT_EQ(afViewport[1], -2.0f / 180);
    EXPECT_FLOAT_EQ(afViewport[2], -1.0f);
    EXPECT_FLOAT_EQ(afViewport[3], 1.0f);
    EXPECT_FLOAT_EQ(afColour[0], 1.0f);
    // Sent with the first draw, in the shader's own buffer.
    m_recorder->Take();
    ASSERT_TRUE(m_pExecutor->CommitDrawState(3));
    EXPECT_EQ(m_pExecutor->GetConstantDirtyMask(kVertexStage), 0u);
    const CallNames calls = m_recorder->Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetConstantBuffers:0"), calls.end());
    // A new pixel scale rewrites it.
    m_pExecutor->SetScreenPixelScale(2.0f, 2.0f);
    std::memcpy(afViewport, pnShadow + nViewport, 16);
    EXPECT_FLOAT_EQ(afViewport[0], 4.0f / 320);
    EXPECT_EQ(m_pExecutor->GetConstantDirtyMask(kVertexStage), 1u);
    m_pExecutor->LeaveScreenMode();
}

TEST_F(ScreenTest, GeometryShadersGetTheInverseSizeOfViewportZero)
{
    // Any program stands for the geometry shader: only its locations are read.
    StandInStage<GeometryShaderObject> geometry(m_pDevice, m_pDevice->GetBuiltInPixelShader(8));
    geometry->m_nPointScaleLocation = (1u << 28) | (1u << 16) | 16;
    geometry->m_nPointSizeLocation = (1u << 28) | (1u << 16) | 0;
    ASSERT_TRUE(GrowConstantBufferSlot(m_pDevice, kGeometryStage, 1, 32));
    PushBackBuffer();
    m_pExecutor->SetGeometryShader(geometry.Get());
    const auto* pfShadow = reinterpret_cast<const float*>(m_pExecutor->GetShadowData(kGeometryStage, 1));
    EXPECT_FLOAT_EQ(pfShadow[0], 1.0f); // the geometry float's default
    EXPECT_FLOAT_EQ(pfShadow[4], 1.0f / 320);
    EXPECT_FLOAT_EQ(pfShadow[5], 1.0f / 180);
    const CDisplayListExecutor::ViewportRect quarter{0, 0, 80, 45, 0.0f, 1.0f};
    m_pExecutor->SetViewports(1, &quarter);
    EXPECT_FLOAT_EQ(pfShadow[4], 1.0f / 80);
    EXPECT_FLOAT_EQ(pfShadow[5], 1.0f / 45);
    EXPECT_EQ(m_pExecutor->GetConstantDirtyMask(kGeometryStage), 1u << 1);
}

TEST_F(ScreenTest, PrimitiveBuffersDrawByTheirKind)
{
    PushBackBuffer();
    m_pExecutor->EnterScreenMode();
    std::vector<ScreenVertex> vertices(40);
    VertexBufferObject* const pBuffer = CreateVertexBuffer(m_pDevice, vertices.data(),
                                                           static_cast<std::uint32_t>(vertices.size() * 24), 0);
    ASSERT_NE(pBuffer, nullptr);
    struct Case {
        std::uint32_t nKind, nCount;
        const char* pCall;          // null: nothing drawn
        std::uint32_t nDrawCount;
    };
    const Case cases[] = {
        {6, 10, "DrawIndexed", 12},  // two whole quads
        {6, 40, "DrawIndexed", 60},  // the quad indices grow
        {5, 6, "DrawIndexed", 12},   // a fan of 6 vertices: 4 triangles
        {7, 10, "Draw", 8},          // a strip of whole quads
        {8, 10, nullptr, 0},
        {1, 10, "Draw", 10},         // a line list
        {6, 3, nullptr, 0},          // not one quad
    };
    for (const Case& c : cases) {
        m_recorder->Take();
        m_recorder->m_nLastDrawCount = 0;
        m_pExecutor->DrawPrimitiveBuffer(pBuffer, c.nKind, 0, c.nCount);
        const CallNames calls = m_recorder->Take();
        if (c.pCall) {
            EXPECT_EQ(CountOf(calls, c.pCall), 1u) << c.nKind << " " << c.nCount;
            EXPECT_EQ(m_recorder->m_nLastDrawCount, c.nDrawCount) << c.nKind << " " << c.nCount;
        } else {
            EXPECT_EQ(CountOf(calls, "Draw") + CountOf(calls, "DrawIndexed"), 0u) << c.nKind;
        }
    }
    m_pExecutor->LeaveScreenMode();
    pBuffer->Release();
}

} // namespace
