#include "engine/framework/Containers.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/TypeRegistration.h"
#include "tests/engine/framework/FrameworkObjectsFixture.h"
#include "tests/support/TypeRegistryContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace pelk {
namespace {

using testing_objects::CFrameworkObjectsTest;

class ArrayObjectTest : public CFrameworkObjectsTest {
protected:
    ObjectRecord* CreateArray(std::vector<std::uint32_t> maxLength, std::vector<std::uint32_t> extend,
                              std::vector<std::uint32_t> names = {})
    {
        std::vector<CreationParameter> parameters;
        if (!maxLength.empty()) parameters.push_back(UInt32s(kArrayMaxLengthHash, maxLength));
        if (!extend.empty()) parameters.push_back(UInt32s(kArrayExtendLengthHash, extend));
        if (!names.empty()) parameters.push_back(UInt32s(kNodeObjectNameHashArrayHash, names));
        return Create(GetArrayObjectTypeInfo(), parameters);
    }
    static CArrayContainer& List(ObjectRecord* pArray)
    {
        return *static_cast<CArrayContainer*>(static_cast<IListContainer*>(pArray->m_pInstance));
    }
    static std::vector<ObjectRecord*> Entries(CArrayContainer& list)
    {
        std::vector<ObjectRecord*> entries;
        const std::uint32_t nCount = list.Lock();
        for (std::uint32_t i = 0; i < nCount; ++i) entries.push_back(list.GetAtLocked(i));
        list.Unlock();
        return entries;
    }
    // Unnamed elements, each with one strong reference for the test.
    std::vector<ObjectRecord*> MakeElements(std::size_t nCount)
    {
        std::vector<ObjectRecord*> records;
        for (std::size_t i = 0; i < nCount; ++i) records.push_back(MakeElement());
        return records;
    }
    void Release(const std::vector<ObjectRecord*>& records)
    {
        for (ObjectRecord* pRecord : records) ReleaseObjectReference(pRecord, nullptr, &m_context);
    }
};

TEST_F(ArrayObjectTest, CreationTakesTheLengthsAndListsTheNamedObjectsThatExistInOrder)
{
    ObjectRecord* pPlain = CreateArray({}, {});
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(List(pPlain).GetCapacity(), 16u);
    EXPECT_EQ(List(pPlain).GetCount(), 0u);
    EXPECT_EQ(List(pPlain).GetExtendLength(), 16u);
    EXPECT_EQ(pPlain->GetBuildStages(), 0x0fe00000u) << "stage 0 is the elements' build";
    EXPECT_TRUE(StepObjectBuild(pPlain, nullptr, &m_context));
    EXPECT_TRUE(pPlain->IsBuilt());
    ReleaseObjectReference(pPlain, nullptr, &m_context);

    // Twenty names, of which 0x103 and 0x10c name nothing; more than one
    // batch of sixteen.
    std::vector<std::uint32_t> names;
    std::vector<ObjectRecord*> expected;
    for (std::uint32_t i = 0; i < 20; ++i) {
        names.push_back(0x100 + i);
        if (i != 3 && i != 12) expected.push_back(MakeNamed(0x100 + i));
    }
    ObjectRecord* pArray = CreateArray({16}, {}, names);
    ASSERT_NE(pArray, nullptr);
    EXPECT_EQ(List(pArray).GetCapacity(), 20u) << "room for every name";
    EXPECT_EQ(Entries(List(pArray)), expected);
    EXPECT_EQ(expected[0]->m_nReferenceWord.load(), 0x00010002u)
        << "the slot's strong reference and the array's plain one; the acquisition's is back";
    ReleaseObjectReference(pArray, nullptr, &m_context);
    EXPECT_EQ(expected[0]->m_nReferenceWord.load(), 0x00010001u);
}

TEST_F(ArrayObjectTest, AddRangeGrowsByWholeExtendSteps)
{
    struct Case {
        std::uint32_t maxLength, extend, filled, added, capacity;
    };
    const Case cases[] = {
        {16, 4, 16, 5, 24},                      // two steps of four cover five
        {16, 4, 12, 4, 16},                      // fits exactly: no growth
        {16, 16, 16, 1, 32}, {16, 0, 16, 3, 19}, // a step of 0 grows by one at a time
        {0, 5, 0, 2, 5},                         // no storage at first
    };
    for (const Case& c : cases) {
        ObjectRecord* pArray = CreateArray({c.maxLength}, {c.extend});
        ASSERT_NE(pArray, nullptr);
        CArrayContainer& list = List(pArray);
        const std::vector<ObjectRecord*> first = MakeElements(c.filled);
        const std::vector<ObjectRecord*> second = MakeElements(c.added);
        ASSERT_TRUE(list.AddRange(first.data(), c.filled));
        ASSERT_TRUE(list.AddRange(second.data(), c.added));
        EXPECT_EQ(list.GetCapacity(), c.capacity) << c.maxLength << " + " << c.extend;
        ASSERT_EQ(list.GetCount(), c.filled + c.added);
        if (c.added != 0) {
            EXPECT_EQ(list.GetAt(c.filled + c.added - 1), second.back());
            EXPECT_EQ(second.back()->m_nReferenceWord.load(), 0x00010002u);
        }
        ReleaseObjectReference(pArray, nullptr, &m_context);
        EXPECT_EQ(second.back()->m_nReferenceWord.load(), 0x00010001u);
        Release(first);
        Release(second);
    }
}

TEST_F(ArrayObjectTest, AFailedGrowthAddsNothing)
{
    ObjectRecord* pArray = CreateArray({2}, {2});
    CArrayContainer& list = List(pArray);
    const std::vector<ObjectRecord*> records = MakeElements(3);
    ASSERT_TRUE(list.AddRange(records.data(), 2));
    m_allocatorC.FailAfter(0);
    EXPECT_FALSE(list.Add(records[2]));
    EXPECT_FALSE(AddObjectToListContainer(&list, nullptr, &m_context, records[2]));
    m_allocatorC.FailAfter(-1);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetCapacity(), 2u);
    EXPECT_EQ(records[2]->GetReferenceCount(), 1u) << "no count taken by a refused add";
    // Null pointers are stored as they come, without a count.
    ObjectRecord* const withNull[] = {nullptr, records[2]};
    ASSERT_TRUE(list.AddRange(withNull, 2));
    EXPECT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.GetAt(2), nullptr);
    ReleaseObjectReference(pArray, nullptr, &m_context);
    Release(records);
}

