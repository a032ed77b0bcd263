// Draws through input layouts, shaders and state objects: a triangle on
// lavapipe compared with the stored reference image, the draws the checks
// skip on both back-ends, and the pipeline cache.
#include "host/gpu/HeadlessGpu.h"
#include "tests/host/gpu/GpuBackendTests.h"
#include "tests/host/gpu/GpuTestPrograms.h"
#include "tests/support/RawImage.h"

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>

namespace gputest {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;
const char* const kTriangleImage = "gpu/triangle-320x180.graw";
constexpr float kClear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
constexpr float kColor[4] = {1.0f, 0.5f, 0.0f, 1.0f};

struct Vertex {
    float position[4];
    float color[4];
};
// Clockwise on the screen (y down): the front face by default.
constexpr Vertex kTriangle[3] = {
    {{-0.5f, -0.5f, 0.5f, 1.0f}, {0, 0, 0, 1}},
    {{0.0f, 0.5f, 0.5f, 1.0f}, {0, 0, 0, 1}},
    {{0.5f, -0.5f, 0.5f, 1.0f}, {0, 0, 0, 1}},
};

class GpuDrawTest : public GpuBackendTest {
protected:
    void SetUp() override
    {
        GpuBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string error;
        ASSERT_EQ(device()->CreateShader(ShaderStage::Vertex, PassThroughVertexProgram(), nullptr, &m_vertex, &error),
                  Result::Ok)
            << error;
        ASSERT_EQ(device()->CreateShader(ShaderStage::Pixel, ConstantColorPixelProgram(), nullptr, &m_pixel, &error),
                  Result::Ok)
            << error;
        const InputElementDesc elements[] = {
            {"POSITION", 0, Format::R32G32B32A32_Float, 0, 0, false, 0},
            {"COLOR", 0, Format::R32G32B32A32_Float, 0, kAppendAlignedElement, false, 0},
        };
        ASSERT_EQ(device()->CreateInputLayout(elements, 2, m_vertex.Get(), &m_layout), Result::Ok);
        m_vertices = MakeBuffer(device(), sizeof kTriangle, Usage::Immutable, kBindVertexBuffer, kTriangle);
        const std::uint16_t indices[3] = {0, 1, 2};
        m_indices = MakeBuffer(device(), sizeof indices, Usage::Immutable, kBindIndexBuffer, indices);
        m_constants = MakeBuffer(device(), 16, Usage::Default, kBindConstantBuffer, kColor);
        // The arguments of the indirect draws: a plain draw at 0, an indexed
        // one at 16.
        const std::uint32_t arguments[9] = {3, 1, 0, 0, 3, 1, 0, 0, 0};
        BufferDesc argumentsDesc;
        argumentsDesc.byteWidth = sizeof arguments;
        argumentsDesc.bindFlags = kBindShaderResource;
        argumentsDesc.miscFlags = kMiscDrawIndirectArgs;
        const SubresourceData argumentsData{arguments, 0, 0};
        ASSERT_EQ(device()->CreateBuffer(argumentsDesc, &argumentsData, &m_arguments), Result::Ok);
        TextureDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.format = Format::R8G8B8A8_Unorm;
        desc.bindFlags = kBindRenderTarget | kBindShaderResource;
        m_target = MakeTexture(device(), desc);
        ASSERT_TRUE(m_vertices && m_indices && m_constants && m_target);
        ASSERT_EQ(device()->CreateView(ViewKind::RenderTarget, m_target.Get(), nullptr, &m_targetView), Result::Ok);
    }

    void TearDown() override
    {
        // Bound objects hold their device; the context lets them go.
        if (device()) context()->ClearState();
    }

    // The whole state of the triangle draw, on the immediate context or
    // another.
    void BindTriangle(IGpuContext* c = nullptr, bool clear = true)
    {
        if (!c) c = context();
        if (clear) {
            ASSERT_EQ(c->ClearRenderTargetView(m_targetView.Get(), kClear), Result::Ok);
        }
        ASSERT_EQ(c->SetShader(ShaderStage::Vertex, m_vertex.Get()), Result::Ok);
        ASSERT_EQ(c->SetShader(ShaderStage::Pixel, m_pixel.Get()), Result::Ok);
        CGpuBuffer* constants = m_constants.Get();
        ASSERT_EQ(c->SetConstantBuffers(ShaderStage::Pixel, 0, 1, &constants), Result::Ok);
        ASSERT_EQ(c->SetInputLayout(m_layout.Get()), Result::Ok);
        CGpuBuffer* vertices = m_vertices.Get();
        const std::uint32_t stride = sizeof(Vertex), offset = 0;
        ASSERT_EQ(c->SetVertexBuffers(0, 1, &vertices, &stride, &offset), Result::Ok);
        ASSERT_EQ(c->SetIndexBuffer(m_indices.Get(), Format::R16_Uint, 0), Result::Ok);
        ASSERT_EQ(c->SetPrimitiveTopology(PrimitiveTopology::TriangleList), Result::Ok);
        CGpuView* target = m_targetView.Get();
        ASSERT_EQ(c->SetRenderTargets(1, &target, nullptr), Result::Ok);
        const Viewport viewport{0, 0, kWidth, kHeight, 0, 1};
        ASSERT_EQ(c->SetViewports(1, &viewport), Result::Ok);
    }

    testsupport::RawImage ReadTarget()
    {
        testsupport::RawImage image;
        image.width = kWidth;
        image.height = kHeight;
        image.pixels = ReadSubresource(device(), m_target.Get(), 0);
        return image;
    }

    static std::uint32_t PixelAt(const testsupport::RawImage& image, std::uint32_t x, std::uint32_t y)
    {
        std::uint32_t pixel;
        std::memcpy(&pixel, &image.pixels[(y * image.width + x) * 4], 4);
        return pixel;
    }

    GpuRef<CGpuShader> m_vertex, m_pixel;
    GpuRef<CGpuInputLayout> m_layout;
    GpuRef<CGpuBuffer> m_vertices, m_indices, m_constants, m_arguments;
    GpuRef<CGpuTexture> m_target;
    GpuRef<CGpuView> m_targetView;
    GpuRef<CGpuView> m_depth;
    GpuRef<CGpuDepthStencilState> m_depthState;
};
GPU_BACKEND_SUITE(GpuDrawTest);

TEST_P(GpuDrawTest, EachDrawCallDrawsTheReferenceTriangle)
{
    struct Case {
        const char* call;
        std::function<Result(IGpuContext*)> draw;
    };
    const Case cases[] = {
        {"Draw", [](IGpuContext* c) { return c->Draw(3, 0); }},
        {"DrawIndexed", [](IGpuContext* c) { return c->DrawIndexed(3, 0, 0); }},
        {"DrawInstanced", [](IGpuContext* c) { return c->DrawInstanced(3, 1, 0, 0); }},
        {"DrawIndexedInstanced", [](IGpuContext* c) { return c->DrawIndexedInstanced(3, 1, 0, 0, 0); }},
        {"DrawInstancedIndirect", [this](IGpuContext* c) { return c->DrawInstancedIndirect(m_arguments.Get(), 0); }},
        {"DrawIndexedInstancedIndirect",
         [this](IGpuContext* c) { return c->DrawIndexedInstancedIndirect(m_arguments.Get(), 16); }},
    };
    const auto referencePath = testsupport::TestDataFolder() / kTriangleImage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        BindTriangle();
        ASSERT_EQ(c.draw(context()), Result::Ok);
        if (!IsVulkan()) continue;  // the headless back-end checks and records draws only
        const testsupport::RawImage frame = ReadTarget();
        // What the reference must show, whatever its bytes: the clear colour
        // in the corners, the constant colour at the centre of the triangle.
        EXPECT_EQ(PixelAt(frame, 0, 0), 0xFF996633u);
        EXPECT_EQ(PixelAt(frame, kWidth - 1, kHeight - 1), 0xFF996633u);
        EXPECT_EQ(PixelAt(frame, kWidth / 2, kHeight / 2 + 10), 0xFF0080FFu);
        EXPECT_EQ(PixelAt(frame, kWidth / 2, kHeight / 4 - 2), 0xFF996633u) << "above the apex";
        // GORV_WRITE_REFERENCE_IMAGES=1 stores the frame as the reference.
        if (std::getenv("GORV_WRITE_REFERENCE_IMAGES")) {
            std::filesystem::create_directories(referencePath.parent_path());
            ASSERT_TRUE(testsupport::WriteRawImage(referencePath, frame));
        }
        testsupport::RawImage reference;
        std::string error;
        ASSERT_TRUE(testsupport::ReadRawImage(referencePath, &reference, &error)) << error;
        EXPECT_EQ(testsupport::CompareRawImages(reference, frame, 1), "");
    }
}

