#include "game/data/records/CmdAction.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/baselib/GameAllocation.h"
#include "tests/game/data/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Everything a range yields, in order.
template <class TIterator> auto Yield(const CRelationRange<TIterator>& range)
{
    std::vector<decltype(*range.begin())> elements;
    for (auto* const pElement : range) elements.push_back(pElement);
    return elements;
}

// A small world of two forces:
//   force 4: districts 2 and 3; cities 3 and 9 in district 2, city 7 in 3;
//            gate 1 stands in area 7 of city 3, centred on a hex of force 4;
//   force 6: district 5 with city 11.
// Persons 100 (leader, district 2, home city 3), 101 (district 3) and 102
// (district 2); their army units 1, 2 and 3.
class CRelationTest : public worldtest::CWorldTest {
protected:
    static constexpr int kGateHex = 30 * 220 + 30;
    static constexpr int kCentreHex = 30 * 220 + 32;

    void SetUp() override
    {
        CWorldTest::SetUp();
        if (HasFatalFailure()) return;
        CGorvData& root = Root();
        root.ResetWorld();
        for (const int nForce : {4, 6}) root.GetForce(nForce)->SetRuler(100);
        MakeDistrict(2, 4);
        MakeDistrict(3, 4);
        MakeDistrict(5, 6);
        for (const int nDistrict : {3, 2, 5}) ASSERT_TRUE(root.AddDistrict(root.GetDistrict(nDistrict)));

        for (int nCity = 1; nCity <= 51; ++nCity) root.GetCity(nCity)->SetFootholdId(nCity);
        for (int nGate = 1; nGate <= 10; ++nGate) root.GetGate(nGate)->SetFootholdId(nGate + 51);
        root.GetCity(3)->SetDistrictId(2);
        root.GetCity(9)->SetDistrictId(2);
        root.GetCity(7)->SetDistrictId(3);
        root.GetCity(11)->SetDistrictId(5);
        root.BuildFootholdList();

        // Gate 1 in area 7 of city 3.
        root.GetObject(52)->SetHexId(kGateHex);
        root.GetObject(52)->SetFacilityId(1);
        for (const int nHex : {kGateHex, kGateHex + 1, kCentreHex}) root.GetHex(nHex)->SetAreaId(7);
        root.GetHex(kCentreHex)->SetForceId(4);
        for (const int nArea : {9, 4, 7}) {
            CAreaData& area = *root.GetArea(nArea);
            area.SetHomeCity(3);
            area.SetCityId(3);
            ASSERT_TRUE(root.AddArea(&area));
        }
        root.GetArea(7)->SetCentreHex(kCentreHex);

        MakePerson(1, 100, 2, 2);
        MakePerson(2, 101, 3, 2);
        MakePerson(3, 102, 2, 2);
        root.GetPersonAt(1)->SetHomeFoothold(5, 3);
        root.BuildPersonIdTable();
        for (int nUnit = 1; nUnit <= 3; ++nUnit) {
            CArmyUnitData& unit = *root.GetArmyUnit(nUnit);
            unit.SetLeader(99 + nUnit);
            unit.SetUnitKind(1);
            ASSERT_TRUE(root.AddArmyUnit(&unit));
        }
    }

    void MakeDistrict(int nId, int nForce)
    {
        CDistrictData& district = *Root().GetDistrict(nId);
        district.SetForceId(nForce);
        district.SetKind(2);
        district.SetHead(100);
    }

    CPersonData& MakePerson(int nPosition, int nPersonId, int nDistrict, int nStatus)
    {
        CPersonData& person = *Root().GetPersonAt(nPosition);
        person.SetPersonId(nPersonId);
        person.SetDistrictId(nDistrict);
        person.SetStatus(nStatus);
        // Entered directly: statuses 7 and 9 never enter the list otherwise.
        Root().GetPersonList().AppendToSharedList(&person);
        return person;
    }
};

