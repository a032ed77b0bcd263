#include "game/rules/forces/ForceRank.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kRulerId = worldbuild::kRulerIdBase + 3;
const int kCityHex = HexIdAt(20, 20);
constexpr int kLandHexes = 220 * 220;

TEST(ForceRankPromotion, ThresholdsByRank)
{
    struct Case {
        int m_nRank;
        float m_fTerritory;
        int m_nStates;
        int m_nCities;
        bool m_bPasses;
    };
    const Case cases[] = {
        {3, 40.0f, 5, 15, true},   {3, 39.9f, 5, 15, false}, {3, 40.0f, 4, 15, false},
        {3, 40.0f, 5, 14, false},  {9, 2.0f, 0, 2, true},    {9, 1.9f, 1, 2, true},
        {9, 1.9f, 0, 2, false},    {9, 50.0f, 9, 1, false},  {8, 5.0f, 1, 3, true},
        {8, 4.9f, 1, 3, false},    {7, 10.0f, 2, 5, true},   {6, 15.0f, 2, 7, true},
        {5, 25.0f, 3, 10, true},   {4, 35.0f, 4, 12, true},  {4, 35.0f, 4, 11, false},
        {2, 0.0f, 0, 20, true},    {2, 100.0f, 20, 19, false}, {1, 100.0f, 20, 50, false},
        {10, 100.0f, 20, 50, false}, {0, 100.0f, 20, 50, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassesRankPromotion(c.m_nRank, c.m_fTerritory, c.m_nStates, c.m_nCities), c.m_bPasses)
            << "rank " << c.m_nRank << ", " << c.m_fTerritory << " %, " << c.m_nStates << " states, " << c.m_nCities
            << " cities";
}

// Force 3 (ruler 1003, doctrine 1) holds city 1 with area 10 on its hex;
// its officer 101 stands there; the focus person is the ruler.
class CForceRankTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_world.Force(4);
        m_world.City(1, 3, kCityHex);
        m_pArea = &m_world.Area(10, 1, kCityHex);
        Hex(kCityHex).SetForceId(3);
        m_pArea->SetByteA(50);
        Root().GetDoctrine(1)->SetName("A");
        Root().GetDoctrine(2)->SetName("B");
        Ruler().SetDoctrineId(1);
        Ruler().SetLocation(worldbuild::kHomeCity, 1);
        m_pOfficer = &m_world.Person(1, 101, person_status::kOfficer, 3);
        m_pOfficer->SetAttachment(50);
        m_pOfficer->SetDoctrineId(2);
        Force().SetRankId(5);
        m_world.World().SetFocusPersonId(kRulerId);
        for (int nId = 1; nId <= 8; ++nId) Root().GetKingdom(nId)->SetFoundingTerms(1, 1, 0);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CForceData& Force() const { return *Root().GetForce(3); }
    CPersonData& Ruler() const { return *Root().FindPerson(kRulerId); }
    CPersonData& Officer() const { return *m_pOfficer; }
    CAreaData* m_pArea = nullptr;
    CPersonData* m_pOfficer = nullptr;
};

TEST_F(CForceRankTest, LoyaltyGainsByRankDoctrineAndOutsideCase)
{
    struct Case {
        int m_nRank;
        bool m_bSameDoctrine;
        bool m_bFocusAway; // no focus person: the outside case
        int m_nLoyalty;
    };
    const Case cases[] = {
        {2, false, false, 56}, {2, true, false, 59}, {2, false, true, 53}, {2, true, true, 56},
        {3, false, false, 54}, {3, true, true, 54},  {4, false, false, 52}, {8, true, false, 53},
        {8, false, true, 51},  {9, true, false, 50}, {10, true, false, 50},
    };
    for (const Case& c : cases) {
        Officer().SetAttachment(50);
        Officer().SetDoctrineId(c.m_bSameDoctrine ? 1 : 2);
        m_world.World().SetFocusPersonId(c.m_bFocusAway ? 0 : kRulerId);
        ASSERT_EQ(Force().ChangeRank(c.m_nRank, 0), 1);
        EXPECT_EQ(Officer().GetAttachment(), c.m_nLoyalty)
            << "rank " << c.m_nRank << (c.m_bSameDoctrine ? ", same doctrine" : "") << (c.m_bFocusAway ? ", outside" : "");
        EXPECT_EQ(Force().GetRankId(), c.m_nRank);
    }
}

