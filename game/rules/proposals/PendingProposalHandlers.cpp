// The domestic kinds that raise or trade stock, repair and undermine (6..9,
// 13, 14) and the military kinds that act on army units (10..12, 19..24).
// Their kind, category, group and cost are in their class declarations;
// their target hex is that of the target in parameter 3.
//
// pending: the real handlers test the proposer and build their candidate
// lists in Generate, write their texts in Describe and carry the proposal
// out in Execute (dialog, event picture, experience, log). Until then
// Generate proposes nothing, so no record of these kinds is ever made, and
// Describe and Execute do nothing.

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/proposals/ProposalHandlerKinds.h"
#include "game/rules/proposals/ProposalKindSupport.h"

using namespace proposal_kind_support;

namespace {

int HexOfArmyUnit(int nUnitId)
{
    const CGorvData* const pRoot = GetGorvData();
    const CArmyUnitData* const pUnit =
        pRoot && nUnitId >= 0 && nUnitId <= record_ids::kMaxArmyUnit ? pRoot->GetArmyUnit(nUnitId) : nullptr;
    return pUnit ? pUnit->GetHexId() : kProposalNoHex;
}

int HexOfCityOrFoothold(int nFootholdId)
{
    return HexOfFoothold(FootholdById(nFootholdId));
}

int HexOfAreaId(int nAreaId)
{
    return HexOfArea(AreaById(nAreaId));
}

} // namespace

// Declares the stand-in operations of a pending kind whose target hex is
// found by HEX_OF(parameter 3).
#define GORV_PENDING_PROPOSAL_HANDLER(CLASS, HEX_OF)                                                              \
    bool CLASS::Generate(CProposalData&, const CPersonData&, int) const { return false; }                         \
    void CLASS::Describe(const CProposalData&, char*, int) const {}                                               \
    void CLASS::Execute(const CProposalData&, CPersonData*, CProposalResults*) const {}                           \
    int CLASS::GetTargetHex(const CProposalData& record) const { return HEX_OF(TargetOf(record)); }

GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_Exploit, HexOfCityOrFoothold)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_Requisition, HexOfCityOrFoothold)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_RepairEndurance, HexOfCityOrFoothold)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_SecurityDown, HexOfAreaId)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_MoraleUp, HexOfArmyUnit)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_MoraleDown, HexOfArmyUnit)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_RecoveryWoundedSoldier, HexOfArmyUnit)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_BuyFood, HexOfCityOrFoothold)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_SellFood, HexOfCityOrFoothold)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_NormalyFriend, HexOfArmyUnit)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_StunEnemy, HexOfArmyUnit)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_ConfusionEnemy, HexOfArmyUnit)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_BurnEnemy, HexOfArmyUnit)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_ExtinguishFireFriend, HexOfArmyUnit)
GORV_PENDING_PROPOSAL_HANDLER(CProposalHandler_FillupSoldier, HexOfArmyUnit)

#undef GORV_PENDING_PROPOSAL_HANDLER
