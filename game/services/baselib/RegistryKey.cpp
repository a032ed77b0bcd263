#include "game/services/baselib/RegistryKey.h"

RegistryKey::~RegistryKey()
{
    Close();
}

void RegistryKey::Keep(host::RegKey key)
{
    Close();
    m_key = key;
}

host::RegResult RegistryKey::Open(host::RegKey parent, std::string_view subKey, std::uint32_t nAccess)
{
    host::RegKey key = 0;
    const host::RegResult nResult = host::Registry().OpenKey(parent, subKey, nAccess, &key);
    if (nResult == host::kRegOk) Keep(key);
    return nResult;
}

host::RegResult RegistryKey::Create(host::RegKey parent, std::string_view subKey, std::uint32_t nAccess,
                                    std::uint32_t* pDisposition)
{
    host::RegKey key = 0;
    std::uint32_t nDisposition = 0;
    const host::RegResult nResult = host::Registry().CreateKey(parent, subKey, nAccess, &key, &nDisposition);
    if (pDisposition) *pDisposition = nDisposition;
    if (nResult == host::kRegOk) Keep(key);
    return nResult;
}

void RegistryKey::Close()
{
    if (m_key != 0) host::Registry().CloseKey(m_key);
    m_key = 0;
}

host::RegResult RegistryKey::ReadDword(std::string_view name, std::uint32_t* pValue) const
{
    return host::Registry().ReadDword(m_key, name, pValue);
}

host::RegResult RegistryKey::WriteDword(std::string_view name, std::uint32_t nValue) const
{
    return host::Registry().WriteDword(m_key, name, nValue);
}
