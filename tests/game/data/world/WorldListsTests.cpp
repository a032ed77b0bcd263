#include "game/ai/AiManager.h"
#include "game/app/startup/AppHooks.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/screens/info/InfoDialogs.h"
#include "game/services/baselib/GameAllocation.h"
#include "tests/game/data/StandInRecorder.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/AiManagerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using worldtest::CWorldTest;

template <class T> std::vector<T*> Elements(const qlib::ptr_list<T*>& list)
{
    return std::vector<T*>(list.begin(), list.end());
}

// A unit in play: led by someone, with a state.
CArmyUnitData& MakeUnit(CGorvData& root, int nId, int nLeaderId)
{
    CArmyUnitData& unit = *root.GetArmyUnit(nId);
    unit.SetLeader(nLeaderId);
    unit.SetUnitKind(1);
    return unit;
}

// A map object standing on a hex: what makes a city or gate valid.
void PlaceObject(CGorvData& root, int nObjectId, int nHexId)
{
    root.GetObject(nObjectId)->SetHexId(nHexId);
    root.GetObject(nObjectId)->SetFacilityId(1);
}

TEST_F(CWorldTest, ListAddsFollowTheirConditions)
{
    CGorvData& root = Root();

    // Army units: valid ones, once.
    CArmyUnitData& unit = MakeUnit(root, 7, 100);
    EXPECT_FALSE(root.AddArmyUnit(root.GetArmyUnit(8))) << "no leader";
    EXPECT_FALSE(root.AddArmyUnit(nullptr));
    EXPECT_TRUE(root.AddArmyUnit(&unit));
    EXPECT_FALSE(root.AddArmyUnit(&unit));
    EXPECT_EQ(Elements(root.GetArmyUnitList()), std::vector<CArmyUnitData*>{&unit});

    // Cities: valid ones, with no duplicate check.
    PlaceObject(root, 4, 500);
    root.GetCity(4)->SetFootholdId(4);
    EXPECT_TRUE(root.AddCity(root.GetCity(4)));
    EXPECT_TRUE(root.AddCity(root.GetCity(4)));
    EXPECT_FALSE(root.AddCity(root.GetCity(5))) << "no map object";
    EXPECT_EQ(root.GetCityList().Size(), 2u);

    // Any foothold goes on the foothold list, valid or not.
    EXPECT_TRUE(root.AddFoothold(root.GetCity(0)));
    EXPECT_FALSE(root.AddFoothold(nullptr));

    // Items: held by a person.
    root.GetItem(3)->SetHolderFields(40, CItemData::kHeldByPerson);
    root.GetItem(4)->SetHolderFields(0, CItemData::kHeldByNobody);
    EXPECT_TRUE(root.AddHeldItem(root.GetItem(3)));
    EXPECT_FALSE(root.AddHeldItem(root.GetItem(4)));
    EXPECT_FALSE(root.AddHeldItem(root.GetItem(0)));

    // The caution entries: entry 0 is never valid.
    EXPECT_FALSE(root.AddCautionTroops(root.GetCautionTroops(0)));
    EXPECT_FALSE(root.AddCautionArmyUnit(root.GetCautionArmyUnit(0)));
    EXPECT_FALSE(root.AddCautionTroops(nullptr));
}

TEST_F(CWorldTest, PersonsInPlayHaveAStatusOfTheWorld)
{
    CGorvData& root = Root();
    struct SCase {
        int nStatus;
        bool bAdded;
    };
    const SCase cases[] = {{0, false}, {1, true}, {2, true},  {3, true}, {4, true},
                           {5, true},  {6, true}, {7, false}, {8, true}, {9, false}};
    for (const SCase& c : cases) {
        CPersonData* const pPerson = root.GetPersonAt(10 + c.nStatus);
        pPerson->SetPersonId(200 + c.nStatus);
        pPerson->SetStatus(c.nStatus);
        EXPECT_EQ(root.AddToPersonList(pPerson), c.bAdded) << "status " << c.nStatus;
    }
    // A special person is valid whatever his status, but status 0 is still
    // not a status of the world.
    CPersonData* const pSpecial = root.GetPersonAt(30);
    pSpecial->SetPersonId(5001);
    ASSERT_TRUE(pSpecial->IsValid());
    EXPECT_FALSE(root.AddToPersonList(pSpecial));
    EXPECT_EQ(root.GetPersonList().Size(), 7u);
}

