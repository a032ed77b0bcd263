#include "game/ai/AiManager.h"

#include "game/ai/AgentBlackboard.h"
#include "game/ai/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"

#include <algorithm>
#include <cstdio>

namespace {

CAIManager* g_pAIManager = nullptr;

template <class TMap, class TRecord>
vexa::BehaviorTreeInstance* FindIn(const TMap& map, const TRecord* pRecord)
{
    const auto it = map.find(pRecord);
    return it != map.end() ? it->second : nullptr;
}

// A level without its tree or shared instance runs no AI; said once per
// level and manager so that a missing tree file does not flood the log.
void ReportMissingInstance(const char* pszLevel, bool& bReported)
{
    if (bReported) return;
    bReported = true;
    std::fprintf(stderr, "AI: no %s behaviour tree; the %s level runs no AI\n", pszLevel, pszLevel);
}

bool IsRouteCostArea(int nAreaId)
{
    return nAreaId >= 0 && nAreaId < CAIManager::kRouteCostAreaCount;
}

std::size_t RouteCostIndex(int nFromArea, int nToArea)
{
    return static_cast<std::size_t>(nFromArea) * CAIManager::kRouteCostAreaCount +
           static_cast<std::size_t>(nToArea);
}

void Prepare(vexa::BehaviorTreeInstance* pInstance, int nAgentType)
{
    if (pInstance) PrepareAgentBlackboard(*pInstance, nAgentType);
}

void Finish(vexa::BehaviorTreeInstance* pInstance, int nAgentType)
{
    if (!pInstance) return;
    ReleaseHeapListEntries(*pInstance, nAgentType);
    pInstance->ClearBlackboard();
}

} // namespace

CAIManager::CAIManager() : m_pRouteCosts(std::make_unique<std::int32_t[]>(kRouteCostEntries))
{
}

CAIManager::~CAIManager() = default;

void CAIManager::SetLevels(CForceAI* pForce, CDistrictAI* pDistrict, CTroopsAI* pTroops, CArmyAI* pArmy)
{
    m_pForceAI = pForce;
    m_pDistrictAI = pDistrict;
    m_pTroopsAI = pTroops;
    m_pArmyAI = pArmy;
}

bool CAIManager::IsForceAIEnabled(const CForceData* pForce) const
{
    const auto it = m_forceSwitches.find(pForce);
    return it == m_forceSwitches.end() || it->second != 0;
}

// --- Registration ---

void CAIManager::AddForceEntry(CForceData* pForce, vexa::BehaviorTreeInstance* pInstance)
{
    if (pForce && pInstance) m_forces.emplace(pForce, pInstance);
}

void CAIManager::AddDistrictEntry(CDistrictData* pDistrict, vexa::BehaviorTreeInstance* pInstance)
{
    if (pDistrict && pInstance) m_districts.emplace(pDistrict, pInstance);
}

void CAIManager::AddEntry(CArmyUnitData* pUnit, vexa::BehaviorTreeInstance* pInstance)
{
    if (pUnit && pInstance) m_armyUnits.emplace(pUnit, pInstance);
}

void CAIManager::AddTroopsEntry(CTroopsData* pTroops, vexa::BehaviorTreeInstance* pInstance)
{
    if (!pTroops || !pInstance) return;
    if (m_troops.emplace(pTroops, pInstance).second) pTroops->SetBehavior(pInstance);
}

int CAIManager::RegisterForce(CForceData* pForce)
{
    if (!pForce || FindForceEntry(pForce)) return 0;
    static bool s_bReported = false;
    if (!m_trees.m_pForceInstance) {
        ReportMissingInstance("force", s_bReported);
        return 0;
    }
    AddForceEntry(pForce, m_trees.m_pForceInstance);
    return 1;
}

int CAIManager::RegisterDistrict(CDistrictData* pDistrict)
{
    if (!pDistrict || FindDistrictEntry(pDistrict)) return 0;
    static bool s_bReported = false;
    if (!m_trees.m_pDistrictInstance) {
        ReportMissingInstance("district", s_bReported);
        return 0;
    }
    AddDistrictEntry(pDistrict, m_trees.m_pDistrictInstance);
    return 1;
}

int CAIManager::RegisterRecord(CArmyUnitData* pUnit)
{
    if (!pUnit || FindEntry(pUnit)) return 0;
    static bool s_bReported = false;
    if (!m_trees.m_pArmyUnitInstance) {
        ReportMissingInstance("army unit", s_bReported);
        return 0;
    }
    AddEntry(pUnit, m_trees.m_pArmyUnitInstance);
    return 1;
}

int CAIManager::RegisterTroops(CTroopsData* pTroops)
{
    if (!pTroops || FindTroopsEntry(pTroops)) return 0;
    vexa::BehaviorTreeInstance* pInstance = pTroops->GetBehavior();
    if (!pInstance) pInstance = CreateTroopsInstance(m_trees.m_pTroopsTree);
    if (!pInstance) {
        static bool s_bReported = false;
        ReportMissingInstance("troops", s_bReported);
        return 0;
    }
    AddTroopsEntry(pTroops, pInstance);
    return 1;
}

