#pragma once
// The drive table: how the game's Windows-style paths ("C:\Games\x\a.bin")
// find POSIX files. Each drive letter maps to a POSIX root folder and carries
// the drive type the file service uses to pick a device (a CD-ROM drive is
// served by the read-only disc device, fixed drives by the hard-disk one).
// By default only C: exists, mapped to "/" as a fixed drive, so absolute
// POSIX paths and C: paths name the same files.
//
// Windows-style paths use '\' or '/' as separators; POSIX paths are UTF-8
// (see File.h). The table is process-wide and may be read from any thread;
// changing it while other threads map paths is safe but they may see either
// table.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Drive types, with the platform's values.
inline constexpr std::uint32_t kDriveUnknown = 0;
inline constexpr std::uint32_t kDriveNoRootDir = 1;
inline constexpr std::uint32_t kDriveRemovable = 2;
inline constexpr std::uint32_t kDriveFixed = 3;
inline constexpr std::uint32_t kDriveRemote = 4;
inline constexpr std::uint32_t kDriveCdrom = 5;
inline constexpr std::uint32_t kDriveRamdisk = 6;

struct SDrive {
    char m_cLetter = 'C'; // upper case
    std::string m_szRoot; // absolute POSIX folder, no trailing '/' except "/"
    std::uint32_t m_nType = kDriveFixed;
};

// Adds or replaces a drive. The letter is A..Z in either case; the root must
// be an absolute POSIX path (it is normalised, it need not exist yet); the
// type one of kDriveRemovable .. kDriveRamdisk. Otherwise false with
// kErrorInvalidParameter.
bool SetDrive(char letter, std::string_view posixRoot, std::uint32_t type);
// Removes a drive; false with kErrorInvalidParameter when there is none.
bool RemoveDrive(char letter);
// Back to the default table (C: on "/", fixed).
void ResetDrives();
// The drives, by letter.
std::vector<SDrive> GetDrives();

// Saves the drive table and puts it back when destroyed (for tests).
class CDriveTableScope {
public:
    CDriveTableScope();
    ~CDriveTableScope();
    CDriveTableScope(const CDriveTableScope&) = delete;
    CDriveTableScope& operator=(const CDriveTableScope&) = delete;

private:
    std::vector<SDrive> m_saved;
};

// The type of the drive whose root is given as "X:", "X:\" or "X:/" (either
// case): the type in the table, kDriveNoRootDir for a letter not in the table
// or any other text (a folder below the root included).
std::uint32_t GetDriveType(std::string_view root);

// Turns a Windows-style path into a POSIX path:
//   "X:\a\b" -> the root of X: followed by "/a/b"; "." and ".." are applied
//               first and never climb above the drive's root, so a path
//               cannot leave its drive;
//   "\a\b"   -> the same on the drive of the current directory;
//   "X:a"    -> relative to the current directory when it lies on X:, else
//               to the root of X: (there is one current directory, not one
//               per drive);
//   "a\b"    -> "a/b": relative paths stay relative, for the system to
//               resolve against the current directory.
// A letter not in the table fails with kErrorPathNotFound, and so does a
// network path ("\\server\share"), an empty path or a rooted path while the
// current directory lies on no drive; a NUL byte fails with kErrorInvalidName.
bool MapWindowsPath(std::string_view windowsPath, std::string& posixPath);

// The Windows-style form of a POSIX path: the drive whose root holds it
// (the longest matching root; the lower letter when two drives share a root)
// followed by the rest with backslashes, "X:\" for the root itself. A relative
// path is made absolute first. kErrorPathNotFound when no drive holds it.
bool ToWindowsPath(std::string_view posixPath, std::string& windowsPath);
// The current directory in Windows style ("C:\home\user\game").
bool GetCurrentWindowsDirectory(std::string& windowsPath);
// The platform's full-path rule on a Windows-style path: the result is
// "X:\..." with backslashes, "." and ".." applied (not above the drive's root
// or a network share), doubled separators removed, a trailing one kept, and
// an upper-case drive letter. Relative, rooted and drive-relative paths are
// completed from the current directory as MapWindowsPath does; network paths
// ("\\server\share\...") keep their prefix. The drive need not be in the
// table. kErrorPathNotFound for an empty path, kErrorInvalidName for a NUL.
bool GetFullWindowsPathName(std::string_view windowsPath, std::string& fullPath);

// Finds a POSIX path whose letter case may differ from the files on disk (a
// player's copy of the data files may have other case than the game asks
// for). The path as given wins when it exists; otherwise each component is
// looked up exactly, then by comparing ASCII letters without regard to case
// (the first such name in byte order when several match). "." and ".." are
// kept as they are. `realPath` receives the path that exists. Fails with
// kErrorFileNotFound when only the last component has no match, else with
// kErrorPathNotFound.
bool ResolveCaseInsensitive(std::string_view posixPath, std::string& realPath);

} // namespace host
