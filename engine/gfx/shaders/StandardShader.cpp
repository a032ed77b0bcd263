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

// pending: the description selectors find the archive's nearest record
// (ShaderOptions' matchers) and select it by index; until then nothing is
// selected and no match is exact.
bool CStandardShader::SelectLightingOptions(const ShaderOption1&) { return false; }
bool CStandardShader::SelectPackedOptions(std::uint32_t) { return false; }
bool CStandardShader::SelectSkinningOptions(const ShaderOption3&) { return false; }
bool CStandardShader::SelectMaterialSourceOptions(const ShaderOption4&) { return false; }
bool CStandardShader::SelectTextureOptions(const ShaderOption5&) { return false; }
bool CStandardShader::SelectCodeOptions(const ShaderOption6&) { return false; }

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

// pending: store the index, copy the table's record into the shader and
// set state bits 0x8 and 0x10 (lighting and texture options also rebuild
// the slot names). Until then no record is selected.
bool CStandardShader::SetLightingOptionsIndex(std::uint32_t) { return false; }
bool CStandardShader::SetPackedOptionsIndex(std::uint32_t) { return false; }
bool CStandardShader::SetSkinningOptionsIndex(std::uint32_t) { return false; }
bool CStandardShader::SetMaterialSourceOptionsIndex(std::uint32_t) { return false; }
bool CStandardShader::SetTextureOptionsIndex(std::uint32_t) { return false; }
bool CStandardShader::SetCodeOptionsIndex(std::uint32_t) { return false; }

void CStandardShader::OnComputeVariantSelected(ShaderComputeTarget*, std::int32_t) {}

void CStandardShader::OnComputeSectionVariant(std::int32_t) {}

// pending: create the program objects when state bit 0x8 asks for it and
// bind the entry's programs on the shared context's stage binders. Until
// then an entry applies when the archive has it.
bool CStandardShader::ApplyProgramEntry(CShader& shader, std::uint32_t nEntry)
{
    return shader.m_pArchive && nEntry < shader.m_pArchive->EntryCount();
}

// pending: hand entry nEntry's compute program to the shared context's
// compute binder for the target.
bool CStandardShader::BindComputeProgramOfEntry(CShader& shader, ShaderComputeTarget*, std::uint32_t nEntry)
{
    return ApplyProgramEntry(shader, nEntry);
}

// pending: create every missing program object of the entry list.
bool CStandardShader::CreateProgramObjects(CShader& shader)
{
    shader.m_nStateFlags &= ~kShaderStateRebuildPrograms;
    return true;
}

// pending: drop each program's description reference and return its
// memory to the shader's allocator. No program object is created yet, so
// the slots only need emptying.
void CStandardShader::ReleaseProgramObjects(CShader& shader)
{
    for (std::uint32_t s = 0; s < kProgramStageCount; ++s) {
        ShaderStageProgram** const pPrograms = shader.m_apStagePrograms[s];
        if (!pPrograms || !shader.m_pArchive) continue;
        const std::uint32_t nCount = shader.m_pArchive->StageCount(s);
        for (std::uint32_t i = 0; i < nCount; ++i) pPrograms[i] = nullptr;
    }
}

// pending: the shared rows of the stage plus the option block's and the
// parameter blocks' rows of the stage.
std::uint32_t CStandardShader::CountStageParameters(const CShader&, std::uint32_t)
{
    return 0;
}

} // namespace vexa
