#pragma once
// The application's answers to the collision system's debug drawing: a
// half-transparent colour per shape type, and every shape drawn.

#include "engine/framework/PendingCollisionVisualizer.h"

class CCollisionVisualizerObjectCB final : public pelk::ICollisionVisualizerObjectCB {
public:
    // Types 0 to 7 have colours of their own (blue, red, green, light blue,
    // white, yellow, magenta, cyan, all at half alpha); any other type is
    // half-transparent black.
    std::uint32_t GetShapeColor(std::int32_t nShapeType) override;
    bool IsVisible() override { return true; }
};
