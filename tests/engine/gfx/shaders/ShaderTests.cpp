// The shader object's base: construction and destruction bodies, parameter
// blocks, the material texture list and parameter writes by id and name.

#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/shaders/ShaderParameterRows.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "tests/engine/gfx/shaders/ShaderTestSupport.h"
#include "tests/engine/gfx/shaders/SharedContextTestSupport.h"
#include "tests/support/CountingAllocator.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace vexa;

// Rows named as a block's parameters: "a" to "h", float4 except "arr", an
// array of four float4 values at row 7.
constexpr ShaderParameterDescriptor kRows[8] = {
    {"a", 1, kParameterTypeFloat4, 0, 0}, {"b", 1, kParameterTypeFloat4, 0, 0},
    {"c", 1, kParameterTypeFloat4, 0, 0}, {"d", 1, kParameterTypeFloat4, 0, 0},
    {"e", 1, kParameterTypeFloat4, 0, 0}, {"x", 1, kParameterTypeFloat4, 0, 0},
    {"g", 1, kParameterTypeFloat4, 0, 0}, {"arr", 1, kParameterTypeFloat4, 4, 0},
};
constexpr ShaderParameterNameTable kTable{nullptr, 0, 8, kRows};
// A second chain of two nodes: rows 0-1 ("p", "q") below rows 2-3 ("r",
// "x"); "x" is position 1 of the head node.
constexpr ShaderParameterDescriptor kLowRows[2] = {{"p", 1, kParameterTypeFloat4, 0, 0},
                                                   {"q", 1, kParameterTypeFloat4, 0, 0}};
constexpr ShaderParameterDescriptor kHighRows[2] = {{"r", 1, kParameterTypeFloat4, 0, 0},
                                                    {"x", 1, kParameterTypeFloat4, 0, 0}};
constexpr ShaderParameterNameTable kLowNode{nullptr, 0, 2, kLowRows};
constexpr ShaderParameterNameTable kTwoNodes{&kLowNode, 2, 2, kHighRows};

float RowComponent(const ShaderParameterBlock* pBlock, std::uint32_t nRow, std::uint32_t k)
{
    float f = 0.0f;
    std::memcpy(&f, &pBlock->Entry(nRow).m_anInline[k], sizeof(f));
    return f;
}

class CBlocks {
public:
    ShaderParameterBlock* Make(const ShaderParameterNameTable* pChain = &kTable)
    {
        ShaderParameterBlock* const pBlock = CreateShaderParameterBlock(&m_allocator, pChain, 0);
        EXPECT_NE(pBlock, nullptr);
        m_blocks.push_back(pBlock);
        return pBlock;
    }
    ~CBlocks()
    {
        for (ShaderParameterBlock* pBlock : m_blocks) ReleaseShaderParameterBlock(pBlock);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
    }

private:
    testsupport::CCountingAllocator m_allocator;
    std::vector<ShaderParameterBlock*> m_blocks;
};

TEST(ShaderObject, ConstructionClearsEveryReferenceAndSetsTheStartState)
{
    CStandardShader shader;
    EXPECT_EQ(shader.GetRefCount(), 1);
    EXPECT_EQ(shader.m_nStateFlags, 0x3c0u) << "bits 0x40, 0x80, 0x100 and 0x200";
    EXPECT_EQ(shader.m_pDevice, nullptr);
    EXPECT_EQ(shader.m_pArchive, nullptr);
    EXPECT_EQ(shader.m_pSharedContext, nullptr);
    EXPECT_EQ(shader.m_pOptionBlock, nullptr);
    for (ShaderParameterBlock* pBlock : shader.m_apParameterBlocks) EXPECT_EQ(pBlock, nullptr);
    for (ShaderStageProgram** pPrograms : shader.m_apStagePrograms) EXPECT_EQ(pPrograms, nullptr);
    EXPECT_EQ(shader.m_pTextureSet, nullptr);
    EXPECT_EQ(shader.m_pBindingList, nullptr);
    EXPECT_EQ(shader.m_pPassList, nullptr);
    EXPECT_EQ(shader.m_nPassListCount, 0u);
    EXPECT_EQ(shader.m_nSelectedVariant, -1);

    // The body run again over a used shader gives the same start.
    shader.m_nStateFlags = 0xffff;
    shader.m_nPassListCount = 3;
    EXPECT_EQ(InitShaderInstance(&shader), &shader);
    EXPECT_EQ(shader.m_nStateFlags, 0x3c0u);
    EXPECT_EQ(shader.m_nPassListCount, 0u);
}