TEST_F(CWorldTest, RemovalsTakeEveryOccurrenceAndReportWhetherThereWasOne)
{
    CGorvData& root = Root();
    CForceData* const pForce = root.GetForce(3);
    pForce->SetRuler(12);
    ASSERT_TRUE(root.AddForce(pForce));
    ASSERT_TRUE(root.AddForce(pForce));
    ASSERT_TRUE(root.AddForce(root.GetForce(0)) == false);
    EXPECT_TRUE(root.RemoveForce(pForce));
    EXPECT_TRUE(root.GetForceList().IsEmpty());
    EXPECT_FALSE(root.RemoveForce(pForce));
    EXPECT_FALSE(root.RemoveForce(nullptr));

    CArmyUnitData& first = MakeUnit(root, 1, 10);
    CArmyUnitData& second = MakeUnit(root, 2, 11);
    root.AddArmyUnit(&first);
    root.AddArmyUnit(&second);
    EXPECT_TRUE(root.RemoveArmyUnit(&first));
    EXPECT_EQ(Elements(root.GetArmyUnitList()), std::vector<CArmyUnitData*>{&second});

    PlaceObject(root, 200, 900);
    ASSERT_TRUE(root.AddMapObject(root.GetObject(200)));
    EXPECT_FALSE(root.AddMapObject(root.GetObject(201))) << "not on the map";
    EXPECT_TRUE(root.RemoveMapObject(root.GetObject(200)));

    CPersonData* const pPerson = root.GetPersonAt(5);
    pPerson->SetPersonId(50);
    pPerson->SetStatus(2);
    root.AddToPersonList(pPerson);
    EXPECT_TRUE(root.RemoveFromPersonList(pPerson));
    EXPECT_FALSE(root.RemoveFromPersonList(pPerson));
}

TEST_F(CWorldTest, MarkedUnitsAndDestroyedObjectsAreListedOnceWithoutATest)
{
    CGorvData& root = Root();
    CArmyUnitData* const pFree = root.GetArmyUnit(9); // not in use
    root.MarkArmyUnitForAnnihilation(pFree);
    root.MarkArmyUnitForAnnihilation(pFree);
    root.MarkArmyUnitForAnnihilation(nullptr);
    EXPECT_EQ(Elements(root.GetAnnihilatedArmyUnitList()), std::vector<CArmyUnitData*>{pFree});

    root.MarkMapObjectDestroyed(root.GetObject(12));
    root.MarkMapObjectDestroyed(root.GetObject(12));
    EXPECT_EQ(root.GetDestroyedMapObjectList().Size(), 1u);
    root.GetDestroyedMapObjectList().ClearSharedList();
}

TEST_F(CWorldTest, AUnitIsMarkedWhileListedOrQueued)
{
    CGorvData& root = Root();
    CArmyUnitData& listed = MakeUnit(root, 1, 10);
    CArmyUnitData& queued = MakeUnit(root, 2, 11);
    CArmyUnitData& other = MakeUnit(root, 3, 12);
    root.MarkArmyUnitForAnnihilation(&listed);
    SAnnihilate entry;
    entry.m_pUnit = &queued;
    entry.m_pAttackerUnit = &other; // an attacker is not marked
    ASSERT_TRUE(root.AddAnnihilate(entry));

    EXPECT_TRUE(IsMarkedForAnnihilation(&listed));
    EXPECT_TRUE(IsMarkedForAnnihilation(&queued));
    EXPECT_FALSE(IsMarkedForAnnihilation(&other));
    EXPECT_FALSE(IsMarkedForAnnihilation(nullptr));
    root.ClearAnnihilations();
    EXPECT_FALSE(IsMarkedForAnnihilation(&queued));
}

TEST_F(CWorldTest, TheAnnihilationQueueRefusesThe129thEntry)
{
    CGorvData& root = Root();
    for (int n = 0; n < kMaxAnnihilations; ++n) {
        SAnnihilate entry;
        entry.m_nValue = n;
        ASSERT_TRUE(root.AddAnnihilate(entry)) << n;
    }
    SAnnihilate extra;
    extra.m_nValue = 999;
    EXPECT_FALSE(root.AddAnnihilate(extra)) << "the caller carries this one out at once";
    ASSERT_EQ(root.GetAnnihilationQueue().Size(), 128u);
    int nExpected = 0;
    for (const SAnnihilate& entry : root.GetAnnihilationQueue()) EXPECT_EQ(entry.m_nValue, nExpected++);

    root.ClearAnnihilations();
    EXPECT_TRUE(root.GetAnnihilationQueue().IsEmpty());
    EXPECT_TRUE(root.AddAnnihilate(extra));
}

