#pragma once
// pending: model, material and primitive objects. A model's action requests:
// a request names an action, a time scale and the viewer object; applying it
// to a model reports success and the action's frame, and the model's
// realtime rig follows.

#include "engine/framework/ObjectDatabase.h"

#include <cstdint>
#include <vector>

namespace vexa {

// Which optional values of a request are set.
inline constexpr std::uint32_t kActionRequestTimeScale = 0x1;
inline constexpr std::uint32_t kActionRequestViewer = 0x2;

struct SModelActionRequest {
    std::int32_t m_nAction = -1;
    float m_fTimeScale = 1.0f;
    pelk::CFrameworkObject* m_pViewer = nullptr;
    std::uint32_t m_nFlags = 0;
};

class CModel {
public:
    // The frame each action stands at; an action index outside it fails.
    std::vector<float> m_afActionFrames;
    std::uint32_t m_nRequestsApplied = 0;
    std::uint32_t m_nRigApplications = 0;
    SModelActionRequest m_lastRequest;
};

void InitApplyActionRequest(SModelActionRequest& request, std::int32_t nAction, float fTimeScale,
                            pelk::CFrameworkObject* pViewer, std::uint32_t nFlags);
// True, with the action's frame, when the model has that action.
bool ApplyModelActionRequest(CModel& model, const SModelActionRequest& request, float& fFrame);
void ApplyModelRealtimeRig(CModel& model);

} // namespace vexa
