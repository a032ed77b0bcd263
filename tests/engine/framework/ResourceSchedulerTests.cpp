#include "engine/framework/ResourceScheduler.h"

#include "engine/framework/SplitFileSource.h"
#include "engine/framework/ResourceFileTypes.h"
#include "engine/framework/ResourceNames.h"
#include "engine/framework/ResourcePackages.h"
#include "engine/framework/RingCache.h"
#include "engine/framework/SegregatedFitAllocator.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkStreams.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/jobs/ParallelInflateStream.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/streams/MemoryStream.h"
#include "host/Drives.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RendererStub.h"
#include "tools/datawriters/ResourcePackageWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pelk {
namespace {

using datawriters::ResourceEntryParameter;
using datawriters::ResourceEntryDraft;

// ---- Package offset table ----------------------------------------------------------

class PackageOffsetTableTest : public ::testing::Test {
protected:
    PackageOffsetTableTest() { m_allocator.Init(1 << 20, 4); }
    vexa::CMallocMemoryAllocator m_allocator;
};

TEST_F(PackageOffsetTableTest, EveryOffsetIsFoundAgainAcrossRunsValueWidthsAndGroups)
{
    struct Case {
        const char* m_pszName;
        std::vector<std::uint64_t> m_offsets;
    };
    std::vector<std::uint64_t> mixed(300);
    for (std::uint32_t i = 0; i < mixed.size(); ++i)
        mixed[i] = (i % 7 == 0 || (i > 120 && i < 140)) ? 0 : std::uint64_t{i} << ((i % 8) * 8);
    std::vector<std::uint64_t> runOverGroupEnd(256, 0);
    runOverGroupEnd[100] = 0x1234; // a run from 101 reaches past the first group
    runOverGroupEnd[200] = 0xffffffffffffffffull;
    const Case cases[] = {
        {"all zero", std::vector<std::uint64_t>(130, 0)},
        {"one slot", {0x18}},
        {"widths", {1, 0x100, 0x10000, 0x0100000000000000ull, 0xffffffffffffffffull, 0x80}},
        {"mixed over three groups", mixed},
        {"run past the group end", runOverGroupEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        void* pTable = EncodePackageOffsetTable(&m_allocator, c.m_offsets.data(),
                                                static_cast<std::uint32_t>(c.m_offsets.size()));
        ASSERT_NE(pTable, nullptr);
        for (std::uint32_t i = 0; i < c.m_offsets.size(); ++i) ASSERT_EQ(LookupPackageOffset(pTable, i), c.m_offsets[i]) << i;
        const std::uint32_t nCapacity = static_cast<std::uint32_t>((c.m_offsets.size() + 127) / 128 * 128);
        EXPECT_EQ(LookupPackageOffset(pTable, nCapacity - 1), c.m_offsets.size() == nCapacity ? c.m_offsets.back() : 0u);
        EXPECT_EQ(LookupPackageOffset(pTable, nCapacity), 0u) << "beyond the capacity";
        FreePackageOffsetTable(&m_allocator, pTable);
    }
    EXPECT_EQ(LookupPackageOffset(nullptr, 0), 0u);
}

TEST_F(PackageOffsetTableTest, ValuesAreStoredMostSignificantFirstAfterTheirZeroByteCountAndZerosAsRuns)
{
    const std::uint64_t offsets[] = {0, 0, 0x0102, 0};
    void* pTable = EncodePackageOffsetTable(&m_allocator, offsets, 4);
    ASSERT_NE(pTable, nullptr);
    // Header {byte area, group starts, capacity}, one group start, bytes.
    struct Header {
        const std::uint8_t* m_pBytes;
        const std::uint32_t* m_pGroups;
        std::uint32_t m_nCapacity;
    };
    const auto* pHeader = static_cast<const Header*>(pTable);
    EXPECT_EQ(pHeader->m_nCapacity, 128u);
    EXPECT_EQ(pHeader->m_pGroups[0], 0u);
    const std::uint8_t expected[] = {0x01, 0x86, 0x01, 0x02, 124 /* slots 3-127: 125 zeros */};
    EXPECT_EQ(std::memcmp(pHeader->m_pBytes, expected, sizeof expected), 0);
    FreePackageOffsetTable(&m_allocator, pTable);
}

// ---- Entry header and parameters ----------------------------------------------------

TEST(ResourceEntryTest, TheHeaderIsReadFieldByFieldAndAShortReadFails)
{
    ResourceEntryDraft draft;
    draft.m_nKeyHash = 0xabcdef01u;
    draft.m_nTypeHash = 0x22334455u;
    draft.m_nStorageKind = 1;
    draft.m_nCoding = 1;
    draft.m_nCreationWord = 0x1122334455667788ull;
    draft.m_parameters = {{5, 1, 0x77, datawriters::U32Bytes(9)}};
    draft.m_payload = "payload";
    const std::vector<std::uint8_t> bytes = datawriters::BuildResourceEntry(draft);

    vexa::CMemoryInputStream stream;
    stream.Open(bytes.data(), 0, bytes.size());
    ResourceEntryHeader header;
    std::uint64_t nRead = 0;
    ASSERT_TRUE(ReadResourceEntryHeader(header, stream, nRead));
    EXPECT_EQ(nRead, 56u);
    EXPECT_EQ(header.m_nMagic, kResourceEntryMagic);
    EXPECT_EQ(header.m_nVersion, kResourceFileVersion);
    EXPECT_EQ(header.m_nEntrySize, bytes.size());
    EXPECT_EQ(header.m_nPayloadSize, 7u);
    EXPECT_EQ(header.m_nCreationWord, 0x1122334455667788ull);
    EXPECT_EQ(header.m_nKeyHash, 0xabcdef01u);
    EXPECT_EQ(header.m_nTypeHash, 0x22334455u);
    EXPECT_EQ(GetEntryStorageKind(header.m_nFlags), 1u);
    EXPECT_EQ(GetEntryPayloadCoding(header.m_nFlags), 1u);
    EXPECT_EQ(header.m_nParameterCount, 1u);
    EXPECT_EQ(header.GetParameterBlockSize(), 16u);

    vexa::CMemoryInputStream shortStream;
    shortStream.Open(bytes.data(), 0, 40);
    EXPECT_FALSE(ReadResourceEntryHeader(header, shortStream, nRead));
    EXPECT_EQ(nRead, 40u);
}

TEST(ResourceEntryTest, ParameterListsPointIntoTheBlockAndRefuseValuesOutsideIt)
{
    struct Case {
        const char* m_pszName;
        std::vector<ResourceEntryParameter> m_parameters;
        std::uint32_t m_nDeclaredCount; // the header's record count
        std::uint32_t m_nCapacity;
        bool m_bBuilt;
    };
    const std::vector<ResourceEntryParameter> good = {
        {5, 1, 0x10, datawriters::U32Bytes(0xdeadbeef)},
        {4, 2, 0x20, {1, 0, 0, 0, 2, 0, 0, 0}},
    };
    const std::vector<ResourceEntryParameter> longValue = {{5, 3, 0x10, datawriters::U32Bytes(1)}};
    const Case cases[] = {
        {"well formed", good, 2, 4, true},
        {"value longer than the block", longValue, 1, 4, false},
        {"more records than the block holds", good, 7, 8, false},
        {"list too small", good, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        ResourceEntryDraft draft;
        draft.m_parameters = c.m_parameters;
        draft.m_payload = "xyz";
        const std::vector<std::uint8_t> bytes = datawriters::BuildResourceEntry(draft);
        ResourceEntryHeader header = DecodeResourceEntryHeader(bytes.data());
        header.m_nParameterCount = c.m_nDeclaredCount;
        CreationParameter entries[8];
        CreationParameterList list;
        const CreationParameterList* pList =
            BuildResourceParameterList(header, bytes.data() + 56, nullptr, entries, c.m_nCapacity, list, nullptr);
        EXPECT_EQ(pList != nullptr, c.m_bBuilt);
        if (!pList) continue;
        ASSERT_EQ(pList->m_nCount, 2u);
        EXPECT_EQ(entries[0].m_nFlags, 0x05000001u);
        EXPECT_EQ(entries[0].m_nNameHash, 0x10u);
        EXPECT_EQ(*static_cast<const std::uint32_t*>(entries[0].m_pValue), 0xdeadbeefu);
        EXPECT_EQ(entries[1].m_nFlags, 0x04000002u);
        EXPECT_EQ(static_cast<const std::uint8_t*>(entries[1].m_pValue), bytes.data() + 56 + 24 + 4);
        EXPECT_EQ(entries[1].m_pszName, nullptr) << "no name record";
    }
}

// ---- Loading and the scheduler ---------------------------------------------------

constexpr std::uint32_t kBlobTypeHash = 0x51ab0001u;
constexpr std::uint32_t kUnknownTypeHash = 0x51ab00ffu;

struct Blob {
    std::string m_payload;
    std::uint32_t m_nFirstParameter = 0;
    std::string m_firstParameterName; // from the package's name database, when fetched
};

// A resource type that keeps its payload and first parameter value, and
// can refuse a number of creations first (after reading the payload).
class CBlobType final : public IResourceTypeInfo {
public:
    std::uint32_t EnumerateProperties(PropertyDescriptor*, std::uint32_t, std::uint32_t) override { return 0; }
    std::string& GetTypeName(std::string& out) override { return out = "Blob"; }
    std::uint32_t GetTypeHash() override { return kBlobTypeHash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t) override { return 0x51ab0000u; }
    bool QueryTypeFlag() override { return false; }

    void* CreateInstance(void* pHolder, vexa::IInputStream* pStream, const CreationParameterList* pParams) override
    {
        EXPECT_EQ(*static_cast<CFrameworkContext**>(pHolder), m_pContext);
        ++m_nCreates;
        const auto holdEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_hold && !m_hold() && std::chrono::steady_clock::now() < holdEnd) host::SleepMs(1);
        std::string payload;
        char buffer[64];
        for (std::uint64_t n; (n = pStream->Read(buffer, 0, sizeof buffer)) != 0;) payload.append(buffer, n);
        if (m_nRefusals.load() > 0) { // refuses what it has read
            --m_nRefusals;
            return nullptr;
        }
        auto* pBlob = new Blob;
        pBlob->m_payload = std::move(payload);
        Note("+" + pBlob->m_payload);
        if (pParams->m_nCount > 0) {
            std::memcpy(&pBlob->m_nFirstParameter, pParams->m_pEntries[0].m_pValue, 4);
            if (pParams->m_pEntries[0].m_pszName) pBlob->m_firstParameterName = pParams->m_pEntries[0].m_pszName;
        }
        return pBlob;
    }
    void DestroyInstance(void*, void* pData) override
    {
        ++m_nDestroys;
        Note("-" + static_cast<Blob*>(pData)->m_payload);
        delete static_cast<Blob*>(pData);
    }

    // Creations ("+payload") and destructions ("-payload") in order.
    std::vector<std::string> Events()
    {
        const std::lock_guard lock(m_eventLock);
        return m_events;
    }
    void Note(std::string event)
    {
        const std::lock_guard lock(m_eventLock);
        m_events.push_back(std::move(event));
    }

    CFrameworkContext* m_pContext = nullptr;
    std::atomic<int> m_nCreates{0};
    std::atomic<int> m_nDestroys{0};
    std::atomic<int> m_nRefusals{0};
    // When set, a creation waits until it answers true.
    std::function<bool()> m_hold;
    std::mutex m_eventLock;
    std::vector<std::string> m_events;
};

class CFailureRecorder final : public IResourceFailureCallback {
public:
    void OnFileOpenFailed(const char* const* ppName) override { m_names.push_back(*ppName); }
    std::vector<std::string> m_names;
};

std::string LooseFileName(std::uint32_t nKey)
{
    char szName[32];
    std::snprintf(szName, sizeof szName, "0x%08x.file", nKey);
    return szName;
}

// Polls the condition every millisecond for up to 20 s.
template <typename Condition>
bool WaitUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        host::SleepMs(1);
    }
    return true;
}

