#include "engine/script/LayoutAndPassShaders.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/shaders/ShaderParameterRows.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// The first four words of a parameter set or a working block (zero without
// one).
class SetWords {
public:
    explicit SetWords(const std::uint8_t* pBytes)
    {
        if (pBytes) std::memcpy(m_anWords, pBytes, sizeof(m_anWords));
    }
    std::uint32_t operator[](std::size_t k) const { return m_anWords[k]; }

private:
    std::uint32_t m_anWords[4] = {};
};

} // namespace

namespace vexa::scl {

CLayoutShader::CLayoutShader()
{
    // The two fields that Initialize leaves alone get their start here.
    m_anTargetSize[0] = m_anTargetSize[1] = 0;
    m_anScreenSize[0] = m_anScreenSize[1] = 0;
}

bool CLayoutShader::Initialize()
{
    if (!CStandardShader::Initialize()) return false;
    // A texture held from an earlier use goes back rather than leak.
    if (m_pFirstTexture) m_pFirstTexture->Release();
    if (m_pSecondTexture) m_pSecondTexture->Release();
    m_pFirstTexture = nullptr;
    m_pSecondTexture = nullptr;
    m_pSourceTexture = nullptr;
    m_nMode = -1;
    m_anRect[0] = 0;
    m_anRect[1] = 0;
    m_anRect[2] = 256;
    m_anRect[3] = 256;
    std::memset(m_abLayoutParameters, 0, sizeof(m_abLayoutParameters));
    AttachParameterDataKind2(m_pOptionBlock, kLayoutParameterEntry, m_abLayoutParameters, kLayoutParameterBytes);
    m_bCopy = 1;
    m_bUVRect = 0;
    m_fScale = 1.0f;
    for (float& f : m_afUVRect)
        f = 0.0f;
    return true;
}

bool CLayoutShader::ParameterSetMatches(const std::uint8_t* pKeyBytes, const std::uint8_t* pOptionBytes)
{
    if (!CStandardShader::ParameterSetMatches(pKeyBytes, pOptionBytes)) return false;
    const SetWords pKey(pKeyBytes);
    const SetWords pOptions(pOptionBytes);
    return pKey[0] == pOptions[0] && pKey[1] == pOptions[1] && pKey[2] == pOptions[2];
}

void CLayoutShader::DeleteThis()
{
    if (m_pFirstTexture) m_pFirstTexture->Release();
    if (m_pSecondTexture) m_pSecondTexture->Release();
    m_pFirstTexture = nullptr;
    m_pSecondTexture = nullptr;
    CStandardShader::DeleteThis();
}

bool CLayoutShader::Bind()
{
    if (m_nMode == 1 && (!m_pFirstTexture || !m_pSecondTexture)) return false;
    if (m_nMode == 4 && !m_pSourceTexture) return false;
    return CStandardShader::Bind();
}

void CLayoutShader::CommitParameters()
{
    if (m_nMode == 1) {
        if (m_anScreenSize[0] != 0) {
            const float fX = m_fScale / static_cast<float>(m_anScreenSize[0]);
            SetParameter(9, 0, 1, &fX, nullptr);
        }
        if (m_anScreenSize[1] != 0) {
            const float fY = m_fScale / static_cast<float>(m_anScreenSize[1]);
            SetParameter(10, 0, 1, &fY, nullptr);
        }
        SetParameter(21, 0, 1, m_afUVRect, nullptr);
    }
    CStandardShader::CommitParameters();
}

std::uint32_t CLayoutShader::GetVariantCount()
{
    CStandardShader::GetVariantCount();
    switch (m_nMode) {
    case 0:
    case 3:
    case 4:
    case 5:
        return 1;
    case 1:
        return 2;
    default:
        return 0;
    }
}

void CLayoutShader::EndVariants()
{
    CStandardShader::EndVariants();
}

namespace {

// Mip 0's target surface of a render-target texture; none for a texture
// that is not a render target.
RenderTargetSurface* TargetSurface(TextureObject* pTexture)
{
    return pTexture && pTexture->m_nSurfaceCount > 0 ? &pTexture->m_pSurfaces[0] : nullptr;
}

bool SwitchToOnlyTarget(CGraphicsDevice& device, RenderTargetSurface* pTarget)
{
    return pTarget && device.SetColorRenderTargets(&pTarget, 1, true, 0, 0);
}

} // namespace

bool CLayoutShader::SelectVariant(std::int32_t nVariant)
{
    bool bPushed = false;
    switch (m_nMode) {
    case kModePlain:
    case 3:
        if (nVariant != 0) return false;
        break;
    case kModeCopyAndSwitch: {
        if (!m_pDevice || (nVariant != 0 && nVariant != 1)) return false;
        if (nVariant == 0) {
            RenderTargetSurface* const pFirst = TargetSurface(m_pFirstTexture);
            RenderTargetSurface* const pSecond = TargetSurface(m_pSecondTexture);
            if (!pFirst || !pSecond) return false;
            if (m_bCopy) {
                const std::int32_t anRect[4] = {0, 0, static_cast<std::int32_t>(m_anTargetSize[0]),
                                                static_cast<std::int32_t>(m_anTargetSize[1])};
                if (!m_pDevice->RecordCopyTextureRect(0, anRect, pFirst, anRect)) return false;
            }
            if (!SwitchToOnlyTarget(*m_pDevice, pSecond)) return false;
        } else if (!SwitchToOnlyTarget(*m_pDevice, m_pDevice->GetCurrentColorTarget(0))) {
            return false;
        }
        bPushed = true;
        break;
    }
    case kModeSourceTexture:
    case kModeOptionalSourceTexture:
        if (nVariant != 0) return false;
        if (m_pSourceTexture) {
            if (!m_pDevice || !m_pDevice->RecordCopyTextureRect(0, m_anRect, m_pSourceTexture, m_anRect))
                return false;
        } else if (m_nMode == kModeSourceTexture) {
            return false;
        }
        break;
    default:
        return false;
    }
    if (CStandardShader::SelectVariant(m_nMode + nVariant)) return true;
    // The caller resets only a variant that was selected: the pushed set
    // goes now, unresolved, or every later target would be off by one.
    if (bPushed) m_pDevice->RecordResolveRenderTargets(0);
    return false;
}

void CLayoutShader::ResetVariant()
{
    const bool bSelected = m_nSelectedVariant >= 0;
    CStandardShader::ResetVariant();
    if (m_nMode == kModeCopyAndSwitch && bSelected && m_pDevice) m_pDevice->RecordResolveRenderTargets(1);
}

bool SetLayoutTextures(CLayoutShader& shader, CGraphicsDevice*, TextureObject* pFirst, TextureObject* pSecond,
                       std::uint8_t bCopy)
{
    if (pFirst) pFirst->AddRef();
    if (pSecond) pSecond->AddRef();
    if (shader.m_pFirstTexture) shader.m_pFirstTexture->Release();
    if (shader.m_pSecondTexture) shader.m_pSecondTexture->Release();
    shader.m_pFirstTexture = pFirst;
    shader.m_pSecondTexture = pSecond;
    shader.m_anTargetSize[0] = pFirst ? pFirst->m_description.m_nWidth : 0u;
    shader.m_anTargetSize[1] = pSecond ? pSecond->m_description.m_nHeight : 0u;
    shader.m_bCopy = bCopy;
    return true;
}

void SetLayoutScreenSize(CLayoutShader& shader, const std::int32_t (&anSize)[2])
{
    shader.m_anScreenSize[0] = anSize[0];
    shader.m_anScreenSize[1] = anSize[1];
}

bool SetLayoutMode(CLayoutShader& shader, std::int32_t nMode, const std::int32_t* pRect)
{
    switch (nMode) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
        break;
    default:
        return false;
    }
    shader.m_nMode = nMode;
    if (pRect) std::memcpy(shader.m_anRect, pRect, sizeof(shader.m_anRect));
    return true;
}

