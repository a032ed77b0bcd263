// Reflection of DXBC containers and SPIR-V modules: the questions the
// engine's shader objects ask of a program, over hand-assembled fixtures,
// and hostile programs refused within their bytes.
#include "host/gpu/ShaderReflection.h"

#include "tests/host/gpu/GpuTestPrograms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace host::gpu;
using namespace gputest;

CShaderReflection Reflect(const std::vector<std::uint8_t>& code)
{
    CShaderReflection reflection;
    std::string error;
    EXPECT_EQ(CShaderReflection::Read(code, &reflection, &error), Result::Ok) << error;
    return reflection;
}

std::uint32_t CountOfType(const CShaderReflection& r, ConstantBufferType type)
{
    std::uint32_t n = 0;
    for (const ShaderConstantBuffer& b : r.ConstantBuffers()) n += b.type == type;
    return n;
}

// The packed location the engine builds from a buffer's bind slot and a
// variable (slot << 28 | elements << 16 | offset), found by name as the
// engine's lookup does: through each buffer and the bound resource of the
// buffer's name.
std::uint32_t LocationOf(const CShaderReflection& r, std::string_view name)
{
    for (std::uint32_t i = 0; i < r.Description().constantBuffers; ++i) {
        const ShaderVariable* v = r.VariableByName(i, name);
        const ShaderBoundResource* slot = r.BoundResourceByName(r.ConstantBufferByIndex(i)->name);
        if (!v || !slot) continue;
        return (slot->bindPoint << 12 | std::max(v->elements, 1u)) << 16 | v->startOffset;
    }
    return 0;
}

TEST(ShaderReflection, AnswersTheQuestionsOfTheShaderObjects)
{
    struct Case {
        const char* program;
        std::vector<std::uint8_t> code;
        ShaderStage stage;
        std::uint32_t major;
        std::uint32_t cbuffers;  // of type cbuffer only
        std::uint32_t allBuffers;
        std::uint32_t inputs;
        std::uint32_t controlPoints;
    };
    const Case cases[] = {
        {"pass-through vertex", PassThroughVertexProgram(), ShaderStage::Vertex, 4, 0, 0, 2, 0},
        {"constant colour pixel", ConstantColorPixelProgram(), ShaderStage::Pixel, 4, 1, 1, 2, 0},
        {"texture buffer and two cbuffers", TwoBuffersAndTextureBufferProgram(), ShaderStage::Pixel, 5, 2, 3, 1, 0},
        {"triangle hull", TriangleHullProgram(), ShaderStage::Hull, 5, 0, 0, 1, 3},
        {"quad domain", QuadDomainProgram(), ShaderStage::Domain, 5, 0, 0, 1, 4},
        {"compute", UavComputeProgram(), ShaderStage::Compute, 5, 0, 0, 0, 0},
        {"material vertex (SPIR-V)", MaterialVertexSpirv(), ShaderStage::Vertex, 5, 1, 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const CShaderReflection r = Reflect(c.code);
        const ShaderDescription d = r.Description();
        EXPECT_EQ(d.stage, c.stage);
        EXPECT_EQ(d.majorVersion, c.major);
        EXPECT_EQ(CountOfType(r, ConstantBufferType::CBuffer), c.cbuffers);
        EXPECT_EQ(d.constantBuffers, c.allBuffers);
        EXPECT_EQ(d.inputParameters, c.inputs);
        EXPECT_EQ(d.controlPoints, c.controlPoints);
    }
}

TEST(ShaderReflection, ConstantsAndResourcesByName)
{
    const CShaderReflection color = Reflect(ConstantColorPixelProgram());
    ASSERT_NE(color.ConstantBufferByName("$Globals"), nullptr);
    const ShaderVariable* vColor = color.VariableByName(0, "vColor");
    ASSERT_NE(vColor, nullptr);
    EXPECT_EQ(vColor->startOffset, 0u);
    EXPECT_EQ(vColor->size, 16u);
    EXPECT_EQ(color.VariableByName(0, "vcolor"), nullptr) << "names compare byte for byte";
    EXPECT_EQ(color.VariableByName(1, "vColor"), nullptr) << "no second buffer";

    const CShaderReflection r = Reflect(TwoBuffersAndTextureBufferProgram());
    const ShaderConstantBuffer* globals = r.ConstantBufferByName("$Globals");
    ASSERT_NE(globals, nullptr);
    EXPECT_EQ(globals->size, 20u) << "the declared size; shader objects round it up";
    EXPECT_EQ(r.ConstantBufferByName("Lights")->type, ConstantBufferType::TBuffer);
    // float4 cArr[3] at offset 32 of the buffer bound at b2.
    EXPECT_EQ(LocationOf(r, "cArr"), 0x20030020u);
    EXPECT_EQ(LocationOf(r, "fScale"), 0x00010010u);
    EXPECT_EQ(LocationOf(r, "missing"), 0u);
    const ShaderBoundResource* lights = r.BoundResourceByName("Lights");
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->type, ShaderInputType::TBuffer);
    EXPECT_EQ(lights->bindPoint, 1u);
    EXPECT_EQ(r.BoundResourceByIndex(3), nullptr);

    const CShaderReflection compute = Reflect(UavComputeProgram());
    EXPECT_EQ(compute.ThreadGroupSize()[0], 8u);
    EXPECT_EQ(compute.ThreadGroupSize()[1], 4u);
    EXPECT_EQ(compute.ThreadGroupSize()[2], 1u);
    EXPECT_EQ(compute.BoundResourceByIndex(0)->type, ShaderInputType::UavRwTyped);
}

