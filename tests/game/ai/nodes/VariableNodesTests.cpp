#include "game/ai/nodes/ListAddNodes.h"
#include "game/ai/nodes/VariableNodes.h"
#include "game/services/random/Random.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string_view>

namespace {

using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

constexpr BehaviorTreeStatus S = kBehaviorTreeSuccess;
constexpr BehaviorTreeStatus F = kBehaviorTreeFailure;

class VariableNodeTest : public testsupport::CAiNodeFixture {
protected:
    std::int32_t Int(const char* pszName) const
    {
        std::int32_t nValue = 0x5eed;
        EXPECT_TRUE(GetInt(pszName, nValue)) << pszName;
        return nValue;
    }
};

TEST_F(VariableNodeTest, ArithmeticOnValuesAndVariables)
{
    struct Case {
        const char* pszName;
        std::function<vexa::CBehaviorTreeNode&(std::int32_t)> make;
        std::int32_t nA;
        std::int32_t nB;
        BehaviorTreeStatus nStatus;
        std::int32_t nResult; // v(p0) afterwards
    };
#define NODE(Class) #Class, [this](std::int32_t nSecond) -> vexa::CBehaviorTreeNode& { \
    return MakeNode<Class>({KeyWord("A"), nSecond}); }
    const Case cases[] = {
        {NODE(CVariablePlusValueNode), INT_MAX, 1, S, INT_MIN},
        {NODE(CVariablePlusVariableNode), -5, 3, S, -2},
        {NODE(CVariableMinusValueNode), INT_MIN, 1, S, INT_MAX},
        {NODE(CVariableMinusVariableNode), 5, 8, S, -3},
        {NODE(CVariableMultiValueNode), 65536, 65536, S, 0},
        {NODE(CVariableMultiVariableNode), -6, 7, S, -42},
        {NODE(CVariableDivideValueNode), -7, 2, S, -3},
        {NODE(CVariableDivideValueNode), 7, 0, F, 7},
        {NODE(CVariableDivideVariableNode), INT_MIN, -1, S, INT_MIN},
        {NODE(CVariableDivideVariableNode), 9, 0, F, 9},
        {NODE(CVariablePowerValueNode), 2, 31, S, INT_MIN},
        {NODE(CVariablePowerValueNode), 2, 30, S, 1 << 30},
        {NODE(CVariablePowerVariableNode), 2, -1, S, 0},
        {NODE(CVariablePowerVariableNode), -3, 3, S, -27},
        {NODE(CVariableMaxValueNode), 4, 9, S, 9},
        {NODE(CVariableMaxVariableNode), 4, -9, S, 4},
        {NODE(CVariableMinValueNode), 4, 9, S, 4},
        {NODE(CVariableMinVariableNode), 4, -9, S, -9},
        {NODE(CVariableSqrtNode), 15, 0, S, 3},
        {NODE(CVariableSqrtNode), INT_MAX, 0, S, 46340},
        {NODE(CVariableSqrtNode), -4, 0, S, INT_MIN},
    };
#undef NODE
    for (const Case& c : cases) {
        // The Variable forms name their second operand by key.
        const bool bVariable = std::string_view(c.pszName).ends_with("VariableNode");
        SetInt("A", c.nA);
        SetInt("B", c.nB);
        vexa::CBehaviorTreeNode& node = c.make(bVariable ? KeyWord("B") : c.nB);
        EXPECT_EQ(std::string(node.GetName()), c.pszName);
        EXPECT_EQ(Run(node), c.nStatus) << c.pszName << " " << c.nA << ", " << c.nB;
        EXPECT_EQ(Int("A"), c.nResult) << c.pszName << " " << c.nA << ", " << c.nB;
    }
}

TEST(VariableRounding, DigitCountsAboveAndBelowZero)
{
    using enum EVariableOp;
    struct Case {
        EVariableOp eOp;
        std::int32_t nValue;
        std::int32_t nDigits;
        std::int32_t nResult;
    };
    const Case cases[] = {
        // Multiples of ten: down leaves negative values, up rounds only a
        // positive remainder, nearest cuts an exact half and negatives
        // toward zero.
        {RoundDown, 47, -1, 40},
        {RoundDown, -47, -1, -47},
        {RoundDown, 40, -1, 40},
        {RoundUp, 41, -1, 50},
        {RoundUp, 40, -1, 40},
        {RoundUp, -41, -1, -41},
        {Round, 15, -1, 10},
        {Round, 16, -1, 20},
        {Round, -16, -1, -10},
        {Round, 150, -2, 100},
        {Round, 151, -2, 200},
        {RoundDown, 123456, -3, 123000},
        // At or above one digit an integer is itself, as single precision
        // holds it.
        {Round, 123, 2, 123},
        {RoundUp, 123, 2, 123},
        {RoundDown, 123, 2, 123},
        {Round, -123, 1, -123},
        {RoundDown, 16777216, 1, 16777216},
        {RoundDown, 16777217, 1, 16777216},
        {Round, 123456789, 1, 123456792},
        {Round, 7, 60, 7},
        {Round, INT_MAX, 1, INT_MIN}, // 2^31 in single precision
        // Multiples beyond the 32-bit range.
        {RoundDown, INT_MAX, -10, 0},
        {Round, -5, -10, 0},
        {RoundUp, 5, -10, INT_MIN},
        {RoundDown, 5, -40, 0},
        {RoundUp, 0, -40, 0},
        {RoundDown, 1000000001, -9, 1000000000},
    };
    for (const Case& c : cases) {
        std::int32_t nOut = 0x5eed;
        EXPECT_TRUE(RoundVariable(c.eOp, c.nValue, c.nDigits, nOut));
        EXPECT_EQ(nOut, c.nResult) << static_cast<int>(c.eOp) << ": " << c.nValue << " at " << c.nDigits;
    }
    std::int32_t nOut = 0x5eed;
    EXPECT_FALSE(RoundVariable(EVariableOp::Round, 5, 0, nOut));
    EXPECT_EQ(nOut, 0x5eed);
}

