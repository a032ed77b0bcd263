#include "engine/gfx/shaders/ViewParameters.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/platform/context/DebugLog.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vexa {

namespace {

std::uint64_t Bit(std::int32_t nRow)
{
    return std::uint64_t{1} << nRow;
}

// Per light kind: its light-buffer row, float4 per light, count row, and
// the record size.
struct LightKind {
    std::int32_t m_nBufferRow;
    std::uint32_t m_nVectors;
    std::int32_t m_nCountRow;
    std::uint32_t m_nRecordBytes;
};
constexpr LightKind kKinds[kLightKindCount] = {
    {kRow_DirLit, 2, kRow_nDirLit, sizeof(DirectionalLightRecord)},
    {kRow_PointLit, 4, kRow_nPtLit, sizeof(PointLightRecord)},
    {kRow_SpotLit, 6, kRow_nSpotLit, sizeof(SpotLightRecord)},
    {kRow_HemiLit, 3, kRow_nHemiLit, sizeof(HemisphereLightRecord)},
};

void* ViewLights(const ViewParameterBlock& view, std::uint32_t nKind)
{
    switch (nKind) {
    case kLightKindDirectional:
        return view.m_pDirectionalLights;
    case kLightKindPoint:
        return view.m_pPointLights;
    case kLightKindSpot:
        return view.m_pSpotLights;
    default:
        return view.m_pHemisphereLights;
    }
}

// The float4 at vector index nVector of light i of a kind's record array.
const SVector4& LightVector(const void* pLights, std::uint32_t nKind, std::uint32_t i, std::uint32_t nVector)
{
    return static_cast<const SVector4*>(pLights)[std::size_t{i} * kKinds[nKind].m_nVectors + nVector];
}

// Record vector indexes by row.
constexpr std::uint32_t kDirection[kLightKindCount] = {0, 0, 1, 0};
constexpr std::uint32_t kPosition[kLightKindCount] = {0, 0, 0, 0};
constexpr std::uint32_t kColour[kLightKindCount] = {1, 1, 2, 1};
constexpr std::uint32_t kAmbient[kLightKindCount] = {0, 2, 3, 2};
constexpr std::uint32_t kAttenuation[kLightKindCount] = {0, 3, 4, 0};
constexpr std::uint32_t kCone[kLightKindCount] = {0, 0, 5, 0};

enum class Transform { None, Direction, Position };

struct RowLayout {
    std::int32_t m_nRow;
    std::uint32_t m_nSections; // bit per light kind
    const std::uint32_t* m_pVector;
    Transform m_transform;
};
constexpr std::uint32_t D = 1, P = 2, S = 4, H = 8;
constexpr RowLayout kVectorRows[] = {
    {kRow_litDir, D | S | H, kDirection, Transform::Direction},
    {kRow_litPos, P | S, kPosition, Transform::Position},
    {kRow_litCol, D | P | S | H, kColour, Transform::None},
    {kRow_litAmb, P | S | H, kAmbient, Transform::None},
    {kRow_litAtt, P | S, kAttenuation, Transform::None},
    {kRow_litCos, S, kCone, Transform::None},
};

// Every limit is at most 255 (the packed counts are bytes), so a row holds
// at most four sections of 255.
constexpr std::uint32_t kMaxLimit = 255;
constexpr std::uint32_t kMaxRowElements = 4 * kMaxLimit;

SVector4 RowFill(std::int32_t nRow, const ShaderParameterBlock* pCamera)
{
    switch (nRow) {
    case kRow_litDir:
        return {0.0f, 1.0f, 0.0f, 0.0f};
    case kRow_litAtt:
        return {1.0f, 0.0f, 0.0f, 0.0f};
    case kRow_litPos: {
        SVector4 eye;
        std::memcpy(&eye, pCamera->Entry(kRow_vEye).m_anInline, sizeof eye);
        return eye;
    }
    default:
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

SVector4 TransformDirection(const SVector4& v, const SMatrix44& m)
{
    SVector4 out;
    out.x = v.x * m.At(0, 0) + v.y * m.At(1, 0) + v.z * m.At(2, 0);
    out.y = v.x * m.At(0, 1) + v.y * m.At(1, 1) + v.z * m.At(2, 1);
    out.z = v.x * m.At(0, 2) + v.y * m.At(1, 2) + v.z * m.At(2, 2);
    out.w = v.w;
    return out;
}

void PackLights(ShaderSharedContext& context, const LightLimits& limits, const SMatrix44* pMatrix,
                bool bNormalise)
{
    ShaderParameterBlock* const pLighting = context.GetBlock(kSharedBlockLighting);
    ShaderParameterBlock* const pBuffers = context.GetBlock(kSharedBlockLightBuffers);
    ShaderParameterBlock* const pCamera = context.GetBlock(kSharedBlockCamera);
    const ViewParameterBlock* const pView = context.GetViewParameters();

    std::uint32_t L[kLightKindCount], n[kLightKindCount], e[kLightKindCount];
    const void* apView[kLightKindCount];
    std::uint32_t nPacked = 0;
    for (std::uint32_t k = 0; k < kLightKindCount; ++k) {
        L[k] = std::min(limits.m_an[k], kMaxLimit);
        apView[k] = pView ? ViewLights(*pView, k) : nullptr;
        const std::uint32_t nView = pView && apView[k] ? pView->m_anLightCounts[k] : 0;
        const std::uint32_t nExtra = context.GetExtraLights(k) ? context.m_anExtraLightCounts[k] : 0;
        n[k] = std::min(L[k], nView);
        e[k] = static_cast<std::uint32_t>(std::min<std::uint64_t>(L[k], std::uint64_t{n[k]} + nExtra));
        nPacked |= e[k] << (8 * k);
    }
    context.SetPackedLightCounts(nPacked);

    const bool bBuffersDirty = pBuffers->m_nDirtyMask != 0;
    const auto Wanted = [&](std::int32_t nRow) {
        return (pLighting->m_nActiveMask & Bit(nRow)) &&
               (bBuffersDirty || (pLighting->m_nDirtyMask & Bit(nRow)));
    };
    CGraphicsDevice* const pDevice = context.GetDevice();

    static thread_local SVector4 values[kMaxRowElements];
    for (const RowLayout& row : kVectorRows) {
        if (!Wanted(row.m_nRow)) continue;
        const SVector4 fill = RowFill(row.m_nRow, pCamera);
        std::uint32_t nOut = 0;
        for (std::uint32_t k = 0; k < kLightKindCount; ++k) {
            if (!(row.m_nSections & (1u << k))) continue;
            for (std::uint32_t i = 0; i < L[k]; ++i) {
                if (i >= e[k]) {
                    values[nOut++] = fill;
                    continue;
                }
                const SVector4& source =
                    i < n[k] ? LightVector(apView[k], k, i, row.m_pVector[k])
                             : LightVector(context.GetExtraLights(k), k, i - n[k], row.m_pVector[k]);
                SVector4 v = source;
                if (pMatrix && row.m_transform == Transform::Direction)
                    v = TransformDirection(source, *pMatrix);
                if (pMatrix && row.m_transform == Transform::Position)
                    TransformVector4ByMatrix(v, *pMatrix, source);
                values[nOut++] = v;
            }
        }
        if (pMatrix && bNormalise && row.m_nRow == kRow_litDir) {
            for (std::uint32_t i = 0; i < nOut; ++i) {
                SVector4& v = values[i];
                const float fLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                // A zero (or non-finite) length has no direction: the fill
                // keeps NaN away from every lit pixel.
                if (!(fLength > 0.0f) || !std::isfinite(fLength)) {
                    v = {0.0f, 1.0f, 0.0f, v.w};
                    continue;
                }
                v = {v.x / fLength, v.y / fLength, v.z / fLength, v.w};
            }
        }
        WriteLightConstantArray(pLighting, pDevice, row.m_nRow, nOut, values);
    }

    if (Wanted(kRow_litOcc)) {
        const ViewParameterBlock* const pSource = context.GetOcclusionSource();
        float* const pScalars = &values[0].x;
        std::uint32_t nOut = 0;
        for (std::uint32_t k = kLightKindDirectional; k <= kLightKindSpot; ++k) {
            const float* const pOcclusion = pSource ? pSource->m_apOcclusion[k] : nullptr;
            for (std::uint32_t i = 0; i < L[k]; ++i)
                pScalars[nOut++] = pOcclusion && i < n[k] ? pOcclusion[i] : 1.0f;
        }
        const std::uint32_t nVectors = (nOut + 3) / 4;
        std::fill(pScalars + nOut, pScalars + 4 * nVectors, 1.0f);
        WriteLightConstantArray(pLighting, pDevice, kRow_litOcc, nVectors, values);
    }

    for (std::int32_t nRow = kRow_litDir; nRow <= kRow_litOcc; ++nRow) pLighting->m_nDirtyMask &= ~Bit(nRow);
    for (std::int32_t nRow = kRow_DirLit; nRow <= kRow_HemiLit; ++nRow) {
        pBuffers->m_nDirtyMask &= ~Bit(nRow);
        ShaderParameterEntry& entry = pBuffers->Entry(static_cast<std::uint32_t>(nRow));
        entry.m_nFirstDirty = 0;
        entry.m_nDirtyCount = 0;
    }
}

} // namespace

// ---- The view -------------------------------------------------------------------------

void ShaderSharedContext::SetViewParameterBlock(ViewParameterBlock* pView)
{
    m_pViewParameters = pView;
    m_pOcclusionSource = pView;
    ApplyViewParameterBlock();
}

void ShaderSharedContext::SetViewParameterBlockNoOcclusion(ViewParameterBlock* pView)
{
    m_pViewParameters = pView;
    m_pOcclusionSource = nullptr;
    ApplyViewParameterBlock();
}

void ShaderSharedContext::ApplyViewParameterBlock()
{
    ViewParameterBlock* const pView = m_pViewParameters;
    if (!pView) return;
    BindDirectionalLights(0, pView->m_anLightCounts[kLightKindDirectional]);
    BindPointLights(0, pView->m_anLightCounts[kLightKindPoint]);
    BindSpotLights(0, pView->m_anLightCounts[kLightKindSpot]);
    BindHemisphereLights(0, pView->m_anLightCounts[kLightKindHemisphere]);

    const SVector4& ambient = pView->m_ambient;
    SetVectorConstant(m_apBlocks[kSharedBlockLighting], kRow_ambLit, ambient.x, ambient.y, ambient.z,
                      ambient.w);

    const S_CAMERA& camera = pView->m_pCamera ? *pView->m_pCamera : m_defaultCamera;
    const float n = camera.m_fNear, f = camera.m_fFar;
    if (!(f - n != 0.0f) || !std::isfinite(f - n)) {
        // A lens without depth range divides by zero; the camera rows keep
        // the last sound camera's values.
        PrintDebugMessage("ShaderSharedContext: camera with near %g and far %g refused\n",
                          static_cast<double>(n), static_cast<double>(f));
    } else {
        ShaderParameterBlock* const pCamera = m_apBlocks[kSharedBlockCamera];
        SetVectorConstant(pCamera, kRow_vEye, camera.m_eye.x, camera.m_eye.y, camera.m_eye.z, camera.m_eye.w);
        const float fRange = f - n;
        SetVectorConstant(pCamera, kRow_vCamD, 1.0f / fRange, -n / fRange, fRange, n);

        if (std::memcmp(m_data.m_amW2P, camera.m_viewProjection.m_afElement, sizeof m_data.m_amW2P) != 0) {
            std::memcpy(m_data.m_amW2P, camera.m_viewProjection.m_afElement, sizeof m_data.m_amW2P);
            m_apBlocks[kSharedBlockTransform]->m_nDirtyMask |= Bit(kRow_mW2P);
        }
        SetViewMatrix(camera.m_rolledView);
    }
    SetFogParameters(pView->m_fog);
}

void ShaderSharedContext::SetViewMatrix(const SMatrix44& matrix)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_data.m_amWV[4 * r + c] = matrix.At(c, r);
    MarkConstantRowRange(m_apBlocks[kSharedBlockGeneral], kRow_mWV, 0, 3);
}

// ---- Lights ----------------------------------------------------------------------------

void ShaderSharedContext::SetLightCountConstant(std::uint32_t nKind)
{
    const std::uint32_t nView = m_pViewParameters ? m_pViewParameters->m_anLightCounts[nKind] : 0;
    std::uint32_t nCount = nView + m_anExtraLightCounts[nKind];
    if (m_nExcludedLightKind == nKind + 1 && nKind != kLightKindHemisphere && nCount > 0) --nCount;
    SetIntConstant(m_apBlocks[kSharedBlockGeneral], kKinds[nKind].m_nCountRow, nCount);
}

void ShaderSharedContext::BindLights(std::uint32_t nKind, std::uint32_t nFirst, std::uint32_t nCount)
{
    const LightKind& kind = kKinds[nKind];
    ShaderParameterBlock* const pBuffers = m_apBlocks[kSharedBlockLightBuffers];
    ViewParameterBlock* const pView = m_pViewParameters;
    const std::uint32_t nLights = pView ? pView->m_anLightCounts[nKind] : 0;
    const std::uint64_t nBytes = std::uint64_t{nLights} * kind.m_nRecordBytes;
    AttachParameterDataKind4(pBuffers, kind.m_nBufferRow, pView ? ViewLights(*pView, nKind) : nullptr,
                             static_cast<std::uint32_t>(std::min<std::uint64_t>(nBytes, 0xFFFFFFFFu)));
    if (pBuffers->Entry(static_cast<std::uint32_t>(kind.m_nBufferRow)).m_pData)
        MarkConstantRowRange(pBuffers, kind.m_nBufferRow, nFirst * kind.m_nVectors, nCount * kind.m_nVectors);
    SetLightCountConstant(nKind);
    if ((nKind == kLightKindDirectional && nFirst == 0) || nKind == kLightKindHemisphere)
        m_bScatterPending = true;
}

void ShaderSharedContext::BindDirectionalLights(std::uint32_t nFirst, std::uint32_t nCount)
{
    BindLights(kLightKindDirectional, nFirst, nCount);
}
void ShaderSharedContext::BindPointLights(std::uint32_t nFirst, std::uint32_t nCount)
{
    BindLights(kLightKindPoint, nFirst, nCount);
}
void ShaderSharedContext::BindSpotLights(std::uint32_t nFirst, std::uint32_t nCount)
{
    BindLights(kLightKindSpot, nFirst, nCount);
}
void ShaderSharedContext::BindHemisphereLights(std::uint32_t nFirst, std::uint32_t nCount)
{
    BindLights(kLightKindHemisphere, nFirst, nCount);
}

void ShaderSharedContext::SetExtraLights(std::uint32_t nKind, std::uint32_t nCount, const void* pLights)
{
    m_anExtraLightCounts[nKind] = pLights ? nCount : 0;
    m_apExtraLights[nKind] = pLights;
    SetLightCountConstant(nKind);
    ShaderParameterBlock* const pBuffers = m_apBlocks[kSharedBlockLightBuffers];
    // The next commit packs the lighting arrays again from their start.
    if (pBuffers->Entry(static_cast<std::uint32_t>(kKinds[nKind].m_nBufferRow)).m_pData)
        MarkConstantRowRange(pBuffers, kKinds[nKind].m_nBufferRow, 0, 0);
}

void ShaderSharedContext::SetExtraDirectionalLights(std::uint32_t nCount,
                                                    const DirectionalLightRecord* pLights)
{
    SetExtraLights(kLightKindDirectional, nCount, pLights);
    if (!m_pViewParameters || m_pViewParameters->m_anLightCounts[kLightKindDirectional] == 0 ||
        !m_pViewParameters->m_pDirectionalLights)
        m_bScatterPending = true;
}
void ShaderSharedContext::SetExtraPointLights(std::uint32_t nCount, const PointLightRecord* pLights)
{
    SetExtraLights(kLightKindPoint, nCount, pLights);
}
void ShaderSharedContext::SetExtraSpotLights(std::uint32_t nCount, const SpotLightRecord* pLights)
{
    SetExtraLights(kLightKindSpot, nCount, pLights);
}

void ShaderSharedContext::SetExcludedLightKind(std::uint32_t nKind)
{
    if (nKind == 4) nKind = 0;
    if (nKind > 3 || nKind == m_nExcludedLightKind) return;
    const std::uint32_t nOld = m_nExcludedLightKind;
    m_nExcludedLightKind = nKind;
    ShaderParameterBlock* const pGeneral = m_apBlocks[kSharedBlockGeneral];
    const auto ViewCount = [this](std::uint32_t k) {
        return m_pViewParameters ? m_pViewParameters->m_anLightCounts[k] : 0u;
    };
    if (nOld != 0) SetIntConstant(pGeneral, kKinds[nOld - 1].m_nCountRow, ViewCount(nOld - 1));
    if (nKind != 0) {
        const std::uint32_t nView = ViewCount(nKind - 1);
        SetIntConstant(pGeneral, kKinds[nKind - 1].m_nCountRow, nView > 0 ? nView - 1 : 0);
    }
}

// ---- Packing -----------------------------------------------------------------------------

void PackLightConstants(ShaderSharedContext& context, const LightLimits& limits)
{
    PackLights(context, limits, nullptr, false);
}

void PackLightConstantsTransformed(ShaderSharedContext& context, const LightLimits& limits,
                                   const SMatrix44& matrix, bool bNormalise)
{
    PackLights(context, limits, &matrix, bNormalise);
}

bool WriteLightConstantArray(ShaderParameterBlock* pLighting, CGraphicsDevice* pDevice, std::int32_t nRow,
                             std::uint32_t nCount, const SVector4* pValues)
{
    ParameterCommandCursor* const pCursor = GetDeviceCommandCursor(pDevice);
    if (!pCursor || !pLighting || nRow < 0 || static_cast<std::uint32_t>(nRow) >= pLighting->m_nEntryCount)
        return false;
    const ShaderParameterEntry& entry = pLighting->Entry(static_cast<std::uint32_t>(nRow));
    constexpr std::uint32_t kStages[kParameterStageCount] = {kParameterStageVertex,   kParameterStagePixel,
                                                             kParameterStageHull,     kParameterStageDomain,
                                                             kParameterStageGeometry, kParameterStageCompute};
    const std::uint32_t nStages = entry.m_nStageFlags ? kParameterStageCount : 2;
    for (std::uint32_t j = 0; j < nStages; ++j) {
        const std::uint32_t s = kStages[j];
        const std::uint32_t nWord =
            entry.m_anArrayLocation[s] ? entry.m_anArrayLocation[s] : entry.m_anRegisterLocation[s];
        if (nWord == 0) continue;
        const std::uint32_t m = std::min<std::uint32_t>(nCount, entry.m_anBoundCount[s]);
        const std::size_t nWords = 3 + std::size_t{4} * m;
        if (!pCursor->Room(nWords)) return false;
        std::uint32_t* p = pCursor->m_pNext;
        p[0] = (16u << 16) | (kCommandSetVertexConstantArray + CommandStageOfParameterStage(s));
        p[1] = nWord;
        p[2] = m << 16;
        if (m) std::memcpy(p + 3, pValues, std::size_t{16} * m);
        pCursor->m_pNext = p + nWords;
    }
    return true;
}

} // namespace vexa
