#include "game/app/shell/AppLoopRenderer.h"

#include "game/app/shell/Application.h"

void CAppLoopRenderer::BeginRunLoopPass(pelk::CFrameworkContext* pContext)
{
    CApp* const pApp = GetApp();
    if (!pApp) return;
    pApp->Update(nullptr, pContext);
    pApp->OnFrameEnd();
}
