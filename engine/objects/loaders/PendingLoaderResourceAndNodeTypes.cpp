// The resource types and task-node types of the file-path loaders and task-graph nodes, in registration
// order: 45 resource types and 23 task-node types (the FrameSync node has a stand-in of its own in the
// framework, and Empty, BeginEmpty and EndEmpty are the framework's).

#include "engine/framework/ListedTypeInfos.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TaskGraphBuild.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the resource loaders build the data of each file kind (model-family files, screen layouts, bind
// tables, textures, sound banks and streams, effects, swing and rig data, landscape blocks) from the
// entry's stream; until then every load of these types fails.
class CPendingLoaderResourceTypeInfo final : public CListedResourceTypeInfo {
public:
    using CListedResourceTypeInfo::CListedResourceTypeInfo;
};

// pending: the task-graph nodes of the scene side (script updates, level events, placeable updates, the
// application callback, camera manipulation, light and primitive registration, physics, animation,
// behaviour and audio updates) run their work each pass; until then a graph naming one of them fails to
// build its node.
class CPendingTaskNodeTypeInfo final : public CListedTypeInfo<ITaskNodeTypeInfo> {
public:
    using CListedTypeInfo<ITaskNodeTypeInfo>::CListedTypeInfo;
    ITaskNode* CreateNode(CTask*, CFrameworkContext*, const CreationParameterList&) override
    {
        return nullptr;
    }
    void DestroyNode(CTask*, CFrameworkContext*, ITaskNode*) override {}
};

constexpr PropertyDescriptor kV1AFileProperties[] = {
    {MakeValueFlags(kValueUInt32, 1), ComputeNameHash("OIDResourceNameHash"), "OIDResourceNameHash", ""},
    {MakeValueFlags(kValueUInt32, 1), ComputeNameHash("AnimationDataFormat"), "AnimationDataFormat", ""},
};
constexpr PropertyDescriptor kEffectDataProperties[] = {
    {MakeValueFlags(kValueUInt32, 1), ComputeNameHash("EFPLResourceNameHash"), "EFPLResourceNameHash", ""},
};
constexpr PropertyDescriptor kModelDataProperties[] = {
    {MakeValueFlags(kValueUInt32, 1), ComputeNameHash("OIDResourceNameHash"), "OIDResourceNameHash", ""},
    {MakeValueFlags(kValueUInt32, 1), ComputeNameHash("EnableModelGroupBuffer"), "EnableModelGroupBuffer",
     ""},
    {MakeValueFlags(kValueInt32, 1), ComputeNameHash("ShadowCasterAlphaThreshold"),
     "ShadowCasterAlphaThreshold", ""},
};
constexpr PropertyDescriptor kMotionDataProperties[] = {
    {MakeValueFlags(kValueUInt32, 1), ComputeNameHash("OIDResourceNameHash"), "OIDResourceNameHash", ""},
};
constexpr PropertyDescriptor kTexContextProperties[] = {
    {MakeValueFlags(kValueUInt32, 1), ComputeNameHash("ZeroLevel"), "ZeroLevel", ""},
    {MakeValueFlags(kValueUInt32, 1), ComputeNameHash("CeilPower"), "CeilPower", ""},
};

