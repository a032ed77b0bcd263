// The daily battle step on a dense front, measured against one frame at
// 60 Hz (16.7 ms), since the step runs inside one progress update: the
// whole step (RunBattleStep: target search, pair sort, battle entry, the
// resolution and the marks), the target search and pairing alone
// (CollectBattleAttacks) and the resolution of the pairs alone
// (ResolveAttacks). Beside them, the next-hex batch of the army-unit work
// lists for the same units, inline and on its worker.
//
// A resolution changes the front (soldiers, morale, downed units queued),
// so the steps that resolve restore it, outside the timing, before each
// iteration.
//
// The front: army units of two forces in interleaved columns, every other
// one in a ranged formation, so that each unit has hostile units within
// reach on both sides; cities of the first force and gates of the second
// stand in the lines with soldiers, so footholds attack and are attacked.
// The counter frame_share is the time of one step as a fraction of a frame
// (shown with a seconds suffix), pairs the pairs a step makes.
//
// With tactics, every unit carries a damage tactics it is sure to succeed
// with and the leaders of a force are sworn to each other, so that every
// source that may use its tactics does, with up to ten links; the counter
// tactics is the number of executions a step queues. Units brought down
// beyond what the annihilation queue holds are annihilated at once and
// cannot be restored, so on the larger front the later iterations meet a
// thinner front: the pairs counter shows how many remained.

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/rules/battle/AttackPairing.h"
#include "game/rules/battle/BattleWorkPools.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using worldbuild::HexIdAt;

constexpr int kRows = 50;
constexpr int kFirstColumn = 100;
constexpr int kFirstRow = 20;
constexpr double kFrameMicroseconds = 1e6 / 60.0;

class CFront {
public:
    explicit CFront(int nUnits, bool bTactics = false) : m_bTactics(bTactics)
    {
        if (!m_world.Start() || !m_allocator.Init(64u << 20, 4)) return;
        m_world.Formation(1, false);
        m_world.Formation(2, true);
        m_world.Force(1);
        m_world.Force(2);
        const int nColumns = (nUnits + kRows - 1) / kRows;
        // Cities of force 1 in the first column's band, gates of force 2 in
        // the last one, each on a hex of its own beside the units.
        for (int nCity = 1; nCity <= 10; ++nCity) {
            m_world.City(nCity, 1, HexIdAt(kFirstColumn - 1, kFirstRow + nCity * 4)).SetSoldiers(5000);
        }
        for (int nGate = 1; nGate <= 5; ++nGate) {
            CGateData& gate = m_world.Gate(nGate, HexIdAt(kFirstColumn + nColumns, kFirstRow + nGate * 8));
            gate.SetSoldiers(3000);
            m_world.Root().GetObject(51 + nGate)->SetForceId(2);
        }
        for (int nUnit = 1; nUnit <= nUnits; ++nUnit) {
            const int nColumn = (nUnit - 1) / kRows;
            const int nRow = (nUnit - 1) % kRows;
            CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, nColumn % 2 == 0 ? 1 : 2,
                                                        HexIdAt(kFirstColumn + nColumn, kFirstRow + nRow));
            unit.SetLandFormation(nUnit % 2 == 0 ? 2 : 1);
            unit.SetSoldiers(1000 + nUnit);
            unit.SetLimitedValue(40 + nUnit % 50);
            unit.SetTarget(9, HexIdAt(kFirstColumn + nColumn, kFirstRow + nRow + 60));
            unit.SetRouteHex(0, HexIdAt(kFirstColumn + nColumn, kFirstRow + nRow + 1));
        }
        if (bTactics) ArmWithTactics();
        m_bReady = GetArmyUnitWorkLists().Prepare(&m_allocator) == 1 && GetBattleWorkPools().Pairs().IsCreated();
    }
    ~CFront() { GetArmyUnitWorkLists().Shutdown(); }
    // The soldiers, wounded and morale every location started with, and no
    // annihilation pending.
    void Restore()
    {
        CGorvData& root = m_world.Root();
        root.ClearAnnihilations();
        root.GetAnnihilatedArmyUnitList().ClearSharedList();
        for (CArmyUnitData* const pUnit : root.GetArmyUnitList()) {
            const int nUnit = pUnit->GetId();
            pUnit->SetStateFlag(1, false);
            pUnit->SetSoldiers(1000 + nUnit);
            pUnit->SetWoundedSoldiers(0);
            pUnit->SetLimitedValue(40 + nUnit % 50);
        }
        for (int nCity = 1; nCity <= 10; ++nCity) {
            CCityData* const pCity = root.GetCity(nCity);
            pCity->SetSoldiers(5000);
            pCity->SetWoundedSoldiers(0);
            pCity->SetLimitedValue(100);
        }
        for (int nGate = 1; nGate <= 5; ++nGate) {
            CGateData* const pGate = root.GetGate(nGate);
            pGate->SetSoldiers(3000);
            pGate->SetWoundedSoldiers(0);
            pGate->SetLimitedValue(100);
        }
        if (!m_bTactics) return;
        for (CArmyUnitData* const pUnit : root.GetArmyUnitList()) {
            pUnit->SetTacticsWait(0, 0);
            pUnit->SetTacticsWait(1, 240);
            pUnit->SetTacticsWait(2, 240);
        }
        CTacticsEffectManager& effects = CTacticsEffectManager::GetInstance();
        effects.Queue().Clear();
        effects.m_nDestructionFlag = 0;
    }
    bool IsReady() const { return m_bReady; }
    CGorvData& Root() const { return m_world.Root(); }

