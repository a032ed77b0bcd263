#include "game/services/environment/Environment.h"

#include "game/services/baselib/GameFile.h"

#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/baselib/RegistryKey.h"
#include "game/services/environment/UserFolder.h"
#include "host/File.h"
#include "host/Registry.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>

namespace {

// Every key is opened or made with these rights, for reading and writing
// alike.
constexpr std::uint32_t kConfigKeyAccess = host::kKeyRead | host::kKeyCreateSubKey | host::kKeySetValue;

// How a registry value maps onto the stored settings.
enum class EConfigValue {
    Version, // "REG_VER": read and ignored, written as 1
    Adapter, // "ADAPTER_NO": not read (the field becomes 0), written from the field
    Number,  // a 32-bit field
    Cursor,  // "HW_CURSOR": a positive value is kept as 1
    Flag,    // one bit of the flag word, written as 0 or 1
};

struct SConfigValue {
    std::string_view m_szSubKey;
    std::string_view m_szName;
    EConfigValue m_eKind;
    std::int32_t GameSettings::*m_pField; // Adapter, Number, Cursor
    std::uint64_t m_nFlag;                // Flag
    std::int32_t m_nDefault;
    bool m_bDefaultIsPresentFlag; // Flag: the default is the bit as it stands
};

constexpr std::string_view kConfigs = kConfigSubKeyConfigs;

// In the order the registry is read and written; "CameraFar" comes last.
constexpr std::array<SConfigValue, 18> kConfigValues = {{
    {kConfigs, "REG_VER", EConfigValue::Version, nullptr, 0, 1, false},
    {kConfigs, "ADAPTER_NO", EConfigValue::Adapter, &GameSettings::m_nAdapterNo, 0, 0, false},
    {kConfigs, "OUTPUT_NO", EConfigValue::Number, &GameSettings::m_nOutputNo, 0, 0, false},
    {kConfigs, "WIDTH", EConfigValue::Number, &GameSettings::m_nWidth, 0, 1920, false},
    {kConfigs, "HEIGHT", EConfigValue::Number, &GameSettings::m_nHeight, 0, 1080, false},
    {kConfigs, "CG_QUALITY", EConfigValue::Number, &GameSettings::m_nGraphicsQuality, 0, 0, false},
    {kConfigs, "HW_CURSOR", EConfigValue::Cursor, &GameSettings::m_nHardwareCursor, 0, 0, false},
    {kConfigs, "WINDOW_MODE", EConfigValue::Number, &GameSettings::m_nWindowMode, 0, 0, false},
    {kConfigs, "CPU_CHECK", EConfigValue::Flag, nullptr, kSettingsFlagCpuCheck, 0, true},
    {kConfigs, "SYSTEMINFO", EConfigValue::Flag, nullptr, kSettingsFlagSystemInfo, 0, true},
    {kConfigs, "AUTOSAVE_DISABLE", EConfigValue::Flag, nullptr, kSettingsFlagAutosaveDisable, 0, true},
    {kConfigs, "FIRST_BOOT", EConfigValue::Flag, nullptr, kSettingsFlagFirstBoot, 0, true},
    {kConfigs, "INITIALIZE_BGM", EConfigValue::Flag, nullptr, kSettingsFlagBgm, 1, false},
    {kConfigs, "INITIALIZE_VOICE", EConfigValue::Flag, nullptr, kSettingsFlagVoice, 1, false},
    {kConfigs, "INITIALIZE_SE", EConfigValue::Flag, nullptr, kSettingsFlagSe, 1, false},
    {kConfigs, "MOVIE_PLAY", EConfigValue::Flag, nullptr, kSettingsFlagMoviePlay, 1, false},
    {kConfigs, "TUTORIAL_INDUCTION", EConfigValue::Flag, nullptr, kSettingsFlagTutorialInduction, 0, true},
    {kConfigSubKeyGameOption, "CameraFar", EConfigValue::Number, &GameSettings::m_nCameraFar, 0, 0, false},
}};

constexpr std::string_view kTutorialInductionValue = "TUTORIAL_INDUCTION";
// Read only by ReadGameConfiguration: non-zero raises the graphics quality.
constexpr std::string_view kDx10Value = "FL_DX10";
constexpr std::int32_t kDx10GraphicsQuality = 2;

// The camera distance class by graphics quality 0..3.
constexpr std::int32_t kCameraDistanceClasses[4] = {3, 3, 1, 0};
constexpr std::int32_t kDefaultCameraDistanceClass = 3;

// The sub-key below the game's key, made when missing.
std::int32_t OpenConfigurationSubKey(std::string_view subKey, RegistryKey& key)
{
    RegistryKey product;
    const std::int32_t nResult = OpenGameConfigurationKey(product);
    if (nResult != host::kRegOk) return nResult;
    return key.Create(product.Get(), subKey, kConfigKeyAccess, nullptr);
}

// The fields ApplyGameSettings compares: everything persisted with a game
// except the window mode, option 11, the cursor, option 40 and the extras.
bool DiffersInComparedFields(const GameSettings& a, const GameSettings& b)
{
    const auto Tie = [](const GameSettings& s) {
        return std::tie(s.m_nMessageWait, s.m_nOption4, s.m_nOption5, s.m_nOption6, s.m_nOption7,
                        s.m_nOption8, s.m_nOption43, s.m_nOption9, s.m_nOption10, s.m_nOption12,
                        s.m_nOption13, s.m_nOption14, s.m_nValueA, s.m_nValueB, s.m_nOption29, s.m_nOption37,
                        s.m_nOption38, s.m_nOption39, s.m_nOption44, s.m_nByteD, s.m_nValueE, s.m_nOption15,
                        s.m_nOption16, s.m_nOption17, s.m_nValueC, s.m_nFlags, s.m_nAdapterNo, s.m_nOutputNo,
                        s.m_nWidth, s.m_nHeight, s.m_nGraphicsQuality, s.m_nCameraFar);
    };
    return Tie(a) != Tie(b);
}

} // namespace