void SetLayoutSourceTexture(CLayoutShader& shader, RenderTargetSurface* pSource)
{
    shader.m_pSourceTexture = pSource;
}

} // namespace vexa::scl

namespace pelk::impl_vexa {
namespace {

void SetCopyBlockHeader(vexa::ParameterCopyBlock& block)
{
    block.m_header = {sizeof(vexa::SMatrix44), 0, 0, vexa::ParameterCopyBlock::kCopies};
}

// Binds a copy block to a row of the shader's option block.
void AttachCopyBlock(vexa::CShader& shader, std::int32_t nRow, vexa::ParameterCopyBlock& block)
{
    vexa::AttachParameterDataBlock(shader.m_pOptionBlock, nRow, &block.m_header);
}

// The reset both pass shaders share: textures, further words, matrices, the
// three common copy blocks and the working option words 0 and 1.
void ResetPassFields(vexa::CShader& shader, SPassShaderFields& pass)
{
    for (std::uint32_t k = 0; k < SPassShaderFields::kTextureSlots; ++k) {
        if (pass.m_apTextureOwners[k]) pass.m_apTextureOwners[k]->Release();
        pass.m_apTextureOwners[k] = nullptr;
        pass.m_apTextureViews[k] = nullptr;
        pass.m_anSlotValues[k] = 0;
    }
    for (std::uint32_t& n : pass.m_anFurther)
        n = 0;
    pass.m_matrixA = vexa::SMatrix44::Identity();
    pass.m_matrixB = vexa::SMatrix44::Identity();
    AttachCopyBlock(shader, 0, pass.m_copyBlock0);
    AttachCopyBlock(shader, 1, pass.m_copyBlock1);
    AttachCopyBlock(shader, 2, pass.m_copyBlock2);
    if (vexa::ReadWorkingWord(shader, 0) != 0 || vexa::ReadWorkingWord(shader, 1) != 0)
        shader.m_nStateFlags |= vexa::kShaderStateWorkingChanged;
    vexa::WriteWorkingWord(shader, 0, 0);
    vexa::WriteWorkingWord(shader, 1, 0);
}

// Keeps a pass texture slot in the shader's own fields; false for a slot
// outside 128 to 136.
bool KeepPassTexture(SPassShaderFields& pass, std::uint32_t nSlot, const vexa::STextureView* pView,
                     vexa::CResource* pOwner)
{
    if (nSlot < SPassShaderFields::kFirstTextureSlot) return false;
    const std::uint32_t k = nSlot - SPassShaderFields::kFirstTextureSlot;
    if (k >= SPassShaderFields::kTextureSlots) return false;
    if (pOwner) pOwner->AddRef();
    if (pass.m_apTextureOwners[k]) pass.m_apTextureOwners[k]->Release();
    pass.m_apTextureOwners[k] = pOwner;
    pass.m_apTextureViews[k] = pView;
    return true;
}

// For each parameter of the shader's binding list bound to a texture slot
// from 128 to 135, the slot's value becomes the parameter's value (its
// register). Slot 136 has no entry in the binding tables.
void EnumeratePassTextureSlots(const vexa::CShader& shader, SPassShaderFields& pass)
{
    const vexa::ShaderArchive* const pArchive = shader.m_pArchive;
    if (!pArchive || !shader.m_pBindingList) return;
    const std::uint32_t nRecords = pArchive->BlockRecordCount(shader.m_pBindingList);
    for (std::uint32_t r = 0; r < nRecords; ++r) {
        const vexa::ShaderBindingRecord record = pArchive->BlockRecord(shader.m_pBindingList, r);
        const std::int32_t nSlot = record.m_nFirstRegister;
        const std::int32_t k = nSlot - static_cast<std::int32_t>(SPassShaderFields::kFirstTextureSlot);
        if (k >= 0 && k < static_cast<std::int32_t>(SPassShaderFields::kTextureSlots) - 1)
            pass.m_anSlotValues[k] = static_cast<std::uint32_t>(record.m_nSlotCode);
    }
}

// Mode 2 uploads the two matrices the pass keeps; a row is marked dirty
// only when its value changes.
void CommitPassMatrices(vexa::CShader& shader, const SPassShaderFields& pass)
{
    vexa::WriteShaderParameterRow(shader.m_pOptionBlock, kPassEntryMatrixA, 0, 1, pass.m_matrixA.m_afElement,
                                  shader.m_pDevice);
    vexa::WriteShaderParameterRow(shader.m_pOptionBlock, kPassEntryMatrixB, 0, 1, pass.m_matrixB.m_afElement,
                                  shader.m_pDevice);
}

// The camera of the view being drawn: the view's own, else the shared
// context's default one; none without a shared context.
const vexa::S_CAMERA* ViewCamera(const vexa::CShader& shader)
{
    const vexa::ShaderSharedContext* const pContext = shader.m_pSharedContext;
    if (!pContext) return nullptr;
    const vexa::ViewParameterBlock* const pView = pContext->GetViewParameters();
    if (pView && pView->m_pCamera) return pView->m_pCamera;
    return &pContext->GetDefaultCamera();
}

// The view angle (tan(fov / 2) x aspect, tan(fov / 2)) into entry 5; false
// without a camera.
bool CommitViewAngle(vexa::CShader& shader)
{
    const vexa::S_CAMERA* const pCamera = ViewCamera(shader);
    if (!pCamera) return false;
    const float fTan = std::tan(pCamera->m_fFieldOfView * 0.5f);
    const float afAngle[4] = {fTan * pCamera->m_fAspect, fTan, 0.0f, 0.0f};
    vexa::WriteShaderParameterRow(shader.m_pOptionBlock, kPassEntryViewAngle, 0, 1, afAngle, shader.m_pDevice);
    return true;
}

} // namespace

// pending: the render-pass family adds its camera constants to both
// commits (the view-to-world matrix, the half-texel offset of the target,
// the camera's depth range) and the reflection source's (its projection,
// depth range and scroll values), and binds the pass textures' views to
// their slot values.
void CLightPassShader::CommitParameters()
{
    if (m_nMode == kPassModeMatrices) CommitPassMatrices(*this, m_pass);
    if (m_bProjection && CommitViewAngle(*this)) m_bProjection = 0;
    CStandardShader::CommitParameters();
}

void CReflectionPassShader::CommitParameters()
{
    if (m_nMode == kPassModeMatrices) CommitPassMatrices(*this, m_pass);
    if (m_nMode == kPassModeViewAngle) CommitViewAngle(*this);
    CStandardShader::CommitParameters();
}

void CLightPassShader::EnumerateParameters(vexa::ShaderBindingTable* pTables)
{
    CStandardShader::EnumerateParameters(pTables);
    EnumeratePassTextureSlots(*this, m_pass);
}

void CReflectionPassShader::EnumerateParameters(vexa::ShaderBindingTable* pTables)
{
    CStandardShader::EnumerateParameters(pTables);
    EnumeratePassTextureSlots(*this, m_pass);
}

void ResetLightPassShader(CLightPassShader& shader)
{
    ResetPassFields(shader, shader.m_pass);
    shader.m_nMode = 0;
    shader.m_bProjection = 1;
}

void ResetReflectionPassShader(CReflectionPassShader& shader)
{
    ResetPassFields(shader, shader.m_pass);
    AttachCopyBlock(shader, 6, shader.m_copyBlock6);
    // One element of each row's own type (float3, float2, float3, float2,
    // float4): the count is of elements, not of floats.
    struct SDefault { std::int32_t nEntry; float afValue[4]; };
    static constexpr SDefault kDefaults[] = {
        {7, {0.01f, 0.0f, 0.5f, 0.0f}},
        {8, {0.0f, 0.0f, 0.0f, 0.0f}},
        {9, {1.0f, 1.0f, 1.0f, 0.0f}},
        {10, {0.0f, 5000.0f, 0.0f, 0.0f}},
        {11, {10.0f, 10.0f, 32000.0f, 32000.0f}},
    };
    for (const SDefault& d : kDefaults)
        vexa::WriteShaderParameterRow(shader.m_pOptionBlock, d.nEntry, 0, 1, d.afValue, shader.m_pDevice);
    for (float& f : shader.m_afPassValues)
        f = 0.0f;
    shader.m_nMode = 0;
    shader.m_nFlags = 0;
}

CLightPassShader::CLightPassShader()
{
    SetCopyBlockHeader(m_pass.m_copyBlock0);
    SetCopyBlockHeader(m_pass.m_copyBlock1);
    SetCopyBlockHeader(m_pass.m_copyBlock2);
}

bool CLightPassShader::Initialize()
{
    if (!CStandardShader::Initialize()) return false;
    ResetLightPassShader(*this);
    return true;
}

void CLightPassShader::DeleteThis()
{
    ResetLightPassShader(*this);
    CStandardShader::DeleteThis();
}

void CLightPassShader::SetSystemResource(std::uint32_t nSlot, const vexa::STextureView* pView, vexa::CResource* pOwner)
{
    if (!KeepPassTexture(m_pass, nSlot, pView, pOwner)) CStandardShader::SetSystemResource(nSlot, pView, pOwner);
}

bool CLightPassShader::ParameterSetMatches(const std::uint8_t* pKeyBytes, const std::uint8_t* pOptionBytes)
{
    const SetWords pKey(pKeyBytes);
    const SetWords pOptions(pOptionBytes);
    return pKey[0] == pOptions[0] && pKey[1] == pOptions[1] && pKey[3] == pOptions[3];
}

CReflectionPassShader::CReflectionPassShader()
{
    SetCopyBlockHeader(m_pass.m_copyBlock0);
    SetCopyBlockHeader(m_pass.m_copyBlock1);
    SetCopyBlockHeader(m_pass.m_copyBlock2);
    SetCopyBlockHeader(m_copyBlock6);
}

bool CReflectionPassShader::Initialize()
{
    if (!CStandardShader::Initialize()) return false;
    ResetReflectionPassShader(*this);
    return true;
}

void CReflectionPassShader::DeleteThis()
{
    ResetReflectionPassShader(*this);
    CStandardShader::DeleteThis();
}

void CReflectionPassShader::SetSystemResource(std::uint32_t nSlot, const vexa::STextureView* pView,
                                           vexa::CResource* pOwner)
{
    if (nSlot == 24 || nSlot == 130) {
        vexa::SetBindingData(&m_bindingTables, nSlot, pView);
        return;
    }
    if (!KeepPassTexture(m_pass, nSlot, pView, pOwner)) CStandardShader::SetSystemResource(nSlot, pView, pOwner);
}

bool CReflectionPassShader::ParameterSetMatches(const std::uint8_t* pKeyBytes, const std::uint8_t* pOptionBytes)
{
    const SetWords pKey(pKeyBytes);
    const SetWords pOptions(pOptionBytes);
    return pKey[0] == pOptions[0] && pKey[1] == pOptions[1];
}

} // namespace pelk::impl_vexa

