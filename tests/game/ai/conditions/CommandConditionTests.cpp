#include "game/ai/conditions/ConditionDispatch.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/rules/orders/PendingCommandScreens.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using worldbuild::HexIdAt;
using Cmd = ECommandScreenTest;
using List = ECommandScreenList;

constexpr int kAgentDistrict = 3;
constexpr int kAgentForce = 4;

// The command screens answer from their table: each test sets what is
// available and who is listed for which district.
class CommandConditionTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        ClearCommandScreenTable();
        m_pForce = &m_world.Force(3).Record();
        m_world.Force(4);
        m_world.Force(5);
        m_pMain = m_pForce->GetMainDistrict();
        ASSERT_TRUE(IsValidRecord(m_pMain));
        m_pOtherDistrict = m_world.Root().GetDistrict(4);
        SetPointer("Force", m_pForce);
        SetPointer("Four", m_world.Root().GetForce(4));
        SetPointer("Five", m_world.Root().GetForce(5));
        m_pPerson = &m_world.Officer(40, 400, 3, 0);
        SetPointer("Person", m_pPerson);
        AgentIsForce();
    }
    void TearDown() override
    {
        ClearCommandScreenTable();
        CAiNodeFixture::TearDown();
    }
    void AgentIsForce()
    {
        SetInt("AgentType", kAgentForce);
        m_pAgent = m_pForce;
    }
    void AgentIsDistrict(CDistrictData& district)
    {
        SetInt("AgentType", kAgentDistrict);
        m_pAgent = &district;
    }
    bool Holds(std::int32_t nId, std::vector<const char*> keys)
    {
        std::vector<std::int32_t> words;
        for (const char* const pszKey : keys) words.push_back(KeyWord(pszKey));
        return DispatchAICondition(nId, 0, m_pInstance, m_pAgent, words.data(),
                                   static_cast<std::int32_t>(words.size()));
    }

    CForceData* m_pForce = nullptr;
    CDistrictData* m_pMain = nullptr;
    CDistrictData* m_pOtherDistrict = nullptr;
    CPersonData* m_pPerson = nullptr;
    void* m_pAgent = nullptr;
};

// Each availability id asks its own test of the main district (diplomacy
// and items) or of the acting district (strategy).
TEST_F(CommandConditionTest, AvailabilityIdsAskTheirOwnTest)
{
    struct Case {
        std::int32_t nId;
        Cmd eTest;
    };
    const Case cases[] = {
        {57, Cmd::Command27},  {66, Cmd::Command28},         {106, Cmd::Command29},
        {104, Cmd::Command30}, {85, Cmd::RulerForceCommand}, {79, Cmd::ForceTargetCommand},
        {88, Cmd::Command23},  {92, Cmd::Command24},         {96, Cmd::Command25},
        {100, Cmd::Command26}, {70, Cmd::PersonCommand},     {74, Cmd::ThirdBarCommandA},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Holds(c.nId, {"Force"})) << c.nId;
        SetScreenCommandAvailable(c.eTest, m_pMain, true);
        EXPECT_TRUE(Holds(c.nId, {"Force"})) << c.nId;
        EXPECT_FALSE(Holds(c.nId, {"Person"})) << c.nId; // V0 must be a force
        for (const Case& other : cases) {
            if (other.eTest != c.eTest) {
                EXPECT_FALSE(Holds(other.nId, {"Force"})) << other.nId << " after " << c.nId;
            }
        }
        SetScreenCommandAvailable(c.eTest, m_pMain, false);
    }
}

// Strategy commands are asked of the agent's own district in district,
// troops and army-unit trees; of the main district of V0 in force trees.
// Diplomacy is always asked of the main district.
TEST_F(CommandConditionTest, ActingDistrictOfTheAgentOrTheMainDistrict)
{
    SetScreenCommandAvailable(Cmd::ForceTargetCommand, m_pOtherDistrict, true);
    SetScreenCommandAvailable(Cmd::Command27, m_pOtherDistrict, true);
    EXPECT_FALSE(Holds(79, {"Force"}));
    AgentIsDistrict(*m_pOtherDistrict);
    EXPECT_TRUE(Holds(79, {"Force"}));
    EXPECT_FALSE(Holds(57, {"Force"}));
    SetScreenCommandAvailable(Cmd::ForceTargetCommand, m_pMain, true);
    SetScreenCommandAvailable(Cmd::ForceTargetCommand, m_pOtherDistrict, false);
    EXPECT_FALSE(Holds(79, {"Force"}));
    AgentIsForce();
    EXPECT_TRUE(Holds(79, {"Force"}));
}

