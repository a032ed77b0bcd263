// View parameters and light constants of the shared shader context: the
// view's lights, ambient colour and camera into the shared rows, the count
// constants under extra lights and an excluded kind, and the light arrays
// packed to a shader's limits and recorded word for word.

#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/shaders/ViewParameters.h"
#include "tests/engine/gfx/shaders/SharedContextTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace vexa;
using gfxtest::F;
using gfxtest::InlineVector;

std::uint64_t Bit(std::int32_t nRow)
{
    return std::uint64_t{1} << nRow;
}

std::uint32_t Loc(std::uint32_t nOffset, std::uint32_t nCount)
{
    return PackConstantLocation(1, nOffset, nCount);
}

// The words of one light-array command.
std::vector<std::uint32_t> ArrayCommand(std::uint32_t nCommand, std::uint32_t nWord,
                                        const std::vector<SVector4>& values)
{
    std::vector<std::uint32_t> words = {16u << 16 | nCommand, nWord,
                                        static_cast<std::uint32_t>(values.size()) << 16};
    for (const SVector4& v : values)
        for (float f : {v.x, v.y, v.z, v.w}) words.push_back(F(f));
    return words;
}

SMatrix44 Sequence(float fFirst)
{
    SMatrix44 m{};
    for (int i = 0; i < 16; ++i) m.m_afElement[i] = fFirst + static_cast<float>(i);
    return m;
}

class ViewParametersTest : public gfxtest::SharedContextFixture {
protected:
    void SetUp() override
    {
        gfxtest::SharedContextFixture::SetUp();
        for (std::uint32_t i = 0; i < 4; ++i)
            m_dir[i] = {{1.0f + i, 0.0f, 0.0f, 0.0f}, {0.1f * (i + 1), 0.2f, 0.3f, 1.0f}};
        for (std::uint32_t i = 0; i < 2; ++i) {
            const float f = static_cast<float>(i);
            m_point[i] = {
                {10 + f, 11, 12, 1}, {0.5f, 0.5f, f, 1}, {0.01f, 0.02f, 0.03f, 0}, {1, 0.1f, 0.01f, 0}};
            m_spot[i] = {{20 + f, 21, 22, 1},      {0, 0, 1 + f, 0},    {0.7f, f, 0.7f, 1},
                         {0.04f, 0.05f, 0.06f, 0}, {1, 0.2f, 0.02f, 0}, {0.9f, 0.8f + f, 0, 0}};
            m_hemi[i] = {{0, 1, f, 0}, {0.3f, 0.3f, 0.3f + f, 1}, {0.1f, 0.2f, 0.3f, 0}};
        }
        m_camera = m_pContext->GetDefaultCamera();
        m_camera.m_eye = {5, 6, 7, 1};
        m_camera.m_fNear = 2.0f;
        m_camera.m_fFar = 10.0f;
        m_camera.m_viewProjection = Sequence(1.0f);
        m_camera.m_rolledView = Sequence(100.0f);
        m_view.m_pCamera = &m_camera;
        m_view.m_pDirectionalLights = m_dir;
        m_view.m_pPointLights = m_point;
        m_view.m_pSpotLights = m_spot;
        m_view.m_pHemisphereLights = m_hemi;
        m_view.m_ambient = {0.2f, 0.25f, 0.3f, 1.0f};
    }
    void SetCounts(std::uint32_t d, std::uint32_t p, std::uint32_t s, std::uint32_t h)
    {
        m_view.m_anLightCounts[0] = d;
        m_view.m_anLightCounts[1] = p;
        m_view.m_anLightCounts[2] = s;
        m_view.m_anLightCounts[3] = h;
    }
    std::uint32_t Count(std::int32_t nRow)
    {
        return Block(kSharedBlockGeneral)->Entry(static_cast<std::uint32_t>(nRow)).m_anInline[0];
    }

    DirectionalLightRecord m_dir[4] = {};
    PointLightRecord m_point[2] = {};
    SpotLightRecord m_spot[2] = {};
    HemisphereLightRecord m_hemi[2] = {};
    S_CAMERA m_camera{};
    ViewParameterBlock m_view{};
};

