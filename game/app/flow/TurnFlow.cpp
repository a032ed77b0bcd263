#include "game/app/flow/TurnFlow.h"

#include "game/app/flow/ProgressRuleSteps.h"
#include "game/app/flow/WorldFlow.h"
#include "game/app/states/EncirclingOccupationMovie.h"
#include "game/app/states/TutorialState.h"
#include "game/data/world/CampaignMilestones.h"

namespace {
constexpr int kEncirclementRestrictionByte = 4;
constexpr std::uint8_t kEncirclementRestrictionBit = 1u << 5;
} // namespace

void CGameTurnFlow::RunFlowSubStep(int nSubStep, int nSlot)
{
    RunProgressFlowSubStep(nSubStep, nSlot);
}

void CGameTurnFlow::ReachVictory()
{
    GetCampaignMilestones().m_nVictory = 1;
}

void CGameTurnFlow::LeaveRunningGame()
{
    RestoreMainGameMusic();
}

bool CGameTurnFlow::TakeTutorialStopRequest()
{
    STutorialState& tutorial = GetTutorialState();
    if (tutorial.m_nRunning != 0) tutorial.m_nStopRequest = 0;
    return tutorial.m_nStopRequest != 0;
}

void CGameTurnFlow::ShowEncirclingOccupation(int nForceId, const qlib::ptr_list<CAreaData*>& areas,
                                             const qlib::ptr_list<CHexData*>& hexes, CCityData* pCity)
{
    ::ShowEncirclingOccupation(nForceId, areas, hexes, pCity);
}

void CGameTurnFlow::NoteTutorialEncirclement()
{
    STutorialState& tutorial = GetTutorialState();
    if (tutorial.m_nRunning != 0) tutorial.m_restrictions[kEncirclementRestrictionByte] |= kEncirclementRestrictionBit;
}

CGameTurnFlow& GetGameTurnFlow()
{
    static CGameTurnFlow s_flow;
    return s_flow;
}
