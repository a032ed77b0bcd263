#pragma once
// Where the world's archive files live, and the world side of loading and
// saving: the fixed data re-read before every load, the automatic save with
// its rotation over slots 50..59. (The root's LoadScenario, LoadSave,
// SaveWorld and FinishSave are declared in GorvData.h; the archive format
// is GRVArchive.h.)
//
// Files:
//   fixed data      <program folder>/0010_JP/fixdata.grv
//   scenario n      <program folder>/0010_JP/sceda%02d.grv, n = 0..99
//   save slot n     <user folder>/savedata/svd%02d.grv for slots 0..49,
//                   <user folder>/savedata/autosd%02d.grv (n - 50) for 50..59
// The program folder is the running program's, unless a data folder has
// been set (the data tool and the tests point it at a tree of their own).

#include <string>
#include <string_view>

inline constexpr int kFirstAutoSaveSlot = 50;
inline constexpr int kSaveSlotCount = 60;
inline constexpr int kScenarioCount = 100;
// Game option of the automatic save.
inline constexpr int kOptionAutoSave = 36;

// Replaces the program folder for the fixed data and scenarios; an empty
// text goes back to the running program's folder.
void SetProgramDataFolder(std::string_view folder);

// The fixed-data path.
std::string GetFixedDataPath();
// The path of scenario n; empty for n outside 0..99, so opening it fails.
std::string GetScenarioPath(int nScenario);
// The path of a save slot (slots outside 0..59 take the slot number as it
// is in the manual or automatic pattern); the user folder and its
// "savedata" folder are created on the way.
std::string GetSavePath(int nSlot);

// Reads the fixed data into the pools and then the map data into the hexes;
// true when both succeeded. A failure is written to the base library log.
bool LoadFixedData();