TEST_F(CWorldTest, CautionEntriesLeaveTheirListsReset)
{
    CGorvData& root = Root();
    // Entered directly: their validity belongs to the AI's bookkeeping.
    CCautionTroopsData* const pTroops = root.GetCautionTroops(4);
    root.GetCautionTroopsList().AppendToSharedList(pTroops);
    EXPECT_TRUE(root.RemoveCautionTroops(pTroops));
    EXPECT_FALSE(root.RemoveCautionTroops(pTroops));
    EXPECT_FALSE(root.RemoveCautionTroops(nullptr));

    for (const int nId : {3, 8, 9})
        root.GetCautionArmyUnitList().AppendToSharedList(root.GetCautionArmyUnit(nId));
    EXPECT_TRUE(root.RemoveCautionArmyUnit(root.GetCautionArmyUnit(8)));
    EXPECT_EQ(root.GetCautionArmyUnitList().Size(), 2u);
    root.ReleaseCautionArmyUnits();
    EXPECT_TRUE(root.GetCautionArmyUnitList().IsEmpty());
}

// The holder of an item and the held-item list move together.
TEST_F(CWorldTest, SetHolderTable)
{
    CGorvData& root = Root();
    struct SCase {
        const char* pszName;
        int nStartKind;
        int nPersonId;
        int nUnitId;
        int nKind;
        bool bDetach;
        bool bResult;
        int nHolderPerson;
        int nHolderUnit;
        int nHolderKind;
        std::uint64_t nListed;
    };
    const SCase cases[] = {
        {"person id wins over kind 2", 3, 6000, 7, 2, true, true, 6000, 0, 1, 1},
        {"person id 1 joins the list", 0, 1, 0, 0, false, true, 1, 0, 1, 1},
        {"a person's item to another person stays listed once", 1, 77, 0, 1, false, true, 77, 0, 1, 1},
        {"unit 501 is no unit", 1, 0, 501, 2, true, false, 40, 0, 1, 1},
        {"kind 2 without a unit", 1, 0, 0, 2, true, false, 40, 0, 1, 1},
        {"person 6001 is no person: unit 500", 1, 6001, 500, 2, true, true, 0, 500, 2, 0},
        {"unit without detaching stays listed", 1, 0, 3, 2, false, true, 0, 3, 2, 1},
        {"nobody, detached", 1, 0, 9, 3, true, true, 0, 0, 3, 0},
        {"kind 1 without a person", 1, 0, 0, 1, true, false, 40, 0, 1, 1},
        {"kind 4", 1, 0, 0, 4, true, false, 40, 0, 1, 1},
    };
    for (const SCase& c : cases) {
        root.GetHeldItemList().ClearSharedList();
        CItemData* const pItem = root.GetItem(5);
        pItem->Reset();
        if (c.nStartKind == CItemData::kHeldByPerson) {
            pItem->SetHolderFields(40, CItemData::kHeldByPerson);
            ASSERT_TRUE(root.AddHeldItem(pItem));
        } else {
            pItem->SetHolderFields(0, c.nStartKind);
        }
        EXPECT_EQ(CItemData::SetHolder(pItem, c.nPersonId, c.nUnitId, c.nKind, c.bDetach), c.bResult)
            << c.pszName;
        EXPECT_EQ(pItem->GetHolderPerson(), c.nHolderPerson) << c.pszName;
        EXPECT_EQ(pItem->GetHolderArmyUnit(), c.nHolderUnit) << c.pszName;
        EXPECT_EQ(pItem->GetHolderKind(), c.nHolderKind) << c.pszName;
        EXPECT_EQ(root.GetHeldItemList().Size(), c.nListed) << c.pszName;
    }
    EXPECT_FALSE(CItemData::SetHolder(nullptr, 5, 0, 1, false));
}

