// The shader set-up over fixture archives on the headless device: the
// profile checks, what the set-up takes from the archive, the references it
// keeps when it fails, creating every program at once, and the lookups of
// parameters by name, node and reference.

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tests/engine/gfx/shaders/ShaderTestSupport.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using datawriters::ArchiveTestProgram;
using datawriters::CShaderArchiveWriter;
using datawriters::PatchArchiveWord;
using gfxtest::CTestShader;
using gfxtest::ShaderSetUpRequest;
using gfxtest::ShaderSetUpStorage;

// Profile words of the 256-byte header.
constexpr std::uint32_t kProfileAt[6] = {52, 56, 184, 188, 192, 220};

// One vertex and one pixel program, one entry naming them and a binding
// block of two records.
CShaderArchiveWriter VertexPixelArchive()
{
    CShaderArchiveWriter w;
    w.m_programs[datawriters::kVertex].push_back(ArchiveTestProgram(datawriters::kVertex, 0));
    w.m_programs[datawriters::kPixel].push_back(ArchiveTestProgram(datawriters::kPixel, 0));
    w.m_blocks.push_back({1, {{3, 5, 2, 7, "cDiff"}, {130, 130, 4, 1, "sNormal"}}});
    w.m_entries = {{0, 0, 0}};
    return w;
}

class ShaderSetUpTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
    }
    void TearDown() override
    {
        for (ShaderArchive* pArchive : m_archives) pArchive->Release();
        while (ShaderSharedContext* pContext = ShaderSharedContext::Current()) ReleaseLocked(pContext);
        EXPECT_EQ(m_archiveAllocator.GetLiveBlocks(), 0) << "an archive left behind";
        EXPECT_EQ(m_tailAllocator.GetLiveBlocks(), 0);
        EXPECT_EQ(m_shaderAllocator.GetLiveBlocks(), 0) << "the shared context left behind";
        DeviceTest::TearDown();
    }

    // The archive of the writer's bytes, released by the fixture.
    ShaderArchive* Load(const std::vector<std::uint8_t>& bytes, bool bTail = false)
    {
        ShaderArchive* const pArchive =
            gfxtest::LoadFixtureArchive(bytes, &m_archiveAllocator, bTail ? &m_tailAllocator : nullptr);
        EXPECT_NE(pArchive, nullptr);
        if (pArchive) m_archives.push_back(pArchive);
        return pArchive;
    }
    ShaderSetUpRequest Request(ShaderArchive* pArchive)
    {
        ShaderSetUpRequest request;
        request.m_pDevice = m_pDevice;
        request.m_pAllocator = &m_shaderAllocator;
        request.m_pArchive = pArchive;
        return request;
    }

    CGraphicsDevice* m_pDevice = nullptr;
    testsupport::CCountingAllocator m_archiveAllocator;
    testsupport::CCountingAllocator m_tailAllocator;
    testsupport::CCountingAllocator m_shaderAllocator;
    std::vector<ShaderArchive*> m_archives;
    ShaderSetUpStorage m_storage;
};

