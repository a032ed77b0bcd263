#include "game/rules/proposals/ProposalHandlers.h"
#include "game/rules/proposals/ProposalSupport.h"

#include "game/data/archive/GameDate.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/rules/forces/CityEconomy.h"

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
        EXPECT_EQ(handler.GetCostValueIndex(), nKind == 0 ? 0 : 1) << nKind;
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
    none.GetText(record, szBuffer, sizeof(szBuffer));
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
    MakeShuffledIndexVector(ranks, 3);
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(RankOf(ranks, 2), 0);
    EXPECT_EQ(RankOf(ranks, 3), INT_MAX);
}

TEST_F(CProposalOrderTest, RandomRanksArePermutations)
{
    std::vector<int> ranks;
    MakeShuffledIndexVector(ranks, 6001);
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
    // The talented first; without the talent the lower id goes first.
    qlib::ptr_list<CPersonData*> list;
    for (CPersonData* const pPerson : {&plain, &negative, &talented}) list.AppendToSharedList(pPerson);
    EXPECT_EQ(SortPersonsByKeys(list, &ProposalEffectKeys), (std::vector<CPersonData*>{&talented, &negative, &plain}));
}

TEST_F(CProposalOrderTest, GovernorCandidatesByAreaSecurity)
{
    CPersonData& first = Governor(20, 110, proposaltest::kArea);
    CPersonData& second = Governor(21, 111, proposaltest::kFarArea);
    Area(proposaltest::kArea).SetPublicOrder(60);
    Area(proposaltest::kFarArea).SetPublicOrder(40);
    qlib::ptr_list<CPersonData*> list;
    list.AppendToSharedList(&first);
    list.AppendToSharedList(&second);
    EXPECT_EQ(SortPersonsByKeys(list, &GovernorKeys), (std::vector<CPersonData*>{&second, &first}));
    // Equal security: the lower area id.
    Area(proposaltest::kFarArea).SetPublicOrder(60);
    list.ClearSharedList();
    list.AppendToSharedList(&second);
    list.AppendToSharedList(&first);
    EXPECT_EQ(SortPersonsByKeys(list, &GovernorKeys), (std::vector<CPersonData*>{&first, &second}));
}

TEST_F(CProposalOrderTest, AlreadyProposedAlsoBlocksAdoptedRecords)
{
    CProposalData& record = Pending(4, 16, 110, 1);
    EXPECT_TRUE(AnyProposalMatches(16, 3, 1));
    record.SetState(CProposalData::kStateCarriedOut);
    EXPECT_TRUE(AnyProposalMatches(16, 3, 1));
    EXPECT_FALSE(AnyProposalMatches(16, 3, 2));
    EXPECT_FALSE(AnyProposalMatches(15, 3, 1));
    // Pending counts only state 1; the free record search skips record 0.
    EXPECT_EQ(CountPendingProposals(16), 0);
    record.SetState(CProposalData::kStateOpen);
    EXPECT_EQ(CountPendingProposals(16), 1);
    EXPECT_EQ(CountPendingProposals(0), 1);
    EXPECT_TRUE(HasPendingProposals());
    EXPECT_EQ(FindFreeProposal(), &Record(1));
    ClearAllProposals();
    EXPECT_FALSE(HasPendingProposals());
    EXPECT_EQ(record.GetKind(), 0);
}

TEST_F(CProposalOrderTest, NoFreeRecordWhenAllThirtyAreUsed)
{
    for (int nId = 1; nId <= 30; ++nId) Pending(nId, 16, 110, nId);
    EXPECT_EQ(FindFreeProposal(), nullptr);
    Record(30).Clear();
    EXPECT_EQ(FindFreeProposal(), &Record(30));
}

