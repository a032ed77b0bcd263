#include "engine/framework/ObjectNameTree.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/streams/MemoryStream.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"

#include "tools/datawriters/ObjectDatabaseWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kTag{vexa::kTagFramework, 0, 0};

using TreeShape = std::vector<std::vector<std::uint32_t>>;

class NameTreeTest : public ::testing::Test {
protected:
    NameTreeTest() : m_context(nullptr)
    {
        m_allocator.Init(1 << 24, 4);
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
    }
    void MakeTree(std::uint32_t nCapacity)
    {
        ASSERT_TRUE(CreateObjectNameTree(&m_context, nullptr, &m_allocator, nCapacity));
    }
    ObjectNameTree* Tree() { return m_context.NameTree(); }
    void Insert(std::initializer_list<std::uint32_t> keys)
    {
        for (const std::uint32_t nKey : keys) ASSERT_TRUE(InsertObjectName(Tree(), nKey, {})) << nKey;
    }
    void InsertRange(std::uint32_t nFirst, std::uint32_t nLast, std::uint32_t nStep)
    {
        for (std::uint32_t nKey = nFirst; nKey <= nLast; nKey += nStep)
            ASSERT_TRUE(InsertObjectName(Tree(), nKey, {})) << nKey;
    }
    // The root's keys, then the keys of each child of the root.
    TreeShape RootShape()
    {
        const TreeNode* pRoot = m_context.NameTree()->m_pRoot;
        TreeShape shape(1);
        for (std::uint32_t i = 0; i < pRoot->m_nCount; ++i) shape[0].push_back(pRoot->m_anKeys[i]);
        for (std::uint32_t c = 0; pRoot->m_apChildren[0] && c <= pRoot->m_nCount; ++c) {
            const TreeNode* pChild = pRoot->m_apChildren[c];
            shape.emplace_back(pChild->m_anKeys, pChild->m_anKeys + pChild->m_nCount);
        }
        return shape;
    }
    // Every node other than the root holds 9 to 18 sorted keys, all leaves
    // lie at one depth, and the keys in order are exactly the expected set.
    void ExpectValid(const std::set<std::uint32_t>& expected)
    {
        std::vector<std::uint32_t> inOrder;
        int nLeafDepth = -1;
        Walk(m_context.NameTree()->m_pRoot, 0, true, inOrder, nLeafDepth);
        EXPECT_EQ(inOrder, std::vector<std::uint32_t>(expected.begin(), expected.end()));
        EXPECT_EQ(m_context.NameTree()->m_nEntryCount, expected.size());
    }
    static void Walk(const TreeNode* pNode, int nDepth, bool bRoot, std::vector<std::uint32_t>& out,
                     int& nLeafDepth)
    {
        if (!bRoot) {
            EXPECT_GE(pNode->m_nCount, 9u);
        }
        EXPECT_LE(pNode->m_nCount, 18u);
        const bool bLeaf = pNode->m_apChildren[0] == nullptr;
        if (bLeaf) {
            if (nLeafDepth < 0) nLeafDepth = nDepth;
            EXPECT_EQ(nLeafDepth, nDepth) << "leaves at one depth";
        }
        for (std::uint32_t i = 0; i <= pNode->m_nCount; ++i) {
            if (!bLeaf) Walk(pNode->m_apChildren[i], nDepth + 1, false, out, nLeafDepth);
            if (i < pNode->m_nCount) out.push_back(pNode->m_anKeys[i]);
        }
    }

    vexa::CMallocMemoryAllocator m_allocator;
    CFrameworkContext m_context;
};

std::vector<std::uint32_t> Range(std::uint32_t nFirst, std::uint32_t nLast, std::uint32_t nStep = 10)
{
    std::vector<std::uint32_t> keys;
    for (std::uint32_t nKey = nFirst; nKey <= nLast; nKey += nStep) keys.push_back(nKey);
    return keys;
}