std::int32_t OpenGameConfigurationKey(RegistryKey& slot)
{
    // On the original platform HKEY_CURRENT_USER\software always exists; the
    // store starts empty, so it is made like the keys below it.
    RegistryKey software;
    std::int32_t nResult =
        software.Create(host::kHkeyCurrentUser, kConfigKeySoftware, kConfigKeyAccess, nullptr);
    if (nResult != host::kRegOk) return nResult;
    RegistryKey company;
    nResult = company.Create(software.Get(), kConfigKeyCompany, kConfigKeyAccess, nullptr);
    if (nResult != host::kRegOk) return nResult;
    return slot.Create(company.Get(), kConfigKeyProduct, kConfigKeyAccess, nullptr);
}

std::int32_t ReadConfigurationDword(std::string_view subKey, std::string_view name, std::int32_t nDefault)
{
    RegistryKey key;
    if (OpenConfigurationSubKey(subKey, key) != host::kRegOk) return nDefault;
    std::uint32_t nValue = 0;
    if (key.ReadDword(name, &nValue) != host::kRegOk) return nDefault;
    return static_cast<std::int32_t>(nValue);
}

bool WriteConfigurationDword(std::string_view subKey, std::string_view name, std::int32_t nValue)
{
    RegistryKey key;
    if (OpenConfigurationSubKey(subKey, key) != host::kRegOk) return false;
    return key.WriteDword(name, static_cast<std::uint32_t>(nValue)) == host::kRegOk;
}

std::int32_t CameraDistanceClassFromQuality(std::int32_t nQuality)
{
    if (nQuality < 0 || nQuality >= static_cast<std::int32_t>(std::size(kCameraDistanceClasses)))
        return kDefaultCameraDistanceClass;
    return kCameraDistanceClasses[nQuality];
}