// A depth-stencil target of the draw's size, cleared.
GpuRef<CGpuView> MakeDepthTarget(IGpuDevice* device, Format format, float depth, std::uint8_t stencil)
{
    TextureDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.format = format;
    desc.bindFlags = kBindDepthStencil;
    GpuRef<CGpuTexture> texture = MakeTexture(device, desc);
    GpuRef<CGpuView> view;
    if (!texture || Failed(device->CreateView(ViewKind::DepthStencil, texture.Get(), nullptr, &view))) return nullptr;
    device->ImmediateContext()->ClearDepthStencilView(view.Get(), kClearDepth | kClearStencil, depth, stencil);
    return view;
}

TEST_P(GpuDrawTest, StateObjectsDecideWhatTheTriangleWrites)
{
    constexpr std::uint32_t kDrawn = 0xFF0080FFu, kClearPixel = 0xFF996633u;
    struct Case {
        const char* state;
        BlendDesc blend;
        DepthStencilDesc depth;
        RasterizerDesc raster;
        // Binds what the state needs beyond its objects (depth targets,
        // factors, references, scissors).
        std::function<void(IGpuContext*)> extra;
        std::uint32_t centre;
        std::array<float, 4> blendFactor{1.0f, 1.0f, 1.0f, 1.0f};
    };
    const auto withDepth = [this](Format format, float depth, std::uint8_t stencil, std::uint32_t ref) {
        return [=, this](IGpuContext* c) {
            m_depth = MakeDepthTarget(device(), format, depth, stencil);
            CGpuView* target = m_targetView.Get();
            c->SetRenderTargets(1, &target, m_depth.Get());
            c->SetDepthStencilState(m_depthState.Get(), ref);
        };
    };
    const auto nothing = [](IGpuContext*) {};
    BlendDesc redOnly, keepTarget, byFactor;
    redOnly.targets[0].writeMask = 0x1;
    keepTarget.targets[0].blendEnable = true;
    keepTarget.targets[0].src = BlendFactor::Zero;
    keepTarget.targets[0].dest = BlendFactor::One;
    byFactor.targets[0].blendEnable = true;
    byFactor.targets[0].src = BlendFactor::Factor;
    byFactor.targets[0].dest = BlendFactor::Zero;
    DepthStencilDesc less, greater, off, stencilEqual;
    greater.depthFunc = ComparisonFunc::Greater;
    off.depthEnable = false;
    stencilEqual.depthEnable = false;
    stencilEqual.stencilEnable = true;
    stencilEqual.front.func = stencilEqual.back.func = ComparisonFunc::Equal;
    RasterizerDesc ccw, cullFront, cullNone, scissor, wire, biased;
    ccw.frontCounterClockwise = true;
    cullFront.cullMode = CullMode::Front;
    cullNone.cullMode = CullMode::None;
    cullNone.frontCounterClockwise = true;
    scissor.scissorEnable = true;
    wire.fillMode = FillMode::Wireframe;
    biased.depthBias = -1000;

    const Case cases[] = {
        {"defaults", {}, {}, {}, nothing, kDrawn},
        {"front counter-clockwise culls the clockwise triangle", {}, {}, ccw, nothing, kClearPixel},
        {"front culling culls it", {}, {}, cullFront, nothing, kClearPixel},
        {"no culling draws either winding", {}, {}, cullNone, nothing, kDrawn},
        {"write mask red only", redOnly, {}, {}, nothing, 0xFF9966FFu},
        {"blend keeping the target", keepTarget, {}, {}, nothing, kClearPixel},
        {"blend by the blend factor", byFactor, {}, {}, nothing, 0xFF000000u, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"scissor away from the centre", {}, {}, scissor,
         [](IGpuContext* c) {
             const ScissorRect rect{0, 0, 100, 50};
             c->SetScissorRects(1, &rect);
         },
         kClearPixel},
        {"scissor over the centre", {}, {}, scissor,
         [](IGpuContext* c) {
             const ScissorRect rect{150, 90, 170, 110};
             c->SetScissorRects(1, &rect);
         },
         kDrawn},
        {"wireframe leaves the inside", {}, {}, wire, nothing, kClearPixel},
        {"depth less against a nearer target", {}, less, {}, withDepth(Format::D32_Float, 0.4f, 0, 0), kClearPixel},
        {"depth greater against it", {}, greater, {}, withDepth(Format::D32_Float, 0.4f, 0, 0), kDrawn},
        {"depth test off", {}, off, {}, withDepth(Format::D32_Float, 0.4f, 0, 0), kDrawn},
        {"depth less at equal depth", {}, less, {}, withDepth(Format::D32_Float, 0.5f, 0, 0), kClearPixel},
        {"depth bias pulls it in front", {}, less, biased, withDepth(Format::D32_Float, 0.5f, 0, 0), kDrawn},
        {"stencil equal to the reference", {}, stencilEqual, {}, withDepth(Format::D24_Unorm_S8_Uint, 1.0f, 5, 5),
         kDrawn},
        {"stencil other than the reference", {}, stencilEqual, {},
         withDepth(Format::D24_Unorm_S8_Uint, 1.0f, 5, 4), kClearPixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        GpuRef<CGpuBlendState> blend;
        GpuRef<CGpuRasterizerState> raster;
        ASSERT_EQ(device()->CreateBlendState(c.blend, &blend), Result::Ok);
        ASSERT_EQ(device()->CreateDepthStencilState(c.depth, &m_depthState), Result::Ok);
        ASSERT_EQ(device()->CreateRasterizerState(c.raster, &raster), Result::Ok);
        BindTriangle();
        ASSERT_EQ(context()->SetBlendState(blend.Get(), c.blendFactor.data(), 0xFFFFFFFFu), Result::Ok);
        ASSERT_EQ(context()->SetRasterizerState(raster.Get()), Result::Ok);
        c.extra(context());
        ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
        if (IsVulkan()) {
            EXPECT_EQ(PixelAt(ReadTarget(), kWidth / 2, kHeight / 2 + 10), c.centre);
        }
        context()->ClearState();
        m_depth.Reset();
    }
}

// Asks until the query answers (each ask submits what it waits for), for
// at most ten seconds.
template <class T>
Result WaitForData(IGpuContext* context, CGpuQuery* query, T* data)
{
    for (int i = 0; i < 10000; ++i) {
        const Result r = context->GetData(query, data, sizeof(T), 0);
        if (r != Result::False) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Result::False;
}

TEST_P(GpuDrawTest, QueriesCountTheTriangleAndTimeIt)
{
    GpuRef<CGpuQuery> disjoint, before, after, statistics, occlusion;
    ASSERT_EQ(device()->CreateQuery(QueryKind::TimestampDisjoint, &disjoint), Result::Ok);
    ASSERT_EQ(device()->CreateQuery(QueryKind::Timestamp, &before), Result::Ok);
    ASSERT_EQ(device()->CreateQuery(QueryKind::Timestamp, &after), Result::Ok);
    ASSERT_EQ(device()->CreateQuery(QueryKind::PipelineStatistics, &statistics), Result::Ok);
    ASSERT_EQ(device()->CreateQuery(QueryKind::Occlusion, &occlusion), Result::Ok);
    BindTriangle();
    IGpuContext* c = context();
    ASSERT_EQ(c->Begin(disjoint.Get()), Result::Ok);
    ASSERT_EQ(c->End(before.Get()), Result::Ok);
    ASSERT_EQ(c->Begin(statistics.Get()), Result::Ok);
    ASSERT_EQ(c->Begin(occlusion.Get()), Result::Ok);
    ASSERT_EQ(c->Draw(3, 0), Result::Ok);
    ASSERT_EQ(c->End(occlusion.Get()), Result::Ok);
    ASSERT_EQ(c->End(statistics.Get()), Result::Ok);
    ASSERT_EQ(c->End(after.Get()), Result::Ok);
    ASSERT_EQ(c->End(disjoint.Get()), Result::Ok);

    std::uint64_t start = 0, end = 0, samples = 0;
    TimestampDisjointData frequency;
    PipelineStatisticsData counts;
    ASSERT_EQ(WaitForData(c, before.Get(), &start), Result::Ok);
    ASSERT_EQ(WaitForData(c, after.Get(), &end), Result::Ok);
    ASSERT_EQ(WaitForData(c, disjoint.Get(), &frequency), Result::Ok);
    ASSERT_EQ(WaitForData(c, statistics.Get(), &counts), Result::Ok);
    ASSERT_EQ(WaitForData(c, occlusion.Get(), &samples), Result::Ok);
    EXPECT_GE(end, start);
    EXPECT_EQ(frequency.disjoint, 0u);
    EXPECT_GT(frequency.frequency, 0u);
    if (IsVulkan()) {
        EXPECT_EQ(counts.iaVertices, 3u);
        EXPECT_EQ(counts.iaPrimitives, 1u);
        EXPECT_GE(counts.vsInvocations, 3u);
        EXPECT_GT(counts.psInvocations, 0u);
        EXPECT_EQ(counts.csInvocations, 0u);
        // The triangle's area: half of 160 by 90 pixels.
        EXPECT_NEAR(static_cast<double>(samples), 7200.0, 200.0);
    }
}

TEST_P(GpuDrawTest, AnEventAnswersFalseUntilItsWorkIsDone)
{
    GpuRef<CGpuQuery> event;
    ASSERT_EQ(device()->CreateQuery(QueryKind::Event, &event), Result::Ok);
    BindTriangle();
    ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
    ASSERT_EQ(context()->End(event.Get()), Result::Ok);
    std::uint32_t done = 0;
    if (IsVulkan()) {
        // Not submitted: nothing can have run.
        EXPECT_EQ(context()->GetData(event.Get(), &done, 4, kGetDataDoNotFlush), Result::False);
        EXPECT_EQ(done, 0u) << "a query that is not ready writes nothing";
    }
    ASSERT_EQ(WaitForData(context(), event.Get(), &done), Result::Ok);
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(context()->GetData(event.Get(), nullptr, 0, 0), Result::Ok) << "ready stays ready";
}

TEST_P(GpuDrawTest, QueryCallsOutOfOrderAreRefused)
{
    GpuRef<CGpuQuery> timestamp, occlusion;
    ASSERT_EQ(device()->CreateQuery(QueryKind::Timestamp, &timestamp), Result::Ok);
    ASSERT_EQ(device()->CreateQuery(QueryKind::Occlusion, &occlusion), Result::Ok);
    std::uint64_t value = 0;
    std::uint32_t small = 0;
    EXPECT_EQ(context()->Begin(timestamp.Get()), Result::InvalidArg) << "a timestamp has no Begin";
    EXPECT_EQ(context()->End(occlusion.Get()), Result::InvalidArg) << "End before Begin";
    EXPECT_EQ(context()->GetData(occlusion.Get(), &value, 8, 0), Result::InvalidArg) << "never issued";
    ASSERT_EQ(context()->End(timestamp.Get()), Result::Ok);
    EXPECT_EQ(context()->GetData(timestamp.Get(), &small, 4, 0), Result::InvalidArg) << "the wrong size";
    EXPECT_EQ(WaitForData(context(), timestamp.Get(), &value), Result::Ok);
}

TEST_P(GpuDrawTest, ACommandListDrawsWhatTheImmediateContextDraws)
{
    GpuRef<CGpuDeferredContext> deferred;
    ASSERT_EQ(device()->CreateDeferredContext(&deferred), Result::Ok);
    IGpuContext* d = deferred->Context();
    EXPECT_EQ(d->Type(), GpuContextType::Deferred);
    EXPECT_EQ(context()->Type(), GpuContextType::Immediate);
    BindTriangle(d);
    ASSERT_EQ(d->Draw(3, 0), Result::Ok);
    GpuRef<CGpuCommandList> list;
    ASSERT_EQ(d->FinishCommandList(false, &list), Result::Ok);
    EXPECT_GE(list->CallCount(), 2u) << "the clear, the state and the draw";
    GpuRef<CGpuCommandList> none;
    EXPECT_EQ(context()->FinishCommandList(false, &none), Result::InvalidArg);

    // Whatever the immediate context had bound does not leak into the list.
    CGpuView* noTarget = nullptr;
    ASSERT_EQ(context()->SetRenderTargets(1, &noTarget, nullptr), Result::Ok);
    ASSERT_EQ(context()->ExecuteCommandList(list.Get(), false), Result::Ok);
    if (IsVulkan()) {
        testsupport::RawImage reference;
        std::string error;
        ASSERT_TRUE(testsupport::ReadRawImage(testsupport::TestDataFolder() / kTriangleImage, &reference, &error))
            << error;
        EXPECT_EQ(testsupport::CompareRawImages(reference, ReadTarget(), 1), "");
    }

    // The deferred context's state went back to its defaults: a draw on it
    // now has no vertex program, and the list of it draws nothing.
    ASSERT_EQ(d->Draw(3, 0), Result::Ok) << "recorded; checked when executed";
    GpuRef<CGpuCommandList> empty;
    ASSERT_EQ(d->FinishCommandList(false, &empty), Result::Ok);
    EXPECT_EQ(context()->ExecuteCommandList(empty.Get(), false), Result::InvalidArg);
}

TEST_P(GpuDrawTest, ACommandListExecutedTwiceDrawsTwice)
{
    // Adds (0.2, 0.2, 0.2) to a black target at each execution.
    const float grey[4] = {0.2f, 0.2f, 0.2f, 0.0f};
    GpuRef<CGpuBuffer> greyConstants = MakeBuffer(device(), 16, Usage::Default, kBindConstantBuffer, grey);
    BlendDesc additive;
    additive.targets[0].blendEnable = true;
    additive.targets[0].dest = BlendFactor::One;
    GpuRef<CGpuBlendState> blend;
    ASSERT_EQ(device()->CreateBlendState(additive, &blend), Result::Ok);
    const float black[4] = {0, 0, 0, 1};
    ASSERT_EQ(context()->ClearRenderTargetView(m_targetView.Get(), black), Result::Ok);

    GpuRef<CGpuDeferredContext> deferred;
    ASSERT_EQ(device()->CreateDeferredContext(&deferred), Result::Ok);
    IGpuContext* d = deferred->Context();
    BindTriangle(d, false);
    CGpuBuffer* constants = greyConstants.Get();
    ASSERT_EQ(d->SetConstantBuffers(ShaderStage::Pixel, 0, 1, &constants), Result::Ok);
    ASSERT_EQ(d->SetBlendState(blend.Get(), nullptr, 0xFFFFFFFFu), Result::Ok);
    ASSERT_EQ(d->Draw(3, 0), Result::Ok);
    GpuRef<CGpuCommandList> list;
    ASSERT_EQ(d->FinishCommandList(false, &list), Result::Ok);
    ASSERT_EQ(context()->ClearRenderTargetView(m_targetView.Get(), black), Result::Ok);

    ASSERT_EQ(context()->ExecuteCommandList(list.Get(), true), Result::Ok);
    ASSERT_EQ(context()->ExecuteCommandList(list.Get(), true), Result::Ok);
    if (IsVulkan()) {
        EXPECT_EQ(PixelAt(ReadTarget(), kWidth / 2, kHeight / 2 + 10) & 0xFFFFFFu, 0x666666u);
    }
}

// The headless record of a draw names every object bound; a command list
// replays the same calls with the same objects as the immediate context.
TEST_P(GpuDrawTest, TheHeadlessRecordNamesTheObjectsOfEachDraw)
{
    if (IsVulkan()) GTEST_SKIP() << "the record is the headless back-end's";
    const std::vector<GpuCallRecord>& record = *HeadlessCallRecord(device());
    const auto callsFrom = [&](std::size_t first) {
        std::vector<GpuCallRecord> calls(record.begin() + static_cast<std::ptrdiff_t>(first), record.end());
        return calls;
    };
    const std::vector<std::uint64_t> expected = {
        m_vertex->UniqueId(),  m_pixel->UniqueId(),   m_constants->UniqueId(), m_layout->UniqueId(),
        m_vertices->UniqueId(), m_indices->UniqueId(), m_targetView->UniqueId()};

    std::size_t first = record.size();
    BindTriangle();
    ASSERT_EQ(context()->DrawIndexed(3, 0, 0), Result::Ok);
    const std::vector<GpuCallRecord> direct = callsFrom(first);
    context()->ClearState();

    GpuRef<CGpuDeferredContext> deferred;
    ASSERT_EQ(device()->CreateDeferredContext(&deferred), Result::Ok);
    BindTriangle(deferred->Context());
    ASSERT_EQ(deferred->Context()->DrawIndexed(3, 0, 0), Result::Ok);
    GpuRef<CGpuCommandList> list;
    ASSERT_EQ(deferred->Context()->FinishCommandList(false, &list), Result::Ok);
    first = record.size();
    ASSERT_EQ(context()->ExecuteCommandList(list.Get(), false), Result::Ok);
    const std::vector<GpuCallRecord> replayed = callsFrom(first);

    for (const auto* calls : {&direct, &replayed}) {
        ASSERT_EQ(calls->size(), 2u);
        EXPECT_EQ((*calls)[0].call, GpuCall::ClearRenderTargetView);
        EXPECT_EQ((*calls)[1].call, GpuCall::DrawIndexed);
        EXPECT_EQ((*calls)[1].result, Result::Ok);
        EXPECT_EQ((*calls)[1].objects, expected);
    }
}

// With multithread protection on, threads may share the immediate context:
// each thread's bind and draw pairs run whole, and every draw is counted.
TEST_P(GpuDrawTest, MultithreadProtectionLetsThreadsShareTheContext)
{
    EXPECT_FALSE(context()->GetMultithreadProtected());
    context()->SetMultithreadProtected(true);
    EXPECT_TRUE(context()->GetMultithreadProtected());
    BindTriangle();
    constexpr int kThreads = 4, kDraws = 100;
    std::atomic<int> drawn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kDraws; ++i) {
                CGpuBuffer* constants = (i + t) % 2 ? m_constants.Get() : nullptr;
                context()->SetConstantBuffers(ShaderStage::Pixel, 0, 1, &constants);
                if (context()->Draw(3, 0) == Result::Ok) drawn.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    context()->SetMultithreadProtected(false);
    EXPECT_EQ(drawn.load(), kThreads * kDraws);
}

TEST_P(GpuDrawTest, AnnotationsNestAndReachTheRecord)
{
    const std::size_t first = IsVulkan() ? 0 : HeadlessCallRecord(device())->size();
    EXPECT_EQ(context()->EndEvent(), -1) << "no event open";
    EXPECT_EQ(context()->BeginEvent("frame"), 0);
    EXPECT_EQ(context()->BeginEvent("triangle"), 1);
    context()->SetMarker("draw");
    BindTriangle();
    ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
    EXPECT_EQ(context()->EndEvent(), 1);
    EXPECT_EQ(context()->EndEvent(), 0);
    ASSERT_EQ(context()->Flush(), Result::Ok);
    if (IsVulkan()) return;  // labels are for graphics debuggers there
    const std::vector<GpuCallRecord>& record = *HeadlessCallRecord(device());
    std::vector<GpuCall> calls;
    for (std::size_t i = first; i < record.size(); ++i) calls.push_back(record[i].call);
    const std::vector<GpuCall> expected = {GpuCall::BeginEvent, GpuCall::BeginEvent, GpuCall::SetMarker,
                                           GpuCall::ClearRenderTargetView, GpuCall::Draw, GpuCall::EndEvent,
                                           GpuCall::EndEvent, GpuCall::Flush};
    EXPECT_EQ(calls, expected);
}

TEST_P(GpuDrawTest, DrawsThatCannotRunAreSkippedWithAReason)
{
    // A vertex program that writes no COLOR, for a pixel program that reads it.
    datawriters::CDxbcWriter positionOnly(ShaderStage::Vertex, 4, 0);
    positionOnly.Input({"POSITION", 0, 0, 3, 0, 0xF, 0xF});
    positionOnly.Output({"SV_Position", 0, 1, 3, 0, 0xF, 0});
    positionOnly.Program()
        .DclInput(0)
        .DclOutputSiv(0, 1)
        .Op(datawriters::kOpMov, {datawriters::Dst(datawriters::kOperandOutput, 0),
                                  datawriters::Src(datawriters::kOperandInput, 0)})
        .Ret();
    GpuRef<CGpuShader> positionShader;
    ASSERT_EQ(device()->CreateShader(ShaderStage::Vertex, positionOnly.Build(), nullptr, &positionShader), Result::Ok);

    struct Case {
        const char* fault;
        std::function<void(IGpuContext*)> spoil;
        std::function<Result(IGpuContext*)> draw;
    };
    const auto draw = [](IGpuContext* c) { return c->Draw(3, 0); };
    const Case cases[] = {
        {"no vertex program", [](IGpuContext* c) { c->SetShader(ShaderStage::Vertex, nullptr); }, draw},
        {"no input layout", [](IGpuContext* c) { c->SetInputLayout(nullptr); }, draw},
        {"no topology", [](IGpuContext* c) { c->SetPrimitiveTopology(PrimitiveTopology::Undefined); }, draw},
        {"no index buffer", [](IGpuContext* c) { c->SetIndexBuffer(nullptr, Format::R16_Uint, 0); },
         [](IGpuContext* c) { return c->DrawIndexed(3, 0, 0); }},
        {"pixel input not written",
         [&](IGpuContext* c) { c->SetShader(ShaderStage::Vertex, positionShader.Get()); }, draw},
        {"patch list without tessellation",
         [](IGpuContext* c) { c->SetPrimitiveTopology(PatchList(3)); }, draw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        BindTriangle();
        c.spoil(context());
        EXPECT_EQ(c.draw(context()), Result::InvalidArg);
        if (IsVulkan()) {
            const testsupport::RawImage frame = ReadTarget();
            EXPECT_EQ(PixelAt(frame, kWidth / 2, kHeight / 2 + 10), 0xFF996633u) << "nothing was drawn";
        }
    }
}

TEST_P(GpuDrawTest, SettersRefuseSlotsOutsideTheirRanges)
{
    CGpuBuffer* constants = m_constants.Get();
    CGpuBuffer* vertices = m_vertices.Get();
    CGpuView* target = m_targetView.Get();
    const std::uint32_t zero = 0;
    EXPECT_EQ(context()->SetConstantBuffers(ShaderStage::Pixel, 14, 1, &constants), Result::InvalidArg);
    EXPECT_EQ(context()->SetConstantBuffers(ShaderStage::Pixel, 0, 1, &vertices), Result::InvalidArg)
        << "a vertex buffer is no constant buffer";
    EXPECT_EQ(context()->SetVertexBuffers(16, 1, &vertices, &zero, &zero), Result::InvalidArg);
    EXPECT_EQ(context()->SetShaderResources(ShaderStage::Pixel, 0, 1, &target), Result::InvalidArg)
        << "a render-target view is no shader resource";
    EXPECT_EQ(context()->SetShader(ShaderStage::Pixel, m_vertex.Get()), Result::InvalidArg);
    EXPECT_EQ(context()->SetIndexBuffer(m_indices.Get(), Format::R8_Uint, 0), Result::InvalidArg);
    EXPECT_EQ(context()->SetPrimitiveTopology(static_cast<PrimitiveTopology>(65)), Result::InvalidArg);
    // Indirect arguments: a buffer made for them, with room at an aligned offset.
    EXPECT_EQ(context()->DrawInstancedIndirect(m_constants.Get(), 0), Result::InvalidArg);
    EXPECT_EQ(context()->DrawInstancedIndirect(m_arguments.Get(), 2), Result::InvalidArg);
    EXPECT_EQ(context()->DrawInstancedIndirect(m_arguments.Get(), 24), Result::InvalidArg);
    EXPECT_EQ(context()->DrawIndexedInstancedIndirect(m_arguments.Get(), 20), Result::InvalidArg);
}

TEST_P(GpuDrawTest, InputLayoutsMustFeedEveryInputOfTheirProgram)
{
    const InputElementDesc positionOnly[] = {{"POSITION", 0, Format::R32G32B32A32_Float, 0, 0, false, 0}};
    const InputElementDesc badSlot[] = {{"POSITION", 0, Format::R32G32B32A32_Float, 16, 0, false, 0},
                                        {"COLOR", 0, Format::R32G32B32A32_Float, 0, 16, false, 0}};
    const InputElementDesc depthFormat[] = {{"POSITION", 0, Format::D32_Float, 0, 0, false, 0},
                                            {"COLOR", 0, Format::R32G32B32A32_Float, 0, 16, false, 0}};
    const InputElementDesc extra[] = {{"POSITION", 0, Format::R32G32B32A32_Float, 0, 0, false, 0},
                                      {"color", 0, Format::R8G8B8A8_Unorm, 1, 0, true, 1},
                                      {"TEXCOORD", 7, Format::R32G32_Float, 0, 16, false, 0}};
    GpuRef<CGpuInputLayout> layout;
    EXPECT_EQ(device()->CreateInputLayout(positionOnly, 1, m_vertex.Get(), &layout), Result::InvalidArg);
    EXPECT_EQ(device()->CreateInputLayout(badSlot, 2, m_vertex.Get(), &layout), Result::InvalidArg);
    EXPECT_EQ(device()->CreateInputLayout(depthFormat, 2, m_vertex.Get(), &layout), Result::InvalidArg);
    EXPECT_EQ(device()->CreateInputLayout(extra, 3, m_pixel.Get(), &layout), Result::InvalidArg)
        << "a pixel program has no vertex inputs";
    ASSERT_EQ(device()->CreateInputLayout(extra, 3, m_vertex.Get(), &layout), Result::Ok)
        << "semantics match without regard to case; unread elements are kept";
    ASSERT_EQ(layout->Elements().size(), 3u);
    EXPECT_EQ(layout->Elements()[1].location, 1u) << "COLOR feeds v1";
    EXPECT_EQ(layout->Elements()[2].location, ~0u) << "nothing reads TEXCOORD7";
}

TEST_P(GpuDrawTest, APipelineIsMadeOnceForEachStateCombination)
{
    if (!IsVulkan()) GTEST_SKIP() << "the headless back-end makes no pipelines";
    BlendDesc additive;
    additive.targets[0].blendEnable = true;
    additive.targets[0].dest = BlendFactor::One;
    GpuRef<CGpuBlendState> blend;
    ASSERT_EQ(device()->CreateBlendState(additive, &blend), Result::Ok);

    BindTriangle();
    const std::uint64_t before = device()->PipelineCreationCount();
    ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
    const std::uint64_t first = device()->PipelineCreationCount();
    EXPECT_LE(first - before, 1u);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
    EXPECT_EQ(device()->PipelineCreationCount(), first) << "unchanged state: the same pipeline";
    ASSERT_EQ(context()->SetBlendState(blend.Get(), nullptr, 0xFFFFFFFFu), Result::Ok);
    ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
    const std::uint64_t blended = device()->PipelineCreationCount();
    EXPECT_EQ(blended, first + 1) << "a new blend state: one more pipeline";
    ASSERT_EQ(context()->SetBlendState(nullptr, nullptr, 0xFFFFFFFFu), Result::Ok);
    ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
    EXPECT_EQ(device()->PipelineCreationCount(), blended) << "back to the first state: found in the cache";
}

// A shader-resource view of a 1 x 1 R8G8B8A8 texture holding one texel.
GpuRef<CGpuView> OneTexelView(IGpuDevice* device, std::uint32_t texel)
{
    TextureDesc desc;
    desc.width = desc.height = 1;
    desc.format = Format::R8G8B8A8_Unorm;
    desc.usage = Usage::Immutable;
    desc.bindFlags = kBindShaderResource;
    GpuRef<CGpuTexture> texture = MakeTexture(device, desc, &texel);
    GpuRef<CGpuView> view;
    if (!texture || Failed(device->CreateView(ViewKind::ShaderResource, texture.Get(), nullptr, &view))) return nullptr;
    return view;
}

// Empty shader-resource and sampler slots: a texture read gives zeros, an
// empty sampler slot samples with the default sampler state; an empty
// unordered-access slot takes no writes.
TEST_P(GpuDrawTest, EmptySlotsReadZerosAndSampleWithTheDefaultSampler)
{
    GpuRef<CGpuShader> sampling;
    std::string error;
    ASSERT_EQ(device()->CreateShader(ShaderStage::Pixel, SamplingPixelProgram(), nullptr, &sampling, &error),
              Result::Ok)
        << error;
    const std::uint32_t texel = 0xFF00FF00u;
    GpuRef<CGpuView> view = OneTexelView(device(), texel);
    ASSERT_TRUE(view);
    SamplerDesc pointDesc;
    pointDesc.minFilter = pointDesc.magFilter = pointDesc.mipFilter = FilterMode::Point;
    GpuRef<CGpuSampler> point;
    ASSERT_EQ(device()->CreateSampler(pointDesc, &point), Result::Ok);

    struct Case {
        const char* what;
        bool texture;
        bool sampler;
        std::uint32_t centre;
    };
    const Case cases[] = {
        {"both bound", true, true, texel},
        {"no texture reads zeros", false, true, 0x00000000u},
        {"no sampler samples with the default one", true, false, texel},
        {"neither", false, false, 0x00000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BindTriangle();
        ASSERT_EQ(context()->SetShader(ShaderStage::Pixel, sampling.Get()), Result::Ok);
        CGpuView* resource = c.texture ? view.Get() : nullptr;
        CGpuSampler* sampler = c.sampler ? point.Get() : nullptr;
        ASSERT_EQ(context()->SetShaderResources(ShaderStage::Pixel, 0, 1, &resource), Result::Ok);
        ASSERT_EQ(context()->SetSamplers(ShaderStage::Pixel, 0, 1, &sampler), Result::Ok);
        ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
        if (!IsVulkan()) continue;  // the headless back-end checks and records draws only
        EXPECT_EQ(PixelAt(ReadTarget(), kWidth / 2, kHeight / 2 + 10), c.centre);
        context()->ClearState();
    }

    GpuRef<CGpuShader> compute;
    ASSERT_EQ(device()->CreateShader(ShaderStage::Compute, UavComputeProgram(), nullptr, &compute, &error), Result::Ok)
        << error;
    ASSERT_EQ(context()->SetShader(ShaderStage::Compute, compute.Get()), Result::Ok);
    EXPECT_EQ(context()->Dispatch(1, 1, 1), Result::Ok) << "no view at u0: the stores go nowhere";
    EXPECT_EQ(context()->Flush(), Result::Ok);
    EXPECT_EQ(device()->DeviceRemovedReason(), Result::Ok);
}

// Sampling outside the texture with border addressing gives the sampler's
// border colour, the standard ones and any other.
TEST_P(GpuDrawTest, BorderAddressingGivesTheSamplersBorderColour)
{
    if (!IsVulkan()) GTEST_SKIP() << "the headless back-end samples nothing";
    GpuRef<CGpuShader> sampling;
    std::string error;
    ASSERT_EQ(device()->CreateShader(ShaderStage::Pixel, SamplingPixelProgram(2.0f, 2.0f), nullptr, &sampling, &error),
              Result::Ok)
        << error;
    const std::uint32_t texel = 0xFF00FF00u;
    GpuRef<CGpuView> view = OneTexelView(device(), texel);
    ASSERT_TRUE(view);
    struct Case {
        std::array<float, 4> border;
        std::uint32_t centre;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0x00000000u},
        {{0, 0, 0, 1}, 0xFF000000u},
        {{1, 1, 1, 1}, 0xFFFFFFFFu},
        {{1, 0, 1, 1}, 0xFFFF00FFu},
        {{0, 0, 1, 0}, 0x00FF0000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre);
        SamplerDesc samplerDesc;
        samplerDesc.addressU = samplerDesc.addressV = samplerDesc.addressW = AddressMode::Border;
        std::copy(c.border.begin(), c.border.end(), samplerDesc.borderColor);
        GpuRef<CGpuSampler> sampler;
        ASSERT_EQ(device()->CreateSampler(samplerDesc, &sampler), Result::Ok);
        BindTriangle();
        ASSERT_EQ(context()->SetShader(ShaderStage::Pixel, sampling.Get()), Result::Ok);
        CGpuView* resource = view.Get();
        CGpuSampler* bound = sampler.Get();
        ASSERT_EQ(context()->SetShaderResources(ShaderStage::Pixel, 0, 1, &resource), Result::Ok);
        ASSERT_EQ(context()->SetSamplers(ShaderStage::Pixel, 0, 1, &bound), Result::Ok);
        ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
        EXPECT_EQ(PixelAt(ReadTarget(), kWidth / 2, kHeight / 2 + 10), c.centre);
        context()->ClearState();
    }
}

// A typed view of a dynamic buffer reads what the latest discard map wrote,
// though each such map hands out new memory.
TEST_P(GpuDrawTest, AViewOfADynamicBufferReadsTheLatestDiscardMap)
{
    GpuRef<CGpuShader> reading;
    std::string error;
    ASSERT_EQ(device()->CreateShader(ShaderStage::Pixel, BufferColorPixelProgram(), nullptr, &reading, &error),
              Result::Ok)
        << error;
    BufferDesc desc;
    desc.byteWidth = 16;
    desc.usage = Usage::Dynamic;
    desc.bindFlags = kBindShaderResource;
    desc.cpuAccessFlags = kCpuAccessWrite;
    GpuRef<CGpuBuffer> colors;
    ASSERT_EQ(device()->CreateBuffer(desc, nullptr, &colors), Result::Ok);
    ViewDesc viewDesc;
    viewDesc.format = Format::R32G32B32A32_Float;
    viewDesc.dimension = ViewDimension::Buffer;
    viewDesc.elementCount = 1;
    GpuRef<CGpuView> view;
    ASSERT_EQ(device()->CreateView(ViewKind::ShaderResource, colors.Get(), &viewDesc, &view), Result::Ok);
    // Three maps and draws with no wait between them, each into a third of
    // the target: each map renames the buffer the draw before still uses.
    const std::array<float, 4> written[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const std::uint32_t drawn[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    constexpr std::uint32_t kThird = kWidth / 3;
    for (std::uint32_t i = 0; i < std::size(written); ++i) {
        MappedSubresource mapped;
        ASSERT_EQ(context()->Map(colors.Get(), 0, MapType::WriteDiscard, 0, &mapped), Result::Ok);
        std::memcpy(mapped.data, written[i].data(), 16);
        ASSERT_EQ(context()->Unmap(colors.Get(), 0), Result::Ok);
        BindTriangle(nullptr, i == 0);
        const Viewport third{static_cast<float>(i * kThird), 0, kThird, kHeight, 0, 1};
        ASSERT_EQ(context()->SetViewports(1, &third), Result::Ok);
        ASSERT_EQ(context()->SetShader(ShaderStage::Pixel, reading.Get()), Result::Ok);
        CGpuView* resource = view.Get();
        ASSERT_EQ(context()->SetShaderResources(ShaderStage::Pixel, 0, 1, &resource), Result::Ok);
        ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
    }
    if (!IsVulkan()) return;  // the headless back-end checks and records draws only
    const testsupport::RawImage frame = ReadTarget();
    for (std::uint32_t i = 0; i < std::size(written); ++i)
        EXPECT_EQ(PixelAt(frame, i * kThird + kThird / 2, kHeight / 2 + 10), drawn[i]) << "draw " << i;
}

// The pixel stage's unordered-access views are bound with its targets, in
// the slots after them.
TEST_P(GpuDrawTest, APixelProgramStoresToAnUnorderedAccessViewBoundWithTheTargets)
{
    GpuRef<CGpuShader> marking;
    std::string error;
    ASSERT_EQ(device()->CreateShader(ShaderStage::Pixel, MarkingPixelProgram(), nullptr, &marking, &error), Result::Ok)
        << error;
    TextureDesc desc;
    desc.width = 4;
    desc.height = 2;
    desc.format = Format::R32_Uint;
    desc.bindFlags = kBindUnorderedAccess;
    GpuRef<CGpuTexture> marks = MakeTexture(device(), desc);
    ASSERT_TRUE(marks);
    GpuRef<CGpuView> marksView;
    ASSERT_EQ(device()->CreateView(ViewKind::UnorderedAccess, marks.Get(), nullptr, &marksView), Result::Ok);
    CGpuView* target = m_targetView.Get();
    CGpuView* uav = marksView.Get();

    // Slots the targets use, past the eight, views of another kind.
    struct Refused {
        const char* what;
        std::uint32_t first;
        std::uint32_t count;
        CGpuView* view;
    };
    const Refused refused[] = {
        {"the target's slot", 0, 1, uav},
        {"past the last slot", 8, 1, uav},
        {"a render-target view", 1, 1, target},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(context()->SetRenderTargetsAndUnorderedAccessViews(1, &target, nullptr, r.first, r.count, &r.view),
                  Result::InvalidArg);
    }
    EXPECT_EQ(context()->SetUnorderedAccessViews(ShaderStage::Pixel, 1, 1, &uav), Result::InvalidArg)
        << "the pixel stage's views come with its targets";

    BindTriangle();
    ASSERT_EQ(context()->SetShader(ShaderStage::Pixel, marking.Get()), Result::Ok);
    ASSERT_EQ(context()->SetRenderTargetsAndUnorderedAccessViews(1, &target, nullptr, 1, 1, &uav), Result::Ok);
    // Keeping both changes nothing; keeping the targets keeps the view too.
    ASSERT_EQ(context()->SetRenderTargetsAndUnorderedAccessViews(kKeepRenderTargets, nullptr, nullptr, 0,
                                                                 kKeepUnorderedAccessViews, nullptr),
              Result::Ok);
    ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
    if (!IsVulkan()) {
        const std::vector<std::uint64_t>& ids = HeadlessCallRecord(device())->back().objects;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), marksView->UniqueId()), 1);
    } else {
        EXPECT_EQ(PixelAt(ReadTarget(), kWidth / 2, kHeight / 2 + 10), 0xFF0000FFu);
        const std::vector<std::uint8_t> bytes = ReadSubresource(device(), marks.Get(), 0);
        std::vector<std::uint32_t> texels(bytes.size() / 4);
        std::memcpy(texels.data(), bytes.data(), bytes.size());
        EXPECT_EQ(texels, (std::vector<std::uint32_t>{7, 0, 0, 0, 0, 0, 0, 0}));
    }
    // New targets without views empty the view slots.
    ASSERT_EQ(context()->SetRenderTargetsAndUnorderedAccessViews(1, &target, nullptr, 1, 0, nullptr), Result::Ok);
    ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
    if (!IsVulkan()) {
        const std::vector<std::uint64_t>& ids = HeadlessCallRecord(device())->back().objects;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), marksView->UniqueId()), 0);
    }
}

