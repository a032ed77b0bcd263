// Vertex declarations, input signatures and their input-layout cache over
// the headless back-end: the declaration hash, sharing, the semantic table,
// signature matching, layouts per instancing variant, inputs the
// declaration lacks, failures cached once, and layouts dropped with their
// declaration.
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "host/gpu/HeadlessGpu.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tools/datawriters/DxbcWriter.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace gfxtest {
namespace {

using namespace vexa;
using host::gpu::Format;
using host::gpu::GpuCall;
using host::gpu::ShaderStage;
using datawriters::CDxbcWriter;
using datawriters::DxbcSignatureElement;

constexpr std::uint32_t kFloat = 3;
constexpr std::uint32_t kPositionValue = 1;

// An element from its 8 bytes.
VertexDeclarationElement FromBytes(std::initializer_list<int> bytes)
{
    std::int8_t raw[8] = {};
    std::size_t i = 0;
    for (const int b : bytes) raw[i++] = static_cast<std::int8_t>(b);
    VertexDeclarationElement element;
    std::memcpy(&element, raw, 8);
    return element;
}

TEST(VertexDeclarationHashTest, SignedBytesWeightedByPowersOf31)
{
    struct Case {
        std::vector<VertexDeclarationElement> elements;
        std::uint32_t nHash;
    };
    const Case cases[] = {
        {{FromBytes({})}, 0u},                                // all zero
        {{FromBytes({1})}, 32u},                              // c0 counts 1 + 31
        {{FromBytes({-1})}, 0xFFFFFFE0u},                     // taken as signed: -32
        {{FromBytes({0, 1})}, 961u},                          // 31^2
        {{FromBytes({0, 0, 0, 0, 0, 0, 0, 1})}, 0x94446F01u}, // 31^8 wrapped
        {{FromBytes({}), FromBytes({1})}, 0xF449711Fu},       // byte 8: 31^9
        {{}, 0u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            ComputeVertexDeclarationHash(c.elements.data(), static_cast<std::uint32_t>(c.elements.size())),
            c.nHash);
    }
}

TEST(SemanticTableTest, NamesAreFoundByteForByteInTheirColumn)
{
    struct Case {
        const char* pszName;
        std::uint32_t nColumn;
        std::uint32_t nId;
    };
    const Case cases[] = {
        {"POSITION", 0, 0},  {"SV_Position", 1, 0}, {"SV_Position", 0, 14}, {"POSITION", 1, 14},
        {"COLOR", 0, 10},    {"TEXCOORD", 1, 5},    {"SAMPLE", 0, 13},      {"SV_Depth", 1, 12},
        {"DEPTH", 1, 14},    {"position", 0, 14},   {"POSITIONT", 0, 9},    {"", 0, 14},
        {"POSITION", 2, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSemanticId(c.pszName, c.nColumn), c.nId) << c.pszName << c.nColumn;
    EXPECT_STREQ(GetSemanticName(12, 1), "SV_Depth");
    EXPECT_EQ(GetSemanticName(14, 0), nullptr);
}

TEST(VertexElementFormatTest, EngineCodesReadTheirGpuFormats)
{
    EXPECT_EQ(GetVertexElementFormat(kVertexFloat2), Format::R32G32_Float);
    EXPECT_EQ(GetVertexElementFormat(kVertexFloat3), Format::R32G32B32_Float);
    EXPECT_EQ(GetVertexElementFormat(kVertexColor), Format::B8G8R8A8_Unorm);
    for (const int nCode : {0, -1, 18, 127})
        EXPECT_EQ(GetVertexElementFormat(nCode), Format::Unknown) << nCode;
}

// A vertex program reading the given inputs (registers in order).
std::vector<std::uint8_t> VertexProgram(std::initializer_list<DxbcSignatureElement> inputs)
{
    using namespace testsupport;
    using namespace datawriters;
    CDxbcWriter w(ShaderStage::Vertex, 5, 0);
    for (const DxbcSignatureElement& input : inputs) w.Input(input);
    w.Output({"SV_Position", 0, kPositionValue, kFloat, 0, 0xF, 0});
    for (const DxbcSignatureElement& input : inputs) w.Program().DclInput(input.reg, input.mask);
    w.Program()
        .DclOutputSiv(0, kPositionValue)
        .Op(kOpMov, {Dst(kOperandOutput, 0), Src(kOperandInput, 0)})
        .Ret();
    return w.Build();
}

host::gpu::CShaderReflection Reflect(const std::vector<std::uint8_t>& code)
{
    host::gpu::CShaderReflection reflection;
    std::string error;
    EXPECT_EQ(host::gpu::CShaderReflection::Read(code, &reflection, &error), host::gpu::Result::Ok) << error;
    return reflection;
}

class VertexDeclarationsTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // Input-layout cache nodes come from the second allocator.
        m_settings.m_pSecondAllocator = &m_second;
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_pBuiltIn = m_pDevice->GetVertexDeclarations();
    }
    std::uint32_t LayoutCalls() const
    {
        const std::vector<host::gpu::GpuCallRecord>* const pRecord =
            host::gpu::HeadlessCallRecord(LastFaultingDevice()->Inner());
        std::uint32_t n = 0;
        for (const host::gpu::GpuCallRecord& record : *pRecord)
            n += record.call == GpuCall::CreateInputLayout;
        return n;
    }
    testsupport::CCountingAllocator m_second;
    CGraphicsDevice* m_pDevice = nullptr;
    VertexDeclaration* m_pBuiltIn = nullptr;
};

