#include "game/ai/nodes/ListCollectNodes.h"
#include "game/data/archive/UnionData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

class ListCollectNodeTest : public testsupport::CAiNodeFixture {
protected:
    CGorvData& Root() const { return m_world.Root(); }
    HeapPointerList& List(const char* pszName, HeapListKind nKind)
    {
        return *static_cast<HeapPointerList*>(GetOrCreateHeapList(Key(pszName), nKind, m_pInstance));
    }
    // Tactics nId usable in the formations of the mask.
    CTacticsData& Tactics(int nId, std::uint32_t nFormationMask)
    {
        CTacticsData& tactics = *Root().GetTactics(nId);
        tactics.SetFormationMask(nFormationMask);
        return tactics;
    }
    // An officer of force 3 who knows the tactics.
    CPersonData& Tactician(std::initializer_list<int> tactics)
    {
        m_world.Force(3);
        CPersonData& person = m_world.Person(40, 40, person_status::kOfficer, 3);
        int nSlot = 0;
        for (const int nId : tactics) person.SetTacticsId(nSlot++, nId);
        return person;
    }
};

TEST_F(ListCollectNodeTest, EnemiesAroundAreTheHostileUnitsOnTheRings)
{
    m_world.Force(3).Alliance(5, 12);
    m_world.Force(4);
    m_world.Force(5).Alliance(3, 12);
    CArmyUnitData& self = m_world.ForceArmyUnit(1, 3, HexIdAt(30, 30));
    CArmyUnitData& enemyNear = m_world.ForceArmyUnit(2, 4, HexIdAt(31, 30));
    CArmyUnitData& friendNear = m_world.ForceArmyUnit(3, 3, HexIdAt(29, 30));
    CArmyUnitData& ally = m_world.ForceArmyUnit(4, 5, HexIdAt(30, 31));
    CArmyUnitData& enemyRing2 = m_world.ForceArmyUnit(5, 4, HexIdAt(32, 30));
    m_world.ForceArmyUnit(6, 4, HexIdAt(36, 30)); // beyond the rings
    (void)friendNear;
    (void)ally;
    SetPointer("Self", &self);
    List("Enemies", kHeapListArmyUnits).AppendToSharedList(&self); // stale
    EXPECT_EQ(Run(MakeNode<CGetArroundEnemyListNode>({KeyWord("Self"), 2, KeyWord("Enemies")})),
              kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Enemies"), (std::vector<void*>{&enemyNear, &enemyRing2}));

    SetPointer("Self", Root().GetArmyUnit(60));
    EXPECT_EQ(Run(MakeNode<CGetArroundEnemyListNode>({KeyWord("Self"), 2, KeyWord("Other")})), kBehaviorTreeFailure);
    EXPECT_FALSE(HasPointer("Other")) << "no list is made for an invalid unit";
}

TEST_F(ListCollectNodeTest, TacticsListsKeepIdOrderOrPickTheLaterOnesFirst)
{
    m_world.Formation(3, false);
    m_world.Formation(20, false);
    const std::uint32_t kFormation3 = 1u << 3;
    Tactics(5, kFormation3);
    Tactics(40, kFormation3);
    Tactics(60, kFormation3 | 1u << 20);
    Tactics(70, 1u << 4);       // known, not in formation 3
    Tactics(80, kFormation3);   // usable, not known
    CPersonData& person = Tactician({60, 70, 5, 40});
    SetPointer("Person", &person);
    SetPointer("Formation", Root().GetFormation(3));

    EXPECT_EQ(Run(MakeNode<CGetAvailableTacticsListNode>({KeyWord("Person"), KeyWord("Formation"), KeyWord("All")})),
              kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("All"),
              (std::vector<void*>{Root().GetTactics(5), Root().GetTactics(40), Root().GetTactics(60)}));
    EXPECT_EQ(Run(MakeNode<CSelectPersonTacticsNode>({KeyWord("Person"), KeyWord("Formation"), KeyWord("Pick")})),
              kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Pick"),
              (std::vector<void*>{Root().GetTactics(40), Root().GetTactics(60), Root().GetTactics(5)}))
        << "31..129 first, then 0..29";

    // Formation 20 is the last the masks can name.
    SetPointer("Formation", Root().GetFormation(20));
    EXPECT_EQ(Run(MakeNode<CGetAvailableTacticsListNode>({KeyWord("Person"), KeyWord("Formation"), KeyWord("All")})),
              kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("All"), (std::vector<void*>{Root().GetTactics(60)}));
    SetPointer("Formation", Root().GetFormation(0));
    EXPECT_EQ(Run(MakeNode<CGetAvailableTacticsListNode>({KeyWord("Person"), KeyWord("Formation"), KeyWord("All")})),
              kBehaviorTreeFailure)
        << "formation not valid";
}

TEST_F(ListCollectNodeTest, SelectionStopsAtThreeAndNeverTakes30Or130)
{
    m_world.Formation(3, false);
    const std::uint32_t kMask = 1u << 3;
    for (const int nId : {2, 30, 35, 50, 90, 110, 130}) Tactics(nId, kMask);
    SetPointer("Formation", Root().GetFormation(3));
    struct Case {
        const char* what;
        std::initializer_list<int> known;
        std::vector<int> picked;
    };
    const Case cases[] = {
        {"four late ones: the first three", {110, 35, 90, 50}, {35, 50, 90}},
        {"30 and 130 are passed over", {30, 130, 2, 35}, {35, 2}},
        {"early ones fill the rest", {2, 110}, {110, 2}},
        {"nothing usable", {70}, {}},
    };
    auto& node = MakeNode<CSelectPersonTacticsNode>({KeyWord("Person"), KeyWord("Formation"), KeyWord("Pick")});
    for (const Case& c : cases) {
        CPersonData& person = Tactician({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        int nSlot = 0;
        for (const int nId : c.known) person.SetTacticsId(nSlot++, nId);
        SetPointer("Person", &person);
        EXPECT_EQ(Run(node), kBehaviorTreeSuccess) << c.what;
        std::vector<void*> expected;
        for (const int nId : c.picked) expected.push_back(Root().GetTactics(nId));
        EXPECT_EQ(Elements("Pick"), expected) << c.what;
    }
}

TEST_F(ListCollectNodeTest, PersonsAlreadyApproachedByAnEmploymentOfTheForceAreLeftOut)
{
    Root().ResetWorld(); // makes the world's command action registry
    m_world.Force(3);
    m_world.Force(4);
    CPersonData& first = m_world.Person(30, 30, person_status::kUnaffiliated, 0);
    CPersonData& sought = m_world.Person(31, 31, person_status::kUnaffiliated, 0);
    CPersonData& soughtByOther = m_world.Person(32, 32, person_status::kUnaffiliated, 0);
    CPersonData& searched = m_world.Person(33, 33, person_status::kUnaffiliated, 0);
    CCmdActionRegistry* const pRegistry = GetOrderRegistry();
    ASSERT_NE(pRegistry, nullptr);
    const auto Order = [pRegistry](int nKind, int nDistrict, CPersonData& target) {
        CCmdAction* const pAction = CreateCmdAction(nKind);
        ASSERT_NE(pAction, nullptr);
        pAction->SetDistrictId(nDistrict);
        CUnionData reference;
        MakeUnionData(reference, &target);
        pAction->AddTarget(reference);
        ASSERT_TRUE(pRegistry->Register(pAction));
    };
    Order(2, 3, sought);
    Order(2, 4, soughtByOther);
    Order(3, 3, searched); // a search is no employment
    SetPointer("Force", &m_world.Force(3).Record());
    EXPECT_EQ(Run(MakeNode<CGetCanServePersonListNode>({KeyWord("Force"), KeyWord("Persons")})),
              kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Persons"), (std::vector<void*>{&first, &soughtByOther, &searched}));
}

TEST_F(ListCollectNodeTest, SearchAreasEmptyTheListBeforeTheForceIsTested)
{
    m_world.Force(3);
    m_world.City(1, 3, HexIdAt(10, 10));
    CAreaData& a = m_world.Area(5, 1, HexIdAt(11, 10));
    CAreaData& b = m_world.Area(6, 1, HexIdAt(12, 10));
    m_world.Area(7, 1, HexIdAt(13, 10)); // its hex is not the force's
    m_world.Hex(HexIdAt(11, 10)).SetForceId(3);
    m_world.Hex(HexIdAt(12, 10)).SetForceId(3);
    // Something to find in each: a searching person in a, a gem in b, and
    // an item in the foreign area 7.
    CPersonData& searcher = m_world.Person(30, 30, 8, 3);
    searcher.SetLocation(static_cast<int>(ELocationType::Area), 5);
    Root().GetGem(2)->SetSlot(0, 6, 1, 5);
    CItemData::SetHolder(Root().GetItem(4), 0, 7, CItemData::kLyingInArea, true);
    auto& node = MakeNode<CGetSearchAreaNode>({KeyWord("Force"), KeyWord("Areas")});
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "no force";
    EXPECT_FALSE(HasPointer("Areas")) << "a missing force fails before the list";

    SetPointer("Force", &m_world.Force(3).Record());
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Areas"), (std::vector<void*>{&a, &b}));

    SetPointer("Force", Root().GetForce(20));
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "force not valid";
    EXPECT_TRUE(HasPointer("Areas"));
    EXPECT_TRUE(Elements("Areas").empty()) << "the list was emptied first";
}

TEST_F(ListCollectNodeTest, ArmyFlagChainListsAUnitOncePerTestPassedFromTheEntryOn)
{
    m_world.Force(3);
    const int nCityHex = HexIdAt(20, 20);
    m_world.City(1, 3, nCityHex);
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, 3, HexIdAt(25, 20), 1);
    unit.SetTroopsId(5);
    CTroopsData& troops = *Root().GetTroops(5);
    ASSERT_TRUE(troops.IsValid());
    SetPointer("Troops", &troops);

    struct Case {
        const char* what;
        std::uint32_t nFlags;
        bool bGarrisoned;
        int nSelector;
        int nTimes;
    };
    const Case cases[] = {
        {"flags 1 and 8 at home from selector 0: T0 and T3", 1 | 8, true, 0, 2},
        {"flags 1 and 8 at home from selector 3: T3 only", 1 | 8, true, 3, 1},
        {"flags 1 and 8 in the field from selector 0: T0, T3 and T6", 1 | 8, false, 0, 3},
        {"bit 1 in the field from selector 1: T1", 2, false, 1, 1},
        {"bit 1 in the field from selector 0: T1 is before the entry", 2, false, 0, 0},
        {"no flag in the field from selector 1: T6", 0, false, 1, 1},
        {"no flag in the field from selector 6: T6", 0, false, 6, 1},
        {"no flag at home from selector 6", 0, true, 6, 0},
        {"bit 1 at home from selector 1", 2, true, 1, 0},
        {"every bit from selector 1", 0x3F, false, 1, 6},
        {"bits 4 and 5 from selector 4", 16 | 32, true, 4, 2},
        {"bit 5 from selector 5", 32, true, 5, 1},
        {"selector 7 adds nothing", 0x3F, false, 7, 0},
        {"selector -1 adds nothing", 0x3F, false, -1, 0},
    };
    for (const Case& c : cases) {
        unit.SetAIActionFlags(c.nFlags);
        unit.SetHexId(c.bGarrisoned ? nCityHex : HexIdAt(25, 20));
        auto& node = MakeNode<CGetSpecifiedArmyFlagArmyListNode>({KeyWord("Troops"), c.nSelector, KeyWord("Units")});
        EXPECT_EQ(Run(node), kBehaviorTreeSuccess) << c.what;
        EXPECT_EQ(Elements("Units"), std::vector<void*>(c.nTimes, &unit)) << c.what;
    }
}

TEST_F(ListCollectNodeTest, PrisonersAreTheCaptivesFromTheTargetForceHeldInAPlace)
{
    m_world.Force(3);
    m_world.Force(4);
    m_world.Force(5);
    m_world.City(1, 3, HexIdAt(10, 10));
    m_world.City(2, 4, HexIdAt(20, 10));
    m_world.City(3, 5, HexIdAt(30, 10));
    const auto Captive = [this](int nId, int nHomeCity, int nLocationType, int nLocationIndex) -> CPersonData& {
        CPersonData& person = m_world.Person(nId, nId, person_status::kCaptive, 3);
        person.SetHomeFoothold(worldbuild::kHomeCity, nHomeCity);
        person.SetLocation(nLocationType, nLocationIndex);
        return person;
    };
    CPersonData& inCity = Captive(50, 2, 5, 1);
    Captive(51, 3, 5, 1);  // from another force
    Captive(52, 2, 10, 7); // held in an area
    CPersonData& inUnit = Captive(53, 2, 27, 4);
    m_world.Person(54, 54, person_status::kOfficer, 3).SetHomeFoothold(worldbuild::kHomeCity, 2); // no captive
    auto& node = MakeNode<CGetTargetForcePrisonerListNode>({KeyWord("Own"), KeyWord("Target"), KeyWord("Prisoners")});
    SetPointer("Own", &m_world.Force(3).Record());
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "no target";
    SetPointer("Target", nullptr);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "a null target counts as missing";
    SetPointer("Target", &m_world.Force(4).Record());
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Prisoners"), (std::vector<void*>{&inCity, &inUnit}));
}

TEST_F(ListCollectNodeTest, PersonsWhoCannotInterceptAreRemoved)
{
    m_world.Force(3);
    m_world.Formation(2, false);         // kind 1, flag bit 1 clear
    m_world.Formation(4, false).SetByteF(2); // barred
    m_world.Formation(6, false, true);   // a water formation
    const auto Officer = [this](int nId, int nAbility0, std::uint32_t nMask) -> CPersonData& {
        CPersonData& person = m_world.Person(nId, nId, person_status::kOfficer, 3);
        person.SetAbility(0, nAbility0);
        person.SetFormationMask(nMask);
        return person;
    };
    CPersonData& able = Officer(60, 50, 1u << 2 | 1u << 4);
    CPersonData& weak = Officer(61, 20, 1u << 2);
    CPersonData& barred = Officer(62, 50, 1u << 4 | 1u << 6);
    CPersonData& formationZeroOnly = Officer(63, 50, 1u << 0);
    CPersonData& justStrong = Officer(64, 21, 1u << 2);
    ASSERT_EQ(weak.GetEffectiveAbility(0), 20);
    HeapPointerList& list = List("Persons", kHeapListPersons);
    for (CPersonData* const pPerson : {&able, &weak, &barred, &weak, &formationZeroOnly, &justStrong})
        list.AppendToSharedList(pPerson);
    EXPECT_EQ(Run(MakeNode<CRemoveNoInterceptPersonNode>({KeyWord("Persons")})), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Persons"), (std::vector<void*>{&able, &justStrong}))
        << "a person listed twice is marked, and removed, for each entry";

    EXPECT_EQ(Run(MakeNode<CRemoveNoInterceptPersonNode>({KeyWord("Nothing")})), kBehaviorTreeFailure);
    SetPointer("Record", &able);
    EXPECT_EQ(Run(MakeNode<CRemoveNoInterceptPersonNode>({KeyWord("Record")})), kBehaviorTreeFailure)
        << "a record is no list";
}

} // namespace
