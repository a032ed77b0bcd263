#include "game/ai/nodes/VariableNodes.h"

#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/lists/HeapList.h"
#include "game/services/random/Random.h"

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

vexa::BehaviorTreeStatus StatusOf(bool bDone)
{
    return bDone ? kBehaviorTreeSuccess : kBehaviorTreeFailure;
}

} // namespace

vexa::BehaviorTreeStatus CVariableCreateNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    return StatusOf(pBlackboard && pBlackboard->SetIntByHash(KeyParam(0), GetParam(1)));
}

vexa::BehaviorTreeStatus CVariableClearNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    if (vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance))
        pBlackboard->SetIntByHash(KeyParam(0), 0);
    return kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CVariableCreateSpecifiedTypeNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    if (!pBlackboard) return kBehaviorTreeFailure;
    if (GetParam(0) == kHeapListIntegers) return StatusOf(pBlackboard->SetIntByHash(KeyParam(1), 0));
    return StatusOf(pBlackboard->SetPointerByHash(KeyParam(1), nullptr));
}

vexa::BehaviorTreeStatus CVariableSetVariableSpecifiedTypeNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                        void*)
{
    vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    if (!pBlackboard) return kBehaviorTreeFailure;
    if (GetParam(0) == kHeapListIntegers) {
        std::int32_t nValue = 0;
        if (!pBlackboard->GetIntByHash(KeyParam(2), nValue)) return kBehaviorTreeFailure;
        return StatusOf(pBlackboard->SetIntByHash(KeyParam(1), nValue));
    }
    void* pValue = nullptr;
    if (!pBlackboard->GetPointerByHash(KeyParam(2), pValue)) return kBehaviorTreeFailure;
    return StatusOf(pBlackboard->SetPointerByHash(KeyParam(1), pValue));
}

vexa::BehaviorTreeStatus CVariableSetRandomNumberNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    if (!pBlackboard) return kBehaviorTreeFailure;
    std::int32_t anSeeds[4] = {};
    for (int i = 0; i < 4; ++i) {
        std::int32_t nSeed = 0;
        if (pBlackboard->GetIntByHash(KeyParam(2 + i), nSeed)) anSeeds[i] = nSeed;
    }
    const std::int32_t nDraw = RandomBelowSeeded(GetParam(1), 1, anSeeds[0], anSeeds[1], anSeeds[2], anSeeds[3]);
    return StatusOf(pBlackboard->SetIntByHash(KeyParam(0), nDraw));
}

vexa::BehaviorTreeStatus CVariableArithmeticNode::Run(vexa::BehaviorTreeInstance* pInstance, EVariableOp eOp,
                                                      EVariableOperand eForm) const
{
    vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    std::int32_t nA = 0;
    if (!pBlackboard || !pBlackboard->GetIntByHash(KeyParam(0), nA)) return kBehaviorTreeFailure;
    std::int32_t nB = GetParam(1);
    const bool bSecondIsKey = eForm == EVariableOperand::Variable || eForm == EVariableOperand::VariableCalculation;
    if (bSecondIsKey && !pBlackboard->GetIntByHash(KeyParam(1), nB)) return kBehaviorTreeFailure;
    std::int32_t nResult = 0;
    if (!ComputeVariableOp(eOp, nA, nB, nResult)) return kBehaviorTreeFailure;
    const bool bToThird = eForm == EVariableOperand::ValueCalculation || eForm == EVariableOperand::VariableCalculation;
    return StatusOf(pBlackboard->SetIntByHash(KeyParam(bToThird ? 2 : 0), nResult));
}
