// builtinshaders <output.cpp>: writes the graphics device's built-in shaders
// (engine/gfx/device/BuiltInShaders.h says what each one does) as DXBC
// programs into a source file of byte arrays. Run once when a shader
// changes; the output is checked in as engine/gfx/device/BuiltInShaderCode.cpp.

#include "tools/datawriters/DxbcWriter.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace datawriters;
using host::gpu::ShaderStage;

namespace {

constexpr std::uint32_t kFloat = 3;       // component type
constexpr std::uint32_t kPosition = 1;    // system values
constexpr std::uint32_t kTarget = 64;
constexpr std::uint32_t kDepth = 65;
constexpr std::uint32_t kTexture2D = 3;   // declared resource dimensions
constexpr std::uint32_t kTexture2DArray = 5;
constexpr std::uint32_t kSrvTexture2D = 4; // reflected view dimensions
constexpr std::uint32_t kSrvTexture2DArray = 5;

constexpr auto kOpExp = static_cast<DxbcOpcode>(0x19);
constexpr auto kOpLog = static_cast<DxbcOpcode>(0x2F);
constexpr auto kOpLt = static_cast<DxbcOpcode>(0x31);
constexpr auto kOpSampleL = static_cast<DxbcOpcode>(0x48);

// Swizzles: two bits a lane, x first.
constexpr std::uint32_t kXyxx = 0x04, kZwzz = 0xAE, kZzzz = 0xAA, kWwww = 0xFF, kXxxx = 0x00, kXyzx = 0x24;

// oDepth: a one-component output without an index.
DxbcOperand DepthOut()
{
    return {{0x1u | (0x0Cu << 12)}};
}

std::vector<std::uint8_t> VertexShader()
{
    CDxbcWriter w(ShaderStage::Vertex, 4, 0);
    w.Input({"POSITION", 0, 0, kFloat, 0, 0x7, 0x7})
        .Input({"COLOR", 0, 0, kFloat, 1, 0xF, 0xF})
        .Input({"TEXCOORD", 0, 0, kFloat, 2, 0x3, 0x3});
    w.Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0})
        .Output({"COLOR", 0, 0, kFloat, 1, 0xF, 0})
        .Output({"TEXCOORD", 0, 0, kFloat, 2, 0x3, 0xC});
    w.ConstantBuffer({"$Globals", 32, {{"vexaViewport", 0, 16}, {"vexaColorScale", 16, 16}}});
    w.BoundResource({"$Globals", 0, 0});
    w.Program()
        .DclConstantBuffer(0, 2)
        .DclInput(0, 0x7)
        .DclInput(1)
        .DclInput(2, 0x3)
        .DclOutputSiv(0, kPosition)
        .DclOutput(1)
        .DclOutput(2, 0x3)
        .Op(kOpMad, {Dst(kOperandOutput, 0, 0x3), Src(kOperandInput, 0, kXyxx), SrcCb(0, 0, kXyxx), SrcCb(0, 0, kZwzz)})
        .Op(kOpMov, {Dst(kOperandOutput, 0, 0x4), Src(kOperandInput, 0, kZzzz)})
        .Op(kOpMov, {Dst(kOperandOutput, 0, 0x8), ImmF(1.0f, 1.0f, 1.0f, 1.0f)})
        .Op(kOpMul, {Dst(kOperandOutput, 1), Src(kOperandInput, 1), SrcCb(0, 1)})
        .Op(kOpMov, {Dst(kOperandOutput, 2, 0x3), Src(kOperandInput, 2, kXyxx)})
        .Ret();
    return w.Build();
}

