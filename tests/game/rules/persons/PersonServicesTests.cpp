#include "game/rules/forces/ForceRelations.h"
#include "game/rules/forces/ForceServices.h"
#include "game/data/records/ForceData.h"
#include "game/rules/persons/PersonServices.h"

#include "game/data/world/GorvData.h"
#include "tests/game/data/StandInRecorder.h"
#include "tests/game/data/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Force 2 (district 2) with persons in records 1.. carrying ids 101..
class CRuleServicesTest : public worldtest::CWorldTest {
protected:
    CPersonData& Person(int nRecord, int nStatus, int nDistrict)
    {
        CPersonData& person = *Root().GetPersonAt(nRecord);
        person.SetPersonId(100 + nRecord);
        person.SetStatus(nStatus);
        person.SetDistrictId(nDistrict);
        Root().BuildPersonIdTable();
        return person;
    }
    void MakeForce(int nForce, int nRuler)
    {
        Root().GetForce(nForce)->SetRuler(nRuler);
        Root().GetDistrict(nForce)->SetForceId(nForce);
        Root().GetDistrict(nForce)->SetKind(1);
        Root().GetDistrict(nForce)->SetHead(nRuler);
    }
    // City nCity of force nForce's district, standing on the map.
    CCityData& City(int nCity, int nForce)
    {
        Root().GetObject(nCity)->SetHexId(nCity * 300);
        Root().GetObject(nCity)->SetFacilityId(1);
        CCityData& city = *Root().GetCity(nCity);
        city.SetFootholdId(nCity);
        city.SetCitySize(1);
        city.SetDistrictId(nForce);
        Root().BuildFootholdList();
        return city;
    }
};

TEST_F(CRuleServicesTest, RanksAtLeastAsRanksRulersThenPosts)
{
    MakeForce(2, 101);
    MakeForce(3, 109);
    // The post id ranks, not the post's values.
    Root().GetPost(4)->SetCommandLimit(20);
    Root().GetPost(5)->SetCommandLimit(10);
    CPersonData& ruler = Person(1, person_status::kRuler, 2);
    CPersonData& high = Person(2, person_status::kLastServing, 2);
    CPersonData& low = Person(3, person_status::kLastServing, 2);
    CPersonData& none = Person(4, person_status::kLastServing, 2);
    CPersonData& stranger = Person(5, person_status::kLastServing, 3);
    CPersonData& equal = Person(6, person_status::kLastServing, 2);
    high.SetPostId(4);
    equal.SetPostId(4);
    low.SetPostId(5);
    struct Case {
        const CPersonData* m_pA;
        const CPersonData* m_pB;
        bool m_bResult;
        const char* m_pszWhy;
    };
    const Case cases[] = {
        {&high, &stranger, true, "not of one force"},
        {&ruler, &high, true, "a ruler outranks"},
        {&high, &ruler, false, "outranked by the ruler"},
        {&high, &low, true, "smaller post id"},
        {&low, &high, false, "larger post id"},
        {&high, &equal, true, "equal"},
        {&low, &none, true, "a post outranks none"},
        {&none, &low, false, "none is outranked"},
        {&high, Root().GetPersonAt(0), false, "invalid person"},
    };
    for (const Case& c : cases) EXPECT_EQ(RanksAtLeastAs(c.m_pA, c.m_pB), c.m_bResult) << c.m_pszWhy;
}

TEST_F(CRuleServicesTest, IsParentsSiblingComparesWithTheParentSharingAParent)
{
    CPersonData& a = Person(1, person_status::kUnaffiliated, 0);
    CPersonData& parent = Person(2, person_status::kUnaffiliated, 0);
    CPersonData& b = Person(3, person_status::kUnaffiliated, 0);
    Person(4, person_status::kUnaffiliated, 0); // the grandparent, 104
    a.SetLinkedPersons(0, 102); // the second parent is the one b shares a parent with
    parent.SetLinkedPersons(104, 0);
    b.SetLinkedPersons(104, 0);
    parent.SetBirthYear(180);
    b.SetBirthYear(170);
    EXPECT_TRUE(IsParentsSibling(&a, &b, 1)) << "b born before";
    EXPECT_FALSE(IsParentsSibling(&a, &b, 2));
    EXPECT_TRUE(IsParentsSibling(&a, &b, 3));
    EXPECT_FALSE(IsParentsSibling(&a, &a, 3)) << "one person";
    EXPECT_FALSE(IsKinThroughLinkedPersons(&a, &b)) << "b is no parent of a's parents";
    EXPECT_TRUE(IsKinThroughLinkedPersons(&a, Root().GetPersonAt(4)));
    b.SetLinkedPersons(105, 0);
    EXPECT_FALSE(IsParentsSibling(&a, &b, 3)) << "no parent of a shares a parent with b";
}