TEST(ShaderObject, AFifthParameterBlockIsRefusedWithoutAReference)
{
    CBlocks blocks;
    ShaderParameterBlock* const pShared = blocks.Make();
    ShaderParameterBlock* const pFifth = blocks.Make();
    {
        CStandardShader shader;
        EXPECT_FALSE(shader.AddParameterBlock(nullptr));
        for (std::uint32_t k = 0; k < 4; ++k) {
            ASSERT_TRUE(shader.AddParameterBlock(pShared)) << k;
            EXPECT_EQ(shader.m_apParameterBlocks[k], pShared);
        }
        EXPECT_EQ(pShared->m_nRefCount, 5u) << "one reference per slot";
        EXPECT_FALSE(shader.AddParameterBlock(pFifth));
        EXPECT_EQ(pFifth->m_nRefCount, 1u) << "a refused block gains no reference";
    }
    EXPECT_EQ(pShared->m_nRefCount, 1u) << "the destroyed shader dropped its four";
}

TEST(ShaderObject, ParameterBlocksFillTheFirstEmptySlot)
{
    CBlocks blocks;
    ShaderParameterBlock* const pFirst = blocks.Make();
    ShaderParameterBlock* const pSecond = blocks.Make();
    CStandardShader shader;
    ASSERT_TRUE(shader.AddParameterBlock(pFirst));
    ASSERT_TRUE(shader.AddParameterBlock(pFirst));
    ReleaseShaderParameterBlock(shader.m_apParameterBlocks[0]);
    shader.m_apParameterBlocks[0] = nullptr;
    ASSERT_TRUE(shader.AddParameterBlock(pSecond));
    EXPECT_EQ(shader.m_apParameterBlocks[0], pSecond) << "a freed slot is taken again first";
    EXPECT_EQ(shader.m_apParameterBlocks[1], pFirst);
}

MaterialTextureList MakeList(std::uint16_t nRecords, std::uint16_t nSlots)
{
    MaterialTextureList list{};
    list.m_nRecordCount = nRecords;
    list.m_nSlotCount = nSlots;
    list.m_nMainRecord = -1;
    for (std::uint16_t k = 0; k < MaterialTextureList::kRecordCount; ++k) {
        list.m_aRecords[k].m_nTextureIndex = static_cast<std::uint16_t>(10 * k);
        list.m_aRecords[k].m_nSlotValue = k;
    }
    return list;
}

TEST(ShaderObject, MaterialTexturesMarkTheListChangedOnlyWhenSeveralTextureOptionsExist)
{
    struct Case {
        const char* what;
        std::uint32_t nAvailability;
        bool bSameList;
        bool bAlreadyChanged;
        bool bChanged;
    };
    const Case cases[] = {
        {"several records, a different list", kShaderSeveralTexture, false, false, true},
        {"several records, the list already stored", kShaderSeveralTexture, true, false, false},
        {"one record, a different list", kShaderAvailableTexture, false, false, false},
        {"no texture options, a different list", 0, false, false, false},
        {"the bit already set stays set", kShaderSeveralTexture, true, true, true},
    };
    for (const Case& c : cases) {
        CStandardShader shader;
        // Variants are not validated here, so the availability alone decides.
        shader.m_nStateFlags = kShaderStateDecodeTextureSlots | (c.bAlreadyChanged ? 0x80u : 0u);
        shader.m_nAvailabilityFlags = c.nAvailability;
        const MaterialTextureList stored = MakeList(2, 2);
        shader.m_materialTextures = stored;
        MaterialTextureList list = stored;
        if (!c.bSameList) list.m_aRecords[1].m_anBlendModes[1] = 4;
        EXPECT_TRUE(shader.SetMaterialTextures(list, nullptr, 0)) << c.what;
        EXPECT_EQ((shader.m_nStateFlags & kShaderStateTextureListChanged) != 0, c.bChanged) << c.what;
        EXPECT_EQ(std::memcmp(&shader.m_materialTextures, &list, sizeof(list)), 0) << c.what << ": stored";
    }
}

