#include "game/ai/nodes/CallScriptNode.h"

#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/script/AiScript.h"

void CCallScriptNode::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    std::int32_t fields[kWordCount] = {};
    CopyParameterWords(fields, kWordCount, pWords, nCount);
    m_nScript = fields[0];
    m_nResultKey = static_cast<std::uint32_t>(fields[1]);
    for (std::int32_t i = 0; i < kWordCount - 2; ++i) m_argumentKeys[i] = static_cast<std::uint32_t>(fields[i + 2]);
}

vexa::BehaviorTreeStatus CCallScriptNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    vexa::BehaviorBlackboard* const pBlackboard = pInstance ? pInstance->GetBlackboard() : nullptr;
    if (!pBlackboard) return vexa::kBehaviorTreeFailure;
    ScriptThreadSlot& slot = GetScriptThreadSlot();
    for (std::int32_t i = 0; i < kArgumentKeys; ++i) {
        std::int32_t nValue = 0;
        if (m_argumentKeys[i] != 0 && !pBlackboard->GetIntByHash(m_argumentKeys[i], nValue))
            return vexa::kBehaviorTreeFailure;
        slot.m_cells[static_cast<std::size_t>(i)].m_nValue = nValue;
    }
    const std::int32_t nValue = GetScriptManager().EvaluateScript(m_nScript, slot);
    pBlackboard->SetIntByHash(m_nResultKey, nValue);
    return vexa::kBehaviorTreeSuccess;
}
