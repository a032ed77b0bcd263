#include "game/services/environment/GameSystemData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <functional>

namespace {

// A world whose answers the test sets.
class CFakeWorld final : public IAchievementWorld {
public:
    bool AreAchievementsAllowed() const override { return m_bAllowed; }
    bool IsPlayerForceValid() const override { return m_bPlayerForceValid; }
    std::int32_t CountPlayerForceItems() const override { return m_nItems; }
    std::int32_t CountPlayerForceAreas() const override { return m_nAreas; }
    std::int32_t CountPlayerForcePersons() const override { return m_nPersons; }
    std::int32_t GetPlayerForceDoctrine() const override { return m_nDoctrine; }
    std::uint32_t GetPlayerAreaTopLevels() const override { return m_nAreaLevels; }

    bool m_bAllowed = true;
    bool m_bPlayerForceValid = true;
    std::int32_t m_nItems = 0;
    std::int32_t m_nAreas = 0;
    std::int32_t m_nPersons = 0;
    std::int32_t m_nDoctrine = 0;
    std::uint32_t m_nAreaLevels = 0;
};

// The clock hands out the time the test sets, in the C library's form.
std::tm g_now{};

bool FakeClock(std::tm& time)
{
    time = g_now;
    return true;
}

void SetNow(int nYear, int nMonth, int nDay, int nHour, int nMinute)
{
    g_now = std::tm{};
    g_now.tm_year = nYear - 1900;
    g_now.tm_mon = nMonth - 1;
    g_now.tm_mday = nDay;
    g_now.tm_hour = nHour;
    g_now.tm_min = nMinute;
}

SAchievementStamp Stamp(int nYear, int nMonth, int nDay, int nHour)
{
    return {static_cast<std::int16_t>(nYear), static_cast<std::int8_t>(nMonth),
            static_cast<std::int8_t>(nDay), static_cast<std::int8_t>(nHour), 0};
}

class AchievementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPreviousWorld = SetAchievementWorld(&m_world);
        m_pPreviousClock = SetAchievementClock(&FakeClock);
        SetNow(2024, 3, 9, 14, 55);
    }
    void TearDown() override
    {
        SetAchievementWorld(m_pPreviousWorld);
        SetAchievementClock(m_pPreviousClock);
    }

    void UnlockRange(std::int32_t nFirst, std::int32_t nLast)
    {
        for (std::int32_t n = nFirst; n <= nLast; ++n) AchievementBook::Unlock(m_data, n, true);
    }

    std::int32_t CountUnlocked() const { return CountUnlockedIn(m_data); }
    static std::int32_t CountUnlockedIn(const GameSystemData& data)
    {
        std::int32_t nCount = 0;
        for (std::int32_t n = 0; n < kAchievementCount; ++n) nCount += data.IsUnlocked(n) ? 1 : 0;
        return nCount;
    }

    CFakeWorld m_world;
    GameSystemData m_data;
    IAchievementWorld* m_pPreviousWorld = nullptr;
    LocalTimeQuery m_pPreviousClock = nullptr;
};

TEST_F(AchievementTest, UnlockStampsTheFirstUnlockOnly)
{
    ASSERT_EQ(m_data.GetUnlockStamp(12), Stamp(0, 1, 1, 0));
    m_data.ClearChanged();
    AchievementBook::Unlock(m_data, 12, true);
    EXPECT_TRUE(m_data.IsUnlocked(12));
    EXPECT_TRUE(m_data.IsChanged());
    EXPECT_EQ(m_data.GetUnlockStamp(12), Stamp(2024, 3, 9, 14));

    SetNow(2025, 12, 31, 23, 59);
    AchievementBook::Unlock(m_data, 12, true);
    EXPECT_EQ(m_data.GetUnlockStamp(12), Stamp(2024, 3, 9, 14));

    // Clearing keeps the stamp; unlocking again after a clear stamps anew.
    AchievementBook::Unlock(m_data, 12, false);
    EXPECT_FALSE(m_data.IsUnlocked(12));
    EXPECT_EQ(m_data.GetUnlockStamp(12), Stamp(2024, 3, 9, 14));
    AchievementBook::Unlock(m_data, 12, true);
    EXPECT_EQ(m_data.GetUnlockStamp(12), Stamp(2025, 12, 31, 23));
}