// The pixel shaders' common head: inputs, the colour or depth output, the
// texture and sampler when sampled, and the constant buffer of vATest (or
// of gamma).
CDxbcWriter PixelHead(bool bTexture, bool bArray, bool bDepthOut, const char* pszConstant)
{
    CDxbcWriter w(ShaderStage::Pixel, 4, 0);
    w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0})
        .Input({"COLOR", 0, 0, kFloat, 1, 0xF, 0xF})
        .Input({"TEXCOORD", 0, 0, kFloat, 2, 0x3, 0x3});
    if (bDepthOut)
        w.Output({"SV_Depth", 0, kDepth, kFloat, 0xFFFFFFFFu, 0x1, 0xE});
    else
        w.Output({"SV_Target", 0, kTarget, kFloat, 0, 0xF, 0});
    if (pszConstant) {
        w.ConstantBuffer({"$Globals", 16, {{pszConstant, 0, std::string(pszConstant) == "gamma" ? 4u : 16u,
                                            static_cast<std::uint16_t>(std::string(pszConstant) == "gamma" ? 0 : 1),
                                            3, 1, static_cast<std::uint16_t>(std::string(pszConstant) == "gamma" ? 1 : 4)}}});
    }
    if (bTexture) {
        w.BoundResource({"smp", 3, 0});
        w.BoundResource({"tex", 2, 0, bArray ? kSrvTexture2DArray : kSrvTexture2D, 5});
    }
    if (pszConstant) w.BoundResource({"$Globals", 0, 0});
    CDxbcProgram& p = w.Program();
    if (pszConstant) p.DclConstantBuffer(0, 1);
    if (bTexture) p.DclSampler(0).DclResource(0, bArray ? kTexture2DArray : kTexture2D);
    p.DclInputPs(1).DclInputPs(2, 2, 0x3);
    if (bDepthOut)
        p.Op(static_cast<DxbcOpcode>(0x65), {DepthOut()});
    else
        p.DclOutput(0);
    p.DclTemps(2);
    return w;
}

// Discards the pixel when the alpha in r<reg>.<lane> + vATest.x is below 0.
void AlphaTest(CDxbcProgram& p, const DxbcOperand& alpha)
{
    p.Op(kOpAdd, {Dst(kOperandTemp, 0, 0x1), alpha, SrcCb(0, 0, kXxxx)})
        .Op(kOpLt, {Dst(kOperandTemp, 0, 0x1), Src(kOperandTemp, 0, kXxxx), ImmF(0, 0, 0, 0)})
        .DiscardNz(Src(kOperandTemp, 0, kXxxx));
}

void Sample(CDxbcProgram& p)
{
    p.Op(kOpSample, {Dst(kOperandTemp, 1), Src(kOperandInput, 2, kXyxx), Src(kOperandResource, 0),
                     Slot(kOperandSampler, 0)});
}

