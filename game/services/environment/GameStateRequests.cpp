#include "game/services/environment/GameStateRequests.h"

#include <atomic>

namespace {

std::atomic<IGameStateRequests*> g_pRequests{nullptr};

} // namespace

IGameStateRequests* SetGameStateRequests(IGameStateRequests* pRequests)
{
    return g_pRequests.exchange(pRequests, std::memory_order_acq_rel);
}

bool RequestGameState(const SGameStateRequest& request)
{
    IGameStateRequests* const pRequests = g_pRequests.load(std::memory_order_acquire);
    return pRequests != nullptr && pRequests->RequestGameState(request);
}

bool IsMainGameStateModeOne()
{
    const IGameStateRequests* const pRequests = g_pRequests.load(std::memory_order_acquire);
    return pRequests != nullptr && pRequests->IsGameStateModeOne();
}
