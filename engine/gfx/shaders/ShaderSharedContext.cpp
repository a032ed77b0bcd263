#include "engine/gfx/shaders/ShaderSharedContext.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace vexa {

namespace {

constexpr std::uint8_t V = 1, P = 2, H = 4, D = 8, G = 16, C = 32;
constexpr std::int8_t kFloat = kParameterTypeFloat, kFloat4 = kParameterTypeFloat4, kInt = kParameterTypeInt,
                      kBool = kParameterTypeInt2, kMatrix = kParameterTypeMatrix;

const ShaderParameterDescriptor kTransformRowsTable[] = {
    {"mL2W", V, kFloat4, 1536, 0},      {"mW2P", V | P | H | D | G, kMatrix, 0, 0},
    {"mW2S", V | P | D, kMatrix, 4, 0}, {"mP2S", V | P, kMatrix, 4, 0},
    {"mL2WPrev", V, kFloat4, 1536, 0},
};
const ShaderParameterDescriptor kMaterialRowsTable[] = {
    {"cDiff", V | P, kFloat4, 0, 0}, {"cAmb", V | P, kFloat4, 0, 0},     {"cSpec", V | P, kFloat4, 0, 0},
    {"cEmis", V | P, kFloat4, 0, 0}, {"vDiffSrc", V | P, kFloat4, 0, 0}, {"vMatSrc", V | P, kFloat4, 0, 0},
    {"bSpec", V | P, kBool, 0, 0},
};
const ShaderParameterDescriptor kLightingRowsTable[] = {
    {"ambLit", V | P | C, kFloat4, 0, 0},  {"fog", V | P | G | C, kFloat4, 0, 0},
    {"cFog", V | P | C, kFloat4, 0, 0},    {"litDir", V | P | G | C, kFloat4, 24, 0},
    {"litPos", V | P | C, kFloat4, 16, 0}, {"litCol", V | P | C, kFloat4, 32, 0},
    {"litAmb", V | P | C, kFloat4, 24, 0}, {"litAtt", V | P | C, kFloat4, 16, 0},
    {"litCos", V | P | C, kFloat4, 8, 0},  {"litOcc", P | C, kFloat4, 6, 0},
};
const ShaderParameterDescriptor kCameraRowsTable[] = {
    {"vEye", V | P | H | D | G | C, kFloat4, 0, 0},
    {"vCamD", V | P, kFloat4, 0, 0},
};
const ShaderParameterDescriptor kGeneralRowsTable[] = {
    {"mL2P", V, kMatrix, 0, 0},
    {"mL2WT", V, kFloat4, 3, 0},
    {"bSkin", V, kBool, 3, 0},
    {"nBLoop", V, kInt, 0, 0},
    {"wmask", V, kFloat4, 2, 0},
    {"nStageNum", V | P, kFloat, 0, 0},
    {"texIdx", V | P, kFloat4, 3, 0},
    {"texBlend", P, kFloat4, 21, 0},
    {"vSpMap", P, kFloat4, 0, 0},
    {"vSAMap", P, kFloat4, 0, 0},
    {"bSM", P, kBool, 3, 0},
    {"bMatIdx", V, kFloat, 0, 0},
    {"bNN", V, kBool, 0, 0},
    {"vCtrl", V, kFloat4, 1, 0},
    {"txTrs01", V, kFloat4, 0, 0},
    {"txTrs23", V, kFloat4, 0, 0},
    {"txTrs45", V, kFloat4, 0, 0},
    {"txTrs67", V, kFloat4, 0, 0},
    {"vDithAlp", P, kFloat4, 0, 0},
    {"nDirLit", V | P, kInt, 0, 0},
    {"nPtLit", V | P, kInt, 0, 0},
    {"nSpotLit", V | P, kInt, 0, 0},
    {"nHemiLit", V | P, kInt, 0, 0},
    {"nSSLoop", P, kInt, 0, 0},
    {"jitter", P, kFloat4, 0, 0},
    {"Scat", V | P | G | C, kFloat4, 4, 0},
    {"sdplane", P, kFloat4, 0, 0},
    {"scSM", P, kFloat4, 0, 0},
    {"scSM2", P, kFloat4, 0, 0},
    {"vLPlane", P, kFloat4, 12, 0},
    {"vTimer", 0, kFloat4, 0, 0},
    {"vS2VZ", P, kFloat4, 0, 0},
    {"vSMDF", P, kFloat4, 0, 0},
    {"vSMOf", P, kFloat4, 4, 0},
    {"vCbW2S", V | P, kFloat4, 2, 0},
    {"mWV", V | P | C, kFloat4, 3, 0},
    {"vATest", P, kFloat, 0, 0},
    {"vS2LZ", P, kFloat4, 8, 0},
    {"fLSize", P, kFloat, 0, 0},
    {"scSMD", P, kFloat4, 4, 0},
    {"scSM2D", P, kFloat4, 4, 0},
    {"nSFilter", P, kInt, 0, 0},
    {"fogParam1For3PL", V | P, kFloat4, 0, 0},
    {"fogParam2For3PL", P, kFloat4, 0, 0},
};
static_assert(std::size(kGeneralRowsTable) == kGeneralRowCount);
const ShaderParameterDescriptor kLightBufferRowsTable[] = {
    {"DirLit", 0, kFloat4, 16, 0},  {"PointLit", 0, kFloat4, 32, 0}, {"SpotLit", 0, kFloat4, 48, 0},
    {"HemiLit", 0, kFloat4, 24, 0}, {"MainLit", 0, kFloat4, 6, 0},
};

template <std::size_t N> constexpr ShaderParameterNameTable Chain(const ShaderParameterDescriptor (&rows)[N])
{
    return {nullptr, 0, static_cast<std::uint32_t>(N), rows};
}
const ShaderParameterNameTable kSharedChains[kSharedBlockCount] = {
    Chain(kTransformRowsTable), Chain(kMaterialRowsTable), Chain(kLightingRowsTable),
    Chain(kCameraRowsTable),    Chain(kGeneralRowsTable),  Chain(kLightBufferRowsTable),
};

constexpr SAllocationTag kContextTag{6, 0, 0};

// Creation and publication of the one context.
std::mutex g_contextLock;
ShaderSharedContext* g_pContext = nullptr;

std::uint64_t Bit(std::int32_t nRow)
{
    return std::uint64_t{1} << nRow;
}

void SetIdentity(float* pMatrix)
{
    std::fill(pMatrix, pMatrix + 16, 0.0f);
    pMatrix[0] = pMatrix[5] = pMatrix[10] = pMatrix[15] = 1.0f;
}

SVector4 Normalise(const SVector4& v)
{
    const float fLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (fLength == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {v.x / fLength, v.y / fLength, v.z / fLength, 0.0f};
}

SVector4 Cross(const SVector4& a, const SVector4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float Dot3(const SVector4& a, const SVector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

SMatrix44 Multiply(const SMatrix44& a, const SMatrix44& b)
{
    SMatrix44 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float f = 0.0f;
            for (int k = 0; k < 4; ++k) f += a.At(r, k) * b.At(k, c);
            out.At(r, c) = f;
        }
    return out;
}

} // namespace

const ShaderParameterNameTable& SharedBlockDescriptors(std::uint32_t nBlock)
{
    return kSharedChains[std::min(nBlock, kSharedBlockCount - 1)];
}

// ---- Lifetime -------------------------------------------------------------------

ShaderSharedContext* ShaderSharedContext::Current()
{
    std::lock_guard<std::mutex> guard(g_contextLock);
    return g_pContext;
}

ShaderSharedContext* ShaderSharedContext::Acquire(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator)
{
    std::lock_guard<std::mutex> guard(g_contextLock);
    // A context whose last release is running gains nothing and is
    // replaced.
    if (g_pContext && TryAddRefLocked(g_pContext)) return g_pContext;
    if (!pAllocator) {
        EngineContext* pEngine = GetEngineContext();
        pAllocator = pEngine ? pEngine->GetAllocator() : nullptr;
        if (!pAllocator) return nullptr;
    }
    void* pMemory = pAllocator->AllocateAlignedZeroed(sizeof(ShaderSharedContext),
                                                      alignof(ShaderSharedContext), &kContextTag);
    if (!pMemory) return nullptr;
    auto* pContext = new (pMemory) ShaderSharedContext(pDevice, pAllocator);
    if (!pContext->InitBlocks()) {
        pContext->~ShaderSharedContext();
        pAllocator->Free(pMemory);
        return nullptr;
    }
    pContext->StoreDefaults();
    AddRefLocked(pContext);
    g_pContext = pContext;
    return pContext;
}

ShaderSharedContext::ShaderSharedContext(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator)
    : m_pDevice(pDevice), m_pAllocator(pAllocator)
{
    if (m_pDevice) AddRefLocked(m_pDevice);

    // The default camera: at the origin looking down +z, a 45-degree
    // perspective over [0.01, 1].
    S_CAMERA& camera = m_defaultCamera;
    camera.m_eye = {0.0f, 0.0f, 0.0f, 1.0f};
    camera.m_focus = {0.0f, 0.0f, 1.0f, 0.0f};
    camera.m_up = {0.0f, 1.0f, 0.0f, 0.0f};
    camera.m_fNear = 0.01f;
    camera.m_fFar = 1.0f;
    camera.m_fFieldOfView = 0.7853982f;
    camera.m_fAspect = 1.0f;
    camera.m_fOrthoScale = 0.0f;
    camera.m_afLens[0] = 1.0f;
    camera.m_afLens[1] = 0.0f;
    camera.m_afLens[2] = 2.0f;
    const SVector4 direction{camera.m_eye.x - camera.m_focus.x, camera.m_eye.y - camera.m_focus.y,
                             camera.m_eye.z - camera.m_focus.z, camera.m_eye.w - camera.m_focus.w};
    camera.m_view = MakeLookToMatrix(camera.m_eye, direction, camera.m_up);
    camera.m_rolledView = camera.m_view;
    const float c = 1.0f / std::tan(camera.m_fFieldOfView / 2.0f);
    const float n = camera.m_fNear, f = camera.m_fFar;
    camera.m_projection = SMatrix44{};
    camera.m_projection.At(0, 0) = c / camera.m_fAspect;
    camera.m_projection.At(1, 1) = c;
    camera.m_projection.At(2, 2) = f / (n - f);
    camera.m_projection.At(2, 3) = -1.0f;
    camera.m_projection.At(3, 2) = n * f / (n - f);
    camera.m_viewProjection = Multiply(camera.m_view, camera.m_projection);

    m_defaultView.m_pCamera = &m_defaultCamera;
    m_pViewParameters = &m_defaultView;
    m_pOcclusionSource = &m_defaultView;
}

ShaderSharedContext::~ShaderSharedContext()
{
    if (m_pPinnedBinding) m_pPinnedBinding->Release();
}

void ShaderSharedContext::Destroy()
{
    {
        std::lock_guard<std::mutex> guard(g_contextLock);
        if (g_pContext == this) g_pContext = nullptr;
    }
    CGraphicsDevice* const pDevice = m_pDevice;
    IMemoryAllocator* const pAllocator = m_pAllocator;
    this->~ShaderSharedContext();
    if (pDevice) ReleaseLocked(pDevice);
    pAllocator->Free(this);
}

bool ShaderSharedContext::InitBlocks()
{
    ShaderParameterBlock* apOwn[kSharedBlockCount] = {&m_transform.m_block,        &m_material.m_block,
                                                      &m_lighting.m_block,         &m_camera.m_block,
                                                      &m_general.m_listed.m_block, &m_lightBuffers.m_block};
    for (std::uint32_t i = 0; i < kSharedBlockCount; ++i) {
        const bool bInitialised = i == kSharedBlockGeneral
                                      ? InitListedShaderParameterBlock(&m_general.m_listed, &kSharedChains[i])
                                      : InitShaderParameterBlock(apOwn[i], &kSharedChains[i]);
        if (!bInitialised) return false;
        m_apBlocks[i] = apOwn[i];
    }

    ShaderParameterBlock* const pTransform = m_apBlocks[kSharedBlockTransform];
    ShaderParameterBlock* const pGeneral = m_apBlocks[kSharedBlockGeneral];
    SharedContextDataArea& d = m_data;
    const bool bAttached =
        AttachParameterDataKind2(pTransform, kRow_mL2W, d.m_amL2W, sizeof d.m_amL2W) &&
        AttachParameterDataKind2(pTransform, kRow_mW2P, d.m_amW2P, sizeof d.m_amW2P) &&
        AttachParameterDataKind2(pTransform, kRow_mW2S, d.m_amW2S, sizeof d.m_amW2S) &&
        AttachParameterDataKind2(pGeneral, kRow_texIdx, d.m_avTexIdx, sizeof d.m_avTexIdx) &&
        AttachParameterDataKind2(pGeneral, kRow_texBlend, d.m_avTexBlend, sizeof d.m_avTexBlend) &&
        AttachParameterDataKind2(pGeneral, kRow_Scat, d.m_avScat, sizeof d.m_avScat) &&
        AttachParameterDataKind2(pGeneral, kRow_wmask, d.m_avWmask, sizeof d.m_avWmask) &&
        AttachParameterDataKind4(pGeneral, kRow_mL2P, d.m_amL2P, sizeof d.m_amL2P) &&
        AttachParameterDataKind4(pGeneral, kRow_mL2WT, d.m_amL2WT, sizeof d.m_amL2WT) &&
        AttachParameterDataKind4(pTransform, kRow_mP2S, d.m_amP2S, sizeof d.m_amP2S) &&
        AttachParameterDataKind4(pGeneral, kRow_mWV, d.m_amWV, sizeof d.m_amWV) &&
        AttachParameterDataKind2(pGeneral, kRow_vCtrl, nullptr, 0);
    if (!bAttached) return false;
    for (std::int32_t nRow = kRow_litDir; nRow <= kRow_litOcc; ++nRow)
        m_apBlocks[kSharedBlockLighting]->Entry(static_cast<std::uint32_t>(nRow)).m_nDataKind =
            kParameterDataDirect;
    return true;
}

void ShaderSharedContext::StoreDefaults()
{
    SharedContextDataArea& d = m_data;
    for (float* pColour : {d.m_avMaterialColourScale, d.m_avStoredDiffuse, d.m_avStoredAmbient})
        std::fill(pColour, pColour + 4, 1.0f);

    ShaderParameterBlock* const pGeneral = m_apBlocks[kSharedBlockGeneral];
    ShaderParameterBlock* const pMaterial = m_apBlocks[kSharedBlockMaterial];
    const std::uint32_t anFalse[3] = {0, 0, 0};
    SetIntConstant(pGeneral, kRow_nBLoop, 0);
    SetConstantArrayRange(pGeneral, kRow_bSkin, 0, 3, anFalse);
    SetConstantArrayRange(pGeneral, kRow_bSM, 0, 3, anFalse);
    SetVectorConstant(pGeneral, kRow_vTimer, 0.0f, 0.0f, 3600.0f, 0.0f);
    SetVectorConstant(pGeneral, kRow_jitter, 1.0f, 1.0f, 1.0f, 1.0f);
    SetVectorConstant(pMaterial, kRow_vDiffSrc, 0.0f, 0.0f, 1.0f, 1.0f);
    SetVectorConstant(pMaterial, kRow_cDiff, 1.0f, 1.0f, 1.0f, 1.0f);
    SetVectorConstant(pMaterial, kRow_cAmb, 1.0f, 1.0f, 1.0f, 1.0f);
    SetVectorConstant(pMaterial, kRow_cSpec, 0.0f, 0.0f, 0.0f, 1.0f);
    SetVectorConstant(pMaterial, kRow_cEmis, 0.0f, 0.0f, 0.0f, 1.0f);
    SetIntConstant(pMaterial, kRow_bSpec, 0);

    std::fill(std::begin(d.m_avWmask), std::end(d.m_avWmask), 0.0f);
    SetIdentity(d.m_amL2P);
    SetIdentity(d.m_amL2WT);
    SetIdentity(d.m_amW2P);
    SetIdentity(d.m_amWV);
    for (std::uint32_t i = 0; i < 4; ++i) {
        SetIdentity(d.m_amW2S + 16 * i);
        SetIdentity(d.m_amP2S + 16 * i);
    }
}

// ---- Current shader and blocks ------------------------------------------------------

void ShaderSharedContext::SetBlock(std::uint32_t nIndex, ShaderParameterBlock* pBlock)
{
    if (nIndex >= kContextBlockSlotCount || m_apBlocks[nIndex] == pBlock) return;
    m_apBlocks[nIndex] = pBlock;
    if (pBlock) MarkAllParameterDataDirty(pBlock);
}

void ShaderSharedContext::SetCurrentShader(CShader* pShader)
{
    if (pShader == m_pCurrentShader) return;
    if (!pShader) {
        for (std::uint32_t i = kShaderBlockOption; i < kContextBlockSlotCount; ++i) m_apBlocks[i] = nullptr;
        SetListedParameterMask(&m_general.m_listed, 0);
        m_pCurrentShader = nullptr;
        return;
    }
    SetBlock(kShaderBlockOption, pShader->m_pOptionBlock);
    for (std::uint32_t i = 0; i < CShader::kParameterBlockSlots; ++i)
        SetBlock(kShaderBlockFirstParameter + i, pShader->m_apParameterBlocks[i]);
    SetListedParameterMask(&m_general.m_listed, pShader->m_nSystemConstantMask);

    if (pShader->m_nAvailabilityFlags & kShaderAvailableLighting) {
        std::uint32_t nPacked = 0;
        for (std::uint32_t k = 0; k < kLightKindCount; ++k) {
            const std::uint32_t nView = m_pViewParameters ? m_pViewParameters->m_anLightCounts[k] : 0;
            const std::uint32_t nWanted = nView + m_anExtraLightCounts[k];
            const std::uint32_t nCount = std::min({nWanted, pShader->m_lightingOptions.m_anWords[1 + k], 255u});
            nPacked |= nCount << (8 * k);
        }
        if (nPacked != m_nPackedLightCounts) {
            ShaderParameterBlock* const pBuffers = m_apBlocks[kSharedBlockLightBuffers];
            ShaderParameterEntry& entry = pBuffers->Entry(kRow_DirLit);
            pBuffers->m_nDirtyMask |= Bit(kRow_DirLit);
            entry.m_nFirstDirty = 0;
            entry.m_nDirtyCount = entry.m_nCapacity;
        }
    }
    m_pCurrentShader = pShader;
}

// ---- Commit -----------------------------------------------------------------------

void ShaderSharedContext::CommitPlainBlock(ShaderParameterBlock* pBlock)
{
    FlushParameterBlock(pBlock, m_pDevice, pBlock->m_nDirtyMask & pBlock->m_nActiveMask);
    pBlock->m_nDirtyMask = 0;
}

void ShaderSharedContext::CommitConstants()
{
    ShaderParameterBlock* const pGeneral = m_apBlocks[kSharedBlockGeneral];
    ShaderParameterBlock* const pTransform = m_apBlocks[kSharedBlockTransform];
    if ((GeneralRowsRead() & (Bit(kRow_mL2P) | Bit(kRow_mL2WT))) &&
        (pTransform->m_nDirtyMask & (Bit(kRow_mL2W) | Bit(kRow_mW2P) | Bit(kRow_mW2S))))
        UpdateObjectMatrices();

    ComputePendingScatterConstants();

    for (std::uint32_t i = kSharedBlockTransform; i <= kSharedBlockCamera; ++i)
        CommitPlainBlock(m_apBlocks[i]);
    FlushParameterBlockListed(&m_general.m_listed, m_pDevice, pGeneral->m_nDirtyMask & GeneralRowsRead());
    pGeneral->m_nDirtyMask = 0;
    for (std::uint32_t i = kShaderBlockOption; i < kContextBlockSlotCount; ++i)
        if (m_apBlocks[i]) CommitPlainBlock(m_apBlocks[i]);
}

void ShaderSharedContext::ComputePendingScatterConstants()
{
    if (!m_bScatterPending) return;
    if (m_nFogMode == 4) {
        ComputeScatterConstantsMode4();
        m_bScatterPending = false;
    } else if (m_nFogMode == 7) {
        ComputeScatterConstantsMode7();
        m_bScatterPending = false;
    }
}

std::uint64_t ShaderSharedContext::GeneralRowsRead() const
{
    // Rows bound once stay marked active when the current shader's row mask
    // drops them; only the listed ones are read.
    return m_general.m_listed.m_block.m_nActiveMask & m_general.m_listed.m_nListedMask;
}

void ShaderSharedContext::UpdateObjectMatrices()
{
    ShaderParameterBlock* const pGeneral = m_apBlocks[kSharedBlockGeneral];
    const std::uint64_t nDirty = m_apBlocks[kSharedBlockTransform]->m_nDirtyMask;
    const std::uint64_t nRead = GeneralRowsRead();
    // M: columns 0-2 the first three palette vectors, column 3 (0,0,0,1).
    float M[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) M[4 * r + c] = m_data.m_amL2W[4 * c + r];
        M[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
    }
    if ((nRead & Bit(kRow_mL2P)) && (nDirty & (Bit(kRow_mL2W) | Bit(kRow_mW2P)))) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                float f = 0.0f;
                for (int k = 0; k < 4; ++k) f += M[4 * r + k] * m_data.m_amW2P[4 * k + c];
                m_data.m_amL2P[4 * r + c] = f;
            }
        if (pGeneral->Entry(kRow_mL2P).m_pData) pGeneral->m_nDirtyMask |= Bit(kRow_mL2P);
    }
    if ((nRead & Bit(kRow_mL2WT)) && (nDirty & Bit(kRow_mL2W))) {
        InvertMatrix3x3(m_data.m_amL2WT, M);
        MarkConstantRowRange(pGeneral, kRow_mL2WT, 0, 3);
    }
}