void CEnvironment::ReadRegistry(bool bTutorialInduction)
{
    for (const SConfigValue& value : kConfigValues) {
        if (!bTutorialInduction && value.m_szName == kTutorialInductionValue) continue;
        switch (value.m_eKind) {
        case EConfigValue::Version:
            ReadConfigurationDword(value.m_szSubKey, value.m_szName, value.m_nDefault);
            break;
        case EConfigValue::Adapter:
            m_stored.*value.m_pField = 0;
            break;
        case EConfigValue::Number:
            m_stored.*value.m_pField =
                ReadConfigurationDword(value.m_szSubKey, value.m_szName, value.m_nDefault);
            break;
        case EConfigValue::Cursor: {
            const std::int32_t nCursor =
                ReadConfigurationDword(value.m_szSubKey, value.m_szName, value.m_nDefault);
            m_stored.*value.m_pField = nCursor > 0 ? 1 : nCursor;
            break;
        }
        case EConfigValue::Flag: {
            const std::int32_t nDefault =
                value.m_bDefaultIsPresentFlag ? (m_stored.HasFlag(value.m_nFlag) ? 1 : 0) : value.m_nDefault;
            m_stored.SetFlag(value.m_nFlag,
                             ReadConfigurationDword(value.m_szSubKey, value.m_szName, nDefault) != 0);
            break;
        }
        }
    }
}

void CEnvironment::WriteRegistry() const
{
    for (const SConfigValue& value : kConfigValues) {
        std::int32_t nValue = 1;
        if (value.m_eKind == EConfigValue::Flag)
            nValue = m_stored.HasFlag(value.m_nFlag) ? 1 : 0;
        else if (value.m_eKind != EConfigValue::Version)
            nValue = m_stored.*value.m_pField;
        WriteConfigurationDword(value.m_szSubKey, value.m_szName, nValue);
    }
}

std::int32_t CEnvironment::SaveOrLoadConfiguration(bool bWrite)
{
    if (bWrite)
        WriteRegistry();
    else
        ReadRegistry(true);
    return 1;
}

bool CEnvironment::ReadGameConfiguration(ArchiveStream& stream)
{
    if (stream.IsReading()) {
        ReadRegistry(false);
        m_stored.m_nOption4 = 2;
        m_stored.m_nOption5 = 2;
        m_stored.SetFlag(kSettingsFlagOption46, false);
        if (ReadConfigurationDword(kConfigSubKeyConfigs, kDx10Value, 0) != 0)
            m_stored.m_nGraphicsQuality = kDx10GraphicsQuality;
        m_stored.m_nCameraFar = CameraDistanceClassFromQuality(m_stored.m_nGraphicsQuality);
    } else {
        WriteRegistry();
    }
    m_bChanged = false;
    return stream.GetErrorCount() == 0;
}

std::int32_t CEnvironment::LoadConfiguration()
{
    const std::string path = GetOptionsFilePath();
    return LoadConfiguration(path, IsFileServiceReady());
}

std::int32_t CEnvironment::LoadConfiguration(std::string_view optionsFilePath, bool bFileServiceReady)
{
    baselib::CFile file;
    if (file.Open(std::string(optionsFilePath).c_str(), baselib::kFileOpenRead)) {
        ArchiveStream stream(kArchiveVersionCurrent);
        if (stream.OpenFile(&file, kArchiveModeRead, false, kArchiveBlockCapacity, kArchiveWholeFile) &&
            stream.DecompressBody() && ReadGameConfiguration(stream)) {
            ApplyStoredDisplayOptions();
            return 1;
        }
    }
    if (bFileServiceReady) {
        m_stored.m_nCameraFar = CameraDistanceClassFromQuality(m_stored.m_nGraphicsQuality);
        m_current = m_stored;
    }
    return 1;
}

void CEnvironment::ApplyStoredDisplayOptions()
{
    m_stored.m_nCameraFar = CameraDistanceClassFromQuality(m_stored.m_nGraphicsQuality);
    m_current = m_stored;
}

