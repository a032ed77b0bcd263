#pragma once
// Calendar records of the game: the time stamps of game files, the save
// listings, the archive header and the achievement book. A record holds
// calendar fields as the runtime library's broken-down time does, at 32 bits
// each, and is normally in calendar form (month 1..12, the full year);
// GetLocalDateTime alone gives the library's own form (years since 1900,
// months 0..11). Times are local: conversions follow TZ.

#include "host/File.h"

#include <cstdint>

struct DateTimeRecord {
    std::int32_t m_nSecond = 0;
    std::int32_t m_nMinute = 0;
    std::int32_t m_nHour = 0;
    std::int32_t m_nDay = 0;   // of the month
    std::int32_t m_nMonth = 0; // 1..12 (0..11 from GetLocalDateTime)
    std::int32_t m_nYear = 0;  // the full year (years since 1900 from GetLocalDateTime)
    std::int32_t m_nDayOfWeek = 0;
    std::int32_t m_nDayOfYear = 0;
    std::int32_t m_nDaylight = 0; // the library's summer-time flag

    std::int32_t GetSecond() const { return m_nSecond; }
    std::int32_t GetMinute() const { return m_nMinute; }
    std::int32_t GetHour() const { return m_nHour; }
    std::int32_t GetYear() const { return m_nYear; }

    bool operator==(const DateTimeRecord&) const = default;
};

// Clears the record and takes year, month, day, hour, minute and second from
// a calendar time of the system.
void MakeDateTimeFromSystemTime(DateTimeRecord& out, const host::SCalendarTime& systemTime);
// Clears the record and stores the six values.
void MakeDateTime(DateTimeRecord& out, std::int32_t nYear, std::int32_t nMonth, std::int32_t nDay,
                  std::int32_t nHour, std::int32_t nMinute, std::int32_t nSecond);
void CopyDateTime(DateTimeRecord& out, const DateTimeRecord& in);
DateTimeRecord& ClearDateTime(DateTimeRecord& record);
// The present local time in the library's form: years since 1900, months
// 0..11, and day of week, day of year and the summer-time flag set.
void GetLocalDateTime(DateTimeRecord& out);

// Seconds since 1970 of the record taken as local time, by the library's
// local-time conversion of a copy whose year is lowered by 1900 and whose
// month, when above 0, by 1 (so month 0 stands for January too). Day of week
// and day of year play no part; the summer-time flag does, as the library
// takes it. -1 when the library cannot represent the time.
std::int64_t DateTimeToCalendarSeconds(const DateTimeRecord& record);
// True when a lies before b.
bool IsDateTimeEarlier(const DateTimeRecord& a, const DateTimeRecord& b);
