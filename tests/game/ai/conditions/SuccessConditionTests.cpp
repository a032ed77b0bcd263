#include "game/ai/conditions/ConditionDispatch.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/orders/PendingCommandScreens.h"
#include "game/services/random/Random.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using Cmd = ECommandScreenTest;

constexpr int kAgentForce = 4;
constexpr int kAgent = 1110;
constexpr int kGovernor = 1120;
constexpr int kAreaHex = 5000;

// Force 1 is the agent's, with an able agent; city 5 and its area 40 belong
// to force 2, whose governor cannot defend it. Hidden poison against that
// area is sure (grade 2) below security 80 and only may succeed (grade 1)
// from 80 on, with the draws most favourable to the agent.
class SuccessConditionTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        ClearCommandScreenTable();
        ClearForcedRandomResults();
        m_world.Date(201, 4, 1);
        for (int nForce = 1; nForce <= 3; ++nForce) {
            m_world.Force(nForce);
            Abilities(*m_world.Root().FindPerson(worldbuild::kRulerIdBase + nForce), 50);
            CPersonData& strategist = m_world.Person(1100 + nForce, 1100 + nForce, 4, nForce);
            Abilities(strategist, 50);
            m_world.Root().GetForce(nForce)->SetStrategist(1100 + nForce);
        }
        CPersonData& agent = m_world.Person(kAgent, kAgent, 4, 1);
        Abilities(agent, 100);
        CCityData& city = m_world.City(5, 2, 4000);
        city.SetGovernorId(kGovernor);
        CPersonData& governor = m_world.Person(kGovernor, kGovernor, 4, 2);
        Abilities(governor, 40);
        governor.SetAbility(2, 0);
        m_pArea = &m_world.Area(40, 5, kAreaHex);
        m_world.Hex(kAreaHex).SetForceId(2);
        m_pForce = m_world.Root().GetForce(1);
        SetPointer("Force", m_pForce);
        SetPointer("Agent", &agent);
        SetPointer("Area", m_pArea);
        SetInt("AgentType", kAgentForce);
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        ClearCommandScreenTable();
        CAiNodeFixture::TearDown();
    }
    bool Holds(std::int32_t nId, std::initializer_list<const char*> keys)
    {
        std::vector<std::int32_t> words;
        for (const char* const pszKey : keys) words.push_back(KeyWord(pszKey));
        return DispatchAICondition(nId, 0, m_pInstance, m_pForce, words.data(),
                                   static_cast<std::int32_t>(words.size()));
    }
    static void Abilities(CPersonData& person, int nValue)
    {
        for (int n = 0; n < 5; ++n) person.SetAbility(n, nValue);
    }
    // Queues the draws most favourable to the agent for one rating.
    static void BestDraws(std::initializer_list<int> draws)
    {
        ClearForcedRandomResults();
        for (const int n : draws) QueueForcedRandomResult(n);
    }

    CForceData* m_pForce = nullptr;
    CAreaData* m_pArea = nullptr;
};

// A may-succeed grade is enough against the player's force only; a sure
// one against anybody; nothing without the command available.
TEST_F(SuccessConditionTest, GradeOneHoldsOnlyAgainstThePlayer)
{
    struct Case {
        int nSecurity; // 0: grade 2, 80: grade 1
        int nPlayer;   // the player's force
        bool bAvailable;
        bool bHolds;
    };
    const Case cases[] = {
        {0, 3, true, true}, {80, 3, true, false}, {80, 2, true, true},
        {0, 2, true, true}, {0, 3, false, false}, {80, 2, false, false},
    };
    for (const Case& c : cases) {
        m_world.SetPlayerForce(c.nPlayer);
        m_pArea->SetByteA(c.nSecurity);
        SetScreenCommandAvailable(Cmd::Command25, m_world.Root().GetForce(1)->GetMainDistrict(),
                                  c.bAvailable);
        BestDraws({99, 0, 0});
        EXPECT_EQ(Holds(99, {"Force", "Agent", "Area"}), c.bHolds)
            << "security " << c.nSecurity << ", player " << c.nPlayer << ", available " << c.bAvailable;
    }
}

