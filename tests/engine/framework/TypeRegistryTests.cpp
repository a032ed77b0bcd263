#include "engine/framework/TypeRegistry.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/TypeInfo.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "tests/support/RendererStub.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pelk {
namespace {

constexpr std::uint32_t kFolderHash = 0x63026395u;

// A type info built in memory: its hash, bases, declared properties and
// instance properties.
class CFakeType final : public IObjectTypeInfo {
public:
    CFakeType(std::uint32_t nHash, std::vector<std::uint32_t> bases) : m_nHash(nHash), m_bases(std::move(bases)) {}

    std::vector<std::uint32_t> m_properties;         // name hashes
    std::vector<std::uint32_t> m_instanceProperties; // name hashes
    bool m_bNull = false;
    bool m_bRefuseRegister = false;
    std::vector<std::uint32_t>* m_pUnregistered = nullptr;

    bool OnRegister(CFrameworkContext*) override { return !m_bRefuseRegister; }
    void OnUnregister(CFrameworkContext*) override
    {
        if (m_pUnregistered)
            m_pUnregistered->push_back(m_nHash);
    }
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst) override
    {
        std::uint32_t n = 0;
        for (; n < nCount && nFirst + n < m_properties.size(); ++n)
            pOut[n] = PropertyDescriptor{0x04000001u, m_properties[nFirst + n], "p", ""};
        return n;
    }
    std::string& GetTypeName(std::string& out) override { return out = "Fake"; }
    std::uint32_t GetTypeHash() override { return m_nHash; }
    std::uint32_t GetBaseTypeCount() override { return static_cast<std::uint32_t>(m_bases.size()); }
    std::uint32_t GetBaseTypeHash(std::uint32_t i) override { return m_bases[i]; }
    bool IsNullType() override { return m_bNull; }
    bool CreateInstance(CTask*, CFrameworkContext*, ObjectRecord*, const CreationParameterList*) override
    {
        return false;
    }
    void DestroyInstance(CTask*, CFrameworkContext*, ObjectRecord*) override {}
    bool QueryTypeFlag() override { return false; }
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor* pOut, std::uint32_t nCount,
                                              std::uint32_t nFirst) override
    {
        std::uint32_t n = 0;
        for (; n < nCount && nFirst + n < m_instanceProperties.size(); ++n)
            pOut[n] = ParameterDescriptor{0x85000001u, m_instanceProperties[nFirst + n], nullptr, 8u * (nFirst + n)};
        return n;
    }
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t&, bool&) override { return true; }
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, CreationParameterList**) override { return false; }

private:
    std::uint32_t m_nHash;
    std::vector<std::uint32_t> m_bases;
};

class TypeRegistryTest : public ::testing::Test {
protected:
    TypeRegistryTest() : m_context(nullptr)
    {
        m_allocatorA.Init(1 << 22, 4);
        m_allocatorB.Init(1 << 22, 4);
        m_context.SetAllocators(&m_allocatorA, &m_allocatorB, nullptr, nullptr);
    }
    ~TypeRegistryTest() override
    {
        ReleaseTypeRegistry(&m_context);
        EXPECT_EQ(m_allocatorA.GetUsedBlockCount(), 0);
        EXPECT_EQ(m_allocatorB.GetUsedBlockCount(), 0);
    }
    bool Register(CFakeType& type) { return RegisterTypeInfo(&m_context, type.GetTypeHash(), &type); }

    vexa::CMallocMemoryAllocator m_allocatorA;
    vexa::CMallocMemoryAllocator m_allocatorB;
    CFrameworkContext m_context;
    CFakeType m_root{kRootTypeHash, {}};
    CFakeType m_object{kObjectTypeHash, {kRootTypeHash}};
    CFakeType m_folder{kFolderHash, {kObjectTypeHash}};
};

TEST_F(TypeRegistryTest, RegisteredTypesAreFoundOnlyOnceRegistrationEnds)
{
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 2048));
    EXPECT_NE(m_context.StateWord().load() & kContextStateTypeRegistrationOpen, 0u);
    ASSERT_TRUE(Register(m_root));
    ASSERT_TRUE(Register(m_object));
    ASSERT_TRUE(Register(m_folder));
    EXPECT_EQ(FindTypeInfoByHash(&m_context, kFolderHash), nullptr) << "not searchable while open";
    ASSERT_TRUE(EndTypeRegistration(&m_context));
    EXPECT_EQ(m_context.StateWord().load() & kContextStateTypeRegistrationOpen, 0u);
    EXPECT_EQ(m_context.TypeRegistry().m_registry.m_nCapacity, 3u);

    EXPECT_EQ(FindTypeInfoByHash(&m_context, kRootTypeHash), &m_root);
    EXPECT_EQ(FindTypeInfoByHash(&m_context, kFolderHash), &m_folder);
    EXPECT_EQ(FindTypeInfoByHash(&m_context, 0x12345678u), nullptr);

    EXPECT_TRUE(InheritsFromTypeHash(&m_folder, &m_context, kRootTypeHash)) << "through TypeInfo::Object";
    EXPECT_TRUE(DerivesFromObjectType(&m_folder, &m_context));
    EXPECT_FALSE(InheritsFromTypeHash(&m_folder, &m_context, kFolderHash)) << "not from itself";
    EXPECT_FALSE(DerivesFromObjectType(&m_root, &m_context));
}