// A patch list of three control points through a hull and a domain program
// that split the triangle with every factor 2: the same triangle, made of
// more domain points.
TEST_P(GpuDrawTest, APatchListDrawTessellatesTheTriangle)
{
    GpuRef<CGpuShader> hull, domain;
    std::string error;
    ASSERT_EQ(device()->CreateShader(ShaderStage::Hull, TessellatingHullProgram(), nullptr, &hull, &error), Result::Ok)
        << error;
    ASSERT_EQ(device()->CreateShader(ShaderStage::Domain, BarycentricDomainProgram(), nullptr, &domain, &error),
              Result::Ok)
        << error;
    GpuRef<CGpuQuery> statistics;
    ASSERT_EQ(device()->CreateQuery(QueryKind::PipelineStatistics, &statistics), Result::Ok);
    BindTriangle();
    ASSERT_EQ(context()->SetShader(ShaderStage::Hull, hull.Get()), Result::Ok);
    ASSERT_EQ(context()->SetShader(ShaderStage::Domain, domain.Get()), Result::Ok);
    EXPECT_EQ(context()->Draw(3, 0), Result::InvalidArg) << "a triangle list does not feed a hull program";
    ASSERT_EQ(context()->SetPrimitiveTopology(PatchList(3)), Result::Ok);
    ASSERT_EQ(context()->Begin(statistics.Get()), Result::Ok);
    ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
    ASSERT_EQ(context()->End(statistics.Get()), Result::Ok);
    PipelineStatisticsData counts;
    ASSERT_EQ(WaitForData(context(), statistics.Get(), &counts), Result::Ok);
    if (!IsVulkan()) return;  // the headless back-end checks and records draws only
    EXPECT_EQ(counts.hsInvocations, 1u) << "one patch";
    EXPECT_GE(counts.dsInvocations, 7u) << "corners, edge midpoints and the centre";
    EXPECT_GE(counts.cInvocations, 6u) << "six triangles";
    testsupport::RawImage reference;
    ASSERT_TRUE(testsupport::ReadRawImage(testsupport::TestDataFolder() / kTriangleImage, &reference, &error)) << error;
    EXPECT_EQ(testsupport::CompareRawImages(reference, ReadTarget(), 1), "");
}

