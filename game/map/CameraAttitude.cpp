#include "game/map/CameraAttitude.h"

void CCameraAttitude::Reset()
{
    m_vectors.fill({});
    m_values.fill(0);
    m_nMode = kResetMode;
}

CCameraAttitude& CCameraAttitude::CopyFrom(const CCameraAttitude& source)
{
    m_vectors = source.m_vectors;
    m_values = source.m_values;
    m_nMode = source.m_nMode;
    return *this;
}