TEST_F(ViewParametersTest, ApplyingAViewFillsTheLightCameraAndAmbientRows)
{
    SetCounts(3, 2, 1, 2);
    ClearAllDirty();
    m_pContext->SetViewParameterBlock(&m_view);

    struct BufferCase {
        std::int32_t row;
        const void* data;
        std::uint32_t bytes, dirtyCount;
        std::int32_t countRow;
        std::uint32_t count;
    };
    const BufferCase buffers[] = {
        {kRow_DirLit, m_dir, 3 * sizeof(DirectionalLightRecord), 6, kRow_nDirLit, 3},
        {kRow_PointLit, m_point, 2 * sizeof(PointLightRecord), 8, kRow_nPtLit, 2},
        {kRow_SpotLit, m_spot, 1 * sizeof(SpotLightRecord), 6, kRow_nSpotLit, 1},
        {kRow_HemiLit, m_hemi, 2 * sizeof(HemisphereLightRecord), 6, kRow_nHemiLit, 2},
    };
    ShaderParameterBlock* const pBuffers = Block(kSharedBlockLightBuffers);
    for (const BufferCase& c : buffers) {
        const ShaderParameterEntry& entry = pBuffers->Entry(static_cast<std::uint32_t>(c.row));
        EXPECT_EQ(entry.m_pData, c.data) << c.row;
        EXPECT_EQ(entry.m_nDataSize, c.bytes) << c.row;
        EXPECT_EQ(entry.m_nFirstDirty, 0u) << c.row;
        EXPECT_EQ(entry.m_nDirtyCount, c.dirtyCount) << c.row;
        EXPECT_TRUE(pBuffers->m_nDirtyMask & Bit(c.row)) << c.row;
        EXPECT_EQ(Count(c.countRow), c.count) << c.row;
    }
    EXPECT_TRUE(m_pContext->IsScatterPending());

    gfxtest::ExpectVector(InlineVector(Block(kSharedBlockLighting), kRow_ambLit), m_view.m_ambient, "ambLit");
    gfxtest::ExpectVector(InlineVector(Block(kSharedBlockCamera), kRow_vEye), m_camera.m_eye, "vEye");
    gfxtest::ExpectVector(InlineVector(Block(kSharedBlockCamera), kRow_vCamD), {1.0f / 8, -2.0f / 8, 8, 2},
                          "vCamD");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m_pContext->Data().m_amW2P[i], 1.0f + i) << i;
    EXPECT_TRUE(Block(kSharedBlockTransform)->m_nDirtyMask & Bit(kRow_mW2P));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m_pContext->Data().m_amWV[4 * r + c], 100.0f + 4 * c + r);
    EXPECT_TRUE(Block(kSharedBlockGeneral)->m_nDirtyMask & Bit(kRow_mWV));
}

TEST_F(ViewParametersTest, ReapplyingTheSameViewLeavesItsValueRowsClean)
{
    SetCounts(2, 1, 1, 0);
    m_pContext->SetViewParameterBlock(&m_view);
    ClearAllDirty();
    m_pContext->SetViewParameterBlock(&m_view);
    EXPECT_EQ(Block(kSharedBlockLighting)->m_nDirtyMask, 0u);
    EXPECT_EQ(Block(kSharedBlockCamera)->m_nDirtyMask, 0u);
    EXPECT_EQ(Block(kSharedBlockTransform)->m_nDirtyMask, 0u);
    const std::uint64_t nCounts =
        Bit(kRow_nDirLit) | Bit(kRow_nPtLit) | Bit(kRow_nSpotLit) | Bit(kRow_nHemiLit);
    EXPECT_EQ(Block(kSharedBlockGeneral)->m_nDirtyMask & nCounts, 0u);
}

TEST_F(ViewParametersTest, ACameraWithoutDepthRangeIsRefusedAndTheCameraRowsKeepTheirValues)
{
    m_pContext->SetViewParameterBlock(&m_view);
    ClearAllDirty();
    S_CAMERA flat = m_camera;
    flat.m_fNear = flat.m_fFar = 4.0f;
    flat.m_eye = {9, 9, 9, 1};
    flat.m_viewProjection = Sequence(50.0f);
    m_view.m_pCamera = &flat;
    m_pContext->ApplyViewParameterBlock();
    gfxtest::ExpectVector(InlineVector(Block(kSharedBlockCamera), kRow_vCamD), {1.0f / 8, -2.0f / 8, 8, 2},
                          "vCamD");
    EXPECT_EQ(Block(kSharedBlockCamera)->m_nDirtyMask, 0u);
    EXPECT_EQ(m_pContext->Data().m_amW2P[0], 1.0f);
    EXPECT_TRUE(std::isfinite(InlineVector(Block(kSharedBlockCamera), kRow_vCamD).x));
}