void CEnvironment::DumpEnvironment(baselib::CBaseLibLog& log) const
{
    const auto Bit = [this](std::uint64_t nFlag) { return m_current.HasFlag(nFlag) ? 1 : 0; };
    log.Printf("SCREENSIZE_CX %d\n", m_current.m_nWidth);
    log.Printf("SCREENSIZE_CY %d\n", m_current.m_nHeight);
    log.Printf("CG_QUALITY %d\n", m_current.m_nGraphicsQuality);
    log.Printf("WINDOW_MODE %d\n", m_current.m_nWindowMode);
    log.Printf("CPU_CHECK %d\n", Bit(kSettingsFlagCpuCheck));
    log.Printf("SYSTEMINFO %d\n", Bit(kSettingsFlagSystemInfo));
    log.Printf("AUTOSAVE_DISABLE %d\n", Bit(kSettingsFlagAutosaveDisable));
    log.Printf("FIRST_BOOT %d\n", Bit(kSettingsFlagFirstBoot));
    log.Printf("INITIALIZE_BGM %d\n", Bit(kSettingsFlagBgm));
    log.Printf("INITIALIZE_VOICE %d\n", Bit(kSettingsFlagVoice));
    log.Printf("INITIALIZE_SE %d\n", Bit(kSettingsFlagSe));
    log.Printf("MOVIE_PLAY %d\n", Bit(kSettingsFlagMoviePlay));
    log.Printf("TUTORIAL_INDUCTION %d\n", Bit(kSettingsFlagTutorialInduction));
    log.Flush();
}

void CEnvironment::DumpEnvironment() const
{
    DumpEnvironment(baselib::GetBaseLibLog());
}

bool CEnvironment::SerializeSettings(ArchiveStream& stream)
{
    if (stream.IsReading()) m_current = m_stored;
    GameSettings& s = m_current;
    stream.Serialize(s.m_nOption5);
    stream.Serialize(s.m_nOption6);
    stream.Serialize(s.m_nOption7);
    stream.Serialize(s.m_nOption37); // 1 byte
    stream.Serialize(s.m_nOption38); // 1 byte
    stream.Serialize(s.m_nOption39);
    stream.Serialize(s.m_nOption9);
    stream.Serialize(s.m_nOption10);
    stream.Serialize(s.m_nOption40);                               // 1 byte
    if (stream.GetVersion() >= kVersionOption44) stream.Serialize(s.m_nOption44);
    stream.SerializeArray(s.m_extraReals);
    stream.SerializeArray(s.m_extraInts);
    stream.Serialize(s.m_nExtraByte);
    return stream.GetErrorCount() == 0;
}

void CEnvironment::SetGameSettings(const GameSettings& settings)
{
    m_current = settings;
}

void CEnvironment::ApplyGameSettings(const GameSettings& settings)
{
    // The flag is only ever raised here; ReadGameConfiguration clears it.
    if (DiffersInComparedFields(settings, m_stored)) m_bChanged = true;
    m_stored = settings;
}

std::int32_t CEnvironment::GetMessageWaitLimit() const
{
    // Option 3 comes from the player's settings; an index outside the table
    // takes the nearest entry instead of reading past it.
    const std::int32_t nLast = static_cast<std::int32_t>(std::size(kMessageWaitLimits)) - 1;
    return kMessageWaitLimits[std::clamp(m_current.m_nMessageWait, 0, nLast)];
}

CEnvironment& GetEnvironment()
{
    static CEnvironment s_environment;
    return s_environment;
}

std::int32_t SaveOrLoadGameConfiguration(bool bWrite)
{
    return GetEnvironment().SaveOrLoadConfiguration(bWrite);
}

bool ReadGameConfiguration(ArchiveStream& stream)
{
    return GetEnvironment().ReadGameConfiguration(stream);
}
