#include "engine/objects/model/ModelAction.h"

namespace vexa {

void InitApplyActionRequest(SModelActionRequest& request, std::int32_t nAction, float fTimeScale,
                            pelk::CFrameworkObject* pViewer, std::uint32_t nFlags)
{
    request.m_nAction = nAction;
    request.m_nFlags = nFlags;
    request.m_fTimeScale = (nFlags & kActionRequestTimeScale) ? fTimeScale : 1.0f;
    request.m_pViewer = (nFlags & kActionRequestViewer) ? pViewer : nullptr;
}

bool ApplyModelActionRequest(CModel& model, const SModelActionRequest& request, float& fFrame)
{
    model.m_lastRequest = request;
    if (request.m_nAction < 0 || static_cast<std::size_t>(request.m_nAction) >= model.m_afActionFrames.size())
        return false;
    ++model.m_nRequestsApplied;
    fFrame = model.m_afActionFrames[static_cast<std::size_t>(request.m_nAction)];
    return true;
}

void ApplyModelRealtimeRig(CModel& model)
{
    ++model.m_nRigApplications;
}

} // namespace vexa
