#pragma once
// pending: the AI manager, in the form the world data needs until the AI
// manager is built: the world data tells it when a loaded or new world has
// replaced the old one. The stand-in counts the calls so the world's passes
// can be checked.

class CAIManager {
public:
    // Forgets everything it knew of the previous world.
    void Reset();
    // A world has replaced the previous one: loaded from a save when
    // bLoadedGame is set, started from a scenario otherwise.
    void OnWorldReplaced(bool bLoadedGame);

    int GetResetCount() const { return m_nResetCount; }
    int GetWorldReplacedCount() const { return m_nWorldReplacedCount; }
    bool WasLastWorldLoaded() const { return m_bLastWorldLoaded; }

private:
    int m_nResetCount = 0;
    int m_nWorldReplacedCount = 0;
    bool m_bLastWorldLoaded = false;
};

// The process-wide AI manager.
CAIManager& GetAIManager();
