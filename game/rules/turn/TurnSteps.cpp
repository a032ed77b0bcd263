// The turn step table and the small rules of the turn phase.

#include "game/rules/turn/TurnSteps.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/data/world/ServiceHook.h"
#include "game/data/world/WorldMaintenance.h"
#include "game/data/world/WorldQueries.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/battle/DisasterEffects.h"
#include "game/rules/battle/MoraleDrain.h"
#include "game/rules/forces/AreaDisasters.h"
#include "game/rules/forces/CityEconomy.h"
#include "game/rules/forces/CityGrowth.h"
#include "game/rules/forces/Coalition.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "game/rules/forces/ForceElimination.h"
#include "game/rules/forces/ForceFates.h"
#include "game/rules/forces/ForceFounding.h"
#include "game/rules/forces/PendingDistrictValues.h"
#include "game/rules/forces/SeasonalAreaEvent.h"
#include "game/rules/forces/Uprisings.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/AreaOccupation.h"
#include "game/rules/map/MapObjects.h"
#include "game/rules/movement/OrderReview.h"
#include "game/rules/persons/MonthlyDepartures.h"
#include "game/rules/persons/MonthlyPersonRules.h"
#include "game/rules/persons/PersonLifecycle.h"
#include "game/rules/persons/Recovery.h"
#include "game/rules/proposals/ProposalSupport.h"
#include "game/rules/turn/EncirclingOccupation.h"
#include "game/rules/turn/TurnFlowSteps.h"
#include "game/rules/turn/TurnRuleSteps.h"
#include "game/services/environment/GameSystemData.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <array>
#include <vector>

namespace {

using namespace turn_calendar;

CServiceHook<ITurnFlow> g_flow;

constexpr int kMessageCalendarEnd = 24375;
constexpr int kMessageCalendarEndSecond = 24376;
constexpr int kMessageLifespan = 24418;
constexpr int kLifespanNoticeCount = 2;
constexpr int kLifespanItemEffect = 2;
constexpr int kLifespanOptionLonger = 1;
constexpr int kLifespanOptionOff = 2;
constexpr int kLifespanLongerYears = 20;
constexpr int kLifetimeSettingOff = 2;
constexpr int kPortraitPersonId = 124;
constexpr int kPortraitYear = 194;
constexpr int kPortraitFromYear = 7;
constexpr int kPortraitBeforeYear = 2200;

CWorldData* World()
{
    CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

int GetWorldLifetimeSetting()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetLifetimeSetting() : 0;
}

int CurrentYear()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetCurrentDate().m_nYear : 0;
}

// --- The steps. Each reports true (go on) unless its rule says otherwise.

using StepAction = bool (*)(TurnStepRunner&);

bool Nothing(TurnStepRunner&)
{
    return true;
}

bool Seed(TurnStepRunner& runner)
{
    runner.SeedTurnRandom();
    return true;
}

// Steps of rules that are not built yet report true and change nothing;
// each names the operation the lead wires in.
bool PersonAppearance(TurnStepRunner&)
{
    RunPersonAppearanceStep();
    return true;
}

// A death that ended the game ends the run at the step (the runner's
// EndGame); the step itself reports true.
bool EndGameOnZero(TurnStepRunner& runner, int nResult)
{
    if (nResult == 0) runner.EndGame();
    return true;
}

bool AgeLimit(TurnStepRunner& runner)
{
    return EndGameOnZero(runner, RunAgeLimitStep());
}

bool LifespanNotice(TurnStepRunner&)
{
    RunLifespanNoticeStep();
    return true;
}

bool Portrait(TurnStepRunner&)
{
    SetPerson124PictureByYear();
    return true;
}

bool MonthlyCounters(TurnStepRunner&)
{
    UpdatePersonCounters();
    CountDownAreaTimers();
    ClearWorldTurnByte();
    CountDownAlliances();
    CountDownDeclaredTargets();
    return true;
}

bool OldAge(TurnStepRunner& runner)
{
    return EndGameOnZero(runner, RunOldAgeStep());
}

bool Illness(TurnStepRunner& runner)
{
    return EndGameOnZero(runner, RunIllnessStep());
}

bool Victory(TurnStepRunner& runner)
{
    CheckVictory();
    GetTurnFlow().RunFlowTurnStep(runner.GetStep(), runner);
    return true;
}

bool CalendarEnd(TurnStepRunner& runner)
{
    CheckCalendarLimit(runner);
    return true;
}

