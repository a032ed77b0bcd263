#include "game/data/archive/GameDate.h"
#include "game/services/archive/ArchiveStream.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

// Lets failing expectations print dates as (year, month, day, hour).
void PrintTo(const GameDate& date, std::ostream* pOut)
{
    *pOut << "(" << date.m_nYear << ", " << int{date.m_nMonth} << ", " << int{date.m_nDay} << ", "
          << int{date.m_nHour} << ")";
}

namespace {

std::string Show(const GameDate& date)
{
    return ::testing::PrintToString(date);
}

TEST(GameDate, DayNumbersAndBack)
{
    struct SCase {
        GameDate date;
        std::int32_t nDays;
    };
    const SCase cases[] = {
        {{0, 1, 1, 0}, 0},
        {{0, 12, 30, 0}, 359},
        {{1, 1, 1, 0}, 360},
        {{5, 3, 10, 0}, 5 * 360 + 2 * 30 + 9},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(GameDateToDays(c.date), c.nDays) << Show(c.date);
        GameDate back{};
        DaysToGameDate(back, c.nDays);
        EXPECT_EQ(back, c.date) << c.nDays;
    }
}

TEST(GameDate, NegativeNumbersFallToTheStartOfTheYear)
{
    GameDate date{};
    DaysToGameDate(date, -1);
    EXPECT_EQ(date, (GameDate{0, 1, 1, 0}));
    HoursToGameDate(date, -8641);
    EXPECT_EQ(date, (GameDate{-1, 1, 1, 0}));
}

TEST(GameDate, AddHoursCrossesDayMonthAndYear)
{
    struct SCase {
        GameDate from;
        std::int32_t nHours;
        GameDate to;
    };
    const SCase cases[] = {
        {{5, 12, 30, 23}, 1, {6, 1, 1, 0}},
        {{6, 1, 1, 0}, -1, {5, 12, 30, 23}},
        {{5, 1, 1, 0}, 24, {5, 1, 2, 0}},
        {{5, 1, 30, 22}, 2, {5, 2, 1, 0}},
        {{5, 1, 1, 0}, 8640, {6, 1, 1, 0}},
        {{5, 4, 7, 9}, 0, {5, 4, 7, 9}},
        // Far beyond what an int16 year holds: the date stops at the last hour.
        {{0, 1, 1, 0}, std::numeric_limits<std::int32_t>::max(), {32767, 12, 30, 23}},
        {{32767, 12, 30, 23}, 1000, {32767, 12, 30, 23}},
    };
    for (const SCase& c : cases) {
        GameDate date = c.from;
        AddHoursToGameDate(date, c.nHours);
        EXPECT_EQ(date, c.to) << Show(c.from) << " + " << c.nHours;
    }
}

TEST(GameDate, HourNumbersRoundTrip)
{
    for (const std::int32_t nHours : {0, 23, 24, 719, 720, 8639, 8640, 1'000'000}) {
        GameDate date{};
        HoursToGameDate(date, nHours);
        EXPECT_EQ(GameDateToHours(date), nHours);
    }
}

TEST(GameDate, ComparisonsGoByTheHour)
{
    const GameDate early{3, 1, 30, 23};
    const GameDate late{3, 2, 1, 0}; // exactly one hour later
    ASSERT_EQ(GameDateToHours(late) - GameDateToHours(early), 1);

    struct SCase {
        GameDate a;
        GameDate b;
        bool bEqual, bNotEqual, bBefore, bAtOrAfter, bAfter, bNotBefore;
    };
    const SCase cases[] = {
        {early, late, false, true, true, true, false, false},
        {late, early, false, true, false, false, true, true},
        {late, late, true, false, false, true, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(Show(c.a) + " vs " + Show(c.b));
        EXPECT_EQ(IsGameDateEqual(c.a, c.b), c.bEqual);
        EXPECT_EQ(IsGameDateNotEqual(c.a, c.b), c.bNotEqual);
        EXPECT_EQ(IsGameDateBefore(c.a, c.b), c.bBefore);
        EXPECT_EQ(IsGameDateAtOrAfter(c.a, c.b), c.bAtOrAfter) << "true when b is at or after a";
        EXPECT_EQ(IsGameDateAfter(c.a, c.b), c.bAfter);
        EXPECT_EQ(IsGameDateNotBefore(c.a, c.b), c.bNotBefore);
    }

    GameDate spare = early;
    spare.m_nSpare = 9;
    EXPECT_TRUE(IsGameDateEqual(spare, early)) << "the spare byte takes no part";
}

TEST(GameDate, MakeRaisesAZeroMonthOrDayToOne)
{
    struct SCase {
        int nYear, nMonth, nDay, nHour;
        GameDate made;
    };
    const SCase cases[] = {
        {7, 0, 0, 5, {7, 1, 1, 5}},
        {7, 0, 12, 0, {7, 1, 12, 0}},
        {-3, 6, 0, 23, {-3, 6, 1, 23}},
        {1, 12, 30, 0, {1, 12, 30, 0}},
    };
    for (const SCase& c : cases) {
        GameDate date{};
        date.m_nSpare = 0x5A;
        MakeGameDate(date, c.nYear, c.nMonth, c.nDay, c.nHour);
        EXPECT_EQ(date, c.made) << c.nYear << "/" << c.nMonth << "/" << c.nDay;
    }
}

TEST(GameDate, CopyKeepsTheDestinationsSpareByte)
{
    GameDate destination{};
    destination.m_nSpare = 0x77;
    CopyGameDate(destination, GameDate{9, 8, 7, 6, 0x11});
    EXPECT_EQ(destination, (GameDate{9, 8, 7, 6, 0x77}));
}

TEST(GameDate, StoredFormIsFiveBytesAndReadingLeavesTheSpareByte)
{
    const GameDate date{-2, 3, 4, 5, 0x99};
    std::array<std::uint8_t, kGameDateStoredSize> bytes{};
    StoreGameDate(date, bytes);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 5>{0xFE, 0xFF, 3, 4, 5}));

