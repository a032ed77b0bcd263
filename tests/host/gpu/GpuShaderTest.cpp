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
    testsupport::CDxbcWriter unknown(ShaderStage::Pixel, 4, 0);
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
