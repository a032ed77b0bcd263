#include "game/data/world/ProposalTerms.h"

#include "game/rules/persons/PersonServices.h"
#include "game/services/random/Random.h"
#include "tests/game/data/world/QueryWorldTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <tuple>

namespace {

// f (force 2) judges proposals of t (force 3) brought by an envoy; force 4
// owns the foothold some proposals are about. Cities 1..12 stand on the map
// and are shared out between the three by SetCities.
class CProposalTermsTest : public worldtest::CQueryWorldTest {
protected:
    static constexpr int kF = 2;
    static constexpr int kT = 3;
    static constexpr int kOwner = 4;
    static constexpr int kEnvoyId = 500;

    void SetUp() override
    {
        CQueryWorldTest::SetUp();
        m_pF = &MakeForce(kF, kF, 200, 10);
        m_pT = &MakeForce(kT, kT, 300, 11);
        m_pOwner = &MakeForce(kOwner, kOwner, 400, 12);
        for (int nCity = 1; nCity <= 12; ++nCity) PlaceCity(nCity, 1000 + nCity * 400);
        m_pEnvoy = &MakePerson(20, kEnvoyId, person_status::kUnaffiliated, 0);
        m_pEnvoy->SetAbility(3, 70);
        ASSERT_EQ(ProposalEnvoyAbility(m_pEnvoy), 70);
    }

    // The first nF cities go to f, the next nT to t, the next nOwner to the
    // owner; the rest to nobody. Returns a city of the owner (or city 0).
    CCityData* SetCities(int nF, int nT, int nOwner = 0)
    {
        CCityData* pOwned = Root().GetCity(0);
        for (int nCity = 1; nCity <= 12; ++nCity) {
            int nDistrict = 0;
            if (nCity <= nF)
                nDistrict = kF;
            else if (nCity <= nF + nT)
                nDistrict = kT;
            else if (nCity <= nF + nT + nOwner)
                nDistrict = kOwner;
            GiveCity(nCity, nDistrict);
            if (nDistrict == kOwner) pOwned = Root().GetCity(nCity);
        }
        return pOwned;
    }

    void SetRelation(int nValue) { m_pF->SetRelation(kT, nValue); }

    CPersonData& Ruler(const CForceData* pForce) { return *Root().FindPerson(pForce->GetRulerId()); }

    CForceData* m_pF = nullptr;
    CForceData* m_pT = nullptr;
    CForceData* m_pOwner = nullptr;
    CPersonData* m_pEnvoy = nullptr;
};

TEST_F(CProposalTermsTest, OfferValueTakesTheFirstThatApplies)
{
    Root().GetItem(5)->SetGrade(3);
    MakePerson(30, 600, person_status::kUnaffiliated, 0);
    MakePerson(31, 601, person_status::kUnaffiliated, 0).SetAbility(0, 90);
    const int nMerit600 = static_cast<int>(GetMerit(Root().FindPerson(600)));
    const int nMerit601 = static_cast<int>(GetMerit(Root().FindPerson(601)));
    ASSERT_GT(nMerit600, 0);
    struct Case {
        int m_anArgs[6];
        int m_nPoints;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0},
        {{0, 100, 0, 0, 0, 0}, 20},
        {{500, 100, 5, 600, 0, 0}, 500},
        {{0, 100, 5, 600, 0, 0}, 20},
        {{0, 0, 5, 600, 0, 0}, 1200},
        {{0, 0, 201, 600, 0, 0}, nMerit600},
        {{0, 0, 0, 600, 7000, 601}, nMerit600 + nMerit601},
        {{0, 0, 0, 7000, 0, 0}, 0},
        {{-5, -5, 0, 0, 0, 0}, 0},
        {{0, INT_MAX, 0, 0, 0, 0}, 429496729},
    };
    for (const Case& c : cases) {
        const int* a = c.m_anArgs;
        EXPECT_EQ(EvaluateOfferValue(a[0], a[1], a[2], a[3], a[4], a[5]), c.m_nPoints)
            << a[0] << " " << a[1] << " " << a[2] << " " << a[3] << " " << a[4] << " " << a[5];
    }
}

