#include "engine/framework/ClockObjects.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkObjectTypes.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/PendingFrameworkObjectTypes.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/TypeRegistration.h"
#include "engine/framework/TypeRegistry.h"
#include "tests/support/TypeRegistryContext.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {
namespace {

constexpr std::uint32_t kPlaceableHash = 0x3390f7d7u;
constexpr std::uint32_t kPhysicsHash = 0x4aaa9100u;
constexpr std::uint32_t kConstraintHash = 0x8a5f23e3u;
constexpr std::uint32_t kEntityUnitHash = 0xc48ecc39u;
constexpr std::uint32_t kTextureHash = 0xb672faa2u;
constexpr std::uint32_t kResourceSystemHash = 0x6961f4a5u;

class TypeRegistrationTest : public ::testing::Test, protected testsupport::CTypeRegistryContext {};

std::string NameOf(ITypeInfo* pInfo)
{
    std::string name;
    return pInfo->GetTypeName(name);
}

TEST(TypeCategories, OrderCountsAndTreeAgreeWithThePaths)
{
    const auto categories = GetTypeCategories();
    ASSERT_EQ(categories.size(), kTypeCategoryCount);
    EXPECT_EQ(categories[0].m_nHash, kRootTypeHash);

    std::map<std::string_view, std::uint32_t> hashByPath;
    std::map<std::uint32_t, std::string_view> pathByHash;
    std::uint32_t nConcrete = 0;
    for (const TypeCategory& c : categories) {
        nConcrete += c.m_nConcreteCount;
        EXPECT_TRUE(hashByPath.emplace(c.m_pszPath, c.m_nHash).second) << c.m_pszPath;
        EXPECT_TRUE(pathByHash.emplace(c.m_nHash, c.m_pszPath).second) << c.m_pszPath;
    }
    EXPECT_EQ(nConcrete, kConcreteTypeCount);

    std::uint32_t nTwoBases = 0;
    for (const TypeCategory& c : categories) {
        const std::string_view path(c.m_pszPath);
        const std::size_t at = path.rfind("::");
        EXPECT_STREQ(c.m_pszLabel, at == std::string_view::npos ? c.m_pszPath : c.m_pszPath + at + 2);
        if (at == std::string_view::npos) {
            EXPECT_EQ(c.m_nBase0, 0u);
            continue;
        }
        // Base 0 is the category one level up the path, wherever it stands
        // in the order.
        ASSERT_TRUE(hashByPath.contains(path.substr(0, at))) << path;
        EXPECT_EQ(c.m_nBase0, hashByPath[path.substr(0, at)]) << path;
        if (c.m_nBase1 != 0) {
            ++nTwoBases;
            EXPECT_EQ(c.m_nBase1, kPlaceableHash) << path;
        }
    }
    EXPECT_EQ(nTwoBases, 2u);
}

TEST(TypeCategories, KeysEqualTheNameHashOfTheirPathsWhereNoNameWasRenamed)
{
    struct Case {
        const char* path;
        std::uint32_t hash;
    };
    const Case cases[] = {
        {"", 0u},
        {"TID", 0x00200571u},
        {"ViewID", 0x9075eda0u},
        {"TypeInfo", 0xeaa73d68u},
        {"TypeInfo::Object::Script::HostFunction", 0xf0a9bf72u},
        {"TypeInfo::Object::3D::Placeable", 0x3390f7d7u},
        {"TypeInfo::Object::Physics::Constraint", 0x8a5f23e3u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeNameHash(c.path), c.hash) << c.path;
        // Taken in pieces, the hash is the same.
        TypePathHashState state;
        const std::string_view path(c.path);
        AppendNameHash(state, path.substr(0, path.size() / 2));
        AppendNameHash(state, path.substr(path.size() / 2));
        EXPECT_EQ(state.m_nHash, c.hash) << c.path;
        EXPECT_EQ(state.m_nLength, path.size());
    }
}

TEST_F(TypeRegistrationTest, RegistersEveryCategoryInOrderAndTheFrameworkTypes)
{
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 2048));
    ASSERT_TRUE(RegisterAllTypeInfos(&m_context, nullptr));
    const std::uint32_t nRegistered = RegisteredCount();
    EXPECT_EQ(nRegistered, kTypeCategoryCount + GetFrameworkTypeRegistrars().size() +
                               GetPendingFrameworkTypeRegistrars().size());
    ASSERT_TRUE(EndTypeRegistration(&m_context));

    for (const TypeCategory& c : GetTypeCategories()) {
        ITypeInfo* pInfo = FindTypeInfoByHash(&m_context, c.m_nHash);
        ASSERT_NE(pInfo, nullptr) << c.m_pszPath;
        EXPECT_TRUE(pInfo->IsNullType());
        EXPECT_EQ(NameOf(pInfo), c.m_pszLabel);
        std::string description = "x";
        EXPECT_EQ(pInfo->GetTypeDescription(description), "");
        PropertyDescriptor descriptor;
        EXPECT_FALSE(pInfo->FindProperty(ComputeNameHash("Flag"), descriptor));
        EXPECT_EQ(pInfo->EnumerateProperties(&descriptor, 1, 0), 0u);
    }
    for (IObjectTypeInfo* pOwn :
         {GetEmptyObjectTypeInfo(), GetFolderObjectTypeInfo(), GetResourceKeeperObjectTypeInfo()})
        EXPECT_EQ(FindTypeInfoByHash(&m_context, pOwn->GetTypeHash()), pOwn);

    // The registry's own path rule reproduces every key whose path has no
    // renamed name; the other keys stay as given.
    std::uint32_t nComputed = 0;
    for (const TypeCategory& c : GetTypeCategories()) {
        if (ComputeNameHash(c.m_pszPath) != c.m_nHash) continue;
        EXPECT_EQ(ComputeTypePathHash(FindTypeInfoByHash(&m_context, c.m_nHash), &m_context), c.m_nHash)
            << c.m_pszPath;
        ++nComputed;
    }
    EXPECT_GE(nComputed, 60u);
    EXPECT_EQ(ComputeTypePathHash(GetFolderObjectTypeInfo(), &m_context), kFolderTypeHash);

    // Category tests walk both bases of the two-base categories.
    ITypeInfo* pConstraint = FindTypeInfoByHash(&m_context, kConstraintHash);
    EXPECT_EQ(pConstraint->GetBaseTypeCount(), 2u);
    EXPECT_EQ(pConstraint->GetBaseTypeHash(0), kPhysicsHash);
    EXPECT_EQ(pConstraint->GetBaseTypeHash(1), kPlaceableHash);
    EXPECT_EQ(pConstraint->GetBaseTypeHash(2), 0u);
    EXPECT_TRUE(
        InheritsFromTypeHash(FindTypeInfoByHash(&m_context, kEntityUnitHash), &m_context, kPlaceableHash));
    ITypeInfo* pRoot = FindTypeInfoByHash(&m_context, kRootTypeHash);
    EXPECT_EQ(pRoot->GetBaseTypeCount(), 0u);
    EXPECT_EQ(pRoot->GetBaseTypeHash(0), 0u);
    ITypeInfo* pPhysics = FindTypeInfoByHash(&m_context, kPhysicsHash);
    EXPECT_EQ(pPhysics->GetBaseTypeHash(1), 0u);
    EXPECT_TRUE(
        InheritsFromTypeHash(FindTypeInfoByHash(&m_context, kTextureHash), &m_context, kObjectTypeHash));
}

