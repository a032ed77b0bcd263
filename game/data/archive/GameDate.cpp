#include "game/data/archive/GameDate.h"

#include "game/services/archive/ArchiveStream.h"
#include "host/ByteOrder.h"

#include <algorithm>

namespace {

// Hour and day numbers are computed in 64 bits and kept within the dates an
// int16 year can hold, so far-off arithmetic saturates instead of wrapping the
// year around.
constexpr std::int64_t kFirstHour = std::int64_t{-32768} * kGameHoursPerYear;
constexpr std::int64_t kLastHour = std::int64_t{32767} * kGameHoursPerYear + kGameHoursPerYear - 1;
constexpr std::int64_t kFirstDay = std::int64_t{-32768} * kGameDaysPerYear;
constexpr std::int64_t kLastDay = std::int64_t{32767} * kGameDaysPerYear + kGameDaysPerYear - 1;

std::int64_t NotNegative(std::int64_t nValue)
{
    return nValue < 0 ? 0 : nValue;
}

} // namespace

void MakeGameDate(GameDate& date, int nYear, int nMonth, int nDay, int nHour)
{
    date.m_nYear = static_cast<std::int16_t>(nYear);
    date.m_nMonth = static_cast<std::int8_t>(nMonth == 0 ? 1 : nMonth);
    date.m_nDay = static_cast<std::int8_t>(nDay == 0 ? 1 : nDay);
    date.m_nHour = static_cast<std::int8_t>(nHour);
    date.m_nSpare = 0;
}

void CopyGameDate(GameDate& destination, const GameDate& source)
{
    destination.m_nYear = source.m_nYear;
    destination.m_nMonth = source.m_nMonth;
    destination.m_nDay = source.m_nDay;
    destination.m_nHour = source.m_nHour;
}

std::int32_t GameDateToDays(const GameDate& date)
{
    return date.m_nYear * kGameDaysPerYear + date.m_nMonth * kGameDaysPerMonth + date.m_nDay - 31;
}

void DaysToGameDate(GameDate& date, std::int32_t nDays)
{
    const std::int64_t nDay = std::clamp<std::int64_t>(nDays, kFirstDay, kLastDay);
    const std::int64_t nYear = nDay / kGameDaysPerYear;
    const std::int64_t nInYear = NotNegative(nDay - nYear * kGameDaysPerYear);
    const std::int64_t nMonth = nInYear / kGameDaysPerMonth + 1;
    date.m_nYear = static_cast<std::int16_t>(nYear);
    date.m_nMonth = static_cast<std::int8_t>(nMonth);
    date.m_nDay = static_cast<std::int8_t>(NotNegative(nInYear - (nMonth - 1) * kGameDaysPerMonth) + 1);
    date.m_nHour = 0;
}

std::int32_t GameDateToHours(const GameDate& date)
{
    return date.m_nYear * kGameHoursPerYear + date.m_nMonth * kGameHoursPerMonth +
           date.m_nDay * kGameHoursPerDay + date.m_nHour - 744;
}

void HoursToGameDate(GameDate& date, std::int32_t nHours)
{
    const std::int64_t nHour = std::clamp<std::int64_t>(nHours, kFirstHour, kLastHour);
    const std::int64_t nYear = nHour / kGameHoursPerYear;
    std::int64_t nRest = NotNegative(nHour - nYear * kGameHoursPerYear);
    const std::int64_t nMonth = nRest / kGameHoursPerMonth + 1;
    nRest = NotNegative(nRest - (nMonth - 1) * kGameHoursPerMonth);
    date.m_nYear = static_cast<std::int16_t>(nYear);
    date.m_nMonth = static_cast<std::int8_t>(nMonth);
    date.m_nDay = static_cast<std::int8_t>(nRest / kGameHoursPerDay + 1);
    date.m_nHour = static_cast<std::int8_t>(NotNegative(nRest % kGameHoursPerDay));
}

void AddHoursToGameDate(GameDate& date, std::int32_t nHours)
{
    const std::int64_t nTarget = std::int64_t{GameDateToHours(date)} + nHours;
    HoursToGameDate(date, static_cast<std::int32_t>(std::clamp(nTarget, kFirstHour, kLastHour)));
}

bool IsGameDateEqual(const GameDate& a, const GameDate& b)
{
    return GameDateToHours(a) == GameDateToHours(b);
}

bool IsGameDateNotEqual(const GameDate& a, const GameDate& b)
{
    return GameDateToHours(a) != GameDateToHours(b);
}

bool IsGameDateBefore(const GameDate& a, const GameDate& b)
{
    return GameDateToHours(a) < GameDateToHours(b);
}

bool IsGameDateAtOrAfter(const GameDate& a, const GameDate& b)
{
    return GameDateToHours(b) >= GameDateToHours(a);
}

bool IsGameDateAfter(const GameDate& a, const GameDate& b)
{
    return GameDateToHours(a) > GameDateToHours(b);
}

bool IsGameDateNotBefore(const GameDate& a, const GameDate& b)
{
    return GameDateToHours(a) >= GameDateToHours(b);
}

void StoreGameDate(const GameDate& date, std::span<std::uint8_t, kGameDateStoredSize> bytes)
{
    host::StoreU16Le(bytes.data(), static_cast<std::uint16_t>(date.m_nYear));
    bytes[2] = static_cast<std::uint8_t>(date.m_nMonth);
    bytes[3] = static_cast<std::uint8_t>(date.m_nDay);
    bytes[4] = static_cast<std::uint8_t>(date.m_nHour);
}

void LoadGameDate(GameDate& date, std::span<const std::uint8_t, kGameDateStoredSize> bytes)
{
    date.m_nYear = static_cast<std::int16_t>(host::LoadU16Le(bytes.data()));
    date.m_nMonth = static_cast<std::int8_t>(bytes[2]);
    date.m_nDay = static_cast<std::int8_t>(bytes[3]);
    date.m_nHour = static_cast<std::int8_t>(bytes[4]);
}

bool SerializeGameDate(GameDate& date, ArchiveStream& stream)
{
    stream.Serialize(date.m_nYear);
    stream.Serialize(date.m_nMonth);
    stream.Serialize(date.m_nDay);
    stream.Serialize(date.m_nHour);
    return stream.GetErrorCount() == 0;
}
