#include "engine/framework/SceneDatabases.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ResourcePackages.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/NameDatabaseImage.h"
#include "tools/datawriters/ObjectDatabaseWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pelk {
namespace {

using datawriters::InstanceEntry;
using datawriters::ReferenceEntry;
using datawriters::SDopEntry;
using datawriters::SDopHeader;
using datawriters::SDopProperty;
using datawriters::U32Property;

constexpr std::uint32_t kFileA = 0xa00;
constexpr std::uint32_t kFileB = 0xb00;
constexpr std::uint32_t kFileC = 0xc00;
constexpr std::uint32_t kNames = 0xd00;
constexpr std::uint32_t kNotInTable = 0xe00;

constexpr std::uint32_t kSizeHash = 0x5001;  // declared by the probe type
constexpr std::uint32_t kExtraHash = 0x5002; // declared by no type

// What a probe object was created with.
struct SeenParameter {
    std::uint32_t m_nFlags;
    std::uint32_t m_nHash;
    std::string m_name;
    bool m_bDescribed;
    std::vector<std::uint32_t> m_words;
};
struct ProbeInstance {
    std::vector<SeenParameter> m_parameters;
    int m_nBuildSteps = 0;
};

// Objects that keep their creation parameters. The probe declares "Size";
// its build takes m_nStepsToBuild steps, fails at step m_nFailAtStep (0:
// never) and, at step m_nSpawnAtStep, names a new unbuilt probe "Late" in
// the current scene database.
class CProbeType final : public IObjectTypeInfo {
public:
    CProbeType(std::uint32_t nHash, const char* pszName) : m_nHash(nHash), m_pszName(pszName) {}
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst) override
    {
        if (nFirst > 0 || nCount == 0) return 0;
        *pOut = {0x05000001u, kSizeHash, "Size", "size in cells"};
        return 1;
    }
    std::string& GetTypeName(std::string& out) override { return out = m_pszName; }
    std::uint32_t GetTypeHash() override { return m_nHash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override { return nIndex == 0 ? kObjectSystemTypeHash : 0; }
    bool CreateInstance(CTask*, CFrameworkContext*, ObjectRecord* pRecord, const CreationParameterList* pParams) override
    {
        auto pInstance = std::make_unique<ProbeInstance>();
        for (std::uint32_t i = 0; pParams && i < pParams->m_nCount; ++i) {
            const CreationParameter& p = pParams->m_pEntries[i];
            std::vector<std::uint32_t> words(GetParameterValueBytes(p.m_nFlags) / 4);
            if (!words.empty()) std::memcpy(words.data(), p.m_pValue, words.size() * 4);
            pInstance->m_parameters.push_back(
                {p.m_nFlags, p.m_nNameHash, p.m_pszName ? p.m_pszName : "", p.m_pszDescription != nullptr, words});
        }
        pRecord->m_pInstance = pInstance.release();
        ++m_nCreated;
        return true;
    }
    void DestroyInstance(CTask*, CFrameworkContext*, ObjectRecord* pRecord) override
    {
        delete static_cast<ProbeInstance*>(pRecord->m_pInstance);
        pRecord->m_pInstance = nullptr;
        ++m_nDestroyed;
    }
    bool QueryTypeFlag() override { return false; }
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor*, std::uint32_t, std::uint32_t) override { return 0; }
    bool BuildStep(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                   bool& bFailed) override
    {
        auto* const pInstance = static_cast<ProbeInstance*>(pRecord->m_pInstance);
        const int nStep = ++pInstance->m_nBuildSteps;
        if (nStep == m_nFailAtStep) {
            bFailed = true;
            return true;
        }
        if (nStep == m_nSpawnAtStep) {
            m_pLate = CreateFrameworkObject(pContext, nullptr, m_pSpawned, {}, nullptr);
            AddObjectNameToSceneDatabase(pContext, nullptr, m_pLate, nullptr, 0x1a7e);
            ReleaseObjectReference(m_pLate, nullptr, pContext); // the slot keeps it
        }
        if (nStep < m_nStepsToBuild) return false;
        nStage = 8;
        return true;
    }
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, CreationParameterList**) override { return false; }

    int m_nCreated = 0;
    int m_nDestroyed = 0;
    int m_nStepsToBuild = 1;
    int m_nFailAtStep = 0;
    int m_nSpawnAtStep = 0;
    IObjectTypeInfo* m_pSpawned = nullptr;
    ObjectRecord* m_pLate = nullptr;

