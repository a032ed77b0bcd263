#pragma once
// The game flow's actions on the world: the automatic save, the way back
// from an advice screen to the strategy map, the way back to the main game
// music, and the main game state's leaving mode.

// Asks for an automatic save of the current world: nothing while a tutorial
// runs, while the world state's flag bit 0 is set or with option 36 off;
// otherwise the repair pass, then a save request for the next automatic
// slot after the save-slot manager's last one (rescanned when unknown),
// rotating over 50..59, handed to the save state.
void RequestAutoSave();

// Leaving an advice screen for the strategy map: closes the stacked layouts,
// frees the event message recorder's lines and drops the recorder, asks the
// main game state to return, and fades the music to track 1.
void ReturnToStrategyMap();

// When the main game state exists: its return flag is set and the music
// fades to track 1 over 1000 ms. The second form then resumes the music.
void ReturnToMainGameMusic();
void RestoreMainGameMusic();

// The main game state "CGameState" exists and reports mode 1.
bool IsGameStateModeOne();

// The main game state exists and its return flag asks for the title.
bool IsGameReturningToTitle();
