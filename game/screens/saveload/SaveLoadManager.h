#pragma once
// pending: the save-slot manager of the save and load screens, in the form
// the automatic save needs until those screens are built: the last
// automatic slot and the scan of the 60 slot files' headers.

#include "game/data/archive/SaveHeader.h"

#include <array>
#include <cstdint>
#include <optional>

class CSaveLoadManager {
public:
    static constexpr int kNoSlot = -1;

    // The automatic slot (50..59) written last; kNoSlot while unknown.
    int GetLastAutoSlot() const { return m_nLastAutoSlot; }
    void SetLastAutoSlot(int nSlot) { m_nLastAutoSlot = nSlot; }

    // Reads the header of each of the 60 slot files (their first 760 bytes)
    // and remembers the newest save, by its stored date-time, among the
    // manual slots 0..49 and among the automatic slots 50..59; the last
    // automatic slot becomes the newest automatic one (kNoSlot when none).
    // Files that are missing or too short for a header are skipped.
    void ScanSaveSlots();

    // The header read for a slot by the last scan, when it had one.
    const std::optional<CGRVArchive::SaveDataHeader>& GetSlotHeader(int nSlot) const;
    int GetNewestManualSlot() const { return m_nNewestManualSlot; }

    // The screens' mode word (kModeLoad while the load screen is up) and the
    // slot chosen on it (kNoSlot: none). A chosen slot in load mode makes
    // the running game return to the title, which then loads it.
    // pending: the save and load screens set both; until they exist the
    // mode is never the load mode and no slot is chosen.
    static constexpr int kModeLoad = 0;
    static constexpr int kModeNone = -1;
    int GetMode() const { return m_nMode; }
    void SetMode(int nMode) { m_nMode = nMode; }
    int GetChosenSlot() const { return m_nChosenSlot; }
    void SetChosenSlot(int nSlot) { m_nChosenSlot = nSlot; }
    // The load mode with a chosen slot.
    bool IsLoadPending() const { return m_nMode == kModeLoad && m_nChosenSlot >= 0; }

private:
    int m_nMode = kModeNone;
    int m_nChosenSlot = kNoSlot;
    int m_nLastAutoSlot = kNoSlot;
    int m_nNewestManualSlot = kNoSlot;
    std::array<std::optional<CGRVArchive::SaveDataHeader>, 60> m_headers;
};

// The process's manager, built on first use.
CSaveLoadManager& GetSaveLoadManager();
// Makes the process's manager when the game's top state is entered; true.
bool CreateSaveLoadManager();
