// The movement step of the army units on a crowded front, measured against
// one frame at 60 Hz (16.7 ms), since the step runs inside one progress
// update: MoveArmyUnitsStep with its points, its order, the side-steps and
// swaps of units that block each other, and the route planning of units
// without a next hex.
//
// The front: two forces in facing blocks of columns, each unit marching
// through the other block towards a hex far beyond it, so that most units
// find their next hex taken. Every iteration starts from the same places,
// points and next hexes (restored outside the timing). The counter
// frame_share is the time of one step as a fraction of a frame (shown with
// a seconds suffix), moved the units that changed hex in the last step.

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/rules/movement/ArmyMovement.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kRows = 50;
constexpr int kFirstColumn = 100;
constexpr int kFirstRow = 20;
constexpr int kGap = 2;
constexpr double kFrameMicroseconds = 1e6 / 60.0;

class CCrowdedFront {
public:
    explicit CCrowdedFront(int nUnits)
    {
        if (!m_world.Start() || !m_allocator.Init(64u << 20, 4)) return;
        m_world.Formation(1, false);
        m_world.Force(1);
        m_world.Force(2);
        m_world.Force(1).Relation(2, 0);
        m_world.Force(2).Relation(1, 0);
        const int nHalf = nUnits / 2;
        const int nColumns = (nHalf + kRows - 1) / kRows;
        for (int nUnit = 1; nUnit <= nUnits; ++nUnit) {
            const bool bFirst = nUnit <= nHalf;
            const int nIndex = bFirst ? nUnit - 1 : nUnit - 1 - nHalf;
            const int nColumn = bFirst ? kFirstColumn + nIndex / kRows
                                       : kFirstColumn + nColumns + kGap + nIndex / kRows;
            const int nRow = kFirstRow + nIndex % kRows;
            const int nHex = HexIdAt(nColumn, nRow);
            CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, bFirst ? 1 : 2, nHex);
            m_world.Hex(nHex).SetArmyUnitIndex(nUnit);
            unit.SetLandFormation(1);
            unit.SetSoldiers(2000);
            unit.SetOrderKind(1);
            const int nGoal = HexIdAt(bFirst ? nColumn + 40 : nColumn - 40, nRow);
            unit.SetTarget(9, nGoal);
            unit.SetLockedTarget(CArmyUnitData::kNoTargetKind, 0);
            for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) unit.SetRouteHex(n, n == 0 ? nGoal : 48400);
            unit.SetNextHex(HexIdAt(bFirst ? nColumn + 1 : nColumn - 1, nRow));
            unit.SetMovePoints(150);
            m_start.push_back({&unit, nHex, unit.GetNextHex()});
        }
        GetArmyUnitWorkLists().SetSynchronous(true);
        m_bReady = GetArmyUnitWorkLists().Prepare(&m_allocator) == 1;
    }
    ~CCrowdedFront() { GetArmyUnitWorkLists().Shutdown(); }
    bool IsReady() const { return m_bReady; }

    // Every unit back on its first hex with its first next hex and points.
    void Restore()
    {
        // The pending list fills as units move: its batch runs first, so
        // that it does not change the next hexes restored below.
        GetArmyUnitWorkLists().UpdateNextHexThread();
        for (const SPlace& place : m_start) m_world.Hex(place.m_pUnit->GetHexId()).ClearArmyUnitIndex();
        for (const SPlace& place : m_start) {
            place.m_pUnit->SetHexId(place.m_nHex);
            place.m_pUnit->SetNextHex(place.m_nNext);
            place.m_pUnit->SetMovePoints(150);
            m_world.Hex(place.m_nHex).SetArmyUnitIndex(place.m_pUnit->GetId());
        }
    }
    int CountMoved() const
    {
        int nMoved = 0;
        for (const SPlace& place : m_start) nMoved += place.m_pUnit->GetHexId() != place.m_nHex ? 1 : 0;
        return nMoved;
    }

private:
    struct SPlace {
        CArmyUnitData* m_pUnit;
        int m_nHex;
        int m_nNext;
    };
    worldbuild::CWorldBuilder m_world;
    vexa::CMallocMemoryAllocator m_allocator;
    std::vector<SPlace> m_start;
    bool m_bReady = false;
};

void BM_MoveArmyUnitsStep(benchmark::State& state)
{
    CCrowdedFront front(static_cast<int>(state.range(0)));
    if (!front.IsReady()) {
        state.SkipWithError("no world");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        front.Restore();
        state.ResumeTiming();
        MoveArmyUnitsStep();
    }
    state.counters["moved"] = front.CountMoved();
    state.counters["frame_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrameMicroseconds * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveArmyUnitsStep)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