private:
    std::uint32_t m_nHash;
    const char* m_pszName;
};

constexpr std::uint32_t kProbeHash = 0x7001;
constexpr std::uint32_t kSlowHash = 0x7002;   // a probe that needs several build steps
constexpr std::uint32_t kUnregistered = 0x7fff;

class SceneDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context.SetAllocators(&m_allocator, &m_scratch, nullptr, nullptr);
        ASSERT_TRUE(BeginTypeRegistration(&m_context, 8));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kSceneDatabaseTypeHash, GetSceneDatabaseTypeInfo()));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kProbeHash, &m_probe));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kSlowHash, &m_slow));
        ASSERT_TRUE(EndTypeRegistration(&m_context));
        ASSERT_TRUE(CreateObjectNameTree(&m_context, nullptr, &m_allocator, 256));
        const std::uint32_t keys[] = {kFileA, kFileB, kFileC, kNames};
        const std::uint32_t types[] = {kObjectDatabaseFileTypeHash, kObjectDatabaseFileTypeHash,
                                       kObjectDatabaseFileTypeHash, kNameDatabaseFileTypeHash};
        ASSERT_TRUE(BuildResourceTableSlots(m_context.Resources(), &m_context, keys, types, nullptr, 4));
        m_pNamesSlot = FindResourceSlot(m_context.Resources(), kNames);
        AddResourceReference(m_pNamesSlot, &m_context);
        m_pNamesSlot->m_pData = &m_names.m_database;
        m_slow.m_nStepsToBuild = 2;
        m_slow.m_pSpawned = &m_probe;
    }
    void TearDown() override
    {
        while (PopSceneDatabase(&m_context, nullptr)) {
        }
        EXPECT_EQ(m_probe.m_nCreated + m_slow.m_nCreated, m_probe.m_nDestroyed + m_slow.m_nDestroyed)
            << "objects outlived their scene databases";
        for (const std::uint32_t nKey : {kFileA, kFileB, kFileC})
            EXPECT_EQ(Slot(nKey)->GetUseCount(), 0u) << "a use of file " << std::hex << nKey << " was kept";
        CFrameworkContext* pHolder = &m_context;
        for (void* pData : m_loaded) FreeObjectDatabaseFile(&pHolder, pData);
        m_pNamesSlot->m_pData = nullptr;
        ReleaseResourceReference(m_pNamesSlot, &m_context);
        ReleaseResourceTableSlots(m_context.Resources(), &m_context);
        DestroyObjectNameTree(&m_context);
        ReleaseTypeRegistry(&m_context);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
        EXPECT_EQ(m_scratch.GetLiveBlocks(), 0);
    }

    ResourceSlot* Slot(std::uint32_t nKey) { return FindResourceSlot(m_context.Resources(), nKey); }

    // The file's data as the resource type makes it; null when refused.
    ObjectDatabase* Read(const std::vector<std::uint8_t>& image, const std::uint8_t* pFlag = nullptr)
    {
        vexa::CMemoryInputStream stream;
        stream.Open(image.data(), 0, image.size());
        const CreationParameter flag{0x01000001u, kObjectDatabaseFlagHash, "Flag", "", pFlag};
        const CreationParameterList params{pFlag ? 1u : 0u, &flag};
        CFrameworkContext* pHolder = &m_context;
        return static_cast<ObjectDatabase*>(ObjectDatabaseFileTypeInfo().CreateInstance(&pHolder, &stream, &params));
    }
    // Loads the file under the key: ordinary (objects made at the build)
    // unless bOnDemand.
    ObjectDatabase* Load(std::uint32_t nKey, const std::vector<SDopEntry>& entries, bool bOnDemand = false,
                         const SDopHeader& header = {})
    {
        const std::uint8_t nFlag = bOnDemand ? 1 : 0;
        ObjectDatabase* const pData = Read(datawriters::WriteObjectDatabaseFile(entries, header), &nFlag);
        EXPECT_NE(pData, nullptr);
        m_loaded.push_back(pData);
        Slot(nKey)->m_pData = pData;
        return pData;
    }
    // The object of the name in the file, made while the caller holds the
    // file (as a scene database or a loader does).
    ObjectRecord* Create(std::uint32_t nKey, std::uint32_t nName, DefinitionResolver* pResolver = nullptr)
    {
        AddResourceReference(Slot(nKey), &m_context);
        ObjectRecord* const pRecord = CreateObjectFromResource(&m_context, nullptr, Slot(nKey), nName, pResolver, nullptr);
        ReleaseResourceReference(Slot(nKey), &m_context);
        return pRecord;
    }
    // The probe instance that stands for the name now, or null.
    ProbeInstance* Acquired(std::uint32_t nName)
    {
        ObjectSlot* const pSlot = AcquireObjectByNameHash(&m_context, nullptr, nName);
        if (!pSlot) return nullptr;
        const ObjectRecord* const pRecord = GetSlotObject(pSlot);
        auto* const pInstance = pRecord ? static_cast<ProbeInstance*>(pRecord->m_pInstance) : nullptr;
        ReleaseAcquiredObject(pSlot, nullptr, &m_context);
        return pInstance;
    }
    std::uint32_t Depth() { return m_context.StateWord().load() & kContextStateSceneDepthMask; }
    bool PushAndBuild(std::uint32_t nKey, bool bFind = false, bool bKeep = false)
    {
        if (!PushSceneDatabaseObject(&m_context, nullptr, nKey, bFind, bKeep)) return false;
        for (int i = 0; i < 10 && !StepPendingSceneDatabaseBuild(&m_context, nullptr); ++i) {
        }
        return StepPendingSceneDatabaseBuild(&m_context, nullptr);
    }

    testsupport::CCountingAllocator m_allocator;
    testsupport::CCountingAllocator m_scratch;
    CFrameworkContext m_context{nullptr};
    CProbeType m_probe{kProbeHash, "Probe"};
    CProbeType m_slow{kSlowHash, "Slow"};
    testsupport::SNameDatabaseImage m_names{{
        testsupport::WriteNameRecord(0x10, {"Lamp", "", "Size", "Extra"}),
        testsupport::WriteNameRecord(0x20, {"RedLamp", "", "", "Size", "Extra"}),
    }};
    ResourceSlot* m_pNamesSlot = nullptr;
    std::vector<void*> m_loaded;
};

