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
//
// pending: duel::CDuelManager, the duel scene. The rules decide a duel at
// its start and apply it at once (game/rules/battle/DuelResult.h); the
// scene, when built, takes the player's shown duels through
// IRulePresentation::StartDuelScene, plays them with its timers, camera and
// fighters, and calls ApplyDuelEnd when it ends.
