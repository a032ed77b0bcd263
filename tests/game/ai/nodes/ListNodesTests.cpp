#include "game/ai/nodes/ListAddNodes.h"
#include "game/ai/nodes/ListAddPossibleFacilityNode.h"
#include "game/ai/nodes/ListClearNode.h"
#include "game/ai/nodes/ListGetItemByIndex.h"
#include "game/ai/nodes/ListPersonExtractionNode.h"
#include "game/ai/nodes/ListSortEvaluationNode.h"
#include "game/ai/nodes/ListRemoveNodes.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/TroopsData.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

class ListNodeTest : public testsupport::CAiNodeFixture {
protected:
    // Records a..c (forces 3..5) with evaluation values.
    std::vector<CForceData*> Forces(std::initializer_list<int> values)
    {
        std::vector<CForceData*> forces;
        int nId = 3;
        for (const int nValue : values) {
            CForceData& force = m_world.Force(nId++);
            force.SetEvalValue(nValue);
            forces.push_back(&force);
        }
        return forces;
    }
    void Fill(const char* pszList, HeapListKind nKind, const std::vector<CForceData*>& records)
    {
        auto* const pList = static_cast<HeapPointerList*>(GetOrCreateHeapList(Key(pszList), nKind, m_pInstance));
        ASSERT_NE(pList, nullptr);
        for (CForceData* const pRecord : records) pList->AppendToSharedList(pRecord);
    }
    static std::vector<void*> AsElements(const std::vector<CForceData*>& records)
    {
        return std::vector<void*>(records.begin(), records.end());
    }
};

TEST_F(ListNodeTest, EveryAddClassAppendsToItsKindAndOnlyUniqueOnesSkipPresentElements)
{
    struct Case {
        std::function<CListAddPointerNode&()> make;
        const char* pszName;
        HeapListKind nKind;
        bool bUnique;
    };
    const std::initializer_list<std::int32_t> words = {KeyWord("Element"), KeyWord("List")};
#define CASE(Class, Kind, Unique) {[&]() -> CListAddPointerNode& { return MakeNode<Class>(words); }, #Class, Kind, Unique}
    const Case cases[] = {
        CASE(CListAddForceNode, 0, false),         CASE(CListAddForceUniqueNode, 0, true),
        CASE(CListAddDistrictNode, 1, false),      CASE(CListAddDistrictUniqueNode, 1, true),
        CASE(CListAddTroopsNode, 2, false),        CASE(CListAddTroopsUniqueNode, 2, true),
        CASE(CListAddArmyNode, 3, false),          CASE(CListAddArmyUniqueNode, 3, true),
        CASE(CListAddPersonNode, 4, false),        CASE(CListAddPersonUniqueNode, 4, true),
        CASE(CListAddFootholdNode, 5, false),      CASE(CListAddFootholdUniqueNode, 5, true),
        CASE(CListAddAreaNode, 6, false),          CASE(CListAddAreaUniqueNode, 6, true),
        CASE(CListAddHexNode, 7, false),           CASE(CListAddHexUniqueNode, 7, true),
        CASE(CListAddCautionTroopsNode, 11, false), CASE(CListAddUniqueCautionTroopsNode, 11, true),
        CASE(CListAddTacticsNode, 13, false),      CASE(CListAddFacilityNode, 16, false),
        CASE(CListAddTacticsBookNode, 17, false),
    };
#undef CASE
    // A valid record of every kind the nodes test: a facility.
    CFacilityData& element = m_world.Facility(5, 1);
    SetPointer("Element", &element);
    for (const Case& c : cases) {
        Board().RemoveByName("List");
        CListAddPointerNode& node = c.make();
        EXPECT_EQ(std::string(node.GetName()), c.pszName);
        EXPECT_EQ(Run(node), kBehaviorTreeSuccess) << c.pszName;
        EXPECT_EQ(Run(node), kBehaviorTreeSuccess) << c.pszName;
        const auto* const pList = static_cast<const HeapPointerList*>(GetPointer("List"));
        ASSERT_NE(pList, nullptr) << c.pszName;
        EXPECT_EQ(pList->GetClassKind(), c.nKind) << c.pszName;
        EXPECT_EQ(Elements("List"), std::vector<void*>(c.bUnique ? 1 : 2, &element)) << c.pszName;
    }

    // An absent element fails before any list is made.
    Board().RemoveByName("List");
    Board().RemoveByName("Element");
    EXPECT_EQ(Run(MakeNode<CListAddPersonNode>(words)), kBehaviorTreeFailure);
    EXPECT_FALSE(HasPointer("List"));
}

