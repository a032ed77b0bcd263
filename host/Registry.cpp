#include "host/Registry.h"

#include "host/ByteOrder.h"
#include "host/DebugOutput.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;
// A file larger than this is read only up to here (the rest counts as
// skipped); the game's own file is a few hundred bytes.
constexpr std::size_t kMaxFileSize = 16u << 20;

struct SRootName {
    RegKey m_nKey;
    std::string_view m_szName;
};

constexpr std::array<SRootName, 5> kRoots = {{
    {kHkeyClassesRoot, "HKEY_CLASSES_ROOT"},
    {kHkeyCurrentUser, "HKEY_CURRENT_USER"},
    {kHkeyLocalMachine, "HKEY_LOCAL_MACHINE"},
    {kHkeyUsers, "HKEY_USERS"},
    {kHkeyCurrentConfig, "HKEY_CURRENT_CONFIG"},
}};

// ---------------------------------------------------------------------------
// Names

bool IsCp932LeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The form two names are compared in: ASCII letters lowered, the two bytes
// of a CP932 double-byte character kept as they are.
std::string FoldName(std::string_view name)
{
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (IsCp932LeadByte(byte) && i + 1 < name.size()) {
            folded.push_back(name[i]);
            folded.push_back(name[++i]);
        } else if (byte >= 'A' && byte <= 'Z') {
            folded.push_back(static_cast<char>(byte - 'A' + 'a'));
        } else {
            folded.push_back(name[i]);
        }
    }
    return folded;
}

bool NamesEqual(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && FoldName(a) == FoldName(b);
}

std::optional<std::string_view> RootName(RegKey key)
{
    for (const SRootName& root : kRoots) {
        if (root.m_nKey == key) return root.m_szName;
    }
    return std::nullopt;
}

std::optional<std::string_view> CanonicalRootName(std::string_view name)
{
    for (const SRootName& root : kRoots) {
        if (NamesEqual(root.m_szName, name)) return root.m_szName;
    }
    return std::nullopt;
}

// Splits "a\b\c" into its key names. A '\' that is the second byte of a
// CP932 character (as in "\x83\x5C") belongs to the name, as on Windows. An
// empty text gives no names; an empty name anywhere (a leading, doubled or
// trailing '\'), one over 255 bytes, or a character cut in half at the end
// fails.
bool SplitKeyPath(std::string_view subKey, std::vector<std::string>* parts)
{
    parts->clear();
    if (subKey.empty()) return true;
    std::string current;
    const auto finishPart = [&]() {
        if (current.empty() || current.size() > kMaxKeyNameLength) return false;
        parts->push_back(std::move(current));
        current.clear();
        return true;
    };
    for (std::size_t i = 0; i < subKey.size(); ++i) {
        const auto byte = static_cast<unsigned char>(subKey[i]);
        if (IsCp932LeadByte(byte)) {
            if (i + 1 >= subKey.size()) return false;
            current.push_back(subKey[i]);
            current.push_back(subKey[++i]);
        } else if (byte == '\\') {
            if (!finishPart()) return false;
        } else {
            current.push_back(subKey[i]);
        }
    }
    return finishPart();
}

std::string JoinKeyPath(const std::vector<std::string>& parts)
{
    std::string path;
    for (const std::string& part : parts) {
        if (!path.empty()) path.push_back('\\');
        path += part;
    }
    return path;
}

// ---------------------------------------------------------------------------
// Text form

constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two hex digits at text[at] as one byte; -1 when they are not.
int HexByte(std::string_view text, std::size_t at)
{
    if (at + 2 > text.size()) return -1;
    const int high = HexValue(text[at]);
    const int low = HexValue(text[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

void AppendHexByte(std::string& out, unsigned char byte)
{
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0xF]);
}

bool NameByteNeedsEscape(unsigned char byte)
{
    if (byte <= 0x20 || byte >= 0x7F) return true;
    return std::strchr("%[]\\=\";#", byte) != nullptr;
}

std::string EncodeName(std::string_view name)
{
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (NameByteNeedsEscape(byte)) {
            out.push_back('%');
            AppendHexByte(out, byte);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Undoes EncodeName; other bytes are taken as they stand, so a name typed
// by hand need not be escaped. A '%' without two hex digits fails.
bool DecodeName(std::string_view text, std::string* name)
{
    name->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            name->push_back(text[i]);
            continue;
        }
        const int byte = HexByte(text, i + 1);
        if (byte < 0) return false;
        name->push_back(static_cast<char>(byte));
        i += 2;
    }
    return true;
}

std::string EncodeString(std::string_view bytes)
{
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20 || byte >= 0x7F) {
                out += "\\x";
                AppendHexByte(out, byte);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
    return out;
}

// Reads a quoted string that must fill the whole text.
bool DecodeString(std::string_view text, std::string* bytes)
{
    bytes->clear();
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
    const std::string_view body = text.substr(1, text.size() - 2);
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '"') return false; // an unescaped quote inside: not one string
        if (c != '\\') {
            bytes->push_back(c);
            continue;
        }
        if (++i >= body.size()) return false;
        switch (body[i]) {
        case '\\': bytes->push_back('\\'); break;
        case '"': bytes->push_back('"'); break;
        case 'n': bytes->push_back('\n'); break;
        case 'r': bytes->push_back('\r'); break;
        case 't': bytes->push_back('\t'); break;
        case 'x': {
            const int byte = HexByte(body, i + 1);
            if (byte < 0) return false;
            bytes->push_back(static_cast<char>(byte));
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

std::string EncodeHexList(std::string_view bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) out.push_back(',');
        AppendHexByte(out, static_cast<unsigned char>(bytes[i]));
    }
    return out;
}

bool DecodeHexList(std::string_view text, std::string* bytes)
{
    bytes->clear();
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const int byte = HexByte(text, i);
        if (byte < 0) return false;
        if (i + 2 < text.size() && text[i + 2] != ',') return false;
        if (i + 2 == text.size() - 1) return false; // a trailing comma
        bytes->push_back(static_cast<char>(byte));
    }
    return true;
}

