// The proposals of officers who hold an office: an area's domestic officer
// proposes to develop, secure or invest in his area (category 1), his home
// city's recruiting officer to conscript soldiers (2), its training officer
// to drill them (3). Each execution adds one results entry and writes a
// game-log line; none opens a dialog.

#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/proposals/ProposalHandlerKinds.h"
#include "game/rules/proposals/ProposalKindSupport.h"
#include "game/rules/proposals/ProposalSupport.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace proposal_kind_support;

namespace {

// Development: no proposal from 1000 - 10 on; the gain and experience of
// the two abilities 3 and 2.
inline constexpr int kDevelopmentMargin = 10;
inline constexpr int kDevelopmentBaseGain = 1;
inline constexpr int kDevelopmentDivisor = 50;
inline constexpr int kDevelopmentExperienceBase = 10;
// Security: no proposal above 100 - 2.
inline constexpr int kSecurityMax = 100;
inline constexpr int kSecurityMargin = 2;
inline constexpr int kSecurityBaseGain = 1;
inline constexpr int kSecurityDivisor = 100;
inline constexpr int kSecurityExperienceBase = 10;
// Investment: levels 0..3.
inline constexpr int kInvestmentMax = 3;
inline constexpr int kInvestmentExperience = 10;
// Conscription.
inline constexpr int kSoldierMargin = 100;
inline constexpr int kAreasPerConscription = 1;
inline constexpr int kRecruitTraining = 10;
inline constexpr int kConscriptionSecurityLoss = 10;
inline constexpr int kConscriptionExperienceDivisor = 1000;
inline constexpr int kConscriptionExperienceBase = 50;
// Special training.
inline constexpr int kTrainingMargin = 3;
inline constexpr int kTrainingRepetitions = 1;
inline constexpr int kTrainingExperienceDivisor = 30;
inline constexpr int kTrainingExperienceBase = 20;

// Messages by development mode 1..3: the description, the result text and
// the log line.
constexpr std::array<std::uint32_t, 3> kDevelopmentDescribe = {20001, 20009, 20017};
constexpr std::array<std::uint32_t, 3> kDevelopmentResult = {20246, 20248, 20250};
constexpr std::array<std::uint32_t, 3> kDevelopmentLog = {20247, 20249, 20251};
inline constexpr std::uint32_t kSecurityDescribe = 20025;
inline constexpr std::uint32_t kSecurityResult = 20252;
inline constexpr std::uint32_t kSecurityLog = 20253;
inline constexpr std::uint32_t kInvestmentDescribe = 20033;
inline constexpr std::uint32_t kInvestmentResult = 20254;
// The level words 0..3 and the log lines of new levels 1..3.
constexpr std::array<std::uint32_t, 4> kInvestmentLevelWords = {20255, 20256, 20257, 20258};
constexpr std::array<std::uint32_t, 3> kInvestmentLog = {20259, 20260, 20261};
inline constexpr std::uint32_t kConscriptionDescribe = 20041;
inline constexpr std::uint32_t kConscriptionResult = 20262;
inline constexpr std::uint32_t kConscriptionLog = 20263;
inline constexpr std::uint32_t kTrainingDescribe = 20049;
inline constexpr std::uint32_t kTrainingResult = 20264;
inline constexpr std::uint32_t kTrainingLog = 20265;

// The development value of mode 1..3; -1 for another mode.
int DevelopmentValue(const CAreaData& area, int nMode)
{
    switch (nMode) {
    case 1: return area.GetValue1();
    case 2: return area.GetValue2();
    case 3: return area.GetValue3();
    default: return -1;
    }
}

// The description of an officer proposal: persons proposer and ruler, area
// 0 or foothold 0 the target (-1: not set), number 0 the cost.
void DescribeWithTarget(const CProposalData& record, std::uint32_t nMessageId, int nAreaId, int nFootholdId,
                        int nCost, char* pszBuffer, int nLength)
{
    SetProposalPersons(record.GetProposer());
    if (nAreaId >= 0) SetMessageParamArea(nAreaId, 0);
    if (nFootholdId >= 0) SetMessageParamFoothold(nFootholdId, 0);
    SetMessageParamNumber(nCost, 0);
    CopyGameMessage(nMessageId, pszBuffer, nLength);
}

// The result entry (the message with the target as area or foothold 0,
// the values before and after) and the log line (person 0 the proposer,
// the target, number 0 the value now).
void ReportResult(const CProposalHandler& handler, const CProposalData& record, CPersonData* pExecutor,
                  CProposalResults* pResults, bool bArea, int nTargetId, std::uint32_t nResultMessage,
                  std::uint32_t nLogMessage, int nBefore, int nAfter)
{
    const auto SetTarget = [bArea, nTargetId] {
        if (bArea) {
            SetMessageParamArea(nTargetId, 0);
        } else {
            SetMessageParamFoothold(nTargetId, 0);
        }
    };
    ClearMessageParams();
    SetTarget();
    AddProposalResult(pResults, pExecutor, MessageText(nResultMessage), nBefore, nAfter);
    SetLogPersons(record);
    SetTarget();
    SetMessageParamNumber(nAfter, 0);
    WriteLog(handler, record, nLogMessage);
}

} // namespace