TEST_F(TypeRegistrationTest, RefusedOutsideTheWindowOrTwiceInIt)
{
    EXPECT_FALSE(RegisterAllTypeInfos(&m_context, nullptr)); // never opened

    ASSERT_TRUE(BeginTypeRegistration(&m_context, 2048));
    ASSERT_TRUE(RegisterAllTypeInfos(&m_context, nullptr));
    const std::uint32_t nRegistered = RegisteredCount();
    EXPECT_FALSE(RegisterAllTypeInfos(&m_context, nullptr)); // "TypeInfo" is taken
    EXPECT_EQ(RegisteredCount(), nRegistered);
    ASSERT_TRUE(EndTypeRegistration(&m_context));
    EXPECT_FALSE(RegisterAllTypeInfos(&m_context, nullptr));
    EXPECT_EQ(RegisteredCount(), nRegistered);
}

TEST_F(TypeRegistrationTest, ARegistryTooSmallKeepsTheTypesBeforeTheFirstRefusal)
{
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 20));
    EXPECT_FALSE(RegisterAllTypeInfos(&m_context, nullptr));
    EXPECT_EQ(RegisteredCount(), 20u);
    ASSERT_TRUE(EndTypeRegistration(&m_context));
    // Categories 1 to 12, the two Param types, the Map category and its
    // type, then "TypeInfo::TaskNode::System" and its three types, the 20th
    // registration.
    const auto categories = GetTypeCategories();
    EXPECT_NE(FindTypeInfoByHash(&m_context, kFrameTypeHash), nullptr);
    EXPECT_NE(FindTypeInfoByHash(&m_context, categories[13].m_nHash), nullptr);
    EXPECT_NE(FindTypeInfoByHash(&m_context, kEndEmptyNodeTypeHash), nullptr);
    EXPECT_EQ(FindTypeInfoByHash(&m_context, categories[14].m_nHash), nullptr);
}