// Placation rates 0 or 1, and 1 holds against anybody.
TEST_F(SuccessConditionTest, PlacationHasNoPlayerRule)
{
    m_world.SetPlayerForce(3);
    SetScreenCommandAvailable(Cmd::Command26, m_pForce->GetMainDistrict(), true);
    BestDraws({0, 99, 0});
    EXPECT_TRUE(Holds(103, {"Force", "Agent", "Area"}));
    m_world.ForceArmyUnit(7, 3, kAreaHex); // a unit on the area hex: the placation fails
    BestDraws({0, 99, 0});
    EXPECT_FALSE(Holds(103, {"Force", "Agent", "Area"}));
}

TEST_F(SuccessConditionTest, GoodwillAtRelationLevelFiveIsAcceptedWithoutAsking)
{
    CForceData& receiver = *m_world.Root().GetForce(2);
    SetPointer("Receiver", &receiver);
    receiver.SetRelation(1, 0);
    const bool bAsked = receiver.EvaluateProposalAcceptance(m_world.Root().FindPerson(kAgent), m_pForce, 4, 0,
                                                            0, 0, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(Holds(60, {"Receiver", "Agent", "Force"}), bAsked);
    receiver.SetRelation(1, 200);
    ASSERT_EQ(GetRelationLevel(&receiver, m_pForce), 5);
    EXPECT_TRUE(Holds(60, {"Receiver", "Agent", "Force"}));
    EXPECT_FALSE(Holds(60, {"Receiver", "Area", "Force"})); // the envoy must be a person
}

// The tactics slots count up to the first empty one: a full set without the
// gem's tactics is false, an empty first slot leaves room whatever follows.
TEST_F(SuccessConditionTest, GemTacticsNeedRoomAndAreNewToThePerson)
{
    CGemData& gem = *m_world.Root().GetGem(1);
    ASSERT_TRUE(IsValidRecord(&gem));
    gem.SetByteA(50);
    ASSERT_TRUE(IsValidRecord(m_world.Root().GetTactics(50)));
    CPersonData& person = *m_world.Root().FindPerson(kAgent);
    SetPointer("Gem", &gem);
    const auto learn = [&](std::initializer_list<int> tactics) {
        int nSlot = 0;
        for (int n = 0; n < 10; ++n) person.SetTacticsId(n, 0);
        for (const int nId : tactics) person.SetTacticsId(nSlot++, nId);
        return Holds(78, {"Gem", "Agent"});
    };
    EXPECT_TRUE(learn({}));
    EXPECT_TRUE(learn({1, 2, 3}));
    EXPECT_FALSE(learn({1, 50, 3}));
    EXPECT_FALSE(learn({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(learn({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(learn({0, 50, 3, 4, 5, 6, 7, 8, 9, 10})); // an empty first slot
    EXPECT_FALSE(Holds(78, {"Agent", "Gem"}));
}

TEST_F(SuccessConditionTest, EmploymentAnswersTheSameWithinAState)
{
    CPersonData& target = m_world.Person(1130, 1130, 5, 0);
    SetPointer("Target", &target);
    const bool bFirst = Holds(53, {"Agent", "Target"});
    for (int n = 0; n < 3; ++n) EXPECT_EQ(Holds(53, {"Agent", "Target"}), bFirst);
    EXPECT_FALSE(Holds(53, {"Agent", "Absent"}));
}

TEST_F(SuccessConditionTest, SearchNeedsTheCommandAndAFind)
{
    EXPECT_FALSE(Holds(122, {"Force", "Agent", "Area"}));
    SetScreenCommandAvailable(Cmd::PersonCommand, m_pForce->GetMainDistrict(), true);
    // Nothing to find in the area: false without a roll.
    EXPECT_FALSE(Holds(122, {"Force", "Agent", "Area"}));
}

} // namespace
