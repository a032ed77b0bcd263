#include "host/Drives.h"

#include "host/Error.h"
#include "host/File.h"

#include <dirent.h>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace host {
namespace {

constexpr std::size_t kLetterCount = 26;

class CDriveTable {
public:
    CDriveTable() { Reset(); }

    void Reset()
    {
        std::lock_guard lock(m_mutex);
        m_drives.fill(std::nullopt);
        m_drives['C' - 'A'] = SDrive{'C', "/", kDriveFixed};
    }

    void Set(const SDrive& drive)
    {
        std::lock_guard lock(m_mutex);
        m_drives[static_cast<std::size_t>(drive.m_cLetter - 'A')] = drive;
    }

    bool Remove(char letter)
    {
        std::lock_guard lock(m_mutex);
        std::optional<SDrive>& slot = m_drives[static_cast<std::size_t>(letter - 'A')];
        if (!slot) return false;
        slot.reset();
        return true;
    }

    std::optional<SDrive> Find(char letter) const
    {
        std::lock_guard lock(m_mutex);
        return m_drives[static_cast<std::size_t>(letter - 'A')];
    }

    std::vector<SDrive> All() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<SDrive> drives;
        for (const std::optional<SDrive>& drive : m_drives) {
            if (drive) drives.push_back(*drive);
        }
        return drives;
    }

    void Replace(const std::vector<SDrive>& drives)
    {
        std::lock_guard lock(m_mutex);
        m_drives.fill(std::nullopt);
        for (const SDrive& drive : drives) m_drives[static_cast<std::size_t>(drive.m_cLetter - 'A')] = drive;
    }

private:
    mutable std::mutex m_mutex;
    std::array<std::optional<SDrive>, kLetterCount> m_drives;
};

CDriveTable& Table()
{
    static CDriveTable table;
    return table;
}

bool Fail(std::uint32_t error)
{
    SetLastError(error);
    return false;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char ToUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string WithSlashes(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c == '\\') c = '/';
    }
    return result;
}

std::string WithBackslashes(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c == '/') c = '\\';
    }
    return result;
}

// "." and ".." applied to a '/'-separated path below a root; never above it.
std::string NormalizeBelowRoot(std::string_view path)
{
    std::string absolute(1, '/');
    absolute.append(path);
    std::string normalized;
    GetFullPathName(absolute, normalized);
    return normalized;
}

enum class EPathKind { Network, DriveAbsolute, DriveRelative, Rooted, Relative };

struct SWindowsPath {
    EPathKind m_eKind = EPathKind::Relative;
    char m_cLetter = 0;        // upper case, for the drive kinds
    std::string_view m_szRest; // after the prefix ("\\", "X:\", "X:", "\")
};

SWindowsPath ParseWindowsPath(std::string_view path)
{
    SWindowsPath parsed;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        parsed.m_eKind = EPathKind::Network;
        parsed.m_szRest = path.substr(2);
    } else if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
        parsed.m_cLetter = ToUpperAscii(path[0]);
        const bool bAbsolute = path.size() >= 3 && IsSeparator(path[2]);
        parsed.m_eKind = bAbsolute ? EPathKind::DriveAbsolute : EPathKind::DriveRelative;
        parsed.m_szRest = path.substr(bAbsolute ? 3 : 2);
    } else if (!path.empty() && IsSeparator(path[0])) {
        parsed.m_eKind = EPathKind::Rooted;
        parsed.m_szRest = path.substr(1);
    } else {
        parsed.m_szRest = path;
    }
    return parsed;
}

bool CheckWindowsPath(std::string_view path)
{
    if (path.empty()) return Fail(kErrorPathNotFound);
    if (path.find('\0') != std::string_view::npos) return Fail(kErrorInvalidName);
    return true;
}

// The drive holding an absolute, normalised POSIX path and the rest of the
// path below its root ("/" for the root itself).
bool FindDriveHolding(const std::string& path, char& letter, std::string& rest)
{
    std::optional<SDrive> best;
    for (const SDrive& drive : Table().All()) {
        const std::string& root = drive.m_szRoot;
        const bool bHolds = root == "/" || path == root ||
                            (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                             path[root.size()] == '/');
        if (bHolds && (!best || root.size() > best->m_szRoot.size())) best = drive;
    }
    if (!best) return Fail(kErrorPathNotFound);
    letter = best->m_cLetter;
    if (best->m_szRoot == "/") {
        rest = path;
    } else if (path.size() > best->m_szRoot.size()) {
        rest.assign(path, best->m_szRoot.size());
    } else {
        rest.assign(1, '/');
    }
    return true;
}

