#include "engine/framework/ListedTypeInfos.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/PendingFrameworkObjectTypes.h"
#include "engine/framework/TaskGraphBuild.h"
#include "engine/framework/TypeRegistration.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/objects/ObjectTypeRegistrars.h"
#include "engine/objects/camera/IndexedObjectTypeInfo.h"
#include "engine/objects/views/CommonViewSettingTypeInfo.h"
#include "engine/script/HostFunctionTable.h"
#include "engine/script/ScriptTypeInfos.h"
#include "engine/script/TemplateObjectTypeInfos.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/TypeRegistryContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace pelk {
namespace {

// What RegisterAllTypeInfos registers once the engine's tables are
// installed: 106 categories, 388 object types (the two behaviour-tree types
// come from the game's AI layer and make 390), 51 resource, 55 render-node,
// 27 task-node, 34 script and 564 host-function types. The material-shader
// types register through a table of their own, which is not installed here.
constexpr std::uint32_t kEngineObjectTypes = 388;
constexpr std::uint32_t kHostFunctionTypes = 564;
constexpr std::uint32_t kEngineRegistered = 106 + kEngineObjectTypes + 51 + 55 + 27 + 34 + kHostFunctionTypes;

constexpr std::uint32_t kCommonViewSettingKey = 0xef3d849du;
constexpr std::uint32_t kPerspectiveKey = 0x23e7c64eu;
constexpr std::uint32_t kOrthoKey = 0x3e35e50au;
constexpr std::uint32_t kParallelLightKey = 0xe01606f4u;
constexpr std::uint32_t kCameraCategoryKey = 0xcf25c2b2u;
constexpr std::uint32_t kSpriteTextKey = 0xbbb90d65u;

int g_application; // stands for the application object handed to the registrars

std::string NameOf(ITypeInfo* pInfo)
{
    std::string name;
    return pInfo->GetTypeName(name);
}

class ObjectTypeListsTest : public ::testing::Test, protected testsupport::CTypeRegistryContext {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InstallEngineTypeRegistrars()); }
    static void TearDownTestSuite() { RemoveEngineTypeRegistrars(); }

    // The registered types in registration order; only while registration
    // is open.
    std::vector<ITypeInfo*> RegistrationOrder()
    {
        TypeRegistryState& state = m_context.TypeRegistry();
        ITypeInfo** ppInfos =
            reinterpret_cast<ITypeInfo**>(state.m_pRegistrationArrays + state.m_registry.m_nCapacity);
        return {ppInfos, ppInfos + state.m_registry.m_nCount};
    }

    // Registers everything and closes registration; the order it took.
    std::vector<ITypeInfo*> RegisterEverything()
    {
        EXPECT_TRUE(BeginTypeRegistration(&m_context, 2048));
        EXPECT_TRUE(RegisterAllTypeInfos(&m_context, &g_application));
        std::vector<ITypeInfo*> order = RegistrationOrder();
        EXPECT_TRUE(EndTypeRegistration(&m_context));
        return order;
    }

    // The root below TypeInfo that the chain of first bases reaches.
    std::uint32_t RootOf(ITypeInfo* pInfo)
    {
        std::uint32_t nHash = pInfo->GetTypeHash();
        for (int nDepth = 0; pInfo != nullptr && nDepth < 16; ++nDepth) {
            if (pInfo->GetBaseTypeHash(0) == kRootTypeHash) return pInfo->GetTypeHash();
            nHash = pInfo->GetBaseTypeHash(0);
            pInfo = FindTypeInfoByHash(&m_context, nHash);
        }
        return 0;
    }

    // Whether a name on the type's path is one whose key was given rather
    // than computed (the renamed names).
    bool PathHasRenamedName(ITypeInfo* pInfo)
    {
        for (int nDepth = 0; pInfo != nullptr && nDepth < 16; ++nDepth) {
            const std::string name = NameOf(pInfo);
            if (name == "VEXA" || name == "V1A" || name.starts_with("Tivor") || name.starts_with("Studio") ||
                name.starts_with("pelk::") || name.starts_with("zud::"))
                return true;
            if (pInfo->GetBaseTypeCount() == 0) break;
            pInfo = FindTypeInfoByHash(&m_context, pInfo->GetBaseTypeHash(0));
        }
        return false;
    }
};

