#include "game/ai/run/LevelRuns.h"

#include "engine/platform/context/DebugLog.h"
#include "game/ai/AiManager.h"
#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeNode.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/planning/StrategyStartAssessment.h"
#include "game/ai/run/TurnSteps.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"

namespace {

constexpr int kLastForce = 51;
constexpr int kLastTroops = 500;
constexpr int kCautionTroopsEntries = 501;

// The force record of a stored force id (ids above 51 read as force 0).
const CForceData* ForceById(int nForceId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetForce(nForceId < 0 || nForceId > kLastForce ? 0 : nForceId) : nullptr;
}

// Whether the AI runs at all, and for the force.
bool RunsFor(const CAIManager* pManager, const CForceData* pForce)
{
    return pManager && pManager->GetAIEnabled() != 0 && pManager->IsForceAIEnabled(pForce);
}

vexa::BehaviorTreeStatus Tick(vexa::BehaviorTreeInstance& instance, void* pAgent)
{
    return instance.GetRoot()->Execute(&instance, pAgent);
}

// After the last tick: a finished tree starts from its root next time.
void ApplyCommonRule(vexa::BehaviorTreeInstance& instance, vexa::BehaviorTreeStatus nStatus)
{
    if (nStatus != vexa::kBehaviorTreeRunning) instance.Reset();
}

// Ticks until a pass leaves the agent's restart flag clear, resetting the
// instance before every repeated pass; at most nMaxPasses passes.
template <class TAgent>
vexa::BehaviorTreeStatus TickWithRestarts(vexa::BehaviorTreeInstance& instance, TAgent& agent, int nMaxPasses,
                                          const char* pszLevel)
{
    vexa::BehaviorTreeStatus nStatus = vexa::kBehaviorTreeFailure;
    for (int nPass = 0; nPass < nMaxPasses; ++nPass) {
        if (nPass > 0) instance.Reset();
        agent.SetRestartFlag(false);
        nStatus = Tick(instance, &agent);
        if (!agent.GetRestartFlag()) return nStatus;
    }
    vexa::PrintDebugMessage("AI: the %s tree of record %d still asked for a restart after %d passes\n", pszLevel,
                      agent.GetId(), nMaxPasses);
    return nStatus;
}

CForceData* ForceOfTroops(const CArmyUnitData& unit)
{
    const CGorvData* const pRoot = GetGorvData();
    const int nTroops = unit.GetTroopsId();
    const CTroopsData* const pTroops = pRoot ? pRoot->GetTroops(nTroops > kLastTroops ? 0 : nTroops) : nullptr;
    return pTroops ? pTroops->GetForce() : nullptr;
}

HeapPointerList* CautionTroopsList(const vexa::BehaviorTreeInstance& instance)
{
    static const std::uint32_t s_nKey = vexa::HashBlackboardKey(kCautionTroopsListKey);
    void* pList = nullptr;
    const vexa::BehaviorBlackboard* const pBoard = instance.GetBlackboard();
    if (!pBoard || !pBoard->GetPointerByHash(s_nKey, pList)) return nullptr;
    return static_cast<HeapPointerList*>(pList);
}

// The caution-troops entries of the world that the district watches (not
// the district of the enemy units they hold), in pool order.
void FillCautionTroops(HeapPointerList& list, int nDistrictId)
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (int n = 0; n < kCautionTroopsEntries; ++n) {
        CCautionTroopsData* const pEntry = pRoot->GetCautionTroops(n);
        if (pEntry && pEntry->IsValid() && pEntry->GetWatchingDistrictId() == nDistrictId)
            list.AppendToSharedList(pEntry);
    }
}

