#include "engine/objects/ObjectTypeRegistrars.h"

#include "engine/script/ScriptTypeInfos.h"

#include <array>

namespace pelk {
namespace {

const std::array<std::span<const TypeRegistrar>, 17> kTables{
    GetRendererTypeRegistrars(),       GetCameraTypeRegistrars(),     GetViewTypeRegistrars(),
    GetModelTypeRegistrars(),          GetLightTypeRegistrars(),      GetLoaderTypeRegistrars(),
    GetTerrainTypeRegistrars(),        GetStageTypeRegistrars(),      GetPhysicsTypeRegistrars(),
    GetAnimationTypeRegistrars(),      GetNavigationTypeRegistrars(), GetSpriteTypeRegistrars(),
    GetTimelineTypeRegistrars(),       GetSoundTypeRegistrars(),      GetLoaderResourceTypeRegistrars(),
    GetLoaderTaskNodeTypeRegistrars(), GetRenderNodeTypeRegistrars(),
};

} // namespace

std::span<const std::span<const TypeRegistrar>> GetEngineObjectTypeRegistrarTables()
{
    return kTables;
}

bool InstallEngineTypeRegistrars()
{
    if (!InstallScriptTypeRegistrars()) return false;
    for (const std::span<const TypeRegistrar> table : kTables) {
        if (InstallTypeRegistrars(table)) continue;
        RemoveEngineTypeRegistrars();
        return false;
    }
    return true;
}

void RemoveEngineTypeRegistrars()
{
    for (const std::span<const TypeRegistrar> table : kTables) RemoveTypeRegistrars(table);
    RemoveScriptTypeRegistrars();
}

} // namespace pelk