// ---- The file -----------------------------------------------------------------

TEST_F(SceneDatabaseTest, AFileLoadsWithItsEntriesByNameAndBadFilesAreRefused)
{
    const std::vector<SDopEntry> entries = {InstanceEntry(0x30, kProbeHash, {U32Property(kSizeHash, {7})}),
                                            InstanceEntry(0x10, kProbeHash),
                                            ReferenceEntry(0x20, kFileB, 0x10)};
    struct Case {
        const char* m_pszWhat;
        std::vector<std::uint8_t> m_image;
        bool m_bLoads;
    };
    auto with = [&](SDopHeader header, std::vector<SDopEntry> list = {}) {
        return datawriters::WriteObjectDatabaseFile(list.empty() ? entries : list, header);
    };
    SDopHeader header32;
    header32.m_nHeaderBytes = 32;
    SDopHeader format9;
    format9.m_nFormat = 9;
    SDopHeader magic;
    magic.m_nMagic = 0x504f445e;
    SDopHeader version;
    version.m_nVersion = 0x30303031;
    SDopHeader negative;
    negative.m_nFileSizeAdjust = INT32_MIN; // the stored size then reads as negative
    SDopHeader longer;
    longer.m_nFileSizeAdjust = 4; // promises 4 bytes the stream does not have
    std::vector<std::uint8_t> truncated = with({});
    truncated.resize(20);
    std::vector<std::uint8_t> shortSkip = with(header32);
    shortSkip.resize(30);
    SDopEntry overrun = InstanceEntry(0x40, kProbeHash, {U32Property(kSizeHash, {1})});
    overrun.m_nSizeAdjust = 64;
    SDopEntry lying = InstanceEntry(0x40, kProbeHash, {U32Property(kSizeHash, {1})});
    lying.m_properties[0].m_nCount = 3; // three values claimed, one written
    const Case cases[] = {
        {"the plain file", with({}), true},
        {"a 32-byte header (4 bytes skipped)", with(header32), true},
        {"format 9", with(format9), false},
        {"a wrong magic", with(magic), false},
        {"a wrong version", with(version), false},
        {"a negative file size", with(negative), false},
        {"a body shorter than the file size says", with(longer), false},
        {"a short header", truncated, false},
        {"a header whose extra bytes are cut", shortSkip, false},
        {"an entry larger than the body", with({}, {overrun}), false},
        {"records whose values overrun the entry", with({}, {lying}), false},
        {"a name defined twice", with({}, {InstanceEntry(0x40, kProbeHash), InstanceEntry(0x40, kProbeHash)}), false},
    };
    const std::int64_t nBaseline = m_allocator.GetLiveBlocks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszWhat);
        ObjectDatabase* const pData = Read(c.m_image);
        ASSERT_EQ(pData != nullptr, c.m_bLoads);
        if (!pData) continue;
        EXPECT_TRUE(IsOnDemandDatabase(pData)) << "without a Flag parameter objects come on demand";
        EXPECT_EQ(pData->m_header.m_nEntryCount, 3u);
        for (const std::uint32_t nName : {0x10u, 0x20u, 0x30u}) {
            const auto* const ppEntry = static_cast<const std::uint8_t* const*>(FindPagedValue(pData->m_entries, nName));
            ASSERT_NE(ppEntry, nullptr) << nName;
            std::uint32_t nStored = 0;
            std::memcpy(&nStored, *ppEntry + 12, 4);
            EXPECT_EQ(nStored, nName);
        }
        EXPECT_EQ(FindPagedValue(pData->m_entries, 0x40), nullptr);
        CFrameworkContext* pHolder = &m_context;
        FreeObjectDatabaseFile(&pHolder, pData);
    }
    EXPECT_EQ(m_allocator.GetLiveBlocks(), nBaseline) << "refused files leave nothing behind";

    m_context.ModeWord().fetch_or(kContextModeSkipDatabaseHeaderCheck);
    ObjectDatabase* const pUnchecked = Read(with(format9));
    EXPECT_NE(pUnchecked, nullptr) << "format 9 loads with the header checks off";
    CFrameworkContext* pHolder = &m_context;
    FreeObjectDatabaseFile(&pHolder, pUnchecked);
    const std::uint8_t nOrdinary = 0;
    ObjectDatabase* const pOrdinary = Read(with({}), &nOrdinary);
    ASSERT_NE(pOrdinary, nullptr);
    EXPECT_FALSE(IsOnDemandDatabase(pOrdinary));
    FreeObjectDatabaseFile(&pHolder, pOrdinary);
}

