#include "game/app/startup/AppHooks.h"

#include "game/ai/AiManager.h"
#include "game/ai/AgentBlackboard.h"
#include "game/ai/BehaviorTreeInstance.h"
#include "game/ai/nodes/AiNodeServices.h"
#include "game/app/flow/TurnFlow.h"
#include "game/app/flow/WorldFlow.h"
#include "game/app/states/GameStateManager.h"
#include "game/app/states/TutorialState.h"
#include "game/app/window/Config.h"
#include "game/app/window/MessagePump.h"
#include "game/app/window/WindowManager.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldHooks.h"
#include "game/events/EventCatalog.h"
#include "game/events/EventHooks.h"
#include "game/rules/turn/TurnSteps.h"
#include "game/map/EventMapPresentation.h"
#include "game/map/GameSoundPlayer.h"
#include "game/screens/eventview/EventPlaybackState.h"
#include "game/screens/info/InfoDialogs.h"
#include "game/screens/lists/GarrisonStatus.h"
#include "game/services/environment/GameStateRequests.h"
#include "game/services/environment/ShellHooks.h"
#include "game/ui/TextureTable.h"

namespace {

// The window as the services see it: the window manager's flag and frame
// changes, the configuration's current size, the message pump.
class CShellWindow final : public IShellWindow {
public:
    bool IsActive() const override { return GetWindowManager().IsActive(); }
    // Exclusive full screen takes pointer positions as they come; otherwise
    // they are scaled by the configuration's current size. Before the
    // configuration exists the layout size passes them unchanged.
    bool IsMousePositionUnscaled() const override
    {
        const CConfig* const pConfig = GetConfig();
        return pConfig && pConfig->IsExclusiveFullScreen();
    }
    std::int32_t GetClientWidth() const override
    {
        const CConfig* const pConfig = GetConfig();
        return pConfig ? pConfig->GetCurrentWidth() : kLayoutWidth;
    }
    std::int32_t GetClientHeight() const override
    {
        const CConfig* const pConfig = GetConfig();
        return pConfig ? pConfig->GetCurrentHeight() : kLayoutHeight;
    }
    void ApplyPendingChanges() override
    {
        CWindowManager& windows = GetWindowManager();
        windows.ApplyCloseBlocks();
        ApplyPendingWindowMode(windows);
        ApplyPendingDisplayMode(windows);
        BalanceCursorVisibility(windows);
    }
    void PumpPaintMessages() override { ::PumpPaintMessages(); }
};

CShellWindow g_shellWindow;

STutorialStatus QueryTutorialStatus()
{
    const STutorialState& tutorial = GetTutorialState();
    return {tutorial.m_nRunning != 0, tutorial.m_nInputAllowed != 0, tutorial.m_restrictions};
}

// The AI manager, its troops' behaviour-tree instances and the node
// services, as the world data asks for them. Without a running AI each call
// does what the hook's default does.
class CWorldAi final : public IWorldAi {
    // Runs the call on the AI manager and the world when both exist.
    template <class TCall> static void WithAiAndWorld(TCall call)
    {
        CAIManager* const pAi = GetAIManager();
        const CGorvData* const pRoot = GetGorvData();
        if (pAi && pRoot) call(*pAi, *pRoot);
    }

public:
    void OnWorldReplaced(bool) override
    {
        // Registrations are rebuilt from scratch after every load: troops
        // get new instances, and a troops instance restored while the save
        // was read is released by the clearing.
        if (CAIManager* const pAi = GetAIManager()) {
            pAi->ClearMoveCostCache();
            pAi->UnregisterAll();
            pAi->RegisterAll(0);
        }
    }
    std::uint32_t GetBehaviorDefinitionStamp() const override
    {
        const CAIManager* const pAi = GetAIManager();
        return pAi ? pAi->GetTroopsTreeStamp() : 0;
    }
    vexa::BehaviorTreeInstance* CreateTroopsBehavior() override
    {
        const CAIManager* const pAi = GetAIManager();
        return pAi ? CreateTroopsInstance(pAi->GetAgentTrees().m_pTroopsTree) : nullptr;
    }
    int RegisterTroops(CTroopsData* pTroops) override
    {
        CAIManager* const pAi = GetAIManager();
        return pAi ? pAi->RegisterTroops(pTroops) : 0;
    }
    void UnregisterTroops(CTroopsData* pTroops) override
    {
        if (CAIManager* const pAi = GetAIManager())
            pAi->UnregisterTroops(pTroops);
        else if (pTroops && pTroops->GetBehavior()) {
            DestroyTroopsInstance(pTroops->GetBehavior());
            pTroops->SetBehavior(nullptr);
        }
    }
    void OnDistrictHandedOver(int nDistrictId) override
    {
        WithAiAndWorld([&](CAIManager& ai, const CGorvData& root) {
            ai.UnregisterDistrict(root.GetDistrict(nDistrictId));
        });
    }
    void OnForceEliminated(int nForceId) override
    {
        WithAiAndWorld([&](CAIManager& ai, const CGorvData& root) {
            ai.UnregisterForce(root.GetForce(nForceId));
        });
    }
    void OnDistrictCreated(int nDistrictId) override
    {
        WithAiAndWorld([&](CAIManager& ai, const CGorvData& root) {
            ai.RegisterDistrict(root.GetDistrict(nDistrictId));
        });
    }
    void OnForceCreated(int nForceId) override
    {
        WithAiAndWorld([&](CAIManager& ai, const CGorvData& root) {
            ai.RegisterForce(root.GetForce(nForceId));
        });
    }
    void UnregisterArmyUnit(int nArmyUnitId) override
    {
        WithAiAndWorld([&](CAIManager& ai, const CGorvData& root) {
            ai.UnregisterArmyUnit(root.GetArmyUnit(nArmyUnitId));
        });
    }
    void RegisterArmyUnit(int nArmyUnitId) override
    {
        WithAiAndWorld([&](CAIManager& ai, const CGorvData& root) {
            ai.RegisterRecord(root.GetArmyUnit(nArmyUnitId));
        });
    }
    vexa::BehaviorTreeInstance* FindTroopsBehavior(const CTroopsData* pTroops) const override
    {
        const CAIManager* const pAi = GetAIManager();
        return pAi ? pAi->FindTroopsEntry(pTroops) : nullptr;
    }
    void ReleaseTroopsBlackboard(vexa::BehaviorTreeInstance* pInstance) override
    {
        if (pInstance) ReleaseHeapListEntries(*pInstance, kTroopsAgentType);
    }
    std::uint32_t GetRuntimeStateSize(const vexa::BehaviorTreeInstance& instance) const override
    {
        return GetTroopsStateSize(instance);
    }
    bool LoadRuntimeState(vexa::BehaviorTreeInstance& instance, vexa::CMemoryInputStream& input) override
    {
        return LoadTroopsState(instance, input);
    }
    bool SaveRuntimeState(const vexa::BehaviorTreeInstance& instance,
                          vexa::CMemoryOutputStream& output) const override
    {
        return SaveTroopsState(instance, output);
    }
    CPersonData* GetItemHolderPerson(const CItemData& item) const override { return GetPersonAtWord48(item); }
};

// The UI's texture table, the map's sound player, the information dialogs,
// the data lists, the main game state and the event scripts, as the world
// data asks for them.
class CWorldPresentation final : public IWorldPresentation {
public:
    int GetTextureIdOfKind(int nKind) const override { return ::GetTextureIdOfKind(nKind); }
    int PlayPersonVoice(int nVoiceKind, int nPersonId, int nFlag) override
    {
        return ::PlayPersonVoice(GetGameSoundPlayer(), nVoiceKind, nPersonId, nFlag);
    }
    int PlayPersonSoundAtHex(int nSound, int nPersonId) override
    {
        return ::PlayPersonSoundAtHex(GetGameSoundPlayer(), nSound, nPersonId);
    }
    std::span<std::uint16_t> GetAreaHoldingTable() override { return AreaHoldingTable(); }
    void RefreshInfoSummaries() override { ::RefreshInfoSummaries(); }
    bool IsArmyUnitGarrisoned(const CArmyUnitData* pUnit) const override
    {
        SGarrisonStatus status;
        GetGarrisonStatus(status, pUnit);
        return status.m_nGarrisoned != 0;
    }
    bool ShowLogEntry(const CLogData& entry) override
    {
        CGameState* const pState = FindMainGameState();
        if (!pState) return false;
        pState->AddLogEntry(entry);
        return true;
    }
    bool IsEventScriptRunning() const override { return ::IsEventScriptRunning(); }
    // The portraits stay: the dialog only covers the playback's message.
    void HideEventPlaybackMessageWindow() override { ::HideEventPlaybackMessageWindow(true); }
};

// The game-state manager, as the screens and the UI ask it for states.
class CAppGameStateRequests final : public IGameStateRequests {
public:
    bool RequestGameState(const SGameStateRequest& request) override
    {
        return PushRequestedGameState(request);
    }
    bool IsGameStateModeOne() const override { return ::IsGameStateModeOne(); }
};

CWorldAi g_worldAi;
CWorldPresentation g_worldPresentation;
CAppGameStateRequests g_gameStateRequests;
CEventMapPresentation g_eventPresentation;

} // namespace

void InstallAppHooks()
{
    SetShellWindow(&g_shellWindow);
    SetTutorialStatusQuery(&QueryTutorialStatus);
    SetWorldAi(&g_worldAi);
    SetWorldPresentation(&g_worldPresentation);
    SetGameStateRequests(&g_gameStateRequests);
    SetEventPresentation(&g_eventPresentation);
    SetTurnFlow(&GetGameTurnFlow());
}

void RemoveAppHooks()
{
    SetShellWindow(nullptr);
    SetTutorialStatusQuery(nullptr);
    SetWorldAi(nullptr);
    SetWorldPresentation(nullptr);
    SetGameStateRequests(nullptr);
    SetEventPresentation(nullptr);
    SetTurnFlow(nullptr);
}
