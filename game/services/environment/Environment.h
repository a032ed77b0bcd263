#pragma once
// CEnvironment: the process-wide holder of the player's configuration. It
// keeps two GameSettings records: the current one, which the running game
// reads, and the stored one, which mirrors what is persisted in the registry
// (shared with the launcher, which writes the same values). Saves and
// scenarios carry the current settings' game options as the environment
// block (SerializeSettings).
//
// Registry values (all REG_DWORD) under
// HKEY_CURRENT_USER\software\Ardenwork\GORV_DEMO:
//
//   Configs\REG_VER             read and ignored (default 1); written as 1
//   Configs\ADAPTER_NO          not read (the adapter becomes 0); written
//   Configs\OUTPUT_NO           default 0
//   Configs\WIDTH, HEIGHT       default 1920, 1080
//   Configs\CG_QUALITY          default 0
//   Configs\HW_CURSOR           default 0; a positive value reads as 1
//   Configs\WINDOW_MODE         default 0
//   Configs\CPU_CHECK, SYSTEMINFO, AUTOSAVE_DISABLE, FIRST_BOOT,
//           TUTORIAL_INDUCTION  flags; default: the flag as it stands
//   Configs\INITIALIZE_BGM, INITIALIZE_VOICE, INITIALIZE_SE, MOVIE_PLAY
//                               flags; default 1
//   GameOption\CameraFar        camera distance class, default 0
//   Configs\FL_DX10             read only by ReadGameConfiguration, default 0
//
// A value that is missing, unreadable or of another type reads as its
// default; reading makes the keys when they are missing. Registry errors
// never reach the caller.
//
// Used from the main thread and the game-state threads without a lock: the
// settings change only on the main thread (start-up, the title and
// configuration screens, the window manager's mode switch).

#include "game/services/environment/GameSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

class ArchiveStream;
class RegistryKey;

namespace baselib {
class CBaseLibLog;
}

// Registry path below HKEY_CURRENT_USER and the two sub-keys.
inline constexpr std::string_view kConfigKeySoftware = "software";
inline constexpr std::string_view kConfigKeyCompany = "Ardenwork";
inline constexpr std::string_view kConfigKeyProduct = "GORV_DEMO";
inline constexpr std::string_view kConfigSubKeyConfigs = "Configs";
inline constexpr std::string_view kConfigSubKeyGameOption = "GameOption";

// Opens "software" under HKEY_CURRENT_USER and creates (opens or makes)
// "Ardenwork" and "GORV_DEMO" below it into the slot, with read,
// create-sub-key and set-value access. The registry's error number, 0 when
// the slot holds the key.
std::int32_t OpenGameConfigurationKey(RegistryKey& slot);
// The value under the sub-key (made when missing), or nDefault when the
// key or a 32-bit value cannot be had. Each call opens and closes its keys.
std::int32_t ReadConfigurationDword(std::string_view subKey, std::string_view name, std::int32_t nDefault);
// True when the value was written.
bool WriteConfigurationDword(std::string_view subKey, std::string_view name, std::int32_t nValue);

// The camera distance class that goes with a graphics quality: {3, 3, 1, 0}
// for qualities 0..3. The quality comes from the registry, which anyone can
// edit, so any other value gives the default class 3 instead of reading past
// the table.
std::int32_t CameraDistanceClassFromQuality(std::int32_t nQuality);

// CEnvironment::GetMessageWaitLimit's table, by option 3.
inline constexpr std::int32_t kMessageWaitLimits[4] = {0x7FFFFFFF, 60, 35, 15};

class CEnvironment {
public:
    // Both records at their defaults, the strings empty, the changed flag
    // and the 32-bit value 1.
    CEnvironment() = default;

    // Registry: without bWrite reads every value but "FL_DX10" into the
    // stored settings; with it writes them, "CameraFar" last. Returns 1.
    std::int32_t SaveOrLoadConfiguration(bool bWrite);

    // Reading stream: reads the registry like SaveOrLoadConfiguration(false)
    // but leaves "TUTORIAL_INDUCTION" alone, then sets stored options 4 and 5
    // to 2, clears the stored flag 0x80000, applies "FL_DX10" (non-zero: the
    // graphics quality becomes 2), takes the camera distance class from the
    // graphics quality and clears the changed flag. Writing stream: writes
    // the registry and clears the changed flag. True when the stream counts
    // no error. The stream's contents are neither read nor written: an
    // intact options file only decides that the registry is read again.
    bool ReadGameConfiguration(ArchiveStream& stream);