TEST_F(CRelationTest, NoneAndOutOfRangeOwnersYieldNothing)
{
    // Record 0 of every pool and most records carry owner 0, and owners
    // beyond the range read as nobody: none of them may be yielded.
    struct SCase {
        const char* pszName;
        bool bEmpty;
    };
    const SCase cases[] = {
        {"hexes of area 0", CAreaHexIterator::Begin(0) == CAreaHexIterator::End(0)},
        {"hexes of area 501", CAreaHexIterator::Begin(501) == CAreaHexIterator::End(501)},
        {"cities of district 0", CDistrictCityIterator::Begin(0) == CDistrictCityIterator::End(0)},
        {"cities of district 1", CDistrictCityIterator::Begin(1) == CDistrictCityIterator::End(1)},
        {"cities of force 0", CForceCityIterator::Begin(0) == CForceCityIterator::End(0)},
        {"areas of city 0", CCityAreaIterator::Begin(0) == CCityAreaIterator::End(0)},
        {"areas of force 0", CForceAreaIterator::Begin(0) == CForceAreaIterator::End(0)},
        {"footholds of district 0", CDistrictFootholdIterator::Begin(0) == CDistrictFootholdIterator::End(0)},
        {"footholds of force 52", CForceFootholdIterator::Begin(52) == CForceFootholdIterator::End(52)},
        {"districts of force 0", CForceDistrictIterator::Begin(0) == CForceDistrictIterator::End(0)},
        {"persons of district 0", CDistrictPersonIterator::Begin(0, 4) == CDistrictPersonIterator::End(0, 4)},
        {"persons of foothold 62",
         CFootholdPersonIterator::Begin(62, 4) == CFootholdPersonIterator::End(62, 4)},
        {"units of district 52", CDistrictArmyUnitIterator::Begin(52) == CDistrictArmyUnitIterator::End(52)},
        {"units of foothold 0", CFootholdArmyUnitIterator::Begin(0) == CFootholdArmyUnitIterator::End(0)},
        {"troops of district 0", CDistrictTroopsIterator::Begin(0) == CDistrictTroopsIterator::End(0)},
        {"orders of district 0", CDistrictCmdActionIterator::Begin(0) == CDistrictCmdActionIterator::End(0)},
        {"items of person 6001", CPersonItemIterator::Begin(6001) == CPersonItemIterator::End(6001)},
    };
    for (const SCase& c : cases) EXPECT_TRUE(c.bEmpty) << c.pszName;

    // A district in use that holds no city.
    const CDistrictData& empty = *Root().GetDistrict(5);
    Root().GetCity(11)->SetDistrictId(0);
    EXPECT_TRUE(CDistrictCityIterator::BeginAt(empty) == CDistrictCityIterator::EndAt(empty));
}

TEST_F(CRelationTest, PoolWalksYieldAscendingIds)
{
    CGorvData& root = Root();
    const CDistrictData& district = *root.GetDistrict(2);
    EXPECT_EQ(Yield(CDistrictCityIterator::RangeOf(district)),
              (std::vector<CCityData*>{root.GetCity(3), root.GetCity(9)}));
    // City 7's and 3's district belongs to force 4; city 11's to force 6.
    EXPECT_EQ(Yield(CForceCityIterator::RangeOf(*root.GetForce(4))),
              (std::vector<CCityData*>{root.GetCity(3), root.GetCity(7), root.GetCity(9)}));
    EXPECT_EQ(Yield(CForceCityIterator::RangeOf(*root.GetForce(6))),
              std::vector<CCityData*>{root.GetCity(11)});
    EXPECT_EQ(
        Yield(CAreaHexIterator::RangeOf(*root.GetArea(7))),
        (std::vector<CHexData*>{root.GetHex(kGateHex), root.GetHex(kGateHex + 1), root.GetHex(kCentreHex)}));
}

TEST_F(CRelationTest, ListWalksFollowTheListOrder)
{
    CGorvData& root = Root();
    EXPECT_EQ(Yield(CCityAreaIterator::RangeOf(*root.GetCity(3))),
              (std::vector<CAreaData*>{root.GetArea(9), root.GetArea(4), root.GetArea(7)}));
    // Only area 7's centre hex belongs to force 4.
    EXPECT_EQ(Yield(CForceAreaIterator::RangeOf(*root.GetForce(4))),
              std::vector<CAreaData*>{root.GetArea(7)});
    EXPECT_EQ(Yield(CForceDistrictIterator::RangeOf(*root.GetForce(4))),
              (std::vector<CDistrictData*>{root.GetDistrict(3), root.GetDistrict(2)}));
    EXPECT_EQ(Yield(CDistrictPersonIterator::RangeOf(*root.GetDistrict(2), 0)),
              (std::vector<CPersonData*>{root.GetPersonAt(1), root.GetPersonAt(3)}));
    EXPECT_EQ(Yield(CForcePersonIterator::RangeOf(*root.GetForce(4), 0)),
              (std::vector<CPersonData*>{root.GetPersonAt(1), root.GetPersonAt(2), root.GetPersonAt(3)}));
    EXPECT_EQ(Yield(CFootholdPersonIterator::RangeOf(*root.GetCity(3), 0)),
              std::vector<CPersonData*>{root.GetPersonAt(1)});
    EXPECT_EQ(CountRange(CForcePersonIterator::RangeOf(*root.GetForce(6), 0)), 0);

    qlib::ptr_list<CPersonData*> collected;
    collected.AppendToSharedList(root.GetPersonAt(9)); // emptied first
    EXPECT_EQ(CollectRange(CDistrictPersonIterator::RangeOf(*root.GetDistrict(2), 0), collected), 2);
    EXPECT_EQ(*collected.begin(), root.GetPersonAt(1));
}

