// Shader stage objects made from DXBC programs over the headless back-end:
// the constant-buffer table and the shadows it grows, packed constant
// locations and the reserved names of each stage, stream output, shared
// input signatures, and programs or GPU calls that fail.
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tools/datawriters/DxbcWriter.h"

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gfxtest {
namespace {

using namespace vexa;
using host::gpu::Result;
using host::gpu::ShaderStage;
using datawriters::CDxbcWriter;
using datawriters::DxbcConstantBuffer;
using datawriters::DxbcVariable;

constexpr std::uint32_t kFloat = 3;
constexpr std::uint32_t kPosition = 1;
constexpr std::uint32_t kTarget = 64;

// A float4 variable, or an array of them.
DxbcVariable Float4(const char* pszName, std::uint32_t nOffset, std::uint16_t nElements = 0)
{
    return {pszName, nOffset, 16u * (nElements ? nElements : 1), 1, 3, 1, 4, nElements};
}

// The smallest well-formed program of a stage; vertex programs read
// POSITION and, when asked, TEXCOORD1.
CDxbcWriter StageWriter(ShaderStage eStage, bool bTexCoord = false)
{
    using namespace testsupport;
    using namespace datawriters;
    CDxbcWriter w(eStage, 5, 0);
    switch (eStage) {
    case ShaderStage::Vertex:
        w.Input({"POSITION", 0, 0, kFloat, 0, 0xF, 0xF})
            .Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0});
        if (bTexCoord) w.Input({"TEXCOORD", 1, 0, kFloat, 1, 0x3, 0x3});
        w.Program().DclInput(0).DclOutputSiv(0, kPosition);
        w.Program().Op(kOpMov, {Dst(kOperandOutput, 0), Src(kOperandInput, 0)}).Ret();
        break;
    case ShaderStage::Hull:
        w.Input({"POSITION", 0, 0, kFloat, 0, 0xF, 0xF}).Output({"POSITION", 0, 0, kFloat, 0, 0xF, 0});
        w.PatchConstant({"SV_TessFactor", 0, 13, kFloat, 0, 0x1, 0xE})
            .PatchConstant({"SV_TessFactor", 1, 13, kFloat, 1, 0x1, 0xE})
            .PatchConstant({"SV_TessFactor", 2, 13, kFloat, 2, 0x1, 0xE})
            .PatchConstant({"SV_InsideTessFactor", 0, 14, kFloat, 3, 0x1, 0xE});
        w.Program()
            .Op(kOpHsDecls)
            .DclInputControlPointCount(4)
            .DclOutputControlPointCount(3)
            .DclTessellator(2, 1, 3);
        w.Program().Op(kOpHsControlPointPhase).Ret();
        break;
    case ShaderStage::Domain:
        w.Input({"POSITION", 0, 0, kFloat, 0, 0xF, 0xF})
            .Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0});
        w.Program().Op(kOpDclTessDomain, {}, 3).DclInputControlPointCount(4).DclOutputSiv(0, kPosition).Ret();
        break;
    case ShaderStage::Geometry:
        w.StreamOutputs();
        w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0xF});
        w.Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0, 0})
            .Output({"TEXCOORD", 0, 0, kFloat, 1, 0xF, 0, 0});
        w.Program().DclStream(0).Op(kOpEmit).Op(kOpCut).Ret();
        break;
    case ShaderStage::Pixel:
        w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0})
            .Output({"SV_Target", 0, kTarget, kFloat, 0, 0xF, 0});
        w.Program().DclOutput(0).Op(kOpMov, {Dst(kOperandOutput, 0), ImmF(1, 0, 0, 1)}).Ret();
        break;
    case ShaderStage::Compute:
        w.Program().DclThreadGroup(1, 1, 1).Ret();
        break;
    }
    return w;
}

// A cbuffer and its bound resource at a slot.
void AddConstantBuffer(CDxbcWriter& w, const DxbcConstantBuffer& buffer, std::uint32_t nSlot)
{
    w.ConstantBuffer(buffer);
    w.BoundResource({buffer.name, buffer.type, nSlot});
}

