#pragma once
// The databases start-up loads, in one table: the nine system resource
// databases (which are required, which data folder each comes from) and
// the three scene database lists pushed by name hash, with the rules of
// each list: the first and third must all load; in the second a failure
// ends the list without failing start-up. Also the data folders start-up
// hands out and the scene databases' name hash.
//
// The loading itself belongs to the framework's resource database set; the
// functions here take it as a callback, so the order and the failure rules
// live in one place whichever loader runs them.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

struct SSystemDatabase {
    const char* m_pszName;
    bool m_bRequired;
    // 0: the first data folder; 1: the second.
    std::uint8_t m_nFolder;
};

inline constexpr std::size_t kSystemDatabaseCount = 9;
const std::array<SSystemDatabase, kSystemDatabaseCount>& GetSystemDatabases();

// The scene database lists: 10 required, 2 tried in order, 22 required.
std::span<const char* const> GetRequiredSceneDatabases();
std::span<const char* const> GetOptionalSceneDatabases();
std::span<const char* const> GetLateSceneDatabases();

// h = sum of c[i] * 31^(i + 1) over the name's bytes as signed characters,
// wrapping at 32 bits.
std::uint32_t HashSceneDatabaseName(std::string_view name);

// The two data folders of the start-up parameters: the program's folder
// followed by "/0002", both.
struct SStartupFolders {
    std::string m_firstDatabaseFolder;
    std::string m_otherDatabaseFolder;
};
SStartupFolders GetStartupFolders();

// "<folder>/<name>"; empty when it would be longer than 1023 characters.
std::string MakeDatabasePath(std::string_view folder, std::string_view name);

// Loads the nine system databases in order: an optional one whose file
// cannot be opened for reading is skipped; a failed load, a required one
// that is missing or a path too long ends it with false. The load callback
// gets the full path.
bool LoadSystemDatabases(const SStartupFolders& folders, const std::function<bool(const std::string& path)>& load);

// Pushes a list by name hash; with bStopQuietly a failure ends the list and
// still counts as success, otherwise it fails the list.
bool PushSceneDatabases(std::span<const char* const> names, bool bStopQuietly,
                        const std::function<bool(std::uint32_t nHash)>& push);