// A renderer that notes when it is told the registry is complete, and
// whether the registry could be searched at that moment.
class CRegistrationRenderer final : public testsupport::CRendererStub {
public:
    void OnTypeRegistrationEnded(CFrameworkContext* pContext) override
    {
        m_contexts.push_back(pContext);
        m_bRootFound = FindTypeInfoByHash(pContext, kRootTypeHash) != nullptr;
    }

    std::vector<CFrameworkContext*> m_contexts;
    bool m_bRootFound = false;
};

TEST_F(TypeRegistryTest, TheRendererHearsOnceThatTheRegistryIsComplete)
{
    CRegistrationRenderer renderer;
    m_context.SetRenderer(&renderer);
    EXPECT_FALSE(EndTypeRegistration(&m_context)) << "registration not begun";
    EXPECT_TRUE(renderer.m_contexts.empty()) << "a refused end tells nobody";

    ASSERT_TRUE(BeginTypeRegistration(&m_context, 8));
    ASSERT_TRUE(Register(m_root));
    EXPECT_TRUE(renderer.m_contexts.empty());
    ASSERT_TRUE(EndTypeRegistration(&m_context));
    ASSERT_EQ(renderer.m_contexts.size(), 1u);
    EXPECT_EQ(renderer.m_contexts[0], &m_context);
    EXPECT_TRUE(renderer.m_bRootFound) << "told after the registry became searchable";
    m_context.SetRenderer(nullptr);
}

TEST_F(TypeRegistryTest, RefusalsChangeNothing)
{
    EXPECT_FALSE(Register(m_root)) << "registration not begun";
    EXPECT_FALSE(EndTypeRegistration(&m_context));
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 8));
    EXPECT_FALSE(BeginTypeRegistration(&m_context, 8)) << "already open";
    ASSERT_TRUE(Register(m_root));

    CFakeType orphan{0x0badf00du, {}};
    EXPECT_FALSE(Register(orphan)) << "only the root type may have no base";
    CFakeType twin{kRootTypeHash, {kObjectTypeHash}};
    EXPECT_FALSE(Register(twin)) << "the hash is taken";
    CFakeType refusing{0x1111u, {kRootTypeHash}};
    refusing.m_bRefuseRegister = true;
    EXPECT_FALSE(Register(refusing));
    EXPECT_FALSE(RegisterTypeInfo(&m_context, kTableFillerKey, &m_object));
    EXPECT_FALSE(RegisterTypeInfo(&m_context, 0x2222u, nullptr));

    m_context.StateWord().fetch_or(kContextStateRunLoopStarted);
    EXPECT_FALSE(Register(m_object)) << "the run loop has started";
    EXPECT_FALSE(EndTypeRegistration(&m_context));
    m_context.StateWord().fetch_and(~kContextStateRunLoopStarted);

    ASSERT_TRUE(EndTypeRegistration(&m_context));
    EXPECT_EQ(FindTypeInfoByHash(&m_context, kRootTypeHash), &m_root) << "the first registration stays";
    EXPECT_EQ(m_context.TypeRegistry().m_registry.m_nCount, 1u);
    EXPECT_FALSE(Register(m_object)) << "registration has ended";
    EXPECT_FALSE(BeginTypeRegistration(&m_context, 8)) << "the registry cannot be reopened";
}

TEST_F(TypeRegistryTest, AFullRegistryRefusesTheNextType)
{
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 2048));
    ASSERT_TRUE(Register(m_root));
    std::vector<std::unique_ptr<CFakeType>> types;
    for (std::uint32_t i = 1; i <= 2048; ++i) {
        types.push_back(std::make_unique<CFakeType>(0x10000u + i * 7919u, std::vector<std::uint32_t>{kRootTypeHash}));
        EXPECT_EQ(Register(*types.back()), i < 2048) << i;
    }
    ASSERT_TRUE(EndTypeRegistration(&m_context));
    for (std::uint32_t i = 0; i + 1 < 2048; ++i)
        ASSERT_EQ(FindTypeInfoByHash(&m_context, types[i]->GetTypeHash()), types[i].get());
    EXPECT_EQ(FindTypeInfoByHash(&m_context, types.back()->GetTypeHash()), nullptr);
    ReleaseTypeRegistry(&m_context); // before the types go
}

