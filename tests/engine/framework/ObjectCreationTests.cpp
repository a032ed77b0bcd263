#include "engine/framework/ObjectCreation.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkMemory.h"
#include "engine/framework/FrameworkObjectTypes.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace pelk {
namespace {

// A type whose instances are ints. Its build takes two steps (stages 0-3,
// then 4-7); it can be told to refuse creation or fail its build.
class CTestType final : public IObjectTypeInfo {
public:
    CTestType(std::uint32_t nHash, std::uint32_t nBase) : m_nHash(nHash), m_nBase(nBase) {}

    std::vector<PropertyDescriptor> m_properties;
    std::vector<std::uint32_t> m_instanceProperties; // name hashes
    bool m_bRefuse = false;
    bool m_bFailBuild = false;
    int m_nDestroyed = 0;
    const ObjectRecord* m_pSourceSeen = nullptr;

    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                      std::uint32_t nFirst) override
    {
        std::uint32_t n = 0;
        for (; n < nCount && nFirst + n < m_properties.size(); ++n) pOut[n] = m_properties[nFirst + n];
        return n;
    }
    std::string& GetTypeName(std::string& out) override { return out = "Test"; }
    std::uint32_t GetTypeHash() override { return m_nHash; }
    std::uint32_t GetBaseTypeCount() override { return m_nBase ? 1 : 0; }
    std::uint32_t GetBaseTypeHash(std::uint32_t i) override { return i == 0 ? m_nBase : 0; }
    bool CreateInstance(CTask*, CFrameworkContext*, ObjectRecord* pRecord,
                        const CreationParameterList*) override
    {
        if (m_bRefuse) return false;
        pRecord->m_pInstance = new int(3);
        return true;
    }
    bool CreateInstanceWithSource(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                  const CreationParameterList* pParams, ObjectRecord* pSource) override
    {
        m_pSourceSeen = pSource;
        return CreateInstance(pTask, pContext, pRecord, pParams);
    }
    void DestroyInstance(CTask*, CFrameworkContext*, ObjectRecord* pRecord) override
    {
        ++m_nDestroyed;
        delete static_cast<int*>(pRecord->m_pInstance);
        pRecord->m_pInstance = nullptr;
    }
    bool QueryTypeFlag() override { return false; }
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor* pOut, std::uint32_t nCount,
                                              std::uint32_t nFirst) override
    {
        std::uint32_t n = 0;
        for (; n < nCount && nFirst + n < m_instanceProperties.size(); ++n)
            pOut[n] = ParameterDescriptor{0x85000001u, m_instanceProperties[nFirst + n], nullptr,
                                          4u * (nFirst + n)};
        return n;
    }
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

private:
    std::uint32_t m_nHash;
    std::uint32_t m_nBase;
};

constexpr std::uint32_t kTestTypeHash = 0x7100u;

class ObjectCreationTest : public ::testing::Test {
protected:
    ObjectCreationTest() : m_context(nullptr)
    {
        m_allocatorA.Init(1 << 24, 4);
        m_allocatorB.Init(1 << 22, 4);
        m_context.SetAllocators(&m_allocatorA, &m_allocatorB, nullptr, nullptr);
        m_type.m_properties = {{0x04000001u, 0x1111u, "First", ""}};
    }
    ~ObjectCreationTest() override
    {
        if (m_bRegistered) ReleaseTypeRegistry(&m_context);
    }
    // Registers the root, the object category and the test type, keeping
    // property tables (the test type's template then holds its instance
    // properties).
    void RegisterWithTables()
    {
        m_context.ModeWord().fetch_or(kContextModeKeepPropertyTables);
        ASSERT_TRUE(BeginTypeRegistration(&m_context, 8));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kRootTypeHash, &m_root));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kObjectTypeHash, &m_object));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kTestTypeHash, &m_type));
        ASSERT_TRUE(EndTypeRegistration(&m_context));
        m_bRegistered = true;
    }
    std::int64_t Blocks() { return m_allocatorA.GetUsedBlockCount(); }

    vexa::CMallocMemoryAllocator m_allocatorA;
    vexa::CMallocMemoryAllocator m_allocatorB;
    CFrameworkContext m_context;
    CTestType m_root{kRootTypeHash, 0};
    CTestType m_object{kObjectTypeHash, kRootTypeHash};
    CTestType m_type{kTestTypeHash, kObjectTypeHash};
    bool m_bRegistered = false;
};

