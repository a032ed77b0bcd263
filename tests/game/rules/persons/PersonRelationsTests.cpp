#include "game/rules/persons/PersonRelations.h"

#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/PersonRules.h"
#include "game/rules/persons/PersonServices.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;

// Persons in records 1.. carry ids 101..; the year is 200.
class CPersonTiesTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Date(200, 1);
    }
    CPersonData& P(int nRecord, int nStatus = person_status::kUnaffiliated, int nDistrict = 0)
    {
        return m_world.Person(nRecord, 100 + nRecord, nStatus, nDistrict);
    }
    // a and b of different families, the same age, with no ties at all.
    void Plain(CPersonData& a, CPersonData& b)
    {
        for (CPersonData* const p : {&a, &b}) {
            p->SetStatus(person_status::kUnaffiliated);
            p->SetDistrictId(0);
            p->SetLinkedPersons(0, 0);
            p->SetPartner(0);
            p->SetKinGroup(0);
            p->SetFamilyRank(0);
            p->SetPersonClass(0);
            p->SetGender(0);
            p->SetBirthYear(170);
        }
        a.SetFamilyId(1);
        b.SetFamilyId(2);
        m_world.World().SetFocusPersonId(0);
    }
};

TEST_F(CPersonTiesTest, CompatibilityGapIsTheDistanceOnACircleOf150)
{
    CPersonData& a = P(1);
    CPersonData& b = P(2);
    struct Case {
        int m_nA;
        int m_nB;
        int m_nGap;
    };
    const Case cases[] = {{0, 149, 1}, {0, 75, 75}, {10, 100, 60}, {100, 10, 60}, {5, 5, 0}, {0, 76, 74}};
    for (const Case& c : cases) {
        a.SetCompatibility(c.m_nA);
        b.SetCompatibility(c.m_nB);
        EXPECT_EQ(GetCompatibilityGap(&a, &b), c.m_nGap) << c.m_nA << " " << c.m_nB;
    }
    EXPECT_EQ(GetCompatibilityGap(&a, Root().GetPersonAt(0)), 0) << "invalid person";
}

TEST_F(CPersonTiesTest, KinshipPredicatesNameParentsGrandparentsSiblingsSpousesAndSwornSiblings)
{
    CPersonData& child = P(1);
    CPersonData& father = P(2);
    CPersonData& mother = P(3);
    CPersonData& grandfather = P(4);
    CPersonData& sister = P(5);
    CPersonData& stranger = P(6);
    child.SetLinkedPersons(102, 103);
    father.SetLinkedPersons(104, 0);
    sister.SetLinkedPersons(0, 103); // a half-sister through the mother
    father.SetPartner(103);
    child.SetKinGroup(106);
    stranger.SetKinGroup(106);

    EXPECT_TRUE(IsFirstLinkedPerson(&child, &father));
    EXPECT_FALSE(IsFirstLinkedPerson(&child, &mother));
    EXPECT_TRUE(IsSecondLinkedPerson(&child, &mother));
    EXPECT_TRUE(IsKinOf(&child, &mother));
    EXPECT_FALSE(IsKinOf(&mother, &child)) << "the child is no parent of the mother";
    EXPECT_TRUE(IsParentOf(&father, &child));
    EXPECT_TRUE(IsKinThroughLinkedPersons(&child, &grandfather));
    EXPECT_FALSE(IsKinThroughLinkedPersons(&child, &father)) << "a parent is no grandparent";
    EXPECT_TRUE(SharesLinkedPerson(&child, &sister));
    EXPECT_TRUE(RefersToPerson(&father, &mother));
    EXPECT_FALSE(RefersToPerson(&mother, &father)) << "only his own spouse word counts";
    EXPECT_TRUE(SharesKinGroup(&child, &stranger));

    // The same person is never his own kin, and empty words tie nobody.
    father.SetLinkedPersons(102, 0);
    father.SetPartner(102);
    father.SetKinGroup(102);
    const std::vector<std::pair<const char*, std::function<bool(const CPersonData*, const CPersonData*)>>> tests = {
        {"first parent", IsFirstLinkedPerson}, {"parent", IsKinOf},
        {"grandparent", IsKinThroughLinkedPersons}, {"sibling", SharesLinkedPerson},
        {"spouse", RefersToPerson}, {"sworn", SharesKinGroup},
        {"older", IsOlderThan}, {"younger", IsYoungerThan},
    };
    CPersonData& x = P(7);
    CPersonData& y = P(8);
    for (const auto& [pszName, test] : tests) {
        EXPECT_FALSE(test(&father, &father)) << pszName << " of himself";
        EXPECT_FALSE(test(&x, &y)) << pszName << " through empty words";
        EXPECT_FALSE(test(&x, Root().GetPersonAt(0))) << pszName << " of an invalid person";
    }
}

