#pragma once
// The variable nodes: integer and pointer variables are entries of the tree
// instance's blackboard under the key hashes in the parameter words. An
// integer operand that is absent or holds a pointer has no value: the node
// then fails and writes nothing. A node's result is that of its write,
// except CVariableClearNode, which succeeds even when the write is refused.
//
// Arithmetic forms: Value (p0 key, p1 constant), Variable (p0 key, p1 key),
// and for maximum and minimum the Calculation forms (p0, p1, p2 result key),
// which leave the operands unchanged.

#include "game/ai/nodes/ParameterLeafNode.h"
#include "game/ai/nodes/VariableArithmetic.h"

// p0 key, p1 initial value.
class CVariableCreateNode final : public CParameterLeafNode<2> {
public:
    const char* GetName() const override { return "CVariableCreateNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 key: writes 0.
class CVariableClearNode final : public CParameterLeafNode<1> {
public:
    const char* GetName() const override { return "CVariableClearNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 kind, p1 key: kind 14 writes integer 0, any other a null pointer (which
// a list node later replaces by a new list).
class CVariableCreateSpecifiedTypeNode final : public CParameterLeafNode<2> {
public:
    const char* GetName() const override { return "CVariableCreateSpecifiedTypeNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 kind, p1 destination key, p2 source key: copies an integer (kind 14) or
// a pointer (null included); fails without writing when the source has no
// value of that type.
class CVariableSetVariableSpecifiedTypeNode final : public CParameterLeafNode<3> {
public:
    const char* GetName() const override { return "CVariableSetVariableSpecifiedTypeNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 result key, p1 bound, p2..p5 seed keys (absent: 0): a seeded draw
// below the bound (0 for a bound below 2).
class CVariableSetRandomNumberNode final : public CParameterLeafNode<6> {
public:
    const char* GetName() const override { return "CVariableSetRandomNumberNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

enum class EVariableOperand : std::int32_t {
    Value,               // p1 is a constant; the result goes to p0
    Variable,            // p1 is a key; the result goes to p0
    ValueCalculation,    // p1 is a constant; the result goes to p2
    VariableCalculation, // p1 is a key; the result goes to p2
    None,                // one operand (p0); the result goes to p0
};

constexpr int VariableOperandWords(EVariableOperand eForm)
{
    return eForm == EVariableOperand::None ? 1
           : eForm == EVariableOperand::ValueCalculation || eForm == EVariableOperand::VariableCalculation ? 3
                                                                                                           : 2;
}

class CVariableArithmeticNode : public CParameterLeafNode<3> {
protected:
    vexa::BehaviorTreeStatus Run(vexa::BehaviorTreeInstance* pInstance, EVariableOp eOp,
                                 EVariableOperand eForm) const;
};

template <EVariableOp Op, EVariableOperand Form> class CVariableArithmeticNodeOf : public CVariableArithmeticNode {
public:
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override
    {
        // Each class copies its own number of words.
        CVariableArithmeticNode::Initialize(pWords, std::min(nCount, VariableOperandWords(Form)));
    }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void*) override
    {
        return Run(pInstance, Op, Form);
    }
};

#define GORV_VARIABLE_NODE(Class, Op, Form)                                                                          \
    class Class final : public CVariableArithmeticNodeOf<EVariableOp::Op, EVariableOperand::Form> {              \
    public:                                                                                                       \
        const char* GetName() const override { return #Class; }                                                   \
    }

GORV_VARIABLE_NODE(CVariablePlusValueNode, Plus, Value);
GORV_VARIABLE_NODE(CVariablePlusVariableNode, Plus, Variable);
GORV_VARIABLE_NODE(CVariableMinusValueNode, Minus, Value);
GORV_VARIABLE_NODE(CVariableMinusVariableNode, Minus, Variable);
GORV_VARIABLE_NODE(CVariableMultiValueNode, Multiply, Value);
GORV_VARIABLE_NODE(CVariableMultiVariableNode, Multiply, Variable);
GORV_VARIABLE_NODE(CVariableDivideValueNode, Divide, Value);
GORV_VARIABLE_NODE(CVariableDivideVariableNode, Divide, Variable);
GORV_VARIABLE_NODE(CVariablePowerValueNode, Power, Value);
GORV_VARIABLE_NODE(CVariablePowerVariableNode, Power, Variable);
GORV_VARIABLE_NODE(CVariableMaxValueNode, Max, Value);
GORV_VARIABLE_NODE(CVariableMaxVariableNode, Max, Variable);
GORV_VARIABLE_NODE(CVariableMaxValueCalculationNode, Max, ValueCalculation);
GORV_VARIABLE_NODE(CVariableMaxVariableCalculationNode, Max, VariableCalculation);
GORV_VARIABLE_NODE(CVariableMinValueNode, Min, Value);
GORV_VARIABLE_NODE(CVariableMinVariableNode, Min, Variable);
GORV_VARIABLE_NODE(CVariableMinValueCalculationNode, Min, ValueCalculation);
GORV_VARIABLE_NODE(CVariableMinVariableCalculationNode, Min, VariableCalculation);
GORV_VARIABLE_NODE(CVariableSqrtNode, Sqrt, None);
GORV_VARIABLE_NODE(CVariableRoundValueNode, Round, Value);
GORV_VARIABLE_NODE(CVariableRoundUpValueNode, RoundUp, Value);
GORV_VARIABLE_NODE(CVariableRoundDownValueNode, RoundDown, Value);

#undef GORV_VARIABLE_NODE
