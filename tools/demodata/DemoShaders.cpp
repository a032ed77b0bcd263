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

} // namespace demodata