TEST_F(CPersonTiesTest, SeniorityAndJuniorityFollowTheirListsAndAreNotMirrorImages)
{
    CPersonData& a = P(1);
    CPersonData& b = P(2);
    CPersonData& c = P(3);
    m_world.Force(3);
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_setup;
        bool m_bSenior;
        bool m_bJunior;
    };
    const Case cases[] = {
        {"no tie at all", [] {}, false, false},
        {"a rules a rank-1 force",
         [&] {
             a.SetStatus(person_status::kRuler);
             a.SetDistrictId(3);
             Root().GetForce(3)->SetRankId(1);
         },
         true, false},
        {"a is the focus person, b a rank-1 ruler",
         [&] {
             m_world.World().SetFocusPersonId(101);
             b.SetStatus(person_status::kRuler);
             b.SetDistrictId(3);
             Root().GetForce(3)->SetRankId(1);
         },
         true, false},
        {"b is the focus person", [&] { m_world.World().SetFocusPersonId(102); }, false, true},
        {"b, a ruler of rank 2, is the focus person: a ruler counts by rank alone",
         [&] {
             m_world.World().SetFocusPersonId(102);
             b.SetStatus(person_status::kRuler);
             b.SetDistrictId(3);
             Root().GetForce(3)->SetRankId(2);
         },
         false, false},
        {"same family, a ranks higher", [&] { a.SetFamilyId(7), b.SetFamilyId(7), b.SetFamilyRank(2); }, true, false},
        {"same family, b ranks higher", [&] { a.SetFamilyId(7), b.SetFamilyId(7), a.SetFamilyRank(2); }, false, true},
        {"no family on either side, same rank and age: both senior, neither junior",
         [&] { a.SetFamilyId(0), b.SetFamilyId(0); }, true, false},
        {"same family and rank, a younger",
         [&] { a.SetFamilyId(7), b.SetFamilyId(7), a.SetBirthYear(180); }, false, true},
        {"sworn siblings, b the head, a younger",
         [&] { a.SetKinGroup(102), b.SetKinGroup(102), a.SetBirthYear(180); }, false, true},
        {"sworn siblings, a the head", [&] { a.SetKinGroup(101), b.SetKinGroup(101); }, true, false},
        {"sworn siblings under c, a younger", [&] { a.SetKinGroup(103), b.SetKinGroup(103), a.SetBirthYear(180); },
         false, true},
        {"a's spouse b has gender 1", [&] { a.SetPartner(102), b.SetGender(1); }, true, false},
        {"a's spouse b has gender 0", [&] { a.SetPartner(102); }, false, true},
        {"a is of class 15", [&] { a.SetPersonClass(15); }, true, false},
        {"a rules the force both serve",
         [&] { a.SetStatus(person_status::kRuler), a.SetDistrictId(3), b.SetStatus(4), b.SetDistrictId(3); }, true,
         false},
        {"b rules the force both serve",
         [&] { b.SetStatus(person_status::kRuler), b.SetDistrictId(3), a.SetStatus(4), a.SetDistrictId(3); }, false,
         true},
        {"a is b's second parent", [&] { b.SetLinkedPersons(0, 101); }, true, false},
        {"a is b's first parent: the first parent's side is not looked at", [&] { b.SetLinkedPersons(101, 0); },
         false, false},
        {"a is the parent of b's second parent c", [&] { b.SetLinkedPersons(0, 103), c.SetLinkedPersons(101, 0); },
         true, false},
        {"b is a's first parent", [&] { a.SetLinkedPersons(102, 0); }, false, true},
        {"b is the parent of a's second parent c", [&] { a.SetLinkedPersons(0, 103), c.SetLinkedPersons(0, 102); },
         false, true},
        {"b shares a parent with a's second parent c",
         [&] { a.SetLinkedPersons(0, 103), c.SetLinkedPersons(0, 109), b.SetLinkedPersons(0, 109); }, false, true},
    };
    for (const Case& testCase : cases) {
        Plain(a, b);
        c.SetLinkedPersons(0, 0);
        Root().GetForce(3)->SetRankId(0);
        testCase.m_setup();
        EXPECT_EQ(IsSeniorTo(&a, &b), testCase.m_bSenior) << testCase.m_pszWhy;
        EXPECT_EQ(IsJuniorTo(&a, &b), testCase.m_bJunior) << testCase.m_pszWhy;
    }
    Plain(a, b);
    a.SetFamilyId(0);
    b.SetFamilyId(0);
    EXPECT_TRUE(IsSeniorTo(&b, &a)) << "two persons without a family are each other's seniors";
    EXPECT_FALSE(IsSeniorTo(nullptr, &a));
}