TEST_F(CProposalTermsTest, RelationTermsVanishAtTheirLimit)
{
    const std::tuple<int, int, int> cases[] = {// relation, term, low term
                                                {0, 10000, 8000}, {79, 2100, 100}, {80, 2000, 0},
                                                {99, 100, 0},     {100, 0, 0},     {200, 0, 0}};
    for (const auto& [nRelation, nTerm, nLow] : cases) {
        SetRelation(nRelation);
        EXPECT_EQ(ProposalTermRelation(m_pF, m_pEnvoy, m_pT), nTerm) << nRelation;
        EXPECT_EQ(ProposalTermRelationLow(m_pF, m_pEnvoy, m_pT), nLow) << nRelation;
    }
}

TEST_F(CProposalTermsTest, CityRatioNeverAnswersBelow4000)
{
    const std::tuple<int, int, int, int> cases[] = {// f's cities, t's cities, n, term
                                                     {1, 3, 5, 4750}, {1, 4, 5, 5050}, {2, 2, 7, 4500},
                                                     {3, 1, 0, 4000}, {0, 0, -100, 4000}, {0, 0, INT_MIN, 4000}};
    for (const auto& [nF, nT, nValue, nTerm] : cases) {
        SetCities(nF, nT);
        EXPECT_EQ(ProposalTermCityRatio(m_pF, m_pEnvoy, m_pT, nValue), nTerm) << nF << " " << nT << " " << nValue;
    }
}

TEST_F(CProposalTermsTest, CityGapGrowsWithTheOwnersLead)
{
    const std::tuple<int, int, int> cases[] = {{1, 3, 3140}, {3, 1, 3035}, {2, 2, 3035}, {1, 5, 3560}};
    for (const auto& [nT, nOwner, nTerm] : cases) {
        CCityData* const pOwned = SetCities(0, nT, nOwner);
        EXPECT_EQ(ProposalTermCityGap(m_pF, m_pEnvoy, m_pT, pOwned), nTerm) << nT << " " << nOwner;
    }
}

TEST_F(CProposalTermsTest, PersonAbilityTermIsAMultipleOf50WithKinshipBonus)
{
    SetCities(1, 2);
    SetRelation(100); // relation level 3
    EXPECT_EQ(ProposalTermPersonAbility(m_pF, m_pEnvoy, m_pT), 1350) << "1380 rounded down";

    CPersonData& ruler = Ruler(m_pT);
    ruler.SetLikedPerson(0, kEnvoyId);
    EXPECT_EQ(ProposalTermPersonAbility(m_pF, m_pEnvoy, m_pT), 1150) << "in the ruler's liked list: 1173";
    ruler.SetKinGroup(77);
    m_pEnvoy->SetKinGroup(77);
    EXPECT_EQ(ProposalTermPersonAbility(m_pF, m_pEnvoy, m_pT), 950) << "one kin group: 966";
    m_pEnvoy->SetKinGroup(0);
    m_pEnvoy->SetPartner(300);
    EXPECT_EQ(ProposalTermPersonAbility(m_pF, m_pEnvoy, m_pT), 950) << "the envoy refers to the ruler";

    for (int nRelation = 0; nRelation <= 200; nRelation += 7) {
        for (int nCities = 0; nCities <= 5; ++nCities) {
            SetCities(1, nCities);
            SetRelation(nRelation);
            EXPECT_EQ(ProposalTermPersonAbility(m_pF, m_pEnvoy, m_pT) % 50, 0) << nRelation << " " << nCities;
        }
    }
}

