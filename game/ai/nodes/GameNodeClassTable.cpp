#include "game/ai/nodes/GameNodeClassTable.h"

#include "game/ai/nodes/ArmyInfoNodes.h"
#include "game/ai/nodes/CallScriptNode.h"
#include "game/ai/nodes/ConditionSelectNodes.h"
#include "game/ai/nodes/EarthenStoneWallBuildHexNode.h"
#include "game/ai/nodes/ForcePersonInfoNodes.h"
#include "game/ai/nodes/GetterNodes.h"
#include "game/ai/nodes/ListAddNodes.h"
#include "game/ai/nodes/ListAddPossibleFacilityNode.h"
#include "game/ai/nodes/ListClearNode.h"
#include "game/ai/nodes/ListCollectNodes.h"
#include "game/ai/nodes/ListGetItemByIndex.h"
#include "game/ai/nodes/ListPersonExtractionNode.h"
#include "game/ai/nodes/ListRemoveNodes.h"
#include "game/ai/nodes/ListSortEvaluationNode.h"
#include "game/ai/nodes/LoopListElementNode.h"
#include "game/ai/nodes/MiscNodes.h"
#include "game/ai/nodes/PlaceInfoNodes.h"
#include "game/ai/nodes/QuarlLeafNode.h"
#include "game/ai/nodes/VariableNodes.h"
#include "game/ai/nodes/army/ArmyNodes.h"
#include "game/ai/nodes/district/AreaOccupyDepartureNode.h"
#include "game/ai/nodes/district/DistrictCautionNodes.h"
#include "game/ai/nodes/district/DistrictCommandNodes.h"
#include "game/ai/nodes/district/DistrictDepartureNodes.h"
#include "game/ai/nodes/district/DistrictInfoNodes.h"
#include "game/ai/nodes/district/DistrictTransportNodes.h"
#include "game/ai/nodes/district/FacilityCandidateNodes.h"
#include "game/ai/nodes/district/FootholdAttackDepartureNode.h"
#include "game/ai/nodes/force/DiplomacyCommandNodes.h"
#include "game/ai/nodes/force/ForceCommandMoveNode.h"
#include "game/ai/nodes/force/ForceInfoNode.h"
#include "game/ai/nodes/force/ForceNodes.h"
#include "game/ai/nodes/force/StrategyCommandNodes.h"
#include "game/ai/nodes/troops/TroopsInfoNodes.h"
#include "game/ai/nodes/troops/TroopsInterceptNode.h"
#include "game/ai/nodes/troops/TroopsLureNode.h"
#include "game/ai/nodes/troops/TroopsMarchNodes.h"
#include "game/ai/nodes/troops/TroopsRelayNodes.h"
#include "game/ai/nodes/troops/TroopsTargetNodes.h"

#include <iterator>