TEST_F(ObjectCreationTest, WithoutPropertyTablesARecordAndItsInstanceAndOneStrongReference)
{
    ObjectRecord source;
    const CreationParameterList none{};
    ObjectRecord* pRecord = CreateFrameworkObject(&m_context, nullptr, &m_type, none, &source);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(m_type.m_pSourceSeen, &source) << "a source object goes to CreateInstanceWithSource";
    EXPECT_EQ(pRecord->m_pTypeInfo, &m_type);
    EXPECT_NE(pRecord->m_pInstance, nullptr);
    EXPECT_EQ(pRecord->m_nReferenceWord.load(), 0x00010001u);
    EXPECT_EQ(pRecord->m_pPropertyTable, nullptr);
    ReleaseObjectReference(pRecord, nullptr, &m_context);
    EXPECT_EQ(m_type.m_nDestroyed, 1);
    EXPECT_EQ(Blocks(), 0);
}

TEST_F(ObjectCreationTest, ARefusedCreationLeavesNothingBehind)
{
    RegisterWithTables();
    const std::int64_t nBlocks = Blocks();
    m_type.m_bRefuse = true;
    const std::uint32_t nValue = 5;
    const CreationParameter parameter{0x85000001u, 0x2222u, "Extra", nullptr, &nValue};
    EXPECT_EQ(CreateFrameworkObject(&m_context, nullptr, &m_type, {1, &parameter}, nullptr), nullptr);
    EXPECT_EQ(Blocks(), nBlocks);
    EXPECT_EQ(CreateFrameworkObject(&m_context, nullptr, nullptr, {}, nullptr), nullptr);
}

TEST_F(ObjectCreationTest, RecordHeldParametersAreCopiedIntoTheRecordAndListedWithTheTemplateSorted)
{
    m_type.m_instanceProperties = {0x9000u, 0x3000u};
    RegisterWithTables();
    const std::uint8_t byteValue = 0x7f;
    const double doubleValue = 2.5;
    const std::uint32_t declaredValue = 11;
    const std::uint16_t shorts[3] = {1, 2, 3};
    const CreationParameter parameters[] = {
        {0x81000001u, 0x5000u, "Byte", "", &byteValue},          // not declared (bit 31)
        {0x04000001u, 0x1111u, "First", "", &declaredValue},     // declared: the type consumes it
        {0x09000001u, 0x3000u, "Double", nullptr, &doubleValue}, // no description: record-held
        {0x03000003u, 0x0100u, "Shorts", nullptr, shorts},
    };
    ObjectRecord* pRecord = CreateFrameworkObject(&m_context, nullptr, &m_type, {4, parameters}, nullptr);
    ASSERT_NE(pRecord, nullptr);
    const PropertyTable* pTable = pRecord->m_pPropertyTable;
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->m_nCount, 5u) << "two template properties and three record-held parameters";
    const std::vector<std::uint32_t> keys(pTable->m_pKeys, pTable->m_pKeys + pTable->m_nCount);
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{0x0100u, 0x3000u, 0x3000u, 0x5000u, 0x9000u}));
    EXPECT_EQ(pTable->m_ppDescriptors[1]->m_nFlags, 0x85000001u)
        << "a template descriptor keeps its place before an equal key";
    EXPECT_EQ(pTable->m_ppDescriptors[4]->m_nOffset, 0u);

    struct Case {
        std::uint32_t nPlace;
        std::uint32_t nFlags;
        const void* pValue;
        std::size_t nBytes;
        std::size_t nAlignment;
    };
    const Case cases[] = {
        {0, 0xc3000003u, shorts, 6, 2},
        {2, 0xc9000001u, &doubleValue, 8, 8},
        {3, 0xc1000001u, &byteValue, 1, 1},
    };
    for (const Case& c : cases) {
        const ParameterDescriptor* pDescriptor = pTable->m_ppDescriptors[c.nPlace];
        EXPECT_EQ(pDescriptor->m_nFlags, c.nFlags) << c.nPlace;
        EXPECT_NE(pDescriptor->m_nFlags & kParameterInRecord, 0u);
        const void* pValue = GetParameterValueAddress(pRecord, pDescriptor);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pValue) % c.nAlignment, 0u) << c.nPlace;
        EXPECT_EQ(std::memcmp(pValue, c.pValue, c.nBytes), 0) << c.nPlace;
    }
    EXPECT_STREQ(static_cast<const char*>(pTable->m_ppDescriptors[0]->m_pNameWord), "Shorts");
    EXPECT_EQ(FindEntryByKey(*pTable, 0x1111u), nullptr) << "a declared parameter is not kept";
    ReleaseObjectReference(pRecord, nullptr, &m_context);
}