bool CaptiveEscapes(TurnStepRunner&)
{
    RunCaptiveEscapeStep();
    return true;
}

bool AreaDisasters(TurnStepRunner&)
{
    RunAreaDisasterStep();
    RunSeasonalAreaEventStep();
    return true;
}

bool FreePersons(TurnStepRunner&)
{
    RunFreePersonStep();
    return true;
}

bool Departures(TurnStepRunner&)
{
    // Its answer of 0 in the first 18 turns does not stop the run.
    RunMonthlyDepartureStep();
    return true;
}

bool NewForces(TurnStepRunner&)
{
    RunForceFoundingStep();
    return true;
}

bool LoyaltyDecline(TurnStepRunner&)
{
    // A month without decline answers false, which the sequence ignores.
    RunLoyaltyDeclineStep();
    return true;
}

bool Independence(TurnStepRunner&)
{
    RunIndependenceStep();
    return true;
}

bool Uprisings(TurnStepRunner&)
{
    RunUprisingStep();
    return true;
}

bool WorldPoolMonthly(TurnStepRunner&)
{
    // The levels of the gems' area slots rise once a month.
    AdvanceGemLevels();
    return true;
}

bool Growth(TurnStepRunner&)
{
    CityGrowthStep();
    return true;
}

bool CoalitionCountdown(TurnStepRunner&)
{
    RunCoalitionCountdown();
    return true;
}

bool CoalitionForming(TurnStepRunner&)
{
    RunCoalitionStep();
    return true;
}

bool FocusPerson(TurnStepRunner& runner)
{
    AdvanceFocusPersonChain();
    GetTurnFlow().RunFlowTurnStep(runner.GetStep(), runner);
    return true;
}

bool Encirclement(TurnStepRunner& runner)
{
    RunEncirclingOccupation(GetEncirclementTracker());
    GetTurnFlow().RunFlowTurnStep(runner.GetStep(), runner);
    return true;
}

bool PersonalityEffects(TurnStepRunner& runner)
{
    ApplyArmyUnitPersonalityEffects();
    GetTurnFlow().RunFlowTurnStep(runner.GetStep(), runner);
    return true;
}

bool StationedPersons(TurnStepRunner& runner)
{
    ReportStationedPersons();
    GetTurnFlow().RunFlowTurnStep(runner.GetStep(), runner);
    return true;
}

bool DisasterMap(TurnStepRunner&)
{
    DisasterMapEventStep();
    return true;
}

bool ForceStep(TurnStepRunner&)
{
    CountDownForceTenures();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return true;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (IsValidRecord(pForce)) pForce->UpdatePolicy14Tier();
    }
    return true;
}

bool StaminaRecovery(TurnStepRunner&)
{
    return RunStaminaRecoveryStep();
}

bool AreaAssignment(TurnStepRunner&)
{
    RunAreaAssignmentCheckStep();
    return true;
}

bool ArmyUnitTurnStep(TurnStepRunner&)
{
    RunAreaTerritoryStep();
    UpdateArmyUnitOccupation();
    HomeRouteAndMoraleDrainStep(0);
    RemoveMarkedArmyUnits();
    return true;
}

bool Snapshot(TurnStepRunner&)
{
    // The areas' held hexes and owners, then the units' start hexes.
    RefreshAreaHoldings();
    RememberArmyUnitHexes();
    return true;
}

bool FacilityEffects(TurnStepRunner&)
{
    ApplyFacilityHexEffects();
    return true;
}

bool FootholdTurnRules(TurnStepRunner&)
{
    RunFootholdMonthlyRules();
    return true;
}

bool Annihilations(TurnStepRunner&)
{
    DrainAnnihilationQueue();
    return true;
}

bool OrderReview(TurnStepRunner&)
{
    ReviewArmyUnitOrdersStep();
    return true;
}

bool EventScripts(TurnStepRunner& runner)
{
    // The event scripts' tutorial hook reads the tutorial state and changes
    // nothing; it belongs to the game flow above the rules.
    GetTurnFlow().RunFlowTurnStep(runner.GetStep(), runner);
    return true;
}

bool TurnFlags(TurnStepRunner& runner)
{
    ClearPersonBusyBits();
    // The turn's proposals, made or carried out, are gone.
    ClearAllProposals();
    GetTurnFlow().RunFlowTurnStep(runner.GetStep(), runner);
    return true;
}

