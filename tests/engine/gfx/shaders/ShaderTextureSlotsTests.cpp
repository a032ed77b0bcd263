// Texture slots of a shader over a headless device: the collectors (slot
// values and textures from the material list and its texture set, with and
// without per-kind decoding), the material textures bound by binding id,
// the shadow textures of the view, the slot values pushed to texIdx, and the
// pixel-stage bindings the texture step records.

#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/ShaderTextureSlots.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/engine/gfx/device/CommandStreamBuilder.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using gfxtest::Stream;
using gfxtest::Words;

// A standard shader that keeps the texture-options descriptions it is
// asked to select.
class CTextureSlotShader final : public CStandardShader {
public:
    bool SelectTextureOptions(const ShaderOption5& description) override
    {
        m_requests.push_back(description);
        return true;
    }
    std::vector<ShaderOption5> m_requests;
};

struct Rec {
    std::uint16_t m_nTexture;
    std::uint16_t m_nValue;
    std::uint16_t m_nId0; // binding id, or for slot records: binding id
    std::uint16_t m_nId1; // second binding id, or for slot records: the texture kind
    std::uint16_t m_nBlend1 = 0;
};

MaterialTextureList MakeList(std::uint16_t nSlots, std::int16_t nMain, const std::vector<Rec>& records)
{
    MaterialTextureList list{};
    list.m_nRecordCount = static_cast<std::uint16_t>(records.size());
    list.m_nSlotCount = nSlots;
    list.m_nMainRecord = nMain;
    for (std::size_t i = 0; i < records.size(); ++i) {
        MaterialTextureRecord& r = list.m_aRecords[i];
        r.m_nTextureIndex = records[i].m_nTexture;
        r.m_nSlotValue = records[i].m_nValue;
        r.m_anBindingIds[0] = records[i].m_nId0;
        r.m_anBindingIds[1] = records[i].m_nId1;
        r.m_anBlendModes[1] = records[i].m_nBlend1;
    }
    return list;
}