TEST(ShaderReflection, SignaturesInRegisterOrderWithStreamsAndPatchConstants)
{
    const CShaderReflection vertex = Reflect(MaterialVertexProgram());
    struct Expected {
        const char* name;
        std::uint32_t index, reg;
        std::uint8_t mask;
    };
    const Expected inputs[] = {{"POSITION", 0, 0, 0x7}, {"COLOR", 0, 1, 0xF}, {"TEXCOORD", 3, 2, 0x3}};
    ASSERT_EQ(vertex.Inputs().size(), std::size(inputs));
    for (std::uint32_t i = 0; i < std::size(inputs); ++i) {
        const ShaderSignatureElement* e = vertex.InputParameter(i);
        EXPECT_EQ(e->semanticName, inputs[i].name);
        EXPECT_EQ(e->semanticIndex, inputs[i].index);
        EXPECT_EQ(e->registerIndex, inputs[i].reg);
        EXPECT_EQ(e->mask, inputs[i].mask);
        EXPECT_EQ(e->componentType, RegisterComponentType::Float32);
    }
    EXPECT_EQ(vertex.InputParameter(3), nullptr);
    EXPECT_EQ(vertex.OutputParameter(0)->systemValue, kNamePosition);

    const CShaderReflection geometry = Reflect(TwoStreamGeometryProgram());
    ASSERT_EQ(geometry.Outputs().size(), 2u);
    EXPECT_EQ(geometry.Outputs()[0].stream, 0u);
    EXPECT_EQ(geometry.Outputs()[1].stream, 1u);
    EXPECT_EQ(geometry.Outputs()[1].semanticName, "TEXCOORD");

    const CShaderReflection hull = Reflect(TriangleHullProgram());
    ASSERT_EQ(hull.PatchConstants().size(), 4u);
    EXPECT_EQ(hull.PatchConstants()[3].semanticName, "SV_InsideTessFactor");
    EXPECT_EQ(hull.PatchConstants()[2].semanticIndex, 2u);
}

