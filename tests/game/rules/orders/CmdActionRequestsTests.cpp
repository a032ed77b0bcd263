#include "game/rules/orders/CmdActionRequests.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/services/random/Random.h"
#include "tests/support/CmdActionWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::CCmdActionWorldTest;
using worldbuild::HexIdAt;

class CCmdActionRequestsTest : public CCmdActionWorldTest {
protected:
    CAreaData& AreaOf(int nCity) const { return *Root().GetArea(nCity); }
    int Points() const { return DistrictOf(kOwnForce).GetPoints(); }
};

TEST_F(CCmdActionRequestsTest, ReappointingTheSameOfficerWithTheSameModeIsFree)
{
    MultiTargetRequest first;
    first.AddTarget(&AreaOf(kHomeCity), kOfficerId, 2);
    EXPECT_EQ(first.ApplyTargets(), 1);
    EXPECT_EQ(AreaOf(kHomeCity).GetPerson(), kOfficerId);
    EXPECT_EQ(AreaOf(kHomeCity).GetAssignmentKind(), 2);
    EXPECT_EQ(Points(), 9);
    MultiTargetRequest again;
    again.AddTarget(&AreaOf(kHomeCity), kOfficerId, 2);
    EXPECT_EQ(again.ApplyTargets(), 1);
    EXPECT_EQ(Points(), 9);
    MultiTargetRequest otherMode;
    otherMode.AddTarget(&AreaOf(kHomeCity), kOfficerId, 3);
    otherMode.ApplyTargets();
    EXPECT_EQ(Points(), 8);
}

TEST_F(CCmdActionRequestsTest, AnEmptyModeListGivesEveryAreaMode1)
{
    CPersonData& second = m_world.Officer(11, 11, kOwnForce, kHomeCity);
    MultiTargetRequest request;
    request.m_areas.AppendToSharedList(&AreaOf(kHomeCity));
    request.m_areas.AppendToSharedList(&AreaOf(kSecondCity));
    request.m_officers.Append(kOfficerId);
    request.m_officers.Append(second.GetPersonId());
    EXPECT_EQ(request.ApplyTargets(), 2);
    EXPECT_EQ(AreaOf(kHomeCity).GetAssignmentKind(), 1);
    EXPECT_EQ(AreaOf(kSecondCity).GetAssignmentKind(), 1);
    EXPECT_EQ(Points(), 8);
}

TEST_F(CCmdActionRequestsTest, AnOfficerLeavesHisOtherPostsInHisHomeCity)
{
    CityAt(kHomeCity).SetFirstPostHolder(kOfficerId);
    CAreaData& extra = m_world.Area(4, kHomeCity, HexIdAt(8, 8));
    extra.SetPerson(kOfficerId);
    extra.SetAssignment(2, 0);
    MultiTargetRequest request;
    request.AddTarget(&AreaOf(kHomeCity), kOfficerId, 1);
    request.ApplyTargets();
    EXPECT_EQ(CityAt(kHomeCity).GetFirstPostHolder(), 0);
    EXPECT_EQ(extra.GetPerson(), 0);
    EXPECT_EQ(extra.GetAssignmentKind(), 0);
}

TEST_F(CCmdActionRequestsTest, ACityPostIsRefusedNotPaidInPartWhenPointsAreShort)
{
    CityPostRequest request{&CityAt(kHomeCity), kOfficerId};
    AreaOf(kHomeCity).SetPerson(kOfficerId);
    CityAt(kHomeCity).SetSecondPostHolder(kOfficerId);
    EXPECT_EQ(request.AppointFirstPost(), 1);
    EXPECT_EQ(CityAt(kHomeCity).GetFirstPostHolder(), kOfficerId);
    EXPECT_EQ(CityAt(kHomeCity).GetSecondPostHolder(), 0) << "one post at a time";
    EXPECT_EQ(AreaOf(kHomeCity).GetPerson(), 0);
    EXPECT_EQ(Points(), 9);
    DistrictOf(kOwnForce).SetPoints(0);
    EXPECT_EQ(request.AppointSecondPost(), 0);
    EXPECT_EQ(CityAt(kHomeCity).GetSecondPostHolder(), 0);
}

TEST_F(CCmdActionRequestsTest, ARewardAtCompatibilityGap0Gives8Or9)
{
    for (int nSeed = 1; nSeed <= 8; ++nSeed) {
        m_world.World().SetSeedValue(nSeed);
        Officer().SetAttachment(50);
        Officer().SetCompatibility(RulerOf(kOwnForce).GetCompatibility());
        CityAt(kHomeCity).SetGold(1000);
        PersonListRequest request;
        request.m_persons.Append(kOfficerId);
        request.m_pFoothold = &CityAt(kHomeCity);
        EXPECT_EQ(request.Execute(), 1);
        const int nRise = Officer().GetAttachment() - 50;
        EXPECT_TRUE(nRise == 8 || nRise == 9) << nRise;
        EXPECT_NE(Officer().GetPersonFlags() & immediate_command::kFlagRewarded, 0);
        EXPECT_EQ(CityAt(kHomeCity).GetGold(), 900);
    }
    PersonListRequest empty;
    empty.m_pFoothold = &CityAt(kHomeCity);
    EXPECT_EQ(empty.Execute(), 0);
}

