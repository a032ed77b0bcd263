#include "game/app/shell/AppLoopRenderer.h"

#include "engine/gfx/device/FramePresentation.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "game/app/shell/Application.h"

namespace {

// The graphics device once it is initialised (its segments exist), else none.
vexa::CGraphicsDevice* InitialisedDevice()
{
    vexa::CGraphicsDevice* const pDevice = vexa::GetGraphicsDevice();
    return pDevice && pDevice->GetSegments() ? pDevice : nullptr;
}

} // namespace

void CAppLoopRenderer::BeginRunLoopPass(pelk::CFrameworkContext* pContext)
{
    CApp* const pApp = GetApp();
    if (!pApp) return;
    // Once the display code has initialised the graphics device, the pass's
    // recording is one frame on it: the back buffer cleared black first,
    // and the frame ended (the letterbox copy, the frame's segment handed to
    // the render thread) after the update.
    vexa::CGraphicsDevice* pDevice = InitialisedDevice();
    const bool bFrameOpen = pDevice && pDevice->RecordBeginFrame(vexa::kClearColour, 0xFF000000u, 1.0f, 0);
    pApp->Update(nullptr, pContext);
    // The update may have made, re-made or dropped the device: the frame is
    // ended only on the device it began on.
    if (bFrameOpen && InitialisedDevice() == pDevice) pDevice->RecordEndFrame(0);
    // Then the back buffer is presented, before the frame time is taken.
    pDevice = InitialisedDevice();
    if (pDevice) vexa::PresentFrame(pDevice, nullptr);
    pApp->OnFrameEnd();
}