// StreamData and StreamAssetData read their payload from the entry's own stream.
// clang-format off
constexpr ListedType kResourceTypes[] = {
    {"OIDBindTableCSVFile", 0xdbcb74a9u, {0x61f67564u, 0xc087e8d0u, 0xf02f31abu}, 3, 0xf02f31abu, 0}, // after Resource::VEXA::OIDBindTable
    {"OIDBindTableBinaryFile", 0x1ab40ae8u, {0x61f67564u, 0xf02f31abu, 0u}, 2, 0xf02f31abu, 1}, // after Resource::VEXA::OIDBindTable
    {"OIDBindTableCSVFileEx", 0x9cb3a4b6u, {0x61f67564u, 0xc087e8d0u, 0x5655463eu}, 3, 0x5655463eu, 0}, // after Resource::VEXA::OIDBindTableEx
    {"OIDBindTableBinaryFileEx", 0xe6a3c3bbu, {0x61f67564u, 0x5655463eu, 0u}, 2, 0x5655463eu, 1}, // after Resource::VEXA::OIDBindTableEx
    {"TextureBindTableCSVFile", 0xbe144b78u, {0x61f67564u, 0xc087e8d0u, 0x506db77au}, 3, 0x506db77au, 0}, // after Resource::VEXA::TextureBindTable
    {"TextureBindTableBinaryFile", 0x8e39aa37u, {0x61f67564u, 0x506db77au, 0u}, 2, 0x506db77au, 1}, // after Resource::VEXA::TextureBindTable
    {"ShaderBindTableCSVFile", 0x56d8dedau, {0x61f67564u, 0xc087e8d0u, 0u}, 2, 0x506db77au, 2}, // after Resource::VEXA::TextureBindTable
    {"PartsModelGroupBindTableCSVFile", 0xbbf9b49du, {0x61f67564u, 0xc087e8d0u, 0xecaffe9fu}, 3, 0xecaffe9fu, 0}, // after Resource::VEXA::PartsModelGroupBindTable
    {"PartsModelGroupBindTableBinaryFile", 0x56efe45cu, {0x61f67564u, 0xecaffe9fu, 0u}, 2, 0xecaffe9fu, 1}, // after Resource::VEXA::PartsModelGroupBindTable
    {"MaterialGroupBindTableCSVFile", 0x5153729bu, {0x61f67564u, 0xc087e8d0u, 0x87b8551du}, 3, 0x87b8551du, 0}, // after Resource::VEXA::MaterialGroupBindTable
    {"MaterialGroupBindTableBinaryFile", 0xb340861au, {0x61f67564u, 0x87b8551du, 0u}, 2, 0x87b8551du, 1}, // after Resource::VEXA::MaterialGroupBindTable
    {"V1AFile", 0x6fa91671u, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 0, kV1AFileProperties, std::size(kV1AFileProperties)}, // after Resource::VEXA
    {"V1SFile", 0x7bcd279fu, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 1}, // after Resource::VEXA
    {"V1NFile", 0x786dcd84u, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 2}, // after Resource::VEXA
    {"PSCLFile", 0x5599aa51u, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 3}, // after Resource::VEXA
    {"StaticScreenLayoutTexInfoFile", 0xf20de437u, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 4}, // after Resource::VEXA
    {"ScreenLayoutShapeInfoFile", 0xf13845efu, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 5}, // after Resource::VEXA
    {"BVHFile", 0xb8d8a994u, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 6}, // after Resource::VEXA
    {"V1COFile", 0x54738c76u, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 7}, // after Resource::VEXA
    {"V1PFile", 0x79c724c2u, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 8}, // after Resource::VEXA
    {"V1COXFile", 0xa8d88566u, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 9}, // after Resource::VEXA
    {"V1MXFile", 0x17614af5u, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 10}, // after Resource::VEXA
    {"FluFile", 0x27549519u, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 11}, // after Resource::VEXA
    {"TGAFile", 0x3724195au, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 12}, // after Resource::VEXA
    {"TexContext", 0xafbec60cu, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 13, kTexContextProperties, std::size(kTexContextProperties)}, // after Resource::VEXA
    {"MotionData", 0x773831c4u, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 14, kMotionDataProperties, std::size(kMotionDataProperties)}, // after Resource::VEXA
    {"ModelData", 0x563bdef1u, {0x61f67564u, 0u, 0u}, 1, 0x61f67564u, 15, kModelDataProperties, std::size(kModelDataProperties)}, // after Resource::VEXA
    {"StreamData", 0xf2529cabu, {0x44c3fc95u, 0u, 0u}, 1, 0x44c3fc95u, 0, nullptr, 0, true}, // after Resource::VEXA::Sound
    {"InMemoryStreamData", 0xea08af85u, {0x44c3fc95u, 0u, 0u}, 1, 0x44c3fc95u, 1}, // after Resource::VEXA::Sound
    {"BankData", 0x3cd7b66fu, {0x44c3fc95u, 0u, 0u}, 1, 0x44c3fc95u, 2}, // after Resource::VEXA::Sound
    {"BankHeaderData", 0x1dd86222u, {0x44c3fc95u, 0u, 0u}, 1, 0x44c3fc95u, 3}, // after Resource::VEXA::Sound
    {"GlobalConfiguration", 0xb0a14534u, {0xd8e6b4c7u, 0u, 0u}, 1, 0xd8e6b4c7u, 0}, // after Resource::VEXA::Sound2
    {"AssetData", 0xbbd39f2du, {0xd8e6b4c7u, 0u, 0u}, 1, 0xd8e6b4c7u, 1}, // after Resource::VEXA::Sound2
    {"StreamAssetData", 0x0d34474du, {0xd8e6b4c7u, 0u, 0u}, 1, 0xd8e6b4c7u, 2, nullptr, 0, true}, // after Resource::VEXA::Sound2
    {"VideoStreamset", 0xa027e46bu, {0x61f67564u, 0u, 0u}, 1, 0xd8e6b4c7u, 3}, // after Resource::VEXA::Sound2
    {"EffectData", 0xb097d41fu, {0x61f67564u, 0u, 0u}, 1, 0xd8e6b4c7u, 4, kEffectDataProperties, std::size(kEffectDataProperties)}, // after Resource::VEXA::Sound2
    {"EffectMeshData", 0x4d0102acu, {0x61f67564u, 0u, 0u}, 1, 0xd8e6b4c7u, 5}, // after Resource::VEXA::Sound2
    {"SwingData", 0x5c3e543cu, {0x61f67564u, 0u, 0u}, 1, 0xd8e6b4c7u, 6}, // after Resource::VEXA::Sound2
    {"TexStageTableCSVFile", 0x4f16d0efu, {0x61f67564u, 0xc087e8d0u, 0u}, 2, 0xd8e6b4c7u, 7}, // after Resource::VEXA::Sound2
    {"GBufferMaterialIDTableCSVFile", 0x0bd05b27u, {0x61f67564u, 0xc087e8d0u, 0u}, 2, 0xd8e6b4c7u, 8}, // after Resource::VEXA::Sound2
    {"BlendMapPlacementData", 0x757347e0u, {0x61f67564u, 0u, 0u}, 1, 0xd8e6b4c7u, 9}, // after Resource::VEXA::Sound2
    {"LandscapeQuadtree", 0x82945a44u, {0x61f67564u, 0u, 0u}, 1, 0xd8e6b4c7u, 10}, // after Resource::VEXA::Sound2
    {"GroundMaterialTypeTableCSVFile", 0x85db8980u, {0x61f67564u, 0xc087e8d0u, 0u}, 2, 0xd8e6b4c7u, 11}, // after Resource::VEXA::Sound2
    {"RBFData", 0x193d2e44u, {0x61f67564u, 0u, 0u}, 1, 0xd8e6b4c7u, 12}, // after Resource::VEXA::Sound2
    {"RigBinFile", 0x27bc54b7u, {0x61f67564u, 0u, 0u}, 1, 0xd8e6b4c7u, 13}, // after Resource::VEXA::Sound2
};
// clang-format on
constexpr auto kResourceRegistrars =
    MakeListedRegistrars<kResourceTypes, std::size(kResourceTypes), CPendingLoaderResourceTypeInfo>();