// Each owner's table holds its own types; the registrar tables of all
// layers together cover every concrete type but the host functions.
TEST(ObjectTypeLists, EveryOwnerListsItsTypes)
{
    struct Owner {
        const char* what;
        std::span<const TypeRegistrar> table;
        std::size_t count;
    };
    const Owner owners[] = {
        {"renderer objects", GetRendererTypeRegistrars(), 45},
        {"cameras", GetCameraTypeRegistrars(), 5},
        {"views", GetViewTypeRegistrars(), 7},
        {"models", GetModelTypeRegistrars(), 31},
        {"lights", GetLightTypeRegistrars(), 27},
        {"file-path loaders", GetLoaderTypeRegistrars(), 14},
        {"terrain", GetTerrainTypeRegistrars(), 12},
        {"stage", GetStageTypeRegistrars(), 41},
        {"physics", GetPhysicsTypeRegistrars(), 27},
        {"animation players", GetAnimationTypeRegistrars(), 15},
        {"navigation", GetNavigationTypeRegistrars(), 11},
        {"sprites", GetSpriteTypeRegistrars(), 18},
        {"timelines", GetTimelineTypeRegistrars(), 29},
        {"sound", GetSoundTypeRegistrars(), 33},
        {"loader resources", GetLoaderResourceTypeRegistrars(), 45},
        {"loader task nodes", GetLoaderTaskNodeTypeRegistrars(), 23},
        {"render nodes", GetRenderNodeTypeRegistrars(), 55},
        {"shader render states", GetShaderRenderStateTypeRegistrars(), 49},
        {"animation data", GetAnimationDataTypeRegistrars(), 6},
        // 34 named types, the two graph files and the code objects.
        {"script layer", GetScriptTypeRegistrars(), 37},
        // 16 object types, four resource types, four task nodes.
        {"framework", GetFrameworkTypeRegistrars(), 24},
        {"framework stand-ins", GetPendingFrameworkTypeRegistrars(), 1},
        {"host functions", GetHostFunctionRegistrars(), kHostFunctionTypes},
    };
    std::size_t nTotal = 0;
    std::set<std::pair<std::uint32_t, std::uint32_t>> places;
    for (const Owner& owner : owners) {
        EXPECT_EQ(owner.table.size(), owner.count) << owner.what;
        nTotal += owner.table.size();
        for (const TypeRegistrar& r : owner.table)
            EXPECT_TRUE(places.emplace(r.m_nCategoryHash, r.m_nPosition).second)
                << owner.what << ": two types at one place";
    }
    EXPECT_EQ(GetEngineObjectTypeRegistrarTables().size(), 17u);
    EXPECT_EQ(nTotal + 2 /* behaviour tree */, kConcreteTypeCount);
}

