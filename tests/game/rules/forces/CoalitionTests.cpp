#include "game/rules/forces/Coalition.h"

#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kTarget = 3;

// Forces 3, 5, 7 and 9 each rule city n (force 3 also city 4). Force 3 is
// far ahead with 700000 soldiers; the others have 100000 each and stand at
// relation 60 with it. The game has run 108 turns.
class CoalitionTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        ClearForcedRandomResults();
        SetRandomSeed(4242);
        m_world.Date(200, 1, 1);
        GameDate later;
        MakeGameDate(later, 203, 1, 1, 0);
        m_world.World().SetDateCountingElapsed(later);
        for (const int nForce : {3, 5, 7, 9}) {
            m_world.Force(nForce);
            m_world.City(nForce, nForce, HexIdAt(10 * nForce, 10));
            Ruler(nForce).SetHomeFoothold(worldbuild::kHomeCity, nForce);
            Ruler(nForce).SetLocation(worldbuild::kHomeCity, nForce);
            if (nForce != kTarget) {
                Force(nForce).SetRelation(kTarget, 60);
                Force(kTarget).SetRelation(nForce, 60);
                Soldiers(nForce, 100000);
            }
        }
        for (const int a : {5, 7, 9})
            for (const int b : {5, 7, 9}) Force(a).SetRelation(b, 50);
        m_world.City(4, kTarget, HexIdAt(30, 30));
        Soldiers(kTarget, 700000);
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }

    CForceData& Force(int nId) const { return *Root().GetForce(nId); }
    CPersonData& Ruler(int nForce) const { return *Root().FindPerson(worldbuild::kRulerIdBase + nForce); }
    // The soldier total counts the wounded, which no cap holds.
    void Soldiers(int nCity, int nCount) const { Root().GetCity(nCity)->SetWoundedSoldiers(nCount); }
    static qlib::ptr_list<CForceData*> List(std::initializer_list<CForceData*> forces)
    {
        qlib::ptr_list<CForceData*> list;
        for (CForceData* const pForce : forces) list.AppendToSharedList(pForce);
        return list;
    }
    std::vector<int> Ranked() const
    {
        std::vector<int> ids;
        for (const int nId : m_world.World().GetListedForces()) ids.push_back(nId);
        return ids;
    }
    bool Forms()
    {
        RankForcesByDistrictValue();
        QueueForcedRandomResult(0);
        return RunCoalitionStep();
    }

    worldbuild::CRecordingRuleDialogs m_dialogs;
    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(CoalitionTest, SettingsFollowTheGameSetting)
{
    struct Case {
        int nSetting, nTurns, nSoldiers, nChance;
    };
    const Case cases[] = {
        {0, 108, 500000, 20}, {1, 90, 425000, 30}, {2, 72, 350000, 35}, {3, 54, 275000, 40}, {4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const coalition::SSetting setting = coalition::GetSetting(c.nSetting);
        EXPECT_EQ(setting.m_nTurns, c.nTurns) << c.nSetting;
        EXPECT_EQ(setting.m_nSoldiers, c.nSoldiers) << c.nSetting;
        EXPECT_EQ(setting.m_nChancePercent, c.nChance) << c.nSetting;
    }
}

// District scores first (10 a district here), then cities, persons, the
// cities' stocks, and the lower id.
TEST_F(CoalitionTest, RankingBreaksTiesByCitiesPersonsStocksAndId)
{
    CDistrictData& second = *Root().GetDistrict(20);
    second.SetForceId(9);
    second.SetKind(2);
    second.SetHead(120);
    m_world.Person(120, 120, person_status::kDistrictHead, 20);
    Root().AddDistrict(&second);                    // force 9: two districts
    m_world.Officer(121, 121, 7, 7);                 // force 7: a second person
    Root().GetCity(5)->SetGold(1000);                // force 5: more stock
    EXPECT_TRUE(RankForcesByDistrictValue());
    // 9 (score 20); 3 (two cities); 7 (persons); 5 (stock).
    const std::vector<int> expected = {9, 3, 7, 5};
    EXPECT_EQ(Ranked(), expected);
}

TEST_F(CoalitionTest, TheTargetHasTheMostCitiesSoldiersAndTwiceTheRunnerUp)
{
    struct Case {
        const char* pszWhat;
        int nTargetSoldiers, nRunnerUp;
        bool bTarget;
    };
    const Case cases[] = {
        {"700000 against 350001", 700000, 350001, false},
        {"700000 against 350000", 700000, 350000, true},
        {"below the setting's 350000", 349999, 100000, false},
    };
    for (const Case& c : cases) {
        Soldiers(kTarget, c.nTargetSoldiers);
        Soldiers(5, c.nRunnerUp);
        EXPECT_EQ(FindCoalitionTarget(), c.bTarget ? &Force(kTarget) : nullptr) << c.pszWhat;
    }
}

TEST_F(CoalitionTest, CityTieGoesToTheFirstListedAndMustHoldTheSoldiers)
{
    m_world.City(6, 5, HexIdAt(60, 60)); // force 5 also has two cities
    Soldiers(5, 100000);
    EXPECT_EQ(FindCoalitionTarget(), &Force(kTarget));
    Soldiers(kTarget, 100000);
    Soldiers(5, 700000);
    EXPECT_EQ(FindCoalitionTarget(), nullptr) << "the city leader (3) is not the soldier leader (5)";
}

TEST_F(CoalitionTest, TheOthersJoinUnderTheBestRankedMember)
{
    EXPECT_TRUE(Forms());
    const CWorldData& world = m_world.World();
    EXPECT_EQ(world.GetCoalitionTargetForceId(), kTarget);
    EXPECT_EQ(world.GetCoalitionLeaderForceId(), 5) << "the members tie; the lower id ranks first";
    EXPECT_EQ(world.GetCoalitionMonths(), coalition::kMonths);
    for (const int nMember : {5, 7, 9}) {
        EXPECT_TRUE(Force(nMember).IsCoalitionMember()) << nMember;
        EXPECT_EQ(Force(nMember).GetRelation(kTarget), 0) << nMember;
    }
    EXPECT_EQ(Force(5).GetRelation(7), 70);
    EXPECT_EQ(Force(9).GetRelation(7), 70);
    EXPECT_FALSE(Force(kTarget).IsCoalitionMember());
}

TEST_F(CoalitionTest, AlliesFriendsAndAdmirersOfTheTargetStayOut)
{
    for (const int nForce : {11, 13, 15}) {
        m_world.Force(nForce);
        Force(nForce).SetRelation(kTarget, 10);
    }
    Force(11).SetAlliance(kTarget, 6);
    Force(13).SetRelation(kTarget, 70);
    Ruler(15).SetLikedPerson(0, Ruler(kTarget).GetPersonId());
    ASSERT_TRUE(Forms());
    for (const int nForce : {11, 13, 15}) EXPECT_FALSE(Force(nForce).IsCoalitionMember()) << nForce;
}

TEST_F(CoalitionTest, NothingFormsWhileBlocked)
{
    struct Case {
        const char* pszWhat;
        void (*block)(CWorldData& world);
    };
    const Case cases[] = {
        {"a coalition runs", [](CWorldData& world) { world.SetCoalitionMonths(3); }},
        {"scenario 71", [](CWorldData& world) { world.SetScenarioKind(coalition::kBlockedScenario); }},
        {"before the next date",
         [](CWorldData& world) {
             GameDate next = world.GetCurrentDate();
             next.m_nMonth = 2;
             world.SetNextCoalitionDate(next);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        c.block(m_world.World());
        EXPECT_FALSE(Forms()) << c.pszWhat;
        EXPECT_FALSE(Force(5).IsCoalitionMember()) << c.pszWhat;
    }
}

TEST_F(CoalitionTest, TooEarlyInTheGameNothingForms)
{
    ASSERT_NO_FATAL_FAILURE(TearDown());
    ASSERT_TRUE(m_world.Start());
    m_world.Date(200, 1, 1);
    GameDate later;
    MakeGameDate(later, 202, 1, 1, 0); // 72 turns: not more than 72
    m_world.World().SetDateCountingElapsed(later);
    for (const int nForce : {3, 5, 7, 9}) {
        m_world.Force(nForce);
        m_world.City(nForce, nForce, HexIdAt(10 * nForce, 10));
    }
    m_world.City(4, kTarget, HexIdAt(30, 30));
    Soldiers(kTarget, 700000);
    EXPECT_FALSE(Forms());
}

TEST_F(CoalitionTest, FormingNeedsThreeMembersThePlayersPartAndTheRoll)
{
    const auto members = List({&Force(5), &Force(7), &Force(9)});
    QueueForcedRandomResult(0);
    EXPECT_FALSE(Force(kTarget).CanCoalitionForm(List({&Force(5), &Force(7)})));
    ClearForcedRandomResults();

    // The chance of setting 2 is 35: a draw of 34 forms, 35 does not.
    QueueForcedRandomResult(35);
    EXPECT_FALSE(Force(kTarget).CanCoalitionForm(members));
    QueueForcedRandomResult(34);
    EXPECT_TRUE(Force(kTarget).CanCoalitionForm(members));

    // The player's force plays and takes no part: nothing forms.
    m_world.Force(11);
    m_world.SetPlayerForce(11);
    QueueForcedRandomResult(0);
    EXPECT_FALSE(Force(kTarget).CanCoalitionForm(members));
}

TEST_F(CoalitionTest, ThePlayersRefusalStopsTheWholeCoalition)
{
    m_world.Person(1200, 5014, person_status::kOfficer, 0);
    m_world.SetPlayerForce(5);
    EXPECT_FALSE(Forms()) << "the headless question answers no";
    EXPECT_EQ(m_world.World().GetCoalitionTargetForceId(), 0);
    for (const int nForce : {5, 7, 9}) EXPECT_FALSE(Force(nForce).IsCoalitionMember()) << nForce;
    const std::vector<std::int32_t> shown = m_dialogs.ShownMessages();
    EXPECT_NE(std::find(shown.begin(), shown.end(), 24747), shown.end());

    m_dialogs.QueueAnswer(1);
    EXPECT_TRUE(Forms());
    EXPECT_TRUE(Force(5).IsCoalitionMember());
}

TEST_F(CoalitionTest, SettingUpPutsTheLeaderFirstAndKeepsRelationsInBounds)
{
    Force(5).SetRelation(7, 190);
    Force(7).SetRelation(5, 190);
    Force(7).SetRelation(9, 0);
    Force(9).SetRelation(7, 0);
    Force(9).SetRelation(kTarget, 150);
    Force(kTarget).SetRelation(9, 150);
    Force(5).SetFlags(CForceData::kFlagActedAgainstTarget);
    EXPECT_FALSE(FormCoalition(nullptr, &Force(5), List({})));
    ASSERT_TRUE(FormCoalition(&Force(kTarget), &Force(5), List({&Force(7), &Force(9)})));
    EXPECT_TRUE(Force(5).IsCoalitionMember()) << "the leader joins though not listed";
    EXPECT_EQ(Force(5).GetFlags() & CForceData::kFlagActedAgainstTarget, 0);
    EXPECT_EQ(Force(5).GetRelation(7), 200);
    EXPECT_EQ(Force(7).GetRelation(9), 20);
    EXPECT_EQ(Force(9).GetRelation(kTarget), 50);
}

} // namespace
