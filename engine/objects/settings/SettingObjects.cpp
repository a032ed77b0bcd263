#include "engine/objects/settings/SettingObjects.h"

namespace vexa {

std::uint32_t CommonSettingObject::GetNameCount(std::uint32_t nList) const
{
    return nList < kNameListCount ? static_cast<std::uint32_t>(m_nameLists[nList].size()) : 0;
}

const char* CommonSettingObject::GetName(std::uint32_t nList, std::uint32_t nIndex) const
{
    if (nList >= kNameListCount || nIndex >= m_nameLists[nList].size()) return nullptr;
    return m_nameLists[nList][nIndex].c_str();
}

std::uint32_t CommonSettingObject::GetObjectHash(std::uint32_t nNameHash) const
{
    const auto it = m_objectHashes.find(nNameHash);
    return it == m_objectHashes.end() ? 0 : it->second;
}

std::uint32_t CommonSettingObject::GetEventSceneEntry(const char* pszName) const
{
    if (!pszName) return 0;
    const auto it = m_eventSceneEntries.find(pszName);
    return it == m_eventSceneEntries.end() ? 0 : it->second;
}

void CommonSettingObject::AddName(std::uint32_t nList, std::string name)
{
    if (nList < kNameListCount) m_nameLists[nList].push_back(std::move(name));
}

void CommonSettingObject::SetObjectHash(std::uint32_t nNameHash, std::uint32_t nObjectHash)
{
    m_objectHashes[nNameHash] = nObjectHash;
}

void CommonSettingObject::SetEventSceneEntry(std::string name, std::uint32_t nEntry)
{
    m_eventSceneEntries[std::move(name)] = nEntry;
}

} // namespace vexa
