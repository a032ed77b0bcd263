#pragma once
// What the battle rule tests share: an allocator with a budget for the
// battle pools, and a fixture that prepares the pools in a fresh world with
// a plain and a ranged land formation, records the presentation, and puts
// army units on the map by column and row.

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/rules/battle/BattleWorkPools.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <tuple>
#include <vector>

namespace battletest {

inline constexpr std::size_t kTestArenaBytes = 16u << 20;
inline constexpr int kPlainFormation = 1;
inline constexpr int kRangedFormation = 2;
inline constexpr int kNoHex = 48400;

using worldbuild::HexIdAt;

// A malloc allocator with a budget, ready for use.
class CTestAllocator final : public vexa::CMallocMemoryAllocator {
public:
    CTestAllocator() { Init(kTestArenaBytes, 4); }
};

// (source kind, source id, target kind, target id) of a pair.
using PairKey = std::tuple<int, int, int, int>;

class CBattleTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        ASSERT_EQ(GetArmyUnitWorkLists().Prepare(&m_allocator), 1);
        GetArmyUnitWorkLists().SetSynchronous(true);
        m_world.Formation(kPlainFormation, false);
        m_world.Formation(kRangedFormation, true);
    }
    void TearDown() override
    {
        GetArmyUnitWorkLists().Shutdown();
        CWorldBuilderTest::TearDown();
    }

    // Army unit nUnit of a force at (column, row), in a formation, with
    // soldiers and morale.
    CArmyUnitData& Unit(int nUnit, int nForce, int nColumn, int nRow, int nFormation = kPlainFormation,
                        int nSoldiers = 100, int nMorale = 60)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, nForce, HexIdAt(nColumn, nRow));
        unit.SetLandFormation(nFormation);
        unit.SetSoldiers(nSoldiers);
        unit.SetLimitedValue(nMorale);
        return unit;
    }
    // Moves a unit to another hex.
    void Move(CArmyUnitData& unit, int nHexId)
    {
        Hex(unit.GetHexId()).ClearArmyUnitIndex();
        unit.SetHexId(nHexId);
        Hex(nHexId).SetArmyUnitIndex(unit.GetId());
    }

    std::vector<PairKey> PairKeys() const
    {
        std::vector<PairKey> keys;
        for (const BattleAttackPair& pair : GetBattleWorkPools().Pairs()) {
            keys.emplace_back(pair.source->kind, pair.source->id, pair.target.kind, pair.target.id);
        }
        return keys;
    }

    CTestAllocator m_allocator;
    worldbuild::CRecordingRulePresentation m_presentation;
};

} // namespace battletest
