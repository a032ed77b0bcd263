#pragma once
// The answers the application gives the layers below it through the hooks
// they declare: its window and the tutorial state to the game services
// (game/services/environment/ShellHooks.h); the map's unit manager, the AI,
// the event scripts, the screens and the game flow to the world data
// (game/data/world/WorldHooks.h); the strategy map's effects and camera to
// the event scripts (game/events/EventHooks.h); the game-state manager's
// requests by class name to the screens and the UI
// (game/services/environment/GameStateRequests.h). The game's start-up installs them first
// and its shut-down removes them last; a test that checks an upper
// behaviour through a lower layer installs them in its fixture.

// Installs every hook; installing twice is harmless.
void InstallAppHooks();
// Removes every hook; the lower layers answer as they do with none.
void RemoveAppHooks();