TEST_F(CPersonTiesTest, CooperationTermsGiveTheBondLevel)
{
    CPersonData& a = P(1);
    CPersonData& b = P(2);
    CPersonData& parent = P(3);
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_setup;
        int m_nValue;
        int m_nLevel;
    };
    const Case cases[] = {
        {"nothing, gap 75", [] {}, 0, 2},
        {"nothing, gap 0: the compatibility term is 5", [&] { b.SetCompatibility(0); }, 5, 2},
        {"gap 22: 53 x 5 / 75 = 3.53 rounds to 4", [&] { b.SetCompatibility(22); }, 4, 2},
        {"gap 67: 0.53 rounds to 1", [&] { b.SetCompatibility(67); }, 1, 2},
        {"a dislikes b", [&] { a.SetDislikedPerson(0, 102); }, -20, 1},
        {"both dislike each other and are of one family: twice",
         [&] { a.SetDislikedPerson(0, 102), b.SetDislikedPerson(0, 101), a.SetFamilyId(4), b.SetFamilyId(4); }, -80,
         1},
        {"parent and child, gap 0", [&] { a.SetLinkedPersons(102, 0), b.SetCompatibility(0); }, 15, 3},
        {"siblings, gap 15",
         [&] { a.SetLinkedPersons(103, 0), b.SetLinkedPersons(103, 0), b.SetCompatibility(15); }, 14, 2},
        {"spouse", [&] { a.SetPartner(102); }, 40, 5},
        {"same family only", [&] { a.SetFamilyId(4), b.SetFamilyId(4); }, 5, 2},
        {"same family and siblings: the family term gives way",
         [&] { a.SetFamilyId(4), b.SetFamilyId(4), a.SetLinkedPersons(103, 0), b.SetLinkedPersons(103, 0); }, 10,
         2},
        {"a likes b", [&] { a.SetLikedPerson(0, 102); }, 20, 4},
        {"a likes his spouse: the liking counts twice, the spouse term not at all",
         [&] { a.SetLikedPerson(0, 102), a.SetPartner(102); }, 40, 5},
        {"sworn siblings who like each other: no spouse, parent, sibling or family terms",
         [&] {
             a.SetKinGroup(101), b.SetKinGroup(101), a.SetLikedPerson(0, 102), b.SetLikedPerson(0, 101);
             a.SetPartner(102), a.SetLinkedPersons(102, 0);
         },
         40 * 2 + 50, 5},
    };
    for (const Case& testCase : cases) {
        Plain(a, b);
        for (int n = 0; n < 8; ++n) a.SetLikedPerson(n, 0), a.SetDislikedPerson(n, 0), b.SetLikedPerson(n, 0),
            b.SetDislikedPerson(n, 0);
        a.SetCompatibility(0);
        b.SetCompatibility(75);
        testCase.m_setup();
        EXPECT_EQ(ComputeCooperationValue(&a, &b), testCase.m_nValue) << testCase.m_pszWhy;
        EXPECT_EQ(GetPersonBondLevel(&a, &b), testCase.m_nLevel) << testCase.m_pszWhy;
    }
    (void)parent;
    EXPECT_EQ(GetPersonBondLevel(&a, Root().GetPersonAt(0)), 1);
    EXPECT_EQ(ComputeCooperationValue(nullptr, &a), 0);
}