// The drive and '/'-separated directory of the current directory.
bool CurrentLocation(char& letter, std::string& rest)
{
    std::string current;
    if (!GetCurrentDirectory(current)) return false;
    std::string normalized;
    if (!GetFullPathName(current, normalized)) return false;
    return FindDriveHolding(normalized, letter, rest);
}

// A drive path of any kind made absolute: its drive letter and the normalised
// '/'-separated path below the drive's root.
bool ResolveOnDrive(const SWindowsPath& parsed, char& letter, std::string& rest)
{
    const std::string relative = WithSlashes(parsed.m_szRest);
    switch (parsed.m_eKind) {
    case EPathKind::DriveAbsolute:
        letter = parsed.m_cLetter;
        rest = NormalizeBelowRoot(relative);
        return true;
    case EPathKind::DriveRelative: {
        char currentLetter = 0;
        std::string currentRest;
        const std::uint32_t savedError = GetLastError();
        letter = parsed.m_cLetter;
        if (CurrentLocation(currentLetter, currentRest) && currentLetter == letter) {
            rest = NormalizeBelowRoot(currentRest + "/" + relative);
        } else {
            SetLastError(savedError);
            rest = NormalizeBelowRoot(relative);
        }
        return true;
    }
    case EPathKind::Rooted:
        if (!CurrentLocation(letter, rest)) return Fail(kErrorPathNotFound);
        rest = NormalizeBelowRoot(relative);
        return true;
    case EPathKind::Relative: {
        std::string currentRest;
        if (!CurrentLocation(letter, currentRest)) return Fail(kErrorPathNotFound);
        rest = NormalizeBelowRoot(currentRest + "/" + relative);
        return true;
    }
    case EPathKind::Network:
        break;
    }
    return Fail(kErrorPathNotFound);
}

// "\\server\share\rest" with "." and ".." applied below the share.
std::string FullNetworkPath(std::string_view afterPrefix)
{
    const std::string slashed = WithSlashes(afterPrefix);
    std::size_t at = 0;
    std::string prefix = "\\\\";
    for (int part = 0; part < 2 && at < slashed.size(); ++part) {
        const std::size_t end = std::min(slashed.find('/', at), slashed.size());
        if (part > 0) prefix += '\\';
        prefix.append(slashed, at, end - at);
        at = end + 1;
    }
    if (at > slashed.size()) return prefix; // server (and share) only
    const std::string rest = NormalizeBelowRoot(slashed.substr(at));
    return prefix + WithBackslashes(rest);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    }
    return true;
}

struct SDirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The name in `folder` equal to `name` without regard to ASCII case, the
// first in byte order when there are several.
std::optional<std::string> FindNameIgnoringCase(const std::string& folder, std::string_view name)
{
    const std::unique_ptr<DIR, SDirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* const item = ::readdir(dir.get())) {
        const std::string_view candidate = item->d_name;
        if (EqualsIgnoringAsciiCase(candidate, name) && (!found || candidate < *found))
            found.emplace(candidate);
    }
    return found;
}

bool NameExists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string JoinPath(const std::string& folder, std::string_view name)
{
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

} // namespace

bool SetDrive(char letter, std::string_view posixRoot, std::uint32_t type)
{
    if (!IsAsciiLetter(letter) || posixRoot.empty() || posixRoot.front() != '/' ||
        posixRoot.find('\0') != std::string_view::npos || type < kDriveRemovable || type > kDriveRamdisk) {
        return Fail(kErrorInvalidParameter);
    }
    SDrive drive;
    drive.m_cLetter = ToUpperAscii(letter);
    GetFullPathName(posixRoot, drive.m_szRoot);
    if (drive.m_szRoot.size() > 1 && drive.m_szRoot.back() == '/') drive.m_szRoot.pop_back();
    drive.m_nType = type;
    Table().Set(drive);
    return true;
}

bool RemoveDrive(char letter)
{
    if (!IsAsciiLetter(letter) || !Table().Remove(ToUpperAscii(letter))) return Fail(kErrorInvalidParameter);
    return true;
}