// A unit manager that hands out numbered handles and records the calls.
class CRecordingUnitManager : public IUnitManager {
public:
    void* CreateCityVisual(CCityData& city) override { return Next("city " + std::to_string(city.GetId())); }
    void* CreateGateVisual(CGateData& gate) override { return Next("gate " + std::to_string(gate.GetId())); }
    void* CreateAreaVisual(CAreaData& area) override { return Next("area " + std::to_string(area.GetId())); }
    void* CreateObjectVisual(CObjectData& object) override
    {
        return Next("object " + std::to_string(object.GetId()));
    }
    void* CreateArmyUnitVisual(CArmyUnitData& unit) override
    {
        return Next("army unit " + std::to_string(unit.GetId()));
    }
    void ReleaseVisual(void* pVisual) override { m_released.push_back(Name(pVisual)); }
    void RebuildMapLayout() override { Record("layout"); }

    // The movement evaluation shows in the sequence where it ran.
    void Record(const std::string& name)
    {
        const int nEvaluations = m_standIns.m_nMovementEvaluations;
        if (nEvaluations != m_nEvaluationsSeen) m_calls.push_back("movement");
        m_nEvaluationsSeen = nEvaluations;
        m_calls.push_back(name);
    }
    void* Next(std::string name)
    {
        Record(name);
        m_names.push_back(std::move(name));
        return &m_handles[m_names.size() - 1];
    }
    std::string Name(void* pVisual) const
    {
        const auto nIndex = static_cast<std::size_t>(static_cast<int*>(pVisual) - m_handles);
        return nIndex < m_names.size() ? m_names[nIndex] : "?";
    }

    std::vector<std::string> m_calls;
    std::vector<std::string> m_names;
    std::vector<std::string> m_released;
    int m_handles[32]{};
    worldtest::CStandInRecorder m_standIns;
    int m_nEvaluationsSeen = 0;
};

// Installs the manager for one test.
class CManagerScope {
public:
    explicit CManagerScope(IUnitManager* pManager) { SetUnitManager(pManager); }
    ~CManagerScope() { SetUnitManager(nullptr); }
    CManagerScope(const CManagerScope&) = delete;
    CManagerScope& operator=(const CManagerScope&) = delete;
};

// A small world as a scenario or a save leaves it before the rebuild:
//   city 1 (object 1 on hex kCityHex), area 1 around it, centred on the
//   city's hex, whose owner is force 4;
//   gate 1 (object 52 on kGateHex) with two gate-terrain hexes beside it;
//   area 2 of city 1 centred on an impassable hex;
//   area 3 of city 2, which has no object;
//   map object 300 on its own, persons and an item.
class CRebuildTest : public CWorldTest {
public:
    static constexpr int kRockHex = 10 * 220 + 10;

protected:
    static constexpr int kCityHex = 50 * 220 + 50;
    static constexpr int kGateHex = 80 * 220 + 80;
    static constexpr int kPlainTerrain = 3;
    static constexpr int kRockTerrain = 9;
    static constexpr int kGateTerrain = 17;