TEST_F(CPersonTiesTest, PersonalityEffectsSumSearchAndPickTheBest)
{
    CPersonData& person = P(1);
    m_world.Personality(1, 40, 10, 41, -5);
    m_world.Personality(2, 41, -3, 40, 30);
    m_world.Personality(3, 42, 7);
    person.SetPersonality(0, 1);
    person.SetPersonality(2, 2);
    person.SetPersonality(3, 1); // held twice: counts twice
    person.SetPersonality(4, 3);
    EXPECT_EQ(GetPersonalityEffectValue(&person, 40), 10 + 30 + 10);
    EXPECT_EQ(GetPersonalityEffectValue(&person, 41), -13);
    EXPECT_EQ(GetPersonalityEffectValue(&person, 99), 0);
    EXPECT_EQ(GetPersonalityEffectValue(Root().GetPersonAt(0), 40), 0);

    EXPECT_EQ(FindPersonalityWithEffect(&person, 41), Root().GetPersonality(1)) << "first in slot order";
    EXPECT_TRUE(HasPersonalityEffectKind(&person, 42));
    EXPECT_FALSE(HasPersonalityEffectKind(&person, 43));

    EXPECT_EQ(FindBestPersonalityForEffect(&person, 40), Root().GetPersonality(2));
    EXPECT_EQ(GetBestSlotEffectValue(&person, 40, -7), 30);
    EXPECT_EQ(FindBestPersonalityForEffect(&person, 41), nullptr) << "all values negative";
    EXPECT_EQ(GetBestSlotEffectValue(&person, 41, -7), -7);
    m_world.Personality(4, 42, 7);
    person.SetPersonality(5, 4);
    EXPECT_EQ(FindBestPersonalityForEffect(&person, 42), Root().GetPersonality(3)) << "the first of equals";
    m_world.Personality(5, 44, 0);
    person.SetPersonality(6, 5);
    EXPECT_EQ(FindBestPersonalityForEffect(&person, 44), Root().GetPersonality(5)) << "0 beats the start of -1";

    const int orders[] = {5, 0, 1, 2, 3, 4, 0};
    for (int nKind = 0; nKind <= 6; ++nKind) EXPECT_EQ(MapEffectKindToOrder(nKind), orders[nKind]) << nKind;
}

TEST_F(CPersonTiesTest, AbilityBonusScalesTheEffectiveAbility)
{
    CPersonData& person = P(1);
    m_world.Personality(1, 40, 20);
    person.SetPersonality(0, 1);
    person.SetAbility(0, 50);
    person.SetIllness(1); // effective ability 40
    EXPECT_EQ(GetAbilityWithPersonalityBonus(&person, 0, 40, 50), 40 + 40 * 20 * 50 / 100);
    EXPECT_EQ(GetAbilityWithPersonalityBonus(&person, 0, 41, 50), 40);
    EXPECT_EQ(GetAbilityWithPersonalityBonus(Root().GetPersonAt(0), 0, 40, 50), 0);
}

