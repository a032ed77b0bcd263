// The army-unit work lists: the daily battle step and the next-hex batches.

#include "game/rules/battle/ArmyUnitWorkLists.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/battle/AttackPairing.h"
#include "game/rules/battle/BattleWorkPools.h"
#include "game/rules/movement/ArmyRouteOrders.h"

namespace {
// The route buffer slot of the next-hex batches.
constexpr int kWorkerRouteSlot = 1;
} // namespace

ArmyUnitWorkLists::ArmyUnitWorkLists() = default;

ArmyUnitWorkLists::~ArmyUnitWorkLists()
{
    StopWorker();
}

int ArmyUnitWorkLists::Prepare(vexa::IMemoryAllocator* pAllocator)
{
    StopWorker();
    // The lists take their handles from the shared node pool of this game.
    m_work.EnsureHandle();
    m_pending.EnsureHandle();
    m_work.ClearSharedList();
    m_pending.ClearSharedList();
    m_batch.clear();
    m_results.clear();
    m_nRunning = 0;
    m_nBattleWaiting = 0;
    GetBattleWorkPools().Prepare(pAllocator);
    return 1;
}

void ArmyUnitWorkLists::Shutdown()
{
    GetBattleWorkPools().ReleaseStorage();
    StopWorker();
    m_nRunning = 0;
    // Handles and nodes go back, so that nothing here outlives the shared
    // node pool when the game is left.
    m_work.ReleaseSharedList();
    m_pending.ReleaseSharedList();
    m_batch.clear();
    m_results.clear();
}

// The daily battle step, run by the progress state in slot 5 of a day until
// it answers 0:
// 1. While waiting: effect sets still queued answer 1; once the queue is
//    empty the destruction flag is cleared and the step ends (4).
// 2. Otherwise the attacks are collected; with no pair the step ends at
//    once, leaving the waiting flag and the last marks as they are.
// 3. The pairs are resolved; the step waits when a tactics destroyed a
//    location, until its effect sets have played.
// 4. The new waiting value is stored; a step that ends shows its damage
//    marks.
int ArmyUnitWorkLists::RunBattleStep()
{
    BattleWorkPools& pools = GetBattleWorkPools();
    CTacticsEffectManager& effects = CTacticsEffectManager::GetInstance();
    std::int32_t nWaiting = 0;
    if (m_nBattleWaiting != 0) {
        if (effects.HasQueuedEffects()) return 1;
        effects.m_nDestructionFlag = 0;
    } else {
        if (!CollectBattleAttacks(pools)) return 0;
        pools.ResolveAttacks();
        nWaiting = effects.m_nDestructionFlag;
    }
    m_nBattleWaiting = nWaiting;
    if (m_nBattleWaiting == 0) ShowBattleDamageMarks(pools);
    return m_nBattleWaiting;
}

void ArmyUnitWorkLists::AddPendingUnit(CArmyUnitData* pUnit)
{
    m_pending.AppendToSharedList(pUnit);
}

void ArmyUnitWorkLists::UpdateNextHexThread()
{
    if (m_nRunning == 0) {
        if (m_pending.IsEmpty()) return;
        TakePendingUnits();
        if (m_bSynchronous) {
            UpdateNextHexes();
            ApplyResults();
            return;
        }
        // pending: the engine's job thread ("UpdateNextHexIDThread",
        // priority 2, a 0x8000-byte stack) runs the batch; a plain thread
        // does until it is built.
        m_bWorkerDone.store(false, std::memory_order_relaxed);
        m_nRunning = 1;
        m_worker = std::thread([this] {
            UpdateNextHexes();
            m_bWorkerDone.store(true, std::memory_order_release);
        });
        return;
    }
    if (!m_bWorkerDone.load(std::memory_order_acquire)) return;
    StopWorker();
    m_nRunning = 0;
    ApplyResults();
}

void ArmyUnitWorkLists::TakePendingUnits()
{
    m_work.ClearSharedList();
    for (CArmyUnitData* const pUnit : m_pending) m_work.AppendToSharedList(pUnit);
    m_pending.ClearSharedList();
    // The batch is read from here, so the worker touches no shared list;
    // the order target each unit had now decides whether its result still
    // applies when the batch is done.
    m_batch.clear();
    m_results.clear();
    for (CArmyUnitData* const pUnit : m_work) {
        if (!pUnit) continue;
        m_batch.push_back({pUnit, pUnit->GetTargetKind(), pUnit->GetTargetIndex()});
    }
}

void ArmyUnitWorkLists::UpdateNextHexes()
{
    // Runs on the worker: reads the batch and the units, writes only the
    // results. The work list itself is emptied by the poll that applies
    // them, on the state thread.
    for (const SBatchUnit& unit : m_batch) {
        if (!IsValidRecord(unit.m_pUnit) || IsMarkedForAnnihilation(unit.m_pUnit)) continue;
        const int nNext = ComputeNextRouteHex(unit.m_pUnit, kWorkerRouteSlot, false);
        if (nNext < 0) continue;
        m_results.push_back({unit.m_pUnit, unit.m_nTargetKind, unit.m_nTargetIndex, nNext});
    }
}

void ArmyUnitWorkLists::ApplyResults()
{
    for (const SNextHexResult& result : m_results) {
        CArmyUnitData* const pUnit = result.m_pUnit;
        if (!IsValidRecord(pUnit) || IsMarkedForAnnihilation(pUnit)) continue;
        if (pUnit->GetTargetKind() != result.m_nTargetKind || pUnit->GetTargetIndex() != result.m_nTargetIndex) {
            continue;
        }
        pUnit->SetNextHex(result.m_nNextHex);
    }
    m_results.clear();
    m_batch.clear();
    m_work.ClearSharedList();
}

void ArmyUnitWorkLists::StopWorker()
{
    if (m_worker.joinable()) m_worker.join();
}

ArmyUnitWorkLists& GetArmyUnitWorkLists()
{
    static ArmyUnitWorkLists lists;
    return lists;
}