// --- Shared by the officer kinds -----------------------------------------------

const CAreaData* COfficerProposalHandler::UnproposedArea(const CPersonData& proposer) const
{
    const CAreaData* const pArea = GetGovernedArea(&proposer);
    return pArea && !IsTargetProposed(pArea->GetId()) ? pArea : nullptr;
}

void COfficerProposalHandler::FillAreaRecord(CProposalData& record, const CPersonData& proposer, int nCost,
                                             const CAreaData& area) const
{
    const int nForce = area.GetForceId();
    FillRecord(record, proposer, nCost, 0, area.GetId(), &nForce, nullptr);
}

int COfficerProposalHandler::ProposersAreaHex(const CProposalData& record)
{
    // The proposer's area as it is now, not the stored target.
    return HexOfArea(GetGovernedArea(ProposerOf(record)));
}

int COfficerProposalHandler::ProposersHomeHex(const CProposalData& record)
{
    const CPersonData* const pProposer = ProposerOf(record);
    return HexOfFoothold(pProposer ? HomeFootholdOf(*pProposer) : nullptr);
}

// --- DevelopmentUp -----------------------------------------------------------

bool CProposalHandler_DevelopmentUp::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const CAreaData* const pArea = UnproposedArea(proposer);
    if (!pArea) return false;
    // An area whose officer works on no development value has none to
    // raise.
    const int nValue = DevelopmentValue(*pArea, pArea->GetAssignmentKind());
    if (nValue < 0 || nValue >= CAreaData::kValueCap - kDevelopmentMargin) return false;
    FillAreaRecord(record, proposer, nCost, *pArea);
    return true;
}

void CProposalHandler_DevelopmentUp::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    const CAreaData* const pArea = AreaById(TargetOf(record));
    const int nMode = pArea ? pArea->GetAssignmentKind() : 0;
    if (nMode < 1 || nMode > 3) return;
    DescribeWithTarget(record, kDevelopmentDescribe[static_cast<std::size_t>(nMode - 1)], TargetOf(record), -1,
                       CostOf(record), pszBuffer, nLength);
}

void CProposalHandler_DevelopmentUp::Execute(const CProposalData& record, CPersonData* pExecutor,
                                             CProposalResults* pResults) const
{
    CAreaData* const pArea = AreaById(TargetOf(record));
    if (!pArea || !pExecutor) return;
    const int nMode = pArea->GetAssignmentKind();
    const int nBefore = DevelopmentValue(*pArea, nMode);
    if (nBefore < 0) return;
    const int nAbilities = pExecutor->GetEffectiveAbility(3) + pExecutor->GetEffectiveAbility(2);
    const int nGain =
        kDevelopmentBaseGain + ComputeDevelopmentBase(pArea, pExecutor, nMode) + nAbilities / kDevelopmentDivisor;
    const int nAfter = std::min(nBefore + nGain, CAreaData::kValueCap);
    pArea->AddDevelopmentValue(nMode, nAfter - nBefore);
    const int nExperience = nAbilities / kDevelopmentDivisor + kDevelopmentExperienceBase;
    GainAbilityExperience(pExecutor, 3, nExperience);
    GainAbilityExperience(pExecutor, 2, nExperience);

    const auto nModeIndex = static_cast<std::size_t>(nMode - 1);
    ReportResult(*this, record, pExecutor, pResults, true, pArea->GetId(), kDevelopmentResult[nModeIndex],
                 kDevelopmentLog[nModeIndex], nBefore, nAfter);
}