// Registrars a layer above installs: each records its call and can refuse.
std::vector<std::string> g_calls;
bool g_bRefuse = false;

template <std::uint32_t Hash, std::uint32_t Base>
bool RegisterLabelled(CFrameworkContext* pContext, const char* pszLabel, void* pApplication)
{
    static CNullTypeInfo<Hash, Base, 0, 0> s_info(pszLabel);
    g_calls.push_back(std::string(pszLabel) + (pApplication ? "+app" : ""));
    return !g_bRefuse && RegisterTypeInfo(pContext, Hash, &s_info);
}

TEST_F(TypeRegistrationTest, InstalledRegistrarsRunAtTheirPlaceAndStopAtARefusal)
{
    const TypeRegistrar bad[] = {
        {kResourceSystemHash, 4, &RegisterLabelled<0x101u, kResourceSystemHash>, "x"}};
    EXPECT_FALSE(InstallTypeRegistrars(bad)); // the category has four
    const TypeRegistrar unknown[] = {{0x12345u, 0, &RegisterLabelled<0x102u, kResourceSystemHash>, "x"}};
    EXPECT_FALSE(InstallTypeRegistrars(unknown));

    const TypeRegistrar table[] = {
        {kResourceSystemHash, 3, &RegisterLabelled<0x103u, kResourceSystemHash>, "Third"},
        {kResourceSystemHash, 2, &RegisterLabelled<0x104u, kResourceSystemHash>, "Second"},
        {kPhysicsHash, 0, &RegisterLabelled<0x105u, kPhysicsHash>, "Body"},
    };
    ASSERT_TRUE(InstallTypeRegistrars(table));
    ASSERT_TRUE(InstallTypeRegistrars(table)); // kept once
    int nApplication = 0;
    g_calls.clear();
    g_bRefuse = false;
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 2048));
    EXPECT_TRUE(RegisterAllTypeInfos(&m_context, &nApplication));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Second+app", "Third+app", "Body+app"}));
    EXPECT_EQ(RegisteredCount(),
              kTypeCategoryCount + GetFrameworkTypeRegistrars().size() + GetPendingFrameworkTypeRegistrars().size() + 3);
    ReleaseTypeRegistry(&m_context);

    // A refusal stops everything after it, the material types included.
    static bool s_bMaterialsCalled;
    s_bMaterialsCalled = false;
    const MaterialTypeRegistration pBefore = SetMaterialTypeRegistration([](CFrameworkContext*) {
        s_bMaterialsCalled = true;
        return true;
    });
    testsupport::CTypeRegistryContext secondRegistry;
    CFrameworkContext& second = secondRegistry.m_context;
    ASSERT_TRUE(BeginTypeRegistration(&second, 2048));
    g_calls.clear();
    g_bRefuse = true;
    EXPECT_FALSE(RegisterAllTypeInfos(&second, nullptr));
    EXPECT_EQ(g_calls, std::vector<std::string>{"Second"});
    EXPECT_FALSE(s_bMaterialsCalled);
    ReleaseTypeRegistry(&second);
    RemoveTypeRegistrars(table);
    g_bRefuse = false;

    // Without the table the same run succeeds and ends with the materials,
    // whose answer is the result.
    testsupport::CTypeRegistryContext thirdRegistry;
    CFrameworkContext& third = thirdRegistry.m_context;
    ASSERT_TRUE(BeginTypeRegistration(&third, 2048));
    EXPECT_TRUE(RegisterAllTypeInfos(&third, nullptr));
    EXPECT_TRUE(s_bMaterialsCalled);
    ReleaseTypeRegistry(&third);
    SetMaterialTypeRegistration([](CFrameworkContext*) { return false; });
    testsupport::CTypeRegistryContext fourthRegistry;
    CFrameworkContext& fourth = fourthRegistry.m_context;
    ASSERT_TRUE(BeginTypeRegistration(&fourth, 2048));
    EXPECT_FALSE(RegisterAllTypeInfos(&fourth, nullptr));
    ReleaseTypeRegistry(&fourth);
    SetMaterialTypeRegistration(pBefore);
}