TEST_F(TypeRegistryTest, TemplateTableHoldsObjectTypesWithInstanceProperties)
{
    m_context.ModeWord().fetch_or(kContextModeKeepPropertyTables);
    m_folder.m_instanceProperties = {0xe21ff09fu, 0x00000005u};
    CFakeType camera{0x7000u, {kObjectTypeHash}};
    camera.m_instanceProperties = {0xaaaa0001u, 0xaaaa0002u, 0xaaaa0003u};
    CFakeType nullType{0x7001u, {kObjectTypeHash}};
    nullType.m_bNull = true;
    nullType.m_instanceProperties = {0x1u};
    CFakeType notObject{0x7002u, {kRootTypeHash}};
    notObject.m_instanceProperties = {0x1u};

    ASSERT_TRUE(BeginTypeRegistration(&m_context, 16));
    for (CFakeType* pType : {&m_root, &m_object, &m_folder, &camera, &nullType, &notObject})
        ASSERT_TRUE(Register(*pType));
    ASSERT_TRUE(EndTypeRegistration(&m_context));

    const TypeTemplate* pFolder = FindTypeTemplate(&m_context, kFolderHash);
    ASSERT_NE(pFolder, nullptr);
    ASSERT_EQ(pFolder->m_nDescriptorCount, 2u);
    EXPECT_EQ(pFolder->m_pDescriptors[0].m_nNameHash, 0xe21ff09fu);
    EXPECT_EQ(pFolder->m_pDescriptors[1].m_nOffset, 8u);
    const TypeTemplate* pCamera = FindTypeTemplate(&m_context, 0x7000u);
    ASSERT_NE(pCamera, nullptr);
    ASSERT_EQ(pCamera->m_nDescriptorCount, 3u);
    EXPECT_EQ(pCamera->m_pDescriptors[2].m_nNameHash, 0xaaaa0003u);
    EXPECT_EQ(FindTypeTemplate(&m_context, kObjectTypeHash), nullptr) << "no instance properties";
    EXPECT_EQ(FindTypeTemplate(&m_context, 0x7001u), nullptr) << "a null type";
    EXPECT_EQ(FindTypeTemplate(&m_context, 0x7002u), nullptr) << "not an object type";
    ReleaseTypeRegistry(&m_context); // before the types go
}

TEST_F(TypeRegistryTest, NoTemplateTableUnlessPropertyTablesAreKept)
{
    m_folder.m_instanceProperties = {0xe21ff09fu};
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 4));
    for (CFakeType* pType : {&m_root, &m_object, &m_folder})
        ASSERT_TRUE(Register(*pType));
    ASSERT_TRUE(EndTypeRegistration(&m_context));
    EXPECT_EQ(FindTypeTemplate(&m_context, kFolderHash), nullptr);
}

TEST_F(TypeRegistryTest, ReleaseUnregistersInSortedHashOrder)
{
    std::vector<std::uint32_t> unregistered;
    for (CFakeType* pType : {&m_root, &m_object, &m_folder})
        pType->m_pUnregistered = &unregistered;
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 4));
    for (CFakeType* pType : {&m_root, &m_object, &m_folder})
        ASSERT_TRUE(Register(*pType));
    ASSERT_TRUE(EndTypeRegistration(&m_context));
    ReleaseTypeRegistry(&m_context);
    EXPECT_EQ(unregistered, (std::vector<std::uint32_t>{kFolderHash, kObjectTypeHash, kRootTypeHash}));
}

TEST_F(TypeRegistryTest, BeginFailsWholeWhenTheArraysCannotBeHad)
{
    vexa::CMallocMemoryAllocator tiny;
    tiny.Init(256, 4);
    m_context.SetAllocators(&m_allocatorA, &tiny, nullptr, nullptr);
    EXPECT_FALSE(BeginTypeRegistration(&m_context, 2048));
    EXPECT_EQ(m_context.StateWord().load() & kContextStateTypeRegistrationOpen, 0u);
    EXPECT_EQ(m_allocatorA.GetUsedBlockCount(), 0) << "the table buffer is given back";
    m_context.SetAllocators(&m_allocatorA, &m_allocatorB, nullptr, nullptr);
    EXPECT_TRUE(BeginTypeRegistration(&m_context, 2048));
    EXPECT_TRUE(EndTypeRegistration(&m_context));
}

TEST_F(TypeRegistryTest, PropertyIndexFindsEveryDeclaredProperty)
{
    CFakeType camera{0x7000u, {kObjectTypeHash}};
    for (std::uint32_t i = 0; i < 20; ++i)
        camera.m_properties.push_back(0x100u + i * 0x1000u);
    PropertyIndex index;
    ASSERT_TRUE(BuildPropertyIndex(index, &camera, &m_context));
    for (std::uint32_t i = 0; i < 20; ++i) {
        PropertyDescriptor descriptor;
        ASSERT_TRUE(FindPropertyIndexed(index, &camera, 0x100u + i * 0x1000u, descriptor));
        EXPECT_EQ(descriptor.m_nNameHash, 0x100u + i * 0x1000u);
    }
    PropertyDescriptor descriptor;
    EXPECT_FALSE(FindPropertyIndexed(index, &camera, 0x101u, descriptor));
    EXPECT_TRUE(camera.FindProperty(0x100u + 5 * 0x1000u, descriptor)) << "the plain search agrees";
    EXPECT_FALSE(camera.FindProperty(0x101u, descriptor));
    FreePropertyIndex(index, &m_context);
    EXPECT_FALSE(FindPropertyIndexed(index, &camera, 0x100u, descriptor));
}

} // namespace
} // namespace pelk