// ---- Definitions ----------------------------------------------------------------

TEST_F(SceneDatabaseTest, AReferenceOverridesACountAndAddsAnUndeclaredParameter)
{
    m_context.ModeWord().fetch_or(kContextModeFetchOptionalNames);
    Load(kFileB, {InstanceEntry(0x10, kProbeHash, {U32Property(kSizeHash, {1}), U32Property(0x5003, {9})})},
         false, {.m_nNameDatabaseKey = kNames});
    Load(kFileA, {ReferenceEntry(0x20, kFileB, 0x10, {U32Property(kSizeHash, {4, 5}), U32Property(kExtraHash, {6})})},
         false, {.m_nNameDatabaseKey = kNames});
    ObjectRecord* const pRecord = Create(kFileA, 0x20);
    ASSERT_NE(pRecord, nullptr);
    const auto& seen = static_cast<ProbeInstance*>(pRecord->m_pInstance)->m_parameters;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].m_nHash, kSizeHash);
    EXPECT_EQ(seen[0].m_nFlags, 0x05000002u) << "the override's count";
    EXPECT_EQ(seen[0].m_words, (std::vector<std::uint32_t>{4, 5})) << "the override's values";
    EXPECT_TRUE(seen[0].m_bDescribed) << "a declared property keeps its description";
    EXPECT_EQ(seen[0].m_name, "Size") << "named by the instance entry's string 2";
    EXPECT_EQ(seen[1].m_nHash, 0x5003u);
    EXPECT_EQ(seen[1].m_words, std::vector<std::uint32_t>{9});
    EXPECT_EQ(seen[2].m_nHash, kExtraHash);
    EXPECT_EQ(seen[2].m_nFlags, 0x85000001u) << "not declared by the type: kept in the record";
    EXPECT_FALSE(seen[2].m_bDescribed);
    EXPECT_EQ(seen[2].m_name, "Extra") << "named by the reference entry's string 3 + 1";
    EXPECT_EQ(Slot(kFileB)->GetUseCount(), 0u) << "the resolver's files are released";
    ReleaseObjectReference(pRecord, nullptr, &m_context);
}

