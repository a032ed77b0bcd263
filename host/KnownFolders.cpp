#include "host/KnownFolders.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace host {
namespace {

// An environment variable that holds an absolute path; relative values are
// ignored as the XDG rules ask.
std::optional<std::filesystem::path> AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return std::nullopt;
    return std::filesystem::path(home);
}

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// One line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents" or
// XDG_DOCUMENTS_DIR="/absolute/path", with '\' escaping the next character.
// Anything else (another name, no quotes, a path that is neither) gives
// nothing.
std::optional<std::filesystem::path> ParseDocumentsLine(std::string_view line, const std::optional<std::filesystem::path>& home)
{
    constexpr std::string_view kName = "XDG_DOCUMENTS_DIR";
    line = SkipBlanks(line);
    if (line.substr(0, kName.size()) != kName) return std::nullopt;
    line = SkipBlanks(line.substr(kName.size()));
    if (line.empty() || line.front() != '=') return std::nullopt;
    line = SkipBlanks(line.substr(1));
    if (line.empty() || line.front() != '"') return std::nullopt;
    line.remove_prefix(1);

    std::string path;
    constexpr std::string_view kHome = "$HOME";
    if (line.substr(0, kHome.size()) == kHome && (line.size() == kHome.size() || line[kHome.size()] == '/' ||
                                                  line[kHome.size()] == '"')) {
        if (!home) return std::nullopt;
        path = home->string();
        line.remove_prefix(kHome.size());
    } else if (line.empty() || line.front() != '/') {
        return std::nullopt;
    }
    bool closed = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            closed = true;
            break;
        }
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        path.push_back(line[i]);
    }
    if (!closed || path.empty()) return std::nullopt;
    std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
    // "$HOME/" names the home folder itself: no trailing separator.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

std::optional<std::filesystem::path> DocumentsFromUserDirs(const std::filesystem::path& config)
{
    std::ifstream in(config / "user-dirs.dirs");
    if (!in) return std::nullopt;
    const std::optional<std::filesystem::path> home = HomeFolder();
    std::optional<std::filesystem::path> found;
    std::string line;
    while (std::getline(in, line)) {
        // The last line that names the folder wins, as in the XDG tools.
        if (std::optional<std::filesystem::path> path = ParseDocumentsLine(line, home)) found = std::move(path);
    }
    return found;
}

} // namespace

std::filesystem::path ConfigFolder()
{
    if (std::optional<std::filesystem::path> config = AbsoluteVariable("XDG_CONFIG_HOME")) return *config;
    if (std::optional<std::filesystem::path> home = HomeFolder()) return *home / ".config";
    return {};
}

std::filesystem::path DocumentsFolder()
{
    if (std::optional<std::filesystem::path> documents = AbsoluteVariable("XDG_DOCUMENTS_DIR")) return *documents;
    if (const std::filesystem::path config = ConfigFolder(); !config.empty()) {
        if (std::optional<std::filesystem::path> documents = DocumentsFromUserDirs(config)) return *documents;
    }
    if (std::optional<std::filesystem::path> home = HomeFolder()) return *home / "Documents";
    return {};
}

std::filesystem::path ProgramPath()
{
    std::vector<char> buffer(256);
    while (true) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
        }
        if (buffer.size() >= (1u << 16)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path ProgramFolder()
{
    return ProgramPath().parent_path();
}

} // namespace host
