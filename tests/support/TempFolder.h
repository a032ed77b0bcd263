#pragma once
// A temporary folder for one test, removed with everything in it when the
// object goes. While it lives, HOME and the XDG folders point inside it, so
// code that finds the user's documents or configuration folder writes there
// and never into the real home of whoever runs the tests.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(std::string_view relative) const { return m_path / relative; }

    // Writes a file below the folder, creating the folders on its way.
    std::filesystem::path WriteFile(std::string_view relative, std::string_view bytes) const;
    std::filesystem::path WriteFile(std::string_view relative, const std::vector<unsigned char>& bytes) const;
    // Reads a whole file; an empty result when it cannot be read.
    static std::string ReadFile(const std::filesystem::path& path);

    // The folders the XDG variables point at while the object lives.
    std::filesystem::path Home() const { return m_path / "home"; }
    std::filesystem::path ConfigHome() const { return m_path / "home/.config"; }
    std::filesystem::path Documents() const { return m_path / "home/Documents"; }

private:
    void SetVariable(const char* name, const std::string& value);

    std::filesystem::path m_path;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_savedVariables;
};

} // namespace testsupport
