#include "tests/game/data/WorldTestSupport.h"
#include "tools/demodata/DemoWorld.h"
#include "tools/demodata/WorldCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace demodata;

class DemoWorld : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        CWorldTest::SetUp();
        ASSERT_TRUE(BuildDemoWorld(Root()));
    }

    template <class TRecord> static int CountValid(int nLast, const std::function<TRecord*(int)>& get)
    {
        int nCount = 0;
        for (int i = 1; i <= nLast; ++i) nCount += IsValidRecord(get(i)) ? 1 : 0;
        return nCount;
    }
};

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST_F(DemoWorld, PassesTheConsistencyCheck)
{
    const std::vector<std::string> problems = CheckWorld(Root());
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST_F(DemoWorld, HoldsTheRecordsItPromises)
{
    CGorvData& root = Root();
    EXPECT_EQ(CountValid<CCityData>(record_ids::kMaxCity, [&](int i) { return root.GetCity(i); }),
              kCityCount);
    EXPECT_EQ(CountValid<CGateData>(record_ids::kMaxGate, [&](int i) { return root.GetGate(i); }),
              kGateCount);
    EXPECT_EQ(CountValid<CForceData>(record_ids::kMaxForce, [&](int i) { return root.GetForce(i); }),
              kForceCount);
    EXPECT_EQ(CountValid<CDistrictData>(record_ids::kMaxDistrict, [&](int i) { return root.GetDistrict(i); }),
              kDistrictCount);
    EXPECT_EQ(CountValid<CAreaData>(record_ids::kMaxArea, [&](int i) { return root.GetArea(i); }),
              kAreaCount);
    // Every region and state record counts as valid; the world names those it uses.
    int nNamedRegions = 0;
    for (int r = 1; r <= record_ids::kMaxRegion; ++r)
        nNamedRegions += root.GetRegion(r)->GetName().empty() ? 0 : 1;
    EXPECT_EQ(nNamedRegions, kRegionCount);
    EXPECT_EQ(CountValid<CItemData>(record_ids::kMaxItem, [&](int i) { return root.GetItem(i); }),
              kHeldItemCount);
    EXPECT_EQ(CountValid<CPersonData>(1450, [&](int i) { return root.GetPersonAt(i); }), kPersonCount);
    for (int nPersonId = 1; nPersonId <= kPersonCount; ++nPersonId)
        EXPECT_EQ(root.FindPerson(nPersonId), root.GetPersonAt(nPersonId)) << nPersonId;
    EXPECT_EQ(root.FindPerson(kPersonCount + 1), nullptr);

    const GameDate& start = World().GetCurrentDate();
    EXPECT_EQ(start.m_nYear, kStartYear);
    EXPECT_EQ(start.m_nMonth, 1);
    EXPECT_EQ(start.m_nDay, 1);
    EXPECT_TRUE(IsGameDateEqual(start, World().GetStartDate()));
}

// What the game derives from the stored ids must agree with the layout: a
// city's force comes from its district, a gate's from the owner of the hexes
// of its area, a person's from his district.
TEST_F(DemoWorld, DerivedOwnersFollowTheLayout)
{
    CGorvData& root = Root();
    for (int c = 1; c <= kCityCount; ++c) {
        const int nDistrict = kCityDistricts[static_cast<std::size_t>(c - 1)];
        const int nForce = kDistrictForces[static_cast<std::size_t>(nDistrict - 1)];
        const CCityData* const pCity = root.GetCity(c);
        EXPECT_EQ(pCity->GetForceId(), nForce) << "city " << c;
        EXPECT_EQ(pCity->GetGovernor()->GetForceId(), nForce) << "city " << c;
        EXPECT_EQ(root.FindFoothold(c), pCity);
        EXPECT_TRUE(pCity->GetArea()->IsCityHexArea()) << "city " << c;
    }
    for (int g = 1; g <= kGateCount; ++g) {
        const CGateData* const pGate = root.GetGate(g);
        const int nArea = kGateAreas[static_cast<std::size_t>(g - 1)];
        EXPECT_EQ(pGate->GetAreaId(), nArea);
        EXPECT_EQ(pGate->GetForceId(), root.GetCity(HomeCityOfArea(nArea))->GetForceId()) << "gate " << g;
        EXPECT_EQ(root.FindFoothold(g + record_ids::kGateFootholdIdOffset), pGate);
    }
    for (int f = 1; f <= kForceCount; ++f) {
        const CForceData* const pForce = root.GetForce(f);
        EXPECT_EQ(pForce->GetRuler(), root.FindPerson(RulerOfForce(f)));
        EXPECT_EQ(pForce->GetRuler()->GetForceId(), f);
        EXPECT_TRUE(IsValidRecord(pForce->GetMainDistrict())) << "force " << f;
    }
    EXPECT_EQ(root.GetForce(1)->CountCities(), 3);
    EXPECT_EQ(root.GetForce(4)->CountCities(), 1);
}

TEST_F(DemoWorld, AreasTileTheMapInsideTheSeaBorder)
{
    struct SCase {
        int m_nColumn;
        int m_nRow;
        int m_nArea;
    };
    const SCase cases[] = {
        {0, 0, 0},   {9, 100, 0},  {210, 100, 0}, {100, 219, 0},  // the sea border
        {10, 10, 1}, {209, 10, 6}, {10, 209, 25}, {209, 209, 30}, // the corner areas
        {42, 49, 1}, {43, 49, 2},  {42, 50, 7},                   // block edges
    };
    for (const SCase& c : cases) {
        const int nHex = HexAt(c.m_nColumn, c.m_nRow);
        EXPECT_EQ(AreaOfHex(nHex), c.m_nArea) << c.m_nColumn << "," << c.m_nRow;
        EXPECT_EQ(Root().GetHex(nHex)->GetAreaId(), c.m_nArea) << c.m_nColumn << "," << c.m_nRow;
    }
    for (int c = 1; c <= kCityCount; ++c)
        EXPECT_EQ(HomeCityOfArea(kCityAreas[static_cast<std::size_t>(c - 1)]), c);
    EXPECT_EQ(AreaOfHex(-1), 0);
    EXPECT_EQ(AreaOfHex(48400), 0);
    EXPECT_EQ(AreaCentreHex(0), record_ids::kNoHex);
}

// Each case breaks one rule of a consistent world; the check must name it.
TEST_F(DemoWorld, CheckReportsEachBrokenRule)
{
    struct SCase {
        const char* m_pszName;
        std::function<void(CGorvData&)> m_break;
        const char* m_pszFinding;
    };
    const SCase cases[] = {
        {"city in an unused district", [](CGorvData& r) { r.GetCity(3)->SetDistrictId(9); },
         "city 3: district 9 is not in use"},
        {"officer moved to another force's district",
         [](CGorvData& r) { r.GetPersonAt(10)->SetDistrictId(4); },
         "person 10: home foothold 2 is not of his district 4"},
        {"force ruled by an officer", [](CGorvData& r) { r.GetForce(2)->SetRuler(9); },
         "force 2: ruler 9 is not a ruler of the force"},
        {"district head from another district", [](CGorvData& r) { r.GetDistrict(2)->SetHead(1); },
         "district 2: head 1 is not of the district"},
        {"hex owned against its area", [](CGorvData& r) { r.GetHex(HexAt(12, 12))->SetForceId(4); },
         "hex 2652: owned by force 4, its area 1 by force 1"},
        {"area centre on a mountain",
         [](CGorvData& r) { r.GetHex(AreaCentreHex(3))->SetTerrainId(terrain::kMountain); },
         "area 3: centre hex 6693 is impassable"},
        {"area neighbour one way", [](CGorvData& r) { r.GetArea(7)->SetNeighbour(0, 0); },
         "area 1: neighbour 7 does not link back"},
        {"foothold neighbour one way", [](CGorvData& r) { r.GetCity(1)->SetNeighbour(9, 8); },
         "city 1: neighbour 8 does not link back"},
        {"relation to nobody", [](CGorvData& r) { r.GetPersonAt(12)->SetLikedPerson(3, 999); },
         "person 12: relation slot 3 names no person (999)"},
        {"item held by nobody",
         [](CGorvData& r) { r.GetItem(1)->SetHolderFields(777, CItemData::kHeldByPerson); },
         "item 1: holder 777 is no person"},
        {"city object off its area's centre", [](CGorvData& r) { r.GetObject(5)->SetHexId(HexAt(12, 12)); },
         "city 5: its object's hex 2652 is not the centre of a valid area"},
        {"person id table entry lost", [](CGorvData& r) { r.ClearPersonIdTable(); },
         "person 1: the id table does not lead to record 1"},
        {"player force not in play", [](CGorvData& r) { r.GetWorldState()->SetPlayerForceId(9); },
         "world: player force 9 is not in use"},
    };
    for (const SCase& c : cases) {
        ASSERT_TRUE(BuildDemoWorld(Root()));
        c.m_break(Root());
        const std::vector<std::string> problems = CheckWorld(Root());
        bool bFound = false;
        for (const std::string& problem : problems) bFound = bFound || problem == c.m_pszFinding;
        EXPECT_TRUE(bFound) << c.m_pszName << "; found:\n" << Join(problems);
    }
}

// The game repairs every record after a load; a consistent world comes out
// of it as it went in, stocks and affiliations alike.
TEST_F(DemoWorld, ComesThroughTheGameRepairUnchanged)
{
    struct SFoothold {
        int m_nGold, m_nFood, m_nSoldiers, m_nMorale, m_nDurability;
        bool operator==(const SFoothold&) const = default;
    };
    struct SPerson {
        int m_nDistrict, m_nStatus, m_nLocation, m_nHome;
        bool operator==(const SPerson&) const = default;
    };
    const auto footholds = [&] {
        std::vector<SFoothold> out;
        for (int c = 1; c <= kCityCount; ++c) {
            const CCityData* const p = Root().GetCity(c);
            out.push_back(
                {p->GetGold(), p->GetFood(), p->GetSoldiers(), p->GetMorale(), p->GetObjectParam()});
        }
        for (int g = 1; g <= kGateCount; ++g) {
            const CGateData* const p = Root().GetGate(g);
            out.push_back(
                {p->GetGold(), p->GetFood(), p->GetSoldiers(), p->GetMorale(), p->GetObjectParam()});
        }
        return out;
    };
    const auto persons = [&] {
        std::vector<SPerson> out;
        for (int i = 1; i <= kPersonCount; ++i) {
            const CPersonData* const p = Root().GetPersonAt(i);
            out.push_back({p->GetDistrictId(), p->GetStatus(), p->GetLocationCode(), p->GetHomeFootholdId()});
        }
        return out;
    };
    const std::vector<SFoothold> footholdsBefore = footholds();
    const std::vector<SPerson> personsBefore = persons();
    EXPECT_GT(footholdsBefore[0].m_nGold, 0);
    EXPECT_GT(footholdsBefore[0].m_nSoldiers, 0);
    EXPECT_GT(footholdsBefore[kCityCount].m_nSoldiers, 0);

    Root().RepairAll();
    EXPECT_TRUE(footholds() == footholdsBefore);
    EXPECT_TRUE(persons() == personsBefore);
    const std::vector<std::string> problems = CheckWorld(Root());
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST_F(DemoWorld, RootWithoutPoolsIsRefused)
{
    CGorvData unbuilt;
    EXPECT_FALSE(BuildDemoWorld(unbuilt));
    EXPECT_EQ(CheckWorld(unbuilt), std::vector<std::string>{"world: the root's pools are not built"});
}

TEST_F(DemoWorld, BuildingAgainReplacesTheWorld)
{
    Root().GetCity(3)->SetDistrictId(9);
    Root().GetPersonAt(200)->SetPersonId(200);
    Root().GetPersonAt(200)->SetStatus(person_status::kUnaffiliated);
    ASSERT_TRUE(BuildDemoWorld(Root()));
    EXPECT_FALSE(IsValidRecord(Root().GetPersonAt(200)));
    const std::vector<std::string> problems = CheckWorld(Root());
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

} // namespace