int CProposalHandler_DevelopmentUp::GetTargetHex(const CProposalData& record) const
{
    return ProposersAreaHex(record);
}

// --- SecurityUp --------------------------------------------------------------

bool CProposalHandler_SecurityUp::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const CAreaData* const pArea = UnproposedArea(proposer);
    if (!pArea || pArea->GetPublicOrder() > kSecurityMax - kSecurityMargin) return false;
    FillAreaRecord(record, proposer, nCost, *pArea);
    return true;
}

void CProposalHandler_SecurityUp::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    DescribeWithTarget(record, kSecurityDescribe, TargetOf(record), -1, CostOf(record), pszBuffer, nLength);
}

void CProposalHandler_SecurityUp::Execute(const CProposalData& record, CPersonData* pExecutor,
                                          CProposalResults* pResults) const
{
    CAreaData* const pArea = AreaById(TargetOf(record));
    if (!pArea || !pExecutor) return;
    const int nBefore = pArea->GetPublicOrder();
    const int nAbilities = pExecutor->GetEffectiveAbility(0) + pExecutor->GetEffectiveAbility(1);
    const int nAfter = std::clamp(nBefore + kSecurityBaseGain + ComputePersonActionChance(pArea, pExecutor) +
                                      nAbilities / kSecurityDivisor,
                                  0, kSecurityMax);
    pArea->SetPublicOrder(nAfter);
    const int nExperience = nAbilities / kSecurityDivisor + kSecurityExperienceBase;
    GainAbilityExperience(pExecutor, 0, nExperience);
    GainAbilityExperience(pExecutor, 1, nExperience);

    ReportResult(*this, record, pExecutor, pResults, true, pArea->GetId(), kSecurityResult, kSecurityLog, nBefore,
                 nAfter);
}

int CProposalHandler_SecurityUp::GetTargetHex(const CProposalData& record) const
{
    return ProposersAreaHex(record);
}

// --- Investment --------------------------------------------------------------

bool CProposalHandler_Investment::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const CAreaData* const pArea = UnproposedArea(proposer);
    if (!pArea || pArea->GetAssignmentValue() > kInvestmentMax - 1) return false;
    FillAreaRecord(record, proposer, nCost, *pArea);
    return true;
}

void CProposalHandler_Investment::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    DescribeWithTarget(record, kInvestmentDescribe, TargetOf(record), -1, CostOf(record), pszBuffer, nLength);
}

void CProposalHandler_Investment::Execute(const CProposalData& record, CPersonData* pExecutor,
                                          CProposalResults* pResults) const
{
    CAreaData* const pArea = AreaById(TargetOf(record));
    if (!pArea || !pExecutor) return;
    const int nBefore = std::min(pArea->GetAssignmentValue(), kInvestmentMax);
    const int nAfter = std::min(nBefore + 1, kInvestmentMax);
    pArea->SetAssignment(pArea->GetAssignmentKind(), nAfter);
    GainAbilityExperience(pExecutor, 3, kInvestmentExperience);

    ClearMessageParams();
    SetMessageParamArea(pArea->GetId(), 0);
    if (pResults) {
        // The level words go into the value fields, each cut to 24 bytes.
        const std::string text = MessageText(kInvestmentResult);
        const std::string before = MessageText(kInvestmentLevelWords[static_cast<std::size_t>(nBefore)]);
        const std::string after = MessageText(kInvestmentLevelWords[static_cast<std::size_t>(nAfter)]);
        pResults->PushTexts(pExecutor, text.c_str(), before.c_str(), after.c_str());
    }
    SetLogPersons(record);
    SetMessageParamArea(pArea->GetId(), 0);
    WriteLog(*this, record, kInvestmentLog[static_cast<std::size_t>(std::max(nAfter, 1) - 1)]);
}

int CProposalHandler_Investment::GetTargetHex(const CProposalData& record) const
{
    return ProposersAreaHex(record);
}

// --- Conscription ------------------------------------------------------------

namespace {

// The first area of the world's area list that can give the foothold's
// city conscripts for the person.
const CAreaData* FindConscriptionArea(const CFootholdData& foothold, const CPersonData& person)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CCityData* const pCity = foothold.GetCity();
    const int nCityId = pCity ? pCity->GetFootholdId() : 0;
    for (const CAreaData* const pArea : pRoot->GetAreaList()) {
        if (pArea && pArea->CanProvideConscripts(&person, nCityId)) return pArea;
    }
    return nullptr;
}

