#include "game/rules/proposals/ProposalHandlers.h"

#include "game/rules/persons/PersonRelations.h"
#include "tests/game/rules/proposals/ProposalTestWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace proposaltest;

constexpr int kDevelopmentUp = 1;
constexpr int kSecurityUp = 2;
constexpr int kInvestment = 3;
constexpr int kConscription = 4;
constexpr int kSpecialTraining = 5;
constexpr int kProposer = 110;

class COfficerProposalTest : public CProposalWorldTest {
protected:
    const CProposalHandler& Handler(int nKind) const { return GetProposalHandler(nKind); }
    CPersonData& Proposer() const { return *Root().FindPerson(kProposer); }
    // Generate into record 1 with the kind's own cost.
    bool TryPropose(int nKind)
    {
        return Handler(nKind).TryPropose(Record(1), Proposer(), Handler(nKind).GetCost());
    }
    void Execute(int nKind, CProposalResults& results)
    {
        Handler(nKind).Execute(Record(1), &Proposer(), &results);
    }
};

TEST_F(COfficerProposalTest, DevelopmentUpBelowTheMarginOfEachMode)
{
    struct Case {
        int m_nMode;
        int m_nValue;
        bool m_bProposed;
    };
    const Case cases[] = {
        {1, 989, true}, {1, 990, false}, {2, 0, true},    {2, 1000, false},
        {3, 989, true}, {3, 990, false}, {0, 100, false}, {4, 100, false},
    };
    for (const Case& c : cases) {
        Record(1).Clear();
        Governor(20, kProposer, kArea, c.m_nMode);
        CAreaData& area = Area(kArea);
        area.SetValue1(c.m_nValue);
        area.SetValue2(c.m_nValue);
        area.SetValue3(c.m_nValue);
        EXPECT_EQ(TryPropose(kDevelopmentUp), c.m_bProposed) << c.m_nMode << " " << c.m_nValue;
        EXPECT_EQ(Record(1).GetKind(), c.m_bProposed ? kDevelopmentUp : 0) << c.m_nMode << " " << c.m_nValue;
    }
}

TEST_F(COfficerProposalTest, RecordHeaderAndParameters)
{
    Governor(20, kProposer, kArea);
    Record(1).SetParameter(5, 77);
    // A cost below 1 is stored as 0.
    ASSERT_TRUE(Handler(kDevelopmentUp).TryPropose(Record(1), Proposer(), -5));
    const CProposalData& record = Record(1);
    EXPECT_EQ(record.GetKind(), kDevelopmentUp);
    EXPECT_EQ(record.GetState(), CProposalData::kStateOpen);
    EXPECT_EQ(record.GetProposer(), kProposer);
    EXPECT_EQ(record.GetParameter(1), 0u);
    EXPECT_EQ(record.GetParameter(2), 0u);
    EXPECT_EQ(record.GetParameter(3), static_cast<std::uint32_t>(kArea));
    EXPECT_EQ(record.GetParameter(4), static_cast<std::uint32_t>(kPlayer));
    // Parameter 5 is not written by the area kinds.
    EXPECT_EQ(record.GetParameter(5), 77u);
    // The same area is not proposed twice by this kind, also once adopted.
    Record(1).SetState(CProposalData::kStateCarriedOut);
    EXPECT_FALSE(Handler(kDevelopmentUp).TryPropose(Record(2), Proposer(), 200));
    EXPECT_EQ(Record(2).GetKind(), 0);
}

