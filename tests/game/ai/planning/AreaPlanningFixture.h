#pragma once
// A world for the AI's area planning: areas laid out along map row 50
// (area n centred on column 4n), linked into a graph by their neighbour
// slots, each of city 1 unless a test says otherwise.

#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/WorldBuilder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace planningtest {

using worldbuild::HexIdAt;

class CAreaPlanningTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_world.Start()); }
    void TearDown() override { m_world.Stop(); }

    CGorvData& Root() const { return m_world.Root(); }

    static int CentreOf(int nArea) { return HexIdAt(4 * nArea, 50); }

    CAreaData& AreaOf(int nArea, int nCity = 1) { return m_world.Area(nArea, nCity, CentreOf(nArea)); }

    // Area n's neighbour slots, in order (areas created as needed).
    void Link(int nArea, std::initializer_list<int> neighbours)
    {
        if (!IsValidRecord(Root().GetArea(nArea))) AreaOf(nArea);
        CAreaData& area = *Root().GetArea(nArea);
        int nSlot = 0;
        for (const int nNeighbour : neighbours) {
            if (!IsValidRecord(Root().GetArea(nNeighbour))) AreaOf(nNeighbour);
            area.SetNeighbour(nSlot++, nNeighbour);
        }
    }
    // Links both ways, appending to each area's free slots.
    void Join(int nA, int nB)
    {
        AppendNeighbour(nA, nB);
        AppendNeighbour(nB, nA);
    }
    void AppendNeighbour(int nArea, int nNeighbour)
    {
        if (!IsValidRecord(Root().GetArea(nArea))) AreaOf(nArea);
        if (!IsValidRecord(Root().GetArea(nNeighbour))) AreaOf(nNeighbour);
        CAreaData& area = *Root().GetArea(nArea);
        int nSlot = 0;
        while (area.GetNeighbour(nSlot) != 0) ++nSlot;
        area.SetNeighbour(nSlot, nNeighbour);
    }

    static std::vector<int> Ids(const qlib::ptr_list<CAreaData*>& areas)
    {
        std::vector<int> ids;
        for (const CAreaData* const pArea : areas) ids.push_back(pArea ? pArea->GetId() : -1);
        return ids;
    }
    template <class TPaths> static std::vector<std::vector<int>> IdsOf(const TPaths& paths)
    {
        std::vector<std::vector<int>> ids;
        for (const auto& path : paths) ids.push_back(Ids(path));
        return ids;
    }

    // Forces 3 and 5, force 3's city 1 at (30, 30), and army unit 1 of
    // force 3 on the hex, its leader's home city 1.
    CArmyUnitData& UnitOfForce3At(int nHexId)
    {
        m_world.Force(3);
        m_world.Force(5);
        m_world.City(1, 3, HexIdAt(30, 30));
        return m_world.ForceArmyUnit(1, 3, nHexId, 1);
    }

    mutable worldbuild::CWorldBuilder m_world;
};

} // namespace planningtest
