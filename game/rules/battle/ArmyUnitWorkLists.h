#pragma once
// ArmyUnitWorkLists: the army units whose next route hex must be renewed,
// the worker that renews them in batches ("UpdateNextHexIDThread"), and the
// battle step's waiting flag with the daily battle step itself.
//
// Next hexes. The movement step adds units whose next hex is stale to the
// pending list (a unit may stand there more than once). The progress state
// polls every frame: when no batch runs and units are pending, they become
// the work list of a new batch; so at most one batch runs at a time, and
// units that become pending during a batch wait for the next one.
//
// A batch only computes: the worker reads each unit's route and writes the
// next hexes it found into a list of its own, never into the units. The
// poll that sees the batch finished applies them on the state thread,
// skipping a unit that has since become invalid or marked for annihilation
// or whose order target changed (its result answers a question no longer
// asked). In synchronous mode the poll runs the batch inline and applies it
// at once; the results are the same.
//
// The game runs synchronously (the default). A batch's route search reads
// the hexes (their army units, owners and fires) that the movement step,
// captures and battles change on the state thread meanwhile, which is a
// data race however the results are applied; and inline the batch costs
// far less than the worker's start and join (bench/battle_step.cpp). The
// worker mode stays for measuring and for a race-free search later.
//
// Threads: the lists, the flags and the application of results belong to
// the state thread. While a batch runs the worker touches only the batch
// (the work list taken before it started and its result list) and reads the
// units and hexes of its route search; the state thread leaves the batch
// alone until the worker is done (an acquire/release flag), then joins it.

#include "engine/platform/memory/PtrList.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class CArmyUnitData;
class BattleWorkPools;

class ArmyUnitWorkLists {
public:
    ArmyUnitWorkLists();
    ~ArmyUnitWorkLists();
    ArmyUnitWorkLists(const ArmyUnitWorkLists&) = delete;
    ArmyUnitWorkLists& operator=(const ArmyUnitWorkLists&) = delete;

    // Empties both lists, clears the running flag and prepares the battle
    // work pools and the tactics singletons with the allocator; 1 (the pools
    // that cannot be had stay empty, and the battle step then finds nothing).
    int Prepare(vexa::IMemoryAllocator* pAllocator);
    // Releases every pool, stops the worker, clears the running flag and
    // gives both lists back to the shared node pool (a later Prepare takes
    // them again).
    void Shutdown();

    // The daily battle step; 1 while it must run again next frame, 0 when
    // it is done (see ArmyUnitWorkLists.cpp).
    int RunBattleStep();
    std::int32_t GetBattleWaitingFlag() const { return m_nBattleWaiting; }

    // --- Next hexes ---
    void AddPendingUnit(CArmyUnitData* pUnit);
    // The per-frame poll.
    void UpdateNextHexThread();
    // Empties the work list and moves every pending unit into it in order.
    void TakePendingUnits();
    // The batch's body: for each unit of the work list that is valid and
    // not marked for annihilation, the next hex of its route, into the
    // result list; then the work list is emptied.
    void UpdateNextHexes();

    // Synchronous mode (the default) runs each batch inline in the poll.
    void SetSynchronous(bool bSynchronous) { m_bSynchronous = bSynchronous; }
    bool IsSynchronous() const { return m_bSynchronous; }
    bool IsRunning() const { return m_nRunning != 0; }
    const qlib::ptr_list<CArmyUnitData*>& GetPendingList() const { return m_pending; }
    const qlib::ptr_list<CArmyUnitData*>& GetWorkList() const { return m_work; }

private:
    // What a batch found for one unit, with the order target it had when
    // the batch was taken.
    struct SNextHexResult {
        CArmyUnitData* m_pUnit = nullptr;
        std::int32_t m_nTargetKind = 0;
        std::int32_t m_nTargetIndex = 0;
        std::int32_t m_nNextHex = 0;
    };
    struct SBatchUnit {
        CArmyUnitData* m_pUnit = nullptr;
        std::int32_t m_nTargetKind = 0;
        std::int32_t m_nTargetIndex = 0;
    };

    // Applies the results of a finished batch (state thread).
    void ApplyResults();
    void StopWorker();

    qlib::ptr_list<CArmyUnitData*> m_work;
    qlib::ptr_list<CArmyUnitData*> m_pending;
    std::thread m_worker;
    std::int32_t m_nRunning = 0;
    std::int32_t m_nBattleWaiting = 0;
    bool m_bSynchronous = true;
    // The batch: the units with their targets when taken, and the results.
    std::vector<SBatchUnit> m_batch;
    std::vector<SNextHexResult> m_results;
    std::atomic<bool> m_bWorkerDone{false};
};

ArmyUnitWorkLists& GetArmyUnitWorkLists();
