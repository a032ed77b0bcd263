#include "ScriptTestVm.h"

#include <gtest/gtest.h>

#include <bit>

namespace scripttest {
namespace {

StackSlot Int(std::int32_t v) { return {static_cast<std::uint32_t>(v), kStackInteger, 0}; }
StackSlot Dec(float v) { return {std::bit_cast<std::uint32_t>(v), kStackDecimal, 0}; }
StackSlot Bool(bool v) { return {v ? 1u : 0u, kStackBoolean, 0}; }
StackSlot Str(std::uint16_t module, std::uint16_t index) { return {Pack16(module, index), kStackString, 0}; }
StackSlot Ref(VariableAddress a) { return {a, kStackReference, 0}; }

class ScriptValues : public ::testing::Test {
protected:
    Instance Make(CScriptImageBuilder& b)
    {
        b.Code().Op(op::Yield);
        return m_vm.Start(b);
    }
    ScriptTestVm m_vm;
};

TEST_F(ScriptValues, AssignmentFollowsTheTargetKind)
{
    struct Case {
        ScriptSlot target;
        StackSlot value;
        bool ok;
        std::uint16_t kindAfter;
        std::uint32_t payloadAfter;
    };
    const ScriptSlot function{0, 5, 0};
    const Case cases[] = {
        {ScriptSlot::Integer(1), Int(5), true, 1, 5},
        {ScriptSlot::Integer(1), Bool(true), false, 1, 1},
        {ScriptSlot::Decimal(2), Int(5), false, 3, std::bit_cast<std::uint32_t>(2.0f)},
        {ScriptSlot::Decimal(2), Dec(0.5f), true, 3, std::bit_cast<std::uint32_t>(0.5f)},
        {ScriptSlot::Boolean(false), Bool(true), true, 2, 1},
        {ScriptSlot::String(0, 0), Str(5, 2), true, 4, Pack16(0, 2)},  // the frame's module is recorded
        {function, StackSlot{40, kStackScriptFunction, 0}, true, 5, 40},
        {ScriptSlot::HostFunction(), StackSlot{Pack16(3, 17), kStackHostFunction, 0}, true, 6, Pack16(3, 17)},
        {ScriptSlot::UnboundRef(), Ref(MakeAddress(0, 1)), true, 11, MakeAddress(0, 1)},
        {ScriptSlot::UnboundRef2(), Ref(MakeAddress(0, 1)), true, 15, MakeAddress(0, 1)},
        {ScriptSlot::UnboundRef(), Int(1), false, 8, 0},
        {ScriptSlot::BoundRef2(0, 1), Int(1), false, 15, MakeAddress(0, 1)},  // no assignment through a reference
        {ScriptSlot::Array(0), Ref(MakeAddress(0, 1)), false, 7, 0},
        {ScriptSlot::Import(0), Int(1), false, 10, 0},
    };
    for (const Case& c : cases) {
        CScriptImageBuilder b;
        b.Global("target", c.target);
        b.Global("other", ScriptSlot::Integer(0));
        const Instance i = Make(b);
        EXPECT_EQ(AssignValue(i.Thread(), c.value, MakeAddress(0, 0), 0), c.ok) << c.target.kind << "<-" << c.value.kind;
        EXPECT_EQ(Global(i, 0).kind, c.kindAfter) << c.target.kind << "<-" << c.value.kind;
        EXPECT_EQ(Global(i, 0).payload, c.payloadAfter) << c.target.kind << "<-" << c.value.kind;
    }
}

TEST_F(ScriptValues, LoadRuleTable)
{
    struct Case {
        ScriptSlot slot;
        bool ok;
        std::uint16_t kind;
        std::uint32_t payload;
    };
    const VariableAddress at = MakeAddress(3, 9);
    const Case cases[] = {
        {ScriptSlot::Integer(-2), true, kStackInteger, static_cast<std::uint32_t>(-2)},
        {ScriptSlot::Boolean(true), true, kStackBoolean, 1},
        {ScriptSlot::Decimal(1), true, kStackDecimal, std::bit_cast<std::uint32_t>(1.0f)},
        {ScriptSlot::String(4, 2), true, kStackString, Pack16(4, 2)},
        {ScriptSlot{12, 5, 0}, true, kStackScriptFunction, 12},
        {ScriptSlot{Pack16(0, 20), 6, 0}, true, kStackHostFunction, Pack16(3, 20)},
        {ScriptSlot::Array(2), true, kStackReference, at},
        {ScriptSlot::Structure(2), true, kStackReference, at},
        {ScriptSlot::UnboundRef(), false, 0, 0},
        {ScriptSlot::BoundRef2(0, 0), false, 0, 0},
        {ScriptSlot{0, 13, 0}, false, 0, 0},
        {ScriptSlot{0, 0, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        StackSlot out{77, 77, 0};
        const VariableSlot slot{c.slot.payload, c.slot.kind, c.slot.extra};
        EXPECT_EQ(LoadValue(slot, at, out), c.ok) << c.slot.kind;
        if (c.ok)
            EXPECT_TRUE(out.kind == c.kind && out.payload == c.payload) << c.slot.kind;
        else
            EXPECT_EQ(out.kind, 77) << c.slot.kind;
    }
}

// A structure {integer, array of 3, decimal} at slot s: members at s+1, s+2
// and s+6.
void AddStructure(CScriptImageBuilder& b, std::int32_t first, float last, std::uint16_t stringModule)
{
    b.Global("s", ScriptSlot::Structure(7));
    b.Slot(ScriptSlot::Integer(first));
    b.Slot(ScriptSlot::Array(3));
    for (int k = 0; k < 3; ++k)
        b.Slot(ScriptSlot::Integer(first + k + 1));
    b.Slot(ScriptSlot::Decimal(last));
    b.Slot(ScriptSlot::String(stringModule, 0));
}

TEST_F(ScriptValues, StructureMembersAndElementsAsReferences)
{
    CScriptImageBuilder b;
    b.Global("pad", ScriptSlot::Integer(0));
    AddStructure(b, 1, 2.5f, 0);
    const Instance i = Make(b);
    const ScriptVariableRef s(MakeAddress(0, 1), &i.Thread());
    ScriptVariableRef members[4];
    ASSERT_TRUE(s.CopyFrom(members));
    EXPECT_EQ(members[0].GetAddress(), MakeAddress(0, 2));
    EXPECT_EQ(members[1].GetAddress(), MakeAddress(0, 3));
    EXPECT_EQ(members[2].GetAddress(), MakeAddress(0, 7));
    EXPECT_EQ(members[3].GetAddress(), MakeAddress(0, 8));
    // An output of two entries is filled and the walk stops there.
    ScriptVariableRef two[2];
    ASSERT_TRUE(s.CopyFrom(two));
    EXPECT_EQ(two[1].GetAddress(), MakeAddress(0, 3));

    ScriptVariableRef element;
    EXPECT_FALSE(members[1].GetElement(element, 3));
    ASSERT_TRUE(members[1].GetElement(element, 2));
    EXPECT_EQ(element.GetAddress(), MakeAddress(0, 3 + 3));
    std::int32_t n = 0;
    ASSERT_TRUE(element.ReadInteger(n));
    EXPECT_EQ(n, 4);
    EXPECT_FALSE(members[0].GetElement(element, 0));  // not an array
    EXPECT_FALSE(members[0].CopyFrom(two));           // not a structure

    struct Case {
        VariableAddress address;
        std::uint32_t type;
    };
    const Case types[] = {
        {MakeAddress(0, 1), kTypeStructure}, {MakeAddress(0, 2), kTypeInteger}, {MakeAddress(0, 3), kTypeArray},
        {MakeAddress(0, 7), kTypeDecimal}, {MakeAddress(0, 8), kTypeString},
        {MakeAddress(0, 500), kTypeOther},  // beyond the slots
        {MakeAddress(1, 0), kTypeOther},    // no parent thread
        {MakeAddress(2, 0), kTypeOther},    // no linked module
        {kEmptyAddress, kTypeOther},
    };
    for (const Case& c : types)
        EXPECT_EQ(ScriptVariableRef(c.address, &i.Thread()).GetValueType(), c.type) << std::hex << c.address;
    ScriptVariableRef empty;
    empty.InitEmpty();
    EXPECT_EQ(empty.GetValueType(), kTypeOther);
    ScriptVariableRef as;
    EXPECT_TRUE(s.GetAsType5(as));
    EXPECT_FALSE(s.GetAsType6(as));
    EXPECT_TRUE(members[1].GetAsType6(as));
}

TEST_F(ScriptValues, ReadsAndWritesCheckTheKind)
{
    CScriptImageBuilder b;
    b.Global("i", ScriptSlot::Integer(3));
    b.Global("b", ScriptSlot::Boolean(false));
    b.Global("d", ScriptSlot::Decimal(1.5f));
    const Instance i = Make(b);
    const ScriptVariableRef ri(MakeAddress(0, 0), &i.Thread());
    const ScriptVariableRef rb(MakeAddress(0, 1), &i.Thread());
    const ScriptVariableRef rd(MakeAddress(0, 2), &i.Thread());
    std::int32_t n = -1;
    bool flag = true;
    float f = 0;
    EXPECT_FALSE(rb.ReadInteger(n));
    EXPECT_EQ(n, -1);
    EXPECT_FALSE(ri.ReadBoolean(flag));
    EXPECT_TRUE(rd.ReadDecimal(f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_FALSE(rd.WriteInteger(4));
    EXPECT_FALSE(ri.WriteBoolean(true));
    EXPECT_TRUE(ri.WriteInteger(-8));
    EXPECT_TRUE(rb.WriteBoolean(true));
    EXPECT_EQ(static_cast<std::int32_t>(Global(i, 0).payload), -8);
    ASSERT_TRUE(rb.ReadBoolean(flag));
    EXPECT_TRUE(flag);
}

TEST_F(ScriptValues, StructureCopyIsMemberWiseAndStopsAtTheShorterSide)
{
    CScriptImageBuilder b;
    b.Constant("c0");
    // Source at slot 0: {integer 10, {integer 11, integer 12}, decimal, string}.
    b.Global("src", ScriptSlot::Structure(6));
    b.Slot(ScriptSlot::Integer(10));
    b.Slot(ScriptSlot::Structure(2));
    b.Slot(ScriptSlot::Integer(11));
    b.Slot(ScriptSlot::Integer(12));
    b.Slot(ScriptSlot::Decimal(0.25f));
    b.Slot(ScriptSlot::String(0, 0));
    // Target at slot 7, the same shape but an integer where the string is;
    // its count first covers only the members before it.
    b.Global("dst", ScriptSlot::Structure(5));
    b.Slot(ScriptSlot::Integer(0));
    b.Slot(ScriptSlot::Structure(2));
    b.Slot(ScriptSlot::Integer(0));
    b.Slot(ScriptSlot::Integer(0));
    b.Slot(ScriptSlot::Decimal(0));
    b.Slot(ScriptSlot::Integer(-1));
    const Instance i = Make(b);
    ASSERT_TRUE(AssignValue(i.Thread(), Ref(MakeAddress(0, 0)), MakeAddress(0, 7), 0));
    EXPECT_EQ(Global(i, 8).payload, 10u);
    EXPECT_EQ(Global(i, 10).payload, 11u);  // the nested structure is copied member by member
    EXPECT_EQ(Global(i, 11).payload, 12u);
    EXPECT_EQ(Global(i, 12).payload, std::bit_cast<std::uint32_t>(0.25f));
    EXPECT_EQ(static_cast<std::int32_t>(Global(i, 13).payload), -1);
    // With the full count the string meets an integer: the copy fails.
    i.globals->GetSlots()[7].payload = 6;
    EXPECT_FALSE(AssignValue(i.Thread(), Ref(MakeAddress(0, 0)), MakeAddress(0, 7), 0));
    // The source must be a structure.
    EXPECT_FALSE(AssignValue(i.Thread(), Ref(MakeAddress(0, 1)), MakeAddress(0, 7), 0));
}

TEST_F(ScriptValues, StructureCopyRefusesArrayMembers)
{
    // An array member loads as a reference, which no array slot accepts.
    CScriptImageBuilder b;
    b.Global("src", ScriptSlot::Structure(2));
    b.Slot(ScriptSlot::Array(1));
    b.Slot(ScriptSlot::Integer(4));
    b.Global("dst", ScriptSlot::Structure(2));
    b.Slot(ScriptSlot::Array(1));
    b.Slot(ScriptSlot::Integer(0));
    const Instance i = Make(b);
    EXPECT_FALSE(AssignValue(i.Thread(), Ref(MakeAddress(0, 0)), MakeAddress(0, 3), 0));
    EXPECT_EQ(Global(i, 5).payload, 0u);
}

TEST_F(ScriptValues, StructureCopyKeepsTheSourceModuleOfStrings)
{
    CScriptImageBuilder b;
    b.Constant("c0");
    b.Global("src", ScriptSlot::Structure(1));
    b.Slot(ScriptSlot::String(9, 0));
    b.Global("dst", ScriptSlot::Structure(1));
    b.Slot(ScriptSlot::String(0, 5));
    const Instance i = Make(b);
    ASSERT_TRUE(AssignValue(i.Thread(), Ref(MakeAddress(0, 0)), MakeAddress(0, 2), 4));
    // The source structure's module (0), not the frame's (4) nor the member's (9).
    EXPECT_EQ(Global(i, 3).payload, Pack16(0, 0));
}

TEST_F(ScriptValues, HostConversionGivesScalarsByValueAndAggregatesByReference)
{
    CScriptImageBuilder b;
    b.Constant("hello");
    b.Global("n", ScriptSlot::Integer(6));
    b.Global("arr", ScriptSlot::Array(1));
    b.Slot(ScriptSlot::Integer(0));
    b.Global("ref", ScriptSlot::BoundRef2(0, 1));
    b.Global("text", ScriptSlot::String(0, 0));
    b.Global("fn", ScriptSlot{0, 5, 0});
    const Instance i = Make(b);
    struct Case {
        StackSlot value;
        bool ok;
        std::uint32_t kind;
        std::uint64_t payload;
    };
    const Case cases[] = {
        {Int(3), true, kValueInteger, 3},
        {Bool(true), true, kValueBoolean, 1},
        {Ref(MakeAddress(0, 0)), true, kValueInteger, 6},
        {Ref(MakeAddress(0, 1)), true, kValueReference, MakeAddress(0, 1)},
        {Ref(MakeAddress(0, 3)), true, kValueReference, MakeAddress(0, 1)},  // followed to the array
        {Ref(MakeAddress(0, 5)), false, 0, 0},                               // a function variable
        {Str(0, 1), false, 0, 0},                                            // no such constant
        {Str(2, 0), false, 0, 0},                                            // no such module
        {StackSlot{0, kStackScriptFunction, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        ScriptValue out{99, 99};
        EXPECT_EQ(ToHostValue(i.Thread(), c.value, out), c.ok) << c.value.kind << " " << c.value.payload;
        if (c.ok)
            EXPECT_TRUE(out.kind == c.kind && out.payload == c.payload) << c.value.kind << " " << c.value.payload;
        else
            EXPECT_EQ(out.kind, 99u);
    }
    ScriptValue text;
    ASSERT_TRUE(ToHostValue(i.Thread(), Ref(MakeAddress(0, 4)), text));
    const char* p = nullptr;
    ASSERT_TRUE(GetScriptReference(text, p));
    EXPECT_STREQ(p, "hello");
    std::int32_t n = 0;
    EXPECT_FALSE(GetScriptInteger(text, n));
}

} // namespace
} // namespace scripttest
