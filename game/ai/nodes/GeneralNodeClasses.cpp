#include "game/ai/nodes/GeneralNodeClasses.h"

#include "game/ai/nodes/ConditionSelectNodes.h"
#include "game/ai/nodes/EarthenStoneWallBuildHexNode.h"
#include "game/ai/nodes/GetterNodes.h"
#include "game/ai/nodes/ListCollectNodes.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"

namespace {

template <class T> void Register(CQuarlBehaviorTreeManager& manager)
{
    manager.RegisterNodeClass(T::kTypeHash, &CreateQuarlLeafNode<T>);
}

template <class... T> void RegisterAll(CQuarlBehaviorTreeManager& manager)
{
    (Register<T>(manager), ...);
}

} // namespace

void RegisterGeneralNodeClasses(CQuarlBehaviorTreeManager& manager)
{
    RegisterAll<CGetPlayerForceNode, CGetBuildingNode, CGetSpecificForceDataNode, CGetCompatibilityNode,
                CGetFireStrategySuccessFireStrategyNode, CGetFootholdNeedFoodNode, CGetFootholdNeedMoneyNode,
                CGetAllFootholdNeedFoodNode, CGetAllFootholdNeedMoneyNode, CGetTransportSoldierNode,
                CGetAreaDistanceNode, CGetFootholdFightingStrengthNode, CGetHexAroundFightingStrengthNode,
                CGetBattlePowerSoldierNumNode, CGetPersonFormationParamNode, CGetDelegationTargetNode,
                CGetScopeTimeNode>(manager);
    RegisterAll<CGetArroundEnemyListNode, CGetAvailableTacticsListNode, CSelectPersonTacticsNode,
                CGetCanServePersonListNode, CGetSearchAreaNode, CGetSpecifiedArmyFlagArmyListNode,
                CGetTargetForcePrisonerListNode, CRemoveNoInterceptPersonNode>(manager);
    RegisterAll<CGetEarthenStoneWallBuildHexNode>(manager);
    RegisterAll<CAttackRequestSuccessConditionNode, CGoodwillSuccessConditionNode,
                CPrisonerReturnSuccessConditionNode, CDiplomacyPriorityConditionSelectNode,
                CDomesticPriorityDevelopmentSelectNode, CItemSelectNode, CSetBehaviortreeRestartFlagNode,
                CSetParentTroopsNode>(manager);
}