TEST_F(ObjectCreationTest, PropertyTablesSortStablyWithOrWithoutTheirBuffers)
{
    // Many pairs (past the stack work area) with repeated keys; once with
    // the engine's shared memory for the radix sort, once without.
    for (const bool bEngine : {false, true}) {
        SCOPED_TRACE(bEngine ? "radix sort" : "in-place sort");
        testsupport::CTempFolder folder;
        std::unique_ptr<testsupport::CEngineFixture> engine;
        if (bEngine) {
            engine = std::make_unique<testsupport::CEngineFixture>(folder.Path());
            ASSERT_TRUE(engine->IsReady());
            void* pProbe = AllocateSharedMemory(nullptr, 16);
            ASSERT_NE(pProbe, nullptr) << "the radix sort's buffer can be had";
            FreeSharedMemory(pProbe);
        }
        std::mt19937 random(3);
        const std::uint32_t nCount = 1500;
        std::vector<std::uint32_t> keys(nCount);
        std::vector<ParameterDescriptor> descriptors(nCount);
        std::vector<ParameterDescriptor*> pointers(nCount);
        for (std::uint32_t i = 0; i < nCount; ++i) {
            keys[i] = random() % 2 ? random() % 50 : random();
            descriptors[i].m_nNameHash = keys[i];
            pointers[i] = &descriptors[i];
        }
        PropertyTable table;
        BuildPropertyTable(table, &m_context, keys.data(), pointers.data(), nCount);
        EXPECT_EQ(table.m_nCount, nCount);
        for (std::uint32_t i = 0; i < nCount; ++i) {
            EXPECT_EQ(pointers[i]->m_nNameHash, keys[i]);
            if (i > 0) {
                ASSERT_LE(keys[i - 1], keys[i]) << i;
                if (keys[i - 1] == keys[i]) {
                    ASSERT_LT(pointers[i - 1], pointers[i]) << "equal keys keep their order";
                }
            }
        }
        EXPECT_NE(FindEntryByKey(table, keys[777]), nullptr);
        EXPECT_EQ(m_allocatorB.GetUsedBlockCount(), 0);
    }
}

TEST_F(ObjectCreationTest, TheDependencyParameterHoldsTheNamedObjectUntilTheRecordGoes)
{
    RegisterWithTables();
    ASSERT_TRUE(CreateObjectNameTree(&m_context, nullptr, &m_allocatorA, 16));
    SceneDatabaseState owner;
    ResourceSlot file;
    owner.m_pDatabaseFile = &file;
    ObjectRecord* pTarget = CreateFrameworkObject(&m_context, nullptr, &m_type, {}, nullptr);
    ObjectSlot* pSlot = CreateObjectSlot(&owner, nullptr, &m_context, pTarget, nullptr, 0x4444u);
    ASSERT_NE(pSlot, nullptr);

    struct Case {
        std::uint32_t nFlags;
        const char* pszDescription;
        std::uint32_t nName;
        bool bDepends;
    };
    const Case cases[] = {
        {0x85000001u, nullptr, 0x4444u, true},
        {0x85000001u, nullptr, 0x5555u, false}, // no such name
        {0x84000001u, nullptr, 0x4444u, false}, // not unsigned
        {0x85000002u, nullptr, 0x4444u, false}, // two elements
    };
    for (const Case& c : cases) {
        const std::uint32_t names[2] = {c.nName, c.nName};
        const CreationParameter parameter{c.nFlags, kDependencyObjectParameterHash, "Dep", c.pszDescription,
                                          names};
        ObjectRecord* pRecord = CreateFrameworkObject(&m_context, nullptr, &m_type, {1, &parameter}, nullptr);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->m_pDependencyObject, c.bDepends ? pTarget : nullptr) << std::hex << c.nFlags;
        EXPECT_EQ(pTarget->GetStrongCount(), c.bDepends ? 2u : 1u);
        ReleaseObjectReference(pRecord, nullptr, &m_context);
        EXPECT_EQ(pTarget->GetStrongCount(), 1u) << "the dependency goes with the record's instance";
        EXPECT_EQ(pTarget->GetReferenceCount(), 1u) << "the acquisition's plain reference was given back";
    }
    DestroyObjectSlotLocked(pSlot, nullptr, &m_context);
    EXPECT_EQ(m_type.m_nDestroyed, 5);
}

