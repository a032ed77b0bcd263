#include "engine/framework/TypeRegistration.h"

#include "engine/framework/ClockObjects.h"
#include "engine/framework/Containers.h"
#include "engine/framework/FrameworkObjectTypes.h"
#include "engine/framework/FunctionCurves.h"
#include "engine/framework/PendingFrameworkObjectTypes.h"
#include "engine/framework/PendingTaskNodes.h"
#include "engine/framework/RenderGraph.h"
#include "engine/framework/ResourceFileTypes.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/ScriptObject.h"
#include "engine/framework/TaskGraphBuild.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/TypeCategoryList.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace pelk {
namespace {

// A path deeper than this runs in a circle of bases (the deepest path of the
// tree has eight components); the computation fails instead of recursing
// without end.
constexpr std::uint32_t kMaxTypePathDepth = 64;

constexpr const char* LastPathComponent(const char* pszPath)
{
    const std::string_view path(pszPath);
    const std::size_t at = path.rfind("::");
    return at == std::string_view::npos ? pszPath : pszPath + at + 2;
}

#define GORV_TYPE_CATEGORY_ENTRY(path, hash, base0, base1, count)                                            \
    TypeCategory{path,                                                                                       \
                 LastPathComponent(path),                                                                    \
                 hash,                                                                                       \
                 base0,                                                                                      \
                 base1,                                                                                      \
                 count,                                                                                      \
                 &RegisterCategoryType<hash, base0, base1>},

const std::array<TypeCategory, kTypeCategoryCount> kCategories{
    {GORV_TYPE_CATEGORIES(GORV_TYPE_CATEGORY_ENTRY)}};

#undef GORV_TYPE_CATEGORY_ENTRY

bool AppendTypePathHashAt(ITypeInfo* pInfo, CFrameworkContext* pContext, TypePathHashState& state,
                          std::uint32_t nDepth)
{
    if (pInfo == nullptr || nDepth > kMaxTypePathDepth) return false;
    if (pInfo->GetBaseTypeCount() != 0) {
        ITypeInfo* pBase = FindTypeInfoByHash(pContext, pInfo->GetBaseTypeHash(0));
        if (pBase == nullptr || !AppendTypePathHashAt(pBase, pContext, state, nDepth + 1)) return false;
        AppendNameHash(state, "::");
    }
    std::string name;
    AppendNameHash(state, pInfo->GetTypeName(name));
    return true;
}

// The framework's own concrete types, each owning its static type info.
template <class TypeInfo>
bool RegisterOwnType(CFrameworkContext* pContext, const char* /*pszLabel*/, void* /*pApplication*/)
{
    static TypeInfo s_info;
    return RegisterTypeInfo(pContext, s_info.GetTypeHash(), &s_info);
}

template <auto GetInfo>
bool RegisterBuiltType(CFrameworkContext* pContext, const char* /*pszLabel*/, void* /*pApplication*/)
{
    ITypeInfo* pInfo = GetInfo();
    return RegisterTypeInfo(pContext, pInfo->GetTypeHash(), pInfo);
}

ITypeInfo* GetNameDatabaseFileTypeInfo() { return &NameDatabaseFileTypeInfo(); }
ITypeInfo* GetCsvFileTypeInfo() { return &CsvFileTypeInfo(); }
ITypeInfo* GetBinaryFileTypeInfo() { return &BinaryFileTypeInfo(); }
ITypeInfo* GetObjectDatabaseFileTypeInfo() { return &ObjectDatabaseFileTypeInfo(); }

constexpr std::uint32_t kParamCategoryHash = 0x0a0f16bau;
constexpr std::uint32_t kTaskNodeSystemCategoryHash = 0xcca6f77eu;
constexpr std::uint32_t kTaskNodeUtilCategoryHash = 0x4ae68451u; // FrameSync sixth
constexpr std::uint32_t kResourceSystemCategoryHash = 0x6961f4a5u;
constexpr std::uint32_t kResourceGeneralCategoryHash = 0xa4cc7a4eu;
constexpr std::uint32_t kSound2CategoryHash = 0xd8e6b4c7u; // its 14 resource types come first
constexpr std::uint32_t kSystemCategoryHash = 0x60040ad6u;
constexpr std::uint32_t kListCategoryHash = 0x3a683488u;     // Array, then Stack
constexpr std::uint32_t kCameraDataCategoryHash = 0xea9062b4u; // FCurve, then the animation data types
constexpr std::uint32_t kUtilCategoryHash = 0x982545c1u;     // the players, then the curve value holders
constexpr std::uint32_t kNativeFunctionCategoryHash = 0x31c3a540u; // Validator first

// Where the framework's own types stand in the order; the stand-ins of
// PendingFrameworkObjectTypes.h fill the places left between them.
const TypeRegistrar kFrameworkRegistrars[] = {
    {kParamCategoryHash, 0, &RegisterOwnType<CFrameTypeInfo>, nullptr},
    {kParamCategoryHash, 1, &RegisterOwnType<CParallelTypeInfo>, nullptr},
    {kTaskNodeSystemCategoryHash, 0, &RegisterBuiltType<&GetEmptyNodeTypeInfo>, nullptr},
    {kTaskNodeSystemCategoryHash, 1, &RegisterBuiltType<&GetBeginEmptyNodeTypeInfo>, nullptr},
    {kTaskNodeSystemCategoryHash, 2, &RegisterBuiltType<&GetEndEmptyNodeTypeInfo>, nullptr},
    {kResourceSystemCategoryHash, 0, &RegisterBuiltType<&GetNameDatabaseFileTypeInfo>, nullptr},
    {kResourceSystemCategoryHash, 1, &RegisterBuiltType<&GetObjectDatabaseFileTypeInfo>, nullptr},
    {kResourceGeneralCategoryHash, 0, &RegisterBuiltType<&GetCsvFileTypeInfo>, nullptr},
    {kResourceGeneralCategoryHash, 1, &RegisterBuiltType<&GetBinaryFileTypeInfo>, nullptr},
    {kSound2CategoryHash, 14, &RegisterBuiltType<&GetEmptyObjectTypeInfo>, nullptr},
    {kSound2CategoryHash, 15, &RegisterBuiltType<&GetFolderObjectTypeInfo>, nullptr},
    {kSound2CategoryHash, 16, &RegisterBuiltType<&GetResourceKeeperObjectTypeInfo>, nullptr},
    {kSystemCategoryHash, 0, &RegisterBuiltType<&GetTaskGraphObjectTypeInfo>, nullptr},
    {kSystemCategoryHash, 1, &RegisterBuiltType<&GetRenderGraphObjectTypeInfo>, nullptr},
    {kSystemCategoryHash, 2, &RegisterBuiltType<&GetSceneDatabaseTypeInfo>, nullptr},
    {kTimelineCategoryTypeHash, 0, &RegisterBuiltType<&GetScriptObjectTypeInfo>, nullptr},
    {kListCategoryHash, 0, &RegisterBuiltType<&GetArrayObjectTypeInfo>, nullptr},
    {kListCategoryHash, 1, &RegisterBuiltType<&GetStackObjectTypeInfo>, nullptr},
    {kCameraDataCategoryHash, 0, &RegisterBuiltType<&GetFCurveObjectTypeInfo>, nullptr},
    {kUtilCategoryHash, 13, &RegisterBuiltType<&GetFCurveValueObjectTypeInfo>, nullptr},
    {kUtilCategoryHash, 14, &RegisterBuiltType<&GetFCurveValue2ObjectTypeInfo>, nullptr},
    {kUtilCategoryHash, 15, &RegisterBuiltType<&GetFCurveValue3ObjectTypeInfo>, nullptr},
    {kNativeFunctionCategoryHash, 0, &RegisterBuiltType<&GetValidatorObjectTypeInfo>, nullptr},
    // pending: the FrameSync node's stand-in (PendingTaskNodes.h) until the
    // scene-side task nodes are built.
    {kTaskNodeUtilCategoryHash, 5, &RegisterBuiltType<&GetFrameSyncNodeTypeInfo>, nullptr},
};

std::vector<std::span<const TypeRegistrar>>& InstalledTables()
{
    static std::vector<std::span<const TypeRegistrar>> s_tables;
    return s_tables;
}

MaterialTypeRegistration& MaterialRegistration()
{
    static MaterialTypeRegistration s_pRegistration = nullptr;
    return s_pRegistration;
}

const TypeCategory* FindCategory(std::uint32_t nHash)
{
    for (const TypeCategory& category : kCategories) {
        if (category.m_nHash == nHash) return &category;
    }
    return nullptr;
}

} // namespace