TEST_F(ArrayObjectTest, AnAddKeepsOneEntryPerObjectAndReusesThePlaceOfAGoneOne)
{
    ObjectRecord* pArray = CreateArray({4}, {4});
    CArrayContainer& list = List(pArray);
    const std::vector<ObjectRecord*> records = MakeElements(5);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(AddObjectToListContainer(&list, nullptr, &m_context, records[i]));
    EXPECT_TRUE(AddObjectToListContainer(&list, nullptr, &m_context, records[1]));
    EXPECT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(records[1]->GetReferenceCount(), 2u) << "a duplicate add takes no count";

    // Entry 2's object is destroyed; the array's count keeps its record.
    ObjectRecord* const pGone = records[2];
    AddObjectHandle(pGone); // the test's own look at the record
    ReleaseObjectReference(pGone, nullptr, &m_context);
    ASSERT_EQ(pGone->m_pInstance, nullptr);
    ASSERT_TRUE(AddObjectToListContainer(&list, nullptr, &m_context, records[4]));
    EXPECT_EQ(Entries(list), (std::vector<ObjectRecord*>{records[0], records[1], records[4], records[3]}));
    EXPECT_EQ(pGone->m_nReferenceWord.load(), 0x00000001u)
        << "the array's count on the gone object is dropped";
    ReleaseObjectHandle(pGone, nullptr, &m_context);

    // A released entry is a free place too; a full array grows by one step.
    ReleaseListContainerEntryAt(&list, nullptr, &m_context, 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetCount(), 4u);
    ASSERT_TRUE(AddObjectToListContainer(&list, nullptr, &m_context, records[0]));
    EXPECT_EQ(list.GetAt(0), records[0]);
    ObjectRecord* pExtra = MakeElement();
    ASSERT_TRUE(AddObjectToListContainer(&list, nullptr, &m_context, pExtra));
    EXPECT_EQ(list.GetCount(), 5u);
    EXPECT_EQ(list.GetCapacity(), 8u);
    EXPECT_FALSE(AddObjectToListContainer(&list, nullptr, &m_context, nullptr));

    ReleaseObjectReference(pArray, nullptr, &m_context);
    for (ObjectRecord* pRecord : {records[0], records[1], records[3], records[4], pExtra}) {
        EXPECT_EQ(pRecord->m_nReferenceWord.load(), 0x00010001u);
        ReleaseObjectReference(pRecord, nullptr, &m_context);
    }
}

