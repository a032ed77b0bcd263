// The 18 object types of the 3D sprite and screen-layout objects, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the sprite subsystem builds 3D sprites, text, windows and the screen-layout panes over the
// layout system. Until then each type answers its name, key and bases and refuses to make instances.
class CPendingSpriteObjectTypeInfo : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

} // namespace

// The sprite data types have classes of their own.
namespace impl_vexa {

class C3DSpriteTextDataObjectTypeInfo final : public CPendingSpriteObjectTypeInfo {
public:
    using CPendingSpriteObjectTypeInfo::CPendingSpriteObjectTypeInfo;
};
class C3DSpriteTexPatternAnimDataObjectTypeInfo final : public CPendingSpriteObjectTypeInfo {
public:
    using CPendingSpriteObjectTypeInfo::CPendingSpriteObjectTypeInfo;
};

} // namespace impl_vexa

namespace {

// clang-format off
constexpr ListedType kTypes[] = {
    {"ScreenLayoutEffectPane", 0xe3b4eda8u, {0x3390f7d7u, 0x7e4788feu, 0u}, 2, 0xbc112422u, 0}, // 3D::Placeable::ScreenLayoutEffectPane
    {"ScreenLayoutBlurPane", 0x6af08512u, {0x3390f7d7u, 0x7e4788feu, 0u}, 2, 0xbc112422u, 1}, // 3D::Placeable::ScreenLayoutBlurPane
    {"ScreenLayoutCylinderShapePane", 0xd83d3f14u, {0x3390f7d7u, 0x7e4788feu, 0u}, 2, 0xbc112422u, 2}, // 3D::Placeable::ScreenLayoutCylinderShapePane
    {"ScreenLayoutFreeShapePane", 0x6e1381feu, {0x3390f7d7u, 0x7e4788feu, 0u}, 2, 0xbc112422u, 3}, // 3D::Placeable::ScreenLayoutFreeShapePane
    {"ScreenLayoutPictureEffectPane", 0xd4ce7018u, {0x3390f7d7u, 0x7e4788feu, 0xe2715252u}, 3, 0xbc112422u, 4}, // 3D::Placeable::ScreenLayoutPictureEffectPane
    {"VertexController", 0x9187d19du, {0xb8b34c9du, 0u, 0u}, 1, 0xbc112422u, 5}, // ScreenLayout::VertexController
    {"Sprite", 0xe2715252u, {0x3390f7d7u, 0x7e4788feu, 0u}, 2, 0xbc112422u, 6}, // 3D::Placeable::Sprite
    {"SpriteText", 0xbbb90d65u, {0x3390f7d7u, 0x7e4788feu, 0xe2715252u}, 3, 0xbc112422u, 7}, // 3D::Placeable::SpriteText
    {"SpriteWindow", 0x9e20a442u, {0x3390f7d7u, 0x7e4788feu, 0u}, 2, 0xbc112422u, 8}, // 3D::Placeable::SpriteWindow
    {"SpriteLineList", 0x03576680u, {0x3390f7d7u, 0u, 0u}, 1, 0xbc112422u, 9}, // 3D::Placeable::SpriteLineList
    {"SpriteGrid", 0x5a1e7dacu, {0x3390f7d7u, 0u, 0u}, 1, 0xbc112422u, 10}, // 3D::Placeable::SpriteGrid
    {"StaticScreenLayoutTextures", 0x79991e79u, {0xcdaa4e3du, 0u, 0u}, 1, 0x94b20bacu, 1}, // Render::StaticScreenLayoutTextures
    {"StaticScreenLayout", 0x63336873u, {0x3390f7d7u, 0xbc112422u, 0u}, 2, 0x94b20bacu, 2}, // 3D::Placeable::StaticScreenLayout
    {"StaticScreenLayoutViewMask", 0x215594c2u, {0x3390f7d7u, 0xbc112422u, 0u}, 2, 0x94b20bacu, 3}, // 3D::Placeable::StaticScreenLayoutViewMask
    {"StaticScreenLayoutListView", 0xf3ddb690u, {0x3390f7d7u, 0xbc112422u, 0u}, 2, 0x94b20bacu, 4}, // 3D::Placeable::StaticScreenLayoutListView
    {"StaticScreenLayoutScrollView", 0x1081c881u, {0x3390f7d7u, 0xbc112422u, 0u}, 2, 0x94b20bacu, 5}, // 3D::Placeable::StaticScreenLayoutScrollView
};
// clang-format on

constexpr auto kLayoutRegistrars =
    MakeListedRegistrars<kTypes, std::size(kTypes), CPendingSpriteObjectTypeInfo>();

// clang-format off
constexpr ListedType kDataTypes[] = {
    {"TextData", 0xe3c72c83u, {0xda910fecu, 0u, 0u}, 1, 0x72b46941u, 3}, // Sprite::TextData
    {"TexPatternAnimData", 0xf7c0d0f0u, {0xda910fecu, 0u, 0u}, 1, 0x72b46941u, 4}, // Sprite::TexPatternAnimData
};
// clang-format on

constexpr auto kDataRegistrars =
    MakeListedRegistrarsEach<kDataTypes, impl_vexa::C3DSpriteTextDataObjectTypeInfo,
                             impl_vexa::C3DSpriteTexPatternAnimDataObjectTypeInfo>();
static_assert(kDataRegistrars.size() == std::size(kDataTypes));

constexpr auto kRegistrars = JoinRegistrars(kLayoutRegistrars, kDataRegistrars);

} // namespace

std::span<const TypeRegistrar> GetSpriteTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