    // The rebuild tells the AI and the information dialogs through the
    // application's hooks.
    void SetUp() override
    {
        InstallAppHooks();
        CWorldTest::SetUp();
        if (HasFatalFailure()) return;
        CGorvData& root = Root();
        root.ResetWorld();
        root.GetTerrain(kPlainTerrain)->SetMoveCost(4);
        root.GetTerrain(kGateTerrain)->SetMoveCost(2);
        root.GetTerrain(kRockTerrain)->SetMoveCost(0);

        PlaceObject(root, 1, kCityHex);
        PlaceObject(root, 52, kGateHex);
        PlaceObject(root, 300, 1234);
        root.GetCity(1)->SetFootholdId(1);
        root.GetGate(1)->SetFootholdId(52);
        PlaceObject(root, 2, 2000); // city 2's object, but the city carries no id

        // Area 1: a 3 x 3 block around the city's hex plus one rock hex.
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) SetHex(kCityHex + dr * 220 + dc, 1, kPlainTerrain);
        }
        SetHex(kCityHex + 5, 1, kRockTerrain);
        root.GetHex(kCityHex)->SetForceId(4);
        root.GetHex(kCityHex + 1)->SetForceId(9); // a save keeps this owner
        root.GetArea(1)->SetHomeCity(1);
        root.GetArea(1)->SetCentreHex(kCityHex);
        // Area 2: centred on rock.
        SetHex(kRockHex, 2, kRockTerrain);
        SetHex(kRockHex + 1, 2, kPlainTerrain);
        root.GetArea(2)->SetHomeCity(1);
        root.GetArea(2)->SetCentreHex(kRockHex);
        // Area 3 of city 2.
        SetHex(3000, 3, kPlainTerrain);
        root.GetArea(3)->SetHomeCity(2);
        root.GetArea(3)->SetCentreHex(3000);
        // The gate stands in area 4; two of its neighbours are gate terrain.
        SetHex(kGateHex, 4, kGateTerrain);
        SetHex(kGateHex + 1, 4, kGateTerrain);
        SetHex(kGateHex - 1, 4, kGateTerrain);
        SetHex(kGateHex - 220, 4, kPlainTerrain);
        root.GetArea(4)->SetHomeCity(1);
        root.GetArea(4)->SetCentreHex(kGateHex);

        CPersonData* const pServing = root.GetPersonAt(5);
        pServing->SetPersonId(100);
        pServing->SetStatus(2);
        CPersonData* const pUnborn = root.GetPersonAt(6);
        pUnborn->SetPersonId(101);
        pUnborn->SetStatus(7);
        root.GetItem(3)->SetHolderFields(100, CItemData::kHeldByPerson);
    }

    void TearDown() override
    {
        SetUnitManager(nullptr);
        CWorldTest::TearDown();
        RemoveAppHooks();
    }

    void SetHex(int nHex, int nArea, int nTerrain)
    {
        Root().GetHex(nHex)->SetAreaId(nArea);
        Root().GetHex(nHex)->SetTerrainId(nTerrain);
    }

    // What a save would have stored for the areas' current cities.
    void StoreCurrentCities()
    {
        for (const int nArea : {1, 2, 4}) Root().GetArea(nArea)->SetCityId(1);
        Root().GetArea(3)->SetCityId(2);
    }
};

TEST_F(CRebuildTest, ListsIdsAndFootholdsComeFromThePools)
{
    CGorvData& root = Root();
    CArmyUnitData& unit = MakeUnit(root, 6, 100);
    root.AddAnnihilate(SAnnihilate{});
    StoreCurrentCities();
    root.RebuildWorld(false);

    EXPECT_EQ(Elements(root.GetArmyUnitList()), std::vector<CArmyUnitData*>{&unit});
    EXPECT_EQ(Elements(root.GetCityList()), std::vector<CCityData*>{root.GetCity(1)});
    EXPECT_EQ(Elements(root.GetGateList()), std::vector<CGateData*>{root.GetGate(1)});
    EXPECT_EQ(Elements(root.GetAreaList()),
              (std::vector<CAreaData*>{root.GetArea(1), root.GetArea(2), root.GetArea(3), root.GetArea(4)}));
    EXPECT_EQ(Elements(root.GetMapObjectList()),
              (std::vector<CObjectData*>{root.GetObject(1), root.GetObject(2), root.GetObject(52),
                                         root.GetObject(300)}));
    EXPECT_EQ(Elements(root.GetPersonList()), std::vector<CPersonData*>{root.GetPersonAt(5)});
    EXPECT_EQ(Elements(root.GetHeldItemList()), std::vector<CItemData*>{root.GetItem(3)});
    EXPECT_TRUE(root.GetAnnihilationQueue().IsEmpty());

    // Footholds: cities 0..51, then gates 1..10; city 0 answers for ids no
    // foothold carries.
    ASSERT_EQ(root.GetFootholdList().Size(), 62u);
    EXPECT_EQ(*root.GetFootholdList().begin(), root.GetCity(0));
    EXPECT_EQ(root.GetFootholdList().GetLast(), root.GetGate(10));
    EXPECT_EQ(root.FindFoothold(0), root.GetCity(0));
    EXPECT_EQ(root.FindFoothold(30), root.GetCity(0));
    EXPECT_EQ(root.FindFoothold(52), root.GetGate(1));
    // Person ids.
    EXPECT_EQ(root.FindPerson(100), root.GetPersonAt(5));
    EXPECT_EQ(root.FindPerson(101), root.GetPersonAt(6));
    EXPECT_EQ(root.FindPerson(3001), root.GetPersonAt(1301));

    // A second rebuild lists nothing twice.
    root.RebuildWorld(false);
    EXPECT_EQ(root.GetCityList().Size(), 1u);
    EXPECT_EQ(root.GetAreaList().Size(), 4u);
}