TEST_F(ArrayObjectTest, RemovalsMoveTheLaterEntriesDownAndIgnoreWhatIsNotThere)
{
    ObjectRecord* pArray = CreateArray({}, {});
    CArrayContainer& list = List(pArray);
    const std::vector<ObjectRecord*> r = MakeElements(5);
    ObjectRecord* pStranger = MakeElement();
    ASSERT_TRUE(list.AddRange(r.data(), 5));
    EXPECT_EQ(GetLastListContainerEntry(&list), r[4]);

    RemoveObjectFromListContainer(&list, nullptr, &m_context, r[1]);
    EXPECT_EQ(Entries(list), (std::vector<ObjectRecord*>{r[0], r[2], r[3], r[4]}));
    EXPECT_EQ(r[1]->GetReferenceCount(), 1u);
    RemoveObjectFromListContainer(&list, nullptr, &m_context, pStranger);
    RemoveListContainerEntryAt(&list, nullptr, &m_context, 4);
    ReleaseListContainerEntryAt(&list, nullptr, &m_context, 4);
    EXPECT_EQ(list.GetCount(), 4u) << "index 4 is past the count";

    RemoveListContainerEntryAt(&list, nullptr, &m_context, 0);
    EXPECT_EQ(Entries(list), (std::vector<ObjectRecord*>{r[2], r[3], r[4]}));
    ReleaseListContainerEntryAt(&list, nullptr, &m_context, 2);
    EXPECT_EQ(Entries(list), (std::vector<ObjectRecord*>{r[2], r[3], nullptr}));
    EXPECT_EQ(GetLastListContainerEntry(&list), nullptr);
    EXPECT_EQ(r[4]->GetReferenceCount(), 1u);
    RemoveListContainerEntryAt(&list, nullptr, &m_context, 2);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(99), nullptr);

    list.Clear(nullptr, &m_context);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetCapacity(), 16u) << "storage is kept";
    EXPECT_EQ(GetLastListContainerEntry(&list), nullptr);
    for (ObjectRecord* pRecord : r) EXPECT_EQ(pRecord->GetReferenceCount(), 1u);
    ReleaseObjectReference(pArray, nullptr, &m_context);
    Release(r);
    ReleaseObjectReference(pStranger, nullptr, &m_context);
}

TEST_F(ArrayObjectTest, RemoveDetachedDropsNullsAndGoneObjectsKeepingTheOrder)
{
    ObjectRecord* pArray = CreateArray({}, {});
    CArrayContainer& list = List(pArray);
    ObjectRecord* pA = MakeElement();
    ObjectRecord* pB = MakeElement();
    ObjectRecord* pC = MakeElement();
    ObjectRecord* const entries[] = {pA, nullptr, pB, pC};
    ASSERT_TRUE(list.AddRange(entries, 4));
    const int nDestroyedBefore = m_elementType.m_nDestroyed;
    ReleaseObjectReference(pB, nullptr, &m_context); // instance gone, the array's count keeps the record
    ASSERT_EQ(m_elementType.m_nDestroyed, nDestroyedBefore + 1);
    list.RemoveDetached(nullptr, &m_context);
    EXPECT_EQ(Entries(list), (std::vector<ObjectRecord*>{pA, pC}));
    // pB's record went with the array's count; AddressSanitizer sees any
    // later touch.
    ReleaseObjectReference(pArray, nullptr, &m_context);
    ReleaseObjectReference(pA, nullptr, &m_context);
    ReleaseObjectReference(pC, nullptr, &m_context);
}