int CAIManager::RegisterAll(int /*nFlag*/)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (!pForce) continue;
        RegisterForce(pForce);
        for (CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(*pForce)) {
            RegisterDistrict(pDistrict);
            for (CTroopsData* const pTroops : CDistrictTroopsIterator::RangeOf(*pDistrict)) {
                RegisterTroops(pTroops);
                for (CArmyUnitData* const pUnit : CTroopsArmyUnitIterator::RangeOf(*pTroops))
                    RegisterRecord(pUnit);
            }
        }
    }
    return 1;
}

// --- Look-ups ---

vexa::BehaviorTreeInstance* CAIManager::FindForceEntry(const CForceData* pForce) const
{
    return FindIn(m_forces, pForce);
}

vexa::BehaviorTreeInstance* CAIManager::FindDistrictEntry(const CDistrictData* pDistrict) const
{
    return FindIn(m_districts, pDistrict);
}

vexa::BehaviorTreeInstance* CAIManager::FindTroopsEntry(const CTroopsData* pTroops) const
{
    return FindIn(m_troops, pTroops);
}

vexa::BehaviorTreeInstance* CAIManager::FindEntry(const CArmyUnitData* pUnit) const
{
    return FindIn(m_armyUnits, pUnit);
}

// --- Removal ---

void CAIManager::UnregisterForce(const CForceData* pForce)
{
    m_forces.erase(pForce);
}

void CAIManager::UnregisterDistrict(const CDistrictData* pDistrict)
{
    m_districts.erase(pDistrict);
}

void CAIManager::UnregisterArmyUnit(const CArmyUnitData* pUnit)
{
    m_armyUnits.erase(pUnit);
}

void CAIManager::UnregisterTroops(CTroopsData* pTroops)
{
    if (!pTroops) return;
    vexa::BehaviorTreeInstance* const pHeld = pTroops->GetBehavior();
    if (const auto it = m_troops.find(pTroops); it != m_troops.end()) {
        vexa::BehaviorTreeInstance* const pRegistered = it->second;
        m_troops.erase(it);
        DestroyTroopsInstance(pRegistered);
        // The record holds another instance than the registered one only by
        // a fault elsewhere; it goes too, so that none is left behind.
        if (pHeld && pHeld != pRegistered) DestroyTroopsInstance(pHeld);
    } else {
        DestroyTroopsInstance(pHeld);
    }
    pTroops->SetBehavior(nullptr);
}

void CAIManager::UnregisterAll()
{
    m_forces.clear();
    m_districts.clear();
    while (!m_troops.empty()) UnregisterTroops(const_cast<CTroopsData*>(m_troops.begin()->first));
    m_armyUnits.clear();
}

// --- Blackboards ---

void CAIManager::PrepareForceBlackboard(const CForceData* pForce)
{
    Prepare(FindForceEntry(pForce), kForceAgentType);
}

void CAIManager::PrepareDistrictBlackboard(const CDistrictData* pDistrict)
{
    Prepare(FindDistrictEntry(pDistrict), kDistrictAgentType);
}

void CAIManager::PrepareArmyUnitBlackboard(const CArmyUnitData* pUnit)
{
    Prepare(FindEntry(pUnit), kArmyUnitAgentType);
}

void CAIManager::FinishForceTurn(const CForceData* pForce)
{
    Finish(FindForceEntry(pForce), kForceAgentType);
}

void CAIManager::FinishDistrictTurn(const CDistrictData* pDistrict)
{
    Finish(FindDistrictEntry(pDistrict), kDistrictAgentType);
}

void CAIManager::FinishArmyUnitTurn(const CArmyUnitData* pUnit)
{
    Finish(FindEntry(pUnit), kArmyUnitAgentType);
}

// --- Area route-cost cache ---

std::int32_t CAIManager::GetCachedMoveCost(int nFromArea, int nToArea) const
{
    ++m_nRouteCostLookups;
    if (!m_bRouteCostsEnabled || !IsRouteCostArea(nFromArea) || !IsRouteCostArea(nToArea)) return 0;
    const std::int32_t nCost = m_pRouteCosts[RouteCostIndex(nFromArea, nToArea)];
    if (nCost != 0) ++m_nRouteCostHits;
    return nCost;
}

void CAIManager::SetCachedMoveCost(int nFromArea, int nToArea, std::int32_t nCost)
{
    if (!m_bRouteCostsEnabled || !IsRouteCostArea(nFromArea) || !IsRouteCostArea(nToArea)) return;
    m_pRouteCosts[RouteCostIndex(nFromArea, nToArea)] = nCost;
}

void CAIManager::ClearMoveCostCache()
{
    std::fill_n(m_pRouteCosts.get(), kRouteCostEntries, 0);
}

bool CAIManager::IsMoveCostCacheClear() const
{
    const std::int32_t* const pCosts = m_pRouteCosts.get();
    return std::all_of(pCosts, pCosts + kRouteCostEntries, [](std::int32_t n) { return n == 0; });
}

CAIManager* GetAIManager()
{
    return g_pAIManager;
}

CAIManager* ExchangeAIManager(CAIManager* pManager)
{
    CAIManager* const pPrevious = g_pAIManager;
    g_pAIManager = pManager;
    return pPrevious;
}
