// The hexes of an area where a person could build a facility.

#include "game/ai/planning/AreaSiteFunctions.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/rules/map/HexGrid.h"
#include "tests/game/ai/planning/AreaPlanningFixture.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using planningtest::CAreaPlanningTest;
using worldbuild::HexIdAt;

constexpr int kOwn = 3;
constexpr int kOther = 5;
constexpr int kArea = 7;
constexpr std::uint32_t kAnyTerrain = 0x7FFFFFFFu;
const int kCentre = HexIdAt(100, 100);
const int kProbe = HexIdAt(102, 100);

class FacilityBuildHexesTest : public CAreaPlanningTest {
protected:
    void SetUp() override
    {
        CAreaPlanningTest::SetUp();
        m_world.Force(kOwn);
        m_world.Force(kOther);
        m_world.City(1, kOwn, HexIdAt(90, 100));
        CAreaData& area = m_world.Area(kArea, 1, kCentre);
        area.SetFacilitySlots(3);
        for (int dc = -6; dc <= 6; ++dc) {
            for (int dr = -6; dr <= 6; ++dr) {
                m_world.Hex(HexIdAt(100 + dc, 100 + dr)).SetAreaId(kArea);
                m_world.Hex(HexIdAt(100 + dc, 100 + dr)).SetForceId(kOwn);
            }
        }
    }
    CFacilityData& Facility(int nId, int nKind)
    {
        CFacilityData& facility = m_world.Facility(nId, nKind);
        facility.SetFootholdKindMask(kAnyTerrain);
        facility.SetBuildCost(100);
        return facility;
    }
    CPersonData& Builder() const { return *Root().FindPerson(worldbuild::kRulerIdBase + kOwn); }
    std::vector<int> Sites(int nFacility, const CForceData* pForce)
    {
        qlib::ptr_list<CHexData*> hexes;
        CollectFacilityBuildHexes(Root().GetArea(kArea), &Builder(), Root().GetFacility(nFacility), hexes, pForce,
                                  Root().GetDistrict(kOwn));
        std::vector<int> ids;
        for (const CHexData* const pHex : hexes) ids.push_back(pHex->GetId());
        return ids;
    }
    static bool Holds(const std::vector<int>& ids, int nId) { return std::find(ids.begin(), ids.end(), nId) != ids.end(); }
};

TEST_F(FacilityBuildHexesTest, NearestToTheWayOutTowardsTheForcesFoothold)
{
    Facility(1, 1);
    const std::vector<int> sites = Sites(1, Root().GetForce(kOwn));
    ASSERT_EQ(sites.size(), 90u) << "rings 1..5 around the centre";
    // City 1 lies to the west: the first sites are on the area's west side.
    const auto Column = [](int nHex) { return nHex % worldbuild::kMapColumns; };
    EXPECT_LT(Column(sites.front()), 100);
    EXPECT_GT(Column(sites.back()), 100);
}

TEST_F(FacilityBuildHexesTest, NoSiteWithoutARouteToTheGoal)
{
    Facility(1, 1);
    m_world.Terrain(3, 0);
    qlib::ptr_list<CHexData*> ring;
    CollectHexRing(HexIdAt(90, 100), 1, ring);
    for (CHexData* const pHex : ring) pHex->SetTerrainId(3);
    EXPECT_TRUE(Sites(1, Root().GetForce(kOwn)).empty());
}

TEST_F(FacilityBuildHexesTest, EachRejectionRule)
{
    Facility(1, 1);
    Facility(2, 2).SetSpacing(1);
    Facility(4, 4);
    Facility(9, 1).SetRequiredPersonalityKind(60);
    Facility(11, 1);
    m_world.Terrain(5, worldbuild::kDefaultMoveCost);
    ASSERT_TRUE(Holds(Sites(1, Root().GetForce(kOwn)), kProbe));
    struct Case {
        const char* what;
        int nFacility;
        std::function<void()> change;
        bool bKept;
    };
    int nObject = 100;
    const Case cases[] = {
        {"terrain the facility does not fit", 1,
         [&] {
             Root().GetFacility(1)->SetFootholdKindMask(kAnyTerrain & ~(1u << 5));
             m_world.Hex(kProbe).SetTerrainId(5);
         },
         false},
        {"another facility stands there", 1, [&] { m_world.MapObject(nObject++, kProbe, 11).SetForceId(kOwn); },
         false},
        {"a burning hex", 1, [&] { m_world.Hex(kProbe).SetConditionTime(5); }, false},
        {"a wall beside another wall", 2,
         [&] { m_world.MapObject(nObject++, HexIdAt(103, 100), 2).SetForceId(kOwn); }, false},
        {"a required personality effect the person lacks", 9, [] {}, false},
        {"the effect carried", 9,
         [&] {
             m_world.Personality(8, 60, 1);
             Builder().SetPersonality(0, 8);
         },
         true},
        {"own-land facility on a hex of another force", 4, [&] { m_world.Hex(kProbe).SetForceId(kOther); }, false},
        {"own-land facility on an own hex", 4, [] {}, true},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(Holds(Sites(c.nFacility, Root().GetForce(kOwn)), kProbe), c.bKept) << c.what;
        // Back to the plain site.
        Root().GetFacility(1)->SetFootholdKindMask(kAnyTerrain);
        m_world.Hex(kProbe).SetTerrainId(worldbuild::kDefaultTerrain);
        m_world.Hex(kProbe).SetConditionTime(0);
        m_world.Hex(kProbe).SetObjectId(0, false);
        m_world.Hex(HexIdAt(103, 100)).SetObjectId(0, false);
        m_world.Hex(kProbe).SetForceId(kOwn);
    }
}

} // namespace