TEST_F(CProposalTermsTest, OfferedPersonsAddARelationTermBelow50)
{
    MakePerson(30, 600, person_status::kUnaffiliated, 0);
    const int nValue = EvaluateOfferValue(0, 0, 0, 600, 0, 0);
    SetRelation(60);
    EXPECT_EQ(ProposalTermOfferedPersons(m_pF, m_pEnvoy, m_pT, 600, 0, 0), nValue);
    SetRelation(40);
    EXPECT_EQ(ProposalTermOfferedPersons(m_pF, m_pEnvoy, m_pT, 600, 0, 0), nValue + 1000);
}

TEST_F(CProposalTermsTest, TermsByKind)
{
    CCityData* const pOwned = SetCities(1, 2, 3);
    SetRelation(30);
    MakePerson(30, 600, person_status::kUnaffiliated, 0);
    MakePerson(31, 601, person_status::kUnaffiliated, 0);
    qlib::ptr_list<CPersonData*> persons;
    for (const int nId : {601, 600, 601, 600}) persons.AppendToSharedList(Root().FindPerson(nId));
    const auto terms = [&](int nKind) {
        return ComputeProposalTermsByKind(nKind, m_pF, m_pEnvoy, m_pT, 6, &persons, pOwned);
    };
    EXPECT_EQ(terms(4), ProposalTermPersonAbility(m_pF, m_pEnvoy, m_pT));
    EXPECT_EQ(terms(5), ProposalTermCityRatio(m_pF, m_pEnvoy, m_pT, 6) + ProposalTermRelation(m_pF, m_pEnvoy, m_pT));
    EXPECT_EQ(terms(8), ProposalTermOfferedPersons(m_pF, m_pEnvoy, m_pT, 601, 600, 601));
    EXPECT_EQ(terms(9),
              ProposalTermCityGap(m_pF, m_pEnvoy, m_pT, pOwned) + ProposalTermRelationLow(m_pF, m_pEnvoy, m_pT));
    EXPECT_EQ(ComputeProposalTermsByKind(8, m_pF, m_pEnvoy, m_pT, 6, nullptr, pOwned),
              ProposalTermOfferedPersons(m_pF, m_pEnvoy, m_pT, 0, 0, 0));
    for (const int nKind : {6, 7, 3, 10, -1}) EXPECT_EQ(terms(nKind), -1) << nKind;
}

TEST(TradeAmounts, SplitRoundsEachPartDownToTens)
{
    const std::pair<int, STradeAmounts> cases[] = {
        {999, {999, 0, 0}},          {1234, {300, 610, 1230}},
        {1000, {250, 500, 1000}},    {0, {0, 0, 0}},
        {-50, {-50, 0, 0}},          {INT_MAX, {536870910, 1073741820, 2147483640}},
    };
    for (const auto& [nAmount, amounts] : cases) EXPECT_EQ(SplitTradeAmount(nAmount), amounts) << nAmount;
}

TEST_F(CProposalTermsTest, TradeAmountsFollowTheStockAndThePrice)
{
    SetCities(0, 0, 1);
    CCityData& city = *Root().GetCity(1);
    city.SetCitySize(4);
    struct Case {
        int m_nMode, m_nStock, m_nB;
        STradeAmounts m_amounts;
    };
    // Without a strategist there is no draw: the price is c exactly (k = 30
    // gives ((0 - 30) x 167 / 100 + 100) x c / 100 = 50 x c / 100).
    const Case cases[] = {
        {1, 5500, 0, {1000, 0, 0}},        // v = max(500, 1000)
        {1, 7000, 0, {1000, 2000, 0}},     // v = 2000 > 1000 but <= val 2000
        {1, 8000, 0, {1000, 2000, 2400}},  // v = 3000 >= cap 2400
        {1, 7000, 300, {1000, 2000, 2300}},// v = 2300 < cap
        {0, 15000, 0, {10000, 0, 0}},      // food: v = max(5000, 10000)
        {0, 30000, 0, {10000, 20000, 0}},  // v = 20000 <= 10 x 2000
        {0, 40000, 0, {10000, 20000, 24000}},
    };
    for (const Case& c : cases) {
        if (c.m_nMode != 0)
            city.SetGold(c.m_nStock);
        else
            city.SetFood(c.m_nStock);
        ASSERT_EQ(c.m_nMode != 0 ? city.GetGold() : city.GetFood(), c.m_nStock);
        EXPECT_EQ(city.ComputeTradeAmounts(c.m_nMode, c.m_nB, 4000), c.m_amounts) << c.m_nMode << " " << c.m_nStock;
    }
}