TEST_F(CForceRankTest, KinOfTheRulerGainNoLoyaltyAndLoyaltyStopsAtHundred)
{
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_setup;
        int m_nLoyalty;
    };
    const Case cases[] = {
        {"a stranger", [] {}, 56},
        {"his sworn sibling", [&] {
             Officer().SetKinGroup(kRulerId);
             Ruler().SetKinGroup(kRulerId);
         }, 50},
        {"his spouse", [&] { Officer().SetPartner(kRulerId); }, 50},
        {"his child", [&] { Officer().SetLinkedPersons(kRulerId, 0); }, 50},
        {"his parent", [&] { Ruler().SetLinkedPersons(0, 101); }, 50},
        {"near the top", [&] { Officer().SetAttachment(97); }, 100},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        c.m_setup();
        ASSERT_EQ(Force().ChangeRank(2, 0), 1) << c.m_pszWhy;
        EXPECT_EQ(Officer().GetAttachment(), c.m_nLoyalty) << c.m_pszWhy;
    }
}

TEST_F(CForceRankTest, PublicOrderAndExperienceOfTheTopRanks)
{
    struct Case {
        int m_nRank;
        int m_nOrder;
        std::uint32_t m_nExperience;
    };
    // Rank 1 with the focus person in this force: 25; rank 2: 10; 3: 5.
    const Case cases[] = {{3, 55, 0}, {2, 60, 5500}, {1, 75, 11000}, {4, 50, 0}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        m_world.Personality(40, 76, 10);
        Ruler().SetPersonality(0, 40);
        ASSERT_EQ(Force().ChangeRank(c.m_nRank, 3), 1) << c.m_nRank;
        EXPECT_EQ(m_pArea->GetPublicOrder(), c.m_nOrder) << c.m_nRank;
        EXPECT_EQ(Force().GetExperience(), c.m_nExperience) << c.m_nRank;
    }
}

TEST_F(CForceRankTest, RankOneFoundsTheNamedKingdomAndKingdomSixNeverChanges)
{
    worldbuild::CRecordingRulePresentation presentation;
    ASSERT_EQ(Force().ChangeRank(1, 4), 1);
    EXPECT_EQ(Force().GetKingdomId(), 4);
    EXPECT_EQ(Force().GetRankId(), 1);
    EXPECT_EQ(presentation.CallsNamed("RefreshForceColours").size(), 1u);

    Force().SetKingdomId(6);
    Force().SetRankId(5);
    EXPECT_EQ(Force().ChangeRank(2, 0), 0);
    EXPECT_EQ(Force().GetRankId(), 5);
    EXPECT_EQ(Officer().GetAttachment(), 58) << "only the first change (rank 1: 8) raised him";

    Force().SetKingdomId(0);
    EXPECT_EQ(Force().ChangeRank(0, 0), 0) << "rank record 0 is not a rank to move to";
    EXPECT_EQ(Root().GetForce(9)->ChangeRank(2, 0), 0) << "a force that is not in play";
}

TEST_F(CForceRankTest, KingdomChoiceOfAComputerForce)
{
    // Kingdoms 1, 2 and 5 are open to all; kingdom 2 needs city 2, which
    // force 3 does not own.
    Root().GetKingdom(1)->SetFoundingTerms(1, 1, CKingdomData::kFlagOpenToAll);
    Root().GetKingdom(2)->SetFoundingTerms(1, 2, CKingdomData::kFlagOpenToAll);
    Root().GetKingdom(5)->SetFoundingTerms(1, 1, CKingdomData::kFlagOpenToAll);
    // The ruler's father's family is person 521: kingdom 1 before chance.
    CPersonData& father = m_world.Person(5, 105, person_status::kOfficer, 4);
    father.SetFamilyId(521);
    Ruler().SetLinkedPersons(105, 0);
    EXPECT_TRUE(Force().ChooseKingdom());
    EXPECT_EQ(Force().GetKingdomId(), 1);

    // Held by another force, kingdom 1 is no longer offered; kingdom 5
    // goes to the house of person 32.
    Force().SetKingdomId(0);
    Root().GetForce(4)->SetKingdomId(1);
    Force().SetFamilyId(32);
    EXPECT_TRUE(Force().ChooseKingdom());
    EXPECT_EQ(Force().GetKingdomId(), 5);

    // Nothing left (kingdom 7 is open to the focus person's force only):
    // no choice.
    m_world.World().SetFocusPersonId(0);
    Force().SetKingdomId(0);
    Root().GetForce(4)->SetKingdomId(5);
    Root().GetKingdom(1)->SetFoundingTerms(1, 1, 0);
    EXPECT_FALSE(Force().ChooseKingdom());
    EXPECT_EQ(Force().GetKingdomId(), 0);
    EXPECT_TRUE(IsKingdomTaken(5));
    EXPECT_FALSE(IsKingdomTaken(2));
}

