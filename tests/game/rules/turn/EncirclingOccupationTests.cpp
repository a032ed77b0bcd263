#include "game/rules/turn/EncirclingOccupation.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/turn/TurnSteps.h"
#include "game/services/environment/GameSystemData.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

// The movies the flow was asked for, with what they show.
class CMovieFlow final : public ITurnFlow {
public:
    CMovieFlow() : m_pPrevious(SetTurnFlow(this)) {}
    ~CMovieFlow() override { SetTurnFlow(m_pPrevious); }

    struct SMovie {
        int m_nForce = 0;
        std::vector<int> m_areas;
        std::vector<int> m_hexes;
        CCityData* m_pCity = nullptr;
    };
    void ShowEncirclingOccupation(int nForceId, const qlib::ptr_list<CAreaData*>& areas,
                                  const qlib::ptr_list<CHexData*>& hexes, CCityData* pCity) override
    {
        SMovie movie{nForceId, {}, {}, pCity};
        for (const CAreaData* const pArea : areas) movie.m_areas.push_back(pArea->GetId());
        for (const CHexData* const pHex : hexes) movie.m_hexes.push_back(pHex->GetId());
        m_movies.push_back(movie);
    }
    std::vector<SMovie> m_movies;

private:
    ITurnFlow* const m_pPrevious;
};

// The area panel marks the preview sets.
class CMarkOverlay final : public IMapOverlay {
public:
    CMarkOverlay() : m_pPrevious(SetMapOverlay(this)) {}
    ~CMarkOverlay() override { SetMapOverlay(m_pPrevious); }
    bool HasAreaInfoPanels() const override { return true; }
    void ClearAreaPanelEncirclementMarks() override
    {
        ++m_nClears;
        m_marks.clear();
    }
    void SetAreaPanelEncirclementMark(int nAreaId, bool bShown, int nColourId) override
    {
        if (bShown) m_marks[nAreaId] = nColourId;
    }
    int m_nClears = 0;
    std::map<int, int> m_marks;

private:
    IMapOverlay* const m_pPrevious;
};

std::vector<int> Ids(const qlib::ptr_list<CAreaData*>& areas)
{
    std::vector<int> ids;
    for (const CAreaData* const pArea : areas) ids.push_back(pArea->GetId());
    return ids;
}

// An area graph: areas 1..n on their own rows of the map, each with its
// centre hex and a second hex, both owned by the area's force.
//
//   1 (A) -- 2 (B) -- 3 (A)
//             |
//            4 (B) -- 5 (A)
//
// Force A (3) may occupy by encirclement; B (5) is its enemy. Areas 2 and 4
// form a pocket enclosed by 1, 3 and 5.
class EncirclingOccupationTest : public CWorldBuilderTest {
protected:
    static constexpr int kA = 3;
    static constexpr int kB = 5;
    static constexpr int kCity = 1;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(kA);
        m_world.Force(kB);
        m_world.City(kCity, kA, HexIdAt(2, 2));
        Root().GetRank(1)->SetPermissionFlags(1);
        Root().GetForce(kA)->SetRankId(1);
        Root().GetForce(kB)->SetRankId(1);
        m_world.World().SetListedForces(std::vector<CForceData*>{Root().GetForce(kA), Root().GetForce(kB)});
        for (const auto& [nArea, nForce] : std::vector<std::pair<int, int>>{{1, kA}, {2, kB}, {3, kA}, {4, kB}, {5, kA}})
            MakeArea(nArea, nForce);
        Link(1, 2);
        Link(2, 3);
        Link(2, 4);
        Link(4, 5);
        GetAreaCaptureRegister().Clear();
        GetEncirclementTracker().SetOverride(nullptr, 0);
    }
    void TearDown() override
    {
        GetAreaCaptureRegister().Clear();
        GetEncirclementTracker().SetOverride(nullptr, 0);
        CWorldBuilderTest::TearDown();
    }

    static int Centre(int nArea) { return HexIdAt(20, 10 * nArea); }
    static int Second(int nArea) { return HexIdAt(21, 10 * nArea); }

    CAreaData& Area(int nArea) const { return *Root().GetArea(nArea); }

    void MakeArea(int nArea, int nForce)
    {
        m_world.Area(nArea, kCity, Centre(nArea));
        for (const int nHex : {Centre(nArea), Second(nArea)}) {
            Hex(nHex).SetAreaId(nArea);
            Hex(nHex).SetForceId(nForce);
        }
    }
    // Connects the two areas both ways, each in its next free slot.
    void Link(int nA, int nB)
    {
        for (const auto& [nFrom, nTo] : {std::pair{nA, nB}, std::pair{nB, nA}}) {
            CAreaData& from = Area(nFrom);
            int nSlot = 0;
            while (from.GetNeighbour(nSlot) != 0) ++nSlot;
            from.SetNeighbour(nSlot, nTo);
            from.SetNeighbourMask(from.GetNeighbourMask() | (1 << nSlot));
        }
    }
    std::vector<int> Owners() const
    {
        std::vector<int> owners;
        for (int nArea = 1; nArea <= 5; ++nArea) {
            owners.push_back(Hex(Centre(nArea)).GetForceId());
            owners.push_back(Hex(Second(nArea)).GetForceId());
        }
        return owners;
    }

    CMovieFlow m_flow;
    worldbuild::CRecordingRuleDialogs m_dialogs;
};

