#pragma once
// The player's strategy turn. The strategy phase pushes it when the
// player's force is on turn. It first shows the reports of what happened
// since the last turn, then takes the player's commands: the command the
// player picked on the command bar opens its command screen, a rectangle
// dragged over army units gives them a target, and the officer slots edit
// the commanding officers. The progress button writes the autosave, runs
// the AI of the player's delegated districts on a job thread and closes
// the state; the strategy phase then goes on with the next force.
//
// Modes: 0 reports not yet shown, 1 the player acts, 4 the progress button
// was pressed, 2 the turn-end job is to run or runs, 3 done (the state
// closes). 0 -> 1 -> 4 -> 2 -> 3.
//
// Threads: the update runs on a game-state worker; the report screens and
// the officer dialog block that worker until they end. The turn-end AI
// runs on its own job, polled by the update. The drag selecter's callbacks
// run on the main thread's control updates.

#include "game/app/flow/GameLayout.h"
#include "game/app/states/StrategyFirstExplain.h"
#include "game/map/EffectManager.h"
#include "game/services/jobs/JobThread.h"
#include "game/services/states/GameStates.h"
#include "game/ui/PendingDragSelecter.h"
#include "game/ui/PendingMainCmdLayout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CArmyUnitData;
class CForceData;
struct UnitTargetEntry;

// The control that hosts the main command bar during the player's turn.
// pending: a control of the control framework (registered with the control
// manager, drawn with the main layout); until that framework exists it
// keeps its registration and shown state and hosts the stand-in bar.
class CUserStrategyLayout {
public:
    // The command picked on the bar; -1 for none.
    static constexpr std::int32_t kNoPick = -1;
    // The pick of the officers' edit button (the bar's commands are 2..35).
    static constexpr std::int32_t kEditOfficersCommand = 1;

    // Needs the main game state ("CGameState") on the stack; false without it.
    bool Create(std::int32_t nX, std::int32_t nY);
    void Terminate();
    // The picked command from the control decided this frame: a command of
    // the bar (other than 36, none) that is no sub-menu button becomes the
    // pick; else the officers' edit button picks 1.
    void Update();
    void Register() { m_bRegistered = true; }
    void Unregister() { m_bRegistered = false; }
    bool IsRegistered() const { return m_bRegistered; }
    void SlideInCommandBar();
    void SlideOutCommandBar();
    void StopCommandBarAnimes();

    std::int32_t TakePickedCommand()
    {
        const std::int32_t n = m_nPickedCommand;
        m_nPickedCommand = kNoPick;
        return n;
    }
    void SetPickedCommand(std::int32_t nCommand) { m_nPickedCommand = nCommand; }
    CMainCmdLayout* GetCommandLayout() const { return m_pCommandLayout.get(); }
    // The main layout's advice layout, on which the report lines are shown
    // (not owned); null before Create, while a tutorial runs, and after
    // Terminate.
    CGameLayout::SPart* GetReportLayout() const { return m_pReportLayout; }

private:
    std::int32_t m_nPickedCommand = kNoPick;
    std::unique_ptr<CMainCmdLayout> m_pCommandLayout;
    CGameLayout::SPart* m_pReportLayout = nullptr;
    bool m_bRegistered = false;
    std::array<std::int32_t, 2> m_position{};
};

class CUserStrategyState final : public IGameState {
public:
    static constexpr std::int32_t kModeReports = 0;
    static constexpr std::int32_t kModeActing = 1;
    static constexpr std::int32_t kModeTurnEndJob = 2;
    static constexpr std::int32_t kModeDone = 3;
    static constexpr std::int32_t kModeProgressPressed = 4;
    static constexpr int kOfficerMemoCount = 5;
    static constexpr int kArcCount = 8;
    // The drag distance before a rectangle is drawn.
    static constexpr std::int32_t kDragThreshold = 30;
    // Where the progress button is parked while the turn-end job runs.
    static constexpr std::int32_t kParkedButtonPos = -1000;

    CUserStrategyState();
    ~CUserStrategyState() override;

