#include "engine/script/HostFunctionTypeInfo.h"

#include "engine/framework/script/ScriptSupport.h"
#include "engine/script/ScriptThread.h"

namespace pelk {

namespace internal {

CScriptHostFunctionDefinitionTypeInfo::CScriptHostFunctionDefinitionTypeInfo(const char* pszQualifiedName,
                                                                             const char* pszSignature,
                                                                             script::ScriptHostCallback pCallback,
                                                                             const char* pszDescription)
    : m_pszQualifiedName(pszQualifiedName ? pszQualifiedName : ""),
      m_pszSignature(pszSignature ? pszSignature : ""),
      m_nScriptNameHash(HashStringCombine32(pszQualifiedName ? pszQualifiedName : "")),
      m_pCallback(pCallback),
      m_pszDescription(pszDescription ? pszDescription : "")
{
}

} // namespace internal

internal::CScriptHostFunctionDefinitionTypeInfo* AsHostFunctionDefinition(ITypeInfo* pInfo)
{
    return dynamic_cast<internal::CScriptHostFunctionDefinitionTypeInfo*>(pInfo);
}

bool BindHostFunctionTypeInfo(ITypeInfo* pInfo, script::ScriptThread& thread)
{
    const internal::CScriptHostFunctionDefinitionTypeInfo* const pDefinition = AsHostFunctionDefinition(pInfo);
    if (!pDefinition || !pDefinition->GetCallback())
        return true;
    script::ScriptHostBinding binding;
    binding.callback = pDefinition->GetCallback();
    binding.mode = script::HostBindMode::NameAndHash;
    binding.name = pDefinition->GetQualifiedName();
    binding.hash = pDefinition->GetScriptNameHash();
    return thread.BindHostFunction(binding);
}

} // namespace pelk