TEST_F(ViewParametersTest, CountConstantsFollowExtraLightsAndTheExcludedKindWithoutGoingNegative)
{
    struct Case {
        const char* what;
        std::uint32_t viewDir, viewPoint, extraDir, extraPoint, excluded;
        std::uint32_t wantDir, wantPoint;
    };
    const Case cases[] = {
        {"plain", 2, 1, 0, 0, 0, 2, 1},
        {"extra lights add", 2, 1, 1, 2, 0, 3, 3},
        {"excluded directional", 2, 1, 1, 0, 1, 2, 1},
        {"excluded point with none", 2, 0, 0, 0, 2, 2, 0},
        {"excluded point, extra only", 1, 0, 0, 1, 2, 1, 0},
        {"kind 4 counts as none", 2, 1, 0, 0, 4, 2, 1},
    };
    for (const Case& c : cases) {
        SetCounts(c.viewDir, c.viewPoint, 0, 0);
        m_pContext->SetExtraDirectionalLights(0, nullptr);
        m_pContext->SetExtraPointLights(0, nullptr);
        m_pContext->SetExcludedLightKind(0);
        m_pContext->SetViewParameterBlock(&m_view);
        m_pContext->SetExcludedLightKind(c.excluded);
        m_pContext->SetExtraDirectionalLights(c.extraDir, c.extraDir ? m_dir : nullptr);
        m_pContext->SetExtraPointLights(c.extraPoint, c.extraPoint ? m_point : nullptr);
        EXPECT_EQ(Count(kRow_nDirLit), c.wantDir) << c.what;
        EXPECT_EQ(Count(kRow_nPtLit), c.wantPoint) << c.what;
    }
}

TEST_F(ViewParametersTest, ChangingTheExcludedKindRestoresTheOldKindsViewCount)
{
    SetCounts(3, 2, 1, 0);
    m_pContext->SetViewParameterBlock(&m_view);
    m_pContext->SetExcludedLightKind(1);
    EXPECT_EQ(Count(kRow_nDirLit), 2u);
    m_pContext->SetExcludedLightKind(3);
    EXPECT_EQ(Count(kRow_nDirLit), 3u);
    EXPECT_EQ(Count(kRow_nSpotLit), 0u);
    EXPECT_EQ(m_pContext->GetExcludedLightKind(), 3u);

    // Kind 4 on a context with no excluded kind changes nothing.
    m_pContext->SetExcludedLightKind(0);
    ClearAllDirty();
    m_pContext->SetExcludedLightKind(4);
    EXPECT_EQ(m_pContext->GetExcludedLightKind(), 0u);
    EXPECT_EQ(Block(kSharedBlockGeneral)->m_nDirtyMask, 0u);
}

TEST_F(ViewParametersTest, ScatterBecomesPendingWhenItsLightsMayHaveChanged)
{
    struct Case {
        const char* what;
        void (*act)(ShaderSharedContext*);
        bool pending;
    };
    const Case cases[] = {
        {"first directional", [](ShaderSharedContext* p) { p->BindDirectionalLights(0, 1); }, true},
        {"later directional", [](ShaderSharedContext* p) { p->BindDirectionalLights(1, 1); }, false},
        {"point", [](ShaderSharedContext* p) { p->BindPointLights(0, 1); }, false},
        {"spot", [](ShaderSharedContext* p) { p->BindSpotLights(0, 1); }, false},
        {"hemisphere", [](ShaderSharedContext* p) { p->BindHemisphereLights(1, 1); }, true},
    };
    SetCounts(2, 2, 2, 2);
    m_pContext->SetViewParameterBlock(&m_view);
    for (const Case& c : cases) {
        m_pContext->SetScatterPending(false);
        c.act(m_pContext);
        EXPECT_EQ(m_pContext->IsScatterPending(), c.pending) << c.what;
    }
    // Extra directional lights matter to scattering only when the view has
    // none of its own.
    m_pContext->SetScatterPending(false);
    m_pContext->SetExtraDirectionalLights(1, m_dir);
    EXPECT_FALSE(m_pContext->IsScatterPending());
    SetCounts(0, 2, 2, 2);
    m_pContext->SetExtraDirectionalLights(1, m_dir);
    EXPECT_TRUE(m_pContext->IsScatterPending());
}

