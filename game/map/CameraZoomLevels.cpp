#include "game/map/CameraZoomLevels.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr std::array<float, 7> kDistances = {5000.0f,  10000.0f,  17500.0f, 30000.0f,
                                             55000.0f, 120000.0f, 200000.0f};
constexpr std::array<float, 7> kPitches = {0.19198623f, 0.34906587f, 0.69813174f, 1.0471976f,
                                           1.5707964f,  1.5707964f,  1.5707964f};

std::size_t LevelIndex(int nLevel)
{
    return static_cast<std::size_t>(std::clamp(nLevel, 0, static_cast<int>(kDistances.size()) - 1));
}

} // namespace

float GetCameraDistanceForZoomLevel(int nLevel)
{
    return kDistances[LevelIndex(nLevel)];
}

float GetCameraPitchForZoomLevel(int nLevel)
{
    return kPitches[LevelIndex(nLevel)];
}