TEST_F(ObjectCreationTest, ObjectWithParameterSetsTheFirstPropertyAndNeedsARegisteredType)
{
    RegisterWithTables();
    EXPECT_EQ(CreateObjectWithParameter(&m_context, nullptr, 9, nullptr), nullptr);
    EXPECT_EQ(CreateTaskGraphObject(&m_context, nullptr, 0x1234u), nullptr) << "TaskGraph is not registered";
    EXPECT_EQ(CreateRenderGraphObject(&m_context, nullptr, 0x1234u), nullptr);
    m_type.m_properties[0].m_pszSecondText = nullptr; // kept in the record, so the value shows
    ObjectRecord* pRecord = CreateObjectWithParameter(&m_context, nullptr, 0xabcdu, &m_type);
    ASSERT_NE(pRecord, nullptr);
    ParameterDescriptor** ppEntry = FindEntryByKey(*pRecord->m_pPropertyTable, 0x1111u);
    ASSERT_NE(ppEntry, nullptr);
    std::uint32_t nValue = 0;
    std::memcpy(&nValue, GetParameterValueAddress(pRecord, *ppEntry), 4);
    EXPECT_EQ(nValue, 0xabcdu);
    ReleaseObjectReference(pRecord, nullptr, &m_context);
}

// ---- The framework's own types ------------------------------------------------

class FrameworkTypesTest : public ObjectCreationTest {
protected:
    FrameworkTypesTest()
    {
        CreateObjectNameTree(&m_context, nullptr, &m_allocatorA, 32);
        m_owner.m_pDatabaseFile = &m_file;
    }
    ~FrameworkTypesTest() override
    {
        while (m_owner.m_pFirstSlot) DestroyObjectSlotLocked(m_owner.m_pFirstSlot, nullptr, &m_context);
    }
    // A test object under the name, held by its slot.
    ObjectRecord* Named(std::uint32_t nName)
    {
        ObjectRecord* pRecord = CreateFrameworkObject(&m_context, nullptr, &m_type, {}, nullptr);
        CreateObjectSlot(&m_owner, nullptr, &m_context, pRecord, nullptr, nName);
        return pRecord;
    }
    ObjectRecord* Create(IObjectTypeInfo* pType, std::uint32_t nPropertyHash,
                         std::vector<std::uint32_t> hashes)
    {
        const CreationParameter parameter{
            MakeValueFlags(kValueUInt32, static_cast<std::uint32_t>(hashes.size())), nPropertyHash, "Names",
            "", hashes.data()};
        return CreateFrameworkObject(&m_context, nullptr, pType, {1, &parameter}, nullptr);
    }
    static const FolderInstance* Folder(const ObjectRecord* pRecord)
    {
        return static_cast<const FolderInstance*>(pRecord->m_pInstance);
    }

    SceneDatabaseState m_owner;
    ResourceSlot m_file;
};

TEST_F(FrameworkTypesTest, TypeInfosDescribeThemselves)
{
    struct Case {
        IObjectTypeInfo* pType;
        const char* pszPath;
        std::uint32_t nHash;
        std::uint32_t nPropertyHash;
        const char* pszProperty;
    };
    const Case cases[] = {
        {GetEmptyObjectTypeInfo(), "TypeInfo::Object::Empty", kEmptyTypeHash, 0, nullptr},
        {GetFolderObjectTypeInfo(), "TypeInfo::Object::Folder", kFolderTypeHash, kObjectNameHashArrayHash,
         "ObjectNameHashArray"},
        {GetResourceKeeperObjectTypeInfo(), "TypeInfo::Object::ResourceKeeper", kResourceKeeperTypeHash,
         kResourceNameHashArrayHash, "ResourceNameHashArray"},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(ComputeNameHash(c.pszPath), c.nHash) << c.pszPath;
        EXPECT_EQ(c.pType->GetTypeHash(), c.nHash);
        EXPECT_EQ(std::string("TypeInfo::Object::") + c.pType->GetTypeName(name), c.pszPath);
        EXPECT_EQ(c.pType->GetBaseTypeCount(), 1u);
        EXPECT_EQ(c.pType->GetBaseTypeHash(0), kObjectTypeHash);
        EXPECT_EQ(c.pType->GetBaseTypeHash(1), 0u);
        PropertyDescriptor descriptor;
        const bool bHasProperty = c.pszProperty != nullptr;
        EXPECT_EQ(c.pType->FindProperty(c.nPropertyHash, descriptor), bHasProperty);
        if (bHasProperty) {
            EXPECT_EQ(ComputeNameHash(c.pszProperty), c.nPropertyHash);
            EXPECT_EQ(descriptor.m_nFlags, 0x05000000u);
        }
    }
}

TEST_F(FrameworkTypesTest, AnEmptyObjectIsBuiltAtCreation)
{
    ObjectRecord* pRecord = CreateFrameworkObject(&m_context, nullptr, GetEmptyObjectTypeInfo(), {}, nullptr);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->m_pInstance, GetEmptyObjectMarker());
    EXPECT_TRUE(pRecord->IsBuilt());
    ReleaseObjectReference(pRecord, nullptr, &m_context);
}

