#include "game/rules/persons/Adviser.h"

#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kPlayer = 3;
constexpr int kOther = 5;

// The player's force 3 with its main district; officers 101.. of equal
// abilities stand in city 1.
class AdviserTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(kPlayer);
        m_world.Force(kOther);
        m_world.SetPlayerForce(kPlayer);
        m_world.City(1, kPlayer, HexIdAt(10, 10));
        m_world.Date(200, 1, 1);
        Root().FindPerson(worldbuild::kRulerIdBase + kPlayer)->SetBirthYear(150);
        // The placeholders are records of the person-id table.
        m_world.Person(1200, adviser::kNarratorId, person_status::kOfficer, 0);
        m_world.Person(1201, adviser::kNobodyId, person_status::kOfficer, 0);
    }
    CPersonData& Officer(int nId, int nDistrict = kPlayer)
    {
        CPersonData& person = m_world.Person(nId, nId, person_status::kOfficer, nDistrict);
        person.SetLocation(worldbuild::kHomeCity, 1);
        for (int n = 0; n < 5; ++n) person.SetAbility(n, 50);
        person.SetEntryYear(190);
        person.SetBirthYear(170); // younger than the ruler, so not senior to him
        return person;
    }
    CDistrictData& District(int nId) const { return *Root().GetDistrict(nId); }
    int Adviser(int nDistrict, const qlib::ptr_list<CPersonData*>* pExcluded = nullptr) const
    {
        const CPersonData* const pAdviser = CollectForcePersons(&District(nDistrict), pExcluded);
        return pAdviser ? pAdviser->GetPersonId() : -1;
    }
};

TEST_F(AdviserTest, ADistrictOfAnotherForceHasTheNarrator)
{
    Officer(201, kOther);
    Root().GetForce(kOther)->SetStrategist(201);
    EXPECT_EQ(Adviser(kOther), adviser::kNarratorId);
    EXPECT_EQ(CollectForcePersons(nullptr, nullptr)->GetPersonId(), adviser::kNarratorId);
}

TEST_F(AdviserTest, TheDesignatedPersonUnlessExcluded)
{
    Officer(101).SetAbility(2, 90);
    Officer(102);
    Root().GetForce(kPlayer)->SetStrategist(102);
    EXPECT_EQ(Adviser(kPlayer), 102);

    qlib::ptr_list<CPersonData*> excluded;
    excluded.AppendToSharedList(Root().FindPerson(102));
    EXPECT_EQ(Adviser(kPlayer, &excluded), 101);
}

TEST_F(AdviserTest, CandidatesRankByAbilitiesThenEntryYearThenId)
{
    struct Case {
        const char* m_pszWhy;
        int m_nAbility2, m_nAbility3, m_nEntryYear; // of person 102; 101 has 50, 50, 190
        int m_nExpected;
    };
    const Case cases[] = {
        {"all equal: the smaller id", 50, 50, 190, 101},
        {"the larger ability 2", 51, 10, 199, 102},
        {"equal ability 2, the larger ability 3", 50, 51, 199, 102},
        {"equal abilities, the earlier entry", 50, 50, 189, 102},
        {"equal abilities, the later entry loses", 50, 50, 191, 101},
    };
    Officer(101);
    for (const Case& c : cases) {
        CPersonData& other = Officer(102);
        other.SetAbility(2, c.m_nAbility2);
        other.SetAbility(3, c.m_nAbility3);
        other.SetEntryYear(c.m_nEntryYear);
        EXPECT_EQ(Adviser(kPlayer), c.m_nExpected) << c.m_pszWhy;
    }
}

TEST_F(AdviserTest, NobodyButRulersAndUnitMembersGivesThePlaceholder)
{
    Officer(101).SetLocation(static_cast<int>(ELocationType::ArmyUnit), 4);
    EXPECT_EQ(Adviser(kPlayer), adviser::kNobodyId);
    Officer(102);
    EXPECT_EQ(Adviser(kPlayer), 102);
}

// --- The discovery hint ---

