#include "game/ui/PendingArmyInterveneCmdLayout.h"

#include <algorithm>

bool CArmyInterveneCmdLayout::AnySlotPressed() const
{
    return std::any_of(m_pressed.begin(), m_pressed.end(), [](std::int32_t n) { return n != 0; });
}

void CArmyInterveneCmdLayout::PressSlot(int nSlot)
{
    if (nSlot >= 0 && nSlot < kSlotCount) m_pressed[static_cast<std::size_t>(nSlot)] = 1;
}

CArmyInterveneCmdLayout& GetArmyInterveneCmdLayout()
{
    static CArmyInterveneCmdLayout s_layout;
    return s_layout;
}
