#include "game/rules/proposals/ProposalFlow.h"

#include "game/data/records/PersonalityData.h"
#include "tests/game/rules/proposals/ProposalTestWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>
#include <vector>

namespace {

using namespace proposaltest;

constexpr int kBanquet = 16;

class CProposalFlowTest : public CProposalWorldTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CProposalWorldTest::SetUp());
        Root().FindPerson(kRuler)->SetAttachment(100);
        // The banquets are the only proposals of this world: city 1 stands
        // repaired and its food lasts, so neither a repair nor a levy of
        // food is proposed.
        m_pCity->SetMapObjectValue(m_pCity->GetDurabilityCap());
        m_pCity->SetFood(m_pCity->GetFoodCap() / 2);
    }
    // Officers below full loyalty: guests of a banquet in city 1.
    void AddGuests(int nFirstRecord, int nFirstId, int nCount)
    {
        for (int i = 0; i < nCount; ++i) Officer(nFirstRecord + i, nFirstId + i).SetAttachment(50);
    }
    // (kind, proposer, target) of every record with a kind.
    std::vector<std::tuple<int, int, int>> Stored() const
    {
        std::vector<std::tuple<int, int, int>> stored;
        for (int nId = 1; nId <= 30; ++nId) {
            const CProposalData& record = Record(nId);
            if (record.GetKind() != 0) {
                stored.emplace_back(record.GetKind(), record.GetProposer(), static_cast<int>(record.GetParameter(3)));
            }
        }
        return stored;
    }
};

TEST_F(CProposalFlowTest, TheEntryNeedsACommandLeft)
{
    Pending(1, kBanquet, 110, kCity);
    Root().GetDistrict(kPlayer)->SetPoints(0);
    std::int32_t nMessage = 0;
    EXPECT_FALSE(PrepareProposals(&nMessage));
    EXPECT_EQ(nMessage, 22133);
    Root().GetDistrict(kPlayer)->SetPoints(1);
    EXPECT_TRUE(PrepareProposals(&nMessage));
    EXPECT_EQ(nMessage, 20245);
}

TEST_F(CProposalFlowTest, PendingOrUsedRecordsLeaveNothingToGenerate)
{
    AddGuests(20, 110, 4);
    for (int nId = 1; nId <= 30; ++nId) Pending(nId, kBanquet, 110, 100 + nId);
    std::int32_t nMessage = 0;
    EXPECT_TRUE(PrepareProposals(&nMessage));
    EXPECT_EQ(nMessage, 20245);
    // Carried out but not cleared: generation runs and finds no record.
    for (int nId = 1; nId <= 30; ++nId) Record(nId).SetState(CProposalData::kStateCarriedOut);
    EXPECT_FALSE(PrepareProposals(&nMessage));
    EXPECT_EQ(nMessage, 20244);
    EXPECT_EQ(CountPendingProposals(0), 0);
}

TEST_F(CProposalFlowTest, ASingleOfficerWithAnOfficeMakesHisOfficerProposal)
{
    Governor(20, 110, kArea);
    Area(kArea).SetValue1(500);
    std::int32_t nMessage = 0;
    EXPECT_TRUE(PrepareProposals(&nMessage));
    EXPECT_EQ(nMessage, 20245);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    const auto [nKind, nProposer, nTarget] = stored[0];
    EXPECT_GE(nKind, 1);
    EXPECT_LE(nKind, 3);
    EXPECT_EQ(nProposer, 110);
    EXPECT_EQ(nTarget, kArea);
}

TEST_F(CProposalFlowTest, OnlyFreeHealthyOfficersPropose)
{
    AddGuests(20, 110, 3);
    CPersonData& acted = *Root().FindPerson(110);
    acted.SetPersonFlags(CPersonData::kFlagEngaged);
    CPersonData& ill = *Root().FindPerson(111);
    ill.SetIllness(2);
    qlib::ptr_list<CPersonData*> candidates;
    CProposalFunc func;
    func.CollectProposalCandidates(candidates);
    std::set<int> ids;
    for (const CPersonData* const pPerson : candidates) ids.insert(pPerson->GetPersonId());
    // Not the ruler, not the one who acted, not the ill one.
    EXPECT_EQ(ids, std::set<int>{112});
}

