#include "host/File.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace host {

// Readable failure messages for calendar fields.
static void PrintTo(const SCalendarTime& c, std::ostream* out)
{
    *out << c.m_nYear << "-" << c.m_nMonth << "-" << c.m_nDay << " (weekday " << c.m_nDayOfWeek << ") "
         << c.m_nHour << ":" << c.m_nMinute << ":" << c.m_nSecond << "." << c.m_nMilliseconds;
}

} // namespace host

namespace {

using host::FileTime;
using host::SCalendarTime;

// 2001-02-03 04:05:06.789 UTC, a Saturday.
constexpr std::time_t kKnownSeconds = 981173106;
constexpr FileTime kKnownFileTime = 126'256'467'067'890'000ULL;

// Switches TZ for one test and puts the previous value back.
class CTimeZoneScope {
public:
    explicit CTimeZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) m_saved = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~CTimeZoneScope()
    {
        if (m_saved) {
            ::setenv("TZ", m_saved->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    CTimeZoneScope(const CTimeZoneScope&) = delete;
    CTimeZoneScope& operator=(const CTimeZoneScope&) = delete;

private:
    std::optional<std::string> m_saved;
};

TEST(FileTime, CountsHundredNanosecondTicksFrom1601)
{
    struct Case {
        timespec time;
        FileTime fileTime;
    };
    const Case cases[] = {
        {{0, 0}, host::kFileTimeUnixEpoch},
        {{-11'644'473'600, 0}, 0}, // 1601-01-01 00:00 UTC
        {{kKnownSeconds, 789'000'000}, kKnownFileTime},
        {{kKnownSeconds, 789'000'099}, kKnownFileTime}, // below one tick: dropped
        {{-1, 999'999'900}, host::kFileTimeUnixEpoch - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::FileTimeFromTimespec(c.time), c.fileTime) << c.time.tv_sec;
        const timespec back = host::FileTimeToTimespec(c.fileTime);
        EXPECT_EQ(back.tv_sec, c.time.tv_sec);
        EXPECT_EQ(back.tv_nsec, c.time.tv_nsec / 100 * 100);
    }
    EXPECT_EQ(host::FileTimeFromTimeT(kKnownSeconds), kKnownFileTime - 7'890'000);
    EXPECT_EQ(host::FileTimeToTimeT(kKnownFileTime), kKnownSeconds);
}

TEST(FileTime, ClampsTimesOutsideItsRange)
{
    EXPECT_EQ(host::FileTimeFromTimeT(-11'644'473'601), 0u);
    EXPECT_EQ(host::FileTimeFromTimeT(-50'000'000'000), 0u);
    EXPECT_EQ(host::FileTimeFromTimeT(910'692'730'086), host::kFileTimeMax);
    EXPECT_EQ(host::FileTimeFromTimeT(std::numeric_limits<std::time_t>::max()), host::kFileTimeMax);
    EXPECT_EQ(host::FileTimeFromTimespec({0, -5}), host::kFileTimeUnixEpoch);
}

TEST(FileTime, CalendarFieldsInUtc)
{
    struct Case {
        FileTime time;
        SCalendarTime calendar;
    };
    const Case cases[] = {
        {kKnownFileTime, {2001, 2, 6, 3, 4, 5, 6, 789}},
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {host::kFileTimeUnixEpoch, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {host::kFileTimeMax, {30828, 9, 4, 14, 2, 48, 5, 477}},
    };
    for (const Case& c : cases) {
        SCalendarTime calendar;
        ASSERT_TRUE(host::FileTimeToUtcCalendar(c.time, calendar)) << c.time;
        EXPECT_EQ(calendar, c.calendar) << c.time;
        // The tests run with TZ=UTC, where local time is the same.
        ASSERT_TRUE(host::FileTimeToLocalCalendar(c.time, calendar)) << c.time;
        EXPECT_EQ(calendar, c.calendar) << c.time;
    }
    SCalendarTime calendar;
    EXPECT_FALSE(host::FileTimeToUtcCalendar(host::kFileTimeMax + 1, calendar));
    EXPECT_EQ(host::GetLastError(), host::kErrorInvalidParameter);
    EXPECT_FALSE(host::FileTimeToLocalCalendar(~FileTime{0}, calendar));
}

TEST(FileTime, LocalCalendarFollowsTheZoneRulesOfTheStampsDate)
{
    // A zone with summer time, written as a rule so no zone database is needed.
    const CTimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const FileTime winterNoon = host::FileTimeFromTimeT(1'705'320'000); // 2024-01-15 12:00 UTC
    const FileTime summerNoon = host::FileTimeFromTimeT(1'721'044'800); // 2024-07-15 12:00 UTC
    SCalendarTime calendar;
    ASSERT_TRUE(host::FileTimeToLocalCalendar(winterNoon, calendar));
    EXPECT_EQ(calendar, (SCalendarTime{2024, 1, 1, 15, 13, 0, 0, 0}));
    ASSERT_TRUE(host::FileTimeToLocalCalendar(summerNoon, calendar));
    EXPECT_EQ(calendar, (SCalendarTime{2024, 7, 1, 15, 14, 0, 0, 0}));
    ASSERT_TRUE(host::FileTimeToUtcCalendar(summerNoon, calendar));
    EXPECT_EQ(calendar.m_nHour, 12);
}

TEST(FileTime, LocalCalendarCrossesTheDateLine)
{
    const CTimeZoneScope zone("JST-9");
    SCalendarTime calendar;
    ASSERT_TRUE(host::FileTimeToLocalCalendar(host::FileTimeFromTimeT(1'704'121'200),
                                              calendar)); // 2024-01-01 15:00 UTC
    EXPECT_EQ(calendar, (SCalendarTime{2024, 1, 2, 2, 0, 0, 0, 0}));
}

TEST(FileTime, SystemTimeIsNow)
{
    // std::time may read the coarse clock, a tick behind the precise one
    // the file time comes from; the system clock reads the precise one.
    const auto Seconds = [] { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); };
    const std::time_t before = Seconds();
    const std::time_t now = host::FileTimeToTimeT(host::GetSystemTimeAsFileTime());
    const std::time_t after = Seconds();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

} // namespace