TEST_F(ArrayObjectTest, GetRangeClampsToTheEntriesThere)
{
    ObjectRecord* pArray = CreateArray({}, {});
    CArrayContainer& list = List(pArray);
    const std::vector<ObjectRecord*> r = MakeElements(5);
    ASSERT_TRUE(list.AddRange(r.data(), 5));
    struct Case {
        std::uint32_t start, count;
        bool flag;
        int first; // index of the first entry, -1: null
        std::uint32_t word;
    };
    const Case cases[] = {
        {0, 5, false, 0, 0x01000005u},
        {1, 2, false, 1, 0x01000002u},
        {3, 99, true, 3, 0x81000002u},
        {5, 1, false, -1, 0x01000000u},
        {9, 1, true, -1, 0x81000000u},
        {2, 0, false, -1, 0x01000000u},
        {0xffffffffu, 0xffffffffu, false, -1, 0x01000000u},
    };
    for (const Case& c : cases) {
        ObjectArrayRef range;
        list.GetRange(range, c.start, c.count, c.flag);
        EXPECT_EQ(range.m_nWord, c.word) << c.start << "+" << c.count;
        if (c.first < 0) {
            EXPECT_EQ(range.m_ppObjects, nullptr) << c.start << "+" << c.count;
        } else {
            ASSERT_NE(range.m_ppObjects, nullptr);
            EXPECT_EQ(range.m_ppObjects[0], r[static_cast<std::size_t>(c.first)]);
        }
    }
    ReleaseObjectReference(pArray, nullptr, &m_context);
    Release(r);
}

TEST_F(ArrayObjectTest, TheArrayIsBuiltOnceEveryElementIs)
{
    const std::vector<ObjectRecord*> r = {MakeNamed(0x21), MakeNamed(0x22)};
    ObjectRecord* pArray = CreateArray({}, {}, {0x21, 0x22});
    ASSERT_NE(pArray, nullptr);
    ObjectRecord* pStack = Create(GetStackObjectTypeInfo(), {});
    ASSERT_TRUE(List(pArray).Add(pStack)) << "a stack's build never completes its stages, yet reports done";
    ASSERT_TRUE(List(pArray).Add(pArray)) << "an array listing itself must not wait for itself";
    EXPECT_FALSE(StepObjectBuild(pArray, nullptr, &m_context)) << "each element has one stage step left";
    EXPECT_FALSE(pArray->IsBuilt());
    EXPECT_TRUE(StepObjectBuild(pArray, nullptr, &m_context));
    EXPECT_TRUE(pArray->IsBuilt());
    EXPECT_TRUE(r[0]->IsBuilt());
    EXPECT_TRUE(r[1]->IsBuilt());
    RemoveObjectFromListContainer(&List(pArray), nullptr, &m_context, pArray);
    ReleaseObjectReference(pArray, nullptr, &m_context);
    ReleaseObjectReference(pStack, nullptr, &m_context);
}

TEST_F(ArrayObjectTest, AFailedCreationKeepsNoStorageAndNoCount)
{
    ObjectRecord* pNamed = MakeNamed(0x31);
    // Refused at the entry storage, then at the container itself.
    for (int nAllowed : {0, 1}) {
        m_allocatorC.FailAfter(nAllowed);
        EXPECT_EQ(CreateArray({}, {}, {0x31}), nullptr) << nAllowed;
        m_allocatorC.FailAfter(-1);
        EXPECT_EQ(pNamed->m_nReferenceWord.load(), 0x00010001u) << nAllowed;
        EXPECT_EQ(m_allocatorC.GetLiveBlocks(), 0) << nAllowed;
    }
}