ShaderProgramObject* CreateOfStage(CGraphicsDevice* pDevice, ShaderStage eStage,
                                   std::span<const std::uint8_t> code)
{
    switch (eStage) {
    case ShaderStage::Vertex:
        return CreateVertexShader(pDevice, code);
    case ShaderStage::Hull:
        return CreateHullShader(pDevice, code);
    case ShaderStage::Domain:
        return CreateDomainShader(pDevice, code);
    case ShaderStage::Geometry:
        return CreateGeometryShader(pDevice, code);
    case ShaderStage::Pixel:
        return CreatePixelShader(pDevice, code);
    case ShaderStage::Compute:
        return CreateComputeShader(pDevice, code);
    }
    return nullptr;
}

// The clip-plane location and count of a vertex, domain or geometry object.
std::pair<std::uint32_t, std::uint32_t> ClipPlanes(const ShaderProgramObject* pShader)
{
    if (const auto* const p = dynamic_cast<const VertexShaderObject*>(pShader))
        return {p->m_nClipPlaneLocation, p->m_nClipPlaneCount};
    if (const auto* const p = dynamic_cast<const DomainShaderObject*>(pShader))
        return {p->m_nClipPlaneLocation, p->m_nClipPlaneCount};
    if (const auto* const p = dynamic_cast<const GeometryShaderObject*>(pShader))
        return {p->m_nClipPlaneLocation, p->m_nClipPlaneCount};
    return {0, 0};
}

class ShaderObjectsTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        // The built-in shaders are there already.
        m_pBuiltInSignature = m_pDevice->GetVertexSignatures();
        m_nBuiltInBytes = m_pDevice->GetMemory(kMemoryShaderBytecode);
    }
    CGraphicsDevice* m_pDevice = nullptr;
    VertexInputSignature* m_pBuiltInSignature = nullptr;
    std::int64_t m_nBuiltInBytes = 0;
};

TEST_F(ShaderObjectsTest, TheTableHoldsOnlyConstantBuffersWithTheirRoundedSizesAndSlots)
{
    CDxbcWriter w = StageWriter(ShaderStage::Pixel);
    AddConstantBuffer(w, {"$Globals", 20, {Float4("vColor", 0)}}, 0);
    AddConstantBuffer(w, {"Lights", 64, {Float4("vLight", 0)}, 1}, 1);
    AddConstantBuffer(w, {"Material", 64, {Float4("cDiff", 0)}}, 2);
    const std::vector<std::uint8_t> code = w.Build();

    PixelShaderObject* const pShader = CreatePixelShader(m_pDevice, code);
    ASSERT_NE(pShader, nullptr);
    EXPECT_EQ(pShader->GetRefCount(), 1);
    ASSERT_EQ(pShader->ConstantBuffers().size(), 2u);
    const ShaderConstantBufferEntry& globals = pShader->ConstantBuffers()[0];
    EXPECT_EQ(globals.m_nSize, 32u);
    EXPECT_EQ(globals.m_nSlot, 0u);
    ASSERT_TRUE(globals.m_buffer);
    EXPECT_EQ(globals.m_buffer->Desc().byteWidth, 32u);
    EXPECT_EQ(globals.m_buffer->Desc().usage, host::gpu::Usage::Dynamic);
    EXPECT_EQ(globals.m_buffer->Desc().bindFlags, std::uint32_t{host::gpu::kBindConstantBuffer});
    EXPECT_EQ(globals.m_buffer->Desc().cpuAccessFlags, std::uint32_t{host::gpu::kCpuAccessWrite});
    EXPECT_EQ(pShader->ConstantBuffers()[1].m_nSize, 64u);
    EXPECT_EQ(pShader->ConstantBuffers()[1].m_nSlot, 2u);
    // The texture buffer's slot gets no shadow.
    for (const std::uint32_t nSlot : {0u, 2u}) {
        EXPECT_EQ(m_pDevice->GetConstantBufferSize(4, nSlot), 1024u) << nSlot;
        EXPECT_EQ(m_pDevice->GetShadowSize(4, nSlot), 1024u) << nSlot;
    }
    EXPECT_EQ(m_pDevice->GetConstantBufferSize(4, 1), 0u);
    EXPECT_EQ(m_pDevice->GetMemory(kMemoryShaderBytecode) - m_nBuiltInBytes,
              static_cast<std::int64_t>(code.size()));
    EXPECT_EQ(pShader->Release(), 0);
    EXPECT_EQ(m_pDevice->GetMemory(kMemoryShaderBytecode), m_nBuiltInBytes);
}