const VertexDeclarationElement kThree[3] = {
    {0, 0, kVertexFloat3, 0, kSemanticPosition, 0},
    {0, 12, kVertexColor, 0, kSemanticColor, 0},
    {0, 16, kVertexFloat2, 0, kSemanticTexCoord, 0},
};

TEST_F(VertexDeclarationsTest, EqualElementsShareOneDeclaration)
{
    VertexDeclaration* const pFirst = AcquireVertexDeclaration(m_pDevice, kThree, 3);
    ASSERT_NE(pFirst, nullptr);
    // The built-in declaration has these very elements.
    EXPECT_EQ(pFirst, m_pBuiltIn);
    // Held by the device, by its executor part and its render executor as
    // their screen declaration, and by this acquisition.
    EXPECT_EQ(pFirst->GetRefCount(), 4);
    EXPECT_EQ(AcquireVertexDeclaration(m_pDevice, kThree, 3), pFirst);
    EXPECT_EQ(pFirst->GetRefCount(), 5);

    // The method byte is compared like the rest.
    VertexDeclarationElement other[3];
    std::memcpy(other, kThree, sizeof other);
    other[2].m_nMethod = 1;
    VertexDeclaration* const pOther = AcquireVertexDeclaration(m_pDevice, other, 3);
    ASSERT_NE(pOther, nullptr);
    EXPECT_NE(pOther, pFirst);
    EXPECT_EQ(pOther->GetRefCount(), 1);
    EXPECT_EQ(m_pDevice->GetVertexDeclarations(), pOther);
    VertexDeclarationElement copy[3] = {};
    EXPECT_EQ(GetVertexDeclarationElements(pOther, copy), 3u);
    EXPECT_EQ(std::memcmp(copy, other, sizeof copy), 0);
    EXPECT_EQ(GetVertexDeclarationElements(pOther, nullptr), 3u);

    pFirst->Release();
    pFirst->Release();
    EXPECT_EQ(pOther->Release(), 0);
    EXPECT_EQ(m_pDevice->GetVertexDeclarations(), m_pBuiltIn);
    EXPECT_EQ(m_pBuiltIn->m_pNext, nullptr);
}

TEST_F(VertexDeclarationsTest, CountsUpTo32AreAcceptedAndStreamsCollectedInFirstUseOrder)
{
    VertexDeclarationElement elements[33];
    for (std::int16_t i = 0; i < 33; ++i)
        elements[i] = {static_cast<std::int16_t>(i % 3 == 2 ? 0x0102 : i % 3),
                       0,
                       kVertexFloat2,
                       0,
                       kSemanticTexCoord,
                       static_cast<std::uint8_t>(i)};
    EXPECT_EQ(AcquireVertexDeclaration(m_pDevice, elements, 33), nullptr);
    EXPECT_EQ(AcquireVertexDeclaration(m_pDevice, nullptr, 2), nullptr);
    VertexDeclaration* const pFull = AcquireVertexDeclaration(m_pDevice, elements, 32);
    ASSERT_NE(pFull, nullptr);
    EXPECT_EQ(pFull->ElementCount(), 32u);
    // Streams 0, 1 and the low byte of 0x0102.
    ASSERT_EQ(pFull->StreamCount(), 3u);
    EXPECT_EQ(pFull->Streams()[0], 0);
    EXPECT_EQ(pFull->Streams()[1], 1);
    EXPECT_EQ(pFull->Streams()[2], 2);
    VertexDeclaration* const pEmpty = AcquireVertexDeclaration(m_pDevice, nullptr, 0);
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(pEmpty->Hash(), 0u);
    EXPECT_EQ(AcquireVertexDeclaration(m_pDevice, nullptr, 0), pEmpty);
    pEmpty->Release();
    pEmpty->Release();
    pFull->Release();
}