    // Once the game's systems start: when the options file opens, unpacks
    // and passes ReadGameConfiguration, ApplyStoredDisplayOptions; otherwise,
    // when the file service is ready, the stored camera distance class from
    // the graphics quality and the current settings a copy of the stored
    // ones. Returns 1. A missing or damaged options file only skips the
    // second registry read.
    std::int32_t LoadConfiguration();
    // The same with the options file's path and the file service's state
    // given by the caller.
    std::int32_t LoadConfiguration(std::string_view optionsFilePath, bool bFileServiceReady);

    // The stored camera distance class from the graphics quality; then the
    // current settings become a copy of the stored ones.
    void ApplyStoredDisplayOptions();

    // Writes the current display and flag values to the log and flushes it.
    void DumpEnvironment(baselib::CBaseLibLog& log) const;
    void DumpEnvironment() const;

    // The environment block of a save or scenario, read or written in the
    // stream's direction; reading first makes the current settings a copy of
    // the stored ones, so a field the block lacks (option 44 before version
    // 18) keeps its stored value. True when the stream counts no error.
    bool SerializeSettings(ArchiveStream& stream);

    // The current settings become a copy.
    void SetGameSettings(const GameSettings& settings);
    // Raises the changed flag when the given record differs from the stored
    // settings in a field that is persisted with a game (window mode, option
    // 11, the cursor, option 40 and the extra values are not compared); then
    // the stored settings become a copy.
    void ApplyGameSettings(const GameSettings& settings);

    const GameSettings& GetSettings() const { return m_current; }
    GameSettings& GetSettings() { return m_current; }
    GameSettings* GetStoredOptions() { return &m_stored; }
    const GameSettings* GetStoredOptions() const { return &m_stored; }

    // Options of the current settings.
    std::int32_t GetOption4() const { return m_current.m_nOption4; }
    std::int32_t GetOption5() const { return m_current.m_nOption5; }
    std::int32_t GetOption37() const { return m_current.m_nOption37; }
    std::int32_t GetOption38() const { return m_current.m_nOption38; }
    std::int32_t GetOption39() const { return m_current.m_nOption39; }
    std::int32_t GetOption43() const { return m_current.m_nOption43; }
    std::int32_t GetOption44() const { return m_current.m_nOption44; }
    // kMessageWaitLimits by option 3, the index clamped to 0..3.
    std::int32_t GetMessageWaitLimit() const;
    bool IsWindowMode0() const { return m_current.m_nWindowMode == 0; }
    bool IsWindowMode1() const { return m_current.m_nWindowMode == 1; }
    bool IsWindowMode2() const { return m_current.m_nWindowMode == 2; }
    bool IsMoviePlayOn() const { return m_current.HasFlag(kSettingsFlagMoviePlay); }
    // The tutorial induction flag of the stored settings.
    bool IsTutorialInductionOn() const { return m_stored.HasFlag(kSettingsFlagTutorialInduction); }
    void SetTutorialInduction(bool bOn) { m_stored.SetFlag(kSettingsFlagTutorialInduction, bOn); }

    // Something differs from what was persisted.
    bool IsChanged() const { return m_bChanged; }

    // The disaster option (0..3): 1 and 2 make disaster warnings and the
    // seasonal area event more frequent, 3 switches both off.
    // pending: its number among the game options is not yet mapped; it is
    // held with the running game only and is 0 (normal) at start.
    std::int32_t GetDisasterOption() const { return m_nDisasterOption; }
    void SetDisasterOption(std::int32_t nOption) { m_nDisasterOption = nOption; }
    // The captive treatment option (0..3): 2 makes the computer's rulers
    // readier to execute captives, 3 keeps them from executing any.
    // pending: its number among the game options is not yet mapped; it is
    // held with the running game only and is 0 (normal) at start.
    std::int32_t GetCaptiveTreatmentOption() const { return m_nCaptiveTreatmentOption; }
    void SetCaptiveTreatmentOption(std::int32_t nOption) { m_nCaptiveTreatmentOption = nOption; }

private:
    void ReadRegistry(bool bTutorialInduction);
    void WriteRegistry() const;

    GameSettings m_current;
    GameSettings m_stored;
    std::int32_t m_nDisasterOption = 0;
    std::int32_t m_nCaptiveTreatmentOption = 0;
    std::int32_t m_nValue = 1; // no operation of the environment reads it
    std::string m_szText1;
    std::string m_szText2;
    bool m_bChanged = true;
    std::string m_szText3;
};

// The process's environment, built on the first call (thread-safe) and
// destroyed at process exit.
CEnvironment& GetEnvironment();

// SaveOrLoadConfiguration and ReadGameConfiguration on the process's
// environment.
std::int32_t SaveOrLoadGameConfiguration(bool bWrite);
bool ReadGameConfiguration(ArchiveStream& stream);
