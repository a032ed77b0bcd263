#include "game/rules/persons/PersonExperience.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/PersonServices.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;
using worldbuild::SRuleCall;

constexpr int kRulerId = worldbuild::kRulerIdBase + 3;
constexpr std::uint32_t kNeverReached = 9'999'999;

// Force 3 with the officer 101; the growth table asks v x 100 experience to
// reach value v.
class CExperienceTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_pOfficer = &m_world.Person(1, 101, person_status::kLastServing, 3);
    }
    CPersonData& Officer() const { return *m_pOfficer; }
    std::array<std::uint32_t, 5> Experience(const CPersonData& person) const
    {
        std::array<std::uint32_t, 5> values{};
        for (int n = 0; n < 5; ++n) values[static_cast<std::size_t>(n)] = person.GetAbilityExperience(n);
        return values;
    }
    int LogPosition() const { return m_world.World().GetLogRingPosition(); }
    CPersonData* m_pOfficer = nullptr;
};

TEST_F(CExperienceTest, ExperienceClimbsTheGrowthTable)
{
    m_world.GrowthTable([](int nValue) { return static_cast<std::uint32_t>(nValue) * 100; });
    CPersonData& officer = Officer();
    officer.SetAbility(0, 10);
    GainAbilityExperience(&officer, 0, 1150);
    EXPECT_EQ(officer.GetAbility(0), 11) << "1100 reaches 11, 1200 is not reached";
    EXPECT_EQ(officer.GetAbilityExperience(0), 1150u);
    GainAbilityExperience(&officer, 0, 2000);
    EXPECT_EQ(officer.GetAbility(0), 31) << "several values at once";

    officer.SetAbility(1, 99);
    GainAbilityExperience(&officer, 1, 20000);
    EXPECT_EQ(officer.GetAbility(1), 100) << "passing two thresholds at 99 stops at 100";
    GainAbilityExperience(&officer, 1, 500);
    EXPECT_EQ(officer.GetAbilityExperience(1), 20000u) << "an ability at 100 gains nothing";

    officer.SetAbilityExperience(2, 9'999'990);
    GainAbilityExperience(&officer, 2, 100);
    EXPECT_EQ(officer.GetAbilityExperience(2), 9'999'999u) << "the counter is clamped";
    EXPECT_EQ(officer.GetAbility(2), 100);

    GainAbilityExperience(&officer, 5, 100);
    GainAbilityExperience(&officer, -1, 100);
    GainAbilityExperience(nullptr, 0, 100);
    GainAbilityExperience(Root().GetPersonAt(0), 0, 100);
}

TEST_F(CExperienceTest, PolicyAndPersonalityScaleTheGain)
{
    m_world.GrowthTable([](int) { return kNeverReached; });
    CPersonData& officer = Officer();
    m_world.Policy(4, {40});
    m_world.PolicyEffect(40, {50});
    Root().FindPerson(kRulerId)->SetPolicyId(4);
    Root().FindPerson(kRulerId)->SetPolicyBonus(1);
    m_world.Personality(1, 75, 20);
    m_world.Personality(2, 75, -70);
    GainAbilityExperience(&officer, 3, 100);
    EXPECT_EQ(officer.GetAbilityExperience(3), 150u) << "row 40 adds 50 %";
    officer.SetPersonality(0, 1);
    GainAbilityExperience(&officer, 3, 100);
    EXPECT_EQ(officer.GetAbilityExperience(3), 150u + 20 + 150) << "effect 75 adds 20 % of the amount";
    officer.SetPersonality(0, 2);
    officer.SetAbilityExperience(3, 0);
    GainAbilityExperience(&officer, 3, 100);
    EXPECT_EQ(officer.GetAbilityExperience(3), 80u) << "a negative effect lowers the gain";
    for (int nSlot = 1; nSlot <= 3; ++nSlot) officer.SetPersonality(nSlot, 2); // -280 %
    GainAbilityExperience(&officer, 3, 100);
    EXPECT_EQ(officer.GetAbilityExperience(3), 0u) << "the counter never goes below 0";

    // Without a force the amount is taken as it is; a special force gains
    // nothing.
    CPersonData& free = m_world.Person(2, 102, person_status::kUnaffiliated, 0);
    GainAbilityExperience(&free, 0, 100);
    EXPECT_EQ(free.GetAbilityExperience(0), 100u);
    for (const int nForce : {46, 50, 51}) {
        m_world.Force(nForce);
        CPersonData& special = m_world.Person(3, 103, person_status::kLastServing, nForce);
        GainAbilityExperience(&special, 0, 100);
        EXPECT_EQ(special.GetAbilityExperience(0), 0u) << nForce;
    }
}