// The triangle's vertex program made for the geometry stage with stream
// output of both its outputs into slot 0, 32 bytes a vertex.
GpuRef<CGpuShader> StreamOutTriangleStage(IGpuDevice* device, std::uint32_t rasterizedStream)
{
    StreamOutputDesc desc;
    desc.entries = {{0, "SV_Position", 0, 0, 4, 0}, {0, "COLOR", 0, 0, 4, 0}};
    desc.bufferStrides = {sizeof(Vertex)};
    desc.rasterizedStream = rasterizedStream;
    GpuRef<CGpuShader> shader;
    std::string error;
    EXPECT_EQ(device->CreateShader(ShaderStage::Geometry, PassThroughVertexProgram(), &desc, &shader, &error),
              Result::Ok)
        << error;
    return shader;
}

TEST_P(GpuDrawTest, StreamOutputCapturesTheVerticesThatDrawAutoDrawsAgain)
{
    GpuRef<CGpuShader> streamOut = StreamOutTriangleStage(device(), kNoRasterizedStream);
    ASSERT_TRUE(streamOut);
    GpuRef<CGpuBuffer> captured =
        MakeBuffer(device(), 4 * sizeof kTriangle, Usage::Default, kBindStreamOutput | kBindVertexBuffer);
    ASSERT_TRUE(captured);
    const auto capture = [&](std::uint32_t draws, const std::uint32_t* offset) {
        BindTriangle();
        ASSERT_EQ(context()->SetShader(ShaderStage::Geometry, streamOut.Get()), Result::Ok);
        CGpuBuffer* target = captured.Get();
        ASSERT_EQ(context()->SetStreamOutputTargets(1, &target, offset), Result::Ok);
        for (std::uint32_t i = 0; i < draws; ++i) ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
        context()->ClearState();
    };
    // Draws the captured vertices, counting the vertices assembled.
    GpuRef<CGpuQuery> statistics;
    ASSERT_EQ(device()->CreateQuery(QueryKind::PipelineStatistics, &statistics), Result::Ok);
    const auto drawAuto = [&](PipelineStatisticsData* counts) {
        BindTriangle();
        CGpuBuffer* source = captured.Get();
        const std::uint32_t stride = sizeof(Vertex), offset = 0;
        ASSERT_EQ(context()->SetVertexBuffers(0, 1, &source, &stride, &offset), Result::Ok);
        ASSERT_EQ(context()->Begin(statistics.Get()), Result::Ok);
        ASSERT_EQ(context()->DrawAuto(), Result::Ok);
        ASSERT_EQ(context()->End(statistics.Get()), Result::Ok);
        ASSERT_EQ(WaitForData(context(), statistics.Get(), counts), Result::Ok);
    };
    const auto referencePath = testsupport::TestDataFolder() / kTriangleImage;
    testsupport::RawImage reference;
    std::string error;
    ASSERT_TRUE(testsupport::ReadRawImage(referencePath, &reference, &error)) << error;

    struct Case {
        const char* what;
        std::uint32_t draws;
        std::uint32_t targetOffset;        // kStreamOutputAppend: after what the buffer holds
        std::uint32_t triangles;           // triangles the buffer holds afterwards, all drawn again
    };
    const Case cases[] = {
        {"one draw captured", 1, 0, 1},
        {"a second draw in the same binding goes on after the first", 2, 0, 2},
        {"a new binding appends after what the buffer holds", 1, kStreamOutputAppend, 3},
        {"an offset of 0 starts again", 1, 0, 1},
        {"an offset past one triangle keeps it", 1, sizeof kTriangle, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture(c.draws, &c.targetOffset);
        PipelineStatisticsData counts;
        drawAuto(&counts);
        if (!IsVulkan()) continue;  // the headless back-end checks and records draws only
        EXPECT_EQ(counts.iaVertices, 3u * c.triangles);
        const std::vector<std::uint8_t> bytes = ReadBuffer(device(), captured.Get());
        for (std::uint32_t t = 0; t < c.triangles; ++t)
            EXPECT_EQ(std::memcmp(bytes.data() + t * sizeof kTriangle, kTriangle, sizeof kTriangle), 0)
                << "triangle " << t << " as the vertex program wrote it";
        EXPECT_EQ(testsupport::CompareRawImages(reference, ReadTarget(), 1), "");
    }
}

TEST_P(GpuDrawTest, AStreamOutputThatRasterizesDrawsAsItCaptures)
{
    GpuRef<CGpuShader> streamOut = StreamOutTriangleStage(device(), 0);
    ASSERT_TRUE(streamOut);
    GpuRef<CGpuBuffer> captured = MakeBuffer(device(), sizeof kTriangle, Usage::Default, kBindStreamOutput);
    BindTriangle();
    ASSERT_EQ(context()->SetShader(ShaderStage::Geometry, streamOut.Get()), Result::Ok);
    CGpuBuffer* target = captured.Get();
    ASSERT_EQ(context()->SetStreamOutputTargets(1, &target, nullptr), Result::Ok);
    ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
    if (!IsVulkan()) return;
    EXPECT_EQ(ReadBuffer(device(), captured.Get()),
              std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(kTriangle),
                                        reinterpret_cast<const std::uint8_t*>(kTriangle) + sizeof kTriangle));
    EXPECT_EQ(PixelAt(ReadTarget(), kWidth / 2, kHeight / 2 + 10), 0xFF0080FFu);
}

