#include "game/ai/nodes/ArmyInfoNodes.h"
#include "game/ai/nodes/ForcePersonInfoNodes.h"
#include "game/ai/nodes/MiscNodes.h"
#include "game/ai/nodes/PlaceInfoNodes.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

class MiscNodeTest : public testsupport::CAiNodeFixture {};

TEST_F(MiscNodeTest, TheFactoryMakesTheMiscellaneousNodesAndInfoReadersByTypeHash)
{
    struct Case {
        std::uint32_t nHash;
        const char* pszName;
    };
    // Some readers answer their class name followed by one blank.
    const Case cases[] = {
        {0x0ab7aea8, "CMiscBreakNode"},
        {0x13be7c11, "CMiscDummyNode"},
        {0xccbbf66d, "CMiscLogNode"},
        {0x7928c3ba, "CMiscSetAreaEvaluationNode"},
        {0x9e22d65a, "CMiscSetFootholdEvaluationNode"},
        {0x6f68feac, "CMiscSetHexEvaluationNode"},
        {0x74e23c32, "CMiscSetPersonEvaluationNode"},
        {0xebbf8c69, "CVariableGetForceInfoNode "},
        {0x0bb9f92d, "CVariableGetPersonInfoNode "},
        {0x5fadace2, "CVariableGetForceFriendshipNode "},
        {0x8e011fb0, "CVariableGetForceDistrictListNode"},
        {0xd3b17b34, "CVariableGetGameDataNode"},
        {0x513bad95, "CVariableGetFootholdInfoNode "},
        {0x70368754, "CVariableGetDistrictInfoNode "},
        {0x6ab07e75, "CVariableGetAreaInfoNode "},
        {0xc9413e99, "CVariableGetHexInfoNode "},
        {0xb56310ae, "CVariableGetBuildingInfoNode "},
        {0x2e15019b, "CVariableGetDistanceNode"},
        {0xbf7b2a0b, "CVariableGetMoveCostNode"},
        {0xd67cbd65, "CVariableGetArmyInfoNode "},
        {0x09b97aa1, "CVariableGetTroopsInfoNode "},
        {0x37e75ba6, "CVariableGetCautionArmyInfoNode "},
        {0xc01282ea, "CVariableGetCautionTroopsInfoNode "},
        {0x5947faef, "CVariableGetFormationInfoNode "},
        {0xecf09fb7, "CVariableGetListLengthNode"},
        {0x24aea91c, "CVariableGetFindItemIndexNode"},
    };
    CQuarlBehaviorTreeManager manager;
    ASSERT_TRUE(manager.Init());
    RegisterGameNodeClasses(manager);
    const std::int32_t words[5] = {1, 2, 3, 4, 5};
    for (const Case& c : cases) {
        vexa::CBehaviorTreeNode* pNode = manager.CreateNamedNode(c.nHash, words, 5, "label");
        ASSERT_NE(pNode, nullptr) << c.pszName;
        EXPECT_EQ(std::string(pNode->GetName()), c.pszName);
        manager.DestroyNode(&pNode);
    }
    manager.Shutdown();
}

TEST_F(MiscNodeTest, DummySucceedsOnlyWithOne)
{
    const struct {
        std::int32_t nWord;
        vexa::BehaviorTreeStatus eExpected;
    } cases[] = {{1, kBehaviorTreeSuccess},
                 {2, kBehaviorTreeFailure},
                 {0, kBehaviorTreeFailure},
                 {-1, kBehaviorTreeFailure}};
    for (const auto& c : cases) EXPECT_EQ(Run(MakeNode<CMiscDummyNode>({c.nWord})), c.eExpected) << c.nWord;
    EXPECT_EQ(Run(MakeNode<CMiscDummyNode>({})), kBehaviorTreeFailure) << "no word reads 0";
}

TEST_F(MiscNodeTest, BreakSetsTheLoopVariableEvenOutsideALoop)
{
    std::int32_t nValue = 0;
    EXPECT_FALSE(GetInt("IsLoopBreak", nValue));
    EXPECT_EQ(Run(MakeNode<CMiscBreakNode>({})), kBehaviorTreeSuccess);
    ASSERT_TRUE(GetInt("IsLoopBreak", nValue));
    EXPECT_EQ(nValue, 1);
    SetInt("IsLoopBreak", 0);
    EXPECT_EQ(Run(MakeNode<CMiscBreakNode>({7, 8})), kBehaviorTreeSuccess) << "words are ignored";
    ASSERT_TRUE(GetInt("IsLoopBreak", nValue));
    EXPECT_EQ(nValue, 1);
}

