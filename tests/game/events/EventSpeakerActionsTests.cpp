#include "game/data/archive/WorldData.h"
#include "tests/support/EventActionTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum : std::int32_t {
    kChangeVassalForce = 93,
    kMilitaryRepresentative = 127,
    kPersonnelRepresentative = 131,
    kTargetForceByPerson = 132,
    kSearchCity1 = 133,
    kSearchCity2 = 134,
    kSelectSpeaker1 = 135,
    kSelectSpeaker2 = 136,
    kSpeakerByIllness = 167,
    kSpeakerByLifeFlag = 169,
    kSetSpeaker = 172,
    kTargetCitiesBySoldiers = 214,
    kSpeakersByParam = 239,
    kSpeakerByEmployment = 240,
};

class EventSpeakerActionsTest : public worldbuild::CEventActionTest {
protected:
    int Speaker(int n) const
    {
        const CPersonData* const pPerson = m_work.GetSlot<CPersonData>(CEventWorkState::SpeakerSlot(n));
        return pPerson ? pPerson->GetPersonId() : 0;
    }
    int SlotCity(int nSlot) const
    {
        const CCityData* const pCity = m_work.GetSlot<CCityData>(nSlot);
        return pCity ? pCity->GetId() : 0;
    }
    int SlotForce(int nSlot) const
    {
        const CForceData* const pForce = m_work.GetSlot<CForceData>(nSlot);
        return pForce ? pForce->GetId() : 0;
    }
    std::vector<int> ListedPersons() const
    {
        std::vector<int> ids;
        for (const CPersonData* pPerson : m_work.m_persons) ids.push_back(pPerson->GetPersonId());
        return ids;
    }
    // An officer of force 3 with ability 0 and loyalty.
    CPersonData& AddOfficer(int nId, int nAbility0, int nLoyalty = 50)
    {
        CPersonData& person = AddPerson(nId, person_status::kOfficer, Person(Ruler(3)).GetDistrictId());
        person.SetAbility(0, nAbility0);
        person.SetAttachment(nLoyalty);
        return person;
    }
};

TEST_F(EventSpeakerActionsTest, SetSpeakerNeedsAValidPersonAndNumber)
{
    EXPECT_EQ(Run(kSetSpeaker, {Ruler(4), 3}), 1);
    EXPECT_EQ(Speaker(3), Ruler(4));
    for (const std::int32_t n : {0, 6, -1}) {
        EXPECT_EQ(Run(kSetSpeaker, {Ruler(5), n}), 1);
        for (int m = 1; m <= 5; ++m) EXPECT_NE(Speaker(m), Ruler(5)) << n;
    }
    EXPECT_EQ(Run(kSetSpeaker, {9999, 3}), 1);
    EXPECT_EQ(Speaker(3), Ruler(4)) << "a failed selection keeps the slot";
}

TEST_F(EventSpeakerActionsTest, SpeakersFromTheSortedPersonList)
{
    AddOfficer(300, 80); // A
    AddOfficer(301, 60); // B
    ListPersons({301, 300});
    // A6 outside 1..6: not even the sort.
    for (const std::int32_t nParam : {0, 7}) {
        EXPECT_EQ(Run(kSpeakersByParam, {3, 0, 1, 0, 0, 0, nParam}), 1);
        EXPECT_EQ(ListedPersons(), (std::vector<int>{301, 300}));
        EXPECT_EQ(Speaker(3), 0);
    }
    EXPECT_EQ(Run(kSpeakersByParam, {3, 0, 1, 0, 0, 0, 1}), 1);
    EXPECT_EQ(Speaker(3), 300);
    EXPECT_EQ(Speaker(1), 301);
    EXPECT_EQ(ListedPersons(), (std::vector<int>{300, 301})) << "the list stays sorted";

    // More speakers than persons: the walk ends with the list.
    EXPECT_EQ(Run(kSpeakersByParam, {5, 4, 2, 0, 0, 0, 6}), 1);
    EXPECT_EQ(Speaker(5), 300);
    EXPECT_EQ(Speaker(4), 301);
    EXPECT_EQ(Speaker(2), 0);
}