TEST_F(CRebuildTest, FootholdsCoverTheirRingAndObjectsMarkTheirHexes)
{
    CGorvData& root = Root();
    StoreCurrentCities();
    root.RebuildWorld(false);

    qlib::ptr_list<CHexData*> ring;
    CollectHexesInRange(kCityHex, 1, ring);
    std::vector<CHexData*> cityHexes{root.GetHex(kCityHex)};
    for (CHexData* const pHex : ring) cityHexes.push_back(pHex);
    EXPECT_EQ(Elements(root.GetCity(1)->GetHexList()), cityHexes);
    for (CHexData* const pHex : cityHexes) EXPECT_EQ(pHex->GetObjectId(), 1) << pHex->GetId();

    // A gate covers only the gate terrain around it.
    std::vector<CHexData*> gateHexes{root.GetHex(kGateHex)};
    CollectHexesInRange(kGateHex, 1, ring);
    for (CHexData* const pHex : ring) {
        if (pHex->GetTerrainId() == kGateTerrain) gateHexes.push_back(pHex);
    }
    ASSERT_EQ(gateHexes.size(), 3u);
    EXPECT_EQ(Elements(root.GetGate(1)->GetHexList()), gateHexes);
    for (CHexData* const pHex : gateHexes) EXPECT_EQ(pHex->GetObjectId(), 52) << pHex->GetId();
    EXPECT_EQ(root.GetHex(kGateHex - 220)->GetObjectId(), 0);

    // An object of no foothold marks its own hex only.
    EXPECT_EQ(root.GetHex(1234)->GetObjectId(), 300);
    EXPECT_TRUE(root.GetCity(2)->GetHexList().IsEmpty())
        << "city 2 carries no foothold id, so it is not valid";
}

// What differs between a new game (after a scenario) and a loaded one.
struct SRebuildCase {
    bool bNewGame;
    int nCity2FootholdId;  // a scenario names footholds by their objects
    int nOwnerOfSecondHex; // a scenario's hex owners come from the areas
    int nArea2Centre;      // an area centred on rock loses its centre
    int nArea1OwnHexes;    // area word B: recomputed for a new game only
    int nFlowFlag;
};

class CRebuildCaseTest : public CRebuildTest, public ::testing::WithParamInterface<SRebuildCase> {};

TEST_P(CRebuildCaseTest, NewAndLoadedGamesDifferWhereTheSaveKeepsState)
{
    const SRebuildCase& c = GetParam();
    CGorvData& root = Root();
    if (!c.bNewGame) StoreCurrentCities();
    const worldtest::CStandInRecorder recorder;
    // The AI holds a registration and a route cost of the world before.
    const testsupport::CBehaviorTreeSystemScope system;
    testsupport::CTestAiManager ai;
    ai.Get().SetCachedMoveCost(1, 2, 55);
    ASSERT_EQ(ai.Get().RegisterDistrict(root.GetDistrict(0)), 1);

    root.RebuildWorld(c.bNewGame);

    EXPECT_EQ(root.GetCity(2)->GetFootholdId(), c.nCity2FootholdId);
    EXPECT_EQ(root.GetArea(1)->GetCityId(), 1);
    EXPECT_EQ(root.GetHex(kCityHex + 1)->GetForceId(), c.nOwnerOfSecondHex);
    EXPECT_EQ(root.GetArea(2)->GetCentreHexId(), c.nArea2Centre);
    // The area's derived values: owner from the centre hex, passable hexes
    // (the rock hex does not count).
    EXPECT_EQ(root.GetArea(1)->GetOwner(), 4);
    EXPECT_EQ(root.GetArea(1)->GetPassableHexes(), 9);
    EXPECT_EQ(root.GetArea(1)->GetWordB(), c.nArea1OwnHexes);
    EXPECT_EQ(World().GetTempData().GetFlowFlag(), c.nFlowFlag);
    EXPECT_EQ(recorder.m_nSummaryRefreshes, 1);
    // The AI starts over: registrations rebuilt from the world's forces, the
    // route costs forgotten.
    EXPECT_EQ(ai.Get().GetCachedMoveCost(1, 2), 0);
    EXPECT_EQ(ai.Get().FindDistrictEntry(root.GetDistrict(0)), nullptr);
    EXPECT_EQ(ai.Get().GetForceCount(), root.GetForceList().Size());
}

