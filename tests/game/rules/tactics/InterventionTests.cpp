// The player's intervention: the order of its checks, the locked target,
// the single pending request and its execution.

#include "game/rules/tactics/Intervention.h"
#include "tests/game/rules/tactics/TacticsTestSupport.h"
#include "tests/support/RuleRecorders.h"

#include <gtest/gtest.h>

namespace tacticstest {
namespace {

using namespace intervention_refusal;

constexpr int kNoMessage = -1;

// The user's leader is out of his rest period (12 turns have passed and he
// is not listed); tactics 5 damages what stands on the target hex.
class CInterventionTest : public CTacticsTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CTacticsTest::SetUp());
        m_world.World().SetDateCountingElapsed({200, 5, 1, 0, 0});
        Tactics(5, tactics::kEffectDamage);
        m_pUser->SetTacticsId(0, 5);
    }
    void TearDown() override
    {
        CInterveneManager::GetInstance().ClearRequest();
        CTacticsTest::TearDown();
    }
    CTacticsData* Tactics5() const { return Root().GetTactics(5); }
    // The check's answer and the message it stored (kNoMessage: none).
    std::pair<bool, int> Check() const
    {
        int nMessage = kNoMessage;
        const bool bAllowed =
            CInterveneManager::GetInstance().CheckIntervention(m_pUser, Tactics5(), nMessage);
        return {bAllowed, nMessage};
    }
};

TEST_F(CInterventionTest, TheChecksRefuseInTheirOrder)
{
    using Answer = std::pair<bool, int>;
    EXPECT_EQ(Check(), (Answer{true, kNoMessage}));

    m_pUser->SetTacticsWait(0, 10);
    EXPECT_EQ(Check(), (Answer{false, kWaiting})) << "the target is reached, the wait counter runs";
    Move(*m_pEnemy, HexIdAt(20, 20));
    EXPECT_EQ(Check(), (Answer{false, kOutOfReach})) << "reach is checked before the wait";
    m_pUser->AddToGauge(CArmyUnitData::kNoAttackGauge, 10);
    EXPECT_EQ(Check(), (Answer{false, kNoAttack}));
    m_pUser->GetLeaderPerson()->SetPersonFlags(CPersonData::kFlagRefusedIntervention);
    EXPECT_EQ(Check(), (Answer{false, kRefusedByLeader}));
}

TEST_F(CInterventionTest, ALeaderListedLessThanThreeTurnsAgoIsRefusedSilently)
{
    const int nTurns = m_world.World().GetElapsedTenDayPeriods();
    m_world.World().SetListedPersonCount(1);
    m_world.World().SetListedPerson(0, m_pUser->GetLeader(), nTurns - 2);
    m_pUser->GetLeaderPerson()->SetPersonFlags(CPersonData::kFlagRefusedIntervention);
    EXPECT_EQ(Check(), (std::pair<bool, int>{false, kNoMessage}));
    m_world.World().SetListedPerson(0, m_pUser->GetLeader(), nTurns - 3);
    EXPECT_EQ(Check(), (std::pair<bool, int>{false, kRefusedByLeader}))
        << "from the third turn the checks run";
}

TEST_F(CInterventionTest, ALockedUnitReachesOnlyItsLockedTarget)
{
    m_pUser->AddToGauge(CArmyUnitData::kLockedTargetGauge, 10);
    m_pUser->SetLockedTarget(27, 3);
    EXPECT_EQ(Check(), (std::pair<bool, int>{false, kOutOfReach}));
    m_pUser->SetLockedTarget(27, kEnemy);
    EXPECT_EQ(Check(), (std::pair<bool, int>{true, kNoMessage}));
}

TEST_F(CInterventionTest, OneRequestAtATimeUnlessTheProgressStateIsHeld)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    CInterveneManager& manager = CInterveneManager::GetInstance();
    CHexData* const pTarget = &Hex(kEnemyHex);
    ASSERT_TRUE(manager.RequestIntervention(m_pUser, Tactics5(), pTarget));
    EXPECT_TRUE(manager.HasRequest());
    EXPECT_FALSE(manager.RequestIntervention(m_pUser, Tactics5(), pTarget));
    dialogs.m_bProgressStateHeld = true;
    EXPECT_TRUE(manager.RequestIntervention(m_pUser, Tactics5(), pTarget));
    manager.ClearRequest();
    EXPECT_FALSE(manager.HasRequest());
    m_pUser->SetTacticsWait(0, 10);
    EXPECT_FALSE(manager.RequestIntervention(m_pUser, Tactics5(), pTarget)) << "the check refuses";
}

TEST_F(CInterventionTest, ProcessCarriesOutTheRequestAndRefreshesTheCommandBar)
{
    worldbuild::CRecordingRulePresentation presentation;
    CInterveneManager& manager = CInterveneManager::GetInstance();
    EXPECT_EQ(manager.Process(), 0) << "nothing requested";
    EXPECT_TRUE(presentation.CallsNamed("RefreshCommandBar").empty());

    // A request that no longer passes is dropped without being carried out.
    ASSERT_TRUE(manager.RequestIntervention(m_pUser, Tactics5(), &Hex(kEnemyHex)));
    m_pUser->AddToGauge(CArmyUnitData::kNoAttackGauge, 10);
    manager.Execute();
    EXPECT_FALSE(manager.HasRequest());
    EXPECT_TRUE(presentation.CallsNamed("RefreshCommandBar").empty());

    m_pUser->AddToGauge(CArmyUnitData::kNoAttackGauge, -240);
    ASSERT_TRUE(manager.RequestIntervention(m_pUser, Tactics5(), &Hex(kEnemyHex)));
    manager.Process();
    EXPECT_FALSE(manager.HasRequest());
    EXPECT_NE(m_pUser->GetTacticsWait(0), 0) << "the tactics was used";
    EXPECT_EQ(presentation.CallsNamed("RefreshCommandBar").size(), 1u);
}

} // namespace
} // namespace tacticstest
