#include "game/services/environment/GameSettings.h"

namespace {

// The flag bit behind a flag option; 0 for any other option.
std::uint64_t FlagOfOption(std::int32_t nOption)
{
    switch (nOption) {
    case 21:
        return kSettingsFlagBgm;
    case 22:
        return kSettingsFlagSe;
    case 23:
        return kSettingsFlagVoice;
    case 24:
        return kSettingsFlagMoviePlay;
    case 26:
        return kSettingsFlagOption26;
    case 27:
        return kSettingsFlagOption27;
    case kOptionFirstBoot:
        return kSettingsFlagFirstBoot;
    case 31:
        return kSettingsFlagCpuCheck;
    case 32:
        return kSettingsFlagSystemInfo;
    case 33:
        return kSettingsFlagOption33;
    case 35:
        return kSettingsFlagOption35;
    case 36:
        return kSettingsFlagOption36;
    case 42:
        return kSettingsFlagOption42;
    case 48:
        return kSettingsFlagTutorialInduction;
    default:
        return 0;
    }
}

// The 32-bit field behind a plain option; null for the options stored
// otherwise (packed size, bytes, flags) and for options without a field.
template <class TSettings> auto* IntFieldOfOption(TSettings& settings, std::int32_t nOption)
{
    switch (nOption) {
    case 1:
        return &settings.m_nAdapterNo;
    case 2:
        return &settings.m_nOutputNo;
    case kOptionMessageWait:
        return &settings.m_nMessageWait;
    case 4:
        return &settings.m_nOption4;
    case 6:
        return &settings.m_nOption6;
    case 7:
        return &settings.m_nOption7;
    case 8:
        return &settings.m_nOption8;
    case 9:
        return &settings.m_nOption9;
    case 10:
        return &settings.m_nOption10;
    case 11:
        return &settings.m_nOption11;
    case 12:
        return &settings.m_nOption12;
    case 13:
        return &settings.m_nOption13;
    case 14:
        return &settings.m_nOption14;
    case 15:
        return &settings.m_nOption15;
    case 16:
        return &settings.m_nOption16;
    case 17:
        return &settings.m_nOption17;
    case kOptionGraphicsQuality:
        return &settings.m_nGraphicsQuality;
    case kOptionHardwareCursor:
        return &settings.m_nHardwareCursor;
    case kOptionCameraFar:
        return &settings.m_nCameraFar;
    case kOptionWindowMode:
        return &settings.m_nWindowMode;
    case 29:
        return &settings.m_nOption29;
    case 39:
        return &settings.m_nOption39;
    case 43:
        return &settings.m_nOption43;
    case 44:
        return &settings.m_nOption44;
    default:
        return static_cast<decltype(&settings.m_nAdapterNo)>(nullptr);
    }
}

// The byte field behind options 37, 38 and 40; null for any other option.
template <class TSettings> auto* ByteFieldOfOption(TSettings& settings, std::int32_t nOption)
{
    switch (nOption) {
    case 37:
        return &settings.m_nOption37;
    case 38:
        return &settings.m_nOption38;
    case 40:
        return &settings.m_nOption40;
    default:
        return static_cast<decltype(&settings.m_nOption37)>(nullptr);
    }
}

} // namespace

void GameSettings::SetOption(std::int32_t nOption, std::int32_t nValue)
{
    if (nOption == kOptionWindowSize) {
        const auto nPacked = static_cast<std::uint32_t>(nValue);
        m_nWidth = static_cast<std::int32_t>(nPacked & 0xFFFF);
        m_nHeight = static_cast<std::int32_t>(nPacked >> 16);
    } else if (nOption == kOptionAlwaysTwo) {
        m_nOption5 = 2;
    } else if (nOption == kOptionClearsFlag46) {
        SetFlag(kSettingsFlagOption46, false);
    } else if (const std::uint64_t nFlag = FlagOfOption(nOption)) {
        SetFlag(nFlag, nValue != 0);
    } else if (std::uint8_t* const pByte = ByteFieldOfOption(*this, nOption)) {
        *pByte = nValue != 0 ? 1 : 0;
    } else if (std::int32_t* const pField = IntFieldOfOption(*this, nOption)) {
        *pField = nValue;
    }
}

void GameSettings::SetExtraValues(float fReal1, float fReal2, float fReal3, std::int32_t nInt1,
                                  std::int32_t nInt2, std::int32_t nInt3, std::int32_t nInt4)
{
    m_extraReals = {fReal1, fReal2, fReal3};
    m_extraInts = {nInt1, nInt2, nInt3, nInt4};
}

std::int32_t GetEnvironmentValue(const GameSettings& settings, std::int32_t nOption)
{
    if (nOption == kOptionWindowSize) {
        // In unsigned arithmetic: a height of 32768 or more must not overflow.
        const std::uint32_t nPacked = static_cast<std::uint32_t>(settings.m_nHeight) << 16 |
                                      (static_cast<std::uint32_t>(settings.m_nWidth) & 0xFFFF);
        return static_cast<std::int32_t>(nPacked);
    }
    if (nOption == kOptionAlwaysTwo) return 2;
    if (nOption == kOptionClearsFlag46) return 0;
    // The first-boot flag is set through its option but never read through it.
    if (nOption == kOptionFirstBoot) return kOptionNone;
    if (const std::uint64_t nFlag = FlagOfOption(nOption)) return settings.HasFlag(nFlag) ? 1 : 0;
    if (const std::uint8_t* const pByte = ByteFieldOfOption(settings, nOption)) return *pByte;
    if (const std::int32_t* const pField = IntFieldOfOption(settings, nOption)) return *pField;
    return kOptionNone;
}
