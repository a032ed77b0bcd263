#include "game/ai/BehaviorTreeInstance.h"

#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/AgentBlackboard.h"
#include "game/ai/AiManager.h"
#include "game/ai/bt/BehaviorTreeInstance.h"

vexa::BehaviorTreeInstance* CreateTroopsInstance(vexa::CBehaviorTreeRootNode* pTree)
{
    vexa::BehaviorTreeInstance* const pInstance = pTree ? vexa::CreateBehaviorTreeInstance(pTree) : nullptr;
    if (!pInstance) return nullptr;
    if (!PrepareAgentBlackboard(*pInstance, kTroopsAgentType)) {
        vexa::DestroyBehaviorTreeInstance(pTree, pInstance);
        return nullptr;
    }
    return pInstance;
}

void DestroyTroopsInstance(vexa::BehaviorTreeInstance* pInstance)
{
    if (!pInstance) return;
    ReleaseHeapListEntries(*pInstance, kTroopsAgentType);
    vexa::DestroyBehaviorTreeInstance(pInstance->GetRoot(), pInstance);
}

std::uint32_t GetTroopsStateSize(const vexa::BehaviorTreeInstance& instance)
{
    return instance.GetStateSize();
}

bool SaveTroopsState(const vexa::BehaviorTreeInstance& instance, vexa::CMemoryOutputStream& output)
{
    vexa::CBehaviorTreeStream stream(&output, nullptr);
    return instance.WriteState(stream);
}

bool LoadTroopsState(vexa::BehaviorTreeInstance& instance, vexa::CMemoryInputStream& input)
{
    vexa::CBehaviorTreeStream stream(nullptr, &input);
    return instance.ReadState(stream);
}
