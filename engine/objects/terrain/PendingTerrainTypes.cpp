// The 12 object types of the terrain and landscape objects, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the terrain subsystem builds landscapes, terrain edits, blend maps and procedural placement over
// the terrain grid. Until then each type answers its name, key and bases and refuses to make instances.
class CPendingTerrainObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"Landscape", 0x8e1ecb72u, {0x3390f7d7u, 0u, 0u}, 1, 0x94b20bacu, 7}, // 3D::Placeable::Landscape
    {"LandscapeElement", 0x468415d9u, {0x6ff0b438u, 0u, 0u}, 1, 0x94b20bacu, 8}, // 3D::Placeable::Chain::LandscapeElement
    {"LandscapeComposition", 0x774ddc07u, {0x6ff0b438u, 0u, 0u}, 1, 0x94b20bacu, 9}, // 3D::Placeable::Chain::LandscapeComposition
    {"LandscapePalette", 0xc388ea58u, {0x0e63fcf8u, 0u, 0u}, 1, 0x94b20bacu, 10}, // 3D::LandscapePalette
    {"StageColorTable", 0xf2de126fu, {0x0e63fcf8u, 0u, 0u}, 1, 0x94b20bacu, 11}, // 3D::StageColorTable
    {"Edit", 0x7059f916u, {0x94b20bacu, 0u, 0u}, 1, 0x94b20bacu, 12}, // 3D::Placeable::Terrain::Edit
    {"BlendMapNoiseTexture", 0x159397a4u, {0x0e63fcf8u, 0u, 0u}, 1, 0x94b20bacu, 13}, // 3D::BlendMapNoiseTexture
    {"BlendMapPlacement", 0x6426c3feu, {0x0e63fcf8u, 0u, 0u}, 1, 0x94b20bacu, 14}, // 3D::BlendMapPlacement
    {"ProceduralPlacement", 0x1a83479fu, {0x3390f7d7u, 0u, 0u}, 1, 0x94b20bacu, 16}, // 3D::Placeable::ProceduralPlacement
    {"EditTerrainSplineTool", 0x974fdbabu, {0x3390f7d7u, 0u, 0u}, 1, 0x94b20bacu, 17}, // 3D::Placeable::EditTerrainSplineTool
    {"EditTerrainSplineToolNode", 0xe563d34du, {0x3390f7d7u, 0u, 0u}, 1, 0x94b20bacu, 18}, // 3D::Placeable::EditTerrainSplineToolNode
    {"TextureArrayInfo", 0x09f32924u, {0x0e63fcf8u, 0u, 0u}, 1, 0x35ae55f0u, 10}, // 3D::TextureArrayInfo
};
// clang-format on

constexpr auto kRegistrars = MakeListedRegistrars<kTypes, std::size(kTypes), CPendingTerrainObjectTypeInfo>();

} // namespace

std::span<const TypeRegistrar> GetTerrainTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
