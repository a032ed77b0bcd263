// A force's enmity points and the coalition mark.

#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/rules/forces/ForceEnmity.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace worldbuild {
namespace {

// Force 3 holds an enmity record against city 5 of force 7 (asked by force
// 9); city 6 belongs to force 7 too, city 8 to force 4.
class ForceEnmityTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_saved = GetEnmityAmounts();
        GetEnmityAmounts() = {20, 30, 1000, 500, 300, 50, 70};
        m_world.Force(7);
        m_world.Force(4);
        m_world.Force(9);
        m_world.City(5, 7, HexIdAt(10, 10));
        m_world.City(6, 7, HexIdAt(20, 10));
        m_world.City(8, 4, HexIdAt(30, 10));
        // Each city's hex lies in an area of its own city.
        m_world.Area(15, 5, HexIdAt(10, 10));
        m_world.Area(16, 6, HexIdAt(20, 10));
        m_world.Area(18, 8, HexIdAt(30, 10));
        m_world.Force(3).Enmity(9, 5, 6, 100);
    }
    void TearDown() override
    {
        GetEnmityAmounts() = m_saved;
        CWorldBuilderTest::TearDown();
    }
    CForceData& Force3() const { return *Root().GetForce(3); }

    SEnmityAmounts m_saved;
};

TEST_F(ForceEnmityTest, ActsAgainstTheNamedOwnerAddTheirAmounts)
{
    struct Case {
        int nLocation; // city id, 0 for none
        int nActor;
        int nKind;
        int nDamage;
        bool bDirect;
        bool bResult;
        int nPoints; // after, from 100
    };
    const Case cases[] = {
        {0, 7, 27, 40, false, true, 100 + 20 * 40 / 10}, // damage to the owner's unit
        {0, 7, 6, 15, false, true, 100 + 30 * 15 / 10},  // to a building, tenths truncated
        {0, 7, 5, 0, true, true, 100 + 1000},            // a direct act
        {0, 7, 11, 0, true, true, 100 + 500},
        {0, 7, 27, 0, true, true, 100 + 300},
        {0, 7, 255, 0, false, false, 100},               // the owner, but nothing done
        {6, 4, 255, 0, false, true, 100 + 50},           // another actor on the owner's city
        {8, 4, 255, 0, true, false, 100},                // another actor elsewhere
        {6, 7, 5, 10, true, true, 100 + 30 + 1000 + 50},
    };
    for (const Case& c : cases) {
        Force3().SetHostilityValue(100);
        const IGameData* const pLocation = c.nLocation != 0 ? Root().GetCity(c.nLocation) : nullptr;
        EXPECT_EQ(Force3().AddEnmity(pLocation, c.nActor, c.nKind, c.nDamage, c.bDirect), c.bResult)
            << (&c - cases);
        EXPECT_EQ(Force3().GetHostilityValue(), c.nPoints) << (&c - cases);
    }
}

TEST_F(ForceEnmityTest, AFootholdOnCityTerrainAddsTheTerrainAmountAndAHexCountsAsALocation)
{
    m_world.Terrain(16, 100);
    Hex(HexIdAt(20, 10)).SetTerrainId(16);
    EXPECT_TRUE(Force3().AddEnmity(Root().GetCity(6), 4, 255, 0, false));
    EXPECT_EQ(Force3().GetHostilityValue(), 100 + 50 + 70);
    // A hex of the owner's, in an area of the owner's city.
    Hex(HexIdAt(20, 10)).SetForceId(7);
    Force3().SetHostilityValue(100);
    EXPECT_TRUE(Force3().AddEnmity(&Hex(HexIdAt(20, 10)), 4, 255, 0, false));
    EXPECT_EQ(Force3().GetHostilityValue(), 100 + 50 + 70);
    Hex(HexIdAt(20, 10)).SetForceId(4);
    EXPECT_FALSE(Force3().AddEnmity(&Hex(HexIdAt(20, 10)), 4, 255, 0, false));
}

TEST_F(ForceEnmityTest, UnknownKindsNoRecordAndAFullRecordAddNothing)
{
    EXPECT_FALSE(Force3().AddEnmity(nullptr, 7, 7, 100, true));
    EXPECT_EQ(Force3().GetHostilityValue(), 100);
    EXPECT_FALSE(Root().GetForce(0)->AddEnmity(nullptr, 7, 27, 100, true));

    Force3().SetHostilityValue(59990);
    EXPECT_TRUE(Force3().AddEnmity(nullptr, 7, 5, 0, true));
    EXPECT_EQ(Force3().GetHostilityValue(), 60000);
    EXPECT_FALSE(Force3().AddEnmity(nullptr, 7, 5, 0, true)); // full: no longer a match

    Force3().SetHostilityTarget(0, 5); // the record names no force
    Force3().SetHostilityValue(0);
    EXPECT_FALSE(Force3().AddEnmity(nullptr, 7, 5, 0, true));
    EXPECT_EQ(Force3().GetHostilityValue(), 0);
}

TEST_F(ForceEnmityTest, ACoalitionMemberActingAgainstTheTargetIsMarkedOnce)
{
    m_world.Coalition(4, 9, 12, {3, 9});
    Force3().SetHostilityTarget(0, 0); // no enmity record
    EXPECT_TRUE(Force3().AddEnmity(nullptr, 4, 27, 10, false)); // not direct: no mark
    EXPECT_EQ(Force3().GetFlags() & CForceData::kFlagActedAgainstTarget, 0);
    EXPECT_TRUE(Force3().AddEnmity(nullptr, 4, 27, 10, true));
    EXPECT_NE(Force3().GetFlags() & CForceData::kFlagActedAgainstTarget, 0);
    EXPECT_EQ(Force3().GetHostilityValue(), 100);
    // Marked already, or another actor: outside the pair case, no match.
    EXPECT_FALSE(Force3().AddEnmity(nullptr, 4, 27, 10, true));
    EXPECT_FALSE(Root().GetForce(9)->AddEnmity(nullptr, 7, 27, 10, true));
}

} // namespace
} // namespace worldbuild
