#pragma once
// The headers of the archive files. A save starts with the save header, a
// summary of the game (ruler, force, dates, options, a colour per city) that
// the save-slot list shows without loading the world; fixed-data and
// scenario files start with the data-file header, of which the game uses
// only the compressed flag. Neither header is compressed.
//
// Stored sizes: a save header is 213 bytes from data version 13 on and 220
// bytes before (a 101-byte comment field and one more byte after the
// elapsed years, no option 44, city colours or player colour); a data-file
// header is 474 bytes from version 23 on and 471 before. Text fields are
// zero-filled and hold no terminating zero when the text fills them, so a
// reader bounds them by the field width (FieldText).

#include "game/data/archive/GRVArchive.h"
#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>
#include <string>

class ArchiveStream;

inline constexpr std::uint32_t kSaveHeaderSize = 213;
inline constexpr std::uint32_t kSaveHeaderSizeV12 = 220;
inline constexpr std::uint32_t kDataHeaderSize = 474;
inline constexpr std::uint32_t kDataHeaderSizeV22 = 471;
// The save-slot list reads this many bytes of each save for its header.
inline constexpr std::uint32_t kSaveHeaderScanBytes = 760;
inline constexpr int kSaveHeaderCityCount = 52;
// The city colour of a city that is not valid or has no valid owner.
inline constexpr std::uint8_t kSaveHeaderNoColour = 60;
// The header version a save of this system carries; a higher one is refused.
inline constexpr auto kSaveHeaderVersion = static_cast<std::uint8_t>(kArchiveVersionCurrent);
// The text at the start of both headers; no reader checks it.
inline constexpr char kArchiveMagicText[] = "GRVNSVD_VER0000";

// A save's date-time: the system's calendar fields as eight uint16 (year,
// month 1..12, day of week, day 1..31, hour, minute, second, milliseconds).
struct SArchiveDateTime {
    std::uint16_t m_nYear = 0;
    std::uint16_t m_nMonth = 0;
    std::uint16_t m_nDayOfWeek = 0;
    std::uint16_t m_nDay = 0;
    std::uint16_t m_nHour = 0;
    std::uint16_t m_nMinute = 0;
    std::uint16_t m_nSecond = 0;
    std::uint16_t m_nMilliseconds = 0;

    friend bool operator==(const SArchiveDateTime&, const SArchiveDateTime&) = default;
};

// The eight uint16 in order.
bool SerializeDateTime(SArchiveDateTime& dateTime, ArchiveStream& stream);

struct CGRVArchive::SaveDataHeader {
    TextField<16> m_szMagic{};
    TextField<10> m_szRulerName{};
    TextField<17> m_szTitle{};
    TextField<41> m_szComment{};
    SArchiveDateTime m_saveTime;
    std::uint16_t m_nStartYear = 0;
    std::uint8_t m_nSlot = 0;
    std::uint8_t m_nScenarioKind = 0;
    std::uint8_t m_nStartMonth = 0;
    std::uint8_t m_nStartDay = 0;
    std::uint8_t m_nOption5 = 0;
    std::uint8_t m_nWorldValue = 0; // the world value after the current date
    std::uint8_t m_nVersion = kSaveHeaderVersion;
    std::uint8_t m_nCompressed = 1;
    std::uint8_t m_nReserved = 0;
    std::uint8_t m_nOption6 = 0;
    std::uint8_t m_nOption7 = 0;
    std::uint8_t m_nOption9 = 0;
    std::uint16_t m_nFaceNumber = 0;
    std::uint8_t m_nOption37 = 0;
    std::uint16_t m_nElapsedYears = 0;
    std::uint8_t m_nOption38 = 1;
    std::uint8_t m_nOption39 = 0;
    TextField<13> m_szKingdomName{};
    TextField<11> m_szRankName{};
    TextField<7> m_szDoctrineName{};
    std::uint16_t m_nPersonCount = 0;
    std::uint8_t m_nCityCount = 0;
    std::uint16_t m_nCurrentYear = 0;
    std::uint8_t m_nCurrentMonth = 0;
    std::uint8_t m_nCurrentDay = 0;
    std::uint8_t m_nOption44 = 0;
    std::array<std::uint8_t, kSaveHeaderCityCount> m_cityColours{};
    std::uint8_t m_nPlayerColour = 0;
    // The file the header was read from (the save-slot list fills it).
    std::string m_szFileName;
};

// The header of fixed-data and scenario files. Only the compressed flag has
// a use; the rest is read and dropped, and a writer fills it freely.
struct SDataFileHeader {
    TextField<16> m_szMagic{};
    std::array<char, 401> m_textBlock{};
    TextField<17> m_szTitle{};
    SArchiveDateTime m_dateTime;
    std::uint16_t m_nWord = 0;
    std::uint8_t m_nByteA = 0;
    std::uint8_t m_nByteB = 0;
    std::uint8_t m_nCompressed = 0;
    std::uint8_t m_nByteC = 0;
    std::uint8_t m_nByteD = 0;
    std::int32_t m_nValue = 0;
    std::array<std::uint8_t, 4> m_quad{};
    std::array<std::uint16_t, 3> m_words{};
    std::array<std::uint8_t, 3> m_tail{}; // version 23 on
};

// Fills the header from the process's world root, the environment's game
// options and the local clock. A non-empty pszComment replaces the
// archive's comment string.
void BuildSaveHeader(CGRVArchive::SaveDataHeader& header, const CGRVArchive& archive, const char* pszComment);
// The defaults a header is read into: texts and numbers 0, version 26,
// compressed 1, option 38 byte 1, city colours and player colour 0, no file
// name; the date-time is left as it is.
void InitSaveHeader(CGRVArchive::SaveDataHeader& header);
// Every field and the file name.
void CopySaveHeader(CGRVArchive::SaveDataHeader& destination, const CGRVArchive::SaveDataHeader& source);
// Reads or writes the header in the stream's direction with the gates of
// the stream's version; true when the stream counts no error.
bool SerializeSaveHeader(CGRVArchive::SaveDataHeader& header, ArchiveStream& stream);
bool SerializeDataHeader(SDataFileHeader& header, ArchiveStream& stream);

// The present local time in a save's form (day of week and milliseconds 0).
SArchiveDateTime GetArchiveLocalTime();