std::vector<std::uint32_t> Joined(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(NameTreeTest, NineteenAscendingNamesSplitTheRootOnceIntoNineOneNine)
{
    MakeTree(100);
    InsertRange(1, 18, 1);
    EXPECT_EQ(RootShape().size(), 1u) << "18 names fit the root";
    Insert({19});
    EXPECT_EQ(RootShape(), (TreeShape{{10}, Range(1, 9, 1), Range(11, 19, 1)}));
    for (std::uint32_t nKey = 1; nKey <= 19; ++nKey) ASSERT_NE(FindObjectName(Tree(), nKey), nullptr) << nKey;
    EXPECT_EQ(FindObjectName(Tree(), 20), nullptr);
    EXPECT_EQ(FindObjectName(Tree(), 0), nullptr);
    EXPECT_FALSE(InsertObjectName(Tree(), 7, {})) << "a present name is refused";
    EXPECT_EQ(Tree()->m_nEntryCount, 19u);
}

TEST_F(NameTreeTest, RemovalRepairsAChildFromTheNearestDonorTheRightOneOnATie)
{
    struct Case {
        const char* pszWhat;
        std::vector<std::uint32_t> extra; // added to 10..390 step 10 (four leaves of 9) or 10..290 (three)
        std::uint32_t nLast;
        std::uint32_t nRemove;
        TreeShape expected;
    };
    const Case cases[] = {
        {"both donors at distance 1: the right one",
         {5, 300},
         290,
         150,
         {{100, 210},
          Joined({5}, Range(10, 90)),
          Joined(Joined(Range(110, 140), Range(160, 190)), {200}),
          Range(220, 300)}},
        {"left strictly nearer",
         {5, 400},
         390,
         150,
         {{90, 200, 300},
          Joined({5}, Range(10, 80)),
          Joined({100}, Joined(Range(110, 140), Range(160, 190))),
          Range(210, 290),
          Range(310, 400)}},
        {"a far donor passes one entry along the chain",
         {400},
         390,
         50,
         {{110, 210, 310},
          Joined(Joined(Range(10, 40), Range(60, 90)), {100}),
          Joined(Range(120, 190), {200}),
          Joined(Range(220, 290), {300}),
          Range(320, 400)}},
        {"no donor: merge with the right neighbour",
         {},
         290,
         150,
         {{100}, Range(10, 90), Joined(Joined(Range(110, 140), Range(160, 190)), Range(200, 290))}},
        {"no donor and the last child: merge with the left neighbour",
         {},
         290,
         250,
         {{100}, Range(10, 90), Joined(Range(110, 240), Range(260, 290))}},
        {"an inner name is replaced by its successor",
         {},
         290,
         200,
         {{100}, Range(10, 90), Joined(Range(110, 190), Range(210, 290))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        MakeTree(1000);
        InsertRange(10, c.nLast, 10);
        for (const std::uint32_t nKey : c.extra) Insert({nKey});
        EXPECT_TRUE(RemoveObjectName(Tree(), c.nRemove));
        EXPECT_EQ(RootShape(), c.expected);
        EXPECT_EQ(FindObjectName(Tree(), c.nRemove), nullptr);
    }
}

TEST_F(NameTreeTest, AnEmptiedRootGivesWayToItsOnlyChild)
{
    MakeTree(100);
    InsertRange(1, 19, 1);
    const std::uint32_t nFree = Tree()->m_nFreeNodes;
    EXPECT_TRUE(RemoveObjectName(Tree(), 3));
    std::vector<std::uint32_t> keys = Range(1, 2, 1);
    keys = Joined(keys, Range(4, 19, 1));
    EXPECT_EQ(RootShape(), (TreeShape{keys}));
    EXPECT_EQ(Tree()->m_nFreeNodes, nFree + 2) << "the merged-away node and the old root";
    EXPECT_FALSE(RemoveObjectName(Tree(), 3));
    EXPECT_EQ(Tree()->m_nEntryCount, 18u);
}

TEST_F(NameTreeTest, RandomInsertsAndRemovalsKeepTheTreeValid)
{
    MakeTree(3000);
    std::mt19937 random(7);
    std::set<std::uint32_t> expected;
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t nKey = random() % 4000;
        if (random() % 3 != 0) {
            const bool bNew = expected.insert(nKey).second;
            ASSERT_EQ(InsertObjectName(Tree(), nKey, {}), bNew) << i;
        } else {
            ASSERT_EQ(RemoveObjectName(Tree(), nKey), expected.erase(nKey) == 1) << i;
        }
    }
    ExpectValid(expected);
    for (const std::uint32_t nKey : expected) ASSERT_EQ(FindObjectName(Tree(), nKey)->m_nNameHash, nKey);
}

TEST_F(NameTreeTest, CapacityCountsNamesNotNodesAndEntriesComeBack)
{
    MakeTree(40);
    for (std::uint32_t nKey = 0; nKey < 41; ++nKey)
        ASSERT_TRUE(InsertObjectName(Tree(), 0xfffffff0u - nKey * 97, {})) << "C + 1 names fit";
    EXPECT_FALSE(InsertObjectName(Tree(), 5, {})) << "no entry left";
    EXPECT_TRUE(RemoveObjectName(Tree(), 0xfffffff0u));
    ObjectNameEntry entryTemplate;
    entryTemplate.m_pNameWord = "five";
    EXPECT_TRUE(InsertObjectName(Tree(), 5, entryTemplate));
    const ObjectNameEntry* pEntry = FindObjectName(Tree(), 5);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->m_nNameHash, 5u);
    EXPECT_STREQ(static_cast<const char*>(pEntry->m_pNameWord), "five");
}

TEST_F(NameTreeTest, CreatingAgainReplacesTheTreeAndItsMemory)
{
    MakeTree(100);
    InsertRange(1, 50, 1);
    const std::int64_t nBlocks = m_allocator.GetUsedBlockCount();
    MakeTree(100);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), nBlocks);
    EXPECT_EQ(FindObjectName(Tree(), 1), nullptr);
    DestroyObjectNameTree(&m_context);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
}

