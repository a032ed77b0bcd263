#pragma once
// pending: stage, occlusion culling, event scene and effect object types.
// What the game's scene loading reads and drives of them.

#include "engine/framework/ObjectDatabase.h"
#include "engine/objects/camera/Camera.h"
#include "engine/objects/model/ModelAction.h"

#include <cstdint>
#include <vector>

namespace vexa {

// A stage: the databases of its parts, pushed one after another, and the
// objects it names by hash.
class CStageObject final : public pelk::IObjectInstance {
public:
    std::vector<std::uint32_t> m_partHashes;
    // The map stages the stage offers (its stage list), first is the default.
    std::vector<std::uint32_t> m_mapStageHashes;
    std::uint32_t m_nCullingObjectHash = 0;
    std::uint32_t m_nSceneObjectHash = 0;
    std::uint32_t m_nRenderSettingHash = 0;
};

// The occlusion culling manager: the objects it culls against.
class COcclusionCullingManager final : public pelk::IObjectInstance {
public:
    void Register(pelk::CFrameworkObject* pObject);
    void ForgetAll() { m_objects.clear(); }
    const std::vector<pelk::CFrameworkObject*>& GetObjects() const { return m_objects; }

private:
    std::vector<pelk::CFrameworkObject*> m_objects;
};

// An object placed in a scene with a camera of its own.
class CSceneObject : public pelk::IObjectInstance {
public:
    CPELKCamera& GetCamera() { return m_camera; }

private:
    CPELKCamera m_camera;
};

// An event scene: a model playing one action.
class CEventSceneObject final : public CSceneObject {
public:
    std::int32_t m_nActionIndex = 0;
    float m_fTimeScale = 1.0f;
    std::int32_t m_nFrame = 0;
    bool m_bPlaying = false;
    CModel m_model;
};

// An effect with running instances.
class CEffectObject final : public CSceneObject {
public:
    bool AreInstancesRunning() const { return m_bInstancesRunning; }
    // Advances the effect to frame nFrame at nRate frames per second; the
    // answer is m_bAdvanceResult.
    bool Advance(std::uint32_t nRate, std::uint32_t nFrame);
    void UpdateInstances(float fElapsed);

    bool m_bInstancesRunning = true;
    bool m_bAdvanceResult = true;
    std::uint32_t m_nLastRate = 0;
    std::uint32_t m_nLastFrame = 0;
    std::uint32_t m_nAdvanceCount = 0;
    std::uint32_t m_nInstanceUpdates = 0;
    float m_fLastElapsed = -1.0f;
};

} // namespace vexa
