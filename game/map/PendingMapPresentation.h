#pragma once
// pending: the strategy map scene's mode switch, the map info base manager
// (the map's information panels and their display flags) and the map pick
// state (hex picking and the summary controls). The map presentation will
// build them with the map scene; until then each keeps only the words the
// game flow writes, so that callers can be checked, and draws nothing.

#include <atomic>
#include <cstdint>

class StrategyMapScene {
public:
    // The mode the scene switches to at its next update (0: the explanation
    // holds the map still, 1: normal play).
    static void SetPendingMode(std::int32_t nMode);
    static std::int32_t GetPendingMode();
};

class CMapInfoBaseManager {
public:
    void SetDisplayFlag(std::uint32_t nFlag) { m_nDisplayFlags.fetch_or(nFlag); }
    void ClearDisplayFlag(std::uint32_t nFlag) { m_nDisplayFlags.fetch_and(~nFlag); }
    std::uint32_t GetDisplayFlags() const { return m_nDisplayFlags.load(); }
    // Shows every information panel of the map.
    void ShowAll() { ++m_nShowAllCount; }
    std::int32_t GetShowAllCount() const { return m_nShowAllCount; }

private:
    std::atomic<std::uint32_t> m_nDisplayFlags{0};
    std::int32_t m_nShowAllCount = 0;
};

// The manager of the map scene.
CMapInfoBaseManager* GetMapInfoBaseManager();

class MapPickState {
public:
    // The hex summary's controls are offered while the flag is 1.
    static void SetSummaryControlsFlag(std::int32_t nFlag);
    static std::int32_t GetSummaryControlsFlag();
    // Hex picking with the pointer.
    static void SetPickingEnabled(bool bEnabled);
    static bool IsPickingEnabled();
    // The hex the pointer selects on the map; 48400 for none.
    static void SetSelectedHex(std::int32_t nHexId);
    static std::int32_t GetSelectedHex();
};

// The ground height of the map stage at (x, z). pending: the stage's
// terrain; until it is loaded the ground is flat at height 0.
float GetStageHeightAt(float fX, float fZ);