TEST_F(VariableNodeTest, RoundNodesUseTheirDigitWord)
{
    struct Case {
        std::function<vexa::CBehaviorTreeNode&(std::int32_t)> make;
        std::int32_t nValue;
        std::int32_t nDigits;
        BehaviorTreeStatus nStatus;
        std::int32_t nResult;
    };
    const Case cases[] = {
        {[&](std::int32_t d) -> vexa::CBehaviorTreeNode& { return MakeNode<CVariableRoundDownValueNode>({KeyWord("A"), d}); }, 47, -1, S, 40},
        {[&](std::int32_t d) -> vexa::CBehaviorTreeNode& { return MakeNode<CVariableRoundUpValueNode>({KeyWord("A"), d}); }, 41, -1, S, 50},
        {[&](std::int32_t d) -> vexa::CBehaviorTreeNode& { return MakeNode<CVariableRoundValueNode>({KeyWord("A"), d}); }, 151, -2, S, 200},
        {[&](std::int32_t d) -> vexa::CBehaviorTreeNode& { return MakeNode<CVariableRoundValueNode>({KeyWord("A"), d}); }, 151, 0, F, 151},
    };
    for (const Case& c : cases) {
        SetInt("A", c.nValue);
        EXPECT_EQ(Run(c.make(c.nDigits)), c.nStatus);
        EXPECT_EQ(Int("A"), c.nResult);
    }
}

TEST_F(VariableNodeTest, OperandsWithoutAnIntegerValueFailAndWriteNothing)
{
    auto& plus = MakeNode<CVariablePlusValueNode>({KeyWord("A"), 1});
    EXPECT_EQ(Run(plus), F);
    EXPECT_EQ(Board().GetCount(), 2u + 4u) << "nothing created beside the registry, agent type and the AI's lists";
    EXPECT_EQ(Run(MakeNode<CVariableCreateNode>({KeyWord("A"), 10})), S);
    EXPECT_EQ(Run(plus), S);
    EXPECT_EQ(Int("A"), 11);

    // A list key has no integer value.
    ASSERT_EQ(Run(MakeNode<CListAddNumberValueNode>({1, KeyWord("L")})), S);
    EXPECT_EQ(Run(MakeNode<CVariablePlusValueNode>({KeyWord("L"), 1})), F);
    EXPECT_EQ(Run(MakeNode<CVariableMaxVariableNode>({KeyWord("A"), KeyWord("L")})), F);
    EXPECT_EQ(Run(MakeNode<CVariableMinVariableCalculationNode>({KeyWord("A"), KeyWord("Missing"), KeyWord("R")})), F);
    EXPECT_EQ(Int("A"), 11);
    EXPECT_FALSE(Board().GetIntByName("R", *std::make_unique<std::int32_t>().get()));
}

TEST_F(VariableNodeTest, CalculationFormsWriteTheThirdVariable)
{
    SetInt("A", 4);
    SetInt("B", 9);
    EXPECT_EQ(Run(MakeNode<CVariableMaxValueCalculationNode>({KeyWord("A"), 6, KeyWord("R1")})), S);
    EXPECT_EQ(Run(MakeNode<CVariableMaxVariableCalculationNode>({KeyWord("A"), KeyWord("B"), KeyWord("R2")})), S);
    EXPECT_EQ(Run(MakeNode<CVariableMinValueCalculationNode>({KeyWord("A"), 6, KeyWord("R3")})), S);
    EXPECT_EQ(Run(MakeNode<CVariableMinVariableCalculationNode>({KeyWord("A"), KeyWord("B"), KeyWord("R4")})), S);
    EXPECT_EQ(Int("R1"), 6);
    EXPECT_EQ(Int("R2"), 9);
    EXPECT_EQ(Int("R3"), 4);
    EXPECT_EQ(Int("R4"), 4);
    EXPECT_EQ(Int("A"), 4);
    EXPECT_EQ(Int("B"), 9);
}