std::optional<std::uint32_t> ParseHexNumber(std::string_view text)
{
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = HexValue(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// ---------------------------------------------------------------------------
// The contents of the file

struct SValue {
    std::string m_szName;
    std::uint32_t m_nType = kRegNone;
    std::string m_data; // the stored bytes (a string without its terminator)
};

struct SKey {
    std::string m_szPath; // root and key names as first created, '\' between
    std::vector<SValue> m_values;

    SValue* Find(std::string_view name)
    {
        for (SValue& value : m_values) {
            if (NamesEqual(value.m_szName, name)) return &value;
        }
        return nullptr;
    }
};

struct SImage {
    std::map<std::string, SKey> m_keys; // by folded path
    int m_nSkippedLines = 0;

    const SKey* Find(std::string_view path) const
    {
        const auto it = m_keys.find(FoldName(path));
        return it == m_keys.end() ? nullptr : &it->second;
    }
    SKey* Find(std::string_view path)
    {
        const auto it = m_keys.find(FoldName(path));
        return it == m_keys.end() ? nullptr : &it->second;
    }

    // A root always exists; every other key has an entry (the entries of
    // the keys on the way to a key are made with it).
    bool Exists(std::string_view path) const
    {
        return path.find('\\') == std::string_view::npos || Find(path) != nullptr;
    }

    // Makes the key of the given names and each key on its way; names of
    // keys that exist keep their stored case. Returns the key.
    SKey& Add(const std::vector<std::string>& parts)
    {
        std::string path;
        SKey* key = nullptr;
        for (const std::string& part : parts) {
            std::string candidate = path.empty() ? part : path + '\\' + part;
            SKey& entry = m_keys[FoldName(candidate)];
            if (entry.m_szPath.empty()) entry.m_szPath = std::move(candidate);
            path = entry.m_szPath;
            key = &entry;
        }
        return *key;
    }
};

std::vector<std::string> SplitStoredPath(std::string_view path)
{
    std::vector<std::string> parts;
    SplitKeyPath(path, &parts);
    return parts;
}

bool ParseSectionLine(std::string_view line, std::vector<std::string>* parts)
{
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    std::vector<std::string> encoded;
    if (!SplitKeyPath(line.substr(1, line.size() - 2), &encoded) || encoded.empty()) return false;
    parts->clear();
    for (const std::string& text : encoded) {
        std::string name;
        std::vector<std::string> single;
        if (!DecodeName(text, &name) || !SplitKeyPath(name, &single) || single.size() != 1) return false;
        parts->push_back(std::move(name));
    }
    const std::optional<std::string_view> root = CanonicalRootName((*parts)[0]);
    if (!root) return false;
    (*parts)[0] = std::string(*root);
    return true;
}

bool ParseValueLine(std::string_view line, SValue* value)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    if (!DecodeName(line.substr(0, equals), &value->m_szName)) return false;
    if (value->m_szName.size() > kMaxValueNameLength) return false;
    const std::string_view data = line.substr(equals + 1);
    const auto startsWith = [&](std::string_view prefix) { return data.substr(0, prefix.size()) == prefix; };
    if (startsWith("dword:")) {
        const std::optional<std::uint32_t> number = ParseHexNumber(data.substr(6));
        if (!number) return false;
        value->m_nType = kRegDword;
        value->m_data.assign(4, '\0');
        host::StoreU32Le(reinterpret_cast<std::uint8_t*>(value->m_data.data()), *number);
        return true;
    }
    if (startsWith("sz:")) {
        value->m_nType = kRegSz;
        return DecodeString(data.substr(3), &value->m_data);
    }
    if (startsWith("expand_sz:")) {
        value->m_nType = kRegExpandSz;
        return DecodeString(data.substr(10), &value->m_data);
    }
    if (startsWith("hex:")) {
        value->m_nType = kRegBinary;
        return DecodeHexList(data.substr(4), &value->m_data);
    }
    if (startsWith("hex(")) {
        const std::size_t close = data.find("):");
        if (close == std::string_view::npos) return false;
        const std::optional<std::uint32_t> type = ParseHexNumber(data.substr(4, close - 4));
        if (!type) return false;
        value->m_nType = *type;
        if (!DecodeHexList(data.substr(close + 2), &value->m_data)) return false;
        // A dword written in the general form still has to be four bytes.
        return *type != kRegDword || value->m_data.size() == 4;
    }
    return false;
}

SImage ParseImage(std::string_view text)
{
    SImage image;
    SKey* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;

        if (line.front() == '[') {
            std::vector<std::string> parts;
            if (ParseSectionLine(line, &parts)) {
                current = &image.Add(parts);
            } else {
                current = nullptr;
                ++image.m_nSkippedLines;
            }
            continue;
        }
        SValue value;
        if (current == nullptr || !ParseValueLine(line, &value) || value.m_data.size() > kRegMaxDataSize) {
            ++image.m_nSkippedLines;
            continue;
        }
        if (SValue* existing = current->Find(value.m_szName)) {
            existing->m_nType = value.m_nType;
            existing->m_data = std::move(value.m_data);
        } else {
            current->m_values.push_back(std::move(value));
        }
    }
    return image;
}

std::string FormatValueLine(const SValue& value)
{
    std::string line = EncodeName(value.m_szName);
    line.push_back('=');
    switch (value.m_nType) {
    case kRegDword: {
        // A dword value always holds its four bytes (SetValue and the parser check it).
        const std::uint32_t number = host::LoadU32Le(reinterpret_cast<const std::uint8_t*>(value.m_data.data()));
        line += "dword:";
        for (int shift = 28; shift >= 0; shift -= 4) line.push_back(kHexDigits[(number >> shift) & 0xF]);
        break;
    }
    case kRegSz: line += "sz:" + EncodeString(value.m_data); break;
    case kRegExpandSz: line += "expand_sz:" + EncodeString(value.m_data); break;
    case kRegBinary: line += "hex:" + EncodeHexList(value.m_data); break;
    default: {
        line += "hex(";
        std::string type;
        std::uint32_t number = value.m_nType;
        do {
            type.insert(type.begin(), kHexDigits[number & 0xF]);
            number >>= 4;
        } while (number != 0);
        line += type + "):" + EncodeHexList(value.m_data);
    }
    }
    line.push_back('\n');
    return line;
}