TEST(ShaderObject, MaterialTexturesOffsetOnlyTheCountedRecords)
{
    struct Case {
        std::uint16_t nRecords;
        std::uint32_t nOffset;
        std::uint32_t nRaised; // records whose index is raised
    };
    const Case cases[] = {{2, 3, 2}, {2, 0, 0}, {0, 3, 0}, {16, 1, 16},
                          // A count beyond the 16 records raises the 16.
                          {0xffff, 2, 16}};
    for (const Case& c : cases) {
        CStandardShader shader;
        const MaterialTextureList list = MakeList(c.nRecords, 1);
        shader.SetMaterialTextures(list, nullptr, c.nOffset);
        for (std::uint32_t k = 0; k < MaterialTextureList::kRecordCount; ++k) {
            const std::uint32_t nWant = 10 * k + (k < c.nRaised ? c.nOffset : 0);
            EXPECT_EQ(shader.m_materialTextures.m_aRecords[k].m_nTextureIndex, nWant)
                << c.nRecords << " records, offset " << c.nOffset << ", record " << k;
        }
        EXPECT_EQ(list.m_aRecords[0].m_nTextureIndex, 0u) << "the caller's list is left alone";
    }
}

TEST(ShaderObject, MaterialTexturesAskForCollectionAndFollowTheShadowFlags)
{
    CStandardShader shader;
    shader.m_nStateFlags = 0;
    for (std::uint32_t k = 0; k < kShaderSlotArraySize; ++k) shader.m_apSlotTextures[k] = nullptr;
    shader.m_lightingOptions.m_anWords[8] = 4;
    shader.SetMaterialTextures(MakeList(1, 1), nullptr, 0);
    EXPECT_EQ(shader.m_nStateFlags, kShaderStateCollectSlots | kShaderStateBindMaterialTextures |
                                        kShaderStateBindShadowTextures);
    for (std::uint32_t k = 0; k < kShaderTextureSlotCount; ++k)
        EXPECT_EQ(shader.m_apSlotTextures[k], kUnsetSlotTexture) << k;
    EXPECT_EQ(shader.m_apSlotTextures[kShaderTextureSlotCount], nullptr) << "the unbound entry is not a slot";

    shader.m_lightingOptions.m_anWords[8] = 0;
    shader.SetMaterialTextures(MakeList(1, 1), nullptr, 0);
    EXPECT_EQ(shader.m_nStateFlags & kShaderStateBindShadowTextures, 0u) << "no shadow flags: cleared";
}