// The owners' own builders give the same walks as the iterators' builders
// by key, the filter value included.
TEST_F(CRelationTest, OwnersBuildTheWalksOfWhatTheyOwn)
{
    CGorvData& root = Root();
    const CForceData& force = *root.GetForce(4);
    CForceCityIterator cityBegin;
    CForceCityIterator cityEnd;
    force.BeginCities(cityBegin);
    force.EndCities(cityEnd);
    EXPECT_EQ(Yield(CRelationRange(cityBegin, cityEnd)), Yield(CForceCityIterator::RangeOfKey(4)));
    EXPECT_EQ(Yield(force.GetCityRange()), Yield(CForceCityIterator::RangeOfKey(4)));
    EXPECT_EQ(Yield(force.GetPersonRange(0)), Yield(CForcePersonIterator::RangeOfKey(4, 0)));

    CDistrictPersonIterator personBegin;
    CDistrictPersonIterator personEnd;
    root.GetDistrict(2)->BeginPersons(personBegin, 4);
    root.GetDistrict(2)->EndPersons(personEnd, 4);
    EXPECT_EQ(Yield(CRelationRange(personBegin, personEnd)), Yield(CDistrictPersonIterator::RangeOfKey(2, 4)));

    CAreaHexIterator hexBegin;
    CAreaHexIterator hexEnd;
    root.GetArea(7)->BeginHexes(hexBegin);
    root.GetArea(7)->EndHexes(hexEnd);
    EXPECT_EQ(CountRange(CRelationRange(hexBegin, hexEnd)), 3);

    // A gate's builders key on its foothold id, not its pool position.
    CFootholdPersonIterator gateBegin;
    root.GetGate(1)->BeginPersons(gateBegin);
    EXPECT_EQ(gateBegin.GetKey(), 52);
}

TEST_F(CRelationTest, AGateCountsInItsDerivedDistrict)
{
    CGorvData& root = Root();
    ASSERT_EQ(root.GetGate(1)->GetDistrictId(), 2);
    EXPECT_EQ(Yield(CDistrictFootholdIterator::RangeOf(*root.GetDistrict(2))),
              (std::vector<CFootholdData*>{root.GetCity(3), root.GetCity(9), root.GetGate(1)}));
    EXPECT_EQ(
        Yield(CForceFootholdIterator::RangeOf(*root.GetForce(4))),
        (std::vector<CFootholdData*>{root.GetCity(3), root.GetCity(7), root.GetCity(9), root.GetGate(1)}));

    // Once the gate's area turns to force 6, the city's district is no
    // longer of the gate's force: the gate leaves district 2.
    root.GetHex(kCentreHex)->SetForceId(6);
    EXPECT_EQ(Yield(CDistrictFootholdIterator::RangeOf(*root.GetDistrict(2))),
              (std::vector<CFootholdData*>{root.GetCity(3), root.GetCity(9)}));
}

