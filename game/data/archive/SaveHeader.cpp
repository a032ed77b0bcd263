#include "game/data/archive/SaveHeader.h"

#include "game/data/archive/WorldData.h"
#include "game/data/world/GorvData.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/DateTime.h"
#include "game/services/environment/Environment.h"

#include <array>
#include <string_view>

namespace {

constexpr std::size_t kOldCommentBytes = 101;

constexpr std::uint16_t kNoFaceNumber = 0xFFFF;

template <class T> std::uint8_t LowByte(T nValue)
{
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(nValue) & 0xFF);
}

std::int32_t Option(int nOption)
{
    return GetEnvironmentValue(GetEnvironment().GetSettings(), nOption);
}

std::int32_t DayCount(const GameDate& date)
{
    return date.m_nYear * kGameDaysPerYear + date.m_nMonth * kGameDaysPerMonth + date.m_nDay;
}

} // namespace

bool SerializeDateTime(SArchiveDateTime& dateTime, ArchiveStream& stream)
{
    stream.Serialize(dateTime.m_nYear);
    stream.Serialize(dateTime.m_nMonth);
    stream.Serialize(dateTime.m_nDayOfWeek);
    stream.Serialize(dateTime.m_nDay);
    stream.Serialize(dateTime.m_nHour);
    stream.Serialize(dateTime.m_nMinute);
    stream.Serialize(dateTime.m_nSecond);
    stream.Serialize(dateTime.m_nMilliseconds);
    return IsStreamClean(stream);
}

SArchiveDateTime GetArchiveLocalTime()
{
    DateTimeRecord now;
    GetLocalDateTime(now); // years since 1900, months 0..11
    SArchiveDateTime dateTime;
    dateTime.m_nYear = static_cast<std::uint16_t>(now.m_nYear + 1900);
    dateTime.m_nMonth = static_cast<std::uint16_t>(now.m_nMonth + 1);
    dateTime.m_nDay = static_cast<std::uint16_t>(now.m_nDay);
    dateTime.m_nHour = static_cast<std::uint16_t>(now.m_nHour);
    dateTime.m_nMinute = static_cast<std::uint16_t>(now.m_nMinute);
    dateTime.m_nSecond = static_cast<std::uint16_t>(now.m_nSecond);
    return dateTime;
}

void BuildSaveHeader(CGRVArchive::SaveDataHeader& header, const CGRVArchive& archive, const char* pszComment)
{
    InitSaveHeader(header);
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pRoot || !pWorld) return;

    // 1. The player's force, its ruler, rank and the ruler's doctrine.
    const CForceData* const pForce = pRoot->GetForce(pWorld->GetPlayerForceId());
    const CPersonData* const pRuler = pForce ? pForce->GetRuler() : nullptr;
    const bool bRuler = IsValidRecord(pRuler);
    const CRankData* const pRank = pForce ? pForce->GetRank() : nullptr;
    const CDoctrineData* const pDoctrine = bRuler ? pRuler->GetDoctrine() : nullptr;

    // 2, 3. Clock, magic, title, comment and ruler name.
    header.m_saveTime = GetArchiveLocalTime();
    SetFieldText(header.m_szMagic, kArchiveMagicText);
    header.m_szTitle = pWorld->GetTitle();
    SetFieldText(header.m_szComment, archive.GetComment());
    // A name that fills the field keeps no terminator; the readers bound it.
    if (bRuler) SetFieldText(header.m_szRulerName, pRuler->GetFullName());

    // 4. Slot, world values and options.
    header.m_nSlot = LowByte(archive.GetSlot());
    header.m_nScenarioKind = LowByte(pWorld->GetScenarioKind());
    const GameDate& start = pWorld->GetStartDate();
    const GameDate& current = pWorld->GetCurrentDate();
    header.m_nStartYear = static_cast<std::uint16_t>(start.m_nYear);
    header.m_nStartMonth = static_cast<std::uint8_t>(start.m_nMonth);
    header.m_nStartDay = static_cast<std::uint8_t>(start.m_nDay);
    header.m_nWorldValue = LowByte(pWorld->GetValueC());
    header.m_nOption5 = LowByte(Option(5));
    header.m_nVersion = kSaveHeaderVersion;
    header.m_nCompressed = 1;
    header.m_nReserved = 0;
    header.m_nOption6 = LowByte(Option(6));
    header.m_nOption7 = LowByte(Option(7));
    header.m_nOption9 = LowByte(Option(9));

    // 5. Whole 360-day years since the start, truncated.
    header.m_nElapsedYears =
        static_cast<std::uint16_t>((DayCount(current) - DayCount(start)) / kGameDaysPerYear);

    // 6. Options 37..39 and the names of kingdom, rank and doctrine.
    header.m_nOption37 = LowByte(Option(37));
    header.m_nOption38 = LowByte(Option(38));
    header.m_nOption39 = LowByte(Option(39));
    const CKingdomData* const pKingdom = pForce ? pRoot->GetKingdom(pForce->GetKingdomId()) : nullptr;
    if (IsValidRecord(pKingdom))
        SetFieldText(header.m_szKingdomName, pKingdom->GetName());
    else if (pForce)
        SetFieldText(header.m_szKingdomName, pForce->GetName());
    if (IsValidRecord(pRank)) SetFieldText(header.m_szRankName, pRank->GetName());
    if (IsValidRecord(pDoctrine)) SetFieldText(header.m_szDoctrineName, pDoctrine->GetName());

    // 7. Face, counts and the current date.
    header.m_nFaceNumber = bRuler ? static_cast<std::uint16_t>(pRuler->GetFaceNumber()) : kNoFaceNumber;
    header.m_nPersonCount = pForce ? static_cast<std::uint16_t>(pForce->CountPersons()) : 0;
    header.m_nCityCount = pForce ? static_cast<std::uint8_t>(pForce->CountCities()) : 0;
    header.m_nCurrentYear = static_cast<std::uint16_t>(current.m_nYear);
    header.m_nCurrentMonth = static_cast<std::uint8_t>(current.m_nMonth);
    header.m_nCurrentDay = static_cast<std::uint8_t>(current.m_nDay);

    // 8. The caller's comment wins over the archive's.
    if (pszComment && pszComment[0] != '\0') SetFieldText(header.m_szComment, pszComment);

    // 9. Option 44 and each city's owner colour; the player's colour is
    // taken from a city the player owns.
    header.m_nOption44 = LowByte(Option(44));
    for (int nCity = 0; nCity < kSaveHeaderCityCount; ++nCity) {
        const CCityData* const pCity = pRoot->GetCity(nCity);
        const CForceData* const pOwner = IsValidRecord(pCity) ? pCity->GetForce() : nullptr;
        std::uint8_t& nColour = header.m_cityColours[static_cast<std::size_t>(nCity)];
        if (!IsValidRecord(pOwner)) {
            nColour = kSaveHeaderNoColour;
            continue;
        }
        nColour = LowByte(pOwner->GetColourIndex());
        if (pOwner->IsPlayerForce()) header.m_nPlayerColour = nColour;
    }
}

