#include "game/ai/conditions/ConditionDispatch.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kAgentDistrict = 3;
constexpr int kAgentForce = 4;
constexpr int kForceCode = 0;

class RelationConditionTest : public testsupport::CAiNodeFixture {
protected:
    bool Holds(std::int32_t nId, std::vector<std::int32_t> words, void* pAgent = nullptr)
    {
        return DispatchAICondition(nId, 0, m_pInstance, pAgent, words.data(),
                                   static_cast<std::int32_t>(words.size()));
    }
    void AgentIsForce(CForceData& force)
    {
        SetInt("AgentType", kAgentForce);
        m_pAgent = &force;
    }
    void AgentIsDistrict(CDistrictData& district)
    {
        SetInt("AgentType", kAgentDistrict);
        m_pAgent = &district;
    }
    CGorvData& Root() const { return m_world.Root(); }

    void* m_pAgent = nullptr;
};

// --- Forces ---

// Ids 1 and 2 take the typed variable's force without the validity test
// (the none force counts); id 9 does not.
TEST_F(RelationConditionTest, TheNoneForceCountsForHostilityAndIdentityButNotForMatching)
{
    CForceData& own = m_world.Force(3);
    m_world.Force(4);
    m_world.Force(5).Alliance(3, 12);
    m_world.Force(3).Alliance(5, 12);
    AgentIsForce(own);
    SetPointer("None", Root().GetForce(0));
    SetPointer("Own", &own);
    SetPointer("Enemy", Root().GetForce(4));
    SetPointer("Ally", Root().GetForce(5));
    SetPointer("OwnAgain", &own);

    struct Case {
        const char* pszKey;
        bool bHostile, bSame, bMatches;
    };
    const Case cases[] = {
        {"None", true, false, false},  {"Own", false, true, true},      {"Enemy", true, false, false},
        {"Ally", false, false, false}, {"Absent", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Holds(1, {kForceCode, KeyWord(c.pszKey)}, m_pAgent), c.bHostile) << c.pszKey;
        EXPECT_EQ(Holds(2, {kForceCode, KeyWord(c.pszKey)}, m_pAgent), c.bSame) << c.pszKey;
        EXPECT_EQ(Holds(9, {kForceCode, KeyWord(c.pszKey), KeyWord("OwnAgain")}), c.bMatches) << c.pszKey;
    }
    // Id 9 is false for the none force on either side, even against itself.
    EXPECT_FALSE(Holds(9, {kForceCode, KeyWord("None"), KeyWord("None")}));
    // Without an agent force ids 1 and 2 are false.
    SetInt("AgentType", 0);
    EXPECT_FALSE(Holds(1, {kForceCode, KeyWord("Enemy")}, m_pAgent));
    EXPECT_FALSE(Holds(2, {kForceCode, KeyWord("Own")}, m_pAgent));
}

TEST_F(RelationConditionTest, AllianceAndRelationThresholds)
{
    CForceData& own = m_world.Force(3);
    m_world.Force(4).Relation(3, 200);
    m_world.Force(5);
    m_world.Force(3).Alliance(5, 12).Relation(4, 150);
    AgentIsForce(own);
    SetPointer("Own", &own);
    SetPointer("Four", Root().GetForce(4));
    SetPointer("Five", Root().GetForce(5));
    EXPECT_TRUE(Holds(16, {KeyWord("Five")}, m_pAgent));
    EXPECT_FALSE(Holds(16, {KeyWord("Four")}, m_pAgent));

    struct Case {
        std::int32_t nThreshold;
        bool bHolds;
    };
    for (const Case& c : {Case{150, true}, Case{151, false}, Case{0, true}, Case{-5, true}})
        EXPECT_EQ(Holds(62, {KeyWord("Own"), KeyWord("Four"), c.nThreshold}), c.bHolds) << c.nThreshold;
    // A valid force outside the pool (id 60) has no relation byte: only a
    // threshold of zero or less holds.
    CForceDataTmp outside(60);
    outside.SetRuler(m_world.Force(4).RulerId());
    ASSERT_TRUE(IsValidRecord(&outside));
    SetPointer("Outside", &outside);
    for (const Case& c : {Case{1, false}, Case{0, true}, Case{-1, true}})
        EXPECT_EQ(Holds(62, {KeyWord("Own"), KeyWord("Outside"), c.nThreshold}), c.bHolds) << c.nThreshold;
}