class HintTest : public AdviserTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AdviserTest::SetUp());
        m_pArea = &m_world.Area(1, 1, HexIdAt(10, 12));
        Hex(HexIdAt(10, 12)).SetForceId(kPlayer);
        m_pOtherArea = &m_world.Area(2, 1, HexIdAt(14, 12));
        Hex(HexIdAt(14, 12)).SetForceId(kOther);
        m_result.emplace();
    }
    void TearDown() override
    {
        m_result.reset();
        AdviserTest::TearDown();
    }
    void UndiscoveredIn(int nId, int nArea)
    {
        CPersonData& person = m_world.Person(nId, nId, person_status::kAppearedWithoutForce, 0);
        person.SetLocation(static_cast<int>(ELocationType::Area), nArea);
    }
    void ItemLyingIn(int nItem, int nArea)
    {
        CItemData& item = *Root().GetItem(nItem);
        item.SetHolderFields(0, CItemData::kHeldByArmyUnit);
        item.SetHolderArmyUnit(nArea);
    }

    CAreaData* m_pArea = nullptr;
    CAreaData* m_pOtherArea = nullptr;
    // Built after the world's list pools, as every shared list must be.
    std::optional<qlib::ptr_list<CAreaData*>> m_result;
    int m_nPerson = -1;
    int m_nItem = -1;
    int m_nTreasure = -1;
};

TEST_F(HintTest, APersonOutranksAnItemInTheSameArea)
{
    UndiscoveredIn(301, 1);
    ItemLyingIn(7, 1);
    EXPECT_EQ(ChooseHintArea(*m_result, m_nPerson, m_nItem, m_nTreasure), m_pArea);
    EXPECT_EQ(m_nPerson, 1);
    EXPECT_EQ(m_nItem, 0);
    EXPECT_EQ(m_nTreasure, 0);
    EXPECT_EQ(m_result->Size(), 1u);
}

TEST_F(HintTest, AnItemOutranksAGemAndAreasOfOtherForcesDoNotCount)
{
    ItemLyingIn(7, 1);
    Root().GetGem(2)->SetSlot(0, 1, 1, 3);
    UndiscoveredIn(301, 2); // another force's area
    Root().GetGem(3)->SetSlot(1, 2, 1, 3);
    EXPECT_EQ(ChooseHintArea(*m_result, m_nPerson, m_nItem, m_nTreasure), m_pArea);
    EXPECT_EQ(m_nItem, 1);
    EXPECT_EQ(m_nPerson, 0);
    EXPECT_EQ(m_nTreasure, 0);
    EXPECT_EQ(m_result->Size(), 1u);
}

TEST_F(HintTest, AGemSlotCountsOnlyWhileItsFlagIsSet)
{
    Root().GetGem(2)->SetSlot(0, 1, 0, 3);
    EXPECT_EQ(ChooseHintArea(*m_result, m_nPerson, m_nItem, m_nTreasure), nullptr);
    Root().GetGem(2)->SetSlot(0, 1, 1, 3);
    EXPECT_EQ(ChooseHintArea(*m_result, m_nPerson, m_nItem, m_nTreasure), m_pArea);
    EXPECT_EQ(m_nTreasure, 1);
}

TEST_F(HintTest, NothingToFindGivesNullWithoutADraw)
{
    ASSERT_TRUE(QueueForcedRandomResult(0));
    m_result->AppendToSharedList(m_pArea); // cleared first
    EXPECT_EQ(ChooseHintArea(*m_result, m_nPerson, m_nItem, m_nTreasure), nullptr);
    EXPECT_TRUE(m_result->IsEmpty());
    EXPECT_EQ(m_nPerson + m_nItem + m_nTreasure, 0);
    EXPECT_EQ(CountForcedRandomResults(), 1);
    ClearForcedRandomResults();

    m_world.SetPlayerForce(0);
    UndiscoveredIn(301, 1);
    EXPECT_EQ(ChooseHintArea(*m_result, m_nPerson, m_nItem, m_nTreasure), nullptr);
}

} // namespace
