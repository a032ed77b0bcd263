#pragma once
// pending: the common UI's control manager, as far as the application's 2D
// draw uses it. The real manager keeps the registered controls of its seven
// priority layers, runs their per-frame steps, animations and input, and
// draws them. Until the control framework exists a control is anything
// that draws, registered on a plain list per layer.

#include <cstddef>
#include <vector>

class IUiControl {
public:
    virtual ~IUiControl() = default;
    virtual void Draw() = 0;
};

class CControlManager {
public:
    static constexpr int kLayerCount = 7;

    // Registers the control on a layer (0 is drawn first); false for a
    // layer outside 0..6, no control, or one already registered.
    bool Add(IUiControl* pControl, int nLayer);
    // False when the control was not registered.
    bool Remove(IUiControl* pControl);
    bool Contains(const IUiControl* pControl) const;
    // The layer's controls in the order they were registered (empty for a
    // layer outside 0..6).
    const std::vector<IUiControl*>& GetLayer(int nLayer) const;
    void Clear();

private:
    std::vector<IUiControl*> m_layers[kLayerCount];
};

CControlManager& GetControlManager();
