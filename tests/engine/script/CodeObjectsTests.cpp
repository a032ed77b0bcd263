#include "CodeTestWorld.h"

#include "engine/framework/FixedObjectTypeInfo.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scripttest {
namespace {

std::uint16_t Seven(ScriptHostCall& call)
{
    call.DropArguments();
    call.PushIntegerResult(7);
    return 1;
}
GORV_SCRIPT_HOST_FUNCTION(CSeven, "pelk::test::Seven", "_i", 0x52000001u, Seven)
GORV_SCRIPT_HOST_FUNCTION(CNoCallback, "pelk::test::Nothing", "_", 0x52000002u, nullptr)

// "Answer" returns 41; "Shared" returns the imported integer "shared";
// "CallSeven" returns what the host function answers.
std::vector<std::uint8_t> Program(bool bImport = false)
{
    CScriptImageBuilder b;
    auto& code = b.Code();
    const std::uint16_t seven = b.Global("pelk::test::Seven", ScriptSlot::HostFunction());
    b.Global("pelk::test::Nothing", ScriptSlot::HostFunction());
    b.Global("shared", ScriptSlot::Integer(41));
    const std::uint16_t imported = bImport ? b.Slot(ScriptSlot::Import(b.Import("shared", 1))) : 0;
    const auto start = code.NewLabel(), answer = code.NewLabel(), shared = code.NewLabel(), call = code.NewLabel();
    b.Function("Answer", answer);
    b.Function("Shared", shared);
    b.Function("CallSeven", call);
    code.Branch(op::Jump, start);
    code.Bind(answer).PushInt(41).Op(op::Return);
    code.Bind(shared);
    if (bImport)
        code.Op(op::FollowVarLoad, imported);
    code.Op(op::Return);
    code.Bind(call).Op(op::Mark).Op(op::HostCall, seven).Op(op::Return);
    code.Bind(start).Op(op::Yield);
    return b.Build();
}

// An empty side table: no names, no records, no second names.
std::vector<std::uint8_t> EmptyDebugInfo()
{
    testsupport::CByteBuilder b;
    b.U16(0).U32(0).U16(0);
    return b.Take();
}

// An object type other than Code.
class OtherType final : public pelk::CFixedObjectTypeInfo {
public:
    OtherType() : CFixedObjectTypeInfo("Other", 0x9999u, nullptr, 0, nullptr) {}
    bool CreateInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord*,
                        const pelk::CreationParameterList*) override
    {
        return true;
    }
    void DestroyInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord*) override {}
    bool BuildStep(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord*, std::uint32_t&, bool&) override
    {
        return true;
    }
};

class CodeCreation : public ::testing::Test {
protected:
    CodeCreation() : world({{0x52000001u, &seven}, {0x52000002u, &nothing}}) {}
    std::int32_t Call(const CodeObject* pCode, const char* name)
    {
        std::int32_t n = -1;
        EXPECT_TRUE(InvokeScriptFunction(pCode, nullptr, world.Context(), InitScriptFunctionRef(name, "_i"),
                                         {V::IntegerOut(&n)}))
            << name;
        return n;
    }

    CSeven seven;
    CNoCallback nothing;
    CodeTestWorld world;
};

TEST(CodeType, Description)
{
    pelk::IObjectTypeInfo* const pType = pelk::script::GetCodeTypeInfo();
    std::string text = "x";
    EXPECT_EQ(pType->GetTypeName(text), "Code");
    EXPECT_EQ(pType->GetTypeHash(), 0xe0d88e3fu);
    EXPECT_EQ(pType->GetBaseTypeCount(), 2u);
    EXPECT_EQ(pType->GetBaseTypeHash(0), 0x059adff2u);
    EXPECT_EQ(pType->GetBaseTypeHash(1), 0xb79204f9u);
    EXPECT_EQ(pType->GetBaseTypeHash(2), 0u);
    EXPECT_EQ(pType->GetTypeDescription(text), "");

    struct Property {
        const char* name;
        std::uint32_t hash;
        std::uint32_t flags;
    };
    const Property expected[] = {
        {"ByteCode", 0x7ae38475u, 0x1000000u},
        {"DebugInfo", 0x6de669dfu, 0x1000000u},
        {"ReferredScriptCode", 0xbef7c3e9u, 0x5000000u},
        {"ReferredHostFunction", 0x418a81b1u, 0x5000000u},
        {"EvaluatorParameters", 0x39a84a47u, 0x1000008u},
        {"ReferredObjectHashArray", 0x6274d665u, 0x5000000u},
    };
    pelk::PropertyDescriptor all[8];
    ASSERT_EQ(pType->EnumerateProperties(all, 8, 0), 6u);
    for (int k = 0; k < 6; ++k) {
        EXPECT_STREQ(all[k].m_pszName, expected[k].name);
        EXPECT_EQ(all[k].m_nNameHash, expected[k].hash);
        EXPECT_EQ(all[k].m_nFlags, expected[k].flags);
        EXPECT_STREQ(all[k].m_pszSecondText, "");
    }
    pelk::PropertyDescriptor some[4];
    ASSERT_EQ(pType->EnumerateProperties(some, 4, 4), 2u);
    EXPECT_STREQ(some[0].m_pszName, "EvaluatorParameters");
    EXPECT_STREQ(some[1].m_pszName, "ReferredObjectHashArray");
    EXPECT_EQ(pType->EnumerateProperties(some, 4, 6), 0u);
    EXPECT_EQ(pType->EnumerateProperties(some, 1, 2), 1u);
    EXPECT_EQ(some[0].m_nNameHash, 0xbef7c3e9u);
    pelk::PropertyDescriptor found;
    EXPECT_TRUE(pType->FindProperty(0x39a84a47u, found));
    EXPECT_EQ(found.m_nFlags, 0x1000008u);
}

