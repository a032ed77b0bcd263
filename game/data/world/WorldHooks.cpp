#include "game/data/world/WorldHooks.h"

namespace {

IUnitManager* g_pUnitManager = nullptr;
IWorldAi* g_pAi = nullptr;
IWorldPresentation* g_pPresentation = nullptr;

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
    static IWorldAi s_none;
    return g_pAi ? *g_pAi : s_none;
}

IWorldAi* SetWorldAi(IWorldAi* pAi)
{
    IWorldAi* const pPrevious = g_pAi;
    g_pAi = pAi;
    return pPrevious;
}

IWorldPresentation& GetWorldPresentation()
{
    static IWorldPresentation s_none;
    return g_pPresentation ? *g_pPresentation : s_none;
}

IWorldPresentation* SetWorldPresentation(IWorldPresentation* pPresentation)
{
    IWorldPresentation* const pPrevious = g_pPresentation;
    g_pPresentation = pPresentation;
    return pPrevious;
}