TEST_F(CProposalFlowTest, TheReservedOfficerIsTheRecruiterBeforeTheTrainerBeforeTheGovernor)
{
    Governor(20, 110, kArea);
    CPersonData& trainer = Officer(21, 111);
    CPersonData& recruiter = Officer(22, 112);
    m_pCity->SetSecondPostHolder(111);
    m_pCity->SetFirstPostHolder(112);
    m_pCity->SetLimitedValue(0);
    CProposalFunc func;
    qlib::ptr_list<CPersonData*> candidates;
    func.CollectProposalCandidates(candidates);
    qlib::ptr_list<CPersonData*> holders;
    EXPECT_EQ(func.PickPostHolderCandidates(holders, candidates), &recruiter);
    EXPECT_EQ(holders.Size(), 3u);
    EXPECT_EQ(GetPostCategory(recruiter), 2);
    EXPECT_EQ(GetPostCategory(trainer), 3);
    EXPECT_EQ(GetPostCategory(*Root().FindPerson(110)), 1);
    // Without room for recruits the trainer is reserved.
    m_pCity->SetSoldiers(m_pCity->GetSoldierCap());
    EXPECT_EQ(func.PickPostHolderCandidates(holders, candidates), &trainer);
    EXPECT_EQ(holders.Size(), 2u);
}

TEST_F(CProposalFlowTest, AKindWithThreePendingProposalsIsNotOffered)
{
    AddGuests(20, 110, 4);
    const CPersonData& proposer = *Root().FindPerson(110);
    CProposalFunc func;
    for (int nId = 1; nId <= 3; ++nId) Pending(nId, kBanquet, 111, 50 + nId);
    EXPECT_FALSE(func.MakeOriginalProposal(proposer));
    Record(3).Clear();
    ASSERT_TRUE(func.MakeOriginalProposal(proposer));
    EXPECT_EQ(Record(3).GetKind(), kBanquet);
    EXPECT_EQ(Record(3).GetProposer(), 110);
}

TEST_F(CProposalFlowTest, TheTalentedOfficerProposesFirst)
{
    // One banquet to give in city 1; the officer with the talent of
    // proposing gets it, whatever the draws.
    m_world.Personality(60, 50, 3);
    AddGuests(20, 110, 4);
    Root().FindPerson(113)->SetPersonality(0, 60);
    for (int nRun = 0; nRun < 3; ++nRun) {
        ClearAllProposals();
        SetRandomSeed(1 + nRun * 7919);
        CProposalFunc func;
        func.GenerateProposals();
        const auto stored = Stored();
        ASSERT_EQ(stored.size(), 1u) << nRun;
        EXPECT_EQ(stored[0], std::make_tuple(kBanquet, 113, kCity)) << nRun;
    }
}

TEST_F(CProposalFlowTest, GenerationIsDecidedByTheSeed)
{
    AddGuests(20, 110, 8);
    m_world.City(3, kPlayer, HexIdAt(60, 60));
    m_world.Area(13, 3, HexIdAt(60, 60));
    AddGuests(40, 150, 3);
    for (int i = 0; i < 3; ++i) Root().FindPerson(150 + i)->SetHomeFoothold(worldbuild::kHomeCity, 3);
    for (int i = 0; i < 3; ++i) Root().FindPerson(150 + i)->SetLocation(worldbuild::kHomeCity, 3);
    const auto Run = [this] {
        ClearAllProposals();
        SetRandomSeed(12345);
        CProposalFunc func;
        func.GenerateProposals();
        return Stored();
    };
    const auto first = Run();
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(Run(), first);
    // Nobody proposes twice in one run.
    std::set<int> proposers;
    for (const auto& entry : first) EXPECT_TRUE(proposers.insert(std::get<1>(entry)).second);
}