// clang-format off
constexpr ListedType kTaskNodeTypes[] = {
    {"UpdateObjectWithScript", 0xba8336aau, {0x4ae68451u, 0u, 0u}, 1, 0x4ae68451u, 0}, // TaskNode::Util::UpdateObjectWithScript
    {"UpdateWithScript", 0xc42015cbu, {0x4ae68451u, 0u, 0u}, 1, 0x4ae68451u, 1}, // TaskNode::Util::UpdateWithScript
    {"EvaluateScript", 0xd4430275u, {0x4ae68451u, 0u, 0u}, 1, 0x4ae68451u, 2}, // TaskNode::Util::EvaluateScript
    {"UpdateLevelEvent", 0x44079ed0u, {0x4ae68451u, 0u, 0u}, 1, 0x4ae68451u, 3}, // TaskNode::Util::UpdateLevelEvent
    {"UpdatePlaceable", 0x90a2b799u, {0x4ae68451u, 0u, 0u}, 1, 0x4ae68451u, 4}, // TaskNode::Util::UpdatePlaceable
    {"ApplicationCallback", 0x56930c1cu, {0x4ae68451u, 0u, 0u}, 1, 0x4ae68451u, 6}, // TaskNode::Util::ApplicationCallback
    {"SimpleCameraManipulate", 0x61594302u, {0x4ae68451u, 0u, 0u}, 1, 0x4ae68451u, 7}, // TaskNode::Util::SimpleCameraManipulate
    {"CommitToNextRender", 0x30340fafu, {0x5f57bcb4u, 0u, 0u}, 1, 0x5f57bcb4u, 0}, // TaskNode::View::CommitToNextRender
    {"BeginRegisterLight", 0xae91ca0fu, {0xb9cf87a5u, 0u, 0u}, 1, 0xb9cf87a5u, 0}, // TaskNode::View::3D::BeginRegisterLight
    {"RegisterLightByListContainer", 0x7dc268beu, {0xb9cf87a5u, 0u, 0u}, 1, 0xb9cf87a5u, 1}, // TaskNode::View::3D::RegisterLightByListContainer
    {"RegisterWindByOctreeManager", 0xf048026cu, {0xb9cf87a5u, 0u, 0u}, 1, 0xb9cf87a5u, 2}, // TaskNode::View::3D::RegisterWindByOctreeManager
    {"RegisterScenePlaceableByListContainer", 0x8b983e31u, {0xb9cf87a5u, 0u, 0u}, 1, 0xb9cf87a5u, 3}, // TaskNode::View::3D::RegisterScenePlaceableByListContainer
    {"EndRegisterLightAndBeginRegisterPrimitive", 0x0296e56bu, {0xb9cf87a5u, 0u, 0u}, 1, 0xb9cf87a5u, 4}, // TaskNode::View::3D::EndRegisterLightAndBeginRegisterPrimitive
    {"EndRegisterPrimitive", 0x80d359aeu, {0xb9cf87a5u, 0u, 0u}, 1, 0xb9cf87a5u, 5}, // TaskNode::View::3D::EndRegisterPrimitive
    {"Print", 0xf4c0f0c2u, {0x8bafd56fu, 0u, 0u}, 1, 0xb9cf87a5u, 6}, // TaskNode::Print
    {"Simulate", 0x0fa8f324u, {0xa7c49b28u, 0u, 0u}, 1, 0xa7c49b28u, 0}, // TaskNode::Physics::Simulate
    {"UpdateBP", 0xf4f00b91u, {0xa7c49b28u, 0u, 0u}, 1, 0xa7c49b28u, 1}, // TaskNode::Physics::UpdateBP
    {"Action", 0xc7aeccd2u, {0xa7c49b28u, 0u, 0u}, 1, 0xa7c49b28u, 2}, // TaskNode::Physics::Action
    {"UpdateEntity", 0x9eb74dbcu, {0xa7c49b28u, 0u, 0u}, 1, 0xa7c49b28u, 3}, // TaskNode::Physics::UpdateEntity
    {"Update", 0xfca55b21u, {0x1ca6caaau, 0u, 0u}, 1, 0x1ca6caaau, 0}, // TaskNode::AnimationPlayer::Update
    {"Update", 0xe947ec4au, {0x789ef4e1u, 0u, 0u}, 1, 0x789ef4e1u, 0}, // TaskNode::Behavior::Update
    {"Update", 0xde934b70u, {0x6747e239u, 0u, 0u}, 1, 0x6747e239u, 0}, // TaskNode::Audio::Update
    {"Test", 0xdfc6efc7u, {0x6747e239u, 0u, 0u}, 1, 0x6747e239u, 1}, // TaskNode::Audio::Test
};
// clang-format on
constexpr auto kTaskNodeRegistrars =
    MakeListedRegistrars<kTaskNodeTypes, std::size(kTaskNodeTypes), CPendingTaskNodeTypeInfo>();

} // namespace

std::span<const TypeRegistrar> GetLoaderResourceTypeRegistrars()
{
    return kResourceRegistrars;
}

std::span<const TypeRegistrar> GetLoaderTaskNodeTypeRegistrars()
{
    return kTaskNodeRegistrars;
}

} // namespace pelk
