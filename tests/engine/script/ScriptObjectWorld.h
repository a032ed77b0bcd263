#pragma once
// A framework world for the host functions that reach framework objects:
// the framework's registered types (containers included) plus the test
// element type, property tables kept for every new object, a scene
// database on top of the stack for registrations under names, object
// definition files loaded into resource slots, and a call harness whose
// run context is this framework. Objects made with Own() and what the run
// holds are given back before the base fixture checks that no container
// storage is left.

#include "HostCallHarness.h"

#include "engine/framework/Containers.h"
#include "engine/framework/FixedObjectTypeInfo.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ResourcePackages.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/TypeRegistration.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/engine/framework/FrameworkObjectsFixture.h"
#include "tools/datawriters/ObjectDatabaseWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace scripttest {

// The type of the objects that definition files make here: an "Object"
// with an instance of its own and no declared properties, so every
// parameter of a definition is held in the object's record and listed in
// its property table.
inline constexpr std::uint32_t kProbeTypeHash = 0x7201u;
class CParamProbeType final : public pelk::CFixedObjectTypeInfo {
public:
    CParamProbeType() : CFixedObjectTypeInfo("ParamProbe", kProbeTypeHash, &kBase, 1, nullptr) {}
    bool CreateInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord* pRecord,
                        const pelk::CreationParameterList*) override
    {
        pRecord->m_pInstance = new int(0);
        ++m_nCreated;
        return true;
    }
    void DestroyInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord* pRecord) override
    {
        delete static_cast<int*>(pRecord->m_pInstance);
        pRecord->m_pInstance = nullptr;
        ++m_nDestroyed;
    }
    bool BuildStep(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord*, std::uint32_t& nStage,
                   bool&) override
    {
        nStage = pelk::kBuildStageCount;
        return true;
    }
    int m_nCreated = 0;
    int m_nDestroyed = 0;

private:
    static constexpr std::uint32_t kBase = pelk::kObjectTypeHash;
};

// A type that shows the task-graph type hash, for objects a script may
// name as the next task graph; nothing here builds a real graph from it.
class CTaskGraphStandInType final : public pelk::CFixedObjectTypeInfo {
public:
    CTaskGraphStandInType() : CFixedObjectTypeInfo("TaskGraph", pelk::kTaskGraphTypeHash, &kBase, 1, nullptr) {}
    bool CreateInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord* pRecord,
                        const pelk::CreationParameterList*) override
    {
        pRecord->m_pInstance = new int(0);
        return true;
    }
    void DestroyInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord* pRecord) override
    {
        delete static_cast<int*>(pRecord->m_pInstance);
        pRecord->m_pInstance = nullptr;
    }
    bool BuildStep(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord*, std::uint32_t& nStage,
                   bool&) override
    {
        nStage = pelk::kBuildStageCount;
        return true;
    }

private:
    static constexpr std::uint32_t kBase = pelk::kObjectTypeHash;
};

class ScriptObjectWorld : public pelk::testing_objects::CFrameworkObjectsTest {
protected:
    ScriptObjectWorld()
    {
        m_context.ModeWord().fetch_or(pelk::kContextModeKeepPropertyTables);
        EXPECT_TRUE(pelk::BeginTypeRegistration(&m_context, 2048));
        EXPECT_TRUE(pelk::RegisterAllTypeInfos(&m_context, nullptr));
        EXPECT_TRUE(pelk::RegisterTypeInfo(&m_context, kProbeTypeHash, &m_probeType));
        EXPECT_TRUE(pelk::EndTypeRegistration(&m_context));
        m_top.m_pInstance = &m_owner;
        m_context.SceneDatabaseTop() = &m_top;
        h.context.FrameworkContext = &m_context;
    }
    void TearDown() override
    {
        ReleaseRunObjects(h.context, nullptr);
        for (pelk::ObjectRecord* p : m_own)
            pelk::ReleaseObjectReference(p, nullptr, &m_context);
        m_own.clear();
        CFrameworkObjectsTest::TearDown();
    }
    ~ScriptObjectWorld() override
    {
        while (m_owner.m_pFirstSlot)
            pelk::DestroyObjectSlotLocked(m_owner.m_pFirstSlot, nullptr, &m_context);
        m_context.SceneDatabaseTop() = nullptr;
        pelk::CFrameworkContext* pHolder = &m_context;
        for (void* pData : m_loaded)
            pelk::FreeObjectDatabaseFile(&pHolder, pData);
        for (pelk::ResourceSlot* pSlot : m_loadedSlots)
            pSlot->m_pData = nullptr;
        if (!m_loaded.empty())
            pelk::ReleaseResourceTableSlots(m_context.Resources(), &m_context);
        pelk::ReleaseTypeRegistry(&m_context);
    }

