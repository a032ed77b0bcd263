#pragma once
// The strategy map as the event scripts see it (IEventPresentation,
// game/events/EventHooks.h): effects through the map's effect manager, at
// the origin with identity rotation and unit scale, owned by the map; the
// camera through the main camera controller of the strategy map view, when
// there is one; music and sound effects through the game sound player. The application installs it at start-up and removes it at
// shut-down (game/app/startup/AppHooks.h).

#include "game/events/EventHooks.h"

class CEventMapPresentation final : public IEventPresentation {
public:
    EventEffectHandle PlayEffectAtOrigin(std::int32_t nEffectId, std::int32_t nParameter) override;
    void StopEffect(EventEffectHandle hEffect) override;
    bool GetCamera(float (&position)[4], std::int32_t (&settings)[3]) const override;
    void MoveCamera(const SEventCameraRequest& request) override;
    // pending: the camera flight of the map view over the duration at its
    // zoom level. Until the map scene is built the camera's first three
    // values take the hex centre's position (the map overlay's), its
    // fourth value and its settings stay.
    void MoveCameraToHex(std::int32_t nHexId, std::int32_t nMs) override;
    // The game sound player's music (track, start 1, fading over 1000 ms),
    // sound effects (parameter 0) and their stop.
    void PlayMusic(std::int32_t nTrack) override;
    void PlaySoundEffect(std::int32_t nSoundId) override;
    void StopSoundEffects() override;
};
