#include "tools/demodata/DemoBehaviorTrees.h"

#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeNode.h"
#include "tools/datawriters/BehaviorTreeFileWriter.h"

namespace demodata {

using datawriters::AiScriptWords;
using datawriters::BuildAiScriptDataFile;
using datawriters::CBtContainerWriter;
using datawriters::CBtFileWriter;
using datawriters::CBtTreeWriter;

namespace {

// Node classes of the game's node table.
constexpr std::uint32_t kGetMyselfForce = 0x9bd46caa;
constexpr std::uint32_t kGetMyselfForceInfo = 0x9cdb6038;
constexpr std::uint32_t kSetTargetForceList = 0xd7073835;
constexpr std::uint32_t kGetMyselfDistrictInfo = 0x7b9d3e14;
constexpr std::uint32_t kLoopListElement = 0x78f9c619;
constexpr std::uint32_t kFootholdAttackDeparture = 0xb6ffa11b;
constexpr std::uint32_t kMiscBreak = 0x0ab7aea8;
constexpr std::uint32_t kFrontFootholdTransportDeparture = 0xbf3a68e1;
constexpr std::uint32_t kFootholdRelayAreaAttack = 0x40182782;
constexpr std::uint32_t kExecuteIntercept = 0x73547ae5;
constexpr std::uint32_t kExecuteAttackBuilding = 0x0903aace;
constexpr std::uint32_t kClearArmyAIAction = 0x7ae49aac;
constexpr std::uint32_t kGetMyselfArmy = 0x503972a4;
constexpr std::uint32_t kSetRelayHexEvadeFlameHex = 0xcf856e80;
constexpr std::uint32_t kRecoverLogistics = 0x8aea0861;
constexpr std::uint32_t kMoveAdvantagePosition = 0x79eb5c74;
constexpr std::uint32_t kOccupyNeighborCapital = 0xb553b8d4;
constexpr std::uint32_t kVariableGetArmyInfo = 0xd67cbd65;
constexpr std::uint32_t kVariableGetMoveCost = 0xbf7b2a0b;

// Army-unit info codes and the list kinds of the hex reads.
constexpr std::int32_t kArmyInfoHomeFoothold = 4;
constexpr std::int32_t kArmyInfoTarget = 8;
constexpr std::int32_t kFootholdKind = 5;
constexpr std::int32_t kHexKind = 7;

// Sequential words: order mode, result policy, chain flag.
constexpr std::int32_t kFirstSuccess = 0;
constexpr std::int32_t kAllSucceed = 1;
constexpr std::int32_t kRunAll = 2;

// The condition ids the decorators test.
constexpr std::int32_t kCondForceHostileTo = 1;
constexpr std::int32_t kCondTroopsPurposeIs = 27;

std::int32_t Key(const char* pszName)
{
    return static_cast<std::int32_t>(vexa::HashBlackboardKey(pszName));
}

std::int32_t Sequence(CBtTreeWriter& tree, std::int32_t nParent, std::int32_t nChildren, std::int32_t nPolicy)
{
    return tree.Engine(vexa::kBehaviorTreeSequentialHash, nParent, nChildren, {0, nPolicy, 1});
}

CBtTreeWriter ForceTree()
{
    CBtTreeWriter tree(0xDE30);
    tree.Root(1);
    const std::int32_t nAll = Sequence(tree, 0, 3, kRunAll);
    tree.Game(kGetMyselfForce, nAll, {Key("FORCE")});
    tree.Game(kGetMyselfForceInfo, nAll, {9, Key("NEIGHBOURS")});
    tree.Game(kSetTargetForceList, nAll, {Key("NEIGHBOURS")});
    return tree;
}

CBtTreeWriter DistrictTree()
{
    CBtTreeWriter tree(0xDE31);
    tree.Root(1);
    const std::int32_t nAll = Sequence(tree, 0, 4, kRunAll);
    tree.Game(kGetMyselfDistrictInfo, nAll, {14, Key("MY_FH")});
    tree.Game(kGetMyselfDistrictInfo, nAll, {16, Key("BORDER_FH")});
    const std::int32_t nLoop = tree.Game(kLoopListElement, nAll, {2, 10, Key("BORDER_FH"), Key("TARGET")});
    tree.Record(nLoop).m_nChildCount = 1;
    // Once, one entry: the agent's force may act against the target's.
    const std::int32_t nHostile = tree.Engine(vexa::kBehaviorTreeConditionDecoratorHash, nLoop, 1,
                                              {0, 1, 0, 1, 2, 0, kCondForceHostileTo, 0, 2, 5, Key("TARGET")});
    const std::int32_t nAttack = Sequence(tree, nHostile, 2, kAllSucceed);
    tree.Game(kFootholdAttackDeparture, nAttack, {Key("TARGET"), Key("MY_FH"), 0, 3000, 0, 9, Key("REQ"), 0});
    tree.Game(kMiscBreak, nAttack);
    tree.Game(kFrontFootholdTransportDeparture, nAll);
    return tree;
}

CBtTreeWriter TroopsTree()
{
    CBtTreeWriter tree(0xDE32);
    tree.Root(1);
    const std::int32_t nFirst = Sequence(tree, 0, 3, kFirstSuccess);
    // Any of purposes 8 to 11: a group header of four members.
    std::vector<std::int32_t> words = {0, 1, 0, 5, 1, 0, 0, 4, 0};
    for (std::int32_t nPurpose = 8; nPurpose <= 11; ++nPurpose)
        words.insert(words.end(), {2, 0, kCondTroopsPurposeIs, 0, 1, nPurpose});
    const std::int32_t nRelay = tree.Engine(vexa::kBehaviorTreeConditionDecoratorHash, nFirst, 1, words);
    tree.Game(kFootholdRelayAreaAttack, nRelay, {0, 50, 0, 0});
    const std::int32_t nIntercept = tree.Engine(vexa::kBehaviorTreeConditionDecoratorHash, nFirst, 1,
                                                {0, 1, 0, 1, 2, 0, kCondTroopsPurposeIs, 0, 1, 1});
    tree.Game(kExecuteIntercept, nIntercept, {0, 0, 0});
    tree.Game(kExecuteAttackBuilding, nFirst, {0});
    return tree;
}

CBtTreeWriter ArmyTree(bool bRouteCosts)
{
    CBtTreeWriter tree(0xDE33);
    tree.Root(1);
    const std::int32_t nAll = Sequence(tree, 0, bRouteCosts ? 6 : 3, kRunAll);
    tree.Game(kClearArmyAIAction, nAll);
    tree.Game(kGetMyselfArmy, nAll, {Key("SELF")});
    if (bRouteCosts) {
        tree.Game(kVariableGetArmyInfo, nAll, {Key("SELF"), kArmyInfoHomeFoothold, Key("HOME")});
        tree.Game(kVariableGetArmyInfo, nAll, {Key("SELF"), kArmyInfoTarget, Key("GOAL")});
        tree.Game(kVariableGetMoveCost, nAll, {kFootholdKind, Key("HOME"), kHexKind, Key("GOAL"), Key("COST")});
    }
    const std::int32_t nFirst = Sequence(tree, nAll, 4, kFirstSuccess);
    tree.Game(kSetRelayHexEvadeFlameHex, nFirst, {Key("SELF")});
    tree.Game(kRecoverLogistics, nFirst);
    tree.Game(kMoveAdvantagePosition, nFirst);
    tree.Game(kOccupyNeighborCapital, nFirst);
    return tree;
}

BtBytes Container(const CBtTreeWriter& tree)
{
    return CBtContainerWriter().Version("0000").Blackboard({}).Tree(tree).Build();
}

} // namespace

namespace {

BtBytes DemoTreeFile(bool bRouteCosts)
{
    CBtFileWriter file;
    file.Slot(0, Container(ForceTree()), kDemoForceTreeStamp);
    file.Slot(1, Container(DistrictTree()), kDemoDistrictTreeStamp);
    file.Slot(2, Container(TroopsTree()), kDemoTroopsTreeStamp);
    file.Slot(3, Container(ArmyTree(bRouteCosts)), kDemoArmyTreeStamp);
    return file.Build();
}

} // namespace

BtBytes BuildDemoTreeFile()
{
    return DemoTreeFile(false);
}

BtBytes BuildDemoTreeFileReadingRouteCosts()
{
    return DemoTreeFile(true);
}

BtBytes BuildDemoScriptFile()
{
    return BuildAiScriptDataFile(AiScriptWords({{0, {0x40000001, 0x20000000, 0, 0x20000000, 1}}}));
}

} // namespace demodata
