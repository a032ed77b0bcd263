#include "game/ai/planning/AreaRouteCost.h"

#include "game/ai/planning/AreaRouteSearch.h"

#include <array>

namespace {

std::array<std::int32_t, kAreaRouteTableSize> g_lastRoute{};
int g_nLastRouteCount = 0;
std::array<AreaRouteNode, kAreaRouteTableSize> g_costNodes{};

} // namespace

std::int32_t FindAreaRouteCost(int nAreaA, int nAreaB)
{
    if (nAreaA == nAreaB) return 0;
    g_lastRoute.fill(0);
    g_nLastRouteCount = 0;
    g_costNodes.fill(AreaRouteNode{});
    AreaRouteNode* pOpenRoot = nullptr;
    const std::int32_t nStart = nAreaB;
    // Searched from b towards a, so that the predecessors of a's node run
    // from a to b.
    const AreaRouteNode* const pFound =
        SearchAreaRoute(EAreaGraph::Areas, nAreaA, &nStart, 1, g_costNodes.data(), pOpenRoot);
    if (!pFound) return kNoAreaRoute;
    for (const AreaRouteNode* pNode = pFound; pNode && g_nLastRouteCount < kAreaRouteTableSize;
         pNode = pNode->m_pPredecessor)
        g_lastRoute[static_cast<std::size_t>(g_nLastRouteCount++)] = pNode->m_nAreaId;
    return pFound->m_nCost;
}

const std::int32_t* GetLastAreaRoute()
{
    return g_lastRoute.data();
}

int GetLastAreaRouteCount()
{
    return g_nLastRouteCount;
}