// --- Adoption --------------------------------------------------------------------

TEST_F(CProposalFlowTest, AdoptionPaysFromTheRulersCityAndMarksTheProposer)
{
    AddGuests(20, 110, 4);
    CProposalData& record = Pending(1, kBanquet, 110, kCity);
    record.SetParameter(1, 300);
    m_pCity->SetGold(1000);
    EXPECT_TRUE(CanAdoptProposal(record));
    EXPECT_EQ(GetProposalCost(record), 300);
    EXPECT_EQ(GetProposalCategory(record), 0);
    EXPECT_EQ(GetProposalTargetHex(record), kCityHex);
    ExecuteProposal(1, nullptr);
    EXPECT_EQ(m_pCity->GetGold(), 700);
    EXPECT_EQ(record.GetState(), CProposalData::kStateCarriedOut);
    EXPECT_TRUE(Root().FindPerson(110)->IsEngaged());
    EXPECT_FALSE(CanAdoptProposal(record));
    // A carried-out record passed in again is paid and carried out again;
    // a stock below the cost is paid down to 0.
    m_pCity->SetGold(100);
    ExecuteProposal(1, nullptr);
    EXPECT_EQ(m_pCity->GetGold(), 0);
}

TEST_F(CProposalFlowTest, AdoptionOfNothing)
{
    m_pCity->SetGold(1000);
    // A free record, record 0 (also for ids beyond 30) and a kind-0 record
    // change nothing.
    for (const int nId : {1, 0, 31, -4, 1000}) ExecuteProposal(nId, nullptr);
    EXPECT_EQ(m_pCity->GetGold(), 1000);
    EXPECT_EQ(Record(1).GetState(), 0);
    // A cost of 0 leaves the gold and still carries out.
    AddGuests(20, 110, 4);
    CProposalData& record = Pending(2, kBanquet, 110, kCity);
    record.SetParameter(1, 0);
    ExecuteProposal(2, nullptr);
    EXPECT_EQ(m_pCity->GetGold(), 1000);
    EXPECT_EQ(record.GetState(), CProposalData::kStateCarriedOut);
}

TEST_F(CProposalFlowTest, OfficerProposalTextsAndDescriptions)
{
    Governor(20, 110, kArea);
    CProposalData& record = Pending(1, 2, 110, kArea);
    char szBuffer[16] = "old";
    GetProposalText(record, szBuffer, sizeof(szBuffer));
    EXPECT_STREQ(szBuffer, "");
    strcpy(szBuffer, "old");
    GetProposalDescription(nullptr, szBuffer, sizeof(szBuffer));
    EXPECT_STREQ(szBuffer, "");
    EXPECT_EQ(GetProposalCategory(record), 1);
    EXPECT_EQ(GetProposalTargetHex(record), kAreaHex);
    EXPECT_EQ(CountPersonalities(*Root().FindPerson(110)), 0);
    EXPECT_TRUE(GetProposalPersonalityName(Root().FindPerson(110)).empty());
}

TEST_F(CProposalFlowTest, PersonalitiesCountedAndTheTalentNamed)
{
    CPersonalityData& weak = m_world.Personality(60, 50, 2);
    weak.SetName("weak");
    CPersonalityData& strong = m_world.Personality(61, 50, 6);
    strong.SetName("strong");
    m_world.Personality(62, 12, 9);
    CPersonData& person = Officer(20, 110);
    person.SetPersonality(0, 62);
    person.SetPersonality(3, 60);
    person.SetPersonality(8, 61);
    EXPECT_EQ(CountPersonalities(person), 3);
    EXPECT_EQ(GetProposalPersonalityName(&person), "strong");
}

} // namespace