TEST_F(EncirclingOccupationTest, FloodFillVisitsDepthFirstAndListsThePocketInTheOrderItsFillsComplete)
{
    qlib::ptr_list<CAreaData*> enclosed, boundary, visited;
    EXPECT_TRUE(FloodEnclosure(GetEncirclementTracker(), &Area(2), kA, enclosed, boundary, visited));
    EXPECT_EQ(Ids(visited), (std::vector<int>{2, 1, 3, 4, 5}));
    EXPECT_EQ(Ids(boundary), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(Ids(enclosed), (std::vector<int>{4, 2}));
    for (auto* pList : {&enclosed, &boundary, &visited}) pList->ClearSharedList();

    // A start the force owns is its own boundary.
    EXPECT_TRUE(FloodEnclosure(GetEncirclementTracker(), &Area(1), kA, enclosed, boundary, visited));
    EXPECT_EQ(Ids(boundary), std::vector<int>{1});
    EXPECT_TRUE(enclosed.IsEmpty());
    for (auto* pList : {&enclosed, &boundary, &visited}) pList->ReleaseSharedList();
}

TEST_F(EncirclingOccupationTest, ABoundaryFlaggedAreaOpensThePocketUnlessTheForceHoldsIt)
{
    struct Case {
        const char* m_pszWhy;
        int m_nOwner;
        bool m_bEnclosed;
    };
    const Case cases[] = {
        {"a boundary area of another force opens the pocket", kB, false},
        {"an ownerless boundary area opens it too", 0, false},
        {"the force's own boundary area closes the ring", kA, true},
    };
    Area(5).SetFlags(CAreaData::kFlagBoundary);
    for (const Case& c : cases) {
        Hex(Centre(5)).SetForceId(c.m_nOwner);
        qlib::ptr_list<CAreaData*> enclosed, boundary, visited;
        EXPECT_EQ(FloodEnclosure(GetEncirclementTracker(), &Area(2), kA, enclosed, boundary, visited), c.m_bEnclosed)
            << c.m_pszWhy;
        for (auto* pList : {&enclosed, &boundary, &visited}) pList->ReleaseSharedList();
    }
}

TEST_F(EncirclingOccupationTest, HostileNeighboursOfAnOwnedAreaSkipBoundaryAreasAndAllies)
{
    qlib::ptr_list<CAreaData*> out;
    GetEncirclementTracker().CollectHostileNeighbours(&Area(4), kA, out);
    EXPECT_TRUE(out.IsEmpty()) << "area 4 is not the force's";
    GetEncirclementTracker().CollectHostileNeighbours(&Area(2), kB, out);
    EXPECT_EQ(Ids(out), (std::vector<int>{1, 3}));
    out.ClearSharedList();

    // The override makes area 4 the force's for the tests.
    GetEncirclementTracker().SetOverride(&Area(4), kA);
    EXPECT_EQ(GetEncirclementTracker().GetEffectiveForceId(&Area(4)), kA);
    GetEncirclementTracker().CollectHostileNeighbours(&Area(4), kA, out);
    EXPECT_EQ(Ids(out), std::vector<int>{2});
    out.ClearSharedList();

    GetEncirclementTracker().SetOverride(nullptr, 0);

    Area(1).SetFlags(CAreaData::kFlagBoundary);
    GetEncirclementTracker().CollectHostileNeighbours(&Area(2), kB, out);
    EXPECT_EQ(Ids(out), std::vector<int>{3}) << "a boundary area is never a hostile neighbour";
    out.ClearSharedList();
    m_world.Force(kB).Alliance(kA, 12);
    GetEncirclementTracker().CollectHostileNeighbours(&Area(2), kB, out);
    EXPECT_TRUE(out.IsEmpty()) << "an ally is no hostile neighbour";
    out.ReleaseSharedList();
}

TEST_F(EncirclingOccupationTest, AComputerForceTakesThePocketWithoutMovieOrLog)
{
    GetEncirclementTracker().RecordCapture(kA, &Area(1));
    const int nLogs = m_world.World().GetLogRingPosition();
    EXPECT_EQ(RunEncirclingOccupation(GetEncirclementTracker()), 1);
    EXPECT_EQ(Owners(), (std::vector<int>{kA, kA, kA, kA, kA, kA, kA, kA, kA, kA}));
    EXPECT_TRUE(m_flow.m_movies.empty());
    EXPECT_EQ(m_world.World().GetLogRingPosition(), nLogs);
    EXPECT_TRUE(GetAreaCaptureRegister().IsEmpty()) << "the captures are gone after the turn";
}

TEST_F(EncirclingOccupationTest, ThePlayersOccupationIsShownLoggedAndTakenEvenWithoutAMovie)
{
    m_world.SetPlayerForce(kA);
    GetEncirclementTracker().RecordCapture(kA, &Area(1));
    const int nLogs = m_world.World().GetLogRingPosition();
    RunEncirclingOccupation(GetEncirclementTracker());

    ASSERT_EQ(m_flow.m_movies.size(), 1u);
    const CMovieFlow::SMovie& movie = m_flow.m_movies[0];
    EXPECT_EQ(movie.m_nForce, kA);
    EXPECT_EQ(movie.m_areas, (std::vector<int>{1, 3, 5, 4, 2})) << "the boundary, then the pocket";
    EXPECT_EQ(movie.m_hexes, (std::vector<int>{Centre(4), Second(4), Centre(2), Second(2)}));
    EXPECT_EQ(movie.m_pCity, Root().GetCity(kCity));
    // The headless flow shows nothing; the hexes change hands all the same.
    EXPECT_EQ(Hex(Centre(2)).GetForceId(), kA);
    EXPECT_EQ(Hex(Second(4)).GetForceId(), kA);

    ASSERT_EQ(m_world.World().GetLogRingPosition(), nLogs + 1);
    const CLogData& log = *Root().GetLog(m_world.World().GetLogRingPosition());
    EXPECT_EQ(log.GetKind(), encirclement::kLogKind);
    EXPECT_EQ(log.GetDistrictId(), kA);
    EXPECT_EQ(log.GetHexId(), Centre(4)) << "the first area of the pocket";
    EXPECT_EQ(log.GetPersonId(), worldbuild::kRulerIdBase + kA);
    EXPECT_TRUE(GetSystemConfig().IsUnlocked(35));
}

TEST_F(EncirclingOccupationTest, FacilitiesOfTheEnemyAreTakenWithTheirHexesOrDestroyed)
{
    // A type-3 facility closes its hex to armies, yet it is taken with it;
    // a hostile type-4 facility is destroyed as its hex changes hands.
    m_world.Facility(20, encirclement::kTakenFacilityType);
    m_world.Facility(21, encirclement::kDestroyedFacilityType);
    m_world.MapObject(100, Second(2), 20).SetForceId(kB);
    CObjectData& doomed = m_world.MapObject(101, Second(4), 21);
    doomed.SetForceId(kB);
    qlib::ptr_list<CAreaData*> enclosed, boundary;
    enclosed.AppendToSharedList(&Area(2));
    boundary.AppendToSharedList(&Area(1));
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesToTake(GetEncirclementTracker(), enclosed, boundary, kA, hexes);
    std::vector<int> offered;
    for (const CHexData* const pHex : hexes) offered.push_back(pHex->GetId());
    EXPECT_EQ(offered, (std::vector<int>{Centre(2), Second(2)}));
    for (auto* pList : {&enclosed, &boundary}) pList->ReleaseSharedList();
    hexes.ReleaseSharedList();

    GetEncirclementTracker().RecordCapture(kA, &Area(1));
    RunEncirclingOccupation(GetEncirclementTracker());
    EXPECT_EQ(Hex(Second(4)).GetForceId(), kA);
    EXPECT_EQ(Hex(Second(4)).GetObjectId(), 0) << "the hostile type-4 facility is gone";
}

TEST_F(EncirclingOccupationTest, NothingIsTakenWhenTheRankForbidsItOrNothingWasCaptured)
{
    GetEncirclementTracker().RecordCapture(kA, &Area(1));
    Root().GetForce(kA)->SetRankId(2); // a rank without the permission
    Root().GetRank(2)->SetPermissionFlags(0);
    RunEncirclingOccupation(GetEncirclementTracker());
    EXPECT_EQ(Hex(Centre(2)).GetForceId(), kB);
    EXPECT_TRUE(GetAreaCaptureRegister().IsEmpty());

    Root().GetForce(kA)->SetRankId(1);
    RunEncirclingOccupation(GetEncirclementTracker());
    EXPECT_EQ(Hex(Centre(2)).GetForceId(), kB) << "no captures, no occupation";

    // A capture of an area that is not valid is not recorded.
    GetEncirclementTracker().RecordCapture(kA, Root().GetArea(400));
    EXPECT_TRUE(GetAreaCaptureRegister().IsEmpty());
}

TEST_F(EncirclingOccupationTest, AHostileCityOrGateWithinTwoRingsKeepsAHexWithItsOwner)
{
    struct Case {
        const char* m_pszWhy;
        int m_nColumnOffset;
        int m_nOwner;
        bool m_bTaken;
    };
    const Case cases[] = {
        {"a hostile city two hexes away", 2, kB, false},
        {"a hostile city three hexes away", 3, kB, true},
        {"the force's own city next to it", 1, kA, true},
    };
    for (const Case& c : cases) {
        m_world.City(9, c.m_nOwner, HexIdAt(20 - c.m_nColumnOffset, 20));
        Hex(Centre(2)).SetForceId(kB);
        qlib::ptr_list<CAreaData*> enclosed, boundary;
        enclosed.AppendToSharedList(&Area(2));
        boundary.AppendToSharedList(&Area(1));
        qlib::ptr_list<CHexData*> hexes;
        CollectHexesToTake(GetEncirclementTracker(), enclosed, boundary, kA, hexes);
        bool bTaken = false;
        for (const CHexData* const pHex : hexes) bTaken |= pHex->GetId() == Centre(2);
        EXPECT_EQ(bTaken, c.m_bTaken) << c.m_pszWhy;
        Hex(HexIdAt(20 - c.m_nColumnOffset, 20)).SetObjectId(0, false);
        for (auto* pList : {&enclosed, &boundary}) pList->ReleaseSharedList();
        hexes.ReleaseSharedList();
    }
}

TEST_F(EncirclingOccupationTest, TheOccupyingCityIsTheMostNamedWithTiesToTheLowerId)
{
    m_world.City(3, kA, HexIdAt(60, 60));
    m_world.City(7, kA, HexIdAt(70, 60));
    qlib::ptr_list<CAreaData*> boundary;
    EXPECT_EQ(ChooseOccupyingCity(GetEncirclementTracker(), boundary), nullptr);
    const int cities[] = {7, 3, 7, 3};
    for (int n = 0; n < 4; ++n) {
        CAreaData& area = *Root().GetArea(10 + n);
        m_world.Area(10 + n, cities[n], HexIdAt(80 + n, 80));
        boundary.AppendToSharedList(&area);
    }
    EXPECT_EQ(ChooseOccupyingCity(GetEncirclementTracker(), boundary), Root().GetCity(3));
    m_world.Area(14, 7, HexIdAt(85, 80));
    boundary.AppendToSharedList(Root().GetArea(14));
    EXPECT_EQ(ChooseOccupyingCity(GetEncirclementTracker(), boundary), Root().GetCity(7));
    boundary.ReleaseSharedList();
}

TEST_F(EncirclingOccupationTest, ThePreviewMarksTheAreasWhoseTakingWouldEnclose)
{
    // Area 4 is ownerless: 1 (A) - 2 (B) - 3 (A), 2 - 4 (none) - 5 (A).
    Hex(Centre(4)).SetForceId(0);
    m_world.SetPlayerForce(kA);
    Area(3).SetEncirclementThreat(kB);
    CMarkOverlay overlay;
    PreviewEncirclementThreats(GetEncirclementTracker());
    EXPECT_EQ(overlay.m_nClears, 1);
    EXPECT_EQ(Area(3).GetEncirclementThreat(), 0) << "every threat is cleared first";
    // A taking 2 encloses 4, A taking 4 encloses 2: both the player's marks.
    EXPECT_EQ(Area(2).GetEncirclementThreat(), kA);
    EXPECT_EQ(Area(4).GetEncirclementThreat(), kA);
    EXPECT_EQ(overlay.m_marks[2], encirclement::kPlayerMarkColour);
    // B taking 4 would enclose the player's area 5: the mark turns to the
    // other force's colour, but B does not take over A's threat.
    EXPECT_EQ(overlay.m_marks[4], encirclement::kOtherMarkColour);
    EXPECT_EQ(overlay.m_marks.count(1), 0u);
    // The override stays on the last candidate.
    EXPECT_EQ(GetEncirclementTracker().GetOverrideArea(), &Area(4));
    EXPECT_EQ(GetEncirclementTracker().GetOverrideForce(), kB);
}

} // namespace