std::vector<std::uint8_t> PixelShader(std::uint32_t nSlot)
{
    switch (nSlot) {
    case 0: {
        CDxbcWriter w = PixelHead(false, false, false, "vATest");
        AlphaTest(w.Program(), Src(kOperandInput, 1, kWwww));
        w.Program().Op(kOpMov, {Dst(kOperandOutput, 0), Src(kOperandInput, 1)}).Ret();
        return w.Build();
    }
    case 1:
    case 2: {
        CDxbcWriter w = PixelHead(true, false, false, "vATest");
        CDxbcProgram& p = w.Program();
        AlphaTest(p, Src(kOperandInput, 1, kWwww));
        Sample(p);
        p.Op(kOpMul, {Dst(kOperandTemp, 1, 0x7), Src(kOperandTemp, 1, kXyzx), Src(kOperandInput, 1, kXyzx)});
        if (nSlot == 2) p.Op(kOpAdd, {Dst(kOperandTemp, 1, 0x7), Src(kOperandTemp, 1, kXyzx), Src(kOperandTemp, 1, kXyzx)});
        p.Op(kOpMov, {Dst(kOperandTemp, 1, 0x8), Src(kOperandInput, 1, kWwww)})
            .Op(kOpMov, {Dst(kOperandOutput, 0), Src(kOperandTemp, 1)})
            .Ret();
        return w.Build();
    }
    case 3:
    case 4: {
        CDxbcWriter w = PixelHead(true, false, false, "vATest");
        CDxbcProgram& p = w.Program();
        Sample(p);
        p.Op(kOpMul, {Dst(kOperandTemp, 1), Src(kOperandTemp, 1), Src(kOperandInput, 1)});
        if (nSlot == 4) p.Op(kOpAdd, {Dst(kOperandTemp, 1), Src(kOperandTemp, 1), Src(kOperandTemp, 1)});
        AlphaTest(p, Src(kOperandTemp, 1, kWwww));
        p.Op(kOpMov, {Dst(kOperandOutput, 0), Src(kOperandTemp, 1)}).Ret();
        return w.Build();
    }
    case 6:
    case 8: {
        CDxbcWriter w = PixelHead(true, true, nSlot == 8, nullptr);
        CDxbcProgram& p = w.Program();
        p.Op(kOpMov, {Dst(kOperandTemp, 0, 0x3), Src(kOperandInput, 2, kXyxx)})
            .Op(kOpMov, {Dst(kOperandTemp, 0, 0xC), ImmF(0, 0, 0, 0)})
            .Op(kOpSampleL, {Dst(kOperandTemp, 1), Src(kOperandTemp, 0), Src(kOperandResource, 0),
                             Slot(kOperandSampler, 0), ImmF(0, 0, 0, 0)});
        if (nSlot == 6)
            p.Op(kOpMov, {Dst(kOperandOutput, 0), Src(kOperandTemp, 1)});
        else
            p.Op(kOpMov, {DepthOut(), Src(kOperandTemp, 1, kXxxx)});
        p.Ret();
        return w.Build();
    }
    case 7: {
        CDxbcWriter w = PixelHead(true, false, true, nullptr);
        w.Program()
            .Op(kOpSampleL, {Dst(kOperandTemp, 1), Src(kOperandInput, 2, kXyxx), Src(kOperandResource, 0),
                             Slot(kOperandSampler, 0), ImmF(0, 0, 0, 0)})
            .Op(kOpMov, {DepthOut(), Src(kOperandTemp, 1, kXxxx)})
            .Ret();
        return w.Build();
    }
    case 9: {
        CDxbcWriter w = PixelHead(true, false, false, "gamma");
        CDxbcProgram& p = w.Program();
        Sample(p);
        p.Op(kOpLog, {Dst(kOperandTemp, 0, 0x7), Src(kOperandTemp, 1, kXyzx)})
            .Op(kOpMul, {Dst(kOperandTemp, 0, 0x7), Src(kOperandTemp, 0, kXyzx), SrcCb(0, 0, kXxxx)})
            .Op(kOpExp, {Dst(kOperandOutput, 0, 0x7), Src(kOperandTemp, 0, kXyzx)})
            .Op(kOpMov, {Dst(kOperandOutput, 0, 0x8), Src(kOperandTemp, 1, kWwww)})
            .Ret();
        return w.Build();
    }
    default: return {};
    }
}

void WriteArray(std::FILE* pFile, const char* pszName, const std::vector<std::uint8_t>& bytes)
{
    std::fprintf(pFile, "constexpr std::uint8_t %s[%zu] = {", pszName, bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(pFile, "%s0x%02X,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
    std::fprintf(pFile, "\n};\n\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: builtinshaders <output.cpp>\n");
        return 2;
    }
    std::FILE* const pFile = std::fopen(argv[1], "w");
    if (!pFile) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(pFile, "// Written by tools/programs/BuiltInShaders.cpp; do not edit.\n"
                        "#include \"engine/gfx/device/BuiltInShaders.h\"\n\n"
                        "namespace vexa {\n\nnamespace {\n\n");
    WriteArray(pFile, "kVertexShader", VertexShader());
    for (std::uint32_t nSlot = 0; nSlot < 10; ++nSlot) {
        const std::vector<std::uint8_t> code = PixelShader(nSlot);
        if (code.empty()) continue;
        WriteArray(pFile, ("kPixelShader" + std::to_string(nSlot)).c_str(), code);
    }
    std::fprintf(pFile, "} // namespace\n\n"
                        "std::span<const std::uint8_t> BuiltInVertexShaderCode()\n{\n    return kVertexShader;\n}\n\n"
                        "std::span<const std::uint8_t> BuiltInPixelShaderCode(std::uint32_t nSlot)\n{\n"
                        "    switch (nSlot) {\n");
    for (std::uint32_t nSlot = 0; nSlot < 10; ++nSlot)
        if (nSlot != 5) std::fprintf(pFile, "    case %u: return kPixelShader%u;\n", nSlot, nSlot);
    std::fprintf(pFile, "    default: return {};\n    }\n}\n\n} // namespace vexa\n");
    return std::fclose(pFile) == 0 ? 0 : 1;
}