TEST_F(COfficerProposalTest, DevelopmentUpNeverPassesTheCap)
{
    Governor(20, kProposer, kArea, 2);
    Area(kArea).SetValue2(985);
    ASSERT_TRUE(TryPropose(kDevelopmentUp));
    CProposalResults results;
    const int nLog = LogPosition();
    // (50 + 50) / 50 = 2 and the base 1 already take it to 988; the
    // governor's gain more.
    Execute(kDevelopmentUp, results);
    const int nAfter = Area(kArea).GetValue2();
    EXPECT_GE(nAfter, 988);
    EXPECT_LE(nAfter, 1000);
    ASSERT_EQ(results.GetCount(), 1);
    EXPECT_STREQ(results.GetEntry(0)->m_szBefore.data(), "985");
    EXPECT_EQ(std::string(results.GetEntry(0)->m_szAfter.data()), std::to_string(nAfter));
    EXPECT_EQ(results.GetEntry(0)->m_pPerson, &Proposer());
    Area(kArea).SetValue2(999);
    Execute(kDevelopmentUp, results);
    EXPECT_EQ(Area(kArea).GetValue2(), 1000);
    // Two log lines at the area's hex by the proposer, kind 0.
    EXPECT_NE(LogPosition(), nLog);
    EXPECT_EQ(LastLog().GetKind(), 0);
    EXPECT_EQ(LastLog().GetHexId(), kAreaHex);
    EXPECT_EQ(LastLog().GetPersonId(), kProposer);
    EXPECT_EQ(LastLog().GetDistrictId(), kPlayer);
}

TEST_F(COfficerProposalTest, SecurityUpFromNinetyEightAndUpToAHundred)
{
    Governor(20, kProposer, kArea);
    Area(kArea).SetPublicOrder(99);
    EXPECT_FALSE(TryPropose(kSecurityUp));
    Area(kArea).SetPublicOrder(98);
    ASSERT_TRUE(TryPropose(kSecurityUp));
    CProposalResults results;
    Execute(kSecurityUp, results);
    EXPECT_EQ(Area(kArea).GetPublicOrder(), 100);
    ASSERT_EQ(results.GetCount(), 1);
    EXPECT_STREQ(results.GetEntry(0)->m_szBefore.data(), "98");
    EXPECT_STREQ(results.GetEntry(0)->m_szAfter.data(), "100");
}

TEST_F(COfficerProposalTest, InvestmentFromLevelTwoToThree)
{
    Governor(20, kProposer, kArea, 1, 3);
    EXPECT_FALSE(TryPropose(kInvestment));
    Governor(20, kProposer, kArea, 1, 2);
    ASSERT_TRUE(TryPropose(kInvestment));
    CProposalResults results;
    Execute(kInvestment, results);
    EXPECT_EQ(Area(kArea).GetAssignmentValue(), 3);
    // The mode of the area's work is kept.
    EXPECT_EQ(Area(kArea).GetAssignmentKind(), 1);
    EXPECT_EQ(results.GetCount(), 1);
    // Carried out again at level 3 it stays there.
    Execute(kInvestment, results);
    EXPECT_EQ(Area(kArea).GetAssignmentValue(), 3);
}

TEST_F(COfficerProposalTest, AreaTargetHexFollowsTheProposersCurrentArea)
{
    Governor(20, kProposer, kArea);
    for (const int nKind : {kDevelopmentUp, kSecurityUp, kInvestment}) {
        Record(1).Clear();
        Area(kArea).SetPerson(kProposer);
        Area(kFarArea).SetPerson(0);
        ASSERT_TRUE(TryPropose(nKind)) << nKind;
        EXPECT_EQ(Handler(nKind).GetTargetHex(Record(1)), kAreaHex) << nKind;
        Area(kArea).SetPerson(0);
        Area(kFarArea).SetPerson(kProposer);
        EXPECT_EQ(Handler(nKind).GetTargetHex(Record(1)), kFarAreaHex) << nKind;
        Area(kFarArea).SetPerson(0);
        EXPECT_EQ(Handler(nKind).GetTargetHex(Record(1)), 48400) << nKind;
    }
}

