// Fog, scattering, shadow-mode and fade-plane constants of the shared
// shader context, each expected value computed here from its formula.

#include "engine/gfx/shaders/FogConstants.h"
#include "tests/engine/gfx/shaders/SharedContextTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

using namespace vexa;
using gfxtest::ExpectVector;
using gfxtest::InlineVector;

const float K = static_cast<float>(std::log(0.05) / std::log(2.0));
constexpr float kEps = 1.1920929e-05f;
constexpr float kMax = FLT_MAX;

FogRecord MakeRecord(std::uint32_t nType)
{
    FogRecord r{};
    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float far[4] = {0.5f, 0.6f, 0.7f, 0.8f};
    std::memcpy(r.m_afColour, colour, sizeof colour);
    std::memcpy(r.m_afFarColour, far, sizeof far);
    r.m_nType = nType;
    r.m_fStart = 10.0f;
    r.m_fEnd = 50.0f;
    r.m_fAmbientScale = 0.6f;
    r.m_afScatter1[0] = 0.01f;
    r.m_afScatter1[1] = 0.02f;
    r.m_afScatter1[2] = 0.03f;
    r.m_fScatterScale = 2.0f;
    r.m_afScatter2[0] = 0.004f;
    r.m_afScatter2[1] = 0.005f;
    r.m_afScatter2[2] = 0.006f;
    r.m_fAsymmetry = 0.3f;
    r.m_fMiddle = 20.0f;
    r.m_fBlend = 0.4f;
    return r;
}