struct SConscriptionArea {
    CAreaData* m_pArea = nullptr;
    int m_nYield = 0;
};

} // namespace

bool CProposalHandler_Conscription::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsNamedByHomeCityFirstSlot(&proposer)) return false;
    CFootholdData* const pHome = HomeFootholdOf(proposer);
    const CCityData* const pCity = pHome ? pHome->GetCity() : nullptr;
    if (!IsValidRecord(pCity) || pCity->GetSoldiers() > pCity->GetSoldierCap() - kSoldierMargin) return false;

    qlib::ptr_list<CFootholdData*> candidates;
    for (CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
        if (!IsValidRecord(pFoothold) || pFoothold->GetForceId() != proposer.GetForceId()) continue;
        if (IsTargetProposed(pFoothold->GetFootholdId()) || pFoothold != pHome) continue;
        if (pFoothold->GetSoldiers() >= pFoothold->GetSoldierCap()) continue;
        if (!FindConscriptionArea(*pFoothold, proposer)) continue;
        if (pFoothold->GetOfficerSoldierCapacity() >= pFoothold->GetSoldiers() && pFoothold->IsOutnumberedByEnemyNeighbour()) {
            candidates.AppendToSharedList(pFoothold);
        }
    }
    if (candidates.IsEmpty()) return false;
    const auto sorted = proposal_order::SortedRecords(candidates, [pHome](const CFootholdData* pA, const CFootholdData* pB) {
        if ((pA == pHome) != (pB == pHome)) return pA == pHome;
        if (pA->GetSoldiers() != pB->GetSoldiers()) return pA->GetSoldiers() < pB->GetSoldiers();
        if (IsCityFoothold(*pA) != IsCityFoothold(*pB)) return IsCityFoothold(*pA);
        return pA->GetFootholdId() < pB->GetFootholdId();
    });
    const int nZero = 0;
    FillRecord(record, proposer, nCost, 0, sorted.front()->GetFootholdId(), &nZero, &nZero);
    return true;
}

void CProposalHandler_Conscription::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    DescribeWithTarget(record, kConscriptionDescribe, -1, TargetOf(record), CostOf(record), pszBuffer, nLength);
}

void CProposalHandler_Conscription::Execute(const CProposalData& record, CPersonData* pExecutor,
                                            CProposalResults* pResults) const
{
    CGorvData* const pRoot = GetGorvData();
    const CFootholdData* const pTarget = FootholdById(TargetOf(record));
    CCityData* const pCity = pTarget ? pTarget->GetCity() : nullptr;
    if (!pRoot || !pCity || !pExecutor) return;
    const int nBefore = pCity->GetSoldiers();
    int nTotal = 0;
    int nLevied = 0;
    bool bPassLevied = true;
    while (bPassLevied && nLevied < kAreasPerConscription) {
        bPassLevied = false;
        std::vector<SConscriptionArea> areas;
        for (CAreaData* const pArea : pRoot->GetAreaList()) {
            if (pArea && pArea->CanProvideConscripts(pExecutor, pCity->GetFootholdId())) {
                areas.push_back({pArea, ComputeConscriptionYield(pArea, pExecutor)});
            }
        }
        if (areas.empty()) break;
        std::stable_sort(areas.begin(), areas.end(), [](const SConscriptionArea& a, const SConscriptionArea& b) {
            if (a.m_nYield != b.m_nYield) return a.m_nYield > b.m_nYield;
            if (a.m_pArea->GetPopulation() != b.m_pArea->GetPopulation())
                return a.m_pArea->GetPopulation() > b.m_pArea->GetPopulation();
            return a.m_pArea->GetId() < b.m_pArea->GetId();
        });
        for (const SConscriptionArea& entry : areas) {
            if (nLevied >= kAreasPerConscription) break;
            const int nCap = pCity->GetSoldierCap();
            const int nRecruits = std::min(entry.m_nYield, nCap - pCity->GetSoldiers());
            if (nRecruits <= 0) continue;
            const int nTraining = pCity->GetMorale();
            pCity->SetSoldiers(std::clamp(pCity->GetSoldiers() + nRecruits, 0, std::max(nCap, 0)));
            entry.m_pArea->SetPopulation(entry.m_pArea->GetPopulation() - nRecruits);
            const long long nSoldiers = pCity->GetSoldiers();
            pCity->SetLimitedValue(static_cast<int>((nSoldiers * nTraining + static_cast<long long>(nRecruits) * kRecruitTraining) /
                                                    (nRecruits + nSoldiers)));
            entry.m_pArea->SetPublicOrder(entry.m_pArea->GetPublicOrder() - kConscriptionSecurityLoss);
            nTotal += nRecruits;
            ++nLevied;
            bPassLevied = true;
        }
    }
    GainAbilityExperience(pExecutor, 1, nTotal / kConscriptionExperienceDivisor + kConscriptionExperienceBase);

    ReportResult(*this, record, pExecutor, pResults, false, pCity->GetFootholdId(), kConscriptionResult,
                 kConscriptionLog, nBefore, pCity->GetSoldiers());
}