TEST_F(FrameworkTypesTest, AFolderHoldsItsNamedObjectsAndBuildsThemInOrder)
{
    ObjectRecord* pA = Named(0xa);
    ObjectRecord* pC = Named(0xc);
    ObjectRecord* pFolder = Create(GetFolderObjectTypeInfo(), kObjectNameHashArrayHash, {0xa, 0xb, 0xc});
    ASSERT_NE(pFolder, nullptr);
    ASSERT_EQ(Folder(pFolder)->m_nCount, 3u);
    EXPECT_EQ(Folder(pFolder)->m_ppObjects[0], pA);
    EXPECT_EQ(Folder(pFolder)->m_ppObjects[1], nullptr) << "b is not in the tree";
    EXPECT_EQ(Folder(pFolder)->m_ppObjects[2], pC);
    EXPECT_EQ(pA->m_nReferenceWord.load(), 0x00020002u)
        << "a strong reference of the folder's; the acquisition's is back";
    EXPECT_EQ(pFolder->GetBuildStages(), 0x0fe00000u) << "one build stage left";

    int nSteps = 0;
    while (!StepObjectBuild(pFolder, nullptr, &m_context)) ++nSteps;
    EXPECT_EQ(nSteps, 2) << "a's second step, then c's";
    EXPECT_TRUE(pA->IsBuilt());
    EXPECT_TRUE(pC->IsBuilt());
    EXPECT_NE(pFolder->m_pInstance, nullptr);

    ReleaseObjectReference(pFolder, nullptr, &m_context);
    EXPECT_EQ(pA->GetStrongCount(), 1u);
    EXPECT_EQ(pC->GetStrongCount(), 1u);
}

TEST_F(FrameworkTypesTest, AFolderFailsWhenAHeldObjectEndsWithoutInstance)
{
    Named(0xa);
    ObjectRecord* pFolder = Create(GetFolderObjectTypeInfo(), kObjectNameHashArrayHash, {0xa});
    m_type.m_bFailBuild = true;
    EXPECT_TRUE(StepObjectBuild(pFolder, nullptr, &m_context));
    EXPECT_EQ(pFolder->m_pInstance, nullptr);
    EXPECT_TRUE(pFolder->IsBuilt());
    ReleaseObjectHandle(pFolder, nullptr, &m_context); // its instance is gone; only the record is left
    EXPECT_EQ(m_type.m_nDestroyed, 1);
}

TEST_F(FrameworkTypesTest, AResourceKeeperHoldsAUseOfEachResourceAndBuildsWhenAllAreLoaded)
{
    const std::uint32_t keys[] = {0x100, 0x200, 0x300};
    ASSERT_TRUE(BuildResourceTableSlots(m_context.Resources(), &m_context, keys, nullptr, nullptr, 3));
    ResourceSlot* pFirst = FindResourceSlot(m_context.Resources(), 0x100);
    ResourceSlot* pSecond = FindResourceSlot(m_context.Resources(), 0x300);

    const std::int64_t nBlocks = Blocks();
    EXPECT_EQ(Create(GetResourceKeeperObjectTypeInfo(), kResourceNameHashArrayHash, {0x100, 0x999}), nullptr);
    EXPECT_EQ(pFirst->GetUseCount(), 0u) << "the uses taken before the missing name are dropped";
    EXPECT_EQ(Blocks(), nBlocks);
    EXPECT_EQ(m_allocatorB.GetUsedBlockCount(), 0);

    ObjectRecord* pKeeper =
        Create(GetResourceKeeperObjectTypeInfo(), kResourceNameHashArrayHash, {0x100, 0x300});
    ASSERT_NE(pKeeper, nullptr);
    EXPECT_EQ(pKeeper->m_pInstance, pKeeper);
    EXPECT_EQ(pFirst->GetUseCount(), 1u);
    EXPECT_EQ(pSecond->GetUseCount(), 1u);
    int data = 0;
    pFirst->m_pData = &data;
    EXPECT_FALSE(StepObjectBuild(pKeeper, nullptr, &m_context));
    pSecond->m_pData = &data;
    EXPECT_TRUE(StepObjectBuild(pKeeper, nullptr, &m_context));
    EXPECT_TRUE(pKeeper->IsBuilt());

    ReleaseObjectReference(pKeeper, nullptr, &m_context);
    EXPECT_EQ(pFirst->GetUseCount(), 0u);
    EXPECT_EQ(pSecond->GetUseCount(), 0u);
    EXPECT_EQ(Blocks(), nBlocks);
}

} // namespace
} // namespace pelk