TEST_F(CProposalOrderTest, ConscriptionAreaNeedsPopulationSecurityAndYield)
{
    CPersonData& recruiter = Officer(20, 110, 100);
    CAreaData& area = Area(proposaltest::kArea);
    ASSERT_GT(ComputeConscriptionYield(&area, &recruiter), 50);
    EXPECT_TRUE(area.CanProvideConscripts(&recruiter, proposaltest::kCity));
    EXPECT_FALSE(area.CanProvideConscripts(&recruiter, proposaltest::kOtherCity));
    area.SetPublicOrder(9);
    EXPECT_FALSE(area.CanProvideConscripts(&recruiter, proposaltest::kCity));
    area.SetPublicOrder(10);
    area.SetPopulation(5099);
    EXPECT_FALSE(area.CanProvideConscripts(&recruiter, proposaltest::kCity));
    area.SetPopulation(40000);
    ASSERT_TRUE(area.CanProvideConscripts(&recruiter, proposaltest::kCity));
    // Without a recruiter the area yields nothing.
    EXPECT_FALSE(area.CanProvideConscripts(nullptr, proposaltest::kCity));
}

TEST_F(CProposalOrderTest, DevelopmentValueChangesStayInRange)
{
    CAreaData& area = Area(proposaltest::kArea);
    area.SetValue1(10);
    area.AddDevelopmentValue(1, -2000);
    EXPECT_EQ(area.GetValue1(), 0);
    area.AddDevelopmentValue(2, 5000);
    EXPECT_EQ(area.GetValue2(), 1000);
    area.SetValue3(300);
    area.AddDevelopmentValue(4, 50);
    area.AddDevelopmentValue(0, 50);
    EXPECT_EQ(area.GetValue3(), 300);
    area.AddDevelopmentValue(3, -1);
    EXPECT_EQ(area.GetValue3(), 299);
}

TEST_F(CProposalOrderTest, OfficerSoldierLimitAndThreat)
{
    // 5000 more for each person of the foothold who is not in an army unit.
    const int nBase = m_pCity->GetOfficerSoldierCapacity();
    EXPECT_EQ(nBase % 5000, 0);
    Officer(20, 110);
    CPersonData& marching = Officer(21, 111);
    EXPECT_EQ(m_pCity->GetOfficerSoldierCapacity(), nBase + 2 * 5000);
    marching.SetLocation(27, 1);
    EXPECT_EQ(m_pCity->GetOfficerSoldierCapacity(), nBase + 5000);
    // City 2 of a hostile force beside city 1: threatening from 70 per
    // cent of city 1's soldiers on.
    m_pCity->SetNeighbour(0, proposaltest::kOtherCity);
    m_world.Force(proposaltest::kPlayer).Relation(proposaltest::kOther, 0);
    m_pCity->SetSoldiers(7000);
    m_pOtherCity->SetSoldiers(9999);
    const bool bHostile = m_pCity->GetForce()->IsAllowedTarget(*m_pOtherCity->GetForce());
    ASSERT_TRUE(bHostile);
    EXPECT_FALSE(m_pCity->IsOutnumberedByEnemyNeighbour());
    m_pOtherCity->SetSoldiers(10000);
    EXPECT_TRUE(m_pCity->IsOutnumberedByEnemyNeighbour());
}

} // namespace

