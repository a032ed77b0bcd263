#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/CmdAction.h"
#include "game/events/EventScript.h"
#include "game/services/environment/GameSystemData.h"
#include "tests/support/EventActionTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using worldbuild::HexIdAt;

enum : std::int32_t {
    kChangeEmperor = 112,
    kMoveEmperor = 113,
    kInvalidateEmperor = 114,
    kNewForce = 115,
    kDestructForce = 116,
    kSurrenderForce = 117,
    kChangeForceLord = 118,
    kChangeStrategist = 119,
    kGiveRank = 120,
    kAddExperience = 121,
    kAddMorale = 122,
    kChangeFriendship = 123,
    kChangeFriendshipDegree = 124,
    kSetAlliance = 125,
    kDestroyAlliance = 126,
    kDestroyCoalition = 137,
    kCoalitionFriendship = 138,
    kAbsentUnit = 171,
    kFormCoalition = 186,
    kEndAbsentUnit = 245,
    kAnnihilate = 250,
    kEndAbsentUnitByForce = 252,
};

class EventForceActionsTest : public worldbuild::CEventActionTest {
protected:
    CWorldData& World() const { return m_world.World(); }
};

TEST_F(EventForceActionsTest, EmperorIsNamedMovedAndDies)
{
    EXPECT_EQ(Run(kChangeEmperor, {9999}), 1);
    EXPECT_EQ(World().GetFocusPersonId(), 0);
    // Without an emperor, moving and invalidating do nothing.
    EXPECT_EQ(Run(kMoveEmperor, {2}), 1);
    EXPECT_EQ(Run(kInvalidateEmperor, {}), 1);
    EXPECT_FALSE(m_dialogs.AnyShown());

    CPersonData& emperor = AddPerson(300, person_status::kOfficer, Person(Ruler(3)).GetDistrictId());
    emperor.SetHomeFootholdId(1);
    EXPECT_EQ(Run(kChangeEmperor, {300}), 1);
    EXPECT_EQ(World().GetFocusPersonId(), 300);

    EXPECT_EQ(Run(kMoveEmperor, {52}), 1) << "gate 1";
    EXPECT_EQ(emperor.GetHomeFootholdId(), 52);
    EXPECT_EQ(emperor.GetLocationType(), ELocationType::Gate);
    EXPECT_EQ(emperor.GetLocationCode(), 52);
    EXPECT_EQ(Run(kMoveEmperor, {2}), 1);
    EXPECT_EQ(emperor.GetHomeFootholdId(), 2);
    EXPECT_EQ(emperor.GetLocationType(), ELocationType::City);
    EXPECT_EQ(emperor.GetLocationCode(), 2);
    EXPECT_EQ(Run(kMoveEmperor, {9999}), 1);
    EXPECT_EQ(emperor.GetHomeFootholdId(), 2);

    // His death is told like any death of the player's officers.
    emperor.SetHomeFootholdId(1);
    EXPECT_EQ(Run(kInvalidateEmperor, {}), 1);
    EXPECT_EQ(emperor.GetStatus(), person_status::kOutOfPlay);
    EXPECT_EQ(World().GetFocusPersonId(), 0);
    EXPECT_TRUE(m_dialogs.AnyShown());
    EXPECT_TRUE(m_dialogs.NoneSilenced());
}

TEST_F(EventForceActionsTest, ForcesNeedValidArguments)
{
    AddPerson(300, person_status::kUnaffiliated, 0);
    for (const std::vector<std::int32_t>& args : std::vector<std::vector<std::int32_t>>{{300, 0}, {9999, 1}, {300, 1}})
        EXPECT_EQ(Run(kNewForce, args), 1);
    // Only the valid person and city found a force: he seizes city 1.
    EXPECT_NE(Person(300).GetForceId(), 0);
    EXPECT_EQ(City(1).GetForceId(), Person(300).GetForceId());

    EXPECT_EQ(Run(kSurrenderForce, {Ruler(3), 9999}), 1);
    EXPECT_EQ(Run(kSurrenderForce, {Ruler(3), Ruler(5)}), 1);
    EXPECT_FALSE(IsEventSuppressionOn()) << "the silence ends with the surrender";

    EXPECT_EQ(Run(kDestructForce, {Ruler(4), 9999}), 1);
    EXPECT_TRUE(Force(4).IsValid());
}

TEST_F(EventForceActionsTest, DestructionIsToldUnsilenced)
{
    EXPECT_EQ(Run(kDestructForce, {Ruler(4), Ruler(3)}), 1);
    EXPECT_FALSE(Force(4).IsValid());
    EXPECT_TRUE(m_dialogs.NoneSilenced());
}

