#include "game/map/UnitManager.h"

namespace {
IUnitManager* g_pUnitManager = nullptr;
} // namespace

IUnitManager* GetUnitManager()
{
    return g_pUnitManager;
}

void SetUnitManager(IUnitManager* pManager)
{
    g_pUnitManager = pManager;
}
