#include "game/app/flow/PersonOrder.h"
#include "game/data/records/PersonData.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PersonOrderTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
    }
    // A person whose first ability is nAbility (the other four count 1 each).
    CPersonData& PersonWithAbility(int nId, int nAbility)
    {
        CPersonData& person = m_world.Person(nId, nId, 4, 3);
        person.SetAbility(0, nAbility);
        return person;
    }
    static std::vector<int> Ids(const qlib::ptr_list<CPersonData*>& list)
    {
        std::vector<int> ids;
        for (CPersonData* const p : list) ids.push_back(p->GetPersonId());
        return ids;
    }
};

TEST_F(PersonOrderTest, StrongestFirstAndEqualSumsKeepTheirOrder)
{
    qlib::ptr_list<CPersonData*> persons;
    const int kAbilities[][2] = {{200, 10}, {201, 30}, {202, 30}, {203, 50}, {204, 10}, {205, 30}};
    for (const auto& row : kAbilities) persons.AppendToSharedList(&PersonWithAbility(row[0], row[1]));
    SortPersonListByAbility(persons);
    EXPECT_EQ(Ids(persons), (std::vector<int>{203, 201, 202, 205, 200, 204}));
    EXPECT_EQ(persons.GetLast()->GetPersonId(), 204);
    SortPersonListByAbility(persons);
    EXPECT_EQ(Ids(persons), (std::vector<int>{203, 201, 202, 205, 200, 204})) << "sorting again changes nothing";
}

TEST_F(PersonOrderTest, EmptyAndSingleListsAreUnchanged)
{
    qlib::ptr_list<CPersonData*> none;
    SortPersonListByAbility(none);
    EXPECT_TRUE(none.IsEmpty());
    qlib::ptr_list<CPersonData*> one;
    one.AppendToSharedList(&PersonWithAbility(210, 40));
    SortPersonListByAbility(one);
    EXPECT_EQ(Ids(one), (std::vector<int>{210}));
}

TEST_F(PersonOrderTest, PersonalitiesAreCountedBySlotsHoldingAnId)
{
    CPersonData& person = PersonWithAbility(220, 10);
    EXPECT_EQ(person.CountPersonalities(), 0);
    person.SetPersonality(0, 5);
    person.SetPersonality(8, 7);
    EXPECT_EQ(person.CountPersonalities(), 2);
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) person.SetPersonality(nSlot, 10 + nSlot);
    EXPECT_EQ(person.CountPersonalities(), 9);
    person.SetPersonality(4, 0);
    EXPECT_EQ(person.CountPersonalities(), 8);
}

} // namespace
