#pragma once
// The registry, kept as one text file. The game and its launcher keep their
// display settings (and the game a few flags and options) as registry values
// under HKEY_CURRENT_USER\software\Ardenwork\GORV_DEMO; both programs read
// and write the same values. Here every key and value lives in
//
//     $XDG_CONFIG_HOME/Ardenwork/GORV_DEMO/registry.ini
//     (or $HOME/.config/Ardenwork/GORV_DEMO/registry.ini)
//
// and the calls below have the shape of the registry calls the game makes,
// with the same argument order, type numbers and error numbers, so that each
// call of the game maps to one call here.
//
// Sharing between programs: every call reads the file again (it is small),
// so a value one program writes is seen by the other at its next call. A
// change is a read-modify-write under an exclusive flock on "registry.ini.lock"
// beside the file; readers take the lock shared. The new contents go to a
// temporary file in the same folder, are flushed to disk and renamed over
// the old file, so a crash never leaves half a file behind.
//
// Text format (one line each; lines end with '\n', a '\r' before it is
// ignored):
//
//     ; comment             lines starting with ';' or '#' are comments
//     [HKEY_CURRENT_USER\software\Ardenwork\GORV_DEMO\Configs]
//     WIDTH=dword:00000780                    REG_DWORD: 1 to 8 hex digits
//     Title=sz:"GORVANE\tdemo \x82\xa0"       REG_SZ, see escapes below
//     Path=expand_sz:"%HOME%\\x"              REG_EXPAND_SZ, the same escapes
//     Block=hex:01,ff,20                      REG_BINARY: bytes in hex
//     Other=hex(7):41,00,00                   any other type number (in hex)
//
// A section line names a key by its full path: a root name (HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG),
// then the key names separated by '\'. A key exists when it has a section or
// a key below it has one. The values under a section belong to that key.
// Names (key names and value names) are written with %HH for '%', '[', ']',
// '\', '=', '"', ';', '#', space, control bytes and bytes 0x7F and above, so
// any name survives; '\' inside a key path is always the separator (a key
// name cannot hold one). A value name runs to the first '='; the empty name
// is the key's default value.
// String data is in double quotes with the escapes \\ \" \n \r \t and \xHH
// (exactly two hex digits) for every other byte below 0x20 and every byte
// 0x7F and above. The game's strings are CP932 bytes and are kept as bytes:
// nothing is converted. '=', ']' and the like need no escape inside quotes.
//
// Damage never stops the store: a line that does not parse is skipped (a
// value line under a bad section line with it) and the rest is read. The
// next write leaves the skipped lines out and says so on the debug output.
//
// Names compare without regard to ASCII case, as on Windows; a key keeps the
// case of its name as first created. Case folding steps over CP932
// double-byte characters, so a trail byte that looks like a Latin letter is
// never folded.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace host {

// Results: the platform's error numbers.
using RegResult = std::int32_t;
inline constexpr RegResult kRegOk = 0;
inline constexpr RegResult kRegFileNotFound = 2;      // no such key or value
inline constexpr RegResult kRegAccessDenied = 5;      // the key was opened without the right, or the file cannot be written
inline constexpr RegResult kRegInvalidHandle = 6;     // not an open key
inline constexpr RegResult kRegInvalidData = 13;      // the value has another type
inline constexpr RegResult kRegInvalidParameter = 87; // bad name, size or type
inline constexpr RegResult kRegMoreData = 234;        // the buffer is too small; the size says how much is needed

// Value types.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// Access rights asked for when a key is opened or created.
inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeySetValue = 0x0002;
inline constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyWrite = 0x20006;
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;

// Dispositions of CreateKey.
inline constexpr std::uint32_t kRegCreatedNewKey = 1;
inline constexpr std::uint32_t kRegOpenedExistingKey = 2;

// A key handle: a root below, or a key opened by OpenKey/CreateKey; 0 is
// none. It fits the 64-bit slot the game keeps for a key.
using RegKey = std::uint64_t;
inline constexpr RegKey kHkeyClassesRoot = 0x80000000;
inline constexpr RegKey kHkeyCurrentUser = 0x80000001;
inline constexpr RegKey kHkeyLocalMachine = 0x80000002;
inline constexpr RegKey kHkeyUsers = 0x80000003;
inline constexpr RegKey kHkeyCurrentConfig = 0x80000005;