TEST_F(AchievementTest, NumbersOutsideTheBookChangeNothing)
{
    m_data.ClearChanged();
    for (const std::int32_t n : {38, 39, -1, INT32_MIN, INT32_MAX}) {
        AchievementBook::Unlock(m_data, n, true);
        AchievementBook::Unlock(m_data, n, false);
        EXPECT_FALSE(m_data.IsUnlocked(n));
        EXPECT_EQ(m_data.GetUnlockStamp(n), Stamp(0, 1, 1, 0));
    }
    EXPECT_FALSE(m_data.IsChanged());
    EXPECT_EQ(CountUnlocked(), 0);
}

// Achievement 0 comes only from a check with the completion flag once 1..37
// are all unlocked.
TEST_F(AchievementTest, CompletionNeedsOneToThirtySeven)
{
    UnlockRange(1, 36);
    EXPECT_TRUE(AchievementBook::Unlock13(m_data, true, true));
    EXPECT_FALSE(m_data.IsUnlocked(0));

    for (std::int32_t n = 0; n < kStepFlagCount - 1; ++n) m_data.SetStepFlag(n, true);
    EXPECT_FALSE(m_data.IsUnlocked(37));
    m_data.SetStepFlag(kStepFlagCount - 1, true); // runs CheckSteps with the completion flag
    EXPECT_TRUE(m_data.IsUnlocked(37));
    EXPECT_TRUE(m_data.IsUnlocked(0));
    EXPECT_EQ(m_data.GetUnlockStamp(0), Stamp(2024, 3, 9, 14));
}

TEST_F(AchievementTest, CompletionIsCheckedOnlyWithItsFlagAndAHeldCondition)
{
    UnlockRange(1, 36);
    m_world.m_bPlayerForceValid = false;
    for (std::int32_t n = 0; n < kStepFlagCount; ++n) m_data.SetStepFlag(n, true);
    EXPECT_FALSE(m_data.IsUnlocked(37));

    m_world.m_bPlayerForceValid = true;
    EXPECT_TRUE(AchievementBook::CheckSteps(m_data, true, false));
    EXPECT_TRUE(m_data.IsUnlocked(37));
    EXPECT_FALSE(m_data.IsUnlocked(0));

    // A check whose condition fails does not look at the completion.
    EXPECT_FALSE(AchievementBook::CheckItemCount(m_data, true, true));
    EXPECT_FALSE(m_data.IsUnlocked(0));
    // Any check that holds does.
    EXPECT_TRUE(AchievementBook::Unlock35(m_data, true, true));
    EXPECT_TRUE(m_data.IsUnlocked(0));
}

// A closed gate makes every unlock and flag setter do nothing, and every
// check with the gate flag return false.
TEST_F(AchievementTest, ClosedGateMakesEverySetterANoOp)
{
    m_world.m_nItems = 50;
    m_world.m_nAreas = 200;
    m_world.m_nPersons = 200;
    m_world.m_nDoctrine = 1;
    m_world.m_nAreaLevels = 7;
    const AchievementTacticSlots tactics = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    m_world.m_bAllowed = false;
    m_data.ClearChanged();

    AchievementBook::Unlock(m_data, 5, true);
    m_data.SetEventFlag(7, true);
    m_data.SetStepFlag(0, true);
    m_data.SetScreenFlag(0, true);
    m_data.SetRuleFlag(0, true);
    EXPECT_FALSE(m_data.IsEventFlagSet(7));
    EXPECT_FALSE(m_data.IsStepFlagSet(0));
    EXPECT_FALSE(m_data.IsScreenFlagSet(0));
    EXPECT_FALSE(m_data.IsRuleFlagSet(0));

    using Check = std::function<bool(bool)>;
    const Check checks[] = {
        [&](bool b) { return AchievementBook::CheckItemCount(m_data, true, b); },
        [&](bool b) { return AchievementBook::Unlock13(m_data, true, b); },
        [&](bool b) { return AchievementBook::CheckEventCount(m_data, true, b); },
        [&](bool b) { return AchievementBook::CheckTacticSlots(m_data, &tactics, true, b); },
        [&](bool b) { return AchievementBook::CheckAreaCount(m_data, true, b); },
        [&](bool b) { return AchievementBook::CheckPersonCount(m_data, true, b); },
        [&](bool b) { return AchievementBook::CheckDoctrine(m_data, true, b); },
        [&](bool b) { return AchievementBook::CheckRankGift(m_data, 1, true, b); },
        [&](bool b) { return AchievementBook::CheckEventAchievements(m_data, 7, true, b); },
        [&](bool b) { return AchievementBook::CheckAreaLevels(m_data, true, b); },
        [&](bool b) { return AchievementBook::Unlock34(m_data, true, b); },
        [&](bool b) { return AchievementBook::Unlock35(m_data, true, b); },
        [&](bool b) { return AchievementBook::Unlock36(m_data, true, b); },
        [&](bool b) { return AchievementBook::CheckSteps(m_data, true, b); },
    };
    for (const Check& check : checks) {
        EXPECT_FALSE(check(true));
        EXPECT_FALSE(check(false));
    }
    EXPECT_EQ(CountUnlocked(), 0);
    EXPECT_FALSE(m_data.IsChanged());

    // Without the gate flag a check whose condition holds answers true, but
    // the unlock itself still finds the gate closed.
    EXPECT_TRUE(AchievementBook::Unlock13(m_data, false, true));
    EXPECT_FALSE(m_data.IsUnlocked(13));
    EXPECT_FALSE(m_data.IsChanged());
}