// The SPIR-V fixture is the HLSL of the DXBC material program compiled by
// glslang with the layer's binding shifts: both forms give the same answers.
TEST(ShaderReflection, SpirvAnswersAsTheEquivalentDxbc)
{
    const CShaderReflection dxbc = Reflect(MaterialVertexProgram());
    const CShaderReflection spirv = Reflect(MaterialVertexSpirv());
    EXPECT_EQ(dxbc.Form(), ShaderCodeForm::Dxbc);
    EXPECT_EQ(spirv.Form(), ShaderCodeForm::SpirV);

    ASSERT_EQ(spirv.ConstantBuffers().size(), dxbc.ConstantBuffers().size());
    const ShaderConstantBuffer& a = dxbc.ConstantBuffers()[0];
    const ShaderConstantBuffer& b = spirv.ConstantBuffers()[0];
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.size, a.size);
    EXPECT_EQ(b.type, a.type);
    ASSERT_EQ(b.variables.size(), a.variables.size());
    for (std::size_t i = 0; i < a.variables.size(); ++i) {
        SCOPED_TRACE(a.variables[i].name);
        EXPECT_EQ(b.variables[i].name, a.variables[i].name);
        EXPECT_EQ(b.variables[i].startOffset, a.variables[i].startOffset);
        EXPECT_EQ(b.variables[i].size, a.variables[i].size);
        EXPECT_EQ(b.variables[i].elements, a.variables[i].elements);
        EXPECT_EQ(b.variables[i].varClass, a.variables[i].varClass);
        EXPECT_EQ(b.variables[i].columns, a.variables[i].columns);
    }
    for (const char* name : {"cDiff", "cPad", "cArr", "none"}) EXPECT_EQ(LocationOf(spirv, name), LocationOf(dxbc, name)) << name;

    ASSERT_EQ(spirv.BoundResources().size(), dxbc.BoundResources().size());
    for (std::size_t i = 0; i < dxbc.BoundResources().size(); ++i) {
        const ShaderBoundResource& x = dxbc.BoundResources()[i];
        const ShaderBoundResource& y = spirv.BoundResources()[i];
        SCOPED_TRACE(x.name);
        EXPECT_EQ(y.name, x.name);
        EXPECT_EQ(y.type, x.type);
        EXPECT_EQ(y.bindPoint, x.bindPoint) << "glslang's binding shifts are undone";
        EXPECT_EQ(y.dimension, x.dimension);
    }

    ASSERT_EQ(spirv.Inputs().size(), dxbc.Inputs().size());
    for (std::size_t i = 0; i < dxbc.Inputs().size(); ++i) {
        const ShaderSignatureElement& x = dxbc.Inputs()[i];
        const ShaderSignatureElement& y = spirv.Inputs()[i];
        SCOPED_TRACE(x.semanticName);
        EXPECT_EQ(y.semanticName, x.semanticName);
        EXPECT_EQ(y.semanticIndex, x.semanticIndex);
        EXPECT_EQ(y.registerIndex, x.registerIndex);
        EXPECT_EQ(y.mask, x.mask);
        EXPECT_EQ(y.componentType, x.componentType);
    }
    ASSERT_EQ(spirv.Outputs().size(), 2u);
    const bool spirvHasPosition = spirv.Outputs()[0].systemValue == kNamePosition ||
                                  spirv.Outputs()[1].systemValue == kNamePosition;
    EXPECT_TRUE(spirvHasPosition);
}

// Overwrites four bytes of a program.
void Poke(std::vector<std::uint8_t>* code, std::size_t at, std::uint32_t value)
{
    std::memcpy(code->data() + at, &value, 4);
}

// Where a chunk's data starts in its container.
std::size_t ChunkData(const std::vector<std::uint8_t>& code, std::uint32_t fourCC)
{
    std::vector<DxbcChunk> chunks;
    EXPECT_EQ(ReadDxbcChunks(code, &chunks, nullptr), Result::Ok);
    for (const DxbcChunk& chunk : chunks)
        if (chunk.fourCC == fourCC) return static_cast<std::size_t>(chunk.data.data() - code.data());
    ADD_FAILURE() << "no chunk";
    return 0;
}