// Largest value data kept (a larger SetValue is refused with 87); no caller
// stores more than a few bytes, and the bound keeps a damaged file from
// growing the store without end.
inline constexpr std::uint32_t kRegMaxDataSize = 1u << 20;

// The registry file of the current user: $XDG_CONFIG_HOME (when absolute),
// else $HOME/.config, then Ardenwork/GORV_DEMO/registry.ini. Empty when
// neither variable gives a folder.
std::filesystem::path DefaultRegistryPath();

// One registry file. Several objects on the same file (in one process or
// in several) see each other's changes at their next call. Every member is
// safe to call from any thread.
class CRegistryStore {
public:
    // A store on the given file. An empty path follows DefaultRegistryPath(),
    // looked up again each time a key is opened (a key keeps the file it was
    // opened in).
    explicit CRegistryStore(std::filesystem::path path = {});
    ~CRegistryStore();
    CRegistryStore(const CRegistryStore&) = delete;
    CRegistryStore& operator=(const CRegistryStore&) = delete;

    // Opens an existing key below the parent (a root or an open key). The
    // sub-key may hold several names separated by '\'; an empty sub-key
    // opens the parent again. 2 when the key does not exist, 87 for a bad
    // name (an empty part or a part over 255 bytes).
    RegResult OpenKey(RegKey parent, std::string_view subKey, std::uint32_t access, RegKey* result);

    // Opens the key, making it and every missing key on its way first. The
    // disposition (when asked for) says which happened. Needs the parent
    // opened with create-sub-key access when a key has to be made.
    RegResult CreateKey(RegKey parent, std::string_view subKey, std::uint32_t access, RegKey* result,
                        std::uint32_t* disposition);

    // Reads a value. type and data may be null; size may be null only when
    // data is. With data, *size is the buffer size on entry; on return it is
    // the size of the value (for a string, with its terminating zero byte).
    // A buffer that is too small gives 234 and the size needed; a null data
    // pointer gives 0 and the size.
    RegResult QueryValue(RegKey key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                         std::uint32_t* size);

    // A REG_DWORD value: 13 when the value has another type.
    RegResult ReadDword(RegKey key, std::string_view name, std::uint32_t* value);
    // A REG_SZ or REG_EXPAND_SZ value as its bytes, without the terminating
    // zero: 13 when the value has another type.
    RegResult ReadString(RegKey key, std::string_view name, std::string* value);

    // Writes a value. A REG_DWORD needs exactly 4 bytes (else 87); for
    // strings one terminating zero byte at the end of the data is dropped
    // (reading adds it back), every other byte is kept.
    RegResult SetValue(RegKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                       std::uint32_t size);
    RegResult WriteDword(RegKey key, std::string_view name, std::uint32_t value);
    RegResult WriteString(RegKey key, std::string_view name, std::string_view value);

    // Removes a value: 2 when there is none.
    RegResult DeleteValue(RegKey key, std::string_view name);

    // Closes an opened key (closing a root does nothing): 6 when the handle
    // is not open in this store.
    RegResult CloseKey(RegKey key);

private:
    struct SState;
    std::unique_ptr<SState> m_pState;
};

// The process's store on DefaultRegistryPath(), and the calls the game and
// the launcher make on it.
CRegistryStore& Registry();

RegResult OpenKey(RegKey parent, std::string_view subKey, std::uint32_t access, RegKey* result);
RegResult CreateKey(RegKey parent, std::string_view subKey, std::uint32_t access, RegKey* result,
                    std::uint32_t* disposition);
RegResult QueryValue(RegKey key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                     std::uint32_t* size);
RegResult ReadDword(RegKey key, std::string_view name, std::uint32_t* value);
RegResult ReadString(RegKey key, std::string_view name, std::string* value);
RegResult SetValue(RegKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                   std::uint32_t size);
RegResult WriteDword(RegKey key, std::string_view name, std::uint32_t value);
RegResult WriteString(RegKey key, std::string_view name, std::string_view value);
RegResult DeleteValue(RegKey key, std::string_view name);
RegResult CloseKey(RegKey key);

} // namespace host