TEST_F(CForceRankTest, KingdomSevenForAPrestigiousRulerByASeededChance)
{
    // Kingdom 3 is open to all; kingdom 7 only to the focus person's force
    // (force 3: he stands in its city).
    Root().GetKingdom(3)->SetFoundingTerms(1, 1, CKingdomData::kFlagOpenToAll);
    Ruler().SetRuleCounter(CPersonData::kPrestigeCounter, 20);
    struct Case {
        int m_nChanceRoll;
        int m_nPickRoll;
        int m_nKingdom;
    };
    // Below 30 of 100: kingdom 7; else the pick among the two candidates.
    const Case cases[] = {{29, -1, 7}, {30, 0, 3}, {30, 1, 7}};
    for (const Case& c : cases) {
        Force().SetKingdomId(0);
        ClearForcedRandomResults();
        ASSERT_TRUE(QueueForcedRandomResult(c.m_nChanceRoll));
        if (c.m_nPickRoll >= 0) {
            ASSERT_TRUE(QueueForcedRandomResult(c.m_nPickRoll));
        }
        EXPECT_TRUE(Force().ChooseKingdom());
        EXPECT_EQ(Force().GetKingdomId(), c.m_nKingdom) << c.m_nChanceRoll << "/" << c.m_nPickRoll;
        EXPECT_EQ(CountForcedRandomResults(), 0);
    }
    // The same force on the same day draws the same.
    ClearForcedRandomResults();
    Force().SetKingdomId(0);
    Force().ChooseKingdom();
    const int nFirst = Force().GetKingdomId();
    Force().SetKingdomId(0);
    Force().ChooseKingdom();
    EXPECT_EQ(Force().GetKingdomId(), nFirst);

    // Below 20 prestige the chance is not taken.
    Ruler().SetRuleCounter(CPersonData::kPrestigeCounter, 19);
    Force().SetKingdomId(0);
    ASSERT_TRUE(QueueForcedRandomResult(0));
    EXPECT_TRUE(Force().ChooseKingdom());
    EXPECT_EQ(Force().GetKingdomId(), 3) << "the first of the pick";
}

TEST_F(CForceRankTest, ThePlayerPicksAmongTheCandidates)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    m_world.SetPlayerForce(3);
    // For the player the required cities do not matter; kingdom 7 is his
    // because he holds the focus person.
    Root().GetKingdom(2)->SetFoundingTerms(9, 9, CKingdomData::kFlagOpenToAll);
    Root().GetKingdom(6)->SetFoundingTerms(9, 9, CKingdomData::kFlagOpenToAll);
    EXPECT_TRUE(Force().ChooseKingdom());
    EXPECT_EQ(Force().GetKingdomId(), 2) << "the headless choice takes the first";
}

TEST_F(CForceRankTest, PeriodicPromotionCountsTheLandShare)
{
    Force().SetRankId(9);
    m_world.City(2, 3, HexIdAt(40, 40));
    // Force 4 shares the state of the two cities, so force 3 owns none.
    m_world.City(3, 4, HexIdAt(60, 60));
    // 2 % of the land is 968 hexes.
    const int nNeeded = (kLandHexes * 2 + 99) / 100;
    Hex(kCityHex).SetForceId(0);
    for (int nHex = 0; nHex < nNeeded - 1; ++nHex) Hex(nHex).SetForceId(3);
    EXPECT_EQ(CountTerritory(3).m_nOwned, nNeeded - 1);
    EXPECT_FALSE(Force().TryRankUp());
    EXPECT_EQ(Force().GetRankId(), 9);
    Hex(nNeeded - 1).SetForceId(3);
    EXPECT_TRUE(Force().TryRankUp());
    EXPECT_EQ(Force().GetRankId(), 8);

    // Hexes that cannot be entered are no land.
    m_world.Terrain(9, 0);
    Hex(HexIdAt(100, 100)).SetTerrainId(9);
    EXPECT_EQ(CountTerritory(3).m_nLand, kLandHexes - 1);

    // The player's force is never promoted by the test.
    Force().SetRankId(9);
    m_world.SetPlayerForce(3);
    EXPECT_FALSE(Force().TryRankUp());
    EXPECT_EQ(Force().GetRankId(), 9);
}

} // namespace
