#pragma once
// pending: the strategy map's effect manager (CEffectManager), which plays
// the map's particle and model effects from the effect resources and keeps
// each started effect under a handle until it ends or is stopped. Until the
// effect resources and their renderer are built nothing starts: a play
// answers the handle 0 (none started) and a stop changes nothing. Every call
// is told to an observer, so that callers can be checked.

#include "engine/platform/math/EngineMath.h"

#include <cstdint>

// A started effect; 0 is none.
using EffectHandle = std::uint64_t;

// A call to the effect manager, as the observer is told it.
struct SEffectCall {
    std::int32_t m_nEffectId = 0;
    vexa::SVector4 m_position{0.0F, 0.0F, 0.0F, 1.0F};
    vexa::SQuaternion m_rotation = vexa::SQuaternion::Identity();
    vexa::SVector4 m_scale{1.0F, 1.0F, 1.0F, 0.0F};
    const void* m_pOwner = nullptr;
    std::int32_t m_nParameter = 0;
};

// What the manager was asked to play and stop, for a caller that checks it:
// the game installs none; a test installs one and puts the previous one back
// when it is done. A play answers what the observer answers.
class IEffectCallObserver {
public:
    virtual EffectHandle OnPlayEffect(const SEffectCall& call) = 0;
    virtual void OnStopEffect(EffectHandle hEffect) = 0;
    virtual void OnMoveEffect(EffectHandle hEffect, const vexa::SVector4& position)
    {
        (void)hEffect;
        (void)position;
    }

protected:
    ~IEffectCallObserver() = default;
};
// Installs the observer (null: none); yields the one it replaces.
IEffectCallObserver* SetEffectCallObserver(IEffectCallObserver* pObserver);

class CEffectManager {
public:
    // The process's manager.
    static CEffectManager& GetInstance();

    // Starts effect nEffectId at the position with the rotation and the
    // scale, owned by pOwner (null: the map), with the effect's parameter;
    // the handle of the started effect, 0 when none started.
    EffectHandle PlayEffectAtPosition(std::int32_t nEffectId, const vexa::SVector4& position,
                                      const vexa::SQuaternion& rotation, const vexa::SVector4& scale,
                                      const void* pOwner, std::int32_t nParameter);
    // Stops a started effect and frees its handle; 0 and unknown handles
    // change nothing.
    void StopEffect(EffectHandle hEffect);
    // Moves a started effect to the position; 0 changes nothing.
    void MoveEffect(EffectHandle hEffect, const vexa::SVector4& position);
};
