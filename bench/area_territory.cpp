// The occupation of area hexes (the first action of turn step 30) on a
// world of full size: 500 areas of 20 hexes each, every one held by a
// governor of the force that owns its centre, so that every area searches a
// route from its centre to each hex it could take next. The hexes taken
// are given back between iterations, outside the timing.
//
// BM_AreaTerritoryStep is the rule as it runs (one route search per
// candidate). BM_CandidateCostsOneSearch measures the alternative of a
// single search per area that settles all of an area's candidates at once
// (a Dijkstra from the centre with the route search's cost model, stopped
// when the last candidate is settled); its counter "order_differs" counts
// the areas whose candidate order would come out differently (none on this
// world). The rule keeps its per-candidate searches: the single search
// here tests the terrain alone, while the route search also asks whether
// the force may pass each hex and caps the routes it builds, so equal costs
// are not guaranteed on every map, and it saved little (release build: the
// step about 5.6 ms, the single searches with the candidates about 3 ms).

#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/HexRoutes.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/map/AreaOccupation.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <queue>
#include <set>
#include <utility>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kForces = 45;
constexpr int kCities = 51;
constexpr int kAreas = 500;
constexpr int kBlockColumns = 5;
constexpr int kBlockRows = 4;
constexpr int kBlocksPerRow = 40;

class CTerritoryWorld {
public:
    CTerritoryWorld()
    {
        if (!m_world.Start()) return;
        for (int nForce = 1; nForce <= kForces; ++nForce) m_world.Force(nForce);
        for (int nCity = 1; nCity <= kCities; ++nCity) m_world.City(nCity, 1 + nCity % kForces, HexIdAt(4 * nCity, 210));
        m_world.Terrain(2, 150);
        for (int nArea = 1; nArea <= kAreas; ++nArea) {
            const int nColumn = ((nArea - 1) % kBlocksPerRow) * kBlockColumns;
            const int nRow = ((nArea - 1) / kBlocksPerRow) * kBlockRows;
            const int nForce = 1 + nArea % kForces;
            const int nCity = 1 + nArea % kCities;
            for (int dc = 0; dc < kBlockColumns; ++dc) {
                for (int dr = 0; dr < kBlockRows; ++dr) {
                    CHexData& hex = m_world.Hex(HexIdAt(nColumn + dc, nRow + dr));
                    hex.SetAreaId(nArea);
                    // Some rough ground so that route costs differ.
                    hex.SetTerrainId((dc + dr + nArea) % 3 == 0 ? 2 : worldbuild::kDefaultTerrain);
                }
            }
            const int nCentre = HexIdAt(nColumn + 2, nRow + 1);
            CAreaData& area = m_world.Area(nArea, nCity, nCentre);
            m_world.Hex(nCentre).SetForceId(nForce);
            m_centres.push_back(nCentre);
            CPersonData& governor = m_world.Officer(100 + nArea, 100 + nArea, nForce, nCity);
            governor.SetAbility(4, 100);
            area.SetPerson(governor.GetPersonId());
        }
        m_bReady = true;
    }
    bool IsReady() const { return m_bReady; }
    CGorvData& Root() const { return m_world.Root(); }
    // Every hex the last step took goes back to nobody.
    void GiveBack() const
    {
        for (const auto& entry : GetHexOwnerRecord().GetEntries()) Root().GetHex(entry.first)->SetForceId(0);
    }

private:
    worldbuild::CWorldBuilder m_world;
    std::vector<int> m_centres;
    bool m_bReady = false;
};

CTerritoryWorld& World()
{
    static CTerritoryWorld s_world;
    return s_world;
}

void BM_AreaTerritoryStep(benchmark::State& state)
{
    if (!World().IsReady()) {
        state.SkipWithError("world not built");
        return;
    }
    std::size_t nTaken = 0;
    for (auto _ : state) {
        RunAreaTerritoryStep();
        state.PauseTiming();
        nTaken = GetHexOwnerRecord().GetEntries().size();
        World().GiveBack();
        state.ResumeTiming();
    }
    state.counters["hexes_taken"] = static_cast<double>(nTaken);
}
BENCHMARK(BM_AreaTerritoryStep)->Unit(benchmark::kMillisecond);