TEST_F(ShaderObjectsTest, ShadowsGrowInStepsOf1024AndNeverShrink)
{
    struct Case {
        std::uint32_t nDeclared;
        std::uint32_t nShadow; // recorded for vertex slot 3 afterwards
    };
    const Case cases[] = {{20, 1024}, {1500, 2048}, {16, 2048}, {2048, 2048}, {4096, 4096}};
    for (const Case& c : cases) {
        CDxbcWriter w = StageWriter(ShaderStage::Vertex);
        AddConstantBuffer(w, {"Big", c.nDeclared, {Float4("v", 0)}}, 3);
        VertexShaderObject* const pShader = CreateVertexShader(m_pDevice, w.Build());
        ASSERT_NE(pShader, nullptr) << c.nDeclared;
        EXPECT_EQ(pShader->ConstantBuffers()[0].m_nSize, (c.nDeclared + 15) / 16 * 16);
        EXPECT_EQ(m_pDevice->GetConstantBufferSize(0, 3), c.nShadow) << c.nDeclared;
        EXPECT_EQ(m_pDevice->GetShadowSize(0, 3), c.nShadow) << c.nDeclared;
        pShader->Release();
    }
}

TEST_F(ShaderObjectsTest, LocationsPackTheSlotTheElementCountAndTheOffset)
{
    CDxbcWriter w = StageWriter(ShaderStage::Pixel);
    // A texture buffer listed first: the lookup looks for each name in its
    // own cbuffer and packs that buffer's slot.
    AddConstantBuffer(w, {"Lights", 32, {Float4("vLight", 0)}, 1}, 0);
    AddConstantBuffer(
        w, {"Material", 80, {Float4("cDiff", 0), {"cPad", 16, 4, 0, 3, 1, 1, 0}, Float4("cArr", 32, 3)}}, 2);
    AddConstantBuffer(w, {"Extra", 16, {Float4("cExtra", 0)}}, 13);
    w.BoundResource({"smp", 3, 3}).BoundResource({"tex", 2, 0, 4, 5});
    PixelShaderObject* const pShader = CreatePixelShader(m_pDevice, w.Build());
    ASSERT_NE(pShader, nullptr);

    struct Case {
        const char* pszName;
        std::uint32_t nLocation;
    };
    const Case cases[] = {
        {"cArr", 0x20030020u}, // float4[3] at 32 of slot 2
        {"cDiff", 0x20010000u},
        {"cPad", 0x20010010u},   // a scalar counts one element
        {"cExtra", 0xD0010000u}, // slot 13 fills the top bits
        {"vLight", 0},           // in the texture buffer
        {"cdiff", 0},            // names compare exactly
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pShader->FindConstantLocation(c.pszName), c.nLocation) << c.pszName;
    EXPECT_EQ(PackConstantLocation(2, 32, 3), 0x20030020u);

    std::uint32_t nSlot = 99;
    EXPECT_TRUE(pShader->FindSamplerSlot("smp", &nSlot));
    EXPECT_EQ(nSlot, 3u);
    EXPECT_FALSE(pShader->FindSamplerSlot("tex", &nSlot)); // a texture, not a sampler
    EXPECT_FALSE(pShader->FindSamplerSlot("other", &nSlot));
    pShader->Release();
}