namespace {

constexpr std::uint8_t kVertex = 1u << vexa::kParameterStageVertex;
constexpr std::uint8_t kPixel = 1u << vexa::kParameterStagePixel;
constexpr std::int8_t kFloat = vexa::kParameterTypeFloat;
constexpr std::int8_t kFloat2 = vexa::kParameterTypeFloat2;
constexpr std::int8_t kFloat3 = vexa::kParameterTypeFloat3;
constexpr std::int8_t kFloat4 = vexa::kParameterTypeFloat4;
constexpr std::int8_t kMatrix = vexa::kParameterTypeMatrix;

// Rows 0 and 1 take the copy blocks of matrices A and B, row 2 the third
// copy block, row 5 the view angle; the reflection pass shader's row 6 takes
// its fourth copy block and rows 7 to 11 its defaults.
constexpr vexa::ShaderParameterDescriptor kLightPassRows[] = {
    {"mL2V", kVertex, kMatrix, 1, 0},           {"mV2P", kVertex, kMatrix, 1, 0},
    {"mV2W", kPixel, kMatrix, 1, 0},            {"uvOffset", kPixel, kFloat2, 1, 0},
    {"vCamRange", kPixel, kFloat4, 1, 0},       {"vViewAngle", kVertex | kPixel, kFloat2, 1, 0},
    {"vDiffuseScale", kPixel, kFloat3, 1, 0},   {"vSpecularScale", kPixel, kFloat4, 1, 0},
    {"fPtn", kPixel, kFloat, 1, 0},
};
constexpr vexa::ShaderParameterDescriptor kReflectionPassRows[] = {
    {"mL2V", kVertex, kMatrix, 1, 0},          {"mV2P", kVertex, kMatrix, 1, 0},
    {"mV2S", kPixel, kMatrix, 1, 0},           {"uvOffset", kPixel, kFloat2, 1, 0},
    {"vCamRange", kPixel, kFloat4, 1, 0},      {"vViewAngle", kVertex | kPixel, kFloat2, 1, 0},
    {"mV2W", kPixel, kMatrix, 1, 0},           {"wnCtrlParam1", kPixel, kFloat3, 1, 0},
    {"wnCtrlParam2", kPixel, kFloat2, 1, 0},   {"vReflectionScale", kPixel, kFloat3, 1, 0},
    {"vFallOutParam", kPixel, kFloat2, 1, 0},  {"vW2H", kPixel, kFloat4, 1, 0},
};
constexpr vexa::ShaderParameterNameTable kLightPassTable{nullptr, 0, std::size(kLightPassRows), kLightPassRows};
constexpr vexa::ShaderParameterNameTable kReflectionPassTable{nullptr, 0, std::size(kReflectionPassRows),
                                                              kReflectionPassRows};

} // namespace

