// The automatic composition of army units for every foothold of every
// force, as a computer player's turn asks it: a world of full size with 45
// forces, 51 cities in a ring of neighbours and 10 gates, eight ready
// officers in every city (each with three tactics and a command limit),
// stocks and supplies enough for every unit the districts may send.

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyComposition.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kForces = 45;
constexpr int kCities = 51;
constexpr int kGates = 10;
constexpr int kOfficersPerCity = 8;
constexpr int kFirstOfficerRecord = 100;
constexpr int kPost = 20;

class CFullWorld {
public:
    CFullWorld()
    {
        if (!m_world.Start()) return;
        CGorvData& root = m_world.Root();
        for (int nForce = 1; nForce <= kForces; ++nForce) {
            m_world.Force(nForce);
            root.GetDistrict(nForce)->SetPoints(9);
        }
        for (int f = 1; f <= 10; ++f) m_world.Formation(f, false);
        for (int t = 1; t <= 40; ++t) {
            CTacticsData& tactics = *root.GetTactics(t);
            tactics.SetFormationMask(0x7FEu);
            tactics.SetEffect(0, t % 21, 1, 1, 1);
        }
        root.GetPost(kPost)->SetCommandLimit(3000);
        for (int nCity = 1; nCity <= kCities; ++nCity) {
            CCityData& city = m_world.City(nCity, 1 + nCity % kForces, HexIdAt(4 * nCity, 4));
            city.SetSoldiers(city.GetSoldierCap());
            city.SetGold(city.GetGoldCap());
            city.SetFood(city.GetFoodCap());
            for (int n = 0; n < kOfficersPerCity; ++n) {
                const int nId = kFirstOfficerRecord + (nCity - 1) * kOfficersPerCity + n;
                CPersonData& officer = m_world.Officer(nId, nId, 1 + nCity % kForces, nCity);
                officer.SetPostId(kPost);
                officer.SetFormationMask(0x7FEu >> (n % 3));
                for (int a = 0; a < 5; ++a) officer.SetAbility(a, 30 + (nId * 7 + a * 13) % 70);
                for (int s = 0; s < 3; ++s) officer.SetTacticsId(s, 1 + (nId + s * 11) % 40);
            }
        }
        for (int nGate = 1; nGate <= kGates; ++nGate) m_world.Gate(nGate, HexIdAt(8 * nGate, 8));
        // Each city borders the next one, so every other border is a front.
        for (int nCity = 1; nCity <= kCities; ++nCity) {
            CFootholdData& city = *root.GetCity(nCity);
            city.SetNeighbour(0, nCity % kCities + 1);
            city.SetNeighbour(1, (nCity + kCities - 2) % kCities + 1);
        }
        m_bReady = true;
    }
    bool IsReady() const { return m_bReady; }
    CGorvData& Root() const { return m_world.Root(); }

private:
    worldbuild::CWorldBuilder m_world;
    bool m_bReady = false;
};

CFullWorld& World()
{
    static CFullWorld s_world;
    return s_world;
}

void BM_ComposeForEveryFoothold(benchmark::State& state)
{
    if (!World().IsReady()) {
        state.SkipWithError("world not built");
        return;
    }
    std::vector<ArmyUnitRequest> requests;
    std::vector<int> counts;
    std::size_t nComposed = 0;
    for (auto _ : state) {
        nComposed = 0;
        for (const CFootholdData* const pFoothold : World().Root().GetFootholdList()) {
            if (!IsValidRecord(pFoothold)) continue;
            counts.assign(army_composition::kFormationCount, 0);
            ComposeArmyUnitsAutomatically(pFoothold, 0, requests, counts);
            nComposed += requests.size();
        }
        benchmark::DoNotOptimize(nComposed);
    }
    state.counters["units"] = static_cast<double>(nComposed);
}
BENCHMARK(BM_ComposeForEveryFoothold)->Unit(benchmark::kMillisecond);

} // namespace