bool DistrictValues(TurnStepRunner&)
{
    // Every district's value (and with it the departures it may make) is
    // computed afresh before the forces are ranked by it.
    RecalcDistrictValues();
    return true;
}

bool ForceRanking(TurnStepRunner&)
{
    RankForcesByDistrictValue();
    return true;
}

bool FacilityDecay(TurnStepRunner&)
{
    DecayFacilitiesStep();
    return true;
}

bool ForceExperience(TurnStepRunner&)
{
    AddMonthlyForceExperience();
    return true;
}

bool RankUp(TurnStepRunner&)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return true;
    // The forces are taken first: a change of rank may make lists of its own.
    const std::vector<CForceData*> forces(pRoot->GetForceList().begin(), pRoot->GetForceList().end());
    for (CForceData* const pForce : forces)
        if (IsValidRecord(pForce)) pForce->TryRankUp();
    return true;
}

bool ObjectVisibility(TurnStepRunner&)
{
    UpdateAlliedObjectVisibility();
    return true;
}

bool Campaigns(TurnStepRunner&)
{
    UpdateCampaignStates();
    return true;
}

bool TutorialStop(TurnStepRunner& runner)
{
    if (GetTurnFlow().TakeTutorialStopRequest()) runner.RequestStop();
    return true;
}

bool PlayerStatistics(TurnStepRunner&)
{
    GameSystemData& config = GetSystemConfig();
    AchievementBook::CheckItemCount(config, true, true);
    AchievementBook::CheckAreaLevels(config, true, true);
    return true;
}

bool PlayerCityWarnings(TurnStepRunner&)
{
    RefreshPlayerCityWarnings();
    return true;
}

bool HexOwnerReplay(TurnStepRunner&)
{
    // The map shows the hex owner changes this turn's occupation recorded.
    if (!GetWorldFlagBit0()) ReplayRecordedHexOwners();
    return true;
}

bool Closing(TurnStepRunner& runner)
{
    CGorvData* const pRoot = GetGorvData();
    if (pRoot) {
        if (CWorldData* const pWorld = pRoot->GetWorldState()) pWorld->GetTempData().SetFlowFlag(false);
        pRoot->RepairAll();
    }
    runner.SetStep(0);
    runner.RequestStop();
    return false;
}

struct STurnStep {
    ETurnStepClass m_eClass;
    StepAction m_action;
};

using C = ETurnStepClass;
constexpr std::array<STurnStep, kStepCount> kSteps = {{
    {C::SeasonStart, Nothing},           // 0
    {C::EveryTurn, Seed},                // 1
    {C::NewYear, PersonAppearance},      // 2
    {C::NewYear, AgeLimit},              // 3
    {C::NewYear, LifespanNotice},        // 4
    {C::NewYear, Portrait},              // 5
    {C::MonthStart, MonthlyCounters},    // 6
    {C::MonthStart, OldAge},             // 7
    {C::MonthStart, Illness},            // 8
    {C::EveryTurn, Victory},             // 9
    {C::NewYear, CalendarEnd},           // 10
    {C::MonthStart, CaptiveEscapes},     // 11
    {C::MonthStart, AreaDisasters},      // 12
    {C::MonthStart, FreePersons},        // 13
    {C::MonthStart, Departures},         // 14
    {C::MonthStart, NewForces},          // 15
    {C::MonthStart, LoyaltyDecline},     // 16
    {C::MonthStart, Independence},       // 17
    {C::MonthStart, Uprisings},          // 18
    {C::MonthStart, WorldPoolMonthly},   // 19
    {C::MonthStart, Growth},             // 20
    {C::MonthStart, CoalitionCountdown}, // 21
    {C::MonthStart, CoalitionForming},   // 22
    {C::MonthStart, FocusPerson},        // 23
    {C::EveryTurn, DisasterMap},         // 24
    {C::EveryTurn, ForceStep},           // 25
    {C::EveryTurn, StaminaRecovery},     // 26
    {C::EveryTurn, Encirclement},        // 27
    {C::EveryTurn, PersonalityEffects},  // 28
    {C::EveryTurn, AreaAssignment},      // 29
    {C::EveryTurn, ArmyUnitTurnStep},    // 30
    {C::EveryTurn, Snapshot},            // 31
    {C::EveryTurn, FacilityEffects},     // 32
    {C::EveryTurn, FootholdTurnRules},   // 33
    {C::EveryTurn, Annihilations},       // 34
    {C::EveryTurn, OrderReview},         // 35
    {C::EveryTurn, Nothing},             // 36
    {C::EveryTurn, EventScripts},        // 37
    {C::EveryTurn, TurnFlags},           // 38
    {C::EveryTurn, DistrictValues},      // 39
    {C::EveryTurn, ForceRanking},        // 40
    {C::EveryTurn, FacilityDecay},       // 41
    {C::EveryTurn, ForceExperience},     // 42
    {C::EveryTurn, RankUp},              // 43
    {C::EveryTurn, ObjectVisibility},    // 44
    {C::EveryTurn, Campaigns},           // 45
    {C::EveryTurn, TutorialStop},        // 46
    {C::EveryTurn, StationedPersons},    // 47
    {C::EveryTurn, PlayerStatistics},    // 48
    {C::EveryTurn, PlayerCityWarnings},  // 49
    {C::EveryTurn, HexOwnerReplay},      // 50
    {C::EveryTurn, Closing},             // 51
}};

} // namespace