    GameDate loaded{};
    loaded.m_nSpare = 0xAB;
    LoadGameDate(loaded, bytes);
    EXPECT_EQ(loaded, (GameDate{-2, 3, 4, 5, 0xAB}));
}

// Through the archive stream: five bytes each way, and the spare byte is
// neither stored nor touched by a read.
TEST(GameDate, SerializeGameDateMovesFiveBytesAndLeavesTheSpareByte)
{
    std::vector<std::uint8_t> image(kGameDateStoredSize + 1, 0xCC);
    {
        ArchiveStream writer(kArchiveVersionCurrent);
        ASSERT_TRUE(writer.OpenMemory(image.data(), static_cast<std::uint32_t>(image.size()),
                                      kArchiveModeWrite, false));
        GameDate date{-2, 3, 4, 5, 0x99};
        EXPECT_TRUE(SerializeGameDate(date, writer));
        EXPECT_EQ(writer.GetPosition(), kGameDateStoredSize);
        EXPECT_EQ(date, (GameDate{-2, 3, 4, 5, 0x99}));
    }
    EXPECT_EQ(image, (std::vector<std::uint8_t>{0xFE, 0xFF, 3, 4, 5, 0xCC}));

    ArchiveStream reader(kArchiveVersionCurrent);
    ASSERT_TRUE(reader.OpenMemory(static_cast<const void*>(image.data()), kGameDateStoredSize,
                                  kArchiveModeRead, false));
    GameDate loaded{};
    loaded.m_nSpare = 0xAB;
    EXPECT_TRUE(SerializeGameDate(loaded, reader));
    EXPECT_EQ(loaded, (GameDate{-2, 3, 4, 5, 0xAB}));

    // A date cut short: the fields that fit are read, the rest stay as
    // they were, and the failure shows in the result.
    ASSERT_TRUE(reader.OpenMemory(static_cast<const void*>(image.data()), 4, kArchiveModeRead, false));
    GameDate cut{7, 7, 7, 7, 0};
    EXPECT_FALSE(SerializeGameDate(cut, reader));
    EXPECT_EQ(cut, (GameDate{-2, 3, 4, 7, 0}));
    EXPECT_EQ(reader.GetErrorCount(), 1);
}

} // namespace