void ShaderSharedContext::SetTextureBlendTable(const MaterialTextureList& list)
{
    // Coefficients c0-c4 of each blend mode.
    static constexpr float kModes[6][5] = {
        {0, 0, 1, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 1, -1, 0}, {0, 0, 0, 0, 1}, {0, 1, 1, 0, 0},
    };
    static constexpr float kUnknownMode[5] = {0, 0, 0, 0, 0};
    const auto Row = [](std::uint16_t nMode) {
        return nMode < std::size(kModes) ? kModes[nMode] : kUnknownMode;
    };

    const std::uint32_t n = std::min<std::uint32_t>(list.m_nSlotCount, 8);
    float afBlend[3 * 7 * 4] = {};
    for (std::uint32_t i = 1; i < n; ++i) {
        const MaterialTextureRecord& record = list.m_aRecords[i];
        const std::uint16_t a = record.m_anBlendModes[0], b = record.m_anBlendModes[1];
        m_anBlendModePairs[i][0] = a;
        m_anBlendModePairs[i][1] = b;
        const float* A = Row(a);
        const float* B = Row(b);
        const float afSlot[12] = {A[0], B[0], B[1], A[1], A[2], B[2], B[3], A[3], A[4], A[4], A[4], B[4]};
        std::memcpy(afBlend + 12 * (i - 1), afSlot, sizeof afSlot);
    }

    ShaderParameterBlock* const pGeneral = m_apBlocks[kSharedBlockGeneral];
    ShaderParameterEntry& entry = pGeneral->Entry(kRow_texBlend);
    const std::uint32_t nElements = n > 1 ? 3 * (n - 1) : 0;
    pGeneral->m_nDirtyMask |= Bit(kRow_texBlend);
    const std::uint32_t nEnd = std::max<std::uint32_t>(entry.m_nFirstDirty + entry.m_nDirtyCount, nElements);
    entry.m_nFirstDirty = 0;
    entry.m_nDirtyCount = static_cast<std::uint16_t>(nEnd);
    std::memcpy(m_data.m_avTexBlend, afBlend, std::size_t{nElements} * 16);
}