ETurnStepClass GetTurnStepClass(int nStep)
{
    if (nStep < 0 || nStep >= kStepCount) return ETurnStepClass::EveryTurn;
    return kSteps[static_cast<std::size_t>(nStep)].m_eClass;
}

TurnStepRunner::TurnStepRunner()
{
    Reset();
}

void TurnStepRunner::Reset()
{
    m_nStep = 0;
    m_nMonthStart = m_nSeasonStart = m_nNewYear = m_nStop = m_nSavedSeed = 0;
    m_bGameEnded = false;
    const CWorldData* const pWorld = World();
    if (!pWorld) return;
    m_nSeasonStart = pWorld->IsSeasonStartPeriod() ? 1 : 0;
    m_nMonthStart = pWorld->IsFirstTenDays() ? 1 : 0;
    m_nNewYear = pWorld->IsNewYearPeriod() ? 1 : 0;
}

bool TurnStepRunner::ClassHolds(ETurnStepClass eClass) const
{
    switch (eClass) {
    case ETurnStepClass::EveryTurn: return true;
    case ETurnStepClass::MonthStart: return m_nMonthStart != 0;
    case ETurnStepClass::SeasonStart: return m_nSeasonStart != 0;
    case ETurnStepClass::NewYear: return m_nNewYear != 0;
    }
    return false;
}

void TurnStepRunner::Run()
{
    while (m_nStep >= 0 && m_nStep < kStepCount) {
        if (m_nStop != 0) {
            m_nStop = 0;
            return;
        }
        const STurnStep& step = kSteps[static_cast<std::size_t>(m_nStep)];
        if (ClassHolds(step.m_eClass)) {
            if (!step.m_action(*this)) return;
            // A death that left no rival ends the run where it happened.
            if (m_bGameEnded && m_nStep != kCalendarEndStep) return;
        }
        ++m_nStep;
    }
}

void TurnStepRunner::Finish()
{
    if (m_nSavedSeed != 0) SetRandomSeed(m_nSavedSeed);
}

void TurnStepRunner::SeedTurnRandom()
{
    m_nSavedSeed = GetRandomSeed();
    const CWorldData* const pWorld = World();
    if (!pWorld) return;
    // The seed wraps on 32 bits like the generator's own arithmetic.
    const auto nSeed = static_cast<std::uint32_t>(pWorld->GetSeedValue()) +
                       static_cast<std::uint32_t>(GameDateToDays(pWorld->GetCurrentDate()));
    SetRandomSeed(static_cast<std::int32_t>(nSeed));
}

ITurnFlow& GetTurnFlow()
{
    return g_flow.Get();
}

ITurnFlow* SetTurnFlow(ITurnFlow* pFlow)
{
    return g_flow.Install(pFlow);
}

int RunAreaAssignmentCheckStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (CCityData* const pCity : pRoot->GetCityList()) {
        if (!pCity || pCity->GetId() > record_ids::kMaxCity) continue;
        for (CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
            const CPersonData* const pPerson = pArea->GetAssignedPerson();
            if (!IsValidRecord(pPerson)) continue;
            if (pPerson->GetForceId() != pArea->GetForceId() ||
                pPerson->GetHomeFootholdId() != pCity->GetFootholdId()) {
                pArea->ClearAssignment();
            }
        }
    }
    return 1;
}

