// Calendar records: building, copying, the local-time conversion and the
// comparison. Every test runs with TZ=UTC.

#include "game/services/baselib/DateTime.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

DateTimeRecord Make(std::int32_t nYear, std::int32_t nMonth, std::int32_t nDay, std::int32_t nHour = 0,
                    std::int32_t nMinute = 0, std::int32_t nSecond = 0)
{
    DateTimeRecord record;
    MakeDateTime(record, nYear, nMonth, nDay, nHour, nMinute, nSecond);
    return record;
}

TEST(DateTime, BuildersClearTheRecordAndStoreTheSixFields)
{
    DateTimeRecord record{9, 9, 9, 9, 9, 9, 9, 9, 9};
    MakeDateTime(record, 2019, 12, 31, 23, 58, 59);
    EXPECT_EQ(record, (DateTimeRecord{59, 58, 23, 31, 12, 2019, 0, 0, 0}));
    EXPECT_EQ(record.GetSecond(), 59);
    EXPECT_EQ(record.GetMinute(), 58);
    EXPECT_EQ(record.GetHour(), 23);
    EXPECT_EQ(record.GetYear(), 2019);

    host::SCalendarTime systemTime;
    systemTime.m_nYear = 2005;
    systemTime.m_nMonth = 6;
    systemTime.m_nDayOfWeek = 2;
    systemTime.m_nDay = 7;
    systemTime.m_nHour = 8;
    systemTime.m_nMinute = 9;
    systemTime.m_nSecond = 10;
    systemTime.m_nMilliseconds = 500;
    record = DateTimeRecord{9, 9, 9, 9, 9, 9, 9, 9, 9};
    MakeDateTimeFromSystemTime(record, systemTime);
    EXPECT_EQ(record, (DateTimeRecord{10, 9, 8, 7, 6, 2005, 0, 0, 0})) << "weekday and milliseconds are dropped";

    DateTimeRecord copy;
    const DateTimeRecord full{1, 2, 3, 4, 5, 6, 7, 8, 9};
    CopyDateTime(copy, full);
    EXPECT_EQ(copy, full);
    EXPECT_EQ(&ClearDateTime(copy), &copy);
    EXPECT_EQ(copy, DateTimeRecord{});
}

TEST(DateTime, CalendarSecondsTakeTheRecordAsLocalTime)
{
    struct Case {
        DateTimeRecord record;
        std::int64_t nSeconds;
    };
    const Case cases[] = {
        {Make(1970, 1, 1), 0},
        {Make(1970, 0, 1), 0}, // month 0 stays January
        {Make(1970, 1, 1, 0, 0, 1), 1},
        {Make(2005, 6, 7, 8, 9, 10), 1118131750},
        {Make(2005, 6, 7, 8, 9, 70), 1118131810},  // fields past their range carry over
        {Make(2000, 3, 0), 951782400},             // day 0: the last day of February
        {DateTimeRecord{0, 0, 0, 1, 1, 1970, 5, 200, 0}, 0}, // day of week and day of year play no part
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTimeToCalendarSeconds(c.record), c.nSeconds)
            << c.record.m_nYear << "-" << c.record.m_nMonth << "-" << c.record.m_nDay;
    }
    EXPECT_EQ(DateTimeToCalendarSeconds(DateTimeRecord{0, 0, 0, 1, 1, INT32_MIN, 0, 0, 0}), -1);
}

TEST(DateTime, EarlierComparesCalendarSeconds)
{
    struct Case {
        DateTimeRecord a;
        DateTimeRecord b;
        bool bEarlier;
    };
    const Case cases[] = {
        {Make(2005, 6, 7, 8, 9, 10), Make(2005, 6, 7, 8, 9, 11), true},
        {Make(2005, 6, 7, 8, 9, 11), Make(2005, 6, 7, 8, 9, 10), false},
        {Make(2005, 6, 7), Make(2005, 6, 7), false},
        {Make(2004, 12, 31, 23, 59, 59), Make(2005, 1, 1), true},
        {Make(2005, 0, 15), Make(2005, 1, 14), false}, // month 0 is January too
    };
    for (const Case& c : cases) EXPECT_EQ(IsDateTimeEarlier(c.a, c.b), c.bEarlier);
}

TEST(DateTime, LocalDateTimeIsInTheLibrarysForm)
{
    const std::time_t before = std::time(nullptr);
    DateTimeRecord now;
    GetLocalDateTime(now);
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(now.m_nYear, 124) << "years since 1900";
    EXPECT_GE(now.m_nMonth, 0);
    EXPECT_LE(now.m_nMonth, 11);
    EXPECT_GE(now.m_nDayOfYear, 0);
    EXPECT_EQ(now.m_nDaylight, 0) << "UTC has no summer time";
    // Back in calendar form, it is the present moment.
    DateTimeRecord calendar = now;
    calendar.m_nYear += 1900;
    calendar.m_nMonth += 1;
    const std::int64_t nSeconds = DateTimeToCalendarSeconds(calendar);
    EXPECT_GE(nSeconds, before);
    EXPECT_LE(nSeconds, after);
}

} // namespace