// A running engine over a temporary folder and a framework context of its
// own in which the Blob and NameDatabaseFile types are registered.
class ResourceContextTest : public ::testing::Test {
protected:
    ResourceContextTest() : m_context(m_engine.GetEngineContext())
    {
        m_allocator.Init(1 << 22, 4);
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        m_type.m_pContext = &m_context;
        EXPECT_TRUE(BeginTypeRegistration(&m_context, 8));
        EXPECT_TRUE(RegisterTypeInfo(&m_context, kBlobTypeHash, &m_type));
        EXPECT_TRUE(RegisterTypeInfo(&m_context, kNameDatabaseFileTypeHash, &NameDatabaseFileTypeInfo()));
        EXPECT_TRUE(EndTypeRegistration(&m_context));
        InitResourceTable(Table(), &m_failures);
    }
    ~ResourceContextTest() override { ReleaseTypeRegistry(&m_context); }

    ResourceTable& Table() { return m_context.Resources(); }
    std::uint32_t TableState() { return Table().m_nStateWord.load(); }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
    vexa::CMallocMemoryAllocator m_allocator;
    CFrameworkContext m_context;
    CBlobType m_type;
    CFailureRecorder m_failures;
};

// One package "pack.rdb" in a temporary folder, its loose files beside it,
// and a resource table over its entries, laid out as opening would.
class ResourceLoadTest : public ResourceContextTest {
protected:
    ~ResourceLoadTest() override
    {
        StopScheduler();
        ResourceTable& table = Table();
        for (std::uint32_t i = 0; i < table.m_slots.m_nCount; ++i) {
            auto* pSlot = static_cast<ResourceSlot*>(GetPagedValueAt(table.m_slots, i));
            if (void* pData = pSlot->m_pData.exchange(nullptr)) m_type.DestroyInstance(nullptr, pData);
        }
        if (m_nPackageFile != 0) m_engine.GetFileService()->Close(&m_nPackageFile, false);
        FreePackageOffsetTable(&m_allocator, table.m_pPackageOffsets);
        table.m_pPackageOffsets = nullptr;
        ReleaseResourceTableSlots(table, &m_context);
    }