// Targets listed while the command is unavailable: ids without an
// availability test hold, the others do not.
TEST_F(CommandConditionTest, TargetListsWithAndWithoutTheAvailabilityTest)
{
    IGameData* const pFour = m_world.Root().GetForce(4);
    struct Case {
        std::int32_t nId;
        List eList;
        Cmd eTest;
        bool bTested;
    };
    const Case cases[] = {
        {58, List::Command27Targets, Cmd::Command27, true},
        {67, List::Command28Targets, Cmd::Command28, true},
        {107, List::Command29Targets, Cmd::Command29, false},
        {105, List::Command30Targets, Cmd::Command30, false},
        {86, List::RulerTargetForces, Cmd::RulerForceCommand, true},
        {81, List::TargetForces, Cmd::ForceTargetCommand, true},
    };
    for (const Case& c : cases) {
        SetScreenCandidates(c.eList, m_pMain, {pFour});
        EXPECT_EQ(Holds(c.nId, {"Force", "Four"}), !c.bTested) << c.nId;
        EXPECT_FALSE(Holds(c.nId, {"Force", "Five"})) << c.nId;
        SetScreenCommandAvailable(c.eTest, m_pMain, true);
        EXPECT_TRUE(Holds(c.nId, {"Force", "Four"})) << c.nId;
        EXPECT_FALSE(Holds(c.nId, {"Force", "Five"})) << c.nId;
        EXPECT_FALSE(Holds(c.nId, {"Force", "Person"})) << c.nId; // a person is no force target
        SetScreenCandidates(c.eList, m_pMain, {});
        EXPECT_FALSE(Holds(c.nId, {"Force", "Four"})) << c.nId;
    }
}

TEST_F(CommandConditionTest, AttackRequestPairAsksTheForcesRelatedToTheAskedForce)
{
    IGameData* const pFour = m_world.Root().GetForce(4);
    IGameData* const pFive = m_world.Root().GetForce(5);
    SetScreenCommandAvailable(Cmd::RulerForceCommand, m_pMain, true);
    SetScreenCandidates(List::RulerTargetForces, m_pMain, {pFour});
    SetScreenCandidates(List::ForcesRelatedTo, m_pMain, {pFive});
    EXPECT_TRUE(Holds(87, {"Force", "Four", "Five"}));
    EXPECT_FALSE(Holds(87, {"Force", "Five", "Four"}));
    EXPECT_FALSE(Holds(87, {"Force", "Four", "Absent"}));
    SetScreenCommandAvailable(Cmd::RulerForceCommand, m_pMain, false);
    EXPECT_FALSE(Holds(87, {"Force", "Four", "Five"}));
}

// The executor lists: the four strategy executor ids are one test; the
// diplomacy executor needs no availability, the search executor does.
TEST_F(CommandConditionTest, ExecutorLists)
{
    CPersonData& stranger = m_world.Officer(41, 401, 3, 0);
    SetPointer("Stranger", &stranger);
    SetScreenCandidates(List::FreePersons, m_pMain, {m_pPerson});
    SetScreenCandidates(List::FreePersonsB, m_pMain, {m_pPerson});
    SetScreenCandidates(List::FreePersonsPlain, m_pMain, {m_pPerson});
    for (const std::int32_t nId : {90, 93, 97, 101, 59}) {
        EXPECT_TRUE(Holds(nId, {"Force", "Person"})) << nId;
        EXPECT_FALSE(Holds(nId, {"Force", "Stranger"})) << nId;
        EXPECT_FALSE(Holds(nId, {"Force", "Four"})) << nId;
    }
    EXPECT_FALSE(Holds(80, {"Force", "Person"}));
    EXPECT_FALSE(Holds(71, {"Force", "Person"}));
    SetScreenCommandAvailable(Cmd::ForceTargetCommand, m_pMain, true);
    SetScreenCommandAvailable(Cmd::PersonCommand, m_pMain, true);
    EXPECT_TRUE(Holds(80, {"Force", "Person"}));
    EXPECT_TRUE(Holds(71, {"Force", "Person"}));
    EXPECT_FALSE(Holds(71, {"Force", "Stranger"}));
}

TEST_F(CommandConditionTest, UnattendedHomeTargetCountsAGateAsItsCity)
{
    CCityData& city = m_world.City(1, 4, HexIdAt(10, 10));
    CGateData& gate = m_world.Gate(1, HexIdAt(12, 10));
    CCityData& other = m_world.City(2, 4, HexIdAt(20, 10));
    // A foothold's city is the one owning the area of its hex.
    m_world.Area(1, 1, HexIdAt(10, 10));
    m_world.Area(2, 1, HexIdAt(12, 10));
    m_world.Area(3, 2, HexIdAt(20, 10));
    ASSERT_EQ(gate.GetCity(), &city);
    SetPointer("City", &city);
    SetPointer("Gate", &gate);
    SetPointer("Other", &other);
    SetScreenCandidates(List::Command23Cities, m_pMain, {&city});
    EXPECT_TRUE(Holds(89, {"Force", "City"}));
    EXPECT_TRUE(Holds(89, {"Force", "Gate"}));
    EXPECT_FALSE(Holds(89, {"Force", "Other"}));
}