TEST_F(ViewParametersTest, PackingKeepsEachKindToTheShadersLimit)
{
    SetCounts(3, 0, 1, 0);
    m_pContext->SetViewParameterBlock(&m_view);
    BindRow(kRow_litDir, kParameterStageVertex, Loc(0, 24), 24);
    Recorded();
    PackLightConstants(*m_pContext, {{2, 0, 1, 0}});
    EXPECT_EQ(Recorded(), ArrayCommand(62, Loc(0, 24),
                                       {m_dir[0].m_direction, m_dir[1].m_direction, m_spot[0].m_direction}));
    EXPECT_EQ(m_pContext->GetPackedLightCounts(), 2u | 0u << 8 | 1u << 16 | 0u << 24);
    EXPECT_EQ(Block(kSharedBlockLightBuffers)->m_nDirtyMask, 0u);
    EXPECT_EQ(Block(kSharedBlockLighting)->m_nDirtyMask & Bit(kRow_litDir), 0u);

    // Nothing changed since: nothing is packed again.
    PackLightConstants(*m_pContext, {{2, 0, 1, 0}});
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(ViewParametersTest, ExtraLightsFollowTheViewsAndFillValuesCompleteEachSection)
{
    SetCounts(1, 1, 0, 0);
    m_pContext->SetViewParameterBlock(&m_view);
    m_pContext->SetExtraDirectionalLights(1, &m_dir[3]);
    const SVector4 eye = m_camera.m_eye;
    const SVector4 zero{0, 0, 0, 0};
    struct Case {
        std::int32_t row;
        std::vector<SVector4> want;
    };
    // Limits (3, 2, 1, 1): directional [view, extra, fill], point [view,
    // fill], spot [fill], hemisphere [fill].
    const Case cases[] = {
        {kRow_litDir, {m_dir[0].m_direction, m_dir[3].m_direction, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}}},
        {kRow_litPos, {m_point[0].m_position, eye, eye}},
        {kRow_litCol, {m_dir[0].m_colour, m_dir[3].m_colour, zero, m_point[0].m_colour, zero, zero, zero}},
        {kRow_litAmb, {m_point[0].m_ambient, zero, zero, zero}},
        {kRow_litAtt, {m_point[0].m_attenuation, {1, 0, 0, 0}, {1, 0, 0, 0}}},
        {kRow_litCos, {zero}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ClearAllDirty();
        Block(kSharedBlockLighting)->m_nActiveMask = 0;
        BindRow(c.row, kParameterStagePixel, Loc(64, 32), 32);
        Block(kSharedBlockLighting)->m_nDirtyMask |= Bit(c.row);
        Recorded();
        PackLightConstants(*m_pContext, {{3, 2, 1, 1}});
        EXPECT_EQ(Recorded(), ArrayCommand(63, Loc(64, 32), c.want));
        EXPECT_EQ(m_pContext->GetPackedLightCounts(), 2u | 1u << 8);
    }
}

TEST_F(ViewParametersTest, OcclusionComesFromTheSourceForViewLightsOnly)
{
    SetCounts(2, 1, 0, 0);
    const float dirOcclusion[2] = {0.25f, 0.5f};
    const float pointOcclusion[1] = {0.75f};
    m_view.m_apOcclusion[0] = dirOcclusion;
    m_view.m_apOcclusion[1] = pointOcclusion;
    BindRow(kRow_litOcc, kParameterStagePixel, Loc(0, 6), 6);

    struct Case {
        const char* what;
        bool occlusion;
        std::vector<SVector4> want;
    };
    // Limits (3, 2, 1): six scalars rounded up to two float4; the extra
    // directional light, the fill and the rounding take 1.
    const Case cases[] = {
        {"with source", true, {{0.25f, 0.5f, 1, 0.75f}, {1, 1, 1, 1}}},
        {"without source", false, {{1, 1, 1, 1}, {1, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        if (c.occlusion)
            m_pContext->SetViewParameterBlock(&m_view);
        else
            m_pContext->SetViewParameterBlockNoOcclusion(&m_view);
        m_pContext->SetExtraDirectionalLights(1, &m_dir[3]);
        Recorded();
        PackLightConstants(*m_pContext, {{3, 2, 1, 0}});
        EXPECT_EQ(Recorded(), ArrayCommand(63, Loc(0, 6), c.want)) << c.what;
    }
}

TEST_F(ViewParametersTest, TransformedPackingMovesLightsIntoTheShadersSpace)
{
    // Direction 0 (1, 0, 0) and a zero direction for light 1; positions.
    SetCounts(2, 1, 0, 0);
    m_dir[1].m_direction = {0, 0, 0, 0.5f};
    m_pContext->SetViewParameterBlock(&m_view);
    BindRow(kRow_litDir, kParameterStageVertex, Loc(0, 24), 24);
    BindRow(kRow_litPos, kParameterStageVertex, Loc(400, 16), 16);
    // Scale by 2 about every axis, move by (1, 2, 3).
    SMatrix44 m{};
    m.At(0, 0) = m.At(1, 1) = m.At(2, 2) = 2.0f;
    m.At(3, 0) = 1;
    m.At(3, 1) = 2;
    m.At(3, 2) = 3;
    m.At(3, 3) = 1;
    Recorded();
    PackLightConstantsTransformed(*m_pContext, {{3, 1, 0, 0}}, m, true);
    const SVector4 p = m_point[0].m_position;
    std::vector<std::uint32_t> want =
        ArrayCommand(62, Loc(0, 24), {{1, 0, 0, 0}, {0, 1, 0, 0.5f}, {0, 1, 0, 0}});
    const std::vector<std::uint32_t> positions =
        ArrayCommand(62, Loc(400, 16), {{2 * p.x + 1, 2 * p.y + 2, 2 * p.z + 3, 1}});
    want.insert(want.end(), positions.begin(), positions.end());
    EXPECT_EQ(Recorded(), want);

    // Without normalisation the scaled direction keeps its length.
    Block(kSharedBlockLighting)->m_nDirtyMask |= Bit(kRow_litDir);
    Block(kSharedBlockLighting)->m_nActiveMask &= ~Bit(kRow_litPos);
    PackLightConstantsTransformed(*m_pContext, {{1, 0, 0, 0}}, m, false);
    EXPECT_EQ(Recorded(), ArrayCommand(62, Loc(0, 24), {{2, 0, 0, 0}}));
}

TEST_F(ViewParametersTest, LightArraysGoToEveryBoundStageCappedByItsRegisterLimit)
{
    std::vector<SVector4> values(40);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = {static_cast<float>(i), 0, 0, 1};
    const auto First = [&](std::size_t n) {
        return std::vector<SVector4>(values.begin(), values.begin() + n);
    };
    ShaderParameterBlock* const pLighting = Block(kSharedBlockLighting);
    ShaderParameterEntry& entry = pLighting->Entry(kRow_litCol);

    struct Case {
        const char* what;
        std::uint32_t stage, word, alternate;
        std::uint16_t limit;
        std::uint32_t command;
    };
    const Case cases[] = {
        {"vertex", kParameterStageVertex, Loc(0, 24), 0, 24, 62},
        {"pixel by its alternate word", kParameterStagePixel, 0, Loc(32, 32), 32, 63},
        {"hull", kParameterStageHull, Loc(0, 8), 0, 8, 65},
        {"domain", kParameterStageDomain, Loc(16, 8), 0, 8, 66},
        {"geometry", kParameterStageGeometry, Loc(48, 8), 0, 8, 64},
        {"compute", kParameterStageCompute, Loc(64, 40), 0, 40, 67},
    };
    for (const Case& c : cases) {
        entry = ShaderParameterEntry{};
        entry.m_anArrayLocation[c.stage] = c.word;
        entry.m_anRegisterLocation[c.stage] = c.alternate;
        entry.m_anBoundCount[c.stage] = c.limit;
        entry.m_nStageFlags = ParameterStageFlag(c.stage);
        Recorded();
        EXPECT_TRUE(WriteLightConstantArray(pLighting, m_pDevice, kRow_litCol, 40, values.data())) << c.what;
        EXPECT_EQ(Recorded(), ArrayCommand(c.command, c.word ? c.word : c.alternate, First(c.limit)))
            << c.what;
    }

    // The further stages count only while the row says it has them.
    entry = ShaderParameterEntry{};
    entry.m_anArrayLocation[kParameterStageHull] = Loc(0, 8);
    entry.m_anBoundCount[kParameterStageHull] = 8;
    Recorded();
    EXPECT_TRUE(WriteLightConstantArray(pLighting, m_pDevice, kRow_litCol, 40, values.data()));
    EXPECT_TRUE(Recorded().empty());

    // A cursor without room records nothing and says so; so does a row
    // outside the block.
    entry.m_nStageFlags = ParameterStageFlag(kParameterStageHull);
    std::uint32_t small[8] = {};
    ParameterCommandCursor tight = ParameterCommandCursor::Over(small);
    AttachDeviceCommandCursor(m_pDevice, &tight);
    EXPECT_FALSE(WriteLightConstantArray(pLighting, m_pDevice, kRow_litCol, 40, values.data()));
    EXPECT_EQ(tight.m_pNext, small);
    AttachDeviceCommandCursor(m_pDevice, &m_cursor);
    EXPECT_FALSE(WriteLightConstantArray(pLighting, m_pDevice, 99, 1, values.data()));
}

} // namespace