INSTANTIATE_TEST_SUITE_P(Games, CRebuildCaseTest,
                         ::testing::Values(SRebuildCase{true, 2, 4, 48400, 10, 1},
                                           SRebuildCase{false, 0, 9, CRebuildTest::kRockHex, 0, 0}),
                         [](const auto& info) { return info.param.bNewGame ? "NewGame" : "LoadedGame"; });

TEST_F(CRebuildTest, NewGameGivesEveryHexOfACityAreaTheAreasForce)
{
    CGorvData& root = Root();
    root.RebuildWorld(true);
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(*root.GetArea(1))) EXPECT_EQ(pHex->GetForceId(), 4);
    // Area 3's city has no object, so it is not valid: its hexes keep theirs.
    EXPECT_EQ(root.GetHex(3000)->GetForceId(), 0);
}

TEST_F(CRebuildTest, ALoadMustNotFindDestroyedObjectsPending)
{
    Root().MarkMapObjectDestroyed(Root().GetObject(300));
    EXPECT_DEBUG_DEATH(Root().RebuildWorld(false), "destroyed map objects");
    Root().GetDestroyedMapObjectList().ClearSharedList();
}

TEST_F(CRebuildTest, ResetReleasesTheVisualsAndKeepsTheDestroyedObjects)
{
    CGorvData& root = Root();
    CArmyUnitData& unit = MakeUnit(root, 6, 100); // a field unit: it has a visual
    StoreCurrentCities();
    root.RebuildWorld(false);
    CRecordingUnitManager manager;
    CManagerScope scope(&manager);
    root.CreateVisuals();
    ASSERT_FALSE(manager.m_names.empty());
    root.MarkMapObjectDestroyed(root.GetObject(300));

    root.ResetWorld();
    // Cities and areas by pool, gates and objects by their lists.
    ASSERT_EQ(manager.m_names.front(), "army unit 6");
    EXPECT_EQ(manager.m_released, (std::vector<std::string>{"army unit 6", "city 1", "area 2", "gate 1",
                                                            "object 1", "object 2", "object 52", "object 300"}));
    EXPECT_EQ(root.GetCity(1)->GetVisual(), nullptr);
    EXPECT_EQ(unit.GetVisual(), nullptr);
    EXPECT_EQ(Elements(root.GetDestroyedMapObjectList()), std::vector<CObjectData*>{root.GetObject(300)});
    root.GetDestroyedMapObjectList().ClearSharedList();
}

TEST_F(CRebuildTest, VisualsAreMadeListByListThenTheLayout)
{
    CGorvData& root = Root();
    MakeUnit(root, 6, 100);
    MakeUnit(root, 3, 101);
    StoreCurrentCities();
    root.RebuildWorld(false);
    {
        const worldtest::CStandInRecorder recorder;
        root.CreateVisuals(); // no manager: the units still move, nothing is made
        EXPECT_EQ(recorder.m_nMovementEvaluations, 1);
    }
    EXPECT_EQ(root.GetArmyUnit(6)->GetVisual(), nullptr);

    CRecordingUnitManager manager;
    CManagerScope scope(&manager);
    root.CreateVisuals();
    // Units in list order (by pool); area 3's city is not valid; areas 1 and
    // 4 hold their city's and gate's own hex, which the map draws with the
    // foothold.
    EXPECT_EQ(manager.m_calls,
              (std::vector<std::string>{"movement", "army unit 3", "army unit 6", "area 2", "city 1", "gate 1",
                                        "object 1", "object 2", "object 52", "object 300", "layout"}));
    EXPECT_NE(root.GetArmyUnit(6)->GetVisual(), nullptr);
}