TEST_F(CommandConditionTest, TransferNeedsOneFootholdThatCanSend)
{
    EXPECT_FALSE(Holds(41, {"District"})); // absent
    SetPointer("District", m_pMain);
    EXPECT_FALSE(Holds(41, {"District"})); // no footholds
    CCityData& first = m_world.City(1, 3, HexIdAt(10, 10));
    CCityData& second = m_world.City(2, 3, HexIdAt(20, 10));
    SetTransferStatus(&first, 2);
    SetTransferStatus(&second, 9);
    EXPECT_FALSE(Holds(41, {"District"}));
    SetTransferStatus(&second, 0);
    EXPECT_TRUE(Holds(41, {"District"}));
    SetTransferStatus(&first, 0);
    SetTransferStatus(&second, 4);
    EXPECT_TRUE(Holds(41, {"District"}));
}

TEST_F(CommandConditionTest, PersonnelCommands)
{
    CCityData& city = m_world.City(1, 3, HexIdAt(10, 10));
    SetPointer("District", m_pMain);
    SetPointer("City", &city);
    // Employment: asked of V0 itself.
    EXPECT_FALSE(Holds(44, {"District"}));
    SetScreenCommandAvailable(Cmd::ThirdBarCommandC, m_pMain, true);
    EXPECT_TRUE(Holds(44, {"District"}));
    EXPECT_FALSE(Holds(44, {"Force"}));
    SetScreenCandidates(List::FreePersonsPlainCopy, m_pMain, {m_pPerson});
    EXPECT_TRUE(Holds(52, {"District", "Person"}));
    // Items: the target needs the command available.
    SetScreenCandidates(List::ThirdBarCommandATargets, m_pMain, {m_pPerson});
    EXPECT_FALSE(Holds(75, {"Force", "Person"}));
    SetScreenCommandAvailable(Cmd::ThirdBarCommandA, m_pMain, true);
    EXPECT_TRUE(Holds(75, {"Force", "Person"}));
    // Learning: the learner's own district, and the force's available persons.
    SetScreenCommandAvailable(Cmd::ThirdBarCommandB, m_pMain, true);
    EXPECT_TRUE(Holds(76, {"Force"}));
    EXPECT_FALSE(Holds(77, {"Force", "Person"}));
    SetScreenCandidates(List::ForceAvailablePersons, m_pForce, {m_pPerson});
    EXPECT_TRUE(Holds(77, {"Force", "Person"}));
    CPersonData& elsewhere = m_world.Officer(42, 402, 4, 0);
    SetPointer("Elsewhere", &elsewhere);
    SetScreenCandidates(List::ForceAvailablePersons, m_pForce, {m_pPerson, &elsewhere});
    EXPECT_FALSE(Holds(77, {"Force", "Elsewhere"})); // district 4 may not learn
    // Merchant: the city asked.
    SetScreenCandidates(List::CityAvailablePersons, &city, {m_pPerson});
    EXPECT_FALSE(Holds(69, {"City", "Person"}));
    SetScreenCommandAvailable(Cmd::HasCommandCandidates, &city, true);
    EXPECT_TRUE(Holds(68, {"City"}));
    EXPECT_TRUE(Holds(69, {"City", "Person"}));
}

TEST_F(CommandConditionTest, Command19AsksTheHomeFoothold)
{
    CCityData& home = m_world.City(1, 3, HexIdAt(10, 10));
    CCityData& other = m_world.City(2, 3, HexIdAt(20, 10));
    m_pPerson->SetHomeFootholdId(1);
    SetPointer("Home", &home);
    SetPointer("Other", &other);
    SetScreenCommandAvailable(Cmd::Command19, &home, true);
    EXPECT_TRUE(Holds(72, {"Force", "Home"}));
    EXPECT_FALSE(Holds(72, {"Force", "Other"}));
    EXPECT_FALSE(Holds(72, {"Absent", "Home"})); // V0 must be a valid record
    EXPECT_FALSE(Holds(73, {"Force", "Person"}));
    SetScreenCandidates(List::Command19Persons, &home, {m_pPerson});
    EXPECT_TRUE(Holds(73, {"Force", "Person"}));
    SetScreenCandidates(List::Command19Persons, &other, {m_pPerson});
    SetScreenCommandAvailable(Cmd::Command19, &home, false);
    SetScreenCommandAvailable(Cmd::Command19, &other, true);
    EXPECT_FALSE(Holds(73, {"Force", "Person"}));
}

} // namespace
