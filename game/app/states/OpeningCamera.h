#pragma once
// The opening camera flight of a new game's first turn. An authored camera
// animation plays around the middle of the map while the camera glides to
// the target city; with a second target the camera then pans from the
// second city to the first; at the end it blends back to where it was.
// The motion writes the application's main scene camera once per update of
// the strategy state that owns it; while it lives its controller is the
// strategy map view's override, so the map's own controller keeps still.
//
// Phases: 0 the animation (D0 frames, 2 frames per update), 1 the pan (only
// with a valid second target), 2 the return, 3 the final pose (never ends).
// Each phase change sets the hold flag; the first explanation clears it to
// let the next phase run. The hold flag is cleared from another state's
// worker, so it is an atomic word read once per update.
//
// Without a main scene camera, or with another controller active, Update
// writes nothing.

#include "engine/framework/NameHash.h"
#include "engine/platform/math/EngineMath.h"
#include "game/map/StrategyMapView.h"

#include <array>
#include <atomic>
#include <cstdint>

class CCityData;
struct SOpeningCameraTable;
namespace pelk {
class CFrameworkContext;
struct ObjectRecord;
} // namespace pelk

// The map camera controller installed while the flight runs.
class CFirstExplainCameraCtrl final : public ICameraNewCtrl {};

class CStrategyFirstCameraMotion {
public:
    // The tuning constants A, B and C: the glide, the pan and the return.
    static constexpr int kGlideFrames = 30;
    static constexpr int kPanFrames = 75;
    static constexpr int kReturnFrames = 30;
    static constexpr int kFrameCountCount = 9;
    static constexpr std::uint32_t kAnimationNameHash =
        pelk::ComputeNameHash("CE1ResourceAnimationCamera［CamMot_ScenarioOP1－6］");

    CStrategyFirstCameraMotion() = default;
    virtual ~CStrategyFirstCameraMotion();
    CStrategyFirstCameraMotion(const CStrategyFirstCameraMotion&) = delete;
    CStrategyFirstCameraMotion& operator=(const CStrategyFirstCameraMotion&) = delete;

    // Phase 0 held; the controller installed as the map view's override; the
    // main camera's pose saved; the camera animation looked up by name and
    // built; then Setup with its length and the opening-camera table. False
    // when the animation object cannot be had (the frame counts are then
    // unset and Update writes nothing).
    virtual bool Start(const CCityData* pTarget1, const CCityData* pTarget2, pelk::CFrameworkContext* pContext);
    // The frame counts for an animation of the length, the targets (a second
    // target equal to the first is dropped), the centre and the targets'
    // camera points from the table. Start runs it; the motion can run after.
    void Setup(const CCityData* pTarget1, const CCityData* pTarget2, float fAnimationSeconds,
               const SOpeningCameraTable& table);
    void Update(pelk::CFrameworkContext* pContext);
    // Deletes the controller (taking it off the map view when it is still
    // the override) and drops the animation's reference.
    void Release(pelk::CFrameworkContext* pContext);

    int GetPhase() const { return m_nPhase; }
    int GetFrame() const { return m_nFrame; }
    bool IsHeld() const { return m_nHold.load(std::memory_order_acquire) != 0; }
    void ClearHold() { m_nHold.store(0, std::memory_order_release); }
    bool IsReady() const { return m_bReady; }
    int GetFrameCount(int nIndex) const;
    const CCityData* GetTarget1() const { return m_pTarget1; }
    const CCityData* GetTarget2() const { return m_pTarget2; }
    const vexa::SVector4& GetCentre() const { return m_centre; }
    CFirstExplainCameraCtrl* GetCameraCtrl() const { return m_pCtrl; }

    // The frames elapsed in phase n (0..3).
    int GetPhaseElapsed(int nPhase) const;
    // The offset of the glide and the pan (w 0).
    vexa::SVector4 GetTranslation() const;
    // The turn about the vertical axis towards the target's heading.
    vexa::SQuaternion GetYaw() const;
    // The eased way back from p to the saved position; w = -p.w.
    vexa::SVector4 GetReturnTranslation(const vexa::SVector4& p) const;
    // The eased turn from r back to the saved rotation.
    vexa::SQuaternion GetReturnRotation(const vexa::SQuaternion& r) const;

    // sin(min(1, e / L) x pi/2) with the engine's sine.
    static float Ease(int nElapsed, int nLength);

private:
    bool IsTarget2Valid() const;
    float MapHeightOf(const CCityData* pCity) const;

    std::int32_t m_nFrame = 0;
    pelk::ObjectRecord* m_pAnimation = nullptr;
    float m_fAnimationSeconds = 0.0f;
    vexa::SVector4 m_centre{};
    vexa::SVector4 m_pointA1{};
    vexa::SVector4 m_pointA2{};
    vexa::SVector4 m_pointB1{};
    vexa::SVector4 m_pointB2{};
    std::array<std::int32_t, kFrameCountCount> m_frameCounts{}; // D0..D8
    std::int32_t m_nPhase = 0;
    std::atomic<std::int32_t> m_nHold{0};
    const CCityData* m_pTarget1 = nullptr;
    const CCityData* m_pTarget2 = nullptr;
    vexa::SVector4 m_savedPosition{0.0f, 0.0f, 0.0f, 1.0f};
    float m_fSavedFieldOfView = 0.0f;
    vexa::SQuaternion m_savedRotation = vexa::SQuaternion::Identity();
    CFirstExplainCameraCtrl* m_pCtrl = nullptr;
    bool m_bReady = false; // Setup has run
};

// Camera point A or B of a city from the opening-camera table: (x, 0, z, 0);
// the zero vector for a city that is not valid.
vexa::SVector4 GetOpeningCameraPointA(const SOpeningCameraTable& table, const CCityData* pCity);
vexa::SVector4 GetOpeningCameraPointB(const SOpeningCameraTable& table, const CCityData* pCity);

// Hands the camera back to the map view's own controller: the view's field
// of view override off, its controller synchronised from the main camera
// and its camera event reset, the override cleared. The view, or null when
// there is none.
CStrategyMapView* RestoreMapCameraAfterMotion();
