#include "engine/framework/FrameworkContext.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/script/ScriptTypeInfos.h"
#include "engine/script/TemplateObjectTypeInfos.h"
#include "tests/support/TypeRegistryContext.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pelk {
namespace {

TEST(TemplateTypeProperties, NameHashesAndWindowsOfEachFamily)
{
    struct Case {
        std::span<const PropertyDescriptor> list;
        std::size_t count;
    };
    for (const Case& c :
         {Case{GetV1AAnimationDataProperties(), 2}, Case{GetMemoryAnimationDataProperties(), 3},
          Case{GetShaderRenderStateProperties(), 2}}) {
        ASSERT_EQ(c.list.size(), c.count);
        for (const PropertyDescriptor& d : c.list) {
            // The fixed key of a name with a renamed part ("V1A", "V1S",
            // "VEXA") is not its text's hash; the others are.
            const std::string_view name(d.m_pszName);
            if (name.find("V1") == std::string_view::npos && name.find("VEXA") == std::string_view::npos) {
                EXPECT_EQ(d.m_nNameHash, ComputeNameHash(d.m_pszName)) << d.m_pszName;
            }
            EXPECT_STREQ(d.m_pszSecondText, "");
        }
    }

    // Start 1, count 5 on the V1A list: "OptionFlag" only; start 2 and far
    // past the end: nothing.
    PropertyDescriptor out[5];
    EXPECT_EQ(EnumeratePropertyList(GetV1AAnimationDataProperties(), out, 5, 1), 1u);
    EXPECT_STREQ(out[0].m_pszName, "OptionFlag");
    EXPECT_EQ(out[0].m_nFlags, 0x05000001u);
    EXPECT_EQ(EnumeratePropertyList(GetV1AAnimationDataProperties(), out, 5, 2), 0u);
    EXPECT_EQ(EnumeratePropertyList(GetV1AAnimationDataProperties(), out, 5, 0xffffffffu), 0u);
    EXPECT_EQ(EnumeratePropertyList(GetMemoryAnimationDataProperties(), out, 1, 0), 1u);
    EXPECT_EQ(out[0].m_nFlags, 0x01000000u); // bytes, count from the parameter
    EXPECT_EQ(out[0].m_nNameHash, 0x7ae38475u);
    EXPECT_EQ(GetShaderRenderStateProperties()[1].m_nNameHash, 0xdb59aafcu);
}

class TemplateTypesTest : public ::testing::Test, protected testsupport::CTypeRegistryContext {
protected:
    ~TemplateTypesTest() override { RemoveScriptTypeRegistrars(); }
};

TEST_F(TemplateTypesTest, AnimationDataTypesRegisterUnderTheirCategories)
{
    ASSERT_TRUE(InstallScriptTypeRegistrars());
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 2048));
    ASSERT_TRUE(RegisterAllTypeInfos(&m_context, nullptr));
    ASSERT_TRUE(EndTypeRegistration(&m_context));

    struct Case {
        std::uint32_t hash;
        const char* name;
        std::uint32_t base;
        std::uint32_t properties;
    };
    const Case cases[] = {
        {0x34f2ec8bu, "V1A", 0xd7806262u, 2},    {0x3b6f1dabu, "V1A", 0xea9062b4u, 2},
        {0x8c84e003u, "V1A", 0x2f1255dau, 2},    {0x83edb443u, "Memory", 0xd7806262u, 3},
        {0xcbcd4cf3u, "Memory", 0xea9062b4u, 3}, {0xdb7fa7bbu, "Memory", 0x2f1255dau, 3},
    };
    for (const Case& c : cases) {
        auto* pInfo = static_cast<IObjectTypeInfo*>(FindTypeInfoByHash(&m_context, c.hash));
        ASSERT_NE(pInfo, nullptr) << std::hex << c.hash;
        std::string text;
        EXPECT_EQ(pInfo->GetTypeName(text), c.name);
        EXPECT_EQ(pInfo->GetTypeDescription(text), "");
        EXPECT_EQ(pInfo->GetBaseTypeCount(), 1u);
        EXPECT_EQ(pInfo->GetBaseTypeHash(0), c.base);
        EXPECT_EQ(pInfo->GetBaseTypeHash(1), 0u);
        EXPECT_FALSE(pInfo->IsNullType());
        EXPECT_TRUE(pInfo->QueryTypeFlag());
        EXPECT_EQ(pInfo->EnumerateInstanceProperties(nullptr, 4, 0), 0u);
        EXPECT_EQ(pInfo->CopyObject(), nullptr);
        PropertyDescriptor descriptors[4];
        EXPECT_EQ(pInfo->EnumerateProperties(descriptors, 4, 0), c.properties);
        PropertyDescriptor found;
        EXPECT_TRUE(pInfo->FindProperty(kOptionFlagProperty, found));
        EXPECT_TRUE(InheritsFromTypeHash(pInfo, &m_context, 0x06e25663u)); // "Animation"

        // Creation is not possible yet: it fails and leaves no instance.
        ObjectRecord record;
        int marker = 0;
        record.m_pInstance = &marker;
        CreationParameterList params;
        EXPECT_FALSE(pInfo->CreateInstance(nullptr, &m_context, &record, &params));
        EXPECT_EQ(record.m_pInstance, nullptr);
    }
}

struct CTestInitializer {};
struct CTestShader {};

TEST(ShaderRenderStateType, IdentityAndTheFirstLabelKept)
{
    using CInfo =
        impl_vexa::CTemplate3DShaderRenderStateObjectTypeInfo<CTestInitializer, CTestShader, 0x1234u, 0>;
    testsupport::CTypeRegistryContext first;
    CFrameworkContext& context = first.m_context;
    CNullTypeInfo<kRootTypeHash, 0, 0, 0> root("TypeInfo");
    ASSERT_TRUE(BeginTypeRegistration(&context, 4));
    ASSERT_TRUE(RegisterTypeInfo(&context, kRootTypeHash, &root));
    ASSERT_TRUE(RegisterLabelledType<CInfo>(&context, "SSAO", nullptr));
    ASSERT_TRUE(EndTypeRegistration(&context));
    ITypeInfo* pInfo = FindTypeInfoByHash(&context, 0x1234u);
    ASSERT_NE(pInfo, nullptr);
    ReleaseTypeRegistry(&context);

    // A second registration elsewhere keeps the object and its first name.
    testsupport::CTypeRegistryContext secondRegistry;
    CFrameworkContext& second = secondRegistry.m_context;
    ASSERT_TRUE(BeginTypeRegistration(&second, 4));
    ASSERT_TRUE(RegisterLabelledType<CInfo>(&second, "Other", nullptr));
    ASSERT_TRUE(EndTypeRegistration(&second));
    EXPECT_EQ(FindTypeInfoByHash(&second, 0x1234u), pInfo);
    std::string text;
    EXPECT_EQ(pInfo->GetTypeName(text), "SSAO");
    EXPECT_EQ(pInfo->GetBaseTypeHash(0), kShaderRenderStateCategoryHash);
    EXPECT_EQ(pInfo->GetBaseTypeHash(1), 0u);
    PropertyDescriptor descriptors[3];
    EXPECT_EQ(pInfo->EnumerateProperties(descriptors, 3, 0), 2u);
    EXPECT_STREQ(descriptors[0].m_pszName, "V1SFileResourceHash");
    EXPECT_EQ(descriptors[1].m_nFlags, 0x05000000u);
    ReleaseTypeRegistry(&second);
}

} // namespace
} // namespace pelk
