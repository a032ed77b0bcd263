#include "game/app/shell/AppLoopRenderer.h"

#include "engine/gfx/device/FramePresentation.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "game/app/shell/Application.h"

void CAppLoopRenderer::BeginRunLoopPass(pelk::CFrameworkContext* pContext)
{
    CApp* const pApp = GetApp();
    if (!pApp) return;
    pApp->Update(nullptr, pContext);
    // The pass's frame ends on the graphics device once the display code
    // has initialised it: what the frame recorded goes to the render thread
    // and the back buffer is presented, before the frame time is taken.
    if (vexa::CGraphicsDevice* const pDevice = vexa::GetGraphicsDevice(); pDevice && pDevice->GetSegments())
        vexa::PresentFrame(pDevice, nullptr);
    pApp->OnFrameEnd();
}