// One Dijkstra from the centre over the route search's costs, until every
// candidate is settled; INT_MAX for one it never reaches.
std::map<int, int> CostsByOneSearch(const CGorvData& root, int nCentre, const std::set<int>& candidates)
{
    std::map<int, int> costs;
    std::map<int, long long> best{{nCentre, 0}};
    using Entry = std::pair<long long, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    queue.push({0, nCentre});
    while (!queue.empty() && costs.size() < candidates.size()) {
        const auto [nCost, nHex] = queue.top();
        queue.pop();
        if (nCost > best[nHex]) continue;
        // The route search prices a route by the hexes it leaves (the start,
        // not the goal); the search here by those it enters.
        if (candidates.count(nHex) != 0 && costs.count(nHex) == 0)
            costs[nHex] = static_cast<int>(nCost - GetHexMoveCost(root.GetHex(nHex)) +
                                           GetHexMoveCost(root.GetHex(nCentre)));
        for (int nDirection = 1; nDirection <= 6; ++nDirection) {
            const int nNext = GetNeighborHexId(nHex, nDirection);
            if (nNext == record_ids::kNoHex) continue;
            const CHexData* const pHex = root.GetHex(nNext);
            if (pHex->GetTerrainMoveCost() == 0) continue;
            const long long nNew = nCost + GetHexMoveCost(pHex);
            const auto it = best.find(nNext);
            if (it != best.end() && it->second <= nNew) continue;
            best[nNext] = nNew;
            queue.push({nNew, nNext});
        }
    }
    for (const int nHex : candidates) costs.emplace(nHex, INT_MAX);
    return costs;
}

// The area's candidates as the rule collects them.
std::set<int> Candidates(CAreaData& area)
{
    qlib::ptr_list<CHexData*> list;
    const CForceData* const pForce = area.GetForce();
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(area)) {
        if (pHex && pHex->GetForceId() == pForce->GetId()) CollectSpreadHexes(pHex, pForce, true, list);
    }
    std::set<int> ids;
    for (const CHexData* const pHex : list) ids.insert(pHex->GetId());
    return ids;
}

std::vector<int> Ordered(const std::map<int, int>& costs, int nCentre)
{
    std::vector<int> order;
    for (const auto& entry : costs) order.push_back(entry.first);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (costs.at(a) != costs.at(b)) return costs.at(a) < costs.at(b);
        const int nA = HexDistance(nCentre, a);
        const int nB = HexDistance(nCentre, b);
        if (nA != nB) return nA < nB;
        return a < b;
    });
    return order;
}

void BM_CandidateCostsOneSearch(benchmark::State& state)
{
    if (!World().IsReady()) {
        state.SkipWithError("world not built");
        return;
    }
    CGorvData& root = World().Root();
    int nDiffers = 0;
    for (auto _ : state) {
        nDiffers = 0;
        for (int nArea = 1; nArea <= kAreas; ++nArea) {
            CAreaData& area = *root.GetArea(nArea);
            const int nCentre = area.GetCentreHexId();
            const std::set<int> candidates = Candidates(area);
            const std::map<int, int> costs = CostsByOneSearch(root, nCentre, candidates);
            benchmark::DoNotOptimize(costs);
            state.PauseTiming();
            // The rule's own costs, one route search per candidate.
            std::map<int, int> ruleCosts;
            qlib::ptr_list<CHexData*> route;
            for (const int nHex : candidates) {
                route.ClearSharedList();
                int nCost = 0;
                if (!BuildRouteBetweenHexesWithCost(root.GetHex(nCentre), root.GetHex(nHex), false, route, nCost, 0))
                    nCost = INT_MAX;
                ruleCosts[nHex] = nCost;
            }
            if (Ordered(costs, nCentre) != Ordered(ruleCosts, nCentre)) ++nDiffers;
            state.ResumeTiming();
        }
    }
    state.counters["order_differs"] = nDiffers;
}
BENCHMARK(BM_CandidateCostsOneSearch)->Unit(benchmark::kMillisecond);

} // namespace