// The kinds add up; every base of every type is a registered type, and the
// path rule reproduces every key whose path holds no renamed name.
TEST_F(ObjectTypeListsTest, RegistersEveryKindAndEveryBaseResolves)
{
    const std::vector<ITypeInfo*> order = RegisterEverything();
    ASSERT_EQ(order.size(), kEngineRegistered);

    std::set<std::uint32_t> categories;
    for (const TypeCategory& c : GetTypeCategories()) categories.insert(c.m_nHash);
    std::map<std::uint32_t, std::uint32_t> kinds;       // root -> types
    std::map<std::uint32_t, std::uint32_t> objectBases; // base count -> object types
    std::map<std::uint32_t, std::uint32_t> resourceBases;
    std::uint32_t nScriptTypes = 0, nHostFunctions = 0, nComputed = 0, nGiven = 0;
    for (ITypeInfo* pInfo : order) {
        const std::uint32_t nKey = pInfo->GetTypeHash();
        EXPECT_EQ(FindTypeInfoByHash(&m_context, nKey), pInfo);
        for (std::uint32_t i = 0; i < pInfo->GetBaseTypeCount(); ++i)
            EXPECT_NE(FindTypeInfoByHash(&m_context, pInfo->GetBaseTypeHash(i)), nullptr)
                << NameOf(pInfo) << i;
        EXPECT_EQ(pInfo->GetBaseTypeHash(pInfo->GetBaseTypeCount()), 0u) << NameOf(pInfo);
        std::string description = "x";
        EXPECT_EQ(pInfo->GetTypeDescription(description), "") << NameOf(pInfo);
        if (categories.contains(nKey)) continue;
        // The host functions' keys are the printed ones, none of them the
        // hash of its path.
        if (pInfo->GetBaseTypeHash(0) == 0xf0a9bf72u) {
            EXPECT_TRUE(pInfo->IsNullType()) << NameOf(pInfo);
            ++nHostFunctions;
            continue;
        }

        if (PathHasRenamedName(pInfo)) {
            ++nGiven;
        } else {
            EXPECT_EQ(ComputeTypePathHash(pInfo, &m_context), nKey)
                << NameOf(pInfo) << " " << std::hex << nKey;
            ++nComputed;
        }
        const std::uint32_t nRoot = RootOf(pInfo);
        if (pInfo->IsNullType()) {
            EXPECT_EQ(nRoot, kObjectTypeHash) << NameOf(pInfo);
            ++nScriptTypes;
            continue;
        }
        ++kinds[nRoot];
        if (nRoot == kObjectTypeHash) ++objectBases[pInfo->GetBaseTypeCount()];
        if (nRoot == 0x286ad296u) ++resourceBases[pInfo->GetBaseTypeCount()];
    }
    EXPECT_EQ(kinds[kObjectTypeHash], kEngineObjectTypes);
    EXPECT_EQ(kinds[0x286ad296u], 51u); // resources
    EXPECT_EQ(kinds[0x25cb51c0u], 55u); // render nodes
    EXPECT_EQ(kinds[0x8bafd56fu], 27u); // task nodes
    EXPECT_EQ(nScriptTypes, 34u);
    EXPECT_EQ(nHostFunctions, kHostFunctionTypes);
    // 42 object types have more than one base; the behaviour tree's manager
    // (one base) and root node (two bases) are the game's.
    EXPECT_EQ((std::map<std::uint32_t, std::uint32_t>{{1, 347}, {2, 39}, {3, 2}}), objectBases);
    EXPECT_EQ((std::map<std::uint32_t, std::uint32_t>{{1, 37}, {2, 9}, {3, 5}}), resourceBases);
    // The keys of the 45 loader resources under the renamed resource
    // category, of 27 object types with a renamed name on their path and of
    // the 34 script types named in the script's own namespaces.
    EXPECT_EQ(nGiven, 45u + 27u + 34u);
    EXPECT_EQ(nComputed, kEngineRegistered - 106 - kHostFunctionTypes - nGiven);
}

