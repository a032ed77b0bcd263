#include "game/rules/proposals/ProposalHandlers.h"

#include "game/data/records/PersonData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/records/RecordBase.h"
#include "game/rules/proposals/ProposalHandlerKinds.h"
#include "game/rules/proposals/ProposalSupport.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

// Copies at most N - 1 bytes of the text, never half a double-byte
// character, and a terminator.
template <std::size_t N> void CopyCut(std::array<char, N>& field, const char* pszText)
{
    field.fill('\0');
    CopyFieldText(field.data(), N - 1, pszText ? std::string_view(pszText) : std::string_view());
}

const CProposalHandler_None kNoneHandler;
const CProposalHandler_DevelopmentUp kDevelopmentUp;
const CProposalHandler_SecurityUp kSecurityUp;
const CProposalHandler_Investment kInvestment;
const CProposalHandler_Conscription kConscription;
const CProposalHandler_SpecialTraining kSpecialTraining;
const CProposalHandler_Exploit kExploit;
const CProposalHandler_Requisition kRequisition;
const CProposalHandler_RepairEndurance kRepairEndurance;
const CProposalHandler_SecurityDown kSecurityDown;
const CProposalHandler_MoraleUp kMoraleUp;
const CProposalHandler_MoraleDown kMoraleDown;
const CProposalHandler_RecoveryWoundedSoldier kRecoveryWoundedSoldier;
const CProposalHandler_BuyFood kBuyFood;
const CProposalHandler_SellFood kSellFood;
const CProposalHandler_RecomendPerson kRecomendPerson;
const CProposalHandler_Banquet kBanquet;
const CProposalHandler_CurePerson kCurePerson;
const CProposalHandler_FreePrisoner kFreePrisoner;
const CProposalHandler_NormalyFriend kNormalyFriend;
const CProposalHandler_StunEnemy kStunEnemy;
const CProposalHandler_ConfusionEnemy kConfusionEnemy;
const CProposalHandler_BurnEnemy kBurnEnemy;
const CProposalHandler_ExtinguishFireFriend kExtinguishFireFriend;
const CProposalHandler_FillupSoldier kFillupSoldier;

// ProposalHandlerTable: indexed by kind.
const ProposalHandlerTable kProposalHandlerTable = {
    &kNoneHandler,     &kDevelopmentUp,  &kSecurityUp,      &kInvestment,           &kConscription,
    &kSpecialTraining, &kExploit,        &kRequisition,     &kRepairEndurance,      &kSecurityDown,
    &kMoraleUp,        &kMoraleDown,     &kRecoveryWoundedSoldier, &kBuyFood,      &kSellFood,
    &kRecomendPerson,  &kBanquet,        &kCurePerson,      &kFreePrisoner,         &kNormalyFriend,
    &kStunEnemy,       &kConfusionEnemy, &kBurnEnemy,       &kExtinguishFireFriend, &kFillupSoldier,
};

// A table that tests installed in place of the game's own.
const ProposalHandlerTable* g_pTestTable = nullptr;

} // namespace

const CProposalHandler& GetProposalHandler(int nKind)
{
    // The kind is a 16-bit field of a record that saves carry: a kind
    // beyond the table is treated as no proposal.
    const ProposalHandlerTable& table = g_pTestTable ? *g_pTestTable : kProposalHandlerTable;
    if (nKind < 0 || nKind >= CProposalHandler::kKindCount) return *table[0];
    return *table[static_cast<std::size_t>(nKind)];
}

const ProposalHandlerTable* SetProposalHandlerTableForTests(const ProposalHandlerTable* pTable)
{
    const ProposalHandlerTable* const pPrevious = g_pTestTable;
    g_pTestTable = pTable;
    return pPrevious;
}

// --- Results -----------------------------------------------------------------

const CProposalResults::SEntry* CProposalResults::GetEntry(int i) const
{
    return i >= 0 && i < m_nCount ? &m_entries[static_cast<std::size_t>(i)] : nullptr;
}

int CProposalResults::Push(CPersonData* pPerson, const char* pszText, int nBefore, int nAfter)
{
    char szBefore[kValueBytes];
    char szAfter[kValueBytes];
    std::snprintf(szBefore, sizeof(szBefore), "%d", nBefore);
    std::snprintf(szAfter, sizeof(szAfter), "%d", nAfter);
    return PushTexts(pPerson, pszText, szBefore, szAfter);
}

int CProposalResults::PushTexts(CPersonData* pPerson, const char* pszText, const char* pszBefore,
                                const char* pszAfter)
{
    if (m_nCount >= kMaxEntries) return -1;
    SEntry& entry = m_entries[static_cast<std::size_t>(m_nCount)];
    entry.m_pPerson = pPerson;
    CopyCut(entry.m_szText, pszText);
    CopyCut(entry.m_szBefore, pszBefore);
    CopyCut(entry.m_szAfter, pszAfter);
    return m_nCount++;
}

int AddProposalResult(CProposalResults* pResults, CPersonData* pPerson, const char* pszText, int nBefore, int nAfter)
{
    return pResults ? pResults->Push(pPerson, pszText, nBefore, nAfter) : -1;
}

// --- Records -----------------------------------------------------------------

void CParamProposalHandler::FillRecord(CProposalData& record, const CPersonData& proposer, int nCost, int nSecond,
                                       int nTarget, const int* pFourth, const int* pFifth) const
{
    record.SetKind(GetKind());
    record.SetProposer(std::min(proposer.GetPersonId(), record_ids::kMaxPersonId));
    record.SetState(CProposalData::kStateOpen);
    // SetParameter stores a value below 1 as 0.
    record.SetParameter(m_nCostParam, nCost);
    record.SetParameter(m_nSecondParam, nSecond);
    record.SetParameter(m_nTargetParam, nTarget);
    if (pFourth) record.SetParameter(m_nFourthParam, *pFourth);
    if (pFifth) record.SetParameter(m_nFifthParam, *pFifth);
}

namespace {

int ParamOf(const CProposalData& record, int n)
{
    // Parameters are stored as 0 or positive values that came from ints.
    return static_cast<int>(std::min<std::uint32_t>(record.GetParameter(n), 0x7FFFFFFF));
}

} // namespace

int CParamProposalHandler::CostOf(const CProposalData& record) const
{
    return ParamOf(record, m_nCostParam);
}

int CParamProposalHandler::SecondOf(const CProposalData& record) const
{
    return ParamOf(record, m_nSecondParam);
}

int CParamProposalHandler::TargetOf(const CProposalData& record) const
{
    return ParamOf(record, m_nTargetParam);
}

int CParamProposalHandler::FourthOf(const CProposalData& record) const
{
    return ParamOf(record, m_nFourthParam);
}

int CParamProposalHandler::FifthOf(const CProposalData& record) const
{
    return ParamOf(record, m_nFifthParam);
}

bool CParamProposalHandler::IsTargetProposed(int nTargetId) const
{
    return AnyProposalMatches(GetKind(), m_nTargetParam, nTargetId);
}

bool CParamProposalHandler::IsFourthProposed(int nValue) const
{
    return AnyProposalMatches(GetKind(), m_nFourthParam, nValue);
}
