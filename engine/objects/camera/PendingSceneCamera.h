#pragma once
// pending: the scene camera node of the camera object, with the operations
// the game's camera motions drive: applying a camera animation at a time,
// moving and turning the camera in world space, reading its world pose and
// committing the changes. The real node evaluates the animation's curves
// and keeps the transform hierarchy; until it is built the camera is a
// single world pose, applying an animation puts the camera at the
// animation's origin pose (the origin, no turn) and notes the time, and a
// commit only counts.

#include "engine/platform/math/EngineMath.h"

#include <cstdint>

namespace pelk {
struct ObjectRecord;
} // namespace pelk

namespace vexa {

class CSceneCamera {
public:
    // The camera at the animation's pose at fSeconds.
    void ApplyAnimation(const pelk::ObjectRecord* pAnimation, float fSeconds);
    // Makes the changes since the last commit visible to the world reads.
    void Commit() { ++m_nCommitCount; }
    // Moves the camera by the vector's x, y and z.
    void Translate(const SVector4& offset);
    // Turns the camera by q in world space: the rotation becomes q * r.
    void Rotate(const SQuaternion& q);

    // The world position (w = 1) and rotation.
    const SVector4& GetWorldPosition() const { return m_position; }
    void SetWorldPosition(const SVector4& position) { m_position = position; }
    const SQuaternion& GetWorldRotation() const { return m_rotation; }
    void SetWorldRotation(const SQuaternion& rotation) { m_rotation = rotation; }
    // The vertical field of view in radians.
    float GetFieldOfView() const { return m_fFieldOfView; }
    void SetFieldOfView(float fRadians) { m_fFieldOfView = fRadians; }

    // The time of the last animation applied, and how often changes were
    // committed.
    float GetAnimationTime() const { return m_fAnimationTime; }
    std::uint32_t GetCommitCount() const { return m_nCommitCount; }

private:
    SVector4 m_position{0.0f, 0.0f, 0.0f, 1.0f};
    SQuaternion m_rotation = SQuaternion::Identity();
    float m_fFieldOfView = 0.0f;
    float m_fAnimationTime = 0.0f;
    std::uint32_t m_nCommitCount = 0;
};

// The length in seconds of a camera animation object; 0 for none.
// pending: read from the animation's curves once camera animations load.
float GetCameraAnimationLength(const pelk::ObjectRecord* pAnimation);

} // namespace vexa