TEST(TreeNodePool, OneBlockHoldsTheNodesForACapacityAndItsExtraBytes)
{
    vexa::CMallocMemoryAllocator allocator;
    allocator.Init(1 << 23, 4);
    struct Case {
        std::uint32_t nCapacity;
        std::uint32_t nNodes; // ceil(C / 9) + 4
    };
    const Case cases[] = {{0, 4}, {1, 5}, {9, 5}, {10, 6}, {131072, 14568}};
    for (const Case& c : cases) {
        TreeNodePool pool;
        void* pExtra = nullptr;
        ASSERT_TRUE(InitTreeNodePool(pool, &allocator, c.nCapacity, 40, &pExtra)) << c.nCapacity;
        EXPECT_EQ(pool.m_nTotalNodes, c.nNodes);
        EXPECT_EQ(pool.m_nFreeNodes, c.nNodes - 1) << "one node is the root";
        ASSERT_NE(pool.m_pRoot, nullptr);
        EXPECT_EQ(pool.m_pRoot->m_nCount, 0u);
        std::uint32_t nChained = 0;
        for (const TreeNode* pNode = pool.m_pFreeNodes; pNode; pNode = pNode->m_apChildren[0])
            ++nChained;
        EXPECT_EQ(nChained, c.nNodes - 1);
        ASSERT_NE(pExtra, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pExtra) % 8, 0u);
        const auto* pBlock = static_cast<const std::uint8_t*>(pool.m_pBlocks->m_pStart);
        EXPECT_GE(static_cast<const std::uint8_t*>(pExtra), pBlock + sizeof(TreeNode) * c.nNodes);
        std::memset(pExtra, 0xab, 40); // the extra bytes are the caller's
        EXPECT_EQ(allocator.GetUsedBlockCount(), 1);
        ReleaseAllListNodes(pool);
        EXPECT_EQ(pool.m_pRoot, nullptr);
        EXPECT_EQ(pool.m_pBlocks, nullptr);
        EXPECT_EQ(pool.m_nTotalNodes, 0u);
        EXPECT_EQ(allocator.GetUsedBlockCount(), 0);
    }

    vexa::CMallocMemoryAllocator tiny;
    tiny.Init(256, 4);
    TreeNodePool pool;
    void* pExtra = &pool;
    EXPECT_FALSE(InitTreeNodePool(pool, &tiny, 100, 0, &pExtra));
    EXPECT_EQ(pExtra, nullptr);
    EXPECT_EQ(pool.m_pRoot, nullptr);
    CFrameworkContext context(nullptr);
    context.SetAllocators(&tiny, nullptr, nullptr, nullptr);
    EXPECT_FALSE(CreateObjectNameTree(&context, nullptr, &tiny, 100));
    EXPECT_EQ(context.NameTree(), nullptr);
    EXPECT_EQ(tiny.GetUsedBlockCount(), 0) << "the tree object is freed again";
}