int CProposalHandler_Conscription::GetTargetHex(const CProposalData& record) const
{
    return ProposersHomeHex(record);
}

// --- SpecialTraining ---------------------------------------------------------

bool CProposalHandler_SpecialTraining::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsNamedByHomeCity(&proposer)) return false;
    const CFootholdData* const pHome = HomeFootholdOf(proposer);
    const CCityData* const pCity = pHome ? pHome->GetCity() : nullptr;
    if (!pCity) return false;

    qlib::ptr_list<CFootholdData*> candidates;
    for (CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
        if (!IsValidRecord(pFoothold) || pFoothold->GetForceId() != proposer.GetForceId()) continue;
        if (IsTargetProposed(pFoothold->GetFootholdId())) continue;
        if (pFoothold != pCity && pFoothold->GetCity() != pCity) continue;
        if (static_cast<long long>(pFoothold->GetMorale()) >
            static_cast<long long>(pFoothold->GetForceLimit()) - kTrainingMargin)
            continue;
        candidates.AppendToSharedList(pFoothold);
    }
    if (candidates.IsEmpty()) return false;
    const auto sorted = proposal_order::SortedRecords(candidates, [](const CFootholdData* pA, const CFootholdData* pB) {
        if (IsCityFoothold(*pA) != IsCityFoothold(*pB)) return IsCityFoothold(*pA);
        if (pA->GetMorale() != pB->GetMorale()) return pA->GetMorale() < pB->GetMorale();
        if (pA->GetSoldiers() != pB->GetSoldiers()) return pA->GetSoldiers() > pB->GetSoldiers();
        return pA->GetFootholdId() < pB->GetFootholdId();
    });
    const int nZero = 0;
    FillRecord(record, proposer, nCost, 0, sorted.front()->GetFootholdId(), &nZero, &nZero);
    return true;
}

void CProposalHandler_SpecialTraining::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    DescribeWithTarget(record, kTrainingDescribe, -1, TargetOf(record), CostOf(record), pszBuffer, nLength);
}

void CProposalHandler_SpecialTraining::Execute(const CProposalData& record, CPersonData* pExecutor,
                                               CProposalResults* pResults) const
{
    CFootholdData* const pFoothold = FootholdById(TargetOf(record));
    if (!pFoothold || !pExecutor) return;
    const int nBefore = pFoothold->GetMorale();
    int nSum = 0;
    for (int n = 0; n < kTrainingRepetitions; ++n) {
        if (static_cast<unsigned>(pFoothold->GetMorale()) >= pFoothold->GetForceLimit()) break;
        const int nOld = pFoothold->GetMorale();
        pFoothold->AddMorale(ComputeTrainingGain(pFoothold, pExecutor));
        nSum += pFoothold->GetMorale() - nOld;
    }
    const int nExperience = nSum / kTrainingExperienceDivisor + kTrainingExperienceBase;
    GainAbilityExperience(pExecutor, 1, nExperience);
    GainAbilityExperience(pExecutor, 0, nExperience);

    ReportResult(*this, record, pExecutor, pResults, false, pFoothold->GetFootholdId(), kTrainingResult, kTrainingLog,
                 nBefore, pFoothold->GetMorale());
}

int CProposalHandler_SpecialTraining::GetTargetHex(const CProposalData& record) const
{
    return ProposersHomeHex(record);
}
