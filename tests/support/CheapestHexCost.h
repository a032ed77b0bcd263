#pragma once
// A plain Dijkstra over the hex map with the cost model of the route search
// with terrain costs and the passability test alone: entering a hex costs
// its move cost, a terrain of move cost 0 cannot be entered. The route
// search's tests and its benchmark measure it against this. Header only, so
// the benchmarks use it without the test libraries.

#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"

#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace hexcost {

// The cheapest cost from the source to every hex (-1: unreachable); with a
// goal, the search stops there and only the goal's entry is final.
inline std::vector<long long> CheapestFrom(const CGorvData& root, int nSource, int nGoal = -1)
{
    constexpr int kHexCount = record_ids::kMaxHex + 1;
    std::vector<long long> cost(kHexCount, -1);
    using Entry = std::pair<long long, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    cost[static_cast<std::size_t>(nSource)] = 0;
    queue.push({0, nSource});
    while (!queue.empty()) {
        const auto [nCost, nHex] = queue.top();
        queue.pop();
        if (nHex == nGoal) break;
        if (nCost > cost[static_cast<std::size_t>(nHex)]) continue;
        for (int nDirection = 1; nDirection <= 6; ++nDirection) {
            const int nNext = GetNeighborHexId(nHex, nDirection);
            if (nNext == record_ids::kNoHex) continue;
            const CHexData* const pHex = root.GetHex(nNext);
            if (pHex->GetTerrainMoveCost() == 0) continue;
            const long long nNew = nCost + GetHexMoveCost(pHex);
            long long& nOld = cost[static_cast<std::size_t>(nNext)];
            if (nOld >= 0 && nOld <= nNew) continue;
            nOld = nNew;
            queue.push({nNew, nNext});
        }
    }
    return cost;
}

} // namespace hexcost