// ---- Slots and acquisition ------------------------------------------------------

// Objects whose instances are ints; counts creations and destructions.
class CIntType final : public IObjectTypeInfo {
public:
    int m_nCreated = 0;
    int m_nDestroyed = 0;
    std::uint32_t EnumerateProperties(PropertyDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    std::string& GetTypeName(std::string& out) override { return out = "Int"; }
    std::uint32_t GetTypeHash() override { return 0x1111; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override { return nIndex == 0 ? 0x60040ad6u : 0; }
    bool CreateInstance(CTask*, CFrameworkContext*, ObjectRecord* pRecord,
                        const CreationParameterList*) override
    {
        ++m_nCreated;
        pRecord->m_pInstance = new int(1);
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
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t& nStage, bool&) override
    {
        nStage = 8;
        return true;
    }
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, CreationParameterList**) override
    {
        return false;
    }
};

CIntType g_intType;

// A record with one strong reference.
ObjectRecord* NewIntObject(CFrameworkContext* pContext)
{
    auto* pRecord = new (pContext->GetAllocatorA()->AllocateZeroed(sizeof(ObjectRecord), &kTag)) ObjectRecord;
    pRecord->m_pTypeInfo = &g_intType;
    g_intType.CreateInstance(nullptr, pContext, pRecord, nullptr);
    AddObjectReference(pRecord);
    return pRecord;
}

// Three owners over object database files in the resource table: file A
// and file B are ordinary, the third is on-demand; the files define Int
// objects under the names the tests acquire.
class SlotTest : public NameTreeTest {
protected:
    SlotTest()
    {
        MakeTree(64);
        g_intType.m_nDestroyed = 0;
        g_intType.m_nCreated = 0;
        EXPECT_TRUE(BeginTypeRegistration(&m_context, 4));
        EXPECT_TRUE(RegisterTypeInfo(&m_context, 0x1111, &g_intType));
        EXPECT_TRUE(EndTypeRegistration(&m_context));
        const std::uint32_t keys[] = {0xa0, 0xb0, 0xc0};
        const std::uint32_t types[] = {kObjectDatabaseFileTypeHash, kObjectDatabaseFileTypeHash,
                                       kObjectDatabaseFileTypeHash};
        EXPECT_TRUE(BuildResourceTableSlots(m_context.Resources(), &m_context, keys, types, nullptr, 3));
        std::vector<datawriters::SDopEntry> entries;
        for (const std::uint32_t nName : {0x44u, 0x55u, 0x66u, 0x77u, 0x98u, 0x99u})
            entries.push_back(datawriters::InstanceEntry(nName, 0x1111));
        m_image = datawriters::WriteObjectDatabaseFile(entries);
        SceneDatabaseState* owners[] = {&m_fileA, &m_fileB, &m_onDemand};
        for (std::uint32_t i = 0; i < 3; ++i) {
            owners[i]->m_pDatabaseFile = FindResourceSlot(m_context.Resources(), keys[i]);
            AddResourceReference(owners[i]->m_pDatabaseFile, &m_context);
            m_apData[i] = LoadDatabase();
            owners[i]->m_pDatabaseFile->m_pData = m_apData[i];
        }
        m_onDemand.m_nFlags = 0x80000000u;
    }
    ~SlotTest() override
    {
        CFrameworkContext* pHolder = &m_context;
        for (std::uint32_t i = 0; i < 3; ++i) FreeObjectDatabaseFile(&pHolder, m_apData[i]);
        ReleaseResourceTableSlots(m_context.Resources(), &m_context);
        ReleaseTypeRegistry(&m_context);
    }
    void* LoadDatabase()
    {
        vexa::CMemoryInputStream stream;
        stream.Open(m_image.data(), 0, m_image.size());
        CFrameworkContext* pHolder = &m_context;
        void* pData = ObjectDatabaseFileTypeInfo().CreateInstance(&pHolder, &stream, nullptr);
        EXPECT_NE(pData, nullptr);
        return pData;
    }
    void DestroyAll(SceneDatabaseState& owner)
    {
        while (owner.m_pFirstSlot) DestroyObjectSlotLocked(owner.m_pFirstSlot, nullptr, &m_context);
    }

