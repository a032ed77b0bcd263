// Scene databases and the frame hand-off: a scene database of 10,000
// objects pushed (every name entered, every object created and built) and
// popped again, reported as objects per second, beside loading the
// object database file alone; and the hand-off of one frame packet from the
// committing thread to the displaying one, on one thread and across two.

#include "engine/framework/FrameHandOff.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/streams/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kFileKey = 0xa00;
constexpr std::uint32_t kPlainType = 0x5152;

// Objects whose instance is a word of their record; one declared property.
class CPlainType final : public pelk::IObjectTypeInfo, public pelk::IFramePacketSource {
public:
    std::uint32_t EnumerateProperties(pelk::PropertyDescriptor* pOut, std::uint32_t nCount,
                                      std::uint32_t nFirst) override
    {
        if (nFirst > 0 || nCount == 0) return 0;
        *pOut = {0x05000001u, 0x100u, "Size", ""};
        return 1;
    }
    std::string& GetTypeName(std::string& out) override { return out = "Plain"; }
    std::uint32_t GetTypeHash() override { return kPlainType; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t) override { return pelk::kObjectSystemTypeHash; }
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
    std::uint32_t EnumerateInstanceProperties(pelk::ParameterDescriptor*, std::uint32_t, std::uint32_t) override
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
    pelk::IFramePacket* CreateFramePacket(void*, pelk::CTask*, pelk::CFrameworkContext*, std::uint8_t nFrame) override
    {
        return new CPacket(nFrame, m_bWait);
    }
    bool m_bWait = false;

private:
    class CPacket final : public pelk::IFramePacket {
    public:
        CPacket(std::uint8_t nFrame, bool bWait) : m_nFrame(nFrame), m_bWait(bWait) {}
        void Dispose(pelk::CTask*, pelk::CFrameworkContext*) override { delete this; }
        std::uint8_t GetFrameNumber() override { return m_nFrame; }
        bool MustCommitWait(std::uint8_t, bool) override { return m_bWait; }

    private:
        std::uint8_t m_nFrame;
        bool m_bWait;
    };
};

void Put(std::vector<std::uint8_t>& out, std::uint32_t nValue)
{
    const std::size_t n = out.size();
    out.resize(n + 4);
    std::memcpy(out.data() + n, &nValue, 4);
}

// An object database file of nCount instance entries with one property.
std::vector<std::uint8_t> WriteDatabase(std::uint32_t nCount)
{
    std::vector<std::uint8_t> file;
    for (const std::uint32_t n : {pelk::kObjectDatabaseMagic, pelk::kObjectDatabaseVersion, 28u, 10u, nCount, 0u, 0u})
        Put(file, n);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        for (const std::uint32_t n : {pelk::kInstanceEntryTag, 0u, 40u, (i + 1) * 0x9e3779b1u, kPlainType, 1u,
                                      5u, 1u, 0x100u, i})
            Put(file, n);
    }
    const auto nSize = static_cast<std::uint32_t>(file.size());
    std::memcpy(file.data() + 24, &nSize, 4);
    return file;
}

struct SceneBench {
    SceneBench()
    {
        m_allocator.Init(std::size_t{1} << 30, 4);
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        pelk::BeginTypeRegistration(&m_context, 4);
        pelk::RegisterTypeInfo(&m_context, kPlainType, &m_type);
        pelk::RegisterTypeInfo(&m_context, pelk::kSceneDatabaseTypeHash, pelk::GetSceneDatabaseTypeInfo());
        pelk::EndTypeRegistration(&m_context);
        pelk::CreateObjectNameTree(&m_context, nullptr, &m_allocator, 16384);
        const std::uint32_t keys[] = {kFileKey};
        const std::uint32_t types[] = {pelk::kObjectDatabaseFileTypeHash};
        pelk::BuildResourceTableSlots(m_context.Resources(), &m_context, keys, types, nullptr, 1);
    }
    ~SceneBench()
    {
        pelk::ReleaseResourceTableSlots(m_context.Resources(), &m_context);
        pelk::DestroyObjectNameTree(&m_context);
        pelk::ReleaseTypeRegistry(&m_context);
    }
    void* Load(const std::vector<std::uint8_t>& image)
    {
        vexa::CMemoryInputStream stream;
        stream.Open(image.data(), 0, image.size());
        const std::uint8_t nFlag = 0;
        const pelk::CreationParameter flag{0x01000001u, pelk::kObjectDatabaseFlagHash, "Flag", "", &nFlag};
        const pelk::CreationParameterList params{1, &flag};
        pelk::CFrameworkContext* pHolder = &m_context;
        return pelk::ObjectDatabaseFileTypeInfo().CreateInstance(&pHolder, &stream, &params);
    }
    void Free(void* pData)
    {
        pelk::CFrameworkContext* pHolder = &m_context;
        pelk::FreeObjectDatabaseFile(&pHolder, pData);
    }