private:
    // Tactics 5 deals light damage around its target (few fall, so the
    // front stays whole between iterations); every aptitude makes it
    // sure; the leaders of each force share a kin group (bond level 5).
    void ArmWithTactics()
    {
        CGorvData& root = m_world.Root();
        CTacticsData& tactics = *root.GetTactics(5);
        tactics.SetTacticsKind(1);
        tactics.SetWaitTime(30);
        tactics.SetEffect(0, 1, 1, 1, 1);
        for (int k = 0; k < CTacticsData::kAptitudeKinds; ++k) {
            root.GetFormation(1)->SetTacticsAptitude(k, 2500);
            root.GetFormation(2)->SetTacticsAptitude(k, 2500);
            root.GetTerrain(worldbuild::kDefaultTerrain)->SetTacticsAptitude(k, 100);
        }
        for (CArmyUnitData* const pUnit : root.GetArmyUnitList()) {
            pUnit->SetTacticsId(0, 5);
            pUnit->GetLeaderPerson()->SetKinGroup(pUnit->GetForceId());
        }
    }

    worldbuild::CWorldBuilder m_world;
    vexa::CMallocMemoryAllocator m_allocator;
    bool m_bTactics = false;
    bool m_bReady = false;
};

void ReportFrameShare(benchmark::State& state)
{
    state.counters["pairs"] = GetBattleWorkPools().Pairs().GetCount();
    state.counters["frame_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrameMicroseconds * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RunBattleStep(benchmark::State& state)
{
    CFront front(static_cast<int>(state.range(0)));
    if (!front.IsReady()) {
        state.SkipWithError("no world");
        return;
    }
    ArmyUnitWorkLists& lists = GetArmyUnitWorkLists();
    for (auto _ : state) {
        state.PauseTiming();
        front.Restore();
        state.ResumeTiming();
        benchmark::DoNotOptimize(lists.RunBattleStep());
    }
    ReportFrameShare(state);
}
BENCHMARK(BM_RunBattleStep)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_CollectBattleAttacks(benchmark::State& state)
{
    CFront front(static_cast<int>(state.range(0)));
    if (!front.IsReady()) {
        state.SkipWithError("no world");
        return;
    }
    BattleWorkPools& pools = GetBattleWorkPools();
    for (auto _ : state) benchmark::DoNotOptimize(CollectBattleAttacks(pools));
    ReportFrameShare(state);
}
BENCHMARK(BM_CollectBattleAttacks)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

// The pairs of the front resolved once: the stages, the damage and its
// consequences.
void BM_ResolveAttacks(benchmark::State& state)
{
    CFront front(static_cast<int>(state.range(0)));
    if (!front.IsReady()) {
        state.SkipWithError("no world");
        return;
    }
    BattleWorkPools& pools = GetBattleWorkPools();
    for (auto _ : state) {
        state.PauseTiming();
        front.Restore();
        CollectBattleAttacks(pools);
        state.ResumeTiming();
        pools.ResolveAttacks();
    }
    ReportFrameShare(state);
}
BENCHMARK(BM_ResolveAttacks)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

// The same with every source using its tactics, links included.
void BM_ResolveAttacksWithTactics(benchmark::State& state)
{
    CFront front(static_cast<int>(state.range(0)), true);
    if (!front.IsReady()) {
        state.SkipWithError("no world");
        return;
    }
    BattleWorkPools& pools = GetBattleWorkPools();
    CTacticsEffectManager& effects = CTacticsEffectManager::GetInstance();
    int nExecutions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        front.Restore();
        CollectBattleAttacks(pools);
        state.ResumeTiming();
        pools.ResolveAttacks();
        state.PauseTiming();
        nExecutions = effects.Queue().GetCount();
        state.ResumeTiming();
    }
    ReportFrameShare(state);
    state.counters["tactics"] = nExecutions;
}
BENCHMARK(BM_ResolveAttacksWithTactics)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

// One next-hex batch of every unit: taken, computed and applied.
void RunNextHexBatch(benchmark::State& state, bool bSynchronous)
{
    CFront front(static_cast<int>(state.range(0)));
    if (!front.IsReady()) {
        state.SkipWithError("no world");
        return;
    }
    ArmyUnitWorkLists& lists = GetArmyUnitWorkLists();
    const bool bWasSynchronous = lists.IsSynchronous();
    lists.SetSynchronous(bSynchronous);
    for (auto _ : state) {
        for (CArmyUnitData* const pUnit : front.Root().GetArmyUnitList()) lists.AddPendingUnit(pUnit);
        lists.UpdateNextHexThread();
        while (lists.IsRunning()) lists.UpdateNextHexThread();
    }
    lists.SetSynchronous(bWasSynchronous);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NextHexBatch_Inline(benchmark::State& state)
{
    RunNextHexBatch(state, true);
}
BENCHMARK(BM_NextHexBatch_Inline)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_NextHexBatch_Worker(benchmark::State& state)
{
    RunNextHexBatch(state, false);
}
BENCHMARK(BM_NextHexBatch_Worker)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