std::string FormatImage(const SImage& image)
{
    std::string text =
        "; Registry keys and values of GORV_DEMO, shared by the game and its launcher.\n"
        "; [key path], then one value a line: name=dword:hex digits, name=sz:\"text\",\n"
        "; name=hex:bytes or name=hex(type):bytes. Names escape bytes as %HH; texts use\n"
        "; \\\\ \\\" \\n \\r \\t and \\xHH.\n";
    for (const auto& [folded, key] : image.m_keys) {
        // A key without values needs no section of its own when a key below
        // it has one (a section makes the keys on its way).
        if (key.m_values.empty()) {
            const auto below = image.m_keys.lower_bound(folded + '\\');
            if (below != image.m_keys.end() && below->first.compare(0, folded.size() + 1, folded + '\\') == 0) {
                continue;
            }
            if (folded.find('\\') == std::string::npos) continue; // a root always exists
        }
        text += "\n[";
        bool first = true;
        for (const std::string& part : SplitStoredPath(key.m_szPath)) {
            if (!first) text.push_back('\\');
            text += first ? part : EncodeName(part);
            first = false;
        }
        text += "]\n";
        for (const SValue& value : key.m_values) text += FormatValueLine(value);
    }
    return text;
}

// ---------------------------------------------------------------------------
// The file

class CFd {
public:
    explicit CFd(int fd = -1) : m_nFd(fd) {}
    ~CFd()
    {
        if (m_nFd >= 0) ::close(m_nFd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_nFd; }

private:
    int m_nFd;
};

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Reads the file into an image; a missing file (or folder) is an empty
// registry. No lock is needed: the file is only ever replaced whole.
RegResult ReadImage(const std::filesystem::path& path, SImage* image)
{
    *image = SImage();
    if (path.empty()) return kRegOk;
    const CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return errno == ENOENT || errno == ENOTDIR ? kRegOk : kRegAccessDenied;
    std::string text;
    char buffer[16384];
    while (text.size() < kMaxFileSize) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return kRegAccessDenied;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    bool cut = false;
    if (text.size() > kMaxFileSize) {
        text.resize(kMaxFileSize);
        cut = true;
    }
    *image = ParseImage(text);
    if (cut) ++image->m_nSkippedLines;
    return kRegOk;
}

// Replaces the file by the image: a temporary file in the same folder,
// flushed to disk, renamed over the old one, and the folder flushed so the
// rename itself survives a power cut.
RegResult WriteImage(const std::filesystem::path& path, const SImage& image)
{
    if (image.m_nSkippedLines > 0) {
        DebugOutput("registry: " + std::to_string(image.m_nSkippedLines) + " unreadable line(s) of " +
                    path.string() + " left out on rewrite\n");
    }
    const std::string text = FormatImage(image);
    std::string temporary = path.string() + ".tmp-XXXXXX";
    const CFd fd(::mkstemp(temporary.data()));
    if (fd.Get() < 0) return kRegAccessDenied;
    if (!WriteAll(fd.Get(), text) || ::fsync(fd.Get()) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return kRegAccessDenied;
    }
    const CFd folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) ::fsync(folder.Get());
    return kRegOk;
}

// Holds the exclusive lock of a registry file (its ".lock" companion) while
// it lives; the folder is made when missing.
class CWriteLock {
public:
    explicit CWriteLock(const std::filesystem::path& path)
    {
        if (path.empty()) return;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        const std::string lockPath = path.string() + ".lock";
        m_nFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_nFd < 0) return;
        while (::flock(m_nFd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_nFd);
                m_nFd = -1;
                return;
            }
        }
    }
    ~CWriteLock()
    {
        if (m_nFd >= 0) ::close(m_nFd); // closing releases the lock
    }
    CWriteLock(const CWriteLock&) = delete;
    CWriteLock& operator=(const CWriteLock&) = delete;

    bool IsHeld() const { return m_nFd >= 0; }

private:
    int m_nFd = -1;
};

// Handles of opened keys are unique in the process, so a key of one store
// handed to another is refused rather than taken for a key of its own.
std::atomic<RegKey> g_nextHandle{0x100};

} // namespace

