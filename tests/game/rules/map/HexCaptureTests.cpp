#include "game/rules/map/HexCapture.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/services/environment/ShellHooks.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the capture asks of the map overlay.
class CRecordingOverlay : public IMapOverlay {
public:
    void ShowHexCapture(const CHexData& hex, int nForceId, bool bFootholdCapture) override
    {
        m_calls.push_back("capture " + std::to_string(hex.GetId()) + " " + std::to_string(nForceId) +
                          (bFootholdCapture ? " foothold" : ""));
    }
    void SayArmyUnitLine(const CArmyUnitData& unit, int nLineKind, int nParam, int nHexId) override
    {
        m_calls.push_back("line " + std::to_string(unit.GetId()) + " " + std::to_string(nLineKind) + " " +
                          std::to_string(nParam) + " " + std::to_string(nHexId));
    }
    void MarkTerritoryDirty() override { m_calls.push_back("territory"); }
    void CountTutorialHexCapture() override { m_calls.push_back("tutorial"); }

    std::vector<std::string> m_calls;
};

STutorialStatus TutorialRunning()
{
    return {true, true};
}

// Force 2 holds city 3 (area 30, centred on the field hex 2000); force 4
// holds city 5 (area 50, centred on hex 1000, a city hex (terrain 16) of
// force 4); terrain 1 is open ground.
class CHexCaptureTest : public worldbuild::CWorldBuilderTest {
protected:
    static constexpr int kCityHex = 1000;
    static constexpr int kFieldHex = 2000;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        GetAreaCaptureRegister().Clear();
        ClearAllAreaChangedMarks();
        for (const int nTerrain : {1, 16}) m_world.Terrain(nTerrain, 10);
        m_world.Force(2);
        m_world.Force(4);
        m_world.City(3, 2, 600);
        m_world.City(5, 4, 700);
        m_world.Area(30, 3, kFieldHex);
        m_world.Area(50, 5, kCityHex);
        Hex(kCityHex).SetTerrainId(16);
        Hex(kCityHex).SetForceId(4);
        Hex(kFieldHex).SetTerrainId(1);
    }
    void TearDown() override
    {
        GetAreaCaptureRegister().Clear();
        ClearAllAreaChangedMarks();
        CWorldBuilderTest::TearDown();
    }

    CRecordingOverlay m_overlay;
    worldbuild::CHookInstallation<IMapOverlay, &SetMapOverlay> m_installation{&m_overlay};
};

TEST_F(CHexCaptureTest, RefusedChangesLeaveTheHexAlone)
{
    m_world.Terrain(9, 0);
    Hex(3000).SetTerrainId(9);
    Hex(kFieldHex).SetForceId(2);
    struct Case {
        CHexData* m_pHex;
        int m_nForce;
        const char* m_pszWhy;
    };
    const Case cases[] = {
        {nullptr, 2, "no hex"},
        {&Hex(kFieldHex), 2, "already the force's"},
        {&Hex(3000), 2, "terrain that cannot be held"},
        {&Hex(kFieldHex), 52, "no such force"},
        {&Hex(kFieldHex), -1, "no such force"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChangeFootholdOwnerWithEffect(c.m_pHex, c.m_nForce, 3, true, true), 0) << c.m_pszWhy;
    }
    EXPECT_EQ(Hex(kFieldHex).GetForceId(), 2);
    EXPECT_EQ(Hex(3000).GetForceId(), 0);
    EXPECT_TRUE(m_overlay.m_calls.empty());
    EXPECT_FALSE(IsAreaChangedMarkSet(30));
}

TEST_F(CHexCaptureTest, AFieldHexChangesHandsWithItsPresentation)
{
    EXPECT_EQ(ChangeFootholdOwnerWithEffect(&Hex(kFieldHex), 2, 3, true, true), 1);
    EXPECT_EQ(Hex(kFieldHex).GetForceId(), 2);
    EXPECT_EQ(m_overlay.m_calls, (std::vector<std::string>{"capture 2000 2", "territory"}));
    EXPECT_TRUE(IsAreaChangedMarkSet(30));
    EXPECT_FALSE(IsAreaChangedMarkSet(50));
    EXPECT_TRUE(GetAreaCaptureRegister().IsEmpty()) << "only city and gate hexes are recorded";

    m_overlay.m_calls.clear();
    EXPECT_EQ(ChangeFootholdOwnerWithEffect(&Hex(kFieldHex), 4, 5, false, true), 1);
    EXPECT_EQ(m_overlay.m_calls, std::vector<std::string>{"territory"}) << "no effect asked";

    m_overlay.m_calls.clear();
    EXPECT_EQ(ChangeFootholdOwnerWithEffect(&Hex(kFieldHex), 0, 0, true, true), 1);
    EXPECT_EQ(Hex(kFieldHex).GetForceId(), 0);
    EXPECT_EQ(m_overlay.m_calls, std::vector<std::string>{"territory"}) << "no effect for the none force";
}