TEST_F(VariableNodeTest, CreateClearAndCopyByKind)
{
    EXPECT_EQ(Run(MakeNode<CVariableCreateNode>({KeyWord("A"), -8})), S);
    EXPECT_EQ(Int("A"), -8);
    EXPECT_EQ(Run(MakeNode<CVariableClearNode>({KeyWord("A")})), S);
    EXPECT_EQ(Int("A"), 0);

    EXPECT_EQ(Run(MakeNode<CVariableCreateSpecifiedTypeNode>({kHeapListIntegers, KeyWord("I")})), S);
    EXPECT_EQ(Int("I"), 0);
    EXPECT_EQ(Run(MakeNode<CVariableCreateSpecifiedTypeNode>({kHeapListFootholds, KeyWord("P")})), S);
    EXPECT_TRUE(HasPointer("P"));
    EXPECT_EQ(GetPointer("P"), nullptr);

    SetInt("A", 12);
    auto copy = [&](int nKind, const char* pszTo, const char* pszFrom) {
        return Run(MakeNode<CVariableSetVariableSpecifiedTypeNode>({nKind, KeyWord(pszTo), KeyWord(pszFrom)}));
    };
    EXPECT_EQ(copy(kHeapListIntegers, "I", "A"), S);
    EXPECT_EQ(Int("I"), 12);
    EXPECT_EQ(copy(kHeapListIntegers, "J", "P"), F) << "a pointer is no integer";
    EXPECT_EQ(copy(kHeapListPersons, "Q", "A"), F) << "an integer is no pointer";
    EXPECT_EQ(copy(kHeapListPersons, "Q", "Missing"), F);
    EXPECT_FALSE(HasPointer("Q"));
    SetPointer("Q", this);
    EXPECT_EQ(copy(kHeapListPersons, "Q", "P"), S) << "null is a value";
    EXPECT_TRUE(HasPointer("Q"));
    EXPECT_EQ(GetPointer("Q"), nullptr);
}

TEST_F(VariableNodeTest, WithoutABlackboardOnlyClearSucceeds)
{
    testsupport::CTestTree tree(0x77);
    tree.Finish();
    vexa::BehaviorTreeInstance* const pBare = vexa::CreateBehaviorTreeInstance(tree.Root());
    ASSERT_NE(pBare, nullptr);
    ASSERT_EQ(pBare->GetBlackboard(), nullptr);
    EXPECT_EQ(MakeNode<CVariableClearNode>({KeyWord("A")}).Execute(pBare, nullptr), S);
    EXPECT_EQ(MakeNode<CVariableCreateNode>({KeyWord("A"), 1}).Execute(pBare, nullptr), F);
    EXPECT_EQ(MakeNode<CVariableSetRandomNumberNode>({KeyWord("A"), 5}).Execute(pBare, nullptr), F);
    vexa::DestroyBehaviorTreeInstance(tree.Root(), pBare);
}

TEST_F(VariableNodeTest, RandomNumbersFollowTheirSeeds)
{
    auto draw = [&](std::int32_t nBound) {
        EXPECT_EQ(Run(MakeNode<CVariableSetRandomNumberNode>(
                      {KeyWord("R"), nBound, KeyWord("S0"), KeyWord("S1"), KeyWord("S2"), KeyWord("S3")})),
                  S);
        return Int("R");
    };
    EXPECT_EQ(draw(1), 0);
    EXPECT_EQ(draw(0), 0);
    EXPECT_EQ(draw(-5), 0);
    const std::int32_t nUnseeded = draw(1000);
    EXPECT_GE(nUnseeded, 0);
    EXPECT_LT(nUnseeded, 1000);
    for (const char* pszSeed : {"S0", "S1", "S2", "S3"}) SetInt(pszSeed, 0);
    EXPECT_EQ(draw(1000), nUnseeded) << "an absent seed counts as 0";
    SetInt("S0", 17);
    SetInt("S2", -3);
    const std::int32_t nSeeded = draw(1000);
    EXPECT_EQ(draw(1000), nSeeded) << "the same seeds, the same number";
    EXPECT_EQ(RandomBelowSeeded(1000, 1, 17, 0, -3, 0), nSeeded);
}

TEST_F(VariableNodeTest, ShortParameterBlocksLeaveTheRestZero)
{
    // A block of one word gives a Value node the constant 0.
    SetInt("A", 5);
    auto& plus = MakeNode<CVariableMultiValueNode>({KeyWord("A")});
    EXPECT_EQ(plus.GetParam(1), 0);
    EXPECT_EQ(Run(plus), S);
    EXPECT_EQ(Int("A"), 0);
    // A Value node copies two words even from a longer block.
    auto& max = MakeNode<CVariableMaxValueNode>({KeyWord("A"), 3, KeyWord("R")});
    EXPECT_EQ(max.GetParam(2), 0);
}

} // namespace
