#pragma once
// A small map for the troops march nodes: forces 3 (the troops' own) and 5
// (its enemy), areas as blocks of 3 x 5 hexes (area n seated on column 4n
// of row 50, unless placed elsewhere), enemy city 1 seated in area 10, and
// troops record 5 of force 3's army units. The node under test is planted
// alone in a troops tree whose instance it runs against.

#include "game/ai/BehaviorTreeInstance.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace marchtest {

using worldbuild::HexIdAt;

inline constexpr int kTroopsId = 5;
inline constexpr int kOwn = 3;
inline constexpr int kEnemy = 5;
inline constexpr int kNone = 48400;
inline constexpr int kEnemyCity = 1;
inline constexpr int kFootholdArea = 10;
inline constexpr int kSuccess = vexa::kBehaviorTreeSuccess;
inline constexpr int kFailure = vexa::kBehaviorTreeFailure;
inline constexpr int kRunning = vexa::kBehaviorTreeRunning;

class CTroopsMarchTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_world.Force(kOwn);
        m_world.Force(kEnemy);
        m_world.Terrain(7, worldbuild::kDefaultMoveCost);
        m_world.Terrain(17, worldbuild::kDefaultMoveCost);
        m_world.City(kEnemyCity, kEnemy, Seat(kFootholdArea));
        Block(kFootholdArea, kEnemy, 1);
        Troops().SetPurpose(2);
        Troops().SetTargetIndex(kEnemyCity);
        for (int n = 0; n < 10; ++n) Troops().SetWaypoint(n, kNone);
    }
    void TearDown() override
    {
        if (m_pTroopsInstance) DestroyTroopsInstance(m_pTroopsInstance);
        m_pTroopsInstance = nullptr;
        m_pTroopsTree.reset();
        CAiNodeFixture::TearDown();
    }

    static int Seat(int nArea) { return HexIdAt(4 * nArea, 50); }
    CTroopsData& Troops() const { return *m_world.Root().GetTroops(kTroopsId); }

    // Area n of city nCity (a city-hex area only when seated on the city) seated on the hex, with the 3 x 5
    // block of hexes around the seat, all of the owner.
    CAreaData& BlockAt(int nArea, int nSeatHex, int nOwner, int nCity = kEnemyCity)
    {
        CAreaData& area = m_world.Area(nArea, nCity, nSeatHex);
        const int nColumn = nSeatHex % worldbuild::kMapColumns;
        const int nRow = nSeatHex / worldbuild::kMapColumns;
        for (int c = nColumn - 1; c <= nColumn + 1; ++c)
            for (int r = nRow - 2; r <= nRow + 2; ++r) {
                m_world.Hex(HexIdAt(c, r)).SetAreaId(nArea);
                m_world.Hex(HexIdAt(c, r)).SetForceId(nOwner);
            }
        return area;
    }
    CAreaData& Block(int nArea, int nOwner, int nCity = kEnemyCity)
    {
        return BlockAt(nArea, Seat(nArea), nOwner, nCity);
    }
    // The first n hexes of the area's block (column by column) get the owner.
    void Give(int nArea, int nCount, int nOwner, int nTerrain = worldbuild::kDefaultTerrain)
    {
        const int nColumn = 4 * nArea;
        int n = 0;
        for (int c = nColumn - 1; c <= nColumn + 1; ++c)
            for (int r = 48; r <= 52 && n < nCount; ++r, ++n) {
                m_world.Hex(HexIdAt(c, r)).SetForceId(nOwner);
                m_world.Hex(HexIdAt(c, r)).SetTerrainId(nTerrain);
            }
    }

    // Army unit n of force 3 on the hex, in the troops; the troops' leader
    // is the first unit's.
    CArmyUnitData& Unit(int n, int nHexId, int nHomeCity = 0)
    {
        CArmyUnitData& unit = LedUnit(n, kOwn, nHexId, nHomeCity);
        unit.SetTroopsId(kTroopsId);
        for (int s = 0; s < 5; ++s) unit.SetRouteHex(s, kNone);
        if (n == 1) Troops().SetLeaderId(unit.GetLeader());
        return unit;
    }
    // Army unit n of the force on the hex, its leader standing in it.
    CArmyUnitData& LedUnit(int n, int nForce, int nHexId, int nHomeCity = 0)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(n, nForce, nHexId, nHomeCity);
        m_world.LeaderOf(n).SetLocation(static_cast<int>(ELocationType::ArmyUnit), n);
        return unit;
    }
    void MoveUnit(CArmyUnitData& unit, int nHexId)
    {
        m_world.Hex(unit.GetHexId()).ClearArmyUnitIndex();
        unit.SetHexId(nHexId);
        m_world.Hex(nHexId).SetArmyUnitIndex(unit.GetId());
    }
    void Relay(std::initializer_list<int> hexes)
    {
        int n = 0;
        for (const int nHex : hexes) Troops().SetWaypoint(n++, nHex);
        for (; n < 10; ++n) Troops().SetWaypoint(n, kNone);
    }
    std::vector<int> RelayHexes() const
    {
        std::vector<int> hexes;
        for (int n = 0; n < 10; ++n) hexes.push_back(Troops().GetWaypoint(n));
        return hexes;
    }
    static std::vector<int> Route(const CArmyUnitData& unit)
    {
        std::vector<int> route;
        for (int s = 0; s < 5; ++s) route.push_back(unit.GetRouteHex(s));
        return route;
    }
    int AreaOfHex(int nHexId) const
    {
        return nHexId == kNone ? 0 : m_world.Root().GetHex(nHexId)->GetAreaId();
    }

    // Plants the node alone in a troops tree and makes the troops' instance.
    template <class T> T& Plant(std::vector<std::int32_t> words)
    {
        if (m_pTroopsInstance) DestroyTroopsInstance(m_pTroopsInstance);
        m_pTroopsInstance = nullptr;
        m_pTroopsTree = std::make_unique<testsupport::CTestTree>();
        T* const pNode = m_pTroopsTree->Add(m_pTroopsTree->Root(), new T);
        pNode->Initialize(words.data(), static_cast<std::int32_t>(words.size()));
        m_pTroopsTree->Finish();
        EXPECT_TRUE(m_pTroopsTree->Root()->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}));
        m_pTroopsInstance = CreateTroopsInstance(m_pTroopsTree->Root());
        EXPECT_NE(m_pTroopsInstance, nullptr);
        return *pNode;
    }
    vexa::BehaviorTreeStatus Tick(vexa::CBehaviorTreeNode& node)
    {
        return node.Execute(m_pTroopsInstance, &Troops());
    }
    template <class TBlock> TBlock& BlockOf(const vexa::CBehaviorTreeNode& node) const
    {
        return *static_cast<TBlock*>(m_pTroopsInstance->PeekRuntimeData(&node));
    }
    void SetTroopsInt(const char* pszName, std::int32_t nValue)
    {
        ASSERT_TRUE(m_pTroopsInstance->GetBlackboard()->SetIntByName(pszName, nValue));
    }

    std::unique_ptr<testsupport::CTestTree> m_pTroopsTree;
    vexa::BehaviorTreeInstance* m_pTroopsInstance = nullptr;
};

} // namespace marchtest
