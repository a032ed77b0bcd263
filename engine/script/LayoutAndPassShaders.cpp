#include "engine/script/LayoutAndPassShaders.h"

#include "engine/gfx/shaders/ShaderParameterRows.h"

#include <cstring>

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

} // namespace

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
    struct SDefault { std::int32_t nEntry; std::uint32_t nCount; float afValue[4]; };
    static constexpr SDefault kDefaults[] = {
        {7, 3, {0.01f, 0.0f, 0.5f, 0.0f}},
        {8, 2, {0.0f, 0.0f, 0.0f, 0.0f}},
        {9, 3, {1.0f, 1.0f, 1.0f, 0.0f}},
        {10, 2, {0.0f, 5000.0f, 0.0f, 0.0f}},
        {11, 4, {10.0f, 10.0f, 32000.0f, 32000.0f}},
    };
    for (const SDefault& d : kDefaults)
        vexa::WriteShaderParameterRow(shader.m_pOptionBlock, d.nEntry, 0, d.nCount, d.afValue, shader.m_pDevice);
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
