#include "game/app/flow/WorldFlow.h"

#include "game/app/states/GameStateManager.h"
#include "game/app/states/SaveState.h"
#include "game/app/states/TutorialState.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldFiles.h"
#include "game/map/GameSoundPlayer.h"
#include "game/screens/eventview/EventMessageRecorder.h"
#include "game/screens/info/InfoDialogs.h"
#include "game/screens/saveload/SaveLoadManager.h"
#include "game/services/environment/Environment.h"

namespace {

constexpr int kMainGameModeLeaving = 1;
constexpr int kMainMusicTrack = 1;
constexpr int kMainMusicFadeMs = 1000;
// The slot of every automatic save request; the path names the real slot.
constexpr int kAutoSaveRequestSlot = 50;

} // namespace

void RequestAutoSave()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    // 1. Not during a tutorial, not while the world says so, not when the
    // player switched it off.
    if (GetTutorialState().m_nRunning != 0) return;
    const CWorldData* const pWorld = pRoot->GetWorldState();
    if (pWorld && pWorld->GetStateFlagBit0()) return;
    if (GetEnvironmentValue(GetEnvironment().GetSettings(), kOptionAutoSave) == 0) return;

    // 2. The world is repaired before it is written.
    pRoot->RepairAll();

    // 3, 4. The slot after the last automatic one, rotating over 50..59.
    CSaveLoadManager& manager = GetSaveLoadManager();
    int nLast = manager.GetLastAutoSlot();
    if (nLast == CSaveLoadManager::kNoSlot) {
        manager.ScanSaveSlots();
        nLast = manager.GetLastAutoSlot();
    }
    int nNext = nLast + 1;
    if (nNext >= kSaveSlotCount || nNext < kFirstAutoSaveSlot) nNext = kFirstAutoSaveSlot;

    // 5, 6. The request goes to the save state.
    SSaveRequest request;
    request.m_nSlot = kAutoSaveRequestSlot;
    request.m_szPath = GetSavePath(nNext);
    manager.SetLastAutoSlot(nNext);
    SetPendingSaveRequest(request);
    PushSaveState("CSaveState", 0, nullptr);
}

void ReturnToStrategyMap()
{
    CloseLayoutStack();
    if (CEventMessageRecorder* const pRecorder = GetEventMessageRecorder()) {
        pRecorder->ClearRecordedLines();
        ClearEventMessageRecorder();
    }
    if (CGameState* const pState = FindMainGameState()) pState->SetReturnToTitle(1);
    PlayBgm(GetGameSoundPlayer(), kMainMusicTrack, 0, kMainMusicFadeMs, true);
}

void ReturnToMainGameMusic()
{
    CGameState* const pState = FindMainGameState();
    if (!pState) return;
    pState->SetReturnToTitle(1);
    PlayBgm(GetGameSoundPlayer(), kMainMusicTrack, 0, kMainMusicFadeMs, true);
}

void RestoreMainGameMusic()
{
    if (!FindMainGameState()) return;
    ReturnToMainGameMusic();
    SetMusicPaused(GetGameSoundPlayer(), false);
}

bool IsGameStateModeOne()
{
    const CGameState* const pState = FindMainGameState();
    return pState && pState->GetMode() == kMainGameModeLeaving;
}

bool IsGameReturningToTitle()
{
    const CGameState* const pState = FindMainGameState();
    return pState && pState->IsReturnToTitleRequested() == 1;
}