TEST_F(CHexCaptureTest, SpecialForcesLeaveTheHexOwnerless)
{
    for (const int nForce : {46, 50, 51}) {
        Hex(kFieldHex).SetForceId(2);
        EXPECT_EQ(ChangeFootholdOwnerWithEffect(&Hex(kFieldHex), nForce, 3, true, true), 1) << nForce;
        EXPECT_EQ(Hex(kFieldHex).GetForceId(), 0) << nForce;
    }
}

TEST_F(CHexCaptureTest, ACityHexMovesItsAreaAndRecordsTheCapture)
{
    m_world.ForceArmyUnit(6, 2, kCityHex + 1, 3); // city 3's unit elsewhere, found first
    m_world.ForceArmyUnit(7, 2, kCityHex, 3);     // city 3's unit on the hex
    EXPECT_EQ(ChangeFootholdOwnerWithEffect(&Hex(kCityHex), 2, 3, true, true), 1);
    EXPECT_EQ(Root().GetArea(50)->GetCityId(), 3) << "the area joins the capturing side's city";
    EXPECT_EQ(Hex(kCityHex).GetForceId(), 2);
    EXPECT_EQ(m_overlay.m_calls,
              (std::vector<std::string>{"line 7 21 50 1000", "capture 1000 2 foothold", "territory"}));
    EXPECT_EQ(GetAreaCaptureRegister().GetForces(), std::vector<int>{2});
    EXPECT_EQ(GetAreaCaptureRegister().GetAreas(2), std::vector<CAreaData*>{Root().GetArea(50)});
    EXPECT_TRUE(IsAreaChangedMarkSet(50));
}

TEST_F(CHexCaptureTest, WhenTheAreaStaysOrIsNotRecorded)
{
    struct Case {
        int m_nTerrain;
        int m_nAreaCity;
        int m_nCity;
        bool m_bRecord;
        int m_nAreaCityAfter;
        bool m_bRecorded;
        const char* m_pszWhy;
    };
    const Case cases[] = {
        {16, 5, 3, false, 3, false, "moved, not recorded"},
        {16, 3, 3, true, 3, true, "the force already holds the area's city"},
        {16, 5, 0, true, 5, false, "no city given"},
        {1, 5, 3, true, 5, false, "open ground"},
        {15, 5, 3, true, 3, true, "terrain 15 is a city hex"},
        {18, 5, 3, true, 3, true, "terrain 18 is a city hex"},
    };
    for (const Case& c : cases) {
        GetAreaCaptureRegister().Clear();
        m_world.Terrain(c.m_nTerrain, 10);
        Hex(kCityHex).SetTerrainId(c.m_nTerrain);
        Hex(kCityHex).SetForceId(4);
        Root().GetArea(50)->SetCityId(c.m_nAreaCity);
        EXPECT_EQ(ChangeFootholdOwnerWithEffect(&Hex(kCityHex), 2, c.m_nCity, false, c.m_bRecord), 1) << c.m_pszWhy;
        EXPECT_EQ(Root().GetArea(50)->GetCityId(), c.m_nAreaCityAfter) << c.m_pszWhy;
        EXPECT_EQ(GetAreaCaptureRegister().IsEmpty(), !c.m_bRecorded) << c.m_pszWhy;
    }
}

TEST_F(CHexCaptureTest, ATutorialCountsTheCapture)
{
    const TutorialStatusQuery pPrevious = SetTutorialStatusQuery(&TutorialRunning);
    EXPECT_EQ(ChangeFootholdOwnerWithEffect(&Hex(kFieldHex), 2, 0, false, false), 1);
    SetTutorialStatusQuery(pPrevious);
    EXPECT_EQ(m_overlay.m_calls, (std::vector<std::string>{"tutorial", "territory"}));
}

TEST(AreaCaptureRegister, KeepsAreasByForceInOrder)
{
    CAreaCaptureRegister reg;
    CAreaData areas[2];
    CAreaData* const pA = &areas[0];
    CAreaData* const pB = &areas[1];
    reg.Record(7, pA);
    reg.Record(3, pB);
    reg.Record(7, pB);
    EXPECT_EQ(reg.GetForces(), (std::vector<int>{3, 7}));
    EXPECT_EQ(reg.GetAreas(7), (std::vector<CAreaData*>{pA, pB}));
    EXPECT_TRUE(reg.GetAreas(9).empty());
    reg.Clear();
    EXPECT_TRUE(reg.IsEmpty());
}

TEST(AreaChangedMarks, OneMarkPerAreaAndNothingOutside)
{
    ClearAllAreaChangedMarks();
    for (const int nArea : {0, 31, 32, 500}) SetAreaChangedMark(nArea);
    SetAreaChangedMark(501);
    SetAreaChangedMark(-1);
    for (const int nArea : {0, 31, 32, 500}) EXPECT_TRUE(IsAreaChangedMarkSet(nArea)) << nArea;
    for (const int nArea : {1, 30, 33, 499, 501, -1}) EXPECT_FALSE(IsAreaChangedMarkSet(nArea)) << nArea;
    ClearAreaChangedMark(32);
    EXPECT_FALSE(IsAreaChangedMarkSet(32));
    EXPECT_TRUE(IsAreaChangedMarkSet(31));
    ClearAllAreaChangedMarks();
    EXPECT_FALSE(IsAreaChangedMarkSet(0));
}

} // namespace
