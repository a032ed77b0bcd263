// One turn's proposal generation for the player's main district, and the
// random ranks over the 6001 person ids that every person order of the
// handlers draws before it sorts.
//
// The world: the player's force 1 with five cities, each with ten areas of
// 40000 people under a domestic officer, a recruiting and a training
// officer and six more officers below full loyalty (guests of banquets);
// a free person in every area, an ill officer in every city and a healer
// among the officers. Forces 2..17 hold the other 46 cities. Each run
// clears the proposals and generates again from the same seed.

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/proposals/ProposalFlow.h"
#include "game/rules/proposals/ProposalSupport.h"
#include "game/services/random/Random.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kPlayer = 1;
constexpr int kForces = 17;
constexpr int kCities = 51;
constexpr int kPlayerCities = 5;
constexpr int kAreasPerCity = 10;

class CProposalWorld {
public:
    CProposalWorld() { m_bReady = Build(); }
    bool IsReady() const { return m_bReady; }

private:
    bool Build()
    {
        if (!m_world.Start()) return false;
        for (int nForce = 1; nForce <= kForces; ++nForce) m_world.Force(nForce);
        m_world.SetPlayerForce(kPlayer);
        m_world.Root().GetDistrict(kPlayer)->SetPoints(10);
        m_world.Personality(60, 44, 1);
        int nArea = 1;
        int nRecord = 100;
        const auto Officer = [this, &nRecord](int nCity, int nAbility) -> CPersonData& {
            const int nId = 100 + nRecord;
            CPersonData& person = m_world.Officer(nRecord++, nId, kPlayer, nCity);
            for (int n = 0; n < 5; ++n) person.SetAbility(n, nAbility);
            person.SetAttachment(60);
            return person;
        };
        for (int nCity = 1; nCity <= kCities; ++nCity) {
            const bool bPlayer = nCity <= kPlayerCities;
            const int nForce = bPlayer ? kPlayer : 2 + (nCity - 1) % (kForces - 1);
            const int nColumn = 10 + (nCity - 1) % 10 * 20;
            const int nRow = 10 + (nCity - 1) / 10 * 30;
            CCityData& city = m_world.City(nCity, nForce, HexIdAt(nColumn, nRow));
            city.SetGold(20000);
            city.SetSoldiers(3000);
            if (nCity > 1) city.SetNeighbour(0, nCity - 1);
            for (int n = 0; n < kAreasPerCity; ++n, ++nArea) {
                const int nHex = HexIdAt(nColumn + n, nRow + (n == 0 ? 0 : 2));
                CAreaData& area = m_world.Area(nArea, nCity, nHex);
                m_world.Hex(nHex).SetForceId(nForce);
                area.SetPopulation(40000);
                area.SetPublicOrder(60);
                area.SetControlValue(100);
                area.SetControlMax(100);
                if (!bPlayer) continue;
                CPersonData& governor = Officer(nCity, 60);
                area.SetPerson(governor.GetPersonId());
                area.SetAssignment(1 + n % 3, n % 4);
                CPersonData& free = m_world.Person(nRecord, 100 + nRecord, person_status::kAppearedWithoutForce, 0);
                ++nRecord;
                free.SetLocation(10, nArea);
            }
            if (!bPlayer) continue;
            city.SetFirstPostHolder(Officer(nCity, 80).GetPersonId());
            city.SetSecondPostHolder(Officer(nCity, 80).GetPersonId());
            for (int n = 0; n < 6; ++n) Officer(nCity, 40 + n * 10);
            Officer(nCity, 50).SetIllness(2);
            if (nCity == 1) Officer(nCity, 90).SetPersonality(0, 60);
        }
        return true;
    }

    worldbuild::CWorldBuilder m_world;
    bool m_bReady = false;
};

void BM_GenerateProposals(benchmark::State& state)
{
    CProposalWorld world;
    if (!world.IsReady()) {
        state.SkipWithError("no world");
        return;
    }
    int nMade = 0;
    for (auto _ : state) {
        ClearAllProposals();
        SetRandomSeed(4242);
        CProposalFunc func;
        func.GenerateProposals();
        nMade = CountPendingProposals(0);
        benchmark::DoNotOptimize(nMade);
    }
    state.counters["proposals"] = nMade;
}
BENCHMARK(BM_GenerateProposals)->Unit(benchmark::kMicrosecond);

void BM_RandomRanksOfPersons(benchmark::State& state)
{
    std::vector<int> ranks;
    for (auto _ : state) {
        ranks.clear();
        proposal_order::MakeShuffledIndexVector(ranks, 6001);
        benchmark::DoNotOptimize(ranks.data());
    }
}
BENCHMARK(BM_RandomRanksOfPersons)->Unit(benchmark::kMicrosecond);

} // namespace