TEST_F(ShaderObjectsTest, EachStageRefusesItsReservedNamesWhichItsCreatorStillFinds)
{
    const char* const apszReserved[] = {"rtbClipPlane", "vexaPointSize", "vexaPointScale",
                                        "vexaPointSpriteEnable", "vATest"};
    struct Case {
        ShaderStage eStage;
        std::uint32_t nRefusedMask; // bits by apszReserved
    };
    const Case cases[] = {
        {ShaderStage::Vertex, 0x01},   {ShaderStage::Hull, 0x00},  {ShaderStage::Domain, 0x01},
        {ShaderStage::Geometry, 0x0F}, {ShaderStage::Pixel, 0x10}, {ShaderStage::Compute, 0x00},
    };
    for (const Case& c : cases) {
        CDxbcWriter w = StageWriter(c.eStage);
        AddConstantBuffer(
            w,
            {"Reserved",
             112,
             {Float4("rtbClipPlane", 0, 3), Float4("vexaPointSize", 48), Float4("vexaPointScale", 64),
              Float4("vexaPointSpriteEnable", 80), Float4("vATest", 96)}},
            1);
        ShaderProgramObject* const pShader = CreateOfStage(m_pDevice, c.eStage, w.Build());
        ASSERT_NE(pShader, nullptr) << static_cast<int>(c.eStage);
        for (std::uint32_t i = 0; i < 5; ++i) {
            const std::uint32_t nFound = pShader->FindConstantLocation(apszReserved[i]);
            EXPECT_EQ(nFound == 0, (c.nRefusedMask >> i & 1) != 0)
                << static_cast<int>(c.eStage) << apszReserved[i];
            EXPECT_NE(pShader->FindAnyConstantLocation(apszReserved[i]), 0u) << apszReserved[i];
        }
        pShader->Release();
    }

    // What the creators keep of them.
    CDxbcWriter gs = StageWriter(ShaderStage::Geometry);
    AddConstantBuffer(gs,
                      {"Points",
                       64,
                       {Float4("vexaPointSize", 0), Float4("vexaPointScale", 16),
                        Float4("vexaPointSpriteEnable", 32), Float4("rtbClipPlane", 48)}},
                      4);
    GeometryShaderObject* const pGeometry = CreateGeometryShader(m_pDevice, gs.Build());
    ASSERT_NE(pGeometry, nullptr);
    EXPECT_EQ(pGeometry->m_nPointSizeLocation, 0x40010000u);
    EXPECT_EQ(pGeometry->m_nPointScaleLocation, 0x40010010u);
    EXPECT_EQ(pGeometry->m_nPointSpriteEnableLocation, 0x40010020u);
    EXPECT_EQ(pGeometry->m_nClipPlaneLocation, 0x40010030u);
    EXPECT_EQ(pGeometry->m_nClipPlaneCount, 1u);
    pGeometry->Release();

    CDxbcWriter ps = StageWriter(ShaderStage::Pixel);
    AddConstantBuffer(ps, {"$Globals", 16, {Float4("vATest", 0)}}, 0);
    PixelShaderObject* const pPixel = CreatePixelShader(m_pDevice, ps.Build());
    ASSERT_NE(pPixel, nullptr);
    EXPECT_EQ(pPixel->m_nAlphaTestLocation, 0x00010000u);
    pPixel->Release();
}

TEST_F(ShaderObjectsTest, TheClipPlaneCountIsTheElementCountAtMostEight)
{
    struct Case {
        int nElements; // -1: no such constant
        std::uint32_t nCount;
    };
    const Case cases[] = {{-1, 0}, {0, 1}, {3, 3}, {8, 8}, {12, 8}};
    for (const ShaderStage eStage : {ShaderStage::Vertex, ShaderStage::Domain, ShaderStage::Geometry}) {
        for (const Case& c : cases) {
            CDxbcWriter w = StageWriter(eStage);
            const std::uint16_t nElements = static_cast<std::uint16_t>(c.nElements < 0 ? 0 : c.nElements);
            AddConstantBuffer(
                w, {"Clip", 256, {Float4(c.nElements < 0 ? "other" : "rtbClipPlane", 0, nElements)}}, 0);
            ShaderProgramObject* const pShader = CreateOfStage(m_pDevice, eStage, w.Build());
            ASSERT_NE(pShader, nullptr);
            const auto [nLocation, nCount] = ClipPlanes(pShader);
            EXPECT_EQ(nCount, c.nCount) << static_cast<int>(eStage) << " " << c.nElements;
            EXPECT_EQ(nLocation != 0, c.nElements >= 0);
            if (nLocation) {
                EXPECT_EQ(LocationCount(nLocation), c.nElements ? std::uint32_t(c.nElements) : 1u);
            }
            pShader->Release();
        }
    }
}

TEST_F(ShaderObjectsTest, HullObjectsKeepTheirOutputControlPointCount)
{
    HullShaderObject* const pHull = CreateHullShader(m_pDevice, StageWriter(ShaderStage::Hull).Build());
    ASSERT_NE(pHull, nullptr);
    EXPECT_EQ(pHull->m_nControlPoints, 3u);
    EXPECT_EQ(pHull->Stage(), ShaderStage::Hull);
    EXPECT_TRUE(pHull->ConstantBuffers().empty());
    pHull->Release();
}