class FogConstantsTest : public gfxtest::SharedContextFixture {
protected:
    SVector4 Row(std::uint32_t nBlock, std::int32_t nRow) { return InlineVector(Block(nBlock), nRow); }
    SVector4 Scat(int i)
    {
        const float* p = m_pContext->Data().m_avScat + 4 * i;
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(FogConstantsTest, FogVectorFollowsModeVariantAndRecord)
{
    const float h = 1.0f / 40.0f;
    const float q = K / (50.0f * 50.0f - 10.0f * 10.0f);
    const float T3 = std::sqrt(-K);
    struct Case {
        const char* what;
        std::uint32_t variant;
        bool enabledByte;
        std::uint32_t mode, type;
        float start, end, middle;
        SVector4 want;
        bool cFogWritten, pending, threePoint;
    };
    const Case cases[] = {
        // Formula variant 0.
        {"0: mode 0 is off", 0, true, 0, 1, 10, 50, 20, {0, 0, 0, 0}, true, false, false},
        {"0: linear", 0, true, 1, 1, 10, 50, 20, {-h, 50 * h, 0, 0}, true, false, false},
        {"0: exponent", 0, true, 2, 1, 10, 50, 20, {K * h, -(K * 10 * h), 0, 0}, true, false, false},
        {"0: squared", 0, true, 3, 1, 10, 50, 20, {q, -(100 * q), 0, 0}, true, false, false},
        {"0: scattering", 0, true, 4, 1, 10, 50, 20, {h, -(10 * h), 0, 0}, false, true, false},
        {"0: type 2 by mode 5", 0, true, 5, 2, 10, 50, 20, {K * h, -(K * 10 * h), 0, 2}, true, false, false},
        {"0: type 6 by mode 5", 0, true, 5, 6, 10, 50, 20, {20, 50, 0, 6}, true, false, true},
        {"0: type 4 by mode 5", 0, true, 5, 4, 10, 50, 20, {0, 0, 0, 4}, true, false, false},
        {"0: three-point", 0, true, 6, 1, 10, 50, 20, {20, 50, 0, 0}, true, false, true},
        {"0: density", 0, true, 7, 1, 10, 50, 20, {20, 1.0f / 20, 0.4f, 0.6f}, true, true, false},
        {"0: zero density", 0, true, 7, 1, 10, 50, 0, {kEps, 1.0f / kEps, 0.4f, 0.6f}, true, true, false},
        {"0: linear, end = start", 0, true, 1, 1, 30, 30, 20, {-kMax, 30 * kMax, 0, 0}, true, false, false},
        {"0: squared, end = start",
         0,
         true,
         3,
         1,
         30,
         30,
         20,
         {-kMax, -(900 * -kMax), 0, 0},
         true,
         false,
         false},
        {"0 off: linear", 0, false, 1, 1, 10, 50, 20, {0, 1, 0, 0}, true, false, false},
        {"0 off: type 1 by mode 5", 0, false, 5, 1, 10, 50, 20, {0, 1, 0, 1}, true, false, false},
        {"0 off: exponent", 0, false, 2, 1, 10, 50, 20, {0, 0, 0, 0}, true, false, false},
        {"0 off: density", 0, false, 7, 1, 10, 50, 20, {20, 1.0f / 20, 0.4f, 0.6f}, true, false, false},
        {"0: type 0 is off", 0, true, 1, 0, 10, 50, 20, {0, 1, 0, 0}, true, false, false},
        // Formula variant 1: the rising amount.
        {"1: linear", 1, true, 1, 1, 10, 50, 20, {h, -(10 * h), 0, 0}, true, false, false},
        {"1: exponent", 1, true, 2, 1, 10, 50, 20, {-K * h, -(-K * 10 * h), 0, 0}, true, false, false},
        {"1: squared", 1, true, 3, 1, 10, 50, 20, {T3 * h, -(T3 * 10 * h), 0, 0}, true, false, false},
        {"1: scattering", 1, true, 4, 1, 10, 50, 20, {h, -(10 * h), 0, 0}, false, true, false},
        {"1: type 3 by mode 5",
         1,
         true,
         5,
         3,
         10,
         50,
         20,
         {T3 * h, -(T3 * 10 * h), 0, 3},
         true,
         false,
         false},
        {"1: type 6 by mode 5", 1, true, 5, 6, 10, 50, 20, {20, 50, 0, 6}, true, false, true},
        {"1: density", 1, true, 7, 1, 10, 50, 20, {20, 1.0f / 20, 0.4f, 0.6f}, true, true, false},
        {"1: end = start", 1, true, 1, 1, 30, 30, 20, {kMax, -(30 * kMax), 0, 0}, true, false, false},
        {"1 off: linear", 1, false, 1, 1, 10, 50, 20, {0, 0, 0, 0}, true, false, false},
        {"1 off: density", 1, false, 7, 1, 10, 50, 20, {0, 0, 0, 0}, true, false, false},
    };
    ShaderParameterBlock* const pLighting = Block(kSharedBlockLighting);
    ShaderParameterBlock* const pGeneral = Block(kSharedBlockGeneral);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_pContext->SetFogFormulaVariant(c.variant);
        m_pContext->SetFogEnabled(c.enabledByte);
        m_pContext->SetFogMode(c.mode);
        m_pContext->SetScatterPending(false);
        SetVectorConstant(pLighting, kRow_cFog, 9, 9, 9, 9);
        SetVectorConstant(pGeneral, kRow_fogParam1For3PL, 9, 9, 9, 9);
        FogRecord r = MakeRecord(c.type);
        r.m_fStart = c.start;
        r.m_fEnd = c.end;
        r.m_fMiddle = c.middle;
        m_pContext->SetFogParameters(r);

        ExpectVector(Row(kSharedBlockLighting, kRow_fog), c.want, "fog");
        ExpectVector(Row(kSharedBlockLighting, kRow_cFog),
                     c.cFogWritten ? SVector4{0.1f, 0.2f, 0.3f, 0.4f} : SVector4{9, 9, 9, 9}, "cFog");
        EXPECT_EQ(m_pContext->IsScatterPending(), c.pending);
        EXPECT_EQ(m_pContext->GetFogRecord().m_fMiddle, c.middle);
        if (c.threePoint) {
            ExpectVector(Row(kSharedBlockGeneral, kRow_fogParam1For3PL), {-1.0f / 10, -1.0f / 30, 0.4f, 0.6f},
                         "fogParam1For3PL");
            ExpectVector(Row(kSharedBlockGeneral, kRow_fogParam2For3PL), {-0.4f, -0.4f, -0.4f, -0.4f},
                         "fogParam2For3PL");
        } else {
            ExpectVector(Row(kSharedBlockGeneral, kRow_fogParam1For3PL), {9, 9, 9, 9}, "untouched");
        }
    }
}

TEST_F(FogConstantsTest, FogRowIsDirtyOnlyWhenItsValueChanges)
{
    m_pContext->SetFogFormulaVariant(0);
    m_pContext->SetFogMode(1);
    m_pContext->SetFogParameters(MakeRecord(1));
    ClearAllDirty();
    m_pContext->SetFogParameters(MakeRecord(1));
    EXPECT_EQ(Block(kSharedBlockLighting)->m_nDirtyMask, 0u);
    FogRecord farther = MakeRecord(1);
    farther.m_fEnd = 60.0f;
    m_pContext->SetFogParameters(farther);
    EXPECT_EQ(Block(kSharedBlockLighting)->m_nDirtyMask, std::uint64_t{1} << kRow_fog);
}

TEST_F(FogConstantsTest, ThreePointConstantsClampTheBlendAndGuardEmptyIntervals)
{
    struct Case {
        const char* what;
        float start, middle, end, blend;
        SVector4 want;
    };
    const Case cases[] = {
        {"rising", 10, 20, 50, 0.25f, {-0.1f, -1.0f / 30, 0.25f, 0.75f}},
        {"middle at start", 20, 20, 50, 2.0f, {kMax, -1.0f / 30, 1, 0}},
        {"middle past end", 10, 60, 50, -1.0f, {-1.0f / 50, kMax, 0, 1}},
    };
    for (const Case& c : cases) {
        FogRecord r = MakeRecord(6);
        r.m_fStart = c.start;
        r.m_fMiddle = c.middle;
        r.m_fEnd = c.end;
        r.m_fBlend = c.blend;
        SetThreePointFogConstants(r, Block(kSharedBlockGeneral));
        ExpectVector(Row(kSharedBlockGeneral, kRow_fogParam1For3PL), c.want, c.what);
    }
}

TEST_F(FogConstantsTest, NotEnabledScatteringModesWriteFixedScatterRows)
{
    m_pContext->SetFogFormulaVariant(0);
    m_pContext->SetFogEnabled(false);
    struct Case {
        std::uint32_t mode;
        SVector4 want[4];
    };
    const Case cases[] = {
        {4, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}},
        {7, {{0, 0, 0, 10}, {0, 0, 0, 50}, {0, 0, 0, 0}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        std::fill(std::begin(m_pContext->Data().m_avScat), std::end(m_pContext->Data().m_avScat), 5.0f);
        ClearAllDirty();
        m_pContext->SetFogMode(c.mode);
        m_pContext->SetScatterPending(true);
        m_pContext->SetFogParameters(MakeRecord(1));
        EXPECT_FALSE(m_pContext->IsScatterPending()) << c.mode;
        for (int i = 0; i < 4; ++i) ExpectVector(Scat(i), c.want[i], "Scat");
        const ShaderParameterEntry& entry = Block(kSharedBlockGeneral)->Entry(kRow_Scat);
        EXPECT_TRUE(Block(kSharedBlockGeneral)->m_nDirtyMask & (std::uint64_t{1} << kRow_Scat));
        EXPECT_EQ(entry.m_nFirstDirty, 0u);
        EXPECT_EQ(entry.m_nDirtyCount, 4u);
    }
}

class ScatteringTest : public FogConstantsTest {
protected:
    void SetUp() override
    {
        FogConstantsTest::SetUp();
        m_sun = {{0, -1, 0, 0}, {0.8f, 0.9f, 1.0f, 1.0f}};
        m_hemi[0] = {{0, 1, 0, 0}, {1, 1, 1, 1}, {0.05f, 0.06f, 0.07f, 0.5f}};
        m_hemi[1] = {{0, 1, 0, 0}, {1, 1, 1, 1}, {0.01f, 0.02f, 0.03f, 0.5f}};
        m_view.m_anLightCounts[0] = 1;
        m_view.m_anLightCounts[3] = 2;
        m_view.m_pDirectionalLights = &m_sun;
        m_view.m_pHemisphereLights = m_hemi;
        m_view.m_ambient = {0.2f, 0.3f, 0.4f, 0.9f};
        m_view.m_fog = MakeRecord(1);
        m_pContext->SetFogFormulaVariant(0);
    }
    DirectionalLightRecord m_sun{};
    HemisphereLightRecord m_hemi[2] = {};
    ViewParameterBlock m_view{};
};

TEST_F(ScatteringTest, ModeSevenScatteringUsesTheSunAndBothTerms)
{
    m_pContext->SetFogMode(7);
    m_pContext->SetViewParameterBlock(&m_view);
    EXPECT_TRUE(m_pContext->IsScatterPending());
    m_pContext->CommitConstants();
    EXPECT_FALSE(m_pContext->IsScatterPending());

    const FogRecord& R = m_view.m_fog;
    const float L[3] = {0.8f, 0.9f, 1.0f};
    const float g = R.m_fAsymmetry;
    float k[3];
    for (int c = 0; c < 3; ++c) k[c] = R.m_fScatterScale / (R.m_afScatter1[c] + R.m_afScatter2[c]) * L[c];
    ExpectVector(Scat(0), {0.01f, 0.02f, 0.03f, 10}, "S0");
    ExpectVector(Scat(1), {0.004f, 0.005f, 0.006f, 50}, "S1");
    ExpectVector(
        Scat(2),
        {0.01f * 0.059683103f * k[0], 0.02f * 0.059683103f * k[1], 0.03f * 0.059683103f * k[2], -2 * g},
        "S2");
    const float m = (1 - g * g) * 0.07957747f;
    ExpectVector(Scat(3), {0.004f * m * k[0], 0.005f * m * k[1], 0.006f * m * k[2], 1 + g * g}, "S3");
}

TEST_F(ScatteringTest, ModeFourScatteringWaitsForTheCommitAndAddsTheSkyToTheAmbient)
{
    m_pContext->SetFogMode(4);
    std::fill(std::begin(m_pContext->Data().m_avScat), std::end(m_pContext->Data().m_avScat), 5.0f);
    m_pContext->SetViewParameterBlock(&m_view);
    ExpectVector(Scat(0), {5, 5, 5, 5}, "before the commit");
    m_pContext->CommitConstants();

    const FogRecord& R = m_view.m_fog;
    const float L[3] = {0.8f, 0.9f, 1.0f};
    const float g = R.m_fAsymmetry;
    float sigma[3], k[3];
    for (int c = 0; c < 3; ++c) {
        sigma[c] = R.m_afScatter1[c] + R.m_afScatter2[c];
        k[c] = R.m_fScatterScale / sigma[c] * L[c];
    }
    const float e = static_cast<float>(-1.0 / std::log(2.0));
    ExpectVector(Scat(0), {sigma[0] * e, sigma[1] * e, sigma[2] * e, 0.4f}, "S0");
    ExpectVector(Scat(1), {(0.2f + 0.06f) * 0.6f, (0.3f + 0.08f) * 0.6f, (0.4f + 0.1f) * 0.6f, 0.9f}, "S1");
    ExpectVector(
        Scat(2),
        {0.01f * 0.059683103f * k[0], 0.02f * 0.059683103f * k[1], 0.03f * 0.059683103f * k[2], -2 * g},
        "S2");
    const float m = (1 - g) * (1 - g) * 0.07957747f;
    ExpectVector(Scat(3), {0.004f * m * k[0], 0.005f * m * k[1], 0.006f * m * k[2], 1 + g * g}, "S3");

    // Without the ambient for scattering the fog colour stands in, and a
    // view without a sun scatters nothing.
    m_pContext->SetAmbientForScatter(false);
    m_view.m_pDirectionalLights = nullptr;
    m_pContext->SetViewParameterBlock(&m_view);
    m_pContext->CommitConstants();
    ExpectVector(Scat(1), {0.1f * 0.6f, 0.2f * 0.6f, 0.3f * 0.6f, 0.4f}, "fog colour");
    ExpectVector(Scat(2), {0, 0, 0, -2 * g}, "no sun");
}

TEST_F(FogConstantsTest, ShadowModesSetTheFlagsLoopCountAndJitterStep)
{
    struct Case {
        std::uint32_t mode;
        std::uint32_t bSM[3];
        std::uint32_t loops;
        float jitterZ;
    };
    const Case cases[] = {
        {0, {0, 0, 0}, 32, 1},           {1, {1, 0, 0}, 32, 1},         {2, {1, 1, 0}, 32, 1},
        {3, {1, 0, 1}, 32, 1},           {4, {1, 1, 1}, 4, 1.0f / 16},  {5, {1, 1, 1}, 12, 1.0f / 32},
        {6, {1, 1, 1}, 20, 1.0f / 48},   {7, {1, 1, 1}, 28, 1.0f / 64}, {9, {1, 1, 1}, 32, 1},
        {12, {1, 1, 1}, 68, 1.0f / 144}, {8, {1, 1, 1}, 32, 1},
    };
    ShaderParameterBlock* const pGeneral = Block(kSharedBlockGeneral);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetIntConstant(pGeneral, kRow_nSSLoop, 32);
        SetVectorConstant(pGeneral, kRow_jitter, 0.5f, 0.25f, 1.0f, 2.0f);
        m_pContext->SetShadowMode(c.mode);
        m_pContext->CommitModeConstants();
        const std::uint32_t* pFlags = pGeneral->Entry(kRow_bSM).m_anInline;
        EXPECT_EQ(pFlags[0], c.bSM[0]);
        EXPECT_EQ(pFlags[1], c.bSM[1]);
        EXPECT_EQ(pFlags[2], c.bSM[2]);
        EXPECT_EQ(pGeneral->Entry(kRow_nSSLoop).m_anInline[0], c.loops);
        ExpectVector(Row(kSharedBlockGeneral, kRow_jitter), {0.5f, 0.25f, c.jitterZ, 2.0f}, "jitter");
    }
}

TEST_F(FogConstantsTest, FadePlaneGivesTheFadeAmountThroughTheShadowSpace)
{
    SharedContextDataArea& d = m_pContext->Data();
    // A projection whose clip w is the world z plus 1, and a shadow matrix
    // that scales by 2 and moves by (1, 2, 3).
    std::fill(std::begin(d.m_amW2P), std::end(d.m_amW2P), 0.0f);
    d.m_amW2P[0] = d.m_amW2P[5] = 1.0f;
    d.m_amW2P[11] = 1.0f;
    d.m_amW2P[15] = 1.0f;
    SMatrix44 shadow{};
    shadow.At(0, 0) = shadow.At(1, 1) = shadow.At(2, 2) = 2.0f;
    shadow.At(3, 0) = 1;
    shadow.At(3, 1) = 2;
    shadow.At(3, 2) = 3;
    shadow.At(3, 3) = 1;
    std::memcpy(d.m_amW2S, shadow.m_afElement, 64);
    SMatrix44 inverse;
    ASSERT_TRUE(InvertMatrix(inverse, shadow));

    // end > start: P = (W03, W13, W23, W33 - end) x -1 / (end - start).
    m_pContext->SetFadeDistances(100.0f, 300.0f);
    m_pContext->UpdateDistanceFadePlane();
    const float k = -1.0f / 200.0f;
    const float P[4] = {0, 0, k, (1.0f - 300.0f) * k};
    float Q[4];
    for (int r = 0; r < 4; ++r)
        Q[r] = inverse.At(r, 0) * P[0] + inverse.At(r, 1) * P[1] + inverse.At(r, 2) * P[2] +
               inverse.At(r, 3) * P[3];
    ExpectVector(Row(kSharedBlockGeneral, kRow_sdplane), {Q[0], Q[1], Q[2], Q[3]}, "sdplane");

    // end not above start: the fourth column of the inverse.
    m_pContext->SetFadeDistances(300.0f, 300.0f);
    m_pContext->UpdateDistanceFadePlane();
    ExpectVector(Row(kSharedBlockGeneral, kRow_sdplane),
                 {inverse.At(0, 3), inverse.At(1, 3), inverse.At(2, 3), inverse.At(3, 3)}, "fourth column");

    // A singular shadow matrix leaves the plane as it was.
    std::fill(d.m_amW2S, d.m_amW2S + 16, 0.0f);
    m_pContext->SetFadeDistances(100.0f, 300.0f);
    m_pContext->UpdateDistanceFadePlane();
    ExpectVector(Row(kSharedBlockGeneral, kRow_sdplane),
                 {inverse.At(0, 3), inverse.At(1, 3), inverse.At(2, 3), inverse.At(3, 3)}, "singular");
}

} // namespace