TEST_F(CodeCreation, EvaluatorParametersAndTheBuiltRecord)
{
    struct Case {
        std::optional<std::vector<std::uint8_t>> given;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {std::nullopt, {16, 16, 16, 4, 32, 4, 32, 0}},
        {std::vector<std::uint8_t>{8, 1, 2, 3, 4, 5, 6, 7}, {8, 1, 2, 3, 4, 5, 6, 7}},
        // A value shorter than eight bytes keeps the defaults for the rest.
        {std::vector<std::uint8_t>{12, 3}, {12, 3, 16, 4, 32, 4, 32, 0}},
    };
    for (const Case& c : cases) {
        CodeRecipe recipe;
        recipe.byteCode = Program();
        recipe.evaluator = c.given;
        pelk::ObjectRecord* const pRecord = world.MakeCode(recipe);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_TRUE(pRecord->IsBuilt());
        const CodeObject* const pCode = GetCodeObject(pRecord);
        ASSERT_NE(pCode, nullptr);
        EXPECT_EQ(std::vector<std::uint8_t>(pCode->m_anEvaluatorParameters, pCode->m_anEvaluatorParameters + 8),
                  c.expected);
        EXPECT_NE(pCode->m_pPrototypeThread, nullptr);
        EXPECT_EQ(pCode->m_pDebugInfo, nullptr);
    }
    EXPECT_EQ(Call(GetCodeObject(world.MakeCode(CodeRecipe::Of(Program()))), "Answer"), 41);
}

TEST_F(CodeCreation, WithoutByteCodeTheRecordIsBuiltWithoutAnObject)
{
    const std::int64_t nBlocks = world.Objects().GetUsedBlockCount();
    CodeRecipe recipe;
    recipe.referredObjects = {0x1234u};
    pelk::ObjectRecord* const pRecord = world.MakeCode(recipe);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_TRUE(pRecord->IsBuilt());
    EXPECT_EQ(pRecord->m_pInstance, nullptr);
    EXPECT_EQ(GetCodeObject(pRecord), nullptr);
    // Only the record itself was allocated.
    EXPECT_EQ(world.Objects().GetUsedBlockCount(), nBlocks + 1);
}

TEST_F(CodeCreation, DebugInformation)
{
    CodeRecipe recipe;
    recipe.byteCode = Program();
    recipe.debugInfo = std::vector<std::uint8_t>{};  // length 0: absent
    const CodeObject* pCode = GetCodeObject(world.MakeCode(recipe));
    ASSERT_NE(pCode, nullptr);
    EXPECT_EQ(pCode->m_pDebugInfo, nullptr);
    recipe.debugInfo = EmptyDebugInfo();
    pCode = GetCodeObject(world.MakeCode(recipe));
    ASSERT_NE(pCode, nullptr);
    ASSERT_NE(pCode->m_pDebugInfo, nullptr);
    EXPECT_EQ(pCode->m_pPrototypeThread->GetThread().GetAuxTable(), pCode->m_pDebugInfo);
    EXPECT_EQ(Call(pCode, "Answer"), 41);
}

TEST_F(CodeCreation, BadInputFailsAndLeavesNothingBehind)
{
    const std::vector<std::uint8_t> good = Program();
    std::vector<std::uint8_t> stamp = good;
    stamp[3] ^= 0x20;
    const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    const std::vector<std::uint8_t> debugCut = {0, 0, 0};
    struct Case {
        const char* what;
        CodeRecipe recipe;
    };
    const Case cases[] = {
        {"wrong version stamp", CodeRecipe::Of(stamp)},
        {"truncated byte code", CodeRecipe::Of(truncated)},
        {"truncated debug information", CodeRecipe::Of(good, debugCut)},
        {"one byte of byte code", CodeRecipe::Of({good[0]})},
    };
    const std::int64_t nUsed = world.Objects().GetUsedSize();
    for (const Case& c : cases) {
        EXPECT_EQ(world.MakeCode(c.recipe), nullptr) << c.what;
        EXPECT_EQ(world.Objects().GetUsedSize(), nUsed) << c.what;
    }
    // Without a script environment nothing can be made either.
    pelk::script::SetScriptEnvironment(nullptr);
    EXPECT_EQ(world.MakeCode(CodeRecipe::Of(good)), nullptr);
    EXPECT_EQ(world.Objects().GetUsedSize(), nUsed);
}

