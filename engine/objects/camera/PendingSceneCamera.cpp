#include "engine/objects/camera/PendingSceneCamera.h"

namespace vexa {

void CSceneCamera::ApplyAnimation(const pelk::ObjectRecord*, float fSeconds)
{
    m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    m_rotation = SQuaternion::Identity();
    m_fAnimationTime = fSeconds;
}

void CSceneCamera::Translate(const SVector4& offset)
{
    m_position.x += offset.x;
    m_position.y += offset.y;
    m_position.z += offset.z;
}

void CSceneCamera::Rotate(const SQuaternion& q)
{
    MultiplyQuaternions(m_rotation, q, m_rotation);
}

float GetCameraAnimationLength(const pelk::ObjectRecord*)
{
    return 0.0f;
}

} // namespace vexa