TEST_F(TypeRegistrationTest, ACategoryKeepsTheTextsOfItsFirstConstruction)
{
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 8));
    ASSERT_TRUE((RegisterCategoryType<kRootTypeHash, 0, 0>(&m_context, "TypeInfo", nullptr)));
    ASSERT_TRUE((RegisterCategoryType<0x77u, kRootTypeHash, 0>(&m_context, "First", nullptr)));
    ASSERT_TRUE(EndTypeRegistration(&m_context));

    testsupport::CTypeRegistryContext secondRegistry;
    CFrameworkContext& second = secondRegistry.m_context;
    ASSERT_TRUE(BeginTypeRegistration(&second, 8));
    ASSERT_TRUE((RegisterCategoryType<kRootTypeHash, 0, 0>(&second, "Other", "other")));
    ASSERT_TRUE((RegisterCategoryType<0x77u, kRootTypeHash, 0>(&second, "Second", "d")));
    ASSERT_TRUE(EndTypeRegistration(&second));

    ITypeInfo* pFirst = FindTypeInfoByHash(&m_context, 0x77u);
    EXPECT_EQ(FindTypeInfoByHash(&second, 0x77u), pFirst); // one object for the process
    EXPECT_EQ(NameOf(pFirst), "First");
    std::string description;
    EXPECT_EQ(pFirst->GetTypeDescription(description), ""); // null stored as the empty text
    ReleaseTypeRegistry(&second);
}

TEST_F(TypeRegistrationTest, PathHashFailsWhenABaseIsMissingOrTheBasesCircle)
{
    // The application's own type: its base is registered nowhere.
    CUserDataNullTypeInfo<0x70567b58u, 0x5c63986bu, 0, 0> debugLogWriter("IDebugLogWriter", &m_context);
    CNullTypeInfo<kRootTypeHash, 0, 0, 0> root("TypeInfo");
    CNullTypeInfo<0x11u, 0x12u, 0, 0> a("A");
    CNullTypeInfo<0x12u, 0x11u, 0, 0> b("B");
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 8));
    ASSERT_TRUE(RegisterTypeInfo(&m_context, kRootTypeHash, &root));
    ASSERT_TRUE(RegisterTypeInfo(&m_context, 0x70567b58u, &debugLogWriter));
    ASSERT_TRUE(RegisterTypeInfo(&m_context, 0x11u, &a));
    ASSERT_TRUE(RegisterTypeInfo(&m_context, 0x12u, &b));
    ASSERT_TRUE(EndTypeRegistration(&m_context));

    EXPECT_EQ(debugLogWriter.GetUserData(), &m_context);
    EXPECT_EQ(NameOf(&debugLogWriter), "IDebugLogWriter");
    EXPECT_EQ(ComputeTypePathHash(&debugLogWriter, &m_context), 0u);
    EXPECT_EQ(ComputeTypePathHash(&a, &m_context), 0u);
    EXPECT_EQ(ComputeTypePathHash(&root, &m_context), kRootTypeHash);
    TypePathHashState state;
    EXPECT_FALSE(AppendTypePathHash(&b, &m_context, state));
    ReleaseTypeRegistry(&m_context); // before the local type infos go
}

} // namespace
} // namespace pelk