    void Open(const std::vector<ResourceEntryDraft>& entries, const std::vector<std::uint32_t>& missingLooseFiles = {})
    {
        ASSERT_TRUE(m_engine.IsReady());
        std::vector<std::uint64_t> offsets;
        const std::vector<std::uint8_t> package = datawriters::BuildResourcePackage(entries, 0, &offsets);
        m_folder.WriteFile("pack.rdb", std::vector<unsigned char>(package.begin(), package.end()));
        std::vector<std::uint32_t> keys, types, bits;
        for (const ResourceEntryDraft& entry : entries) {
            keys.push_back(entry.m_nKeyHash);
            types.push_back(entry.m_nTypeHash);
            bits.push_back(entry.m_nStorageKind == 1 ? kResourceLooseFile
                                                     : entry.m_nStorageKind == 2 ? kResourcePieceFiles : 0u);
            const bool bMissing = std::find(missingLooseFiles.begin(), missingLooseFiles.end(), entry.m_nKeyHash) !=
                                  missingLooseFiles.end();
            if (entry.m_nStorageKind == 1 && !bMissing) {
                const std::vector<std::uint8_t> bytes = datawriters::BuildResourceEntry(entry);
                m_folder.WriteFile(LooseFileName(entry.m_nKeyHash), std::vector<unsigned char>(bytes.begin(), bytes.end()));
            }
        }
        ResourceTable& table = Table();
        ASSERT_TRUE(BuildResourceTableSlots(table, &m_context, keys.data(), types.data(), bits.data(),
                                            static_cast<std::uint32_t>(keys.size())));
        std::vector<std::uint64_t> bySlot(keys.size(), 0);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].m_nStorageKind == 0) bySlot[Index(keys[i])] = offsets[i];
        table.m_pPackageOffsets =
            EncodePackageOffsetTable(&m_allocator, bySlot.data(), static_cast<std::uint32_t>(bySlot.size()));
        ASSERT_EQ(m_engine.GetFileService()->Open("pack.rdb", 1, vexa::kFileDefaultPriority, &m_nPackageFile, nullptr, false), 0);
        m_files[0] = static_cast<std::uint64_t>(m_nPackageFile);
        table.m_pPackageFiles = m_files;
        table.m_pPackageRecords = m_records;
        table.m_nStateWord.fetch_or(1); // one package
    }

    void StartScheduler()
    {
        m_record.m_pContext = &m_context;
        ASSERT_TRUE(CreateResourceSchedulerThread(Table(), &m_record, 0x10000, 3));
        Table().m_pScheduler = &m_record;
        ASSERT_TRUE(WaitUntil([&] { return (TableState() & kResourceTableSchedulerRunning) != 0; }));
    }
    void StopScheduler()
    {
        if (!m_record.m_pThread) return;
        Table().m_nStateWord.fetch_or(kResourceTableStopRequest);
        EXPECT_TRUE(WaitUntil([&] {
            SignalEvent(Table(), &m_record);
            return (TableState() & kResourceTableSchedulerRunning) == 0;
        }));
        StopResourceSchedulerThread(Table(), &m_record);
        Table().m_pScheduler = nullptr;
    }

    ResourceSlot* Slot(std::uint32_t nKey) { return FindResourceSlot(Table(), nKey); }
    std::uint32_t Index(std::uint32_t nKey) { return GetResourceSlotIndex(Table(), Slot(nKey)); }
    const Blob* Data(std::uint32_t nKey) { return static_cast<const Blob*>(Slot(nKey)->m_pData.load()); }
    bool LoadedBit(std::uint32_t nKey)
    {
        const std::uint32_t nIndex = Index(nKey);
        return (Table().m_usage.Loaded(nIndex).load() >> (nIndex % 32)) & 1u;
    }

    vexa::FileHandle m_nPackageFile = 0;
    std::uint64_t m_files[1] = {};
    ResourcePackageRecord m_records[1];
    ResourceSchedulerThread m_record;
};

ResourceEntryDraft Entry(std::uint32_t nKey, std::uint32_t nStorage, std::string payload,
                        std::uint32_t nType = kBlobTypeHash)
{
    ResourceEntryDraft entry;
    entry.m_nKeyHash = nKey;
    entry.m_nTypeHash = nType;
    entry.m_nStorageKind = nStorage;
    entry.m_payload = std::move(payload);
    entry.m_parameters = {{5, 1, 0x1234, datawriters::U32Bytes(nKey * 10)}};
    return entry;
}

TEST_F(ResourceLoadTest, OneAttemptLoadsFromThePackageOrALooseFileAndTellsRetriesFromPermanentFailures)
{
    ResourceEntryDraft compressed = Entry(0x60, 0, "zz");
    compressed.m_nCoding = 1;
    Open({Entry(0x10, 0, "in the package"), Entry(0x20, 1, "in a loose file"), Entry(0x30, 1, "gone"),
          Entry(0x40, 0, "unknown type", kUnknownTypeHash), Entry(0x50, 2, "piece"), compressed,
          Entry(0x70, 0, "refused once")},
         {0x30});
    struct Case {
        std::uint32_t m_nKey;
        int m_nRefusals;
        bool m_bDone;
        bool m_bPermanent;
        const char* m_pszPayload; // null: no data
    };
    const Case cases[] = {
        {0x10, 0, true, false, "in the package"},
        {0x20, 0, true, false, "in a loose file"},
        {0x30, 0, true, true, nullptr},  // the loose file does not exist
        {0x40, 0, true, true, nullptr},  // no registered type
        {0x50, 0, true, true, nullptr},  // a piece-file slot without a data source
        {0x60, 0, true, true, nullptr},  // compressed, without a decompressor
        {0x70, 1, false, false, nullptr}, // the type refused: try again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_nKey);
        m_type.m_nRefusals = c.m_nRefusals;
        bool bPermanent = false;
        EXPECT_EQ(LoadResourceSlot(Table(), &m_context, Index(c.m_nKey), bPermanent), c.m_bDone);
        EXPECT_EQ(bPermanent, c.m_bPermanent);
        const Blob* pBlob = Data(c.m_nKey);
        ASSERT_EQ(pBlob != nullptr, c.m_pszPayload != nullptr);
        if (!pBlob) continue;
        EXPECT_EQ(pBlob->m_payload, c.m_pszPayload) << "exactly the payload, no padding or next entry";
        EXPECT_EQ(pBlob->m_nFirstParameter, c.m_nKey * 10);
    }
    ASSERT_EQ(m_failures.m_names.size(), 1u);
    EXPECT_EQ(m_failures.m_names[0], LooseFileName(0x30));

    m_type.m_nRefusals = 0;
    EXPECT_TRUE(LoadResourceSlotWithRetry(Table(), &m_context, Index(0x70)));
    EXPECT_EQ(Data(0x70)->m_payload, "refused once");
    bool bPermanent = false;
    EXPECT_TRUE(LoadResourceSlot(Table(), &m_context, 1000, bPermanent)) << "an index past the slots";
    EXPECT_TRUE(bPermanent);
}

