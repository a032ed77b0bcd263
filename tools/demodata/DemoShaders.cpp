#include "tools/demodata/DemoShaders.h"

#include "tools/datawriters/DxbcWriter.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

namespace demodata {

namespace {

using namespace datawriters;
using host::gpu::ShaderStage;

constexpr std::uint32_t kFloat = 3, kNamePosition = 1, kNameTarget = 64;

std::vector<std::uint8_t> PositionVertexProgram()
{
    CDxbcWriter w(ShaderStage::Vertex, 4, 0);
    w.Input({"POSITION", 0, 0, kFloat, 0, 0xF, 0xF});
    w.Output({"SV_Position", 0, kNamePosition, kFloat, 0, 0xF, 0});
    w.Program()
        .DclInput(0)
        .DclOutputSiv(0, kNamePosition)
        .Op(kOpMov, {Dst(kOperandOutput, 0), Src(kOperandInput, 0)})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> ConstantColourPixelProgram()
{
    CDxbcWriter w(ShaderStage::Pixel, 4, 0);
    w.Input({"SV_Position", 0, kNamePosition, kFloat, 0, 0xF, 0});
    w.Output({"SV_Target", 0, kNameTarget, kFloat, 0, 0xF, 0});
    w.ConstantBuffer({"$Globals", 16, {{kDemoColourParameter, 0, 16}}});
    w.BoundResource({"$Globals", 0, 0});
    w.Program().DclConstantBuffer(0, 1).DclOutput(0).Op(kOpMov, {Dst(kOperandOutput, 0), SrcCb(0, 0)}).Ret();
    return w.Build();
}

// Passes the position (float3, w written as 1) and one float attribute of
// register 1, of the given semantic and lanes, through.
std::vector<std::uint8_t> PassThroughVertexProgram(const char* pszAttribute, std::uint8_t nLanes)
{
    CDxbcWriter w(ShaderStage::Vertex, 4, 0);
    w.Input({"POSITION", 0, 0, kFloat, 0, 0x7, 0x7});
    w.Input({pszAttribute, 0, 0, kFloat, 1, nLanes, nLanes});
    w.Output({"SV_Position", 0, kNamePosition, kFloat, 0, 0xF, 0});
    w.Output({pszAttribute, 0, 0, kFloat, 1, nLanes, 0});
    w.Program()
        .DclInput(0, 0x7)
        .DclInput(1, nLanes)
        .DclOutputSiv(0, kNamePosition)
        .DclOutput(1, nLanes)
        .Op(kOpMov, {Dst(kOperandOutput, 0, 0x7), Src(kOperandInput, 0)})
        .Op(kOpMov, {Dst(kOperandOutput, 0, 0x8), ImmF(1.0f, 1.0f, 1.0f, 1.0f)})
        .Op(kOpMov, {Dst(kOperandOutput, 1, nLanes), Src(kOperandInput, 1)})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> DirectionalLitPixelProgram()
{
    constexpr std::uint16_t kVector = 1, kFloatType = 3;
    CDxbcWriter w(ShaderStage::Pixel, 4, 0);
    w.Input({"SV_Position", 0, kNamePosition, kFloat, 0, 0xF, 0});
    w.Input({"NORMAL", 0, 0, kFloat, 1, 0x7, 0x7});
    w.Output({"SV_Target", 0, kNameTarget, kFloat, 0, 0xF, 0});
    w.ConstantBuffer({"$Globals",
                      144,
                      {{"ambLit", 0, 16},
                       {"litDir", 16, 64, kVector, kFloatType, 1, 4, 4},
                       {"litCol", 80, 64, kVector, kFloatType, 1, 4, 4}}});
    w.BoundResource({"$Globals", 0, 0});
    const auto r0x = [] { return Dst(kOperandTemp, 0, 0x1); };
    constexpr std::uint32_t kXXXX = 0x00, kXYZX = 0x24;
    w.Program()
        .DclConstantBuffer(0, 9)
        .DclInputPs(1, 2, 0x7)
        .DclOutput(0)
        .DclTemps(1)
        // r0.x = max(0, -dot(N, litDir[0]))
        .Op(kOpDp3, {r0x(), Src(kOperandInput, 1, kXYZX), SrcCb(0, 1, kXYZX)})
        .Op(kOpMul, {r0x(), Src(kOperandTemp, 0, kXXXX), ImmF(-1.0f, -1.0f, -1.0f, -1.0f)})
        .Op(kOpMax, {r0x(), Src(kOperandTemp, 0, kXXXX), ImmF(0.0f, 0.0f, 0.0f, 0.0f)})
        // o0 = litCol[0] * r0.x + ambLit
        .Op(kOpMad, {Dst(kOperandOutput, 0), SrcCb(0, 5), Src(kOperandTemp, 0, kXXXX), SrcCb(0, 0)})
        .Ret();
    return w.Build();
}

std::vector<std::uint8_t> TexturedPixelProgram()
{
    constexpr std::uint32_t kSampler = 3, kTexture = 2, kSrvTexture2D = 4, kReturnFloat = 5;
    constexpr std::uint32_t kDimensionTexture2D = 3, kXYXX = 0x04;
    CDxbcWriter w(ShaderStage::Pixel, 4, 0);
    w.Input({"SV_Position", 0, kNamePosition, kFloat, 0, 0xF, 0});
    w.Input({"TEXCOORD", 0, 0, kFloat, 1, 0x3, 0x3});
    w.Output({"SV_Target", 0, kNameTarget, kFloat, 0, 0xF, 0});
    w.ConstantBuffer({"$Globals", 16, {{kDemoColourParameter, 0, 16}}});
    w.BoundResource({kDemoTextureSlot, kSampler, 0});
    w.BoundResource({kDemoTextureSlot, kTexture, 0, kSrvTexture2D, kReturnFloat});
    w.BoundResource({"$Globals", 0, 0});
    w.Program()
        .DclConstantBuffer(0, 1)
        .DclSampler(0)
        .DclResource(0, kDimensionTexture2D)
        .DclInputPs(1, 2, 0x3)
        .DclOutput(0)
        .DclTemps(1)
        // r0 = sample(t0, s0, uv); o0 = r0 * cDiff
        .Op(kOpSample, {Dst(kOperandTemp, 0), Src(kOperandInput, 1, kXYXX), Src(kOperandResource, 0),
                        Slot(kOperandSampler, 0)})
        .Op(kOpMul, {Dst(kOperandOutput, 0), Src(kOperandTemp, 0), SrcCb(0, 0)})
        .Ret();
    return w.Build();
}

} // namespace

std::vector<std::uint8_t> BuildDemoShaderArchive()
{
    CShaderArchiveWriter w;
    w.m_form = EShaderArchiveForm::kS2V3000;
    w.m_programs[kVertex].push_back(PositionVertexProgram());
    w.m_programs[kPixel].push_back(ConstantColourPixelProgram());
    // The programs bind no textures: the entry's binding block names none.
    w.m_blocks.push_back({0, {}});
    w.m_entries.push_back({0, 0, 0});
    return w.Build();
}

std::vector<std::uint8_t> BuildDemoLitShaderArchive()
{
    CShaderArchiveWriter w;
    w.m_form = EShaderArchiveForm::kS2V3000;
    // One lighting-options record: word 1, the directional light limit, 1.
    std::vector<std::uint8_t> lighting(48, 0);
    lighting[4] = 1;
    w.m_optionRecords[0].push_back(lighting);
    w.m_programs[kVertex].push_back(PassThroughVertexProgram("NORMAL", 0x7));
    w.m_programs[kPixel].push_back(DirectionalLitPixelProgram());
    w.m_blocks.push_back({0, {}});
    w.m_entries.push_back({0, 0, 0});
    return w.Build();
}

std::vector<std::uint8_t> BuildDemoTexturedShaderArchive()
{
    CShaderArchiveWriter w;
    w.m_form = EShaderArchiveForm::kS2V3000;
    // Material source: flags (the diffuse bit allowed) and value 1, the
    // diffuse colour given by the material.
    std::vector<std::uint8_t> source(8, 0);
    source[0] = 1;
    source[4] = 1;
    w.m_optionRecords[3].push_back(source);
    // Texture options: word 1, the slot count, 1.
    std::vector<std::uint8_t> texture(40, 0);
    texture[4] = 1;
    w.m_optionRecords[4].push_back(texture);
    w.m_programs[kVertex].push_back(PassThroughVertexProgram("TEXCOORD", 0x3));
    w.m_programs[kPixel].push_back(TexturedPixelProgram());
    w.m_blocks.push_back({0, {}});
    w.m_entries.push_back({0, 0, 0});
    return w.Build();
}

} // namespace demodata