// After each category come as many concrete types as its count says, save
// the behaviour-tree types not installed here; the
// categories come in their order.
TEST_F(ObjectTypeListsTest, ConcreteTypesFollowTheirCategoryInOrder)
{
    const std::vector<ITypeInfo*> order = RegisterEverything();
    std::map<std::uint32_t, std::uint32_t> expected;
    for (const TypeCategory& c : GetTypeCategories()) expected[c.m_nHash] = c.m_nConcreteCount;
    expected[0xd0d2419fu] -= 2;   // BehaviorTree: the game's two types
    std::vector<std::uint32_t> categoryOrder;
    std::map<std::uint32_t, std::uint32_t> found;
    std::uint32_t nCurrent = 0;
    for (ITypeInfo* pInfo : order) {
        const std::uint32_t nKey = pInfo->GetTypeHash();
        if (expected.contains(nKey) && !found.contains(nKey)) {
            categoryOrder.push_back(nKey);
            nCurrent = nKey;
            found[nKey] = 0;
            continue;
        }
        ++found[nCurrent];
    }
    EXPECT_EQ(found, expected);
    ASSERT_EQ(categoryOrder.size(), GetTypeCategories().size());
    for (std::size_t i = 0; i < categoryOrder.size(); ++i)
        EXPECT_EQ(categoryOrder[i], GetTypeCategories()[i].m_nHash) << i;
    // Within a group, this kind's types come before the object types: the
    // Sound2 group holds 14 resources, then Empty, Folder, ResourceKeeper.
    auto at = std::find_if(order.begin(), order.end(),
                           [](ITypeInfo* p) { return p->GetTypeHash() == 0xd8e6b4c7u; });
    ASSERT_GE(std::distance(at, order.end()), std::ptrdiff_t{18});
    EXPECT_TRUE(dynamic_cast<IResourceTypeInfo*>(*(at + 14)) != nullptr);
    EXPECT_EQ(NameOf(*(at + 15)), "Empty");
}

// Keys, names and bases of the types other code names most.
TEST_F(ObjectTypeListsTest, TellingTypesHaveTheirKeysNamesAndBases)
{
    RegisterEverything();
    struct Case {
        std::uint32_t key;
        const char* name;
        std::vector<std::uint32_t> bases;
    };
    const Case cases[] = {
        {0x821ee447u, "Frame", {0x0a0f16bau}},
        {0xaf57014du, "TaskGraph", {0x60040ad6u}},
        {0x60985f9eu, "RenderGraph", {0x60040ad6u}},
        {0x8687085eu, "DeferredShading2Pass", {0xadc31eb6u}},
        {0x3b6f1dabu, "V1A", {0xea9062b4u}},
        {0x0ab9b5ddu, "Point", {0x4c70ce4du, 0x6ff0b438u}},
        {kSpriteTextKey, "SpriteText", {0x3390f7d7u, 0x7e4788feu, 0xe2715252u}},
        {0xc4b9b28du, "WorldPQ", {0xc5cdd5e0u, 0x6ff0b438u}},
        {0xe736b039u, "WorldPQ", {0x08a6f746u, 0x6ff0b438u}},
        {kOrthoKey, "Ortho", {kCameraCategoryKey}},
        {0x31826cbeu, "Light", {0x8c78eb48u}},
        {kCommonViewSettingKey, "CommonViewSetting", {0x97af26fdu}},
        {0x97af26fdu, "View", {0x0e63fcf8u, 0x0996edc2u}},
        {0xe0d88e3fu, "Code", {0x059adff2u, 0xb79204f9u}},
        {0x82a3f186u, "TivorFilePathBasedTextures", {0x313b08dbu, 0x3059b9c3u}},
        {0xa30eb4c8u, "TivorFilePathBased", {0x3b6f1dabu}},
        {0xdac911d7u, "TivorCommonSetting", {kObjectTypeHash}},
        // Resources.
        {0xbf6b52c7u, "NameDatabaseFile", {0x6961f4a5u}},
        {0x20a6a0bbu, "ObjectDatabaseFile", {0x6961f4a5u}},
        {0xdbcb74a9u, "OIDBindTableCSVFile", {0x61f67564u, 0xc087e8d0u, 0xf02f31abu}},
        {0x1ab40ae8u, "OIDBindTableBinaryFile", {0x61f67564u, 0xf02f31abu}},
        {0x56d8dedau, "ShaderBindTableCSVFile", {0x61f67564u, 0xc087e8d0u}},
        {0x5599aa51u, "PSCLFile", {0x61f67564u}},
        // Render nodes: two lie under 3D though registered in other groups.
        {0x406cb6ffu, "SSAO", {0xc0783d31u}},
        {0xc41f73b1u, "PrepareThinSurfaceBSDF", {0xc0783d31u}},
        {0xc10c91f9u, "RenderGraph", {0xc0783d31u}},
        {0x7aeb0b64u, "Player", {0x102c2d45u}},
        // Task nodes: Print hangs under the root, three are named Update.
        {0x61594302u, "SimpleCameraManipulate", {0x4ae68451u}},
        {0xf4c0f0c2u, "Print", {0x8bafd56fu}},
        {0xfca55b21u, "Update", {0x1ca6caaau}},
        {0xe947ec4au, "Update", {0x789ef4e1u}},
        {0xde934b70u, "Update", {0x6747e239u}},
    };
    for (const Case& c : cases) {
        ITypeInfo* pInfo = FindTypeInfoByHash(&m_context, c.key);
        ASSERT_NE(pInfo, nullptr) << c.name;
        EXPECT_EQ(NameOf(pInfo), c.name);
        EXPECT_EQ(pInfo->GetTypeHash(), c.key) << c.name;
        std::vector<std::uint32_t> bases;
        for (std::uint32_t i = 0; i < pInfo->GetBaseTypeCount(); ++i)
            bases.push_back(pInfo->GetBaseTypeHash(i));
        EXPECT_EQ(bases, c.bases) << c.name;
        EXPECT_FALSE(pInfo->IsNullType()) << c.name;
    }
}