TEST_F(COfficerProposalTest, NoAreaKindWithoutAnArea)
{
    Officer(20, kProposer);
    for (const int nKind : {kDevelopmentUp, kSecurityUp, kInvestment, kConscription, kSpecialTraining}) {
        EXPECT_FALSE(TryPropose(nKind)) << nKind;
    }
    EXPECT_EQ(Record(1).GetKind(), 0);
}

// --- Conscription ------------------------------------------------------------

class CConscriptionTest : public COfficerProposalTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(COfficerProposalTest::SetUp());
        // Below 100, where an ability gains experience no more.
        Officer(20, kProposer, 90);
        m_pCity->SetFirstPostHolder(kProposer);
        // City 2 of force 5 beside city 1 with as many soldiers: a threat.
        m_pCity->SetNeighbour(0, kOtherCity);
        m_pOtherCity->SetSoldiers(5000);
        Area(kFarArea).SetPopulation(60000);
    }
};

TEST_F(CConscriptionTest, ProposedForTheThreatenedHomeCityWithRoom)
{
    ASSERT_TRUE(TryPropose(kConscription));
    EXPECT_EQ(Record(1).GetParameter(3), static_cast<std::uint32_t>(kCity));
    EXPECT_EQ(Record(1).GetParameter(4), 0u);
    EXPECT_EQ(Record(1).GetParameter(5), 0u);
    EXPECT_EQ(Record(1).GetParameter(1), 300u);
    EXPECT_EQ(Handler(kConscription).GetTargetHex(Record(1)), kCityHex);
}

TEST_F(CConscriptionTest, RoomBelowTheCapAndOfficersToLeadTheSoldiers)
{
    // Enough officers present to lead a full city, and a large neighbour.
    for (int i = 0; i < 10; ++i) Officer(30 + i, 200 + i);
    m_pOtherCity->SetCitySize(4);
    m_pOtherCity->SetSoldiers(m_pOtherCity->GetSoldierCap());
    const int nCap = m_pCity->GetSoldierCap();
    for (const int nSoldiers : {nCap, nCap - 99}) {
        m_pCity->SetSoldiers(nSoldiers);
        EXPECT_FALSE(TryPropose(kConscription)) << nSoldiers;
    }
    m_pCity->SetSoldiers(nCap - 100);
    EXPECT_TRUE(TryPropose(kConscription));
}

TEST_F(CConscriptionTest, NotProposedForMoreSoldiersThanTheOfficersLead)
{
    m_pCity->SetSoldiers(m_pCity->GetOfficerSoldierCapacity() + 1);
    m_pOtherCity->SetSoldiers(m_pOtherCity->GetSoldierCap());
    EXPECT_FALSE(TryPropose(kConscription));
    m_pCity->SetSoldiers(m_pCity->GetOfficerSoldierCapacity());
    EXPECT_TRUE(TryPropose(kConscription));
}

TEST_F(CConscriptionTest, NotProposedWithoutAThreatOrAsAnotherOfficer)
{
    m_pOtherCity->SetSoldiers(600);
    EXPECT_FALSE(TryPropose(kConscription));
    m_pOtherCity->SetSoldiers(5000);
    m_pCity->SetFirstPostHolder(0);
    EXPECT_FALSE(TryPropose(kConscription));
}

TEST_F(CConscriptionTest, LeviesOneAreaWithTheHighestYield)
{
    ASSERT_TRUE(TryPropose(kConscription));
    const int nNearYield = ComputeConscriptionYield(&Area(kArea), &Proposer());
    const int nFarYield = ComputeConscriptionYield(&Area(kFarArea), &Proposer());
    ASSERT_GT(nFarYield, nNearYield);
    m_pCity->SetLimitedValue(50);
    CProposalResults results;
    const std::uint32_t nExperience = Proposer().GetAbilityExperience(1);
    Execute(kConscription, results);
    EXPECT_EQ(m_pCity->GetSoldiers(), 1000 + nFarYield);
    EXPECT_EQ(Area(kFarArea).GetPopulation(), 60000 - nFarYield);
    EXPECT_EQ(Area(kFarArea).GetPublicOrder(), 40);
    EXPECT_EQ(Area(kArea).GetPopulation(), 40000);
    EXPECT_EQ(Area(kArea).GetPublicOrder(), 50);
    // The new recruits come with training 10.
    const int nSoldiers = 1000 + nFarYield;
    EXPECT_EQ(m_pCity->GetMorale(), (nSoldiers * 50 + nFarYield * 10) / (nFarYield + nSoldiers));
    EXPECT_GE(Proposer().GetAbilityExperience(1), nExperience + 50);
    ASSERT_EQ(results.GetCount(), 1);
    EXPECT_STREQ(results.GetEntry(0)->m_szBefore.data(), "1000");
}