    std::vector<std::uint8_t> m_image;
    void* m_apData[3] = {};
    SceneDatabaseState m_fileA, m_fileB, m_onDemand;
};

TEST_F(SlotTest, ANameFromAnotherFileHidesTheOlderOneUntilItGoes)
{
    ObjectRecord* pOld = NewIntObject(&m_context);
    ObjectRecord* pNew = NewIntObject(&m_context);
    ObjectSlot* pOldSlot = CreateObjectSlot(&m_fileA, nullptr, &m_context, pOld, "first", 0x77);
    ObjectSlot* pNewSlot = CreateObjectSlot(&m_fileB, nullptr, &m_context, pNew, "second", 0x77);
    ASSERT_NE(pOldSlot, nullptr);
    ASSERT_NE(pNewSlot, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GetSlotNameWord(pNewSlot)), "first")
        << "the first entry's name word stays";

    ObjectSlot* pAcquired = AcquireObjectByNameHash(&m_context, nullptr, 0x77);
    EXPECT_EQ(pAcquired, pNewSlot);
    EXPECT_EQ(GetSlotObject(pAcquired), pNew);
    EXPECT_EQ(pNew->m_nReferenceWord.load(), 0x00010002u) << "a plain reference for the acquirer";
    ReleaseAcquiredObject(pAcquired, nullptr, &m_context);
    EXPECT_EQ(pNew->m_nReferenceWord.load(), 0x00010001u);

    DestroyObjectSlotLocked(pNewSlot, nullptr, &m_context);
    EXPECT_EQ(g_intType.m_nDestroyed, 1) << "the slot held the only reference";
    EXPECT_EQ(AcquireObjectByNameHash(&m_context, nullptr, 0x77), pOldSlot);
    ReleaseAcquiredObject(pOldSlot, nullptr, &m_context);

    DestroyObjectSlotLocked(pOldSlot, nullptr, &m_context);
    EXPECT_EQ(FindObjectName(Tree(), 0x77), nullptr) << "the last slot takes the name out of the tree";
    EXPECT_EQ(AcquireObjectByNameHash(&m_context, nullptr, 0x77), nullptr);
    EXPECT_EQ(m_fileA.m_pFirstSlot, nullptr);
}

TEST_F(SlotTest, ASecondSlotOfOneNameFromTheSameFileIsRefused)
{
    ObjectSlot* pFirst = CreateObjectSlot(&m_fileA, nullptr, &m_context, nullptr, nullptr, 0x55);
    ASSERT_NE(pFirst, nullptr);
    const std::int64_t nBlocks = m_allocator.GetUsedBlockCount();
    EXPECT_EQ(CreateObjectSlot(&m_fileA, nullptr, &m_context, nullptr, nullptr, 0x55), nullptr);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), nBlocks) << "the refused slot is freed";
    EXPECT_EQ(m_fileA.m_pFirstSlot, pFirst);
    EXPECT_EQ(pFirst->m_pNextOfOwner, nullptr);
    EXPECT_EQ(FindObjectName(Tree(), 0x55)->m_pNewestSlot, pFirst);
    EXPECT_EQ(FindObjectName(Tree(), 0x55)->m_nLockWord.load(), 0u);
    DestroyAll(m_fileA);
}

