#include "game/map/PendingMapShutdown.h"

std::vector<std::string>& GetMapShutdownCalls()
{
    static std::vector<std::string> s_calls;
    return s_calls;
}

CPersonLineManager& CPersonLineManager::GetInstance()
{
    static CPersonLineManager s_manager;
    return s_manager;
}

void CPersonLineManager::Clear()
{
    GetMapShutdownCalls().emplace_back("person lines");
}

void EndMapLayoutGame()
{
    GetMapShutdownCalls().emplace_back("map layout");
}

void StopSE3DSounds()
{
    GetMapShutdownCalls().emplace_back("3D sound");
}

void ShutdownMapOverlays()
{
    GetMapShutdownCalls().emplace_back("overlays");
}

void ShutdownUnitManagers()
{
    GetMapShutdownCalls().emplace_back("unit managers");
}