TEST_F(CRuleServicesTest, RelationLevelCountsTheThresholdsReached)
{
    CForceData& a = *Root().GetForce(2);
    CForceData& b = *Root().GetForce(3);
    // The levels begin at 1, 30, 50, 70 and 100.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {29, 1}, {30, 2}, {69, 3}, {70, 4}, {99, 4}, {100, 5}, {200, 5}};
    for (const auto& [nRelation, nLevel] : cases) {
        a.SetRelation(3, nRelation);
        EXPECT_EQ(GetRelationLevel(&a, &b), nLevel) << nRelation;
    }
    EXPECT_EQ(GetRelationLevel(nullptr, &b), 0);
}

TEST_F(CRuleServicesTest, SoldiersAndBordersOfForces)
{
    MakeForce(2, 101);
    MakeForce(3, 102);
    Person(1, person_status::kRuler, 2);
    Person(2, person_status::kRuler, 3);
    CCityData& first = City(1, 2);
    CCityData& second = City(2, 2);
    CCityData& other = City(3, 3);
    first.SetSoldiers(300);
    second.SetSoldiers(200);
    other.SetSoldiers(50);
    EXPECT_EQ(Root().GetForce(2)->SumSoldiers(true, false), 500u);
    EXPECT_EQ(Root().GetForce(3)->SumSoldiers(true, false), 50u);
    EXPECT_EQ(Root().GetForce(9)->SumSoldiers(true, false), 0u) << "not valid";

    EXPECT_FALSE(Root().GetForce(2)->BordersForce(*Root().GetForce(3)));
    second.SetNeighbour(0, 3);
    EXPECT_TRUE(Root().GetForce(2)->BordersForce(*Root().GetForce(3)));
    EXPECT_FALSE(Root().GetForce(3)->BordersForce(*Root().GetForce(2))) << "city 3 has no neighbours of its own";
}

TEST_F(CRuleServicesTest, OperationsAreRecorded)
{
    const worldtest::CPersonServiceRecorder recorder;
    CPersonData& person = Person(1, person_status::kLastServing, 0);
    City(4, 0);
    qlib::ptr_list<CPersonData*> persons;
    persons.AppendToSharedList(&person);
    MovePersonsToFoothold(persons, 4);
    EXPECT_EQ(person.GetHomeFootholdId(), 4);
    EXPECT_EQ(person.GetLocationType(), ELocationType::City);
    HandOverPostsAndItems(&person, nullptr);
    EXPECT_TRUE(ReassignFootholdGovernor(Root().GetCity(4)));
    EXPECT_FALSE(ReassignFootholdGovernor(Root().GetCity(5)));
    using EKind = SPersonServiceCall::EKind;
    const std::vector<SPersonServiceCall> expected = {
        {EKind::MovePersons, 4, 1}, {EKind::HandOver, 101, 0}, {EKind::ReassignGovernor, 4, 0}};
    EXPECT_EQ(recorder.m_calls, expected);
}

// The person tests are recorded once per call, not for the tests they make
// of each other, and the test answer stands in for their judgement.
TEST_F(CRuleServicesTest, PersonTestsRecordTheOuterCallAndTakeTheTestAnswer)
{
    CPersonData& a = Person(1, person_status::kUnaffiliated, 0);
    CPersonData& linked = Person(2, person_status::kUnaffiliated, 0);
    CPersonData& b = Person(3, person_status::kUnaffiliated, 0);
    Person(4, person_status::kUnaffiliated, 0);
    // b is the first parent of a's parent and shares its second parent.
    a.SetLinkedPersons(102, 0);
    linked.SetLinkedPersons(103, 104);
    b.SetLinkedPersons(0, 104);
    a.SetFamilyId(1);
    b.SetFamilyId(2);
    using EKind = SPersonServiceCall::EKind;

    worldtest::CPersonServiceRecorder recorder;
    EXPECT_TRUE(IsKinThroughLinkedPersons(&a, &b));
    EXPECT_FALSE(IsSeniorTo(&a, &b)) << "no rank, family, sworn, spouse, class, force or parent tie";
    EXPECT_TRUE(IsParentsSibling(&a, &b, 3));
    EXPECT_FALSE(RefersToPerson(nullptr, &b));
    const std::vector<SPersonServiceCall> judged = {{EKind::IsKinThroughLinkedPersons, 101, 103, 0},
                                                    {EKind::IsSeniorTo, 101, 103, 0},
                                                    {EKind::IsParentsSibling, 101, 103, 3},
                                                    {EKind::RefersToPerson, 0, 103, 0}};
    EXPECT_EQ(recorder.m_calls, judged);

    recorder.m_testAnswer = true;
    EXPECT_TRUE(IsSeniorTo(&a, &b));
    EXPECT_TRUE(RefersToPerson(nullptr, nullptr));
    recorder.m_testAnswer = false;
    EXPECT_FALSE(IsKinThroughLinkedPersons(&a, &b));
    recorder.m_testAnswer = std::nullopt;
    EXPECT_TRUE(IsKinThroughLinkedPersons(&a, &b)) << "judging again";
    EXPECT_EQ(recorder.m_calls.size(), judged.size() + 4);
}

} // namespace