TEST(ShaderParameterRows, RowsAreFoundByHintThenByNodePosition)
{
    CBlocks blocks;
    const ShaderParameterBlock* const pBlock = blocks.Make(&kTwoNodes);
    struct Case {
        const char* what;
        std::uint32_t nId;
        const char* pszName;
        std::int32_t nRow;
    };
    const Case cases[] = {
        {"a row hint without a name is taken as it is", 2, nullptr, 2},
        {"a row hint past the block without a name", 9, nullptr, -1},
        {"a row hint whose name matches", 3, "x", 3},
        {"a wrong row hint: node position 1 of the head", 0x100, "x", 3},
        {"node position 1 of the lower node", 0x100, "q", 1},
        {"node position past every node", 0x300, "x", -1},
        {"an unknown name", 0x100, "nope", -1},
        {"table bits are no row hint", 0x8000 | 2, nullptr, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(FindShaderParameterRow(pBlock, c.nId, c.pszName), c.nRow) << c.what;
    EXPECT_EQ(FindShaderParameterRow(nullptr, 0, nullptr), -1);
}

TEST(ShaderObject, SetParameterRoutesByIdToTheOptionBlockAndTheExtraBlocks)
{
    CBlocks blocks;
    const float v[4] = {1, 2, 3, 4};
    struct Case {
        const char* what;
        std::uint32_t nId;
        const char* pszName;
        bool bOptionBlock;
        bool bResult;
        int nWritten; // -1 the option block, 0-3 a parameter block, -2 none
    };
    const Case cases[] = {
        {"an own id with its row as hint", 5, nullptr, true, true, -1},
        {"an own id by name at its node position", 0x500, "x", true, true, -1},
        {"an own id the option block lacks: the extra blocks last", 0x505, "x", false, true, 0},
        {"a name at no hinted place is not searched for", 0, "x", true, false, -2},
        {"0x3fff hints at nothing", 0x3fff, "x", false, false, -2},
        {"0x4000 known nowhere", 0x4000, "nope", true, false, -2},
        {"0x4005 names parameter block 0", 0x4005, "x", true, true, 0},
        {"0x8005 names parameter block 1", 0x8005, "x", true, true, 1},
        {"0xc005 names parameter block 2", 0xc005, "x", true, true, 2},
    };
    for (const Case& c : cases) {
        CStandardShader shader;
        ShaderParameterBlock* const pOption = blocks.Make();
        if (c.bOptionBlock) shader.m_pOptionBlock = pOption;
        ShaderParameterBlock* apBlocks[4];
        for (ShaderParameterBlock*& pBlock : apBlocks) {
            pBlock = blocks.Make();
            shader.AddParameterBlock(pBlock);
        }
        EXPECT_EQ(shader.SetParameter(c.nId, 0, 1, v, c.pszName), c.bResult) << c.what;
        EXPECT_EQ(RowComponent(pOption, 5, 2), c.nWritten == -1 ? 3.0f : 0.0f) << c.what;
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(RowComponent(apBlocks[b], 5, 2), c.nWritten == b ? 3.0f : 0.0f) << c.what << ", block " << b;
    }
}

TEST(ShaderObject, GenericParametersStartAtTheNamedBlockAndGoOnCyclically)
{
    CBlocks blocks;
    const float v[4] = {7, 7, 7, 7};
    struct Case {
        bool abPresent[4];
        int nWritten;
    };
    // Id 0x8005 names parameter block 1: then 2, 3 and 0 are tried.
    const Case cases[] = {
        {{true, true, true, true}, 1},
        {{true, false, true, true}, 2},
        {{true, false, false, true}, 3},
        {{true, false, false, false}, 0},
        {{false, false, false, false}, -1},
    };
    for (const Case& c : cases) {
        CStandardShader shader;
        ShaderParameterBlock* apBlocks[4] = {};
        for (int b = 0; b < 4; ++b) {
            if (!c.abPresent[b]) continue;
            apBlocks[b] = blocks.Make();
            shader.m_apParameterBlocks[b] = apBlocks[b];
            ++apBlocks[b]->m_nRefCount; // the slot's reference
        }
        EXPECT_EQ(shader.SetParameterGeneric(0x8005, 0, 1, v, "x"), c.nWritten >= 0) << c.nWritten;
        for (int b = 0; b < 4; ++b) {
            if (!apBlocks[b]) continue;
            EXPECT_EQ(RowComponent(apBlocks[b], 5, 0), b == c.nWritten ? 7.0f : 0.0f) << c.nWritten << "/" << b;
        }
    }
}

TEST(ShaderObject, AnExtraBlockIdWithoutANameNeverWritesAnOwnRow)
{
    // The low bits of 0x4005 hint at a row of parameter block 0; the option
    // block's row 5 is another parameter and stays as it is.
    CBlocks blocks;
    CStandardShader shader;
    shader.m_pOptionBlock = blocks.Make();
    const float v[4] = {1, 1, 1, 1};
    EXPECT_FALSE(shader.SetParameter(0x4005, 0, 1, v, nullptr));
    EXPECT_EQ(shader.m_pOptionBlock->m_nDirtyMask & (std::uint64_t{1} << 5), 0u);
    EXPECT_EQ(RowComponent(shader.m_pOptionBlock, 5, 0), 0.0f);
}

TEST(ShaderObject, ArrayRowsAreWrittenFromTheFirstElement)
{
    CBlocks blocks;
    CStandardShader shader;
    shader.m_pOptionBlock = blocks.Make();
    std::vector<float> data(16, 0.0f);
    AttachParameterDataKind2(shader.m_pOptionBlock, 7, data.data(), 64);
    const float v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(shader.SetParameter(7, 1, 2, v, "arr"));
    const std::vector<float> want = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0};
    EXPECT_EQ(data, want);
    EXPECT_NE(shader.m_pOptionBlock->m_nDirtyMask & (std::uint64_t{1} << 7), 0u);
}

// ---- Destruction ---------------------------------------------------------------------

datawriters::CShaderArchiveWriter OneEntryArchive()
{
    datawriters::CShaderArchiveWriter w;
    w.m_nEntriesPerCombination = 1;
    w.m_blocks.push_back({0, {}});
    w.m_entries = {{-1, -1, 0}};
    return w;
}

class ShaderObjectTest : public gfxtest::SharedContextFixture {};

TEST_F(ShaderObjectTest, DestructionDropsEveryReferenceAndLeavesNoCurrentShader)
{
    datawriters::CShaderArchiveWriter writer = OneEntryArchive();
    const std::vector<std::uint8_t> bytes = writer.Build();
    testsupport::CCountingAllocator archiveAllocator;
    ShaderArchive* const pArchive = gfxtest::LoadFixtureArchive(bytes, &archiveAllocator);
    ASSERT_NE(pArchive, nullptr);
    CBlocks blocks;
    ShaderParameterBlock* const pBlock = blocks.Make();

    testsupport::CCountingAllocator shaderAllocator;
    void* const pMemory = shaderAllocator.Allocate(sizeof(CStandardShader), nullptr);
    CShader* const pShader = new (pMemory) CStandardShader();
    pShader->m_pAllocator = &shaderAllocator;
    pShader->m_pDevice = m_pDevice;
    AddRefLocked(m_pDevice);
    pShader->m_pArchive = pArchive;
    pArchive->AddRef();
    pShader->m_pSharedContext = m_pContext;
    AddRefLocked(m_pContext);
    ASSERT_TRUE(pShader->AddParameterBlock(pBlock));
    m_pContext->SetCurrentShader(pShader);
    const std::int32_t nDeviceCount = m_pDevice->GetRefCount();
    const std::int32_t nContextCount = m_pContext->GetRefCount();

    EXPECT_EQ(pShader->Release(), 0);
    EXPECT_EQ(m_pContext->GetCurrentShader(), nullptr) << "the destroyed shader is nobody's current shader";
    EXPECT_EQ(m_pContext->GetBlock(kShaderBlockFirstParameter), nullptr);
    EXPECT_EQ(m_pContext->GetRefCount(), nContextCount - 1);
    EXPECT_EQ(m_pDevice->GetRefCount(), nDeviceCount - 1);
    EXPECT_EQ(pArchive->GetRefCount(), 1);
    EXPECT_EQ(pBlock->m_nRefCount, 1u);
    EXPECT_EQ(shaderAllocator.GetLiveBlocks(), 0) << "DeleteThis gave the memory back";
    pArchive->Release();
    EXPECT_EQ(archiveAllocator.GetLiveBlocks(), 0);
}

TEST_F(ShaderObjectTest, TheTextureSetIsCountedReplacedAndDroppedByUnbind)
{
    TextureSlotTable* const pFirst = CreateTextureSlotTable(m_pDevice, nullptr, 1);
    TextureSlotTable* const pSecond = CreateTextureSlotTable(m_pDevice, nullptr, 1);
    ASSERT_TRUE(pFirst && pSecond);
    {
        CStandardShader shader;
        shader.SetMaterialTextures(MakeList(1, 1), pFirst, 0);
        EXPECT_EQ(shader.m_pTextureSet, pFirst);
        EXPECT_EQ(pFirst->GetRefCount(), 2);
        shader.SetMaterialTextures(MakeList(1, 1), pSecond, 0);
        EXPECT_EQ(pFirst->GetRefCount(), 1) << "the replaced set is dropped";
        EXPECT_EQ(pSecond->GetRefCount(), 2);
        shader.SetMaterialTextures(MakeList(1, 1), pSecond, 0);
        EXPECT_EQ(pSecond->GetRefCount(), 2) << "the same set again keeps one reference";

        shader.m_nStateFlags = 0;
        shader.Unbind();
        EXPECT_EQ(shader.m_pTextureSet, nullptr);
        EXPECT_EQ(pSecond->GetRefCount(), 1);
        EXPECT_EQ(shader.m_nStateFlags, kShaderStateCollectSlots | kShaderStateTextureListChanged |
                                            kShaderStateBindMaterialTextures);
        shader.m_nStateFlags = 0;
        shader.UnbindCompute(nullptr);
        EXPECT_EQ(shader.m_nStateFlags, 0u) << "no set held: nothing to collect again";

        shader.SetMaterialTextures(MakeList(1, 1), pFirst, 0);
        EXPECT_EQ(pFirst->GetRefCount(), 2);
    }
    EXPECT_EQ(pFirst->GetRefCount(), 1) << "destruction drops the set";
    EXPECT_EQ(pFirst->Release(), 0);
    EXPECT_EQ(pSecond->Release(), 0);
}

TEST_F(ShaderObjectTest, AShaderThatIsNotCurrentLeavesTheCurrentShaderAlone)
{
    CStandardShader current;
    m_pContext->SetCurrentShader(&current);
    {
        CStandardShader other;
    }
    EXPECT_EQ(m_pContext->GetCurrentShader(), &current);
    m_pContext->SetCurrentShader(nullptr);
}

} // namespace
