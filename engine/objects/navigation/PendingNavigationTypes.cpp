// The 11 object types of the navigation objects, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the navigation subsystem builds areas, ports, waypoints, the query managers and their renderers
// from navigation graph files. Until then each type answers its name, key and bases and refuses to make
// instances.
class CPendingNavigationObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"NavigationArea", 0xd0adb596u, {0x3390f7d7u, 0u, 0u}, 1, 0x5862dd7bu, 0}, // 3D::Placeable::NavigationArea
    {"NavigationPort", 0xf4f06722u, {0x3390f7d7u, 0u, 0u}, 1, 0x5862dd7bu, 1}, // 3D::Placeable::NavigationPort
    {"NavigationNodeVertex", 0x660bf612u, {0x0e63fcf8u, 0u, 0u}, 1, 0x5862dd7bu, 2}, // 3D::NavigationNodeVertex
    {"NavigationQueryManager", 0x1d3260deu, {0x3390f7d7u, 0u, 0u}, 1, 0x5862dd7bu, 3}, // 3D::Placeable::NavigationQueryManager
    {"NavigationPathRenderer", 0x571d47bbu, {0x3390f7d7u, 0u, 0u}, 1, 0x5862dd7bu, 4}, // 3D::Placeable::NavigationPathRenderer
    {"NavigationArrowRenderer", 0x90e855efu, {0x3390f7d7u, 0u, 0u}, 1, 0x5862dd7bu, 5}, // 3D::Placeable::NavigationArrowRenderer
    {"NavigationLineSegmentRenderer", 0x2ce2dbc5u, {0x3390f7d7u, 0u, 0u}, 1, 0x5862dd7bu, 6}, // 3D::Placeable::NavigationLineSegmentRenderer
    {"NavigationDataGenerator", 0x4a5a5c8cu, {0x3390f7d7u, 0u, 0u}, 1, 0x5862dd7bu, 7}, // 3D::Placeable::NavigationDataGenerator
    {"Vertex", 0xe8afc192u, {0x171a9056u, 0u, 0u}, 1, 0x171a9056u, 0}, // 3D::Placeable::Waypoint::Vertex
    {"Edge", 0x629c8799u, {0x171a9056u, 0u, 0u}, 1, 0x171a9056u, 1}, // 3D::Placeable::Waypoint::Edge
    {"WaypointQueryManager", 0x447edf11u, {0x3390f7d7u, 0u, 0u}, 1, 0x171a9056u, 2}, // 3D::Placeable::WaypointQueryManager
};
// clang-format on

constexpr auto kRegistrars =
    MakeListedRegistrars<kTypes, std::size(kTypes), CPendingNavigationObjectTypeInfo>();

} // namespace

std::span<const TypeRegistrar> GetNavigationTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