namespace {

// One line per id: the id, the class name a node of it answers, its creator.
constexpr SGameNodeClass kGameNodeClasses[] = {
    // The list-loop and script-call nodes (2)
    {0x78f9c619, "CLoopListElementNode", &CreateLoopListElementNode},
    {0x72e99c29, "CCallScriptNode", &CreateQuarlLeafNode<CCallScriptNode>},
    // Army-unit level nodes (16)
    {0xddc7f4d7, "CAvoidPoisonNode", &CreateQuarlLeafNode<CAvoidPoisonNode>},
    {0x7ae49aac, "CClearArmyAIActionNode", &CreateQuarlLeafNode<CClearArmyAIActionNode>},
    {0x845574ad, "CClearRelayHexNode", &CreateQuarlLeafNode<CClearRelayHexNode>},
    {0x219365ea, "CCommandExecutionFireStrategyNode",
     &CreateQuarlLeafNode<CCommandExecutionFireStrategyNode>},
    {0x6532e2bf, "CCutLogisticsNode", &CreateQuarlLeafNode<CCutLogisticsNode>},
    {0xc976c91d, "CCutSupplyNode", &CreateQuarlLeafNode<CCutSupplyNode>},
    {0xa7551ed2, "CExclusionUserArmyAttachedFootholdNode",
     &CreateQuarlLeafNode<CExclusionUserArmyAttachedFootholdNode>},
    {0x8a8bce6e, "CGetAttackTargetArmyListNode", &CreateQuarlLeafNode<CGetAttackTargetArmyListNode>},
    {0x7f07545c, "CGetAttackTargetFootholdNode", &CreateQuarlLeafNode<CGetAttackTargetFootholdNode>},
    {0x503972a4, "CGetMyselfArmyNode", &CreateQuarlLeafNode<CGetMyselfArmyNode>},
    {0x032e366f, "CGetNearCapitalNode", &CreateQuarlLeafNode<CGetNearCapitalNode>},
    {0x79eb5c74, "CMoveAdvantagePositionNode", &CreateQuarlLeafNode<CMoveAdvantagePositionNode>},
    {0x472b6ddd, "CMoveObjectAttackingArmyPositionNode",
     &CreateQuarlLeafNode<CMoveObjectAttackingArmyPositionNode>},
    {0xb553b8d4, "COccupyNeighborCapitalNode", &CreateQuarlLeafNode<COccupyNeighborCapitalNode>},
    {0x8aea0861, "CRecoverLogisticsNode", &CreateQuarlLeafNode<CRecoverLogisticsNode>},
    {0xcf856e80, "CSetRelayHexEvadeFlameHexNode", &CreateQuarlLeafNode<CSetRelayHexEvadeFlameHexNode>},
    // Troops level nodes (25)
    {0x4657905f, "CArmySetArmyActionNode", &CreateQuarlLeafNode<CArmySetArmyActionNode>},
    {0x9d091cfb, "CArmySetRelayNode", &CreateQuarlLeafNode<CArmySetRelayNode>},
    {0x9f649845, "CArmySetRetreatNode", &CreateQuarlLeafNode<CArmySetRetreatNode>},
    {0xc22c23ba, "CArmySetTargetArmyNode", &CreateQuarlLeafNode<CArmySetTargetArmyNode>},
    {0x40182782, "CAttackFootholdRelayAreaAttackNode",
     &CreateQuarlLeafNode<CAttackFootholdRelayAreaAttackNode>},
    {0x6a79ce39, "CDecideAreaOccupyRouteNode", &CreateQuarlLeafNode<CDecideAreaOccupyRouteNode>},
    {0x33bb60bd, "CExecuteAreaAttackNode", &CreateQuarlLeafNode<CExecuteAreaAttackNode>},
    {0x03d36144, "CExecuteAreaOccupyNode", &CreateQuarlLeafNode<CExecuteAreaOccupyNode>},
    {0x6e0a0754, "CExecuteAttackAreaBuildingNode", &CreateQuarlLeafNode<CExecuteAttackAreaBuildingNode>},
    {0x0903aace, "CExecuteAttackBuildingNode", &CreateQuarlLeafNode<CExecuteAttackBuildingNode>},
    {0xfa20b664, "CExecuteAttractNode", &CreateQuarlLeafNode<CExecuteAttractNode>},
    {0xce0850fa, "CExecuteConstructNode", &CreateQuarlLeafNode<CExecuteConstructNode>},
    {0x80a285a7, "CExecuteFacilityAttackNode", &CreateQuarlLeafNode<CExecuteFacilityAttackNode>},
    {0x01d19a64, "CExecuteFootholdOccupyNode", &CreateQuarlLeafNode<CExecuteFootholdOccupyNode>},
    {0x73547ae5, "CExecuteInterceptNode", &CreateQuarlLeafNode<CExecuteInterceptNode>},
    {0x465f73fa, "CGetMyselfTroopsInfoNode", &CreateQuarlLeafNode<CGetMyselfTroopsInfoNode>},
    {0x6b472bec, "CGetMyselfTroopsNode", &CreateQuarlLeafNode<CGetMyselfTroopsNode>},
    {0x8ea4010f, "CGetRelayHexListNode", &CreateQuarlLeafNode<CGetRelayHexListNode>},
    {0x2ef6f2b8, "CSetFootholdAttackRelayHexNode", &CreateQuarlLeafNode<CSetFootholdAttackRelayHexNode>},
    {0xc4ecfc1b, "CSetRelayHexListNode", &CreateQuarlLeafNode<CSetRelayHexListNode>},
    {0xa1e9220a, "CSetTroopsEvaluationNode", &CreateQuarlLeafNode<CSetTroopsEvaluationNode>},
    {0xc9ec061b, "CSpecifiedTroopsSetPurposeNode", &CreateQuarlLeafNode<CSpecifiedTroopsSetPurposeNode>},
    {0x0886255d, "CTroopsOrderDesutructionFacilityNode", &CreateQuarlLeafNode<CTroopsOrderDesutructionFacilityNode>},
    {0x802eb28a, "CTroopsSetPurposeNode", &CreateQuarlLeafNode<CTroopsSetPurposeNode>},
    {0x6f4510ba, "CTroopsSetTargetTroopsNode", &CreateQuarlLeafNode<CTroopsSetTargetTroopsNode>},
    // District level nodes (44)
    {0x317c7f54, "CCautionArmyAddUniqueNode", &CreateQuarlLeafNode<CCautionArmyAddUniqueNode>},
    {0x6241b9ff, "CCautionArmyRemoveNode", &CreateQuarlLeafNode<CCautionArmyRemoveNode>},
    {0x050fbf24, "CCautionFootholdAddUniqueNode", &CreateQuarlLeafNode<CCautionFootholdAddUniqueNode>},
    {0x8611ac4f, "CCautionFootholdRemoveNode", &CreateQuarlLeafNode<CCautionFootholdRemoveNode>},
    {0xc1407d68, "CCautionTroopsAddNode", &CreateQuarlLeafNode<CCautionTroopsAddNode>},
    {0x9ffa7c94, "CCautionTroopsClearNode", &CreateQuarlLeafNode<CCautionTroopsClearNode>},
    {0xb331a3e6, "CCautionTroopsListAddNode", &CreateQuarlLeafNode<CCautionTroopsListAddNode>},
    {0x9c94a216, "CCautionTroopsListAddUniqueNode", &CreateQuarlLeafNode<CCautionTroopsListAddUniqueNode>},
    {0x25f8e49e, "CCautionTroopsListDedupeNode", &CreateQuarlLeafNode<CCautionTroopsListDedupeNode>},
    {0x2130d8ab, "CCautionTroopsListRemoveNullUnit", &CreateQuarlLeafNode<CCautionTroopsListRemoveNullUnit>},
    {0xdf1b4f83, "CCautionTroopsRemoveNode", &CreateQuarlLeafNode<CCautionTroopsRemoveNode>},
    {0xa7e276a9, "CCautionTroopsSortNode", &CreateQuarlLeafNode<CCautionTroopsSortNode>},
    {0x6bf6a84f, "CCautionTroopsUpdateStatusNode", &CreateQuarlLeafNode<CCautionTroopsUpdateStatusNode>},
    {0x9c3384c2, "CCommandAreaOccupyDepatureNode", &CreateQuarlLeafNode<CCommandAreaOccupyDepatureNode>},
    {0xc48bfb68, "CCommandAreaTryGetDepartureNode", &CreateQuarlLeafNode<CCommandAreaTryGetDepartureNode>},
    {0x6a4f6b51, "CCommandExecutionEmployNode", &CreateQuarlLeafNode<CCommandExecutionEmployNode>},
    {0x2a432f0e, "CCommandExecutionGovernmentNode", &CreateQuarlLeafNode<CCommandExecutionGovernmentNode>},
    {0xd75d0097, "CCommandExecutionMerchantNode", &CreateQuarlLeafNode<CCommandExecutionMerchantNode>},
    {0x01ae782e, "CCommandExecutionMoveNode", &CreateQuarlLeafNode<CCommandExecutionMoveNode>},
    {0xdc9908b1, "CCommandExecutionPrizeNode", &CreateQuarlLeafNode<CCommandExecutionPrizeNode>},
    {0xb6ffa11b, "CCommandFootholdAttackDepatureNode", &CreateQuarlLeafNode<CCommandFootholdAttackDepatureNode>},
    {0xbf3a68e1, "CCommandFrontFootholdTransportDepatureNode",
     &CreateQuarlLeafNode<CCommandFrontFootholdTransportDepatureNode>},
    {0x28f35a4a, "CCommandTransportDepatureNode",
     &CreateQuarlLeafNode<CCommandTransportDepatureNode>},
    {0xb0085ea5, "CDefendFootholdAddUniqueNode", &CreateQuarlLeafNode<CDefendFootholdAddUniqueNode>},
    {0x27cea01a, "CDefendFootholdRemoveNode", &CreateQuarlLeafNode<CDefendFootholdRemoveNode>},
    {0x5de944ee, "CDepartureNode", &CreateQuarlLeafNode<CDepartureNode>},
    {0x6749dcb8, "CDepartureTransportNode", &CreateQuarlLeafNode<CDepartureTransportNode>},
    {0xd6821309, "CDepartureTroopsCreateNode", &CreateQuarlLeafNode<CDepartureTroopsCreateNode>},
    {0xbb9523fe, "CDistrictListAddTacticsNode", &CreateQuarlLeafNode<CDistrictListAddTacticsNode>},
    {0x9cf455ea, "CDistrictSetPurposeNode", &CreateQuarlLeafNode<CDistrictSetPurposeNode>},
    {0x36aad44f, "CDomesticOfficerRemoveNode", &CreateQuarlLeafNode<CDomesticOfficerRemoveNode>},
    {0xa8131535, "CDomesticOfficerSetNode", &CreateQuarlLeafNode<CDomesticOfficerSetNode>},
    {0xbdc29194, "CGetCandidateFacilityListNode", &CreateQuarlLeafNode<CGetCandidateFacilityListNode>},
    {0xe90ef890, "CGetFacilityCandidateHexListNode", &CreateQuarlLeafNode<CGetFacilityCandidateHexListNode>},
    {0x7b9d3e14, "CGetMyselfDistrictInfoNode", &CreateQuarlLeafNode<CGetMyselfDistrictInfoNode>},
    {0xf523ad06, "CGetMyselfDistrictNode", &CreateQuarlLeafNode<CGetMyselfDistrictNode>},
    {0x412b972e, "CGetUnusedTroopsIndexNode", &CreateQuarlLeafNode<CGetUnusedTroopsIndexNode>},
    {0xd10625e5, "CRecruitOfficerRemoveNode", &CreateQuarlLeafNode<CRecruitOfficerRemoveNode>},
    {0x16bf303f, "CRecruitOfficerSetNode", &CreateQuarlLeafNode<CRecruitOfficerSetNode>},
    {0xd4b115ce, "CSetCautionTroopsEvaluationNode", &CreateQuarlLeafNode<CSetCautionTroopsEvaluationNode>},
    {0xa67458aa, "CSetDistrictEvaluationNode", &CreateQuarlLeafNode<CSetDistrictEvaluationNode>},
    {0xab40fc49, "CSetOrderListNode", &CreateQuarlLeafNode<CSetOrderListNode>},
    {0xe5cb8893, "CTrainingOfficerRemoveNode", &CreateQuarlLeafNode<CTrainingOfficerRemoveNode>},
    {0x5733c979, "CTrainingOfficerSetNode", &CreateQuarlLeafNode<CTrainingOfficerSetNode>},
    // Force level nodes (27)
    {0xbb940c54, "CAllianceSuccessConditionNode", &CreateQuarlLeafNode<CAllianceSuccessConditionNode>},
    {0xd27b5fb7, "CClearFriendForceListNode", &CreateQuarlLeafNode<CClearFriendForceListNode>},
    {0x5d3a57aa, "CClearTargetForceListNode", &CreateQuarlLeafNode<CClearTargetForceListNode>},
    {0xf52793af, "CCommandExecutionAllianceNode", &CreateQuarlLeafNode<CCommandExecutionAllianceNode>},
    {0xd985fd80, "CCommandExecutionAnnulNode", &CreateQuarlLeafNode<CCommandExecutionAnnulNode>},
    {0xb9e83570, "CCommandExecutionAttackRequestNode",
     &CreateQuarlLeafNode<CCommandExecutionAttackRequestNode>},
    {0x0d004322, "CCommandExecutionDualDestructionNode",
     &CreateQuarlLeafNode<CCommandExecutionDualDestructionNode>},
    {0x92b6086f, "CCommandExecutionEstrangeNode", &CreateQuarlLeafNode<CCommandExecutionEstrangeNode>},
    {0x94124819, "CCommandExecutionExpansionNode", &CreateQuarlLeafNode<CCommandExecutionExpansionNode>},
    {0xdb09cf87, "CCommandExecutionGoodwillNode", &CreateQuarlLeafNode<CCommandExecutionGoodwillNode>},
    {0x9a6f523b, "CCommandExecutionGovernmentAutoNode",
     &CreateQuarlLeafNode<CCommandExecutionGovernmentAutoNode>},
    {0x59d7e58a, "CCommandExecutionHiddenPoisonNode",
     &CreateQuarlLeafNode<CCommandExecutionHiddenPoisonNode>},
    {0xa686b94b, "CCommandExecutionItemNode", &CreateQuarlLeafNode<CCommandExecutionItemNode>},
    {0xe05a5bf4, "CCommandExecutionLearnNode", &CreateQuarlLeafNode<CCommandExecutionLearnNode>},
    {0xed4f2f01, "CCommandExecutionPlacationNode", &CreateQuarlLeafNode<CCommandExecutionPlacationNode>},
    {0x888b722a, "CCommandExecutionPostAutoNode", &CreateQuarlLeafNode<CCommandExecutionPostAutoNode>},
    {0x452f1680, "CCommandExecutionPrisonerReturnNode",
     &CreateQuarlLeafNode<CCommandExecutionPrisonerReturnNode>},
    {0x97229b60, "CCommandExecutionSearchNode", &CreateQuarlLeafNode<CCommandExecutionSearchNode>},
    {0x7e31c149, "CCommandExecutionUnattendedHomeNode",
     &CreateQuarlLeafNode<CCommandExecutionUnattendedHomeNode>},
    {0xa8b8d8d6, "CForceCommandMoveNode", &CreateQuarlLeafNode<CForceCommandMoveNode>},
    {0x62feccb0, "CForceSetPurposeNode", &CreateQuarlLeafNode<CForceSetPurposeNode>},
    {0x8b432df4, "CGetForceFriendshipNode", &CreateQuarlLeafNode<CGetForceFriendshipNode>},
    {0x9cdb6038, "CGetMyselfForceInfoNode", &CreateQuarlLeafNode<CGetMyselfForceInfoNode>},
    {0x9bd46caa, "CGetMyselfForceNode", &CreateQuarlLeafNode<CGetMyselfForceNode>},
    {0x1da4240a, "CSetForceEvaluationNode", &CreateQuarlLeafNode<CSetForceEvaluationNode>},
    {0x9914df82, "CSetFriendForceListNode", &CreateQuarlLeafNode<CSetFriendForceListNode>},
    {0xd7073835, "CSetTargetForceListNode", &CreateQuarlLeafNode<CSetTargetForceListNode>},
    // General nodes: conditions, selections, lists, variables and miscellany (125)
    {0x517d81b4, "CAttackRequestSuccessConditionNode",
     &CreateQuarlLeafNode<CAttackRequestSuccessConditionNode>},
    {0x816d8e08, "CDiplomacyPriorityConditionSelectNode",
     &CreateQuarlLeafNode<CDiplomacyPriorityConditionSelectNode>},
    {0x874694d6, "CDomesticPriorityDevelopmentSelectNode",
     &CreateQuarlLeafNode<CDomesticPriorityDevelopmentSelectNode>},
    {0x487cd1d8, "CGetAllFootholdNeedFoodNode", &CreateQuarlLeafNode<CGetAllFootholdNeedFoodNode>},
    {0xa6176ffa, "CGetAllFootholdNeedMoneyNode", &CreateQuarlLeafNode<CGetAllFootholdNeedMoneyNode>},
    {0x8e1f7c5e, "CGetAreaDistanceNode", &CreateQuarlLeafNode<CGetAreaDistanceNode>},
    {0xe5ab49e1, "CGetArroundEnemyListNode", &CreateQuarlLeafNode<CGetArroundEnemyListNode>},
    {0xaf686835, "CGetAvailableTacticsListNode", &CreateQuarlLeafNode<CGetAvailableTacticsListNode>},
    {0x339cbcee, "CGetBattlePowerSoldierNumNode", &CreateQuarlLeafNode<CGetBattlePowerSoldierNumNode>},
    {0x64fc2739, "CGetBuildingNode", &CreateQuarlLeafNode<CGetBuildingNode>},
    {0x1870191c, "CGetCanServePersonListNode", &CreateQuarlLeafNode<CGetCanServePersonListNode>},
    {0x28abf995, "CGetCompatibilityNode", &CreateQuarlLeafNode<CGetCompatibilityNode>},
    {0x0ad9a15d, "CGetDelegationTargetNode", &CreateQuarlLeafNode<CGetDelegationTargetNode>},
    {0x73ed3a57, "CGetEarthenStoneWallBuildHexNode", &CreateQuarlLeafNode<CGetEarthenStoneWallBuildHexNode>},
    {0xa16b21a8, "CGetFireStrategySuccessFireStrategyNode",
     &CreateQuarlLeafNode<CGetFireStrategySuccessFireStrategyNode>},
    {0x184b7500, "CGetFootholdFightingStrengthNode", &CreateQuarlLeafNode<CGetFootholdFightingStrengthNode>},
    {0x4b89b99a, "CGetFootholdNeedFoodNode", &CreateQuarlLeafNode<CGetFootholdNeedFoodNode>},
    {0x96dcb8bc, "CGetFootholdNeedMoneyNode", &CreateQuarlLeafNode<CGetFootholdNeedMoneyNode>},
    {0xcdd3c2e4, "CGetHexAroundFightingStrengthNode",
     &CreateQuarlLeafNode<CGetHexAroundFightingStrengthNode>},
    {0x8a87531a, "CGetPersonFormationParamNode", &CreateQuarlLeafNode<CGetPersonFormationParamNode>},
    {0xa424c232, "CGetPlayerForceNode", &CreateQuarlLeafNode<CGetPlayerForceNode>},
    {0x1e166cbd, "CGetScopeTimeNode", &CreateQuarlLeafNode<CGetScopeTimeNode>},
    {0x33390d21, "CGetSearchAreaNode", &CreateQuarlLeafNode<CGetSearchAreaNode>},
    {0x2b62684d, "CGetSpecificForceDataNode", &CreateQuarlLeafNode<CGetSpecificForceDataNode>},
    {0xf1771d23, "CGetSpecifiedArmyFlagArmyListNode",
     &CreateQuarlLeafNode<CGetSpecifiedArmyFlagArmyListNode>},
    {0xc1145d20, "CGetTargetForcePrisonerListNode", &CreateQuarlLeafNode<CGetTargetForcePrisonerListNode>},
    {0xadfb412d, "CGetTransportSoldierNode", &CreateQuarlLeafNode<CGetTransportSoldierNode>},
    {0x0a6d71cb, "CGoodwillSuccessConditionNode", &CreateQuarlLeafNode<CGoodwillSuccessConditionNode>},
    {0xf220b6d4, "CItemSelectNode", &CreateQuarlLeafNode<CItemSelectNode>},
    {0x26623630, "CListAddAreaNode", &CreateQuarlLeafNode<CListAddAreaNode>},
    {0x011813f8, "CListAddAreaUniqueNode", &CreateQuarlLeafNode<CListAddAreaUniqueNode>},
    {0x84836d20, "CListAddArmyNode", &CreateQuarlLeafNode<CListAddArmyNode>},
    {0x8e682f08, "CListAddArmyUniqueNode", &CreateQuarlLeafNode<CListAddArmyUniqueNode>},
    {0x3f469a49, "CListAddCautionTroopsNode", &CreateQuarlLeafNode<CListAddCautionTroopsNode>},
    {0x1c8a2f8f, "CListAddDistrictNode", &CreateQuarlLeafNode<CListAddDistrictNode>},
    {0xb245a1b9, "CListAddDistrictUniqueNode", &CreateQuarlLeafNode<CListAddDistrictUniqueNode>},
    {0x3c9b041a, "CListAddFacilityNode", &CreateQuarlLeafNode<CListAddFacilityNode>},
    {0xead69e50, "CListAddFootholdNode", &CreateQuarlLeafNode<CListAddFootholdNode>},
    {0x888447d8, "CListAddFootholdUniqueNode", &CreateQuarlLeafNode<CListAddFootholdUniqueNode>},
    {0xcd0ccd48, "CListAddForceNode", &CreateQuarlLeafNode<CListAddForceNode>},
    {0xf5c1d1e0, "CListAddForceUniqueNode", &CreateQuarlLeafNode<CListAddForceUniqueNode>},
    {0xad7b8bf8, "CListAddHexNode", &CreateQuarlLeafNode<CListAddHexNode>},
    {0xe7b02d30, "CListAddHexUniqueNode", &CreateQuarlLeafNode<CListAddHexUniqueNode>},
    {0x0fe2d8e2, "CListAddNumberValueNode", &CreateQuarlLeafNode<CListAddNumberValueNode>},
    {0xbdf62a2f, "CListAddNumberVariableNode", &CreateQuarlLeafNode<CListAddNumberVariableNode>},
    {0xd8d3b168, "CListAddPersonNode", &CreateQuarlLeafNode<CListAddPersonNode>},
    {0xc75809c0, "CListAddPersonUniqueNode", &CreateQuarlLeafNode<CListAddPersonUniqueNode>},
    {0x8994d82e, "CListAddPossibleFacilityNode", &CreateQuarlLeafNode<CListAddPossibleFacilityNode>},
    {0x06e10a61, "CListAddTacticsBookNode", &CreateQuarlLeafNode<CListAddTacticsBookNode>},
    {0xdc87df58, "CListAddTacticsNode", &CreateQuarlLeafNode<CListAddTacticsNode>},
    {0xbf160cdc, "CListAddTroopsNode", &CreateQuarlLeafNode<CListAddTroopsNode>},
    {0xcfd1a3cc, "CListAddTroopsUniqueNode", &CreateQuarlLeafNode<CListAddTroopsUniqueNode>},
    {0xfa3891bf, "CListAddUniqueCautionTroopsNode", &CreateQuarlLeafNode<CListAddUniqueCautionTroopsNode>},
    {0x208e6506, "CListAddUniqueNumberValueNode", &CreateQuarlLeafNode<CListAddUniqueNumberValueNode>},
    {0x543eff68, "CListClearNode", &CreateQuarlLeafNode<CListClearNode>},
    {0x73b8b0c8, "CListGetItemByIndex", &CreateQuarlLeafNode<CListGetItemByIndex>},
    {0x2e1b014c, "CListPersonExtractionNode", &CreateQuarlLeafNode<CListPersonExtractionNode>},
    {0x48be4fa3, "CListRemoveAreaNode", &CreateQuarlLeafNode<CListRemoveAreaNode>},
    {0x43f672b3, "CListRemoveArmyNode", &CreateQuarlLeafNode<CListRemoveArmyNode>},
    {0x02dac8ea, "CListRemoveCautionTroopsNode", &CreateQuarlLeafNode<CListRemoveCautionTroopsNode>},
    {0xbe92e5e4, "CListRemoveDistrictNode", &CreateQuarlLeafNode<CListRemoveDistrictNode>},
    {0xef1f7383, "CListRemoveFootholdNode", &CreateQuarlLeafNode<CListRemoveFootholdNode>},
    {0x6e83418b, "CListRemoveForceNode", &CreateQuarlLeafNode<CListRemoveForceNode>},
    {0xe603c4db, "CListRemoveHexNode", &CreateQuarlLeafNode<CListRemoveHexNode>},
    {0xecb0696b, "CListRemovePersonNode", &CreateQuarlLeafNode<CListRemovePersonNode>},
    {0x70c0e977, "CListRemoveTroopsNode", &CreateQuarlLeafNode<CListRemoveTroopsNode>},
    {0x32a550f8, "CListSortEvaluationNode", &CreateQuarlLeafNode<CListSortEvaluationNode>},
    {0x0ab7aea8, "CMiscBreakNode", &CreateQuarlLeafNode<CMiscBreakNode>},
    {0x13be7c11, "CMiscDummyNode", &CreateQuarlLeafNode<CMiscDummyNode>},
    {0xccbbf66d, "CMiscLogNode", &CreateQuarlLeafNode<CMiscLogNode>},
    {0x7928c3ba, "CMiscSetAreaEvaluationNode", &CreateQuarlLeafNode<CMiscSetAreaEvaluationNode>},
    {0x9e22d65a, "CMiscSetFootholdEvaluationNode", &CreateQuarlLeafNode<CMiscSetFootholdEvaluationNode>},
    {0x6f68feac, "CMiscSetHexEvaluationNode", &CreateQuarlLeafNode<CMiscSetHexEvaluationNode>},
    {0x74e23c32, "CMiscSetPersonEvaluationNode", &CreateQuarlLeafNode<CMiscSetPersonEvaluationNode>},
    {0x1e4882c4, "CPrisonerReturnSuccessConditionNode",
     &CreateQuarlLeafNode<CPrisonerReturnSuccessConditionNode>},
    {0x5c744aee, "CRemoveNoInterceptPersonNode", &CreateQuarlLeafNode<CRemoveNoInterceptPersonNode>},
    {0x3f57c668, "CSelectPersonTacticsNode", &CreateQuarlLeafNode<CSelectPersonTacticsNode>},
    {0x96319dce, "CSetBehaviortreeRestartFlagNode", &CreateQuarlLeafNode<CSetBehaviortreeRestartFlagNode>},
    {0x48905203, "CSetParentTroopsNode", &CreateQuarlLeafNode<CSetParentTroopsNode>},
    {0x261904c6, "CVariableClearNode", &CreateQuarlLeafNode<CVariableClearNode>},
    {0xc7f0763d, "CVariableCreateNode", &CreateQuarlLeafNode<CVariableCreateNode>},
    {0xa7e41c85, "CVariableCreateSpecifiedTypeNode", &CreateQuarlLeafNode<CVariableCreateSpecifiedTypeNode>},
    {0xd426860e, "CVariableDivideValueNode", &CreateQuarlLeafNode<CVariableDivideValueNode>},
    {0x8239d75b, "CVariableDivideVariableNode", &CreateQuarlLeafNode<CVariableDivideVariableNode>},
    {0x6ab07e75, "CVariableGetAreaInfoNode", &CreateQuarlLeafNode<CVariableGetAreaInfoNode>},
    {0xd67cbd65, "CVariableGetArmyInfoNode", &CreateQuarlLeafNode<CVariableGetArmyInfoNode>},
    {0xb56310ae, "CVariableGetBuildingInfoNode", &CreateQuarlLeafNode<CVariableGetBuildingInfoNode>},
    {0x37e75ba6, "CVariableGetCautionArmyInfoNode", &CreateQuarlLeafNode<CVariableGetCautionArmyInfoNode>},
    {0xc01282ea, "CVariableGetCautionTroopsInfoNode",
     &CreateQuarlLeafNode<CVariableGetCautionTroopsInfoNode>},
    {0x2e15019b, "CVariableGetDistanceNode", &CreateQuarlLeafNode<CVariableGetDistanceNode>},
    {0x70368754, "CVariableGetDistrictInfoNode", &CreateQuarlLeafNode<CVariableGetDistrictInfoNode>},
    {0x24aea91c, "CVariableGetFindItemIndexNode", &CreateQuarlLeafNode<CVariableGetFindItemIndexNode>},
    {0x513bad95, "CVariableGetFootholdInfoNode", &CreateQuarlLeafNode<CVariableGetFootholdInfoNode>},
    {0x8e011fb0, "CVariableGetForceDistrictListNode",
     &CreateQuarlLeafNode<CVariableGetForceDistrictListNode>},
    {0x5fadace2, "CVariableGetForceFriendshipNode", &CreateQuarlLeafNode<CVariableGetForceFriendshipNode>},
    {0xebbf8c69, "CVariableGetForceInfoNode", &CreateQuarlLeafNode<CVariableGetForceInfoNode>},
    {0x5947faef, "CVariableGetFormationInfoNode", &CreateQuarlLeafNode<CVariableGetFormationInfoNode>},
    {0xd3b17b34, "CVariableGetGameDataNode", &CreateQuarlLeafNode<CVariableGetGameDataNode>},
    {0xc9413e99, "CVariableGetHexInfoNode", &CreateQuarlLeafNode<CVariableGetHexInfoNode>},
    {0xecf09fb7, "CVariableGetListLengthNode", &CreateQuarlLeafNode<CVariableGetListLengthNode>},
    {0xbf7b2a0b, "CVariableGetMoveCostNode", &CreateQuarlLeafNode<CVariableGetMoveCostNode>},
    {0x0bb9f92d, "CVariableGetPersonInfoNode", &CreateQuarlLeafNode<CVariableGetPersonInfoNode>},
    {0x09b97aa1, "CVariableGetTroopsInfoNode", &CreateQuarlLeafNode<CVariableGetTroopsInfoNode>},
    {0xdf5951d9, "CVariableMaxValueCalculationNode", &CreateQuarlLeafNode<CVariableMaxValueCalculationNode>},
    {0x0e1685ef, "CVariableMaxValueNode", &CreateQuarlLeafNode<CVariableMaxValueNode>},
    {0xc4a43398, "CVariableMaxVariableCalculationNode",
     &CreateQuarlLeafNode<CVariableMaxVariableCalculationNode>},
    {0xd8747fc2, "CVariableMaxVariableNode", &CreateQuarlLeafNode<CVariableMaxVariableNode>},
    {0xb0f94347, "CVariableMinValueCalculationNode", &CreateQuarlLeafNode<CVariableMinValueCalculationNode>},
    {0xdfb6775d, "CVariableMinValueNode", &CreateQuarlLeafNode<CVariableMinValueNode>},
    {0x96442506, "CVariableMinVariableCalculationNode",
     &CreateQuarlLeafNode<CVariableMinVariableCalculationNode>},
    {0xaa147130, "CVariableMinVariableNode", &CreateQuarlLeafNode<CVariableMinVariableNode>},
    {0xc288df3b, "CVariableMinusValueNode", &CreateQuarlLeafNode<CVariableMinusValueNode>},
    {0x6d4fb04e, "CVariableMinusVariableNode", &CreateQuarlLeafNode<CVariableMinusVariableNode>},
    {0xd826aec4, "CVariableMultiValueNode", &CreateQuarlLeafNode<CVariableMultiValueNode>},
    {0x82ed7fd7, "CVariableMultiVariableNode", &CreateQuarlLeafNode<CVariableMultiVariableNode>},
    {0x8b144fcd, "CVariablePlusValueNode", &CreateQuarlLeafNode<CVariablePlusValueNode>},
    {0x0c75905a, "CVariablePlusVariableNode", &CreateQuarlLeafNode<CVariablePlusVariableNode>},
    {0x27aaf550, "CVariablePowerValueNode", &CreateQuarlLeafNode<CVariablePowerValueNode>},
    {0xd271c663, "CVariablePowerVariableNode", &CreateQuarlLeafNode<CVariablePowerVariableNode>},
    {0x6ab2bf7b, "CVariableRoundDownValueNode", &CreateQuarlLeafNode<CVariableRoundDownValueNode>},
    {0xcf694cb4, "CVariableRoundUpValueNode", &CreateQuarlLeafNode<CVariableRoundUpValueNode>},
    {0x48fa3919, "CVariableRoundValueNode", &CreateQuarlLeafNode<CVariableRoundValueNode>},
    {0xa5bf7be1, "CVariableSetRandomNumberNode", &CreateQuarlLeafNode<CVariableSetRandomNumberNode>},
    {0x1c972788, "CVariableSetVariableSpecifiedTypeNode",
     &CreateQuarlLeafNode<CVariableSetVariableSpecifiedTypeNode>},
    {0xd56a18d9, "CVariableSqrtNode", &CreateQuarlLeafNode<CVariableSqrtNode>},
};

static_assert(std::size(kGameNodeClasses) == kGameNodeClassCount);

} // namespace

std::span<const SGameNodeClass> GetGameNodeClasses()
{
    return kGameNodeClasses;
}

const SGameNodeClass* FindGameNodeClass(NodeTypeId nTypeId)
{
    for (const SGameNodeClass& entry : kGameNodeClasses)
        if (entry.m_nTypeId == nTypeId) return &entry;
    return nullptr;
}
