// The progress tick and the headless loop of the three phases.

#include "game/rules/turn/GameLoop.h"

#include "game/data/archive/WorldData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/armies/ArmyUnitRemarks.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/rules/battle/BattleWorkPools.h"
#include "game/rules/battle/CommanderDuels.h"
#include "game/rules/battle/MoraleDrain.h"
#include "game/rules/forces/CityGrowth.h"
#include "game/rules/forces/ForceElimination.h"
#include "game/rules/map/FacilityConstruction.h"
#include "game/rules/map/FacilityEffects.h"
#include "game/rules/map/HexFire.h"
#include "game/rules/map/MapObjects.h"
#include "game/rules/movement/ArmyMovement.h"
#include "game/rules/movement/OrderReview.h"
#include "game/rules/movement/Sortie.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/rules/persons/Recovery.h"
#include "game/rules/tactics/Intervention.h"
#include "game/rules/turn/TurnRuleSteps.h"

namespace {

using namespace turn_calendar;

bool IsQuarterSlot(int nSlot)
{
    return nSlot == 2 || nSlot == 5 || nSlot == 8 || nSlot == 11;
}

bool PresentationsPending()
{
    return CTacticsEffectManager::GetInstance().HasQueuedEffects();
}

// The presentation queue's pump, once per frame.
void PumpPresentations()
{
    CTacticsEffectManager::GetInstance().Update();
}

} // namespace

bool ProgressTickRunner::SubStepRuns(int nSubStep, int nSlot, int nDay)
{
    switch (nSubStep) {
    case 1: return nSlot == 0 && nDay == 1;
    case 2: return nSlot == 0;
    case 3:
    case 17: return IsQuarterSlot(nSlot);
    case 4:
    case 9:
    case 10:
    case 11:
    case 13:
    case 18: return nSlot == kBattleSlot;
    case 15: return nSlot == kLastSlot && (nDay == 0 || nDay == 5);
    case 16: return nSlot == 1 && (nDay == 3 || nDay == 6 || nDay == 9);
    case 20:
    case 21: return nSlot == kBattleSlot || nSlot == kLastSlot;
    case 26: return nSlot == kLastSlot;
    default: return nSubStep >= 0 && nSubStep < kSubStepCount;
    }
}

bool ProgressTickRunner::RunSubStep(int nSubStep, int nSlot, int nDay)
{
    (void)nDay;
    CGorvData* const pRoot = GetGorvData();
    switch (nSubStep) {
    case 0:
        if (pRoot && pRoot->GetOrderRegistry()) pRoot->GetOrderRegistry()->RunDailyStep();
        return true;
    case 1:
    case 20:
    case 21: GetTurnFlow().RunFlowSubStep(nSubStep, nSlot); return true;
    case 3:
        // The timed statuses and modifiers of every unit and foothold run
        // out here, before the duels and the movement of the tick.
        DecayStatusesStep();
        GetTurnFlow().RunFlowSubStep(nSubStep, nSlot);
        return true;
    case 2: SortieGarrisonedUnitsStep(); return true;
    case 4:
        // The tick waits while a duel is shown (the duel manager's busy
        // answer, tested before every sub-step).
        RunCommanderDuelStep();
        return true;
    case 5:
        if (!m_bActionDone) {
            // The player's intervention; its answer 1 keeps this sub-step
            // busy until the destruction it caused has been shown.
            if (CInterveneManager::GetInstance().Process() != 0) return false;
            m_bActionDone = true;
        }
        return !PresentationsPending();
    case 6: MoveArmyUnitsStep(); return true;
    case 7:
        RunArmyUnitRemarkStep(nSlot);
        return true;
    case 8: UpdateArmyUnitOccupation(); return true;
    case 9:
        DemolishOrderedFacilities();
        return true;
    case 10:
        if (!m_bActionDone) {
            if (GetArmyUnitWorkLists().RunBattleStep() != 0) return false;
            m_bActionDone = true;
        }
        return !PresentationsPending();
    case 11: GetFacilityManager().ApplyServiceFacilities(); return true;
    case 12: StartFacilitiesStep(); return true;
    case 13:
        ConstructionStep();
        return true;
    case 14: UpdateArmyUnitPersonalities(); return true;
    case 15: MoraleDrainStep(); return true;
    case 16:
        RunWoundedRecoveryStep();
        return true;
    case 17: {
        qlib::ptr_list<CHexData*> burning;
        CountDownBurningHexes(burning);
        SpreadFires(burning);
        return true;
    }
    case 18:
        FireAttackStep();
        return true;
    case 19: GetFacilityManager().TriggerTraps(); return true;
    case 22: DrainAnnihilationQueue(); return true;
    case 23:
        RemoveMarkedArmyUnits();
        return true;
    case 24:
        PurgeDestroyedObjects();
        return true;
    case 25: ReviewArmyUnitOrdersStep(); return true;
    case 26: RecomputeArmyUnitLinks(); return true;
    default: return true;
    }
}

