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
    // Every information panel is drawn afresh at its next update.
    void MarkAllDirty() { ++m_nDirtyMarks; }
    std::int32_t GetDirtyMarkCount() const { return m_nDirtyMarks; }

private:
    std::atomic<std::uint32_t> m_nDisplayFlags{0};
    std::int32_t m_nShowAllCount = 0;
    std::int32_t m_nDirtyMarks = 0;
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

// pending: the map pick state's info-summary panels. The real pick state
// creates its summary controls under the main layout at the anchor it is
// given, refreshes the shown ones every frame and destroys them with the
// game; until the panels exist each call is only counted and the anchor
// kept.
class MapPickSummaryPanels {
public:
    static void Create(float fAnchorX, float fAnchorY);
    static void Destroy();
    static void Refresh();
    static bool Exist();
    static std::int32_t GetRefreshCount();
};

// pending: the map layout manager of the overlays: it is busy while its
// panels are still being laid out for a force's turn, keeps a flag while a
// computer-run force has its turn, marks its panels for a redraw and owns
// the area controller. Until the overlays exist it is never busy unless a
// caller's check says so, and its marks and refreshes are counted.
class CMapLayoutManager {
public:
    static CMapLayoutManager& GetInstance();
    bool IsBusy() const { return m_bBusy.load(); }
    // For checks: the manager answers busy until cleared.
    void SetBusy(bool bBusy) { m_bBusy.store(bBusy); }
    void SetOtherForceFlag(bool bSet) { m_bOtherForce.store(bSet); }
    bool GetOtherForceFlag() const { return m_bOtherForce.load(); }
    void MarkAllPanelsDirty() { m_nDirtyMarks.fetch_add(1); }
    std::int32_t GetDirtyMarkCount() const { return m_nDirtyMarks.load(); }
    // The area controller's refresh (there is always one here).
    void RefreshAreaController() { m_nAreaRefreshes.fetch_add(1); }
    std::int32_t GetAreaRefreshCount() const { return m_nAreaRefreshes.load(); }

private:
    std::atomic<bool> m_bBusy{false};
    std::atomic<bool> m_bOtherForce{false};
    std::atomic<std::int32_t> m_nDirtyMarks{0};
    std::atomic<std::int32_t> m_nAreaRefreshes{0};
};

// pending: the target arrows (where the army units go) and the link lines
// between linked army units, which the overlays draw on the map. The phases
// rebuild and refresh both every update and clear them when they are
// covered; until the overlays draw them each manager only counts its
// rebuilds and keeps whether anything is shown.
class CMapOverlayLines {
public:
    void Rebuild()
    {
        m_nRebuilds.fetch_add(1);
        m_bShown.store(true);
    }
    void Refresh() {}
    bool IsShown() const { return m_bShown.load(); }
    std::int32_t GetRebuildCount() const { return m_nRebuilds.load(); }

protected:
    void Clear() { m_bShown.store(false); }

private:
    std::atomic<bool> m_bShown{false};
    std::atomic<std::int32_t> m_nRebuilds{0};
};

class CTargetArrowManager : public CMapOverlayLines {
public:
    void ClearArrows() { Clear(); }
};

class CArmyLinkManager : public CMapOverlayLines {
public:
    void ClearLinks() { Clear(); }
};

// The process's managers, made at their first use.
CTargetArrowManager& GetTargetArrowManager();
CArmyLinkManager& GetArmyLinkManager();

// pending: the map's season controller, which swaps the map's ground and
// tree textures for a season (immediately, or blended over a while). Until
// the map is drawn it keeps the season last applied (-1 before any).
class MapSeasonController {
public:
    static void ApplySeason(std::int32_t nSeason, bool bImmediate);
    static std::int32_t GetAppliedSeason();
};

// pending: the positional sound manager's refresh request: at its next
// update it rebuilds the positional sounds of the map. Counted until the
// map's sound objects play sound.
void RequestSE3DRefresh();
std::int32_t GetSE3DRefreshCount();

// pending: the person line manager's suppression flag (no lines are drawn
// while a phase state is covered).
void SetPersonLinesSuppressed(bool bSuppressed);
bool ArePersonLinesSuppressed();

// pending: the duel manager of the map scene, which plays a shown duel with
// its fighters, camera and timers. The progress phase runs its update every
// update, holds time while it is active and stops it when the phase leaves.
// Until the duel scene exists no duel is played here: the manager is active
// only while the rules' dialogs say a duel is shown (never, headless), its
// updates do nothing and a stop is counted.
class DuelManager {
public:
    static DuelManager& GetInstance();
    void Update(std::int32_t nMode);
    bool IsActive() const;
    void Stop() { m_nStops.fetch_add(1); }
    std::int32_t GetStopCount() const { return m_nStops.load(); }

private:
    std::atomic<std::int32_t> m_nStops{0};
};

// pending: the direction manager, which queues the cut-in scenes (a
// leader's death, a captured castle) and plays them one after the other.
// The strategy phase lets it play its queued scenes every update; the
// progress phase waits for them. Until the scenes exist the manager has
// queued scenes only while the rules' dialogs say so (never, headless),
// and each play step is counted.
class CDirectionManager {
public:
    static CDirectionManager& GetInstance();
    bool HasQueuedScenes() const;
    void PlayQueuedScenes() { m_nPlaySteps.fetch_add(1); }
    std::int32_t GetPlayStepCount() const { return m_nPlaySteps.load(); }

private:
    std::atomic<std::int32_t> m_nPlaySteps{0};
};

// pending: the map camera's request to fly to a cut-in scene. The strategy
// phase clears it as it leaves, so that no flight of its forces' turns is
// left for the progress phase. Until the camera flies only a request flag
// is kept.
void RequestCutInCamera();
void ClearCutInCameraRequest();
bool IsCutInCameraRequested();
