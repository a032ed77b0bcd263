// Fog, scattering, shadow-mode and fade-plane constants of the shared
// shader context.

#include "engine/gfx/shaders/FogConstants.h"

#include "engine/gfx/shaders/ShaderSharedContext.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace vexa {

namespace {

constexpr float kFltMax = FLT_MAX;
// log(0.05) / log(2): the exponent at which 2^x falls to 5 per cent.
const float kFogK = static_cast<float>(std::log(0.05) / std::log(2.0));
// -1 / log(2).
const float kMinusInverseLog2 = static_cast<float>(-1.0 / std::log(2.0));
constexpr float k3Over16Pi = 0.059683103f;
constexpr float k1Over4Pi = 0.07957747f;

float VariantOneScale(std::uint32_t nMode)
{
    const float T[5] = {0.0f, 1.0f, -kFogK, std::sqrt(-kFogK), 1.0f};
    return nMode < 5 ? T[nMode] : 0.0f;
}

struct Vec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// The colour of the view's first directional light; zero without one.
SVector4 SunColour(const ViewParameterBlock* pView)
{
    if (pView && pView->m_pDirectionalLights && pView->m_anLightCounts[kLightKindDirectional] > 0)
        return pView->m_pDirectionalLights[0].m_colour;
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

Vec4 Mode7Vector(const FogRecord& R)
{
    const float d = std::max(R.m_fMiddle, kFogEpsilon);
    return {d, 1.0f / d, R.m_fBlend, R.m_fAmbientScale};
}

} // namespace

void SetThreePointFogConstants(const FogRecord& R, ShaderParameterBlock* pGeneral)
{
    const float m = R.m_fMiddle;
    const float t = std::clamp(R.m_fBlend, 0.0f, 1.0f);
    const float x = m > R.m_fStart ? -1.0f / (m - R.m_fStart) : kFltMax;
    const float y = R.m_fEnd > m ? -1.0f / (R.m_fEnd - m) : kFltMax;
    SetVectorConstant(pGeneral, kRow_fogParam1For3PL, x, y, t, 1.0f - t);
    SetVectorConstant(pGeneral, kRow_fogParam2For3PL, R.m_afColour[0] - R.m_afFarColour[0],
                      R.m_afColour[1] - R.m_afFarColour[1], R.m_afColour[2] - R.m_afFarColour[2],
                      R.m_afColour[3] - R.m_afFarColour[3]);
}

void ShaderSharedContext::WriteScatterRows(const float (&afRows)[16])
{
    std::memcpy(m_data.m_avScat, afRows, sizeof m_data.m_avScat);
    MarkConstantRowRange(m_apBlocks[kSharedBlockGeneral], kRow_Scat, 0, 4);
}

void ShaderSharedContext::SetFogParameters(const FogRecord& R)
{
    const std::uint32_t m = m_nFogMode;
    const bool bEnabled = m_bFogEnabled && R.m_nType != 0 && m != 0;
    const float start = R.m_fStart, end = R.m_fEnd;
    const float h = end > start ? 1.0f / (end - start) : kFltMax;
    ShaderParameterBlock* const pLighting = m_apBlocks[kSharedBlockLighting];
    ShaderParameterBlock* const pGeneral = m_apBlocks[kSharedBlockGeneral];

    m_fogRecord = R;
    if (bEnabled && (m == 4 || m == 7)) m_bScatterPending = true;
    if (!(bEnabled && m == 4))
        SetVectorConstant(pLighting, kRow_cFog, R.m_afColour[0], R.m_afColour[1], R.m_afColour[2],
                          R.m_afColour[3]);

    Vec4 v;
    if (m_nFogFormulaVariant == 1) {
        if (bEnabled) {
            const std::uint32_t mode = m == 5 ? R.m_nType : m;
            if (mode == 6) {
                v = {R.m_fMiddle, end, 0.0f, 0.0f};
                SetThreePointFogConstants(R, pGeneral);
            } else if (mode == 7) {
                v = Mode7Vector(R);
            } else if (mode >= 1 && mode <= 4) {
                const float T = VariantOneScale(mode);
                v = {T * h, -(T * start * h), 0.0f, 0.0f};
            }
        }
    } else if (bEnabled) {
        const std::uint32_t mode = m == 5 ? R.m_nType : m;
        switch (mode) {
        case 1:
            v = {-h, end * h, 0.0f, 0.0f};
            break;
        case 2:
            v = {kFogK * h, -(kFogK * start * h), 0.0f, 0.0f};
            break;
        case 3: {
            const float q = end > start ? kFogK / (end * end - start * start) : -kFltMax;
            v = {q, -(start * start * q), 0.0f, 0.0f};
            break;
        }
        case 4:
            if (m == 4) v = {h, -(start * h), 0.0f, 0.0f};
            break;
        case 6:
            v = {R.m_fMiddle, end, 0.0f, 0.0f};
            SetThreePointFogConstants(R, pGeneral);
            break;
        case 7:
            if (m == 7) v = Mode7Vector(R);
            break;
        default:
            break;
        }
    } else if (m == 1 || (m == 5 && R.m_nType == 1)) {
        v = {0.0f, 1.0f, 0.0f, 0.0f};
    } else if (m == 4) {
        float afScat[16] = {};
        afScat[15] = 1.0f;
        WriteScatterRows(afScat);
        m_bScatterPending = false;
    } else if (m == 7) {
        const float afScat[16] = {0, 0, 0, start, 0, 0, 0, end, 0, 0, 0, 0, 0, 0, 0, 1};
        WriteScatterRows(afScat);
        m_bScatterPending = false;
        v = Mode7Vector(R);
    }

    if (m == 5) v.w = static_cast<float>(R.m_nType);
    SetVectorConstant(pLighting, kRow_fog, v.x, v.y, v.z, v.w);
}

void ShaderSharedContext::ComputeScatterConstantsMode7()
{
    const FogRecord& R = m_fogRecord;
    const ViewParameterBlock* const pView = m_pViewParameters;
    const SVector4 L = SunColour(pView);
    const float afL[3] = {L.x, L.y, L.z};
    const float g = R.m_fAsymmetry, s = R.m_fScatterScale;
    float S[16];
    for (int c = 0; c < 3; ++c) {
        const float bR = R.m_afScatter1[c], bM = R.m_afScatter2[c];
        const float sigma = bR + bM;
        const float k = (bR > 0.0f ? s / sigma : sigma) * afL[c];
        S[c] = bR;
        S[4 + c] = bM;
        S[8 + c] = bR * k3Over16Pi * k;
        S[12 + c] = bM * (1.0f - g * g) * k1Over4Pi * k;
    }
    S[3] = R.m_fStart;
    S[7] = R.m_fEnd;
    S[11] = -2.0f * g;
    S[15] = 1.0f + g * g;
    WriteScatterRows(S);
}

void ShaderSharedContext::ComputeScatterConstantsMode4()
{
    const FogRecord& R = m_fogRecord;
    const ViewParameterBlock* const pView = m_pViewParameters;
    const SVector4 L = SunColour(pView);
    SVector4 A{};
    if (m_bAmbientForScatter) {
        if (pView) {
            A = pView->m_ambient;
            if (pView->m_pHemisphereLights)
                for (std::uint32_t i = 0; i < pView->m_anLightCounts[kLightKindHemisphere]; ++i) {
                    const SVector4& a = pView->m_pHemisphereLights[i].m_ambient;
                    A.x += a.x;
                    A.y += a.y;
                    A.z += a.z;
                }
        }
    } else {
        A = {R.m_afColour[0], R.m_afColour[1], R.m_afColour[2], R.m_afColour[3]};
    }
    const float afL[3] = {L.x, L.y, L.z};
    const float afA[3] = {A.x, A.y, A.z};
    const float g = R.m_fAsymmetry, s = R.m_fScatterScale;
    float S[16];
    for (int c = 0; c < 3; ++c) {
        const float bR = R.m_afScatter1[c], bM = R.m_afScatter2[c];
        const float sigma = bR + bM;
        const float k = (sigma < -kFogEpsilon || sigma > kFogEpsilon ? s / sigma : sigma) * afL[c];
        S[c] = sigma * kMinusInverseLog2;
        S[4 + c] = afA[c] * R.m_fAmbientScale;
        S[8 + c] = bR * k3Over16Pi * k;
        S[12 + c] = bM * (1.0f - g) * (1.0f - g) * k1Over4Pi * k;
    }
    S[3] = R.m_afColour[3];
    S[7] = A.w;
    S[11] = -2.0f * g;
    S[15] = 1.0f + g * g;
    WriteScatterRows(S);
}

void ShaderSharedContext::CommitModeConstants()
{
    const std::uint32_t a = m_nShadowMode;
    ShaderParameterBlock* const pGeneral = m_apBlocks[kSharedBlockGeneral];
    if (a == 0) {
        const std::uint32_t anFalse[3] = {0, 0, 0};
        SetConstantArrayRange(pGeneral, kRow_bSM, 0, 3, anFalse);
        return;
    }
    std::uint32_t b;
    if (a & 4u) {
        SetIntConstant(pGeneral, kRow_nSSLoop, 8 * a - 28);
        float afJitter[4];
        std::memcpy(afJitter, pGeneral->Entry(kRow_jitter).m_anInline, sizeof afJitter);
        SetVectorConstant(pGeneral, kRow_jitter, afJitter[0], afJitter[1],
                          1.0f / static_cast<float>(16 * static_cast<std::int64_t>(a) - 48), afJitter[3]);
        b = 3;
    } else {
        b = a > 7 ? 3 : a - 1;
    }
    const std::uint32_t anFlags[3] = {1, b & 1u, (b >> 1) & 1u};
    SetConstantArrayRange(pGeneral, kRow_bSM, 0, 3, anFlags);
}

void ShaderSharedContext::UpdateDistanceFadePlane()
{
    const float start = m_fFadeStart, end = m_fFadeEnd;
    const float* W = m_data.m_amW2P;
    float P[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (end > start) {
        const float k = -1.0f / (end - start);
        P[0] = W[3] * k;
        P[1] = W[7] * k;
        P[2] = W[11] * k;
        P[3] = (W[15] - end) * k;
    }
    SMatrix44 worldToShadow;
    std::memcpy(worldToShadow.m_afElement, m_data.m_amW2S, sizeof worldToShadow.m_afElement);
    SMatrix44 inverse;
    // A singular shadow matrix has no plane to give: sdplane keeps its
    // value rather than taking non-finite ones.
    if (!InvertMatrix(inverse, worldToShadow)) return;
    float Q[4];
    for (int r = 0; r < 4; ++r)
        Q[r] = inverse.At(r, 0) * P[0] + inverse.At(r, 1) * P[1] + inverse.At(r, 2) * P[2] +
               inverse.At(r, 3) * P[3];
    SetVectorConstant(m_apBlocks[kSharedBlockGeneral], kRow_sdplane, Q[0], Q[1], Q[2], Q[3]);
}

} // namespace vexa
