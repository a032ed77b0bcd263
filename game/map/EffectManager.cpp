#include "game/map/EffectManager.h"

#include <atomic>

namespace {

std::atomic<IEffectCallObserver*> g_pObserver{nullptr};

} // namespace

IEffectCallObserver* SetEffectCallObserver(IEffectCallObserver* pObserver)
{
    return g_pObserver.exchange(pObserver, std::memory_order_acq_rel);
}

CEffectManager& CEffectManager::GetInstance()
{
    static CEffectManager s_manager;
    return s_manager;
}

EffectHandle CEffectManager::PlayEffectAtPosition(std::int32_t nEffectId, const vexa::SVector4& position,
                                                  const vexa::SQuaternion& rotation, const vexa::SVector4& scale,
                                                  const void* pOwner, std::int32_t nParameter)
{
    IEffectCallObserver* const pObserver = g_pObserver.load(std::memory_order_acquire);
    if (!pObserver) return 0;
    return pObserver->OnPlayEffect({nEffectId, position, rotation, scale, pOwner, nParameter});
}

void CEffectManager::StopEffect(EffectHandle hEffect)
{
    if (hEffect == 0) return;
    if (IEffectCallObserver* const pObserver = g_pObserver.load(std::memory_order_acquire))
        pObserver->OnStopEffect(hEffect);
}

void CEffectManager::MoveEffect(EffectHandle hEffect, const vexa::SVector4& position)
{
    if (hEffect == 0) return;
    if (IEffectCallObserver* const pObserver = g_pObserver.load(std::memory_order_acquire))
        pObserver->OnMoveEffect(hEffect, position);
}