// A type with three bases derives from each of them (base 2 is an object
// type), and a base that is not on the path still counts.
TEST_F(ObjectTypeListsTest, DerivationTestsFollowEveryBase)
{
    RegisterEverything();
    ITypeInfo* pSpriteText = FindTypeInfoByHash(&m_context, kSpriteTextKey);
    ASSERT_NE(pSpriteText, nullptr);
    for (const std::uint32_t nBase : {0x3390f7d7u, 0x7e4788feu, 0xe2715252u, 0x0e63fcf8u, kObjectTypeHash})
        EXPECT_TRUE(InheritsFromTypeHash(pSpriteText, &m_context, nBase)) << std::hex << nBase;
    EXPECT_FALSE(InheritsFromTypeHash(pSpriteText, &m_context, 0x6ff0b438u)); // Chain
    EXPECT_FALSE(InheritsFromTypeHash(pSpriteText, &m_context, kSpriteTextKey));

    ITypeInfo* pFileTextures = FindTypeInfoByHash(&m_context, 0x82a3f186u);
    ASSERT_NE(pFileTextures, nullptr);
    EXPECT_TRUE(InheritsFromTypeHash(pFileTextures, &m_context, 0x3059b9c3u)); // Textures, through base 1
    // The collision-shaped sound emitters hang under object types.
    ITypeInfo* pEmitter = FindTypeInfoByHash(
        &m_context, ComputeNameHash("TypeInfo::Object::3D::Placeable::Collision::Box::SoundEmitterBox"));
    ASSERT_NE(pEmitter, nullptr);
    EXPECT_TRUE(InheritsFromTypeHash(pEmitter, &m_context,
                                     ComputeNameHash("TypeInfo::Object::3D::Placeable::Collision")));
}

