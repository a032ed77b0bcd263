#include "game/app/shell/Application.h"
#include "game/app/shell/CollisionVisualizerCallback.h"

#include <gtest/gtest.h>

namespace {

// Each shape type has its half-transparent colour; types outside 0..7 get
// the half-transparent black, and every shape is drawn. The application
// answers through its own callback object.
TEST(CollisionVisualizerCallback, GivesTheShapeColoursByType)
{
    struct Case {
        std::int32_t nType;
        std::uint32_t nColor;
    };
    const Case cases[] = {
        {0, 0x800000FFu}, {1, 0x80FF0000u},  {2, 0x8000FF00u},    {3, 0x808080FFu},
        {4, 0x80FFFFFFu}, {5, 0x80FFFF00u},  {6, 0x80FF00FFu},    {7, 0x8000FFFFu},
        {8, 0x80000000u}, {-1, 0x80000000u}, {1000, 0x80000000u}, {INT32_MIN, 0x80000000u},
    };
    CApp app;
    pelk::ICollisionVisualizerObjectCB& callback = app.GetCollisionVisualizerCallback();
    for (const Case& c : cases) EXPECT_EQ(callback.GetShapeColor(c.nType), c.nColor) << c.nType;
    EXPECT_TRUE(callback.IsVisible());
}

} // namespace
