#include "ScriptObjectWorld.h"

#include "engine/framework/FrameHandOff.h"
#include "engine/script/ObjectArrayFunctions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace scripttest {
namespace {

using namespace pelk::base;
using pelk::ObjectRecord;

constexpr std::uint32_t kNameA = 0xa001u;
constexpr std::uint32_t kNameB = 0xa002u;
constexpr std::uint32_t kMissing = 0xdeadu;

class ObjectArrays : public ScriptObjectWorld {};

TEST_F(ObjectArrays, EmptyArraysAndWhatTheyReport)
{
    ScriptArrayHeader* const floats = h.NewArray(kElementFloat, 5);
    ScriptArrayHeader* const vectors = h.NewArray(kElementVector, 2);
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        HostValues args;
        HostValues pushed;
    };
    const Case cases[] = {
        {"float array type", GetHandleTypeInfo, {I(h.Handle(floats))}, {I(0x4000000), I(5)}},
        {"vector array type", GetHandleTypeInfo, {I(h.Handle(vectors))}, {I(0x3000000), I(2)}},
        {"no array", GetHandleTypeInfo, {I(12345)}, {I(0), I(0)}},
        {"size of any array", GetObjectArraySize, {I(h.Handle(floats))}, {I(5)}},
        {"size of no array", GetObjectArraySize, {I(0)}, {I(0)}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(h.Call(c.fn, c.args)) << c.what;
        EXPECT_EQ(h.results, c.pushed) << c.what;
    }
    const std::pair<std::int32_t, std::int32_t> zeros[] = {{3, 3}, {0, 0}, {-4, 0}};
    for (const auto& [nAsked, nMade] : zeros) {
        ASSERT_TRUE(h.Call(ObjectArrayZero, {I(nAsked)}));
        const std::int32_t nHandle = Handle();
        ASSERT_NE(nHandle, 0) << nAsked;
        ASSERT_TRUE(h.Call(GetHandleTypeInfo, {I(nHandle)}));
        EXPECT_EQ(h.results, (HostValues{I(0x1000000), I(nMade)})) << nAsked;
        EXPECT_EQ(ArrayAt(nHandle), std::vector<ObjectRecord*>(static_cast<std::size_t>(nMade), nullptr));
    }
}

TEST_F(ObjectArrays, FindingByNameHoldsTheObjectsForTheRun)
{
    ObjectRecord* const a = MakeNamed(kNameA);
    ObjectRecord* const b = MakeNamed(kNameB);
    const std::uint32_t nWordA = a->m_nReferenceWord.load();

    ASSERT_TRUE(h.Call(ObjectArrayWithFind, {}));
    EXPECT_EQ(h.results, (HostValues{I(0)}));
    ASSERT_TRUE(h.Call(ObjectArrayWithFind, {I(kNameB), I(kMissing), D(1.0f), I(kNameA)}));
    const std::int32_t nFound = Handle();
    EXPECT_EQ(ArrayAt(nFound), (std::vector<ObjectRecord*>{b, nullptr, nullptr, a}));
    EXPECT_EQ(a->m_nReferenceWord.load(), nWordA + 0x10001u) << "the run's reference";

    // Writes into an existing array from its first element, never past
    // its end; two arguments or fewer do nothing.
    ASSERT_TRUE(h.Call(ObjectArrayZero, {I(3)}));
    const std::int32_t nZero = Handle();
    ASSERT_TRUE(h.Call(SetObjectArrayWithFind, {I(nZero), I(1), I(kNameA), I(kNameB), I(kNameA)}));
    EXPECT_TRUE(h.results.empty());
    EXPECT_EQ(ArrayAt(nZero), (std::vector<ObjectRecord*>{nullptr, a, b}));
    ASSERT_TRUE(h.Call(SetObjectArrayWithFind, {I(nZero), I(0)}));
    EXPECT_EQ(ArrayAt(nZero), (std::vector<ObjectRecord*>{nullptr, a, b}));
    ASSERT_TRUE(h.Call(SetObjectArrayWithFind, {I(nZero), I(7), I(kNameA)}));
    EXPECT_EQ(ArrayAt(nZero), (std::vector<ObjectRecord*>{nullptr, a, b}));

    ReleaseRunObjects(h.context, nullptr);
    EXPECT_EQ(a->m_nReferenceWord.load(), nWordA) << "the run's end gives every reference back";
}

TEST_F(ObjectArrays, ElementQueriesAndRegistration)
{
    ObjectRecord* const live = Own(MakeElement());
    ObjectRecord* const dead = Own(MakeElement());
    const std::int32_t objects = h.ObjectArray({live, dead, nullptr});
    void* const pDeadInstance = dead->m_pInstance;
    dead->m_pInstance = nullptr;  // as if destroyed: not usable
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        HostValues args;
        HostValues pushed;
    };
    const Case cases[] = {
        {"usable, not, null", IsObjectArrayExist, {I(objects), I(0), I(1), I(2)}, {B(true), B(false), B(false)}},
        {"stops at a bad index", IsObjectArrayExist, {I(objects), I(0), I(3), I(0)}, {B(true)}},
        {"stops at a decimal", IsObjectArrayExist, {I(objects), D(0.0f), I(0)}, {}},
        {"no array", IsObjectArrayExist, {I(0), I(0)}, {}},
        // Pairs (0, name), (7, name): the second index ends the list.
        {"register, then bad index", AddObjectArrayToEngineAs, {I(objects), I(0), I(kNameA), I(7), I(kNameB)},
         {B(true)}},
        {"unusable elements", AddObjectArrayToEngineAs, {I(objects), I(1), I(kNameB), I(2), I(kNameB)},
         {B(false), B(false)}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(h.Call(c.fn, c.args)) << c.what;
        EXPECT_EQ(h.results, c.pushed) << c.what;
    }
    pelk::ObjectSlot* const pSlot = pelk::AcquireObjectByNameHash(&m_context, nullptr, kNameA);
    ASSERT_NE(pSlot, nullptr);
    EXPECT_EQ(pelk::GetSlotObject(pSlot), live);
    pelk::ReleaseAcquiredObject(pSlot, nullptr, &m_context);
    EXPECT_EQ(pelk::AcquireObjectByNameHash(&m_context, nullptr, kNameB), nullptr);
    dead->m_pInstance = pDeadInstance;
}

TEST_F(ObjectArrays, ListContainersTakeAndGiveObjects)
{
    ObjectRecord* const list = NewArrayObject();
    ObjectRecord* const stack = NewStackObject();
    const std::int32_t containers = h.ObjectArray({list, stack});
    std::vector<ObjectRecord*> e;
    for (int k = 0; k < 4; ++k)
        e.push_back(Own(MakeElement()));
    const std::int32_t objects = h.ObjectArray(e);

    struct Case {
        const char* what;
        std::int32_t container;  // index in containers
        std::int32_t first, count;
        std::int32_t pushed;
        std::vector<ObjectRecord*> entries;  // afterwards
    };
    const Case cases[] = {
        {"a stack is no list", 1, 0, 0, 0, {}},
        {"range past the end", 0, 2, 3, 0, {}},
        {"negative count: to the end", 0, 2, -1, 2, {e[2], e[3]}},
        {"count 0: to the end", 0, 3, 0, 1, {e[2], e[3], e[3]}},
        {"explicit count", 0, 0, 2, 2, {e[2], e[3], e[3], e[0], e[1]}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(h.Call(AddObjectArrayToListContainer, {I(containers), I(c.container), I(objects), I(c.first),
                                                           I(c.count)}))
            << c.what;
        EXPECT_EQ(h.results, (HostValues{I(c.pushed)})) << c.what;
        EXPECT_EQ(Entries(List(list)), c.entries) << c.what;
    }
    EXPECT_EQ(e[3]->GetReferenceCount(), 3u) << "the test's and two entries'";

    // Removal takes the first entry of each object; a negative count
    // removes nothing.
    ASSERT_TRUE(h.Call(RemoveObjectArrayFromListContainer, {I(containers), I(0), I(objects), I(3), I(-1)}));
    EXPECT_EQ(List(list).GetCount(), 5u);
    ASSERT_TRUE(h.Call(RemoveObjectArrayFromListContainer, {I(containers), I(0), I(objects), I(2), I(0)}));
    EXPECT_TRUE(h.results.empty());
    EXPECT_EQ(Entries(List(list)), (std::vector<ObjectRecord*>{e[3], e[0], e[1]}));

    ASSERT_TRUE(h.Call(ClearListContainer, {I(containers), I(0)}));
    EXPECT_TRUE(h.results.empty()) << "registered with a result, pushes none";
    EXPECT_EQ(List(list).GetCount(), 0u);
    EXPECT_EQ(e[3]->GetReferenceCount(), 1u);
}

TEST_F(ObjectArrays, AViewOfAListContainerLastsWhileItsStorageStays)
{
    ObjectRecord* const list = NewArrayObject();
    const std::int32_t containers = h.ObjectArray({list});
    std::vector<ObjectRecord*> e;
    for (int k = 0; k < 4; ++k) {
        e.push_back(Own(MakeElement()));
        ASSERT_TRUE(List(list).Add(e.back()));
    }
    // The container type itself is "Array", which derives from "List".
    ASSERT_TRUE(h.Call(ObjectArrayWithListContainer, {I(10), I(containers), I(0), I(1)}));
    const std::int32_t view = Handle();
    ASSERT_NE(view, 0);
    EXPECT_EQ(ArrayAt(view), (std::vector<ObjectRecord*>{e[1], e[2], e[3]}));
    ASSERT_TRUE(h.Call(GetObjectArraySize, {I(view)}));
    EXPECT_EQ(h.results, (HostValues{I(3)}));
    ASSERT_TRUE(h.Call(ObjectArrayWithListContainer, {I(-1), I(containers), I(0), I(0)}));
    EXPECT_EQ(ArrayAt(Handle()), e) << "a negative count takes the container's count";
    const HostValues refused[] = {{I(0), I(containers), I(0), I(0)}, {I(2), I(containers), I(0), I(4)},
                                  {I(2), I(containers), I(1), I(0)}};
    for (const HostValues& args : refused) {
        ASSERT_TRUE(h.Call(ObjectArrayWithListContainer, args));
        EXPECT_EQ(h.results, (HostValues{I(0)}));
    }

    // Growth moves the storage: the view is refused from then on rather
    // than read from freed memory.
    ASSERT_TRUE(h.Call(IsObjectArrayExist, {I(view), I(0)}));
    EXPECT_EQ(h.results, (HostValues{B(true)}));
    for (int k = 0; k < 20; ++k)
        ASSERT_TRUE(List(list).Add(e[0]));
    ASSERT_TRUE(h.Call(IsObjectArrayExist, {I(view), I(0)}));
    EXPECT_TRUE(h.results.empty());
    ObjectRecord* p = nullptr;
    EXPECT_FALSE(GetObjectArrayElement(h.context, view, 0, p));
    List(list).Clear(nullptr, &m_context);
}

TEST_F(ObjectArrays, StacksPushPopAndReplace)
{
    ObjectRecord* const stack = NewStackObject();
    ObjectRecord* const list = NewArrayObject();
    const std::int32_t holders = h.ObjectArray({stack, list});
    ObjectRecord* const a = MakeElement();  // the stack will be its only holder
    ObjectRecord* const b = Own(MakeElement());
    ObjectRecord* const c = Own(MakeElement());
    const std::int32_t objects = h.ObjectArray({a, b, c, nullptr});

    ASSERT_TRUE(h.Call(PopObjectFromStack, {I(holders), I(0)}));
    EXPECT_EQ(h.results, (HostValues{I(0)})) << "an empty stack";
    const struct {
        std::int32_t holder, object;
        bool pushed;
    } pushes[] = {{1, 0, false}, {0, 3, false}, {0, 0, true}, {0, 1, true}, {0, 0, true}};
    for (const auto& push : pushes) {
        ASSERT_TRUE(h.Call(PushObjectToStack, {I(holders), I(push.holder), I(objects), I(push.object)}));
        EXPECT_EQ(h.results, (HostValues{B(push.pushed)}));
    }
    EXPECT_EQ(Stack(stack).GetDepth(), 3u);

    // a is twice on the stack: only the upper one is replaced.
    ASSERT_TRUE(h.Call(ReplaceObjectInStack, {I(holders), I(0), I(objects), I(2), I(objects), I(0)}));
    EXPECT_EQ(h.results, (HostValues{B(true)}));
    EXPECT_EQ(Stack(stack).GetAt(0), a);
    EXPECT_EQ(Stack(stack).GetAt(2), c);
    ASSERT_TRUE(h.Call(ReplaceObjectInStack, {I(holders), I(0), I(objects), I(2), I(objects), I(3)}));
    EXPECT_EQ(h.results, (HostValues{B(false)})) << "no old object";

    ReleaseObjectReference(a, nullptr, &m_context);  // now only the stack holds a
    ASSERT_TRUE(h.Call(PopObjectFromStack, {I(holders), I(0)}));
    EXPECT_EQ(ArrayAt(Handle()), (std::vector<ObjectRecord*>{c}));
    ASSERT_TRUE(h.Call(PopObjectFromStack, {I(holders), I(0)}));
    EXPECT_EQ(ArrayAt(Handle()), (std::vector<ObjectRecord*>{b}));
    ASSERT_TRUE(h.Call(PopObjectFromStack, {I(holders), I(0)}));
    const std::int32_t popped = Handle();
    EXPECT_EQ(ArrayAt(popped), (std::vector<ObjectRecord*>{a}));
    // The stack let go of a, but the run still holds it.
    ASSERT_TRUE(h.Call(IsObjectArrayExist, {I(popped), I(0)}));
    EXPECT_EQ(h.results, (HostValues{B(true)}));
    EXPECT_EQ(m_elementType.m_nDestroyed, 0);
    ReleaseRunObjects(h.context, nullptr);
    EXPECT_EQ(m_elementType.m_nDestroyed, 1);
}

TEST_F(ObjectArrays, CreationFromAResourceMakesOneElementPerEntry)
{
    // The resource table holds no such resource: the arrays are made with
    // null elements.
    struct Case {
        ScriptHostCallback fn;
        HostValues args;
        std::int32_t elements;  // -1: handle 0
    };
    const Case cases[] = {
        {ObjectArrayWithCreateAs, {}, -1},
        {ObjectArrayWithCreateAs, {I(0x5151)}, 0},
        {ObjectArrayWithCreateAs, {I(0x5151), I(0), I(kNameA)}, 1},
        {ObjectArrayWithCreateAs, {I(0x5151), I(0), I(kNameA), I(1)}, 1},
        {ObjectArrayWithCreateAsNoName, {}, -1},
        {ObjectArrayWithCreateAsNoName, {I(0x5151), I(0), I(1), I(2)}, 3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(h.Call(c.fn, c.args));
        if (c.elements < 0) {
            EXPECT_EQ(h.results, (HostValues{I(0)}));
            continue;
        }
        EXPECT_EQ(ArrayAt(Handle()), std::vector<ObjectRecord*>(static_cast<std::size_t>(c.elements), nullptr));
    }
}

TEST_F(ObjectArrays, TheSystemArrayNamesTheCommittedRenderObject)
{
    ObjectRecord* const committed = MakeElement();
    m_context.CommittedObject() = committed;
    const std::uint32_t nWord = committed->m_nReferenceWord.load();
    ASSERT_TRUE(h.Call(ObjectArrayWithSystemAs, {I(kNameA), I(kNameB)}));
    EXPECT_EQ(ArrayAt(Handle()), (std::vector<ObjectRecord*>{nullptr, committed})) << "no task: no task graph";
    EXPECT_EQ(committed->m_nReferenceWord.load(), nWord + 0x10001u) << "the name's slot holds one";
    pelk::ObjectSlot* const pSlot = pelk::AcquireObjectByNameHash(&m_context, nullptr, kNameB);
    ASSERT_NE(pSlot, nullptr);
    EXPECT_EQ(pelk::GetSlotObject(pSlot), committed);
    pelk::ReleaseAcquiredObject(pSlot, nullptr, &m_context);
    m_context.CommittedObject() = nullptr;
    Own(committed);
}

// A script moves objects by the functions' qualified names.
TEST_F(ObjectArrays, AScriptFillsAContainerAndAStack)
{
    ObjectRecord* const list = NewArrayObject();
    ObjectRecord* const stack = NewStackObject();
    const std::int32_t holders = h.ObjectArray({list, stack});
    ObjectRecord* const a = Own(MakeElement());
    ObjectRecord* const b = Own(MakeElement());
    const std::int32_t objects = h.ObjectArray({a, b});

    CScriptImageBuilder builder;
    const std::uint16_t add = builder.Global("pelk::base::AddObjectArrayToListContainer", ScriptSlot::HostFunction());
    const std::uint16_t push = builder.Global("pelk::base::PushObjectToStack", ScriptSlot::HostFunction());
    const std::uint16_t size = builder.Global("pelk::base::GetObjectArraySize", ScriptSlot::HostFunction());
    auto& code = builder.Code();
    code.Op(op::Mark).PushInts({holders, 0, objects, 0, 0}).Op(op::HostCall, add);
    code.Op(op::Mark).PushInts({holders, 1, objects, 1}).Op(op::HostCall, push);
    code.Op(op::Mark).PushInts({objects}).Op(op::HostCall, size).Op(op::Yield);
    ScriptTestVm vm;
    const Instance instance = vm.Start(builder);
    ASSERT_TRUE(BindAndRun(instance, h.context, {
        {"pelk::base::AddObjectArrayToListContainer", AddObjectArrayToListContainer},
        {"pelk::base::PushObjectToStack", PushObjectToStack},
        {"pelk::base::GetObjectArraySize", GetObjectArraySize},
    }));
    const auto& values = instance.Thread().GetRegisters().values;
    ASSERT_EQ(values.Count(), 3u);
    EXPECT_EQ(values[0].payload, 2u);
    EXPECT_EQ(values[1].kind, kStackBoolean);
    EXPECT_EQ(values[1].payload, 1u);
    EXPECT_EQ(values[2].payload, 2u);
    EXPECT_EQ(Entries(List(list)), (std::vector<ObjectRecord*>{a, b}));
    EXPECT_EQ(Stack(stack).GetAt(0), b);
    List(list).Clear(nullptr, &m_context);
    Stack(stack).Clear(nullptr, &m_context);
}

} // namespace
} // namespace scripttest