namespace {

using proposaltest::HexIdAt;

TEST_F(CProposalOrderTest, ShuffledIndexVectorAppendsAndShufflesTheWholeVector)
{
    // {7} and n = 2: [7, 0, 1], then one draw per element of the whole
    // vector (2, 2, 0): [1, 0, 7], [1, 7, 0], [0, 7, 1].
    for (const int nDraw : {2, 2, 0}) QueueForcedRandomResult(nDraw);
    std::vector<int> values = {7};
    MakeShuffledIndexVector(values, 2);
    EXPECT_EQ(values, (std::vector<int>{0, 7, 1}));
    EXPECT_EQ(CountForcedRandomResults(), 0);
}

TEST_F(CProposalOrderTest, ACityIsThreatenedByAHostileUnitWithinThreeRings)
{
    m_world.Force(proposaltest::kPlayer).Relation(proposaltest::kOther, 0);
    ASSERT_FALSE(m_pCity->GetForce()->IsFriendlyTo(*m_pOtherCity->GetForce()));
    EXPECT_FALSE(m_pCity->IsThreatened());
    // The city stands at (50, 50); rows of one column are one ring apart.
    CArmyUnitData& hostile = m_world.ForceArmyUnit(1, proposaltest::kOther, HexIdAt(50, 54));
    EXPECT_FALSE(m_pCity->IsThreatened()) << "four rings off";
    hostile.SetHexId(HexIdAt(50, 53));
    EXPECT_TRUE(m_pCity->IsThreatened()) << "three rings off";
    hostile.SetHexId(HexIdAt(50, 51));
    EXPECT_TRUE(m_pCity->IsThreatened()) << "next to the city";
    // A unit of the city's own force is no threat.
    hostile.SetHexId(HexIdAt(50, 54));
    m_world.ForceArmyUnit(2, proposaltest::kPlayer, HexIdAt(50, 52));
    EXPECT_FALSE(m_pCity->IsThreatened());
}

TEST_F(CProposalOrderTest, RecruitersAndTrainersOfThreatenedCitiesFirst)
{
    // Recruiters of city 1 and city 3 (more soldiers, higher morale).
    CCityData& third = m_world.City(3, proposaltest::kPlayer, HexIdAt(90, 90));
    m_world.Area(13, 3, HexIdAt(90, 90));
    CPersonData& first = Officer(20, 110);
    CPersonData& other = Officer(21, 111);
    other.SetHomeFoothold(worldbuild::kHomeCity, 3);
    m_pCity->SetSoldiers(1000);
    third.SetSoldiers(2000);
    m_pCity->SetLimitedValue(10);
    third.SetLimitedValue(20);
    qlib::ptr_list<CPersonData*> list;
    list.AppendToSharedList(&other);
    list.AppendToSharedList(&first);
    const std::vector<CPersonData*> firstCityFirst = {&first, &other};
    const std::vector<CPersonData*> thirdCityFirst = {&other, &first};
    EXPECT_EQ(SortPersonsByKeys(list, &ConscriptionKeys), firstCityFirst) << "fewer soldiers";
    EXPECT_EQ(SortPersonsByKeys(list, &TrainingKeys), firstCityFirst) << "lower morale";
    m_world.Force(proposaltest::kPlayer).Relation(proposaltest::kOther, 0);
    m_world.ForceArmyUnit(1, proposaltest::kOther, HexIdAt(90, 92));
    ASSERT_TRUE(third.IsThreatened());
    EXPECT_EQ(SortPersonsByKeys(list, &ConscriptionKeys), thirdCityFirst);
    EXPECT_EQ(SortPersonsByKeys(list, &TrainingKeys), thirdCityFirst);
    // Equal cities but for the id: the lower foothold id.
    third.SetSoldiers(1000);
    m_pCity->SetSoldiers(1000);
    m_world.ForceArmyUnit(1, proposaltest::kOther, HexIdAt(150, 150));
    EXPECT_EQ(SortPersonsByKeys(list, &ConscriptionKeys), firstCityFirst);
}

// The stock tests: a stock at most three times the month's deductions is
// low without a forecast; otherwise the forecast ten hours ahead decides.
class CStockLowTest : public CProposalOrderTest {
protected:
    void SetDate(int nMonth, int nDay, int nHour)
    {
        GameDate date;
        MakeGameDate(date, 200, nMonth, nDay, nHour);
        m_world.World().SetCurrentDate(date);
    }
    // The monthly rule's estimate for the month with the incomes due.
    SMonthlyAmounts Forecast(int nMonth)
    {
        SMonthlyAmounts amounts;
        RunMonthlyRule(m_pCity, nMonth, true, true, amounts);
        return amounts;
    }
};

TEST_F(CStockLowTest, AStockOfThreeTimesTheDeductionsIsLowWithoutAForecast)
{
    SetDate(3, 11, 0);
    struct Case {
        bool m_bFood;
        int m_nStock;
        int m_nDeductions;
        bool m_bLow;
    };
    // On day 11 no income is due: the forecast is 0.
    const Case cases[] = {
        {false, 300, 100, true}, {false, 301, 100, true}, {false, 301, 0, false}, {false, 0, 0, true},
        {true, 300, 100, true},  {true, 301, 100, true},  {true, 301, 0, false},  {true, 0, 0, true},
    };
    for (const Case& c : cases) {
        m_pCity->ClearMonthlySpending();
        if (c.m_bFood) {
            m_pCity->SetFood(c.m_nStock);
            m_pCity->AddFoodSpent(c.m_nDeductions);
        } else {
            m_pCity->SetGold(c.m_nStock);
            m_pCity->AddGoldSpent(c.m_nDeductions);
        }
        // The forecast writes the areas' last yields; a low stock by the
        // deductions alone leaves them.
        Area(proposaltest::kArea).SetMonthlyValue(CAreaData::kFirstStockYield, 777);
        const bool bLow = c.m_bFood ? m_pCity->IsStock2Low() : m_pCity->IsStock1Low();
        EXPECT_EQ(bLow, c.m_bLow) << c.m_bFood << " " << c.m_nStock << " " << c.m_nDeductions;
        const bool bForecast = Area(proposaltest::kArea).GetMonthlyValue(CAreaData::kFirstStockYield) != 777;
        EXPECT_EQ(bForecast, c.m_nStock > 3 * c.m_nDeductions) << c.m_bFood << " " << c.m_nStock;
    }
}

TEST_F(CStockLowTest, TheForecastIsTheMonthTenHoursAhead)
{
    // Day 30, hour 20 of month 3: ten hours on it is day 1 of month 4, and
    // the incomes are due.
    SetDate(3, 30, 20);
    // The stocks at four fifths of their caps: the forecast's incomes fit
    // the room left, and three times the deductions stay below the stocks.
    m_pCity->SetGold(m_pCity->GetGoldCap() * 4 / 5);
    m_pCity->SetFood(m_pCity->GetFoodCap() * 4 / 5);
    const SMonthlyAmounts forecast = Forecast(4);
    ASSERT_GT(forecast.m_nGold, 0);
    ASSERT_GT(forecast.m_nFood, 0);
    // The largest deductions whose 110 per cent the forecast still covers,
    // and one more.
    const auto Covered = [](int nForecast) {
        int v = nForecast * 100 / 110;
        while ((v + 1) * 110 / 100 <= nForecast) ++v;
        return v;
    };
    for (const bool bFood : {false, true}) {
        const int nForecast = bFood ? forecast.m_nFood : forecast.m_nGold;
        for (const int nExtra : {0, 1}) {
            const int v = Covered(nForecast) + nExtra;
            m_pCity->ClearMonthlySpending();
            if (bFood) {
                m_pCity->AddFoodSpent(v);
                ASSERT_GT(m_pCity->GetFood(), 3 * v);
            } else {
                m_pCity->AddGoldSpent(v);
                ASSERT_GT(m_pCity->GetGold(), 3 * v);
            }
            EXPECT_EQ(bFood ? m_pCity->IsStock2Low() : m_pCity->IsStock1Low(), nExtra == 1) << bFood << " " << v;
        }
    }
    // Day 11 forecasts no income: even deductions of 1 make the stock low.
    SetDate(3, 11, 0);
    m_pCity->ClearMonthlySpending();
    m_pCity->SetGold(100);
    m_pCity->AddGoldSpent(1);
    EXPECT_TRUE(m_pCity->IsStock1Low());
    SetDate(3, 30, 20);
    EXPECT_FALSE(m_pCity->IsStock1Low());
}

} // namespace