TEST_F(SceneDatabaseTest, OverridesApplyFromTheInnermostDefinitionOutwards)
{
    // A:0x20 -> B:0x21 -> C:0x22 (instance). Each level sets Size; the
    // outermost wins, and an override of another value type brings its type.
    Load(kFileC, {InstanceEntry(0x22, kProbeHash, {U32Property(kSizeHash, {1}), U32Property(0x5003, {1})})});
    SDopProperty asBytes{1, 4, 0x5003, {0xaa, 0xbb, 0xcc, 0xdd}};
    Load(kFileB, {ReferenceEntry(0x21, kFileC, 0x22, {U32Property(kSizeHash, {2}), asBytes})});
    Load(kFileA, {ReferenceEntry(0x20, kFileB, 0x21, {U32Property(kSizeHash, {3})})});
    DefinitionResolver resolver;
    ObjectRecord* const pRecord = Create(kFileA, 0x20, &resolver);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(resolver.m_nReferences, 2u);
    EXPECT_EQ(resolver.m_nFiles, 2u);
    EXPECT_EQ(Slot(kFileC)->GetUseCount(), 1u) << "files stay held for the caller who gave the resolver";
    const auto& seen = static_cast<ProbeInstance*>(pRecord->m_pInstance)->m_parameters;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].m_words, std::vector<std::uint32_t>{3});
    EXPECT_EQ(seen[1].m_nFlags, 0x01000004u) << "four bytes, read as bytes";
    EXPECT_EQ(seen[1].m_words, std::vector<std::uint32_t>{0xddccbbaau});

    // The same resolver again: B's overrides do not leak into a chain that
    // does not pass through B.
    Load(kFileA, {ReferenceEntry(0x20, kFileB, 0x21, {U32Property(kSizeHash, {3})}),
                  ReferenceEntry(0x23, kFileC, 0x22)});
    ObjectRecord* const pDirect = Create(kFileA, 0x23, &resolver);
    ASSERT_NE(pDirect, nullptr);
    const auto& direct = static_cast<ProbeInstance*>(pDirect->m_pInstance)->m_parameters;
    EXPECT_EQ(direct[0].m_words, std::vector<std::uint32_t>{1});
    EXPECT_EQ(direct[1].m_nFlags, 0x85000001u);
    EXPECT_EQ(resolver.m_nFiles, 2u) << "the held files serve again";
    ReleaseDefinitionFiles(resolver, &m_context);
    EXPECT_EQ(Slot(kFileC)->GetUseCount(), 0u);
    ReleaseObjectReference(pRecord, nullptr, &m_context);
    ReleaseObjectReference(pDirect, nullptr, &m_context);
}