TEST_F(SlotTest, AnOnDemandObjectLivesFromTheFirstAcquisitionToTheLastRelease)
{
    ObjectSlot* pSlot = CreateObjectSlot(&m_onDemand, nullptr, &m_context, nullptr, nullptr, 0x99);
    ASSERT_NE(pSlot, nullptr);
    EXPECT_EQ(GetSlotObject(pSlot), nullptr);
    EXPECT_EQ(AcquireObjectByNameHash(&m_context, nullptr, 0x99), pSlot);
    ObjectRecord* pObject = GetSlotObject(pSlot);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(AcquireObjectByNameHash(&m_context, nullptr, 0x99), pSlot);
    EXPECT_EQ(g_intType.m_nCreated, 1);
    EXPECT_EQ(pObject->m_nReferenceWord.load(), 0x00020002u) << "a strong reference per acquisition";
    ReleaseAcquiredObject(pSlot, nullptr, &m_context);
    EXPECT_EQ(g_intType.m_nDestroyed, 0);
    ReleaseAcquiredObject(pSlot, nullptr, &m_context);
    EXPECT_EQ(g_intType.m_nDestroyed, 1);
    EXPECT_EQ(pSlot->m_pObject, nullptr) << "the slot keeps no object";
    EXPECT_EQ(pSlot->m_nLockWord.load(), 0u);

    EXPECT_EQ(AcquireObjectByNameHash(&m_context, nullptr, 0x99), pSlot);
    EXPECT_EQ(g_intType.m_nCreated, 2) << "made again on the next acquisition";
    ReleaseAcquiredObject(pSlot, nullptr, &m_context);
    DestroyAll(m_onDemand);
}

TEST_F(SlotTest, AnOnDemandSlotDestroyedWhileAcquiredGoesWithItsObject)
{
    const std::int64_t nBlocks = m_allocator.GetUsedBlockCount();
    ObjectSlot* pSlot = CreateObjectSlot(&m_onDemand, nullptr, &m_context, nullptr, nullptr, 0x98);
    ASSERT_EQ(AcquireObjectByNameHash(&m_context, nullptr, 0x98), pSlot);
    ObjectRecord* pObject = GetSlotObject(pSlot);
    DestroyObjectSlotLocked(pSlot, nullptr, &m_context);
    EXPECT_EQ(g_intType.m_nDestroyed, 0) << "the acquirer still holds it";
    EXPECT_EQ(pObject->m_pFirstSlot, pSlot);
    ReleaseObjectReference(pObject, nullptr, &m_context);
    EXPECT_EQ(g_intType.m_nDestroyed, 1);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), nBlocks) << "the slot went with the record";
}

TEST_F(SlotTest, AnOrdinarySlotWithoutObjectIsAcquiredEmptyOrGetsOneMade)
{
    ObjectSlot* pSlot = CreateObjectSlot(&m_fileA, nullptr, &m_context, nullptr, nullptr, 0x44);
    m_fileA.m_pDatabaseFile->m_pData = nullptr; // the file is not loaded yet
    EXPECT_EQ(AcquireObjectByNameHash(&m_context, nullptr, 0x44), pSlot) << "acquired without an object";
    EXPECT_EQ(GetSlotObject(pSlot), nullptr);
    ReleaseAcquiredObject(pSlot, nullptr, &m_context);
    m_fileA.m_pDatabaseFile->m_pData = m_apData[0];
    EXPECT_EQ(AcquireObjectByNameHash(&m_context, nullptr, 0x44), pSlot);
    ASSERT_NE(GetSlotObject(pSlot), nullptr);
    EXPECT_EQ(GetSlotObject(pSlot)->m_nReferenceWord.load(), 0x00010002u)
        << "the creation reference stays with the slot";
    ReleaseAcquiredObject(pSlot, nullptr, &m_context);
    DestroyAll(m_fileA);
    EXPECT_EQ(g_intType.m_nDestroyed, 1);
}