TEST(StreamOutputDescTest, TheLastPositionEntryChoosesTheRasterizedStream)
{
    struct Case {
        std::vector<StreamOutputDeclaration> entries;
        bool bBuilt;
        std::uint32_t nRasterized;
    };
    const std::uint32_t kNone = host::gpu::kNoRasterizedStream;
    const Case cases[] = {
        {{}, true, kNone},
        {{{0, 5, 0, 0, 4, 0}}, true, kNone},                 // no position entry
        {{{0, 0, 0, 0, 4, 0}, {1, 0, 0, 0, 4, 1}}, true, 1}, // the last one counts
        {{{1, 0, 0, 0, 4, 0}, {0, 5, 0, 0, 2, 1}}, true, 1},
        {{{2, 0, 0, 0, 4, 0}, {0, 14, 0, 0, 4, 1}}, false, 0}, // semantic code outside the table
    };
    for (const Case& c : cases) {
        host::gpu::StreamOutputDesc desc;
        const std::uint32_t anStrides[2] = {16, 32};
        EXPECT_EQ(BuildStreamOutputDesc(c.entries.data(), static_cast<std::uint32_t>(c.entries.size()),
                                        anStrides, 2, &desc),
                  c.bBuilt);
        if (!c.bBuilt) continue;
        EXPECT_EQ(desc.rasterizedStream, c.nRasterized);
        EXPECT_EQ(desc.bufferStrides, (std::vector<std::uint32_t>{16, 32}));
    }
    // Entries are named by the second column and keep their bytes.
    const StreamOutputDeclaration entries[2] = {{0, 0, 0, 1, 3, 0}, {1, 12, 2, 0, 1, 1}};
    host::gpu::StreamOutputDesc desc;
    ASSERT_TRUE(BuildStreamOutputDesc(entries, 2, nullptr, 0, &desc));
    ASSERT_EQ(desc.entries.size(), 2u);
    EXPECT_EQ(desc.entries[0].semanticName, "SV_Position");
    EXPECT_EQ(desc.entries[0].startComponent, 1);
    EXPECT_EQ(desc.entries[0].componentCount, 3);
    EXPECT_EQ(desc.entries[1].semanticName, "SV_Depth");
    EXPECT_EQ(desc.entries[1].semanticIndex, 2u);
    EXPECT_EQ(desc.entries[1].stream, 1u);
    EXPECT_EQ(desc.entries[1].outputSlot, 1);
}

TEST_F(ShaderObjectsTest, AStreamOutputGeometryObjectWithoutPositionRasterizesNoStream)
{
    const std::vector<std::uint8_t> code = StageWriter(ShaderStage::Geometry).Build();
    const StreamOutputDeclaration entries[1] = {{0, 5, 0, 0, 4, 0}}; // TEXCOORD0 only
    const std::uint32_t nStride = 16;
    GeometryShaderObject* const pShader =
        CreateStreamOutputGeometryShader(m_pDevice, code, entries, 1, &nStride, 1);
    ASSERT_NE(pShader, nullptr);
    EXPECT_EQ(pShader->GetShader()->StreamOutput().rasterizedStream, host::gpu::kNoRasterizedStream);
    ASSERT_EQ(pShader->GetShader()->StreamOutput().entries.size(), 1u);
    EXPECT_EQ(pShader->GetShader()->StreamOutput().entries[0].semanticName, "TEXCOORD");
    pShader->Release();

    const StreamOutputDeclaration bad[1] = {{0, 200, 0, 0, 4, 0}};
    EXPECT_EQ(CreateStreamOutputGeometryShader(m_pDevice, code, bad, 1, &nStride, 1), nullptr);
}

