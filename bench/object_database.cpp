// The object database: acquiring and releasing objects by name hash on one
// and eight threads, against a std::shared_mutex over an unordered_map with
// an atomic count per object (the obvious alternative); and creating
// framework objects with eight parameters, half of them kept in the record.

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/TypeInfo.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::uint32_t kNames = 4096;

std::uint32_t NameOf(std::uint32_t i)
{
    return (i + 1) * 0x9e3779b1u;
}

// Instances are a word of the record's own; nothing is allocated per object.
class CPlainType final : public pelk::IObjectTypeInfo {
public:
    std::uint32_t EnumerateProperties(pelk::PropertyDescriptor* pOut, std::uint32_t nCount,
                                      std::uint32_t nFirst) override
    {
        if (nFirst >= 4 || nCount == 0) return 0;
        *pOut = {0x04000001u, 0x100u + nFirst, "Declared", ""};
        return 1;
    }
    std::string& GetTypeName(std::string& out) override { return out = "Plain"; }
    std::uint32_t GetTypeHash() override { return 0x5151u; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t) override { return 0x6eddb107u; }
    bool CreateInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord* pRecord,
                        const pelk::CreationParameterList*) override
    {
        pRecord->m_pInstance = &pRecord->m_pInstance;
        return true;
    }
    void DestroyInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord* pRecord) override
    {
        pRecord->m_pInstance = nullptr;
    }
    bool QueryTypeFlag() override { return false; }
    std::uint32_t EnumerateInstanceProperties(pelk::ParameterDescriptor*, std::uint32_t,
                                              std::uint32_t) override
    {
        return 0;
    }
    bool BuildStep(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord*, std::uint32_t& nStage,
                   bool&) override
    {
        nStage = 8;
        return true;
    }
    bool ExportParameters(void*, pelk::ObjectRecord*, std::uint32_t, pelk::CreationParameterList**) override
    {
        return false;
    }
};

CPlainType g_type;

// A name tree of kNames objects of one ordinary scene database, built once
// and shared by every thread (acquisitions of such objects never allocate).
struct SNamedObjects {
    SNamedObjects() : m_context(nullptr)
    {
        m_allocator.Init(std::size_t{1} << 28, 4);
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        pelk::CreateObjectNameTree(&m_context, nullptr, &m_allocator, kNames);
        for (std::uint32_t i = 0; i < kNames; ++i) {
            pelk::ObjectRecord* pRecord =
                pelk::CreateFrameworkObject(&m_context, nullptr, &g_type, {}, nullptr);
            pelk::CreateObjectSlot(&m_owner, nullptr, &m_context, pRecord, nullptr, NameOf(i));
        }
    }
    vexa::CMallocMemoryAllocator m_allocator;
    pelk::CFrameworkContext m_context;
    pelk::SceneDatabaseState m_owner;
};

SNamedObjects& NamedObjects()
{
    static SNamedObjects s_objects;
    return s_objects;
}

void BM_AcquireObjectByNameHash(benchmark::State& state)
{
    SNamedObjects& objects = NamedObjects();
    std::uint32_t i = static_cast<std::uint32_t>(state.thread_index()) * 977u;
    for (auto _ : state) {
        pelk::ObjectSlot* pSlot =
            pelk::AcquireObjectByNameHash(&objects.m_context, nullptr, NameOf(i % kNames));
        benchmark::DoNotOptimize(pelk::GetSlotObject(pSlot));
        pelk::ReleaseAcquiredObject(pSlot, nullptr, &objects.m_context);
        i += 7;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AcquireObjectByNameHash)->Threads(1)->Threads(8);

struct SCountedObject {
    std::atomic<std::uint32_t> m_nCount{1};
};

struct SSharedMutexMap {
    SSharedMutexMap() : m_objects(kNames)
    {
        for (std::uint32_t i = 0; i < kNames; ++i) m_map.emplace(NameOf(i), &m_objects[i]);
    }
    std::shared_mutex m_lock;
    std::unordered_map<std::uint32_t, SCountedObject*> m_map;
    std::vector<SCountedObject> m_objects;
};

SSharedMutexMap& SharedMutexMap()
{
    static SSharedMutexMap s_map;
    return s_map;
}

void BM_SharedMutexMapAcquire(benchmark::State& state)
{
    SSharedMutexMap& map = SharedMutexMap();
    std::uint32_t i = static_cast<std::uint32_t>(state.thread_index()) * 977u;
    for (auto _ : state) {
        SCountedObject* pObject = nullptr;
        {
            std::shared_lock lock(map.m_lock);
            const auto it = map.m_map.find(NameOf(i % kNames));
            if (it != map.m_map.end()) {
                pObject = it->second;
                pObject->m_nCount.fetch_add(1, std::memory_order_acq_rel);
            }
        }
        benchmark::DoNotOptimize(pObject);
        if (pObject) pObject->m_nCount.fetch_sub(1, std::memory_order_acq_rel);
        i += 7;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedMutexMapAcquire)->Threads(1)->Threads(8);

// Eight parameters: four the type declares, four it does not (kept in the
// record's property table).
void BM_CreateFrameworkObject(benchmark::State& state)
{
    vexa::CMallocMemoryAllocator allocator;
    allocator.Init(std::size_t{1} << 26, 4);
    pelk::CFrameworkContext context(nullptr);
    context.SetAllocators(&allocator, &allocator, nullptr, nullptr);
    context.ModeWord().fetch_or(pelk::kContextModeKeepPropertyTables);
    const std::uint32_t values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    pelk::CreationParameter parameters[8];
    for (std::uint32_t i = 0; i < 8; ++i) {
        const bool bDeclared = i < 4;
        parameters[i] = {bDeclared ? 0x04000001u : 0x85000001u, 0x100u + i * 0x1111u, "Parameter",
                         bDeclared ? "" : nullptr, &values[i]};
    }
    const pelk::CreationParameterList list{8, parameters};
    for (auto _ : state) {
        pelk::ObjectRecord* pRecord = pelk::CreateFrameworkObject(&context, nullptr, &g_type, list, nullptr);
        benchmark::DoNotOptimize(pRecord);
        pelk::ReleaseObjectReference(pRecord, nullptr, &context);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateFrameworkObject);

} // namespace