void AppendNameHash(TypePathHashState& state, std::string_view text)
{
    for (const char c : text) {
        state.m_nPower *= 31u;
        state.m_nHash += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c))) *
                         state.m_nPower;
        ++state.m_nLength;
    }
}

bool AppendTypePathHash(ITypeInfo* pInfo, CFrameworkContext* pContext, TypePathHashState& state)
{
    return AppendTypePathHashAt(pInfo, pContext, state, 0);
}

std::uint32_t ComputeTypePathHash(ITypeInfo* pInfo, CFrameworkContext* pContext)
{
    TypePathHashState state;
    return AppendTypePathHash(pInfo, pContext, state) ? state.m_nHash : 0u;
}

std::span<const TypeCategory> GetTypeCategories()
{
    return kCategories;
}

bool InstallTypeRegistrars(std::span<const TypeRegistrar> registrars)
{
    for (const TypeRegistrar& registrar : registrars) {
        const TypeCategory* pCategory = FindCategory(registrar.m_nCategoryHash);
        if (pCategory == nullptr || registrar.m_nPosition >= pCategory->m_nConcreteCount ||
            registrar.m_pRegister == nullptr)
            return false;
    }
    RemoveTypeRegistrars(registrars);
    InstalledTables().push_back(registrars);
    return true;
}

