#pragma once
// The game's own calendar: years of twelve 30-day months (360 days), days of
// 24 hours. GameDate is the value the world clock, the records and the orders
// keep; archives store it in five bytes. Every comparison goes through the
// hour number, so dates are ordered to the hour.

#include <cstddef>
#include <cstdint>
#include <span>

class ArchiveStream;

struct GameDate {
    std::int16_t m_nYear = 0;
    std::int8_t m_nMonth = 0;  // 1..12
    std::int8_t m_nDay = 0;    // 1..30
    std::int8_t m_nHour = 0;   // 0..23
    std::uint8_t m_nSpare = 0; // not stored

    friend bool operator==(const GameDate&, const GameDate&) = default;
};

inline constexpr std::int32_t kGameDaysPerMonth = 30;
inline constexpr std::int32_t kGameDaysPerYear = 360;
inline constexpr std::int32_t kGameHoursPerDay = 24;
inline constexpr std::int32_t kGameHoursPerMonth = 720;
inline constexpr std::int32_t kGameHoursPerYear = 8640;

// Year, month, day and hour as given, except that a month or day of 0 becomes
// 1; the spare byte 0.
void MakeGameDate(GameDate& date, int nYear, int nMonth, int nDay, int nHour);

// Year, month, day and hour; the destination keeps its spare byte.
void CopyGameDate(GameDate& destination, const GameDate& source);

// Day number: year 0, month 1, day 1 is day 0.
std::int32_t GameDateToDays(const GameDate& date);
// The date of a day number, at hour 0.
void DaysToGameDate(GameDate& date, std::int32_t nDays);

// Hour number: year 0, month 1, day 1, hour 0 is hour 0.
std::int32_t GameDateToHours(const GameDate& date);
// The date of an hour number.
void HoursToGameDate(GameDate& date, std::int32_t nHours);
// Moves the date nHours on (back when negative).
void AddHoursToGameDate(GameDate& date, std::int32_t nHours);

bool IsGameDateEqual(const GameDate& a, const GameDate& b);
bool IsGameDateNotEqual(const GameDate& a, const GameDate& b);
// a lies before b.
bool IsGameDateBefore(const GameDate& a, const GameDate& b);
// b lies at or after a (note the order of the arguments).
bool IsGameDateAtOrAfter(const GameDate& a, const GameDate& b);
// a lies after b.
bool IsGameDateAfter(const GameDate& a, const GameDate& b);
// a lies at or after b.
bool IsGameDateNotBefore(const GameDate& a, const GameDate& b);

// Stored form: year (int16, little-endian), month, day, hour. The spare byte
// is not stored, and reading leaves it as it was.
inline constexpr std::size_t kGameDateStoredSize = 5;
void StoreGameDate(const GameDate& date, std::span<std::uint8_t, kGameDateStoredSize> bytes);
void LoadGameDate(GameDate& date, std::span<const std::uint8_t, kGameDateStoredSize> bytes);

// The stored form through an archive stream, read or written in the stream's
// direction; reading leaves the spare byte as it was. True when the stream
// counts no error afterwards.
bool SerializeGameDate(GameDate& date, ArchiveStream& stream);
