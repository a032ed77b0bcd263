#pragma once
// The handler classes of the 24 real proposal kinds, in kind order. The
// table of ProposalHandlers.cpp holds one static object of each; nothing
// else makes them. Officer kinds: OfficerProposals.cpp; persons:
// PersonnelProposals.cpp; cities, footholds and areas: DomesticProposals.cpp;
// army units: MilitaryProposals.cpp.

#include "game/rules/proposals/ProposalHandlers.h"

// Declares the operations of a handler class: its kind, category, cost in
// gold and interest group (-1: none) inline, the four that work on records
// in the kind's source file.
#define GORV_PROPOSAL_HANDLER_BODY(KIND, CATEGORY, COST, GROUP)                                                   \
public:                                                                                                             \
    int GetKind() const override { return KIND; }                                                                   \
    int GetCategory() const override { return CATEGORY; }                                                           \
    int GetCost() const override { return COST; }                                                                   \
    bool IsInGroup(int nInGroup) const override { return (GROUP) >= 0 && nInGroup == (GROUP); }                     \
    bool TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const override;                    \
    void GetText(const CProposalData& record, char* pszBuffer, int nLength) const override;                        \
    void Execute(const CProposalData& record, CPersonData* pExecutor, CProposalResults* pResults) const override;   \
    int GetTargetHex(const CProposalData& record) const override;

class CProposalHandler_DevelopmentUp final : public COfficerProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(1, 1, 200, -1)
};
class CProposalHandler_SecurityUp final : public COfficerProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(2, 1, 200, -1)
};
class CProposalHandler_Investment final : public COfficerProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(3, 1, 100, -1)
};
class CProposalHandler_Conscription final : public COfficerProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(4, 2, 300, -1)
};
class CProposalHandler_SpecialTraining final : public COfficerProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(5, 3, 300, -1)
};
class CProposalHandler_Exploit final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(6, 0, 0, 3)
};
class CProposalHandler_Requisition final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(7, 0, 0, 4)
};
class CProposalHandler_RepairEndurance final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(8, 0, 500, 8)
};
class CProposalHandler_SecurityDown final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(9, 0, 500, 9)
};
class CProposalHandler_MoraleUp final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(10, 0, 500, 9)
};
class CProposalHandler_MoraleDown final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(11, 0, 500, 0)
};
class CProposalHandler_RecoveryWoundedSoldier final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(12, 0, 500, 1)
};
class CProposalHandler_BuyFood final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(13, 0, 0, 4)
};
class CProposalHandler_SellFood final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(14, 0, 0, 3)
};
class CProposalHandler_RecomendPerson final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(15, 0, 500, 6)
};
class CProposalHandler_Banquet final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(16, 0, 300, 8)
};
class CProposalHandler_CurePerson final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(17, 0, 200, 6)
};
class CProposalHandler_FreePrisoner final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(18, 0, 0, 7)
};
class CProposalHandler_NormalyFriend final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(19, 0, 500, 2)
};
class CProposalHandler_StunEnemy final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(20, 0, 500, 5)
};
class CProposalHandler_ConfusionEnemy final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(21, 0, 500, 0)
};
class CProposalHandler_BurnEnemy final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(22, 0, 500, 2)
};
class CProposalHandler_ExtinguishFireFriend final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(23, 0, 500, 1)
};
class CProposalHandler_FillupSoldier final : public COriginalProposalHandler {
    GORV_PROPOSAL_HANDLER_BODY(24, 0, 500, 5)
};

#undef GORV_PROPOSAL_HANDLER_BODY
