#pragma once
// The scene's render settings: six switches the options screens turn on and
// off, and eight values the stage's camera setting provides. The switches
// become the render flag word of the stage's render-setting object.

#include "engine/framework/FrameworkContext.h"

#include <array>
#include <cstdint>

namespace vexa {
class CameraSettingObject;
} // namespace vexa

class GameSceneObjects;

// Render flag bits, one per switch (switch 4 goes to other objects).
inline constexpr std::uint32_t kRenderFlagBase = 0x8000;
inline constexpr std::uint32_t kRenderFlagSwitch1 = 0x1;
inline constexpr std::uint32_t kRenderFlagSwitch2 = 0x8;
inline constexpr std::uint32_t kRenderFlagSwitch3 = 0x100;
inline constexpr std::uint32_t kRenderFlagSwitch5 = 0x4;
inline constexpr std::uint32_t kRenderFlagSwitch6 = 0x4000;

class SceneRenderSettings {
public:
    static constexpr std::size_t kSwitchCount = 6;
    // The values taken when the stage has no camera setting object.
    static constexpr std::array<float, 6> kDefaultValues = {3.0f, 0.62f, 180.0f, 0.4f, 20.0f, 0.5f};

    // The eight values from the camera setting, or the defaults without one.
    void LoadFrom(const vexa::CameraSettingObject* pCameraSetting);
    // Writes the render flag word of the render-setting object the loaded
    // stage names, then switch 4 (0 or 1) into the switch property of every
    // object the switch-target object lists. Nothing when the stage or an
    // object is missing.
    void ApplyToObjects(pelk::CTask* pTask, pelk::CFrameworkContext& context,
                        const GameSceneObjects& scene) const;
    // The render flag word the switches give.
    std::uint32_t ComputeRenderFlags() const;

    std::array<std::int32_t, kSwitchCount> m_anSwitches{1, 1, 1, 1, 1, 1};
    std::array<float, 6> m_afValues{};
    std::array<std::int32_t, 2> m_anValues{};
};

// The one record, from the global heap; null when the heap is exhausted.
SceneRenderSettings* CreateSceneRenderSettings();
void DestroySceneRenderSettings(SceneRenderSettings* pSettings);

void CopySceneSwitches(SceneRenderSettings& to, const SceneRenderSettings& from);
