#include "game/ui/PendingControlLayer.h"

namespace {

bool g_bInitialized = false;
int g_nEnabled = 0;

} // namespace

void InitControlLayerGlobalsOnce()
{
    g_bInitialized = true;
}

bool IsControlLayerInitialized()
{
    return g_bInitialized;
}

void SetControlLayerEnabled(int nEnabled)
{
    g_nEnabled = nEnabled;
}

int GetControlLayerEnabled()
{
    return g_nEnabled;
}

namespace {

const void* g_pDecided = nullptr;

} // namespace

void SetDecidedControl(const void* pControl)
{
    g_pDecided = pControl;
}

const void* GetDecidedControl()
{
    return g_pDecided;
}

namespace {

const void* g_pHovered = nullptr;

} // namespace

void SetHoveredControl(const void* pControl)
{
    g_pHovered = pControl;
}

const void* GetHoveredControl()
{
    return g_pHovered;
}