TEST_F(ArrayObjectTest, ContainersOnSeveralThreadsShareRecords)
{
    const std::vector<ObjectRecord*> shared = MakeElements(8);
    std::vector<ObjectRecord*> arrays;
    for (int i = 0; i < 4; ++i) arrays.push_back(CreateArray({1}, {1}));
    std::vector<std::thread> threads;
    for (ObjectRecord* pArray : arrays) {
        threads.emplace_back([&, pArray] {
            CArrayContainer& list = List(pArray);
            for (int round = 0; round < 200; ++round) {
                for (ObjectRecord* pRecord : shared)
                    AddObjectToListContainer(&list, nullptr, &m_context, pRecord);
                for (ObjectRecord* pRecord : shared)
                    RemoveObjectFromListContainer(&list, nullptr, &m_context, pRecord);
            }
            list.AddRange(shared.data(), static_cast<std::uint32_t>(shared.size()));
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (ObjectRecord* pRecord : shared) EXPECT_EQ(pRecord->m_nReferenceWord.load(), 0x00010005u);
    for (ObjectRecord* pArray : arrays) ReleaseObjectReference(pArray, nullptr, &m_context);
    Release(shared);
}

// ---- Stack ------------------------------------------------------------------

class StackObjectTest : public CFrameworkObjectsTest {
protected:
    ObjectRecord* CreateStack(std::vector<std::uint32_t> maxDepth, std::vector<std::uint32_t> extend)
    {
        std::vector<CreationParameter> parameters;
        if (!maxDepth.empty()) parameters.push_back(UInt32s(kStackMaxDepthHash, maxDepth));
        if (!extend.empty()) parameters.push_back(UInt32s(kStackExtendDepthHash, extend));
        return Create(GetStackObjectTypeInfo(), parameters);
    }
    static CObjectStack& Stack(ObjectRecord* pRecord)
    {
        return *static_cast<CObjectStack*>(pRecord->m_pInstance);
    }
};

TEST_F(StackObjectTest, PushPopAndGrowth)
{
    ObjectRecord* pRecord = CreateStack({2}, {3});
    ASSERT_NE(pRecord, nullptr);
    CObjectStack& stack = Stack(pRecord);
    EXPECT_EQ(stack.GetCapacity(), 2u);
    EXPECT_EQ(stack.Pop(nullptr, &m_context), nullptr) << "an empty stack";

    ObjectRecord* pA = MakeElement();
    ObjectRecord* pB = MakeElement();
    ObjectRecord* pC = MakeElement();
    ASSERT_TRUE(stack.Push(&m_context, pA));
    ASSERT_TRUE(stack.Push(&m_context, pB));
    ASSERT_TRUE(stack.Push(&m_context, pC));
    EXPECT_EQ(stack.GetCapacity(), 5u) << "one extend step";
    EXPECT_EQ(stack.GetDepth(), 3u);
    EXPECT_EQ(stack.GetAt(3), nullptr);
    EXPECT_EQ(pC->m_nReferenceWord.load(), 0x00020002u) << "a reference and a strong one";

    // The stack keeps its objects alive on its own.
    ReleaseObjectReference(pB, nullptr, &m_context);
    EXPECT_NE(pB->m_pInstance, nullptr);

    AddObjectReference(pC); // popped objects are the caller's to hold
    EXPECT_EQ(stack.Pop(nullptr, &m_context), pC);
    EXPECT_EQ(pC->m_nReferenceWord.load(), 0x00020002u);
    EXPECT_EQ(stack.GetDepth(), 2u);

    m_allocatorC.FailAfter(0);
    ASSERT_TRUE(stack.Push(&m_context, pC)) << "room left: no growth needed";
    ObjectRecord* pD = MakeElement();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(stack.Push(&m_context, pD));
    EXPECT_FALSE(stack.Push(&m_context, pD)) << "full, and the growth is refused";
    m_allocatorC.FailAfter(-1);
    EXPECT_EQ(stack.GetDepth(), 5u);
    EXPECT_EQ(pD->GetStrongCount(), 3u);
    EXPECT_FALSE(stack.Push(&m_context, nullptr));

    ReleaseObjectReference(pRecord, nullptr, &m_context);
    EXPECT_EQ(pA->m_nReferenceWord.load(), 0x00010001u);
    EXPECT_EQ(pC->m_nReferenceWord.load(), 0x00020002u);
    ReleaseObjectReference(pA, nullptr, &m_context);
    ReleaseObjectReference(pC, nullptr, &m_context);
    ReleaseObjectReference(pC, nullptr, &m_context);
    ReleaseObjectReference(pD, nullptr, &m_context);
}

TEST_F(StackObjectTest, ReplaceTakesTheTopmostEntryOfTheOldObject)
{
    ObjectRecord* pRecord = CreateStack({}, {});
    CObjectStack& stack = Stack(pRecord);
    ObjectRecord* pA = MakeNamed(0x41); // named: released through its slot
    ObjectRecord* pB = MakeElement();
    ObjectRecord* pNew = MakeElement();
    for (ObjectRecord* pEntry : {pA, pB, pA}) ASSERT_TRUE(stack.Push(&m_context, pEntry));
    ASSERT_TRUE(stack.Replace(nullptr, &m_context, pA, pNew));
    EXPECT_EQ(stack.GetAt(2), pNew);
    EXPECT_EQ(stack.GetAt(0), pA);
    EXPECT_EQ(pA->GetStrongCount(), 2u);
    EXPECT_EQ(pNew->GetStrongCount(), 2u);
    EXPECT_FALSE(stack.Replace(nullptr, &m_context, MakeNamed(0x42), pNew)) << "not on the stack";
    ASSERT_TRUE(stack.Replace(nullptr, &m_context, pB, pB)) << "an object replacing itself stays alive";
    EXPECT_NE(pB->m_pInstance, nullptr);
    EXPECT_EQ(pB->GetStrongCount(), 2u);

    stack.Clear(nullptr, &m_context);
    EXPECT_EQ(stack.GetDepth(), 0u);
    EXPECT_EQ(pA->GetStrongCount(), 1u);
    EXPECT_EQ(pB->GetStrongCount(), 1u);
    EXPECT_EQ(pNew->GetStrongCount(), 1u);
    ReleaseObjectReference(pRecord, nullptr, &m_context);
    ReleaseObjectReference(pB, nullptr, &m_context);
    ReleaseObjectReference(pNew, nullptr, &m_context);
}

TEST_F(StackObjectTest, TheBuildReportsDoneButNeverMarksItsFirstStage)
{
    ObjectRecord* pRecord = CreateStack({}, {});
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(Stack(pRecord).GetCapacity(), 16u);
    EXPECT_EQ(Stack(pRecord).GetExtendDepth(), 16u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(StepObjectBuild(pRecord, nullptr, &m_context));
        EXPECT_EQ(pRecord->GetBuildStages(), 0x0fe00000u);
    }
    ReleaseObjectReference(pRecord, nullptr, &m_context);

    for (int nAllowed : {0, 1}) {
        m_allocatorC.FailAfter(nAllowed);
        EXPECT_EQ(CreateStack({}, {}), nullptr) << nAllowed;
        m_allocatorC.FailAfter(-1);
        EXPECT_EQ(m_allocatorC.GetLiveBlocks(), 0) << nAllowed;
    }
}

// ---- Types ------------------------------------------------------------------

TEST(ContainerTypes, TypeInfosDescribeThemselves)
{
    struct Case {
        IObjectTypeInfo* pType;
        const char* pszPath;
        std::uint32_t nHash, nBase;
        std::vector<std::pair<const char*, std::uint32_t>> properties; // name, flags
    };
    const Case cases[] = {
        {GetArrayObjectTypeInfo(),
         "TypeInfo::Object::Container::List::Array",
         kArrayTypeHash,
         kListTypeHash,
         {{"ArrayMaxLength", 0x05000001u},
          {"ArrayExtendLength", 0x05000001u},
          {"NodeObjectNameHashArray", 0x05000000u}}},
        {GetStackObjectTypeInfo(),
         "TypeInfo::Object::Container::Stack",
         kStackTypeHash,
         kContainerTypeHash,
         {{"StackMaxDepth", 0x05000001u}, {"StackExtendDepth", 0x05000001u}}},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(ComputeNameHash(c.pszPath), c.nHash) << c.pszPath;
        EXPECT_EQ(c.pType->GetTypeHash(), c.nHash);
        EXPECT_TRUE(std::string(c.pszPath).ends_with("::" + c.pType->GetTypeName(name)));
        EXPECT_EQ(c.pType->GetBaseTypeCount(), 1u);
        EXPECT_EQ(c.pType->GetBaseTypeHash(0), c.nBase);
        EXPECT_TRUE(c.pType->QueryTypeFlag());
        PropertyDescriptor properties[4];
        ASSERT_EQ(c.pType->EnumerateProperties(properties, 4, 0), c.properties.size());
        for (std::size_t i = 0; i < c.properties.size(); ++i) {
            EXPECT_STREQ(properties[i].m_pszName, c.properties[i].first);
            EXPECT_EQ(properties[i].m_nNameHash, ComputeNameHash(c.properties[i].first));
            EXPECT_EQ(properties[i].m_nFlags, c.properties[i].second);
        }
        EXPECT_EQ(c.pType->EnumerateProperties(properties, 4, 1), c.properties.size() - 1);
    }
    EXPECT_EQ(ComputeNameHash("TypeInfo::Object::Container::List"), kListTypeHash);
}

// A type named by hash with one base.
class CDerivedType final : public ITypeInfo {
public:
    CDerivedType(std::uint32_t nHash, std::uint32_t nBase) : m_nHash(nHash), m_nBase(nBase) {}
    std::uint32_t EnumerateProperties(PropertyDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    std::string& GetTypeName(std::string& out) override { return out = "Derived"; }
    std::uint32_t GetTypeHash() override { return m_nHash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t) override { return m_nBase; }

private:
    std::uint32_t m_nHash, m_nBase;
};

TEST(ContainerTypes, TypeTestsWalkTheRegisteredBases)
{
    CDerivedType fromArray(0x5001u, kArrayTypeHash);
    CDerivedType fromFromArray(0x5002u, 0x5001u);
    CDerivedType unregisteredBase(0x5003u, 0x5999u);
    testsupport::CTypeRegistryContext registry; // released before the types above go
    CFrameworkContext* pContext = &registry.m_context;
    ASSERT_TRUE(BeginTypeRegistration(pContext, 2048));
    ASSERT_TRUE(RegisterAllTypeInfos(pContext, nullptr));
    for (CDerivedType* pType : {&fromArray, &fromFromArray, &unregisteredBase})
        ASSERT_TRUE(RegisterTypeInfo(pContext, pType->GetTypeHash(), pType));
    ASSERT_TRUE(EndTypeRegistration(pContext));
    EXPECT_EQ(FindTypeInfoByHash(pContext, kArrayTypeHash), GetArrayObjectTypeInfo());
    EXPECT_EQ(FindTypeInfoByHash(pContext, kStackTypeHash), GetStackObjectTypeInfo());
    EXPECT_EQ(ComputeTypePathHash(GetArrayObjectTypeInfo(), pContext), kArrayTypeHash);
    EXPECT_EQ(ComputeTypePathHash(GetStackObjectTypeInfo(), pContext), kStackTypeHash);

    using Test = bool (*)(ITypeInfo*, CFrameworkContext*);
    const Test tests[] = {&InheritsFromType3A683488,     &InheritsFromArray,     &InheritsFromStack,
                          &IsOrInheritsFromType3A683488, &IsOrInheritsFromArray, &IsOrInheritsFromStack};
    struct Case {
        ITypeInfo* pType;
        bool answers[6]; // in the order of the tests above
    };
    const Case cases[] = {
        {FindTypeInfoByHash(pContext, kListTypeHash), {false, false, false, true, false, false}},
        {GetArrayObjectTypeInfo(), {true, false, false, true, true, false}},
        {GetStackObjectTypeInfo(), {false, false, false, false, false, true}},
        {&fromArray, {true, true, false, true, true, false}},
        {&fromFromArray, {true, true, false, true, true, false}},
        {&unregisteredBase, {false, false, false, false, false, false}},
        {nullptr, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(tests[i](c.pType, pContext), c.answers[i])
                << (c.pType ? c.pType->GetTypeHash() : 0u) << " test " << i;
    }
}

} // namespace
} // namespace pelk
