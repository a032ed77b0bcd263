#include "game/rules/map/HexCapture.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/services/environment/ShellHooks.h"
#include "tests/game/data/WorldTestSupport.h"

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

// Force 2 holds city 3 (area 30); force 4 holds city 5 (area 50). Hex 1000
// is a city hex (terrain 16) of area 50; terrain 1 is open ground.
class CHexCaptureTest : public worldtest::CWorldTest {
protected:
    static constexpr int kCityHex = 1000;
    static constexpr int kFieldHex = 2000;

    void SetUp() override
    {
        CWorldTest::SetUp();
        m_pPrevious = SetMapOverlay(&m_overlay);
        GetAreaCaptureRegister().Clear();
        ClearAllAreaChangedMarks();
        for (const int nTerrain : {1, 16}) Root().GetTerrain(nTerrain)->SetMoveCost(10);
        MakeCity(3, 2, 600);
        MakeCity(5, 4, 700);
        MakeArea(30, 3);
        MakeArea(50, 5);
        Hex(kCityHex).SetTerrainId(16);
        Hex(kCityHex).SetAreaId(50);
        Hex(kCityHex).SetForceId(4);
        Hex(kFieldHex).SetTerrainId(1);
        Hex(kFieldHex).SetAreaId(30);
    }
    void TearDown() override
    {
        SetMapOverlay(m_pPrevious);
        GetAreaCaptureRegister().Clear();
        ClearAllAreaChangedMarks();
        CWorldTest::TearDown();
    }

    CHexData& Hex(int nId) { return *Root().GetHex(nId); }
    void MakeCity(int nCity, int nForce, int nHex)
    {
        CDistrictData& district = *Root().GetDistrict(nForce);
        district.SetForceId(nForce);
        district.SetKind(1);
        Root().GetForce(nForce)->SetRuler(100 + nForce);
        Root().GetObject(nCity)->SetHexId(nHex);
        Root().GetObject(nCity)->SetFacilityId(1);
        CCityData& city = *Root().GetCity(nCity);
        city.SetFootholdId(nCity);
        city.SetDistrictId(nForce);
        Root().BuildFootholdList();
    }
    void MakeArea(int nArea, int nCity)
    {
        CAreaData& area = *Root().GetArea(nArea);
        area.SetHomeCity(nCity);
        area.SetCityId(nCity);
    }
    // Unit nUnit of force nForce whose home is city nHomeCity, on the hex.
    CArmyUnitData& MakeUnit(int nUnit, int nForce, int nHomeCity, int nHex)
    {
        CPersonData& leader = *Root().GetPersonAt(nUnit);
        leader.SetPersonId(1000 + nUnit);
        leader.SetStatus(person_status::kRuler);
        leader.SetDistrictId(nForce);
        leader.SetHomeFoothold(5, nHomeCity);
        Root().BuildPersonIdTable();
        CArmyUnitData& unit = *Root().GetArmyUnit(nUnit);
        unit.SetLeader(1000 + nUnit);
        unit.SetUnitState(1);
        unit.SetHexId(nHex);
        Hex(nHex).SetArmyUnitIndex(nUnit);
        Root().AddArmyUnit(&unit);
        return unit;
    }

    CRecordingOverlay m_overlay;
    IMapOverlay* m_pPrevious = nullptr;
};

TEST_F(CHexCaptureTest, RefusedChangesLeaveTheHexAlone)
{
    Root().GetTerrain(9)->SetMoveCost(0);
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
    MakeUnit(6, 2, 3, kCityHex + 1); // city 3's unit elsewhere, found first
    MakeUnit(7, 2, 3, kCityHex);     // city 3's unit on the hex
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
        Root().GetTerrain(c.m_nTerrain)->SetMoveCost(10);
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
