#include "game/rules/forces/ForceRelations.h"

#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/ColorTables.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using worldbuild::HexIdAt;

class ForceRelationsTest : public worldbuild::CWorldBuilderTest {
protected:
    CForceData& F(int nId) { return *m_world.Root().GetForce(nId); }
};

// --- Hostility ---

TEST_F(ForceRelationsTest, HostilityFollowsItsRuleOrder)
{
    for (const int nId : {1, 2, 3, 46, 47, 51}) m_world.Force(nId);
    m_world.Force(1).Alliance(2, 5);
    m_world.Force(1).Relation(47, 81);
    m_world.Force(2).Relation(47, 80);
    m_world.Force(2).Alliance(47, 3);
    m_world.Force(3).Relation(47, 81).Alliance(47, 3);

    struct Case {
        int a, b;
        bool bHostile;
        const char* pszWhy;
    };
    const Case cases[] = {
        {0, 3, false, "rule 1: force 0 is hostile to nobody"},
        {0, 51, false, "rule 1"},
        {3, 3, false, "rule 2: the same force"},
        {51, 51, false, "rule 2"},
        {46, 0, false, "rule 3: a special force and force 0"},
        {51, 0, false, "rule 3"},
        {3, 51, true, "rule 5: an ordinary force and force 51"},
        {51, 3, true, "rule 5: force 51 and any other"},
        {3, 0, true, "rule 6: an ordinary force and force 0"},
        {1, 47, true, "rule 7 passes at 81, rule 8: no alliance"},
        {2, 47, true, "rule 7: 80 is hostile whatever the alliance"},
        {3, 47, false, "rules 7 and 8: 81 and allied"},
        {47, 3, true, "only A's tables are read: 47 rates 3 at 0"},
        {1, 2, false, "rule 8: allied"},
        {2, 1, false, "rule 8: the builder allies both ways"},
        {1, 3, true, "rule 8: not allied"},
        {70, 3, false, "an id above 51 reads force 0"},
        {3, 70, true, "an id above 51 reads force 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(IsForceHostileTo(c.a, c.b), c.bHostile) << c.a << " vs " << c.b << ": " << c.pszWhy;
}

TEST_F(ForceRelationsTest, CoalitionMembersAreAtPeaceOnlyWhileItRuns)
{
    for (const int nId : {1, 2, 3}) m_world.Force(nId);
    m_world.Coalition(3, 1, 24, {1, 2});
    EXPECT_FALSE(IsForceHostileTo(1, 2));
    EXPECT_FALSE(IsForceHostileTo(2, 1));
    EXPECT_TRUE(IsForceHostileTo(1, 3));
    EXPECT_TRUE(F(1).IsFriendlyTo(F(2)));

    m_world.World().SetCoalitionMonths(0);
    EXPECT_TRUE(IsForceHostileTo(1, 2)) << "the months ran out";
    EXPECT_TRUE(F(1).IsFriendlyTo(F(2))) << "friendship reads the flags only";
}

TEST_F(ForceRelationsTest, ForceFiftyOneIsHostileToEveryOtherForceButNone)
{
    for (int nId = 1; nId <= 51; ++nId) m_world.Force(nId);
    for (int nId = 1; nId <= 50; ++nId) {
        EXPECT_TRUE(IsForceHostileTo(51, nId)) << nId;
        EXPECT_TRUE(IsForceHostileTo(nId, 51)) << nId;
    }
    EXPECT_FALSE(IsForceHostileTo(51, 0));
}

// --- Friendship and coalition roles ---

TEST_F(ForceRelationsTest, FriendshipAndAllowedTargetAreExactOpposites)
{
    for (const int nId : {1, 2, 3, 4, 5}) m_world.Force(nId);
    m_world.Force(1).Alliance(2, 4);
    m_world.Coalition(5, 3, 10, {3, 4});
    m_world.Force(3).Alliance(5, 6);

    struct Case {
        int a, b;
        bool bFriend;
        const char* pszWhy;
    };
    const Case cases[] = {
        {1, 1, true, "itself"},
        {1, 2, true, "allied"},
        {1, 3, false, "nothing"},
        {3, 4, true, "both members"},
        {3, 5, false, "a member allied with the target is no friend of it"},
        {5, 3, false, "nor the target of the member"},
        {0, 0, true, "force 0 is its own friend"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(F(c.a).IsFriendlyTo(F(c.b)), c.bFriend) << c.a << "," << c.b << ": " << c.pszWhy;
        EXPECT_EQ(F(c.a).IsAllowedTarget(F(c.b)), !c.bFriend) << c.a << "," << c.b;
    }
}

TEST_F(ForceRelationsTest, PairPartnersAndRolesIgnoreTheMonths)
{
    for (const int nId : {1, 2, 3, 4}) m_world.Force(nId);
    m_world.Coalition(4, 2, 0, {2, 3});
    EXPECT_TRUE(F(4).IsWorldPairPartner(F(3)));
    EXPECT_TRUE(F(3).IsWorldPairPartner(F(4)));
    EXPECT_FALSE(F(2).IsWorldPairPartner(F(3)));
    EXPECT_FALSE(F(1).IsWorldPairPartner(F(4)));

    const std::pair<int, int> roles[] = {{4, 1}, {2, 2}, {3, 3}, {1, 0}};
    for (const auto& [nForce, nRole] : roles) EXPECT_EQ(F(nForce).GetPairRole(), nRole) << nForce;
}

TEST_F(ForceRelationsTest, TheNoneForceIsNeverTheCoalitionTarget)
{
    // Target id 0 means no coalition; force 0 takes no role from it.
    m_world.Force(1).Flags(CForceData::kFlagCoalitionMember);
    EXPECT_EQ(F(0).GetPairRole(), 0);
    EXPECT_FALSE(F(0).IsWorldPairPartner(F(1)));
    EXPECT_FALSE(F(1).IsWorldPairPartner(F(0)));
}

// --- Relation levels ---

TEST_F(ForceRelationsTest, RelationLevelsBeginAtTheirThresholds)
{
    m_world.Force(1);
    m_world.Force(2);
    const std::pair<int, int> cases[] = {{0, 0},  {1, 1},  {29, 1}, {30, 2},  {49, 2},  {50, 3},
                                         {69, 3}, {70, 4}, {99, 4}, {100, 5}, {200, 5}, {255, 5}};
    for (const auto& [nValue, nLevel] : cases) {
        // The stored byte keeps 255 through a direct write of the record's
        // table only up to the setter's limit; both 200 and 255 read level 5.
        F(1).SetRelation(2, nValue);
        EXPECT_EQ(GetRelationLevel(&F(1), &F(2)), nLevel) << nValue;
    }
    EXPECT_EQ(GetRelationLevel(&F(1), m_world.Root().GetForce(99)), 0) << "other above 51 reads force 0";
    EXPECT_EQ(GetRelationLevel(nullptr, &F(2)), 0);
}

// --- Ending an alliance and the coalition ---

TEST_F(ForceRelationsTest, EndingAnAllianceClearsBothCountersAndTheEnmityRecordsNamingTheOther)
{
    m_world.Force(1).Alliance(2, 9).Enmity(2, 7, 3, 500);
    m_world.Force(2).Enmity(1, 8, 0, 40);
    m_world.Force(3);
    m_world.Force(1).Alliance(3, 2);

    F(1).EndAllianceWith(F(2), false);
    EXPECT_EQ(F(1).GetAlliance(2), 0);
    EXPECT_EQ(F(2).GetAlliance(1), 0);
    EXPECT_EQ(F(1).GetAlliance(3), 2) << "other alliances stay";
    EXPECT_EQ(F(1).GetHostilityTargetForce(), 0);
    EXPECT_EQ(F(1).GetHostilityTargetFoothold(), 0);
    EXPECT_EQ(F(1).GetEnmityMonths(), 0);
    EXPECT_EQ(F(1).GetHostilityValue(), 0);
    EXPECT_EQ(F(2).GetHostilityTargetForce(), 1) << "a record that no longer runs stays";
    EXPECT_EQ(F(2).GetHostilityValue(), 40);
}

TEST_F(ForceRelationsTest, EndingAnAllianceBetweenCoalitionMembersChangesNoHex)
{
    m_world.Force(1).Alliance(2, 9);
    m_world.Force(2);
    m_world.Coalition(5, 1, 12, {1, 2});
    m_world.Paint(10, 10, {"12", "21"}, {{'1', {1, 1, 0}}, {'2', {1, 2, 0}}});
    m_world.ArmyUnit(1, m_world.Force(1).RulerId(), HexIdAt(11, 10));
    m_world.ArmyUnit(2, m_world.Force(2).RulerId(), HexIdAt(10, 10));
    const auto before = m_world.OwnerPicture(10, 10, 2, 2);

    F(1).EndAllianceWith(F(2), true);
    EXPECT_EQ(F(1).GetAlliance(2), 0);
    EXPECT_EQ(m_world.OwnerPicture(10, 10, 2, 2), before);
}

TEST_F(ForceRelationsTest, EndingAnAllianceTakesTheHexesUnderTheOtherSidesUnitsFromTheOwner)
{
    m_world.Force(1).Alliance(2, 9);
    m_world.Force(2);
    m_world.Paint(10, 10, {"122"}, {{'1', {1, 1, 0}}, {'2', {1, 2, 0}}});
    m_world.ArmyUnit(1, m_world.Force(1).RulerId(), HexIdAt(11, 10));

    F(1).EndAllianceWith(F(2), false);
    // The hex under force 1's unit passes to force 1; the rest of the
    // window is untouched.
    const auto after = m_world.OwnerPicture(10, 10, 3, 1);
    EXPECT_EQ(after[0][0], '1');
    EXPECT_EQ(after[0][1], '1');
    EXPECT_EQ(after[0][2], '2');
}

TEST_F(ForceRelationsTest, DissolvingTheCoalitionClearsItAndSetsTheNextDateAYearOn)
{
    for (const int nId : {1, 2, 3}) m_world.Force(nId);
    m_world.Coalition(3, 1, 7, {1, 2});
    F(2).SetFlags(F(2).GetFlags() | CForceData::kFlagActedAgainstTarget | 1);
    const GameDate today{205, 4, 17, 6};
    m_world.World().SetCurrentDate(today);

    DissolveCoalition(false);
    EXPECT_EQ(m_world.World().GetCoalitionTargetForceId(), 0);
    EXPECT_EQ(m_world.World().GetCoalitionLeaderForceId(), 0);
    EXPECT_EQ(m_world.World().GetCoalitionMonths(), 0);
    EXPECT_EQ(F(1).GetFlags(), 0);
    EXPECT_EQ(F(2).GetFlags(), 1) << "only the coalition's flag values go";
    GameDate expected = today;
    expected.m_nYear = static_cast<decltype(expected.m_nYear)>(today.m_nYear + 1);
    EXPECT_EQ(m_world.World().GetNextCoalitionDate().m_nYear, expected.m_nYear);
    EXPECT_EQ(m_world.World().GetNextCoalitionDate().m_nMonth, today.m_nMonth);
    EXPECT_EQ(m_world.World().GetNextCoalitionDate().m_nDay, today.m_nDay);
    EXPECT_EQ(m_world.World().GetNextCoalitionDate().m_nHour, today.m_nHour);
}

TEST_F(ForceRelationsTest, DissolvingTheCoalitionSettlesOnlyHexesOfForcesNotAllied)
{
    m_world.Force(1).Alliance(2, 4);
    m_world.Force(2);
    m_world.Force(3);
    m_world.Coalition(3, 1, 7, {1});
    m_world.Paint(20, 20, {"123"}, {{'1', {1, 1, 0}}, {'2', {1, 2, 0}}, {'3', {1, 3, 0}}});
    const int nRuler = m_world.Force(1).RulerId();
    m_world.ArmyUnit(1, nRuler, HexIdAt(20, 20));
    m_world.ArmyUnit(2, nRuler, HexIdAt(21, 20));
    m_world.ArmyUnit(3, nRuler, HexIdAt(22, 20));

    DissolveCoalition(true);
    const auto after = m_world.OwnerPicture(20, 20, 3, 1);
    EXPECT_EQ(after[0][0], '1') << "its own hex";
    EXPECT_EQ(after[0][1], '2') << "an ally's hex stays";
    EXPECT_EQ(after[0][2], '1') << "the target's hex passes to the member";
}

// --- Colours ---

class ForceColourTest : public ForceRelationsTest {
protected:
    void SetUp() override
    {
        ForceRelationsTest::SetUp();
        InitColorTables();
    }
    static std::uint32_t Alpha(std::uint32_t nColour) { return nColour >> 24; }
    static std::uint32_t WithAlpha(std::uint32_t nColour, std::uint32_t nAlpha)
    {
        return (nColour & 0x00FFFFFFu) | (nAlpha << 24);
    }
};

TEST_F(ForceColourTest, VariantsPickTheirPaletteAndAlpha)
{
    m_world.Force(3).Colour(7);
    m_world.Force(48).Colour(9);
    const std::uint32_t nDefault = GetPaletteColor(61, true);
    const std::uint32_t nTint7 = GetSecondPaletteColor(7);
    const std::uint32_t nTint61 = GetSecondPaletteColor(61);
    struct Case {
        int nForce;
        int nVariant;
        std::uint32_t nExpected;
        const char* pszWhy;
    };
    const Case cases[] = {
        {3, 0, GetPaletteColor(7, true), "adjusted"},
        {3, 2, GetPaletteColor(7, false), "unadjusted"},
        {3, 5, GetPaletteColor(7, true), "other variants as 0"},
        {3, 1, WithAlpha(nTint7, static_cast<std::uint32_t>(static_cast<float>(Alpha(nTint7)) * 0.3f)), "tint"},
        {48, 1, WithAlpha(nTint61, static_cast<std::uint32_t>(static_cast<float>(Alpha(nTint61)) * 0.3f)),
         "a special force's tint is entry 61"},
        {48, 0, GetPaletteColor(9, true), "a special force keeps its colour otherwise"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetForceColor(&F(c.nForce), c.nVariant), c.nExpected) << c.nForce << "/" << c.nVariant << ": " << c.pszWhy;
    EXPECT_EQ(GetForceColor(nullptr, 0), nDefault);
    // The record keeps its index at 61 at most: the none entry.
    F(3).SetColourIndex(62);
    EXPECT_EQ(GetForceColor(&F(3), 0), nDefault);
}

TEST_F(ForceColourTest, TheTintAlphaIsTruncated)
{
    // 255 x 0.3 = 76.5 and 255 x 0.75 = 191.25: the fractions are cut.
    m_world.Force(3).Colour(7);
    const std::uint32_t nTint = GetForceColor(&F(3), 1);
    const std::uint32_t nContrast = GetForceContrastColor(&F(3), 1);
    ASSERT_EQ(Alpha(GetSecondPaletteColor(7)), 255u);
    ASSERT_EQ(Alpha(GetPaletteColorByRow(7, true)), 255u);
    EXPECT_EQ(Alpha(nTint), 76u);
    EXPECT_EQ(Alpha(nContrast), 191u);
    EXPECT_EQ(GetForceContrastColor(&F(3), 0), GetPaletteColorByRow(7, true));
    EXPECT_EQ(GetForceContrastColor(&F(3), 2), GetPaletteColorByRow(7, false));
}

TEST_F(ForceColourTest, ColourWithAlphaScalesAndClamps)
{
    m_world.Force(3).Colour(7);
    const std::uint32_t nBase = GetPaletteColor(7, true);
    const auto Expected = [nBase](int nAlpha) {
        const float fShare = static_cast<float>(nAlpha) / 255.0f;
        return WithAlpha(nBase, static_cast<std::uint32_t>(static_cast<float>(Alpha(nBase)) * fShare));
    };
    EXPECT_EQ(GetForceColorWithAlpha(&F(3), 255), Expected(255));
    EXPECT_EQ(GetForceColorWithAlpha(&F(3), 128), Expected(128));
    EXPECT_EQ(GetForceColorWithAlpha(&F(3), 999), Expected(255));
    EXPECT_EQ(GetForceColorWithAlpha(&F(3), -4), Expected(0));
    EXPECT_EQ(GetForceColorWithAlpha(nullptr, 128), GetPaletteColor(61, true));
}

TEST_F(ForceColourTest, PersonsAndArmyUnitsTakeTheirForcesColour)
{
    m_world.Force(3).Colour(7);
    const int nRuler = m_world.Force(3).RulerId();
    CPersonData& ruler = *m_world.Root().FindPerson(nRuler);
    CArmyUnitData& unit = m_world.ArmyUnit(4, nRuler, HexIdAt(5, 5));
    const std::uint32_t nDefault = GetPaletteColor(61, true);
    EXPECT_EQ(ruler.GetForceColor(0), GetPaletteColor(7, true));
    EXPECT_EQ(unit.GetForceColor(2), GetPaletteColor(7, false));

    m_world.Root().MarkArmyUnitForAnnihilation(&unit);
    EXPECT_EQ(unit.GetForceColor(0), nDefault) << "marked for annihilation";
    CPersonData& free = m_world.Person(30, 130, 5, 0);
    EXPECT_EQ(free.GetForceColor(0), nDefault) << "no valid district";
}

// --- Kingdom initial ---

TEST_F(ForceRelationsTest, KingdomInitialNeverSplitsADoubleByteCharacter)
{
    m_world.Force(3).Kingdom(4);
    struct Case {
        const char* pszName;
        std::string expected;
    };
    const Case cases[] = {
        {"\x93\x8C\x8D\x91", "\x93\x8C"}, // a double-byte character: both bytes
        {"AB", "AB"},                     // two single bytes
        {"A\x93\x8C", "A"},               // a lead byte in second place ends it
        {"A", "A"},
        {"\x93", ""}, // a lead byte without its trail byte
    };
    for (const Case& c : cases) {
        m_world.Root().GetKingdom(4)->SetName(c.pszName);
        char buffer[3] = {'x', 'x', 'x'};
        F(3).GetKingdomInitial(buffer);
        EXPECT_EQ(std::string(buffer), c.expected) << c.pszName;
        EXPECT_EQ(buffer[2], 0);
    }
    char buffer[3] = {'x', 'x', 'x'};
    F(9).GetKingdomInitial(buffer);
    EXPECT_EQ(buffer[0], 0) << "a force that is not valid gives an empty text";
}

// --- Soldiers, cities and states ---

TEST_F(ForceRelationsTest, SoldierTotalsCountWhatTheFlagsAsk)
{
    m_world.Force(3);
    CCityData& city = m_world.City(1, 3, HexIdAt(30, 30));
    city.SetSoldiers(1000);
    city.SetWoundedSoldiers(50);
    CArmyUnitData& unit = m_world.ArmyUnit(1, m_world.Force(3).RulerId(), HexIdAt(31, 30), 300);
    unit.SetWoundedSoldiers(7);
    EXPECT_EQ(F(3).SumSoldiers(false, false), 1000u);
    EXPECT_EQ(F(3).SumSoldiers(false, true), 1050u);
    EXPECT_EQ(F(3).SumSoldiers(true, false), 1300u);
    EXPECT_EQ(F(3).SumSoldiers(true, true), 1357u);
    EXPECT_EQ(F(9).SumSoldiers(true, true), 0u);
}

TEST_F(ForceRelationsTest, OwnedStatesNeedEveryCityAndAtLeastOne)
{
    m_world.Force(3);
    m_world.Force(4);
    m_world.City(1, 3, HexIdAt(40, 40)).SetStateId(5);
    m_world.City(2, 3, HexIdAt(44, 40)).SetStateId(5);
    m_world.City(3, 3, HexIdAt(48, 40)).SetStateId(6);
    m_world.City(4, 4, HexIdAt(52, 40)).SetStateId(6);
    m_world.City(5, 4, HexIdAt(56, 40)).SetStateId(7);

    qlib::ptr_list<CStateData*> states;
    EXPECT_EQ(F(3).CollectOwnedStates(states), 1);
    ASSERT_EQ(states.Size(), 1u);
    EXPECT_EQ(*states.begin(), m_world.Root().GetState(5));
    EXPECT_EQ(F(4).CollectOwnedStates(states), 1) << "state 6 is shared; state 7 is force 4's";
    EXPECT_EQ(*states.begin(), m_world.Root().GetState(7));
    m_world.Force(5);
    EXPECT_EQ(F(5).CollectOwnedStates(states), 0) << "no state without cities of its own";

    qlib::ptr_list<CCityData*> cities;
    EXPECT_EQ(F(3).CollectCities(cities), 3);
    EXPECT_EQ(F(9).CollectCities(cities), 0);
    EXPECT_TRUE(cities.IsEmpty());
}

TEST_F(ForceRelationsTest, BordersGoThroughTheFootholdNetworkAndNeverInvolveForceZero)
{
    m_world.Force(3);
    m_world.Force(4);
    CCityData& own = m_world.City(1, 3, HexIdAt(60, 60));
    m_world.City(2, 4, HexIdAt(64, 60));
    m_world.City(3, 0, HexIdAt(68, 60));
    EXPECT_FALSE(F(3).BordersForce(F(4)));
    own.SetNeighbour(0, 2);
    own.SetNeighbour(1, 3);
    EXPECT_TRUE(F(3).BordersForce(F(4)));
    EXPECT_FALSE(F(4).BordersForce(F(3))) << "read from this force's cities only";
    EXPECT_FALSE(F(3).BordersForce(F(0))) << "a neighbour of no force";
    EXPECT_FALSE(F(0).BordersForce(F(3)));
}

// --- Hex target kind ---

TEST_F(ForceRelationsTest, HexTargetKindNamesWhatStandsOnTheHex)
{
    m_world.Hex(100).SetObjectId(7, false);
    m_world.Hex(101).SetObjectId(55, false);
    m_world.Hex(102).SetObjectId(300, false);
    m_world.Hex(103).SetArmyUnitIndex(12);
    m_world.Hex(104).SetObjectId(8, false);
    m_world.Hex(104).SetArmyUnitIndex(12);
    const std::pair<int, int> cases[] = {{100, 5}, {101, 6}, {102, 11}, {103, 27}, {104, 5}, {105, 255}};
    for (const auto& [nHex, nKind] : cases) EXPECT_EQ(GetHexTargetKind(nHex), nKind) << nHex;
    EXPECT_EQ(GetHexTargetKind(48400), GetHexTargetKind(0)) << "ids above 48399 read hex 0";
}

} // namespace