// --- Acceptance ---

TEST_F(CProposalTermsTest, AcceptanceOfTheSimpleKinds)
{
    SetCities(2, 2);
    const auto accepts = [&](int nKind, int nAmountA) {
        return m_pF->EvaluateProposalAcceptance(m_pEnvoy, m_pT, nKind, nAmountA, 0, 0, 5, 0, 0, 0, nullptr);
    };
    EXPECT_TRUE(accepts(6, 0));
    EXPECT_FALSE(accepts(10, 1000000));
    EXPECT_FALSE(m_pF->EvaluateProposalAcceptance(m_pEnvoy, nullptr, 6, 0, 0, 0, 5, 0, 0, 0, nullptr));

    SetRelation(0);
    const int nRatioPrice = ProposalTermCityRatio(m_pF, m_pEnvoy, m_pT, 5) + ProposalTermRelation(m_pF, m_pEnvoy, m_pT);
    EXPECT_FALSE(accepts(5, nRatioPrice - 1));
    EXPECT_TRUE(accepts(5, nRatioPrice));
    SetRelation(160); // relation level 5: no price
    EXPECT_TRUE(accepts(5, 0));

    SetRelation(0);
    const int nPersonPrice = ProposalTermPersonAbility(m_pF, m_pEnvoy, m_pT);
    EXPECT_FALSE(accepts(4, nPersonPrice - 1));
    EXPECT_TRUE(accepts(4, nPersonPrice));
    SetRelation(50); // relation level 2
    EXPECT_TRUE(accepts(4, 0));

    SetRelation(20);
    const int nOfferedPrice = ProposalTermOfferedPersons(m_pF, m_pEnvoy, m_pT, 0, 0, 0);
    EXPECT_FALSE(accepts(8, nOfferedPrice - 1));
    EXPECT_TRUE(accepts(8, nOfferedPrice));
}

TEST_F(CProposalTermsTest, FootholdProposalsAreBlockedBeforeThePrice)
{
    CCityData* const pOwned = SetCities(1, 1, 1);
    CCityData& fCity = *Root().GetCity(1);
    CCityData& tCity = *Root().GetCity(2);
    tCity.SetCitySize(4);
    fCity.SetSoldiers(5000);    // more than 3000 per city of t
    tCity.SetFood(35000);       // more than 30000 per city of t
    m_pF->SetAlliance(kT, 4);   // more than 3
    SetRelation(160);           // relation level 5
    const auto accepts = [&](int nAmountA) {
        return m_pF->EvaluateProposalAcceptance(m_pEnvoy, m_pT, 9, nAmountA, 0, 0, 5, 0, 0, 0, pOwned);
    };
    EXPECT_FALSE(m_pF->IsProposalBlocked(m_pT, pOwned));
    EXPECT_TRUE(accepts(0));

    // Each condition alone blocks, whatever the offer.
    const std::function<void(bool)> blocks[] = {
        [&](bool b) { m_pT->SetEnmityMonths(b ? 1 : 0); },
        [&](bool b) { m_pT->SetRelation(kOwner, b ? 160 : 0); },
        [&](bool b) {
            // 159 - 139 = 20, with neither relation at level 5.
            m_pT->SetRelation(kOwner, b ? 159 : 0);
            SetRelation(b ? 139 : 160);
        },
        [&](bool b) { fCity.SetSoldiers(b ? 3000 : 5000); },
        [&](bool b) { tCity.SetFood(b ? 30000 : 35000); },
        [&](bool b) { m_pF->SetAlliance(kT, b ? 3 : 4); },
    };
    for (std::size_t i = 0; i < std::size(blocks); ++i) {
        blocks[i](true);
        EXPECT_TRUE(m_pF->IsProposalBlocked(m_pT, pOwned)) << i;
        EXPECT_FALSE(accepts(1000000)) << i;
        blocks[i](false);
        EXPECT_FALSE(m_pF->IsProposalBlocked(m_pT, pOwned)) << i;
    }

    SetRelation(0);
    const int nPrice = ProposalTermCityGap(m_pF, m_pEnvoy, m_pT, pOwned) + ProposalTermRelationLow(m_pF, m_pEnvoy, m_pT);
    EXPECT_FALSE(accepts(nPrice - 1));
    EXPECT_TRUE(accepts(nPrice));
}