class TextureSlotTest : public gfxtest::DeviceTest {
protected:
    static constexpr std::uint32_t kTextures = 4;

    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_pContext = ShaderSharedContext::Acquire(m_pDevice, &m_contextAllocator);
        ASSERT_NE(m_pContext, nullptr);
        m_pSet = CreateTextureSlotTable(m_pDevice, nullptr, kTextures);
        ASSERT_NE(m_pSet, nullptr);
        for (std::uint32_t i = 0; i < kTextures; ++i) {
            m_apTextures[i] = CreateTexture(m_pDevice, 8 + i, 8, 1, 0, 0);
            ASSERT_NE(m_apTextures[i], nullptr);
            m_pSet->Slots()[i] = &m_apTextures[i]->m_description;
        }
        m_shader.m_pDevice = m_pDevice;
        m_shader.m_pSharedContext = m_pContext;
        // As the shader's set-up leaves them before enumerating its bindings.
        InitBindingTables(&m_shader.m_bindingTables);
        Take();
    }
    void TearDown() override
    {
        if (m_pDevice && m_pDevice->GetSegments()) m_pDevice->GetSegments()->EndFrame();
        if (m_shader.m_pTextureSet) m_shader.m_pTextureSet->Release();
        m_shader.m_pTextureSet = nullptr;
        m_shader.m_pDevice = nullptr;
        m_shader.m_pSharedContext = nullptr;
        m_shader.m_pArchive = nullptr;
        if (m_pArchive) m_pArchive->Release();
        if (m_pSet) m_pSet->Release();
        for (TextureObject* pTexture : m_apTextures)
            if (pTexture) pTexture->Release();
        while (ShaderSharedContext* pContext = ShaderSharedContext::Current()) ReleaseLocked(pContext);
        EXPECT_EQ(m_contextAllocator.GetLiveBlocks(), 0);
        gfxtest::DeviceTest::TearDown();
    }

    const TextureDescription* T(std::uint32_t i) const { return &m_apTextures[i]->m_description; }
    ShaderParameterBlock* General() { return &m_pContext->GetGeneralBlock()->m_block; }
    bool Dirty(std::int32_t nRow) { return (General()->m_nDirtyMask >> nRow) & 1u; }
    SVector4 InlineVector(std::int32_t nRow)
    {
        SVector4 v;
        std::memcpy(&v, General()->Entry(static_cast<std::uint32_t>(nRow)).m_anInline, sizeof v);
        return v;
    }
    float InlineFloat(std::int32_t nRow)
    {
        return std::bit_cast<float>(General()->Entry(static_cast<std::uint32_t>(nRow)).m_anInline[0]);
    }
    void SetTextureOptions(std::uint32_t nFlags, std::uint32_t nCount)
    {
        m_shader.m_textureOptions.m_nFlags = nFlags;
        m_shader.m_textureOptions.m_nCount = nCount;
    }
    // An archive whose pixel programs have the profile code given, held by
    // the shader (one plain reference, dropped by the fixture).
    void UsePixelProfile(std::uint32_t nProfile)
    {
        datawriters::CShaderArchiveWriter w;
        w.m_blocks.push_back({0, {}});
        w.m_entries = {{-1, -1, 0}};
        std::vector<std::uint8_t> bytes = w.Build();
        datawriters::PatchArchiveWord(&bytes, kHeaderPixelProfile, nProfile);
        CMemoryInputStream stream;
        stream.Open(bytes.data(), 0, bytes.size());
        if (m_pArchive) m_pArchive->Release();
        m_pArchive = ReadShaderArchive(&stream, &m_archiveAllocator);
        ASSERT_NE(m_pArchive, nullptr);
        m_shader.m_pArchive = m_pArchive;
    }
    // The words recorded since the last look.
    Words Take()
    {
        std::uint32_t* const pCursor = m_pDevice->GetSegments()->GetCursor()->m_pNext;
        Words words;
        if (m_pMark && pCursor >= m_pMark) words.assign(m_pMark, pCursor);
        m_pMark = pCursor;
        return words;
    }
    static Stream& Bind(Stream& s, std::uint32_t nSlot, const TextureDescription* pTexture)
    {
        const std::uint64_t nKey = pTexture ? (std::uint64_t{pTexture->m_anSamplerWords[0]} |
                                               std::uint64_t{pTexture->m_anSamplerWords[1]} << 16 |
                                               std::uint64_t{pTexture->m_nSamplerExtra} << 32)
                                            : kDefaultSamplerKey;
        return s.Command(kCmdBindTexture, kPixelStage, nSlot)
            .Qword(nKey)
            .Pointer(pTexture ? pTexture->m_views[pTexture->ActiveViewSet()].Get() : nullptr);
    }
    void MarkAllUnset()
    {
        for (const TextureDescription*& pSlot : m_shader.m_apSlotTextures) pSlot = kUnsetSlotTexture;
    }

    testsupport::CCountingAllocator m_contextAllocator;
    testsupport::CCountingAllocator m_archiveAllocator;
    CGraphicsDevice* m_pDevice = nullptr;
    ShaderSharedContext* m_pContext = nullptr;
    ShaderArchive* m_pArchive = nullptr;
    TextureSlotTable* m_pSet = nullptr;
    TextureObject* m_apTextures[kTextures] = {};
    CTextureSlotShader m_shader;
    std::uint32_t* m_pMark = nullptr;
};

// ---- The bindings the texture step records -----------------------------------------------

TEST_F(TextureSlotTest, OnlySlotsThatAreNotUnsetAreBoundAndTheDeviceDropsRepeats)
{
    m_shader.m_nStateFlags = 0;
    MarkAllUnset();
    m_shader.m_apSlotTextures[0] = T(0);
    m_shader.m_apSlotTextures[2] = T(1);
    CommitTextureSlots(m_shader);
    Stream want;
    Bind(want, 0, T(0));
    Bind(want, 2, T(1));
    EXPECT_EQ(Take(), want.Get()) << "slot 1 is still unset and records nothing";

    m_shader.m_apSlotTextures[2] = nullptr;
    CommitTextureSlots(m_shader);
    Stream none;
    Bind(none, 2, nullptr);
    EXPECT_EQ(Take(), none.Get()) << "a slot holding none is bound as none";
    CommitTextureSlots(m_shader);
    EXPECT_TRUE(Take().empty()) << "nothing changed: the device's cache filters every binding";

    m_shader.m_apSlotTextures[16] = T(3);
    CommitTextureSlots(m_shader);
    EXPECT_TRUE(Take().empty()) << "the seventeenth entry is never bound";
}

