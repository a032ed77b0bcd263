// Occupation of area hexes: who holds an area, which hexes it takes first
// and who learns from it.

#include "game/rules/map/AreaOccupation.h"

#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kOther = 4;
constexpr int kWall = 2;
constexpr int kMarsh = 3;
// Charm 55 gives a gain of 2 hexes a turn, 45 a gain of 1.
constexpr int kCharmForTwo = 55;
constexpr int kCharmForOne = 45;

// Row 10 of area 1 in a corridor of walls: an island of the force's (I)
// with an unowned hex (i) no route reaches; a hex of the force's (O) with
// an unowned one (p) that is reached across a marsh (m); the centre (C, the
// force's) with an unowned hex on each side (a, b); a hex of the force's
// (c) with an unowned one (d) reached over plain ground, and one more (e).
// Below the centre a hex of area 2 (n).
class AreaOccupationTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Terrain(kWall, 0);
        m_world.Terrain(kMarsh, 300);
        m_world.Force(kForce);
        m_world.Force(kOther);
        m_world.City(1, kForce, HexIdAt(30, 30));
        constexpr int kPlain = worldbuild::kDefaultTerrain;
        m_world.Paint(3, 9, {"WWWWWWWWWWWWWWW", "WIiWWOpmaCbcdeW", "WWWWWWWWWnWWWWW"},
                      {{'W', {kWall, 0, 1}},
                       {'I', {kPlain, kForce, 1}},
                       {'i', {kPlain, 0, 1}},
                       {'O', {kPlain, kForce, 1}},
                       {'p', {kPlain, 0, 1}},
                       {'m', {kMarsh, 0, 1}},
                       {'a', {kPlain, 0, 1}},
                       {'C', {kPlain, kForce, 1}},
                       {'b', {kPlain, 0, 1}},
                       {'c', {kPlain, kForce, 1}},
                       {'d', {kPlain, 0, 1}},
                       {'e', {kPlain, 0, 1}},
                       {'n', {kPlain, 0, 2}}});
        m_pArea = &m_world.Area(1, 1, kCentre);
        m_world.Area(2, 1, kNeighbourArea);
        m_pGovernor = &m_world.Officer(200, 300, kForce, 1);
        Govern(*m_pGovernor, kCharmForTwo);
        GetHexOwnerRecord().Record(HexIdAt(100, 100), 7);
    }
    void Govern(CPersonData& person, int nCharm)
    {
        person.SetAbility(4, nCharm);
        m_pArea->SetPerson(person.GetPersonId());
    }
    std::map<int, int> Recorded() const
    {
        return {GetHexOwnerRecord().GetEntries().begin(), GetHexOwnerRecord().GetEntries().end()};
    }

    static constexpr int kCentre = HexIdAt(12, 10);
    static constexpr int kWest = HexIdAt(11, 10);
    static constexpr int kEast = HexIdAt(13, 10);
    static constexpr int kBeyondMarsh = HexIdAt(9, 10);
    static constexpr int kBeyondPlain = HexIdAt(15, 10);
    static constexpr int kIsland = HexIdAt(5, 10);
    static constexpr int kFarEast = HexIdAt(16, 10);
    static constexpr int kNeighbourArea = HexIdAt(12, 11);
    CAreaData* m_pArea = nullptr;
    CPersonData* m_pGovernor = nullptr;
};

TEST_F(AreaOccupationTest, CheaperRoutesFirstThenLowerIdsAndUnreachableHexesLast)
{
    EXPECT_TRUE(RunAreaTerritoryStep());
    EXPECT_EQ(Recorded(), (std::map<int, int>{{kWest, kForce}, {kEast, kForce}}))
        << "the record starts empty; the nearest hexes go first";
    EXPECT_EQ(Hex(kNeighbourArea).GetForceId(), 0) << "another area's hex is never taken";

    struct Case {
        int m_nCharm;
        std::map<int, int> m_taken;
    };
    const Case cases[] = {
        // Of two equal routes at equal distance the lower id.
        {kCharmForOne, {{kWest, kForce}}},
        // The hex beyond the plain before the one beyond the marsh, though
        // its id is higher.
        {60, {{kWest, kForce}, {kEast, kForce}, {kBeyondPlain, kForce}}},
        // The island's hex has the lowest id of all but no route.
        {65, {{kWest, kForce}, {kEast, kForce}, {kBeyondPlain, kForce}, {kBeyondMarsh, kForce}}},
    };
    for (const Case& c : cases) {
        for (const int nHex : {kWest, kEast, kBeyondPlain, kBeyondMarsh}) Hex(nHex).SetForceId(0);
        Govern(*m_pGovernor, c.m_nCharm);
        RunAreaTerritoryStep();
        EXPECT_EQ(Recorded(), c.m_taken) << "charm " << c.m_nCharm;
        EXPECT_EQ(Hex(kIsland).GetForceId(), 0);
    }
}