// A loaded game lists, for each unit's member entries, the units that the
// entries' persons lead; a scenario brings no member entries worth listing.
TEST_F(CRebuildTest, ALoadedGameRelistsTheUnitsThatMemberEntriesLead)
{
    CGorvData& root = Root();
    constexpr int kBold = 15;
    constexpr int kLastPersonality = 200;
    // Persons who lead units, or do not.
    auto person = [&](int nRecord, int nPersonId) -> CPersonData& {
        CPersonData& p = *root.GetPersonAt(nRecord);
        p.SetPersonId(nPersonId);
        p.SetStatus(2);
        return p;
    };
    person(40, 120).SetLocation(static_cast<int>(ELocationType::ArmyUnit), 7);
    CArmyUnitData& led = MakeUnit(root, 7, 120);
    person(41, 121).SetLocation(static_cast<int>(ELocationType::ArmyUnit), 7); // rides along, leads nothing
    person(42, 122).SetLocation(static_cast<int>(ELocationType::ArmyUnit), 8);
    root.GetArmyUnit(8)->SetLeader(122); // no state: not a valid unit

    struct SCase {
        const char* pszName;
        int nEntry;
        int nPersonality;
        int nPersonId;
        bool bUnitValid;
        int nListed; // in the list of the entry's personality
    };
    const SCase cases[] = {
        {"first entry", 0, kBold, 120, true, 1},
        {"last entry", 35, kBold, 120, true, 1},
        {"last personality", 4, kLastPersonality, 120, true, 1},
        {"a person who leads nothing", 0, kBold, 121, true, 0},
        {"the leader of an invalid unit", 0, kBold, 122, true, 0},
        {"no person", 0, kBold, 0, true, 0},
        {"a unit out of play keeps no lists", 0, kBold, 120, false, 0},
    };
    int nUnit = 20;
    for (const SCase& c : cases) {
        const int nLeader = 300 + nUnit;
        CPersonData& leader = person(nUnit + 100, nLeader);
        leader.SetPersonality(3, kBold);
        leader.SetPersonality(8, kLastPersonality);
        CArmyUnitData& unit = *root.GetArmyUnit(nUnit++);
        unit.SetLeader(nLeader);
        unit.SetUnitKind(c.bUnitValid ? 1 : 0);
        unit.SetMemberPersonality(c.nEntry, c.nPersonality);
        unit.SetMemberPerson(c.nEntry, c.nPersonId);
    }

    root.RebuildWorld(true);
    for (int n = 20; n < nUnit; ++n) {
        EXPECT_EQ(root.GetArmyUnit(n)->CountPersonalityList(kBold), 0) << "new game, unit " << n;
        EXPECT_EQ(root.GetArmyUnit(n)->CountPersonalityList(kLastPersonality), 0) << "new game, unit " << n;
    }

    root.RebuildWorld(false);
    root.RebuildWorld(false); // a second rebuild lists nobody twice
    nUnit = 20;
    for (const SCase& c : cases) {
        const CArmyUnitData& unit = *root.GetArmyUnit(nUnit++);
        ASSERT_EQ(unit.CountPersonalityList(c.nPersonality), c.nListed) << c.pszName;
        if (c.nListed == 0) continue;
        EXPECT_EQ(*unit.BeginPersonalityList(c.nPersonality), &led) << c.pszName;
        const int nOther = c.nPersonality == kBold ? kLastPersonality : kBold;
        EXPECT_EQ(unit.CountPersonalityList(nOther), 0) << c.pszName;
    }
}

// An order whose repair notes what it sees of the records.
class CWatchingOrder : public CCmdAction {
public:
    void AfterLoad() override { m_nSoldiersSeen = GetGorvData()->GetCity(1)->GetSoldiers(); }
    static inline int m_nSoldiersSeen = -1;
};

TEST_F(CRebuildTest, RepairMendsTheRecordsBeforeTheOrders)
{
    CGorvData& root = Root();
    CCityData& city = *root.GetCity(1);
    city.SetCitySize(4);
    city.SetSoldiers(120000);
    city.SetCitySize(1); // the cap falls to 50000 under the stored soldiers
    ASSERT_EQ(city.GetSoldiers(), 120000);
    CWatchingOrder* const pOrder = GameNew<CWatchingOrder>();
    ASSERT_NE(pOrder, nullptr);
    ASSERT_TRUE(root.GetOrderRegistry()->Register(pOrder));
    CWatchingOrder::m_nSoldiersSeen = -1;

    root.RepairAll();
    EXPECT_EQ(city.GetSoldiers(), 50000);
    EXPECT_EQ(CWatchingOrder::m_nSoldiersSeen, 50000);
}

} // namespace
