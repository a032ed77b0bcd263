#include "engine/gfx/shaders/PendingShader.h"

#include "engine/gfx/device/ShaderArchive.h"

namespace vexa {

void CShader::EnumerateParameters(ShaderParameterSink& sink)
{
    if (!m_pArchive || !m_pBindingBlock) return;
    const std::uint32_t nRecords = m_pArchive->BlockRecordCount(m_pBindingBlock);
    for (std::uint32_t r = 0; r < nRecords; ++r) {
        const ShaderBindingRecord record = m_pArchive->BlockRecord(m_pBindingBlock, r);
        const char* const pszName = m_pArchive->RecordName(record);
        if (record.m_nFirstRegister != 0)
            sink.Add({record.m_nFirstRegister, record.m_nSlotCode, record.m_nValue, pszName});
        if (record.m_nSecondRegister != 0 && record.m_nSecondRegister != record.m_nFirstRegister)
            sink.Add({record.m_nSecondRegister, record.m_nSlotCode, record.m_nValue, pszName});
    }
}

} // namespace vexa