TEST_F(ResourceLoadTest, APassLoadsRequestedSlotsUnloadsReleasedOnesAndSkipsThoseThatChangedBack)
{
    Open({Entry(1, 0, "one"), Entry(2, 0, "two"), Entry(3, 1, "three")});
    m_record.m_pContext = &m_context;
    AddResourceReference(Slot(1), &m_context);
    AddResourceReference(Slot(2), &m_context);
    AddResourceReference(Slot(3), &m_context);
    ReleaseResourceReference(Slot(3), &m_context); // released before the scheduler saw it
    RunResourceSchedulerPass(&m_record);
    EXPECT_EQ(TableState() & (kResourceTableLoadRequest | kResourceTableUnloadRequest), 0u);
    EXPECT_EQ(m_type.m_nCreates.load(), 2);
    EXPECT_EQ(Data(1)->m_payload, "one");
    EXPECT_EQ(Data(2)->m_payload, "two");
    EXPECT_EQ(Data(3), nullptr);
    EXPECT_TRUE(LoadedBit(1) && LoadedBit(2));
    EXPECT_FALSE(LoadedBit(3));

    ReleaseResourceReference(Slot(1), &m_context);
    AddResourceReference(Slot(1), &m_context); // released and wanted again
    ReleaseResourceReference(Slot(2), &m_context);
    RunResourceSchedulerPass(&m_record);
    EXPECT_EQ(m_type.m_nCreates.load(), 2) << "slot 1 is neither unloaded nor reloaded";
    EXPECT_EQ(m_type.m_nDestroys.load(), 1);
    EXPECT_NE(Data(1), nullptr);
    EXPECT_EQ(Data(2), nullptr);
    EXPECT_FALSE(LoadedBit(2));
    ReleaseResourceReference(Slot(1), &m_context);
}

TEST_F(ResourceLoadTest, AnUnloadRequestArrivingDuringALoadScanIsServedBeforeTheScanGoesOn)
{
    Open({Entry(1, 0, "a"), Entry(2, 0, "b"), Entry(3, 0, "c")});
    m_record.m_pContext = &m_context;
    AddResourceReference(Slot(3), &m_context);
    RunResourceSchedulerPass(&m_record);
    ASSERT_NE(Data(3), nullptr);

    // While slot 1 is being created, slot 3 is released: the scan ends after
    // slot 1, the unload runs, and the scan starts over for slot 2.
    AddResourceReference(Slot(1), &m_context);
    AddResourceReference(Slot(2), &m_context);
    bool bReleased = false;
    m_type.m_hold = [&] {
        if (!bReleased) ReleaseResourceReference(Slot(3), &m_context);
        bReleased = true;
        return true;
    };
    RunResourceSchedulerPass(&m_record);
    m_type.m_hold = nullptr;
    EXPECT_EQ(m_type.Events(), (std::vector<std::string>{"+c", "+a", "-c", "+b"}));
    EXPECT_EQ(TableState() & (kResourceTableLoadRequest | kResourceTableUnloadRequest), 0u);
    EXPECT_TRUE(LoadedBit(1) && LoadedBit(2));
    EXPECT_FALSE(LoadedBit(3));
    for (std::uint32_t nKey : {1u, 2u}) ReleaseResourceReference(Slot(nKey), &m_context);
}

TEST_F(ResourceLoadTest, TheSchedulerThreadServesRequestsMarksLoadFailuresAndStopsOnRequest)
{
    Open({Entry(1, 0, "one"), Entry(2, 1, "two"), Entry(3, 0, "never", kUnknownTypeHash)});
    StartScheduler();
    EXPECT_NE(m_record.m_pWakeEvent, nullptr);
    for (std::uint32_t nKey : {1u, 2u}) AddResourceReference(Slot(nKey), &m_context);
    WaitForResourceData(Slot(1), nullptr, &m_context);
    WaitForResourceData(Slot(2), nullptr, &m_context);
    ASSERT_NE(GetResourceData(Slot(2), &m_context), nullptr);
    EXPECT_EQ(static_cast<Blob*>(GetResourceData(Slot(2), &m_context))->m_payload, "two");

    // Releases only raise the request; the run loop (here the test) wakes
    // the scheduler.
    ReleaseResourceReference(Slot(1), &m_context);
    EXPECT_TRUE(WaitUntil([&] {
        WakeResourceScheduler(Table());
        return m_type.m_nDestroys.load() == 1 && !LoadedBit(1);
    }));

    AddResourceReference(Slot(3), &m_context);
    WaitForResourceData(Slot(3), nullptr, &m_context);
    EXPECT_EQ(GetResourceData(Slot(3), &m_context), nullptr);
    EXPECT_NE(TableState() & kResourceTableLoadFailed, 0u);
    ReleaseResourceReference(Slot(3), &m_context); // lets the scheduler settle
    ReleaseResourceReference(Slot(2), &m_context);
    EXPECT_TRUE(WaitUntil([&] {
        WakeResourceScheduler(Table());
        return m_type.m_nDestroys.load() == 2;
    }));

    StopScheduler();
    EXPECT_EQ(m_record.m_pThread, nullptr);
    EXPECT_EQ(m_record.m_pWakeEvent, nullptr);
    EXPECT_EQ(TableState() & (kResourceTableStopRequest | kResourceTableSchedulerAwake), 0u);
}

TEST_F(ResourceLoadTest, AfterALoadFailsForGoodTheSchedulerStillLoadsTheOthersAndSleeps)
{
    Open({Entry(1, 0, "one"), Entry(2, 0, "never", kUnknownTypeHash), Entry(3, 1, "three")});
    StartScheduler();
    AddResourceReference(Slot(2), &m_context);
    WaitForResourceData(Slot(2), nullptr, &m_context);
    ASSERT_NE(TableState() & kResourceTableLoadFailed, 0u);
    EXPECT_NE(Slot(2)->m_nStateWord.load() & kResourceLoadFailedForGood, 0u);
    EXPECT_EQ(Slot(2)->GetUseCount(), 1u) << "the mark leaves the use count alone";

    // The failed slot stays requested; later requests are still served.
    for (std::uint32_t nKey : {1u, 3u}) AddResourceReference(Slot(nKey), &m_context);
    EXPECT_TRUE(WaitUntil([&] {
        WakeResourceScheduler(Table());
        return Data(1) != nullptr && Data(3) != nullptr;
    }));
    EXPECT_EQ(Data(3)->m_payload, "three");
    EXPECT_TRUE(WaitUntil([&] { return (TableState() & kResourceTableSchedulerAwake) == 0; }))
        << "no pass keeps posting the failed slot";
    EXPECT_EQ(Data(2), nullptr);
    EXPECT_FALSE(LoadedBit(2));
    for (std::uint32_t nKey : {1u, 2u, 3u}) ReleaseResourceReference(Slot(nKey), &m_context);
}

TEST_F(ResourceLoadTest, ACreateSlotThatKeepsRefusingEndsInALoadFailure)
{
    Open({Entry(1, 0, "one")});
    m_type.m_nRefusals = 1 << 20;
    EXPECT_FALSE(LoadResourceSlotWithRetry(Table(), &m_context, Index(1)));
    EXPECT_EQ(m_type.m_nCreates.load(), static_cast<int>(kResourceLoadAttempts));
    EXPECT_EQ(Data(1), nullptr);
}

// Text that compresses but not to nothing, so every block is a real zlib
// stream of its own.
std::string SampleText(std::size_t nSize)
{
    std::string text(nSize, ' ');
    std::uint32_t a = 7;
    for (char& c : text) {
        a = a * 1664525u + 1013904223u;
        c = "abcdefgh \n"[(a >> 24) % 10];
    }
    return text;
}

ResourceEntryDraft CompressedEntry(std::uint32_t nKey, std::uint32_t nStorage, const std::string& data)
{
    ResourceEntryDraft entry = Entry(nKey, nStorage, datawriters::CompressResourcePayload(data));
    entry.m_nCoding = kEntryCodingCompressed;
    entry.m_nCreationWord = data.size();
    return entry;
}

