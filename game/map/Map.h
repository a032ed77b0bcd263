#pragma once
// game/map: the strategy map presentation, as far as it is built.
//
//   UnitManager.h  the manager of the records' map visuals (stand-in; its
//                  interface is the world data's hook)
//   GameSoundPlayer.h  person voices and the background music (stand-in,
//                      calls recorded)
