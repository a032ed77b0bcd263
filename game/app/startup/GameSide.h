#pragma once
// The game's own side of the application's start and exit: its list pools,
// its singletons (the data-file loader, the AI, the world data root), the
// load of the starting world and the summary of a loaded world in the log.

#include "engine/platform/memory/MemoryAllocator.h"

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