TEST_F(CCmdActionRequestsTest, GrantingAnItemHeldByARulerTakesNothingFromHim)
{
    CItemData& item = *Root().GetItem(7);
    item.SetGrade(5);
    CItemData::SetHolder(&item, RulerOf(kOwnForce).GetPersonId(), 0, CItemData::kHeldByPerson, false);
    RulerOf(kOwnForce).SetAttachment(60);
    Officer().SetAttachment(40);
    ItemGrantRequest request{&Officer(), &item};
    EXPECT_EQ(request.Execute(), 1);
    EXPECT_EQ(RulerOf(kOwnForce).GetAttachment(), 60);
    EXPECT_EQ(Officer().GetAttachment(), 45);
    EXPECT_EQ(item.GetHolderPerson(), kOfficerId);
    EXPECT_EQ(Points(), 9);
    // Back from an officer to another: the first loses the grade.
    CPersonData& second = m_world.Officer(11, 11, kOwnForce, kHomeCity);
    second.SetAttachment(40);
    ItemGrantRequest onward{&second, &item};
    onward.Execute();
    EXPECT_EQ(Officer().GetAttachment(), 40);
    EXPECT_EQ(second.GetAttachment(), 45);
}

TEST_F(CCmdActionRequestsTest, MerchantTradesAtTheCityPrice)
{
    struct Case {
        const char* m_pszName;
        int m_nPrice;
        int m_nBuy;
        int m_nAmount;
        int m_nGold;
        int m_nFood;
        int m_nResult;
        int m_nGoldAfter;
        int m_nFoodAfter;
    };
    const Case cases[] = {
        {"buying at 10", 10, 1, 100, 500, 0, 1, 500 - (10 + 99 * 10) / 10, 100},
        {"selling at 10", 10, 0, 100, 500, 300, 1, 500 + 100 * 10 / 10, 200},
        {"selling at 20", 20, 0, 100, 0, 300, 1, 50, 200},
        {"price 0", 0, 1, 100, 500, 0, 0, 500, 0},
        {"gold short of the price", 10, 1, 100, 50, 0, 0, 50, 0},
        {"food short of the sale", 10, 0, 100, 500, 99, 0, 500, 99},
        {"no amount", 10, 1, 0, 500, 0, 0, 500, 0},
    };
    for (const Case& c : cases) {
        CityAt(kHomeCity).SetExchangeRate(c.m_nPrice);
        CityAt(kHomeCity).SetGold(c.m_nGold);
        CityAt(kHomeCity).SetFood(c.m_nFood);
        MerchantRequest request{c.m_nAmount, c.m_nBuy, &CityAt(kHomeCity), &Officer()};
        EXPECT_EQ(request.Execute(), c.m_nResult) << c.m_pszName;
        EXPECT_EQ(CityAt(kHomeCity).GetGold(), c.m_nGoldAfter) << c.m_pszName;
        EXPECT_EQ(CityAt(kHomeCity).GetFood(), c.m_nFoodAfter) << c.m_pszName;
    }
    EXPECT_EQ(MerchantRequest::PurchaseCost(5, 0), 0);
    EXPECT_EQ(MerchantRequest::SaleProceeds(5, 0), 0);
}

TEST_F(CCmdActionRequestsTest, OfficerGroupsKeepSevenPersonsEach)
{
    OfficerGroupRequest request;
    request.m_pForce = &Own();
    request.m_nStrategistId = 9000;
    for (int n = 1; n <= 9; ++n) request.m_groups[2].Append(100 + n);
    request.m_groups[4].Append(kOfficerId);
    Own().SetGroupPerson(0, 3, 77);
    request.Apply(0);
    EXPECT_EQ(Own().GetStrategist(), 6000) << "clamped";
    for (int nSlot = 0; nSlot < CForceData::kGroupSlots; ++nSlot) EXPECT_EQ(Own().GetGroupPerson(2, nSlot), 101 + nSlot);
    EXPECT_EQ(Own().GetGroupPerson(4, 0), kOfficerId);
    EXPECT_EQ(Own().GetGroupPerson(0, 3), 0) << "cleared first";
}

