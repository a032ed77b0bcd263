#include "tests/host/gpu/GpuTestPrograms.h"

#include "host/gpu/ShaderReflection.h"
#include "tests/support/RawImage.h"

#include <fstream>
#include <iterator>

namespace gputest {

using namespace datawriters;
using namespace testsupport;
using host::gpu::ShaderStage;

namespace {
constexpr std::uint32_t kFloat = 3;      // component type
constexpr std::uint32_t kUint = 1;
constexpr std::uint32_t kPosition = 1;   // system values
constexpr std::uint32_t kTarget = 64;
constexpr std::uint32_t kTexture2D = 3;  // resource dimension of a declaration
constexpr std::uint32_t kSrvTexture2D = 4;
constexpr std::uint32_t kSrvBufferEx = 11;
}  // namespace

std::vector<std::uint8_t> PassThroughVertexProgram()
{
    CDxbcWriter w(ShaderStage::Vertex, 4, 0);
    w.Input({"POSITION", 0, 0, kFloat, 0, 0xF, 0xF}).Input({"COLOR", 0, 0, kFloat, 1, 0xF, 0xF});
    w.Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0}).Output({"COLOR", 0, 0, kFloat, 1, 0xF, 0});
    w.Program()
        .DclInput(0)
        .DclInput(1)
        .DclOutputSiv(0, kPosition)
        .DclOutput(1)
        .Op(kOpMov, {Dst(kOperandOutput, 0), Src(kOperandInput, 0)})
        .Op(kOpMov, {Dst(kOperandOutput, 1), Src(kOperandInput, 1)})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> ConstantColorPixelProgram()
{
    CDxbcWriter w(ShaderStage::Pixel, 4, 0);
    w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0}).Input({"COLOR", 0, 0, kFloat, 1, 0xF, 0});
    w.Output({"SV_Target", 0, kTarget, kFloat, 0, 0xF, 0});
    w.ConstantBuffer({"$Globals", 16, {{"vColor", 0, 16}}});
    w.BoundResource({"$Globals", 0, 0});
    w.Program()
        .DclConstantBuffer(0, 1)
        .DclOutput(0)
        .Op(kOpMov, {Dst(kOperandOutput, 0), SrcCb(0, 0)})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> SamplingPixelProgram(float u, float v)
{
    CDxbcWriter w(ShaderStage::Pixel, 4, 0);
    w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0}).Input({"COLOR", 0, 0, kFloat, 1, 0xF, 0});
    w.Output({"SV_Target", 0, kTarget, kFloat, 0, 0xF, 0});
    w.BoundResource({"smp", 3, 0});
    w.BoundResource({"tex", 2, 0, kSrvTexture2D, 5});
    w.Program()
        .DclSampler(0)
        .DclResource(0, kTexture2D)
        .DclOutput(0)
        .Op(kOpSample, {Dst(kOperandOutput, 0), ImmF(u, v, 0.0f, 0.0f), Src(kOperandResource, 0),
                        Slot(kOperandSampler, 0)})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> MarkingPixelProgram()
{
    CDxbcWriter w(ShaderStage::Pixel, 5, 0);
    w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0}).Input({"COLOR", 0, 0, kFloat, 1, 0xF, 0});
    w.Output({"SV_Target", 0, kTarget, kFloat, 0, 0xF, 0});
    w.BoundResource({"marks", 4, 1, /*texture 2D*/ 4, 4});
    w.Program()
        .DclUavTyped(1, kTexture2D, kUint)
        .DclOutput(0)
        .Op(kOpMov, {Dst(kOperandOutput, 0), ImmF(1.0f, 0.0f, 0.0f, 1.0f)})
        .Op(kOpStoreUavTyped, {Dst(kOperandUav, 1), Imm(0, 0, 0, 0), Imm(7, 7, 7, 7)})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> BufferColorPixelProgram()
{
    constexpr std::uint32_t kBuffer = 1;   // resource dimension, declared and reflected
    CDxbcWriter w(ShaderStage::Pixel, 4, 0);
    w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0}).Input({"COLOR", 0, 0, kFloat, 1, 0xF, 0});
    w.Output({"SV_Target", 0, kTarget, kFloat, 0, 0xF, 0});
    w.BoundResource({"colors", 2, 0, kBuffer, 5});
    w.Program()
        .DclResource(0, kBuffer)
        .DclOutput(0)
        .Op(kOpLd, {Dst(kOperandOutput, 0), Imm(0, 0, 0, 0), Src(kOperandResource, 0)})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> MaterialVertexProgram()
{
    CDxbcWriter w(ShaderStage::Vertex, 5, 0);
    w.Input({"POSITION", 0, 0, kFloat, 0, 0x7, 0x7})
        .Input({"COLOR", 0, 0, kFloat, 1, 0xF, 0xF})
        .Input({"TEXCOORD", 3, 0, kFloat, 2, 0x3, 0x3});
    w.Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0}).Output({"COLOR", 0, 0, kFloat, 1, 0xF, 0});
    w.ConstantBuffer({"Material",
                      80,
                      {{"cDiff", 0, 16},
                       {"cPad", 16, 4, /*scalar*/ 0, 3, 1, 1},
                       {"cArr", 32, 48, 1, 3, 1, 4, /*elements*/ 3}}});
    w.BoundResource({"smp", 3, 0});
    w.BoundResource({"tex", 2, 0, kSrvTexture2D, 5});
    w.BoundResource({"Material", 0, 2});
    w.Program()
        .DclConstantBuffer(2, 5)
        .DclSampler(0)
        .DclResource(0, kTexture2D)
        .DclInput(0, 0x7)
        .DclInput(1)
        .DclInput(2, 0x3)
        .DclOutputSiv(0, kPosition)
        .DclOutput(1)
        .DclTemps(1)
        .Op(kOpMad, {Dst(kOperandOutput, 0), Src(kOperandInput, 0), SrcCb(2, 0), SrcCb(2, 4)})
        .Op(kOpMov, {Dst(kOperandOutput, 1), Src(kOperandInput, 1)})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> MaterialVertexSpirv()
{
    std::ifstream file(TestDataFolder() / "gpu" / "material_vs.spv", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> TwoBuffersAndTextureBufferProgram()
{
    CDxbcWriter w(ShaderStage::Pixel, 5, 0);
    w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0});
    w.Output({"SV_Target", 0, kTarget, kFloat, 0, 0xF, 0});
    w.ConstantBuffer({"$Globals", 20, {{"vATest", 0, 16}, {"fScale", 16, 4, 0, 3, 1, 1}}});
    w.ConstantBuffer({"Lights", 64, {{"vLight", 0, 64, 1, 3, 1, 4, 4}}, /*tbuffer*/ 1});
    w.ConstantBuffer({"Material", 80, {{"cDiff", 0, 16}, {"cArr", 32, 48, 1, 3, 1, 4, 3}}});
    w.BoundResource({"Lights", 1, 1, kSrvBufferEx, 5});
    w.BoundResource({"$Globals", 0, 0});
    w.BoundResource({"Material", 0, 2});
    w.Program()
        .DclConstantBuffer(0, 2)
        .DclConstantBuffer(2, 5)
        .DclResource(1, 1)
        .DclOutput(0)
        .Op(kOpAdd, {Dst(kOperandOutput, 0), SrcCb(0, 0), SrcCb(2, 4)})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> TriangleHullProgram()
{
    CDxbcWriter w(ShaderStage::Hull, 5, 0);
    w.Input({"POSITION", 0, 0, kFloat, 0, 0xF, 0xF});
    w.Output({"POSITION", 0, 0, kFloat, 0, 0xF, 0});
    w.PatchConstant({"SV_TessFactor", 0, 13, kFloat, 0, 0x1, 0xE})
        .PatchConstant({"SV_TessFactor", 1, 13, kFloat, 1, 0x1, 0xE})
        .PatchConstant({"SV_TessFactor", 2, 13, kFloat, 2, 0x1, 0xE})
        .PatchConstant({"SV_InsideTessFactor", 0, 14, kFloat, 3, 0x1, 0xE});
    w.Program()
        .Op(kOpHsDecls)
        .DclInputControlPointCount(4)
        .DclOutputControlPointCount(3)
        .DclTessellator(2, 1, 3)
        .Op(kOpHsControlPointPhase)
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> QuadDomainProgram()
{
    CDxbcWriter w(ShaderStage::Domain, 5, 0);
    w.Input({"POSITION", 0, 0, kFloat, 0, 0xF, 0xF});
    w.Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0});
    w.Program().Op(kOpDclTessDomain, {}, 3).DclInputControlPointCount(4).DclOutputSiv(0, kPosition).Ret();
    return w.Build();
}

