#pragma once
// pending: the intervention command layout of the main screen's jump
// layout, with its five officer slot buttons and its edit button. The real
// layout shows the world's commanding officers in the slots and marks a
// slot pressed when the player clicks it; the main layout owns it. Until
// the main screen's sub-layouts are built there is one such layout for the
// process: its slots are pressed by whoever stands in for the player, and
// a refresh is counted.

#include <array>
#include <cstdint>

class CArmyInterveneCmdLayout {
public:
    static constexpr int kSlotCount = 5;

    // A slot button was pressed since the words were last cleared.
    bool AnySlotPressed() const;
    void ClearPressed() { m_pressed.fill(0); }
    void PressSlot(int nSlot);
    // The edit button, as the control manager decides it.
    const void* GetEditButton() const { return &m_editButton; }
    // Rebuilds the five slots from the world's officer list.
    void RefreshAssignedPersonSlots() { ++m_nRefreshCount; }
    std::int32_t GetRefreshCount() const { return m_nRefreshCount; }

private:
    std::array<std::int32_t, kSlotCount> m_pressed{};
    std::int32_t m_editButton = 0;
    std::int32_t m_nRefreshCount = 0;
};

CArmyInterveneCmdLayout& GetArmyInterveneCmdLayout();