// Id 15 asks whether a city of V0 reaches a foothold of the agent force; the
// agent's own force is never its own neighbour.
TEST_F(RelationConditionTest, ForceBordersAgentForceThroughReachableCities)
{
    CForceData& own = m_world.Force(3);
    CForceData& other = m_world.Force(4);
    m_world.Force(5);
    CCityData& ownCity = m_world.City(1, 3, HexIdAt(10, 10));
    CCityData& otherCity = m_world.City(2, 4, HexIdAt(20, 10));
    m_world.City(3, 5, HexIdAt(30, 10));
    ownCity.SetNeighbour(0, 2);
    otherCity.SetNeighbour(0, 1);
    AgentIsForce(own);
    SetPointer("Own", &own);
    SetPointer("Other", &other);
    SetPointer("Far", Root().GetForce(5));
    EXPECT_TRUE(Holds(15, {KeyWord("Other")}, m_pAgent));
    EXPECT_FALSE(Holds(15, {KeyWord("Far")}, m_pAgent));
    EXPECT_FALSE(Holds(15, {KeyWord("Own")}, m_pAgent));
}

// Id 45 compares the former ruler with the ruler of the district's force.
TEST_F(RelationConditionTest, FormerRulerOfTheDistrictsForce)
{
    m_world.Force(3);
    CDistrictData& district = *Root().GetDistrict(3);
    CPersonData& person = m_world.Person(40, 400, 5, 0);
    SetPointer("District", &district);
    SetPointer("Person", &person);
    person.SetGrudgePersonId(m_world.Force(3).RulerId());
    EXPECT_TRUE(Holds(45, {KeyWord("District"), KeyWord("Person")}));
    person.SetGrudgePersonId(0);
    EXPECT_FALSE(Holds(45, {KeyWord("District"), KeyWord("Person")}));

    // Another force's ruler is not the one he left.
    m_world.Force(4);
    person.SetGrudgePersonId(m_world.Force(4).RulerId());
    EXPECT_FALSE(Holds(45, {KeyWord("District"), KeyWord("Person")}));
    EXPECT_FALSE(Holds(45, {KeyWord("Person"), KeyWord("Person")})); // V0 must be a district
}

// --- Districts ---

TEST_F(RelationConditionTest, DistrictIdentity)
{
    m_world.Force(3);
    m_world.Force(4);
    m_world.SetPlayerForce(3);
    CDistrictData& player = *Root().GetDistrict(3);
    CDistrictData& other = *Root().GetDistrict(4);
    AgentIsDistrict(other);
    SetPointer("Player", &player);
    SetPointer("Other", &other);
    SetPointer("OtherAgain", &other);
    const std::int32_t kDistrictCode = 1;
    ASSERT_EQ(m_world.World().GetPlayerMainDistrict(), &player);
    EXPECT_TRUE(Holds(7, {kDistrictCode, KeyWord("Player")}));
    EXPECT_FALSE(Holds(7, {kDistrictCode, KeyWord("Other")}));
    EXPECT_TRUE(Holds(8, {kDistrictCode, KeyWord("Other")}, m_pAgent));
    EXPECT_FALSE(Holds(8, {kDistrictCode, KeyWord("Player")}, m_pAgent));
    EXPECT_TRUE(Holds(10, {kDistrictCode, KeyWord("Other"), KeyWord("OtherAgain")}));
    EXPECT_FALSE(Holds(10, {kDistrictCode, KeyWord("Other"), KeyWord("Player")}));
    EXPECT_TRUE(Holds(65, {KeyWord("Player")}));
    EXPECT_FALSE(Holds(65, {KeyWord("Other")}));
    EXPECT_FALSE(Holds(63, {KeyWord("Player")})); // a district is no force
    SetPointer("PlayerForce", Root().GetForce(3));
    EXPECT_TRUE(Holds(63, {KeyWord("PlayerForce")}));
}

// --- Persons ---

