#include "game/map/CameraZoomLevels.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraZoomLevels, DistanceAndPitchOfEachLevelClampedOutside)
{
    struct SCase {
        int m_nLevel;
        float m_fDistance;
        float m_fPitch;
    };
    const SCase kCases[] = {
        {-1, 5000.0f, 0.19198623f}, {0, 5000.0f, 0.19198623f},  {1, 10000.0f, 0.34906587f},
        {2, 17500.0f, 0.69813174f}, {3, 30000.0f, 1.0471976f},  {4, 55000.0f, 1.5707964f},
        {5, 120000.0f, 1.5707964f}, {6, 200000.0f, 1.5707964f}, {7, 200000.0f, 1.5707964f},
    };
    for (const SCase& c : kCases) {
        EXPECT_EQ(GetCameraDistanceForZoomLevel(c.m_nLevel), c.m_fDistance) << c.m_nLevel;
        EXPECT_EQ(GetCameraPitchForZoomLevel(c.m_nLevel), c.m_fPitch) << c.m_nLevel;
    }
}

} // namespace
