#pragma once
// pending: the application object's start of the game, in the form the game
// program needs until the application shell is built. It brings up, in
// order, what loading a world needs: the engine context and the framework
// context (CreateEngineContext; the file service's current directory is the
// program folder that SetBootPath entered), the game's list pools
// from the game memory manager's data allocator, the configuration and
// environment from the registry store, the world data root, and the game
// states with their worker threads (the root state queued). Stop (or
// destruction) takes everything down in the reverse order.

#include "engine/framework/FrameworkContext.h"

#include <string>

class CGorvData;
namespace baselib {
class CBaseLibLog;
}

// The game's own singletons in the order the start brings them up: the
// data-file loader, the AI, the world data root. Each flag says whether the
// part is up.
struct SGameSideParts {
    bool m_bDataFiles = false;
    bool m_bAI = false;
    bool m_bWorld = false;
};
// Takes the parts down in the reverse order, the world's battle pools and
// work lists first and the AI while the records still exist; clears the
// flags.
void ShutdownGameSide(SGameSideParts& parts);

class CGameStart {
public:
    CGameStart();
    ~CGameStart();
    CGameStart(const CGameStart&) = delete;
    CGameStart& operator=(const CGameStart&) = delete;

    // False when a step fails; what was started is taken down again and
    // GetFailure names the step.
    bool Start();
    void Stop();
    const std::string& GetFailure() const { return m_failure; }

private:
    bool Fail(const char* pszStep);

    pelk::CFrameworkContext* m_pFramework = nullptr;
    bool m_bListPools = false;
    SGameSideParts m_game;
    bool m_bStates = false;
    std::string m_failure;
};

// Builds the game's list pools at application start, in their fixed order
// and capacities: the pointer-list pool, then the lists of the world's
// unions and annihilations, then the int lists. False, with none built,
// when one cannot be had.
bool InitializeGameListPools(vexa::IMemoryAllocator* pAllocator);
void TerminateGameListPools();

// Starts a new game from scenario n and writes what was loaded to the log.
// On failure the player is told which file could not be loaded, through the
// message box, and false is returned.
bool LoadStartingWorld(int nScenario, baselib::CBaseLibLog& log);

// The loaded world in a few lines: the date, the player's force, each force
// with its ruler, cities and persons, the footholds and the persons in play.
void LogWorldSummary(CGorvData& root, baselib::CBaseLibLog& log);