TEST_F(AreaOccupationTest, WhoHoldsTheAreaAndWhoBlocksIt)
{
    CPersonData& stranger = m_world.Officer(201, 301, kOther, 1);
    stranger.SetAbility(4, kCharmForTwo);
    struct Case {
        const char* m_pszWhat;
        bool m_bStranger, m_bOwnUnitOnCentre, m_bHostileUnit, m_bAllied;
        int m_nTaken;
    };
    const Case cases[] = {
        {"the force's governor", false, false, false, false, 2},
        {"another force's governor alone", true, false, false, false, 0},
        {"a unit on the centre holds it for the centre's force", true, true, false, false, 2},
        {"a hostile unit in the area", false, false, true, false, 0},
        {"an allied unit in the area", false, false, true, true, 0 + 2},
    };
    for (const Case& c : cases) {
        for (const int nHex : {kWest, kEast}) Hex(nHex).SetForceId(0);
        m_pArea->SetPerson(c.m_bStranger ? stranger.GetPersonId() : m_pGovernor->GetPersonId());
        m_world.Force(kForce).Alliance(kOther, c.m_bAllied ? 12 : 0);
        Hex(kCentre).ClearArmyUnitIndex();
        Hex(kFarEast).ClearArmyUnitIndex();
        Root().RemoveArmyUnit(Root().GetArmyUnit(1));
        Root().RemoveArmyUnit(Root().GetArmyUnit(2));
        if (c.m_bOwnUnitOnCentre) m_world.ForceArmyUnit(1, kForce, kCentre);
        if (c.m_bHostileUnit) m_world.ForceArmyUnit(2, kOther, kFarEast);
        EXPECT_EQ(OccupyAreaHexes(*m_pArea), c.m_nTaken) << c.m_pszWhat;
        if (c.m_nTaken > 0) {
            EXPECT_EQ(Hex(kWest).GetForceId(), kForce) << c.m_pszWhat;
        }
    }
}

TEST_F(AreaOccupationTest, TheHolderLearnsHalfTheHexesTaken)
{
    const auto Experience = [this] { return m_pGovernor->GetAbilityExperience(4); };
    Govern(*m_pGovernor, kCharmForOne);
    const auto nBefore = Experience();
    EXPECT_EQ(OccupyAreaHexes(*m_pArea), 1);
    EXPECT_EQ(Experience(), nBefore) << "1 / 2 is nothing";
    Hex(kWest).SetForceId(0);
    Govern(*m_pGovernor, kCharmForTwo);
    EXPECT_EQ(OccupyAreaHexes(*m_pArea), 2);
    EXPECT_EQ(Experience(), nBefore + 1);
}

TEST_F(AreaOccupationTest, SpreadHexesAreEnterableOwnAreaHexesFreeOfOthers)
{
    qlib::ptr_list<CHexData*> list;
    EXPECT_EQ(CollectSpreadHexes(&Hex(kCentre), Root().GetForce(kForce), true, list), 2);
    EXPECT_EQ(CollectSpreadHexes(&Hex(kCentre), Root().GetForce(kForce), true, list), 0) << "each once";
    list.ClearSharedList();
    EXPECT_EQ(CollectSpreadHexes(&Hex(kCentre), Root().GetForce(kForce), false, list), 3)
        << "without the flag the other area's hex counts";
    list.ClearSharedList();
    m_world.Facility(5, 4);
    m_world.MapObject(100, kWest, 5);
    m_world.ForceArmyUnit(2, kOther, kEast);
    EXPECT_EQ(CollectSpreadHexes(&Hex(kCentre), Root().GetForce(kForce), true, list), 0)
        << "a map object and another force's unit keep their hexes";
    EXPECT_EQ(CollectSpreadHexes(&Hex(HexIdAt(60, 60)), Root().GetForce(kForce), true, list), 0)
        << "a hex of no area";
}

} // namespace
