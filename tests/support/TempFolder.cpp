#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

CTempFolder::CTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/gorv-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
        return;
    }
    m_path = pattern;
    std::filesystem::create_directories(Documents());
    std::filesystem::create_directories(ConfigHome());
    SetVariable("HOME", Home().string());
    SetVariable("XDG_CONFIG_HOME", ConfigHome().string());
    SetVariable("XDG_DATA_HOME", (Home() / ".local/share").string());
    SetVariable("XDG_CACHE_HOME", (Home() / ".cache").string());
    SetVariable("XDG_DOCUMENTS_DIR", Documents().string());
}

CTempFolder::~CTempFolder()
{
    for (auto it = m_savedVariables.rbegin(); it != m_savedVariables.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
    if (!m_path.empty()) {
        std::error_code ec;
        // Files a test made read-only still go: permissions are reset first.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ec)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(m_path, ec);
    }
}

void CTempFolder::SetVariable(const char* name, const std::string& value)
{
    const char* old = std::getenv(name);
    m_savedVariables.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
}

std::filesystem::path CTempFolder::WriteFile(std::string_view relative, std::string_view bytes) const
{
    const std::filesystem::path path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << path;
    return path;
}

std::filesystem::path CTempFolder::WriteFile(std::string_view relative,
                                             const std::vector<unsigned char>& bytes) const
{
    return WriteFile(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string CTempFolder::ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace testsupport
