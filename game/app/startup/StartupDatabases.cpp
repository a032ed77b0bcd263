#include "game/app/startup/StartupDatabases.h"

#include "host/KnownFolders.h"

#include <array>
#include <fstream>

namespace {

constexpr std::array<SSystemDatabase, kSystemDatabaseCount> kSystemDatabases = {{
    {"system.rdb", true, 0},
    {"PELKSystemResource.rdb", true, 1},
    {"MaterialResource.rdb", false, 1},
    {"FieldResource.rdb", false, 1},
    {"CharacterResource.rdb", false, 1},
    {"LayoutResource.rdb", false, 1},
    {"SequenceResource.rdb", false, 1},
    {"PreviewResource.rdb", true, 1},
    {"EventResource.rdb", false, 1},
}};

// The project's and the environment's common resources, those of four
// authoring tools, and four script projects.
constexpr std::array<const char*, 10> kRequiredScenes = {
    "ProjectCommon",      "EnvironmentCommon", "MaterialToolCommon", "FieldToolCommon", "CharacterToolCommon",
    "LayoutToolCommon",   "ScriptProject0",    "ScriptProject1",     "ScriptProject2",  "ScriptProject3",
};
// The sequence tool's common resources, as a singleton database and as a
// scene database.
constexpr std::array<const char*, 2> kOptionalScenes = {"SequenceToolCommonSingleton", "SequenceToolCommon"};
// Preview and editor script projects, editor and field resources, the
// lighting and environment databases.
constexpr std::array<const char*, 22> kLateScenes = {
    "PreviewScriptProject", "EditorScriptProject", "EditorResource01",   "EditorResource02", "EditorResource03",
    "EditorResource04",     "EditorResource05",    "EditorResource06",   "EditorResource07", "EditorResource08",
    "FieldResource01",      "FieldResource02",     "FieldResource03",    "FieldResource04",  "FieldResource05",
    "FieldResource06",      "FieldResource07",     "FieldResource08",    "LightingDatabase", "LightProbeDatabase",
    "EnvironmentDatabase",  "SkyEnvironmentDatabase",
};

constexpr std::size_t kMaxPathLength = 1023;

} // namespace

const std::array<SSystemDatabase, kSystemDatabaseCount>& GetSystemDatabases()
{
    return kSystemDatabases;
}

std::span<const char* const> GetRequiredSceneDatabases()
{
    return kRequiredScenes;
}

std::span<const char* const> GetOptionalSceneDatabases()
{
    return kOptionalScenes;
}

std::span<const char* const> GetLateSceneDatabases()
{
    return kLateScenes;
}

std::uint32_t HashSceneDatabaseName(std::string_view name)
{
    std::uint32_t nHash = 0;
    std::uint32_t nPower = 31;
    for (const char c : name) {
        const auto nByte = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
        nHash += nByte * nPower;
        nPower *= 31;
    }
    return nHash;
}

SStartupFolders GetStartupFolders()
{
    const std::string folder = host::ProgramFolder().string() + "/0002";
    return {folder, folder};
}

std::string MakeDatabasePath(std::string_view folder, std::string_view name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    // The folders end without a separator; a trailing one is not doubled.
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    if (path.size() > kMaxPathLength) return {};
    return path;
}

bool LoadSystemDatabases(const SStartupFolders& folders, const std::function<bool(const std::string& path)>& load)
{
    for (const SSystemDatabase& database : kSystemDatabases) {
        const std::string& folder = database.m_nFolder == 0 ? folders.m_firstDatabaseFolder : folders.m_otherDatabaseFolder;
        const std::string path = MakeDatabasePath(folder, database.m_pszName);
        if (path.empty()) return false;
        if (!database.m_bRequired && !std::ifstream(path).is_open()) continue;
        if (!load(path)) return false;
    }
    return true;
}

bool PushSceneDatabases(std::span<const char* const> names, bool bStopQuietly,
                        const std::function<bool(std::uint32_t nHash)>& push)
{
    for (const char* const pszName : names) {
        if (!push(HashSceneDatabaseName(pszName))) return bStopQuietly;
    }
    return true;
}