TEST_F(CPersonTiesTest, ListsAndPicks)
{
    CPersonData& father = P(1);
    CPersonData& first = P(2, person_status::kLastServing);
    CPersonData& second = P(3, 3);
    CPersonData& third = P(4, 3);
    P(5);
    first.SetLinkedPersons(101, 0);
    third.SetLinkedPersons(0, 101);
    second.SetLinkedPersons(109, 0);
    qlib::ptr_list<CPersonData*> list;
    list.AppendToSharedList(&father); // cleared first
    EXPECT_EQ(CollectChildren(&father, list), 2);
    EXPECT_EQ(std::vector<CPersonData*>(list.begin(), list.end()), (std::vector<CPersonData*>{&first, &third}));

    first.SetBirthYear(150);
    second.SetBirthYear(140);
    third.SetBirthYear(140);
    list.ClearSharedList();
    EXPECT_EQ(FindEldestPerson(list), nullptr);
    for (CPersonData* const p : {&first, &second, &third}) list.AppendToSharedList(p);
    EXPECT_EQ(FindEldestPerson(list), &second) << "the first of the equally old";

    second.SetAbility(0, 30);
    third.SetAbility(0, 30);
    EXPECT_EQ(FindLowestStatusPerson(list), &second) << "status 3 before 4; equal totals: the smaller id";
    third.SetAbility(1, 10);
    EXPECT_EQ(FindLowestStatusPerson(list), &third) << "the larger total";

    father.SetKinGroup(101);
    first.SetKinGroup(101);
    third.SetKinGroup(101);
    EXPECT_EQ(CollectSwornSiblings(&father, list), 2);
    EXPECT_EQ(CollectSwornSiblings(&second, list), 0) << "no group";
}

TEST_F(CPersonTiesTest, FreeForceSlotIsKeptForTheFamilyOrAmongTheOpenOnes)
{
    CPersonData& person = P(1);
    person.SetFamilyId(77);
    m_world.Force(38); // in use
    EXPECT_EQ(FindFreeForceSlot(&person), Root().GetForce(39)) << "the first unused open slot";
    Root().GetForce(12)->SetFamilyId(77);
    EXPECT_EQ(FindFreeForceSlot(&person), Root().GetForce(12)) << "kept for his family, earlier in the pool";
    Root().GetForce(47)->SetFamilyId(77);
    Root().GetForce(12)->SetFamilyId(0);
    EXPECT_EQ(FindFreeForceSlot(&person), Root().GetForce(39)) << "a special force is never free";
}

TEST_F(CPersonTiesTest, PruningDropsTiesToTheDeadOnly)
{
    CPersonData& person = P(1);
    CPersonData& spouse = P(2, person_status::kOutOfPlay);
    CPersonData& deadSworn = P(3, person_status::kOutOfPlay);
    CPersonData& livingSworn = P(4);
    CPersonData& liked = P(5);
    CPersonData& created = m_world.Person(6, 3001, person_status::kOutOfPlay, 0);
    person.SetStatus(person_status::kAppearedWithoutForce);
    person.SetPartner(102);
    spouse.SetPartner(101);
    for (CPersonData* const p : {&person, &deadSworn, &livingSworn}) p->SetKinGroup(103);
    person.SetLikedPerson(0, 102);
    person.SetLikedPerson(1, 105);
    person.SetLikedPerson(2, 3001);
    person.SetDislikedPerson(3, 103);
    (void)liked;
    (void)created;

    PruneDeadRelations(&person);
    EXPECT_EQ(person.GetPartner(), 0);
    EXPECT_EQ(spouse.GetPartner(), 0);
    EXPECT_EQ(deadSworn.GetKinGroup(), 0);
    EXPECT_EQ(livingSworn.GetKinGroup(), 0) << "a lone survivor loses the group";
    EXPECT_EQ(person.GetKinGroup(), 103) << "his own word is not rewritten";
    const int likedAfter[] = {105, 3001, 0};
    for (int n = 0; n < 3; ++n) EXPECT_EQ(person.GetLikedPerson(n), likedAfter[n]) << n;
    EXPECT_EQ(person.GetDislikedPerson(0), 0);
    EXPECT_EQ(person.GetDislikedPerson(3), 0);

    // Two survivors get the eldest as their head.
    CPersonData& elder = P(7);
    CPersonData& younger = P(8);
    CPersonData& dead = P(9, person_status::kOutOfPlay);
    elder.SetBirthYear(150);
    younger.SetBirthYear(160);
    for (CPersonData* const p : {&person, &elder, &younger, &dead}) p->SetKinGroup(109);
    PruneDeadRelations(&person);
    EXPECT_EQ(elder.GetKinGroup(), 107);
    EXPECT_EQ(younger.GetKinGroup(), 107);

    // A created person is left alone.
    created.SetStatus(person_status::kUnaffiliated);
    created.SetPartner(102);
    spouse.SetPartner(3001);
    PruneDeadRelations(&created);
    EXPECT_EQ(created.GetPartner(), 102);
}

} // namespace