TEST_F(RelationConditionTest, KinshipWordsAndRelationLists)
{
    CPersonData& head = m_world.Person(40, 400, 5, 0);
    CPersonData& member = m_world.Person(41, 401, 5, 0);
    SetPointer("Head", &head);
    SetPointer("Member", &member);
    const std::vector<std::int32_t> pair = {KeyWord("Head"), KeyWord("Member")};
    const std::vector<std::int32_t> reversed = {KeyWord("Member"), KeyWord("Head")};
    for (const std::int32_t nId : {47, 48, 49, 50, 51}) EXPECT_FALSE(Holds(nId, pair)) << nId;

    member.SetKinGroup(400);
    member.SetPartner(400);
    member.SetLinkedPersons(0, 400);
    head.SetLikedPerson(3, 401);
    head.SetDislikedPerson(0, 401);
    for (const std::int32_t nId : {47, 48, 49, 50, 51}) {
        EXPECT_TRUE(Holds(nId, pair)) << nId;
        EXPECT_FALSE(Holds(nId, reversed)) << nId; // every relation is one way
    }
}

TEST_F(RelationConditionTest, PersonalitiesAndFacilityEffects)
{
    m_world.Personality(7, 12, 1, 30, 1);
    m_world.Personality(8, 5, 1);
    CPersonData& person = m_world.Person(40, 400, 5, 0);
    person.SetPersonality(0, 8);
    person.SetPersonality(4, 7);
    CFacilityData& needsNothing = m_world.Facility(20, 4);
    CFacilityData& needs30 = m_world.Facility(21, 4);
    CFacilityData& needs31 = m_world.Facility(22, 4);
    needs30.SetRequiredPersonalityKind(30);
    needs31.SetRequiredPersonalityKind(31);
    SetPointer("Person", &person);
    SetPointer("Nothing", &needsNothing);
    SetPointer("Needs30", &needs30);
    SetPointer("Needs31", &needs31);
    const std::int32_t p = KeyWord("Person");
    for (const std::int32_t nKind : {5, 12, 30}) EXPECT_TRUE(Holds(113, {p, nKind})) << nKind;
    for (const std::int32_t nKind : {1, 31}) EXPECT_FALSE(Holds(113, {p, nKind})) << nKind;
    // Kind 0 is the kind of personality 8's empty second effect.
    EXPECT_TRUE(Holds(113, {p, 0}));
    EXPECT_TRUE(Holds(114, {p, 7}));
    EXPECT_TRUE(Holds(114, {p, 8}));
    EXPECT_FALSE(Holds(114, {p, 9}));
    EXPECT_TRUE(Holds(117, {p, KeyWord("Nothing")}));
    EXPECT_TRUE(Holds(117, {p, KeyWord("Needs30")}));
    EXPECT_FALSE(Holds(117, {p, KeyWord("Needs31")}));
}

// --- Footholds and areas ---

TEST_F(RelationConditionTest, FootholdFieldsAndGates)
{
    m_world.Force(3);
    CCityData& city = m_world.City(1, 3, HexIdAt(10, 10));
    CGateData& gate = m_world.Gate(2, HexIdAt(12, 10));
    CCityData& unowned = m_world.City(4, 0, HexIdAt(14, 10));
    CPersonData& person = m_world.Officer(40, 400, 3, 1);
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, 3, HexIdAt(11, 10), 1);
    SetPointer("City", &city);
    SetPointer("Gate", &gate);
    SetPointer("Unowned", &unowned);
    SetPointer("Person", &person);
    SetPointer("Unit", &unit);
    EXPECT_TRUE(Holds(39, {KeyWord("City")}));
    EXPECT_FALSE(Holds(39, {KeyWord("Gate")})); // id 53
    EXPECT_FALSE(Holds(36, {KeyWord("City")}));
    EXPECT_EQ(Holds(36, {KeyWord("Unowned")}), IsValidRecord(&unowned));
    EXPECT_TRUE(Holds(35, {KeyWord("Person"), KeyWord("City")}));
    EXPECT_FALSE(Holds(35, {KeyWord("Person"), KeyWord("Gate")}));
    EXPECT_TRUE(Holds(30, {KeyWord("Unit"), KeyWord("City")}));
    EXPECT_FALSE(Holds(30, {KeyWord("Unit"), KeyWord("Gate")}));
}