const vexa::ShaderParameterNameTable* vexa::ShaderClassOwnRows<pelk::impl_vexa::CLightPassShader>::Get()
{
    return &kLightPassTable;
}

const vexa::ShaderParameterNameTable* vexa::ShaderClassOwnRows<pelk::impl_vexa::CReflectionPassShader>::Get()
{
    return &kReflectionPassTable;
}

template vexa::CShader* vexa::CreateShaderThroughDecorator<vexa::scl::CLayoutShader>(
    vexa::CGraphicsDevice*, vexa::CShader*, std::uint32_t, vexa::ShaderParameterBlock* const*,
    vexa::IMemoryAllocator*, std::uint32_t, std::uint32_t, vexa::ShaderSharedContext*);
template vexa::CShader* vexa::CreateShaderThroughDecorator<pelk::impl_vexa::CLightPassShader>(
    vexa::CGraphicsDevice*, vexa::CShader*, std::uint32_t, vexa::ShaderParameterBlock* const*,
    vexa::IMemoryAllocator*, std::uint32_t, std::uint32_t, vexa::ShaderSharedContext*);
template vexa::CShader* vexa::CreateShaderThroughDecorator<pelk::impl_vexa::CReflectionPassShader>(
    vexa::CGraphicsDevice*, vexa::CShader*, std::uint32_t, vexa::ShaderParameterBlock* const*,
    vexa::IMemoryAllocator*, std::uint32_t, std::uint32_t, vexa::ShaderSharedContext*);