TEST_F(ListNodeTest, FacilityAddSkipsInvalidRecordsAndStillSucceeds)
{
    SetPointer("Element", m_world.Root().GetFacility(0));
    auto& add = MakeNode<CListAddFacilityNode>({KeyWord("Element"), KeyWord("List")});
    EXPECT_EQ(Run(add), kBehaviorTreeSuccess);
    EXPECT_TRUE(HasPointer("List")) << "the list is made first";
    EXPECT_TRUE(Elements("List").empty());
}

TEST_F(ListNodeTest, NumberNodesAppendConstantsAndVariables)
{
    auto& value = MakeNode<CListAddNumberValueNode>({7, KeyWord("Numbers")});
    auto& unique = MakeNode<CListAddUniqueNumberValueNode>({7, KeyWord("Numbers")});
    auto& variable = MakeNode<CListAddNumberVariableNode>({KeyWord("N"), KeyWord("Numbers")});
    EXPECT_EQ(Run(value), kBehaviorTreeSuccess);
    EXPECT_EQ(Run(value), kBehaviorTreeSuccess);
    EXPECT_EQ(Run(unique), kBehaviorTreeSuccess);
    EXPECT_EQ(Run(variable), kBehaviorTreeFailure) << "no variable N";
    SetInt("N", -4);
    EXPECT_EQ(Run(variable), kBehaviorTreeSuccess);
    EXPECT_EQ(Run(MakeNode<CListAddUniqueNumberValueNode>({9, KeyWord("Numbers")})), kBehaviorTreeSuccess);
    EXPECT_EQ(Integers("Numbers"), (std::vector<int>{7, 7, -4, 9}));
    ASSERT_EQ(Registry()->GetEntries().size(), 1u);
    EXPECT_EQ(Registry()->GetEntries()[0].m_nKind, kHeapListIntegers);
}

TEST_F(ListNodeTest, RemoveTakesTheFirstOccurrenceAndNeverCreates)
{
    const std::vector<CForceData*> f = Forces({0, 0, 0});
    Fill("List", kHeapListForces, {f[0], f[1], f[0]});
    auto& remove = MakeNode<CListRemoveForceNode>({KeyWord("Element"), KeyWord("List")});
    EXPECT_EQ(Run(remove), kBehaviorTreeFailure) << "no element entry";
    SetPointer("Element", f[2]);
    EXPECT_EQ(Run(remove), kBehaviorTreeSuccess) << "absent element";
    EXPECT_EQ(Elements("List"), AsElements({f[0], f[1], f[0]}));
    SetPointer("Element", f[0]);
    EXPECT_EQ(Run(remove), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("List"), AsElements({f[1], f[0]}));
    EXPECT_EQ(std::string(remove.GetName()), "CListRemoveForceNode");

    auto& elsewhere = MakeNode<CListRemoveCautionTroopsNode>({KeyWord("Element"), KeyWord("Other")});
    EXPECT_EQ(Run(elsewhere), kBehaviorTreeFailure);
    SetPointer("Other", nullptr);
    EXPECT_EQ(Run(elsewhere), kBehaviorTreeFailure) << "a null key holds no list";
    EXPECT_EQ(GetPointer("Other"), nullptr);
    EXPECT_TRUE(Registry()->GetEntries().size() == 1u);
}

