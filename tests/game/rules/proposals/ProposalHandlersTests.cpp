#include "game/rules/proposals/ProposalHandlers.h"
#include "game/rules/proposals/ProposalSupport.h"

#include "tests/game/rules/proposals/ProposalTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

using proposaltest::CProposalWorldTest;
using namespace proposal_order;

TEST(ProposalHandlerTable, KindsCategoriesGroupsAndCosts)
{
    struct Case {
        int m_nCategory;
        int m_nGroup; // -1: no group
        int m_nCost;
    };
    // Indexed by kind.
    const Case cases[CProposalHandler::kKindCount] = {
        {0, -1, 0},   {1, -1, 200}, {1, -1, 200}, {1, -1, 100}, {2, -1, 300}, {3, -1, 300}, {0, 3, 0},
        {0, 4, 0},    {0, 8, 500},  {0, 9, 500},  {0, 9, 500},  {0, 0, 500},  {0, 1, 500},  {0, 4, 0},
        {0, 3, 0},    {0, 6, 500},  {0, 8, 300},  {0, 6, 200},  {0, 7, 0},    {0, 2, 500},  {0, 5, 500},
        {0, 0, 500},  {0, 2, 500},  {0, 1, 500},  {0, 5, 500},
    };
    for (int nKind = 0; nKind < CProposalHandler::kKindCount; ++nKind) {
        const CProposalHandler& handler = GetProposalHandler(nKind);
        const Case& c = cases[nKind];
        EXPECT_EQ(handler.GetKind(), nKind);
        EXPECT_EQ(handler.GetCategory(), c.m_nCategory) << nKind;
        EXPECT_EQ(handler.GetCost(), c.m_nCost) << nKind;
        for (int nGroup = -1; nGroup <= 10; ++nGroup) {
            EXPECT_EQ(handler.IsInGroup(nGroup), nGroup == c.m_nGroup && nGroup >= 0) << nKind << " group " << nGroup;
        }
        // Every real kind reads its cost from parameter 1 and its second
        // value from parameter 2; kind 0 names no parameter.
        EXPECT_EQ(handler.GetCostParamNumber(), nKind == 0 ? 0 : 1) << nKind;
        EXPECT_EQ(handler.GetSecondParamNumber(), nKind == 0 ? 0 : 2) << nKind;
    }
}

TEST(ProposalHandlerTable, KindsBeyondTheTableAreTheNoneHandler)
{
    const CProposalHandler& none = GetProposalHandler(0);
    for (const int nKind : {-1, 25, 26, 0xFFFF, INT_MAX}) EXPECT_EQ(&GetProposalHandler(nKind), &none) << nKind;
    const CProposalData record;
    EXPECT_EQ(none.GetTargetHex(record), 48400);
    char szBuffer[8] = "kept";
    none.Describe(record, szBuffer, sizeof(szBuffer));
    EXPECT_STREQ(szBuffer, "kept");
}

TEST(ProposalResults, TwelveEntriesWithCutTexts)
{
    CProposalResults results;
    const std::string longText(80, 'x');
    for (int i = 0; i < CProposalResults::kMaxEntries; ++i) {
        EXPECT_EQ(results.Push(nullptr, longText.c_str(), -i, i * 1000), i);
    }
    // The thirteenth entry is refused and nothing changes.
    EXPECT_EQ(results.Push(nullptr, "late", 1, 2), -1);
    EXPECT_EQ(AddProposalResult(&results, nullptr, "late", 1, 2), -1);
    EXPECT_EQ(AddProposalResult(nullptr, nullptr, "none", 1, 2), -1);
    EXPECT_EQ(results.GetCount(), 12);
    const CProposalResults::SEntry* const pEntry = results.GetEntry(11);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(std::strlen(pEntry->m_szText.data()), 49u);
    EXPECT_STREQ(pEntry->m_szBefore.data(), "-11");
    EXPECT_STREQ(pEntry->m_szAfter.data(), "11000");
    EXPECT_EQ(results.GetEntry(12), nullptr);
    EXPECT_EQ(results.GetEntry(-1), nullptr);
}

TEST(ProposalResults, ValueTextsAreCutToTheirField)
{
    CProposalResults results;
    const std::string word(40, 'w');
    ASSERT_EQ(results.PushTexts(nullptr, "t", word.c_str(), nullptr), 0);
    EXPECT_EQ(std::strlen(results.GetEntry(0)->m_szBefore.data()), 24u);
    EXPECT_STREQ(results.GetEntry(0)->m_szAfter.data(), "");
}

class CProposalOrderTest : public CProposalWorldTest {};

