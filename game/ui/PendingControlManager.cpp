#include "game/ui/PendingControlManager.h"

#include <algorithm>

bool CControlManager::Add(IUiControl* pControl, int nLayer)
{
    if (!pControl || nLayer < 0 || nLayer >= kLayerCount || Contains(pControl)) return false;
    m_layers[nLayer].push_back(pControl);
    return true;
}

bool CControlManager::Remove(IUiControl* pControl)
{
    for (std::vector<IUiControl*>& layer : m_layers) {
        const auto it = std::find(layer.begin(), layer.end(), pControl);
        if (it == layer.end()) continue;
        layer.erase(it);
        return true;
    }
    return false;
}

bool CControlManager::Contains(const IUiControl* pControl) const
{
    return std::any_of(std::begin(m_layers), std::end(m_layers), [pControl](const std::vector<IUiControl*>& layer) {
        return std::find(layer.begin(), layer.end(), pControl) != layer.end();
    });
}

const std::vector<IUiControl*>& CControlManager::GetLayer(int nLayer) const
{
    static const std::vector<IUiControl*> s_none;
    return nLayer >= 0 && nLayer < kLayerCount ? m_layers[nLayer] : s_none;
}

void CControlManager::UpdateLayers()
{
    Count(EFrameStep::kUpdateLayers);
    for (const std::vector<IUiControl*>& layer : m_layers) {
        // A copy: a step may change the registrations.
        const std::vector<IUiControl*> controls = layer;
        for (IUiControl* const pControl : controls)
            if (Contains(pControl)) pControl->Update();
    }
}

void CControlManager::Clear()
{
    for (std::vector<IUiControl*>& layer : m_layers) layer.clear();
}

CControlManager& GetControlManager()
{
    static CControlManager s_manager;
    return s_manager;
}