// The common view settings come last and keep the application object; a
// registry one type short lacks exactly them.
TEST_F(ObjectTypeListsTest, CommonViewSettingIsLastAndKeepsTheApplication)
{
    const std::vector<ITypeInfo*> order = RegisterEverything();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back()->GetTypeHash(), kCommonViewSettingKey);
    auto* pSettings = dynamic_cast<CCommonViewSettingTypeInfo*>(order.back());
    ASSERT_NE(pSettings, nullptr);
    EXPECT_EQ(pSettings->GetApplication(), &g_application);
    // The first object type is the frame clock, after the two categories
    // that precede it.
    std::size_t nFirstObject = 0;
    while (nFirstObject < order.size() &&
           (order[nFirstObject]->IsNullType() || RootOf(order[nFirstObject]) != kObjectTypeHash))
        ++nFirstObject;
    ASSERT_LT(nFirstObject, order.size());
    EXPECT_EQ(order[nFirstObject]->GetTypeHash(), 0x821ee447u);

    testsupport::CTypeRegistryContext shortOne;
    ASSERT_TRUE(BeginTypeRegistration(&shortOne.m_context, kEngineRegistered - 1));
    EXPECT_FALSE(RegisterAllTypeInfos(&shortOne.m_context, nullptr));
    EXPECT_EQ(shortOne.RegisteredCount(), kEngineRegistered - 1);
    ASSERT_TRUE(EndTypeRegistration(&shortOne.m_context));
    EXPECT_EQ(FindTypeInfoByHash(&shortOne.m_context, kCommonViewSettingKey), nullptr);
    EXPECT_NE(FindTypeInfoByHash(&shortOne.m_context, 0x8c78eb48u), nullptr); // DopeSheet
    // The object the first registration kept stays.
    auto* pKept =
        dynamic_cast<CCommonViewSettingTypeInfo*>(FindTypeInfoByHash(&m_context, kCommonViewSettingKey));
    ASSERT_NE(pKept, nullptr);
    EXPECT_EQ(pKept->GetApplication(), &g_application);
}

// The indexed types build their property index from the context's
// allocator when registered; without that memory the registration is
// refused, and RegisterAllTypeInfos stops at the first of them.
TEST(ObjectTypeLists, IndexedTypeIsRefusedWhenItsIndexMemoryFails)
{
    ASSERT_TRUE(InstallEngineTypeRegistrars());
    testsupport::CCountingAllocator allocatorA;
    testsupport::CCountingAllocator allocatorB;
    {
        CFrameworkContext context(nullptr);
        context.SetAllocators(&allocatorA, &allocatorB, nullptr, nullptr);
        ASSERT_TRUE(BeginTypeRegistration(&context, 2048));
        allocatorA.FailAfter(0);
        EXPECT_FALSE(RegisterAllTypeInfos(&context, nullptr));
        TypeRegistryState& state = context.TypeRegistry();
        const std::uint32_t nCount = state.m_registry.m_nCount;
        ASSERT_GT(nCount, 0u);
        // The camera category went in; its first type, the perspective
        // camera, did not.
        EXPECT_EQ(state.m_pRegistrationArrays[nCount - 1], kCameraCategoryKey);
        for (std::uint32_t i = 0; i < nCount; ++i) EXPECT_NE(state.m_pRegistrationArrays[i], kPerspectiveKey);

        // The ortho camera's registrar alone: refused, then accepted once
        // memory is back, with its index built.
        const TypeRegistrar* pOrtho = nullptr;
        for (const TypeRegistrar& r : GetCameraTypeRegistrars())
            if (r.m_nCategoryHash == kCameraCategoryKey && r.m_nPosition == 1) pOrtho = &r;
        ASSERT_NE(pOrtho, nullptr);
        EXPECT_FALSE(pOrtho->m_pRegister(&context, nullptr, nullptr));
        EXPECT_EQ(state.m_registry.m_nCount, nCount);
        allocatorA.FailAfter(-1);
        ASSERT_TRUE(pOrtho->m_pRegister(&context, nullptr, nullptr));
        EXPECT_FALSE(pOrtho->m_pRegister(&context, nullptr, nullptr)); // the key is taken
        ASSERT_TRUE(EndTypeRegistration(&context));
        auto* pInfo = dynamic_cast<CIndexedObjectTypeInfo*>(FindTypeInfoByHash(&context, kOrthoKey));
        ASSERT_NE(pInfo, nullptr);
        EXPECT_TRUE(pInfo->HasPropertyIndex());
        PropertyDescriptor descriptor;
        EXPECT_FALSE(pInfo->FindProperty(ComputeNameHash("FovY"), descriptor));
        ReleaseTypeRegistry(&context);
        EXPECT_FALSE(pInfo->HasPropertyIndex());
    }
    EXPECT_EQ(allocatorA.GetLiveBlocks(), 0);
    RemoveEngineTypeRegistrars();
}

