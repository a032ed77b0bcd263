#pragma once
// pending: camera and location objects. The engine camera with what the
// game's scene code reads and sets on it, and the camera object that holds
// the two scene cameras.

#include "engine/framework/ObjectDatabase.h"
#include "engine/platform/math/EngineMath.h"

#include <cstdint>

namespace pelk {
class CFrameworkContext;
} // namespace pelk

namespace vexa {

class CPELKCamera {
public:
    const SVector4& GetPosition() const { return m_position; }
    void SetPosition(const SVector4& position) { m_position = position; }
    float GetFieldOfView() const { return m_fFieldOfView; }
    void SetFieldOfView(float fRadians) { m_fFieldOfView = fRadians; }
    float GetNear() const { return m_fNear; }
    void SetNear(float fNear) { m_fNear = fNear; }
    float GetFar() const { return m_fFar; }
    void SetFar(float fFar) { m_fFar = fFar; }

    // The direction the camera looks along (unit length).
    const SVector4& GetViewAxis() const { return m_viewAxis; }
    void SetViewAxis(const SVector4& axis) { m_viewAxis = axis; }

    // The three lens values the scene code fits distances with: the focal
    // value F, the shift S and the slope k.
    float GetLensF() const { return m_fLensF; }
    float GetLensS() const { return m_fLensS; }
    float GetLensK() const { return m_fLensK; }
    void SetLens(float fF, float fS, float fK)
    {
        m_fLensF = fF;
        m_fLensS = fS;
        m_fLensK = fK;
    }

    // The eye and look-at points of the view the camera was given; false
    // when it has none.
    bool GetEyeAndLookAt(SVector4& eye, SVector4& lookAt) const;
    void SetView(const SVector4& eye, const SVector4& lookAt);
    void ClearView() { m_bHasView = false; }

    // Rebuilds the camera's derived state after a change.
    void Reinitialize(pelk::CFrameworkContext& context);
    std::uint32_t GetReinitializeCount() const { return m_nReinitializeCount; }

private:
    SVector4 m_position{0.0f, 0.0f, 0.0f, 1.0f};
    SVector4 m_viewAxis{0.0f, 0.0f, 1.0f, 0.0f};
    float m_fFieldOfView = 0.0f;
    float m_fNear = 0.0f;
    float m_fFar = 0.0f;
    float m_fLensF = 0.0f;
    float m_fLensS = 0.0f;
    float m_fLensK = 0.0f;
    bool m_bHasView = false;
    SVector4 m_eye{};
    SVector4 m_lookAt{};
    std::uint32_t m_nReinitializeCount = 0;
};

// The camera object: the scene's first and second cameras.
class CCameraObject final : public pelk::IObjectInstance {
public:
    CPELKCamera m_cameraA;
    CPELKCamera m_cameraB;
};

} // namespace vexa
