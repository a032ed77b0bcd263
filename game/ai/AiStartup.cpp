#include "game/ai/AiStartup.h"

#include "game/ai/AiManager.h"
#include "game/ai/conditions/ConditionDispatch.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/ai/script/AiScript.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/baselib/GlobalHeap.h"
#include "game/services/memory/GameMemoryManager.h"

#include <cstring>
#include <iterator>

namespace {

// What the tree manager loaded: the troops tree and the shared instances
// of the other levels.
SAgentTrees TakeAgentTrees(const CQuarlBehaviorTreeManager& trees)
{
    SAgentTrees agentTrees;
    agentTrees.m_pTroopsTree = trees.GetTree(CQuarlBehaviorTreeManager::kTroopsTreeSlot);
    agentTrees.m_nTroopsTreeStamp = trees.GetTreeStamp(CQuarlBehaviorTreeManager::kTroopsTreeSlot);
    agentTrees.m_pForceInstance = trees.GetSharedInstance(CQuarlBehaviorTreeManager::kForceTreeSlot);
    agentTrees.m_pDistrictInstance = trees.GetSharedInstance(CQuarlBehaviorTreeManager::kDistrictTreeSlot);
    agentTrees.m_pArmyUnitInstance = trees.GetSharedInstance(CQuarlBehaviorTreeManager::kArmyUnitTreeSlot);
    return agentTrees;
}

} // namespace

std::uint32_t AnswerOneRandom(vexa::BehaviorTreeSystem*)
{
    return 1;
}

vexa::BehaviorTreeSystemSettings GetGameBehaviorTreeSettings()
{
    vexa::BehaviorTreeSystemSettings settings;
    settings.m_pRandom = &AnswerOneRandom;
    settings.m_pEvaluateCondition = &DispatchAICondition;
    settings.m_pAllocator = GetGameMemoryManager().GetDataAllocator();
    std::memcpy(settings.m_classes, vexa::kGameBehaviorTreeClasses, sizeof vexa::kGameBehaviorTreeClasses);
    settings.m_nClassCount = static_cast<std::int32_t>(std::size(vexa::kGameBehaviorTreeClasses));
    settings.m_bOverflow = true;
    return settings;
}

std::int32_t StartAI()
{
    if (GetAIManager()) return 0;
    CAIManager* const pManager = GameNew<CAIManager>();
    if (!pManager) return 0;
    ExchangeAIManager(pManager);
    CQuarlBehaviorTreeManager* const pTrees = GameNew<CQuarlBehaviorTreeManager>();
    pManager->SetBehaviorTreeManager(pTrees);

    CForceAI* const pForce = GameNew<CForceAI>();
    CDistrictAI* const pDistrict = GameNew<CDistrictAI>();
    CTroopsAI* const pTroops = GameNew<CTroopsAI>();
    CArmyAI* const pArmy = GameNew<CArmyAI>();
    pManager->SetLevels(pForce, pDistrict, pTroops, pArmy);
    if (pForce) pForce->Link(nullptr, pDistrict);
    if (pDistrict) pDistrict->Link(pForce, pTroops);
    if (pTroops) pTroops->Link(pDistrict, pArmy);
    if (pArmy) pArmy->Link(pTroops, nullptr);

    vexa::BehaviorTreeSystem& system = vexa::GetBehaviorTreeAllocator();
    system.Init(GetGameBehaviorTreeSettings());
    if (pTrees && pTrees->Init()) {
        RegisterGameNodeClasses(*pTrees);
        pTrees->LoadTreeFile(kAiTreeFileName);
        pManager->SetAgentTrees(TakeAgentTrees(*pTrees));
    }

    CScriptManager& scripts = GetScriptManager();
    if (scripts.Init(kAiScriptCount, kAiScriptElementCount, system.GetDefaultAllocator()))
        scripts.Load(kAiScriptFileName, 0);
    pManager->ClearMoveCostCache();
    return 1;
}

void StopAI()
{
    CAIManager* const pManager = GetAIManager();
    if (!pManager) return;
    GetScriptManager().Release();
    pManager->UnregisterAll();
    pManager->SetAgentTrees({});
    CQuarlBehaviorTreeManager* const pTrees = pManager->GetBehaviorTreeManager();
    if (pTrees) {
        pTrees->ReleaseTrees();
        pTrees->Shutdown();
    }
    GameDelete(pManager->GetForceAI());
    GameDelete(pManager->GetDistrictAI());
    GameDelete(pManager->GetTroopsAI());
    GameDelete(pManager->GetArmyAI());
    GameDelete(pTrees);
    pManager->SetLevels(nullptr, nullptr, nullptr, nullptr);
    pManager->SetBehaviorTreeManager(nullptr);
    ExchangeAIManager(nullptr);
    GameDelete(pManager);
    vexa::GetBehaviorTreeAllocator().Shutdown();
}

CQuarlBehaviorTreeManager* GetAIBehaviorTreeManager()
{
    const CAIManager* const pManager = GetAIManager();
    return pManager ? pManager->GetBehaviorTreeManager() : nullptr;
}