TEST_F(EventForceActionsTest, RulerAndStrategistChange)
{
    const int nDistrict = Person(Ruler(4)).GetDistrictId();
    AddPerson(300, person_status::kOfficer, nDistrict);
    EXPECT_EQ(Run(kChangeForceLord, {Ruler(4), 9999}), 1);
    EXPECT_EQ(Force(4).GetRulerId(), Ruler(4));
    EXPECT_EQ(Run(kChangeForceLord, {Ruler(4), 300}), 1);
    EXPECT_EQ(Force(4).GetRulerId(), 300);
    EXPECT_EQ(Person(300).GetStatus(), person_status::kRuler);

    AddPerson(301, person_status::kOfficer, Person(Ruler(3)).GetDistrictId());
    EXPECT_EQ(Run(kChangeStrategist, {Ruler(3), 301}), 1);
    EXPECT_EQ(Force(3).GetStrategist(), 301);
    EXPECT_EQ(Run(kChangeStrategist, {9999, 9999}), 1);
    EXPECT_EQ(Force(3).GetStrategist(), 301) << "an invalid force";
    EXPECT_EQ(Run(kChangeStrategist, {Ruler(3), 9999}), 1);
    EXPECT_EQ(Force(3).GetStrategist(), 0) << "an invalid person clears the strategist";
}

TEST_F(EventForceActionsTest, RankGiftOfThePlayersForceIsRecorded)
{
    GameSystemData& config = GetSystemConfig();
    constexpr int kRank1Gift = 24;
    const bool bWasUnlocked = config.IsUnlocked(kRank1Gift);
    AchievementBook::Unlock(config, kRank1Gift, false);
    EXPECT_EQ(Run(kGiveRank, {Ruler(4), 1, 0}), 1);
    EXPECT_FALSE(config.IsUnlocked(kRank1Gift)) << "not the player's force";
    EXPECT_EQ(Run(kGiveRank, {Ruler(3), 1, 0}), 1);
    EXPECT_TRUE(config.IsUnlocked(kRank1Gift) || !IsAchievementGateOpen());
    EXPECT_FALSE(IsEventSuppressionOn());
    AchievementBook::Unlock(config, kRank1Gift, bWasUnlocked);
}

// Records, at each refresh of the force colours (which founding a kingdom
// asks for), whether the event catalogue's suppression flag was on.
class CColourRefreshWatch final : public IRulePresentation {
public:
    void RefreshForceColours() override { m_silenced.push_back(IsEventSuppressionOn()); }
    std::vector<bool> m_silenced;

private:
    worldbuild::CHookInstallation<IRulePresentation, &SetRulePresentation> m_installation{this};
};

TEST_F(EventForceActionsTest, RanksOfCategoryOneEventsAreGivenSilently)
{
    eventwrite::CEventScriptWriter script;
    script.Event(40).Category(1);
    script.Event(41).Category(0);
    const std::vector<std::uint8_t> file = script.Build();
    std::unique_ptr<EventScriptData> pScript = LoadEventScript(file.data(), file.size());
    ASSERT_NE(pScript, nullptr);
    GetEventCatalog()->SetScript(std::move(pScript));

    struct Case {
        std::int32_t m_nEventId;
        bool m_bSilenced;
    };
    for (const Case c : {Case{40, true}, Case{41, false}, Case{999, false}}) {
        CColourRefreshWatch watch;
        eventwrite::SInstruction instruction = eventwrite::Op(kGiveRank, {Ruler(4), 1, 4});
        instruction.m_nEventId = c.m_nEventId;
        const std::vector<std::uint8_t> bytes = eventwrite::InstructionBytes({instruction});
        GRVEvent::CEventFuncDesc desc;
        desc.instruction = bytes.data();
        desc.work = &m_work;
        desc.rangeBegin = bytes.data();
        desc.rangeEnd = bytes.data() + bytes.size();
        EXPECT_EQ(GRVEvent::GetEventHandler(kGiveRank)->Execute(desc), 1);
        EXPECT_EQ(Force(4).GetRankId(), 1);
        EXPECT_EQ(watch.m_silenced, std::vector<bool>{c.m_bSilenced}) << "event " << c.m_nEventId;
        EXPECT_FALSE(IsEventSuppressionOn());
    }
}

TEST_F(EventForceActionsTest, ExperienceAndMoraleOfAForce)
{
    const std::uint32_t nExperience = Force(4).GetExperience();
    EXPECT_EQ(Run(kAddExperience, {Ruler(4), 30}), 1);
    EXPECT_EQ(Force(4).GetExperience(), nExperience + 30);
    EXPECT_EQ(Run(kAddExperience, {9999, 30}), 1);

    CArmyUnitData& unit = m_world.ForceArmyUnit(1, 4, HexIdAt(21, 11), 2);
    CArmyUnitData& other = m_world.ForceArmyUnit(2, 3, HexIdAt(11, 11), 1);
    unit.SetLimitedValue(30);
    other.SetLimitedValue(30);
    City(2).SetLimitedValue(30);
    City(3).SetLimitedValue(30);
    City(1).SetLimitedValue(30);
    EXPECT_EQ(Run(kAddMorale, {Ruler(4), 20}), 1);
    EXPECT_EQ(City(2).GetMorale(), 50);
    EXPECT_EQ(City(3).GetMorale(), 50);
    EXPECT_EQ(unit.GetMorale(), 50);
    EXPECT_EQ(City(1).GetMorale(), 30);
    EXPECT_EQ(other.GetMorale(), 30);
    EXPECT_EQ(Run(kAddMorale, {Ruler(4), -100}), 1);
    EXPECT_EQ(City(2).GetMorale(), 0);
    EXPECT_EQ(unit.GetMorale(), 0);
}

