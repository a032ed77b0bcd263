#include "engine/gfx/shaders/Shader.h"

#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/shaders/ShaderParameterRows.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"

#include <cstring>

namespace vexa {

namespace {

// Lighting record word 8: the shadow flags.
constexpr std::uint32_t kLightingShadowFlagsWord = 8;
// Parameter ids above this name a row of an extra parameter block.
constexpr std::uint32_t kMaxOwnParameterId = 0x3fff;

} // namespace

CShader::CShader()
{
    InitShaderInstance(this);
}

CShader::~CShader()
{
    DestroyShaderInstance(this);
}

ShaderSharedContext* ContextOf(const CShader& shader)
{
    return shader.m_pSharedContext ? shader.m_pSharedContext : ShaderSharedContext::Current();
}

CGraphicsDevice* DeviceOf(const CShader& shader, const ShaderSharedContext* pContext)
{
    if (shader.m_pDevice) return shader.m_pDevice;
    return pContext ? pContext->GetDevice() : nullptr;
}

CShader* InitShaderInstance(CShader* pShader)
{
    CShader& s = *pShader;
    s.SetInitialRefCount(1);
    s.m_pDevice = nullptr;
    s.m_pArchive = nullptr;
    s.m_pSharedContext = nullptr;
    s.m_pOptionBlock = nullptr;
    for (ShaderParameterBlock*& pBlock : s.m_apParameterBlocks) pBlock = nullptr;
    for (ShaderStageProgram**& pPrograms : s.m_apStagePrograms) pPrograms = nullptr;
    s.m_pTextureSet = nullptr;
    s.m_pBindingList = nullptr;
    s.m_pPassList = nullptr;
    s.m_nPassListCount = 0;
    s.m_nStateFlags = kShaderInitialState;
    return pShader;
}

void DestroyShaderInstance(CShader* pShader)
{
    CShader& s = *pShader;
    if (s.m_pArchive) {
        CStandardShader::ReleaseProgramObjects(s);
        s.m_pArchive->Release();
        s.m_pArchive = nullptr;
    }
    // A destroyed shader is nobody's current shader.
    ShaderSharedContext* const pContext = ContextOf(s);
    if (pContext && pContext->GetCurrentShader() == pShader) pContext->SetCurrentShader(nullptr);
    for (ShaderParameterBlock*& pBlock : s.m_apParameterBlocks) {
        ReleaseShaderParameterBlock(pBlock);
        pBlock = nullptr;
    }
    if (s.m_pTextureSet) s.m_pTextureSet->Release();
    s.m_pTextureSet = nullptr;
    if (s.m_pSharedContext) s.m_pSharedContext->Release();
    s.m_pSharedContext = nullptr;
    if (s.m_pDevice) ReleaseLocked(s.m_pDevice);
    s.m_pDevice = nullptr;
}

namespace {

bool HasWorkingWord(const CShader& shader, std::uint32_t nWord)
{
    return shader.m_pWorkingBlock && nWord < shader.m_nParameterSetSize / sizeof(std::uint32_t);
}

} // namespace

std::uint32_t ReadWorkingWord(const CShader& shader, std::uint32_t nWord)
{
    std::uint32_t nValue = 0;
    if (HasWorkingWord(shader, nWord))
        std::memcpy(&nValue, shader.m_pWorkingBlock + nWord * sizeof(std::uint32_t), sizeof(nValue));
    return nValue;
}

bool WriteWorkingWord(CShader& shader, std::uint32_t nWord, std::uint32_t nValue)
{
    if (!HasWorkingWord(shader, nWord)) return false;
    std::memcpy(shader.m_pWorkingBlock + nWord * sizeof(std::uint32_t), &nValue, sizeof(nValue));
    return true;
}

bool CShader::AddParameterBlock(ShaderParameterBlock* pBlock)
{
    if (!pBlock) return false;
    for (ShaderParameterBlock*& pSlot : m_apParameterBlocks) {
        if (pSlot) continue;
        ++pBlock->m_nRefCount;
        pSlot = pBlock;
        return true;
    }
    return false;
}

bool CShader::SetMaterialTextures(const MaterialTextureList& list, TextureSlotTable* pTextureSet,
                                  std::uint32_t nIndexOffset)
{
    for (std::uint32_t i = 0; i < kShaderTextureSlotCount; ++i) m_apSlotTextures[i] = kUnsetSlotTexture;
    if ((m_nAvailabilityFlags & kShaderSeveralTexture) && !(m_nStateFlags & kShaderStateTextureListChanged) &&
        std::memcmp(&list, &m_materialTextures, sizeof(list)) != 0)
        m_nStateFlags |= kShaderStateTextureListChanged;
    std::memcpy(&m_materialTextures, &list, sizeof(list));
    if (pTextureSet) pTextureSet->AddRef();
    if (m_pTextureSet) m_pTextureSet->Release();
    m_pTextureSet = pTextureSet;
    if (nIndexOffset != 0) {
        // The record count comes with the list: only the 16 records exist.
        const std::uint32_t nRecords = list.m_nRecordCount < MaterialTextureList::kRecordCount
                                           ? list.m_nRecordCount
                                           : MaterialTextureList::kRecordCount;
        for (std::uint32_t i = 0; i < nRecords; ++i)
            m_materialTextures.m_aRecords[i].m_nTextureIndex =
                static_cast<std::uint16_t>(m_materialTextures.m_aRecords[i].m_nTextureIndex + nIndexOffset);
    }
    m_nStateFlags |= kShaderStateCollectSlots | kShaderStateBindMaterialTextures;
    if (m_lightingOptions.m_anWords[kLightingShadowFlagsWord] != 0)
        m_nStateFlags |= kShaderStateBindShadowTextures;
    else
        m_nStateFlags &= ~kShaderStateBindShadowTextures;
    if ((m_nAvailabilityFlags & kShaderAvailableTexture) && !(m_nStateFlags & kShaderStateDecodeTextureSlots))
        return CStandardShader::ValidateMaterialTextures(*this, m_materialTextures, m_pTextureSet);
    return true;
}

bool CShader::SetParameter(std::uint32_t nId, std::uint32_t nFirst, std::uint32_t nCount, const void* pData,
                           const char* pszName)
{
    const bool bExtraBlockId = nId > kMaxOwnParameterId;
    if (bExtraBlockId && SetParameterGeneric(nId, nFirst, nCount, pData, pszName)) return true;
    // The low bits of an extra block's id are no row hint of the option
    // block: without a name there is nothing to find it by there.
    if (m_pOptionBlock && (!bExtraBlockId || pszName)) {
        const std::int32_t nRow = FindShaderParameterRow(m_pOptionBlock, nId, pszName);
        if (nRow >= 0) {
            WriteShaderParameterRow(m_pOptionBlock, nRow, nFirst, nCount, pData, m_pDevice);
            return true;
        }
    }
    if (bExtraBlockId) return false;
    return SetParameterGeneric(nId, nFirst, nCount, pData, pszName);
}

bool CShader::SetParameterGeneric(std::uint32_t nId, std::uint32_t nFirst, std::uint32_t nCount, const void* pData,
                                  const char* pszName)
{
    // Table bits 14-15: 1, 2 and 3 name parameter blocks 0, 1 and 2.
    const std::uint32_t nTable = (nId >> 14) & 3u;
    const std::uint32_t nStart = nTable == 0 ? 0 : nTable - 1;
    for (std::uint32_t k = 0; k < kShaderParameterBlockSlots; ++k) {
        ShaderParameterBlock* const pBlock = m_apParameterBlocks[(nStart + k) % kShaderParameterBlockSlots];
        if (!pBlock) continue;
        const std::int32_t nRow = FindShaderParameterRow(pBlock, nId, pszName);
        if (nRow < 0) continue;
        WriteShaderParameterRow(pBlock, nRow, nFirst, nCount, pData, m_pDevice);
        return true;
    }
    return false;
}

} // namespace vexa