void InitSaveHeader(CGRVArchive::SaveDataHeader& header)
{
    const SArchiveDateTime keptTime = header.m_saveTime;
    header = CGRVArchive::SaveDataHeader{};
    header.m_saveTime = keptTime;
}

void CopySaveHeader(CGRVArchive::SaveDataHeader& destination, const CGRVArchive::SaveDataHeader& source)
{
    destination = source;
}

bool SerializeSaveHeader(CGRVArchive::SaveDataHeader& header, ArchiveStream& stream)
{
    const bool bCurrent = stream.GetVersion() >= kVersionShortSaveHeader;
    stream.SerializeArray(header.m_szMagic);
    stream.SerializeArray(header.m_szRulerName);
    stream.SerializeArray(header.m_szTitle);
    if (bCurrent) {
        stream.SerializeArray(header.m_szComment);
    } else {
        // The old comment field is read past (written as zeros).
        std::array<char, kOldCommentBytes> scratch{};
        stream.SerializeArray(scratch);
    }
    SerializeDateTime(header.m_saveTime, stream);
    stream.Serialize(header.m_nStartYear);
    stream.Serialize(header.m_nSlot);
    stream.Serialize(header.m_nScenarioKind);
    stream.Serialize(header.m_nStartMonth);
    stream.Serialize(header.m_nStartDay);
    stream.Serialize(header.m_nOption5);
    stream.Serialize(header.m_nWorldValue);
    stream.Serialize(header.m_nVersion);
    stream.Serialize(header.m_nCompressed);
    stream.Serialize(header.m_nReserved);
    stream.Serialize(header.m_nOption6);
    stream.Serialize(header.m_nOption7);
    stream.Serialize(header.m_nOption9);
    stream.Serialize(header.m_nFaceNumber);
    stream.Serialize(header.m_nOption37);
    stream.Serialize(header.m_nElapsedYears);
    if (!bCurrent) {
        std::uint8_t nScratch = 0;
        stream.Serialize(nScratch);
    }
    stream.Serialize(header.m_nOption38);
    stream.Serialize(header.m_nOption39);
    stream.SerializeArray(header.m_szKingdomName);
    stream.SerializeArray(header.m_szRankName);
    stream.SerializeArray(header.m_szDoctrineName);
    stream.Serialize(header.m_nPersonCount);
    stream.Serialize(header.m_nCityCount);
    stream.Serialize(header.m_nCurrentYear);
    stream.Serialize(header.m_nCurrentMonth);
    stream.Serialize(header.m_nCurrentDay);
    if (bCurrent) {
        stream.Serialize(header.m_nOption44);
        stream.SerializeArray(header.m_cityColours);
        stream.Serialize(header.m_nPlayerColour);
    }
    return IsStreamClean(stream);
}

bool SerializeDataHeader(SDataFileHeader& header, ArchiveStream& stream)
{
    stream.SerializeArray(header.m_szMagic);
    stream.SerializeArray(header.m_textBlock);
    stream.SerializeArray(header.m_szTitle);
    SerializeDateTime(header.m_dateTime, stream);
    stream.Serialize(header.m_nWord);
    stream.Serialize(header.m_nByteA);
    stream.Serialize(header.m_nByteB);
    stream.Serialize(header.m_nCompressed);
    stream.Serialize(header.m_nByteC);
    stream.Serialize(header.m_nByteD);
    stream.Serialize(header.m_nValue);
    stream.SerializeArray(header.m_quad);
    stream.SerializeArray(header.m_words);
    if (stream.GetVersion() >= kVersionDataHeaderTail) stream.SerializeArray(header.m_tail);
    return IsStreamClean(stream);
}