int RunLifespanNoticeStep()
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = World();
    if (!pRoot || !pWorld) return 1;
    CForceData* const pForce = pWorld->GetPlayerForce();
    if (!IsValidRecord(pForce)) return 1;
    const int nOption = GetLifespanOption();
    if (GetWorldLifetimeSetting() == kLifetimeSettingOff || nOption >= kLifespanOptionOff) return 1;
    const int nYear = pWorld->GetCurrentDate().m_nYear;
    qlib::ptr_list<CPersonData*> candidates;
    for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(*pForce, 0)) {
        int nEnd = pPerson->GetLifespanEndYear() + pPerson->GetItemEffectValue(kLifespanItemEffect, false);
        if (nOption == kLifespanOptionLonger) nEnd += kLifespanLongerYears;
        if (nYear >= nEnd) candidates.AppendToSharedList(pPerson);
    }
    if (candidates.Size() > 1) ShuffleList(candidates, 0);
    const CPersonData* const pRuler = pForce->GetRuler();
    int nShown = 0;
    for (CPersonData* const pPerson : candidates) {
        if (nShown++ >= kLifespanNoticeCount) break;
        ClearMessageParams();
        SetMessageParamPerson(pPerson->GetPersonId(), 0);
        SetMessageParamPerson(pRuler ? pRuler->GetPersonId() : 0, 1);
        ShowRuleMessage(kMessageLifespan, pPerson->GetPersonId());
    }
    return 1;
}

void SetPerson124PictureByYear()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    CPersonData* const pPerson = pRoot->FindPerson(kPortraitPersonId);
    if (!IsValidRecord(pPerson)) return;
    pPerson->SetFaceNumber(CurrentYear() >= kPortraitYear ? kPortraitFromYear : kPortraitBeforeYear);
    // The screens that show his picture draw it again: the main screen's
    // top layout of his district and the map panel of the unit he leads.
    // pending: the person panels of the information screens follow once
    // those screens keep panels open across a turn.
    IRulePresentation& presentation = GetRulePresentation();
    if (pPerson->GetDistrictId() != 0) presentation.RefreshMainTopLayout(pPerson->GetDistrictId());
    const CArmyUnitData* const pUnit = pPerson->GetArmyUnit(true);
    if (IsValidRecord(pUnit)) presentation.RefreshArmyUnitInfo(pUnit->GetId());
}

int CheckCalendarLimit(TurnStepRunner& runner)
{
    const int nYear = CurrentYear();
    if (nYear <= kLastYear) return 1;
    ClearMessageParams();
    SetMessageParamNumber(nYear, 0);
    ShowRuleMessage(kMessageCalendarEnd);
    ClearMessageParams();
    ShowRuleMessage(kMessageCalendarEndSecond);
    GetTurnFlow().LeaveRunningGame();
    runner.EndGame();
    runner.RequestStop();
    return 1;
}

int DrainAnnihilationQueue()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    // The entries are carried out with the queue as it stands, so the rules
    // they run still see the units and footholds of later entries as
    // queued; only the entries carried out leave it, and one an entry's
    // rule queued itself waits for the next drain instead of being lost.
    std::vector<SAnnihilate> entries;
    for (const SAnnihilate& entry : pRoot->GetAnnihilationQueue()) entries.push_back(entry);
    for (const SAnnihilate& entry : entries) {
        if (IsValidRecord(entry.m_pUnit)) {
            AnnihilateArmyUnit(entry.m_pUnit, entry.m_pAttackerUnit, entry.m_pAttackerFoothold, entry.m_nWordA,
                               entry.m_nWordB);
        } else if (IsValidRecord(entry.m_pFoothold)) {
            CDistrictData* pDistrict = nullptr;
            if (IsValidRecord(entry.m_pAttackerUnit)) pDistrict = entry.m_pAttackerUnit->GetLeaderDistrict();
            // The entry's capture flag: a flagged capture is quiet.
            entry.m_pFoothold->CaptureByArmyUnit(pDistrict, entry.m_pAttackerUnit, entry.m_nValue != 0);
        }
    }
    std::vector<SAnnihilate> later;
    std::size_t nIndex = 0;
    for (const SAnnihilate& entry : pRoot->GetAnnihilationQueue()) {
        if (nIndex++ >= entries.size()) later.push_back(entry);
    }
    pRoot->ClearAnnihilations();
    for (const SAnnihilate& entry : later) pRoot->AddAnnihilate(entry);
    return static_cast<int>(entries.size());
}