TEST_F(ResourceLoadTest, ADamagedCompressedPayloadFailsForGoodWithoutRetries)
{
    ResourceEntryDraft tooShort = Entry(1, 0, "zz"); // not even a block count
    tooShort.m_nCoding = kEntryCodingCompressed;
    ResourceEntryDraft garbage = Entry(2, 0, std::string("\x0a\0\0\0", 4) + "not a zlib stream" + std::string(4, '\0'));
    garbage.m_nCoding = kEntryCodingCompressed;
    Open({tooShort, garbage, CompressedEntry(3, 0, SampleText(20000))});
    vexa::ParallelInflateStream decompressor;
    ASSERT_TRUE(decompressor.Initialize(kResourceDecompressorBlockBytes, 2, &m_allocator, nullptr));
    Table().m_pDecompressor = &decompressor;

    m_type.m_nRefusals = 1 << 20; // a type that refuses what it cannot read whole
    for (std::uint32_t nKey : {1u, 2u}) {
        SCOPED_TRACE(nKey);
        const int nCreatesBefore = m_type.m_nCreates.load();
        EXPECT_FALSE(LoadResourceSlotWithRetry(Table(), &m_context, Index(nKey)));
        EXPECT_LE(m_type.m_nCreates.load() - nCreatesBefore, 1) << "no retry can mend the payload";
    }
    EXPECT_TRUE(decompressor.HasFailed());
    m_type.m_nRefusals = 0;
    EXPECT_TRUE(LoadResourceSlotWithRetry(Table(), &m_context, Index(3))) << "the decompressor serves the next load";
    ASSERT_NE(Data(3), nullptr);
    EXPECT_EQ(Data(3)->m_payload, SampleText(20000));
    Table().m_pDecompressor = nullptr;
}


// ---- Packages: registering, opening, closing -------------------------------------

