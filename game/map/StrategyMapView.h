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

// A camera move request of the main camera controller.
struct SCameraMoveRequest {
    std::array<float, 4> m_position{};
    std::array<std::int32_t, 3> m_settings{};
};

class CMainCameraCtrl {
public:
    const std::array<float, 4>& GetPosition() const { return m_position; }
    const std::array<std::int32_t, 3>& GetSettings() const { return m_settings; }
    // Moves the camera to the request's position with its settings.
    void RequestMove(const SCameraMoveRequest& request);

private:
    std::array<float, 4> m_position{};
    std::array<std::int32_t, 3> m_settings{};
};

class CStrategyMapView {
public:
    CMainCameraCtrl& GetCameraCtrl() { return m_camera; }
    const CMainCameraCtrl& GetCameraCtrl() const { return m_camera; }

private:
    CMainCameraCtrl m_camera;
};

// The map view while the map scene exists, else null. Set on the main
// thread while no game state reads it.
CStrategyMapView* GetStrategyMapView();
// Installs the view (null: none); yields the one it replaces.
CStrategyMapView* SetStrategyMapView(CStrategyMapView* pView);