// The count checks hold from their threshold on, and only for a valid
// player's force.
TEST_F(AchievementTest, CountChecksHoldFromTheirThreshold)
{
    struct Case {
        const char* pszName;
        std::int32_t CFakeWorld::*pCount;
        std::int32_t nNeeded;
        std::int32_t nAchievement;
        bool (*pCheck)(GameSystemData&, bool, bool);
    };
    const Case cases[] = {
        {"items", &CFakeWorld::m_nItems, 50, 12, &AchievementBook::CheckItemCount},
        {"areas", &CFakeWorld::m_nAreas, 200, 16, &AchievementBook::CheckAreaCount},
        {"persons", &CFakeWorld::m_nPersons, 200, 17, &AchievementBook::CheckPersonCount},
    };
    for (const Case& c : cases) {
        GameSystemData data;
        CFakeWorld world;
        SetAchievementWorld(&world);
        world.*c.pCount = c.nNeeded - 1;
        EXPECT_FALSE(c.pCheck(data, true, true)) << c.pszName;
        world.*c.pCount = c.nNeeded;
        world.m_bPlayerForceValid = false;
        EXPECT_FALSE(c.pCheck(data, true, true)) << c.pszName;
        EXPECT_FALSE(data.IsUnlocked(c.nAchievement)) << c.pszName;
        world.m_bPlayerForceValid = true;
        EXPECT_TRUE(c.pCheck(data, true, true)) << c.pszName;
        EXPECT_TRUE(data.IsUnlocked(c.nAchievement)) << c.pszName;
        SetAchievementWorld(&m_world);
    }
}

TEST_F(AchievementTest, DoctrineAndRankGiftPickTheirAchievement)
{
    struct Case {
        std::int32_t nValue;
        std::int32_t nAchievement; // -1: none
    };
    const Case doctrines[] = {{0, -1}, {1, 18}, {2, 19}, {3, 20}, {4, 21},
                              {5, 22}, {6, 23}, {7, -1}, {-1, -1}};
    for (const Case& c : doctrines) {
        GameSystemData data;
        m_world.m_nDoctrine = c.nValue;
        EXPECT_EQ(AchievementBook::CheckDoctrine(data, true, true), c.nAchievement >= 0) << c.nValue;
        EXPECT_EQ(CountUnlockedIn(data), c.nAchievement >= 0 ? 1 : 0) << c.nValue;
        if (c.nAchievement >= 0) {
            EXPECT_TRUE(data.IsUnlocked(c.nAchievement)) << c.nValue;
        }
    }
    const Case ranks[] = {{1, 24}, {3, 25}, {5, 26}, {6, 27}, {7, 28}, {0, -1}, {2, -1}, {4, -1}, {8, -1}};
    for (const Case& c : ranks) {
        GameSystemData data;
        EXPECT_EQ(AchievementBook::CheckRankGift(data, c.nValue, true, true), c.nAchievement >= 0)
            << c.nValue;
        EXPECT_EQ(CountUnlockedIn(data), c.nAchievement >= 0 ? 1 : 0) << c.nValue;
        if (c.nAchievement >= 0) {
            EXPECT_TRUE(data.IsUnlocked(c.nAchievement)) << c.nValue;
        }
    }
}