TEST_F(CConscriptionTest, NoAreaStillGivesExperienceResultAndLog)
{
    ASSERT_TRUE(TryPropose(kConscription));
    Area(kArea).SetPublicOrder(9);
    Area(kFarArea).SetPublicOrder(9);
    CProposalResults results;
    const std::uint32_t nExperience = Proposer().GetAbilityExperience(1);
    const int nLog = LogPosition();
    Execute(kConscription, results);
    EXPECT_EQ(m_pCity->GetSoldiers(), 1000);
    EXPECT_EQ(Proposer().GetAbilityExperience(1), nExperience + 50);
    ASSERT_EQ(results.GetCount(), 1);
    EXPECT_STREQ(results.GetEntry(0)->m_szBefore.data(), "1000");
    EXPECT_STREQ(results.GetEntry(0)->m_szAfter.data(), "1000");
    EXPECT_NE(LogPosition(), nLog);
    EXPECT_EQ(LastLog().GetHexId(), kCityHex);
}

// --- Special training ----------------------------------------------------------

TEST_F(COfficerProposalTest, SpecialTrainingUpToThreeBelowTheLimit)
{
    Officer(20, kProposer, 80);
    m_pCity->SetSecondPostHolder(kProposer);
    const int nLimit = static_cast<int>(m_pCity->GetForceLimit());
    m_pCity->SetLimitedValue(nLimit - 2);
    EXPECT_FALSE(TryPropose(kSpecialTraining));
    m_pCity->SetLimitedValue(nLimit - 3);
    ASSERT_TRUE(TryPropose(kSpecialTraining));
    EXPECT_EQ(Record(1).GetParameter(3), static_cast<std::uint32_t>(kCity));
    EXPECT_EQ(Handler(kSpecialTraining).GetTargetHex(Record(1)), kCityHex);
    CProposalResults results;
    Execute(kSpecialTraining, results);
    EXPECT_GE(m_pCity->GetMorale(), nLimit - 3);
    EXPECT_LE(m_pCity->GetMorale(), nLimit);
    // At the limit nothing is added: equal values before and after.
    m_pCity->SetLimitedValue(nLimit);
    Execute(kSpecialTraining, results);
    ASSERT_EQ(results.GetCount(), 2);
    EXPECT_STREQ(results.GetEntry(1)->m_szBefore.data(), results.GetEntry(1)->m_szAfter.data());
    EXPECT_EQ(m_pCity->GetMorale(), nLimit);
}

TEST_F(COfficerProposalTest, AThirteenthExecutionIsCarriedOutWithoutEntry)
{
    Governor(20, kProposer, kArea);
    Area(kArea).SetPublicOrder(10);
    ASSERT_TRUE(TryPropose(kSecurityUp));
    CProposalResults results;
    for (int i = 0; i < CProposalResults::kMaxEntries; ++i) results.Push(nullptr, "", 0, 0);
    const int nLog = LogPosition();
    Execute(kSecurityUp, results);
    EXPECT_GT(Area(kArea).GetPublicOrder(), 10);
    EXPECT_EQ(results.GetCount(), 12);
    EXPECT_NE(LogPosition(), nLog);
}

} // namespace
