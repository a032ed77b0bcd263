// A script makes framework objects from a definition file, writes their
// parameters and hands them to a stack and an Array; the host then finds
// the objects by name with the values and holders the script gave them.

#include "ScriptObjectWorld.h"

#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/script/ObjectArrayFunctions.h"
#include "engine/script/ObjectParamFunctions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace scripttest {
namespace {

constexpr std::uint32_t kFile = 0xf11eu;
constexpr std::uint32_t kEntryA = 0x0e01u, kEntryB = 0x0e02u;
constexpr std::uint32_t kNameA = 0xa001u, kNameB = 0xa002u;
constexpr std::uint32_t kLevel = 0x1e7e1u, kWeight = 0x3e1947u;

class ScriptObjectAccess : public ScriptObjectWorld {
protected:
    // The object registered under the name (the acquisition given back).
    pelk::ObjectRecord* Named(std::uint32_t nName)
    {
        pelk::ObjectSlot* const pSlot = pelk::AcquireObjectByNameHash(&m_context, nullptr, nName);
        if (!pSlot)
            return nullptr;
        pelk::ObjectRecord* const p = pelk::GetSlotObject(pSlot);
        pelk::ReleaseAcquiredObject(pSlot, nullptr, &m_context);
        return p;
    }
    template <class T> T Param(pelk::ObjectRecord* p, std::uint32_t nHash)
    {
        T v{};
        pelk::ParameterDescriptor** const pp = p->m_pPropertyTable ? pelk::FindEntryByKey(*p->m_pPropertyTable, nHash)
                                                                   : nullptr;
        EXPECT_NE(pp, nullptr) << nHash;
        if (pp)
            std::memcpy(&v, pelk::GetParameterValueAddress(p, *pp), sizeof v);
        return v;
    }
};

TEST_F(ScriptObjectAccess, AScriptCreatesWritesAndHandsOnObjects)
{
    LoadDefinitions({{kFile,
                      {datawriters::InstanceEntry(kEntryA, kProbeTypeHash,
                                                  {Int32Property(kLevel, 5), FloatProperty(kWeight, 1.0f)}),
                       datawriters::InstanceEntry(kEntryB, kProbeTypeHash,
                                                  {Int32Property(kLevel, 6), FloatProperty(kWeight, 4.0f)})}}});
    pelk::ObjectRecord* const list = NewArrayObject();
    pelk::ObjectRecord* const stack = NewStackObject();
    const std::int32_t holders = h.ObjectArray({list, stack});

    CScriptImageBuilder b;
    const std::uint16_t objects = b.Global("objects", ScriptSlot::Integer(0));
    const char* const names[] = {"pelk::base::ObjectArrayWithCreateAs", "pelk::base::SetObjectParamClamp",
                                 "pelk::base::SetObjectParamInterpolate", "pelk::base::PushObjectToStack",
                                 "pelk::base::AddObjectArrayToListContainer"};
    const ScriptHostCallback callbacks[] = {pelk::base::ObjectArrayWithCreateAs, pelk::base::SetObjectParamClamp,
                                            pelk::base::SetObjectParamInterpolate, pelk::base::PushObjectToStack,
                                            pelk::base::AddObjectArrayToListContainer};
    std::uint16_t fn[5];
    for (int k = 0; k < 5; ++k)
        fn[k] = b.Global(names[k], ScriptSlot::HostFunction());
    auto& code = b.Code();
    // objects = ObjectArrayWithCreateAs(file, entry A, name A, entry B, name B)
    code.Op(op::Mark).Op(op::Mark).PushInts({static_cast<std::int32_t>(kFile), static_cast<std::int32_t>(kEntryA),
                                             static_cast<std::int32_t>(kNameA), static_cast<std::int32_t>(kEntryB),
                                             static_cast<std::int32_t>(kNameB)});
    code.Op(op::HostCall, fn[0]).Op(op::PushVarRef, objects).Op(op::Assign);
    // Level of object 0 clamped: 40 into [0, 25].
    code.Op(op::Mark).Op(op::LoadVar, objects).PushInts({0, static_cast<std::int32_t>(kLevel), 3, 0, 40, 0, 25});
    code.Op(op::HostCall, fn[1]);
    // Weight of object 1 halfway towards 2.0.
    code.Op(op::Mark).Op(op::LoadVar, objects).PushInts({1, static_cast<std::int32_t>(kWeight)}).PushDec(0.5f);
    code.PushInt(0).PushDec(2.0f).Op(op::HostCall, fn[2]);
    // Object 0 onto the stack, both into the Array.
    code.Op(op::Mark).PushInts({holders, 1}).Op(op::LoadVar, objects).PushInt(0).Op(op::HostCall, fn[3]);
    code.Op(op::Mark).PushInts({holders, 0}).Op(op::LoadVar, objects).PushInts({0, 0}).Op(op::HostCall, fn[4]);
    code.Op(op::Yield);

    ScriptTestVm vm;
    const Instance instance = vm.Start(b);
    std::vector<std::pair<const char*, ScriptHostCallback>> bindings;
    for (int k = 0; k < 5; ++k)
        bindings.emplace_back(names[k], callbacks[k]);
    ASSERT_TRUE(BindAndRun(instance, h.context, bindings));
    const auto& values = instance.Thread().GetRegisters().values;
    ASSERT_EQ(values.Count(), 2u) << "the push's success and the number added";
    EXPECT_EQ(values[0].kind, kStackBoolean);
    EXPECT_EQ(values[0].payload, 1u);
    EXPECT_EQ(values[1].payload, 2u);

    pelk::ObjectRecord* const a = Named(kNameA);
    pelk::ObjectRecord* const bObject = Named(kNameB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(bObject, nullptr);
    EXPECT_EQ(a->m_pTypeInfo, &m_probeType);
    EXPECT_EQ(Param<std::int32_t>(a, kLevel), 25);
    EXPECT_EQ(Param<float>(a, kWeight), 1.0f);
    EXPECT_EQ(Param<std::int32_t>(bObject, kLevel), 6);
    EXPECT_EQ(Param<float>(bObject, kWeight), 3.0f);
    EXPECT_EQ(Stack(stack).GetDepth(), 1u);
    EXPECT_EQ(Stack(stack).GetAt(0), a);
    EXPECT_EQ(Entries(List(list)), (std::vector<pelk::ObjectRecord*>{a, bObject}));
    EXPECT_EQ(pelk::FindResourceSlot(m_context.Resources(), kFile)->GetUseCount(), 0u)
        << "the file's use is given back";
    List(list).Clear(nullptr, &m_context);
    Stack(stack).Clear(nullptr, &m_context);
    EXPECT_EQ(m_probeType.m_nCreated, 2);
}

TEST_F(ScriptObjectAccess, CreationGivesNullWhereAnEntryCannotBeMade)
{
    LoadDefinitions({{kFile, {datawriters::InstanceEntry(kEntryA, kProbeTypeHash, {Int32Property(kLevel, 5)}),
                              datawriters::InstanceEntry(kEntryB, kProbeTypeHash)}}});
    // (A, name A), (missing entry, name B), (decimal entry, name B).
    ASSERT_TRUE(h.Call(pelk::base::ObjectArrayWithCreateAs,
                       {I(kFile), I(kEntryA), I(kNameA), I(0x0e09), I(kNameB), D(1.0f), I(kNameB)}));
    const std::vector<pelk::ObjectRecord*> named = ArrayAt(Handle());
    ASSERT_EQ(named.size(), 3u);
    EXPECT_EQ(named[0], Named(kNameA));
    EXPECT_EQ(named[1], nullptr);
    EXPECT_EQ(named[2], nullptr);
    EXPECT_EQ(Named(kNameB), nullptr);
    EXPECT_EQ(named[0]->GetStrongCount(), 1u) << "the database's; the creator's is given back";

    // Unnamed objects are built before the call returns and kept by the
    // database.
    ASSERT_TRUE(h.Call(pelk::base::ObjectArrayWithCreateAsNoName, {I(kFile), I(kEntryB), I(kEntryA)}));
    const std::vector<pelk::ObjectRecord*> unnamed = ArrayAt(Handle());
    ASSERT_EQ(unnamed.size(), 2u);
    for (pelk::ObjectRecord* p : unnamed) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->IsBuilt());
        EXPECT_EQ(p->GetStrongCount(), 1u);
    }
    EXPECT_NE(unnamed[0], unnamed[1]);
    EXPECT_EQ(m_probeType.m_nCreated, 3);
    EXPECT_EQ(m_probeType.m_nDestroyed, 0);
    EXPECT_EQ(pelk::FindResourceSlot(m_context.Resources(), kFile)->GetUseCount(), 0u);
}

} // namespace
} // namespace scripttest
