// The 7 object types of the scene views and render passes, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"
#include "engine/objects/views/CommonViewSettingTypeInfo.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the scene views build the view, its parameters, occlusion culling, signed distance fields and
// the G-buffer material table. Until then each type answers its name, key and bases and refuses to make
// instances.
class CPendingViewObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"View", 0x97af26fdu, {0x0e63fcf8u, 0x0996edc2u, 0u}, 2, 0x8c62228eu, 0}, // 3D::View
    {"ViewParam", 0xb5ea88f0u, {0x0e63fcf8u, 0u, 0u}, 1, 0x8c62228eu, 1}, // 3D::ViewParam
    {"OcclusionCullingManager", 0x36ce880eu, {0x0e63fcf8u, 0u, 0u}, 1, 0x30b51abdu, 8}, // 3D::OcclusionCullingManager
    {"OccluderUnit", 0xddd0e775u, {0x0e63fcf8u, 0u, 0u}, 1, 0x30b51abdu, 9}, // 3D::OccluderUnit
    {"SignedDistanceField", 0x71b26c2fu, {0x0e63fcf8u, 0u, 0u}, 1, 0x30b51abdu, 15}, // 3D::SignedDistanceField
    {"GBufferMaterialIDTable", 0xf6f3afbdu, {0x0e63fcf8u, 0u, 0u}, 1, 0x30b51abdu, 16}, // 3D::GBufferMaterialIDTable
};
// clang-format on

constexpr auto kRegistrars = MakeListedRegistrars<kTypes, std::size(kTypes), CPendingViewObjectTypeInfo>();

// Registered last; its type info keeps the application object.
// clang-format off
constexpr ListedType kCommonViewSettingType =
    {"CommonViewSetting", 0xef3d849du, {0x97af26fdu, 0u, 0u}, 1, 0x8c78eb48u, 25}; // 3D::View::CommonViewSetting
// clang-format on

constexpr std::array<TypeRegistrar, 1> kCommonViewSettingRegistrar{
    {{kCommonViewSettingType.m_nCategoryHash, kCommonViewSettingType.m_nPosition,
      &RegisterCommonViewSettingType<kCommonViewSettingType>, nullptr}}};
constexpr auto kAllRegistrars = JoinRegistrars(kRegistrars, kCommonViewSettingRegistrar);

} // namespace

std::span<const TypeRegistrar> GetViewTypeRegistrars()
{
    return kAllRegistrars;
}

} // namespace pelk
