#include "ScriptTestVm.h"

#include "engine/framework/NameHash.h"
#include "engine/framework/TypeRegistration.h"
#include "engine/script/HostFunctionTypeInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace scripttest {
namespace {

std::uint16_t Answer42(ScriptHostCall& call)
{
    call.DropArguments();
    call.PushIntegerResult(42);
    return 1;
}

constexpr std::uint32_t kEchoHash = pelk::ComputeNameHash("TypeInfo::Object::Script::HostFunction::pelk::test::Echo");

} // namespace
} // namespace scripttest

namespace pelk::script::hf_typeinfo::test {
GORV_SCRIPT_HOST_FUNCTION(CEcho, "pelk::test::Echo", "_i", scripttest::kEchoHash, scripttest::Answer42)
GORV_SCRIPT_HOST_FUNCTION(CSilent, "pelk::test::Silent", "i_", 0x12345678u, nullptr)
} // namespace pelk::script::hf_typeinfo::test

namespace scripttest {
namespace {

using pelk::script::hf_typeinfo::test::CEcho;
using pelk::script::hf_typeinfo::test::CSilent;

TEST(HostFunctionTypeInfo, SharedOperationsAndFields)
{
    CEcho echo;
    pelk::ITypeInfo& info = echo;
    std::string text = "x";
    EXPECT_EQ(info.GetTypeName(text), "pelk::test::Echo");
    EXPECT_EQ(info.GetTypeHash(), kEchoHash);
    EXPECT_EQ(info.GetBaseTypeCount(), 1u);
    EXPECT_EQ(info.GetBaseTypeHash(0), pelk::kHostFunctionCategoryHash);
    EXPECT_EQ(info.GetBaseTypeHash(1), 0u);
    EXPECT_EQ(info.GetBaseTypeHash(0xffffffffu), 0u);
    EXPECT_EQ(info.GetTypeDescription(text), "");
    EXPECT_TRUE(info.IsNullType());
    EXPECT_TRUE(info.OnRegister(nullptr));
    pelk::PropertyDescriptor descriptor;
    EXPECT_EQ(info.EnumerateProperties(&descriptor, 1, 0), 0u);
    EXPECT_FALSE(info.FindProperty(0x7ae38475u, descriptor));
    EXPECT_STREQ(echo.GetSignature(), "_i");
    EXPECT_EQ(echo.GetScriptNameHash(), pelk::HashStringCombine32("pelk::test::Echo"));
    EXPECT_EQ(echo.GetCallback(), &Answer42);

    // The base on its own answers the category's hash; a description given
    // at construction is its text.
    pelk::internal::CScriptHostFunctionDefinitionTypeInfo base("pelk::test::Base", "_", nullptr, "about");
    EXPECT_EQ(base.GetTypeHash(), 0xf0a9bf72u);
    EXPECT_EQ(base.GetTypeDescription(text), "about");
}

TEST(HostFunctionTypeInfo, TypeHashIsTheNameHashOfTheTypePath)
{
    EXPECT_EQ(pelk::ComputeNameHash(pelk::kHostFunctionTypePath), pelk::kHostFunctionCategoryHash);
    EXPECT_EQ(pelk::HostFunctionTypeHash("pelk::test::Echo"), kEchoHash);
    EXPECT_EQ(pelk::HostFunctionTypeHash("pelk::math::AbsF"),
              pelk::ComputeNameHash("TypeInfo::Object::Script::HostFunction::pelk::math::AbsF"));
}

TEST(HostFunctionTypeInfo, RegisterBindsTheCallbackByNameAndHash)
{
    CScriptImageBuilder b;
    const std::uint16_t f = b.Global("pelk::test::Echo", ScriptSlot::HostFunction());
    b.Global("pelk::test::Silent", ScriptSlot::HostFunction());
    b.Code().Op(op::Mark).Op(op::HostCall, f).Op(op::Yield);
    ScriptTestVm vm;
    const Instance i = vm.Start(b);
    CEcho echo;
    CSilent silent;
    pelk::CNullTypeInfo<1, 2, 0, 0> other("Other");
    // Without a callback, or not a host function at all: passed over.
    EXPECT_TRUE(pelk::BindHostFunctionTypeInfo(&silent, i.Thread()));
    EXPECT_TRUE(pelk::BindHostFunctionTypeInfo(&other, i.Thread()));
    EXPECT_TRUE(pelk::BindHostFunctionTypeInfo(nullptr, i.Thread()));
    EXPECT_EQ(i.globals->GetRegisteredCount(), 0u);
    EXPECT_EQ(pelk::AsHostFunctionDefinition(&other), nullptr);
    ASSERT_TRUE(pelk::BindHostFunctionTypeInfo(&echo, i.Thread()));
    ASSERT_TRUE(i.Thread().Run());
    ASSERT_EQ(Values(i).Count(), 1u);
    EXPECT_EQ(IntAt(i, 0), 42);

    // A program that does not declare the function cannot take it.
    CScriptImageBuilder none;
    none.Code().Op(op::Yield);
    const Instance j = vm.Start(none);
    EXPECT_FALSE(pelk::BindHostFunctionTypeInfo(&echo, j.Thread()));
}

} // namespace
} // namespace scripttest