TEST_F(EventSpeakerActionsTest, NewestAndLeastLoyalSpeaker)
{
    m_world.Date(200, 1);
    AddOfficer(300, 50, 10).SetEntryYear(190); // settled, least loyal
    AddOfficer(301, 50, 70).SetEntryYear(198); // newcomer
    AddOfficer(302, 50, 40).SetEntryYear(197); // newcomer, less loyal
    AddOfficer(303, 50, 40).SetEntryYear(199); // newcomer, as loyal, higher id
    ListPersons({300, 301, 302, 303});
    EXPECT_EQ(Run(kSpeakerByEmployment, {6}), 1);
    EXPECT_EQ(Speaker(1), 0);
    EXPECT_EQ(Run(kSpeakerByEmployment, {2}), 1);
    EXPECT_EQ(Speaker(2), 303);
    ListPersons({300, 301});
    EXPECT_EQ(Run(kSpeakerByEmployment, {2}), 1);
    EXPECT_EQ(Speaker(2), 301);
    m_work.m_persons.ClearSharedList();
    EXPECT_EQ(Run(kSpeakerByEmployment, {2}), 1);
    EXPECT_EQ(Speaker(2), 301) << "an empty list keeps the slot";
}

TEST_F(EventSpeakerActionsTest, SpeakersDrawnAmongThePlayersOfficers)
{
    m_world.Date(200, 1);
    AddOfficer(300, 50);
    EXPECT_EQ(Run(kSpeakerByIllness, {}), 1);
    EXPECT_EQ(Speaker(1), 0) << "no ill officer";
    Person(300).SetIllness(2);
    EXPECT_EQ(Run(kSpeakerByIllness, {}), 1);
    EXPECT_EQ(Speaker(1), 300);

    m_work.Init();
    Person(300).SetLifespanYear(250);
    Person(Ruler(3)).SetLifespanYear(250);
    AddOfficer(301, 50).SetLifespanYear(201);
    AddOfficer(302, 50).SetLifespanYear(200);
    Person(302).SetPersonFlags(CPersonData::kFlagLifeEventShown);
    EXPECT_EQ(Run(kSpeakerByLifeFlag, {}), 1);
    EXPECT_EQ(Speaker(1), 0) << "one not yet due, one already shown";
    Person(301).SetLifespanYear(199);
    EXPECT_EQ(Run(kSpeakerByLifeFlag, {}), 1);
    EXPECT_EQ(Speaker(1), 301);
}

TEST_F(EventSpeakerActionsTest, GovernmentRepresentatives)
{
    AddOfficer(300, 0);
    AddOfficer(301, 70);
    AddOfficer(302, 70);
    AddOfficer(303, 90);
    Force(3).SetGroupPerson(0, 0, 300);
    Force(3).SetGroupPerson(0, 1, 301);
    Force(3).SetGroupPerson(0, 2, 302);
    EXPECT_EQ(Run(kMilitaryRepresentative, {}), 1);
    EXPECT_EQ(Speaker(1), 301) << "the first of equals; 303 is in no group";

    // Group 4, ability 4, speaker 5.
    EXPECT_EQ(Run(kPersonnelRepresentative, {}), 1);
    EXPECT_EQ(Speaker(5), 0) << "an empty group";
    Person(300).SetAbility(4, 10);
    Force(3).SetGroupPerson(4, 0, 300);
    Person(303).SetAbility(4, 40);
    Force(3).SetGroupPerson(4, 1, 303);
    EXPECT_EQ(Run(kPersonnelRepresentative, {}), 1);
    EXPECT_EQ(Speaker(5), 303);
}