TEST_F(ShaderObjectsTest, VertexObjectsWithTheSameInputsShareOneSignature)
{
    CDxbcWriter first = StageWriter(ShaderStage::Vertex, true);
    CDxbcWriter second = StageWriter(ShaderStage::Vertex, true);
    AddConstantBuffer(second, {"$Globals", 16, {Float4("v", 0)}}, 0);
    const std::vector<std::uint8_t> firstCode = first.Build();
    VertexShaderObject* const pFirst = CreateVertexShader(m_pDevice, firstCode);
    VertexShaderObject* const pSecond = CreateVertexShader(m_pDevice, second.Build());
    VertexShaderObject* const pOther =
        CreateVertexShader(m_pDevice, StageWriter(ShaderStage::Vertex).Build());
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    ASSERT_NE(pOther, nullptr);
    EXPECT_EQ(pFirst->m_pSignature, pSecond->m_pSignature);
    EXPECT_NE(pFirst->m_pSignature, pOther->m_pSignature);
    EXPECT_EQ(pFirst->m_pSignature->GetRefCount(), 2);
    EXPECT_EQ(pFirst->m_pSignature->ElementCount(), 2u);
    EXPECT_EQ(pFirst->m_pSignature->Elements()[1].m_nSemantic, kSemanticTexCoord);
    EXPECT_EQ(pFirst->m_pSignature->Elements()[1].m_nSemanticIndex, 1);
    EXPECT_EQ(m_pDevice->GetVertexSignatures(), pOther->m_pSignature);
    // The vertex object keeps its bytecode for the input layouts.
    ASSERT_EQ(pFirst->Bytecode().size(), firstCode.size());
    EXPECT_TRUE(std::equal(firstCode.begin(), firstCode.end(), pFirst->Bytecode().begin()));

    pFirst->Release();
    EXPECT_EQ(pSecond->m_pSignature->GetRefCount(), 1);
    pSecond->Release();
    pOther->Release();
    EXPECT_EQ(m_pDevice->GetVertexSignatures(), m_pBuiltInSignature);
}

TEST_F(ShaderObjectsTest, BadProgramsAndBindingsGiveNullAndLeaveNothingBehind)
{
    const std::vector<std::uint8_t> good = StageWriter(ShaderStage::Vertex).Build();
    std::vector<std::uint8_t> wrongMagic = good;
    wrongMagic[0] = 'X';
    const std::vector<std::uint8_t> truncated(good.begin(),
                                              good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    CDxbcWriter unbound = StageWriter(ShaderStage::Vertex);
    unbound.ConstantBuffer({"Lonely", 16, {Float4("v", 0)}});
    CDxbcWriter beyondSlots = StageWriter(ShaderStage::Vertex);
    AddConstantBuffer(beyondSlots, {"Far", 16, {Float4("v", 0)}}, 14);
    CDxbcWriter empty = StageWriter(ShaderStage::Vertex);
    AddConstantBuffer(empty, {"Empty", 0, {}}, 1);

    struct Case {
        const char* pszWhat;
        std::vector<std::uint8_t> code;
        bool bReported; // the GPU refused it (the error sink hears)
    };
    const Case cases[] = {
        {"no bytes", {}, true},
        {"wrong magic", wrongMagic, true},
        {"truncated", truncated, true},
        {"a pixel program", StageWriter(ShaderStage::Pixel).Build(), true},
        {"a cbuffer bound nowhere", unbound.Build(), false},
        {"a cbuffer at slot 14", beyondSlots.Build(), false},
        {"a cbuffer of no bytes", empty.Build(), true},
    };
    const std::int64_t nBlocks = m_allocator.GetLiveBlocks();
    for (const Case& c : cases) {
        m_sink.m_codes.clear();
        EXPECT_EQ(CreateVertexShader(m_pDevice, c.code), nullptr) << c.pszWhat;
        EXPECT_EQ(!m_sink.m_codes.empty(), c.bReported) << c.pszWhat;
        EXPECT_EQ(m_allocator.GetLiveBlocks(), nBlocks) << c.pszWhat;
        EXPECT_EQ(m_pDevice->GetMemory(kMemoryShaderBytecode), m_nBuiltInBytes) << c.pszWhat;
        EXPECT_EQ(m_pDevice->GetVertexSignatures(), m_pBuiltInSignature) << c.pszWhat;
    }
    EXPECT_EQ(m_pDevice->GetConstantBufferSize(0, 1), 0u);
    EXPECT_EQ(CreatePixelShader(nullptr, good), nullptr);
}

TEST_F(ShaderObjectsTest, FailedCreationsGiveBackWhatWasMade)
{
    CDxbcWriter w = StageWriter(ShaderStage::Vertex);
    AddConstantBuffer(w, {"A", 16, {Float4("a", 0)}}, 0);
    AddConstantBuffer(w, {"B", 16, {Float4("b", 0)}}, 1);
    const std::vector<std::uint8_t> code = w.Build();
    CFaultingGpuDevice* const pGpu = LastFaultingDevice();
    ASSERT_NE(pGpu, nullptr);
    // Made once first, so that the shadows it grows are there already.
    CreateVertexShader(m_pDevice, code)->Release();
    const std::int64_t nBlocks = m_allocator.GetLiveBlocks();
    const std::uint64_t nLive = pGpu->LiveObjectCount();
    // The shader, then each constant buffer.
    for (const std::uint32_t nFailing : {1u, 2u, 3u}) {
        m_sink.m_codes.clear();
        pGpu->FailCreation(nFailing);
        EXPECT_EQ(CreateVertexShader(m_pDevice, code), nullptr) << nFailing;
        EXPECT_EQ(m_sink.m_codes,
                  (std::vector<std::int32_t>{static_cast<std::int32_t>(Result::OutOfMemory)}));
        EXPECT_EQ(m_allocator.GetLiveBlocks(), nBlocks) << nFailing;
        EXPECT_EQ(pGpu->LiveObjectCount(), nLive) << nFailing;
    }
    // No memory for the object, then none for the signature.
    for (const int nGranted : {0, 1}) {
        m_allocator.FailAfter(nGranted);
        EXPECT_EQ(CreateVertexShader(m_pDevice, code), nullptr) << nGranted;
        m_allocator.FailAfter(-1);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), nBlocks) << nGranted;
        EXPECT_EQ(pGpu->LiveObjectCount(), nLive) << nGranted;
        EXPECT_EQ(m_pDevice->GetMemory(kMemoryShaderBytecode), m_nBuiltInBytes) << nGranted;
        EXPECT_EQ(m_pDevice->GetVertexSignatures(), m_pBuiltInSignature) << nGranted;
    }
}