// One type info serves every context of the process. A second context
// registering an indexed type uses the index of the first and leaves its
// memory alone; once the first is released, look-ups search the list.
TEST(ObjectTypeLists, IndexedTypeSharedByTwoContextsStaysWithItsBuilder)
{
    const TypeRegistrar* pOrtho = nullptr;
    for (const TypeRegistrar& r : GetCameraTypeRegistrars())
        if (r.m_nPosition == 1) pOrtho = &r;
    ASSERT_NE(pOrtho, nullptr);
    testsupport::CCountingAllocator firstA, firstB, secondA, secondB;
    CFrameworkContext first(nullptr);
    CFrameworkContext second(nullptr);
    first.SetAllocators(&firstA, &firstB, nullptr, nullptr);
    second.SetAllocators(&secondA, &secondB, nullptr, nullptr);
    for (CFrameworkContext* pContext : {&first, &second}) {
        ASSERT_TRUE(BeginTypeRegistration(pContext, 8));
        ASSERT_TRUE(pOrtho->m_pRegister(pContext, nullptr, nullptr));
        ASSERT_TRUE(EndTypeRegistration(pContext));
    }
    auto* pInfo = dynamic_cast<CIndexedObjectTypeInfo*>(FindTypeInfoByHash(&second, kOrthoKey));
    ASSERT_NE(pInfo, nullptr);
    EXPECT_TRUE(pInfo->HasPropertyIndex());
    EXPECT_EQ(secondA.GetLiveBlocks(), 1); // the registry only
    ReleaseTypeRegistry(&second);
    EXPECT_TRUE(pInfo->HasPropertyIndex()); // still the first's
    EXPECT_EQ(secondA.GetLiveBlocks(), 0);

    ASSERT_TRUE(BeginTypeRegistration(&second, 8));
    ASSERT_TRUE(pOrtho->m_pRegister(&second, nullptr, nullptr));
    ASSERT_TRUE(EndTypeRegistration(&second));
    ReleaseTypeRegistry(&first);
    EXPECT_EQ(firstA.GetLiveBlocks(), 0);
    EXPECT_FALSE(pInfo->HasPropertyIndex());
    PropertyDescriptor descriptor;
    EXPECT_FALSE(pInfo->FindProperty(ComputeNameHash("FovY"), descriptor));
    ReleaseTypeRegistry(&second);
    EXPECT_EQ(secondA.GetLiveBlocks(), 0);
}

