#include "engine/framework/ObjectRecord.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/TypeInfo.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"

#include <gtest/gtest.h>

#include <new>
#include <thread>
#include <vector>

namespace pelk {
namespace {

// A type whose instances are ints; it counts destructions and builds in
// the stages a test gives it.
class CCountingType final : public IObjectTypeInfo {
public:
    int m_nDestroyed = 0;
    int m_nSteps = 0;
    bool m_bFailStep = false;
    std::uint32_t m_nLastStage = 7; // the build step finishes up to here

    std::uint32_t EnumerateProperties(PropertyDescriptor*, std::uint32_t, std::uint32_t) override { return 0; }
    std::string& GetTypeName(std::string& out) override { return out = "Counting"; }
    std::uint32_t GetTypeHash() override { return 0x1234; }
    std::uint32_t GetBaseTypeCount() override { return 0; }
    std::uint32_t GetBaseTypeHash(std::uint32_t) override { return 0; }
    bool CreateInstance(CTask*, CFrameworkContext*, ObjectRecord* pRecord, const CreationParameterList*) override
    {
        pRecord->m_pInstance = new int(5);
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
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t& nStage, bool& bFailed) override
    {
        ++m_nSteps;
        if (m_bFailStep) {
            bFailed = true;
            return false;
        }
        nStage = nStage + 1; // one stage per step
        return nStage > m_nLastStage;
    }
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, CreationParameterList**) override { return false; }
};

class ObjectRecordTest : public ::testing::Test {
protected:
    ObjectRecordTest() : m_context(nullptr)
    {
        m_allocator.Init(1 << 20, 4);
        m_context.SetAllocators(&m_allocator, nullptr, nullptr, nullptr);
    }

    // A record from allocator A with an instance of the counting type.
    ObjectRecord* NewRecord()
    {
        void* pBlock = m_allocator.Allocate(sizeof(ObjectRecord), &kTag);
        auto* pRecord = new (pBlock) ObjectRecord;
        pRecord->m_pTypeInfo = &m_type;
        m_type.CreateInstance(nullptr, &m_context, pRecord, nullptr);
        return pRecord;
    }
    ObjectSlot* NewSlot(SceneDatabaseState* pOwner)
    {
        auto* pSlot = new (m_allocator.Allocate(sizeof(ObjectSlot), &kTag)) ObjectSlot;
        pSlot->m_pOwner = pOwner;
        return pSlot;
    }
    void FreeSlot(ObjectSlot* pSlot) { m_allocator.Free(pSlot); }
    std::int64_t Blocks() { return m_allocator.GetUsedBlockCount(); }

