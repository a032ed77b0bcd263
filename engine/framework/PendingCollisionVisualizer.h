#pragma once
// pending: the collision system's debug drawing asks the application for the
// look of the collision shapes it draws through this callback. The real
// collision system (with its visualiser object) calls it once it exists;
// until then the application only provides it.

#include <cstdint>

namespace pelk {

class ICollisionVisualizerObjectCB {
public:
    virtual ~ICollisionVisualizerObjectCB() = default;
    // The ARGB debug colour of a collision shape of the given type.
    virtual std::uint32_t GetShapeColor(std::int32_t nShapeType) = 0;
    // Whether the shapes are drawn at all.
    virtual bool IsVisible() = 0;
};

} // namespace pelk