TEST_F(CExperienceTest, OnlyThePlayersRisesAreAnnouncedOncePerCall)
{
    m_world.GrowthTable([](int nValue) { return static_cast<std::uint32_t>(nValue) * 100; });
    const worldbuild::CRecordingRuleDialogs dialogs;
    const worldbuild::CRecordingRulePresentation presentation;
    CPersonData& officer = Officer();
    officer.SetAbility(2, 10);

    int nLog = LogPosition();
    GainAbilityExperience(&officer, 2, 5000);
    EXPECT_EQ(officer.GetAbility(2), 50);
    EXPECT_TRUE(dialogs.Calls().empty()) << "not the player's force";
    EXPECT_TRUE(presentation.Calls().empty());
    EXPECT_EQ(LogPosition(), nLog);

    m_world.SetPlayerForce(3);
    GainAbilityExperience(&officer, 2, 2000);
    EXPECT_EQ(officer.GetAbility(2), 70);
    EXPECT_EQ(dialogs.ShownMessages(), std::vector<std::int32_t>{kMessageAbilityRose});
    EXPECT_EQ(presentation.Calls(), (std::vector<SRuleCall>{{"PlaySound", {kAbilityRoseSound, 48400}}}));
    EXPECT_EQ(LogPosition(), nLog + 1) << "one line for the whole rise";
    const CLogData& line = *Root().GetLog(LogPosition());
    EXPECT_EQ(line.GetPersonId(), 101);
    EXPECT_EQ(line.GetKind(), 0);

    nLog = LogPosition();
    GainAbilityExperience(&officer, 2, 50);
    EXPECT_EQ(officer.GetAbility(2), 70) << "no rise, no announcement";
    EXPECT_EQ(dialogs.ShownMessages().size(), 1u);
    EXPECT_EQ(LogPosition(), nLog);
}

TEST_F(CExperienceTest, WithoutGrowthTablesNoAbilityRises)
{
    CPersonData& officer = Officer();
    officer.SetAbility(0, 10);
    GainAbilityExperience(&officer, 0, 5000);
    EXPECT_EQ(officer.GetAbility(0), 10);
    EXPECT_EQ(officer.GetAbilityExperience(0), 5000u);
}

TEST_F(CExperienceTest, DeedsTurnIntoAbilitiesAndAmounts)
{
    m_world.GrowthTable([](int) { return kNeverReached; });
    CPersonData& officer = Officer();
    CPersonData& opponent = m_world.Person(2, 102, person_status::kLastServing, 3);
    CPersonData& worker = m_world.Person(3, 103, person_status::kLastServing, 3); // at home
    CArmyUnitData& unit = m_world.ArmyUnit(4, 101, HexIdAt(20, 20));
    officer.SetLocation(27, 4); // in the unit he leads
    CObjectData& object = m_world.MapObject(100, HexIdAt(21, 20), 2);
    using Gains = std::array<std::uint32_t, 5>;
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_deed;
        Gains m_gains;
        CPersonData* m_pSubject = nullptr; // the officer when null
    };
    const Case cases[] = {
        {"command, kind 0", [&] { GainUnitCommandExperience(&officer, 0, 33); }, {33, 0, 0, 0, 0}},
        {"command, kind 1", [&] { GainUnitCommandExperience(&officer, 1, 7); }, {7, 0, 0, 0, 0}},
        {"command, kind 2", [&] { GainUnitCommandExperience(&officer, 2, 99); }, {10, 0, 0, 0, 0}},
        {"command, kind 3", [&] { GainUnitCommandExperience(&officer, 3, 99); }, {50, 0, 0, 0, 0}},
        {"command, kind 4", [&] { GainUnitCommandExperience(&officer, 4, 99); }, {10, 0, 0, 0, 0}},
        {"command, kind 5", [&] { GainUnitCommandExperience(&officer, 5, 99); }, {0, 20, 0, 0, 0}},
        {"command, kind 6", [&] { GainUnitCommandExperience(&officer, 6, 99); }, {0, 0, 20, 0, 0}},
        {"command, kind 7", [&] { GainUnitCommandExperience(&officer, 7, 99); }, {0, 0, 0, 0, 0}},
        {"command of a unit being annihilated",
         [&] {
             Root().MarkArmyUnitForAnnihilation(&unit);
             GainUnitCommandExperience(&officer, 0, 33);
             Root().GetAnnihilatedArmyUnitList().ClearSharedList();
         },
         {0, 0, 0, 0, 0}},
        {"command without a unit", [&] { GainUnitCommandExperience(&opponent, 0, 33); }, {0, 0, 0, 0, 0}},
        {"construction completed on order 9",
         [&] { unit.SetOrderKind(9), object.SetObjectFlags(1), GainConstructionExperience(&officer, &object); },
         {0, 0, 0, 10, 0}},
        {"construction not completed",
         [&] { unit.SetOrderKind(9), object.SetObjectFlags(0), GainConstructionExperience(&officer, &object); },
         {0, 0, 0, 0, 0}},
        {"construction on another order",
         [&] { unit.SetOrderKind(8), object.SetObjectFlags(1), GainConstructionExperience(&officer, &object); },
         {0, 0, 0, 0, 0}},
        {"area work of kind 4", [&] { GainAreaWorkExperience(&worker, 4, 5); }, {2, 2, 0, 0, 0}, &worker},
        {"area work, kind 0..5",
         [&] {
             for (int nKind = 0; nKind <= 5; ++nKind) GainAreaWorkExperience(&worker, nKind, 1);
         },
         {2 + 2, 2 + 2 + 2, 2, 2, 0}, &worker},
        {"area work while engaged", [&] { worker.SetPersonFlags(1), GainAreaWorkExperience(&worker, 1, 5); },
         {0, 0, 0, 1, 0}, &worker},
        {"area work away from home", [&] { GainAreaWorkExperience(&officer, 1, 5); }, {0, 0, 0, 1, 0}},
        {"area work without a gain", [&] { GainAreaWorkExperience(&worker, 0, 0); }, {0, 0, 0, 0, 0}, &worker},
        {"area work of kind 6", [&] { GainAreaWorkExperience(&worker, 6, 5); }, {0, 0, 0, 0, 0}, &worker},
        {"command result kind 2, result 1", [&] { GainCommandResultExperience(&officer, 2, 1); }, {0, 0, 0, 0, 60}},
        {"command result kind 9, result 2", [&] { GainCommandResultExperience(&officer, 9, 2); }, {0, 0, 0, 10, 0}},
        {"command result kind 10, result 4", [&] { GainCommandResultExperience(&officer, 10, 4); }, {0, 0, 60, 0, 0}},
        {"command result out of range",
         [&] {
             GainCommandResultExperience(&officer, 1, 1);
             GainCommandResultExperience(&officer, 15, 1);
             GainCommandResultExperience(&officer, 2, 5);
             GainCommandResultExperience(&officer, 2, 0);
         },
         {0, 0, 0, 0, 0}},
        {"duel lost", [&] { GainDuelExperience(&officer, false, &opponent); }, {0, 50, 0, 0, 0}},
        {"duel won against a stronger opponent",
         [&] { opponent.SetAbility(1, 30), GainDuelExperience(&officer, true, &opponent); }, {0, 50 + 100 + 20, 0, 0, 0}},
        {"duel won against a much stronger one",
         [&] { opponent.SetAbility(1, 90), GainDuelExperience(&officer, true, &opponent); }, {0, 200, 0, 0, 0}},
        {"duel against nobody", [&] { GainDuelExperience(&officer, true, nullptr); }, {0, 0, 0, 0, 0}},
        {"charm of a unit leader", [&] { GainCharmExperience(&officer, 41); }, {0, 0, 0, 0, 20}},
        {"charm without a unit or area", [&] { GainCharmExperience(&opponent, 40); }, {0, 0, 0, 0, 0}},
        {"charm of nothing", [&] { GainCharmExperience(&officer, 0); }, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (CPersonData* const p : {&officer, &opponent, &worker}) {
            for (int n = 0; n < 5; ++n) p->SetAbilityExperience(n, 0);
            p->SetPersonFlags(0);
        }
        officer.SetAbility(1, 20);
        c.m_deed();
        EXPECT_EQ(Experience(c.m_pSubject ? *c.m_pSubject : officer), c.m_gains) << c.m_pszWhy;
    }

    // A governor of an area gains charm too.
    m_world.City(1, 3, HexIdAt(30, 30));
    m_world.Area(5, 1, HexIdAt(31, 30)).SetPerson(102);
    opponent.SetHomeFoothold(worldbuild::kHomeCity, 1);
    GainCharmExperience(&opponent, 40);
    EXPECT_EQ(opponent.GetAbilityExperience(4), 20u);
}