    bool OnEnter(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    bool OnActivate(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnDeactivate(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnOpen(StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnClose(StateRequestKind eKind, pelk::CFrameworkContext* pContext, CApp* pApp) override;

    // The reports at the start of the turn; the worker waits for them.
    void ShowTurnReports();
    // The commanding officers chosen afresh in the data select dialog.
    void EditCommandingOfficers();
    // Opens the command screen of command id 10..35; ids 2..9 and any other
    // do nothing, as does every command without the player's main district.
    void DispatchCommand(std::int32_t nCommandId);
    // The unit target screen for the units of the selection; nothing for an
    // empty selection.
    void PushUnitTarget();
    // The turn-end step (mode 2): starts the job, then waits for it.
    void RunTurnEndJob();
    // A hex the player clicked on the map (the map view calls it for a
    // click of pointer button 1 that was not a drag): the information of
    // an area's centre hex, a city or a gate opens, or the player's own
    // commandable army units get the unit target screen. Nothing for an
    // invalid hex, while the camera moves or while the tutorial forbids
    // clicks (restriction byte 3, bit 0x08).
    void OnUserHexClicked(int nHexId);

    // The link arcs of a selected army unit: from the centre of every
    // neighbouring area of its force an effect flies along a curve to the
    // unit's hex over 50 updates, ends with a flash, and starts again.
    // Selecting the unit again advances them.
    void SelectUnitForArcs(CArmyUnitData* pUnit);
    void StartLinkArcs();
    void AdvanceLinkArcs();
    void ClearLinkArcs();
    CArmyUnitData* GetArcUnit() const { return m_pSelectedUnit; }
    std::int32_t GetArcFrame() const { return m_nArcFrame; }
    bool AreArcsActive() const { return m_nArcsActive != 0; }

    std::int32_t GetMode() const { return m_nMode; }
    CUserStrategyLayout* GetLayout() const { return m_pLayout.get(); }
    // The layout the rules refresh the report lines through: the advice
    // layout held by this state's layout; null when either is missing.
    CGameLayout::SPart* GetReportLineHolder() const
    {
        return m_pLayout ? m_pLayout->GetReportLayout() : nullptr;
    }
    CDragUnitArmySelecter* GetDragSelecter() const { return m_pDragSelecter.get(); }
    CStrategyFirstExplain* GetExplain() const { return m_pExplain; }
    const std::vector<CArmyUnitData*>& GetSelection() const { return m_selection; }
    std::int32_t GetEndJobPhase() const { return m_nEndJobPhase; }

private:
    struct SOfficerMemo {
        std::int32_t m_nPersonId = 0;
        std::int32_t m_nValue = 0;
    };

    struct SArc {
        vexa::SVector4 m_start{0.0f, 0.0f, 0.0f, 1.0f};
        vexa::SVector4 m_control{0.0f, 0.0f, 0.0f, 1.0f};
    };

    void HandlePlayerInput();
    void FollowSelectedHexForArcs();
    void StopEndJob();

    std::int32_t m_nMode = kModeReports;
    std::unique_ptr<CUserStrategyLayout> m_pLayout;
    std::array<SOfficerMemo, kOfficerMemoCount> m_officerMemo{};
    CArmyUnitData* m_pSelectedUnit = nullptr;
    std::array<EffectHandle, kArcCount> m_arcEffects{};
    std::int32_t m_nArcFrame = 0;
    std::array<SArc, kArcCount> m_arcs{};
    std::int32_t m_nArcsActive = 0;
    std::unique_ptr<CDragUnitArmySelecter> m_pDragSelecter;
    std::vector<CArmyUnitData*> m_selection;
    std::vector<UnitTargetEntry*> m_targetEntries;
    std::vector<CArmyUnitData*> m_selectionVector;
    std::array<std::int32_t, 2> m_savedButtonPos{};
    std::int32_t m_nEndJobPhase = 0;
    CForceData* m_pDelegatedForce = nullptr;
    JobThread m_endJob;
    CStrategyFirstExplain* m_pExplain = nullptr;
    bool m_bReportsRequested = false;
};

// A player's strategy turn is on the stack and the player acts in it (mode
// 1).
bool IsUserStrategyStateInPlay();