// ---------------------------------------------------------------------------

std::filesystem::path DefaultRegistryPath()
{
    std::filesystem::path config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') return {};
        config = std::filesystem::path(home) / ".config";
    }
    return config / "Ardenwork" / "GORV_DEMO" / "registry.ini";
}

struct CRegistryStore::SState {
    struct SHandle {
        std::filesystem::path m_file;
        std::string m_szPath; // root and key names
        std::uint32_t m_nAccess = 0;
    };

    std::filesystem::path m_fixedPath;
    std::mutex m_mutex; // guards m_handles
    std::map<RegKey, SHandle> m_handles;

    std::filesystem::path FilePath() const { return m_fixedPath.empty() ? DefaultRegistryPath() : m_fixedPath; }

    std::optional<SHandle> Resolve(RegKey key)
    {
        if (const std::optional<std::string_view> root = RootName(key)) {
            return SHandle{FilePath(), std::string(*root), kKeyAllAccess};
        }
        std::lock_guard lock(m_mutex);
        const auto it = m_handles.find(key);
        if (it == m_handles.end()) return std::nullopt;
        return it->second;
    }

    RegKey AddHandle(SHandle handle)
    {
        const RegKey key = g_nextHandle.fetch_add(1);
        std::lock_guard lock(m_mutex);
        m_handles.emplace(key, std::move(handle));
        return key;
    }
};

CRegistryStore::CRegistryStore(std::filesystem::path path) : m_pState(std::make_unique<SState>())
{
    m_pState->m_fixedPath = std::move(path);
}

CRegistryStore::~CRegistryStore() = default;

RegResult CRegistryStore::OpenKey(RegKey parent, std::string_view subKey, std::uint32_t access, RegKey* result)
{
    if (result == nullptr) return kRegInvalidParameter;
    const std::optional<SState::SHandle> base = m_pState->Resolve(parent);
    if (!base) return kRegInvalidHandle;
    std::vector<std::string> parts;
    if (!SplitKeyPath(subKey, &parts)) return kRegInvalidParameter;

    SImage image;
    if (const RegResult read = ReadImage(base->m_file, &image); read != kRegOk) return read;
    std::string path = base->m_szPath;
    for (const std::string& part : parts) path += '\\' + part;
    if (!image.Exists(path)) return kRegFileNotFound;
    if (const SKey* key = image.Find(path)) path = key->m_szPath;
    *result = m_pState->AddHandle({base->m_file, std::move(path), access});
    return kRegOk;
}

RegResult CRegistryStore::CreateKey(RegKey parent, std::string_view subKey, std::uint32_t access, RegKey* result,
                                    std::uint32_t* disposition)
{
    if (result == nullptr) return kRegInvalidParameter;
    const std::optional<SState::SHandle> base = m_pState->Resolve(parent);
    if (!base) return kRegInvalidHandle;
    std::vector<std::string> parts = SplitStoredPath(base->m_szPath);
    std::vector<std::string> added;
    if (!SplitKeyPath(subKey, &added)) return kRegInvalidParameter;
    parts.insert(parts.end(), added.begin(), added.end());
    const std::string path = JoinKeyPath(parts);

    SImage image;
    if (const RegResult read = ReadImage(base->m_file, &image); read != kRegOk) return read;
    std::uint32_t outcome = kRegOpenedExistingKey;
    std::string storedPath = path;
    if (!image.Exists(path)) {
        if ((base->m_nAccess & kKeyCreateSubKey) == 0 || base->m_file.empty()) return kRegAccessDenied;
        const CWriteLock lock(base->m_file);
        if (!lock.IsHeld()) return kRegAccessDenied;
        // Read again under the lock: another program may have made it since.
        if (const RegResult read = ReadImage(base->m_file, &image); read != kRegOk) return read;
        if (!image.Exists(path)) {
            storedPath = image.Add(parts).m_szPath;
            if (const RegResult written = WriteImage(base->m_file, image); written != kRegOk) return written;
            outcome = kRegCreatedNewKey;
        }
    }
    if (outcome == kRegOpenedExistingKey) {
        if (const SKey* key = image.Find(path)) storedPath = key->m_szPath;
    }
    *result = m_pState->AddHandle({base->m_file, std::move(storedPath), access});
    if (disposition != nullptr) *disposition = outcome;
    return kRegOk;
}