// The stand-ins answer identity and the properties their rows list, and
// refuse to make anything.
TEST_F(ObjectTypeListsTest, StandInsRefuseInstancesAndAnswerTheirProperties)
{
    RegisterEverything();
    // An object type: creation refused, the record left without instance.
    auto* pLight = dynamic_cast<IObjectTypeInfo*>(FindTypeInfoByHash(&m_context, 0x0ab9b5ddu));
    ASSERT_NE(pLight, nullptr);
    ObjectRecord record;
    int instance = 0;
    record.m_pInstance = &instance;
    EXPECT_FALSE(pLight->CreateInstance(nullptr, &m_context, &record, nullptr));
    EXPECT_EQ(record.m_pInstance, nullptr);

    // The three indexed types carry their index while registered.
    for (const std::uint32_t nKey : {kPerspectiveKey, kOrthoKey, kParallelLightKey}) {
        auto* pIndexed = dynamic_cast<CIndexedObjectTypeInfo*>(FindTypeInfoByHash(&m_context, nKey));
        ASSERT_NE(pIndexed, nullptr) << std::hex << nKey;
        EXPECT_TRUE(pIndexed->HasPropertyIndex());
    }

    // Resources: only the two streams read directly; ModelData lists three
    // properties.
    std::uint32_t nDirect = 0;
    for (const std::uint32_t nKey : {0xf2529cabu, 0x0d34474du, 0x563bdef1u, 0xafbec60cu, 0xea08af85u}) {
        auto* pResource = dynamic_cast<IResourceTypeInfo*>(FindTypeInfoByHash(&m_context, nKey));
        ASSERT_NE(pResource, nullptr) << std::hex << nKey;
        EXPECT_EQ(pResource->CreateInstance(nullptr, nullptr, nullptr), nullptr);
        nDirect += pResource->QueryTypeFlag() ? 1 : 0;
    }
    EXPECT_EQ(nDirect, 2u);
    ITypeInfo* pModelData = FindTypeInfoByHash(&m_context, 0x563bdef1u);
    PropertyDescriptor descriptors[4];
    ASSERT_EQ(pModelData->EnumerateProperties(descriptors, 4, 0), 3u);
    EXPECT_STREQ(descriptors[0].m_pszName, "OIDResourceNameHash");
    EXPECT_EQ(descriptors[0].m_nNameHash, 0xd2d2d5afu);
    EXPECT_STREQ(descriptors[1].m_pszName, "EnableModelGroupBuffer");
    EXPECT_STREQ(descriptors[2].m_pszName, "ShadowCasterAlphaThreshold");
    EXPECT_EQ(descriptors[2].m_nFlags, 0x04000001u);
    EXPECT_EQ(pModelData->EnumerateProperties(descriptors, 4, 3), 0u);
    PropertyDescriptor found;
    EXPECT_TRUE(pModelData->FindProperty(ComputeNameHash("EnableModelGroupBuffer"), found));
    EXPECT_EQ(found.m_nFlags, 0x05000001u);
    ITypeInfo* pObjectDatabase = FindTypeInfoByHash(&m_context, 0x20a6a0bbu);
    ASSERT_TRUE(pObjectDatabase->FindProperty(ComputeNameHash("Flag"), found));
    EXPECT_EQ(found.m_nFlags, 0x01000001u);

    // Stand-in object types list the properties their owners declare.
    ITypeInfo* pPlacedEffect = FindTypeInfoByHash(&m_context, 0x8cc8b8c6u);
    PropertyDescriptor all[24];
    ASSERT_EQ(pPlacedEffect->EnumerateProperties(all, 24, 0), 21u);
    EXPECT_EQ(all[0].m_nNameHash, 0x8597dc73u);
    EXPECT_STREQ(all[7].m_pszName, "Flag");
    EXPECT_EQ(all[18].m_nFlags, 0x08000003u); // WorldScale, three floats
    EXPECT_EQ(pPlacedEffect->EnumerateProperties(all, 24, 20), 1u);
    ITypeInfo* pGrid = FindTypeInfoByHash(&m_context, 0x9100fe3cu);
    ASSERT_TRUE(pGrid->FindProperty(ComputeNameHash("CellUnitSize"), found));
    EXPECT_EQ(found.m_nFlags, 0x05000002u);
    EXPECT_FALSE(pGrid->FindProperty(ComputeNameHash("TID"), found));

    // A task node: no node.
    auto* pSimulate = dynamic_cast<ITaskNodeTypeInfo*>(FindTypeInfoByHash(&m_context, 0x0fa8f324u));
    ASSERT_NE(pSimulate, nullptr);
    const CreationParameterList noParameters;
    EXPECT_EQ(pSimulate->CreateNode(nullptr, &m_context, noParameters), nullptr);
}

} // namespace
} // namespace pelk