TEST_F(EventSpeakerActionsTest, SpeakersOfAForceNeverRepeat)
{
    AddOfficer(300, 80);
    AddOfficer(301, 60);
    // A7 = 1: the highest ability 0 among the force's persons (not the
    // ruler).
    EXPECT_EQ(Run(kSelectSpeaker1, {Ruler(3), 0, 0, 0, 0, 0, 0, 1}), 1);
    EXPECT_EQ(Speaker(1), 300);
    EXPECT_EQ(Run(kSelectSpeaker2, {Ruler(3), 300, 0, 0, 0, 0, 0, 1}), 1);
    EXPECT_EQ(Speaker(2), 301) << "speaker 1 is passed over, named or found";
    EXPECT_EQ(Run(kSelectSpeaker2, {Ruler(3), 0, 0, 0, 0, 0, 0, 0}), 1);
    EXPECT_EQ(Speaker(2), 301) << "nobody found keeps the slot";
}

TEST_F(EventSpeakerActionsTest, TargetForceOfAPerson)
{
    struct Case {
        std::int32_t n;
        int m_nSlot; // -1: nothing is written
    };
    for (const Case c : {Case{2, 20}, Case{5, 17}, Case{-7, 29}, Case{6, -1}, Case{-8, -1}}) {
        m_work.Init();
        EXPECT_EQ(Run(kTargetForceByPerson, {Ruler(4), c.n}), 1);
        for (int nSlot = 0; nSlot < CEventWorkState::kSlotCount; ++nSlot)
            EXPECT_EQ(SlotForce(nSlot), nSlot == c.m_nSlot ? 4 : 0) << c.n << " slot " << nSlot;
    }
    m_work.Init();
    AddPerson(300, person_status::kUnaffiliated, 0);
    EXPECT_EQ(Run(kTargetForceByPerson, {300, 1}), 1);
    EXPECT_EQ(SlotForce(21), 0) << "a person of no force";
}

TEST_F(EventSpeakerActionsTest, CitiesBySoldiers)
{
    City(2).SetSoldiers(500);
    City(3).SetSoldiers(500);
    City(1).SetSoldiers(900);
    EXPECT_EQ(Run(kSearchCity1, {Ruler(4)}), 1);
    EXPECT_EQ(SlotCity(CEventWorkState::kSearchCitySlotB), 2) << "equal soldiers: the lower id";
    EXPECT_EQ(Run(kSearchCity2, {Ruler(4)}), 1);
    EXPECT_EQ(SlotCity(CEventWorkState::kSearchCitySlotA), 3);
    EXPECT_EQ(Run(kSearchCity2, {Ruler(4), 2}), 1);
    EXPECT_EQ(SlotCity(CEventWorkState::kSearchCitySlotA), 3) << "the first search's city is passed over";

    ListCities({3, 1, 2});
    EXPECT_EQ(Run(kTargetCitiesBySoldiers, {1, 9, 2, 3, 0}), 1);
    EXPECT_EQ(SlotCity(CEventWorkState::TargetCitySlot(1)), 1);
    EXPECT_EQ(SlotCity(CEventWorkState::TargetCitySlot(2)), 2);
    EXPECT_EQ(SlotCity(CEventWorkState::TargetCitySlot(3)), 3);
    m_work.m_cities.ClearSharedList();
    EXPECT_EQ(Run(kTargetCitiesBySoldiers, {4}), 1);
    EXPECT_EQ(SlotCity(CEventWorkState::TargetCitySlot(4)), 0);
}

TEST_F(EventSpeakerActionsTest, VassalForceResolvesTheAdvisorsAgain)
{
    m_work.m_pOwnForce = &Force(3);
    m_work.m_advisors[0] = &Person(Ruler(3));
    EXPECT_EQ(Run(kChangeVassalForce, {Ruler(4)}), 1);
    EXPECT_EQ(m_work.m_pOwnForce, &Force(4));
    EXPECT_EQ(m_work.GetAdvisor(1), nullptr);
    EXPECT_EQ(Run(kChangeVassalForce, {9999}), 1);
    ASSERT_NE(m_work.m_pOwnForce, nullptr);
    EXPECT_FALSE(IsValidRecord(m_work.m_pOwnForce)) << "the none force";
}

} // namespace
