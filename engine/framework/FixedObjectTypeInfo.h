#pragma once
// The common ground of object types whose description is fixed: a name, a
// hash, a static list of base type hashes and a static list of declared
// properties; no instance properties, no type flag, nothing to export. A
// type derives from it and supplies creation, destruction and its build
// step.

#include "engine/framework/TypeInfo.h"

#include <cstdint>
#include <string>

namespace pelk {

class CFixedObjectTypeInfo : public IObjectTypeInfo {
public:
    // The bases and the property (null: none) must outlive the type info.
    CFixedObjectTypeInfo(const char* pszName, std::uint32_t nHash, const std::uint32_t* pBases,
                         std::uint32_t nBases, const PropertyDescriptor* pProperty)
        : CFixedObjectTypeInfo(pszName, nHash, pBases, nBases, pProperty, pProperty ? 1u : 0u)
    {
    }
    // The nProperties properties (in their enumeration order) must outlive
    // the type info.
    CFixedObjectTypeInfo(const char* pszName, std::uint32_t nHash, const std::uint32_t* pBases,
                         std::uint32_t nBases, const PropertyDescriptor* pProperties, std::uint32_t nProperties)
        : m_pszName(pszName), m_nHash(nHash), m_pBases(pBases), m_nBases(nBases), m_pProperty(pProperties),
          m_nProperties(pProperties ? nProperties : 0)
    {
    }
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                      std::uint32_t nFirst) override
    {
        std::uint32_t nWritten = 0;
        for (std::uint32_t i = nFirst; i < m_nProperties && nWritten < nCount; ++i)
            pOut[nWritten++] = m_pProperty[i];
        return nWritten;
    }
    std::string& GetTypeName(std::string& out) override { return out = m_pszName; }
    std::uint32_t GetTypeHash() override { return m_nHash; }
    std::uint32_t GetBaseTypeCount() override { return m_nBases; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override
    {
        return nIndex < m_nBases ? m_pBases[nIndex] : 0;
    }
    bool QueryTypeFlag() override { return false; }
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, CreationParameterList**) override
    {
        return false;
    }

protected:
    const PropertyDescriptor* GetOwnProperty() const { return m_pProperty; }

private:
    const char* m_pszName;
    std::uint32_t m_nHash;
    const std::uint32_t* m_pBases;
    std::uint32_t m_nBases;
    const PropertyDescriptor* m_pProperty; // the first of m_nProperties
    std::uint32_t m_nProperties;
};

} // namespace pelk
