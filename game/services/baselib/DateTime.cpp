#include "game/services/baselib/DateTime.h"

#include <ctime>

void MakeDateTimeFromSystemTime(DateTimeRecord& out, const host::SCalendarTime& systemTime)
{
    MakeDateTime(out, systemTime.m_nYear, systemTime.m_nMonth, systemTime.m_nDay, systemTime.m_nHour,
                 systemTime.m_nMinute, systemTime.m_nSecond);
}

void MakeDateTime(DateTimeRecord& out, std::int32_t nYear, std::int32_t nMonth, std::int32_t nDay,
                  std::int32_t nHour, std::int32_t nMinute, std::int32_t nSecond)
{
    ClearDateTime(out);
    out.m_nYear = nYear;
    out.m_nMonth = nMonth;
    out.m_nDay = nDay;
    out.m_nHour = nHour;
    out.m_nMinute = nMinute;
    out.m_nSecond = nSecond;
}

void CopyDateTime(DateTimeRecord& out, const DateTimeRecord& in)
{
    out = in;
}

DateTimeRecord& ClearDateTime(DateTimeRecord& record)
{
    record = DateTimeRecord{};
    return record;
}

void GetLocalDateTime(DateTimeRecord& out)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ClearDateTime(out);
    if (localtime_r(&now, &local) == nullptr) return;
    out.m_nSecond = local.tm_sec;
    out.m_nMinute = local.tm_min;
    out.m_nHour = local.tm_hour;
    out.m_nDay = local.tm_mday;
    out.m_nMonth = local.tm_mon;
    out.m_nYear = local.tm_year;
    out.m_nDayOfWeek = local.tm_wday;
    out.m_nDayOfYear = local.tm_yday;
    out.m_nDaylight = local.tm_isdst;
}

std::int64_t DateTimeToCalendarSeconds(const DateTimeRecord& record)
{
    std::tm copy{};
    copy.tm_sec = record.m_nSecond;
    copy.tm_min = record.m_nMinute;
    copy.tm_hour = record.m_nHour;
    copy.tm_mday = record.m_nDay;
    copy.tm_mon = record.m_nMonth > 0 ? record.m_nMonth - 1 : record.m_nMonth;
    // Lowered in 64 bits: a year from a damaged record cannot overflow.
    const std::int64_t nYear = static_cast<std::int64_t>(record.m_nYear) - 1900;
    if (nYear < INT32_MIN || nYear > INT32_MAX) return -1;
    copy.tm_year = static_cast<int>(nYear);
    copy.tm_wday = record.m_nDayOfWeek;
    copy.tm_yday = record.m_nDayOfYear;
    copy.tm_isdst = record.m_nDaylight;
    return static_cast<std::int64_t>(std::mktime(&copy));
}

bool IsDateTimeEarlier(const DateTimeRecord& a, const DateTimeRecord& b)
{
    return DateTimeToCalendarSeconds(a) < DateTimeToCalendarSeconds(b);
}
