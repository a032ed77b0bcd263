// Shader objects from DXBC and SPIR-V programs, over both back-ends: what is
// made, and what is refused with which reason.
#include "host/gpu/HeadlessGpu.h"
#include "tests/host/gpu/GpuBackendTests.h"
#include "tests/host/gpu/GpuTestPrograms.h"

#include <cstring>

namespace gputest {
namespace {

class GpuShaderTest : public GpuBackendTest {};
GPU_BACKEND_SUITE(GpuShaderTest);

TEST_P(GpuShaderTest, ProgramsOfEachStageBecomeShaderObjects)
{
    struct Case {
        const char* program;
        ShaderStage stage;
        std::vector<std::uint8_t> code;
    };
    const Case cases[] = {
        {"pass-through vertex", ShaderStage::Vertex, PassThroughVertexProgram()},
        {"constant colour pixel", ShaderStage::Pixel, ConstantColorPixelProgram()},
        {"material vertex", ShaderStage::Vertex, MaterialVertexProgram()},
        {"material vertex (SPIR-V)", ShaderStage::Vertex, MaterialVertexSpirv()},
        {"texture buffer and two cbuffers", ShaderStage::Pixel, TwoBuffersAndTextureBufferProgram()},
        {"compute with a typed UAV", ShaderStage::Compute, UavComputeProgram()},
    };
    const std::uint64_t liveBefore = device()->LiveObjectCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        GpuRef<CGpuShader> shader;
        std::string error;
        ASSERT_EQ(device()->CreateShader(c.stage, c.code, nullptr, &shader, &error), Result::Ok) << error;
        EXPECT_EQ(shader->Stage(), c.stage);
        ASSERT_FALSE(shader->Spirv().empty());
        EXPECT_EQ(shader->Spirv()[0], kSpirvMagic);
        EXPECT_EQ(shader->Reflection().Description().stage, c.stage);
    }
    EXPECT_EQ(device()->LiveObjectCount(), liveBefore) << "every shader object is gone with its last reference";
}

TEST_P(GpuShaderTest, RefusedProgramsSayWhy)
{
    std::vector<std::uint8_t> badChecksum = ConstantColorPixelProgram();
    badChecksum[4] ^= 0x01;
    // A program with an instruction the translator does not know.
    datawriters::CDxbcWriter unknown(ShaderStage::Pixel, 4, 0);
    unknown.Output({"SV_Target", 0, 64, 3, 0, 0xF, 0});
    unknown.Program().DclOutput(0).Token(0x010007F0).Ret();

    StreamOutputDesc missingOutput;
    missingOutput.entries = {{0, "TEXCOORD", 5, 0, 4, 0}};
    missingOutput.bufferStrides = {16};
    StreamOutputDesc badRange;
    badRange.entries = {{0, "COLOR", 0, 2, 4, 0}};

    struct Case {
        const char* fault;
        ShaderStage stage;
        std::vector<std::uint8_t> code;
        const StreamOutputDesc* streamOutput;
        const char* reason;
    };
    const Case cases[] = {
        {"vertex program for the pixel stage", ShaderStage::Pixel, PassThroughVertexProgram(), nullptr,
         "a vertex program given for the pixel stage"},
        {"not a program", ShaderStage::Vertex, {1, 2, 3, 4, 5, 6, 7, 8}, nullptr, "neither"},
        {"wrong container checksum", ShaderStage::Pixel, badChecksum, nullptr, "checksum"},
        {"unknown instruction", ShaderStage::Pixel, unknown.Build(), nullptr, "translator refused"},
        {"stream output on the pixel stage", ShaderStage::Pixel, ConstantColorPixelProgram(), &missingOutput,
         "geometry stage"},
        {"stream output of a missing output", ShaderStage::Geometry, PassThroughVertexProgram(), &missingOutput,
         "TEXCOORD5"},
        {"stream output past the fourth component", ShaderStage::Geometry, PassThroughVertexProgram(), &badRange,
         "bad slot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        GpuRef<CGpuShader> shader;
        std::string error;
        EXPECT_EQ(device()->CreateShader(c.stage, c.code, c.streamOutput, &shader, &error), Result::InvalidArg);
        EXPECT_FALSE(shader);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_P(GpuShaderTest, AVertexProgramServesAsAStreamOutputGeometryStage)
{
    StreamOutputDesc desc;
    desc.entries = {{0, "SV_Position", 0, 0, 4, 0}, {0, "COLOR", 0, 0, 4, 0}};
    desc.bufferStrides = {32};
    desc.rasterizedStream = kNoRasterizedStream;
    GpuRef<CGpuShader> shader;
    std::string error;
    ASSERT_EQ(device()->CreateShader(ShaderStage::Geometry, PassThroughVertexProgram(), &desc, &shader, &error),
              Result::Ok)
        << error;
    EXPECT_EQ(shader->Stage(), ShaderStage::Geometry);
    EXPECT_EQ(shader->StreamOutput().entries.size(), 2u);
    EXPECT_EQ(shader->StreamOutput().rasterizedStream, kNoRasterizedStream);
}

// Typed UAV loads of R32 formats work without the storage-image read
// feature lavapipe lacks: the translator declares the image's format.
TEST_P(GpuShaderTest, AComputeProgramLoadsAndStoresAnR32UintUav)
{
    constexpr std::uint32_t kWidth = 16, kHeight = 8;
    std::vector<std::uint32_t> start(kWidth * kHeight);
    for (std::uint32_t i = 0; i < start.size(); ++i) start[i] = 100 + i;
    TextureDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.format = Format::R32_Uint;
    desc.bindFlags = kBindUnorderedAccess | kBindShaderResource;
    GpuRef<CGpuTexture> texture = MakeTexture(device(), desc, start.data());
    ASSERT_TRUE(texture);
    GpuRef<CGpuView> view;
    ASSERT_EQ(device()->CreateView(ViewKind::UnorderedAccess, texture.Get(), nullptr, &view), Result::Ok);
    GpuRef<CGpuShader> shader;
    std::string error;
    ASSERT_EQ(device()->CreateShader(ShaderStage::Compute, UavComputeProgram(), nullptr, &shader, &error), Result::Ok)
        << error;

    EXPECT_EQ(context()->Dispatch(2, 2, 1), Result::InvalidArg) << "no compute program bound";
    ASSERT_EQ(context()->SetShader(ShaderStage::Compute, shader.Get()), Result::Ok);
    CGpuView* views[] = {view.Get()};
    ASSERT_EQ(context()->SetUnorderedAccessViews(ShaderStage::Compute, 0, 1, views), Result::Ok);
    EXPECT_EQ(context()->SetUnorderedAccessViews(ShaderStage::Compute, 8, 1, views), Result::InvalidArg);
    ASSERT_EQ(context()->Dispatch(kWidth / 8, kHeight / 4, 1), Result::Ok);
    const std::vector<std::uint8_t> bytes = ReadSubresource(device(), texture.Get(), 0);
    context()->ClearState();
    if (!IsVulkan()) return;  // the headless back-end runs no programs
    ASSERT_EQ(bytes.size(), start.size() * 4);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            std::uint32_t value;
            std::memcpy(&value, &bytes[(y * kWidth + x) * 4], 4);
            EXPECT_EQ(value, 100 + y * kWidth + x + x) << x << ", " << y;
        }
    }
}

// A cache emptied by a compute pipeline while the context remembers its
// graphics pipeline: the next draw with unchanged state finds or makes its
// pipeline again instead of using the one that is gone.
TEST(GpuPipelineCache, ADrawAfterTheCacheWasEmptiedMakesItsPipelineAgain)
{
    GpuDeviceSettings settings;
    settings.backend = GpuBackend::Vulkan;
    settings.maxCachedPipelines = 2;
    std::string whyNot;
    GpuRef<IGpuDevice> device = NewDevice(settings, &whyNot);
    if (!device) {
        if (VulkanRequired()) FAIL() << whyNot;
        GTEST_SKIP() << whyNot;
    }
    IGpuContext* c = device->ImmediateContext();
    GpuRef<CGpuShader> vertex, pixel, compute, otherCompute;
    ASSERT_EQ(device->CreateShader(ShaderStage::Vertex, PassThroughVertexProgram(), nullptr, &vertex), Result::Ok);
    ASSERT_EQ(device->CreateShader(ShaderStage::Pixel, ConstantColorPixelProgram(), nullptr, &pixel), Result::Ok);
    ASSERT_EQ(device->CreateShader(ShaderStage::Compute, UavComputeProgram(), nullptr, &compute), Result::Ok);
    ASSERT_EQ(device->CreateShader(ShaderStage::Compute, UavComputeProgram(), nullptr, &otherCompute), Result::Ok);
    const InputElementDesc elements[] = {{"POSITION", 0, Format::R32G32B32A32_Float, 0, 0, false, 0},
                                         {"COLOR", 0, Format::R32G32B32A32_Float, 0, 16, false, 0}};
    GpuRef<CGpuInputLayout> layout;
    ASSERT_EQ(device->CreateInputLayout(elements, 2, vertex.Get(), &layout), Result::Ok);
    const float vertices[24] = {-1, -1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 1, -1, 0, 1, 0, 0, 0, 1};
    GpuRef<CGpuBuffer> buffer = MakeBuffer(device.Get(), sizeof vertices, Usage::Immutable, kBindVertexBuffer, vertices);
    TextureDesc desc;
    desc.width = desc.height = 8;
    desc.format = Format::R8G8B8A8_Unorm;
    desc.bindFlags = kBindRenderTarget;
    GpuRef<CGpuTexture> target = MakeTexture(device.Get(), desc);
    GpuRef<CGpuView> view;
    ASSERT_EQ(device->CreateView(ViewKind::RenderTarget, target.Get(), nullptr, &view), Result::Ok);

    c->SetShader(ShaderStage::Vertex, vertex.Get());
    c->SetShader(ShaderStage::Pixel, pixel.Get());
    c->SetInputLayout(layout.Get());
    CGpuBuffer* buffers[] = {buffer.Get()};
    const std::uint32_t stride = 32, offset = 0;
    c->SetVertexBuffers(0, 1, buffers, &stride, &offset);
    c->SetPrimitiveTopology(PrimitiveTopology::TriangleList);
    CGpuView* targets[] = {view.Get()};
    c->SetRenderTargets(1, targets, nullptr);
    c->SetShader(ShaderStage::Compute, compute.Get());
    ASSERT_EQ(c->Draw(3, 0), Result::Ok);
    ASSERT_EQ(c->Dispatch(1, 1, 1), Result::Ok);   // the cache is full: the draw's and the dispatch's
    c->SetShader(ShaderStage::Compute, otherCompute.Get());
    ASSERT_EQ(c->Draw(3, 0), Result::Ok);          // found in the cache, remembered by the context
    ASSERT_EQ(c->Dispatch(1, 1, 1), Result::Ok);   // a new pipeline: the cache is emptied
    const std::uint64_t before = device->PipelineCreationCount();
    ASSERT_EQ(c->Draw(3, 0), Result::Ok);
    EXPECT_EQ(device->PipelineCreationCount(), before + 1) << "the draw's pipeline was made again";
    ASSERT_EQ(c->Flush(), Result::Ok);
    c->ClearState();
}

TEST(GpuShaderRecord, TheHeadlessBackendRecordsEachCreationWithItsResult)
{
    std::string whyNot;
    GpuRef<IGpuDevice> device = NewDevice(GpuBackend::Headless, &whyNot);
    ASSERT_TRUE(device) << whyNot;
    GpuRef<CGpuShader> shader;
    EXPECT_EQ(device->CreateShader(ShaderStage::Vertex, PassThroughVertexProgram(), nullptr, &shader), Result::Ok);
    EXPECT_EQ(device->CreateShader(ShaderStage::Hull, PassThroughVertexProgram(), nullptr, &shader),
              Result::InvalidArg);
    const std::vector<GpuCallRecord>& record = *HeadlessCallRecord(device.Get());
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].call, GpuCall::CreateShader);
    EXPECT_EQ(record[0].result, Result::Ok);
    EXPECT_EQ(record[1].result, Result::InvalidArg);
}

}  // namespace
}  // namespace gputest
