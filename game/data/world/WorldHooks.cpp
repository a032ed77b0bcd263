#include "game/data/world/WorldHooks.h"

#include "game/data/world/ServiceHook.h"

namespace {

IUnitManager* g_pUnitManager = nullptr;
CServiceHook<IWorldAi> g_ai;
CServiceHook<IWorldPresentation> g_presentation;

} // namespace

IUnitManager* GetUnitManager()
{
    return g_pUnitManager;
}

void SetUnitManager(IUnitManager* pManager)
{
    g_pUnitManager = pManager;
}

IWorldAi& GetWorldAi()
{
    return g_ai.Get();
}

IWorldAi* SetWorldAi(IWorldAi* pAi)
{
    return g_ai.Install(pAi);
}

IWorldPresentation& GetWorldPresentation()
{
    return g_presentation.Get();
}

IWorldPresentation* SetWorldPresentation(IWorldPresentation* pPresentation)
{
    return g_presentation.Install(pPresentation);
}
