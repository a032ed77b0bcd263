#include "game/app/shell/PendingAppMainCamera.h"

#include <atomic>

namespace {

std::atomic<vexa::CSceneCamera*> g_pMainCamera{nullptr};

} // namespace

vexa::CSceneCamera* GetAppMainCamera()
{
    return g_pMainCamera.load(std::memory_order_acquire);
}

vexa::CSceneCamera* SetAppMainCamera(vexa::CSceneCamera* pCamera)
{
    return g_pMainCamera.exchange(pCamera, std::memory_order_acq_rel);
}
