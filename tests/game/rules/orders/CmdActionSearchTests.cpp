#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "tests/support/CmdActionWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using worldbuild::CCmdActionWorldTest;

constexpr int kFirstSpecial = 5006;
constexpr int kSecondSpecial = 5008;

// The officer (ability 4 at 100: he finds a special person on rolls below
// 10) searches area 3 of his force; the two special persons wait unseen.
class CCmdActionSearchTest : public CCmdActionWorldTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CCmdActionWorldTest::SetUp());
        Officer().SetAbility(4, 100);
        m_world.Person(50, kFirstSpecial, person_status::kNotAppeared, 0).SetAppearanceYear(kYear);
        m_world.Person(51, kSecondSpecial, person_status::kNotAppeared, 0).SetAppearanceYear(kYear);
        Area().SetByteA(90);
    }

    CAreaData& Area() const { return *Root().GetArea(kSecondCity); }

    // Months of play before today.
    void Elapse(int nMonths)
    {
        GameDate past{};
        MakeGameDate(past, kYear - nMonths / 12 - 1, kMonth + 12 - nMonths % 12, kDay, 8);
        if (nMonths % 12 == 0) MakeGameDate(past, kYear - nMonths / 12, kMonth, kDay, 8);
        m_world.World().SetCurrentDate(past);
        GameDate today{};
        MakeGameDate(today, kYear, kMonth, kDay, 8);
        m_world.World().SetDateCountingElapsed(today);
    }

    // Issues the search, fixes its rate and runs its last day: the world's
    // found bits afterwards.
    int Search(int nRate)
    {
        IssueAreaOrder({&Area(), &Officer()}, 1);
        CCmdAction* const pSearch = OnlyAction(3);
        if (!pSearch) return -1;
        pSearch->SetSuccessRate(nRate);
        At(kDay + pSearch->GetDuration() - 1, 8);
        RunDay();
        return OnlyAction(3) ? -2 : m_world.World().GetEventPersonFlags();
    }
};

TEST_F(CCmdActionSearchTest, ASearchThatFindsNothingEndsWithOutcome2)
{
    const std::uint32_t nBefore = Officer().GetAbilityExperience(3);
    EXPECT_EQ(Search(0), 0);
    // Outcome 2 gives 10 experience to ability 3 (a find would give 60).
    EXPECT_EQ(Officer().GetAbilityExperience(3), nBefore + 10);
    EXPECT_EQ(m_dialogs.ShownMessages(), (std::vector<std::int32_t>{23049, 23058}));
    EXPECT_NE(OnlyAction(CCmdAction::kReturnKind), nullptr);
}

// The special persons come to the player's officer only three years into
// the game, in a quiet area, to a home that needs them, once each.
TEST_F(CCmdActionSearchTest, SpecialPersonsAreFoundOnlyWhenEveryConditionHolds)
{
    struct Case {
        const char* m_pszName;
        std::function<void()> m_setup;
        int m_nRate;
        int m_nFoundBits;
    };
    const auto ill = [this] { RulerOf(kOwnForce).SetIllness(1); };
    const std::vector<Case> cases = {
        {"all conditions", ill, 0, 1},
        {"a roll at the threshold", ill, 10, 0},
        {"nobody at home needs him", [] {}, 0, 0},
        {"the first already found", [&] { ill(); m_world.World().SetEventPersonFlags(1); },
         0, 1},
        {"the second needed once the first is found",
         [this] {
             m_world.World().SetEventPersonFlags(1);
             RulerOf(kOwnForce).SetLifespanYear(kYear);
         },
         0, 3},
        {"the second's candidate marked",
         [this] {
             RulerOf(kOwnForce).SetLifespanYear(kYear);
             RulerOf(kOwnForce).SetPersonFlags(0x08);
         },
         0, 0},
        {"security 89", [&] { ill(); Area().SetByteA(89); }, 0, 0},
        {"an area flag", [&] { ill(); Area().SetFlags(0x04); }, 0, 0},
        {"seen the day the search set out",
         [&] {
             ill();
             m_world.World().SetFlagBitA(59, true);
             m_world.World().SetPackedDate(59, kYear, kMonth, kDay);
         },
         0, 0},
        {"seen two months ago",
         [&] {
             ill();
             m_world.World().SetFlagBitA(59, true);
             m_world.World().SetPackedDate(59, kYear, kMonth - 2, kDay);
         },
         0, 1},
        {"not the player's officer", [&] { ill(); m_world.SetPlayerForce(kOtherForce); },
         0, 0},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        m_dialogs.Clear();
        Elapse(36);
        c.m_setup();
        const int nBitsBefore = m_world.World().GetEventPersonFlags();
        EXPECT_EQ(Search(c.m_nRate), c.m_nFoundBits) << c.m_pszName;
        if (c.m_nFoundBits != nBitsBefore) {
            ASSERT_FALSE(m_dialogs.Messages().empty()) << c.m_pszName;
            EXPECT_EQ(m_dialogs.Messages().back().m_nMessageId, 22990) << c.m_pszName;
        }
    }
}

TEST_F(CCmdActionSearchTest, NoSpecialPersonBeforeThe36thMonth)
{
    RulerOf(kOwnForce).SetIllness(1);
    Elapse(35);
    EXPECT_EQ(Search(0), 0);
}

TEST_F(CCmdActionSearchTest, AnAreaLostOnTheWayAbortsWithTheNotice)
{
    IssueAreaOrder({&Area(), &Officer()}, 1);
    ASSERT_NE(OnlyAction(3), nullptr);
    Hex(kSecondHex).SetForceId(kOtherForce);
    RunDay();
    EXPECT_EQ(OnlyAction(3), nullptr);
    ASSERT_FALSE(m_dialogs.Messages().empty());
    EXPECT_EQ(m_dialogs.Messages().front().m_nMessageId, 23059);
    const CLogData* const pLog = Root().GetLog(m_world.World().GetLogRingPosition());
    ASSERT_NE(pLog, nullptr);
    EXPECT_EQ(pLog->GetKind(), 2);
    EXPECT_EQ(pLog->GetPersonId(), kOfficerId);
}

} // namespace