// Ids 6 and 42 look through the neighbour footholds: a foothold of the
// agent force next to V0, a neighbour of V0 in the agent district.
TEST_F(RelationConditionTest, FootholdsBorderingTheAgent)
{
    CForceData& own = m_world.Force(3);
    m_world.Force(4);
    CCityData& ownCity = m_world.City(1, 3, HexIdAt(10, 10));
    CCityData& next = m_world.City(2, 4, HexIdAt(20, 10));
    CCityData& far = m_world.City(5, 4, HexIdAt(40, 10));
    ownCity.SetNeighbour(0, 2);
    next.SetNeighbour(1, 1);
    SetPointer("Next", &next);
    SetPointer("Far", &far);
    SetPointer("Own", &ownCity);
    AgentIsForce(own);
    EXPECT_TRUE(Holds(6, {KeyWord("Next")}, m_pAgent));
    EXPECT_FALSE(Holds(6, {KeyWord("Far")}, m_pAgent));
    AgentIsDistrict(*Root().GetDistrict(3));
    EXPECT_TRUE(Holds(42, {KeyWord("Next")}, m_pAgent));
    EXPECT_FALSE(Holds(42, {KeyWord("Far")}, m_pAgent));
    EXPECT_FALSE(Holds(42, {KeyWord("Own")}, m_pAgent)); // its neighbour is of force 4
}

// Id 112: an area the force holds completely has no hostile hex; one held in
// part, or owned by another force, is searched hex by hex.
TEST_F(RelationConditionTest, AreaHostileHexUnlessFullyHeld)
{
    m_world.Force(3);
    m_world.Force(4);
    m_world.City(1, 3, HexIdAt(10, 10));
    CAreaData& area = m_world.Area(1, 1, HexIdAt(11, 10));
    m_world.Paint(11, 10, {"AAB"},
                  {{'A', {worldbuild::kDefaultTerrain, 3, 1}}, {'B', {worldbuild::kDefaultTerrain, 4, 1}}});
    SetPointer("Area", &area);
    SetPointer("Three", Root().GetForce(3));
    SetPointer("Four", Root().GetForce(4));
    ASSERT_EQ(area.GetForce(), Root().GetForce(3));

    area.SetControlMax(3);
    area.SetControlValue(3);
    EXPECT_FALSE(Holds(112, {KeyWord("Area"), KeyWord("Three")})); // held completely
    EXPECT_TRUE(Holds(112, {KeyWord("Area"), KeyWord("Four")}));   // another force: hex of 3
    area.SetControlValue(2);
    EXPECT_TRUE(Holds(112, {KeyWord("Area"), KeyWord("Three")})); // held in part: hex of 4
    m_world.Force(3).Alliance(4, 12);
    EXPECT_FALSE(Holds(112, {KeyWord("Area"), KeyWord("Three")})); // the allied hex is no enemy
}

// Id 109: a neighbour area whose hex is its city's hex, with the city of the
// agent force; a neighbour on an ordinary hex does not count.
TEST_F(RelationConditionTest, AreaBordersAFootholdOfTheAgentForce)
{
    CForceData& own = m_world.Force(3);
    CForceData& other = m_world.Force(4);
    m_world.City(1, 3, HexIdAt(10, 10));
    CAreaData& seat = m_world.Area(1, 1, HexIdAt(10, 10));
    CAreaData& plain = m_world.Area(2, 1, HexIdAt(14, 10));
    CAreaData& asked = m_world.Area(3, 1, HexIdAt(12, 10));
    ASSERT_TRUE(seat.IsCityHexArea());
    ASSERT_FALSE(plain.IsCityHexArea());
    SetPointer("Seat", &seat);
    SetPointer("Plain", &plain);
    EXPECT_TRUE(Holds(38, {KeyWord("Seat")}));
    EXPECT_FALSE(Holds(38, {KeyWord("Plain")}));
    asked.SetNeighbour(0, 2);
    SetPointer("Asked", &asked);
    AgentIsForce(own);
    EXPECT_FALSE(Holds(109, {KeyWord("Asked")}, m_pAgent)); // only the plain neighbour
    asked.SetNeighbour(1, 1);
    EXPECT_TRUE(Holds(109, {KeyWord("Asked")}, m_pAgent));
    AgentIsForce(other);
    EXPECT_FALSE(Holds(109, {KeyWord("Asked")}, m_pAgent));
    SetInt("AgentType", 0);
    EXPECT_FALSE(Holds(109, {KeyWord("Asked")}, m_pAgent));
}

} // namespace
