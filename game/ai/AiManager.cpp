#include "game/ai/AiManager.h"

#include "game/data/records/TroopsData.h"

void CAIManager::Reset()
{
    ++m_nResetCount;
}

void CAIManager::OnWorldReplaced(bool bLoadedGame)
{
    ++m_nWorldReplacedCount;
    m_bLastWorldLoaded = bLoadedGame;
}

int CAIManager::RegisterTroops(CTroopsData* pTroops)
{
    if (!pTroops || m_troops.find(pTroops) != m_troops.end()) return 0;
    BehaviorTreeInstance* pInstance = pTroops->GetBehavior();
    if (!pInstance) pInstance = CreateBehaviorTreeInstance(GetTroopsTree());
    if (!pInstance) return 0;
    m_troops.emplace(pTroops, pInstance);
    pTroops->SetBehavior(pInstance);
    return 1;
}

void CAIManager::DestroyTroopsInstance(CTroopsData* pTroops, BehaviorTreeInstance* pInstance)
{
    ReleaseHeapListEntries(pInstance, kTroopsAgentType);
    DestroyBehaviorTreeInstance(pInstance);
    if (pTroops) pTroops->SetBehavior(nullptr);
}

void CAIManager::UnregisterTroops(CTroopsData* pTroops)
{
    if (!pTroops) return;
    if (const auto it = m_troops.find(pTroops); it != m_troops.end()) {
        BehaviorTreeInstance* const pInstance = it->second;
        m_troops.erase(it);
        // The record may hold another instance than the registered one only
        // by a fault elsewhere; both go so that none is left behind.
        if (pTroops->GetBehavior() && pTroops->GetBehavior() != pInstance)
            DestroyTroopsInstance(nullptr, pTroops->GetBehavior());
        DestroyTroopsInstance(pTroops, pInstance);
        return;
    }
    if (BehaviorTreeInstance* const pOwn = pTroops->GetBehavior()) DestroyTroopsInstance(pTroops, pOwn);
}

void CAIManager::UnregisterAllTroops()
{
    while (!m_troops.empty()) UnregisterTroops(m_troops.begin()->first);
}

BehaviorTreeInstance* CAIManager::FindTroopsEntry(const CTroopsData* pTroops) const
{
    const auto it = m_troops.find(pTroops);
    return it != m_troops.end() ? it->second : nullptr;
}

CAIManager& GetAIManager()
{
    static CAIManager s_manager;
    return s_manager;
}