TEST_F(MiscNodeTest, LogFailsOnlyWithTheListFlagAndAMissingList)
{
    auto* const pList =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("List"), kHeapListAreas, m_pInstance));
    ASSERT_NE(pList, nullptr);
    CAreaData& area = m_world.Area(4, 1, HexIdAt(5, 5));
    pList->AppendToSharedList(&area);
    SetInt("Number", 12);

    const struct {
        const char* what;
        std::int32_t nKind;
        std::int32_t nFlag;
        const char* pszKey;
        vexa::BehaviorTreeStatus eExpected;
    } cases[] = {
        {"flag clear, no variable", 6, 0, "Missing", kBehaviorTreeSuccess},
        {"flag set, missing list", 6, 1, "Missing", kBehaviorTreeFailure},
        {"flag set, the list", 6, 1, "List", kBehaviorTreeSuccess},
        {"flag set, kind 17, missing", 17, 1, "Missing", kBehaviorTreeFailure},
        {"flag set, a kind above 17", 18, 1, "Missing", kBehaviorTreeSuccess},
        {"flag set, an integer is no pointer", 14, 1, "Number", kBehaviorTreeFailure},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(MakeNode<CMiscLogNode>({c.nKind, c.nFlag, KeyWord(c.pszKey)})), c.eExpected) << c.what;
    EXPECT_EQ(Elements("List"), std::vector<void*>{&area}) << "the list is left as it was";
    std::int32_t nNumber = 0;
    EXPECT_TRUE(GetInt("Number", nNumber));
    EXPECT_EQ(nNumber, 12);
}

TEST_F(MiscNodeTest, EvaluationNodesStoreTheValueInTheRecordOfAnyKind)
{
    m_world.Force(3);
    CAreaData& area = m_world.Area(4, 1, HexIdAt(5, 5));
    CCityData& city = m_world.City(1, 3, HexIdAt(9, 9));
    CHexData& hex = m_world.Hex(HexIdAt(2, 2));
    CPersonData& person = m_world.Person(20, 20, person_status::kOfficer, 3);
    const auto Store = [this](vexa::CBehaviorTreeNode& node, const void* pRecord, std::int32_t nValue) {
        SetPointer("Record", pRecord);
        SetInt("Value", nValue);
        return Run(node);
    };
    EXPECT_EQ(Store(MakeNode<CMiscSetAreaEvaluationNode>({KeyWord("Record"), KeyWord("Value")}), &area, 11),
              kBehaviorTreeSuccess);
    EXPECT_EQ(
        Store(MakeNode<CMiscSetFootholdEvaluationNode>({KeyWord("Record"), KeyWord("Value")}), &city, -12),
        kBehaviorTreeSuccess);
    EXPECT_EQ(Store(MakeNode<CMiscSetHexEvaluationNode>({KeyWord("Record"), KeyWord("Value")}), &hex, 13),
              kBehaviorTreeSuccess);
    EXPECT_EQ(
        Store(MakeNode<CMiscSetPersonEvaluationNode>({KeyWord("Record"), KeyWord("Value")}), &person, 14),
        kBehaviorTreeSuccess);
    EXPECT_EQ(area.GetEvalValue(), 11);
    EXPECT_EQ(city.GetEvalValue(), -12);
    EXPECT_EQ(hex.GetEvalValue(), 13);
    EXPECT_EQ(person.GetEvalValue(), 14);

    // The kind is not checked: the area node scores a person too, and a
    // record that is not valid (area 0) still takes the value.
    auto& areaNode = MakeNode<CMiscSetAreaEvaluationNode>({KeyWord("Record"), KeyWord("Value")});
    EXPECT_EQ(Store(areaNode, &person, 15), kBehaviorTreeSuccess);
    EXPECT_EQ(person.GetEvalValue(), 15);

    // A pointer under the value key, a null record or no record fail and
    // leave the record as it was.
    SetPointer("Record", &person);
    SetPointer("Value", &area);
    EXPECT_EQ(Run(areaNode), kBehaviorTreeFailure);
    EXPECT_EQ(person.GetEvalValue(), 15);
    EXPECT_EQ(Store(areaNode, nullptr, 16), kBehaviorTreeFailure);
    Board().RemoveByName("Record");
    EXPECT_EQ(Run(areaNode), kBehaviorTreeFailure);
    EXPECT_EQ(person.GetEvalValue(), 15);
}

TEST_F(MiscNodeTest, TranslatorReadsTheNthPointerEntryOfAKey)
{
    vexa::BlackboardSettings settings;
    settings.m_nUniqueKeys = 0;
    vexa::BehaviorBlackboard blackboard;
    ASSERT_TRUE(blackboard.Initialize(settings));
    int first = 0;
    int second = 0;
    ASSERT_TRUE(blackboard.SetPointerByName("CAUTION_TROOPS_LIST", &first));
    ASSERT_TRUE(blackboard.SetIntByName("CAUTION_TROOPS_LIST", 5));
    ASSERT_TRUE(blackboard.SetPointerByName("CAUTION_TROOPS_LIST", &second));
    const HTNBlackboard view(blackboard);

    const struct {
        int nOccurrence;
        bool bFound;
        void* pExpected;
    } cases[] = {{0, true, &first}, {1, false, nullptr}, {2, true, &second}, {3, false, nullptr}};
    for (const auto& c : cases) {
        void* pOut = nullptr;
        EXPECT_EQ(view.GetPointerByName("CAUTION_TROOPS_LIST", pOut, c.nOccurrence), c.bFound)
            << c.nOccurrence;
        EXPECT_EQ(pOut, c.pExpected) << c.nOccurrence;
        pOut = nullptr;
        EXPECT_EQ(view.GetPointerByHash(Key("CAUTION_TROOPS_LIST"), pOut, c.nOccurrence), c.bFound);
        EXPECT_EQ(pOut, c.pExpected);
    }
    void* pOut = &first;
    EXPECT_FALSE(view.GetPointerByName("AREA_OF_INFLUENCE", pOut, 0));
    EXPECT_EQ(pOut, &first) << "untouched";
    blackboard.Release();
}

} // namespace
