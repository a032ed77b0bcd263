#pragma once
// pending: the offset sub-layout of the main screen's top layout
// (CMainTopLayoutOffset): the date, the player's figures and the record the
// player points at. The real layout redraws its texts from the world and
// from the record it is asked to show; until the main screen's layouts are
// built it counts its refreshes and keeps the last record asked for.

#include "game/ui/PendingUILayout.h"

#include <cstdint>

class CMainTopLayoutOffset : public CUILayout {
public:
    // Redraws the figures of the world.
    void Refresh() { ++m_nRefreshes; }
    // Redraws them for a record (null: the world's own figures).
    void RefreshFor(const void* pRecord)
    {
        m_pRecord = pRecord;
        ++m_nRefreshes;
    }
    std::int32_t GetRefreshCount() const { return m_nRefreshes; }
    const void* GetShownRecord() const { return m_pRecord; }

private:
    std::int32_t m_nRefreshes = 0;
    const void* m_pRecord = nullptr;
};