void ResetDrives()
{
    Table().Reset();
}

std::vector<SDrive> GetDrives()
{
    return Table().All();
}

CDriveTableScope::CDriveTableScope() : m_saved(Table().All())
{
}

CDriveTableScope::~CDriveTableScope()
{
    Table().Replace(m_saved);
}

std::uint32_t GetDriveType(std::string_view root)
{
    const bool bDriveForm = (root.size() == 2 || (root.size() == 3 && IsSeparator(root[2]))) &&
                            IsAsciiLetter(root[0]) && root[1] == ':';
    if (!bDriveForm) return kDriveNoRootDir;
    const std::optional<SDrive> drive = Table().Find(ToUpperAscii(root[0]));
    return drive ? drive->m_nType : kDriveNoRootDir;
}

bool MapWindowsPath(std::string_view windowsPath, std::string& posixPath)
{
    posixPath.clear();
    if (!CheckWindowsPath(windowsPath)) return false;
    const SWindowsPath parsed = ParseWindowsPath(windowsPath);
    if (parsed.m_eKind == EPathKind::Network) return Fail(kErrorPathNotFound);
    if (parsed.m_eKind == EPathKind::Relative) {
        posixPath = WithSlashes(windowsPath);
        return true;
    }
    char letter = 0;
    std::string rest;
    if (!ResolveOnDrive(parsed, letter, rest)) return false;
    const std::optional<SDrive> drive = Table().Find(letter);
    if (!drive) return Fail(kErrorPathNotFound);
    posixPath = drive->m_szRoot == "/" ? rest : drive->m_szRoot + rest;
    return true;
}

bool ToWindowsPath(std::string_view posixPath, std::string& windowsPath)
{
    windowsPath.clear();
    std::string fullPath;
    if (!GetFullPathName(posixPath, fullPath)) return false;
    char letter = 0;
    std::string rest;
    if (!FindDriveHolding(fullPath, letter, rest)) return false;
    windowsPath = std::string(1, letter) + ":" + WithBackslashes(rest);
    return true;
}

bool GetCurrentWindowsDirectory(std::string& windowsPath)
{
    windowsPath.clear();
    std::string current;
    if (!GetCurrentDirectory(current)) return false;
    return ToWindowsPath(current, windowsPath);
}

bool GetFullWindowsPathName(std::string_view windowsPath, std::string& fullPath)
{
    fullPath.clear();
    if (!CheckWindowsPath(windowsPath)) return false;
    const SWindowsPath parsed = ParseWindowsPath(windowsPath);
    if (parsed.m_eKind == EPathKind::Network) {
        fullPath = FullNetworkPath(parsed.m_szRest);
        return true;
    }
    char letter = 0;
    std::string rest;
    if (!ResolveOnDrive(parsed, letter, rest)) return false;
    fullPath = std::string(1, letter) + ":" + WithBackslashes(rest);
    return true;
}

bool ResolveCaseInsensitive(std::string_view posixPath, std::string& realPath)
{
    realPath.clear();
    if (posixPath.empty()) return Fail(kErrorPathNotFound);
    if (posixPath.find('\0') != std::string_view::npos) return Fail(kErrorInvalidName);
    const std::string exact(posixPath);
    if (NameExists(exact)) {
        realPath = exact;
        return true;
    }

    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= posixPath.size();) {
        std::size_t end = posixPath.find('/', start);
        if (end == std::string_view::npos) end = posixPath.size();
        if (end > start) parts.push_back(posixPath.substr(start, end - start));
        start = end + 1;
    }
    std::string resolved = posixPath.front() == '/' ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        const std::string candidate = JoinPath(resolved, part);
        if (part == "." || part == ".." || NameExists(candidate)) {
            resolved = candidate;
            continue;
        }
        const std::string folder = resolved.empty() ? "." : resolved;
        const std::optional<std::string> found = FindNameIgnoringCase(folder, part);
        if (!found) {
            const bool bOnlyNameMissing = i + 1 == parts.size() && DirectoryExists(folder);
            return Fail(bOnlyNameMissing ? kErrorFileNotFound : kErrorPathNotFound);
        }
        resolved = JoinPath(resolved, *found);
    }
    if (posixPath.back() == '/' && resolved.back() != '/') resolved += '/';
    realPath = resolved;
    return true;
}

} // namespace host