RegResult CRegistryStore::QueryValue(RegKey key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                                     std::uint32_t* size)
{
    if (data != nullptr && size == nullptr) return kRegInvalidParameter;
    const std::optional<SState::SHandle> handle = m_pState->Resolve(key);
    if (!handle) return kRegInvalidHandle;
    if ((handle->m_nAccess & kKeyQueryValue) == 0) return kRegAccessDenied;

    SImage image;
    if (const RegResult read = ReadImage(handle->m_file, &image); read != kRegOk) return read;
    SKey* stored = image.Find(handle->m_szPath);
    const SValue* value = stored == nullptr ? nullptr : stored->Find(name);
    if (value == nullptr) return kRegFileNotFound;

    const bool isString = value->m_nType == kRegSz || value->m_nType == kRegExpandSz;
    const auto needed = static_cast<std::uint32_t>(value->m_data.size() + (isString ? 1 : 0));
    if (type != nullptr) *type = value->m_nType;
    if (data == nullptr) {
        if (size != nullptr) *size = needed;
        return kRegOk;
    }
    const std::uint32_t room = *size;
    *size = needed;
    if (room < needed) return kRegMoreData;
    std::memcpy(data, value->m_data.data(), value->m_data.size());
    if (isString) data[value->m_data.size()] = 0;
    return kRegOk;
}

RegResult CRegistryStore::ReadDword(RegKey key, std::string_view name, std::uint32_t* value)
{
    if (value == nullptr) return kRegInvalidParameter;
    std::uint32_t type = kRegNone;
    std::uint8_t bytes[4] = {};
    std::uint32_t size = sizeof bytes;
    const RegResult result = QueryValue(key, name, &type, bytes, &size);
    if (result != kRegOk && result != kRegMoreData) return result;
    if (type != kRegDword) return kRegInvalidData;
    *value = host::LoadU32Le(bytes);
    return kRegOk;
}

RegResult CRegistryStore::ReadString(RegKey key, std::string_view name, std::string* value)
{
    if (value == nullptr) return kRegInvalidParameter;
    std::uint32_t type = kRegNone;
    std::uint32_t size = 0;
    RegResult result = QueryValue(key, name, &type, nullptr, &size);
    if (result != kRegOk) return result;
    if (type != kRegSz && type != kRegExpandSz) return kRegInvalidData;
    // The value may grow between the two reads (another program writes
    // it); ask again with the new size a few times.
    std::vector<std::uint8_t> buffer;
    for (int attempt = 0; attempt < 8; ++attempt) {
        buffer.resize(size);
        result = QueryValue(key, name, &type, buffer.data(), &size);
        if (result != kRegMoreData) break;
    }
    if (result != kRegOk) return result;
    if (type != kRegSz && type != kRegExpandSz) return kRegInvalidData;
    value->assign(reinterpret_cast<const char*>(buffer.data()), size > 0 ? size - 1 : 0);
    return kRegOk;
}

RegResult CRegistryStore::SetValue(RegKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                                   std::uint32_t size)
{
    if (data == nullptr && size != 0) return kRegInvalidParameter;
    if (size > kRegMaxDataSize || name.size() > kMaxValueNameLength) return kRegInvalidParameter;
    if (type == kRegDword && size != 4) return kRegInvalidParameter;
    const std::optional<SState::SHandle> handle = m_pState->Resolve(key);
    if (!handle) return kRegInvalidHandle;
    if ((handle->m_nAccess & kKeySetValue) == 0 || handle->m_file.empty()) return kRegAccessDenied;

    std::string bytes(reinterpret_cast<const char*>(data), size);
    if ((type == kRegSz || type == kRegExpandSz) && !bytes.empty() && bytes.back() == '\0') bytes.pop_back();

    const CWriteLock lock(handle->m_file);
    if (!lock.IsHeld()) return kRegAccessDenied;
    SImage image;
    if (const RegResult read = ReadImage(handle->m_file, &image); read != kRegOk) return read;
    // A key removed from the file behind an open handle comes back.
    SKey& stored = image.Add(SplitStoredPath(handle->m_szPath));
    if (SValue* existing = stored.Find(name)) {
        if (existing->m_nType == type && existing->m_data == bytes && image.m_nSkippedLines == 0) return kRegOk;
        existing->m_nType = type;
        existing->m_data = std::move(bytes);
    } else {
        stored.m_values.push_back({std::string(name), type, std::move(bytes)});
    }
    return WriteImage(handle->m_file, image);
}