TEST_F(CExperienceTest, MeritCountsAbilitiesTacticsPersonalitiesAndPolicy)
{
    CPersonData& person = Officer();
    EXPECT_EQ(GetMerit(&person), 1000u) << "at least 1000";
    for (int n = 0; n < 5; ++n) person.SetAbility(n, 100);
    EXPECT_EQ(GetMerit(&person), 22500u) << "(3000 + 900 + 100 + 500) x 5";

    person.SetTacticsId(3, 40);
    EXPECT_EQ(GetMerit(&person), 22500u + 1000) << "a unique tactic";
    person.SetTacticsId(4, 41);
    EXPECT_EQ(GetMerit(&person), 22500u + 1000) << "counted once";
    person.SetTacticsId(3, 0);
    person.SetTacticsId(4, 30);
    EXPECT_EQ(GetMerit(&person), 22500u) << "tactics up to 30 are not unique";

    m_world.Personality(1, 15, 5).SetGrade(3);
    m_world.Personality(2, 16, 5).SetGrade(3);
    person.SetPersonality(0, 1);
    person.SetPersonality(1, 2);
    EXPECT_EQ(GetMerit(&person), 22500u + 1000 + 3000) << "two of grade 3, and an effect of kind 15";

    m_world.Policy(3, {1}).SetFlags(1);
    person.SetPolicyId(3);
    EXPECT_EQ(GetMerit(&person), 22500u + 1000 + 3000 + 1000);
    EXPECT_EQ(GetMerit(nullptr), 0u);

    for (int n = 0; n < 5; ++n) person.SetAbility(n, 0);
    person.SetAbility(0, 90);
    person.SetAbility(1, 70);
    EXPECT_EQ(GetMerit(&person), static_cast<std::uint32_t>((180 + 20 + 20 + 200 + 200 + 160) * 5 + 3000));
}

} // namespace