TEST_F(CodeCreation, ReferredObjectsAreHeldForTheObjectsLife)
{
    // 20 names, read past the first group of 16: 18 named objects and two
    // unknown names.
    std::vector<pelk::ObjectRecord*> named;
    CodeRecipe recipe;
    recipe.byteCode = Program();
    for (std::uint32_t k = 0; k < 20; ++k) {
        const std::uint32_t nHash = 0x7000u + k;
        recipe.referredObjects.push_back(nHash);
        if (k == 3 || k == 17)
            continue;
        CodeRecipe empty;
        pelk::ObjectRecord* const pObject = world.MakeCode(empty);
        world.Name(pObject, nHash);
        named.push_back(pObject);
    }
    std::vector<std::uint32_t> before;
    for (const pelk::ObjectRecord* p : named)
        before.push_back(p->GetStrongCount());

    pelk::ObjectRecord* const pRecord = world.MakeCode(recipe);
    const CodeObject* const pCode = GetCodeObject(pRecord);
    ASSERT_NE(pCode, nullptr);
    ASSERT_EQ(pCode->m_nReferredObjectCount, 20u);
    EXPECT_EQ(pCode->m_ppReferredObjects[3], nullptr);
    EXPECT_EQ(pCode->m_ppReferredObjects[17], nullptr);
    EXPECT_EQ(pCode->m_ppReferredObjects[19], named.back());
    EXPECT_EQ(pCode->m_ppReferredObjects[0], named.front());
    for (std::size_t k = 0; k < named.size(); ++k)
        EXPECT_EQ(named[k]->GetStrongCount(), before[k] + 1) << k;

    // Destroying the Code object gives every reference back.
    pRecord->m_pTypeInfo->DestroyInstance(nullptr, world.Context(), pRecord);
    EXPECT_EQ(pRecord->m_pInstance, nullptr);
    for (std::size_t k = 0; k < named.size(); ++k)
        EXPECT_EQ(named[k]->GetStrongCount(), before[k]) << k;
}

TEST_F(CodeCreation, ReferredCodesAreLinkedIntoTheProgram)
{
    pelk::ObjectRecord* const pFirst = world.MakeCode(CodeRecipe::Of(Program()));
    ASSERT_NE(pFirst, nullptr);
    world.Name(pFirst, 0x5100u);
    const std::uint32_t nStrong = pFirst->GetStrongCount();

    CodeRecipe recipe;
    recipe.byteCode = Program(true);
    recipe.referredCodes = {0x5100u, 0x5101u};  // the second name is unknown
    const CodeObject* const pCode = GetCodeObject(world.MakeCode(recipe));
    ASSERT_NE(pCode, nullptr);
    EXPECT_EQ(pCode->m_ppReferredCodes[0], pFirst);
    EXPECT_EQ(pCode->m_ppReferredCodes[1], nullptr);
    EXPECT_EQ(pFirst->GetStrongCount(), nStrong + 1);
    // The import "shared" resolves to the first program's global.
    EXPECT_EQ(Call(pCode, "Shared"), 41);

    // A referred name whose object is no Code object cannot be linked: the
    // creation fails and gives the reference back.
    pelk::ObjectRecord* const pOther = world.MakeCode({});
    world.Name(pOther, 0x5200u);
    OtherType otherType;
    pelk::IObjectTypeInfo* const pCodeType = pOther->m_pTypeInfo;
    pOther->m_pTypeInfo = &otherType;
    pOther->m_pInstance = &otherType;
    const std::uint32_t nOtherStrong = pOther->GetStrongCount();
    CodeRecipe bad;
    bad.byteCode = Program();
    bad.referredCodes = {0x5200u};
    EXPECT_EQ(world.MakeCode(bad), nullptr);
    EXPECT_EQ(pOther->GetStrongCount(), nOtherStrong);
    pOther->m_pTypeInfo = pCodeType;
    pOther->m_pInstance = nullptr;
}

TEST_F(CodeCreation, ReferredHostFunctions)
{
    CodeRecipe recipe;
    recipe.byteCode = Program();
    // Unknown type hashes and a function without callback are passed over;
    // the bound function stands past the first group of 16.
    recipe.referredHosts.assign(17, 0x0badf00du);
    recipe.referredHosts[5] = 0x52000002u;
    recipe.referredHosts.push_back(0x52000001u);
    const CodeObject* const pCode = GetCodeObject(world.MakeCode(recipe));
    ASSERT_NE(pCode, nullptr);
    EXPECT_EQ(pCode->m_pHostFunctionTable->GetRegisteredCount(), 1u);
    EXPECT_EQ(Call(pCode, "CallSeven"), 7);

    // Without the referral the script's call finds no callback and fails.
    const CodeObject* const pUnbound = GetCodeObject(world.MakeCode(CodeRecipe::Of(Program())));
    std::int32_t n = -1;
    EXPECT_FALSE(InvokeScriptFunction(pUnbound, nullptr, world.Context(), InitScriptFunctionRef("CallSeven", "_i"),
                                      {V::IntegerOut(&n)}));
    EXPECT_EQ(n, -1);
}

} // namespace
} // namespace scripttest
