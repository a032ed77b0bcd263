#include "game/ai/nodes/GeneralNodeClasses.h"

#include "game/ai/nodes/ArmyInfoNodes.h"
#include "game/ai/nodes/ConditionSelectNodes.h"
#include "game/ai/nodes/EarthenStoneWallBuildHexNode.h"
#include "game/ai/nodes/GetterNodes.h"
#include "game/ai/nodes/ForcePersonInfoNodes.h"
#include "game/ai/nodes/ListCollectNodes.h"
#include "game/ai/nodes/MiscNodes.h"
#include "game/ai/nodes/PlaceInfoNodes.h"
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
    RegisterAll<CMiscBreakNode, CMiscDummyNode, CMiscLogNode, CMiscSetAreaEvaluationNode,
                CMiscSetFootholdEvaluationNode, CMiscSetHexEvaluationNode, CMiscSetPersonEvaluationNode>(manager);
    RegisterAll<CVariableGetForceInfoNode, CVariableGetPersonInfoNode, CVariableGetForceFriendshipNode,
                CVariableGetForceDistrictListNode, CVariableGetGameDataNode>(manager);
    RegisterAll<CVariableGetFootholdInfoNode, CVariableGetDistrictInfoNode, CVariableGetAreaInfoNode,
                CVariableGetHexInfoNode, CVariableGetBuildingInfoNode, CVariableGetDistanceNode,
                CVariableGetMoveCostNode>(manager);
    RegisterAll<CVariableGetArmyInfoNode, CVariableGetTroopsInfoNode, CVariableGetCautionArmyInfoNode,
                CVariableGetCautionTroopsInfoNode, CVariableGetFormationInfoNode, CVariableGetListLengthNode,
                CVariableGetFindItemIndexNode>(manager);
}