TEST_F(SceneDatabaseTest, ChainsThatCannotEndMakeNoObject)
{
    Load(kFileA, {ReferenceEntry(0x20, kFileB, 0x21), ReferenceEntry(0x30, kNotInTable, 0x21),
                  ReferenceEntry(0x40, kFileB, 0x99), InstanceEntry(0x50, kUnregistered), ReferenceEntry(0x60, kNames, 1),
                  SDopEntry{0x504f4458u, 0x70, 0, 0, {}, 0}});
    Load(kFileB, {ReferenceEntry(0x21, kFileA, 0x20)});
    struct Case {
        const char* m_pszWhat;
        std::uint32_t m_nName;
    };
    const Case cases[] = {
        {"A -> B -> A (ends after 8 references)", 0x20},
        {"a file not in the table", 0x30},
        {"an entry missing from its file", 0x40},
        {"an unregistered type", 0x50},
        {"a resource that is no object database", 0x60},
        {"an unknown entry tag", 0x70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszWhat);
        EXPECT_EQ(Create(kFileA, c.m_nName), nullptr);
        EXPECT_EQ(Slot(kFileA)->GetUseCount(), 0u);
        EXPECT_EQ(Slot(kFileB)->GetUseCount(), 0u);
    }
    DefinitionResolver resolver;
    ASSERT_EQ(Create(kFileA, 0x20, &resolver), nullptr);
    EXPECT_EQ(resolver.m_nReferences, 8u);
    EXPECT_EQ(resolver.m_nFiles, 2u) << "a cycle holds each file once";
    ReleaseDefinitionFiles(resolver, &m_context);
}

TEST_F(SceneDatabaseTest, AParameterListBeyondTheStackBufferIsBuiltInScratchMemory)
{
    std::vector<SDopProperty> many;
    for (std::uint32_t i = 0; i < 600; ++i) many.push_back(U32Property(0x9000 + i, {i}));
    Load(kFileA, {InstanceEntry(0x10, kProbeHash, many)});
    const std::int64_t nRequests = m_scratch.GetRequests();
    ObjectRecord* const pRecord = Create(kFileA, 0x10);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(static_cast<ProbeInstance*>(pRecord->m_pInstance)->m_parameters.size(), 600u);
    EXPECT_EQ(static_cast<ProbeInstance*>(pRecord->m_pInstance)->m_parameters[599].m_words[0], 599u);
    EXPECT_EQ(m_scratch.GetRequests(), nRequests + 1) << "600 x 32 + 16 bytes do not fit 16384";
    ReleaseObjectReference(pRecord, nullptr, &m_context);
}

// ---- The stack ------------------------------------------------------------------

TEST_F(SceneDatabaseTest, APushedDatabaseMakesItsObjectsAndThePopTakesThemAway)
{
    Load(kFileA, {InstanceEntry(0x10, kProbeHash, {U32Property(kSizeHash, {1})}), InstanceEntry(0x11, kSlowHash)},
         false, {.m_nNameDatabaseKey = kNames});
    EXPECT_TRUE(StepPendingSceneDatabaseBuild(&m_context, nullptr)) << "nothing pending";
    ASSERT_TRUE(PushSceneDatabaseObject(&m_context, nullptr, kFileA, false, false));
    EXPECT_EQ(Depth(), 1u);
    EXPECT_NE(m_context.StateWord().load() & kContextStateSceneBuildPending, 0u) << "the slow object is not built";
    EXPECT_TRUE(StepPendingSceneDatabaseBuild(&m_context, nullptr));
    EXPECT_EQ(m_context.StateWord().load() & (kContextStateSceneBuildPending | kContextStateSceneDatabaseLock), 0u);
    EXPECT_EQ(m_probe.m_nCreated + m_slow.m_nCreated, 2);
    ProbeInstance* const pLamp = Acquired(0x10);
    ASSERT_NE(pLamp, nullptr);
    EXPECT_EQ(pLamp->m_parameters[0].m_words, std::vector<std::uint32_t>{1});
    EXPECT_EQ(Slot(kFileA)->GetUseCount(), 0u) << "built objects do not need their file";
    ObjectSlot* const pSlot = AcquireObjectByNameHash(&m_context, nullptr, 0x10);
    EXPECT_STREQ(static_cast<const char*>(GetSlotNameWord(pSlot)), "Lamp");
    ReleaseAcquiredObject(pSlot, nullptr, &m_context);

    EXPECT_TRUE(PopSceneDatabase(&m_context, nullptr));
    EXPECT_EQ(Depth(), 0u);
    EXPECT_EQ(m_context.SceneDatabaseTop(), nullptr);
    EXPECT_EQ(m_probe.m_nDestroyed + m_slow.m_nDestroyed, 2);
    EXPECT_EQ(AcquireObjectByNameHash(&m_context, nullptr, 0x10), nullptr);
    EXPECT_FALSE(PopSceneDatabase(&m_context, nullptr)) << "the stack is empty";

    ASSERT_TRUE(PushAndBuild(kFileA, false, true));
    EXPECT_EQ(Slot(kFileA)->GetUseCount(), 1u) << "kept loaded while the scene database lives";
    EXPECT_TRUE(PopSceneDatabase(&m_context, nullptr));
    EXPECT_EQ(Slot(kFileA)->GetUseCount(), 0u);
}

