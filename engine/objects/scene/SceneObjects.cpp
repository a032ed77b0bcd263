#include "engine/objects/scene/SceneObjects.h"

namespace vexa {

void COcclusionCullingManager::Register(pelk::CFrameworkObject* pObject)
{
    if (pObject) m_objects.push_back(pObject);
}

bool CEffectObject::Advance(std::uint32_t nRate, std::uint32_t nFrame)
{
    m_nLastRate = nRate;
    m_nLastFrame = nFrame;
    ++m_nAdvanceCount;
    return m_bAdvanceResult;
}

void CEffectObject::UpdateInstances(float fElapsed)
{
    m_fLastElapsed = fElapsed;
    ++m_nInstanceUpdates;
}

} // namespace vexa
