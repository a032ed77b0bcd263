#include "game/services/input/SkipCancel.h"

#include "game/services/environment/ShellHooks.h"
#include "game/services/input/FrameInputState.h"
#include "game/services/input/InputState.h"
#include "game/services/input/KeyConfig.h"

namespace {

constexpr int kSkipCommand = 13;
constexpr int kCancelCommand = 23;
constexpr std::int32_t kKeyCodeReturn = 40;

// A key of the command that is newly pressed in this frame.
bool IsCommandKeyNewlyPressed(int nCommand)
{
    const CKeyConfigManager* const pManager = GetKeyConfigManager();
    if (!pManager) return false;
    const FrameInputState& input = GetInputState();
    for (int nSlot = 0; nSlot < kKeysPerCommand; ++nSlot) {
        const std::int32_t nKey = pManager->GetKey(nCommand, nSlot);
        if (nKey != 0 && input.IsKeyNewlyPressed(nKey)) return true;
    }
    return false;
}

} // namespace

bool IsSkipInputTriggered()
{
    const STutorialStatus tutorial = GetTutorialStatus();
    if (tutorial.m_bRunning && !tutorial.m_bInputAllowed) return false;
    if (GetInputState().IsPadButtonReleased(kPadBitSkip)) return true;
    if (IsCommandKeyNewlyPressed(kSkipCommand)) return true;
    return IsButtonPressed(0) && !IsPointerDragging();
}

bool IsCancelInputTriggered()
{
    if (GetInputState().IsPadButtonReleased(kPadBitCancel)) return true;
    if (IsCommandKeyNewlyPressed(kCancelCommand)) return true;
    if (!IsButtonPressed(1)) return false;
    const InputState& pointer = GetWindowInputState();
    const std::int32_t nActive = pointer.GetActiveButton();
    if (nActive < 0) return true;
    if (pointer.GetHoldCounter(nActive) > kDragHoldFrames) return false;
    const std::int64_t dx =
        static_cast<std::int64_t>(pointer.GetDragPosition().m_nX) - pointer.GetPressPosition().m_nX;
    const std::int64_t dy =
        static_cast<std::int64_t>(pointer.GetDragPosition().m_nY) - pointer.GetPressPosition().m_nY;
    return dy * dy + dx * dx <= kDragDistanceSquared;
}

bool IsSkipOrCancelInputTriggered()
{
    return IsSkipInputTriggered() || GetInputState().IsPadButtonReleased(kPadBitCancel) ||
           GetInputState().IsKeyNewlyPressed(kKeyCodeReturn) || IsButtonPressed(1);
}