TEST_F(CProposalOrderTest, ShufflesOfNoneOrOneElementDrawNothing)
{
    qlib::ptr_list<CPersonData*> list;
    std::vector<int> values;
    std::vector<SScoredPerson> pairs;
    const std::int32_t nSeed = GetRandomSeed();
    ShuffleList(list);
    ShuffleIntList(values);
    ShuffleScoredRecords(pairs);
    CPersonData& ruler = *Root().FindPerson(proposaltest::kRuler);
    list.AppendToSharedList(&ruler);
    values.push_back(7);
    pairs.push_back({&ruler, 3});
    ShuffleList(list);
    ShuffleIntList(values);
    ShuffleScoredRecords(pairs);
    EXPECT_EQ(GetRandomSeed(), nSeed);
    EXPECT_EQ(*list.begin(), &ruler);
    EXPECT_EQ(values, std::vector<int>{7});
}

TEST_F(CProposalOrderTest, ShuffleSwapsEachElementWithTheDrawnOne)
{
    // Draws 2, 0, 2 for [a, b, c]: the first with the third gives
    // [c, b, a]; the second with the first [b, c, a]; the third with
    // itself.
    for (const int nDraw : {2, 0, 2}) QueueForcedRandomResult(nDraw);
    std::vector<int> values = {10, 11, 12};
    ShuffleIntList(values);
    EXPECT_EQ(values, (std::vector<int>{11, 12, 10}));
    for (const int nDraw : {2, 0, 2}) QueueForcedRandomResult(nDraw);
    std::vector<int> ranks;
    MakeRandomRanks(ranks, 3);
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(RankOf(ranks, 2), 0);
    EXPECT_EQ(RankOf(ranks, 3), INT_MAX);
}

TEST_F(CProposalOrderTest, RandomRanksArePermutations)
{
    std::vector<int> ranks;
    MakeRandomRanks(ranks, 6001);
    std::vector<int> sorted = ranks;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(6001);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected);
}

TEST_F(CProposalOrderTest, ScoredRecordsTieOnTheLowerId)
{
    CPersonData& a = Officer(20, 130);
    CPersonData& b = Officer(21, 120);
    CPersonData& c = Officer(22, 125);
    std::vector<SScoredPerson> pairs = {{&a, 5}, {&b, 5}, {&c, 9}, {&a, -3}};
    SortScoredRecords(pairs);
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].m_pPerson, &c);
    EXPECT_EQ(pairs[1].m_pPerson, &b);
    EXPECT_EQ(pairs[2].m_pPerson, &a);
    EXPECT_EQ(pairs[3].m_nScore, -3);
}

TEST(ProposalGroups, MergeSortByWeightThenLowerGroup)
{
    const std::vector<int> weights = {0, 5, -2, 5, 0, 0, 7, 0, -20, 5};
    std::vector<int> groups = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    MergeSortGroupsByWeight(groups, weights);
    EXPECT_EQ(groups, (std::vector<int>{6, 1, 3, 9, 0, 4, 5, 7, 2, 8}));
}

TEST_F(CProposalOrderTest, CandidateOrdersPutTheTalentFirst)
{
    // Personality 60 has effect 50 at 4, personality 61 at -1 (read as
    // no talent).
    m_world.Personality(60, 50, 4);
    m_world.Personality(61, 50, -1);
    CPersonData& plain = Officer(20, 110);
    CPersonData& talented = Officer(21, 140);
    CPersonData& negative = Officer(22, 105);
    talented.SetPersonality(0, 60);
    negative.SetPersonality(0, 61);
    EXPECT_EQ(GetProposalTalent(&talented), 4);
    EXPECT_EQ(GetProposalTalent(&negative), INT_MIN);
    EXPECT_EQ(GetProposalTalent(&plain), INT_MIN);
    EXPECT_TRUE(ComparePersonsByProposalEffect(&talented, &plain));
    EXPECT_FALSE(ComparePersonsByProposalEffect(&plain, &talented));
    // Without the talent the lower id goes first.
    EXPECT_TRUE(ComparePersonsByProposalEffect(&negative, &plain));
}

TEST_F(CProposalOrderTest, GovernorCandidatesByAreaSecurity)
{
    CPersonData& first = Governor(20, 110, proposaltest::kArea);
    CPersonData& second = Governor(21, 111, proposaltest::kFarArea);
    Area(proposaltest::kArea).SetPublicOrder(60);
    Area(proposaltest::kFarArea).SetPublicOrder(40);
    EXPECT_TRUE(CompareGovernorCandidates(&second, &first));
    EXPECT_FALSE(CompareGovernorCandidates(&first, &second));
    Area(proposaltest::kFarArea).SetPublicOrder(60);
    // Equal security: the lower area id.
    EXPECT_TRUE(CompareGovernorCandidates(&first, &second));
}

