// Mounts and path resolution of the file service.
//
// Drive mode: mounts are named like drive letters ("C:", compared without
// regard to case) and a path names its mount before its first ':'; a path
// without one is relative to the current mount and its current directory.
// Slash mode: every path is rooted at '/', mounts are named like top-level
// folders ("/C", "/data/x", compared with regard to case), and the newest
// mount whose name prefixes the normalised path serves it; '/' alone is the
// virtual root above every mount.

#include "engine/platform/files/FileDevice.h"
#include "engine/platform/files/FileRecords.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/files/WideString.h"
#include "host/Drives.h"

#include <mutex>
#include <string>

namespace vexa {
namespace {

bool IsMountNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

char16_t ToUpperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool IsNetworkPath(const char16_t* path)
{
    return path[0] == u'\\' && path[1] == u'\\';
}

// Mount names: slash mode "/seg/seg" of letters, digits and '_'; drive mode
// letters, digits and '_' with an optional ':' at the end.
bool IsValidMountName(const char16_t* name, bool bSlashMode)
{
    const std::size_t length = WideLength(name);
    if (length < 2 || length >= kFileMountNameChars || name[length] != u'\0') return false;
    if (bSlashMode) {
        if (name[0] != u'/') return false;
        for (std::size_t i = 0; i < length; ++i) {
            if (name[i] == u'/') {
                if (i + 1 >= length || !IsMountNameChar(name[i + 1])) return false;
            } else if (!IsMountNameChar(name[i])) {
                return false;
            }
        }
        return true;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (name[i] == u':' && i + 1 == length) continue;
        if (!IsMountNameChar(name[i])) return false;
    }
    return true;
}

std::uint32_t DriveTypeOfLetter(char16_t letter)
{
    if (letter >= 0x80) return host::kDriveNoRootDir;
    const char root[] = {static_cast<char>(letter), ':', '\\', '\0'};
    return host::GetDriveType(root);
}

} // namespace

FileDevice* FileService::DeviceForDriveType(std::uint32_t nDriveType, std::int32_t nMissingCode, std::int32_t* pCode)
{
    std::int32_t kind = -1;
    switch (nDriveType) {
    case host::kDriveCdrom:
        kind = kFileDeviceDisc;
        break;
    case host::kDriveFixed:
    case host::kDriveRemovable:
    case host::kDriveRamdisk:
        kind = kFileDeviceHardDisk;
        break;
    case host::kDriveRemote:
        kind = kFileDeviceNetwork;
        break;
    default:
        *pCode = kFileErrorUnresolvedPath;
        return nullptr;
    }
    if (m_pDevices[kind] == nullptr) {
        *pCode = nMissingCode;
        return nullptr;
    }
    *pCode = kFileOk;
    return m_pDevices[kind];
}

FileMount* FileService::FindMount(const char16_t* name, std::size_t nLength, bool bIgnoreCase)
{
    for (FileMount* mount = m_pActiveMounts; mount != nullptr; mount = mount->m_pNext) {
        if (WideLength(mount->m_szName) != nLength) continue;
        bool bEqual = true;
        for (std::size_t i = 0; i < nLength && bEqual; ++i) {
            bEqual = bIgnoreCase ? ToUpperAscii(mount->m_szName[i]) == ToUpperAscii(name[i])
                                 : mount->m_szName[i] == name[i];
        }
        if (bEqual) return mount;
    }
    return nullptr;
}

std::int32_t FileService::AddMount(const char16_t* root, const char16_t* name)
{
    std::unique_lock lock(m_lock);
    if (!m_bActive) return kFileErrorNotActive;
    if (root == nullptr || name == nullptr) return kFileErrorInvalidArgument;
    const std::ptrdiff_t colon = WideFindFirst(root, u':');
    if (colon < 1 || WideLength(root) >= kFilePathChars) return kFileErrorUnresolvedPath;
    if (!IsValidMountName(name, m_bSlashMode)) return kFileErrorInvalidArgument;
    if (FindMount(name, WideLength(name), !m_bSlashMode) != nullptr) return kFileErrorMountExists;
    if (colon != 1) return kFileErrorUnresolvedPath;
    std::int32_t code = kFileOk;
    FileDevice* const device = DeviceForDriveType(DriveTypeOfLetter(root[0]), kFileErrorNoDevice, &code);
    if (device == nullptr) return code;

    FileMount* const mount = m_pFreeMounts;
    if (mount == nullptr) return kFileErrorNoMountSlot;
    code = mount->Bind(device, root, name);
    if (code != kFileOk) return code;
    m_pFreeMounts = mount->m_pNext;
    if (m_pFreeMounts != nullptr) m_pFreeMounts->m_pPrev = nullptr;
    mount->m_pPrev = nullptr;
    mount->m_pNext = m_pActiveMounts;
    if (m_pActiveMounts != nullptr) m_pActiveMounts->m_pPrev = mount;
    m_pActiveMounts = mount;
    if (!m_bSlashMode && m_pCurrentMount == nullptr) m_pCurrentMount = mount;
    return kFileOk;
}

std::int32_t FileService::ResolvePath(const char16_t* path, FileMount** ppMount, char16_t* pOut,
                                      std::size_t nCapacity, bool bBackslash)
{
    std::unique_lock lock(m_lock);
    if (ppMount != nullptr) *ppMount = nullptr;
    if (!m_bActive) return kFileErrorNotActive;
    return ResolveLocked(path, ppMount, pOut, nCapacity, bBackslash ? u'\\' : u'/');
}

std::int32_t FileService::ResolveLocked(const char16_t* path, FileMount** ppMount, char16_t* pOut,
                                        std::size_t nCapacity, char16_t separator)
{
    if (path == nullptr || ppMount == nullptr || pOut == nullptr || nCapacity == 0)
        return kFileErrorInvalidArgument;
    *ppMount = nullptr;
    pOut[0] = u'\0';
    if (IsNetworkPath(path)) return kFileErrorUnresolvedPath;
    return m_bSlashMode ? ResolveSlash(path, ppMount, pOut, nCapacity, separator)
                        : ResolveDrive(path, ppMount, pOut, nCapacity, separator);
}

std::int32_t FileService::ResolveSlash(const char16_t* path, FileMount** ppMount, char16_t* pOut,
                                       std::size_t nCapacity, char16_t separator)
{
    char16_t absolute[kFilePathChars];
    std::int32_t code = kFileOk;
    if (path[0] == u'/' && path[1] == u'\0') {
        absolute[0] = u'/';
        absolute[1] = u'\0';
    } else if (path[0] == u'/') {
        code = NormalizePath(u"", path + 1, absolute, kFilePathChars, u'/');
    } else {
        char16_t base[kFilePathChars];
        base[0] = u'\0';
        if (FileMount* const current = m_pCurrentMount) {
            host::CCriticalSectionGuard guard(current->m_lock);
            const std::size_t nameLength = WideLength(current->m_szName);
            code = WideCopySeparators(base, kFilePathChars, current->m_szName, u'/');
            if (code == kFileOk)
                code = WideCopySeparators(base + nameLength, kFilePathChars - nameLength,
                                          current->m_szCurrentDirectory, u'/');
            if (code != kFileOk) return kFileErrorConversion;
        }
        code = NormalizePath(base, path, absolute, kFilePathChars, u'/');
    }
    if (code != kFileOk) return code;

    if (absolute[0] == u'\0') return kFileOk; // the virtual root, empty form
    if (absolute[0] == u'/' && absolute[1] == u'\0') {
        if (nCapacity < 2) return kFileErrorConversion;
        pOut[0] = separator;
        pOut[1] = u'\0';
        return kFileOk;
    }
    for (FileMount* mount = m_pActiveMounts; mount != nullptr; mount = mount->m_pNext) {
        const std::size_t length = WideLength(mount->m_szName);
        bool bPrefix = true;
        for (std::size_t i = 0; i < length && bPrefix; ++i) bPrefix = absolute[i] == mount->m_szName[i];
        if (!bPrefix) continue;
        const char16_t next = absolute[length];
        if (next != u'\0' && !IsSeparator(next)) continue;
        code = WideCopySeparators(pOut, nCapacity, absolute + length, separator);
        if (code != kFileOk) return code;
        *ppMount = mount;
        return kFileOk;
    }
    return kFileErrorUnresolvedPath;
}

std::int32_t FileService::ResolveDrive(const char16_t* path, FileMount** ppMount, char16_t* pOut,
                                       std::size_t nCapacity, char16_t separator)
{
    FileMount* mount = nullptr;
    const char16_t* rest = path;
    const std::ptrdiff_t colon = WideFindFirst(path, u':');
    if (colon >= 0) {
        mount = FindMount(path, static_cast<std::size_t>(colon) + 1, true);
        rest = path + colon + 1;
    } else {
        mount = m_pCurrentMount;
    }
    if (mount == nullptr) return kFileErrorUnresolvedPath;
    std::int32_t code = kFileOk;
    if (IsSeparator(rest[0])) {
        code = NormalizePath(u"", rest + 1, pOut, nCapacity, separator);
    } else {
        host::CCriticalSectionGuard guard(mount->m_lock);
        code = NormalizePath(mount->m_szCurrentDirectory, rest, pOut, nCapacity, separator);
    }
    if (code != kFileOk) return code;
    *ppMount = mount;
    return kFileOk;
}

// A path no mount covers, taken as an OS path: made absolute by the drive
// table's full-path rule; the type of its drive picks the device, and the
// file hangs on that device's unnamed mount with the whole path.
std::int32_t FileService::ResolveHostPath(const char16_t* path, std::uint32_t nMode, FileMount** ppMount,
                                          char16_t* pOut)
{
    if (!m_bHostPaths && (nMode & kFileModeHostPath) == 0) return kFileErrorUnresolvedPath;
    // Network shares do not exist on the host; such paths are refused.
    if (IsNetworkPath(path) || (IsSeparator(path[0]) && IsSeparator(path[1]))) return kFileErrorUnresolvedPath;
    char utf8[4 * kFilePathChars];
    if (WideToMultiByte(host::ECodePage::kUtf8, path, utf8, sizeof(utf8)) != kFileOk)
        return kFileErrorUnresolvedPath;
    std::string full;
    if (!host::GetFullWindowsPathName(utf8, full) || full.size() < 2 || full[1] != ':')
        return kFileErrorUnresolvedPath;
    std::int32_t code = kFileOk;
    FileDevice* const device =
        DeviceForDriveType(DriveTypeOfLetter(static_cast<unsigned char>(full[0])), kFileErrorUnresolvedPath, &code);
    if (device == nullptr) return kFileErrorUnresolvedPath;
    char16_t wide[kFilePathChars];
    if (!host::MultiByteToUtf16(host::ECodePage::kUtf8, full, wide, kFilePathChars))
        return kFileErrorUnresolvedPath;
    WideReplace(wide, u'\\', u'/');
    WideCopyN(pOut, wide, WideLength(wide));
    *ppMount = device->GetMount();
    return kFileOk;
}

std::int32_t FileService::SetCurrentDirectory(const char16_t* path)
{
    std::unique_lock lock(m_lock);
    if (!m_bActive) return kFileErrorNotActive;
    FileMount* mount = nullptr;
    char16_t directory[kFilePathChars];
    const std::int32_t code = ResolveLocked(path, &mount, directory, kFilePathChars, u'/');
    if (code != kFileOk) return code;
    const std::size_t length = WideLength(directory);
    if (length > 0 && directory[length - 1] == u'/') directory[length - 1] = u'\0';
    if (mount != nullptr) {
        host::CCriticalSectionGuard guard(mount->m_lock);
        WideCopyN(mount->m_szCurrentDirectory, directory, WideLength(directory));
    }
    m_pCurrentMount = mount;
    return kFileOk;
}

FileMount* FileService::GetCurrentMount()
{
    std::unique_lock lock(m_lock);
    return m_pCurrentMount;
}

} // namespace vexa