TEST_F(ListNodeTest, ClearEmptiesEveryKindAndHandsGoneCautionEntriesBack)
{
    const std::vector<CForceData*> f = Forces({0, 0});
    Fill("Forces", kHeapListForces, f);
    EXPECT_EQ(Run(MakeNode<CListClearNode>({kHeapListForces, KeyWord("Forces")})), kBehaviorTreeSuccess);
    EXPECT_TRUE(Elements("Forces").empty());
    EXPECT_EQ(Run(MakeNode<CListAddNumberValueNode>({3, KeyWord("Numbers")})), kBehaviorTreeSuccess);
    EXPECT_EQ(Run(MakeNode<CListClearNode>({kHeapListIntegers, KeyWord("Numbers")})), kBehaviorTreeSuccess);
    EXPECT_TRUE(Integers("Numbers").empty());
    for (const int nKind : {-1, 18})
        EXPECT_EQ(Run(MakeNode<CListClearNode>({nKind, KeyWord("New")})), kBehaviorTreeFailure) << nKind;
    EXPECT_FALSE(HasPointer("New"));
    EXPECT_EQ(Run(MakeNode<CListClearNode>({kHeapListHexes, KeyWord("New")})), kBehaviorTreeSuccess);
    EXPECT_TRUE(HasPointer("New")) << "got or created";

    // Unit 1 stands on the map; unit 2 does not exist any more.
    m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10));
    CCautionArmyUnitData& kept = *m_world.Root().GetCautionArmyUnit(1);
    CCautionArmyUnitData& gone = *m_world.Root().GetCautionArmyUnit(2);
    kept.SetArmyUnitId(1);
    kept.SetFootholdId(4);
    gone.SetArmyUnitId(2);
    gone.SetFootholdId(4);
    ASSERT_TRUE(m_world.Root().AddCautionArmyUnit(&kept));
    ASSERT_TRUE(m_world.Root().AddCautionArmyUnit(&gone));
    auto* const pList =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("Caution"), kHeapListCautionArmyUnits, m_pInstance));
    ASSERT_NE(pList, nullptr);
    pList->AppendToSharedList(&kept);
    pList->AppendToSharedList(&gone);
    EXPECT_EQ(Run(MakeNode<CListClearNode>({kHeapListCautionArmyUnits, KeyWord("Caution")})), kBehaviorTreeSuccess);
    EXPECT_TRUE(Elements("Caution").empty());
    const auto& inUse = m_world.Root().GetCautionArmyUnitList();
    EXPECT_EQ(std::vector<void*>(inUse.begin(), inUse.end()), std::vector<void*>{&kept});
    EXPECT_EQ(kept.GetArmyUnitId(), 1);
    EXPECT_EQ(gone.GetArmyUnitId(), 0) << "reset when given back";
}

TEST_F(ListNodeTest, GetItemByIndexWritesTheElementOrANullEntry)
{
    const std::vector<CForceData*> f = Forces({0, 0});
    auto get = [&](int nKind, const char* pszList) -> CListGetItemByIndex& {
        return MakeNode<CListGetItemByIndex>({nKind, KeyWord(pszList), KeyWord("Index"), KeyWord("Out")});
    };
    EXPECT_EQ(Run(get(kHeapListForces, "Forces")), kBehaviorTreeFailure) << "no index";
    SetInt("Index", 0);
    EXPECT_EQ(Run(get(kHeapListForces, "Forces")), kBehaviorTreeFailure) << "no list";
    EXPECT_FALSE(HasPointer("Out"));
    EXPECT_EQ(Run(get(kHeapListPersons, "Forces")), kBehaviorTreeFailure);
    EXPECT_TRUE(HasPointer("Out")) << "kind 4 writes a null entry for an absent list";
    EXPECT_FALSE(HasPointer("Forces")) << "never created";

    Fill("Forces", kHeapListForces, {});
    SetPointer("Out", f[0]);
    EXPECT_EQ(Run(get(kHeapListForces, "Forces")), kBehaviorTreeFailure);
    EXPECT_TRUE(HasPointer("Out"));
    EXPECT_EQ(GetPointer("Out"), nullptr) << "an empty list writes a null entry";

    Fill("Forces", kHeapListForces, f);
    struct Case {
        int nIndex;
        vexa::BehaviorTreeStatus nStatus;
        void* pOut;
    };
    const Case cases[] = {{0, kBehaviorTreeSuccess, f[0]}, {1, kBehaviorTreeSuccess, f[1]},
                          {2, kBehaviorTreeFailure, nullptr}, {-1, kBehaviorTreeFailure, nullptr}};
    for (const Case& c : cases) {
        SetInt("Index", c.nIndex);
        EXPECT_EQ(Run(get(kHeapListForces, "Forces")), c.nStatus) << c.nIndex;
        EXPECT_EQ(GetPointer("Out"), c.pOut) << c.nIndex;
    }
    EXPECT_EQ(Run(get(18, "Forces")), kBehaviorTreeFailure);

    for (const int nValue : {40, 50}) ASSERT_EQ(Run(MakeNode<CListAddNumberValueNode>({nValue, KeyWord("Numbers")})), kBehaviorTreeSuccess);
    SetInt("Index", 1);
    EXPECT_EQ(Run(get(kHeapListIntegers, "Numbers")), kBehaviorTreeSuccess);
    std::int32_t nOut = 0;
    EXPECT_TRUE(GetInt("Out", nOut));
    EXPECT_EQ(nOut, 50);
}