// ---- Helpers -------------------------------------------------------------------------

void MarkConstantRowRange(ShaderParameterBlock* pBlock, std::int32_t nRow, std::uint32_t nFirst,
                          std::uint32_t nCount)
{
    if (!pBlock || nRow < 0 || static_cast<std::uint32_t>(nRow) >= pBlock->m_nEntryCount) return;
    ShaderParameterEntry& entry = pBlock->Entry(static_cast<std::uint32_t>(nRow));
    if (!entry.m_pData) return;
    pBlock->m_nDirtyMask |= Bit(nRow);
    const std::uint32_t nOldStart = entry.m_nFirstDirty;
    const std::uint32_t nOldEnd = nOldStart + entry.m_nDirtyCount;
    // An empty range has no start to keep.
    const std::uint32_t nStart = entry.m_nDirtyCount ? std::min(nOldStart, nFirst) : nFirst;
    const std::uint32_t nEnd = entry.m_nDirtyCount ? std::max(nOldEnd, nFirst + nCount) : nFirst + nCount;
    entry.m_nFirstDirty = static_cast<std::uint16_t>(std::min<std::uint32_t>(nStart, 0xFFFF));
    entry.m_nDirtyCount = static_cast<std::uint16_t>(std::min<std::uint32_t>(nEnd - nStart, 0xFFFF));
}

