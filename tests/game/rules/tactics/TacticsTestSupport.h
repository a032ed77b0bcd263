#pragma once
// What the tactics tests share: the battle fixture with a user unit of
// force 1 beside an enemy unit of force 2, tactics records made to measure,
// aptitudes that make every roll a sure success unless a test forces the
// draws, and the world's hour for the seeded draws.

#include "game/data/archive/WorldData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/rules/tactics/TacticsEffects.h"
#include "game/rules/tactics/TacticsExecution.h"
#include "game/services/random/Random.h"
#include "tests/game/rules/battle/BattleTestSupport.h"

#include <vector>

namespace tacticstest {

using battletest::HexIdAt;
using battletest::kPlainFormation;

inline constexpr int kOwnForce = 1;
inline constexpr int kEnemyForce = 2;
inline constexpr int kUser = 1;
inline constexpr int kEnemy = 9;
inline constexpr int kUserHex = HexIdAt(10, 10);
inline constexpr int kEnemyHex = HexIdAt(11, 10);
// An aptitude that makes the chance of every tactics 100 %.
inline constexpr int kSureAptitude = 2500;

class CTacticsTest : public battletest::CBattleTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CBattleTest::SetUp());
        ClearForcedRandomResults();
        m_world.Date(200, 1, 1);
        SetAptitudes(kSureAptitude, 100);
        m_pUser = &Unit(kUser, kOwnForce, 10, 10);
        m_pEnemy = &Unit(kEnemy, kEnemyForce, 11, 10);
        // Uncharged: the charge factor is 1 unless a test says otherwise.
        Uncharge(*m_pUser);
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CTacticsManager::GetInstance().Reset();
        CBattleTest::TearDown();
    }

    // Tactics nId with effect slot 0 of a kind and range, power 10, value 1;
    // slot 1 empty.
    CTacticsData& Tactics(int nId, int nEffectKind, int nRange = 0, int nWait = 30)
    {
        CTacticsData& tactics = *Root().GetTactics(nId);
        tactics.SetTacticsKind(1);
        tactics.SetWaitTime(nWait);
        tactics.SetEffect(0, nEffectKind, nRange, 10, 1);
        tactics.SetEffect(1, 0, 0, 0, 0);
        return tactics;
    }
    // Every tactics kind's aptitude of the plain formation and of the
    // default terrain.
    void SetAptitudes(int nFormation, int nTerrain)
    {
        for (int k = 0; k < CTacticsData::kAptitudeKinds; ++k) {
            Root().GetFormation(kPlainFormation)->SetTacticsAptitude(k, nFormation);
            Root().GetTerrain(worldbuild::kDefaultTerrain)->SetTacticsAptitude(k, nTerrain);
        }
    }
    static void Uncharge(CArmyUnitData& unit)
    {
        unit.SetTacticsWait(1, 240);
        unit.SetTacticsWait(2, 240);
    }
    void SetHour(int nHour)
    {
        GameDate date = m_world.World().GetCurrentDate();
        date.m_nHour = static_cast<std::int8_t>(nHour);
        m_world.World().SetCurrentDate(date);
    }
    static SBattleAttackParam SourceOf(const CArmyUnitData& unit)
    {
        SBattleAttackParam source;
        source.kind = battle::kArmyUnit;
        source.id = static_cast<std::uint16_t>(unit.GetId());
        source.hexId = unit.GetHexId();
        source.forceId = unit.GetForceId();
        return source;
    }
    static SBattleLocation TargetOf(int nKind, int nId, int nHexId)
    {
        SBattleLocation target;
        target.kind = nKind;
        target.id = static_cast<std::uint16_t>(nId);
        target.hexId = nHexId;
        return target;
    }
    static void Force(std::initializer_list<int> draws)
    {
        for (const int nDraw : draws) ASSERT_TRUE(QueueForcedRandomResult(nDraw));
    }
    static std::vector<int> HexIds(const qlib::ptr_list<CHexData*>& hexes)
    {
        std::vector<int> ids;
        for (const CHexData* const pHex : hexes) ids.push_back(pHex->GetId());
        return ids;
    }
    // The (kind, id, tactics id) of every use of the manager, in order.
    static std::vector<std::vector<int>> Uses()
    {
        std::vector<std::vector<int>> uses;
        for (const TacticsUse& use : CTacticsManager::GetInstance().Uses()) {
            uses.push_back({use.userKind, use.userId, use.tactics ? use.tactics->GetId() : -1});
        }
        return uses;
    }

    CArmyUnitData* m_pUser = nullptr;
    CArmyUnitData* m_pEnemy = nullptr;
};

} // namespace tacticstest
