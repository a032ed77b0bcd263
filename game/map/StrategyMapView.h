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

class CMainCameraCtrl {
public:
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
};

class CStrategyMapView {
public:
    // The zoom level the stand-in keeps (the real view follows the wheel).
    static constexpr int kDefaultZoomLevel = 4;

    CMainCameraCtrl& GetCameraCtrl() { return m_camera; }
    const CMainCameraCtrl& GetCameraCtrl() const { return m_camera; }

    // pending: the view's zoom; fixed until the view is built, settable by
    // the callers' tests.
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

private:
    CMainCameraCtrl m_camera;
    int m_nZoomLevel = kDefaultZoomLevel;
    bool m_bActive = false;
    std::function<void(int)> m_hexCallback;
};

// The map view while the map scene exists, else null. Set on the main
// thread while no game state reads it.
CStrategyMapView* GetStrategyMapView();
// Installs the view (null: none); yields the one it replaces.
CStrategyMapView* SetStrategyMapView(CStrategyMapView* pView);
// The view's zoom level; the default level without a view.
int GetMapZoomLevel();
