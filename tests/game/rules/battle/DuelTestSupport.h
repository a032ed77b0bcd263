#pragma once
// The small world of the duel tests: force 3's unit 1 at (10, 10) led by
// person A (record 1, person 2001) and force 4's unit 2 at (11, 10) led by
// person B (record 2, person 2002); both officers standing in their units,
// aged 30 in year 200, all abilities 50, stamina 100, healthy. Rolls are
// forced where a case needs them.

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/PersonData.h"
#include "game/rules/battle/DuelDecision.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/GameSettings.h"
#include "game/services/random/Random.h"
#include "tests/support/WorldBuilderTest.h"

#include <initializer_list>

namespace duel_test {

using worldbuild::HexIdAt;

inline constexpr int kHexA = HexIdAt(10, 10);
inline constexpr int kHexB = HexIdAt(11, 10);

class CDuelTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Date(200, 1);
        m_pUnitA = &m_world.ForceArmyUnit(1, 3, kHexA);
        m_pUnitB = &m_world.ForceArmyUnit(2, 4, kHexB);
        PrepareLeader(A(), 1);
        PrepareLeader(B(), 2);
        m_nDeathSetting = Settings().m_nOption7;
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        Settings().m_nOption7 = m_nDeathSetting;
        CWorldBuilderTest::TearDown();
    }

    static GameSettings& Settings() { return GetEnvironment().GetSettings(); }
    CPersonData& A() const { return m_world.LeaderOf(1); }
    CPersonData& B() const { return m_world.LeaderOf(2); }
    static void PrepareLeader(CPersonData& person, int nUnit)
    {
        person.SetStatus(person_status::kOfficer);
        person.SetLocation(27, nUnit);
        person.SetBirthYear(171);
        person.SetStamina(100);
        person.SetWoundState(0);
        for (int n = 0; n < 5; ++n) person.SetAbility(n, 50);
    }
    // Personality nId with one effect pair, in slot 0 of the person.
    void GivePersonality(CPersonData& person, int nId, int nKind, int nValue, int nSlot = 0)
    {
        m_world.Personality(nId, nKind, nValue);
        person.SetPersonality(nSlot, nId);
    }
    static void Force(std::initializer_list<int> rolls)
    {
        for (const int nRoll : rolls) ASSERT_TRUE(QueueForcedRandomResult(nRoll));
    }
    DuelStartParam Param(int nPlayerSide = -1) const
    {
        DuelStartParam param;
        param.m_pPersonA = &A();
        param.m_pPersonB = &B();
        param.m_nPlayerSide = nPlayerSide;
        param.m_nStrengthA = A().GetStamina();
        param.m_nStrengthB = B().GetStamina();
        return param;
    }

    CArmyUnitData* m_pUnitA = nullptr;
    CArmyUnitData* m_pUnitB = nullptr;
    int m_nDeathSetting = 0;
};

} // namespace duel_test
