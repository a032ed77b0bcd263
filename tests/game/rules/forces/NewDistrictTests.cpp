#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceFates.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kRuler = worldbuild::kRulerIdBase + kForce;

// Force 3 holds cities 1 and 2 in its main district (district 3); its
// ruler is at home in city 1.
class NewDistrictTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Date(200, 5, 1);
        m_world.Force(kForce);
        m_world.City(1, kForce, HexIdAt(10, 10));
        m_world.City(2, kForce, HexIdAt(20, 10));
        Person(kRuler).SetHomeFoothold(worldbuild::kHomeCity, 1);
        Person(kRuler).SetLocation(worldbuild::kHomeCity, 1);
    }

    CPersonData& Person(int nId) const { return *Root().FindPerson(nId); }
    // A district of the force numbered nNumber, in use and listed.
    void AddDistrict(int nId, int nNumber, int nHead)
    {
        CDistrictData& district = *Root().GetDistrict(nId);
        district.SetForceId(kForce);
        district.SetKind(nNumber);
        district.SetHead(nHead);
        m_world.Person(nHead, nHead, person_status::kDistrictHead, nId);
        Root().AddDistrict(&district);
    }
    static qlib::ptr_list<CFootholdData*> Footholds(std::initializer_list<CFootholdData*> footholds)
    {
        qlib::ptr_list<CFootholdData*> list;
        for (CFootholdData* const pFoothold : footholds) list.AppendToSharedList(pFoothold);
        return list;
    }
    CForceData& Force() const { return *Root().GetForce(kForce); }
};

TEST_F(NewDistrictTest, TakesTheSmallestFreeNumberAndClampsToEight)
{
    struct Case {
        std::initializer_list<int> used; // besides the main district (1)
        int nExpected;
    };
    const Case cases[] = {
        {{2, 4}, 3},
        {{}, 2},
        {{2, 3, 4, 5, 6, 7, 8}, 8},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        int nId = 10;
        for (const int nNumber : c.used) {
            AddDistrict(nId, nNumber, 100 + nId);
            ++nId;
        }
        CPersonData& head = m_world.Officer(101, 101, kForce, 2);
        CDistrictData* const pDistrict = Force().CreateDistrict(&head, Footholds({}), false, -1);
        ASSERT_NE(pDistrict, nullptr);
        EXPECT_EQ(pDistrict->GetKind(), c.nExpected);
        EXPECT_EQ(pDistrict->GetForceId(), kForce);
        EXPECT_EQ(pDistrict->GetHead(), 101);
        EXPECT_EQ(head.GetStatus(), person_status::kDistrictHead);
        EXPECT_EQ(head.GetDistrictId(), pDistrict->GetId());
    }
}

TEST_F(NewDistrictTest, AGivenNumberIsKeptAndTheFirstFreeRecordTaken)
{
    CPersonData& head = m_world.Officer(101, 101, kForce, 2);
    CDistrictData* const pDistrict = Force().CreateDistrict(&head, Footholds({}), false, 5);
    ASSERT_NE(pDistrict, nullptr);
    EXPECT_EQ(pDistrict->GetKind(), 5);
    EXPECT_EQ(pDistrict->GetId(), 1) << "district records 1 and up are free but for the force's own";
    bool bListed = false;
    for (const CDistrictData* const pListed : Root().GetDistrictList()) bListed = bListed || pListed == pDistrict;
    EXPECT_TRUE(bListed);
}

TEST_F(NewDistrictTest, TheRulersFootholdBringsTheRulerAsHead)
{
    CPersonData& head = m_world.Officer(101, 101, kForce, 1);
    CPersonData& officer = m_world.Officer(102, 102, kForce, 1);
    officer.SetStatus(person_status::kGovernor);
    CDistrictData* const pDistrict =
        Force().CreateDistrict(&head, Footholds({Root().GetCity(1)}), false, -1);
    ASSERT_NE(pDistrict, nullptr);
    EXPECT_EQ(pDistrict->GetHead(), kRuler);
    EXPECT_EQ(head.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(Person(kRuler).GetStatus(), person_status::kRuler);
    EXPECT_EQ(officer.GetStatus(), person_status::kOfficer) << "every non-ruler of the foothold";
    EXPECT_EQ(Root().GetCity(1)->GetDistrictId(), pDistrict->GetId());
}

TEST_F(NewDistrictTest, TheRulerNamedHeadOfHisOwnFootholdStaysRuler)
{
    CDistrictData* const pDistrict =
        Force().CreateDistrict(&Person(kRuler), Footholds({Root().GetCity(1)}), false, -1);
    ASSERT_NE(pDistrict, nullptr);
    EXPECT_EQ(pDistrict->GetHead(), kRuler);
    EXPECT_EQ(Person(kRuler).GetStatus(), person_status::kRuler);
}

TEST_F(NewDistrictTest, WithoutAFreeRecordNothingChanges)
{
    m_world.OccupyDistrictRecords(record_ids::kMaxDistrict);
    CPersonData& head = m_world.Officer(101, 101, kForce, 2);
    const auto nListed = Root().GetDistrictList().Size();
    EXPECT_EQ(FindFreeDistrictRecord(), nullptr);
    EXPECT_EQ(Force().CreateDistrict(&head, Footholds({Root().GetCity(2)}), false, -1), nullptr);
    EXPECT_EQ(head.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(head.GetDistrictId(), kForce);
    EXPECT_EQ(Root().GetCity(2)->GetDistrictId(), kForce);
    EXPECT_EQ(Root().GetDistrictList().Size(), nListed);
}

TEST_F(NewDistrictTest, SpecialForceRecordsAreNeverTaken)
{
    m_world.OccupyDistrictRecords(45);
    EXPECT_EQ(FindFreeDistrictRecord(), nullptr) << "records 46..51 stay with the special forces";
}

} // namespace