    pelk::ObjectRecord* Own(pelk::ObjectRecord* p)
    {
        m_own.push_back(p);
        return p;
    }
    pelk::ObjectRecord* NewArrayObject() { return Own(Create(pelk::GetArrayObjectTypeInfo(), {})); }
    pelk::ObjectRecord* NewStackObject() { return Own(Create(pelk::GetStackObjectTypeInfo(), {})); }
    static pelk::CArrayContainer& List(pelk::ObjectRecord* p)
    {
        return *static_cast<pelk::CArrayContainer*>(static_cast<pelk::IListContainer*>(p->m_pInstance));
    }
    static pelk::CObjectStack& Stack(pelk::ObjectRecord* p)
    {
        return *static_cast<pelk::CObjectStack*>(p->m_pInstance);
    }
    static std::vector<pelk::ObjectRecord*> Entries(pelk::IListContainer& list)
    {
        std::vector<pelk::ObjectRecord*> out;
        for (std::uint32_t k = 0; k < list.GetCount(); ++k)
            out.push_back(list.GetAt(k));
        return out;
    }
    // The elements of an object array of the run; empty when refused.
    std::vector<pelk::ObjectRecord*> ArrayAt(std::int32_t nHandle)
    {
        const ScriptArrayHeader* const p = ResolveObjectArray(h.context, nHandle);
        if (!p)
            return {};
        auto* const pp = static_cast<pelk::ObjectRecord**>(p->data);
        return std::vector<pelk::ObjectRecord*>(pp, pp + GetArrayElementCount(p->descriptor));
    }
    // The first result of the last call as a handle.
    std::int32_t Handle() const { return h.results.empty() ? -1 : static_cast<std::int32_t>(h.results[0].bits); }

    // Makes the resource table hold one object definition file per key,
    // loaded with the entries, and in use while the world lives. Call once.
    void LoadDefinitions(const std::vector<std::pair<std::uint32_t, std::vector<datawriters::SDopEntry>>>& files)
    {
        std::vector<std::uint32_t> keys, types;
        for (const auto& file : files) {
            keys.push_back(file.first);
            types.push_back(pelk::kObjectDatabaseFileTypeHash);
        }
        ASSERT_TRUE(pelk::BuildResourceTableSlots(m_context.Resources(), &m_context, keys.data(), types.data(),
                                                  nullptr, static_cast<std::uint32_t>(keys.size())));
        for (const auto& [nKey, entries] : files) {
            const std::vector<std::uint8_t> image = datawriters::WriteObjectDatabaseFile(entries);
            vexa::CMemoryInputStream stream;
            stream.Open(image.data(), 0, image.size());
            pelk::CFrameworkContext* pHolder = &m_context;
            void* const pData = pelk::ObjectDatabaseFileTypeInfo().CreateInstance(&pHolder, &stream, nullptr);
            ASSERT_NE(pData, nullptr);
            m_loaded.push_back(pData);
            pelk::ResourceSlot* const pSlot = pelk::FindResourceSlot(m_context.Resources(), nKey);
            pSlot->m_pData = pData;
            m_loadedSlots.push_back(pSlot);
        }
    }

    CParamProbeType m_probeType;  // registered before the world's first object
    HostCallHarness h;
    pelk::ObjectRecord m_top;
    std::vector<pelk::ObjectRecord*> m_own;
    std::vector<void*> m_loaded;
    std::vector<pelk::ResourceSlot*> m_loadedSlots;
};

// Definition properties of one element each.
inline datawriters::SDopProperty Int32Property(std::uint32_t nNameHash, std::int32_t v)
{
    datawriters::SDopProperty p;
    p.m_nTypeWord = 4;
    p.m_nNameHash = nNameHash;
    p.m_value.resize(4);
    std::memcpy(p.m_value.data(), &v, 4);
    return p;
}
inline datawriters::SDopProperty FloatProperty(std::uint32_t nNameHash, float v)
{
    datawriters::SDopProperty p = Int32Property(nNameHash, 0);
    p.m_nTypeWord = 8;
    std::memcpy(p.m_value.data(), &v, 4);
    return p;
}

} // namespace scripttest
