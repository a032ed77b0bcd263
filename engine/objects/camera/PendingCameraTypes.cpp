// The 5 object types of the camera and location objects, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"
#include "engine/objects/camera/IndexedObjectTypeInfo.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the camera class builds perspective, orthographic and reference cameras and the location
// objects, with the properties of the generated camera parameter tables. Until then each type answers its
// name, key and bases and refuses to make instances.
class CPendingCameraObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"Reference", 0x7bc602ddu, {0xcf25c2b2u, 0u, 0u}, 1, 0xcf25c2b2u, 2}, // 3D::Placeable::Camera::Reference
    {"Location", 0xf041ce62u, {0x3390f7d7u, 0u, 0u}, 1, 0xcf25c2b2u, 3}, // 3D::Placeable::Location
    {"LocationManager", 0xfdf00e20u, {0x0e63fcf8u, 0u, 0u}, 1, 0xcf25c2b2u, 4}, // 3D::LocationManager
};
// clang-format on

constexpr auto kRegistrars = MakeListedRegistrars<kTypes, std::size(kTypes), CPendingCameraObjectTypeInfo>();

// Their property look-ups go through an index built at registration.
// clang-format off
constexpr ListedType kIndexedTypes[] = {
    {"Perspective", 0x23e7c64eu, {0xcf25c2b2u, 0u, 0u}, 1, 0xcf25c2b2u, 0}, // 3D::Placeable::Camera::Perspective
    {"Ortho", 0x3e35e50au, {0xcf25c2b2u, 0u, 0u}, 1, 0xcf25c2b2u, 1}, // 3D::Placeable::Camera::Ortho
};
// clang-format on
constexpr auto kIndexedRegistrars =
    MakeListedRegistrars<kIndexedTypes, std::size(kIndexedTypes), CPendingIndexedObjectTypeInfo>();

constexpr auto kAllRegistrars = JoinRegistrars(kRegistrars, kIndexedRegistrars);

} // namespace

std::span<const TypeRegistrar> GetCameraTypeRegistrars()
{
    return kAllRegistrars;
}

} // namespace pelk