TEST_F(SceneDatabaseTest, ANewerDatabaseHidesAnOlderNameUntilItIsPopped)
{
    Load(kFileA, {InstanceEntry(0x10, kProbeHash, {U32Property(kSizeHash, {1})})});
    Load(kFileB, {InstanceEntry(0x10, kProbeHash, {U32Property(kSizeHash, {2})}), InstanceEntry(0x12, kProbeHash)});
    ASSERT_TRUE(PushAndBuild(kFileA));
    ASSERT_TRUE(PushAndBuild(kFileB));
    EXPECT_EQ(Depth(), 2u);
    EXPECT_EQ(Acquired(0x10)->m_parameters[0].m_words, std::vector<std::uint32_t>{2});
    EXPECT_TRUE(PopSceneDatabase(&m_context, nullptr));
    EXPECT_EQ(Acquired(0x10)->m_parameters[0].m_words, std::vector<std::uint32_t>{1}) << "the older object is back";
    EXPECT_EQ(Acquired(0x12), nullptr);

    // With the find-already-created flag a name already known is skipped.
    ASSERT_TRUE(PushAndBuild(kFileB, true));
    EXPECT_EQ(m_probe.m_nCreated, 4) << "only 0x12 was made";
    EXPECT_EQ(Acquired(0x10)->m_parameters[0].m_words, std::vector<std::uint32_t>{1});
    EXPECT_NE(Acquired(0x12), nullptr);
}

TEST_F(SceneDatabaseTest, AFailedBuildRestoresTheStack)
{
    Load(kFileA, {InstanceEntry(0x10, kProbeHash)});
    Load(kFileB, {InstanceEntry(0x20, kSlowHash), InstanceEntry(0x21, kProbeHash)});
    Load(kFileC, {InstanceEntry(0x30, kUnregistered)});
    ASSERT_TRUE(PushAndBuild(kFileA));
    ObjectRecord* const pTop = m_context.SceneDatabaseTop();

    // Created, but fails while pending: released, and A is the top again.
    m_slow.m_nFailAtStep = 2;
    ASSERT_TRUE(PushSceneDatabaseObject(&m_context, nullptr, kFileB, false, false));
    EXPECT_EQ(Depth(), 2u);
    EXPECT_TRUE(StepPendingSceneDatabaseBuild(&m_context, nullptr));
    EXPECT_EQ(Depth(), 1u);
    EXPECT_EQ(m_context.SceneDatabaseTop(), pTop);
    EXPECT_EQ(Acquired(0x21), nullptr) << "the failed database's names are gone";
    EXPECT_EQ(m_slow.m_nDestroyed, 1);

    // Fails within its creation: the push reports it.
    EXPECT_FALSE(PushSceneDatabaseObject(&m_context, nullptr, kFileC, false, false));
    EXPECT_FALSE(PushSceneDatabaseObject(&m_context, nullptr, kNotInTable, false, false));
    EXPECT_EQ(Depth(), 1u);
    EXPECT_EQ(m_context.SceneDatabaseTop(), pTop);
    EXPECT_EQ(m_context.StateWord().load() & ~kContextStateSceneDepthMask, 0u) << "no lock or pending bit left";
    EXPECT_NE(Acquired(0x10), nullptr);
}

