// Parameter sets and working words, and the per-draw requests that choose
// option records: skinning, material colour sources and material texture
// lists, with the shared constants each writes.

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "tests/engine/gfx/shaders/SharedContextTestSupport.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

namespace {

using namespace vexa;
using gfxtest::ExpectVector;
using gfxtest::InlineVector;

constexpr std::uint64_t Bit(std::int32_t nRow)
{
    return std::uint64_t{1} << nRow;
}

// A standard shader whose description selectors answer from queues the
// test fills (the record they select and whether it matched exactly), and
// that counts the parameter-set hooks. With m_bCompareWord0 its sets match
// on working word 0 only.
class CTestShader : public CStandardShader {
public:
    template <class TRecord> struct Answer {
        TRecord m_record;
        bool m_bExact;
    };

    bool SelectSkinningOptions(const ShaderOption3& d) override
    {
        m_skinRequests.push_back(d);
        return Take(m_skinAnswers, m_skinningOptions);
    }
    bool SelectMaterialSourceOptions(const ShaderOption4& d) override
    {
        m_sourceRequests.push_back(d);
        return Take(m_sourceAnswers, m_materialSourceOptions);
    }
    bool SelectTextureOptions(const ShaderOption5& d) override
    {
        m_textureRequests.push_back(d);
        return Take(m_textureAnswers, m_textureOptions);
    }
    bool ParameterSetMatches(const std::uint8_t* pSet, const std::uint8_t* pWorking) override
    {
        if (!m_bCompareWord0) return CStandardShader::ParameterSetMatches(pSet, pWorking);
        return std::memcmp(pSet, pWorking, 4) == 0;
    }
    bool SelectParameterSet(std::uint32_t nIndex) override
    {
        m_selected.push_back(nIndex);
        return CStandardShader::SelectParameterSet(nIndex);
    }
    void OnParameterSetMismatch() override { ++m_nMismatches; }

    std::deque<Answer<ShaderOption3>> m_skinAnswers;
    std::deque<Answer<ShaderOption4>> m_sourceAnswers;
    std::deque<Answer<ShaderOption5>> m_textureAnswers;
    std::vector<ShaderOption3> m_skinRequests;
    std::vector<ShaderOption4> m_sourceRequests;
    std::vector<ShaderOption5> m_textureRequests;
    bool m_bCompareWord0 = false;
    std::vector<std::uint32_t> m_selected;
    int m_nMismatches = 0;

private:
    template <class TRecord> static bool Take(std::deque<Answer<TRecord>>& answers, TRecord& record)
    {
        if (answers.empty()) return false;
        record = answers.front().m_record;
        const bool bExact = answers.front().m_bExact;
        answers.pop_front();
        return bExact;
    }
};

// Three parameter sets of two words: {0, 10}, {1, 11}, {2, 12}.
constexpr std::uint32_t kSets[3][2] = {{0, 10}, {1, 11}, {2, 12}};

class ParameterSetTest : public gfxtest::SharedContextFixture {
protected:
    void TearDown() override
    {
        if (m_pArchive) ReleaseLocked(m_pArchive);
        gfxtest::SharedContextFixture::TearDown();
    }

    // An archive with the three sets (one entry each), its pixel profile
    // patched when asked.
    ShaderArchive* LoadArchive(std::uint32_t nPixelProfile = 0)
    {
        datawriters::CShaderArchiveWriter w;
        w.m_nEntriesPerCombination = 1;
        w.m_nOption7Count = 3;
        w.m_option7Block.resize(sizeof kSets);
        std::memcpy(w.m_option7Block.data(), kSets, sizeof kSets);
        w.m_blocks.push_back({0, {}});
        w.m_entries = {{-1, -1, 0}, {-1, -1, 0}, {-1, -1, 0}};
        std::vector<std::uint8_t> bytes = w.Build();
        // The set size is one set's bytes.
        datawriters::PatchArchiveWord(&bytes, kHeaderOption7BlockSize, sizeof kSets[0]);
        if (nPixelProfile) datawriters::PatchArchiveWord(&bytes, kHeaderPixelProfile, nPixelProfile);
        if (m_pArchive) ReleaseLocked(m_pArchive);
        m_pArchive = gfxtest::ReadArchiveBytes(bytes, &m_contextAllocator);
        EXPECT_NE(m_pArchive, nullptr);
        return m_pArchive;
    }

    // The shader as the set-up leaves it: the archive, the shared context,
    // set 0 in both blocks, the given availability flags and a clean state.
    void SetUpShader(CTestShader& shader, std::uint32_t nAvailability = 0)
    {
        shader.m_pArchive = m_pArchive;
        if (m_pArchive) m_pArchive->AddRef();
        shader.m_pSharedContext = m_pContext;
        AddRefLocked(m_pContext);
        shader.m_pSelectedBlock = reinterpret_cast<std::uint8_t*>(m_anSelected);
        shader.m_pWorkingBlock = reinterpret_cast<std::uint8_t*>(m_anWorking);
        shader.m_nParameterSetSize = sizeof m_anSelected;
        std::memcpy(m_anSelected, kSets[0], sizeof m_anSelected);
        std::memcpy(m_anWorking, kSets[0], sizeof m_anWorking);
        shader.m_nAvailabilityFlags = nAvailability;
        shader.m_nStateFlags = 0;
    }

    ShaderParameterBlock* General() { return Block(kSharedBlockGeneral); }
    ShaderParameterBlock* Material() { return Block(kSharedBlockMaterial); }
    ShaderParameterBlock* Transform() { return Block(kSharedBlockTransform); }