TEST_F(CRelationTest, PersonFilterValues)
{
    CGorvData& root = Root();
    // District 4 holds one person of each status 1..9.
    for (int nStatus = 1; nStatus <= 9; ++nStatus) MakePerson(20 + nStatus, 200 + nStatus, 4, nStatus);
    struct SCase {
        int nFilter;
        std::vector<int> statuses;
    };
    const SCase cases[] = {
        {0, {1, 2, 3, 4}}, {1, {6}}, {2, {5}}, {3, {8}}, {4, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {7, {}}, {-1, {}},
    };
    for (const SCase& c : cases) {
        std::vector<int> statuses;
        for (CPersonData* const pPerson : CDistrictPersonIterator::RangeOfKey(4, c.nFilter))
            statuses.push_back(pPerson->GetStatus());
        EXPECT_EQ(statuses, c.statuses) << "filter " << c.nFilter;
    }
    EXPECT_EQ(root.GetPersonList().Size(), 12u);
}

TEST_F(CRelationTest, UnitsMarkedForAnnihilationAreSkipped)
{
    CGorvData& root = Root();
    CArmyUnitData* const pFirst = root.GetArmyUnit(1);
    CArmyUnitData* const pSecond = root.GetArmyUnit(2);
    CArmyUnitData* const pThird = root.GetArmyUnit(3);
    const CDistrictData& district = *root.GetDistrict(2);
    const CForceData& force = *root.GetForce(4);
    const CCityData& home = *root.GetCity(3);
    EXPECT_EQ(Yield(CDistrictArmyUnitIterator::RangeOf(district)),
              (std::vector<CArmyUnitData*>{pFirst, pThird}));
    EXPECT_EQ(Yield(CForceArmyUnitIterator::RangeOf(force)),
              (std::vector<CArmyUnitData*>{pFirst, pSecond, pThird}));
    EXPECT_EQ(Yield(CFootholdArmyUnitIterator::RangeOf(home)), std::vector<CArmyUnitData*>{pFirst});

    root.MarkArmyUnitForAnnihilation(pFirst);
    SAnnihilate entry;
    entry.m_pUnit = pSecond;
    ASSERT_TRUE(root.AddAnnihilate(entry));
    // Both are still on the army-unit list.
    ASSERT_EQ(root.GetArmyUnitList().Size(), 3u);
    EXPECT_EQ(Yield(CDistrictArmyUnitIterator::RangeOf(district)), std::vector<CArmyUnitData*>{pThird});
    EXPECT_EQ(Yield(CForceArmyUnitIterator::RangeOf(force)), std::vector<CArmyUnitData*>{pThird});
    EXPECT_TRUE(CFootholdArmyUnitIterator::BeginAt(home) == CFootholdArmyUnitIterator::EndAt(home));
}

TEST_F(CRelationTest, ItemsAndOrdersOfTheirOwner)
{
    CGorvData& root = Root();
    const std::pair<int, int> holders[] = {{1, 100}, {2, 101}, {3, 100}};
    for (const auto& [nItem, nHolder] : holders) {
        ASSERT_TRUE(CItemData::SetHolder(root.GetItem(nItem), nHolder, 0, 1, false));
    }
    EXPECT_EQ(Yield(CPersonItemIterator::RangeOf(*root.GetPersonAt(1))),
              (std::vector<CItemData*>{root.GetItem(1), root.GetItem(3)}));

    std::vector<CCmdAction*> orders;
    for (const int nDistrict : {2, 3, 2}) {
        CCmdAction* const pOrder = GameNew<CCmdAction>();
        ASSERT_NE(pOrder, nullptr);
        pOrder->SetDistrictId(nDistrict);
        ASSERT_TRUE(root.GetOrderRegistry()->Register(pOrder));
        orders.push_back(pOrder);
    }
    EXPECT_EQ(Yield(CDistrictCmdActionIterator::RangeOf(*root.GetDistrict(2))),
              (std::vector<CCmdAction*>{orders[0], orders[2]}));
}

TEST_F(CRelationTest, StepsCopiesAndTheEndBehaveAsAnInputIterator)
{
    CGorvData& root = Root();
    CDistrictCityIterator it = CDistrictCityIterator::Begin(2);
    const CDistrictCityIterator copy = it;
    EXPECT_EQ(*it++, root.GetCity(3));
    EXPECT_EQ(*it, root.GetCity(9));
    EXPECT_EQ(*copy, root.GetCity(3)) << "a copy keeps its own position";
    EXPECT_FALSE(it == copy);
    ++it;
    EXPECT_TRUE(it == CDistrictCityIterator::End(2));
    EXPECT_TRUE(it.IsAtEnd());
    EXPECT_EQ(it.GetKey(), 2);
}

TEST_F(CRelationTest, WithoutAWorldEveryWalkIsEmpty)
{
    DestroyWorldData();
    EXPECT_TRUE(CDistrictCityIterator::Begin(2) == CDistrictCityIterator::End(2));
    EXPECT_TRUE(CCityAreaIterator::Begin(3) == CCityAreaIterator::End(3));
    EXPECT_TRUE(CDistrictCmdActionIterator::Begin(2) == CDistrictCmdActionIterator::End(2));
}

} // namespace