TEST_F(SceneDatabaseTest, AnOnDemandDatabaseMakesEachObjectWhenItIsAcquired)
{
    Load(kFileA, {InstanceEntry(0x10, kProbeHash), InstanceEntry(0x11, kProbeHash)}, true);
    ASSERT_TRUE(PushAndBuild(kFileA));
    EXPECT_EQ(m_probe.m_nCreated, 0);
    EXPECT_EQ(Slot(kFileA)->GetUseCount(), 1u) << "an on-demand database keeps its file";
    EXPECT_NE(Acquired(0x10), nullptr);
    EXPECT_EQ(m_probe.m_nCreated, 1);
    EXPECT_EQ(m_probe.m_nDestroyed, 1) << "released with its last acquisition";
}

TEST_F(SceneDatabaseTest, NamesAddedWhileTheObjectsBuildAreBuiltToo)
{
    // The slow object names a new unbuilt object at its second step; the
    // new slot goes first in the list, so only a restarted walk builds it.
    m_slow.m_nSpawnAtStep = 2;
    m_slow.m_nStepsToBuild = 2;
    Load(kFileA, {InstanceEntry(0x10, kProbeHash), InstanceEntry(0x20, kSlowHash)});
    ASSERT_TRUE(PushAndBuild(kFileA));
    ASSERT_NE(m_slow.m_pLate, nullptr);
    EXPECT_TRUE(m_slow.m_pLate->IsBuilt());
    EXPECT_EQ(static_cast<SceneDatabaseState*>(m_context.SceneDatabaseTop()->m_pInstance)->m_nLockWord.load(), 0u);
}

TEST_F(SceneDatabaseTest, ListingNamesOfAPushedFileBySkipMaximumAndType)
{
    Load(kFileA, {InstanceEntry(0x10, kProbeHash), InstanceEntry(0x20, kSlowHash), InstanceEntry(0x30, kProbeHash),
                  InstanceEntry(0x40, kProbeHash)});
    Load(kFileB, {InstanceEntry(0x50, kProbeHash)});
    ASSERT_TRUE(PushAndBuild(kFileA));
    ASSERT_TRUE(PushAndBuild(kFileB));
    struct Case {
        std::uint32_t m_nMaximum, m_nSkip, m_nType;
        std::vector<std::uint32_t> m_names;
        std::uint32_t m_nVisited;
        bool m_bMore;
    };
    // The slot list runs newest first: 0x40, 0x30, 0x20, 0x10.
    const Case cases[] = {
        {10, 0, 0, {0x40, 0x30, 0x20, 0x10}, 4, false},
        {2, 0, 0, {0x40, 0x30}, 2, true},
        {10, 1, kProbeHash, {0x30, 0x10}, 3, false},
        {1, 0, kSlowHash, {0x20}, 3, true},
    };
    for (const Case& c : cases) {
        std::uint32_t names[10] = {};
        std::uint32_t nVisited = 0;
        std::uint32_t nWritten = 0;
        EXPECT_EQ(ListSceneDatabaseObjectNames(&m_context, nullptr, kFileA, names, c.m_nMaximum, c.m_nSkip, c.m_nType,
                                               &nVisited, &nWritten),
                  c.m_bMore);
        EXPECT_EQ(std::vector<std::uint32_t>(names, names + nWritten), c.m_names);
        EXPECT_EQ(nVisited, c.m_nVisited);
    }
    std::uint32_t names[4] = {};
    std::uint32_t nWritten = 9;
    EXPECT_FALSE(ListSceneDatabaseObjectNames(&m_context, nullptr, kFileC, names, 4, 0, 0, nullptr, &nWritten));
    EXPECT_EQ(nWritten, 9u) << "no pushed database of that file";
}

} // namespace
} // namespace pelk
