#include "engine/gfx/shaders/StandardShader.h"

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <cstring>

namespace vexa {

namespace {

// Byte offset, in a name-list record, of the word holding the list's
// offset from the record.
constexpr std::size_t kNameListOffsetWord = 36;

const char* NameList(const void* pRecord)
{
    if (!pRecord) return nullptr;
    std::uint32_t nOffset = 0;
    std::memcpy(&nOffset, static_cast<const std::uint8_t*>(pRecord) + kNameListOffsetWord, sizeof(nOffset));
    if (nOffset == 0) return nullptr;
    return reinterpret_cast<const char*>(pRecord) + nOffset;
}

} // namespace

bool CStandardShader::QueryResource(void*, std::uint32_t)
{
    return false;
}

void CStandardShader::DeleteThis()
{
    IMemoryAllocator* const pAllocator = m_pAllocator;
    void* const pMemory = this;
    this->~CStandardShader();
    if (pAllocator) pAllocator->Free(pMemory);
}

void CStandardShader::ReleasePrograms()
{
    ReleaseProgramObjects(*this);
}

bool CStandardShader::PrepareCompute(ShaderComputeTarget*, std::uint32_t, std::uint32_t)
{
    return false;
}

bool CStandardShader::QueryCapabilityA()
{
    return false;
}

std::uint32_t CStandardShader::QueryStateFlag()
{
    return (m_nStateFlags & kShaderStateReported) ? 1u : 0u;
}

bool CStandardShader::QueryCapabilityB()
{
    return false;
}

ShaderFeatureComponent* CStandardShader::FindFeatureComponent(const char*)
{
    return nullptr;
}

std::uint32_t CStandardShader::CountNameListItems(const void* pRecord)
{
    const char* const pszList = NameList(pRecord);
    if (!pszList) return 0;
    std::uint32_t nCount = 1;
    std::size_t nLength = 0;
    for (; pszList[nLength] != '\0'; ++nLength)
        if (pszList[nLength] == ';') ++nCount;
    if (nLength > 0 && pszList[nLength - 1] == ';') --nCount;
    return nCount;
}

std::uint32_t CStandardShader::GetNameListItem(char* pBuffer, std::uint32_t nSize, const void* pRecord,
                                               std::uint32_t nIndex)
{
    if (pBuffer && nSize > 0) pBuffer[0] = '\0';
    const char* pszItem = NameList(pRecord);
    if (!pszItem) return 0;
    for (std::uint32_t k = 0; k < nIndex; ++k) {
        const char* const pszSeparator = std::strchr(pszItem, ';');
        if (!pszSeparator) return 0;
        pszItem = pszSeparator + 1;
    }
    std::uint32_t nLength = 0;
    while (pszItem[nLength] != '\0' && pszItem[nLength] != ';') ++nLength;
    if (pBuffer && nLength < nSize) {
        std::memcpy(pBuffer, pszItem, nLength);
        pBuffer[nLength] = '\0';
    }
    return nLength;
}

void CStandardShader::SetSystemResource(std::uint32_t, const STextureView*, CResource*) {}

bool CStandardShader::QueryCapabilityC()
{
    return false;
}

std::uint32_t CStandardShader::GetPassCounts(const void*, std::uint32_t* pPasses, std::uint32_t* pSubPasses)
{
    if (pPasses) *pPasses = 0;
    if (pSubPasses) *pSubPasses = 0;
    return 0;
}

bool CStandardShader::BeginPasses()
{
    return false;
}

void CStandardShader::EndPasses() {}

bool CStandardShader::BeginPass(std::uint32_t)
{
    return false;
}

void CStandardShader::EndPass() {}

bool CStandardShader::BeginSubPass(std::uint32_t)
{
    return false;
}

void CStandardShader::EndSubPass() {}

void CStandardShader::DrawPassItem(const void*) {}

void CStandardShader::BindSystemResource(std::uint32_t nType, const STextureView* pView, CResource* pResource)
{
    SetSystemResource(nType, pView, pResource);
}

bool CStandardShader::Initialize()
{
    return true;
}

void CStandardShader::EnumerateParameters(ShaderBindingTable* pTables)
{
    if (!pTables || !m_pArchive || !m_pBindingList) return;
    const std::uint32_t nRecords = m_pArchive->BlockRecordCount(m_pBindingList);
    for (std::uint32_t r = 0; r < nRecords; ++r) {
        const ShaderBindingRecord record = m_pArchive->BlockRecord(m_pBindingList, r);
        const char* const pszName = m_pArchive->RecordName(record);
        const std::int32_t nFirstId = record.m_nFirstRegister;
        const std::int32_t nSecondId = record.m_nSecondRegister;
        if (nFirstId != 0)
            SetPrimaryBinding(pTables, static_cast<std::uint32_t>(nFirstId), record.m_nSlotCode, record.m_nValue,
                              pszName);
        if (nSecondId != 0 && nSecondId != nFirstId)
            SetSecondaryBinding(pTables, static_cast<std::uint32_t>(nSecondId), record.m_nSlotCode,
                                record.m_nValue, pszName);
    }
}

void CStandardShader::OnParameterSetMismatch() {}

bool CStandardShader::ParameterSetMatches(const std::uint8_t*, const std::uint8_t*)
{
    return true;
}

void CStandardShader::OnComputeVariantSelected(ShaderComputeTarget*, std::int32_t) {}

void CStandardShader::OnComputeSectionVariant(std::int32_t) {}

} // namespace vexa