namespace {

// Cities 1 and 2 are neighbours, city 3 lies apart; force 3 holds them.
class CPersonPlacesTest : public CPersonTiesTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CPersonTiesTest::SetUp());
        m_world.Force(3);
        for (int nCity = 1; nCity <= 3; ++nCity) m_world.City(nCity, 3, worldbuild::HexIdAt(20 * nCity, 20));
        Root().GetCity(2)->SetNeighbour(0, 1);
        Root().GetCity(1)->SetNeighbour(0, 2);
    }
    CPersonData& At(int nRecord, int nCity, int nStatus = person_status::kUnaffiliated, int nDistrict = 0)
    {
        CPersonData& person = P(nRecord, nStatus, nDistrict);
        person.SetHomeFoothold(worldbuild::kHomeCity, nCity);
        person.SetLocation(worldbuild::kHomeCity, nCity);
        return person;
    }
};

TEST_F(CPersonPlacesTest, RecommendationWantsANearbyWillingCompatiblePerson)
{
    CPersonData& founder = At(1, 1);
    CPersonData& other = At(2, 1);
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_setup;
        bool m_bRecommended;
    };
    const Case cases[] = {
        {"free, same city, gap 5", [] {}, true},
        {"undiscovered", [&] { other.SetStatus(person_status::kAppearedWithoutForce); }, true},
        {"captive", [&] { other.SetStatus(person_status::kCaptive); }, false},
        {"gap 20", [&] { other.SetCompatibility(25); }, false},
        {"gap 20 but likes him", [&] { other.SetCompatibility(25), other.SetLikedPerson(0, 101); }, true},
        {"he dislikes the other", [&] { founder.SetDislikedPerson(0, 102); }, false},
        {"the other dislikes him", [&] { other.SetDislikedPerson(0, 101); }, false},
        {"in the neighbouring city", [&] { other.SetLocation(worldbuild::kHomeCity, 2); }, false},
        {"in a city that is no neighbour", [&] { other.SetLocation(worldbuild::kHomeCity, 3); }, true},
        {"an officer at home, loyalty 75",
         [&] { other.SetStatus(person_status::kLastServing), other.SetDistrictId(3), other.SetAttachment(75); }, true},
        {"an officer at home, loyalty 76",
         [&] { other.SetStatus(person_status::kLastServing), other.SetDistrictId(3), other.SetAttachment(76); }, false},
        {"an officer away from home",
         [&] {
             other.SetStatus(person_status::kLastServing), other.SetDistrictId(3), other.SetAttachment(50);
             other.SetLocation(worldbuild::kHomeCity, 3);
         },
         false},
        {"a ruler", [&] { other.SetStatus(person_status::kRuler), other.SetDistrictId(3); }, false},
    };
    for (const Case& c : cases) {
        for (CPersonData* const p : {&founder, &other}) {
            p->SetLikedPerson(0, 0);
            p->SetDislikedPerson(0, 0);
            p->SetLocation(worldbuild::kHomeCity, 1);
            p->SetDistrictId(0);
        }
        other.SetStatus(person_status::kUnaffiliated);
        founder.SetCompatibility(0);
        other.SetCompatibility(5);
        c.m_setup();
        EXPECT_EQ(WouldRecommend(&founder, &other), c.m_bRecommended) << c.m_pszWhy;
    }
    EXPECT_FALSE(WouldRecommend(&founder, &founder));
}

