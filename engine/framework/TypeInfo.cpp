#include "engine/framework/TypeInfo.h"

namespace pelk {

ParameterDescriptor** FindEntryByKey(const PropertyTable& table, std::uint32_t nKey)
{
    std::uint32_t nFirst = 0;
    std::uint32_t nCount = table.m_nCount;
    while (nCount >= 5) {
        const std::uint32_t nMiddle = nFirst + nCount / 2;
        const std::uint32_t nMiddleKey = table.m_pKeys[nMiddle];
        if (nMiddleKey == nKey)
            return &table.m_ppDescriptors[nMiddle];
        if (nKey < nMiddleKey) {
            nCount /= 2;
        } else {
            nCount -= nCount / 2 + 1;
            nFirst = nMiddle + 1;
        }
    }
    for (std::uint32_t i = nFirst; i < nFirst + nCount; ++i) {
        if (table.m_pKeys[i] == nKey)
            return &table.m_ppDescriptors[i];
    }
    return nullptr;
}

bool ITypeInfo::OnRegister(CFrameworkContext* /*pContext*/)
{
    return true;
}

void ITypeInfo::OnUnregister(CFrameworkContext* /*pContext*/) {}

bool ITypeInfo::FindProperty(std::uint32_t nNameHash, PropertyDescriptor& out)
{
    for (std::uint32_t i = 0;; ++i) {
        PropertyDescriptor descriptor;
        if (EnumerateProperties(&descriptor, 1, i) == 0)
            return false;
        if (descriptor.m_nNameHash == nNameHash) {
            out = descriptor;
            return true;
        }
    }
}

std::string& ITypeInfo::GetTypeDescription(std::string& out)
{
    out.clear();
    return out;
}

bool ITypeInfo::IsNullType()
{
    return false;
}

bool IObjectTypeInfo::CreateInstanceWithSource(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                               const CreationParameterList* pParams, ObjectRecord* /*pSource*/)
{
    return CreateInstance(pTask, pContext, pRecord, pParams);
}

ObjectRecord* IObjectTypeInfo::CopyObject()
{
    return nullptr;
}

bool IResourceTypeInfo::QueryTypeFlag()
{
    return false;
}

} // namespace pelk