// Setting an event flag runs the event achievements: flags 7 and 8 give 29,
// flag 39 gives 30, and 20 of the flags 1..58 give 14.
TEST_F(AchievementTest, EventFlagsUnlockTheirAchievements)
{
    m_data.SetEventFlag(8, true);
    EXPECT_TRUE(m_data.IsUnlocked(29));
    m_data.SetEventFlag(39, true);
    EXPECT_TRUE(m_data.IsUnlocked(30));

    // Flags 0 and 59 on are not counted: with 8 and 39 set, 18 more from
    // 1..58 make 20.
    m_data.SetEventFlag(0, true);
    for (std::int32_t n = 59; n < 200; ++n) m_data.SetEventFlag(n, true);
    for (std::int32_t n = 10; n < 27; ++n) m_data.SetEventFlag(n, true);
    EXPECT_FALSE(m_data.IsUnlocked(14));
    m_data.SetEventFlag(27, true);
    EXPECT_TRUE(m_data.IsUnlocked(14));
    EXPECT_EQ(CountUnlocked(), 3);

    // Flag numbers outside 0..1023 are ignored.
    m_data.ClearChanged();
    m_data.SetEventFlag(1024, true);
    m_data.SetEventFlag(-1, true);
    EXPECT_FALSE(m_data.IsEventFlagSet(1024));
    EXPECT_FALSE(m_data.IsChanged());

    // A flag that is not set unlocks nothing.
    GameSystemData data;
    EXPECT_FALSE(AchievementBook::CheckEventAchievements(data, 7, true, true));
    EXPECT_FALSE(data.IsUnlocked(29));
}

TEST_F(AchievementTest, AreaLevelsUnlockEachDevelopmentValueOnce)
{
    m_world.m_nAreaLevels = 0;
    EXPECT_FALSE(AchievementBook::CheckAreaLevels(m_data, true, true));
    m_world.m_nAreaLevels = 0b101;
    EXPECT_TRUE(AchievementBook::CheckAreaLevels(m_data, true, true));
    EXPECT_TRUE(m_data.IsUnlocked(31));
    EXPECT_FALSE(m_data.IsUnlocked(32));
    EXPECT_TRUE(m_data.IsUnlocked(33));
    EXPECT_EQ(CountUnlocked(), 2);
}

TEST_F(AchievementTest, TacticSlotsMustAllHoldATactic)
{
    struct Case {
        AchievementTacticSlots tactics;
        bool bHeld;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 130}, true},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, false},
        {{131, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
        {{255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, false},
    };
    for (const Case& c : cases) {
        GameSystemData data;
        EXPECT_EQ(AchievementBook::CheckTacticSlots(data, &c.tactics, true, true), c.bHeld);
        EXPECT_EQ(data.IsUnlocked(15), c.bHeld);
    }
    EXPECT_FALSE(AchievementBook::CheckTacticSlots(m_data, nullptr, true, true));
}

TEST_F(AchievementTest, FlagNumbersOutsideTheirRangeAreIgnored)
{
    m_data.ClearChanged();
    m_data.SetScreenFlag(20, true);
    m_data.SetStepFlag(5, true);
    m_data.SetRuleFlag(49, true);
    EXPECT_FALSE(m_data.IsChanged());
    EXPECT_FALSE(m_data.IsScreenFlagSet(20));
    EXPECT_FALSE(m_data.IsStepFlagSet(5));
    EXPECT_FALSE(m_data.IsRuleFlagSet(49));

    m_data.SetScreenFlag(19, true);
    m_data.SetRuleFlag(48, true);
    EXPECT_TRUE(m_data.IsScreenFlagSet(19));
    EXPECT_TRUE(m_data.IsRuleFlagSet(48));
    EXPECT_TRUE(m_data.IsChanged());
    m_data.SetRuleFlag(48, false);
    EXPECT_FALSE(m_data.IsRuleFlagSet(48));
}

// Without a world the gate stands open and there is no player's force.
TEST(Achievements, WithoutAWorldOnlyTheUnconditionalChecksHold)
{
    ASSERT_EQ(GetAchievementWorld(), nullptr);
    EXPECT_TRUE(IsAchievementGateOpen());
    GameSystemData data;
    EXPECT_TRUE(AchievementBook::Unlock36(data, true, true));
    EXPECT_TRUE(data.IsUnlocked(36));
    EXPECT_FALSE(AchievementBook::CheckItemCount(data, true, true));
    EXPECT_FALSE(AchievementBook::CheckSteps(data, true, true));
}

TEST(Achievements, TheProcessSystemDataStartsChangedAndEmpty)
{
    GameSystemData& data = GetSystemConfig();
    EXPECT_EQ(&data, &GetSystemConfig());
    EXPECT_TRUE(data.IsChanged());
    for (std::int32_t n = 0; n < kAchievementCount; ++n) EXPECT_FALSE(data.IsUnlocked(n));
}

} // namespace
