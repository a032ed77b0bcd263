// The turn rule steps and one progress tick of the periodic army unit steps
// on a world of full size: 51 forces, 51 cities and 10 gates (62 footholds
// with record 0), 500 areas, 500 army units and the 48,400 hexes that the
// facility effects clear every turn. A regression guard for the time a turn
// and a tick take; every iteration runs on the world the last one left.

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/turn/TurnRuleSteps.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

namespace {

using worldbuild::HexIdAt;

constexpr int kForces = 45;
constexpr int kCities = 51;
constexpr int kGates = 10;
constexpr int kAreas = 500;
constexpr int kUnits = 500;

class CFullWorld {
public:
    CFullWorld()
    {
        if (!m_world.Start()) return;
        for (int nForce = 1; nForce <= kForces; ++nForce) m_world.Force(nForce);
        m_world.SetPlayerForce(1);
        for (int nCity = 1; nCity <= kCities; ++nCity) {
            CCityData& city = m_world.City(nCity, 1 + nCity % kForces, HexIdAt(4 * nCity, 4));
            city.SetSecondPostHolder(worldbuild::kRulerIdBase + 1 + nCity % kForces);
            city.SetSoldiers(1000);
        }
        for (int nGate = 1; nGate <= kGates; ++nGate) m_world.Gate(nGate, HexIdAt(8 * nGate, 8));
        for (int nArea = 1; nArea <= kAreas; ++nArea) {
            CAreaData& area = m_world.Area(nArea, 1 + nArea % kCities, HexIdAt(nArea % 200 + 5, 20 + nArea / 200));
            area.SetGrowth(5000);
            area.SetByteA(50);
            area.SetTimer(0, 6);
        }
        m_world.Facility(5, 3).SetEffectEntry(0, 18, 40);
        m_world.Root().GetFacility(5)->SetEffectRanges(0, 2);
        for (int nObject = 100; nObject < 140; ++nObject) m_world.MapObject(nObject, HexIdAt(nObject, 60), 5);
        for (int nUnit = 1; nUnit <= kUnits; ++nUnit) {
            CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, 1 + nUnit % kForces,
                                                        HexIdAt(30 + (nUnit % 25) * 6, 100 + (nUnit / 25) * 4));
            unit.AddToGauge(0, 100);
            unit.ApplyConditionModifier(0, 3, 200, false, 0, 0);
        }
        m_world.Date(200, 4, 1);
        m_bReady = true;
    }
    bool IsReady() const { return m_bReady; }

private:
    worldbuild::CWorldBuilder m_world;
    bool m_bReady = false;
};

CFullWorld& World()
{
    static CFullWorld s_world;
    return s_world;
}

void RunTenSteps()
{
    UpdatePersonCounters();
    CountDownAreaTimers();
    ClearWorldTurnByte();
    CountDownAlliances();
    CountDownDeclaredTargets();
    ClearPersonBusyBits();
    CountDownForceTenures();
    UpdateCampaignStates();
    RunFootholdMonthlyRules();
    RefreshPlayerCityWarnings();
    RunCoalitionCountdown();
    ApplyFacilityHexEffects();
    UpdateAlliedObjectVisibility();
    RememberArmyUnitHexes();
}

void BM_TurnRuleSteps(benchmark::State& state)
{
    if (!World().IsReady()) {
        state.SkipWithError("world not built");
        return;
    }
    for (auto _ : state) RunTenSteps();
}
BENCHMARK(BM_TurnRuleSteps)->Unit(benchmark::kMillisecond);

// Tick 11: every phase runs (occupation, personalities, status decay and
// the links).
void BM_ProgressTick(benchmark::State& state)
{
    if (!World().IsReady()) {
        state.SkipWithError("world not built");
        return;
    }
    for (auto _ : state) {
        UpdateArmyUnitOccupation();
        UpdateArmyUnitPersonalities();
        DecayStatusesStep();
        RecomputeArmyUnitLinks();
    }
}
BENCHMARK(BM_ProgressTick)->Unit(benchmark::kMillisecond);

} // namespace