// A command list keeps appending after its first streaming draw even when
// the state it records changes between draws.
TEST_P(GpuDrawTest, ACommandListStreamsOutAndDrawsAutoLikeTheImmediateContext)
{
    GpuRef<CGpuShader> streamOut = StreamOutTriangleStage(device(), kNoRasterizedStream);
    GpuRef<CGpuBuffer> captured =
        MakeBuffer(device(), 4 * sizeof kTriangle, Usage::Default, kBindStreamOutput | kBindVertexBuffer);
    ASSERT_TRUE(streamOut && captured);
    GpuRef<CGpuDeferredContext> deferred;
    ASSERT_EQ(device()->CreateDeferredContext(&deferred), Result::Ok);
    IGpuContext* d = deferred->Context();
    BindTriangle(d);
    ASSERT_EQ(d->SetShader(ShaderStage::Geometry, streamOut.Get()), Result::Ok);
    CGpuBuffer* target = captured.Get();
    const std::uint32_t start = 0;
    ASSERT_EQ(d->SetStreamOutputTargets(1, &target, &start), Result::Ok);
    ASSERT_EQ(d->Draw(3, 0), Result::Ok);
    CGpuBuffer* constants = m_constants.Get();
    ASSERT_EQ(d->SetConstantBuffers(ShaderStage::Pixel, 0, 1, &constants), Result::Ok);
    ASSERT_EQ(d->Draw(3, 0), Result::Ok);
    d->ClearState();
    BindTriangle(d);
    const std::uint32_t stride = sizeof(Vertex), offset = 0;
    ASSERT_EQ(d->SetVertexBuffers(0, 1, &target, &stride, &offset), Result::Ok);
    ASSERT_EQ(d->DrawAuto(), Result::Ok);
    GpuRef<CGpuCommandList> list;
    ASSERT_EQ(d->FinishCommandList(false, &list), Result::Ok);

    GpuRef<CGpuQuery> statistics;
    ASSERT_EQ(device()->CreateQuery(QueryKind::PipelineStatistics, &statistics), Result::Ok);
    ASSERT_EQ(context()->Begin(statistics.Get()), Result::Ok);
    ASSERT_EQ(context()->ExecuteCommandList(list.Get(), false), Result::Ok);
    ASSERT_EQ(context()->End(statistics.Get()), Result::Ok);
    PipelineStatisticsData counts;
    ASSERT_EQ(WaitForData(context(), statistics.Get(), &counts), Result::Ok);
    if (!IsVulkan()) return;
    EXPECT_EQ(counts.iaVertices, 3u + 3u + 6u) << "two captured draws, then both triangles drawn again";
    const std::vector<std::uint8_t> bytes = ReadBuffer(device(), captured.Get());
    EXPECT_EQ(std::memcmp(bytes.data() + sizeof kTriangle, kTriangle, sizeof kTriangle), 0) << "the second, appended";
    testsupport::RawImage reference;
    std::string error;
    ASSERT_TRUE(testsupport::ReadRawImage(testsupport::TestDataFolder() / kTriangleImage, &reference, &error)) << error;
    EXPECT_EQ(testsupport::CompareRawImages(reference, ReadTarget(), 1), "");
}