// Removes from the world the district's entries the tree dropped from the
// list. Validity is not tested: an entry of the district is an entry of the
// district.
void WriteBackCautionTroops(const HeapPointerList& list, int nDistrictId)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (int n = 0; n < kCautionTroopsEntries; ++n) {
        CCautionTroopsData* const pEntry = pRoot->GetCautionTroops(n);
        if (!pEntry || pEntry->GetWatchingDistrictId() != nDistrictId) continue;
        if (!FindListElement(list, pEntry)) pRoot->RemoveCautionTroops(pEntry);
    }
}

} // namespace

void RunArmyUnitAI(CArmyAI* pLevel, CArmyUnitData& unit)
{
    CAIManager* const pManager = GetAIManager();
    if (!RunsFor(pManager, ForceOfTroops(unit)) || IsArmyUnitAtHomeFoothold(&unit)) return;
    DetourArmyUnitAroundForeignAreas(pLevel, unit);
    const int nOrder = unit.GetOrderKind();
    if (nOrder == kReturnHomeOrderA || nOrder == kReturnHomeOrderB || unit.GetUnitKind() == CArmyUnitData::kTransportUnit)
        return;
    vexa::BehaviorTreeInstance* const pInstance = pManager->FindEntry(&unit);
    if (!pInstance) return;
    pInstance->Reset(); // the shared instance never resumes in another unit's path
    ApplyCommonRule(*pInstance, Tick(*pInstance, &unit));
}

void RunDistrictAI(CDistrictAI*, CDistrictData& district)
{
    CAIManager* const pManager = GetAIManager();
    if (!RunsFor(pManager, ForceById(district.GetForceId()))) return;
    vexa::BehaviorTreeInstance* const pInstance = pManager->FindDistrictEntry(&district);
    if (!pInstance) return;
    HeapPointerList* const pBefore = CautionTroopsList(*pInstance);
    if (!pBefore) return;
    FillCautionTroops(*pBefore, district.GetId());
    pInstance->Reset();
    ApplyCommonRule(*pInstance, TickWithRestarts(*pInstance, district, kMaxRestartPasses, "district"));
    // The tree may have replaced the list under the key: read it again.
    const HeapPointerList* const pAfter = CautionTroopsList(*pInstance);
    if (pAfter) WriteBackCautionTroops(*pAfter, district.GetId());
}

void RunForceAI(CForceAI* pLevel, CForceData& force)
{
    CAIManager* const pManager = GetAIManager();
    if (!RunsFor(pManager, &force)) return;
    vexa::BehaviorTreeInstance* const pInstance = pManager->FindForceEntry(&force);
    vexa::BehaviorTreeStatus nStatus = vexa::kBehaviorTreeFailure;
    if (pInstance) {
        pInstance->Reset();
        nStatus = TickWithRestarts(*pInstance, force, kMaxRestartPasses, "force");
    }
    PlanForceSupplyTransports(pLevel, force);
    if (pInstance) ApplyCommonRule(*pInstance, nStatus);
}

void RunTroopsAI(CTroopsAI* pLevel, CTroopsData& troops)
{
    CAIManager* const pManager = GetAIManager();
    if (!RunsFor(pManager, troops.GetForce())) return;
    vexa::BehaviorTreeInstance* const pInstance = pManager->FindTroopsEntry(&troops);
    vexa::BehaviorTreeStatus nStatus = vexa::kBehaviorTreeFailure;
    if (pInstance) {
        for (int nPass = 0; nPass < kMaxTroopsPasses; ++nPass) {
            troops.SetRestartFlag(false);
            nStatus = Tick(*pInstance, &troops);
            if (!troops.GetRestartFlag()) break;
            pInstance->Reset();
        }
    }
    TargetNearbyPlayerArmyUnit(pLevel, troops);
    DetourTroopsAroundAreaCentres(pLevel, troops);
    if (pInstance) ApplyCommonRule(*pInstance, nStatus);
}

void PrepareAIForStrategyState()
{
    if (CGorvData* const pRoot = GetGorvData()) pRoot->ReleaseCautionArmyUnits();
    AssessFootholds();
    ClassifyForceFootholds();
}
