#include "CodeTestWorld.h"

#include "engine/framework/NameHash.h"
#include "engine/script/HostFunctionTable.h"
#include "engine/script/MathScalarFunctions.h"
#include "engine/script/PendingHostFunctions.h"
#include "engine/script/ScriptTypeInfos.h"
#include "engine/script/TimelineFunctions.h"
#include "tests/support/TypeRegistryContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace scripttest {
namespace {

using pelk::HostFunctionEntry;

std::string_view NamespaceOf(std::string_view qualifiedName)
{
    return qualifiedName.substr(0, qualifiedName.rfind("::"));
}

std::string_view LastPartOf(std::string_view qualifiedName)
{
    return qualifiedName.substr(qualifiedName.rfind("::") + 2);
}

const HostFunctionEntry& Row(std::string_view qualifiedName)
{
    const HostFunctionEntry* const pEntry = pelk::FindHostFunctionEntry(qualifiedName);
    EXPECT_NE(pEntry, nullptr) << qualifiedName;
    static const HostFunctionEntry kNone{"", "", 0, "", false, nullptr};
    return pEntry ? *pEntry : kNone;
}

TEST(HostFunctionTable, NamespacesInTheirOrderWithTheirCounts)
{
    const auto entries = pelk::GetHostFunctionEntries();
    ASSERT_EQ(entries.size(), pelk::kHostFunctionCount);

    // Namespaces in the order of their first registration, with their sizes.
    const std::vector<std::pair<std::string_view, std::uint32_t>> expected = {
        {"pelk::dbg", 1},
        {"pelk::math", 280},
        {"pelk::pose", 5},
        {"pelk::base", 51},
        {"pelk::placeable", 23},
        {"pelk::placeable::camera", 17},
        {"pelk::placeable::model", 73},
        {"pelk::placeable::screenlayout", 7},
        {"pelk::placeable::effect", 5},
        {"pelk::placeable::light", 3},
        {"pelk::placeable::sound", 7},
        {"pelk::placeable::music", 5},
        {"pelk::placeable::voice", 2},
        {"pelk::placeable::level", 37},
        {"pelk::placeable::collision", 1},
        {"pelk::placeable::oceanripple", 1},
        {"pelk::placeable::localwind", 1},
        {"pelk::animation", 1},
        {"pelk::view", 8},
        {"pelk::graph", 21},
        {"pelk::shader", 8},
        {"pelk::audio", 2},
        {"pelk::ui", 3},
        {"pelk::timeline", 2},
    };
    std::vector<std::string_view> firstSeen;
    std::map<std::string_view, std::uint32_t> counts;
    std::uint32_t nFramework = 0;
    for (const HostFunctionEntry& entry : entries) {
        const std::string_view ns = NamespaceOf(entry.m_pszQualifiedName);
        if (counts[ns]++ == 0) firstSeen.push_back(ns);
        if (std::string_view(entry.m_pszClassName).starts_with("pelk::script::")) ++nFramework;
    }
    ASSERT_EQ(firstSeen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(firstSeen[i], expected[i].first) << i;
        EXPECT_EQ(counts[expected[i].first], expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(nFramework, pelk::kFrameworkHostFunctionCount);
    EXPECT_EQ(entries.size() - nFramework, 225u);

    // Registration runs: the math functions past the graphics-library ones,
    // the rig read-outs and the limb solvers, and the timeline last.
    EXPECT_STREQ(entries[498].m_pszQualifiedName, "pelk::math::RotationDirYUpToAxisAngleVector");
    EXPECT_STREQ(entries[497].m_pszQualifiedName, "pelk::ui::GetTouchedCoordinate");
    EXPECT_STREQ(entries[544].m_pszQualifiedName, "pelk::placeable::model::GetRigBinInteger");
    EXPECT_STREQ(entries[557].m_pszQualifiedName, "pelk::math::CalcArm");
    EXPECT_STREQ(entries[562].m_pszQualifiedName, "pelk::timeline::ClipTimelineList");
}

TEST(HostFunctionTable, NamesAndHashesAreUniqueAndHashesAreTheFixedKeys)
{
    std::set<std::uint32_t> hashes;
    std::set<std::string_view> names;
    std::map<std::string_view, std::uint32_t> signatures;
    for (const HostFunctionEntry& entry : pelk::GetHostFunctionEntries()) {
        EXPECT_TRUE(hashes.insert(entry.m_nTypeHash).second) << entry.m_pszQualifiedName;
        EXPECT_TRUE(names.insert(entry.m_pszQualifiedName).second) << entry.m_pszQualifiedName;
        ++signatures[entry.m_pszSignature];
        // The keys are written out: none is the hash of the function's type
        // path, and none is a category's.
        EXPECT_NE(entry.m_nTypeHash, pelk::HostFunctionTypeHash(entry.m_pszQualifiedName))
            << entry.m_pszQualifiedName;
        EXPECT_NE(entry.m_nTypeHash, pelk::kHostFunctionCategoryHash);
    }
    EXPECT_EQ(signatures.size(), 171u);
    const auto commonest = std::max_element(signatures.begin(), signatures.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(commonest->first, "iiiii_");
    EXPECT_EQ(commonest->second, 64u);
}

// Every signature: argument letters, one "_", result letters; "*" only
// last on its side; "f" only in the two spline functions that take it.
TEST(HostFunctionTable, SignaturesFollowTheGrammar)
{
    std::size_t nLongestArguments = 0, nMostResults = 0;
    std::string_view longest, mostResults;
    std::vector<std::string_view> empty, withF;
    for (const HostFunctionEntry& entry : pelk::GetHostFunctionEntries()) {
        const std::string_view sig = entry.m_pszSignature;
        const std::size_t at = sig.find('_');
        ASSERT_NE(at, std::string_view::npos) << entry.m_pszQualifiedName;
        const std::string_view arguments = sig.substr(0, at), results = sig.substr(at + 1);
        EXPECT_EQ(arguments.find_first_not_of("idfbsr*"), std::string_view::npos) << entry.m_pszQualifiedName;
        EXPECT_EQ(results.find_first_not_of("idb*"), std::string_view::npos) << entry.m_pszQualifiedName;
        for (const std::string_view side : {arguments, results}) {
            const std::size_t star = side.find('*');
            EXPECT_TRUE(star == std::string_view::npos || star + 1 == side.size()) << entry.m_pszQualifiedName;
        }
        if (results.find('*') != std::string_view::npos) {
            EXPECT_EQ(results, "*") << entry.m_pszQualifiedName;
        }
        if (sig == "_") empty.push_back(entry.m_pszQualifiedName);
        if (arguments.find('f') != std::string_view::npos) {
            withF.push_back(entry.m_pszQualifiedName);
            EXPECT_TRUE(arguments.ends_with("ff")) << entry.m_pszQualifiedName;
        }
        if (arguments.size() > nLongestArguments) {
            nLongestArguments = arguments.size();
            longest = entry.m_pszQualifiedName;
        }
        if (results.size() > nMostResults) {
            nMostResults = results.size();
            mostResults = entry.m_pszQualifiedName;
        }
    }
    EXPECT_EQ(nLongestArguments, 33u);
    EXPECT_EQ(longest, "pelk::math::CalcCollarAndHipArm01N");
    EXPECT_EQ(nMostResults, 5u);
    EXPECT_EQ(mostResults, "pelk::base::GetObjectParamTypeInfo");
    std::sort(empty.begin(), empty.end());
    std::sort(withF.begin(), withF.end());
    EXPECT_EQ(empty, (std::vector<std::string_view>{"pelk::base::SyncPushSceneDatabase",
                                                    "pelk::placeable::level::ClearGeneratedInstance"}));
    EXPECT_EQ(withF, (std::vector<std::string_view>{
                         "pelk::math::ConstantSpeedBezier",
                         "pelk::math::RoundedNonuniformSplineLengthConstraintWithRotation"}));
}

// Rows against values stated apart from the table: the first function of
// each namespace with its signature, the functions sharing one callback,
// the examples, and declarations kept as given though their
// implementations read otherwise.
TEST(HostFunctionTable, RowsCarryTheirSignaturesAndKeys)
{
    struct Case {
        const char* name;
        const char* signature;
        std::uint32_t hash; // 0: not checked
    };
    const Case cases[] = {
        {"pelk::dbg::Trace", "ibs*_", 0x23bf40bbu},
        {"pelk::math::CastDecimalToInteger", "d_i", 0xf004da58u},
        {"pelk::pose::LocalSRTToGlobalSRT", "iiiii_", 0},
        {"pelk::base::GetHandleTypeInfo", "i_ii", 0},
        {"pelk::placeable::AddWorldPosition", "iiddd_", 0xe0048844u},
        {"pelk::placeable::camera::CopyLastCommitCamera", "iiii_", 0},
        {"pelk::placeable::model::Vector4ArrayWithLocalSRT", "iib_i", 0},
        {"pelk::placeable::screenlayout::AddObjectToSLEPrimitiveContainer", "i_", 0},
        {"pelk::placeable::effect::ResetActivation", "iiiid_", 0},
        {"pelk::placeable::light::Reset", "ii_", 0},
        {"pelk::placeable::sound::Play", "iiiiiii_", 0},
        {"pelk::placeable::music::Play", "iiiiiii_", 0},
        {"pelk::placeable::voice::Play", "iiiiiiii_", 0},
        {"pelk::placeable::level::GetNameHash", "ii_i", 0},
        {"pelk::placeable::collision::EnableCollision", "iib_", 0},
        {"pelk::placeable::oceanripple::Reset", "*_", 0},
        {"pelk::placeable::localwind::SetGroupMask", "iii_", 0},
        {"pelk::animation::GetFrameLength", "ii_i", 0x3591fc1eu},
        {"pelk::view::GetViewCameraW2C", "iiiiii_", 0},
        {"pelk::graph::SetTexture", "iii_", 0},
        {"pelk::shader::SetTextureFromUsage", "iiiii_", 0},
        {"pelk::audio::BeginUpdate", "i_", 0},
        {"pelk::ui::IsPushKeyboardKey", "iiii_b", 0},
        {"pelk::timeline::ClipTimelineList", "iiii*_i", 0x28430e2fu},
        {"pelk::math::PlaneDot", "iiiii_*", 0},
        {"pelk::math::QuaternionDot", "iiiii_*", 0},
        {"pelk::math::VectorZeroHomo", "iii_", 0},
        {"pelk::math::VectorUnitW", "iii_", 0},
        {"pelk::base::GetObjectArraySize", "i_i", 0},
        {"pelk::base::GetVectorArraySize", "i_i", 0},
        {"pelk::base::SetObjectParamBool", "iii*_", 0},
        {"pelk::base::SetObjectParamWithFCurveForVariableLength", "iii*_", 0},
        {"pelk::view::GetFirstParallelCharacterLightDir", "iiiiii_", 0},
        {"pelk::math::AbsF", "d_d", 0xed85485bu},
        {"pelk::math::AbsFArray", "iiiii_", 0x8c727882u},
        {"pelk::placeable::level::AddLocalRotationXYZ", "iiddd_", 0x9011add1u},
        {"pelk::math::FloatFCurve", "dr_d", 0x5b3dfb02u},
        {"pelk::base::ClearListContainer", "ii_i", 0},
        {"pelk::ui::GetTouchedCoordinate", "iiii_b", 0},
        {"pelk::timeline::IsNeedDrawCollision", "_b", 0x3a85b5b2u},
    };
    for (const Case& c : cases) {
        const HostFunctionEntry& entry = Row(c.name);
        EXPECT_STREQ(entry.m_pszSignature, c.signature) << c.name;
        if (c.hash != 0) {
            EXPECT_EQ(entry.m_nTypeHash, c.hash) << c.name;
        }
    }
    // Equal last parts in different namespaces are different types.
    EXPECT_NE(Row("pelk::placeable::sound::Play").m_nTypeHash, Row("pelk::placeable::music::Play").m_nTypeHash);
    EXPECT_NE(Row("pelk::placeable::voice::Play").m_nTypeHash, Row("pelk::placeable::music::Play").m_nTypeHash);
    EXPECT_EQ(pelk::FindHostFunctionEntry("pelk::math::Nothing"), nullptr);
    EXPECT_EQ(pelk::FindHostFunctionEntry("AbsF"), nullptr);
}

TEST(HostFunctionTable, ClassesAreNamedByTheirFunctions)
{
    const std::set<std::string_view> framework = {"pelk::math", "pelk::base", "pelk::pose", "pelk::timeline",
                                                  "pelk::dbg"};
    for (const HostFunctionEntry& entry : pelk::GetHostFunctionEntries()) {
        const std::string_view name = entry.m_pszQualifiedName;
        const std::string_view ns = NamespaceOf(name);
        std::string expected = framework.count(ns) ? "pelk::script::hf_typeinfo::"
                                                   : "pelk::impl_vexa::script::hf_typeinfo::";
        expected += ns.substr(std::string_view("pelk::").size());
        expected += "::";
        if (LastPartOf(name) != "CExecuteCustomCallback") expected += "C";
        expected += LastPartOf(name);
        EXPECT_EQ(entry.m_pszClassName, expected);
    }
    EXPECT_STREQ(Row("pelk::math::AbsF").m_pszClassName, "pelk::script::hf_typeinfo::math::CAbsF");
    EXPECT_STREQ(Row("pelk::placeable::level::AddLocalRotationXYZ").m_pszClassName,
                 "pelk::impl_vexa::script::hf_typeinfo::placeable::level::CAddLocalRotationXYZ");
    EXPECT_STREQ(Row("pelk::placeable::model::CExecuteCustomCallback").m_pszClassName,
                 "pelk::impl_vexa::script::hf_typeinfo::placeable::model::CExecuteCustomCallback");
}

TEST(HostFunctionTable, EveryTypeInfoAnswersAsAHostFunction)
{
    std::uint32_t nPending = 0;
    for (const HostFunctionEntry& entry : pelk::GetHostFunctionEntries()) {
        SCOPED_TRACE(entry.m_pszQualifiedName);
        pelk::internal::CScriptHostFunctionDefinitionTypeInfo& definition = entry.m_pGetTypeInfo();
        EXPECT_EQ(&definition, &entry.m_pGetTypeInfo()); // one static instance
        pelk::ITypeInfo& info = definition;
        std::string text = "x";
        EXPECT_EQ(info.GetTypeName(text), entry.m_pszQualifiedName);
        EXPECT_EQ(info.GetTypeHash(), entry.m_nTypeHash);
        EXPECT_EQ(info.GetBaseTypeCount(), 1u);
        EXPECT_EQ(info.GetBaseTypeHash(0), 0xf0a9bf72u);
        EXPECT_EQ(info.GetBaseTypeHash(1), 0u);
        EXPECT_EQ(info.GetTypeDescription(text), "");
        EXPECT_TRUE(info.IsNullType());
        pelk::PropertyDescriptor descriptor;
        EXPECT_EQ(info.EnumerateProperties(&descriptor, 1, 0), 0u);
        EXPECT_EQ(info.EnumerateProperties(&descriptor, 1, 5), 0u);
        EXPECT_FALSE(info.FindProperty(entry.m_nTypeHash, descriptor));
        EXPECT_STREQ(definition.GetSignature(), entry.m_pszSignature);
        EXPECT_EQ(definition.GetScriptNameHash(), pelk::HashStringCombine32(entry.m_pszQualifiedName));
        EXPECT_NE(definition.GetCallback(), nullptr);
        if (entry.m_bPending) ++nPending;
    }
    // The built implementations are wired; every other row waits.
    EXPECT_EQ(Row("pelk::dbg::Trace").m_pGetTypeInfo().GetCallback(), &pelk::script::Trace);
    EXPECT_EQ(Row("pelk::timeline::ClipTimelineList").m_pGetTypeInfo().GetCallback(),
              &pelk::script::ClipTimelineList);
    EXPECT_EQ(Row("pelk::timeline::IsNeedDrawCollision").m_pGetTypeInfo().GetCallback(),
              &pelk::script::IsNeedDrawCollision);
    EXPECT_FALSE(Row("pelk::dbg::Trace").m_bPending);
    EXPECT_FALSE(Row("pelk::timeline::ClipTimelineList").m_bPending);
    EXPECT_GT(nPending, 0u);
}

// Each pending row's callback fails the call and records its own function.
TEST(HostFunctionTable, PendingCallbacksFailAndRecordTheirFunction)
{
    ScriptTestVm vm;
    ScriptHostCall* const pCall = vm.NewThread();
    ASSERT_NE(pCall, nullptr);
    pelk::script::ResetPendingHostCalls();
    std::uint32_t nCalls = 0;
    for (const HostFunctionEntry& entry : pelk::GetHostFunctionEntries()) {
        if (!entry.m_bPending) continue;
        EXPECT_EQ(entry.m_pGetTypeInfo().GetCallback()(*pCall), pelk::script::kHostCallFailed)
            << entry.m_pszQualifiedName;
        ++nCalls;
        EXPECT_EQ(pelk::script::GetPendingHostCalls().m_nLastTypeHash, entry.m_nTypeHash)
            << entry.m_pszQualifiedName;
    }
    EXPECT_EQ(pelk::script::GetPendingHostCalls().m_nCount, nCalls);
    pelk::script::ResetPendingHostCalls();
    EXPECT_EQ(pelk::script::GetPendingHostCalls().m_nCount, 0u);
    EXPECT_EQ(pelk::script::GetPendingHostCalls().m_nLastTypeHash, 0u);
}

class HostFunctionRegistration : public ::testing::Test, protected testsupport::CTypeRegistryContext {
protected:
    ~HostFunctionRegistration() override
    {
        pelk::RemoveHostFunctionRegistrars();
        pelk::RemoveScriptTypeRegistrars();
    }
};

// The registrars fill the ends of their categories' places: all of
// "HostFunction", the intrinsic category's after its ten named types, the
// "Timeline" category's after its "Script" object type.
TEST(HostFunctionRegistrars, FillTheirCategoriesPlaces)
{
    std::map<std::uint32_t, std::vector<std::uint32_t>> positions;
    for (const pelk::TypeRegistrar& registrar : pelk::GetHostFunctionRegistrars()) {
        EXPECT_NE(registrar.m_pRegister, nullptr);
        positions[registrar.m_nCategoryHash].push_back(registrar.m_nPosition);
    }
    ASSERT_EQ(positions.size(), 3u);
    const std::map<std::uint32_t, std::uint32_t> first = {
        {pelk::kHostFunctionCategoryHash, 0}, {0xfe2742edu, 10}, {0x39b33628u, 1}};
    for (const pelk::TypeCategory& category : pelk::GetTypeCategories()) {
        const auto it = positions.find(category.m_nHash);
        if (it == positions.end()) continue;
        SCOPED_TRACE(category.m_pszPath);
        const std::vector<std::uint32_t>& at = it->second;
        ASSERT_TRUE(first.count(category.m_nHash));
        EXPECT_EQ(at.front(), first.at(category.m_nHash));
        EXPECT_EQ(at.back() + 1, category.m_nConcreteCount);
        for (std::size_t i = 1; i < at.size(); ++i)
            EXPECT_EQ(at[i], at[i - 1] + 1);
    }
}

TEST_F(HostFunctionRegistration, EveryFunctionRegistersAfterItsCategoryInTableOrder)
{
    ASSERT_TRUE(pelk::InstallScriptTypeRegistrars());
    ASSERT_TRUE(pelk::InstallHostFunctionRegistrars());
    ASSERT_TRUE(pelk::BeginTypeRegistration(&m_context, 2048));
    ASSERT_TRUE(pelk::RegisterAllTypeInfos(&m_context, nullptr));

    // The order of registration, read while registration is open.
    const std::uint32_t* const pOrder = m_context.TypeRegistry().m_pRegistrationArrays;
    const std::uint32_t nRegistered = RegisteredCount();
    const auto at = [&](std::uint32_t nHash) {
        return static_cast<std::uint32_t>(std::find(pOrder, pOrder + nRegistered, nHash) - pOrder);
    };
    const auto entries = pelk::GetHostFunctionEntries();
    std::uint32_t nBefore = at(pelk::kHostFunctionCategoryHash);
    for (const HostFunctionEntry& entry : entries) {
        const std::uint32_t nAt = at(entry.m_nTypeHash);
        ASSERT_LT(nAt, nRegistered) << entry.m_pszQualifiedName;
        EXPECT_GT(nAt, nBefore) << entry.m_pszQualifiedName;
        nBefore = nAt;
    }
    // Runs: straight after the category, after the last intrinsic type, and
    // after the "Timeline" category.
    EXPECT_EQ(at(entries[0].m_nTypeHash), at(pelk::kHostFunctionCategoryHash) + 1);
    EXPECT_EQ(at(entries[498].m_nTypeHash), at(0x7a7c734cu) + 1); // zud::from_pelkhost::Render2DScript
    EXPECT_GT(at(entries[562].m_nTypeHash), at(0x39b33628u));

    // A registrar called again hands the same type info, which is refused.
    EXPECT_FALSE(pelk::GetHostFunctionRegistrars()[0].m_pRegister(&m_context, nullptr, nullptr));
    ASSERT_TRUE(pelk::EndTypeRegistration(&m_context));

    for (const HostFunctionEntry& entry : entries) {
        pelk::ITypeInfo* const pInfo = pelk::FindTypeInfoByHash(&m_context, entry.m_nTypeHash);
        ASSERT_EQ(pInfo, &entry.m_pGetTypeInfo()) << entry.m_pszQualifiedName;
        EXPECT_TRUE(pelk::InheritsFromTypeHash(pInfo, &m_context, 0x059adff2u)) << entry.m_pszQualifiedName;
    }
    std::string name;
    EXPECT_EQ(pelk::FindTypeInfoByHash(&m_context, 0x8c727882u)->GetTypeName(name), "pelk::math::AbsFArray");
}

constexpr std::uint32_t kAbsFArrayHash = 0x8c727882u;

// "CallAbs" calls pelk::math::AbsFArray with five integers; "abs" is the
// name's declaration, a host function or (bInteger) an integer.
std::vector<std::uint8_t> AbsProgram(bool bInteger = false)
{
    CScriptImageBuilder b;
    auto& code = b.Code();
    const std::uint16_t abs = b.Global("pelk::math::AbsFArray",
                                       bInteger ? ScriptSlot::Integer(5) : ScriptSlot::HostFunction());
    const auto start = code.NewLabel(), call = code.NewLabel();
    b.Function("CallAbs", call);
    code.Branch(op::Jump, start);
    code.Bind(call).Op(op::Mark);
    for (std::int32_t i = 0; i < 5; ++i)
        code.PushInt(i);
    code.Op(op::HostCall, abs).Op(op::Return);
    code.Bind(start).Op(op::Yield);
    return b.Build();
}

class HostFunctionBinding : public ::testing::Test {
protected:
    HostFunctionBinding() : world({{kAbsFArrayHash, &abs}}) { pelk::script::ResetPendingHostCalls(); }
    ~HostFunctionBinding() override { pelk::script::ResetPendingHostCalls(); }

    bool CallAbs(const CodeObject* pCode)
    {
        return InvokeScriptFunction(pCode, nullptr, world.Context(), InitScriptFunctionRef("CallAbs", "_"), {});
    }

    pelk::ITypeInfo& abs = pelk::FindHostFunctionEntry("pelk::math::AbsFArray")->m_pGetTypeInfo();
    CodeTestWorld world;
};

TEST_F(HostFunctionBinding, AReferredFunctionIsBoundAndReachedThroughItsRow)
{
    CodeRecipe recipe = CodeRecipe::Of(AbsProgram());
    // A hash that names no registered type is passed over.
    recipe.referredHosts = {0x0badf00du, kAbsFArrayHash};
    const CodeObject* const pCode = GetCodeObject(world.MakeCode(recipe));
    ASSERT_NE(pCode, nullptr);
    EXPECT_EQ(pCode->m_pHostFunctionTable->GetRegisteredCount(), 1u);

    // The call reaches the row's callback, the maths library's AbsFArray:
    // a batch of count 0 touches no array and succeeds; no pending callback
    // was reached.
    const pelk::HostFunctionEntry* const pRow = pelk::FindHostFunctionEntry("pelk::math::AbsFArray");
    EXPECT_FALSE(pRow->m_bPending);
    EXPECT_EQ(pRow->m_pGetTypeInfo().GetCallback(), &pelk::script::math::AbsFArray);
    EXPECT_TRUE(CallAbs(pCode));
    EXPECT_EQ(pelk::script::GetPendingHostCalls().m_nCount, 0u);

    // Unreferred, the name stays unbound: the call fails before any callback.
    pelk::script::ResetPendingHostCalls();
    const CodeObject* const pUnbound = GetCodeObject(world.MakeCode(CodeRecipe::Of(AbsProgram())));
    ASSERT_NE(pUnbound, nullptr);
    EXPECT_FALSE(CallAbs(pUnbound));
    EXPECT_EQ(pelk::script::GetPendingHostCalls().m_nCount, 0u);
}

TEST_F(HostFunctionBinding, ANameDeclaredAsAnIntegerIsNotBound)
{
    ScriptTestVm vm;
    CScriptImageBuilder b;
    b.Global("pelk::math::AbsFArray", ScriptSlot::Integer(5));
    b.Code().Op(op::Yield);
    const Instance i = vm.Start(b);
    const VariableSlot before = Global(i, 0);
    EXPECT_FALSE(pelk::BindHostFunctionTypeInfo(&abs, i.Thread()));
    EXPECT_EQ(Global(i, 0).kind, before.kind);
    EXPECT_EQ(Global(i, 0).payload, before.payload);
    EXPECT_EQ(i.globals->GetRegisteredCount(), 0u);

    // Through a Code object: created all the same, with nothing bound.
    CodeRecipe recipe = CodeRecipe::Of(AbsProgram(true));
    recipe.referredHosts = {kAbsFArrayHash};
    const CodeObject* const pCode = GetCodeObject(world.MakeCode(recipe));
    ASSERT_NE(pCode, nullptr);
    EXPECT_EQ(pCode->m_pHostFunctionTable->GetRegisteredCount(), 0u);
}

} // namespace
} // namespace scripttest