// Kind 7: f (four cities) next to t (one city) after the first year, with a
// third force in the world.
class CStrengthProposalTest : public CProposalTermsTest {
protected:
    void SetUp() override
    {
        CProposalTermsTest::SetUp();
        SetCities(4, 1);
        Root().GetCity(1)->SetNeighbour(0, 5);
        for (const int nForce : {kF, kT, kOwner}) Root().GetForceList().AppendToSharedList(Root().GetForce(nForce));
        GameDate date = World().GetCurrentDate();
        date.m_nYear = static_cast<std::int16_t>(date.m_nYear + 2);
        World().SetDateCountingElapsed(date);
        SetRelation(200);
        Ruler(m_pT).SetAbility(4, 0); // asks 100 - 200 / 4 + 1 / 5 = 50
        m_pEnvoy->SetAbility(3, 100);
    }
    bool Accepts()
    {
        return m_pF->EvaluateProposalAcceptance(m_pEnvoy, m_pT, 7, 0, 0, 0, 5, 0, 0, 0, nullptr);
    }
};

TEST_F(CStrengthProposalTest, TWithoutSoldiersIsRefusedRatherThanDividedBy)
{
    EXPECT_FALSE(Accepts());
}

TEST_F(CStrengthProposalTest, AStrongEnvoyWinsAndAWeakOneLoses)
{
    Root().GetCity(5)->SetSoldiers(100);
    Root().GetCity(1)->SetSoldiers(300);
    // Score 100 + 3 / 5 + 4 / 2 = 102.6: Q = 51 outweighs the 50 asked.
    EXPECT_TRUE(Accepts());
    // Score 12: Q = 6 and a draw below 6 fall short.
    m_pEnvoy->SetAbility(3, 10);
    EXPECT_FALSE(Accepts());
}

TEST_F(CStrengthProposalTest, EachPreconditionRefuses)
{
    Root().GetCity(5)->SetSoldiers(100);
    Root().GetCity(1)->SetSoldiers(300);
    ASSERT_TRUE(Accepts());
    Ruler(m_pT).SetDislikedPerson(0, kEnvoyId);
    EXPECT_FALSE(Accepts()) << "t's ruler dislikes the envoy";
    Ruler(m_pT).SetDislikedPerson(0, 0);
    Root().GetCity(1)->SetSoldiers(299);
    EXPECT_FALSE(Accepts()) << "f not three times as strong";
    Root().GetCity(1)->SetSoldiers(300);
    Root().GetCity(1)->SetNeighbour(0, 0);
    EXPECT_FALSE(Accepts()) << "no border";
    Root().GetCity(1)->SetNeighbour(0, 5);
    SetCities(3, 1); // t now holds city 4
    Root().GetCity(1)->SetNeighbour(1, 4);
    Root().GetCity(4)->SetSoldiers(100);
    EXPECT_FALSE(Accepts()) << "f has fewer than four times t's cities";
}

} // namespace
