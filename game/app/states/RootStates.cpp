#include "game/app/states/RootStates.h"

#include "game/app/window/WindowInput.h"
#include "game/app/window/WindowManager.h"
#include "game/map/PendingMapShutdown.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/screens/saveload/SaveLoadManager.h"
#include "game/screens/title/PendingTitle.h"
#include "game/services/input/FrameInputState.h"
#include "game/services/input/InputState.h"
#include "game/services/input/SkipCancel.h"
#include "game/services/baselib/GlobalHeap.h"
#include "game/services/memory/GameMemoryManager.h"
#include "game/ui/PendingControlLayer.h"

bool CRootState::OnEnter(pelk::CFrameworkContext*, CApp*)
{
    GetInputState().Reset();
    GetWindowInputState().Reset();
    InitControlLayerGlobalsOnce();
    SetControlLayerEnabled(1);
    return true;
}

void CRootState::OnLeave(pelk::CFrameworkContext*, CApp*)
{
    GetWindowInputState().Reset();
}

void CRootState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    if (IsTopGameState(this)) PushGameState<CTivorGameState>("CTivorGameState");
    if (CWindowInput* const pInput = GetActiveWindowInput()) pInput->Frame(0);
}

bool CTivorGameState::OnEnter(pelk::CFrameworkContext*, CApp*)
{
    PushGameState<CTitleState>("CTitleState");
    m_pPoolAllocator = GetGameMemoryManager().GetPoolAllocator(kGamePool);
    CreateSaveLoadManager();
    return true;
}

void CTivorGameState::OnLeave(pelk::CFrameworkContext*, CApp*)
{
    // The in-game managers exist only once a game has been started.
    if (IsGameStartInitializationComplete()) {
        EndMapLayoutGame();
        CPersonLineManager::GetInstance().Clear();
        StopSE3DSounds();
        GetArmyUnitWorkLists().Shutdown();
        ShutdownMapOverlays();
        ShutdownUnitManagers();
        ShutdownTitleObjects();
    }
    m_pPoolAllocator = nullptr;
}

void CTivorGameState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    if (IsTopGameState(this) && IsSkipInputTriggered()) RequestCloseTopState();
    ConfirmCloseRequest();
    CPersonLineManager::GetInstance().Step();
}