std::vector<unsigned char> Unsigned(const std::vector<std::uint8_t>& bytes)
{
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Records the piece-file locations the table registers.
class CRecordingSource final : public IResourceDataSource {
public:
    bool RegisterLocation(std::uint32_t nPackage, std::uint32_t nSlot, std::uint32_t nKeyHash, const char* pText,
                          std::uint32_t nLength) override
    {
        m_locations.push_back({nPackage, nSlot, nKeyHash, pText ? std::string(pText, nLength) : "(none)"});
        return !m_bRefuse;
    }
    std::uint32_t GetStreamObjectSize(std::uint32_t) override { return 0; }
    vexa::IInputStream* OpenStream(std::uint32_t, void*, std::uint32_t, vexa::FileHandle*, std::uint64_t*) override
    {
        return nullptr;
    }
    void CloseStream(std::uint32_t, vexa::IInputStream*) override {}
    void SetEntryCapacity(std::uint32_t nCapacity) override { m_nCapacity = nCapacity; }
    bool Prepare() override { return ++m_nPrepared > 0; }

    struct Location {
        std::uint32_t m_nPackage, m_nSlot, m_nKey;
        std::string m_text;
    };
    std::vector<Location> m_locations;
    std::uint32_t m_nCapacity = 0;
    int m_nPrepared = 0;
    bool m_bRefuse = false;
};

class ResourcePackageTest : public ResourceContextTest {
protected:
    ~ResourcePackageTest() override { CloseResourceTable(Table(), &m_context); }
    void Write(const char* pszName, const std::vector<ResourceEntryDraft>& entries)
    {
        m_folder.WriteFile(pszName, Unsigned(datawriters::BuildResourcePackage(entries)));
    }
    bool Register(const char* pszPath)
    {
        return RegisterResourcePackage(Table(), &m_context, pszPath, 0, vexa::kFileDefaultPriority);
    }
    bool Open() { return OpenResourceTable(Table(), &m_context, MakeResourceSchedulerSettings(0x10000)); }
    const Blob* Load(std::uint32_t nKey)
    {
        ResourceSlot* pSlot = FindResourceSlot(Table(), nKey);
        if (!pSlot) return nullptr;
        AddResourceReference(pSlot, &m_context);
        WaitForResourceData(pSlot, nullptr, &m_context);
        return static_cast<const Blob*>(GetResourceData(pSlot, &m_context));
    }
};

TEST_F(ResourcePackageTest, RegisteringFillsPlacesInOrderAndRefusesBadHeadersAndMissingFiles)
{
    ASSERT_TRUE(m_engine.IsReady());
    Write("good.rdb", {Entry(1, 0, "a")});
    std::vector<std::uint8_t> wrongMagic = datawriters::BuildResourcePackage({});
    wrongMagic[0] = 'X';
    std::vector<std::uint8_t> format9 = datawriters::BuildResourcePackage({});
    format9[12] = 9;
    m_folder.WriteFile("magic.rdb", Unsigned(wrongMagic));
    m_folder.WriteFile("format9.rdb", Unsigned(format9));
    m_folder.WriteFile("short.rdb", std::vector<unsigned char>(10, 0));

    EXPECT_FALSE(PrepareResourceTable(Table(), &m_context, 17, nullptr, nullptr, 0)) << "at most 16 packages";
    EXPECT_FALSE(Register("good.rdb")) << "not prepared";
    ASSERT_TRUE(PrepareResourceTable(Table(), &m_context, 3, nullptr, nullptr, 0));
    EXPECT_NE(TableState() & kResourceTableRegistering, 0u);
    struct Case {
        const char* m_pszPath;
        bool m_bAccepted;
    };
    const Case cases[] = {{"missing.rdb", false}, {"magic.rdb", false}, {"format9.rdb", false},
                          {"short.rdb", false},   {"good.rdb", true}};
    for (const Case& c : cases) EXPECT_EQ(Register(c.m_pszPath), c.m_bAccepted) << c.m_pszPath;
    ASSERT_EQ(m_failures.m_names.size(), 1u);
    EXPECT_EQ(m_failures.m_names[0], "missing.rdb");
    EXPECT_NE(Table().m_pPackageFiles[0], 0u) << "refusals leave their place free";
    EXPECT_EQ(Table().m_pPackageFiles[1], 0u);
    EXPECT_EQ(Table().m_pPackageRecords[0].m_nEntryCount, 1u);

    m_context.ModeWord() |= kContextModeSkipDatabaseHeaderCheck;
    EXPECT_TRUE(Register("format9.rdb")) << "headers unchecked";
    EXPECT_EQ(Table().m_pPackageRecords[1].m_nFormat, 9u);
    EXPECT_TRUE(Register("good.rdb"));
    EXPECT_FALSE(Register("good.rdb")) << "no place left";
}

TEST_F(ResourcePackageTest, AnOpenedTableLoadsFromEveryPackageAndItsFolderAndClosesCleanly)
{
    ASSERT_TRUE(m_engine.IsReady());
    Write("first.rdb", {Entry(0x11, 0, "first one"), Entry(0x12, 0, "first two")});
    Write("sub/second.rdb", {Entry(0x21, 1, "loose beside the second"), Entry(0x22, 0, "second two")});
    m_folder.WriteFile("sub/" + LooseFileName(0x21), Unsigned(datawriters::BuildResourceEntry(Entry(0x21, 1, "loose beside the second"))));
    ASSERT_TRUE(PrepareResourceTable(Table(), &m_context, 4, nullptr, nullptr, 0));
    ASSERT_TRUE(Register("first.rdb"));
    ASSERT_TRUE(Register("sub/second.rdb"));
    ASSERT_TRUE(Open());
    EXPECT_EQ(TableState() & kResourceTablePackageCountMask, 2u) << "the leading filled places";
    EXPECT_EQ(TableState() & kResourceTableRegistering, 0u);
    EXPECT_NE(TableState() & kResourceTableSchedulerRunning, 0u);
    EXPECT_FALSE(Register("first.rdb")) << "registering ends with the opening";
    EXPECT_NE(Table().m_pRingCache, nullptr) << "loads read ahead through the ring cache";

    const std::pair<std::uint32_t, const char*> expected[] = {
        {0x11, "first one"}, {0x12, "first two"}, {0x21, "loose beside the second"}, {0x22, "second two"}};
    for (const auto& [nKey, pszPayload] : expected) {
        const Blob* pBlob = Load(nKey);
        ASSERT_NE(pBlob, nullptr) << nKey;
        EXPECT_EQ(pBlob->m_payload, pszPayload);
        EXPECT_EQ(pBlob->m_nFirstParameter, nKey * 10);
    }
    EXPECT_EQ(m_failures.m_names.size(), 0u);

    CloseResourceTable(Table(), &m_context);
    EXPECT_EQ(m_type.m_nDestroys.load(), 4) << "data still loaded at closing is destroyed";
    EXPECT_EQ(TableState(), 0u);
    EXPECT_EQ(FindResourceSlot(Table(), 0x11), nullptr);
    EXPECT_EQ(Table().m_pRingCache, nullptr);
}

TEST_F(ResourcePackageTest, AnOpenThatFailsLeavesTheTablePreparedForTheClosing)
{
    ASSERT_TRUE(m_engine.IsReady());
    ResourceEntryDraft badMagic = Entry(2, 0, "b");
    badMagic.m_nMagic = 0x12345678u;
    ResourceEntryDraft kind3 = Entry(3, 3, "c");
    struct Case {
        const char* m_pszName;
        std::vector<ResourceEntryDraft> m_entries;
        bool m_bOpens;
    };
    const Case cases[] = {
        {"bad entry magic", {Entry(1, 0, "a"), badMagic}, false},
        {"storage kind 3", {kind3}, false},
        {"no entries", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        Write("p.rdb", c.m_entries);
        ASSERT_TRUE(PrepareResourceTable(Table(), &m_context, 1, nullptr, nullptr, 0));
        ASSERT_TRUE(Register("p.rdb"));
        EXPECT_EQ(Open(), c.m_bOpens);
        EXPECT_EQ((TableState() & kResourceTableRegistering) != 0, !c.m_bOpens);
        EXPECT_EQ(Table().m_pScheduler, nullptr) << "no slots, or no open: no scheduler thread";
        CloseResourceTable(Table(), &m_context);
        EXPECT_EQ(TableState(), 0u);
    }
}

TEST_F(ResourcePackageTest, PieceEntriesHandTheirLocationTextToTheDataSource)
{
    ASSERT_TRUE(m_engine.IsReady());
    ResourceEntryDraft empty = Entry(0x32, 2, "");
    Write("p.rdb", {Entry(0x31, 2, "pieces/0001.bin:128"), empty, Entry(0x33, 0, "plain")});
    CRecordingSource source;
    ASSERT_TRUE(PrepareResourceTable(Table(), &m_context, 1, &source, nullptr, 0));
    ASSERT_TRUE(Register("p.rdb"));
    ASSERT_TRUE(Open());
    EXPECT_EQ(source.m_nCapacity, 3u);
    EXPECT_EQ(source.m_nPrepared, 1);
    ASSERT_EQ(source.m_locations.size(), 2u);
    EXPECT_EQ(source.m_locations[0].m_text, "pieces/0001.bin:128");
    EXPECT_EQ(source.m_locations[0].m_nSlot, GetResourceSlotIndex(Table(), FindResourceSlot(Table(), 0x31)));
    EXPECT_EQ(source.m_locations[1].m_text, "(none)") << "no payload: no text";
    EXPECT_EQ(Load(0x33)->m_payload, "plain") << "the walk skipped the piece entries' blocks correctly";
    CloseResourceTable(Table(), &m_context);

    source.m_bRefuse = true;
    ASSERT_TRUE(PrepareResourceTable(Table(), &m_context, 1, &source, nullptr, 0));
    ASSERT_TRUE(Register("p.rdb"));
    EXPECT_FALSE(Open()) << "a refused location fails the open";
    CloseResourceTable(Table(), &m_context); // while the source still lives
    EXPECT_EQ(TableState(), 0u);
}

TEST_F(ResourcePackageTest, WithNamesFetchedTheOpenLoadsEveryNameDatabaseAndParametersGetTheirNames)
{
    ASSERT_TRUE(m_engine.IsReady());
    // The name database: record for key 0x11 with strings name, (unused),
    // then one per parameter.
    testsupport::CByteBuilder record;
    record.U32(0).U32(0).U32(20 + 12 + 5 + 1 + 6).U32(0x11).U32(3).U32(32).U32(37).U32(38);
    record.CString("Lamp").CString("").CString("Width");
    testsupport::CByteBuilder names;
    names.U32(kNameDatabaseMagic).U32(0x30303030u).U32(24).U32(10).U32(1).U32(static_cast<std::uint32_t>(24 + record.Size()));
    names.Bytes(record.Data());
    ResourceEntryDraft database;
    database.m_nKeyHash = 0xdb;
    database.m_nTypeHash = kNameDatabaseFileTypeHash;
    database.m_nCreationWord = names.Size();
    database.m_payload.assign(names.Data().begin(), names.Data().end());
    m_folder.WriteFile("p.rdb", Unsigned(datawriters::BuildResourcePackage({Entry(0x11, 0, "lamp"), database}, 0xdb)));

    m_context.ModeWord() |= kContextModeFetchOptionalNames;
    ASSERT_TRUE(PrepareResourceTable(Table(), &m_context, 1, nullptr, nullptr, 0));
    ASSERT_TRUE(Register("p.rdb"));
    ASSERT_TRUE(Open());
    ResourceSlot* pDatabase = FindResourceSlot(Table(), 0xdb);
    EXPECT_EQ(pDatabase->GetUseCount(), 1u) << "the open holds the name database";
    EXPECT_NE(pDatabase->m_pData.load(), nullptr) << "and waited for it";
    EXPECT_STREQ(GetResourceName(FindResourceSlot(Table(), 0x11), &m_context), "Lamp");
    const Blob* pLamp = Load(0x11);
    ASSERT_NE(pLamp, nullptr);
    EXPECT_EQ(pLamp->m_firstParameterName, "Width");
    ReleaseResourceReference(FindResourceSlot(Table(), 0x11), &m_context);
    CloseResourceTable(Table(), &m_context);
    EXPECT_EQ(TableState(), 0u);
}

TEST_F(ResourcePackageTest, CompressedEntriesOpenTheDecompressorAndLoadWhole)
{
    ASSERT_TRUE(m_engine.IsReady());
    struct Case {
        std::uint32_t m_nKey;
        std::uint32_t m_nStorage;
        std::size_t m_nSize;
    };
    const Case cases[] = {
        {0x41, 0, 0},        // only the closing count
        {0x42, 0, 5},        // one short block
        {0x43, 0, 0x8000},   // exactly two whole blocks
        {0x44, 0, 40000},    // two whole blocks and a short one
        {0x45, 1, 20000},    // in a loose file
        {0x46, 0, 3000000},  // more than the read-ahead ring holds
    };
    std::vector<ResourceEntryDraft> entries;
    for (const Case& c : cases) {
        entries.push_back(CompressedEntry(c.m_nKey, c.m_nStorage, SampleText(c.m_nSize)));
        if (c.m_nStorage == 1)
            m_folder.WriteFile(LooseFileName(c.m_nKey), Unsigned(datawriters::BuildResourceEntry(entries.back())));
    }
    entries.push_back(Entry(0x47, 0, "plain after the compressed ones"));
    Write("p.rdb", entries);
    ASSERT_TRUE(PrepareResourceTable(Table(), &m_context, 1, nullptr, nullptr, 0));
    ASSERT_TRUE(Register("p.rdb"));
    ASSERT_TRUE(Open());
    ASSERT_NE(Table().m_pDecompressor, nullptr);
    EXPECT_EQ(static_cast<vexa::ParallelInflateStream*>(Table().m_pDecompressor)->GetWorkerCount(), 5u);
    // The ring and the decompressor's buffers share the loading region.
    const std::uint64_t nDecompressorBytes =
        vexa::GetParallelInflateStreamMemorySize(kResourceDecompressorBlockBytes, 5);
    auto* pRegion = static_cast<CSegregatedFitAllocator*>(Table().m_pRingAllocator);
    ASSERT_NE(pRegion, nullptr);
    EXPECT_GE(static_cast<std::uint64_t>(pRegion->GetUsedSize()), kRingCacheBytes + nDecompressorBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_nKey);
        const Blob* pBlob = Load(c.m_nKey);
        ASSERT_NE(pBlob, nullptr);
        EXPECT_TRUE(pBlob->m_payload == SampleText(c.m_nSize)) << pBlob->m_payload.size() << " bytes";
        EXPECT_EQ(pBlob->m_nFirstParameter, c.m_nKey * 10);
    }
    ASSERT_NE(Load(0x47), nullptr);
    EXPECT_EQ(Load(0x47)->m_payload, "plain after the compressed ones");
    EXPECT_EQ(TableState() & kResourceTableLoadFailed, 0u);
    CloseResourceTable(Table(), &m_context);
    EXPECT_EQ(Table().m_pDecompressor, nullptr);
    EXPECT_EQ(Table().m_pRingAllocator, nullptr);
    EXPECT_EQ(Table().m_pRingMemory, nullptr);

    Write("plain.rdb", {Entry(1, 0, "a")});
    ASSERT_TRUE(PrepareResourceTable(Table(), &m_context, 1, nullptr, nullptr, 0));
    ASSERT_TRUE(Register("plain.rdb"));
    ASSERT_TRUE(Open());
    EXPECT_EQ(Table().m_pDecompressor, nullptr) << "no compressed entry, no decompressor threads";
    pRegion = static_cast<CSegregatedFitAllocator*>(Table().m_pRingAllocator);
    ASSERT_NE(pRegion, nullptr);
    EXPECT_LT(pRegion->GetTotalSize(), kRingCacheBytes + nDecompressorBytes) << "a region for the ring alone";
}

// The application's second device: a disc drive mounted as "Q:" over a
// folder of its own, holding a package, a loose file beside it and a piece
// file; none of them lies where the ordinary opens look.
TEST_F(ResourcePackageTest, APackageAndItsFilesOnTheSecondDeviceLoadFromThere)
{
    ASSERT_TRUE(m_engine.IsReady());
    host::CDriveTableScope drives;
    const std::filesystem::path disc = m_folder.Path() / "disc";
    std::filesystem::create_directories(disc);
    ASSERT_TRUE(host::SetDrive('Q', disc.string(), host::kDriveCdrom));
    vexa::FileService& service = *m_engine.GetFileService();
    ASSERT_EQ(service.AddMount(u"Q:", u"Q:"), vexa::kFileOk);
    vexa::FileMount* pDisc = nullptr;
    char16_t resolved[vexa::kFilePathChars];
    ASSERT_EQ(service.ResolvePath(u"Q:/", &pDisc, resolved, vexa::kFilePathChars, false), vexa::kFileOk);

    const std::vector<std::uint8_t> piece = datawriters::BuildResourceEntry(Entry(0x33, 2, "in a piece file"));
    m_folder.WriteFile("disc/p.rdb.bin3", Unsigned(piece));
    m_folder.WriteFile("disc/p.rdb.bin", Unsigned(datawriters::BuildResourceEntry(Entry(0x34, 2, "unused"))));
    m_folder.WriteFile("disc/" + LooseFileName(0x32), Unsigned(datawriters::BuildResourceEntry(Entry(0x32, 1, "loose"))));
    char szLocation[32];
    std::snprintf(szLocation, sizeof szLocation, "0@%zx#3", piece.size());
    m_folder.WriteFile("disc/p.rdb", Unsigned(datawriters::BuildResourcePackage(
                                         {Entry(0x31, 0, "in the package"), Entry(0x32, 1, "loose"), Entry(0x33, 2, szLocation)})));

    struct OpenCase {
        const char* m_pszPath;
        vexa::FileMount* m_pDevice;
        bool m_bOpens;
    };
    const OpenCase opens[] = {
        {"p.rdb.bin3", nullptr, false}, {"p.rdb.bin3", pDisc, true}, {"missing.bin", pDisc, false}};
    for (const OpenCase& c : opens) {
        vexa::FileHandle nFile = OpenFileOnDevices(service, c.m_pszPath, 1, vexa::kFileDefaultPriority, c.m_pDevice);
        EXPECT_EQ(nFile != 0, c.m_bOpens) << c.m_pszPath;
        if (nFile != 0) service.Close(&nFile, false);
    }

    ASSERT_TRUE(PrepareResourceTable(Table(), &m_context, 1, nullptr, nullptr, 0));
    EXPECT_FALSE(Register("p.rdb")) << "without the second device the package is not found";
    ASSERT_EQ(m_failures.m_names.size(), 1u);
    EXPECT_EQ(m_failures.m_names[0], "p.rdb");
    CloseResourceTable(Table(), &m_context);

    PieceFileSource* pSource = CreatePieceFileSource(&m_context, 1, 0, vexa::kFileDefaultPriority, pDisc);
    ASSERT_NE(pSource, nullptr);
    ASSERT_TRUE(PrepareResourceTable(Table(), &m_context, 1, pSource, pDisc, 0));
    ASSERT_TRUE(Register("p.rdb"));
    ASSERT_TRUE(Open());
    const std::pair<std::uint32_t, const char*> expected[] = {
        {0x31, "in the package"}, {0x32, "loose"}, {0x33, "in a piece file"}};
    for (const auto& [nKey, pszPayload] : expected) {
        const Blob* pBlob = Load(nKey);
        ASSERT_NE(pBlob, nullptr) << nKey;
        EXPECT_EQ(pBlob->m_payload, pszPayload);
    }
    EXPECT_EQ(m_failures.m_names.size(), 1u) << "nothing more failed to open";
    CloseResourceTable(Table(), &m_context);
    DestroyPieceFileSource(&m_context, pSource);
}

// A renderer whose rendering lock can be refused; counts what the table's
// closing asks of it.
class CClosingRenderer final : public testsupport::CRendererStub {
public:
    void FlushRenderer(std::uint8_t) override
    {
        EXPECT_TRUE(m_bLocked) << "flushed only under the rendering lock";
        ++m_nFlushes;
    }
    bool TryLockRendering(std::uint8_t) override
    {
        ++m_nLockAttempts;
        m_bLocked = m_bLockFree;
        return m_bLockFree;
    }
    void UnlockRendering() override
    {
        EXPECT_TRUE(m_bLocked);
        m_bLocked = false;
        ++m_nUnlocks;
    }

    bool m_bLockFree = true;
    bool m_bLocked = false;
    std::atomic<int> m_nFlushes{0};
    int m_nLockAttempts = 0;
    int m_nUnlocks = 0;
};

TEST_F(ResourcePackageTest, ClosingWaitsForTheSchedulersPassAndServesTheRendererMeanwhile)
{
    ASSERT_TRUE(m_engine.IsReady());
    Write("p.rdb", {Entry(1, 0, "drawn by the renderer")});
    for (const bool bLockFree : {true, false}) {
        SCOPED_TRACE(bLockFree ? "lock free" : "lock refused");
        CClosingRenderer renderer;
        renderer.m_bLockFree = bLockFree;
        m_context.SetRenderer(&renderer);
        m_type.m_nCreates = 0;
        m_type.m_nDestroys = 0;
        ASSERT_TRUE(PrepareResourceTable(Table(), &m_context, 1, nullptr, nullptr, 0));
        ASSERT_TRUE(Register("p.rdb"));
        ASSERT_TRUE(Open());
        std::atomic<bool> bClosing{false};
        // A load that can end only once the renderer has been flushed, as
        // one that needs the renderer would: the closing must keep flushing
        // it while it waits for the pass.
        if (bLockFree) m_type.m_hold = [&] { return bClosing && renderer.m_nFlushes > 0; };
        AddResourceReference(FindResourceSlot(Table(), 1), &m_context);
        ASSERT_TRUE(WaitUntil([&] {
            WakeResourceScheduler(Table());
            return m_type.m_nCreates.load() == 1;
        }));
        bClosing = true;
        CloseResourceTable(Table(), &m_context);
        m_type.m_hold = nullptr;
        EXPECT_EQ(TableState(), 0u);
        EXPECT_EQ(m_type.m_nDestroys.load(), 1) << "the pass ended with its load, destroyed by the closing";
        EXPECT_GE(renderer.m_nLockAttempts, 1) << "every wait step tries the renderer";
        EXPECT_EQ(renderer.m_nFlushes.load(), bLockFree ? renderer.m_nLockAttempts : 0);
        EXPECT_EQ(renderer.m_nUnlocks, bLockFree ? renderer.m_nLockAttempts : 0);
        m_context.SetRenderer(nullptr);
    }
}

TEST(PieceLocationTest, LocationTextsGiveOffsetSizeAndPieceCodeAndCodesNameTheDataFile)
{
    struct Case {
        const char* m_pszText;
        std::uint64_t m_nOffset;
        std::uint64_t m_nSize;
        std::uint16_t m_nCode;
        const char* m_pszFile;
    };
    const Case cases[] = {
        {"1a0@40#3", 0x1a0, 0x40, 0xf003, "p.rdb.bin3"},
        {"1a0@40&2", 0x1a0, 0x40, 0x2fff, "p.rdb.bin_2"},
        {"0@8#c&1", 0, 8, 0x100c, "p.rdb.bin12_1"},
        {"10", 0x10, 0, 0xffff, "p.rdb.bin"},
        {"1A@zz#1234", 0x10, 0, 0xf234, "p.rdb.bin564"}, // other characters are 0; the piece keeps 12 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszText);
        const PieceLocation location = ParsePieceLocation(c.m_pszText, static_cast<std::uint32_t>(std::strlen(c.m_pszText)));
        EXPECT_EQ(location.m_nOffset, c.m_nOffset);
        EXPECT_EQ(location.m_nSize, c.m_nSize);
        EXPECT_EQ(location.m_nCode, c.m_nCode);
        EXPECT_EQ(FormatPieceFileName("p.rdb", location.m_nCode), c.m_pszFile);
    }
    const std::string longText = std::string(48, '1') + "@5";
    EXPECT_EQ(ParsePieceLocation(longText.c_str(), static_cast<std::uint32_t>(longText.size())).m_nSize, 0u)
        << "only the first 48 characters count";
}

TEST_F(ResourcePackageTest, PieceEntriesLoadFromTheirDataFilesWithAtMostThreeKeptOpen)
{
    ASSERT_TRUE(m_engine.IsReady());
    // Entry k lies 8 bytes into "p.rdb.bin<k>" (k = 1..4); entry 0x50 at
    // the start of the base data file.
    std::vector<ResourceEntryDraft> entries;
    for (std::uint32_t k = 1; k <= 4; ++k) {
        const std::vector<std::uint8_t> entry = datawriters::BuildResourceEntry(Entry(k, 2, "piece " + std::to_string(k)));
        std::vector<std::uint8_t> file(8, 0xee);
        file.insert(file.end(), entry.begin(), entry.end());
        m_folder.WriteFile("p.rdb.bin" + std::to_string(k), Unsigned(file));
        char szLocation[32];
        std::snprintf(szLocation, sizeof szLocation, "8@%zx#%x", entry.size(), k);
        entries.push_back(Entry(k, 2, szLocation));
    }
    const std::vector<std::uint8_t> base = datawriters::BuildResourceEntry(Entry(0x50, 2, "in the base file"));
    m_folder.WriteFile("p.rdb.bin", Unsigned(base));
    char szBase[32];
    std::snprintf(szBase, sizeof szBase, "0@%zx", base.size());
    entries.push_back(Entry(0x50, 2, szBase));
    entries.push_back(Entry(0x60, 2, ""));
    Write("p.rdb", entries);

    PieceFileSource* pSource = CreatePieceFileSource(&m_context, 1, 0, vexa::kFileDefaultPriority);
    ASSERT_NE(pSource, nullptr);
    ASSERT_TRUE(PrepareResourceTable(Table(), &m_context, 1, pSource, nullptr, 0));
    ASSERT_TRUE(Register("p.rdb"));
    ASSERT_TRUE(Open());
    for (std::uint32_t k = 1; k <= 4; ++k) {
        const Blob* pBlob = Load(k);
        ASSERT_NE(pBlob, nullptr) << k;
        EXPECT_EQ(pBlob->m_payload, "piece " + std::to_string(k));
        EXPECT_EQ(pBlob->m_nFirstParameter, k * 10);
        EXPECT_LE(pSource->GetOpenPieceFileCount(), kPieceHandleCacheSize);
    }
    EXPECT_EQ(pSource->GetOpenPieceFileCount(), 3u);
    const Blob* pBase = Load(0x50);
    ASSERT_NE(pBase, nullptr);
    EXPECT_EQ(pBase->m_payload, "in the base file");
    // An entry without a location names an empty region of the base file.
    const PieceLocation* pEmpty = pSource->GetLocation(GetResourceSlotIndex(Table(), FindResourceSlot(Table(), 0x60)));
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(pEmpty->m_nOffset, 0u);
    EXPECT_EQ(pEmpty->m_nSize, 0u);
    EXPECT_EQ(pEmpty->m_nCode, kPieceCodeBaseFile);
    EXPECT_TRUE(m_failures.m_names.empty());
    CloseResourceTable(Table(), &m_context);
    DestroyPieceFileSource(&m_context, pSource);
}

} // namespace
} // namespace pelk
