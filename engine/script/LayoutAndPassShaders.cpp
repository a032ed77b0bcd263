#include "engine/script/LayoutAndPassShaders.h"

#include <cstring>

namespace vexa::scl {

CLayoutShader::CLayoutShader()
{
    // The two fields that Initialize leaves alone get their start here.
    m_anTargetSize[0] = m_anTargetSize[1] = 0;
    m_anScreenSize[0] = m_anScreenSize[1] = 0;
}

bool CLayoutShader::Initialize()
{
    if (!CShader::Initialize()) return false;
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
    AttachParameterDataKind2(*this, kLayoutParameterEntry, m_abLayoutParameters, kLayoutParameterBytes);
    m_bCopy = 1;
    m_bUVRect = 0;
    m_fScale = 1.0f;
    for (float& f : m_afUVRect)
        f = 0.0f;
    return true;
}

bool CLayoutShader::MatchParameterSet(const std::uint32_t* pKey, const std::uint32_t* pOptions) const
{
    if (!CShader::MatchParameterSet(pKey, pOptions)) return false;
    return pKey[0] == pOptions[0] && pKey[1] == pOptions[1] && pKey[2] == pOptions[2];
}

std::uint32_t CLayoutShader::GetVariantCount() const
{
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

void SetCopyBlockHeader(vexa::SParameterCopyBlock& block)
{
    block.m_nCopyBytes = sizeof(vexa::SMatrix44);
    block.m_nReserved = 0;
    block.m_nCurrentCopy = 0;
    block.m_nCopyCount = vexa::SParameterCopyBlock::kCopies;
}

} // namespace

CLightPassShader::CLightPassShader()
{
    SetCopyBlockHeader(m_pass.m_copyBlock0);
    SetCopyBlockHeader(m_pass.m_copyBlock1);
    SetCopyBlockHeader(m_pass.m_copyBlock2);
}

bool CLightPassShader::MatchParameterSet(const std::uint32_t* pKey, const std::uint32_t* pOptions) const
{
    return pKey[0] == pOptions[0] && pKey[1] == pOptions[1] && pKey[3] == pOptions[3];
}

CReflectionPassShader::CReflectionPassShader()
{
    SetCopyBlockHeader(m_pass.m_copyBlock0);
    SetCopyBlockHeader(m_pass.m_copyBlock1);
    SetCopyBlockHeader(m_pass.m_copyBlock2);
    SetCopyBlockHeader(m_copyBlock6);
}

bool CReflectionPassShader::MatchParameterSet(const std::uint32_t* pKey, const std::uint32_t* pOptions) const
{
    return pKey[0] == pOptions[0] && pKey[1] == pOptions[1];
}

} // namespace pelk::impl_vexa