TEST_F(CCmdActionRequestsTest, ATaughtTacticsJoinsTheSlotsInCategoryOrder)
{
    struct STactics {
        int m_nId;
        int m_nKind;
    };
    for (const STactics t : {STactics{5, 2}, STactics{9, 1}, STactics{12, 1}, STactics{40, 0}}) {
        Root().GetTactics(t.m_nId)->SetKind(t.m_nKind);
    }
    Officer().SetTacticsId(0, 5);
    Officer().SetTacticsId(1, 12);
    Officer().SetTacticsId(2, 40);
    CGemData& gem = *Root().GetGem(3);
    gem.SetByteA(9);
    Own().SetGemCount(3, 1);
    const std::uint32_t nExperience = Own().GetExperience();
    LearnTacticsRequest request{&Officer(), &gem, Root().GetTactics(40), &Own()};
    EXPECT_EQ(request.Execute(), 1);
    const std::vector<int> expected = {9, 12, 5, 0, 0, 0, 0, 0, 0, 0};
    for (int nSlot = 0; nSlot < CPersonData::kTacticsSlots; ++nSlot)
        EXPECT_EQ(Officer().GetTacticsId(nSlot), expected[static_cast<std::size_t>(nSlot)]) << "slot " << nSlot;
    EXPECT_EQ(Own().GetGemCount(3), 0);
    EXPECT_EQ(Own().GetExperience(), nExperience + 100);
    EXPECT_EQ(Points(), 9);
    // A count of 0 stays 0.
    EXPECT_EQ(request.Execute(), 1);
    EXPECT_EQ(Own().GetGemCount(3), 0);
}

TEST_F(CCmdActionRequestsTest, GemCountsStayWithin0And100)
{
    struct Case {
        int m_nGem;
        int m_nStart;
        int m_nChange;
        int m_nAfter;
    };
    const Case cases[] = {{1, 0, -1, 0}, {30, 99, 5, 100}, {7, 10, 3, 13}};
    for (const Case& c : cases) {
        Own().SetGemCount(c.m_nGem, c.m_nStart);
        AddGemCount(&Own(), c.m_nGem, c.m_nChange);
        EXPECT_EQ(Own().GetGemCount(c.m_nGem), c.m_nAfter) << "gem " << c.m_nGem;
    }
    AddGemCount(&Own(), 31, 5);
    EXPECT_EQ(Own().GetGemCount(31), 0);
}

TEST_F(CCmdActionRequestsTest, BanishingByStatus)
{
    // A banished officer goes to an area of a city he can reach.
    CityAt(kHomeCity).SetNeighbour(0, kSecondCity);
    CityAt(kSecondCity).SetNeighbour(0, kHomeCity);
    CPersonData& governor = m_world.Officer(11, 11, kOwnForce, kSecondCity);
    governor.SetStatus(person_status::kGovernor);
    CityAt(kSecondCity).SetGovernorId(11);
    CPersonData& captive = m_world.Officer(12, 12, kOtherForce, kOtherCity);
    captive.SetStatus(person_status::kCaptive);
    qlib::ptr_list<CPersonData*> persons;
    persons.AppendToSharedList(&Officer());
    persons.AppendToSharedList(&governor);
    persons.AppendToSharedList(&captive);
    persons.AppendToSharedList(&RulerOf(kOwnForce));
    EXPECT_EQ(BanishPersons(persons), 1);
    EXPECT_EQ(Officer().GetStatus(), person_status::kUnaffiliated);
    EXPECT_EQ(governor.GetStatus(), person_status::kUnaffiliated);
    EXPECT_NE(CityAt(kSecondCity).GetGovernorId(), 11);
    EXPECT_NE(captive.GetStatus(), person_status::kCaptive);
    EXPECT_EQ(RulerOf(kOwnForce).GetStatus(), person_status::kRuler) << "a ruler is not banished";
    EXPECT_EQ(BanishPersons(qlib::ptr_list<CPersonData*>()), 0);
}

// A unit setting out from a city takes its first step past the city's own
// ring; elsewhere the next hex of its route.
TEST_F(CCmdActionRequestsTest, ADeparturesFirstStepUsesIndex2OnACityHex)
{
    struct Case {
        int m_nStartHex;
        int m_nExpectedNext;
    };
    const Case cases[] = {{kHomeHex, HexIdAt(12, 10)}, {HexIdAt(5, 10), HexIdAt(6, 10)}};
    for (const Case& c : cases) {
        CArmyUnitData& unit = m_world.ArmyUnit(4, kOfficerId, c.m_nStartHex);
        unit.SetRouteHex(0, HexIdAt(14, 10));
        SetDepartureFirstStep(&unit, 0);
        EXPECT_EQ(unit.GetNextHex(), c.m_nExpectedNext) << "from " << c.m_nStartHex;
    }
}

} // namespace