TEST_P(GpuDrawTest, StreamOutputAndDrawAutoRefuseWhatTheyCannotUse)
{
    GpuRef<CGpuBuffer> streamBuffer =
        MakeBuffer(device(), sizeof kTriangle, Usage::Default, kBindStreamOutput | kBindVertexBuffer);
    ASSERT_TRUE(streamBuffer);
    CGpuBuffer* plain = m_vertices.Get();
    CGpuBuffer* stream = streamBuffer.Get();
    CGpuBuffer* five[5] = {stream, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(context()->SetStreamOutputTargets(1, &plain, nullptr), Result::InvalidArg) << "not made for stream output";
    EXPECT_EQ(context()->SetStreamOutputTargets(5, five, nullptr), Result::InvalidArg) << "four slots";
    EXPECT_EQ(context()->SetStreamOutputTargets(1, nullptr, nullptr), Result::InvalidArg);

    struct Case {
        const char* what;
        CGpuBuffer* source;
        std::uint32_t stride;
        bool alsoTarget;
    };
    const Case cases[] = {
        {"no buffer at slot 0", nullptr, sizeof(Vertex), false},
        {"a buffer not made for stream output", plain, sizeof(Vertex), false},
        {"no stride", stream, 0, false},
        {"the same buffer bound as a stream-output target", stream, sizeof(Vertex), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BindTriangle();
        const std::uint32_t offset = 0;
        ASSERT_EQ(context()->SetVertexBuffers(0, 1, &c.source, &c.stride, &offset), Result::Ok);
        if (c.alsoTarget) {
            ASSERT_EQ(context()->SetStreamOutputTargets(1, &stream, nullptr), Result::Ok);
        }
        EXPECT_EQ(context()->DrawAuto(), Result::InvalidArg);
        context()->ClearState();
    }
}

TEST_P(GpuDrawTest, TheHeadlessRecordNamesStreamOutputTargets)
{
    if (IsVulkan()) GTEST_SKIP() << "the record is the headless back-end's";
    GpuRef<CGpuShader> streamOut = StreamOutTriangleStage(device(), kNoRasterizedStream);
    GpuRef<CGpuBuffer> captured =
        MakeBuffer(device(), sizeof kTriangle, Usage::Default, kBindStreamOutput | kBindVertexBuffer);
    BindTriangle();
    ASSERT_EQ(context()->SetShader(ShaderStage::Geometry, streamOut.Get()), Result::Ok);
    CGpuBuffer* target = captured.Get();
    ASSERT_EQ(context()->SetStreamOutputTargets(1, &target, nullptr), Result::Ok);
    ASSERT_EQ(context()->Draw(3, 0), Result::Ok);
    const GpuCallRecord draw = HeadlessCallRecord(device())->back();
    EXPECT_EQ(draw.call, GpuCall::Draw);
    EXPECT_EQ(draw.objects.back(), captured->UniqueId()) << "the target comes last";
    context()->ClearState();
    BindTriangle();
    const std::uint32_t stride = sizeof(Vertex), offset = 0;
    ASSERT_EQ(context()->SetVertexBuffers(0, 1, &target, &stride, &offset), Result::Ok);
    ASSERT_EQ(context()->DrawAuto(), Result::Ok);
    EXPECT_EQ(HeadlessCallRecord(device())->back().call, GpuCall::DrawAuto);
}

}  // namespace
}  // namespace gputest
