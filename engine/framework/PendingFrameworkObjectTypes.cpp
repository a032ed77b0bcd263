#include "engine/framework/PendingFrameworkObjectTypes.h"

#include "engine/framework/NameHash.h"
#include "engine/framework/ParameterValues.h"

#include <iterator>

namespace pelk {
namespace {

constexpr ListedType kObjectTypes[] = {
    {"2D", 0x13696d79u, {0xdca937cbu, 0u, 0u}, 1, 0xdca937cbu, 0},            // Map::2D
    {"RenderGraph", 0x60985f9eu, {0x60040ad6u, 0u, 0u}, 1, 0x60040ad6u, 1},   // System::RenderGraph
    {"SceneDatabase", 0x1dc64b2fu, {0x60040ad6u, 0u, 0u}, 1, 0x60040ad6u, 2}, // System::SceneDatabase
};
constexpr auto kObjectRegistrars =
    MakeListedRegistrars<kObjectTypes, std::size(kObjectTypes), CListedObjectTypeInfo>();

constexpr PropertyDescriptor kObjectDatabaseFileProperties[] = {
    {MakeValueFlags(kValueUInt8, 1), ComputeNameHash("Flag"), "Flag", ""},
};
constexpr ListedType kResourceTypes[] = {
    {"ObjectDatabaseFile",
     0x20a6a0bbu,
     {0x6961f4a5u, 0u, 0u},
     1,
     0x6961f4a5u,
     1,
     kObjectDatabaseFileProperties,
     std::size(kObjectDatabaseFileProperties)}, // Resource::System::ObjectDatabaseFile
};
constexpr auto kResourceRegistrars =
    MakeListedRegistrars<kResourceTypes, std::size(kResourceTypes), CListedResourceTypeInfo>();

constexpr ListedType kTimelineScriptType = {"Script", 0x0e3efb53u, {0x39b33628u, 0u, 0u}, 1, 0x39b33628u, 0};

// A registrar with a supplied object: the timeline script receives none.
bool RegisterTimelineScriptType(CFrameworkContext* pContext, const char*, void*)
{
    void* const pObject = nullptr;
    static CPendingTimelineScriptTypeInfo s_info(kTimelineScriptType, pObject);
    return RegisterTypeInfo(pContext, kTimelineScriptType.m_nKey, &s_info);
}

constexpr std::array<TypeRegistrar, 1> kTimelineScriptRegistrar{
    {{kTimelineScriptType.m_nCategoryHash, kTimelineScriptType.m_nPosition, &RegisterTimelineScriptType,
      nullptr}}};
constexpr auto kRegistrars = JoinRegistrars(kObjectRegistrars, kResourceRegistrars, kTimelineScriptRegistrar);

} // namespace

std::span<const TypeRegistrar> GetPendingFrameworkTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