    vexa::CMallocMemoryAllocator m_allocator;
    pelk::CFrameworkContext m_context{nullptr};
    CPlainType m_type;
};

constexpr std::uint32_t kSceneObjects = 10000;

void BM_LoadObjectDatabaseFile(benchmark::State& state)
{
    SceneBench bench;
    const std::vector<std::uint8_t> image = WriteDatabase(kSceneObjects);
    for (auto _ : state) bench.Free(bench.Load(image));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSceneObjects);
}
BENCHMARK(BM_LoadObjectDatabaseFile)->Unit(benchmark::kMillisecond);

void BM_PushAndPopSceneDatabase(benchmark::State& state)
{
    SceneBench bench;
    void* const pData = bench.Load(WriteDatabase(kSceneObjects));
    pelk::FindResourceSlot(bench.m_context.Resources(), kFileKey)->m_pData = pData;
    for (auto _ : state) {
        if (!pelk::PushSceneDatabaseObject(&bench.m_context, nullptr, kFileKey, false, true)) {
            state.SkipWithError("the scene database was refused");
            break;
        }
        while (!pelk::StepPendingSceneDatabaseBuild(&bench.m_context, nullptr)) {
        }
        pelk::PopSceneDatabase(&bench.m_context, nullptr);
    }
    pelk::FindResourceSlot(bench.m_context.Resources(), kFileKey)->m_pData = nullptr;
    bench.Free(pData);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSceneObjects);
}
BENCHMARK(BM_PushAndPopSceneDatabase)->Unit(benchmark::kMillisecond);

// One frame: a packet begun, committed and taken for display.
void BM_CommitThenTakeOneThread(benchmark::State& state)
{
    SceneBench bench;
    pelk::ObjectRecord* const pObject = pelk::CreateFrameworkObject(&bench.m_context, nullptr, &bench.m_type, {}, nullptr);
    pelk::CommitToNextRender(&bench.m_context, nullptr, pObject);
    for (auto _ : state) {
        pelk::BeginFramePacket(&bench.m_context, nullptr, pObject);
        pelk::CommitToNextRender(&bench.m_context, nullptr, nullptr);
        benchmark::DoNotOptimize(pelk::TakeQueuedFramePacket(&bench.m_context, nullptr, nullptr, nullptr,
                                                             pelk::kContextStateFramePacketLock));
    }
    pelk::ReleaseCommittedFrameState(&bench.m_context);
    pelk::ReleaseObjectReference(std::exchange(bench.m_context.CommittedObject(), nullptr), nullptr, &bench.m_context);
    pelk::ReleaseObjectReference(pObject, nullptr, &bench.m_context);
}
BENCHMARK(BM_CommitThenTakeOneThread);

// Frames committed on this thread, each waiting until a display thread has
// taken the one before: the time per frame is the hand-off's round trip.
void BM_CommitThenTakeTwoThreads(benchmark::State& state)
{
    SceneBench bench;
    bench.m_type.m_bWait = true;
    pelk::ObjectRecord* const pObject = pelk::CreateFrameworkObject(&bench.m_context, nullptr, &bench.m_type, {}, nullptr);
    pelk::CommitToNextRender(&bench.m_context, nullptr, pObject);
    std::atomic<bool> bStop{false};
    std::thread display([&] {
        while (!bStop.load(std::memory_order_relaxed))
            pelk::TakeQueuedFramePacket(&bench.m_context, nullptr, nullptr, nullptr, pelk::kContextStateFramePacketLock);
    });
    for (auto _ : state) {
        pelk::BeginFramePacket(&bench.m_context, nullptr, pObject);
        pelk::CommitToNextRender(&bench.m_context, nullptr, nullptr);
    }
    bStop = true;
    display.join();
    pelk::ReleaseCommittedFrameState(&bench.m_context);
    if (pelk::IFramePacket* pQueued = std::exchange(bench.m_context.QueuedPacket(), nullptr))
        pQueued->Dispose(nullptr, &bench.m_context);
    pelk::ReleaseObjectReference(std::exchange(bench.m_context.CommittedObject(), nullptr), nullptr, &bench.m_context);
    pelk::ReleaseObjectReference(pObject, nullptr, &bench.m_context);
}
BENCHMARK(BM_CommitThenTakeTwoThreads)->UseRealTime();

} // namespace