TEST_F(ShaderSetUpTest, ProfileChecks)
{
    using namespace datawriters;
    struct Case {
        const char* what;
        std::vector<EArchiveWriterStage> stages;
        std::vector<std::pair<std::uint32_t, std::uint32_t>>
            profiles; // stage, code written over the writer's
        bool bAccepted;
    };
    const Case cases[] = {
        {"vertex and pixel", {kVertex, kPixel}, {}, true},
        {"vertex 0x3a", {kVertex, kPixel}, {{kVertex, 0x3a}}, true},
        {"vertex 0x3b", {kVertex, kPixel}, {{kVertex, 0x3b}}, true},
        {"vertex with a pixel stage bit", {kVertex, kPixel}, {{kVertex, 0x10041}}, false},
        {"vertex of an unknown version", {kVertex}, {{kVertex, 0x40}}, false},
        {"compute only", {kCompute}, {}, true},
        {"compute 0x10003a", {kCompute}, {{kCompute, 0x10003a}}, true},
        {"compute without its stage bit", {kCompute}, {{kCompute, 0x41}}, false},
        {"neither vertex nor compute", {kPixel}, {}, false},
        {"pixel 0x10050 without hull programs", {kVertex, kPixel}, {{kPixel, 0x10050}}, true},
        {"pixel 0x10050 with a hull program", {kVertex, kPixel, kHull}, {{kPixel, 0x10050}}, false},
        {"pixel 0x1003b with a hull program", {kVertex, kPixel, kHull}, {{kPixel, 0x1003b}}, true},
        {"hull programs and no pixel profile", {kVertex, kHull}, {}, false},
        {"hull only comes as 0x20041", {kVertex, kPixel, kHull}, {{kHull, 0x2003a}}, false},
        {"domain only comes as 0x40041", {kVertex, kDomain}, {{kDomain, 0x4003b}}, false},
        {"domain 0x40041", {kVertex, kDomain}, {}, true},
        {"geometry 0x8003a", {kVertex, kGeometry}, {{kGeometry, 0x8003a}}, true},
        {"geometry of an unknown version", {kVertex, kGeometry}, {{kGeometry, 0x80050}}, false},
        {"a stage without programs is not checked", {kVertex}, {{kGeometry, 0x1234}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CShaderArchiveWriter w;
        for (EArchiveWriterStage s : c.stages) w.m_programs[s].push_back(ArchiveTestProgram(s, 0));
        w.m_blocks.push_back({});
        w.m_entries = {{}};
        std::vector<std::uint8_t> bytes = w.Build();
        for (const auto& [nStage, nCode] : c.profiles) PatchArchiveWord(&bytes, kProfileAt[nStage], nCode);
        ShaderArchive* const pArchive = Load(bytes);
        ASSERT_NE(pArchive, nullptr);
        CTestShader shader;
        EXPECT_EQ(gfxtest::SetUpFixtureShader(shader, Request(pArchive), &m_storage), c.bAccepted);
        EXPECT_EQ(shader.m_nInitializeCalls, c.bAccepted ? 1 : 0)
            << "a refused archive stops before Initialize";
    }
}

TEST_F(ShaderSetUpTest, TakesTheFirstRecordOfEveryOptionTableAndTheFirstEntryList)
{
    CShaderArchiveWriter w = VertexPixelArchive();
    w.m_programs[datawriters::kVertex].push_back(ArchiveTestProgram(datawriters::kVertex, 1));
    // Lighting: two records; packed: one; texture: one with two stage
    // slots; code: three; parameter sets: two of 8 bytes.
    std::vector<std::uint8_t> lighting(48, 0);
    lighting[0] = 0x11;
    w.m_optionRecords[0] = {lighting, std::vector<std::uint8_t>(48, 0x22)};
    w.m_optionRecords[1] = {{0x44, 0x33, 0x22, 0x11}};
    std::vector<std::uint8_t> texture(40, 0);
    texture[4] = 2; // slot count
    w.m_optionRecords[4] = {texture};
    w.m_optionRecords[5] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
    w.m_nOption7Count = 2;
    w.m_option7Block = {1, 2, 3, 4, 5, 6, 7, 8};
    w.m_nFeatureWord = 0x0000000500000003ull;
    w.m_blocks.push_back({0, {{1, 0, 6, 0, "other"}}});
    // 2 x 1 x 3 x 2 combinations of one entry; entry 0 has block 0.
    w.m_entries.assign(12, {1, 0, 1});
    w.m_entries[0] = {0, 0, 0};
    ShaderArchive* const pArchive = Load(w.Build());
    ASSERT_NE(pArchive, nullptr);

    CTestShader shader;
    shader.m_anSelectorIndices[2] = 5;
    shader.m_nSelectedVariant = 3;
    ASSERT_TRUE(gfxtest::SetUpFixtureShader(shader, Request(pArchive), &m_storage));

    EXPECT_EQ(shader.m_nAvailabilityFlags, kShaderAvailableLighting | kShaderSeveralLighting |
                                               kShaderAvailablePacked | kShaderAvailableTexture |
                                               kShaderAvailableCode | kShaderSeveralCode |
                                               kShaderAvailableParameterSets | kShaderSeveralParameterSets);
    EXPECT_EQ(shader.m_lightingOptions.m_anWords[0], 0x11u) << "record 0, not record 1";
    EXPECT_EQ(shader.m_nPackedOptions, 0x11223344u);
    EXPECT_EQ(shader.m_textureOptions.m_nCount, 2u);
    EXPECT_EQ(shader.m_codeOptions.m_anBytes[0], 1);
    EXPECT_EQ(shader.m_codeOptions.m_anBytes[2], 3);
    EXPECT_EQ(shader.m_nSystemConstantMask, 0x0000000500000003ull);

    ASSERT_EQ(shader.m_nParameterSetSize, 8u);
    EXPECT_EQ(shader.m_pSelectedBlock, m_storage.m_parameterSets.data());
    EXPECT_EQ(shader.m_pWorkingBlock, m_storage.m_parameterSets.data() + 8);
    EXPECT_EQ(std::memcmp(shader.m_pSelectedBlock, w.m_option7Block.data(), 8), 0);
    EXPECT_EQ(std::memcmp(shader.m_pWorkingBlock, w.m_option7Block.data(), 8), 0);

    EXPECT_EQ(shader.m_pProgramEntries, pArchive->EntryAddress(0));
    EXPECT_EQ(shader.m_pBindingList, pArchive->Image() + pArchive->ReadEntry(0).m_nBindingBlock);
    EXPECT_STREQ(shader.m_apSlotNames[0], "sStage0");
    EXPECT_STREQ(shader.m_apSlotNames[1], "sStage1");
    EXPECT_STREQ(shader.m_apSlotNames[2], "cDiff") << "the binding list names its slots";
    EXPECT_STREQ(shader.m_apSlotNames[4], "sNormal");
    EXPECT_EQ(shader.m_nSlotCount, 3u) << "two stage slots and the block's extra slot";

    // The binding tables hold the list: first ids in the first table,
    // second ids that differ in the second.
    EXPECT_EQ(shader.m_nEnumerateCalls, 1);
    EXPECT_EQ(shader.m_bindingTables.m_aPrimary[BindingEntryIndex(3)].m_nFirst, 2);
    EXPECT_EQ(shader.m_bindingTables.m_aPrimary[BindingEntryIndex(3)].m_nSecond, 7);
    EXPECT_EQ(shader.m_bindingTables.m_aSecondary[BindingEntryIndex(5)].m_nFirst, 2);
    EXPECT_EQ(shader.m_bindingTables.m_aPrimary[74].m_nFirst, 4) << "id 130 is group 9, slot 2";
    EXPECT_EQ(shader.m_bindingTables.m_aSecondary[74].m_nFirst, ShaderBindingTable::kUnboundFirst)
        << "a second id equal to the first is not reported again";

    for (std::uint32_t i = 0; i < kShaderTextureSlotCount; ++i)
        EXPECT_EQ(shader.m_apSlotTextures[i], kUnsetSlotTexture) << i;
    for (std::uint32_t s = 0; s < kProgramStageCount; ++s) {
        EXPECT_EQ(shader.m_apStagePrograms[s], m_storage.Programs(s)) << s;
        for (ShaderStageProgram* pProgram : m_storage.m_programs[s]) EXPECT_EQ(pProgram, nullptr) << s;
    }
    EXPECT_EQ(m_storage.m_programs[kArchiveVertex].size(), 2u);
    EXPECT_EQ(shader.m_nStateFlags &
                  (kShaderStateRebuildPrograms | kShaderStateReselect | kShaderStateBindMaterialTextures),
              kShaderStateRebuildPrograms | kShaderStateReselect | kShaderStateBindMaterialTextures);
    for (std::uint32_t nIndex : shader.m_anSelectorIndices) EXPECT_EQ(nIndex, 0u);
    EXPECT_EQ(shader.m_nSelectedVariant, -1);
    EXPECT_EQ(shader.m_materialTextures.m_nRecordCount, 0u);
    EXPECT_EQ(shader.m_materialTextures.m_nMainRecord, -1);
    EXPECT_EQ(shader.m_pTextureSet, nullptr);
    EXPECT_EQ(shader.m_pSharedContext, ShaderSharedContext::Current())
        << "none given: the one shared context";
}

TEST_F(ShaderSetUpTest, WithoutAnArchiveEveryTextureSlotCountsAndNoShadowSlotExists)
{
    CTestShader shader;
    ASSERT_TRUE(gfxtest::SetUpFixtureShader(shader, Request(nullptr), &m_storage));
    EXPECT_EQ(shader.m_nFirstShadowSlot, 0xFFFFFFFFu);
    EXPECT_EQ(shader.m_nSlotCount, kShaderTextureSlotCount);
    EXPECT_EQ(shader.m_nAvailabilityFlags, 0u);
    EXPECT_EQ(shader.m_pWorkingBlock, nullptr);
    EXPECT_EQ(shader.m_pBindingList, nullptr);
    EXPECT_EQ(shader.m_nInitializeCalls, 1);
    EXPECT_STREQ(shader.GetShaderName(), "");
    EXPECT_TRUE(CreateShaderPrograms(shader, true)) << "nothing to create";
}

TEST_F(ShaderSetUpTest, BlocksAndTheGivenContextGainOneReferenceEach)
{
    ShaderSharedContext* const pContext = ShaderSharedContext::Acquire(m_pDevice, &m_shaderAllocator);
    ASSERT_NE(pContext, nullptr);
    ShaderParameterBlock* apBlocks[2];
    for (ShaderParameterBlock*& pBlock : apBlocks) {
        pBlock =
            CreateShaderParameterBlock(&m_shaderAllocator, &SharedBlockDescriptors(kSharedBlockCamera), 0);
        ASSERT_NE(pBlock, nullptr);
    }
    const std::int32_t nDevice = m_pDevice->GetRefCount();
    {
        CTestShader shader;
        shader.m_apParameterBlocks[3] = apBlocks[0]; // cleared, not released: the set-up starts the slots
        ShaderSetUpRequest request = Request(nullptr);
        request.m_blocks = {apBlocks[0], apBlocks[1]};
        request.m_pContext = pContext;
        ASSERT_TRUE(gfxtest::SetUpFixtureShader(shader, request, &m_storage));
        EXPECT_EQ(shader.m_apParameterBlocks[0], apBlocks[0]);
        EXPECT_EQ(shader.m_apParameterBlocks[1], apBlocks[1]);
        EXPECT_EQ(shader.m_apParameterBlocks[2], nullptr);
        EXPECT_EQ(shader.m_apParameterBlocks[3], nullptr);
        for (ShaderParameterBlock* pBlock : apBlocks) EXPECT_EQ(pBlock->m_nRefCount, 2u);
        EXPECT_EQ(shader.m_pSharedContext, pContext);
        EXPECT_EQ(pContext->GetRefCount(), 2);
        EXPECT_EQ(m_pDevice->GetRefCount(), nDevice + 1);
    }
    for (ShaderParameterBlock* pBlock : apBlocks) {
        EXPECT_EQ(pBlock->m_nRefCount, 1u);
        ReleaseShaderParameterBlock(pBlock);
    }
    EXPECT_EQ(pContext->GetRefCount(), 1);
    EXPECT_EQ(m_pDevice->GetRefCount(), nDevice);
}

TEST_F(ShaderSetUpTest, AFailedSetUpKeepsTheReferencesItTookForTheDestructor)
{
    ShaderParameterBlock* const pBlock =
        CreateShaderParameterBlock(&m_shaderAllocator, &SharedBlockDescriptors(kSharedBlockCamera), 0);
    ASSERT_NE(pBlock, nullptr);
    CShaderArchiveWriter sets = VertexPixelArchive();
    sets.m_nOption7Count = 1;
    sets.m_option7Block = {1, 2, 3, 4};
    ShaderArchive* const pPlain = Load(VertexPixelArchive().Build());
    ShaderArchive* const pWithSets = Load(sets.Build());
    ASSERT_TRUE(pPlain && pWithSets);

    // A chain whose head is not above the node after it.
    static constexpr ShaderParameterDescriptor kRow[1] = {{"cRow", 1, kParameterTypeFloat4, 0, 0}};
    static constexpr ShaderParameterNameTable kLow{nullptr, 0, 1, kRow};
    static constexpr ShaderParameterNameTable kMalformed{&kLow, 0, 1, kRow};
    alignas(16) std::uint8_t abOptionStorage[1024] = {};

    enum EFault {
        kFiveBlocks,
        kInitializeFails,
        kNoParameterSetStorage,
        kNoProgramArray,
        kContextRefused,
        kMalformedOptionRows
    };
    struct Case {
        const char* what;
        EFault fault;
        std::int32_t nBlockReferences; // references the shader holds of pBlock while set up
    };
    const Case cases[] = {
        {"five parameter blocks", kFiveBlocks, 0},
        {"Initialize refuses", kInitializeFails, 1},
        {"parameter sets and no storage for them", kNoParameterSetStorage, 1},
        {"programs and no slots for them", kNoProgramArray, 1},
        {"no shared context can be made", kContextRefused, 0},
        {"option rows no block can be built from", kMalformedOptionRows, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShaderArchive* const pArchive = c.fault == kNoParameterSetStorage ? pWithSets : pPlain;
        const std::int32_t nDevice = m_pDevice->GetRefCount();
        const std::int32_t nArchive = pArchive->GetRefCount();
        testsupport::CCountingAllocator refusing;
        refusing.FailAfter(0);
        {
            CTestShader shader;
            shader.m_bInitializeResult = c.fault != kInitializeFails;
            ShaderSetUpRequest request = Request(pArchive);
            request.m_blocks.assign(c.fault == kFiveBlocks ? 5 : 1, pBlock);
            // A context of its own would hold a device reference too.
            ShaderSharedContext* const pContext =
                c.fault == kContextRefused ? nullptr
                                           : ShaderSharedContext::Acquire(m_pDevice, &m_shaderAllocator);
            if (c.fault == kContextRefused) request.m_pAllocator = &refusing;
            m_storage.SizeFor(pArchive, nullptr);
            if (c.fault == kNoParameterSetStorage) m_storage.m_parameterSets.clear();
            // A later stage's slots hold what the caller left in them.
            int stale = 0;
            m_storage.m_programs[kArchivePixel][0] = reinterpret_cast<ShaderStageProgram*>(&stale);
            if (c.fault == kNoProgramArray) m_storage.m_programs[kArchiveVertex].clear();
            ShaderStageProgram** const apPrograms[6] = {m_storage.Programs(0), m_storage.Programs(1),
                                                        m_storage.Programs(2), m_storage.Programs(3),
                                                        m_storage.Programs(4), m_storage.Programs(5)};
            EXPECT_FALSE(SetUpShader(
                shader, request.m_pDevice, request.m_pAllocator, pArchive, abOptionStorage,
                c.fault == kMalformedOptionRows ? &kMalformed : nullptr,
                static_cast<std::uint32_t>(request.m_blocks.size()), request.m_blocks.data(), apPrograms[0],
                apPrograms[1], apPrograms[2], apPrograms[3], apPrograms[4], apPrograms[5],
                m_storage.m_parameterSets.empty() ? nullptr : m_storage.m_parameterSets.data(), pContext));
            if (pContext) ReleaseLocked(pContext);
            const std::int32_t nContext = pContext ? 1 : 0;
            EXPECT_EQ(m_pDevice->GetRefCount(), nDevice + nContext + 1)
                << "the device reference is taken first";
            EXPECT_EQ(pArchive->GetRefCount(), nArchive + 1) << "then the archive's";
            EXPECT_EQ(static_cast<std::int32_t>(pBlock->m_nRefCount), 1 + c.nBlockReferences);
            EXPECT_EQ(shader.m_pOptionBlock, nullptr) << "no option block is used that was not built";
            if (c.fault == kNoProgramArray) {
                EXPECT_EQ(m_storage.m_programs[kArchivePixel][0], nullptr)
                    << "the slots the destructor reads are emptied first";
            }
            m_storage.m_programs[kArchivePixel][0] = nullptr;
        }
        EXPECT_EQ(m_pDevice->GetRefCount(), nDevice) << "destruction releases the device";
        EXPECT_EQ(pArchive->GetRefCount(), nArchive) << "and the archive";
        EXPECT_EQ(pBlock->m_nRefCount, 1u) << "and the blocks";
        EXPECT_EQ(refusing.GetLiveBlocks(), 0);
    }
    ReleaseShaderParameterBlock(pBlock);
}

TEST_F(ShaderSetUpTest, CreatingEveryProgramReleasesTheBytecodeOnlyWhenAllWereMadeAndAsked)
{
    struct Case {
        const char* what;
        bool bTail;    // the programs' bytecode is held
        bool bRelease; // the caller asks for the bytecode to go
        bool bResult;
        std::int64_t nTailBlocks; // afterwards
    };
    const Case cases[] = {
        {"made, bytecode kept", true, false, true, 1},
        {"made, bytecode released", true, true, true, 0},
        {"no bytecode: every program fails", false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CShaderArchiveWriter w = VertexPixelArchive();
        w.m_programs[datawriters::kVertex].push_back(ArchiveTestProgram(datawriters::kVertex, 1));
        ShaderArchive* const pArchive = Load(w.Build(), c.bTail);
        ASSERT_NE(pArchive, nullptr);
        CTestShader shader;
        ASSERT_TRUE(gfxtest::SetUpFixtureShader(shader, Request(pArchive), &m_storage));
        EXPECT_EQ(CreateShaderPrograms(shader, c.bRelease), c.bResult);
        EXPECT_EQ(m_tailAllocator.GetLiveBlocks(), c.nTailBlocks);
        ReleaseShaderArchivePrograms(pArchive);
    }
}

TEST_F(ShaderSetUpTest, CreatingEveryProgramSkipsFilledSlots)
{
    // No bytecode: only a program whose slot is already filled succeeds.
    CShaderArchiveWriter w;
    w.m_programs[datawriters::kCompute].push_back(ArchiveTestProgram(datawriters::kCompute, 0));
    w.m_blocks.push_back({});
    w.m_entries = {{}};
    ShaderArchive* const pArchive = Load(w.Build());
    ASSERT_NE(pArchive, nullptr);
    CTestShader shader;
    ASSERT_TRUE(gfxtest::SetUpFixtureShader(shader, Request(pArchive), &m_storage));
    EXPECT_FALSE(CreateShaderPrograms(shader, false));
    int marker = 0;
    m_storage.m_programs[kArchiveCompute][0] = reinterpret_cast<ShaderStageProgram*>(&marker);
    EXPECT_TRUE(CreateShaderPrograms(shader, false)) << "the filled slot is not made again";
    m_storage.m_programs[kArchiveCompute][0] = nullptr;
}

TEST_F(ShaderSetUpTest, TheShaderNameComesFromTheNameOffsetOrTheFixedText)
{
    struct Case {
        const char* what;
        int nOffsetKind; // 0: none, 1: a binding name in the body, 2: past the body
        const char* pszName;
    };
    const Case cases[] = {
        {"no offset: the fixed text", 0, "Fixed"},
        {"the offset's string", 1, "sNormal"},
        {"an offset past the body names nothing", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CShaderArchiveWriter w = VertexPixelArchive();
        std::vector<std::uint8_t> bytes = w.Build();
        std::memcpy(bytes.data() + 16, "Fixed", 6);
        if (c.nOffsetKind == 1) PatchArchiveWord(&bytes, 172, w.m_nameOffsets[0][1]);
        if (c.nOffsetKind == 2) PatchArchiveWord(&bytes, 172, w.m_nBodyEnd + 4);
        ShaderArchive* const pArchive = Load(bytes);
        ASSERT_NE(pArchive, nullptr);
        CTestShader shader;
        ASSERT_TRUE(gfxtest::SetUpFixtureShader(shader, Request(pArchive), &m_storage));
        EXPECT_STREQ(shader.GetShaderName(), c.pszName);
    }
}

// ---- Parameter lookups --------------------------------------------------------------

constexpr ShaderParameterDescriptor kOptionRows[2] = {{"cOwn", 1, kParameterTypeFloat4, 0, 0},
                                                      {"cShared", 1, kParameterTypeFloat4, 0, 0}};
constexpr ShaderParameterNameTable kOptionNode{nullptr, 0, 2, kOptionRows};
// Block 0: rows "a0", "cShared"; block 1: two nodes, "b0" then "cMat",
// "cArr" (an array of 3); block 2: "c0"; block 3: "d0", "cLast".
constexpr ShaderParameterDescriptor kRows0[2] = {{"a0", 1, kParameterTypeFloat4, 0, 0},
                                                 {"cShared", 1, kParameterTypeFloat4, 0, 0}};
constexpr ShaderParameterDescriptor kRows1Low[1] = {{"b0", 1, kParameterTypeFloat4, 0, 0}};
constexpr ShaderParameterDescriptor kRows1High[2] = {{"cMat", 1, kParameterTypeFloat4, 0, 0},
                                                     {"cArr", 1, kParameterTypeFloat4, 3, 0}};
constexpr ShaderParameterDescriptor kRows2[1] = {{"c0", 1, kParameterTypeFloat4, 0, 0}};
constexpr ShaderParameterDescriptor kRows3[2] = {{"d0", 1, kParameterTypeFloat4, 0, 0},
                                                 {"cLast", 1, kParameterTypeFloat4, 0, 0}};
constexpr ShaderParameterNameTable kNode0{nullptr, 0, 2, kRows0};
constexpr ShaderParameterNameTable kNode1Low{nullptr, 0, 1, kRows1Low};
constexpr ShaderParameterNameTable kNode1High{&kNode1Low, 1, 2, kRows1High};
constexpr ShaderParameterNameTable kNode2{nullptr, 0, 1, kRows2};
constexpr ShaderParameterNameTable kNode3{nullptr, 0, 2, kRows3};
constexpr const ShaderParameterNameTable* kBlockNodes[4] = {&kNode0, &kNode1High, &kNode2, &kNode3};

class ShaderParameterLookupTest : public ShaderSetUpTest {
protected:
    void SetUp() override
    {
        ShaderSetUpTest::SetUp();
        for (std::uint32_t b = 0; b < 4; ++b) {
            m_apBlocks[b] = CreateShaderParameterBlock(&m_shaderAllocator, kBlockNodes[b], 0);
            ASSERT_NE(m_apBlocks[b], nullptr);
        }
    }
    void TearDown() override
    {
        for (ShaderParameterBlock* pBlock : m_apBlocks) ReleaseShaderParameterBlock(pBlock);
        ShaderSetUpTest::TearDown();
    }
    // Sets the shader up with the option rows (or none) and the blocks
    // whose bit is in nBlocks (the others leave their slot empty).
    void SetUpShaderWith(CTestShader& shader, bool bOptionRows, std::uint32_t nBlocks = 0xf)
    {
        ShaderSetUpRequest request = Request(nullptr);
        request.m_pOptionRows = bOptionRows ? &kOptionNode : nullptr;
        for (std::uint32_t b = 0; b < 4; ++b)
            request.m_blocks.push_back((nBlocks >> b & 1) ? m_apBlocks[b] : nullptr);
        ASSERT_TRUE(gfxtest::SetUpFixtureShader(shader, request, &m_storage));
    }
    static float InlineX(const ShaderParameterBlock* pBlock, std::int32_t nRow)
    {
        float x;
        std::memcpy(&x, pBlock->Entry(static_cast<std::uint32_t>(nRow)).m_anInline, sizeof x);
        return x;
    }

    ShaderParameterBlock* m_apBlocks[4] = {};
};

TEST_F(ShaderParameterLookupTest, FindsTheBlockOptionRowsFirst)
{
    CTestShader shader;
    SetUpShaderWith(shader, true);
    ASSERT_NE(shader.m_pOptionBlock, nullptr);
    EXPECT_EQ(static_cast<void*>(shader.m_pOptionBlock), static_cast<void*>(m_storage.m_optionBlock.data()));
    struct Case {
        const char* pszName;
        int nBlock; // -1 the option block
        std::int32_t nRow;
    };
    const Case cases[] = {
        {"cOwn", -1, 0}, {"cShared", -1, 1}, {"a0", 0, 0},    {"cArr", 1, 2},
        {"b0", 1, 0},    {"c0", 2, 0},       {"cLast", 3, 1},
    };
    for (const Case& c : cases) {
        std::int32_t nRow = 99;
        ShaderParameterBlock* const pBlock = FindShaderParameterBlock(shader, c.pszName, &nRow);
        EXPECT_EQ(pBlock, c.nBlock < 0 ? shader.m_pOptionBlock : m_apBlocks[c.nBlock]) << c.pszName;
        EXPECT_EQ(nRow, c.nRow) << c.pszName;
    }
    std::int32_t nRow = 99;
    EXPECT_EQ(FindShaderParameterBlock(shader, "nowhere", &nRow), m_apBlocks[3])
        << "a miss answers the last slot";
    EXPECT_EQ(nRow, -1);

    CTestShader withoutLast;
    SetUpShaderWith(withoutLast, false, 0x7);
    EXPECT_EQ(FindShaderParameterBlock(withoutLast, "nowhere", &nRow), nullptr) << "an empty last slot";
    EXPECT_EQ(nRow, -1);
    EXPECT_EQ(FindShaderParameterBlock(withoutLast, "cShared", &nRow), m_apBlocks[0]) << "no option block";
    EXPECT_EQ(nRow, 1);
}

TEST_F(ShaderParameterLookupTest, SetsAParameterByNameOnlyWhereItIs)
{
    CTestShader shader;
    SetUpShaderWith(shader, true);
    const float v[12] = {2.5f, 1, 1, 1, 3.5f, 1, 1, 1, 4.5f, 1, 1, 1};
    EXPECT_TRUE(SetShaderParameterByName(shader, "c0", 0, 1, v));
    EXPECT_FLOAT_EQ(InlineX(m_apBlocks[2], 0), 2.5f);
    EXPECT_TRUE(SetShaderParameterByName(shader, "cShared", 0, 1, v + 4));
    EXPECT_FLOAT_EQ(InlineX(shader.m_pOptionBlock, 1), 3.5f) << "the option block has it first";
    EXPECT_NE(InlineX(m_apBlocks[0], 1), 3.5f);

    const std::uint64_t anDirty[4] = {m_apBlocks[0]->m_nDirtyMask, m_apBlocks[1]->m_nDirtyMask,
                                      m_apBlocks[2]->m_nDirtyMask, m_apBlocks[3]->m_nDirtyMask};
    EXPECT_FALSE(SetShaderParameterByName(shader, "nowhere", 0, 1, v));
    EXPECT_FALSE(SetShaderParameterByName(shader, nullptr, 0, 1, v));
    for (std::uint32_t b = 0; b < 4; ++b)
        EXPECT_EQ(m_apBlocks[b]->m_nDirtyMask, anDirty[b]) << "nothing written";
}

TEST_F(ShaderParameterLookupTest, FindsTheBlockOfADescriptorNode)
{
    CTestShader shader;
    SetUpShaderWith(shader, true, 0xb);
    EXPECT_EQ(FindShaderParameterBlockByNode(shader, &kNode1Low), m_apBlocks[1])
        << "a node further down a chain";
    EXPECT_EQ(FindShaderParameterBlockByNode(shader, &kNode3), m_apBlocks[3]);
    EXPECT_EQ(FindShaderParameterBlockByNode(shader, &kNode2), nullptr) << "its block is not held";
    EXPECT_EQ(FindShaderParameterBlockByNode(shader, &kOptionNode), nullptr)
        << "the option block is not searched";
    EXPECT_EQ(FindShaderParameterBlockByNode(shader, nullptr), nullptr);
}

TEST_F(ShaderParameterLookupTest, ResolvesReferencesToTableTaggedIds)
{
    struct Case {
        const char* pszName;
        std::int32_t nHint;
        std::int32_t nId;
    };
    const Case cases[] = {
        {"cShared", 0, 0x0101},             // the option block's, before block 0's
        {"cOwn", 0x0100, 0x0000},           // a wrong node hint is searched past
        {"a0", 0, 0x4000},                  // block 0
        {"cMat", 0, 0x8000 + (0x0001 | 0)}, // block 1, head node position 0
        {"cArr", 0, 0x8000 + (0x0002 | 0x0100)},
        {"c0", 0, 0xC000},
        {"cLast", 0, 0x0101}, // block 3: only the low 14 bits remain
    };
    CTestShader shader;
    SetUpShaderWith(shader, true);
    std::vector<ShaderParameterReference> entries;
    for (const Case& c : cases) entries.push_back({c.nHint, c.pszName});
    entries.push_back({0, "nowhere"});
    ShaderParameterReferenceArray references{static_cast<std::uint32_t>(entries.size()), entries.data()};
    shader.ResolveParameterReferences(&references);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(entries[i].m_nId, cases[i].nId) << cases[i].pszName;
    EXPECT_LT(entries.back().m_nId, 0) << "a miss keeps the negative result";

    CTestShader withoutOptions;
    SetUpShaderWith(withoutOptions, false);
    ShaderParameterReference untouched{7, "a0"};
    ShaderParameterReferenceArray one{1, &untouched};
    withoutOptions.ResolveParameterReferences(&one);
    EXPECT_EQ(untouched.m_nId, 7) << "nothing is resolved without an option block";
}

} // namespace
