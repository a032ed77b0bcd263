#pragma once
// game/map: the strategy map presentation, as far as it is built.
//
//   UnitManager.h  the manager of the records' map visuals (stand-in; its
//                  interface is the world data's hook)
//   GameSoundPlayer.h  person voices, the background music and the
//                      positional sounds (stand-ins, calls recorded)
//   EffectManager.h    the map's effect manager (stand-in, calls told to
//                      an observer)
//   StrategyMapView.h  the map view and its main camera controller
//                      (stand-in)
//   EventMapPresentation.h  the map as the event scripts see it: effects
//                           and camera
