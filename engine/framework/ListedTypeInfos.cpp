#include "engine/framework/ListedTypeInfos.h"

#include "engine/framework/ObjectCreation.h"

namespace pelk {

std::uint32_t EnumerateListedProperties(const ListedType& row, PropertyDescriptor* pOut, std::uint32_t nCount,
                                        std::uint32_t nFirst)
{
    std::uint32_t nWritten = 0;
    while (nWritten < nCount && std::uint64_t{nFirst} + nWritten < row.m_nPropertyCount) {
        pOut[nWritten] = row.m_pProperties[nFirst + nWritten];
        ++nWritten;
    }
    return nWritten;
}

bool RefuseObjectCreation(CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (pRecord != nullptr) ClearRecordInstance(pContext, pRecord);
    return false;
}

} // namespace pelk