float* InvertMatrix3x3(float* pOut, const float* pIn)
{
    const auto m = [pIn](int r, int c) { return pIn[4 * r + c]; };
    const float c00 = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
    const float c01 = m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2);
    const float c02 = m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0);
    const float fDet = m(0, 0) * c00 + m(0, 1) * c01 + m(0, 2) * c02;
    if (fDet == 0.0f) return pOut;
    const float s = 1.0f / fDet;
    const float inverse[9] = {
        c00 * s, (m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2)) * s, (m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1)) * s,
        c01 * s, (m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0)) * s, (m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2)) * s,
        c02 * s, (m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1)) * s, (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)) * s,
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) pOut[4 * r + c] = inverse[3 * r + c];
        pOut[4 * r + 3] = 0.0f;
    }
    pOut[12] = pOut[13] = pOut[14] = 0.0f;
    pOut[15] = 1.0f;
    return pOut;
}

SMatrix44 MakeLookToMatrix(const SVector4& eye, const SVector4& direction, const SVector4& up)
{
    const SVector4 z = Normalise(direction);
    const SVector4 x = Normalise(Cross(up, z));
    const SVector4 y = Cross(z, x);
    SMatrix44 out{};
    const SVector4 axes[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        out.At(0, c) = axes[c].x;
        out.At(1, c) = axes[c].y;
        out.At(2, c) = axes[c].z;
        out.At(3, c) = -Dot3(axes[c], eye);
    }
    out.At(3, 3) = 1.0f;
    return out;
}

} // namespace vexa