TEST_F(VertexDeclarationsTest, LoaderThreadsAcquiringAtOnceLoseNoDeclaration)
{
    // Many threads take and drop two kinds of declaration; the list must end
    // with the built-in one alone, every node accounted for.
    VertexDeclarationElement second[3];
    std::memcpy(second, kThree, sizeof second);
    second[0].m_nStream = 1;
    std::atomic<bool> bFailed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                VertexDeclarationElement own[1] = {
                    {static_cast<std::int16_t>(t), static_cast<std::int16_t>(i), 1, 0, 0, 0}};
                VertexDeclaration* const pShared = AcquireVertexDeclaration(m_pDevice, second, 3);
                VertexDeclaration* const pOwn = AcquireVertexDeclaration(m_pDevice, own, 1);
                if (!pShared || !pOwn) bFailed = true;
                if (pOwn) pOwn->Release();
                if (pShared) pShared->Release();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(bFailed);
    EXPECT_EQ(m_pDevice->GetVertexDeclarations(), m_pBuiltIn);
    EXPECT_EQ(m_pBuiltIn->m_pNext, nullptr);
}

TEST_F(VertexDeclarationsTest, SignaturesMatchTheirInputsAsAMultiset)
{
    const DxbcSignatureElement position{"POSITION", 0, 0, kFloat, 0, 0xF, 0xF};
    const DxbcSignatureElement texcoord{"TEXCOORD", 3, 0, kFloat, 1, 0x3, 0x3};
    const DxbcSignatureElement custom{"MYINPUT", 0, 0, kFloat, 2, 0x3, 0x3};
    VertexInputSignature* const pSignature =
        AcquireVertexInputSignature(m_pDevice, Reflect(VertexProgram({position, texcoord, custom})));
    ASSERT_NE(pSignature, nullptr);
    ASSERT_EQ(pSignature->ElementCount(), 3u);
    EXPECT_EQ(pSignature->Elements()[1],
              (VertexSignatureElement{kSemanticTexCoord, 3, 0, 1, kFloat, 0x3, 0x3, 0}));
    EXPECT_EQ(pSignature->Elements()[2].m_nSemantic, kSemanticUnknown);

    struct Case {
        const char* pszWhat;
        std::vector<std::uint8_t> code;
        bool bMatches;
    };
    DxbcSignatureElement otherIndex = texcoord;
    otherIndex.index = 2;
    DxbcSignatureElement otherMask = texcoord;
    otherMask.readWriteMask = 0x1;
    const Case cases[] = {
        {"the same inputs", VertexProgram({position, texcoord, custom}), true},
        {"listed in another order", VertexProgram({custom, position, texcoord}), true},
        {"one fewer", VertexProgram({position, texcoord}), false},
        {"another semantic index", VertexProgram({position, otherIndex, custom}), false},
        {"another read mask", VertexProgram({position, otherMask, custom}), false},
        {"one input twice", VertexProgram({position, texcoord, texcoord}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VertexSignatureMatches(pSignature, Reflect(c.code)), c.bMatches) << c.pszWhat;
    EXPECT_EQ(AcquireVertexInputSignature(m_pDevice, Reflect(VertexProgram({custom, texcoord, position}))),
              pSignature);
    EXPECT_EQ(pSignature->GetRefCount(), 2);
    pSignature->Release();
    pSignature->Release();
}

TEST_F(VertexDeclarationsTest, TwoStreamsGiveFourLayoutsCachedPerInstancingVariant)
{
    VertexShaderObject* const pShader = CreateVertexShader(
        m_pDevice,
        VertexProgram({{"POSITION", 0, 0, kFloat, 0, 0x7, 0x7}, {"TEXCOORD", 0, 0, kFloat, 1, 0x3, 0x3}}));
    ASSERT_NE(pShader, nullptr);
    const VertexDeclarationElement elements[2] = {{0, 0, kVertexFloat3, 0, kSemanticPosition, 0},
                                                  {1, 8, kVertexFloat2, 0, kSemanticTexCoord, 0}};
    VertexDeclaration* const pDeclaration = AcquireVertexDeclaration(m_pDevice, elements, 2);
    ASSERT_NE(pDeclaration, nullptr);

    struct Case {
        std::uint8_t nStream0, nStream1; // 1 per-vertex, 0 per-instance
    };
    const Case cases[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    std::vector<host::gpu::CGpuInputLayout*> made;
    const std::uint32_t nCallsBefore = LayoutCalls();
    const std::int64_t nNodesBefore = m_second.GetLiveBlocks();
    for (const Case& c : cases) {
        std::uint8_t anFlags[32] = {};
        anFlags[0] = c.nStream0;
        anFlags[1] = c.nStream1;
        host::gpu::CGpuInputLayout* const pLayout =
            GetInputLayout(pShader->m_pSignature, pDeclaration, pShader, anFlags);
        ASSERT_NE(pLayout, nullptr);
        for (host::gpu::CGpuInputLayout* const pEarlier : made) EXPECT_NE(pLayout, pEarlier);
        made.push_back(pLayout);
        ASSERT_EQ(pLayout->Elements().size(), 2u);
        const host::gpu::CGpuInputLayout::Element& texcoord = pLayout->Elements()[1];
        EXPECT_EQ(texcoord.semanticName, "TEXCOORD");
        EXPECT_EQ(texcoord.format, Format::R32G32_Float);
        EXPECT_EQ(texcoord.inputSlot, 1u);
        EXPECT_EQ(texcoord.byteOffset, 8u);
        EXPECT_EQ(texcoord.perInstance, c.nStream1 == 0);
        EXPECT_EQ(texcoord.instanceStepRate, c.nStream1 == 0 ? 1u : 0u);
        EXPECT_EQ(pLayout->Elements()[0].perInstance, c.nStream0 == 0);
        // Asked again: the cached layout, no new GPU call.
        const std::uint32_t nCalls = LayoutCalls();
        EXPECT_EQ(GetInputLayout(pShader->m_pSignature, pDeclaration, pShader, anFlags), pLayout);
        EXPECT_EQ(LayoutCalls(), nCalls);
    }
    EXPECT_EQ(LayoutCalls() - nCallsBefore, 4u);
    ASSERT_NE(pShader->m_pSignature->GetLayoutCache(), nullptr);
    EXPECT_EQ(pShader->m_pSignature->GetLayoutCache()->m_nVariantCount, 4u);
    EXPECT_EQ(m_second.GetLiveBlocks() - nNodesBefore, 1);

    // The declaration going takes its layouts with it.
    EXPECT_EQ(pDeclaration->Release(), 0);
    EXPECT_EQ(pShader->m_pSignature->GetLayoutCache(), nullptr);
    EXPECT_EQ(m_second.GetLiveBlocks(), nNodesBefore);
    pShader->Release();
}

TEST_F(VertexDeclarationsTest, AnInputTheDeclarationLacksReadsItsFirstElement)
{
    VertexShaderObject* const pShader =
        CreateVertexShader(m_pDevice, VertexProgram({{"POSITION", 0, 0, kFloat, 0, 0x7, 0x7},
                                                     {"TEXCOORD", 3, 0, kFloat, 1, 0x3, 0x3},
                                                     {"SV_VertexID", 0, 6, 1, 2, 0x1, 0x1}}));
    ASSERT_NE(pShader, nullptr);
    const VertexDeclarationElement elements[2] = {{0, 4, kVertexFloat3, 0, kSemanticPosition, 0},
                                                  {0, 16, kVertexColor, 0, kSemanticColor, 0}};
    VertexDeclaration* const pDeclaration = AcquireVertexDeclaration(m_pDevice, elements, 2);
    const std::uint8_t anFlags[32] = {1};
    host::gpu::CGpuInputLayout* const pLayout =
        GetInputLayout(pShader->m_pSignature, pDeclaration, pShader, anFlags);
    ASSERT_NE(pLayout, nullptr);
    // POSITION, then TEXCOORD3 from the first element; the system value
    // has no row in the table and gets nothing; COLOR stays unread.
    ASSERT_EQ(pLayout->Elements().size(), 2u);
    const host::gpu::CGpuInputLayout::Element& fed = pLayout->Elements()[1];
    EXPECT_EQ(fed.semanticName, "TEXCOORD");
    EXPECT_EQ(fed.semanticIndex, 3u);
    EXPECT_EQ(fed.format, Format::R32G32B32_Float);
    EXPECT_EQ(fed.byteOffset, 4u);
    EXPECT_EQ(fed.location, 1u);
    pDeclaration->Release();
    pShader->Release();
}

TEST_F(VertexDeclarationsTest, ALayoutThatCannotBeMadeIsReportedOnceAndCachedAsNull)
{
    VertexShaderObject* const pShader =
        CreateVertexShader(m_pDevice, VertexProgram({{"NORMAL", 0, 0, kFloat, 0, 0x7, 0x7}}));
    ASSERT_NE(pShader, nullptr);
    struct Case {
        const char* pszWhat;
        VertexDeclarationElement element;
    };
    const Case cases[] = {
        {"a format code outside the table", {0, 0, 0, 0, 3, 0}},
        {"no element the program reads", {0, 0, kVertexFloat3, 0, kSemanticPosition, 0}},
        {"a stream beyond the GPU's slots", {16, 0, kVertexFloat3, 0, 3, 0}},
    };
    const std::uint8_t anFlags[32] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (const Case& c : cases) {
        VertexDeclaration* const pDeclaration = AcquireVertexDeclaration(m_pDevice, &c.element, 1);
        ASSERT_NE(pDeclaration, nullptr);
        m_sink.m_codes.clear();
        const std::uint32_t nCalls = LayoutCalls();
        EXPECT_EQ(GetInputLayout(pShader->m_pSignature, pDeclaration, pShader, anFlags), nullptr)
            << c.pszWhat;
        EXPECT_EQ(m_sink.m_codes.size(), 1u) << c.pszWhat;
        EXPECT_EQ(GetInputLayout(pShader->m_pSignature, pDeclaration, pShader, anFlags), nullptr)
            << c.pszWhat;
        EXPECT_EQ(m_sink.m_codes.size(), 1u) << c.pszWhat;
        EXPECT_EQ(LayoutCalls(), nCalls + 1) << c.pszWhat;
        pDeclaration->Release();
    }

    // More distinct streams than the GPU has slots: refused before any node
    // or call.
    VertexDeclarationElement wide[17];
    for (std::int16_t i = 0; i < 17; ++i) wide[i] = {i, 0, kVertexFloat3, 0, 3, static_cast<std::uint8_t>(i)};
    VertexDeclaration* const pWide = AcquireVertexDeclaration(m_pDevice, wide, 17);
    ASSERT_NE(pWide, nullptr);
    const std::uint32_t nCalls = LayoutCalls();
    EXPECT_EQ(GetInputLayout(pShader->m_pSignature, pWide, pShader, anFlags), nullptr);
    EXPECT_EQ(LayoutCalls(), nCalls);
    EXPECT_FALSE(RemoveDeclarationLayouts(pShader->m_pSignature, pWide));
    pWide->Release();

    // No memory for the cache node: null, nothing reported, tried again later.
    VertexDeclarationElement normal{0, 0, kVertexFloat3, 0, 3, 0};
    VertexDeclaration* const pNormal = AcquireVertexDeclaration(m_pDevice, &normal, 1);
    m_sink.m_codes.clear();
    m_second.FailAfter(0);
    EXPECT_EQ(GetInputLayout(pShader->m_pSignature, pNormal, pShader, anFlags), nullptr);
    m_second.FailAfter(-1);
    EXPECT_TRUE(m_sink.m_codes.empty());
    EXPECT_NE(GetInputLayout(pShader->m_pSignature, pNormal, pShader, anFlags), nullptr);
    EXPECT_TRUE(RemoveDeclarationLayouts(pShader->m_pSignature, pNormal));
    EXPECT_FALSE(RemoveDeclarationLayouts(pShader->m_pSignature, pNormal));
    pNormal->Release();
    pShader->Release();
}

} // namespace
} // namespace gfxtest
