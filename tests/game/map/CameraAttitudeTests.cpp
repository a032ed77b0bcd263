#include "game/map/CameraAttitude.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraAttitude, CopyTakesVectorsValuesAndModeButNotTheOwnersFields)
{
    CCameraAttitude source;
    int nSourceOwner = 0;
    source.m_pInterface = &nSourceOwner;
    source.m_nOwnValue = 77;
    for (int i = 0; i < CCameraAttitude::kVectorCount; ++i) {
        const float f = static_cast<float>(i);
        source.m_vectors[static_cast<std::size_t>(i)] = {f, f + 0.5f, -f, 1.0f};
    }
    for (int i = 0; i < CCameraAttitude::kValueCount; ++i)
        source.m_values[static_cast<std::size_t>(i)] = (std::int64_t{1} << 40) + i;
    source.m_nMode = 5;

    CCameraAttitude saved;
    int nSavedOwner = 0;
    saved.m_pInterface = &nSavedOwner;
    saved.m_nOwnValue = 3;
    EXPECT_EQ(&saved.CopyFrom(source), &saved);
    for (int i = 0; i < CCameraAttitude::kVectorCount; ++i) {
        const auto& a = saved.m_vectors[static_cast<std::size_t>(i)];
        const auto& b = source.m_vectors[static_cast<std::size_t>(i)];
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w) << i;
    }
    EXPECT_EQ(saved.m_values, source.m_values);
    EXPECT_EQ(saved.m_nMode, 5);
    EXPECT_EQ(saved.m_pInterface, &nSavedOwner);
    EXPECT_EQ(saved.m_nOwnValue, 3);

    saved.Reset();
    EXPECT_EQ(saved.m_nMode, CCameraAttitude::kResetMode);
    EXPECT_EQ(saved.m_values[8], 0);
    EXPECT_EQ(saved.m_vectors[6].x, 0.0f);
}

} // namespace