    static constexpr vexa::SAllocationTag kTag{vexa::kTagFramework, 0, 0};
    vexa::CMallocMemoryAllocator m_allocator;
    CFrameworkContext m_context;
    CCountingType m_type;
};

TEST_F(ObjectRecordTest, OneStrongReferenceDestroysAndFreesOnRelease)
{
    ObjectRecord* pRecord = NewRecord();
    EXPECT_EQ(AddObjectReference(pRecord), 1u);
    EXPECT_EQ(pRecord->m_nReferenceWord.load(), 0x00010001u);
    EXPECT_EQ(Blocks(), 1);
    EXPECT_EQ(ReleaseObjectReference(pRecord, nullptr, &m_context), 0u);
    EXPECT_EQ(m_type.m_nDestroyed, 1);
    EXPECT_EQ(Blocks(), 0) << "a zero word frees the record";
}

TEST_F(ObjectRecordTest, PlainReferenceKeepsTheRecordButNotTheInstance)
{
    ObjectRecord* pRecord = NewRecord();
    pRecord->m_nReferenceWord = 0x00010002u; // one strong holder, one plain holder
    EXPECT_EQ(ReleaseObjectReference(pRecord, nullptr, &m_context), 0u);
    EXPECT_EQ(m_type.m_nDestroyed, 1);
    EXPECT_EQ(pRecord->m_pInstance, nullptr);
    EXPECT_EQ(pRecord->m_nReferenceWord.load(), 0x00000001u);
    EXPECT_EQ(pRecord->m_pTypeInfo, &m_type) << "the type info stays until the record is detached";
    EXPECT_EQ(Blocks(), 1);
    EXPECT_EQ(ReleaseObjectHandle(pRecord, nullptr, &m_context), 0u);
    EXPECT_EQ(m_type.m_nDestroyed, 1) << "releasing a handle never destroys";
    EXPECT_EQ(Blocks(), 0);
}

TEST_F(ObjectRecordTest, HandleReleaseWhileStrongHoldersRemainLeavesTheInstance)
{
    ObjectRecord* pRecord = NewRecord();
    pRecord->m_nReferenceWord = 0x00020003u;
    EXPECT_EQ(ReleaseObjectHandle(pRecord, nullptr, &m_context), 2u);
    EXPECT_EQ(pRecord->m_nReferenceWord.load(), 0x00020002u);
    EXPECT_NE(pRecord->m_pInstance, nullptr);
    EXPECT_EQ(ReleaseObjectReference(pRecord, nullptr, &m_context), 1u);
    EXPECT_EQ(m_type.m_nDestroyed, 0);
    EXPECT_EQ(ReleaseObjectReference(pRecord, nullptr, &m_context), 0u);
    EXPECT_EQ(Blocks(), 0);
}

TEST_F(ObjectRecordTest, LastStrongReferenceReleasesTheDependencyThroughItsSlot)
{
    // The dependency is named by an on-demand scene database: its release
    // goes through the slot's write lock, which is free again afterwards.
    SceneDatabaseState owner;
    owner.m_nFlags = 0x80000000u;
    ObjectRecord* pDependency = NewRecord();
    ObjectSlot* pSlot = NewSlot(&owner);
    LinkSlotToObject(pDependency, pSlot);
    AddObjectReference(pDependency); // the scene database's
    AddObjectReference(pDependency); // the dependent object's

    ObjectRecord* pRecord = NewRecord();
    AddObjectReference(pRecord);
    pRecord->m_pDependencyObject = pDependency;
    EXPECT_EQ(ReleaseObjectReference(pRecord, nullptr, &m_context), 0u);
    EXPECT_EQ(pDependency->GetStrongCount(), 1u);
    EXPECT_EQ(pSlot->m_nLockWord.load(), 0u);
    EXPECT_EQ(m_type.m_nDestroyed, 1);

    EXPECT_EQ(ReleaseSlotObjectReference(pSlot, nullptr, &m_context), 0u);
    EXPECT_EQ(m_type.m_nDestroyed, 2);
    // The record was detached: the owned slot stays, without its object.
    EXPECT_EQ(pSlot->m_pObject, nullptr);
    EXPECT_EQ(ReleaseSlotObjectReference(pSlot, nullptr, &m_context), 0u) << "a slot without object";
    FreeSlot(pSlot);
    EXPECT_EQ(Blocks(), 0);
}

TEST_F(ObjectRecordTest, SlotAccessorsAndDetachFreeOnlyOwnerlessSlots)
{
    SceneDatabaseState owner;
    ObjectNameEntry name;
    name.m_nNameHash = 0xabcdef01u;
    static const char kName[] = "Camera";
    name.m_pNameWord = kName;

    ObjectRecord* pRecord = NewRecord();
    ObjectSlot* pOwned = NewSlot(&owner);
    ObjectSlot* pLoose = NewSlot(nullptr);
    ObjectSlot* pOwned2 = NewSlot(&owner);
    pOwned->m_pNameEntry = &name;
    LockObjectSlotList(pRecord, nullptr);
    LinkSlotToObject(pRecord, pOwned);
    LinkSlotToObject(pRecord, pLoose);
    LinkSlotToObject(pRecord, pOwned2);
    UnlockObjectSlotList(pRecord);
    EXPECT_EQ(pRecord->m_pFirstSlot, pOwned2);

    EXPECT_EQ(GetSlotObject(pOwned), pRecord);
    EXPECT_EQ(GetSlotObject(pLoose), nullptr) << "a slot whose owner is gone shows no object";
    EXPECT_EQ(pLoose->m_pObject, pRecord);
    EXPECT_EQ(GetSlotNameHash(pOwned), 0xabcdef01u);
    EXPECT_EQ(GetSlotNameWord(pOwned), kName);
    EXPECT_EQ(GetSlotNameHash(pLoose), 0u);
    EXPECT_EQ(GetSlotNameWord(pLoose), nullptr);

    // Unlinking the middle slot keeps the list whole.
    UnlinkSlotFromObject(&m_context, pLoose);
    EXPECT_EQ(Blocks(), 3) << "the ownerless slot is freed";
    EXPECT_EQ(pOwned2->m_pNextOfObject, pOwned);
    EXPECT_EQ(pOwned->m_pPrevOfObject, pOwned2);

    ObjectSlot* pLoose2 = NewSlot(nullptr);
    LinkSlotToObject(pRecord, pLoose2);
    PropertyTable table{nullptr, nullptr, 3};
    pRecord->m_pPropertyTable = &table;
    int* pInstance = static_cast<int*>(pRecord->m_pInstance);
    DetachObjectRecord(pRecord, nullptr, &m_context);
    EXPECT_EQ(pRecord->m_pFirstSlot, nullptr);
    EXPECT_EQ(pOwned->m_pObject, nullptr);
    EXPECT_EQ(pOwned2->m_pObject, nullptr);
    EXPECT_EQ(table.m_nCount, 0u);
    EXPECT_EQ(pRecord->m_pPropertyTable, nullptr);
    EXPECT_EQ(pRecord->m_pTypeInfo, nullptr);
    EXPECT_EQ(pRecord->m_nStateWord.load() & kObjectSlotListLockBit, 0u);
    EXPECT_EQ(pRecord->m_pInstance, nullptr);
    EXPECT_EQ(m_type.m_nDestroyed, 0) << "detaching never destroys the instance";
    EXPECT_EQ(Blocks(), 3) << "the record and the two owned slots stay";

    delete pInstance;
    FreeSlot(pOwned);
    FreeSlot(pOwned2);
    m_allocator.Free(pRecord);
}

TEST_F(ObjectRecordTest, BeginBuildStageFindsTheFirstUnfinishedStage)
{
    struct Case {
        std::uint32_t nStages;
        bool bStarted;
        std::uint32_t nStage;
    };
    const Case cases[] = {
        {0x00000000u, true, 0},
        {0x00700000u, true, 3},  // stages 0-2 done
        {0x00500000u, true, 1},  // a gap: stage 1 is first
        {0x07f00000u, true, 7},
        {0x0ff00000u, false, 0}, // completely built
    };
    for (const Case& c : cases) {
        ObjectRecord record;
        record.m_nStateWord = c.nStages | 0x5u; // dependency count untouched
        std::uint32_t nStage = 99;
        EXPECT_EQ(BeginObjectBuildStage(&record, nullptr, nStage), c.bStarted) << std::hex << c.nStages;
        if (c.bStarted) {
            EXPECT_EQ(nStage, c.nStage) << std::hex << c.nStages;
            EXPECT_EQ(record.m_nStateWord.load(), c.nStages | 0x5u | kObjectBusyBit);
        } else {
            EXPECT_EQ(record.m_nStateWord.load(), c.nStages | 0x5u) << "the busy bit is not taken";
        }
    }
}

TEST_F(ObjectRecordTest, EndBuildStageAddsStagesBelowAndClearsBusy)
{
    ObjectRecord record;
    record.m_nStateWord = 0x02000000u | kObjectBusyBit | 0x3u; // stage 5 done, busy, 3 dependencies
    EXPECT_EQ(EndObjectBuildStage(&record, 2), 0x02300000u | kObjectBusyBit | 0x3u);
    EXPECT_EQ(record.m_nStateWord.load(), 0x02300000u | 0x3u);
}

TEST_F(ObjectRecordTest, StepsRunOnePerCallUntilBuilt)
{
    ObjectRecord* pRecord = NewRecord();
    AddObjectReference(pRecord);
    pRecord->m_nStateWord = 0x0fc00000u; // the type uses stages 0 and 1
    m_type.m_nLastStage = 1;
    EXPECT_FALSE(StepObjectBuild(pRecord, nullptr, &m_context));
    EXPECT_EQ(pRecord->GetBuildStages(), 0x0fd00000u);
    EXPECT_TRUE(StepObjectBuild(pRecord, nullptr, &m_context));
    EXPECT_TRUE(pRecord->IsBuilt());
    EXPECT_TRUE(StepObjectBuild(pRecord, nullptr, &m_context));
    EXPECT_EQ(m_type.m_nSteps, 2) << "a built object runs no further step";
    EXPECT_EQ(pRecord->m_nStateWord.load() & kObjectBusyBit, 0u);
    ReleaseObjectReference(pRecord, nullptr, &m_context);
    EXPECT_EQ(Blocks(), 0);
}

TEST_F(ObjectRecordTest, FailedStepCountsAsBuiltWithoutInstanceOrDependency)
{
    ObjectRecord* pDependency = NewRecord();
    AddObjectReference(pDependency);
    AddObjectReference(pDependency);
    ObjectRecord* pRecord = NewRecord();
    AddObjectReference(pRecord);
    pRecord->m_pDependencyObject = pDependency;
    m_type.m_bFailStep = true;
    EXPECT_TRUE(StepObjectBuild(pRecord, nullptr, &m_context));
    EXPECT_EQ(pRecord->m_nStateWord.load(), kBuildStagesMask);
    EXPECT_EQ(pRecord->m_pInstance, nullptr);
    EXPECT_EQ(pRecord->m_pDependencyObject, nullptr);
    EXPECT_EQ(pDependency->GetStrongCount(), 1u);
    EXPECT_EQ(m_type.m_nDestroyed, 1);

    // The holder's last release finds no instance to destroy.
    EXPECT_EQ(ReleaseObjectReference(pRecord, nullptr, &m_context), 0u);
    EXPECT_EQ(m_type.m_nDestroyed, 1);
    ReleaseObjectReference(pDependency, nullptr, &m_context);
    EXPECT_EQ(Blocks(), 0);
}

TEST(BitLockTest, ReturnsTheWordBeforeAndExcludesOtherHolders)
{
    std::atomic<std::uint32_t> word{0x00000123u};
    EXPECT_EQ(AcquireBitLock(word, 0x40000000u), 0x00000123u);
    EXPECT_EQ(word.load(), 0x40000123u);
    ReleaseBitLock(word, 0x40000000u);
    EXPECT_EQ(word.load(), 0x00000123u);

    // Two lock bits of one word, taken by threads that also change the
    // other bits: each bit excludes its own holders only.
    int nA = 0, nB = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const std::uint32_t nMask = (t & 1) ? 0x20000000u : 0x40000000u;
            int& nCounter = (t & 1) ? nA : nB;
            for (int i = 0; i < 2000; ++i) {
                if (t < 2)
                    AcquireBitLock(word, nMask);
                else
                    AcquireBitLockYielding(word, nMask, nullptr);
                ++nCounter;
                ReleaseBitLock(word, nMask);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(nA, 4000);
    EXPECT_EQ(nB, 4000);
    EXPECT_EQ(word.load(), 0x00000123u);
}

TEST_F(ObjectRecordTest, ConcurrentReferencesDestroyOnceWhenTheLastGoes)
{
    ObjectRecord* pRecord = NewRecord();
    AddObjectReference(pRecord); // the creator's
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                AddObjectReference(pRecord);
                ReleaseObjectReference(pRecord, nullptr, &m_context);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(pRecord->m_nReferenceWord.load(), 0x00010001u);
    EXPECT_EQ(m_type.m_nDestroyed, 0);
    ReleaseObjectReference(pRecord, nullptr, &m_context);
    EXPECT_EQ(m_type.m_nDestroyed, 1);
}

} // namespace
} // namespace pelk
