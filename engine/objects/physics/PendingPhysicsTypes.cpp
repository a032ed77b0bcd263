// The 27 object types of the rigid-body physics objects, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the physics subsystem builds the physics scene, its entities, actions and constraints and the
// placeable helpers it drives. Until then each type answers its name, key and bases and refuses to make
// instances.
class CPendingPhysicsObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"StaticConstraintUtil", 0x8f1100e5u, {0x0e63fcf8u, 0u, 0u}, 1, 0x0e63fcf8u, 1}, // 3D::StaticConstraintUtil
    {"Empty", 0x7b4b0cc4u, {0x3390f7d7u, 0u, 0u}, 1, 0x6ff0b438u, 0}, // 3D::Placeable::Empty
    {"Coordinate", 0x0115d17fu, {0x3390f7d7u, 0u, 0u}, 1, 0x6ff0b438u, 1}, // 3D::Placeable::Coordinate
    {"GlobalEmpty", 0x94d04521u, {0x3390f7d7u, 0u, 0u}, 1, 0x6ff0b438u, 2}, // 3D::Placeable::GlobalEmpty
    {"UnionBox", 0x30736f3bu, {0x3390f7d7u, 0u, 0u}, 1, 0x6ff0b438u, 3}, // 3D::Placeable::UnionBox
    {"Constraint", 0x1236947au, {0x3390f7d7u, 0u, 0u}, 1, 0x6ff0b438u, 4}, // 3D::Placeable::Constraint
    {"GeometryScene", 0x8f601ab1u, {0x3390f7d7u, 0u, 0u}, 1, 0x6ff0b438u, 5}, // 3D::Placeable::GeometryScene
    {"GVDCollisionScene", 0x82cb14e6u, {0x3390f7d7u, 0u, 0u}, 1, 0x6ff0b438u, 6}, // 3D::Placeable::GVDCollisionScene
    {"Null", 0x603a7cd0u, {0x3390f7d7u, 0u, 0u}, 1, 0x6ff0b438u, 7}, // 3D::Placeable::Null
    {"ProjectionMap", 0x5f98c084u, {0x3390f7d7u, 0u, 0u}, 1, 0x6ff0b438u, 8}, // 3D::Placeable::ProjectionMap
    {"Octree", 0x2c012245u, {0x3390f7d7u, 0u, 0u}, 1, 0x6ff0b438u, 9}, // 3D::Placeable::Octree
    {"OctreeUpdatedContainer", 0x5e6109dfu, {0x3390f7d7u, 0u, 0u}, 1, 0x6ff0b438u, 10}, // 3D::Placeable::OctreeUpdatedContainer
    {"OctreeManager", 0x29b5e2ddu, {0x0e63fcf8u, 0u, 0u}, 1, 0x30b51abdu, 10}, // 3D::OctreeManager
    {"VisibilitySet", 0xcf8972e8u, {0x0e63fcf8u, 0u, 0u}, 1, 0x30b51abdu, 11}, // 3D::VisibilitySet
    {"VisibilitySetFlag", 0x74b0f49cu, {0x0e63fcf8u, 0u, 0u}, 1, 0x30b51abdu, 12}, // 3D::VisibilitySetFlag
    {"ColorBox", 0xc870838fu, {0x3390f7d7u, 0u, 0u}, 1, 0x30b51abdu, 13}, // 3D::Placeable::ColorBox
    {"ColorSphere", 0xe93eb6c7u, {0x3390f7d7u, 0u, 0u}, 1, 0x30b51abdu, 14}, // 3D::Placeable::ColorSphere
    {"SceneParam", 0xa1b9fc1fu, {0x4aaa9100u, 0u, 0u}, 1, 0x4aaa9100u, 0}, // Physics::SceneParam
    {"Scene", 0xe8c11c6cu, {0x4aaa9100u, 0u, 0u}, 1, 0x4aaa9100u, 1}, // Physics::Scene
    {"PlaceableImpulse", 0x53b43eccu, {0x4aaa9100u, 0x3390f7d7u, 0u}, 2, 0x4aaa9100u, 2}, // Physics::PlaceableImpulse
    {"SimpleImpulse", 0xbdc8cfedu, {0xbfe9252au, 0u, 0u}, 1, 0xbfe9252au, 0}, // Physics::Action::SimpleImpulse
    {"Box", 0xf8686ca4u, {0xc48ecc39u, 0x3390f7d7u, 0u}, 2, 0xc48ecc39u, 0}, // Physics::EntityUnit::Box
    {"Sphere", 0xf160a06cu, {0xc48ecc39u, 0x3390f7d7u, 0u}, 2, 0xc48ecc39u, 1}, // Physics::EntityUnit::Sphere
    {"RagdollHingeJoint", 0xb5066425u, {0x8a5f23e3u, 0x3390f7d7u, 0u}, 2, 0x8a5f23e3u, 0}, // Physics::Constraint::RagdollHingeJoint
    {"RagdollBallJoint", 0x9234005bu, {0x8a5f23e3u, 0x3390f7d7u, 0u}, 2, 0x8a5f23e3u, 1}, // Physics::Constraint::RagdollBallJoint
    {"EntityTree", 0xbc8af7c9u, {0xbfe9252au, 0u, 0u}, 1, 0x8a5f23e3u, 2}, // Physics::Action::EntityTree
    {"PhysData", 0x51b70084u, {0x4aaa9100u, 0u, 0u}, 1, 0x8a5f23e3u, 3}, // Physics::PhysData
};
// clang-format on

constexpr auto kRegistrars = MakeListedRegistrars<kTypes, std::size(kTypes), CPendingPhysicsObjectTypeInfo>();

} // namespace

std::span<const TypeRegistrar> GetPhysicsTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
