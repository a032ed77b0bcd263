#include "game/ai/AiStartup.h"

#include "game/ai/AiManager.h"
#include "game/ai/conditions/ConditionDispatch.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/ai/script/AiScript.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/baselib/GlobalHeap.h"
#include "game/services/memory/GameMemoryManager.h"

#include <cstring>

namespace {

CQuarlBehaviorTreeManager* g_pManager = nullptr;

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

bool StartAI()
{
    StopAI();
    vexa::BehaviorTreeSystem& system = vexa::GetBehaviorTreeAllocator();
    if (!system.Init(GetGameBehaviorTreeSettings())) return false;
    g_pManager = GameNew<CQuarlBehaviorTreeManager>();
    if (!g_pManager || !g_pManager->Init()) {
        StopAI();
        return false;
    }
    RegisterGameNodeClasses(*g_pManager);
    GetAIManager().ClearMoveCostCache();
    CScriptManager& scripts = GetScriptManager();
    if (scripts.Init(kAiScriptCount, kAiScriptElementCount, system.GetDefaultAllocator()))
        scripts.Load(kAiScriptFileName, 0);
    return true;
}

void StopAI()
{
    GetScriptManager().Release();
    if (g_pManager) {
        g_pManager->Shutdown();
        GameDelete(g_pManager);
        g_pManager = nullptr;
    }
    vexa::GetBehaviorTreeAllocator().Shutdown();
}

CQuarlBehaviorTreeManager* GetAIBehaviorTreeManager()
{
    return g_pManager;
}