TEST_F(CPersonPlacesTest, HomeCityPostsGovernedAreasAndFootholdEffects)
{
    CPersonData& governor = At(1, 1, 3, 3);
    CPersonData& holder = At(2, 1, person_status::kLastServing, 3);
    CCityData& city = *Root().GetCity(1);
    EXPECT_EQ(GetGovernedArea(&governor), nullptr);
    m_world.Area(10, 1, worldbuild::HexIdAt(21, 20));
    CAreaData& governed = m_world.Area(11, 1, worldbuild::HexIdAt(22, 20));
    governed.SetPerson(101);
    EXPECT_EQ(GetGovernedArea(&governor), &governed);
    EXPECT_TRUE(GovernsArea(&governor));
    governor.SetHomeFoothold(worldbuild::kHomeCity, 2);
    EXPECT_FALSE(GovernsArea(&governor)) << "an area of another city than his home";
    governor.SetHomeFoothold(worldbuild::kHomeCity, 1);

    city.SetFirstPostHolder(101);
    city.SetSecondPostHolder(102);
    EXPECT_TRUE(IsNamedByHomeCityFirstSlot(&governor));
    EXPECT_FALSE(IsNamedByHomeCity(&governor));
    EXPECT_TRUE(IsNamedByHomeCity(&holder));
    EXPECT_FALSE(IsNamedByHomeCityFirstSlot(&holder));

    m_world.Personality(1, 43, 5);
    EXPECT_FALSE(HasPersonWithPersonalityEffect(&city, 43, false));
    holder.SetPersonality(0, 1);
    EXPECT_TRUE(HasPersonWithPersonalityEffect(&city, 43, true));
    holder.SetLocation(worldbuild::kHomeCity, 2);
    EXPECT_FALSE(HasPersonWithPersonalityEffect(&city, 43, true)) << "away from home";
    EXPECT_TRUE(HasPersonWithPersonalityEffect(&city, 43, false));
    m_world.City(4, 0, worldbuild::HexIdAt(80, 20));
    EXPECT_FALSE(HasPersonWithPersonalityEffect(Root().GetCity(4), 43, false)) << "a foothold without a force";
}

TEST_F(CPersonPlacesTest, PolicyRatingTotalOverTheRulerAndTheOfficerGroups)
{
    CForceData& force = *Root().GetForce(3);
    m_world.Policy(2, {5}).SetValue(40);
    m_world.Policy(3, {6}).SetValue(25);
    CPersonData& ruler = *Root().FindPerson(worldbuild::kRulerIdBase + 3);
    ruler.SetPolicyId(2);
    CPersonData& first = At(1, 1, person_status::kLastServing, 3);
    CPersonData& second = At(2, 1, person_status::kLastServing, 3);
    first.SetPolicyId(3);
    second.SetPolicyId(3);
    second.SetPolicyBonus(5);
    force.SetGroupPerson(0, 2, 101);
    force.SetGroupPerson(4, 6, 102);
    force.SetGroupPerson(2, 0, 999); // nobody
    int nNear = 0;
    const int nExpected = ruler.GetPolicyRating(nNear, false) + first.GetPolicyRating(nNear, false) +
                          second.GetPolicyRating(nNear, false);
    EXPECT_GT(nExpected, 0);
    EXPECT_EQ(GetPolicyRatingTotal(&force), nExpected);
    EXPECT_EQ(GetPolicyRatingTotal(Root().GetForce(9)), 0);
    EXPECT_EQ(GetPolicy(&first), Root().GetPolicy(3));
    EXPECT_EQ(GetPersonPoolIndex(&first), 1);
}

} // namespace