TEST(ShaderReflection, MalformedContainersAreRefusedWithAReason)
{
    const std::vector<std::uint8_t> good = TwoBuffersAndTextureBufferProgram();
    const std::size_t rdef = ChunkData(good, MakeFourCC('R', 'D', 'E', 'F'));
    const std::size_t isgn = ChunkData(good, MakeFourCC('I', 'S', 'G', 'N'));
    const std::size_t shex = ChunkData(good, MakeFourCC('S', 'H', 'E', 'X'));
    struct Case {
        const char* fault;
        std::function<void(std::vector<std::uint8_t>*)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"wrong magic", [](auto* c) { (*c)[0] = 'X'; }, "neither"},
        {"total size beyond the bytes", [&](auto* c) { Poke(c, 24, static_cast<std::uint32_t>(good.size() + 1)); },
         "does not match"},
        {"chunk count beyond the table", [](auto* c) { Poke(c, 28, 0x40000000); }, "chunk table"},
        {"chunk offset beyond the end", [](auto* c) { Poke(c, 32, 0xFFFFFFF0); }, "chunk 0"},
        {"chunk size beyond the end", [&](auto* c) { Poke(c, rdef - 4, 0x7FFFFFFF); }, "chunk 0"},
        {"constant-buffer count too large", [&](auto* c) { Poke(c, rdef, 0x10000000); }, "constant-buffer table"},
        {"bound-resource offset past the chunk", [&](auto* c) { Poke(c, rdef + 12, 0xFFFFFF00); }, "bound-resource"},
        {"buffer name offset past the chunk", [&](auto* c) { Poke(c, rdef + 60, 0x00FFFFFF); }, "name"},
        {"signature count too large", [&](auto* c) { Poke(c, isgn, 0x0AAAAAAB); }, "ISGN"},
        {"semantic name without its end",
         [&](auto* c) {
             std::uint32_t size = 0;
             std::memcpy(&size, c->data() + isgn - 4, 4);
             Poke(c, isgn + 8, size);
         },
         "ISGN"},
        {"program length beyond the chunk", [&](auto* c) { Poke(c, shex + 4, 0x10000); }, "program length"},
        {"instruction of length 0", [&](auto* c) { Poke(c, shex + 8, 0x00000059); }, "instruction"},
        {"unknown program type", [&](auto* c) { Poke(c, shex, 0x00090050); }, "program type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::vector<std::uint8_t> code = good;
        c.spoil(&code);
        CShaderReflection r;
        std::string error;
        EXPECT_EQ(CShaderReflection::Read(code, &r, &error), Result::InvalidArg);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(r.Description().constantBuffers, 0u) << "a refused program leaves nothing behind";
    }
    CShaderReflection r;
    EXPECT_EQ(CShaderReflection::Read({}, &r, nullptr), Result::InvalidArg);
}

// Every word of a program overwritten with extreme values is either read or
// refused, never read past the program's bytes (the address sanitizer
// watches the reads: each case gets a buffer of its exact size).
TEST(ShaderReflection, EveryWordSpoiltIsReadOrRefusedWithinTheBytes)
{
    for (const std::vector<std::uint8_t>& good : {TwoBuffersAndTextureBufferProgram(), MaterialVertexSpirv()}) {
        ASSERT_FALSE(good.empty());
        for (std::size_t at = 0; at + 4 <= good.size(); at += 4) {
            for (std::uint32_t value : {0xFFFFFFFFu, 0u, 0x00010000u}) {
                std::vector<std::uint8_t> code = good;
                Poke(&code, at, value);
                CShaderReflection r;
                const Result result = CShaderReflection::Read(code, &r, nullptr);
                EXPECT_TRUE(result == Result::Ok || result == Result::InvalidArg) << at;
            }
        }
        // A cut container no longer holds its stated size; a SPIR-V module
        // cut between two instructions is a shorter module.
        const bool dxbc = good[0] == 'D';
        for (std::size_t size = 0; size < good.size(); size += 3) {
            const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
            CShaderReflection r;
            const Result result = CShaderReflection::Read(cut, &r, nullptr);
            if (dxbc || size % 4 != 0) {
                EXPECT_EQ(result, Result::InvalidArg) << size;
            }
        }
    }
}

TEST(ShaderReflection, SpirvOutsideTheBindingRangesIsRefused)
{
    // The fixture's texture at binding 48 moved to 5, as a compile without
    // the shifts would place it: t0 would then share a binding with b5.
    std::vector<std::uint8_t> code = MaterialVertexSpirv();
    const std::uint32_t words = static_cast<std::uint32_t>(code.size() / 4);
    std::uint32_t* w = reinterpret_cast<std::uint32_t*>(code.data());
    bool moved = false;
    for (std::uint32_t at = 5; at < words && !moved; at += w[at] >> 16) {
        if ((w[at] & 0xFFFF) == 71 && w[at + 2] == 33 && w[at + 3] == 48) {  // Decorate Binding 48
            w[at + 3] = 5;
            moved = true;
        }
        if ((w[at] >> 16) == 0) break;
    }
    ASSERT_TRUE(moved);
    CShaderReflection r;
    std::string error;
    EXPECT_EQ(CShaderReflection::Read(code, &r, &error), Result::InvalidArg);
    EXPECT_NE(error.find("'tex'"), std::string::npos) << error;
}

}  // namespace
