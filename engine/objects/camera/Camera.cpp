#include "engine/objects/camera/Camera.h"

namespace vexa {

bool CPELKCamera::GetEyeAndLookAt(SVector4& eye, SVector4& lookAt) const
{
    if (!m_bHasView) return false;
    eye = m_eye;
    lookAt = m_lookAt;
    return true;
}

void CPELKCamera::SetView(const SVector4& eye, const SVector4& lookAt)
{
    m_eye = eye;
    m_lookAt = lookAt;
    m_bHasView = true;
}

void CPELKCamera::Reinitialize(pelk::CFrameworkContext& /*context*/)
{
    ++m_nReinitializeCount;
}

} // namespace vexa