// ---- CollectTextureSlotValues ---------------------------------------------------------------

TEST_F(TextureSlotTest, CollectionFillsTheTextureOptionSlotsFromTheList)
{
    // A case: texture flags and slot count of the options in force, the
    // list, the texture count of the set (its storage always holds all four
    // textures; -1: no set), then the count returned, the slot values and
    // the slot textures (-1: none) expected.
    struct Case {
        std::string m_name;
        std::uint32_t m_nFlags, m_nCount;
        MaterialTextureList m_list;
        std::int32_t m_nSetCount;
        std::uint32_t m_nResult;
        std::vector<float> m_values;
        std::vector<int> m_textures;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"2 slots under a count of 4", 0, 4,
         MakeList(2, -1, {{1, 5, 0, 0}, {3, 9, 0, 0}}), 4, 4, {5, 9, 2, 3}, {1, 3, -1, -1}},
        {"texture index at and far beyond the set's count", 0, 3,
         MakeList(3, -1, {{3, 1, 0, 0}, {0xFFFF, 2, 0, 0}, {2, 3, 0, 0}}), 3, 3, {1, 2, 3}, {-1, -1, 2}},
        {"no texture set", 0, 3,
         MakeList(2, -1, {{1, 5, 0, 0}, {3, 9, 0, 0}}), -1, 3, {0, 1, 2}, {-1, -1, -1}},
        {"main record with its value", 0xa0, 2,
         MakeList(2, 2, {{0, 4, 0, 0}, {1, 6, 0, 0}, {3, 7, 0, 0}}), 4, 3, {4, 6, 7}, {0, 1, 3}},
        {"main record 0 under 0x100 gives no texture", 0x1a0, 1,
         MakeList(1, 0, {{2, 3, 0, 0}}), 4, 2, {3, 3}, {2, -1}},
        {"main record 0 of a list without slots, even under 0x140", 0x1e0, 0,
         MakeList(0, 0, {{2, 3, 0, 0}}), 4, 1, {3}, {2}},
        {"no main record", 0xa0, 1,
         MakeList(1, -1, {{2, 3, 0, 0}}), 4, 2, {3, 0}, {2, -1}},
        {"main index past the 16 records", 0xa0, 1,
         MakeList(1, 40, {{2, 3, 0, 0}}), 4, 2, {3, 0}, {2, -1}},
        {"main texture without its value", 0x20, 1,
         MakeList(1, 1, {{2, 3, 0, 0}, {1, 8, 0, 0}}), 4, 1, {3}, {2, 1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SetTextureOptions(c.m_nFlags, c.m_nCount);
        m_pSet->m_nSlotCount = c.m_nSetCount < 0 ? static_cast<std::int32_t>(kTextures) : c.m_nSetCount;
        float afValues[kShaderTextureSlotCount] = {};
        const TextureDescription* apSlots[kShaderSlotArraySize];
        std::fill(std::begin(apSlots), std::end(apSlots), kUnsetSlotTexture);
        const std::uint32_t n = CollectTextureSlotValues(
            m_shader, c.m_list, c.m_nSetCount < 0 ? nullptr : m_pSet, afValues, apSlots);
        EXPECT_EQ(n, c.m_nResult) << c.m_name;
        for (std::size_t i = 0; i < c.m_values.size(); ++i)
            EXPECT_EQ(afValues[i], c.m_values[i]) << c.m_name << " value " << i;
        for (std::size_t i = 0; i < c.m_textures.size(); ++i)
            EXPECT_EQ(apSlots[i],
                      c.m_textures[i] < 0 ? nullptr : T(static_cast<std::uint32_t>(c.m_textures[i])))
                << c.m_name << " slot " << i;
        EXPECT_EQ(apSlots[c.m_textures.size()], kUnsetSlotTexture) << c.m_name << ": nothing past the slots";
    }
    m_pSet->m_nSlotCount = kTextures;
}

TEST_F(TextureSlotTest, ASlotCountFromTheArchivePastTheSixteenSlotsIsCut)
{
    SetTextureOptions(0xa0, 40);
    float afValues[kShaderTextureSlotCount] = {};
    const TextureDescription* apSlots[kShaderSlotArraySize];
    std::fill(std::begin(apSlots), std::end(apSlots), kUnsetSlotTexture);
    MaterialTextureList list = MakeList(16, 0, {});
    list.m_nRecordCount = 16;
    EXPECT_EQ(CollectTextureSlotValues(m_shader, list, m_pSet, afValues, apSlots), 16u);
    EXPECT_EQ(apSlots[16], kUnsetSlotTexture) << "no main slot past the 16";
}

// ---- Collection with decoding ---------------------------------------------------------------

TEST_F(TextureSlotTest, DecodingCollectionWritesTheKindsDecodeValuesHalvedForOldProfiles)
{
    constexpr float kS = 128.0f / 127.0f, kB = 255.0f / 128.0f, kW = 255.0f / 127.0f;
    struct Case {
        std::uint16_t m_nKind;
        std::uint32_t m_nProfile;
        SVector4 m_want;
    };
    const Case cases[] = {
        {4, 0x10002, {-kS / 2, kB / 2, 0, kW / 2}},
        {4, 0x10010, {-kS, kB, 0, kW}},
        {1, 0x10002, {0.5f, 0.5f, 0, 0}},
        {1, 0x10041, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        UsePixelProfile(c.m_nProfile);
        SetTextureOptions(0, 1);
        float afValues[kShaderTextureSlotCount] = {};
        const TextureDescription* apSlots[kShaderSlotArraySize] = {};
        const MaterialTextureList list = MakeList(1, -1, {{2, 0, 0, c.m_nKind}});
        EXPECT_EQ(CShader::CollectTextureSlotsWithDecode(m_shader, list, m_pSet, afValues, apSlots), 1u);
        const SVector4 got = InlineVector(kRow_vSAMap);
        const std::string what =
            "kind " + std::to_string(c.m_nKind) + " profile " + std::to_string(c.m_nProfile);
        EXPECT_FLOAT_EQ(got.x, c.m_want.x) << what;
        EXPECT_FLOAT_EQ(got.y, c.m_want.y) << what;
        EXPECT_FLOAT_EQ(got.z, c.m_want.z) << what;
        EXPECT_FLOAT_EQ(got.w, c.m_want.w) << what;
        EXPECT_EQ(apSlots[0], T(2)) << what;
    }

    // The same values again leave the row clean.
    General()->m_nDirtyMask = 0;
    float afValues[kShaderTextureSlotCount] = {};
    const TextureDescription* apSlots[kShaderSlotArraySize] = {};
    CShader::CollectTextureSlotsWithDecode(m_shader, MakeList(1, -1, {{2, 0, 0, 1}}), m_pSet, afValues,
                                           apSlots);
    EXPECT_FALSE(Dirty(kRow_vSAMap));
    EXPECT_FALSE(Dirty(kRow_nStageNum));
}

TEST_F(TextureSlotTest, DecodingCollectionTakesPlainRecordsOfBlendModeFourInOrder)
{
    UsePixelProfile(0x10041);
    SetTextureOptions(0, 5);
    m_shader.m_nAvailabilityFlags = kShaderSeveralTexture;
    m_shader.m_nStateFlags |= kShaderStateTextureListChanged;
    // Record 0 (kind 4) fills slot 0; records 1-4: kind 1 with blend 4 are
    // taken (one of them with a texture index outside the set), the others
    // skipped.
    const MaterialTextureList list =
        MakeList(1, -1, {{0, 0, 0, 4}, {1, 1, 0, 1, 4}, {2, 9, 0, 2, 4}, {3, 3, 0, 1, 2}, {60, 5, 0, 1, 4}});
    float afValues[kShaderTextureSlotCount];
    std::fill(std::begin(afValues), std::end(afValues), -1.0f);
    const TextureDescription* apSlots[kShaderSlotArraySize];
    std::fill(std::begin(apSlots), std::end(apSlots), kUnsetSlotTexture);

    EXPECT_EQ(CShader::CollectTextureSlotsWithDecode(m_shader, list, m_pSet, afValues, apSlots), 5u)
        << "at least the texture-options slot count";
    const std::vector<float> wantValues = {0, 1, 5, 0, 0};
    const std::vector<const TextureDescription*> wantSlots = {T(0), T(1), nullptr, nullptr, nullptr};
    EXPECT_EQ(std::vector<float>(afValues, afValues + 5), wantValues);
    EXPECT_EQ(std::vector<const TextureDescription*>(apSlots, apSlots + 5), wantSlots);
    EXPECT_EQ(apSlots[5], kUnsetSlotTexture);
    EXPECT_EQ(InlineFloat(kRow_nStageNum), 3.0f);

    // Slot 2 holds value 5: reordered. The record in force (count 5, no
    // 0x100 for the kind-4 first record) does not fit: re-selected.
    ASSERT_EQ(m_shader.m_requests.size(), 1u);
    const ShaderOption5& request = m_shader.m_requests[0];
    EXPECT_EQ(request.m_nFlags, 0x108u);
    EXPECT_EQ(request.m_nCount, 3u);
    EXPECT_EQ(request.m_nTag, 4);
    EXPECT_EQ(request.m_anPairs[0][0], 4);
    EXPECT_EQ(request.m_anPairs[1][1], 4);
    EXPECT_EQ(request.m_anPairs[2][0], 0) << "one pair per filled slot";
    EXPECT_EQ(m_shader.m_nStateFlags & kShaderStateTextureListChanged, 0u);
}

TEST_F(TextureSlotTest, DecodingCollectionKeepsTextureOptionsThatFit)
{
    struct Case {
        std::string m_name;
        std::uint32_t m_nFlags, m_nCount;
        std::uint32_t m_nAvailability;
        bool m_bReselect;
    };
    const Case cases[] = {
        {"the count equals the slots filled", 0x100, 2, kShaderSeveralTexture, false},
        {"more slots under 0x1", 0x101, 4, kShaderSeveralTexture, false},
        {"more slots without 0x1", 0x100, 4, kShaderSeveralTexture, true},
        {"kind 4 first needs 0x100", 0, 2, kShaderSeveralTexture, true},
        {"a single record is never re-selected", 0, 7, kShaderAvailableTexture, false},
    };
    for (const Case& c : cases) {
        m_shader.m_requests.clear();
        SetTextureOptions(c.m_nFlags, c.m_nCount);
        m_shader.m_nAvailabilityFlags = c.m_nAvailability;
        m_shader.m_nStateFlags |= kShaderStateTextureListChanged;
        float afValues[kShaderTextureSlotCount] = {};
        const TextureDescription* apSlots[kShaderSlotArraySize] = {};
        CShader::CollectTextureSlotsWithDecode(m_shader, MakeList(1, -1, {{0, 0, 0, 4}, {1, 1, 0, 1, 4}}),
                                               m_pSet, afValues, apSlots);
        EXPECT_EQ(m_shader.m_requests.size(), c.m_bReselect ? 1u : 0u) << c.m_name;
    }
}

TEST_F(TextureSlotTest, DecodingCollectionOfAnEmptyListOrWithoutASet)
{
    SetTextureOptions(0, 3);
    SetFloatConstant(General(), kRow_nStageNum, 4.0f);
    float afValues[kShaderTextureSlotCount] = {7, 7, 7, 7};
    const TextureDescription* apSlots[kShaderSlotArraySize] = {T(0), T(0), T(0), T(0)};
    EXPECT_EQ(
        CShader::CollectTextureSlotsWithDecode(m_shader, MakeList(0, -1, {}), m_pSet, afValues, apSlots), 0u);
    EXPECT_EQ(InlineFloat(kRow_nStageNum), 0.0f);
    EXPECT_EQ(apSlots[0], T(0)) << "an empty list collects nothing";

    EXPECT_EQ(CShader::CollectTextureSlotsWithDecode(m_shader, MakeList(1, -1, {{0, 0, 0, 4}}), nullptr,
                                                     afValues, apSlots),
              3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(apSlots[i], nullptr) << i;
        EXPECT_EQ(afValues[i], 0.0f) << i;
    }
    EXPECT_EQ(apSlots[3], T(0));
}

// ---- Material textures bound by binding id --------------------------------------------------

TEST_F(TextureSlotTest, MaterialTexturesGoToTheSlotsTheirBindingIdsName)
{
    InitBindingTables(&m_shader.m_bindingTables);
    static const char kName[] = "sNormal";
    static const char kOther[] = "sDetail";
    ASSERT_TRUE(SetPrimaryBinding(&m_shader.m_bindingTables, 128, 3, 1, kName));
    ASSERT_TRUE(SetSecondaryBinding(&m_shader.m_bindingTables, 20, 5, 2, kOther));
    // Record 0 is the list's slot; records 1-3 are bound by id: 1 by the
    // first table (id 128) and the second (id 20), 2 by an id no binding
    // names, 3 with a texture index outside the set.
    m_shader.m_materialTextures =
        MakeList(1, -1, {{0, 0, 0, 0}, {2, 6, 128, 20}, {3, 4, 130, 131}, {99, 2, 130, 131}});
    m_shader.m_pTextureSet = m_pSet;
    m_pSet->AddRef();
    MarkAllUnset();
    m_shader.m_nStateFlags = 0;

    CStandardShader::BindMaterialTextures(m_shader);
    EXPECT_EQ(m_shader.m_apSlotTextures[3], T(2));
    EXPECT_EQ(m_shader.m_apSlotTextures[5], T(2));
    EXPECT_EQ(m_shader.m_afSlotValues[1], 6.0f);
    EXPECT_EQ(m_shader.m_afSlotValues[2], 6.0f);
    EXPECT_EQ(m_shader.m_apSlotBindingData[3], kName);
    EXPECT_EQ(m_shader.m_apSlotBindingData[5], kOther);
    EXPECT_EQ(m_shader.m_bindingTables.m_aPrimary[BindingEntryIndex(128)].m_nWord, 1u);
    EXPECT_EQ(m_shader.m_bindingTables.m_aSecondary[BindingEntryIndex(20)].m_nWord, 1u);
    EXPECT_EQ(m_shader.m_apSlotTextures[kShaderTextureSlotCount], nullptr)
        << "unassigned ids land in the seventeenth entry (the last record's texture: none)";
    EXPECT_EQ(m_shader.m_bindingTables.m_aPrimary[BindingEntryIndex(130)].m_nWord, 3u);
    for (std::uint32_t i : {0u, 1u, 2u, 4u, 6u})
        EXPECT_EQ(m_shader.m_apSlotTextures[i], kUnsetSlotTexture) << i;
    EXPECT_NE(m_shader.m_nStateFlags & kShaderStateSlotValuesChanged, 0u)
        << "a register bound: values changed";

    InitBindingTables(&m_shader.m_bindingTables);
    m_shader.m_nStateFlags = 0;
    CStandardShader::BindMaterialTextures(m_shader);
    EXPECT_EQ(m_shader.m_nStateFlags & kShaderStateSlotValuesChanged, 0u) << "register bound 0";
}

TEST_F(TextureSlotTest, BindingValuesFromTheArchiveOutsideTheSlotsAreNotWrittenPast)
{
    InitBindingTables(&m_shader.m_bindingTables);
    ASSERT_TRUE(SetPrimaryBinding(&m_shader.m_bindingTables, 4, 300, 200, "far"));
    // Second id 100 addresses no entry of the second table.
    m_shader.m_materialTextures = MakeList(0, -1, {{1, 9, 4, 100}});
    m_shader.m_pTextureSet = m_pSet;
    m_pSet->AddRef();
    float afBefore[kShaderTextureSlotCount];
    std::memcpy(afBefore, m_shader.m_afSlotValues, sizeof afBefore);
    CStandardShader::BindMaterialTextures(m_shader);
    EXPECT_EQ(m_shader.m_apSlotTextures[kShaderTextureSlotCount], T(1)) << "a slot past 16: the sink entry";
    EXPECT_EQ(std::memcmp(afBefore, m_shader.m_afSlotValues, sizeof afBefore), 0);
}

// ---- Shadow textures --------------------------------------------------------------------------

TEST_F(TextureSlotTest, ShadowTexturesFillTheShadowSlotsAndTheJitterSlot)
{
    ShadowTextureProvider provider;
    provider.m_nShadowTextureCount = 2;
    provider.m_apShadowTextures[0] = T(0);
    provider.m_apShadowTextures[1] = T(1);
    provider.m_pJitterTexture = T(3);
    struct Case {
        std::string m_name;
        std::uint32_t m_nFirst, m_nCount, m_nShadowFlags;
        std::vector<const TextureDescription*> m_want; // slots 0 to 5
    };
    const TextureDescription* const U = kUnsetSlotTexture;
    const Case cases[] = {
        {"two shadows and the jitter texture", 2, 2, 0x5, {U, U, T(0), T(1), T(3), U}},
        {"no jitter without shadow flag bit 2", 2, 2, 0x1, {U, U, T(0), T(1), U, U}},
        {"a third shadow the provider lacks", 1, 3, 0x1, {U, T(0), T(1), nullptr, U, U}},
        {"no shadow slots", 0xFFFFFFFFu, 0, 0x5, {U, U, U, U, U, U}},
    };
    for (const Case& c : cases) {
        MarkAllUnset();
        m_shader.m_nFirstShadowSlot = c.m_nFirst;
        m_shader.m_nShadowCount = c.m_nCount;
        m_shader.m_lightingOptions.m_anWords[8] = c.m_nShadowFlags;
        BindShadowTextures(m_shader, &provider, m_shader.m_apSlotTextures);
        EXPECT_EQ(
            std::vector<const TextureDescription*>(m_shader.m_apSlotTextures, m_shader.m_apSlotTextures + 6),
            c.m_want)
            << c.m_name;
    }

    // Shadow slots at the end of the 16: nothing is written past them.
    MarkAllUnset();
    m_shader.m_nFirstShadowSlot = 15;
    m_shader.m_nShadowCount = 2;
    m_shader.m_lightingOptions.m_anWords[8] = 0x4;
    provider.BindTextures(m_shader);
    EXPECT_EQ(m_shader.m_apSlotTextures[15], T(0));
    EXPECT_EQ(m_shader.m_apSlotTextures[16], kUnsetSlotTexture);
}

// ---- Slot values to texIdx --------------------------------------------------------------------

TEST_F(TextureSlotTest, SlotValuesReachTexIdxOnlyWhenTheProgramsReadThemAndTheyChanged)
{
    float* const pTexIdx = m_pContext->Data().m_avTexIdx;
    for (std::uint32_t i = 0; i < kShaderTextureSlotCount; ++i)
        m_shader.m_afSlotValues[i] = static_cast<float>(10 + i);
    m_shader.m_nCollectedSlotCount = 12; // more than texIdx holds: compared as far as it reaches
    struct Case {
        std::string m_name;
        std::uint32_t m_nFlags;
        bool m_bWritten;
    };
    const Case cases[] = {
        {"texture flags without 0x200 or 0x8", 0x20, false},
        {"0x200", 0x200, true},
        {"0x8, the same values again", 0x8, false},
    };
    for (const Case& c : cases) {
        General()->m_nDirtyMask = 0;
        SetTextureOptions(c.m_nFlags, 2);
        m_shader.m_nStateFlags = kShaderStateSlotValuesChanged;
        PushTextureSlotValues(m_shader);
        EXPECT_EQ(Dirty(kRow_texIdx), c.m_bWritten) << c.m_name;
        EXPECT_EQ(m_shader.m_nStateFlags & kShaderStateSlotValuesChanged, 0u) << c.m_name;
    }
    EXPECT_EQ(std::vector<float>(pTexIdx, pTexIdx + 8), std::vector<float>({10, 11, 12, 13, 14, 15, 16, 17}));
    const ShaderParameterEntry& row = General()->Entry(kRow_texIdx);
    EXPECT_EQ(row.m_nFirstDirty, 0u);
    EXPECT_GE(row.m_nDirtyCount, 2u);

    // A change past the collected count and the register bound is not seen.
    General()->m_nDirtyMask = 0;
    m_shader.m_nCollectedSlotCount = 2;
    m_shader.m_bindingTables.m_nRegisterBound = 3;
    m_shader.m_afSlotValues[5] = 99.0f;
    PushTextureSlotValues(m_shader);
    EXPECT_FALSE(Dirty(kRow_texIdx));
    m_shader.m_afSlotValues[2] = 98.0f;
    PushTextureSlotValues(m_shader);
    EXPECT_TRUE(Dirty(kRow_texIdx)) << "within the register bound";
    EXPECT_EQ(pTexIdx[5], 99.0f) << "a push copies all eight";
}

// ---- The whole texture step -------------------------------------------------------------------

TEST_F(TextureSlotTest, TheTextureStepCollectsOnceAndRecordsTheSlots)
{
    SetTextureOptions(0, 2);
    ASSERT_TRUE(m_shader.SetMaterialTextures(MakeList(2, -1, {{1, 0, 0, 0}, {2, 1, 0, 0}}), m_pSet, 0));
    ShadowTextureProvider provider;
    provider.m_nShadowTextureCount = 1;
    provider.m_apShadowTextures[0] = T(3);
    ViewParameterBlock view;
    view.m_pShadowTextureProvider = &provider;
    m_pContext->SetViewParameters(&view);
    m_shader.m_nFirstShadowSlot = 2;
    m_shader.m_nShadowCount = 1;
    m_shader.m_nStateFlags |= kShaderStateBindShadowTextures;

    CommitTextureSlots(m_shader);
    Stream want;
    Bind(want, 0, T(1));
    Bind(want, 1, T(2));
    Bind(want, 2, T(3));
    EXPECT_EQ(Take(), want.Get());
    EXPECT_EQ(m_shader.m_nCollectedSlotCount, 2u);
    EXPECT_EQ(m_shader.m_nStateFlags & (kShaderStateCollectSlots | kShaderStateBindMaterialTextures |
                                        kShaderStateSlotValuesChanged | kShaderStateBindShadowTextures),
              0u)
        << "every bit consumed";

    // Changing the set's texture behind the shader's back is not collected
    // again until the list is handed over again.
    m_pSet->Slots()[1] = &m_apTextures[0]->m_description;
    CommitTextureSlots(m_shader);
    EXPECT_TRUE(Take().empty());
    ASSERT_TRUE(m_shader.SetMaterialTextures(MakeList(2, -1, {{1, 0, 0, 0}, {2, 1, 0, 0}}), m_pSet, 0));
    CommitTextureSlots(m_shader);
    Stream again;
    Bind(again, 0, T(0));
    EXPECT_EQ(Take(), again.Get()) << "slot 2 lost its shadow texture to the unset mark";
    m_pContext->SetViewParameters(nullptr);
}

TEST_F(TextureSlotTest, BoundMaterialTexturesFollowTheCollectionAndTheirValuesReachTexIdx)
{
    // The programs read texIdx and name one texture by binding id 128 at
    // slot 1, whose value goes to texIdx element 1.
    SetTextureOptions(0x200, 1);
    static const char kName[] = "sNormal";
    ASSERT_TRUE(SetPrimaryBinding(&m_shader.m_bindingTables, 128, 1, 1, kName));
    ASSERT_TRUE(m_shader.SetMaterialTextures(MakeList(1, -1, {{0, 5, 0, 0}, {2, 7, 128, 100}}), m_pSet, 0));

    CommitTextureSlots(m_shader);
    Stream want;
    Bind(want, 0, T(0));
    Bind(want, 1, T(2));
    EXPECT_EQ(Take(), want.Get());
    const float* const pTexIdx = m_pContext->Data().m_avTexIdx;
    EXPECT_EQ(pTexIdx[0], 5.0f);
    EXPECT_EQ(pTexIdx[1], 7.0f) << "the bound texture's value, after the collection";
    EXPECT_TRUE(Dirty(kRow_texIdx));
    EXPECT_EQ(m_shader.m_nStateFlags & (kShaderStateBindMaterialTextures | kShaderStateSlotValuesChanged),
              0u);

    General()->m_nDirtyMask = 0;
    CommitTextureSlots(m_shader);
    EXPECT_TRUE(Take().empty()) << "nothing to collect, bind or push again";
    EXPECT_FALSE(Dirty(kRow_texIdx));
}

TEST_F(TextureSlotTest, AStandardShaderVariantCollectsWithDecoding)
{
    UsePixelProfile(0x10041);
    SetTextureOptions(0, 1);
    m_shader.m_nStateFlags |= kShaderStateDecodeTextureSlots;
    ASSERT_TRUE(m_shader.SetMaterialTextures(MakeList(1, -1, {{2, 0, 0, 1}, {1, 1, 0, 1, 4}}), m_pSet, 0));
    CommitTextureSlots(m_shader);
    EXPECT_EQ(m_shader.m_nCollectedSlotCount, 2u);
    EXPECT_EQ(InlineFloat(kRow_nStageNum), 2.0f);
    Stream want;
    Bind(want, 0, T(2));
    Bind(want, 1, T(1));
    EXPECT_EQ(Take(), want.Get());
}

} // namespace
