#pragma once
// A framework context for tests of object types that hold other objects:
// allocators A and C counting their blocks (and able to refuse), B from
// malloc, a name tree and a scene-database owner for named objects, and
// an element type whose instances are ints and whose build takes two steps.

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TypeInfo.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pelk::testing_objects {

class CElementType final : public IObjectTypeInfo {
public:
    int m_nDestroyed = 0;
    bool m_bFailBuild = false;

    std::uint32_t EnumerateProperties(PropertyDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    std::string& GetTypeName(std::string& out) override { return out = "Element"; }
    std::uint32_t GetTypeHash() override { return 0x7200u; }
    std::uint32_t GetBaseTypeCount() override { return 0; }
    std::uint32_t GetBaseTypeHash(std::uint32_t) override { return 0; }
    bool CreateInstance(CTask*, CFrameworkContext*, ObjectRecord* pRecord,
                        const CreationParameterList*) override
    {
        pRecord->m_pInstance = new int(7);
        return true;
    }
    void DestroyInstance(CTask*, CFrameworkContext*, ObjectRecord* pRecord) override
    {
        ++m_nDestroyed;
        delete static_cast<int*>(pRecord->m_pInstance);
        pRecord->m_pInstance = nullptr;
    }
    bool QueryTypeFlag() override { return false; }
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    // Stages 0-3, then 4-7.
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t& nStage, bool& bFailed) override
    {
        if (m_bFailBuild) {
            bFailed = true;
            return false;
        }
        nStage += 4;
        return nStage >= 8;
    }
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, CreationParameterList**) override
    {
        return false;
    }
};

class CFrameworkObjectsTest : public ::testing::Test {
protected:
    CFrameworkObjectsTest()
    {
        m_allocatorB.Init(1 << 22, 4);
        m_context.SetAllocators(&m_allocatorA, &m_allocatorB, &m_allocatorC, nullptr);
        CreateObjectNameTree(&m_context, nullptr, &m_allocatorA, 64);
        m_owner.m_pDatabaseFile = &m_file;
    }
    ~CFrameworkObjectsTest() override
    {
        while (m_owner.m_pFirstSlot) DestroyObjectSlotLocked(m_owner.m_pFirstSlot, nullptr, &m_context);
        DestroyObjectNameTree(&m_context);
    }
    void TearDown() override
    {
        EXPECT_EQ(m_allocatorC.GetLiveBlocks(), 0) << "container storage outlived its object";
    }

    // An unnamed element with one strong reference for the test.
    ObjectRecord* MakeElement()
    {
        return CreateFrameworkObject(&m_context, nullptr, &m_elementType, {}, nullptr);
    }
    // An element under the name, whose creation reference its slot holds.
    ObjectRecord* MakeNamed(std::uint32_t nName)
    {
        ObjectRecord* const pRecord = MakeElement();
        CreateObjectSlot(&m_owner, nullptr, &m_context, pRecord, nullptr, nName);
        return pRecord;
    }
    ObjectRecord* Create(IObjectTypeInfo* pType, const std::vector<CreationParameter>& parameters)
    {
        return CreateFrameworkObject(&m_context, nullptr, pType,
                                     {static_cast<std::uint32_t>(parameters.size()), parameters.data()},
                                     nullptr);
    }
    static CreationParameter UInt32s(std::uint32_t nHash, const std::vector<std::uint32_t>& values)
    {
        return {MakeValueFlags(kValueUInt32, static_cast<std::uint32_t>(values.size())), nHash, nullptr,
                nullptr, values.data()};
    }

    testsupport::CCountingAllocator m_allocatorA;
    vexa::CMallocMemoryAllocator m_allocatorB;
    testsupport::CCountingAllocator m_allocatorC;
    CFrameworkContext m_context{nullptr};
    SceneDatabaseState m_owner;
    ResourceSlot m_file;
    CElementType m_elementType;
};

} // namespace pelk::testing_objects