    ShaderArchive* m_pArchive = nullptr;
    std::uint32_t m_anSelected[2] = {};
    std::uint32_t m_anWorking[2] = {};
};

// ---- Working words -------------------------------------------------------------------

TEST_F(ParameterSetTest, WorkingWordSettersMarkTheBlockOnlyWhenTheWordChanges)
{
    struct Case {
        const char* what;
        bool bByteSetter;
        std::int32_t nValue;
        std::uint32_t anWorking[2]; // afterwards
        bool bChanged;
    };
    const Case cases[] = {
        {"word 0 written", false, 7, {7, 10}, true},
        {"word 0 unchanged", false, 0, {0, 10}, false},
        {"byte sign-extended into word 1", true, -1, {0, 0xFFFFFFFFu}, true},
        {"byte 0x7f", true, 0x7f, {0, 0x7f}, true},
        {"byte equal to word 1", true, 10, {0, 10}, false},
    };
    for (const Case& c : cases) {
        CTestShader shader;
        SetUpShader(shader);
        if (c.bByteSetter)
            SetWorkingWord1FromByte(shader, static_cast<std::int8_t>(c.nValue));
        else
            SetWorkingWord0(shader, static_cast<std::uint32_t>(c.nValue));
        EXPECT_EQ(m_anWorking[0], c.anWorking[0]) << c.what;
        EXPECT_EQ(m_anWorking[1], c.anWorking[1]) << c.what;
        EXPECT_EQ((shader.m_nStateFlags & kShaderStateWorkingChanged) != 0, c.bChanged) << c.what;
    }
}

TEST_F(ParameterSetTest, WorkingWordSettersLeaveAShaderWithoutTheWordAlone)
{
    CTestShader noBlock;
    noBlock.m_nStateFlags = 0;
    SetWorkingWord0(noBlock, 5);
    EXPECT_EQ(noBlock.m_nStateFlags, 0u) << "no working block: nothing written, nothing marked";

    CTestShader oneWord;
    SetUpShader(oneWord);
    oneWord.m_nParameterSetSize = 4;
    SetWorkingWord1FromByte(oneWord, 3);
    EXPECT_EQ(m_anWorking[1], 10u) << "word 1 lies past a 4-byte block";
    EXPECT_EQ(oneWord.m_nStateFlags, 0u);
}

// ---- Parameter sets ------------------------------------------------------------------

TEST_F(ParameterSetTest, TheBaseMatchKeepsTheSetInForceWhateverTheWorkingBlockHolds)
{
    LoadArchive();
    CTestShader shader;
    SetUpShader(shader);
    ASSERT_TRUE(shader.SelectParameterSet(1));
    shader.m_selected.clear();
    shader.m_nStateFlags = 0;
    SetWorkingWord0(shader, 99);
    EXPECT_TRUE(RefreshShaderParameterSet(shader));
    EXPECT_EQ(shader.m_anSelectorIndices[6], 1u);
    EXPECT_TRUE(shader.m_selected.empty()) << "the set in force fits";
    EXPECT_EQ(m_anWorking[0], 99u) << "the working block is kept as written";
    EXPECT_EQ(shader.m_nStateFlags & kShaderStateWorkingChanged, 0u);
    EXPECT_EQ(shader.m_nMismatches, 0);
}

TEST_F(ParameterSetTest, RefreshSwitchesToTheMatchingSetOrDropsTheRequest)
{
    struct Case {
        const char* what;
        std::uint32_t nWord0;
        bool bResult;
        std::uint32_t nSelector;
        std::uint32_t anBlocks[2]; // selected and working afterwards
        bool bSelectCalled;
        int nMismatches;
    };
    const Case cases[] = {
        {"set 2 matches", 2, true, 2, {2, 12}, true, 0},
        {"the set in force matches", 0, true, 0, {0, 10}, false, 0},
        {"no set matches", 5, false, 0, {0, 10}, false, 1},
    };
    LoadArchive();
    for (const Case& c : cases) {
        CTestShader shader;
        SetUpShader(shader);
        shader.m_bCompareWord0 = true;
        SetWorkingWord0(shader, c.nWord0);
        ASSERT_EQ((shader.m_nStateFlags & kShaderStateWorkingChanged) != 0, c.nWord0 != 0) << c.what;
        EXPECT_EQ(RefreshShaderParameterSet(shader), c.bResult) << c.what;
        EXPECT_EQ(shader.m_anSelectorIndices[6], c.nSelector) << c.what;
        EXPECT_EQ(m_anSelected[0], c.anBlocks[0]) << c.what;
        EXPECT_EQ(m_anSelected[1], c.anBlocks[1]) << c.what;
        EXPECT_EQ(m_anWorking[0], c.anBlocks[0]) << c.what;
        EXPECT_EQ(m_anWorking[1], c.anBlocks[1]) << c.what;
        EXPECT_EQ(!shader.m_selected.empty(), c.bSelectCalled) << c.what;
        EXPECT_EQ(shader.m_nMismatches, c.nMismatches) << c.what;
        EXPECT_EQ(shader.m_nStateFlags & kShaderStateWorkingChanged, 0u) << c.what;
        const std::uint32_t nReselect = kShaderStateRebuildPrograms | kShaderStateReselect;
        EXPECT_EQ(shader.m_nStateFlags & nReselect, c.bSelectCalled ? nReselect : 0u) << c.what;
    }
}

TEST_F(ParameterSetTest, SelectParameterSetReselectsTheEntriesAtOnceWhenAsked)
{
    LoadArchive();
    CTestShader shader;
    SetUpShader(shader);
    shader.m_nStateFlags = kShaderStateReselectAtOnce | kShaderStateWorkingChanged;
    ASSERT_TRUE(shader.SelectParameterSet(2));
    EXPECT_EQ(shader.m_pProgramEntries, m_pArchive->EntryAddress(2)) << "entry list of set 2";
    EXPECT_EQ(shader.m_nStateFlags & (kShaderStateReselect | kShaderStateWorkingChanged), 0u);
    EXPECT_TRUE(shader.m_nStateFlags & kShaderStateRebuildPrograms);
}

TEST_F(ParameterSetTest, SetsTheArchiveDoesNotHoldAreNeverSelected)
{
    LoadArchive();
    CTestShader shader;
    SetUpShader(shader);
    EXPECT_EQ(CountArchiveParameterSets(shader), 3u);
    EXPECT_NE(GetArchiveParameterSet(shader, 2), nullptr);
    for (const std::uint32_t nIndex : {3u, 1000u}) {
        EXPECT_EQ(GetArchiveParameterSet(shader, nIndex), nullptr) << nIndex;
        EXPECT_FALSE(shader.SelectParameterSet(nIndex)) << nIndex;
        EXPECT_EQ(shader.m_anSelectorIndices[6], 0u) << nIndex;
        EXPECT_EQ(shader.m_nStateFlags, 0u) << nIndex;
    }
    // A refresh that matches none of the sets drops the request.
    shader.m_bCompareWord0 = true;
    SetWorkingWord0(shader, 3);
    EXPECT_FALSE(RefreshShaderParameterSet(shader));
    EXPECT_EQ(m_anWorking[0], 0u);

    // A set size that would run past the archive's body reads no set.
    shader.m_nParameterSetSize = 1u << 20;
    EXPECT_EQ(GetArchiveParameterSet(shader, 0), nullptr);
    EXPECT_FALSE(shader.SelectParameterSet(0));
    EXPECT_EQ(m_anSelected[0], 0u);
    shader.m_nParameterSetSize = sizeof m_anSelected;

    CTestShader noBlocks;
    noBlocks.m_pArchive = m_pArchive;
    m_pArchive->AddRef();
    EXPECT_EQ(CountArchiveParameterSets(noBlocks), 0u) << "no storage: no set can be used";
    EXPECT_FALSE(RefreshShaderParameterSet(noBlocks));
}

// ---- Skinning ------------------------------------------------------------------------

ShaderOption3 Skin(std::uint32_t nFlags, std::uint32_t nInfluences, std::uint32_t nMatrices, std::uint32_t nLimit)
{
    ShaderOption3 record;
    record.m_anWords[0] = nFlags;
    record.m_anWords[1] = nInfluences;
    record.m_anWords[2] = nMatrices;
    record.m_anWords[3] = nLimit;
    return record;
}

TEST_F(ParameterSetTest, SkinningSizesThePaletteFromTheRequestAndTheRecord)
{
    struct Case {
        const char* what;
        std::uint32_t nAvailability;
        ShaderOption3 record;
        std::uint32_t a, b, f, c;
        std::uint16_t nPaletteRows;
        float fMatIdx;
    };
    const std::uint32_t kOne = kShaderAvailableSkinning;
    const Case cases[] = {
        {"no matrix count, two a bone", kOne, Skin(0x80, 4, 0, 0), 4, 0, 0x80, 0, 30, 0.0f},
        {"no matrix count", kOne, Skin(0, 2, 0, 0), 2, 0, 0, 0, 9, 0.0f},
        {"matrix count lowered to the record's", kOne, Skin(0, 2, 20, 0), 2, 50, 0, 0, 60, 1.0f},
        {"matrix count below the record's", kOne, Skin(0, 2, 20, 0), 2, 6, 0x80, 0, 36, 1.0f},
        {"more rows than the palette holds", kOne, Skin(0, 2, 900, 0), 2, 900, 0, 0, 1536, 1.0f},
    };
    LoadArchive();
    for (const Case& c : cases) {
        CTestShader shader;
        SetUpShader(shader, c.nAvailability);
        shader.m_skinningOptions = c.record;
        EXPECT_TRUE(CStandardShader::SetSkinning(shader, c.a, c.b, c.f, c.c)) << c.what;
        EXPECT_EQ(Transform()->Entry(kRow_mL2W).m_nCapacity, c.nPaletteRows) << c.what;
        float fMatIdx;
        std::memcpy(&fMatIdx, General()->Entry(kRow_bMatIdx).m_anInline, sizeof fMatIdx);
        EXPECT_EQ(fMatIdx, c.fMatIdx) << c.what;
        EXPECT_EQ(General()->Entry(kRow_nBLoop).m_anInline[0], c.a) << c.what;
        EXPECT_TRUE(shader.m_skinRequests.empty()) << c.what;
    }
}

TEST_F(ParameterSetTest, SkinningWithoutOptionsChangesNothing)
{
    LoadArchive();
    CTestShader shader;
    SetUpShader(shader, 0);
    const std::uint16_t nRows = Transform()->Entry(kRow_mL2W).m_nCapacity;
    ClearAllDirty();
    EXPECT_TRUE(CStandardShader::SetSkinning(shader, 4, 0, 0x80, 0));
    EXPECT_EQ(Transform()->Entry(kRow_mL2W).m_nCapacity, nRows);
    EXPECT_EQ(General()->m_nDirtyMask, 0u);
    EXPECT_EQ(General()->Entry(kRow_nBLoop).m_anInline[0], 0u);
}

TEST_F(ParameterSetTest, SkinningSelectsAnotherRecordOnlyWhenTheOneInForceDoesNotFit)
{
    struct Case {
        const char* what;
        ShaderOption3 record;
        std::uint32_t a, b, f, c;
        bool bSelects;
    };
    const Case cases[] = {
        {"fits", Skin(0, 3, 0, 0), 3, 0, 0, 0, false},
        {"any influence count", Skin(0x1, 3, 0, 0), 5, 0, 0, 0, false},
        {"influence count differs", Skin(0, 3, 0, 0), 4, 0, 0, 0, true},
        {"matrices wanted, none offered", Skin(0, 3, 0, 0), 3, 8, 0, 0, true},
        {"matrix presence free, one matrix", Skin(0x4, 3, 0, 0), 3, 1, 0, 0, false},
        {"too many matrices", Skin(0, 3, 8, 0), 3, 9, 0, 0, true},
        {"extra count over the limit", Skin(0, 3, 0, 2), 3, 0, 0, 3, true},
        {"a limit needs an extra count", Skin(0, 3, 0, 2), 3, 0, 0, 0, true},
        {"0x20 record, plain request", Skin(0x20, 3, 0, 0), 3, 0, 0, 0, true},
        {"plain record, 0x20 request", Skin(0, 3, 0, 0), 3, 0, 0x20, 0, false},
        {"two matrices a bone differs", Skin(0, 3, 0, 0), 3, 0, 0x80, 0, true},
        {"0x40 differs", Skin(0x40, 3, 0, 0), 3, 0, 0, 0, true},
    };
    LoadArchive();
    for (const Case& c : cases) {
        CTestShader shader;
        SetUpShader(shader, kShaderAvailableSkinning | kShaderSeveralSkinning);
        shader.m_skinningOptions = c.record;
        shader.m_skinAnswers.push_back({c.record, true});
        // Bit 0x1 of the request is not part of the description.
        EXPECT_TRUE(CStandardShader::SetSkinning(shader, c.a, c.b, c.f | 0x1, c.c)) << c.what;
        ASSERT_EQ(shader.m_skinRequests.size(), c.bSelects ? 1u : 0u) << c.what;
        if (!c.bSelects) continue;
        const ShaderOption3 want = Skin((c.f | 0x1) & 0xe0, c.a, c.b, c.c);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(shader.m_skinRequests[0].m_anWords[k], want.m_anWords[k]) << c.what << " word " << k;
    }
}

TEST_F(ParameterSetTest, AnInexactSkinningMatchFailsAndLowersTheMatrixCount)
{
    LoadArchive();
    CTestShader shader;
    SetUpShader(shader, kShaderAvailableSkinning | kShaderSeveralSkinning);
    shader.m_skinningOptions = Skin(0, 4, 0, 0);
    shader.m_skinAnswers.push_back({Skin(0, 4, 16, 0), false});
    // The palette has rows 40 to 59 pending; 16 matrices keep 48 rows.
    MarkConstantRowRange(Transform(), kRow_mL2W, 40, 20);
    EXPECT_FALSE(CStandardShader::SetSkinning(shader, 4, 32, 0, 0));
    const ShaderParameterEntry& palette = Transform()->Entry(kRow_mL2W);
    EXPECT_EQ(palette.m_nCapacity, 48u);
    EXPECT_EQ(palette.m_nFirstDirty, 40u);
    EXPECT_EQ(palette.m_nDirtyCount, 8u) << "the pending range is cut at the last row";
    EXPECT_TRUE(Transform()->m_nDirtyMask & Bit(kRow_mL2W));

    // Four matrices: the pending range starts past them and is dropped.
    shader.m_skinningOptions = Skin(0, 4, 4, 0);
    EXPECT_TRUE(CStandardShader::SetSkinning(shader, 4, 4, 0, 0));
    EXPECT_EQ(palette.m_nCapacity, 12u);
    EXPECT_EQ(palette.m_nDirtyCount, 0u);
    EXPECT_FALSE(Transform()->m_nDirtyMask & Bit(kRow_mL2W));
}

TEST_F(ParameterSetTest, SkinningModeWritesTheInfluenceConstants)
{
    struct Case {
        std::uint32_t a;
        std::uint32_t anSkin[3];
    };
    const Case cases[] = {{5, {0, 1, 1}}, {2, {1, 0, 0}}, {7, {1, 1, 1}}, {8, {0, 0, 0}}};
    for (const Case& c : cases) {
        ClearAllDirty();
        m_pContext->SetSkinningMode(c.a);
        const ShaderParameterEntry& skin = General()->Entry(kRow_bSkin);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(skin.m_anInline[k], c.anSkin[k]) << c.a << " lane " << k;
        EXPECT_EQ(General()->Entry(kRow_nBLoop).m_anInline[0], c.a);
        const float* const pMask = m_pContext->Data().m_avWmask;
        for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(pMask[i], i < c.a ? 1.0f : 0.0f) << c.a << " lane " << i;
        const std::uint64_t nWant = Bit(kRow_nBLoop) | Bit(kRow_bSkin) | Bit(kRow_wmask) | Bit(kRow_Scat);
        EXPECT_EQ(General()->m_nDirtyMask & nWant, nWant) << c.a;
        EXPECT_EQ(General()->Entry(kRow_Scat).m_nFirstDirty, 0u);
        EXPECT_GE(General()->Entry(kRow_Scat).m_nDirtyCount, 2u);
    }
    ClearAllDirty();
    m_pContext->SetSkinningMode(8);
    EXPECT_EQ(General()->m_nDirtyMask, 0u) << "the same count again changes nothing";
}

// ---- Material sources ----------------------------------------------------------------

ShaderOption4 Source(std::uint32_t nAllowed, std::uint32_t nBits)
{
    ShaderOption4 record;
    record.m_nFlags = nAllowed;
    record.m_nValue = nBits;
    return record;
}

TEST_F(ParameterSetTest, MaterialSourceWritesTheColoursTimesTheScale)
{
    LoadArchive();
    CTestShader shader;
    SetUpShader(shader, kShaderAvailableMaterialSource);
    float* const pScale = m_pContext->Data().m_avMaterialColourScale;
    const float afScale[4] = {0.5f, 2.0f, 1.0f, 1.0f};
    std::memcpy(pScale, afScale, sizeof afScale);
    const float colours[4][4] = {
        {0.2f, 0.4f, 0.6f, 1.0f}, {0.1f, 0.3f, 0.5f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}, {0.9f, 0.8f, 0.0f, 1.0f}};

    EXPECT_TRUE(CStandardShader::SetMaterialSource(shader, 0x11, colours));
    ExpectVector(InlineVector(Material(), kRow_cAmb), {0.05f, 0.6f, 0.5f, 1.0f}, "ambient times the scale");

    ClearAllDirty();
    EXPECT_TRUE(CStandardShader::SetMaterialSource(shader, 0x1, colours));
    ExpectVector(InlineVector(Material(), kRow_cDiff), {0.1f, 0.8f, 0.6f, 1.0f}, "diffuse times the scale");
    ExpectVector(InlineVector(Material(), kRow_cAmb), {0.5f, 2.0f, 1.0f, 1.0f}, "ambient reset to the scale");
    EXPECT_TRUE(Material()->m_nDirtyMask & Bit(kRow_cAmb));
    const float* const pStoredAmbient = m_pContext->Data().m_avStoredAmbient;
    EXPECT_EQ(pStoredAmbient[0], 1.0f);
    EXPECT_EQ(m_pContext->GetMaterialSourceBits(), 0x1u);

    // Sources, specular mode and the specular and emissive colours.
    ClearAllDirty();
    EXPECT_TRUE(CStandardShader::SetMaterialSource(shader, 0x3322, colours));
    ExpectVector(InlineVector(Material(), kRow_vDiffSrc), {1.0f, 1.0f, 0.0f, 0.0f}, "vDiffSrc");
    ExpectVector(InlineVector(Material(), kRow_vMatSrc), {1.0f, 1.0f, 0.0f, 0.0f}, "vMatSrc");
    EXPECT_EQ(Material()->Entry(kRow_bSpec).m_anInline[0], 3u);
    ExpectVector(InlineVector(Material(), kRow_cSpec), {0.7f, 0.7f, 0.7f, 1.0f}, "specular given");
    ExpectVector(InlineVector(Material(), kRow_cEmis), {0.9f, 0.8f, 0.0f, 1.0f}, "emissive given");
    ExpectVector(InlineVector(Material(), kRow_cDiff), {0.5f, 2.0f, 1.0f, 1.0f}, "no diffuse: the scale");

    EXPECT_TRUE(CStandardShader::SetMaterialSource(shader, 0x22, colours));
    ExpectVector(InlineVector(Material(), kRow_cSpec), {0.0f, 0.0f, 0.0f, 1.0f}, "specular dropped");
    ExpectVector(InlineVector(Material(), kRow_cEmis), {0.0f, 0.0f, 0.0f, 1.0f}, "emissive dropped");

    ClearAllDirty();
    EXPECT_TRUE(CStandardShader::SetMaterialSource(shader, 0x22, nullptr));
    EXPECT_EQ(Material()->m_nDirtyMask, 0u) << "the same bits again write nothing";
    EXPECT_TRUE(shader.m_sourceRequests.empty()) << "one record: never re-selected";
}

TEST_F(ParameterSetTest, MaterialSourceSelectsAnotherRecordOnlyWhenTheOneInForceDoesNotFit)
{
    struct Case {
        const char* what;
        ShaderOption4 record;
        std::uint32_t nBits;
        bool bSelects;
    };
    const Case cases[] = {
        {"the record's own bits", Source(0, 0x13), 0x13, false},
        {"a subset", Source(0, 0x111), 0x11, false},
        {"a bit the record lacks", Source(0xf, 0x11), 0x111, true},
        {"diffuse source differs", Source(0, 0x13), 0x11, true},
        {"diffuse source differs, allowed", Source(0x1, 0x13), 0x11, false},
        {"ambient source differs, allowed", Source(0x2, 0x33), 0x13, false},
        {"specular source differs", Source(0x3, 0x313), 0x113, true},
        {"emissive source differs, allowed", Source(0x8, 0x3000), 0x1000, false},
    };
    LoadArchive();
    for (const Case& c : cases) {
        CTestShader shader;
        SetUpShader(shader, kShaderAvailableMaterialSource | kShaderSeveralMaterialSource);
        shader.m_materialSourceOptions = c.record;
        shader.m_sourceAnswers.push_back({Source(0, c.nBits), false});
        EXPECT_EQ(CStandardShader::SetMaterialSource(shader, c.nBits, nullptr), !c.bSelects) << c.what;
        ASSERT_EQ(shader.m_sourceRequests.size(), c.bSelects ? 1u : 0u) << c.what;
        if (c.bSelects) {
            EXPECT_EQ(shader.m_sourceRequests[0].m_nFlags, 0u) << c.what;
            EXPECT_EQ(shader.m_sourceRequests[0].m_nValue, c.nBits) << c.what;
        }
        EXPECT_EQ(m_pContext->GetMaterialSourceBits(), c.nBits) << c.what << ": applied either way";
    }
}

// ---- Material texture lists ----------------------------------------------------------

// A list of nSlots slot records in slot order (texture i, slot value i,
// kind 0, blend modes (1, 2)) and nRecords records in all.
MaterialTextureList SlotList(std::uint16_t nSlots, std::uint16_t nRecords, std::int16_t nMain)
{
    MaterialTextureList list{};
    list.m_nRecordCount = nRecords;
    list.m_nSlotCount = nSlots;
    list.m_nMainRecord = nMain;
    for (std::uint16_t i = 0; i < nSlots; ++i) list.m_aRecords[i] = {i, i, {0, 0}, {1, 2}};
    return list;
}

// The texture-options record that fits SlotList(nSlots, ...) with a main
// record index of -1.
ShaderOption5 FittingOptions(std::uint32_t nFlags, std::uint32_t nSlots)
{
    ShaderOption5 options;
    options.m_nFlags = nFlags;
    options.m_nCount = nSlots;
    options.m_nUnused = 1;
    options.m_nTag = 2;
    for (auto& pair : options.m_anPairs) {
        pair[0] = 1;
        pair[1] = 2;
    }
    return options;
}

class TextureListTest : public ParameterSetTest {
protected:
    void PrepareShader(CTestShader& shader, const ShaderOption5& options)
    {
        SetUpShader(shader, kShaderAvailableTexture | kShaderSeveralTexture);
        shader.m_textureOptions = options;
        shader.m_nStateFlags = kShaderStateTextureListChanged;
        InitBindingTables(&shader.m_bindingTables);
    }
    // A texture set pointer: only its presence is read here.
    TextureSlotTable* SomeSet() { return reinterpret_cast<TextureSlotTable*>(&m_setStandIn); }
    int m_setStandIn = 0;
};

TEST_F(TextureListTest, AListInSlotOrderWithTheRecordsBlendModesKeepsTheOptions)
{
    LoadArchive();
    CTestShader shader;
    PrepareShader(shader, FittingOptions(0, 3));
    EXPECT_TRUE(CStandardShader::ValidateMaterialTextures(shader, SlotList(3, 3, -1), SomeSet()));
    EXPECT_TRUE(shader.m_textureRequests.empty());
    EXPECT_EQ(shader.m_nStateFlags & kShaderStateTextureListChanged, 0u);
    float fStages;
    std::memcpy(&fStages, General()->Entry(kRow_nStageNum).m_anInline, sizeof fStages);
    EXPECT_EQ(fStages, 3.0f);

    EXPECT_TRUE(CStandardShader::ValidateMaterialTextures(shader, SlotList(3, 3, -1), nullptr));
    std::memcpy(&fStages, General()->Entry(kRow_nStageNum).m_anInline, sizeof fStages);
    EXPECT_EQ(fStages, 0.0f) << "no texture set: no stages";
}

TEST_F(TextureListTest, AListTheOptionsDoNotFitIsDescribedForTheArchive)
{
    struct Case {
        const char* what;
        ShaderOption5 options;
        MaterialTextureList list;
        std::uint32_t nDescribedFlags; // ~0u: the options fit
    };
    MaterialTextureList reordered = SlotList(3, 3, -1);
    std::swap(reordered.m_aRecords[1].m_nSlotValue, reordered.m_aRecords[2].m_nSlotValue);
    MaterialTextureList otherBlend = SlotList(3, 3, -1);
    otherBlend.m_aRecords[2].m_anBlendModes[0] = 4;
    MaterialTextureList signedFirst = SlotList(2, 2, 0);
    signedFirst.m_aRecords[0].m_anBindingIds[1] = 4;
    MaterialTextureList mainValue = SlotList(2, 3, 2);
    mainValue.m_aRecords[2] = {5, 3, {9, 9}, {0, 0}};
    MaterialTextureList secondModeSet = SlotList(1, 1, -1);
    secondModeSet.m_aRecords[0].m_anBlendModes[1] = 3;
    ShaderOption5 noSecondMode = FittingOptions(0, 1);
    noSecondMode.m_nTag = 0;
    MaterialTextureList kindTwo = secondModeSet;
    kindTwo.m_aRecords[0].m_anBindingIds[1] = 2;

    const Case cases[] = {
        {"fits", FittingOptions(0, 3), SlotList(3, 3, -1), ~0u},
        {"fewer slots", FittingOptions(0, 3), SlotList(2, 2, -1), 0},
        {"fewer slots accepted", FittingOptions(0x1, 3), SlotList(2, 2, -1), ~0u},
        {"reordered", FittingOptions(0, 3), reordered, 0x8},
        {"reordered accepted", FittingOptions(0x200, 3), reordered, ~0u},
        {"other blend modes", FittingOptions(0, 3), otherBlend, 0},
        {"free blend modes", FittingOptions(0x2, 3), otherBlend, ~0u},
        {"second mode where the record has none", noSecondMode, secondModeSet, 0},
        {"kind 2 counts as no second mode", noSecondMode, kindTwo, ~0u},
        {"signed first texture", FittingOptions(0x40, 2), signedFirst, 0x100},
        {"signed first texture accepted", FittingOptions(0x140, 2), signedFirst, ~0u},
        {"main record 0 without 0x160", FittingOptions(0, 2), SlotList(2, 2, 0), 0x40},
        {"main record 0 with 0x40", FittingOptions(0x40, 2), SlotList(2, 2, 0), ~0u},
        {"main record 0 under 0x80", FittingOptions(0xa0, 2), SlotList(2, 2, 0), 0x40},
        {"main record with a slot value", FittingOptions(0x20, 2), mainValue, 0xa0},
        {"main record without 0x20", FittingOptions(0x200, 2), mainValue, 0xa0},
        {"main record, any order", FittingOptions(0x220, 2), mainValue, ~0u},
        {"no main record but 0x20 in force", FittingOptions(0x20, 3), SlotList(3, 3, -1), 0},
        {"no main record, 0x20 with 0x10", FittingOptions(0x30, 3), SlotList(3, 3, -1), ~0u},
        {"no slots", FittingOptions(0x20, 0), SlotList(0, 0, 0), ~0u},
        {"alternate-mode options", FittingOptions(0x800, 3), SlotList(3, 3, -1), 0},
    };
    LoadArchive();
    for (const Case& c : cases) {
        CTestShader shader;
        PrepareShader(shader, c.options);
        shader.m_textureAnswers.push_back({c.options, false});
        shader.m_textureAnswers.push_back({c.options, false});
        const bool bFits = c.nDescribedFlags == ~0u;
        EXPECT_EQ(CStandardShader::ValidateMaterialTextures(shader, c.list, SomeSet()), bFits) << c.what;
        ASSERT_EQ(shader.m_textureRequests.empty(), bFits) << c.what;
        if (bFits) continue;
        const ShaderOption5& request = shader.m_textureRequests[0];
        EXPECT_EQ(request.m_nFlags, c.nDescribedFlags) << c.what;
        EXPECT_EQ(request.m_nCount, c.list.m_nSlotCount) << c.what;
        if (c.list.m_nSlotCount > 1) {
            EXPECT_EQ(request.m_nUnused, c.list.m_aRecords[0].m_anBlendModes[0]) << c.what;
            EXPECT_EQ(request.m_nTag, c.list.m_aRecords[0].m_anBlendModes[1]) << c.what;
            EXPECT_EQ(request.m_anPairs[0][0], c.list.m_aRecords[1].m_anBlendModes[0]) << c.what;
        }
    }
}

TEST_F(TextureListTest, BindingsOfOtherRecordsSendTheSelectionAroundAgainWithReordering)
{
    LoadArchive();
    // Record 2 (after the two slots) has binding id 9 with slot value 3.
    MaterialTextureList list = SlotList(2, 3, -1);
    list.m_aRecords[2] = {5, 3, {9, 0}, {0, 0}};
    struct Case {
        const char* what;
        std::int32_t nBoundValue; // the slot value the tables give id 9
        bool bFits;
    };
    const Case cases[] = {
        {"unassigned", 8, true},
        {"assigned to the record's own value", 3, true},
        {"assigned elsewhere", 1, false},
    };
    for (const Case& c : cases) {
        CTestShader shader;
        PrepareShader(shader, FittingOptions(0, 2));
        ASSERT_TRUE(SetPrimaryBinding(&shader.m_bindingTables, 9, 0, c.nBoundValue, nullptr));
        shader.m_textureAnswers.push_back({FittingOptions(0, 2), true});
        shader.m_textureAnswers.push_back({FittingOptions(0x8, 2), false});
        const bool bResult = CStandardShader::ValidateMaterialTextures(shader, list, SomeSet());
        if (c.bFits) {
            EXPECT_TRUE(bResult) << c.what;
            EXPECT_TRUE(shader.m_textureRequests.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(shader.m_textureRequests.size(), 2u) << c.what << ": the exact record still fails the bindings";
        EXPECT_EQ(shader.m_textureRequests[0].m_nFlags, 0u) << c.what;
        EXPECT_EQ(shader.m_textureRequests[1].m_nFlags, 0x8u) << c.what;
        EXPECT_FALSE(bResult) << c.what << ": the last call's exact flag";
        EXPECT_EQ(shader.m_textureOptions.m_nFlags, 0x8u) << c.what;
    }
}

TEST_F(TextureListTest, TheMainRecordUnder0x80MustHoldTheValueItsBindingGivesIt)
{
    LoadArchive();
    // The main record is slot record 1 (slot value 1) with binding id 12.
    MaterialTextureList list = SlotList(2, 2, 1);
    list.m_aRecords[1].m_anBindingIds[0] = 12;
    for (const std::int32_t nBound : {1, 5}) {
        CTestShader shader;
        PrepareShader(shader, FittingOptions(0xa0, 2));
        ASSERT_TRUE(SetPrimaryBinding(&shader.m_bindingTables, 12, 0, nBound, nullptr));
        shader.m_textureAnswers.push_back({FittingOptions(0xa0, 2), true});
        shader.m_textureAnswers.push_back({FittingOptions(0xa8, 2), true});
        const bool bResult = CStandardShader::ValidateMaterialTextures(shader, list, SomeSet());
        EXPECT_TRUE(bResult) << nBound;
        if (nBound == 1) {
            EXPECT_TRUE(shader.m_textureRequests.empty()) << "the slot value matches the binding";
            continue;
        }
        ASSERT_EQ(shader.m_textureRequests.size(), 2u) << "selected, then again with reordering";
        EXPECT_EQ(shader.m_textureRequests[0].m_nFlags, 0xa0u);
        EXPECT_EQ(shader.m_textureRequests[1].m_nFlags, 0xa8u);
    }
}

TEST_F(TextureListTest, OnlyAChangedListIsCheckedAgainstSeveralRecords)
{
    LoadArchive();
    CTestShader shader;
    PrepareShader(shader, FittingOptions(0, 3));
    shader.m_nStateFlags = 0;
    EXPECT_TRUE(CStandardShader::ValidateMaterialTextures(shader, SlotList(1, 1, -1), SomeSet()));
    EXPECT_TRUE(shader.m_textureRequests.empty()) << "bit 0x80 clear: the list was validated before";

    shader.m_nAvailabilityFlags = kShaderAvailableTexture;
    shader.m_nStateFlags = kShaderStateTextureListChanged;
    EXPECT_TRUE(CStandardShader::ValidateMaterialTextures(shader, SlotList(1, 1, -1), SomeSet()));
    EXPECT_TRUE(shader.m_textureRequests.empty()) << "a single record is never re-selected";
}

TEST_F(TextureListTest, TheTextureFlagsDecideTheMapConstants)
{
    struct Case {
        const char* what;
        std::uint32_t nFlags;
        std::uint16_t nKind;
        std::int16_t nMain;
        std::uint32_t nProfile;
        SVector4 spMap; // written when the flags have 0x10
        SVector4 saMap; // written when the flags have 0x2 or 0x100
    };
    const SVector4 kUntouched{-9.0f, -9.0f, -9.0f, -9.0f};
    const float s = 128.0f / 127.0f, b = 255.0f / 128.0f, w = 255.0f / 127.0f;
    const Case cases[] = {
        {"signed kind", 0x102, 4, -1, 0x10041, kUntouched, {-s, b, 0.0f, w}},
        {"signed kind, old profile", 0x102, 4, -1, 0x10002, kUntouched, {-s / 2, b / 2, 0.0f, w / 2}},
        {"kind 2", 0x2, 2, -1, 0x10041, kUntouched, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"kind 0", 0x2, 0, -1, 0x10041, kUntouched, {1.0f, 0.0f, 1.0f, 0.0f}},
        {"another kind, halved", 0x2, 3, -1, 0x10002, kUntouched, {0.5f, 0.5f, 0.0f, 0.0f}},
        {"no main record", 0x10, 0, -1, 0x10041, {0.0f, 0.0f, 1.0f, 1.0f}, kUntouched},
        {"main record 0 with 0x40", 0x50, 0, 0, 0x10041, {0.0f, 1.0f, 0.0f, 1.0f}, kUntouched},
        {"main record 0 without 0x140", 0x10, 0, 0, 0x10041, {1.0f, 0.0f, 1.0f, 0.0f}, kUntouched},
        {"main record 1", 0x50, 0, 1, 0x10041, {1.0f, 0.0f, 1.0f, 0.0f}, kUntouched},
    };
    for (const Case& c : cases) {
        LoadArchive(c.nProfile);
        CTestShader shader;
        PrepareShader(shader, FittingOptions(c.nFlags, 2));
        shader.m_nAvailabilityFlags = kShaderAvailableTexture;
        SetVectorConstant(General(), kRow_vSpMap, -9.0f, -9.0f, -9.0f, -9.0f);
        SetVectorConstant(General(), kRow_vSAMap, -9.0f, -9.0f, -9.0f, -9.0f);
        MaterialTextureList list = SlotList(2, 2, c.nMain);
        list.m_aRecords[0].m_anBindingIds[1] = c.nKind;
        EXPECT_TRUE(CStandardShader::ValidateMaterialTextures(shader, list, SomeSet())) << c.what;
        ExpectVector(InlineVector(General(), kRow_vSpMap), c.spMap, c.what);
        ExpectVector(InlineVector(General(), kRow_vSAMap), c.saMap, c.what);
    }
}

TEST_F(TextureListTest, FreeBlendModesRebuildTheSharedBlendTableWhenTheyChange)
{
    LoadArchive();
    CTestShader shader;
    PrepareShader(shader, FittingOptions(0x2, 3));
    shader.m_nAvailabilityFlags = kShaderAvailableTexture;
    MaterialTextureList list = SlotList(3, 3, -1);
    list.m_aRecords[1].m_anBlendModes[0] = 3;
    list.m_aRecords[2].m_anBlendModes[1] = 5;
    ClearAllDirty();
    EXPECT_TRUE(CStandardShader::ValidateMaterialTextures(shader, list, SomeSet()));
    EXPECT_EQ(m_pContext->GetBlendMode(1, 0), 3u);
    EXPECT_EQ(m_pContext->GetBlendMode(2, 1), 5u);
    EXPECT_TRUE(General()->m_nDirtyMask & Bit(kRow_texBlend));

    ClearAllDirty();
    EXPECT_TRUE(CStandardShader::ValidateMaterialTextures(shader, list, SomeSet()));
    EXPECT_FALSE(General()->m_nDirtyMask & Bit(kRow_texBlend)) << "the same modes leave the table alone";
}

} // namespace