void ProgressTickRunner::PumpFrame()
{
    GetArmyUnitWorkLists().UpdateNextHexThread();
    PumpPresentations();
}

ProgressTickRunner::EResult ProgressTickRunner::Update()
{
    PumpFrame();
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return EResult::Waiting;
    const GameDate& date = pWorld->GetCurrentDate();
    const int nSlot = date.m_nHour / 2;
    const int nDay = date.m_nDay % 10;
    const IRuleDialogs& dialogs = GetRuleDialogs();
    while (m_nSubStep < kSubStepCount) {
        if (dialogs.IsDuelManagerBusy() || dialogs.IsDirectionManagerBusy()) return EResult::Waiting;
        if (SubStepRuns(m_nSubStep, nSlot, nDay) && !RunSubStep(m_nSubStep, nSlot, nDay)) return EResult::Waiting;
        m_bActionDone = false;
        ++m_nSubStep;
    }
    m_nSubStep = 0;
    return AdvanceWorldClock() == 0 ? EResult::PhaseEnded : EResult::TickDone;
}

CHeadlessGameLoop::~CHeadlessGameLoop()
{
    Stop();
}

void CHeadlessGameLoop::Start(vexa::IMemoryAllocator* pAllocator)
{
    if (pAllocator) GetArmyUnitWorkLists().Prepare(pAllocator);
    m_bStarted = pAllocator != nullptr;
    m_ePhase = EPhase::Strategy;
    m_eStop = EStop::None;
}

void CHeadlessGameLoop::Stop()
{
    if (m_bStarted) GetArmyUnitWorkLists().Shutdown();
    m_bStarted = false;
}

void CHeadlessGameLoop::RunTurnPhase()
{
    m_turn.Reset();
    m_turn.Run();
    m_turn.Finish();
    ++m_nTurnsRun;
    if (m_turn.IsGameEnded()) {
        m_ePhase = EPhase::Ended;
        m_eStop = EStop::GameEnded;
        return;
    }
    m_ePhase = EPhase::Strategy;
}

CHeadlessGameLoop::EPhase CHeadlessGameLoop::RunFrame()
{
    switch (m_ePhase) {
    case EPhase::Strategy:
        // No player and no AI give orders headless.
        m_ePhase = EPhase::Progress;
        break;
    case EPhase::Progress:
        switch (m_progress.Update()) {
        case ProgressTickRunner::EResult::Waiting:
            if (++m_nWaitFrames >= kMaxWaitFrames) {
                m_ePhase = EPhase::Ended;
                m_eStop = EStop::Stalled;
            }
            break;
        case ProgressTickRunner::EResult::TickDone:
            m_nWaitFrames = 0;
            ++m_nTicksRun;
            break;
        case ProgressTickRunner::EResult::PhaseEnded:
            m_nWaitFrames = 0;
            ++m_nTicksRun;
            m_ePhase = EPhase::Turn;
            break;
        }
        break;
    case EPhase::Turn: RunTurnPhase(); break;
    case EPhase::Ended: break;
    }
    return m_ePhase;
}

int CHeadlessGameLoop::RunTurns(int nTurns, std::int64_t nFrameLimit)
{
    const int nTarget = m_nTurnsRun + nTurns;
    std::int64_t nFrames = 0;
    while (m_nTurnsRun < nTarget && m_ePhase != EPhase::Ended) {
        if (nFrames++ >= nFrameLimit) {
            m_eStop = EStop::FrameLimit;
            break;
        }
        RunFrame();
    }
    return m_nTurnsRun - (nTarget - nTurns);
}
