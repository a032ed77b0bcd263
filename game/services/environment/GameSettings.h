#pragma once
// GameSettings: the player's configuration (display mode and size, graphics
// quality, cursor, sound start-up switches) and the options chosen when a
// game starts. The environment keeps a current and a stored copy; the rest of
// the game reads single values by option number through GetEnvironmentValue
// and changes them through GameSettings::SetOption.
//
// Option numbers that have no field (30, 34, 41, 45, 47 and every number
// from 49 on, and negative numbers) are ignored by SetOption and read as -1.

#include <array>
#include <cstdint>

// Bits of the flag word and the registry value each one mirrors.
inline constexpr std::uint64_t kSettingsFlagBgm = 0x1;              // "INITIALIZE_BGM", option 21
inline constexpr std::uint64_t kSettingsFlagSe = 0x2;               // "INITIALIZE_SE", option 22
inline constexpr std::uint64_t kSettingsFlagVoice = 0x4;            // "INITIALIZE_VOICE", option 23
inline constexpr std::uint64_t kSettingsFlagMoviePlay = 0x8;        // "MOVIE_PLAY", option 24
inline constexpr std::uint64_t kSettingsFlagFirstBoot = 0x10;       // "FIRST_BOOT", option 28 (set only)
inline constexpr std::uint64_t kSettingsFlagCpuCheck = 0x20;        // "CPU_CHECK", option 31
inline constexpr std::uint64_t kSettingsFlagSystemInfo = 0x40;      // "SYSTEMINFO", option 32
inline constexpr std::uint64_t kSettingsFlagAutosaveDisable = 0x80; // "AUTOSAVE_DISABLE", no option
inline constexpr std::uint64_t kSettingsFlagOption33 = 0x200;
inline constexpr std::uint64_t kSettingsFlagOption26 = 0x400;
inline constexpr std::uint64_t kSettingsFlagOption27 = 0x800;
inline constexpr std::uint64_t kSettingsFlagOption35 = 0x1000;
inline constexpr std::uint64_t kSettingsFlagOption36 = 0x4000;
inline constexpr std::uint64_t kSettingsFlagOption42 = 0x8000;
inline constexpr std::uint64_t kSettingsFlagOption46 = 0x80000;           // option 46 only clears it
inline constexpr std::uint64_t kSettingsFlagTutorialInduction = 0x200000; // "TUTORIAL_INDUCTION", option 48

// BGM, SE, voice and movies on, CPU check, system information and option 36.
inline constexpr std::uint64_t kSettingsFlagsDefault = 0x406F;

// Option numbers with a meaning of their own.
inline constexpr std::int32_t kOptionWindowSize = 0;  // height << 16 | width
inline constexpr std::int32_t kOptionMessageWait = 3; // index of the message wait limit
inline constexpr std::int32_t kOptionAlwaysTwo = 5;   // stores and reads 2 whatever is given
inline constexpr std::int32_t kOptionGraphicsQuality = 18;
inline constexpr std::int32_t kOptionHardwareCursor = 19;
inline constexpr std::int32_t kOptionCameraFar = 20;
inline constexpr std::int32_t kOptionWindowMode = 25;
inline constexpr std::int32_t kOptionFirstBoot = 28;
inline constexpr std::int32_t kOptionClearsFlag46 = 46;
// The value GetEnvironmentValue gives for an option without a readable field.
inline constexpr std::int32_t kOptionNone = -1;

struct GameSettings {
    // The defaults; the flag word is kSettingsFlagsDefault.
    GameSettings() = default;

    // Stores the value in the option's field: option 0 splits it (low 16
    // bits width, high 16 bits height); option 5 always stores 2; options
    // 37, 38 and 40 store 1 for any non-zero value; flag options set their
    // bit for a non-zero value and clear it for 0; option 46 clears its bit
    // whatever the value. Options without a field are ignored.
    void SetOption(std::int32_t nOption, std::int32_t nValue);

    // The seven extra values of a game (a new game clears them all).
    void SetExtraValues(float fReal1, float fReal2, float fReal3, std::int32_t nInt1, std::int32_t nInt2,
                        std::int32_t nInt3, std::int32_t nInt4);

    bool HasFlag(std::uint64_t nFlag) const { return (m_nFlags & nFlag) != 0; }
    // Sets the bits for true, clears them for false.
    void SetFlag(std::uint64_t nFlag, bool bOn) { m_nFlags = bOn ? (m_nFlags | nFlag) : (m_nFlags & ~nFlag); }

    friend bool operator==(const GameSettings&, const GameSettings&) = default;

    std::int32_t m_nWindowMode = 1; // option 25, "WINDOW_MODE"
    std::int32_t m_nOption29 = 0;
    std::int32_t m_nWidth = 1920;    // option 0, low 16 bits; "WIDTH"
    std::int32_t m_nHeight = 1080;   // option 0, high 16 bits; "HEIGHT"
    std::int32_t m_nAdapterNo = 0;   // option 1, "ADAPTER_NO"
    std::int32_t m_nOutputNo = 0;    // option 2, "OUTPUT_NO"
    std::int32_t m_nMessageWait = 0; // option 3, index of CEnvironment::GetMessageWaitLimit
    std::int32_t m_nOption4 = 2;
    std::int32_t m_nOption5 = 2; // always 2
    std::int32_t m_nOption6 = 0;
    std::int32_t m_nOption7 = 1;
    std::int32_t m_nOption8 = 0;
    std::int32_t m_nOption43 = 1;
    std::int32_t m_nOption9 = 0;
    std::int32_t m_nOption10 = 1;
    std::int32_t m_nOption11 = 1;
    std::int32_t m_nOption12 = 0;
    std::int32_t m_nOption13 = 0;
    std::int32_t m_nOption14 = 0;
    std::int32_t m_nValueA = 1; // no option number
    std::int32_t m_nValueB = 1; // no option number
    std::int32_t m_nOption15 = 100;
    std::int32_t m_nOption16 = 100;
    std::int32_t m_nOption17 = 100;
    std::int32_t m_nValueC = 100;        // no option number
    std::int32_t m_nGraphicsQuality = 0; // option 18, "CG_QUALITY"
    std::int32_t m_nHardwareCursor = 0;  // option 19, "HW_CURSOR"
    std::int32_t m_nCameraFar = 3;       // option 20, "CameraFar": camera distance class
    std::uint8_t m_nOption37 = 0;        // 0 or 1
    std::uint8_t m_nOption38 = 0;        // 0 or 1
    std::uint8_t m_nByteD = 0;           // no option number
    std::uint8_t m_nOption40 = 0;        // 0 or 1
    std::int32_t m_nOption39 = 1;
    std::int32_t m_nOption44 = 1;
    std::int32_t m_nValueE = 0; // no option number
    std::array<float, 3> m_extraReals = {};
    std::array<std::int32_t, 4> m_extraInts = {};
    std::uint8_t m_nExtraByte = 0;
    std::uint64_t m_nFlags = kSettingsFlagsDefault;
};

// The option's value: option 0 gives height << 16 | (width & 0xFFFF); option
// 5 gives 2; flag options give 0 or 1; option 46 gives 0; option 28 (the
// first-boot flag can only be set) and options without a field give -1.
std::int32_t GetEnvironmentValue(const GameSettings& settings, std::int32_t nOption);