RegResult CRegistryStore::WriteDword(RegKey key, std::string_view name, std::uint32_t value)
{
    std::uint8_t bytes[4];
    host::StoreU32Le(bytes, value);
    return SetValue(key, name, kRegDword, bytes, sizeof bytes);
}

RegResult CRegistryStore::WriteString(RegKey key, std::string_view name, std::string_view value)
{
    if (value.size() > kRegMaxDataSize) return kRegInvalidParameter;
    return SetValue(key, name, kRegSz, reinterpret_cast<const std::uint8_t*>(value.data()),
                    static_cast<std::uint32_t>(value.size()));
}

RegResult CRegistryStore::DeleteValue(RegKey key, std::string_view name)
{
    const std::optional<SState::SHandle> handle = m_pState->Resolve(key);
    if (!handle) return kRegInvalidHandle;
    if ((handle->m_nAccess & kKeySetValue) == 0) return kRegAccessDenied;
    if (handle->m_file.empty()) return kRegFileNotFound;

    const CWriteLock lock(handle->m_file);
    if (!lock.IsHeld()) return kRegAccessDenied;
    SImage image;
    if (const RegResult read = ReadImage(handle->m_file, &image); read != kRegOk) return read;
    SKey* stored = image.Find(handle->m_szPath);
    if (stored == nullptr) return kRegFileNotFound;
    const auto it = std::find_if(stored->m_values.begin(), stored->m_values.end(),
                                 [&](const SValue& value) { return NamesEqual(value.m_szName, name); });
    if (it == stored->m_values.end()) return kRegFileNotFound;
    stored->m_values.erase(it);
    return WriteImage(handle->m_file, image);
}

RegResult CRegistryStore::CloseKey(RegKey key)
{
    if (RootName(key)) return kRegOk;
    std::lock_guard lock(m_pState->m_mutex);
    return m_pState->m_handles.erase(key) == 1 ? kRegOk : kRegInvalidHandle;
}

// ---------------------------------------------------------------------------

CRegistryStore& Registry()
{
    static CRegistryStore store;
    return store;
}

RegResult OpenKey(RegKey parent, std::string_view subKey, std::uint32_t access, RegKey* result)
{
    return Registry().OpenKey(parent, subKey, access, result);
}

RegResult CreateKey(RegKey parent, std::string_view subKey, std::uint32_t access, RegKey* result,
                    std::uint32_t* disposition)
{
    return Registry().CreateKey(parent, subKey, access, result, disposition);
}

RegResult QueryValue(RegKey key, std::string_view name, std::uint32_t* type, std::uint8_t* data, std::uint32_t* size)
{
    return Registry().QueryValue(key, name, type, data, size);
}

RegResult ReadDword(RegKey key, std::string_view name, std::uint32_t* value)
{
    return Registry().ReadDword(key, name, value);
}

RegResult ReadString(RegKey key, std::string_view name, std::string* value)
{
    return Registry().ReadString(key, name, value);
}

RegResult SetValue(RegKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data, std::uint32_t size)
{
    return Registry().SetValue(key, name, type, data, size);
}

RegResult WriteDword(RegKey key, std::string_view name, std::uint32_t value)
{
    return Registry().WriteDword(key, name, value);
}

RegResult WriteString(RegKey key, std::string_view name, std::string_view value)
{
    return Registry().WriteString(key, name, value);
}

RegResult DeleteValue(RegKey key, std::string_view name)
{
    return Registry().DeleteValue(key, name);
}

RegResult CloseKey(RegKey key)
{
    return Registry().CloseKey(key);
}

} // namespace host