TEST_F(ShaderObjectsTest, LoaderThreadsGrowTheShadowsToTheLargestBufferAndShareSignatures)
{
    // Programs of 16 to 4096 constant bytes at vertex slot 5; the threads
    // take them in different orders, so a smaller request often comes last.
    std::vector<std::vector<std::uint8_t>> programs;
    for (std::uint32_t nSize = 16; nSize <= 4096; nSize *= 2) {
        CDxbcWriter w = StageWriter(ShaderStage::Vertex, true);
        AddConstantBuffer(w, {"Sized", nSize, {Float4("v", 0)}}, 5);
        programs.push_back(w.Build());
    }
    std::atomic<int> nFailures{0};
    std::vector<VertexShaderObject*> made(4 * 20 * programs.size(), nullptr);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t round = 0; round < 20; ++round) {
                for (std::size_t i = 0; i < programs.size(); ++i) {
                    const std::size_t nProgram = t % 2 ? programs.size() - 1 - i : i;
                    VertexShaderObject* const pShader = CreateVertexShader(m_pDevice, programs[nProgram]);
                    if (!pShader) ++nFailures;
                    made[(t * 20 + round) * programs.size() + i] = pShader;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(nFailures, 0);
    EXPECT_EQ(m_pDevice->GetConstantBufferSize(0, 5), 4096u);
    EXPECT_EQ(m_pDevice->GetShadowSize(0, 5), 4096u);
    // Every one of them reads the same inputs: one signature among them.
    VertexInputSignature* const pShared = made[0] ? made[0]->m_pSignature : nullptr;
    ASSERT_NE(pShared, nullptr);
    EXPECT_EQ(pShared->GetRefCount(), static_cast<std::int32_t>(made.size()));
    for (VertexShaderObject* const pShader : made) {
        if (!pShader) continue;
        EXPECT_EQ(pShader->m_pSignature, pShared);
        pShader->Release();
    }
    EXPECT_EQ(m_pDevice->GetVertexSignatures(), m_pBuiltInSignature);
}

TEST_F(ShaderObjectsTest, DebugNamesAreFormattedAndCutTo1023Characters)
{
    PixelShaderObject* const pShader = m_pDevice->GetBuiltInPixelShader(0);
    host::gpu::CGpuShader* const pGpuShader = pShader->GetShader();
    EXPECT_EQ(pGpuShader->DebugName(), "");
    EXPECT_TRUE(SetDebugObjectNameFormatted(pGpuShader, "%s pixel shader %u", "built-in", 0u));
    EXPECT_EQ(pGpuShader->DebugName(), "built-in pixel shader 0");
    const std::string longName(2000, 'x');
    EXPECT_TRUE(SetDebugObjectNameFormatted(pGpuShader, "%s", longName.c_str()));
    EXPECT_EQ(pGpuShader->DebugName(), longName.substr(0, 1023));
    EXPECT_FALSE(SetDebugObjectNameFormatted(nullptr, "name"));
}

} // namespace
} // namespace gfxtest