TEST_F(CProposalOrderTest, AlreadyProposedAlsoBlocksAdoptedRecords)
{
    CProposalData& record = Pending(4, 16, 110, 1);
    EXPECT_TRUE(IsAlreadyProposed(16, 3, 1));
    record.SetState(CProposalData::kStateCarriedOut);
    EXPECT_TRUE(IsAlreadyProposed(16, 3, 1));
    EXPECT_FALSE(IsAlreadyProposed(16, 3, 2));
    EXPECT_FALSE(IsAlreadyProposed(15, 3, 1));
    // Pending counts only state 1; the free record search skips record 0.
    EXPECT_EQ(CountPendingProposals(16), 0);
    record.SetState(CProposalData::kStateOpen);
    EXPECT_EQ(CountPendingProposals(16), 1);
    EXPECT_EQ(CountPendingProposals(0), 1);
    EXPECT_TRUE(HasPendingProposals());
    EXPECT_EQ(FindFreeProposalRecord(), &Record(1));
    ClearAllProposals();
    EXPECT_FALSE(HasPendingProposals());
    EXPECT_EQ(record.GetKind(), 0);
}

TEST_F(CProposalOrderTest, NoFreeRecordWhenAllThirtyAreUsed)
{
    for (int nId = 1; nId <= 30; ++nId) Pending(nId, 16, 110, nId);
    EXPECT_EQ(FindFreeProposalRecord(), nullptr);
    Record(30).Clear();
    EXPECT_EQ(FindFreeProposalRecord(), &Record(30));
}

TEST_F(CProposalOrderTest, ConscriptionAreaNeedsPopulationSecurityAndYield)
{
    CPersonData& recruiter = Officer(20, 110, 100);
    CAreaData& area = Area(proposaltest::kArea);
    ASSERT_GT(ComputeConscriptionYield(&area, &recruiter), 50);
    EXPECT_TRUE(IsConscriptionAreaAvailable(&area, &recruiter, proposaltest::kCity));
    EXPECT_FALSE(IsConscriptionAreaAvailable(&area, &recruiter, proposaltest::kOtherCity));
    area.SetPublicOrder(9);
    EXPECT_FALSE(IsConscriptionAreaAvailable(&area, &recruiter, proposaltest::kCity));
    area.SetPublicOrder(10);
    area.SetPopulation(5099);
    EXPECT_FALSE(IsConscriptionAreaAvailable(&area, &recruiter, proposaltest::kCity));
    EXPECT_FALSE(IsConscriptionAreaAvailable(nullptr, &recruiter, proposaltest::kCity));
}

TEST_F(CProposalOrderTest, DevelopmentValueChangesStayInRange)
{
    CAreaData& area = Area(proposaltest::kArea);
    area.SetValue1(10);
    AddDevelopmentValue(&area, 1, -2000);
    EXPECT_EQ(area.GetValue1(), 0);
    AddDevelopmentValue(&area, 2, 5000);
    EXPECT_EQ(area.GetValue2(), 1000);
    area.SetValue3(300);
    AddDevelopmentValue(&area, 4, 50);
    AddDevelopmentValue(&area, 0, 50);
    EXPECT_EQ(area.GetValue3(), 300);
    AddDevelopmentValue(&area, 3, -1);
    EXPECT_EQ(area.GetValue3(), 299);
}

TEST_F(CProposalOrderTest, OfficerSoldierLimitAndThreat)
{
    // 5000 more for each person of the foothold who is not in an army unit.
    const int nBase = GetOfficerSoldierLimit(*m_pCity);
    EXPECT_EQ(nBase % 5000, 0);
    Officer(20, 110);
    CPersonData& marching = Officer(21, 111);
    EXPECT_EQ(GetOfficerSoldierLimit(*m_pCity), nBase + 2 * 5000);
    marching.SetLocation(27, 1);
    EXPECT_EQ(GetOfficerSoldierLimit(*m_pCity), nBase + 5000);
    // City 2 of a hostile force beside city 1: threatening from 70 per
    // cent of city 1's soldiers on.
    m_pCity->SetNeighbour(0, proposaltest::kOtherCity);
    m_world.Force(proposaltest::kPlayer).Relation(proposaltest::kOther, 0);
    m_pCity->SetSoldiers(7000);
    m_pOtherCity->SetSoldiers(9999);
    const bool bHostile = m_pCity->GetForce()->IsAllowedTarget(*m_pOtherCity->GetForce());
    ASSERT_TRUE(bHostile);
    EXPECT_FALSE(IsThreatenedByNeighbour(*m_pCity));
    m_pOtherCity->SetSoldiers(10000);
    EXPECT_TRUE(IsThreatenedByNeighbour(*m_pCity));
}

} // namespace