void RemoveTypeRegistrars(std::span<const TypeRegistrar> registrars)
{
    auto& tables = InstalledTables();
    std::erase_if(tables, [&](std::span<const TypeRegistrar> table) {
        return table.data() == registrars.data() && table.size() == registrars.size();
    });
}

MaterialTypeRegistration SetMaterialTypeRegistration(MaterialTypeRegistration pRegistration)
{
    const MaterialTypeRegistration pBefore = MaterialRegistration();
    MaterialRegistration() = pRegistration;
    return pBefore;
}

std::span<const TypeRegistrar> GetFrameworkTypeRegistrars()
{
    return kFrameworkRegistrars;
}

bool RegisterAllTypeInfos(CFrameworkContext* pContext, void* pApplication)
{
    // Every registrar of every table, grouped by category below; within a
    // category by position, the framework's table first on equal positions.
    std::vector<const TypeRegistrar*> concrete;
    for (const TypeRegistrar& registrar : kFrameworkRegistrars) concrete.push_back(&registrar);
    for (const TypeRegistrar& registrar : GetPendingFrameworkTypeRegistrars()) concrete.push_back(&registrar);
    for (const std::span<const TypeRegistrar> table : InstalledTables()) {
        for (const TypeRegistrar& registrar : table) concrete.push_back(&registrar);
    }
    std::stable_sort(concrete.begin(), concrete.end(), [](const TypeRegistrar* a, const TypeRegistrar* b) {
        return a->m_nPosition < b->m_nPosition;
    });

    for (const TypeCategory& category : kCategories) {
        if (!category.m_pRegister(pContext, category.m_pszLabel, "")) return false;
        for (const TypeRegistrar* pRegistrar : concrete) {
            if (pRegistrar->m_nCategoryHash != category.m_nHash) continue;
            if (!pRegistrar->m_pRegister(pContext, pRegistrar->m_pszLabel, pApplication)) return false;
        }
        // pending: the 564 host-function types (498 after the HostFunction
        // category, 64 after the Intrinsic one, 2 after the Timeline one)
        // register here once the script layer installs their registrars;
        // every other concrete type has its registrar in a layer's table.
    }
    // pending: the material-shader types (RegisterMaterialTypeInfos of the
    // graphics layer) register here once the material registration is built
    // and installed; until then there are none and the step succeeds.
    const MaterialTypeRegistration pMaterials = MaterialRegistration();
    return pMaterials == nullptr || pMaterials(pContext);
}

} // namespace pelk
