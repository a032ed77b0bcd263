#include "engine/framework/TypeInfo.h"

namespace pelk {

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