namespace {
// The patch constants of a triangle: three edge factors and one inside.
void TrianglePatchConstants(CDxbcWriter* w)
{
    constexpr std::uint32_t kTriangleEdge = 13, kTriangleInside = 14;
    w->PatchConstant({"SV_TessFactor", 0, kTriangleEdge, kFloat, 0, 0x1, 0xE})
        .PatchConstant({"SV_TessFactor", 1, kTriangleEdge, kFloat, 1, 0x1, 0xE})
        .PatchConstant({"SV_TessFactor", 2, kTriangleEdge, kFloat, 2, 0x1, 0xE})
        .PatchConstant({"SV_InsideTessFactor", 0, kTriangleInside, kFloat, 3, 0x1, 0xE});
}
}  // namespace

std::vector<std::uint8_t> TessellatingHullProgram()
{
    // Tessellation factors as declared by dcl_output_siv (names of the
    // program's own numbering): the three triangle edges, then inside.
    constexpr std::uint32_t kEdgeU = 17, kEdgeV = 18, kEdgeW = 19, kInside = 20;
    CDxbcWriter w(ShaderStage::Hull, 5, 0);
    w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0xF}).Input({"COLOR", 0, 0, kFloat, 1, 0xF, 0xF});
    w.Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0}).Output({"COLOR", 0, 0, kFloat, 1, 0xF, 0});
    TrianglePatchConstants(&w);
    const DxbcOperand two = ImmF(2.0f, 2.0f, 2.0f, 2.0f);
    w.Program()
        .Op(kOpHsDecls)
        .DclInputControlPointCount(3)
        .DclOutputControlPointCount(3)
        .DclTessellator(2, 1, 3)
        .Op(kOpHsForkPhase)
        .DclOutputSiv(0, kEdgeU, 0x1)
        .DclOutputSiv(1, kEdgeV, 0x1)
        .DclOutputSiv(2, kEdgeW, 0x1)
        .Op(kOpMov, {Dst(kOperandOutput, 0, 0x1), two})
        .Op(kOpMov, {Dst(kOperandOutput, 1, 0x1), two})
        .Op(kOpMov, {Dst(kOperandOutput, 2, 0x1), two})
        .Ret()
        .Op(kOpHsForkPhase)
        .DclOutputSiv(3, kInside, 0x1)
        .Op(kOpMov, {Dst(kOperandOutput, 3, 0x1), two})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> BarycentricDomainProgram()
{
    constexpr std::uint32_t kXxxx = 0x00, kYyyy = 0x55, kZzzz = 0xAA;
    CDxbcWriter w(ShaderStage::Domain, 5, 0);
    w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0xF}).Input({"COLOR", 0, 0, kFloat, 1, 0xF, 0xF});
    w.Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0}).Output({"COLOR", 0, 0, kFloat, 1, 0xF, 0});
    TrianglePatchConstants(&w);
    w.Program()
        .Op(kOpDclTessDomain, {}, 2)
        .DclInputControlPointCount(3)
        .Op(kOpDclInput, {DstUnindexed(kOperandInputDomainPoint, 0x7)})
        .Op(kOpDclInput, {Dst2D(kOperandInputControlPoint, 3, 0)})
        .Op(kOpDclInput, {Dst2D(kOperandInputControlPoint, 3, 1)})
        .DclOutputSiv(0, kPosition)
        .DclOutput(1)
        .DclTemps(1)
        .Op(kOpMul, {Dst(kOperandTemp, 0), SrcUnindexed(kOperandInputDomainPoint, kXxxx),
                     Src2D(kOperandInputControlPoint, 0, 0)})
        .Op(kOpMad, {Dst(kOperandTemp, 0), SrcUnindexed(kOperandInputDomainPoint, kYyyy),
                     Src2D(kOperandInputControlPoint, 1, 0), Src(kOperandTemp, 0)})
        .Op(kOpMad, {Dst(kOperandOutput, 0), SrcUnindexed(kOperandInputDomainPoint, kZzzz),
                     Src2D(kOperandInputControlPoint, 2, 0), Src(kOperandTemp, 0)})
        .Op(kOpMov, {Dst(kOperandOutput, 1), Src2D(kOperandInputControlPoint, 0, 1)})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> UavComputeProgram()
{
    constexpr std::uint32_t kXyyy = 0x54, kXxxx = 0x00;
    CDxbcWriter w(ShaderStage::Compute, 5, 0);
    w.BoundResource({"result", 4, 0, /*texture 2D*/ 4, 4});
    w.Program()
        .DclUavTyped(0, kTexture2D, kUint)
        .Op(kOpDclInput, {DstUnindexed(kOperandThreadId, 0x3)})
        .DclTemps(1)
        .DclThreadGroup(8, 4, 1)
        .Op(kOpLdUavTyped, {Dst(kOperandTemp, 0, 0x1), SrcUnindexed(kOperandThreadId, kXyyy), Src(kOperandUav, 0, kXxxx)})
        .Op(kOpIAdd, {Dst(kOperandTemp, 0, 0x1), Src(kOperandTemp, 0, kXxxx), SrcUnindexed(kOperandThreadId, kXxxx)})
        .Op(kOpStoreUavTyped, {Dst(kOperandUav, 0), SrcUnindexed(kOperandThreadId, kXyyy), Src(kOperandTemp, 0, kXxxx)})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> TwoStreamGeometryProgram()
{
    CDxbcWriter w(ShaderStage::Geometry, 5, 0);
    w.StreamOutputs();
    w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0xF});
    w.Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0, 0}).Output({"TEXCOORD", 0, 0, kFloat, 0, 0xF, 0, 1});
    w.Program().DclStream(0).DclStream(1).Op(kOpEmit).Op(kOpCut).Ret();
    return w.Build();
}

}  // namespace gputest
