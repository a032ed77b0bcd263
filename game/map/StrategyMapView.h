#pragma once
// pending: the strategy map view, which exists while the map scene is set
// up and renders the map through its main camera controller. The map
// presentation will make one with the map scene and install it with
// SetStrategyMapView; until then there is none, and the view here holds
// only what the event playback reads and moves: the main camera
// controller's four position values and three settings. Its move takes
// effect at once (the real controller flies the camera there over the
// request's duration).

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace pelk {
class CFrameworkContext;
} // namespace pelk
namespace vexa {
class CSceneCamera;
} // namespace vexa

// A camera move request of the main camera controller.
struct SCameraMoveRequest {
    std::array<float, 4> m_position{};
    std::array<std::int32_t, 3> m_settings{};
    // The game flow's moves: the request's first word, its two limits, the
    // angle and the flag, as the camera controller reads them.
    std::int32_t m_nFirstWord = 0;
    float m_fLimitA = 0.0f;
    float m_fLimitB = 0.0f;
    float m_fAngle = 0.0f;
    std::int32_t m_nFlag = 0;
};

// A map camera controller: it follows the scene camera it is synchronised
// from and writes its attitude back to a camera.
// pending: the controllers' attitude (the seven vectors, the 64-bit values
// and the mode), their events and their moves. Until the map camera is
// built a controller keeps the camera's world position it was last
// synchronised from and applies nothing.
class ICameraNewCtrl {
public:
    virtual ~ICameraNewCtrl() = default;
    virtual void Reset() { m_bSynchronised = false; }
    // Takes the camera's pose; nGroundOption 1 intersects the view with the
    // ground.
    virtual void SyncFromCamera(const vexa::CSceneCamera& camera, int nGroundOption);
    virtual void ApplyToCamera(vexa::CSceneCamera& camera, pelk::CFrameworkContext* pContext);

    bool IsSynchronised() const { return m_bSynchronised; }
    const std::array<float, 4>& GetSyncedPosition() const { return m_syncedPosition; }

private:
    bool m_bSynchronised = false;
    std::array<float, 4> m_syncedPosition{};
};

class CMainCameraCtrl : public ICameraNewCtrl {
public:
    // Clears the controller's camera event; counted.
    void ResetCameraEvent() { ++m_nEventResetCount; }
    std::uint32_t GetEventResetCount() const { return m_nEventResetCount; }

    const std::array<float, 4>& GetPosition() const { return m_position; }
    const std::array<std::int32_t, 3>& GetSettings() const { return m_settings; }
    // Moves the camera to the request's position with its settings.
    void RequestMove(const SCameraMoveRequest& request);
    // The last request moved to, and how many were made.
    const SCameraMoveRequest& GetLastRequest() const { return m_lastRequest; }
    int GetMoveCount() const { return m_nMoves; }
    // pending: the controller's flight; the stand-in arrives at once, so it
    // is never moving.
    bool IsMoving() const { return false; }

private:
    std::array<float, 4> m_position{};
    std::array<std::int32_t, 3> m_settings{};
    SCameraMoveRequest m_lastRequest;
    int m_nMoves = 0;
    std::uint32_t m_nEventResetCount = 0;
};

class CStrategyMapView {
public:
    // The zoom level the stand-in keeps (the real view follows the wheel).
    static constexpr int kDefaultZoomLevel = 4;
    // The zoom levels' corners of the map area the camera may look at.
    static constexpr float kZoom4MinX = 60000.0f;
    static constexpr float kZoom4MinZ = 30000.0f;
    static constexpr float kZoom4MaxX = 175000.0f;
    static constexpr float kZoom4MaxZ = 173000.0f;
    // Bit of the view's flag byte that the strategy states set after the
    // first explanation.
    static constexpr std::uint8_t kFlagExplained = 0x02;

    CMainCameraCtrl& GetCameraCtrl() { return m_camera; }
    const CMainCameraCtrl& GetCameraCtrl() const { return m_camera; }

    // pending: the view's zoom level (0 nearest); fixed until the view
    // follows the wheel, settable by the callers' tests.
    int GetZoomLevel() const { return m_nZoomLevel; }
    float GetZoomLevelFloat() const { return static_cast<float>(m_nZoomLevel); }
    void SetZoomLevel(int nLevel) { m_nZoomLevel = nLevel; }
    // Activation by the game phases (the view renders and takes input only
    // while active).
    void Activate() { m_bActive = true; }
    void Deactivate() { m_bActive = false; }
    bool IsActive() const { return m_bActive; }
    // The hex-click callback the phase on top installs; the view calls it
    // with the clicked hex.
    void SetHexCallback(std::function<void(int)> callback) { m_hexCallback = std::move(callback); }
    void ClickHex(int nHexId) const
    {
        if (m_hexCallback) m_hexCallback(nHexId);
    }
    bool HasHexCallback() const { return static_cast<bool>(m_hexCallback); }

    // A controller that moves the camera in place of the view's own one; the
    // view does not own it.
    void SetOverrideCameraCtrl(ICameraNewCtrl* pCtrl) { m_pOverride = pCtrl; }
    void ClearOverrideCameraCtrl() { m_pOverride = nullptr; }
    ICameraNewCtrl* GetOverrideCameraCtrl() const { return m_pOverride; }
    // The controller that moves the camera now: the override when one is
    // set, else the view's own.
    ICameraNewCtrl* GetActiveCameraCtrl() { return m_pOverride ? m_pOverride : &m_camera; }

    // The field of view the view renders with; negative: the camera's own.
    float GetFieldOfViewOverride() const { return m_fFovOverride; }
    void SetFieldOfViewOverride(float fRadians) { m_fFovOverride = fRadians; }

    std::uint8_t GetFlags() const { return m_nFlags; }
    void SetFlags(std::uint8_t nFlags) { m_nFlags = nFlags; }

private:
    CMainCameraCtrl m_camera;
    int m_nZoomLevel = kDefaultZoomLevel;
    bool m_bActive = false;
    std::function<void(int)> m_hexCallback;
    ICameraNewCtrl* m_pOverride = nullptr;
    float m_fFovOverride = -1.0f;
    std::uint8_t m_nFlags = 0;
};

// The map view while the map scene exists, else null. Set on the main
// thread while no game state reads it.
CStrategyMapView* GetStrategyMapView();
// Installs the view (null: none); yields the one it replaces.
CStrategyMapView* SetStrategyMapView(CStrategyMapView* pView);
// The view's zoom level; the default level without a view.
int GetMapZoomLevel();