TEST_F(ListNodeTest, SortIsStableInBothOrders)
{
    const std::vector<CForceData*> f = Forces({5, 3, 5, 1});
    struct Case {
        int nOrder;
        std::vector<CForceData*> expected;
    };
    const Case cases[] = {{0, {f[3], f[1], f[0], f[2]}}, {1, {f[0], f[2], f[1], f[3]}}, {-7, {f[0], f[2], f[1], f[3]}}};
    for (const Case& c : cases) {
        Board().RemoveByName("List");
        Fill("List", kHeapListForces, f);
        EXPECT_EQ(Run(MakeNode<CListSortEvaluationNode>({kHeapListForces, KeyWord("List"), c.nOrder})),
                  kBehaviorTreeSuccess);
        EXPECT_EQ(Elements("List"), AsElements(c.expected)) << "order " << c.nOrder;
    }
    EXPECT_EQ(Run(MakeNode<CListSortEvaluationNode>({kHeapListIntegers, KeyWord("List"), 0})), kBehaviorTreeFailure);
    EXPECT_EQ(Run(MakeNode<CListSortEvaluationNode>({kHeapListForces, KeyWord("None"), 0})), kBehaviorTreeFailure);
    EXPECT_FALSE(HasPointer("None"));
}

TEST_F(ListNodeTest, PersonExtractionTakesTheFirstOrTheLastN)
{
    const std::vector<CForceData*> f = Forces({0, 0, 0}); // a, b, c: any records serve
    Fill("Source", kHeapListPersons, f);
    struct Case {
        int nCount;
        int nMode;
        std::vector<CForceData*> expected;
    };
    const Case cases[] = {
        {2, 0, {f[0], f[1]}},       {2, 1, {f[2], f[1]}}, {0, 0, {}}, {5, 0, {f[0], f[1], f[2]}},
        {-1, 0, {f[0], f[1], f[2]}}, {-1, 3, {f[2], f[1], f[0]}},
    };
    for (const Case& c : cases) {
        SetInt("N", c.nCount);
        EXPECT_EQ(Run(MakeNode<CListPersonExtractionNode>({KeyWord("Source"), KeyWord("N"), c.nMode, KeyWord("Out")})),
                  kBehaviorTreeSuccess);
        EXPECT_EQ(Elements("Out"), AsElements(c.expected)) << c.nCount << " mode " << c.nMode;
        EXPECT_EQ(Elements("Source"), AsElements(f)) << "the source is left alone";
    }
    // One list as source and output: its own first two.
    SetInt("N", 2);
    EXPECT_EQ(Run(MakeNode<CListPersonExtractionNode>({KeyWord("Source"), KeyWord("N"), 0, KeyWord("Source")})),
              kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Source"), AsElements({f[0], f[1]}));

    Board().RemoveByName("N");
    EXPECT_EQ(Run(MakeNode<CListPersonExtractionNode>({KeyWord("Source"), KeyWord("N"), 0, KeyWord("Out")})),
              kBehaviorTreeFailure);
    SetInt("N", 1);
    EXPECT_EQ(Run(MakeNode<CListPersonExtractionNode>({KeyWord("Missing"), KeyWord("N"), 0, KeyWord("Out2")})),
              kBehaviorTreeFailure);
    EXPECT_FALSE(HasPointer("Out2"));
}

class PossibleFacilityTest : public ListNodeTest {
protected:
    static constexpr int kForce = 3;
    static constexpr int kOther = 5;
    static constexpr int kHex = HexIdAt(20, 20);
    static constexpr int kNeedsKind = 12; // the personality effect facility 7 requires

    void SetUp() override
    {
        ListNodeTest::SetUp();
        m_world.Force(kForce);
        m_world.Force(kOther);
        m_pPerson = m_world.Root().FindPerson(m_world.Force(kForce).RulerId());
        ASSERT_TRUE(IsValidRecord(m_pPerson));
        m_world.Hex(kHex).SetForceId(kForce);
        const std::uint32_t nOnDefaultTerrain = 1u << worldbuild::kDefaultTerrain;
        for (const int nId : {5, 6, 7, 8}) m_world.Facility(nId, nId == 6 ? 4 : 1).SetFootholdKindMask(nOnDefaultTerrain);
        m_world.Facility(8, 1).SetFootholdKindMask(nOnDefaultTerrain << 1); // another terrain only
        m_world.Facility(7, 1).SetRequiredPersonalityKind(kNeedsKind);
        m_world.Facility(9, 4).SetFootholdKindMask(0); // stands on the map only
        m_world.Personality(40, 3, 10, kNeedsKind, 5);
        SetPointer("Person", m_pPerson);
        SetPointer("Hex", &m_world.Hex(kHex));
    }

    std::vector<void*> Collect(vexa::BehaviorTreeStatus nExpected = kBehaviorTreeSuccess)
    {
        EXPECT_EQ(Run(MakeNode<CListAddPossibleFacilityNode>({KeyWord("Person"), KeyWord("Hex"), KeyWord("Out")})),
                  nExpected);
        return Elements("Out");
    }
    std::vector<void*> Facilities(std::initializer_list<int> ids) const
    {
        std::vector<void*> facilities;
        for (const int nId : ids) facilities.push_back(m_world.Root().GetFacility(nId));
        return facilities;
    }

    CPersonData* m_pPerson = nullptr;
};

TEST_F(PossibleFacilityTest, TerrainAndRequiredPersonalityChooseTheCandidates)
{
    EXPECT_EQ(Collect(), Facilities({5, 6}));
    m_pPerson->SetPersonality(0, 40);
    EXPECT_EQ(Collect(), Facilities({5, 6, 7})) << "the second effect kind matches";
    m_world.Hex(kHex).SetForceId(kOther);
    EXPECT_EQ(Collect(), Facilities({5, 7})) << "kind 4 only on the person's own hexes";
}

TEST_F(PossibleFacilityTest, AnObjectOnTheHexMustBeAFriendlyKindFourFacility)
{
    CObjectData& object = m_world.MapObject(100, kHex, 9);
    object.SetForceId(kOther);
    EXPECT_TRUE(Collect().empty()) << "a hostile force's kind-4 facility";
    m_world.Force(kForce).Alliance(kOther, 12);
    EXPECT_TRUE(Collect().empty()) << "an ally's passes the node's own test, but the hex is taken for the "
                                      "construction rules (a passable facility of a force it may not act against)";
    object.SetFacilityId(5);
    EXPECT_TRUE(Collect().empty()) << "any other facility";
}

TEST_F(PossibleFacilityTest, ThePlayersDistrictMaskApplies)
{
    m_world.SetPlayerForce(kForce);
    CDistrictData& district = *m_pPerson->GetDistrict();
    district.SetMask(~(1u << 5));
    EXPECT_EQ(Collect(), Facilities({6}));
    m_world.SetPlayerForce(kOther);
    EXPECT_EQ(Collect(), Facilities({5, 6})) << "another force's districts do not restrict";
}

TEST_F(PossibleFacilityTest, InvalidInputsFail)
{
    SetPointer("Person", m_world.Root().GetPersonAt(0));
    EXPECT_TRUE(Collect(kBehaviorTreeFailure).empty());
    EXPECT_FALSE(HasPointer("Out"));
    Board().RemoveByName("Person");
    Collect(kBehaviorTreeFailure);
    SetPointer("Person", m_pPerson);
    Board().RemoveByName("Hex");
    Collect(kBehaviorTreeFailure);
    EXPECT_FALSE(HasPointer("Out"));
}

} // namespace
