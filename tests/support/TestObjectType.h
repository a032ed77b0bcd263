#pragma once
// An object type for framework tests: objects of a given name and hash
// (under "TypeInfo::Object::System") whose instance is the type itself,
// complete at creation, counted as they are made and destroyed.

#include "engine/framework/ObjectRecord.h"
#include "engine/framework/TypeInfo.h"

#include <cstdint>
#include <string>

namespace testsupport {

class CTestObjectType : public pelk::IObjectTypeInfo {
public:
    CTestObjectType(std::uint32_t nHash, const char* pszName) : m_nHash(nHash), m_pszName(pszName) {}
    std::uint32_t EnumerateProperties(pelk::PropertyDescriptor*, std::uint32_t, std::uint32_t) override { return 0; }
    std::string& GetTypeName(std::string& out) override { return out = m_pszName; }
    std::uint32_t GetTypeHash() override { return m_nHash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t n) override { return n == 0 ? 0x60040ad6u : 0; }
    bool CreateInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord* pRecord,
                        const pelk::CreationParameterList*) override
    {
        ++m_nCreated;
        pRecord->m_pInstance = this;
        return true;
    }
    void DestroyInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord* pRecord) override
    {
        ++m_nDestroyed;
        pRecord->m_pInstance = nullptr;
    }
    bool QueryTypeFlag() override { return false; }
    std::uint32_t EnumerateInstanceProperties(pelk::ParameterDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    bool BuildStep(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord*, std::uint32_t& nStage, bool&) override
    {
        nStage = 8;
        return true;
    }
    bool ExportParameters(void*, pelk::ObjectRecord*, std::uint32_t, pelk::CreationParameterList**) override
    {
        return false;
    }

    int Live() const { return m_nCreated - m_nDestroyed; }

    int m_nCreated = 0;
    int m_nDestroyed = 0;

private:
    std::uint32_t m_nHash;
    const char* m_pszName;
};

} // namespace testsupport