TEST_F(SlotTest, NamingAnObjectInTheCurrentSceneDatabase)
{
    ObjectRecord* pObject = NewIntObject(&m_context);
    EXPECT_EQ(AddObjectNameToSceneDatabase(&m_context, nullptr, pObject, nullptr, 0x33), nullptr)
        << "no scene database";
    ObjectRecord top;
    top.m_pInstance = &m_fileA;
    m_context.SceneDatabaseTop() = &top;
    ObjectSlot* pSlot = AddObjectNameToSceneDatabase(&m_context, nullptr, pObject, nullptr, 0x33);
    m_context.SceneDatabaseTop() = nullptr;
    ASSERT_NE(pSlot, nullptr);
    EXPECT_EQ(pObject->GetStrongCount(), 2u);
    EXPECT_EQ(m_fileA.m_nLockWord.load(), 0x10000000u) << "marked changed and unlocked";
    EXPECT_EQ(pObject->m_pFirstSlot, pSlot);
    ReleaseObjectReference(pObject, nullptr, &m_context);
    DestroyAll(m_fileA);
    EXPECT_EQ(g_intType.m_nDestroyed, 1);
}

TEST_F(SlotTest, ConcurrentAcquisitionsOfOneOnDemandNameMakeOneObject)
{
    ObjectSlot* pSlot = CreateObjectSlot(&m_onDemand, nullptr, &m_context, nullptr, nullptr, 0x66);
    ObjectSlot* pHeld = AcquireObjectByNameHash(&m_context, nullptr, 0x66); // keeps the object alive
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < 500; ++i) {
                ObjectSlot* p = AcquireObjectByNameHash(&m_context, nullptr, 0x66);
                if (p) ReleaseAcquiredObject(p, nullptr, &m_context);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(g_intType.m_nCreated, 1);
    ReleaseAcquiredObject(pHeld, nullptr, &m_context);
    EXPECT_EQ(pSlot->m_pObject, nullptr);
    DestroyAll(m_onDemand);
}

TEST(NameTreeThreads, ThreadsEnteringAndRemovingNamesShareOneTree)
{
    // Each thread names objects of its own scene database in a range of its
    // own, finds them again and lets them go, while the others split and
    // merge the same tree's nodes.
    vexa::CContextLockedMallocAllocator allocator;
    allocator.Init(1 << 24, 4);
    CFrameworkContext context(nullptr);
    context.SetAllocators(&allocator, &allocator, nullptr, nullptr);
    ASSERT_TRUE(CreateObjectNameTree(&context, nullptr, &allocator, 4 * 200));
    std::vector<std::thread> threads;
    std::atomic<int> nMisses{0};
    for (std::uint32_t t = 0; t < 4; ++t) {
        threads.emplace_back([&context, &nMisses, t] {
            ResourceSlot file;
            SceneDatabaseState owner;
            owner.m_pDatabaseFile = &file;
            for (int nRound = 0; nRound < 20; ++nRound) {
                std::vector<ObjectSlot*> slots;
                for (std::uint32_t i = 0; i < 200; ++i) {
                    // Interleaved keys: every thread's names land in the same nodes.
                    ObjectSlot* pSlot = CreateObjectSlot(&owner, nullptr, &context, nullptr, nullptr, 1 + i * 4 + t);
                    if (pSlot)
                        slots.push_back(pSlot);
                }
                for (std::uint32_t i = 0; i < 200; ++i) {
                    ObjectSlot* pSlot = AcquireObjectByNameHash(&context, nullptr, 1 + i * 4 + t);
                    if (pSlot != slots[i])
                        ++nMisses;
                    else
                        ReleaseAcquiredObject(pSlot, nullptr, &context);
                }
                for (ObjectSlot* pSlot : slots)
                    DestroyObjectSlotLocked(pSlot, nullptr, &context);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(nMisses.load(), 0);
    EXPECT_EQ(context.NameTree()->m_nEntryCount, 0u);
    EXPECT_EQ(context.NameTree()->m_nFreeNodes + 1, context.NameTree()->m_nTotalNodes) << "only the root is in use";
    EXPECT_EQ(context.NameTreeLock().load(), 0u);
}

} // namespace
} // namespace pelk