TEST_F(EventForceActionsTest, ArmyUnitsOfAForceAreWipedOut)
{
    m_world.ForceArmyUnit(1, 4, HexIdAt(21, 11), 2);
    m_world.ForceArmyUnit(2, 3, HexIdAt(11, 11), 1);
    EXPECT_EQ(Run(kAnnihilate, {9999}), 1);
    EXPECT_TRUE(IsValidRecord(Root().GetArmyUnit(1)));
    EXPECT_EQ(Run(kAnnihilate, {Ruler(4)}), 1);
    EXPECT_FALSE(IsValidRecord(Root().GetArmyUnit(1)));
    EXPECT_TRUE(IsValidRecord(Root().GetArmyUnit(2)));
}

TEST_F(EventForceActionsTest, FriendshipAndAlliances)
{
    EXPECT_EQ(Run(kChangeFriendship, {Ruler(3), Ruler(4), 300}), 1);
    EXPECT_EQ(Force(3).GetRelation(4), 200);
    EXPECT_EQ(Force(4).GetRelation(3), 200);
    EXPECT_EQ(Run(kChangeFriendship, {Ruler(3), 9999, 10}), 1);
    EXPECT_EQ(Force(3).GetRelation(4), 200);
    EXPECT_EQ(Run(kChangeFriendshipDegree, {Ruler(3), Ruler(4), -50}), 1);
    EXPECT_EQ(Force(3).GetRelation(4), 150);
    EXPECT_EQ(Force(4).GetRelation(3), 150);
    EXPECT_TRUE(m_dialogs.Shown().empty()) << "the relation change is not announced";

    EXPECT_EQ(Run(kSetAlliance, {Ruler(3), Ruler(4), 30}), 1);
    EXPECT_EQ(Force(3).GetAlliance(4), 24);
    EXPECT_EQ(Force(4).GetAlliance(3), 24);
    EXPECT_EQ(Run(kDestroyAlliance, {Ruler(3), 9999}), 1);
    EXPECT_EQ(Force(3).GetAlliance(4), 24);
    EXPECT_EQ(Run(kDestroyAlliance, {Ruler(4), Ruler(3)}), 1);
    EXPECT_EQ(Force(3).GetAlliance(4), 0);
    EXPECT_EQ(Force(4).GetAlliance(3), 0);
}

TEST_F(EventForceActionsTest, CoalitionFriendshipOnlyWhileItRuns)
{
    m_world.Coalition(3, 4, 0, {4, 5});
    EXPECT_EQ(Run(kCoalitionFriendship, {30}), 1);
    EXPECT_EQ(Force(4).GetRelation(5), 0) << "no months left";

    m_world.Coalition(3, 4, 12, {4, 5});
    Force(3).SetFriendshipValue(4, 100);
    EXPECT_EQ(Run(kCoalitionFriendship, {30}), 1);
    EXPECT_EQ(Force(4).GetRelation(5), 30) << "each pair once";
    EXPECT_EQ(Force(5).GetRelation(4), 30);
    EXPECT_EQ(Force(3).GetRelation(4), 100) << "the target is no member";

    EXPECT_EQ(Run(kFormCoalition, {9999, Ruler(4)}), 1);
    EXPECT_EQ(Run(kDestroyCoalition, {}), 1);
    EXPECT_EQ(World().GetCoalitionMonths(), 0);
    EXPECT_EQ(World().GetCoalitionTargetForceId(), 0);
}

TEST_F(EventForceActionsTest, AbsenceOrdersStartOnceAndEnd)
{
    m_world.ResetWorld(); // the command action registry
    m_world.SetPlayerForce(3);
    CPersonData& person = m_world.Officer(300, 300, 3, 1);
    EXPECT_EQ(Run(kAbsentUnit, {300, 0}), 1);
    EXPECT_EQ(person.GetCmdAction(), nullptr) << "no days";
    EXPECT_EQ(Run(kAbsentUnit, {300, 30}), 1);
    CCmdAction* const pAction = person.GetCmdAction();
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(Run(kAbsentUnit, {300, 60}), 1);
    EXPECT_EQ(person.GetCmdAction(), pAction) << "a busy person gets no second order";

    // Called off, the absence ends and the person is sent home.
    EXPECT_TRUE(person.IsOnOrderKind16());
    EXPECT_EQ(Run(kEndAbsentUnit, {9999, 300}), 1);
    EXPECT_FALSE(person.IsOnOrderKind16());

    CPersonData& other = m_world.Officer(301, 301, 3, 1);
    EXPECT_EQ(Run(kAbsentUnit, {301, 30}), 1);
    ASSERT_TRUE(other.IsOnOrderKind16());
    EXPECT_EQ(Run(kEndAbsentUnitByForce, {Ruler(4)}), 1);
    EXPECT_TRUE(other.IsOnOrderKind16()) << "another force";
    EXPECT_EQ(Run(kEndAbsentUnitByForce, {Ruler(3)}), 1);
    EXPECT_FALSE(other.IsOnOrderKind16());
}

} // namespace
