#pragma once
// pending: the common UI's control manager, as far as the application's 2D
// draw and per-frame update use it. The real manager keeps the registered controls of its seven
// priority layers, runs their per-frame steps, animations and input, and
// draws them. Until the control framework exists a control is anything
// that draws and may step once per frame, registered on a plain list per
// layer; the housekeeping, update and post-update steps only count the
// passes, as there is no decided control, animation or input to handle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelk {
class CFrameworkContext;
}

class IUiControl {
public:
    virtual ~IUiControl() = default;
    virtual void Draw() = 0;
    // The control's per-frame step (UpdateLayers).
    virtual void Update() {}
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

    // The per-frame steps, in the order the application runs them.
    enum class EFrameStep { kHousekeeping, kHousekeeping2, kUpdate, kUpdateLayers, kPostUpdate, kCount };
    void Housekeeping() { Count(EFrameStep::kHousekeeping); }
    void Housekeeping2() { Count(EFrameStep::kHousekeeping2); }
    void Update(pelk::CFrameworkContext*) { Count(EFrameStep::kUpdate); }
    // Steps every registered control once, layer by layer from the first,
    // each layer in registration order; a control may remove itself or
    // another control from its step (a removed one is not stepped).
    void UpdateLayers();
    void PostUpdate() { Count(EFrameStep::kPostUpdate); }
    // How often the step ran since the last ResetFrameStepCounts.
    std::uint32_t GetFrameStepCount(EFrameStep step) const { return m_anStepCounts[static_cast<std::size_t>(step)]; }
    void ResetFrameStepCounts() { m_anStepCounts = {}; }

private:
    void Count(EFrameStep step) { ++m_anStepCounts[static_cast<std::size_t>(step)]; }

    std::vector<IUiControl*> m_layers[kLayerCount];
    std::array<std::uint32_t, static_cast<std::size_t>(EFrameStep::kCount)> m_anStepCounts{};
};

CControlManager& GetControlManager();
